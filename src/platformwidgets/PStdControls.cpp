/*
 * Gives the standard controls the few behaviours that differ from Qt's own. Most of the code
 * serves the labelled edit: its label is a sibling on the same parent, so the edit's own parent,
 * move, resize, show and hide events are what keep the label beside it. The shape repaints on a
 * brush or pen change, and its paint event goes through the overridable Paint.
 */
#include "platformwidgets/PStdControls.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

void TPButtonedEdit::focusOutEvent(QFocusEvent* aEvent) {
  TPControl::focusOutEvent(aEvent);
  // Qt sets the modified flag when the user edits and clears it on setText, so a text typed by the
  // user keeps its cursor.
  if (!isModified()) setCursorPosition(0);
}

void TPPaintBox::paintEvent(QPaintEvent* aEvent) {
  TPControl::paintEvent(aEvent);
  if (OnPaint) OnPaint(this);
}

TPScrollBar::TPScrollBar(TPComponent* aOwner) : TPControl(aOwner) {
  setOrientation(Qt::Horizontal);
}

void TPShape::SetBrush(const QBrush& aBrush) {
  FBrush = aBrush;
  update();
}

void TPShape::SetPen(const QPen& aPen) {
  FPen = aPen;
  update();
}

void TPShape::Paint(QPainter& aPainter) {
  aPainter.setBrush(FBrush);
  aPainter.setPen(FPen);
  // The outline lies inside the control: half the pen on each side of the rectangle's edge.
  const int penWidth = FPen.style() == Qt::NoPen ? 0 : std::max(1, FPen.width());
  // Qt draws a rectangle's outline one pen width larger than its size, hence the subtraction
  // below. With a pen of 3 on a control 100 wide, the rectangle starts at 1 and is 97 wide, and
  // the outline covers pixels 0 to 99.
  const int inset = penWidth / 2;
  aPainter.drawRect(QRect(inset, inset, width() - penWidth, height() - penWidth));
}

void TPShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter);
}

// The label starts without a parent and takes the edit's parent when the ParentChange event comes.
TPLabelEdit::TPLabelEdit(TPComponent* aOwner) : TPControl(aOwner), FEditLabel(new QLabel()) {}

TPLabelEdit::~TPLabelEdit() {
  // The label lives on the edit's parent; a parent destroyed first has freed it already.
  delete FEditLabel.data();
}

void TPLabelEdit::SetLabelPosition(TLabelPosition aPosition) {
  FLabelPosition = aPosition;
  PlaceLabel();
}

void TPLabelEdit::SetLabelSpacing(int aSpacing) {
  FLabelSpacing = aSpacing;
  PlaceLabel();
}

bool TPLabelEdit::event(QEvent* aEvent) {
  const bool handled = TPControl::event(aEvent);
  switch (aEvent->type()) {
    case QEvent::ParentChange:
      if (FEditLabel) {
        FEditLabel->setParent(parentWidget());
        // Qt hides a widget when its parent is set, so the label has to be shown again unless the
        // edit itself is hidden.
        if (parentWidget() && !isHidden()) FEditLabel->show();
      }
      PlaceLabel();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      PlaceLabel();
      break;
    case QEvent::Show:
      if (FEditLabel) FEditLabel->show();
      break;
    case QEvent::Hide:
      if (FEditLabel) FEditLabel->hide();
      break;
    default:
      break;
  }
  return handled;
}

void TPLabelEdit::PlaceLabel() {
  if (!FEditLabel) return;
  FEditLabel->adjustSize();
  const QRect edit = geometry();
  const QSize label = FEditLabel->size();
  QPoint at;
  switch (FLabelPosition) {
    case TLabelPosition::lpAbove:
      at = QPoint(edit.left(), edit.top() - label.height() - FLabelSpacing);
      break;
    case TLabelPosition::lpBelow:
      // QRect's bottom is its last row inside, hence the + 1. An edit at top 20, height 22 has
      // bottom 41, and spacing 3 puts the label at 45; the right side works alike.
      at = QPoint(edit.left(), edit.bottom() + 1 + FLabelSpacing);
      break;
    case TLabelPosition::lpLeft:
      at = QPoint(edit.left() - label.width() - FLabelSpacing,
                  edit.top() + (edit.height() - label.height()) / 2);
      break;
    case TLabelPosition::lpRight:
      at = QPoint(edit.right() + 1 + FLabelSpacing,
                  edit.top() + (edit.height() - label.height()) / 2);
      break;
  }
  FEditLabel->move(at);
}

TPTreeView::TPTreeView(TPComponent* aOwner) : TPControl(aOwner) { setHeaderHidden(true); }

TPLinkLabel::TPLinkLabel(TPComponent* aOwner) : TPControl(aOwner) {
  setTextFormat(Qt::RichText);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setOpenExternalLinks(false);
}
