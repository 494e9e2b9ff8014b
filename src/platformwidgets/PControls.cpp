#include "platformwidgets/PControls.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>

void LeaveParent(QWidget* aControl) {
  if (aControl && aControl->parentWidget()) aControl->setParent(nullptr);
}

void SetParentControl(QWidget* aControl, QWidget* aParent) {
  if (!aControl || aControl->parentWidget() == aParent) return;
  const bool hiddenOnPurpose =
      aControl->isHidden() && aControl->testAttribute(Qt::WA_WState_ExplicitShowHide);
  aControl->setParent(aParent);
  if (aParent && !hiddenOnPurpose && aParent->isVisible()) aControl->show();
}

void DetachOwnedControls(QWidget* aControl) {
  if (!aControl) return;
  const QObjectList children = aControl->children();
  for (QObject* child : children) {
    if (!child->isWidgetType()) continue;
    auto* component = dynamic_cast<TPComponent*>(child);
    if (component && component->Owner()) static_cast<QWidget*>(child)->setParent(nullptr);
  }
}

bool IsForm(const QWidget* aControl) {
  return qobject_cast<const QDialog*>(aControl) || qobject_cast<const QMainWindow*>(aControl);
}

QWidget* FindParentForm(QWidget* aControl) {
  for (QWidget* control = aControl; control; control = control->parentWidget())
    if (IsForm(control)) return control;
  return nullptr;
}

bool HasParentForm(QWidget* aControl) { return FindParentForm(aControl) != nullptr; }

void ClearFormActiveControl(QWidget* aControl) {
  QWidget* form = FindParentForm(aControl);
  if (!form) return;
  if (QWidget* active = form->focusWidget()) active->clearFocus();
}

// --- TPForm ---

TPForm::TPForm(TPComponent* aOwner) : QDialog(), TPComponent(aOwner) {}

TPForm::~TPForm() { DetachOwnedControls(this); }

void TPForm::SetActiveControl(QWidget* aControl) {
  if (aControl) {
    aControl->setFocus();
  } else if (QWidget* active = focusWidget()) {
    active->clearFocus();
  }
}

// --- TPLoaderForm ---

TPLoaderForm::TPLoaderForm(TPComponent* aOwner) : TPForm(aOwner) {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
}

void TPLoaderForm::showEvent(QShowEvent* aEvent) {
  TPForm::showEvent(aEvent);
  if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

void TPLoaderForm::paintEvent(QPaintEvent* aEvent) {
  TPForm::paintEvent(aEvent);
  if (aBtm.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, aBtm);
}

// --- TPPanel ---

TPPanel::TPPanel(TPComponent* aOwner) : QFrame(), TPComponent(aOwner) {
  // Its own colour is not taken from the parent, but the parent's background shows through.
  setAutoFillBackground(false);
}

TPPanel::~TPPanel() {
  DetachOwnedControls(this);
  LeaveParent(this);
}

// --- TPScrollBox ---

TPScrollBox::TPScrollBox(TPComponent* aOwner) : TPControl(aOwner) {
  // A scroll-bar action is raised before the bar takes its new position: report it once the
  // event that caused it has been handled.
  auto report = [this](int) {
    if (FHScrollEvent) FHScrollEvent(this);
  };
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, report,
          Qt::QueuedConnection);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, report,
          Qt::QueuedConnection);
}

// --- TPMemo ---

TPMemo::TPMemo(TPComponent* aOwner) : TPControl(aOwner) {
  // Tab and Shift+Tab move on to the next field, as from a single-line edit; a memo never
  // types a tab.
  setTabChangesFocus(true);
  // Connected first, so it runs before anyone else hears of the change: the user sees the
  // change before a listener's work starts.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (isVisible()) viewport()->repaint();
  });
}

int TPMemo::AdjustedHeight(int aHeight) const {
  if (!parentWidget()) return aHeight;
  const int lineHeight = QFontMetrics(font()).height();
  if (lineHeight <= 0 || aHeight <= 0) return aHeight;
  return aHeight - aHeight % lineHeight;
}

void TPMemo::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  setGeometry(aLeft, aTop, aWidth, AdjustedHeight(aHeight));
}

void TPMemo::SetHeight(int aHeight) { resize(width(), AdjustedHeight(aHeight)); }

void TPMemo::keyPressEvent(QKeyEvent* aEvent) {
  const Qt::KeyboardModifiers modifiers = aEvent->modifiers() & ~Qt::KeypadModifier;
  if (aEvent->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
    selectAll();
    aEvent->accept();
    return;
  }
  TPControl::keyPressEvent(aEvent);
}
