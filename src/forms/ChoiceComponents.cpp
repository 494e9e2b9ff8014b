#include "forms/ChoiceComponents.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include "datamodel/DataValue.h"
#include "editing/DomainValues.h"
#include "forms/ActionButtons.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"

// --- the list ------------------------------------------------------------------------------------

TPListButtonedEdit::TPListButtonedEdit(TPComponent* owner) : TSimpleSelectEdit(owner) {
  SetButtonStyle(1);
}

bool TPListButtonedEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && TakesEscape && TakesEscape()) {
    event->accept();
    return true;
  }
  return TSimpleSelectEdit::event(event);
}

namespace {

// A text set puts the caret at its end, which scrolls a long entry's beginning out of sight:
// an edit without the focus shows it from the start, and the same text is never set again.
void ShowText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  edit->setText(text);
  if (!edit->hasFocus()) edit->setCursorPosition(0);
}

// The edit's keys: navigation when pressed, filtering when released.
class TListKeys : public TKeyListenerAdapter {
public:
  explicit TListKeys(TComboBoxComponentText* component) : FComponent(component) {}
  void KeyDown(Word& key, TShiftState shift) override {
    // The Escape that closes the drop-down is spent: the window around the edit never sees it.
    const bool closesDropDown = key == VK_ESCAPE && FComponent->IsDroppedDown();
    FComponent->Navigate(key, shift);
    if (closesDropDown) key = 0;
  }
  void KeyUp(Word& key, TShiftState) override {
    // A modifier (the Shift of Shift+Tab) types nothing: filtering by the chosen entry's text
    // would leave the list that entry alone.
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN ||
        key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU ||
        (key >= VK_F1 && key <= VK_F1 + 23))
      return;
    if (key == VK_DELETE)
      FComponent->ShowFullList();
    else
      FComponent->FilterByText();
  }

private:
  TComboBoxComponentText* FComponent;
};

}  // namespace

TComboBoxComponentText::~TComboBoxComponentText() {
  if (FEdit && FKeys) FEdit->RemoveKeyListener(FKeys.get());
  FDropDown.reset();
  delete FDecorator.data();
}

QWidget* TComboBoxComponentText::CreateControl(int kind) {
  if (kind != 0) return nullptr;
  FEdit = PNew<TPListButtonedEdit>(nullptr);
  FEdit->setFrame(false);
  FDecorator = DecorateFieldEditor(FEdit);
  FEdit->RebuildButton();
  // The drop-down never takes the activation: the edit keeps its keys while it shows.
  FDropDown.reset(PNew<TPPopupWindow>(nullptr));
  FDropDown->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
  FDropDown->setAttribute(Qt::WA_ShowWithoutActivating, true);
  FList = new QListWidget(FDropDown.get());
  FList->setFocusPolicy(Qt::NoFocus);
  // The list is as high as its rows: a short list is not stretched to the toolkit's smallest,
  // and an entry wider than the field is cut at its edge rather than hide a row under a bar.
  FList->setMinimumSize(1, 1);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(FDropDown.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FList);
  FFiltered = false;
  return FDecorator;
}

void TComboBoxComponentText::HookControlEvents() {
  if (!FEdit) return;
  WatchFocus(
      FEdit, [this] { HandleEnter(); },
      [this] {
        HandleExit();
        // The focus taken by another field (Tab, a click) closes the list; a list clicked keeps
        // the focus where it was.
        const QWidget* focused = QApplication::focusWidget();
        if (focused && focused != FEdit) CloseDropDown();
      });
  FEdit->OnButtonClick = [this](TPObject*) { ShowFullList(); };
  FEdit->TakesEscape = [this] { return IsDroppedDown(); };
  FKeys = std::make_unique<TListKeys>(this);
  FEdit->AddKeyListener(FKeys.get());
  QObject::connect(FList.data(), &QListWidget::itemClicked, FList.data(),
                   [this](QListWidgetItem* item) {
                     GuardEventHandler([this, item] { ChooseEntry(FList->row(item)); });
                   });
}

TChoiceData* TComboBoxComponentText::Choice() const {
  return dynamic_cast<TChoiceData*>(GetValue());
}

void TComboBoxComponentText::LoadItems() {
  TChoiceData* choice = Choice();
  if (!choice || !FDecorator || !FDecorator->parentWidget()) return;
  FItems.clear();
  for (const TChoiceItem& item : choice->GetItems()) FItems.append(item.Text);
  QList<int> all;
  for (int i = 0; i < FItems.size(); ++i) all.append(i);
  ShowEntries(all);
  const int chosen = choice->GetChosenIndex();
  if (chosen >= 0 && chosen < FItems.size()) {
    FList->setCurrentRow(chosen);
    ShowText(FEdit, FItems.at(chosen));
  }
}

void TComboBoxComponentText::ShowEntries(const QList<int>& entries) {
  FShown = entries;
  FList->clear();
  for (int entry : entries) FList->addItem(FItems.at(entry));
  FList->setCurrentRow(-1);
}

QStringList TComboBoxComponentText::ShownEntries() const {
  QStringList texts;
  for (int entry : FShown) texts.append(FItems.at(entry));
  return texts;
}

int TComboBoxComponentText::SelectedEntry() const { return FList ? FList->currentRow() : -1; }

bool TComboBoxComponentText::IsDroppedDown() const { return FDropDown && FDropDown->isVisible(); }

void TComboBoxComponentText::DropDown() {
  if (!FDecorator) return;
  // An open list that typing left empty closes rather than stand blank over the fields below.
  if (FShown.isEmpty()) {
    CloseDropDown();
    return;
  }
  const int rows = std::min<int>(FShown.size(), MaxDropDownRows);
  const int rowHeight = std::max(1, FList->sizeHintForRow(0));
  FDropDown->resize(FDecorator->width(), rows * rowHeight + 2 * FList->frameWidth());
  const QRect anchor(FDecorator->mapToGlobal(QPoint(0, 3)), FDecorator->size());
  FDropDown->setGeometry(AnchoredPopupRect(anchor, FDropDown->size(), WorkAreaAt(anchor.center())));
  FDropDown->FollowWindowOf(FDecorator);
  FDropDown->show();
}

void TComboBoxComponentText::CloseDropDown() {
  if (FDropDown) FDropDown->hide();
}

void TComboBoxComponentText::ShowFullList() {
  if (!FEdit) return;
  QList<int> all;
  for (int i = 0; i < FItems.size(); ++i) all.append(i);
  ShowEntries(all);
  DropDown();
  FEdit->setFocus();
}

void TComboBoxComponentText::FilterByText() {
  if (!FEdit || FEdit->isReadOnly()) return;
  const QString typed = FEdit->text().toUpper();
  QList<int> matching;
  for (int i = 0; i < FItems.size(); ++i)
    if (typed.isEmpty() || FItems.at(i).toUpper().contains(typed)) matching.append(i);
  ShowEntries(matching);
  FFiltered = true;
  DropDown();
  FEdit->setFocus();
}

int TComboBoxComponentText::ShownChoiceRow() const {
  TChoiceData* choice = Choice();
  const int chosen = choice ? static_cast<int>(FShown.indexOf(choice->GetItemIndex())) : -1;
  const bool shown = chosen >= 0 && FEdit && FEdit->text() == FItems.value(FShown.at(chosen));
  return shown ? chosen : -1;
}

void TComboBoxComponentText::Navigate(Word key, TShiftState shift) {
  if (!FList) return;
  const int count = FList->count();
  switch (key) {
    case VK_ESCAPE:
      // Escape takes nothing: the entry the arrows marked goes back to the one the field shows,
      // which reading the field would otherwise take.
      FList->setCurrentRow(ShownChoiceRow());
      CloseDropDown();
      break;
    case VK_TAB:
      CloseDropDown();
      break;
    case VK_RETURN:
      if (FList->currentRow() >= 0) ChooseEntry(FList->currentRow());
      CloseDropDown();
      break;
    case VK_UP:
    case VK_DOWN: {
      // Alt with an arrow only opens the list, marking the entry the field shows, as every
      // drop-down does: the next Down then marks the entry after it.
      if (shift & ssAlt) {
        if (!IsDroppedDown()) {
          FList->setCurrentRow(ShownChoiceRow());
          DropDown();
        }
        break;
      }
      if (!IsDroppedDown()) DropDown();
      if (count == 0) break;
      const int row = FList->currentRow();
      if (key == VK_UP)
        FList->setCurrentRow(row <= 0 ? count - 1 : row - 1);
      else
        FList->setCurrentRow(row < 0 || row >= count - 1 ? 0 : row + 1);
      break;
    }
    default:
      break;
  }
}

void TComboBoxComponentText::ChooseEntry(int shownIndex) {
  TChoiceData* choice = Choice();
  if (!choice || shownIndex < 0 || shownIndex >= FShown.size()) return;
  const int entry = FShown.at(shownIndex);
  choice->SetItemIndex(entry);
  FList->setCurrentRow(shownIndex);
  FEdit->setText(FItems.at(entry));
  HandleExit();
  CloseDropDown();
  FEdit->setFocus();
}

void TComboBoxComponentText::ValueChanged() {
  TChoiceData* choice = Choice();
  if (!choice || !FEdit) return;
  const int selected = SelectedEntry();
  // A text typed over a chosen entry is the user's own.
  if (selected >= 0 && FEdit->text() != FItems.value(FShown.value(selected, -1))) {
    FList->setCurrentRow(-1);
    choice->SetItemIndex(-1);
  }
}

QString TComboBoxComponentText::GetControlText() {
  if (!FEdit) return QString();
  const int selected = SelectedEntry();
  if (selected < 0) {
    if (FFiltered && Choice()) Choice()->SetItemIndex(-1);
  } else {
    ShowText(FEdit, FItems.value(FShown.value(selected, -1)));
  }
  return FEdit->text();
}

void TComboBoxComponentText::SetControlText(const QString& text) {
  if (FEdit) ShowText(FEdit, text);
}

IPopupEventSource* TComboBoxComponentText::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

IKeyEventSource* TComboBoxComponentText::GetKeyEventSource() {
  return FEdit ? FEdit->GetEventSource() : nullptr;
}

bool TComboBoxComponentText::CanFocus() {
  return FDecorator && FDecorator->CanFocus() && FEdit && !FEdit->isReadOnly();
}

void TComboBoxComponentText::SetParent(QWidget* parent) {
  TEditComponentAbs::SetParent(parent);
  LoadItems();
}

void TComboBoxComponentText::SetReadOnly(bool value) {
  // The caption keeps its colour: only the edit locks.
  if (FEdit) {
    FEdit->setReadOnly(value);
    FEdit->setFocusPolicy(value ? Qt::ClickFocus : Qt::StrongFocus);
    if (value) SetFontColor(FEdit, 0x000000);
  }
  if (FDecorator) FDecorator->SetReadOnly(false);
}

void TComboBoxComponentText::SetValue(TDataDstAbs* value) {
  TEditComponentAbs::SetValue(value);
  LoadItems();
}

void TComboBoxComponentText::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FDecorator) FDecorator->SetFocused(true);
}

void TComboBoxComponentText::DoExit() {
  TEditComponentAbs::DoExit();
  if (FDecorator) FDecorator->SetFocused(false);
}

// --- check box ---------------------------------------------------------------------------------

QWidget* TBooleanComponent::CreateControl(int kind) {
  if (kind != 0) return nullptr;
  FCheckBox = PNew<TCheckBoxDst>(nullptr);
  FCheckBox->resize(SmallControl, SmallControl);
  return FCheckBox;
}

QString TBooleanComponent::GetControlText() {
  return FCheckBox && FCheckBox->Checked() ? QStringLiteral("1") : QStringLiteral("0");
}

void TBooleanComponent::SetControlText(const QString& text) {
  if (FCheckBox) FCheckBox->SetChecked(text == QLatin1String("1"));
}

void TBooleanComponent::HookControlEvents() {
  if (!FCheckBox) return;
  WatchFocus(
      FCheckBox, [this] { HandleEnter(); }, [this] { HandleExit(); });
  // The box ticked itself; the value follows at once.
  FCheckBox->OnClick = [this](TPObject*) { SetValueText(GetControlText()); };
}

void TBooleanComponent::Toggle() {
  if (FCheckBox) FCheckBox->SetChecked(!FCheckBox->Checked());
}

void TBooleanComponent::CaptionClicked() {
  if (ReadOnly() || !FCheckBox) return;
  HandleEnter();
  Toggle();
  HandleExit();
}

void TBooleanComponent::SetHeight(int h) {
  TEditComponentAbs::SetHeight(h);
  SetTop(Top());
}

// --- colour swatch ------------------------------------------------------------------------------

QWidget* TColorComponent::CreateControl(int kind) {
  if (kind != 0) return nullptr;
  FSwatch = PNew<TPPanel>(nullptr);
  FSwatch->resize(SmallControl, SmallControl);
  FSwatch->setAutoFillBackground(true);
  return FSwatch;
}

QString TColorComponent::GetControlText() { return QString::number(FColor); }

void TColorComponent::SetControlText(const QString& text) {
  if (text.isEmpty() || !FSwatch) return;
  bool ok = false;
  const qint64 number = text.toLongLong(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("'") + text +
                        QStringLiteral("' is not a valid integer value"));
  FColor = static_cast<TColor>(number);
  QPalette colours = FSwatch->palette();
  colours.setColor(QPalette::Window, ColorToQColor(FColor));
  FSwatch->setPalette(colours);
}

void TColorComponent::HookControlEvents() {
  if (!FSwatch) return;
  WatchClick(FSwatch, [this] { ChooseColor(); });
}

void TColorComponent::ChooseColor() {
  if (!FSwatch || !FSwatch->isEnabled()) return;
  QColorDialog dialog;
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  dialog.setCurrentColor(ColorToQColor(FColor));
  if (TModal::Execute(&dialog, QStringLiteral("QColorDialog"), QString(),
                      QString::number(FColor)) != TModalResult::Ok)
    return;
  const QString text = QString::number(QColorToColor(dialog.currentColor()));
  SetControlText(text);
  SetValueText(text);
}

// --- box components ------------------------------------------------------------------------------

void TBoxComponentAbs::SetCaptionAbove(bool value) {
  TEditComponentAbs::SetCaptionAbove(value);
  if (Box()) SetHeight(Box()->height());
}

void TBoxComponentAbs::SetLeft(int x) {
  TEditComponentAbs::SetLeft(x);
  if (!CaptionAbove()) return;
  TPLabel* caption = CaptionLabel();
  caption->move(x + SmallControl, caption->y());
  if (Box()) Box()->move(x, Box()->y());
  if (QLabel* image = InfoImage()) image->move(caption->x() + caption->width() + 5, image->y());
}

void TBoxComponentAbs::SetTop(int y) {
  TEditComponentAbs::SetTop(y);
  TPLabel* caption = CaptionLabel();
  if (!Box()) return;
  if (CaptionAbove()) Box()->move(Box()->x(), y + (Height() - Box()->height()) / 2);
  // Centred on the box; a label not shown yet has no height of its own, so its text's counts.
  const int middle = Box()->y() + (Box()->height() - caption->sizeHint().height()) / 2;
  caption->move(caption->x(), CaptionAbove() ? middle + 1 : middle);
  if (!CaptionAbove()) return;
  if (QLabel* image = InfoImage()) image->move(image->x(), GetImageTop());
}

void TBoxComponentAbs::SetWidth(int w) {
  TEditComponentAbs::SetWidth(w);
  if (Box()) Box()->resize(SmallControl, Box()->height());
  if (!CaptionAbove()) return;
  // The caption wraps in what is left beside the box and the information image.
  TPLabel* caption = CaptionLabel();
  caption->adjustSize();
  int width = w - SmallControl - 10;
  if (QLabel* image = InfoImage(); image && !image->isHidden()) width -= image->width();
  caption->setWordWrap(true);
  caption->resize(std::max(0, width), caption->height());
}

void TBoxComponentAbs::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (Box()) Box()->setEnabled(!value);
}
