/*
 * Puts a text box with an arrow and a cross into the grid for a column, and behind it a drop-down
 * form with check boxes, amounts, periods or a list of dictionary rows. Typing goes through
 * TextChanged to Changed and on to the owner's refresh. A drop-down is positioned, shown, and then
 * confirmed or cancelled; confirming collects the choice, refreshes the owner, hides the form and
 * writes the marker text into the box. Matches then tests a row's value against the typed text or
 * the drop-down's choice. The model parts at the end pick the edit by the domain of the column.
 */
#include "filterwindows/ColumnFilterEdits.h"

#include <QtCore/QDate>
#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "drawing/Colors.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/ModelFilterRow.h"
#include "filterwindows/PeriodPicker.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/PHint.h"
#include "ui/UITheme.h"

// Stands in the box for a condition made in the drop-down. HasText does not count it as typed
// text, TextChanged ignores it, and a box that gets the focus while holding it turns read-only and
// opens the drop-down.
const QString TPFilterBaseEdit::DropDownMarker = QStringLiteral("(...)");

namespace {

constexpr int kImageWidth = 13;
constexpr int kButtonPanelHeight = 30;
constexpr int kClientBorder = 3;
// A row's check box: 150 px at left 11 of a row filling the client panel. The drop-downs that
// hold such rows are wide enough for them, so that "  Zanacz wszystko" is never cut.
constexpr int kRowBoxLeft = 11;
constexpr int kRowBoxWidth = 150;
// 2 * 3 + 11 + 150 = 167 px.
constexpr int kRowsWidth = 2 * kClientBorder + kRowBoxLeft + kRowBoxWidth;
constexpr int kBooleanWidth = kRowsWidth;
// The with-or-without-a-value boxes are the client panel's width - 70: 140 px, as the amount
// drop-down's, hold "Tylko bez wartości".
constexpr int kSimpleWidth = 210;

// Day numbers count from this date with the time of day as the fraction: 45000 is 15.03.2023.
const QDate kDayZero(1899, 12, 30);

// The widget is made without a parent and attached afterwards; from then on Qt deletes it together
// with the parent.
template <class T>
T* Child(QWidget* parent) {
  T* child = PNew<T>(nullptr);
  child->setParent(parent);
  return child;
}

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

QToolButton* ImageButton(const QString& hint, Qt::ArrowType arrow, const QString& text) {
  auto* button = new QToolButton;
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  if (arrow != Qt::NoArrow)
    button->setArrowType(arrow);
  else
    button->setText(text);
  return button;
}

// A row's value the filter tests; nullptr when the row has none at all.
bool IsMissing(TDataDstAbs* value) { return value == nullptr; }

// The floor drops the time of day, so 45000.75 gives 15.03.2023 as 45000 does.
QString ShortDate(double day) {
  return kDayZero.addDays(qint64(std::floor(day))).toString(QStringLiteral("dd.MM.yyyy"));
}

// Hints break their lines with "\r\n" for the tooltip; a description has to stay on one line.
QString WithoutLineBreaks(QString text) {
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}

}  // namespace

// --- TPStrEdit, TLockForm ------------------------------------------------------------------------

void TPStrEdit::focusInEvent(QFocusEvent* event) {
  // The base class handles the event first, because OnEnter may open the drop-down and so move the
  // focus on at once.
  TPEdit::focusInEvent(event);
  GuardEventHandler([this] {
    if (OnEnter) OnEnter();
  });
}

void TPStrEdit::focusOutEvent(QFocusEvent* event) {
  TPEdit::focusOutEvent(event);
  GuardEventHandler([this] {
    if (OnExit) OnExit();
  });
}

TLockForm::TLockForm(TPComponent* owner) : TPForm(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void TLockForm::changeEvent(QEvent* event) {
  TPForm::changeEvent(event);
  // Only a visible form that has just lost its activation reports it. Gaining the activation and
  // changes to a hidden form are passed over.
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
  GuardEventHandler([this] {
    if (OnDeactivate) OnDeactivate();
  });
}

void TLockForm::moveEvent(QMoveEvent* event) { TPForm::moveEvent(event); }

// --- TPFilterEdit --------------------------------------------------------------------------------

void TPFilterEdit::Init(TPObject* optionManager, TDataDefinition* definition, bool isDate,
                        const QString& caption, const QString& key, const QString& dateColumns) {
  Owner = optionManager;
  Definition = definition;
  // The period-filtered group's list names its columns; any other date column's ends in ";".
  MultiDate = isDate && !dateColumns.isEmpty() && !dateColumns.endsWith(QLatin1Char(';'));
  // Without a definition the column has no relation field, is not required and has lookup option
  // 0.
  QString relation;
  bool required = false;
  qint64 lookup = 0;
  if (definition) {
    relation = definition->FieldRelationToShow;
    required = definition->Required;
    lookup = definition->LookupOptionId;
  }
  Setup(relation, required, caption, key, dateColumns, lookup);
}

void TPFilterEdit::Setup(const QString& relationField, bool required, const QString& caption,
                         const QString& key, const QString& dateColumns, qint64 lookupOptionId) {
  // A list of several fields cannot name one column to show, so it counts as none; the dictionary
  // edit then looks for a title, caption or name field itself.
  RelationField = relationField.contains(QLatin1Char(';')) ? QString() : relationField;
  Required = required;
  Caption = caption;
  Key = key;
  DateColumns = dateColumns;
  LookupOptionId = lookupOptionId;
}

void TPFilterEdit::AttachToGrid(TPObject* grid) {
  if (auto* widget = dynamic_cast<QWidget*>(grid)) SetGridControl(widget);
}

void TPFilterEdit::SetBounds(int, int, int, int) {}

void TPFilterEdit::SetText(const QString&) {}

// A caption " Kwota " gives "kwota: "; derived edits append their condition to it.
QString TPFilterEdit::GetDescription() {
  return Caption.trimmed().toLower() + QStringLiteral(": ");
}

void TPFilterEdit::TextChanged() { Changed(); }

// Does nothing for an owner that keeps no filter row. The mark is set before the refresh, so the
// refresh already finds it. Typing and defaults refresh without the mark; confirming and clearing
// set it.
void TPFilterEdit::OwnerRefresh(bool markChanged) {
  auto* owner = dynamic_cast<IFilterRowOwner*>(Owner);
  if (!owner) return;
  if (markChanged) owner->MarkFilterChanged();
  owner->RefreshFilter();
}

// --- TPFilterBaseEdit ----------------------------------------------------------------------------

void TPFilterBaseEdit::AfterConstruction() {
  TPFilterEdit::AfterConstruction();
  // The box and its two buttons start hidden and without a parent, and get one in SetGridControl.
  // Until then SetBounds returns at once and SetVisible only remembers what was asked.
  FEdit = PNew<TPStrEdit>(nullptr);
  FEdit->setFrame(false);
  FEdit->setTextMargins(4, 0, 0, 0);
  FEdit->hide();
  FArrow = ImageButton(QStringLiteral("Edytuj filtr"), Qt::DownArrow, QString());
  FArrow->hide();
  FCross = ImageButton(QStringLiteral("Wyłącz filtr"), Qt::NoArrow, QStringLiteral("×"));
  FCross->hide();
  QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this] {
    // SetBoxText raises this flag, so text written by the edit itself is not taken for the user's
    // typing.
    if (FInTextChange) return;
    GuardEventHandler([this] { TextChanged(); });
  });
  FEdit->OnEnter = [this] {
    const bool marker = FEdit->text() == DropDownMarker;
    // Set anew at each entry: the marker must not be edited by hand, while ordinary text must
    // become editable again.
    FEdit->setReadOnly(marker);
    PaintBox(ColorToQColor(Theme()->GetFilterCellEditingColor()));
    RepaintGrid();
    if (marker) DropDown();
  };
  // Leaving the box swaps the editing colour for the one that tells whether the filter is on.
  FEdit->OnExit = [this] {
    PaintBox(ColorToQColor(IsActive() ? Theme()->GetFilterCellActiveColor()
                                      : Theme()->GetFilterCellColor()));
    RepaintGrid();
  };
  QObject::connect(FArrow, &QToolButton::clicked, FArrow,
                   [this] { GuardEventHandler([this] { DropDown(); }); });
  QObject::connect(FCross, &QToolButton::clicked, FCross,
                   [this] { GuardEventHandler([this] { ClearClick(); }); });
  PaintBox(ColorToQColor(Theme()->GetFilterCellColor()));
}

TPFilterBaseEdit::~TPFilterBaseEdit() {
  // The grid may have freed them with itself.
  if (FEdit) delete FEdit.data();
  if (FArrow) delete FArrow.data();
  if (FCross) delete FCross.data();
}

void TPFilterBaseEdit::SetGridControl(QWidget* control) {
  TPFilterEdit::SetGridControl(control);
  // The widgets are placed once; a box that already has a parent stays where it is.
  if (!control || !FEdit || FEdit->parentWidget()) return;
  QWidget* host = control;
  // A scroll area shows its content in the viewport, so the box must be a child of that for its
  // coordinates to agree with the cells.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) host = area->viewport();
  FEdit->setParent(host);
  FArrow->setParent(host);
  FCross->setParent(host);
  // Changing a widget's parent hides it in Qt, so the remembered visibility has to be applied
  // again.
  SetVisible(FVisible);
}

void TPFilterBaseEdit::Setup(const QString& relationField, bool required, const QString& caption,
                             const QString& key, const QString& dateColumns,
                             qint64 lookupOptionId) {
  TPFilterEdit::Setup(relationField, required, caption, key, dateColumns, lookupOptionId);
  if (FEdit) FEdit->setAccessibleName(QStringLiteral("Filtr ") + caption.trimmed());
}

// The height comes before the width in the parameters. With left 100 and width 120 the box takes
// 100 to 194, the cross starts at 193 and the arrow at 207, ending flush with the column at 220.
void TPFilterBaseEdit::SetBounds(int left, int top, int height, int width) {
  if (!FEdit || !FEdit->parentWidget()) return;
  FEdit->setGeometry(left, top + 2, width - 2 * kImageWidth, height - 1);
  if (RefreshOnPlace) FEdit->update();
  FArrow->setGeometry(left + width - kImageWidth, top + 6, kImageWidth, height);
  FCross->setGeometry(left + width - 2 * kImageWidth - 1, top + 3, kImageWidth, height);
  FCross->setVisible(FVisible && IsActive());
  EditLeft = left;
  EditWidth = width;
  // The drop-down is placed from these stored screen coordinates, so they are only as fresh as the
  // last SetBounds call.
  const QPoint screen = FEdit->mapToGlobal(QPoint(0, 0));
  EditScreenLeft = screen.x();
  EditScreenTop = screen.y();
}

void TPFilterBaseEdit::SetVisible(bool visible) {
  // Kept even before the box has a parent; SetGridControl applies it later.
  FVisible = visible;
  if (!FEdit || !FEdit->parentWidget()) return;
  FEdit->setVisible(visible);
  FArrow->setVisible(visible);
  FCross->setVisible(visible && IsActive());
}

bool TPFilterBaseEdit::IsPlaced() { return FEdit && FEdit->parentWidget(); }

// An open drop-down counts as focus, because it takes the keys away from the box while the user is
// still editing this filter.
bool TPFilterBaseEdit::IsFocused() {
  TLockForm* form = DropDownForm();
  return (FEdit && FEdit->hasFocus()) || (form && form->isVisible());
}

// Spaces alone are no text, and neither is the marker.
bool TPFilterBaseEdit::HasText() {
  if (!FEdit) return false;
  const QString text = FEdit->text();
  return !text.trimmed().isEmpty() && text != DropDownMarker;
}

QString TPFilterBaseEdit::GetDescription() {
  if (HasText())
    return TPFilterEdit::GetDescription() + FEdit->text().trimmed() + QStringLiteral("...");
  return TPFilterEdit::GetDescription();
}

// Empties the box without raising TextChanged, so nothing is refreshed here; ClearClick does the
// rest.
void TPFilterBaseEdit::Clear() {
  SetBoxText(QString());
  Hint.clear();
  if (FEdit) FEdit->setToolTip(QString());
}

// For text the edit writes itself: the flag keeps the textChanged handler from refreshing the
// owner.
void TPFilterBaseEdit::SetBoxText(const QString& text) {
  if (!FEdit) return;
  FInTextChange = true;
  FEdit->setText(text);
  FInTextChange = false;
}

void TPFilterBaseEdit::PaintBox(const QColor& color) {
  if (!FEdit) return;
  QPalette palette = FEdit->palette();
  palette.setColor(QPalette::Base, color);
  FEdit->setPalette(palette);
}

QColor TPFilterBaseEdit::BoxColor() const {
  return FEdit ? FEdit->palette().color(QPalette::Base) : QColor();
}

void TPFilterBaseEdit::RepaintGrid() {
  if (GridControl) GridControl->update();
  // The viewport is a widget of its own inside the scroll area and is updated separately.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(GridControl.data()))
    area->viewport()->update();
}

void TPFilterBaseEdit::TextChanged() {
  // The marker is no typing of the user's, so it must not start a refresh.
  if (FEdit && FEdit->text() == DropDownMarker) return;
  Changed();
  OwnerRefresh(false);
}

// Brings the cross and the colour in line with IsActive. The editing colour is painted last, so it
// wins while the box has the focus.
void TPFilterBaseEdit::Changed() {
  const bool active = IsActive();
  if (FCross && FEdit && FEdit->parentWidget()) FCross->setVisible(FVisible && active);
  PaintBox(
      ColorToQColor(active ? Theme()->GetFilterCellActiveColor() : Theme()->GetFilterCellColor()));
  if (FEdit && FEdit->hasFocus()) PaintBox(ColorToQColor(Theme()->GetFilterCellEditingColor()));
}

// Without typed text every value passes. With it a missing value fails, and any other is asked
// whether it matches the trimmed text.
bool TPFilterBaseEdit::Matches(TDataDstAbs* value) {
  if (!HasText()) return true;
  const QString text = FEdit->text().trimmed();
  if (text.isEmpty()) return true;
  if (IsMissing(value)) return false;
  return value->MatchesSearchText(text);
}

void TPFilterBaseEdit::ClearClick() {
  // Nothing to clear, or an update under way: the owner is not refreshed for it.
  if (Updating || !IsActive()) return;
  // The condition must be gone before Changed reads IsActive and before the owner filters again.
  // Apply comes last and brings the hint and the box up to date in the drop-down edits.
  Clear();
  Changed();
  OwnerRefresh(true);
  Apply();
}

// The form is positioned and moved into the grid's width before it shows, so it does not jump on
// the screen. Derived edits size it in PositionDropDown.
void TPFilterBaseEdit::DropDown() {
  if (FEdit && FEdit->isVisible()) FEdit->setFocus();
  PositionDropDown();
  KeepDropDownInGrid();
  TLockForm* form = DropDownForm();
  if (!form) return;
  // Set at every opening, since HideDropDown takes it away.
  form->OnDeactivate = [this] { DropDownDeactivated(); };
  // The tag is 1 only while show() runs; the date pickers read it through IsShowing.
  form->Tag = 1;
  form->show();
  form->Tag = 0;
  form->raise();
  form->activateWindow();
  form->setFocus();
}

// --- TPFilterFormEdit ----------------------------------------------------------------------------

void TPFilterFormEdit::AfterConstruction() {
  TPFilterBaseEdit::AfterConstruction();
  // The form is a window of its own, owned by this edit, and is reused for every opening.
  FForm = PMake<TLockForm>(nullptr);
  FForm->setAccessibleName(QStringLiteral("Filtr kolumny"));
  FButtons = new QWidget(FForm.get());
  FButtons->setAutoFillBackground(true);
  QPalette palette = FButtons->palette();
  palette.setColor(QPalette::Window, ColorToQColor(Theme()->GetDialogButtonBarColor()));
  FButtons->setPalette(palette);
  FCancelButton = ImageButton(QStringLiteral("Anuluj"), Qt::NoArrow, QStringLiteral("✕"));
  FCancelButton->setParent(FButtons);
  FConfirm = ImageButton(QStringLiteral("Zatwierdź"), Qt::NoArrow, QStringLiteral("✓"));
  FConfirm->setParent(FButtons);
  FClient = new QWidget(FForm.get());
  FClient->setContentsMargins(kClientBorder, kClientBorder, kClientBorder, kClientBorder);
  QObject::connect(FConfirm, &QToolButton::clicked, FConfirm,
                   [this] { GuardEventHandler([this] { ConfirmClick(); }); });
  QObject::connect(FCancelButton, &QToolButton::clicked, FCancelButton,
                   [this] { GuardEventHandler([this] { CancelClick(); }); });
  // A starting size only; derived edits set theirs in PositionDropDown.
  FForm->resize(130, 110);
  LayoutButtons();
}

TPFilterFormEdit::~TPFilterFormEdit() = default;

// No Qt layout arranges the form, so this has to follow each resize. At 190 x 150 the client panel
// gets 190 x 120, the button bar the lower 30 px, and the 22 px confirm button stands at left 164.
void TPFilterFormEdit::LayoutButtons() {
  if (!FForm) return;
  const int width = FForm->width(), height = FForm->height();
  FButtons->setGeometry(0, height - kButtonPanelHeight, width, kButtonPanelHeight);
  FClient->setGeometry(0, 0, width, height - kButtonPanelHeight);
  const int side = kButtonPanelHeight - 8;
  FCancelButton->setGeometry(4, 4, side, side);
  FConfirm->setGeometry(width - 4 - side, 4, side, side);
}

// Derived edits build Hint first and call this last, because UpdateText turns the hint into the
// tooltip.
void TPFilterFormEdit::Apply() { UpdateText(); }

QString TPFilterFormEdit::GetDescription() {
  return TPFilterBaseEdit::GetDescription() + WithoutLineBreaks(Hint);
}

void TPFilterFormEdit::PositionDropDown() {
  if (!FForm || !FEdit) return;
  FForm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // One pixel below the box, at its left edge.
  FForm->move(EditScreenLeft, EditScreenTop + FEdit->height() + 1);
}

void TPFilterFormEdit::KeepDropDownInGrid() {
  if (!FForm || !GridControl) return;
  const int width = FForm->width();
  // A grid 800 px wide has room for a 190 px form at column left 500, but not at 700, where it
  // would end at 890.
  if (GridControl->width() >= width + EditLeft) return;
  const QRect area = ScreenArea                 ? ScreenArea()
                     : FEdit && FEdit->screen() ? FEdit->screen()->availableGeometry()
                                                : QRect();
  // The form's right edge moves to 4 px past the column's: for a 120 px column and a 190 px form
  // it starts 66 px left of the box. The screen's left edge is the limit.
  const int left = std::max(EditScreenLeft + EditWidth - width + 4, area.left());
  FForm->move(left, FForm->y());
}

// Going to another window confirms the choice. When CanConfirm refuses, the form stays open with
// what was entered.
void TPFilterFormEdit::DropDownDeactivated() {
  if (FForm && FForm->isVisible() && CanConfirm()) ConfirmClick();
}

void TPFilterFormEdit::HideDropDown(int result) {
  if (!FForm) return;
  // A drop-down that holds the keys hands them back to the grid's window: without a window
  // manager nothing else activates it and the keys would go nowhere.
  const bool hadKeys = FForm->isActiveWindow();
  // The result is 1 for confirmed and 2 for cancelled.
  FForm->setResult(result);
  // Removed before hiding: the deactivation that hiding brings must not confirm a choice that was
  // just cancelled.
  FForm->OnDeactivate = nullptr;
  FForm->hide();
  if (!GridControl) return;
  GridControl->setFocus();
  if (hadKeys && GridControl->isVisible()) GridControl->window()->activateWindow();
}

// The selection is collected first, because Changed, the condition test and the owner's refresh
// all read it. The form hides only after the refresh, and UpdateText then puts the marker in the
// box.
void TPFilterFormEdit::ConfirmClick() {
  if (!CanConfirm()) return;
  CollectSelection();
  Changed();
  // With no condition chosen, the text searched for in the drop-down becomes the box's typed text.
  // This is a plain setText, so it runs TextChanged like typing does.
  if (!HasDropDownCondition() && TakesDropDownText()) FEdit->setText(GetDropDownText());
  if (NotifyOnConfirm()) OwnerRefresh(true);
  HideDropDown(1);
  UpdateText();
  RepaintGrid();
}

// The owner is not refreshed. Derived edits put their kept values back before calling this, as
// UpdateText reads them.
void TPFilterFormEdit::CancelClick() {
  HideDropDown(2);
  UpdateText();
  RepaintGrid();
}

// A drop-down condition replaces whatever the box held with the marker. Without one, a leftover
// marker is wiped, since HasText does not count it, while typed text stays as it is.
void TPFilterFormEdit::UpdateText() {
  if (HasDropDownCondition()) {
    SetBoxText(DropDownMarker);
    PaintBox(ColorToQColor(Theme()->GetFilterCellActiveColor()));
  } else if (!HasText()) {
    SetBoxText(QString());
    PaintBox(ColorToQColor(Theme()->GetFilterCellColor()));
  }
  if (FEdit) FEdit->setToolTip(Hint);
  RepaintGrid();
}

// --- TPFilterBoolean -----------------------------------------------------------------------------

void TPFilterBoolean::AfterConstruction() {
  TPFilterFormEdit::AfterConstruction();
  int top = kClientBorder;
  // Stacks rows 25 px high, the first at top 3, then at 28 and 53. Each has its own panel so that
  // its background can be coloured separately.
  auto row = [&](const QString& caption) {
    auto* panel = new QWidget(FClient);
    panel->setGeometry(kClientBorder, top, kRowsWidth - 2 * kClientBorder, 25);
    panel->setAutoFillBackground(true);
    auto* box = Child<TPCheckBox>(panel);
    box->setText(caption);
    box->setAccessibleName(caption.trimmed());
    box->setGeometry(kRowBoxLeft, (25 - 20) / 2, kRowBoxWidth, 20);
    QObject::connect(box, &QAbstractButton::clicked, box,
                     [this, box] { GuardEventHandler([this, box] { CheckBoxClick(box); }); });
    top += 25;
    return box;
  };
  FAll = row(QStringLiteral("  Zanacz wszystko"));
  FYes = row(QStringLiteral("  Tak"));
  FNo = row(QStringLiteral("  Nie"));
}

// Clicking the first box sets both others; clicking one of those checks the first only when both
// are on. setChecked does not emit clicked, so the handler does not call itself.
void TPFilterBoolean::CheckBoxClick(QAbstractButton* box) {
  if (box == FAll) {
    FYes->setChecked(FAll->isChecked());
    FNo->setChecked(FAll->isChecked());
  } else {
    FAll->setChecked(FYes->isChecked() && FNo->isChecked());
  }
  // Every row is repainted, since a click on one box may have changed the others.
  for (TPCheckBox* each : {FAll.data(), FYes.data(), FNo.data()}) {
    QWidget* panel = each->parentWidget();
    QPalette palette = panel->palette();
    const bool checked = each->isChecked();
    const TColor color =
        each == FYes ? (checked ? 0xF5E1F5 : 0xFFFFFF) : (checked ? 0xE3D1E3 : 0xF4F4F4);
    palette.setColor(QPalette::Window, ColorToQColor(color));
    panel->setPalette(palette);
  }
}

void TPFilterBoolean::Clear() {
  TPFilterFormEdit::Clear();
  FAll->setChecked(false);
  FYes->setChecked(false);
  FNo->setChecked(false);
}

bool TPFilterBoolean::HasDropDownCondition() {
  return FAll->isChecked() || FYes->isChecked() || FNo->isChecked();
}

// Both boxes checked give "Tak lub Nie", one alone gives its own word, none an empty hint.
void TPFilterBoolean::Apply() {
  Hint.clear();
  if (FYes->isChecked()) Hint = QStringLiteral("Tak");
  if (FNo->isChecked())
    Hint += (Hint.isEmpty() ? QString() : QStringLiteral(" lub ")) + QStringLiteral("Nie");
  TPFilterFormEdit::Apply();
}

void TPFilterBoolean::DropDown() {
  TPFilterFormEdit::DropDown();
  // Kept so that CancelClick can return to the state at opening.
  StoreState();
}

void TPFilterBoolean::StoreState() {
  FKeptYes = FYes->isChecked();
  FKeptNo = FNo->isChecked();
}

void TPFilterBoolean::CancelClick() {
  FYes->setChecked(FKeptYes);
  FNo->setChecked(FKeptNo);
  // The first box is not kept, as it follows from the other two.
  FAll->setChecked(FKeptYes && FKeptNo);
  TPFilterFormEdit::CancelClick();
}

void TPFilterBoolean::PositionDropDown() {
  TPFilterFormEdit::PositionDropDown();
  // 110 px leave 80 for the client panel, and the three rows end at 78.
  FForm->resize(kBooleanWidth, 110);
  LayoutButtons();
}

// Typed text decides alone when there is any. Otherwise a missing value passes, and a value other
// than "1", "true" or "T", in any case for the words, counts as no; so does an empty one.
bool TPFilterBoolean::Matches(TDataDstAbs* value) {
  if (HasText()) return TPFilterFormEdit::Matches(value);
  if (IsMissing(value)) return true;
  const QString text = value->GetRawText().trimmed();
  const bool yes = text == QLatin1String("1") ||
                   text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                   text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
  return yes ? FYes->isChecked() : FNo->isChecked();
}

void TPFilterBoolean::SetYesNo(bool yes, bool no) {
  FYes->setChecked(yes);
  FNo->setChecked(no);
  FAll->setChecked(yes && no);
  // Values set from outside also become the ones a cancel returns to.
  StoreState();
}

bool TPFilterBoolean::GetYesValue() { return FYes->isChecked(); }
bool TPFilterBoolean::GetNoValue() { return FNo->isChecked(); }

// --- TCurrencyEdit, TPFilterCurrency -------------------------------------------------------------

TCurrencyEdit::TCurrencyEdit(QWidget* parent, const QString& caption, int left, int top) {
  FEdit = new QLineEdit(parent);
  FEdit->setFrame(false);
  FEdit->setMaxLength(12);
  FEdit->setAccessibleName(caption);
  FEdit->setAlignment(Qt::AlignRight);
  FEdit->setGeometry(left, top, 80, 15);
  FLabel = new QLabel(caption, parent);
  FLabel->setGeometry(left, top - 15, 80, 15);
}

TCurrencyEdit::~TCurrencyEdit() {
  // The parent panel may already have deleted the field and its label, which leaves these pointers
  // null.
  if (FEdit) delete FEdit.data();
  if (FLabel) delete FLabel.data();
}

double TCurrencyEdit::Value() const { return FEdit ? TextToNumberLoose(FEdit->text()) : 0; }

void TCurrencyEdit::SetValue(double value) {
  // Zero empties the field, so an amount set to 0 sets no bound.
  if (FEdit) FEdit->setText(value == 0 ? QString() : FormatFixed(2, value));
}

bool TCurrencyEdit::IsEmpty() const { return !FEdit || FEdit->text().trimmed().isEmpty(); }

// Tells whether the text is an amount, which Value alone cannot for 0. "0,00" and ",0" match the
// pattern and are readable; "abc" and a lone "-" are not.
bool TCurrencyEdit::IsReadable() const {
  if (IsEmpty() || Value() != 0) return true;
  // A text that does not read gives 0 as well: a zero is told by its digits.
  static const QRegularExpression zero(QStringLiteral("^[-+]?(0+([.,]0*)?|[.,]0+)$"));
  QString plain = FEdit->text();
  // Spaces between digit groups, plain or no-break, are dropped before the test: "0 000" is read
  // as "0000".
  plain.remove(u' ').remove(QChar(0x00A0));
  return zero.match(plain).hasMatch();
}

void TPFilterCurrency::AfterConstruction() {
  TPFilterFormEdit::AfterConstruction();
  FFrom = std::make_unique<TCurrencyEdit>(FClient, QStringLiteral("Od"), 10, 20);
  FTo = std::make_unique<TCurrencyEdit>(FClient, QStringLiteral("Do"), 110, 20);
  const int width = 190 - 50;
  FEmpty = Child<TPCheckBox>(FClient);
  FEmpty->setText(QStringLiteral("Tylko bez wartości"));
  FEmpty->setAccessibleName(FEmpty->text());
  FEmpty->setGeometry(10, 43, width, 20);
  FNonZero = Child<TPCheckBox>(FClient);
  FNonZero->setText(QStringLiteral("Tylko niezerowe"));
  FNonZero->setAccessibleName(FNonZero->text());
  FNonZero->setGeometry(10, 63, width, 20);
  FClearButton = Child<TPButton>(FClient);
  FClearButton->setText(QStringLiteral("Czyść"));
  FClearButton->setGeometry((190 - 60) / 2, 88, 60, 20);
  // An amount and a box exclude each other, and so do the two boxes.
  for (TCurrencyEdit* edit : {FFrom.get(), FTo.get()})
    QObject::connect(edit->Edit(), &QLineEdit::textEdited, edit->Edit(), [this] {
      // textEdited comes only from the user's typing. SetValue(0), which a checked box calls on
      // the amounts, does not emit it, so the box just checked stays checked.
      FEmpty->setChecked(false);
      FNonZero->setChecked(false);
    });
  auto boxClicked = [this](TPCheckBox* box, TPCheckBox* other) {
    QObject::connect(box, &QAbstractButton::clicked, box, [this, box, other] {
      // Unchecking a box leaves the amounts and the other box alone.
      if (!box->isChecked()) return;
      other->setChecked(false);
      FFrom->SetValue(0);
      FTo->SetValue(0);
    });
  };
  boxClicked(FEmpty, FNonZero);
  boxClicked(FNonZero, FEmpty);
  // Clears the fields in the open form only; the filter changes when the form is confirmed.
  QObject::connect(FClearButton, &QPushButton::clicked, FClearButton, [this] {
    FFrom->SetValue(0);
    FTo->SetValue(0);
    FEmpty->setChecked(false);
    FNonZero->setChecked(false);
  });
}

TPFilterCurrency::~TPFilterCurrency() = default;

void TPFilterCurrency::Clear() {
  TPFilterFormEdit::Clear();
  FFrom->SetValue(0);
  FTo->SetValue(0);
  FEmpty->setChecked(false);
  FNonZero->setChecked(false);
}

// An amount of 0 is no condition by itself: "0" in the first field with everything else empty
// leaves the filter off.
bool TPFilterCurrency::HasDropDownCondition() {
  return FFrom->Value() != 0 || FTo->Value() != 0 || FEmpty->isChecked() || FNonZero->isChecked();
}

// Stops at the first unreadable field, selects its text and tells the user. This also runs when
// the form loses its activation, which is why such a form stays open.
bool TPFilterCurrency::CanConfirm() {
  for (TCurrencyEdit* edit : {FFrom.get(), FTo.get()}) {
    if (edit->IsReadable()) continue;
    QLineEdit* field = edit->Edit();
    field->setFocus();
    field->selectAll();
    TellRefusal(field, QStringLiteral("„%1” nie jest kwotą: wpisz cyfry i przecinek, na przykład "
                                      "1234,50.")
                           .arg(field->text()));
    return false;
  }
  return true;
}

// 100 and 200 give " >= " and " <= " parts on two lines joined by "oraz". The two boxes add
// nothing, so the tooltip is empty for them.
void TPFilterCurrency::Apply() {
  Hint.clear();
  const double from = FFrom->Value(), to = FTo->Value();
  if (from != 0) Hint = QStringLiteral(" >= ") + FormatFixed(2, from);
  if (to != 0) {
    if (from != 0) Hint += QStringLiteral("\r\n oraz ");
    Hint += QStringLiteral(" <= ") + FormatFixed(2, to);
  }
  TPFilterFormEdit::Apply();
}

void TPFilterCurrency::DropDown() {
  TPFilterFormEdit::DropDown();
  // The amounts at opening, for CancelClick.
  StoreState();
}

void TPFilterCurrency::StoreState() {
  FKeptFrom = FFrom->Value();
  FKeptTo = FTo->Value();
}

void TPFilterCurrency::CancelClick() {
  FFrom->SetValue(FKeptFrom);
  FTo->SetValue(FKeptTo);
  TPFilterFormEdit::CancelClick();
}

void TPFilterCurrency::PositionDropDown() {
  TPFilterFormEdit::PositionDropDown();
  FForm->resize(190, 150);
  LayoutButtons();
}

bool TPFilterCurrency::Matches(TDataDstAbs* value) {
  if (HasText()) return TPFilterFormEdit::Matches(value);
  if (!IsActive() || IsMissing(value)) return true;
  // An empty amount counts as 0.
  const double x = value->GetAsFloat();
  // Both bounds are inclusive and are tested by whether the field is empty, not by its value. With
  // "0" and "100" entered, -5 fails, 0 and 100 pass; with the first field empty, -5 passes.
  if (!FFrom->IsEmpty() && x < FFrom->Value()) return false;
  if (!FTo->IsEmpty() && x > FTo->Value()) return false;
  if (FEmpty->isChecked() && x != 0) return false;
  if (FNonZero->isChecked() && x == 0) return false;
  return true;
}

// A text that reads as 0 leaves its field empty and so gives no bound. The range is stored as
// well, so that a cancel returns to it.
void TPFilterCurrency::SetRange(const QString& min, const QString& max) {
  FFrom->SetValue(TextToNumber(min));
  FTo->SetValue(TextToNumber(max));
  StoreState();
}

double TPFilterCurrency::GetValueFrom() { return FFrom->Value(); }
double TPFilterCurrency::GetValueTo() { return FTo->Value(); }

// --- TPSimpleFilterEdit --------------------------------------------------------------------------

void TPSimpleFilterEdit::AfterConstruction() {
  TPFilterFormEdit::AfterConstruction();
  const int width = kSimpleWidth - 70;
  FEmpty = Child<TPCheckBox>(FClient);
  FEmpty->setText(QStringLiteral("Tylko bez wartości"));
  FEmpty->setAccessibleName(FEmpty->text());
  FEmpty->setGeometry(10, 15, width, 20);
  FFilled = Child<TPCheckBox>(FClient);
  FFilled->setText(QStringLiteral("Tylko z wartością"));
  FFilled->setAccessibleName(FFilled->text());
  FFilled->setGeometry(10, 35, width, 20);
  auto* clear = Child<TPButton>(FClient);
  clear->setText(QStringLiteral("Czyść"));
  clear->setGeometry((kSimpleWidth - 60) / 2, 60, 60, 20);
  QObject::connect(FEmpty, &QAbstractButton::clicked, FEmpty, [this] {
    // The two boxes exclude each other, but both may be off, which is no condition.
    if (FEmpty->isChecked()) FFilled->setChecked(false);
  });
  QObject::connect(FFilled, &QAbstractButton::clicked, FFilled, [this] {
    if (FFilled->isChecked()) FEmpty->setChecked(false);
  });
  // Unlike the amount drop-down's button, this runs the full Clear, so the text typed in the
  // column's box goes too.
  QObject::connect(clear, &QPushButton::clicked, clear,
                   [this] { GuardEventHandler([this] { Clear(); }); });
}

void TPSimpleFilterEdit::Clear() {
  TPFilterFormEdit::Clear();
  FEmpty->setChecked(false);
  FFilled->setChecked(false);
}

bool TPSimpleFilterEdit::HasDropDownCondition() {
  return FEmpty->isChecked() || FFilled->isChecked();
}

void TPSimpleFilterEdit::PositionDropDown() {
  TPFilterFormEdit::PositionDropDown();
  FForm->resize(kSimpleWidth, 115);
  LayoutButtons();
}

void TPSimpleFilterEdit::ConfirmClick() {
  // Typed text would win over the boxes in Matches, and the owner is refreshed before UpdateText
  // writes the marker, so the text has to go first.
  if (HasDropDownCondition()) SetBoxText(QString());
  TPFilterFormEdit::ConfirmClick();
}

// Typed text decides alone; a missing value passes when there is none. Otherwise the checked box
// asks for empty or for filled values.
bool TPSimpleFilterEdit::Matches(TDataDstAbs* value) {
  if (HasText()) return TPFilterFormEdit::Matches(value);
  if (!IsActive() || IsMissing(value)) return true;
  const bool empty = value->IsEmpty();
  if (FEmpty->isChecked()) return empty;
  if (FFilled->isChecked()) return !empty;
  return true;
}

// --- TPFilterDate --------------------------------------------------------------------------------

TPFilterDate::~TPFilterDate() {
  // Another editor's drop-down may show this picker: it goes with its own editor only.
  FPicker.reset();
}

// The picker is made on first need, on this edit's own client panel, and starts in mode 1. Bind
// may later move its panel to another edit's drop-down; the ownership stays here.
TEditDateFilter* TPFilterDate::MakePicker() {
  if (FPicker) return FPicker.get();
  FPicker = PMake<TEditDateFilter>(FClient, 0, Caption);
  FPicker->Resolver->Today = Today;
  FPicker->IsShowing = [this] { return FForm && FForm->Tag == 1; };
  FPicker->SetMode(1);
  FPicker->RefreshMode();
  return FPicker.get();
}

// The layout entries may be typed rows or plain JSON, and both are searched for this edit's key.
// The first match decides even if its period is 0; no layout or no match gives 0.
qint64 TPFilterDate::ColumnDefaultPeriod(TJsonValue* columns) const {
  for (int i = 0; columns && i < columns->Count(); ++i) {
    TJsonValue* entry = columns->GetItem(i);
    if (auto* column = dynamic_cast<TGridColumnCompData*>(entry)) {
      if (column->Field == Key) return column->FilterDatePeriod;
    } else if (entry && entry->GetChildString(QStringLiteral("field")) == Key) {
      return entry->GetChildInteger(QStringLiteral("id_sys_const_list-filtr_date_period"));
    }
  }
  return 0;
}

// Collects the date edits whose periods this drop-down shows together and points their pickers at
// it. It runs at each opening, because another edit of the group may have taken the pickers over
// since.
void TPFilterDate::Bind() {
  if (auto* owner = dynamic_cast<IFilterRowOwner*>(Owner)) {
    CurrentMonthDefault = owner->CurrentMonthDefault();
    DefaultAllowed = owner->BrowseDefinitionId() != 0;
    // Only an edit for a group of date columns takes its default period from the column layout.
    DefaultPeriodId = MultiDate ? ColumnDefaultPeriod(owner->ColumnsLayout()) : 0;
  }
  DateEditors.clear();
  TModelFilterRow* row = nullptr;
  if (auto* owner = dynamic_cast<IDataModelOwner*>(Owner))
    if (TDataBaseModelDst* model = owner->GetModel()) row = &model->FilterRow();
  // Keys without a date edit in the filter row are left out, and the empty part after a closing
  // ";" is skipped.
  for (const QString& key : DateColumns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    TPFilterDate* editor = nullptr;
    if (key == Key) editor = this;
    for (int i = 0; row && !editor && i < row->EditCount(); ++i)
      if (row->EditKey(i) == key) editor = dynamic_cast<TPFilterDate*>(row->EditAt(i));
    if (editor) DateEditors.emplace_back(key, editor);
  }
  bool own = false;
  for (const auto& entry : DateEditors) own = own || entry.second == this;
  // This edit's own column is shown in any case: for key "c" and columns "a;b" the order is c, a,
  // b.
  if (!own) DateEditors.insert(DateEditors.begin(), {Key, this});
  for (const auto& entry : DateEditors) {
    TPFilterDate* editor = entry.second;
    editor->Today = Today;
    TEditDateFilter* picker = editor->MakePicker();
    // A borrowed picker must ask the form it now stands on, not that of its own edit.
    picker->IsShowing = [this] { return FForm && FForm->Tag == 1; };
    picker->OnActiveClick = [this] { LayOutPickers(false); };
  }
  LayOutPickers(false);
}

// Stacks the pickers' panels from the top and fits the form to them. An active picker takes 100
// px; an inactive one is 27 px high and overlaps the next by 2. One of each gives 100 + 25 + 30
// for the buttons, 155 px in all.
void TPFilterDate::LayOutPickers(bool opening) {
  int top = 0, width = 0;
  bool first = true;
  for (const auto& entry : DateEditors) {
    TEditDateFilter* picker = entry.second->PeriodPicker();
    if (!picker) continue;
    QWidget* outer = picker->OuterPanel();
    if (outer->parentWidget() != FClient) outer->setParent(FClient);
    // Opening activates the first picker alone. That switches the other periods off, so snapshots
    // must be taken before this.
    if (opening) picker->SetActive(first);
    const bool active = picker->IsActive();
    const int height = active ? 100 : 23 + 4;
    outer->setGeometry(0, top, outer->width(), height);
    outer->show();
    // As wide as the first picker: one pixel less would cut its right edge off.
    if (first) width = outer->width();
    top += active ? height : height - 2;
    // The box being edited is left alone while the others show their state.
    if (!entry.second->IsFocused()) entry.second->UpdateText();
    first = false;
  }
  if (!FForm) return;
  FForm->resize(std::max(width, 120), top + kButtonPanelHeight);
  LayoutButtons();
}

void TPFilterDate::Refresh() {
  if (FPicker && FPicker->IsActive()) FPicker->RefreshMode();
  Apply();
}

// An edit that never made a picker has no period to clear.
void TPFilterDate::Clear() {
  TPFilterFormEdit::Clear();
  if (!FPicker) return;
  FPicker->SetDateFrom(0);
  FPicker->SetDateTo(0);
  FPicker->Reset();
}

// An active picker without either date sets no condition.
bool TPFilterDate::HasDropDownCondition() {
  return FPicker && FPicker->IsActive() && (FPicker->DateFrom != 0 || FPicker->DateTo != 0);
}

// Both dates give " od 01.03.2023" and " do 15.03.2023" on two lines; a date of 0 is an open end
// and is left out.
void TPFilterDate::Apply() {
  Hint.clear();
  if (HasDropDownCondition()) {
    if (FPicker->DateFrom != 0) Hint = QStringLiteral(" od ") + ShortDate(FPicker->DateFrom);
    if (FPicker->DateTo != 0) {
      if (FPicker->DateFrom != 0) Hint += QStringLiteral("\r\n");
      Hint += QStringLiteral(" do ") + ShortDate(FPicker->DateTo);
    }
  }
  TPFilterFormEdit::Apply();
}

// The order matters: Bind finds the group, the snapshots keep its periods, and only then does the
// layout change which picker is active.
void TPFilterDate::DropDown() {
  Bind();
  for (const auto& entry : DateEditors)
    if (TEditDateFilter* picker = entry.second->PeriodPicker()) picker->TakeSnapshot();
  LayOutPickers(true);
  TPFilterFormEdit::DropDown();
}

// All the pickers of the group get their periods back before the base class writes this box's
// text. The other edits then rebuild their own hint and marker.
void TPFilterDate::CancelClick() {
  for (const auto& entry : DateEditors)
    if (TEditDateFilter* picker = entry.second->PeriodPicker()) picker->RestoreSnapshot();
  TPFilterFormEdit::CancelClick();
  for (const auto& entry : DateEditors)
    if (entry.second != this) entry.second->Apply();
}

// One valid period in the group is enough. Before Bind has run there is no group, and the edit's
// own picker is asked.
bool TPFilterDate::CanConfirm() {
  for (const auto& entry : DateEditors) {
    TPFilterDate* editor = entry.second;
    if (editor->HasDropDownCondition() && editor->PeriodPicker()->Validate()) return true;
  }
  return DateEditors.empty() && HasDropDownCondition() && FPicker->Validate();
}

void TPFilterDate::ConfirmClick() {
  // Tested here although the base class tests it again, because the other edits must not change
  // when the confirmation is refused.
  if (!CanConfirm()) return;
  // Every editor of the group shows its own period.
  for (const auto& entry : DateEditors)
    if (entry.second != this) {
      entry.second->Apply();
      entry.second->Changed();
    }
  TPFilterFormEdit::ConfirmClick();
  LayOutPickers(false);
}

void TPFilterDate::StoreState() {
  if (FPicker && FPicker->IsActive()) FPicker->RefreshMode();
}

// The owner refreshes without being marked as changed.
void TPFilterDate::ApplyDefault() {
  if (TakeDefault()) OwnerRefresh(false);
}

bool TPFilterDate::TakeDefault() {
  // A period already set is never replaced by a default, and without a browse definition there is
  // none.
  if (HasDropDownCondition() || !DefaultAllowed) return false;
  int index = -1;
  // The current-month default goes before the column's own period.
  if (CurrentMonthDefault) {
    index = 2;
  } else if (DefaultPeriodId != 0) {
    index = QuickIndexOfConstant(DefaultPeriodId);
    // A constant that names no defined period gives no default.
    if (QuickConstantOfIndex(index) != DefaultPeriodId) index = -1;
  }
  if (index < 0) return false;
  TEditDateFilter* picker = MakePicker();
  // Starts from the picker's present state, so the fields not set here keep their values.
  TEditDateFilter::TState state = picker->GetState();
  state.Mode = 1;
  state.QuickIndex = index;
  state.Active = true;
  picker->SetState(state);
  StoreState();
  Apply();
  return true;
}

// Unlike the amounts and yes/no edits, typed text and a period must both pass here.
bool TPFilterDate::Matches(TDataDstAbs* value) {
  if (!IsActive()) return true;
  if (!TPFilterFormEdit::Matches(value)) return false;
  if (!HasDropDownCondition()) return true;
  // Whole days are compared, so 45000.75 still passes an end date of 45000. A missing value counts
  // as day 0: it fails a start date but passes when only an end date is set.
  const double day = IsMissing(value) ? 0 : std::floor(value->GetDateTime());
  if (FPicker->DateFrom != 0 && day < FPicker->DateFrom) return false;
  if (FPicker->DateTo != 0 && day > FPicker->DateTo) return false;
  return true;
}

void TPFilterDate::SetDateSettings(const TDateFilterSettings& settings) {
  TEditDateFilter* picker = MakePicker();
  TEditDateFilter::TState state;
  // A type outside 1 to 4 becomes 1. Below, a setting is taken over only for the type it belongs
  // to; for the others its index is -1, or 0 for the month value.
  state.Mode = static_cast<quint8>(
      settings.FilterType >= 1 && settings.FilterType <= 4 ? settings.FilterType : 1);
  state.Active = settings.Active;
  state.QuickIndex = settings.FilterType == 1 ? int(settings.DefinedType) : -1;
  state.MonthValue = settings.FilterType == 2 ? int(settings.ClosedType) : 0;
  state.GrainIndex = settings.FilterType == 3 ? int(settings.TimeGrain) : -1;
  state.Previous = settings.PrevDuration;
  state.Next = settings.NextDuration;
  state.Current = settings.FilterType == 3 ? settings.IsActual : true;
  state.DateFrom = std::floor(settings.FirstDate);
  state.DateTo = std::floor(settings.SecondDate);
  picker->SetState(state);
}

TDateFilterSettings TPFilterDate::GetDateSettings() {
  TDateFilterSettings settings;
  // Without a picker the default settings are returned.
  if (!FPicker) return settings;
  const TEditDateFilter::TState state = FPicker->GetState();
  settings.FilterType = state.Mode;
  settings.Active = state.Active;
  // The picker's -1 for nothing chosen is stored as 0, here and for the grain.
  settings.DefinedType = state.QuickIndex < 0 ? 0 : state.QuickIndex;
  settings.ClosedType = state.MonthValue;
  settings.IsActual = state.Current;
  settings.PrevDuration = state.Previous;
  settings.NextDuration = state.Next;
  settings.TimeGrain = state.GrainIndex < 0 ? 0 : state.GrainIndex;
  // The dates come from the picker itself, not from its state.
  settings.FirstDate = FPicker->DateFrom;
  settings.SecondDate = FPicker->DateTo;
  return settings;
}

// --- the dictionary lists ------------------------------------------------------------------------

std::unique_ptr<IFilterDictionaryList> IFilterDictionaryLists::CreateList(TSysActionDst*, qint64,
                                                                          qint64, const QString&,
                                                                          QWidget*) {
  // The default service offers no list; BuildList then reports failure and the drop-down opens
  // without rows.
  return nullptr;
}

// Looks in the option's kept table first and then among the cached rows. Id 0 refers to no row.
TTableRowDstAbs* IFilterDictionaryLists::FindReferredRow(TPObject*, qint64 optionId, qint64 rowId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor || rowId == 0) return nullptr;
  if (TTableDst* kept = descriptor->FindKeptTable(optionId))
    if (TTableRowDstAbs* row = kept->FindRowById(rowId)) return row;
  return descriptor->GetCachedRow(rowId, optionId);
}

QString IFilterDictionaryLists::ReferredIdsText(TPObject*, const QString&) { return QString(); }

// --- TStringEdit, TPFilterDictionary -------------------------------------------------------------

TStringEdit::TStringEdit(QWidget* panel) {
  FEdit = PNew<TPEdit>(nullptr);
  FEdit->setParent(panel);
  FEdit->setFrame(false);
  auto* layout = new QVBoxLayout(panel);
  // The panel's margins are read once, here, so they must be set before this object is made.
  layout->setContentsMargins(panel->contentsMargins());
  layout->addWidget(FEdit);
}

TStringEdit::~TStringEdit() {
  if (FEdit) delete FEdit.data();
}

QString TStringEdit::Text() const { return FEdit ? FEdit->text() : QString(); }

void TStringEdit::SetText(const QString& text) {
  if (FEdit) FEdit->setText(text);
}

namespace {

constexpr int kSearchPanelHeight = 30;
constexpr int kNoValuePanelHeight = 28;

void PaintRow(QWidget* panel, bool checked) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, ColorToQColor(checked ? 0xE3D1E3 : 0xF4F4F4));
  panel->setPalette(palette);
}

}  // namespace

void TPFilterDictionary::AfterConstruction() {
  TPFilterFormEdit::AfterConstruction();
  FSearchPanel = new QWidget(FClient);
  FSearchPanel->setContentsMargins(3, 3, 3, 3);
  FSearch = std::make_unique<TStringEdit>(FSearchPanel);
  FSearch->Edit()->setAccessibleName(QStringLiteral("Szukaj"));
  FListPanel = new QWidget(FClient);
  FNoValuePanel = new QWidget(FClient);
  FNoValuePanel->setAutoFillBackground(true);
  PaintRow(FNoValuePanel, false);
  FNoValue = Child<TPCheckBox>(FNoValuePanel);
  FNoValue->setText(QStringLiteral("  Brak wartości"));
  FNoValue->setAccessibleName(QStringLiteral("Brak wartości"));
  FNoValue->setGeometry(kRowBoxLeft, 5, kRowBoxWidth, 20);
  QObject::connect(FNoValue, &QAbstractButton::clicked, FNoValue,
                   [this] { GuardEventHandler([this] { NoValueClick(); }); });
  // textChanged also reports text set by code, which is why Clear has to block the signals.
  QObject::connect(FSearch->Edit(), &QLineEdit::textChanged, FSearch->Edit(),
                   [this] { GuardEventHandler([this] { SearchTextChanged(); }); });
}

TPFilterDictionary::~TPFilterDictionary() {
  // The list's browse stands on the client panel: it goes before the drop-down.
  FList.reset();
  FSearch.reset();
}

QString TPFilterDictionary::SearchText() const {
  return FSearch ? FSearch->Text().trimmed() : QString();
}

// The next opening starts afresh: no search text, no chosen ids, and the referred ids are asked
// for again.
void TPFilterDictionary::Clear() {
  TPFilterFormEdit::Clear();
  if (FSearch) {
    const QSignalBlocker blocker(FSearch->Edit());
    FSearch->SetText(QString());
  }
  if (FNoValue) FNoValue->setChecked(false);
  SelectedIds.clear();
  IdListText.clear();
}

// Lets ConfirmClick carry the search text over to the column's box when no row was marked.
bool TPFilterDictionary::TakesDropDownText() { return !SearchText().isEmpty(); }

QString TPFilterDictionary::GetDropDownText() { return SearchText(); }

void TPFilterDictionary::AddValue(const QString& id) {
  if (!SelectedIds.contains(id)) SelectedIds.append(id);
}

// The id "0" stands for "no value" inside this edit and is not handed out.
QStringList TPFilterDictionary::GetValues() {
  QStringList values = SelectedIds;
  values.removeAll(QStringLiteral("0"));
  return values;
}

// Joins the referred ids with the chosen ones, so that a chosen row stays in the list even when
// nothing refers to it now. "5, 7,x,5" with "9" and "0" chosen gives "5,7,9": unreadable texts,
// zeros and repeats drop out. With no referred id the result is empty whatever is chosen.
QString TPFilterDictionary::ListIdsText(const QString& referred, const QStringList& chosen) {
  QStringList ids;
  auto add = [&ids](const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (ok && id > 0 && !ids.contains(QString::number(id))) ids.append(QString::number(id));
  };
  for (const QString& text : referred.split(QLatin1Char(','), Qt::SkipEmptyParts)) add(text);
  if (ids.isEmpty()) return QString();
  for (const QString& text : chosen) add(text);
  return ids.join(QLatin1Char(','));
}

void TPFilterDictionary::NoValueClick() {
  if (FNoValuePanel && FNoValue) PaintRow(FNoValuePanel, FNoValue->isChecked());
}

// The form follows the number of rows the search leaves.
void TPFilterDictionary::SearchTextChanged() {
  if (!FList) return;
  FList->SetSearchText(FSearch->Text());
  ShownRows = FList->RowCount();
  SizeDropDown();
}

void TPFilterDictionary::CollectSelection() {
  // Replaces the earlier choice by the rows marked now; the "no value" box joins them as "0".
  SelectedIds = FList ? FList->MarkedIds() : QStringList();
  if (FNoValue && FNoValue->isChecked()) SelectedIds.append(QStringLiteral("0"));
  Apply();
}

void TPFilterDictionary::RestoreSelection() {
  if (FNoValue) {
    FNoValue->setChecked(SelectedIds.contains(QStringLiteral("0")));
    // setChecked emits no click, so the row's colour is brought in line by hand.
    NoValueClick();
  }
  if (!FList) return;
  // Ids the list does not hold are skipped.
  for (const QString& id : SelectedIds)
    if (id != QStringLiteral("0") && FList->HasRow(id)) FList->MarkRow(id);
  // The list is built anew at each opening, while the search field keeps its text; this gives the
  // list that text again.
  if (FSearch && FSearch->Text() != FList->SearchText()) {
    FList->SetSearchText(FSearch->Text());
  }
  ShownRows = FList->RowCount();
  SizeDropDown();
}

// Takes the row from the open list, else from the option's kept or cached rows. The text is the
// relation field's value, or the row's caption when it has none.
QString TPFilterDictionary::RowText(const QString& id) {
  TTableRowDstAbs* row = FList ? FList->FindRow(id) : nullptr;
  if (!row)
    row = Service<IFilterDictionaryLists>().FindReferredRow(Owner, LookupOptionId, id.toLongLong());
  // A row no cache holds is named by its id.
  if (!row) return id;
  // With no relation field known, the first of these three fields the row has is taken and
  // remembered for the rows that follow.
  if (RelationField.isEmpty())
    for (const char* name : {"title", "caption", "name"})
      if (row->FindValue(QString::fromLatin1(name))) {
        RelationField = QString::fromLatin1(name);
        break;
      }
  TDataDstAbs* value = RelationField.isEmpty() ? nullptr : row->FindValue(RelationField);
  return value ? value->GetDisplayTextPlain() : row->GetCaption();
}

void TPFilterDictionary::Apply() {
  QStringList texts;
  for (const QString& id : SelectedIds) {
    if (id == QStringLiteral("0")) {
      texts.append(QStringLiteral("Brak wartości"));
      // Needed when the ids came from AddValue and not from the box itself.
      if (FNoValue) FNoValue->setChecked(true);
    } else {
      texts.append(RowText(id));
    }
  }
  Hint = texts.join(QStringLiteral(",\r\n"));
  TPFilterFormEdit::Apply();
}

// Typed text must pass first. A search text with no row marked then filters by that text, and a
// missing value fails. Otherwise the chosen ids decide, with a missing or empty value taken as
// "0": for "0" and "7" chosen, an empty value and 7 pass, 8 fails.
bool TPFilterDictionary::Matches(TDataDstAbs* value) {
  if (!IsActive()) return true;
  if (!TPFilterFormEdit::Matches(value)) return false;
  const QString search = SearchText();
  if (!search.isEmpty() && (!FList || FList->MarkedIds().isEmpty()))
    return !IsMissing(value) && value->MatchesSearchText(search);
  if (SelectedIds.isEmpty()) return true;
  const QString stored =
      IsMissing(value) || value->IsEmpty() ? QStringLiteral("0") : value->GetString();
  return SelectedIds.contains(stored);
}

bool TPFilterDictionary::GetPassingNumberTexts(QStringList& texts) {
  // Where Matches tests the chosen ids alone.
  if (!IsActive() || HasText() || SelectedIds.isEmpty()) return false;
  if (!SearchText().isEmpty() && (!FList || FList->MarkedIds().isEmpty())) return false;
  // May include "0", which stands for the rows without a value. When the answer is false, the
  // caller's list is left untouched.
  texts = SelectedIds;
  return true;
}

bool TPFilterDictionary::BuildList() {
  // The old list goes first, as its widget stands on the same panel as the new one.
  FList.reset();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  IFilterDictionaryLists& lists = Service<IFilterDictionaryLists>();
  // Constants are listed by the head given in the definition, without a search field. Without a
  // head the user is told so and no list is made.
  if (LookupOptionId == ConstItemOptionId) {
    FSearchPanel->hide();
    const qint64 listId = Definition ? Definition->ConstListId : 0;
    if (listId == 0) {
      ShowInfo(QStringLiteral("Nie wskazano nagłówka do typu stałej."));
      return false;
    }
    TSysActionDst* action =
        descriptor ? descriptor->GetSysAction(TSysActionDstTable::GetConstListActionId()) : nullptr;
    if (!action) return false;
    FList = lists.CreateList(action, ConstItemOptionId, listId,
                             ListIdsText(IdListText, SelectedIds), FListPanel);
  } else {
    FSearchPanel->show();
    // An action goes before an option, and the related option before the lookup option. With
    // neither action nor option the user is told that the field's definition lacks them.
    const qint64 actionId = Definition ? Definition->LookupActionId : 0;
    const qint64 optionId = Definition && Definition->RelatedOptionId != 0
                                ? Definition->RelatedOptionId
                                : LookupOptionId;
    if (actionId != 0) {
      // An id that names no action gives no list and no message.
      TSysActionDst* action = descriptor ? descriptor->GetSysAction(actionId) : nullptr;
      if (!action) return false;
      FList =
          lists.CreateList(action, optionId, 0, ListIdsText(IdListText, SelectedIds), FListPanel);
    } else if (optionId != 0) {
      FList =
          lists.CreateList(nullptr, optionId, 0, ListIdsText(IdListText, SelectedIds), FListPanel);
    } else {
      ShowInfo(QStringLiteral("Nie podano akcji, ani opcji do relacji - sprawdź definicję pola"));
      return false;
    }
  }
  return FList != nullptr;
}

int TPFilterDictionary::DictionaryMinWidth() const {
  // "  Brak wartości" needs its row; a required column shows none.
  return Required ? 120 : kRowsWidth;
}

// The "no value" row's visibility and the list must be settled first, because SizeDropDown counts
// both. The selection comes back last, onto the new list.
void TPFilterDictionary::PositionDropDown() {
  TPFilterFormEdit::PositionDropDown();
  FNoValuePanel->setVisible(!Required);
  // The rows the column refers to: taken once and kept while the filter is off, afresh while
  // it is on.
  if (IdListText.isEmpty() || IsActive())
    IdListText = Service<IFilterDictionaryLists>().ReferredIdsText(Owner, Key);
  if (BuildList()) {
    QWidget* widget = FList->Widget();
    if (widget && widget->parentWidget() != FListPanel) widget->setParent(FListPanel);
    // The width is worked out at the first opening and kept for the later ones.
    if (ListWidth == 0) ListWidth = std::max(FList->ColumnsWidth(), DictionaryMinWidth());
    ShownRows = FList->RowCount();
  } else {
    ShownRows = 0;
  }
  if (ListWidth == 0) ListWidth = DictionaryMinWidth();
  SizeDropDown();
  RestoreSelection();
  if (FList && FList->Widget()) FList->Widget()->show();
}

// With both panels shown the fixed part is 30 + 28 + 30 + 6 + 8 = 102 px. Ten rows of height 20
// add 320, giving 422. A limit of 400 leaves 298 for the list, which is cut to 275, so the form
// becomes 377 px high. A limit of 0 sets none.
void TPFilterDictionary::SizeDropDown() {
  if (!FForm) return;
  const int rowHeight = FList ? FList->RowHeight() : 0;
  // isVisibleTo tells what will show once the form does; isVisible would be false while the form
  // is still hidden.
  const int fixed = (FSearchPanel->isVisibleTo(FForm.get()) ? kSearchPanelHeight : 0) +
                    (FNoValuePanel->isVisibleTo(FForm.get()) ? kNoValuePanelHeight : 0) +
                    kButtonPanelHeight + 2 * kClientBorder + 8;
  int height = (rowHeight + 12) * ShownRows + fixed;
  int limit = MaxDropDownHeight;
  if (limit > 0) {
    // The list's part of the limit is a whole number of 25 px steps.
    const int rest = (limit - fixed) % 25;
    if (rest > 0) limit -= rest;
    height = std::min(height, limit);
  }
  FForm->resize(ListWidth, height);
  LayoutButtons();
  // Must follow LayoutButtons, which gives the client panel its new size.
  LayOutClient();
}

// The search field takes its height from the top and the "no value" row from the bottom; the list
// gets what is left, never less than 0.
void TPFilterDictionary::LayOutClient() {
  const int width = FClient->width() - 2 * kClientBorder;
  int top = kClientBorder;
  int bottom = FClient->height() - kClientBorder;
  if (FSearchPanel->isVisibleTo(FForm.get())) {
    FSearchPanel->setGeometry(kClientBorder, top, width, kSearchPanelHeight);
    top += kSearchPanelHeight;
  }
  if (FNoValuePanel->isVisibleTo(FForm.get())) {
    bottom -= kNoValuePanelHeight;
    FNoValuePanel->setGeometry(kClientBorder, bottom, width, kNoValuePanelHeight);
  }
  FListPanel->setGeometry(kClientBorder, top, width, std::max(bottom - top, 0));
  if (FList && FList->Widget()) FList->Widget()->setGeometry(FListPanel->rect());
}

// --- TColumnFilterModelParts ---------------------------------------------------------------------

std::unique_ptr<TColumnFilterEditAbs> TColumnFilterModelParts::CreateSimpleFilterEdit() {
  return PMake<TPSimpleFilterEdit>();
}

std::unique_ptr<TColumnFilterEditAbs> TColumnFilterModelParts::CreateColumnFilterEdit(
    IGridColumn* column) {
  TDataDefinition* definition = column ? column->Definition : nullptr;
  auto* domain = definition ? dynamic_cast<TFieldDomain*>(definition->Domain) : nullptr;
  // No column, no definition or a domain of another class gives nullptr, as the kind cfNone does
  // below.
  if (!domain) return nullptr;
  switch (domain->GetColumnFilterKind()) {
    case TColumnFilterKind::cfBoolean:
      return PMake<TPFilterBoolean>();
    case TColumnFilterKind::cfCurrency:
      return PMake<TPFilterCurrency>();
    case TColumnFilterKind::cfDate:
      return PMake<TPFilterDate>();
    case TColumnFilterKind::cfDictionary:
      return PMake<TPFilterDictionary>();
    case TColumnFilterKind::cfNone:
      break;
  }
  return nullptr;
}

// True only for a grid column whose layout row names a period; without a layout row it is false.
bool TColumnFilterModelParts::FiltersByPeriod(IGridColumn* column) {
  auto* own = dynamic_cast<TGridColumnAbs*>(column);
  TGridColumnCompData* layout = own ? own->GetCompData() : nullptr;
  return layout && layout->FilterDatePeriod != 0;
}

// The qualified name when the column has one, else the plain name; empty for no column.
QString TColumnFilterModelParts::GetColumnFilterKey(IGridColumn* column) {
  if (!column) return QString();
  auto* own = dynamic_cast<TGridColumnAbs*>(column);
  return own && !own->GetQualifiedName().isEmpty() ? own->GetQualifiedName() : column->Name;
}
