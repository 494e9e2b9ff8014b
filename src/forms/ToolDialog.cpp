/*
 * Shows a small window whose fields come from the published values of an edit buffer.
 * SetEditBuffer takes over the buffer, then BuildContent makes, registers and places the
 * components; both discard earlier content through ClearContent first. The buttons, Escape and
 * loss of activation lead to Finish, unless OnSave takes over saving.
 */
#include "forms/ToolDialog.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>

#include "datamodel/DataValue.h"
#include "drawing/Colors.h"
#include "editing/EditBuffer.h"
#include "forms/EditComponentAbs.h"
#include "forms/FormDst.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"
#include "ui/UITheme.h"

namespace {

constexpr int BarHeight = 32;
constexpr int ContentMargin = 10;
constexpr int ComponentWidth = 300;
constexpr int ComponentHeight = 44;

}  // namespace

TToolDialog::TToolDialog(TPComponent* owner) : TPForm(owner) {
  setWindowFlag(Qt::Tool);
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  FClient = new QWidget(this);
  FillWithColor(FClient, theme->GetDialogContentColor());
  FBar = new QWidget(this);
  FillWithColor(FBar, theme->GetDialogButtonBarColor());
  FSave = PNew<TPButton>(nullptr);
  FSave->setParent(FBar);
  FSave->setText(QStringLiteral("&Zapisz"));
  FCancel = PNew<TPButton>(nullptr);
  FCancel->setParent(FBar);
  FCancel->setText(QStringLiteral("&Anuluj"));
  // With OnSave set, nothing here closes the window: the handler has to call Finish itself.
  QObject::connect(FSave, &QPushButton::clicked, this, [this] {
    GuardEventHandler([this] {
      if (OnSave)
        OnSave();
      else
        Finish(1);
    });
  });
  QObject::connect(FCancel, &QPushButton::clicked, this,
                   [this] { GuardEventHandler([this] { Finish(11); }); });
  // Comes after the panels and buttons exist, because a resize leads to ArrangeButtons, which uses
  // them without null checks.
  resize(ComponentWidth + 2 * ContentMargin, 100 + BarHeight);
}

TToolDialog::~TToolDialog() {
  ClearContent();
  // The components are gone; the buffer's values may go now.
  FBuffer.reset();
}

void TToolDialog::SetEditBuffer(std::unique_ptr<TDataEditManager> buffer) {
  // Runs while FBuffer is still the old buffer, since that one has to release the components.
  ClearContent();
  FBuffer = std::move(buffer);
}

void TToolDialog::ClearContent() {
  // The buffer releases its components while their placeables still exist; only then are the
  // placeables destroyed.
  if (FBuffer) FBuffer->ReleaseComponents();
  FPlaceables.clear();
}

QList<TEditComponentAbs*> TToolDialog::Components() const {
  QList<TEditComponentAbs*> components;
  if (!FBuffer) return components;
  for (TPObject* item : FBuffer->GetComponents())
    if (auto* component = dynamic_cast<TEditComponentAbs*>(item)) components.append(component);
  return components;
}

void TToolDialog::BuildContent() {
  ClearContent();
  if (!FBuffer) return;
  TDataEditMap* values = FBuffer->GetPublished();
  for (int i = 0; i < values->Count(); ++i) {
    TDataDstAbs* value = values->GetValue(i);
    auto* component = dynamic_cast<TEditComponentAbs*>(value->CreateEditComponent(nullptr, 0));
    // A value without a field component is skipped and leaves no gap, as ArrangeContent walks the
    // registered components.
    if (!component) continue;
    FPlaceables.emplace_back(component->GetPlaceable());
    component->SetParent(FClient);
    component->SetCaptionAbove(true);
    component->SetValue(value);
    FBuffer->AddComponent(component);
  }
  ArrangeContent();
}

// Two fields stand at y 10 and 59 (10 + 44 + 5); y ends at 108, so the window becomes 320 by 150
// (108 + 10 + 32).
void TToolDialog::ArrangeContent() {
  int y = ContentMargin;
  for (TEditComponentAbs* component : Components()) {
    component->GetPlaceable()->SetBounds(ContentMargin, y, ComponentWidth, ComponentHeight);
    y += ComponentHeight + ContentMargin / 2;
  }
  resize(ComponentWidth + 2 * ContentMargin, y + ContentMargin + BarHeight);
}

void TToolDialog::ArrangeButtons() {
  FClient->setGeometry(0, 0, width(), height() - BarHeight);
  FBar->setGeometry(0, height() - BarHeight, width(), BarHeight);
  const int buttonTop = (BarHeight - FSave->sizeHint().height()) / 2;
  FCancel->move(ContentMargin, buttonTop);
  FSave->move(width() - ContentMargin - FSave->sizeHint().width(), buttonTop);
  // The moves above already reckoned with these size hints, so the right edge of FSave ends 10
  // pixels from the window's.
  FCancel->resize(FCancel->sizeHint());
  FSave->resize(FSave->sizeHint());
}

void TToolDialog::resizeEvent(QResizeEvent* event) {
  TPForm::resizeEvent(event);
  ArrangeButtons();
}

void TToolDialog::Finish(int result) {
  FResult = result;
  setResult(result);
  // A modal window needs done() to end its waiting; otherwise hiding is enough, and the content
  // stays until it is cleared.
  if (!isModal())
    hide();
  else
    done(result);
}

// QDialog calls this on Escape; the override makes the result 11 instead of its usual 0.
void TToolDialog::reject() { Finish(11); }

void TToolDialog::changeEvent(QEvent* event) {
  TPForm::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  const bool active = isActiveWindow();
  // Only a change from active to inactive cancels. Hiding in Finish also deactivates the window,
  // and isVisible() then stops a second Finish from replacing a saved 1 with 11.
  if (FWasActive && !active && CancelOnDeactivate && isVisible())
    GuardEventHandler([this] { Finish(11); });
  FWasActive = active;
}
