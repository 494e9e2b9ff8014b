/*
 * Places a search box and a row-count label in a grid's action panel and connects them to an
 * option manager. CreateSearchAction builds the action, hands it to the panel and keeps a plain
 * pointer to it. Typed text runs from the edit's textChanged through TextChanged to the manager,
 * while the manager's own text comes back through ShowSearchText under an echo guard. Selection
 * changes arrive from the grid's link and reach the manager as a count. Action and manager point
 * at each other, so whichever goes first has to break the tie, through the action's destructor or
 * DetachSearchAction.
 */
#include "options/SearchAction.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>

#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "ui/ImageLists.h"
#include "ui/Panels.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

// --- TPButtonedSendKeyEdit ---------------------------------------------------------------------

bool TPButtonedSendKeyEdit::IsForwardedKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
         key == Qt::Key_Up || key == Qt::Key_Down;
}

void TPButtonedSendKeyEdit::keyPressEvent(QKeyEvent* event) {
  // FKeyTarget is a QPointer, so a target destroyed meanwhile reads as null and the edit handles
  // the key itself.
  if (!FKeyTarget || !IsForwardedKey(event->key())) {
    TPButtonedEdit::keyPressEvent(event);
    return;
  }
  // The same key, as the grid would have had it.
  QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                 event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                 event->isAutoRepeat(), quint16(event->count()));
  // sendEvent returns after the target has handled the key, so the copy may live on the stack. The
  // original is accepted whatever the target made of it, which keeps the key from going on to the
  // edit's parents as well.
  QCoreApplication::sendEvent(FKeyTarget, &copy);
  event->accept();
}

void TPButtonedSendKeyEdit::focusInEvent(QFocusEvent* event) {
  TPButtonedEdit::focusInEvent(event);
  if (OnFocusChanged) RunGuarded([this] { OnFocusChanged(true); });
}

void TPButtonedSendKeyEdit::focusOutEvent(QFocusEvent* event) {
  TPButtonedEdit::focusOutEvent(event);
  if (OnFocusChanged) RunGuarded([this] { OnFocusChanged(false); });
}

// --- TButtonedEditOptionAction -----------------------------------------------------------------

TButtonedEditOptionAction::~TButtonedEditOptionAction() {
  // The connection's context object is the edit, not the action, and its lambda captures this;
  // left connected, a surviving edit would call a destroyed action at its next text change.
  QObject::disconnect(FTextChanged);
  if (FEdit) FEdit->OnFocusChanged = nullptr;
}

void TButtonedEditOptionAction::PlaceInto(QWidget* control) {
  TOptionActionAbs::PlaceInto(control);
  if (!control) return;
  auto* edit = PNew<TPButtonedSendKeyEdit>(nullptr);
  edit->setFrame(false);
  edit->resize(GetEditWidth(), GetEditHeight());
  FTextChanged = QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
    RunGuarded([this, &text] { TextChanged(text); });
  });
  // With the default edit height of 18, a control lower than 22 pixels is raised to 22; a higher
  // one keeps its height.
  if (control->height() < GetEditHeight() + 4)
    control->resize(control->width(), GetEditHeight() + 4);
  auto* frame = PNew<TGradientDecorator>(nullptr, edit);
  frame->setParent(control);
  // The frame exceeds the edit by its margins, 5 + 5 across and 3 + 3 down: a 120 by 18 edit gets
  // a 130 by 24 frame.
  frame->resize(GetEditWidth() + 10, GetEditHeight() + 6);
  frame->SetMargins(5, 3, 5, 3);
  frame->move(0, (control->height() - frame->height()) / 2);
  frame->show();
  // The handler is stored in the edit, so it holds the frame weakly and does nothing once the
  // frame is gone.
  QPointer<TGradientDecorator> framed = frame;
  edit->OnFocusChanged = [framed](bool entered) {
    if (framed) framed->SetFocused(entered);
  };
  // Both pointers must be set before SetupButton, which in the search action returns at once if
  // either is null.
  FEdit = edit;
  FFrame = frame;
  SetupButton();
}

void TButtonedEditOptionAction::SetLeft(int left) {
  if (FFrame) FFrame->move(left, FFrame->y());
}

// --- TSearchOptionAction -----------------------------------------------------------------------

TSearchOptionAction::~TSearchOptionAction() {
  // When this is the manager's current action, the call also drops the link and the manager
  // pointer. The ListenTo below then finds nothing to do; it matters for an action without a
  // manager.
  if (FManager) FManager->DetachSearchAction(this);
  ListenTo(nullptr);
}

void TSearchOptionAction::ListenTo(TGridModelLink* link) {
  // The old link is left before the new one is joined, so the action listens to one link at a
  // time. Passing the same link again leaves and rejoins it.
  if (FLink) FLink->RemoveListener(this);
  FLink = link;
  if (FLink) FLink->AddListener(this);
}

void TSearchOptionAction::SelectionChanged() {
  if (FManager && FLink) FManager->SelectedCountChanged(int(FLink->SelectedRows().size()));
}

void TSearchOptionAction::PlaceInto(QWidget* control) {
  TButtonedEditOptionAction::PlaceInto(control);
  if (!control) return;
  if (FFrame) FFrame->move(FFrame->x(), FFrame->y() - 1);
  // A screen reader names the box after the action.
  if (FEdit) FEdit->setAccessibleName(GetCaption());
  auto* label = PNew<TPLabel>(nullptr);
  label->setParent(control);
  // A provisional place: SetCountText moves the label sideways to the frame, and SetLeft also
  // centres it vertically.
  label->move(500, 10);
  QFont font = label->font();
  font.setPointSize(7);
  label->setFont(font);
  label->setToolTip(QStringLiteral(
      "Zawiera aktualnie przefiltrowaną liczbę wierszy. Liczba w nawiasie wskazuje ilość wierszy "
      "zaznaczonych."));
  label->adjustSize();
  label->show();
  FCountLabel = label;
}

void TSearchOptionAction::SetLeft(int left) {
  TButtonedEditOptionAction::SetLeft(left);
  if (!FCountLabel || !Control()) return;
  // With left 300 and a label 40 wide, x becomes 254 and the label ends at 294, 6 pixels before
  // the frame.
  FCountLabel->move(left - FCountLabel->width() - 6,
                    (Control()->height() - FCountLabel->height()) / 2 - 2);
}

void TSearchOptionAction::SetupButton() {
  if (!FEdit || !FFrame) return;
  // The image list is chosen by the frame's height, so the frame needs its final size by now.
  // Without a list, or with too few images in it, the button is still added with an incomplete or
  // empty icon.
  FButtonImages = TImageLists::Instance().GetSearchButtonImages(FFrame->height());
  QIcon icon;
  if (FButtonImages) {
    const int enabled = TImageLists::GetEnabledImageIndex();
    const int disabled = TImageLists::GetDisabledImageIndex();
    if (enabled < FButtonImages->Count())
      icon.addPixmap(QPixmap::fromImage(FButtonImages->Images[enabled]), QIcon::Normal);
    if (disabled < FButtonImages->Count())
      icon.addPixmap(QPixmap::fromImage(FButtonImages->Images[disabled]), QIcon::Disabled);
  }
  QAction* button = FEdit->addAction(icon, QLineEdit::TrailingPosition);
  button->setVisible(true);
}

void TSearchOptionAction::TextChanged(const QString& text) {
  TButtonedEditOptionAction::TextChanged(text);
  // textChanged also fires when code sets the text, so the guard tells the manager's own text from
  // the user's.
  if (!FEchoGuard && FManager) FManager->SetSearchText(text);
}

void TSearchOptionAction::SetCountText(const QString& text) {
  if (!FCountLabel) return;
  FCountLabel->setText(text);
  FCountLabel->adjustSize();
  if (FFrame) FCountLabel->move(FFrame->x() - FCountLabel->width() - 6, FCountLabel->y());
}

void TSearchOptionAction::SetKeyTarget(QWidget* target) {
  if (FEdit) FEdit->SetKeyTarget(target);
}

void TSearchOptionAction::SetSearchText(const QString& text) {
  if (FEdit)
    FEdit->setText(text);
  else if (FManager)
    FManager->SetSearchText(text);
}

void TSearchOptionAction::ShowSearchText(const QString& text) {
  // Setting the same text again would only move the caret to the end.
  if (!FEdit || FEdit->text() == text) return;
  // Clears the flag on leaving the scope, even by an exception; a flag left set would stop typed
  // text from reaching the manager.
  struct TGuard {
    bool& flag;
    ~TGuard() { flag = false; }
  } guard{FEchoGuard};
  FEchoGuard = true;
  FEdit->setText(text);
}

// Counts of zero or below leave their part out: 40 and 0 give "40", 0 and 0 give an empty text,
// and 0 and 2 give the bracket alone after a space.
QString TSearchOptionAction::CountText(int count, int markedCount) {
  QString text = count > 0 ? QString::number(count) : QString();
  if (markedCount > 0) text += QStringLiteral(" (") + QString::number(markedCount) + u')';
  return text;
}

// --- the manager's search box ------------------------------------------------------------------

int GridDataAbsRowCount(TDataBaseModelDst* model);

void TOptionManager::CreateSearchAction() {
  auto* panel = dynamic_cast<TOptionPanel*>(FComponent.data());
  // A row panel's header has no room for it.
  auto* actionPanel = panel ? dynamic_cast<TActionPanel*>(panel->GetActionPanel()) : nullptr;
  if (!actionPanel || FSearchAction) return;
  std::unique_ptr<TSearchOptionAction> action = PMake<TSearchOptionAction>();
  action->CreateForManager(this);
  // Taken before the move below, which leaves the unique_ptr empty and the panel as owner.
  TSearchOptionAction* made = action.get();
  actionPanel->AddPanelAction(std::move(action));
  FSearchAction = made;
  if (TGridDst* grid = GetGrid()) made->SetKeyTarget(grid->MainGrid());
  made->ListenTo(FLink.get());
  // The new box starts empty, so it takes over the filter text already in force, by the call that
  // does not send it back.
  made->ShowSearchText(FSearchText);
  const int count = GridDataAbsRowCount(FModel.get());
  const int marked = FLink && FLink->HasSelection() ? int(FLink->SelectedRows().size()) : 0;
  made->SetCountText(TSearchOptionAction::CountText(count < 0 ? 0 : count, marked));
}

void TOptionManager::DetachSearchAction(TSearchOptionAction* action) {
  // An action that is not the manager's current one is left alone, so a stale call cannot clear
  // the pointer to a newer action.
  if (!action || action != FSearchAction) return;
  FSearchAction = nullptr;
  // The link goes with the manager.
  action->ListenTo(nullptr);
  action->ForgetManager();
}
