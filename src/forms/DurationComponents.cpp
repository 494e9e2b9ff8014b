/*
 * Connects two kinds of form field to their controls: a length of time and a document's number.
 * The duration travels through the base class as text, decimal milliseconds in both directions,
 * and its edit sits in a decorator that shows focus and read-only state. The number bypasses that
 * text path: SetValue reads the first row of the bound value, ShowNumber picks one of two layouts,
 * and a button opens a modal window whose result goes straight into the row.
 */
#include "forms/DurationComponents.h"

#include <QtGui/QFont>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "drawing/Fonts.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/libDate.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/UITheme.h"

namespace {

constexpr TColor Black = 0x000000;
// TColor holds red in its low byte, so this is red and not blue.
constexpr TColor ForcedColor = 0x0000FF;

// Watches the panel's size and arranges its controls.
class TResizeWatch : public QObject {
public:
  // Parented to the panel it watches, so it is freed with it. The component deletes that panel in
  // its own destructor, so the watch does not outlive FComponent.
  TResizeWatch(QWidget* panel, TNumerationComponent* component)
      : QObject(panel), FComponent(component) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize)
      GuardEventHandler([this] { FComponent->ArrangeControls(); });
    return QObject::eventFilter(watched, event);
  }

private:
  TNumerationComponent* FComponent;
};

QString Expanded(const QString& text) {
  return TParserTextVariable::ExpandText(text, TDataTextType::dttDisplay, 0);
}

}  // namespace

// --- duration -----------------------------------------------------------------------------------

TTimeDurationEditComponent::~TTimeDurationEditComponent() { delete FDecorator.data(); }

QWidget* TTimeDurationEditComponent::CreateControl(int kind) {
  if (kind != 0) return nullptr;
  FEdit = PNew<TPTimeDurationEdit>(nullptr);
  FEdit->setFrame(false);
  AttachForcedValueKeys(FEdit);
  FDecorator = DecorateFieldEditor(FEdit);
  // The form gets the decorator, not the edit inside it, which is why visibility and deletion go
  // through FDecorator.
  return FDecorator;
}

QString TTimeDurationEditComponent::GetControlText() {
  return FEdit ? IntToTextOrEmpty(FEdit->Value()) : QString();
}

void TTimeDurationEditComponent::SetControlText(const QString& text) {
  if (FEdit) FEdit->SetValue(ParseInt64(text));
}

void TTimeDurationEditComponent::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); }, [this] { HandleExit(); });
}

IKeyEventSource* TTimeDurationEditComponent::GetKeyEventSource() {
  return FEdit ? FEdit->GetEventSource() : nullptr;
}

IPopupEventSource* TTimeDurationEditComponent::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

void TTimeDurationEditComponent::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FDecorator && FEdit && !FEdit->isReadOnly()) FDecorator->SetFocused(true);
}

void TTimeDurationEditComponent::DoExit() {
  TEditComponentAbs::DoExit();
  if (FDecorator) FDecorator->SetFocused(false);
}

void TTimeDurationEditComponent::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FEdit) {
    FEdit->setReadOnly(value);
    FEdit->setFocusPolicy(value ? Qt::ClickFocus : Qt::StrongFocus);
    FEdit->ReadOnlyMirror = value;
  }
  if (FDecorator) FDecorator->SetReadOnly(value);
  UpdateFontColor();
}

void TTimeDurationEditComponent::SetForcedMode(quint8 mode) {
  TEditComponentAbs::SetForcedMode(mode);
  if (FEdit) {
    FEdit->ShowZero = mode != 0;
    // Setting the same value again rebuilds the edit's text under the new ShowZero: 0 turns into
    // 00:00 when forced and into blank when not.
    FEdit->SetValue(FEdit->Value());
  }
  UpdateFontColor();
}

void TTimeDurationEditComponent::UpdateFontColor() {
  // Forced wins over read-only: a value that is both is drawn red. SetReadOnly and SetForcedMode
  // both end here, so either may be called first.
  SetFontColor(FEdit, ForcedMode() != 0 ? ForcedColor
                      : ReadOnly()      ? TUIThemeFactory::GetTheme()->GetTextColor()
                                        : Black);
}

void TTimeDurationEditComponent::SetVisible(bool value) {
  TEditComponentAbs::SetVisible(value);
  if (FDecorator) FDecorator->setVisible(value);
}

bool TTimeDurationEditComponent::IsCaretAtStart() const {
  return FEdit && GetEditCaretPos(FEdit).x() == 0;
}

bool TTimeDurationEditComponent::IsCaretAtEnd() const {
  return FEdit && GetEditCaretPos(FEdit).x() >= FEdit->text().size();
}

// --- document number ----------------------------------------------------------------------------

TNumerationComponent::~TNumerationComponent() {
  FDialog.reset();
  delete FPanel.data();
}

QWidget* TNumerationComponent::CreateControl(int kind) {
  if (kind != 0) return nullptr;
  FPanel = PNew<TPPanel>(nullptr);
  FPanel->setFrameShape(QFrame::NoFrame);
  FPanel->setFocusPolicy(Qt::NoFocus);
  FPanel->resize(FPanel->width(), 25);
  FLabel = PNew<TPLabel>(nullptr);
  FLabel->setParent(FPanel);
  FLabel->setAlignment(Qt::AlignCenter);
  QFont bold = FLabel->font();
  bold.setBold(true);
  FLabel->setFont(bold);
  FLabel->move(0, 0);
  FButton = PNew<TPBitBtn>(nullptr);
  FButton->setParent(FPanel);
  FButton->setFocusPolicy(Qt::NoFocus);
  QFont semibold = FButton->font();
  SetFontFamily(semibold, QStringLiteral("Segoe UI Semibold"));
  FButton->setFont(semibold);
  QPalette colours = FButton->palette();
  colours.setColor(QPalette::ButtonText,
                   ColorToQColor(TUIThemeFactory::GetTheme()->GetActionButtonFontColor()));
  FButton->setPalette(colours);
  FButton->resize(60, 25);
  QObject::connect(FButton.data(), &QPushButton::clicked, FButton.data(),
                   [this] { GuardEventHandler([this] { ChangeNumberClick(); }); });
  // Lays the controls out again when the panel is resized; ShowNumber arranges them only on a
  // change of mode.
  FPanel->installEventFilter(new TResizeWatch(FPanel, this));
  return FPanel;
}

void TNumerationComponent::SetValue(TDataDstAbs* value) {
  // The row and its children are borrowed from the value. Null clears them, and null is also what
  // the value listener passes when the value is destroyed, so a later click finds no row and does
  // nothing.
  FRow = value ? value->GetItem(0) : nullptr;
  if (FRow) {
    FFormatted = FRow->FindChild(QStringLiteral("formated_no"));
    FNumber = FRow->FindChild(QStringLiteral("no"));
    FCurrentNumber = FNumber ? FNumber->GetInt64() : 0;
    const QString number = FNumber ? FNumber->GetString() : QString();
    // With "no" 17 and an empty "formated_no", 17 goes to the hidden label and only the button
    // shows. With "formated_no" "17/A", that text is shown beside the button.
    if (!FFormatted || FFormatted->GetString().isEmpty())
      ShowNumber(number, 1);
    else
      ShowNumber(FFormatted->GetString(), 2);
  } else {
    FFormatted = FNumber = nullptr;
  }
  TEditComponentAbs::SetValue(value);
}

void TNumerationComponent::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FButton) FButton->setEnabled(!value);
  if (FLabel) {
    QPalette colours = FLabel->palette();
    colours.setColor(QPalette::WindowText,
                     ColorToQColor(value ? TUIThemeFactory::GetTheme()->GetTextColor() : Black));
    FLabel->setPalette(colours);
  }
}

void TNumerationComponent::ShowNumber(const QString& text, quint8 mode) {
  if (!FLabel || !FButton) return;
  FLabel->setText(text);
  // In mode 2 the label already fills the room beside the button, so a new text in the same mode
  // needs no new layout.
  if (mode == FDisplayMode) return;
  FDisplayMode = mode;
  QString caption, hint;
  int width = 0;
  if (mode == 1) {
    FLabel->hide();
    width = 125;
    caption = QStringLiteral("Nadaj numer ręcznie...");
    hint = QStringLiteral("Nadaj numer dokumentu ręcznie");
  } else {
    FLabel->show();
    FLabel->adjustSize();
    // Centres the label on the button: heights of 25 and 15 give y = 5. The width from adjustSize
    // does not last, as ArrangeControls stretches the label.
    FLabel->move(FLabel->x(), (FButton->height() - FLabel->height()) / 2);
    width = 60;
    caption = QStringLiteral("Zmień...");
    hint = QStringLiteral("Zmień numer dokumentu");
  }
  FButton->setText(Expanded(caption));
  FButton->setToolTip(Expanded(hint));
  // A caption wider than the button widens it.
  FButton->resize(WidthShowingCaption(FButton, width), FButton->height());
  ArrangeControls();
}

void TNumerationComponent::ArrangeControls() {
  if (!FPanel || !FButton || !FLabel) return;
  if (FDisplayMode == 1) {
    FButton->move((FPanel->width() - FButton->width()) / 2, FButton->y());
  } else if (FDisplayMode == 2) {
    // The label takes what the button leaves: a panel of 300 and a button of 60 give a label of
    // 240, with the button at 240. In a panel narrower than the button the label gets 0, not a
    // negative width.
    FLabel->resize(std::max(0, FPanel->width() - FButton->width()), FLabel->height());
    FButton->move(FLabel->x() + FLabel->width(), FButton->y());
  }
}

// Builds a form with one field by hand. The order matters: the buffer makes its values from the
// definitions, and the layout needs the buffer, host panel and available size before Build, which
// yields the required size. The dialog is then kept for later clicks.
void TNumerationComponent::CreateNumberDialog() {
  FDialog = PMake<TStandardFormEdit>();
  FDialog->Definitions = std::make_unique<TDataDefinitionList>();
  auto* numberValue = dynamic_cast<TDataDstAbs*>(FNumber);
  TDataDefinition* source = numberValue ? numberValue->GetDefinition() : nullptr;
  // A number without a definition of its own is asked under the field's.
  if (!source) source = GetDefinition();
  // A copy, because the minimum, domain and Hidden set below are meant for this window and must
  // not reach the field's own definition.
  TDataDefinition* definition = source ? source->CopyTo() : PNew<TDataDefinition>();
  if (!source) definition->Name = QStringLiteral("no");
  definition->HasMinimum = true;
  definition->Minimum = 1;
  definition->Domain = FindFieldDomain(QStringLiteral("8"));
  definition->Hidden = false;
  FDialog->Definitions->AddDefinition(definition);
  FDialog->OwnedBuffer = PMake<TDataEditManager>();
  FDialog->OwnedBuffer->Definitions = FDialog->Definitions.get();
  FDialog->OwnedBuffer->MarkEditing(true);
  FDialog->OwnedBuffer->InitValues(true, false);
  FDialog->EditBuffer = FDialog->OwnedBuffer.get();
  FDialog->OwnedLayout = std::make_unique<TLayoutEdit>();
  FDialog->Layout = FDialog->OwnedLayout.get();
  FDialog->Layout->SetDataEditManager(FDialog->EditBuffer);
  FDialog->Layout->HostPanel = FDialog->GetClientPanel();
  FDialog->Layout->SetAvailableSize(800, 600);
  FDialog->Layout->SetWindow(FDialog.get());
  FDialog->Layout->Build();
  FDialog->SetContentSize(FDialog->Layout->RequiredWidth, FDialog->Layout->RequiredHeight);
  const QString title = GetDefinition() ? GetDefinition()->GetTitle() : QString();
  FDialog->SetTitle(title);
  FDialog->setWindowTitle(title);
}

void TNumerationComponent::ChangeNumberClick() {
  if (!FRow) return;
  if (!FDialog) CreateNumberDialog();
  const QString name = FDialog->Definitions->GetDefinition(0)->Name;
  TDataDstAbs* number = FDialog->EditBuffer->GetValueByName(name);
  if (!number) return;
  // Each opening starts from the current number, not from a text typed and cancelled earlier.
  if (FCurrentNumber >= 0) number->SetText(QString::number(FCurrentNumber));
  // Cancelling, or confirming the same number, leaves the row untouched.
  if (FDialog->ShowEditModal() != TModalResult::Ok) return;
  const qint64 chosen = number->GetInt64();
  if (chosen == FCurrentNumber) return;
  FCurrentNumber = chosen;
  // The plain number is shown at once, even where "formated_no" stood before; "formated_no" itself
  // is not rewritten here.
  ShowNumber(QString::number(chosen), 2);
  if (FNumber) FNumber->SetInt64(chosen);
}
