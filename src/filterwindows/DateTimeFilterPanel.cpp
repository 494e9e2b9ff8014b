/*
 * Lets a user pick a date period from a list of ready periods, by typing two dates, by choosing a
 * month, or in a dialog with finer settings. The list drives the main panel: a selection runs
 * through its change callback, which resolves the period to real dates, writes them into the edits
 * and then notifies the listener. Periods made by hand are kept in the panel's own fields and
 * appear in the list as one user item, so those fields must be set before the list is touched. A
 * shared flag, Updating, marks dates written by code so that they aren't taken for typing. A thin
 * wrapper at the end offers the panel through plain integers and doubles.
 */
#include "filterwindows/DateTimeFilterPanel.h"

#include <QtCore/QDate>
#include <QtGui/QFontMetrics>
#include <algorithm>
#include <cmath>

#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"

namespace {

// Dates travel as doubles counting days from this one, so day 2 is 1900-01-01.
const QDate kDayZero(1899, 12, 30);

// Floor, not a cast, drops the time of day: -0.5 belongs to day -1, while a cast would round it up
// to day 0.
QDate ToDate(double day) { return kDayZero.addDays(qint64(std::floor(day))); }
double FromDate(const QDate& date) { return double(kDayZero.daysTo(date)); }

const QString kUserFilterPrefix = QStringLiteral("Filtr użytkownika: ");

template <class T>
T* Child(QWidget* parent) {
  // Created without an owner and then handed to the Qt parent, which deletes it along with its
  // other children. Callers keep plain pointers and must not delete them.
  T* child = PNew<T>(nullptr);
  child->setParent(parent);
  return child;
}

TPLabel* Label(QWidget* parent, const QString& text, int left, int top) {
  auto* label = Child<TPLabel>(parent);
  label->setText(text);
  // No Qt layout manages these labels, so the size is fixed here from the text. LayOut later reads
  // that width to place the edits.
  label->move(left, top);
  label->resize(label->sizeHint());
  return label;
}

// Wide enough for a whole date beside the edit's button and margins, in the edit's font.
int DateEditWidth(const QLineEdit* edit) {
  const QFontMetrics metrics = edit->fontMetrics();
  // The size hint holds 17 "x" besides the margins and the button.
  const int overhead =
      std::max(0, edit->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17);
  // With a hint of 150, an "x" of 6 and a date text of 60 pixels, the overhead is 150 - 102 = 48
  // and the width 60 + 48 + 4 = 112. Small fonts still get 90.
  return std::max(90, metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + overhead + 4);
}

}  // namespace

// --- TPredefinedFilterComboBox -------------------------------------------------------------------

TPredefinedFilterComboBox::TPredefinedFilterComboBox(TPComponent* owner) : TPComboBox(owner) {
  setEditable(false);
  setMaxVisibleItems(15);
  QObject::connect(this, &QComboBox::currentIndexChanged, this,
                   [this](int index) { GuardEventHandler([this, index] { Selected(index); }); });
}

// Runs for a signal from Qt and for a direct call from SetIndex. The tooltip carries the full text
// of the item, and an index of -1 empties it. FFilling holds back OnChange while the items
// themselves are being changed.
void TPredefinedFilterComboBox::Selected(int index) {
  setToolTip(index >= 0 && index < FTexts.size() ? FTexts.at(index) : QString());
  if (!FFilling && OnChange) OnChange();
}

// Qt makes the first item added to an empty list current and signals it at once. The text must
// therefore be in FTexts already, for the tooltip, and FFilling keeps that signal from passing for
// a choice.
void TPredefinedFilterComboBox::AddItem(TPredefinedFilter value, const QString& text) {
  FTexts.append(text);
  FValues.append(value);
  FFilling = true;
  addItem(text);
  FFilling = false;
}

// With nothing selected the answer is the user filter, which makes the panel fall back on its own
// stored period.
TPredefinedFilter TPredefinedFilterComboBox::GetSelected() const {
  const int index = currentIndex();
  return index >= 0 && index < FValues.size() ? FValues.at(index) : TPredefinedFilter::pfUserFilter;
}

// A value the list doesn't offer leaves the selection alone and returns false, which SetPeriod
// uses to fall back on a user text.
bool TPredefinedFilterComboBox::SelectValue(TPredefinedFilter value) {
  const int index = static_cast<int>(FValues.indexOf(value));
  if (index < 0) return false;
  SetIndex(index);
  return true;
}

void TPredefinedFilterComboBox::SetIndex(int index) {
  if (index == currentIndex()) {
    // The same item chosen again still stands for a changed period (a new user text).
    Selected(index);
    return;
  }
  // Qt signals a changed index, and that signal reaches Selected. It is silent for an unchanged
  // one, hence the direct call above.
  setCurrentIndex(index);
}

// The list holds at most one user item made here: a later text rewrites it in place. SetIndex then
// runs OnChange even if that item was already current. On an empty list the new item becomes
// current silently in AddItem, and SetIndex(0) reports it.
void TPredefinedFilterComboBox::SetUserText(const QString& text) {
  const QString shown = kUserFilterPrefix + text;
  int index = static_cast<int>(FValues.indexOf(TPredefinedFilter::pfUserFilter));
  if (index < 0) {
    AddItem(TPredefinedFilter::pfUserFilter, shown);
    index = ItemCount() - 1;
  } else {
    FTexts[index] = shown;
    setItemText(index, shown);
  }
  SetIndex(index);
}

// The arrays are emptied first, so the signal for index -1 finds no text and clears the tooltip.
// OnChange stays quiet, and whoever clears the list has to select something afterwards to have the
// panel follow.
void TPredefinedFilterComboBox::Clear() {
  FTexts.clear();
  FValues.clear();
  FFilling = true;
  clear();
  FFilling = false;
}

// --- TConditionComboBox --------------------------------------------------------------------------

TConditionComboBox::TConditionComboBox(TPComponent* owner) : TPComboBox(owner) {
  setEditable(false);
}

void TConditionComboBox::FillGrains(bool plural) {
  clear();
  FValues.clear();
  for (TTimeGrain grain : {TTimeGrain::tgDay, TTimeGrain::tgWeek, TTimeGrain::tgMonth,
                           TTimeGrain::tgQuarter, TTimeGrain::tgYear}) {
    // FValues runs parallel to the items, so an index translates straight into a grain. Only the
    // captions depend on plural.
    FValues.append(grain);
    addItem(TimeGrainName(grain, plural));
  }
  setCurrentIndex(0);
}

TTimeGrain TConditionComboBox::GetSelected() const {
  const int index = currentIndex();
  return index >= 0 && index < FValues.size() ? FValues.at(index) : TTimeGrain::tgDay;
}

void TConditionComboBox::SelectValue(TTimeGrain grain) {
  // A grain not in the list gives -1, which deselects; GetSelected then answers tgDay.
  setCurrentIndex(static_cast<int>(FValues.indexOf(grain)));
}

TConditionValueEdit::TConditionValueEdit(TPComponent* owner) : TPSpinEdit(owner) {
  setRange(1, 9999);
  setValue(1);
}

// --- TDateTimeAdvancedFilterPanel ----------------------------------------------------------------

TDateTimeAdvancedFilterPanel::TDateTimeAdvancedFilterPanel(TPComponent* owner) : TPanelDst(owner) {}

// Builds one row per period type, 30 pixels apart. Each row's Controls lists what Check enables or
// disables along with its radio button, so a new input has to be appended there.
void TDateTimeAdvancedFilterPanel::AfterConstruction() {
  TPanelDst::AfterConstruction();
  using P = TFilterPeriodType;
  const double today = FromDate(QDate::currentDate());
  int top = 10;
  for (P type :
       {P::ptActual, P::ptPrior, P::ptLast, P::ptPoint, P::ptRange, P::ptNext, P::ptBetween}) {
    // Creates the map entry. The later at() lookups count on this loop having made a row for their
    // type.
    TRow& row = FRows[type];
    row.Radio = Child<TConditionRadioButton>(this);
    row.Radio->PeriodType = type;
    row.Radio->setText(PeriodTypeName(type));
    row.Radio->setGeometry(10, top, 100, 22);
    // The signal comes for the button going off as well as the one going on; only the latter
    // decides which row is enabled.
    QObject::connect(row.Radio, &QRadioButton::toggled, this, [this, type](bool on) {
      if (on) GuardEventHandler([this, type] { Check(type); });
    });
    auto grains = [&](bool plural, int left, int width) {
      row.Grains = Child<TConditionComboBox>(this);
      row.Grains->FillGrains(plural);
      row.Grains->setGeometry(left, top, width, 22);
      row.Controls.append(row.Grains.data());
    };
    // Returns the edit because the range row has two of them: the caller stores it as Date or
    // SecondDate.
    auto date = [&](int left) {
      auto* edit = Child<TConditionDateEdit>(this);
      edit->SetDate(today);
      edit->setGeometry(left, top, 90, 22);
      row.Controls.append(edit);
      return edit;
    };
    switch (type) {
      case P::ptActual:
        grains(false, 110, 70);
        break;
      case P::ptPrior:
      case P::ptLast:
        row.Count = Child<TConditionValueEdit>(this);
        row.Count->setGeometry(110, top, 30, 22);
        row.Controls.append(row.Count.data());
        grains(true, 150, 100);
        break;
      case P::ptPoint:
        grains(false, 110, 70);
        row.Date = date(190);
        break;
      case P::ptRange:
        row.Controls.append(Label(this, QStringLiteral("od"), 110, top + 3));
        row.Date = date(135);
        row.Controls.append(Label(this, QStringLiteral("do"), 235, top + 3));
        row.SecondDate = date(260);
        break;
      // These rows have a radio button and no inputs. The getters still answer for them, with
      // tgDay and with values from the last and range rows.
      case P::ptNext:
      case P::ptBetween:
        break;
    }
    top += 30;
  }
  // "od" after "do" moves "do", and the other way round.
  TConditionDateEdit* from = FRows[P::ptRange].Date;
  TConditionDateEdit* to = FRows[P::ptRange].SecondDate;
  // A zero date pushes nothing. If setting the other edit runs its handler in turn, the two dates
  // are equal by then and the exchange ends.
  from->onValueChanched = [from, to](TPObject*) {
    if (from->Date() != 0 && to->Date() < from->Date()) to->SetDate(from->Date());
  };
  to->onValueChanched = [from, to](TPObject*) {
    if (to->Date() != 0 && from->Date() > to->Date()) from->SetDate(to->Date());
  };
  // After seven rows top is 10 + 7 * 30 = 220, which makes the panel 230 high.
  resize(370, top - 30 + 30 + 10);
  FRows[P::ptActual].Radio->setChecked(true);
  Check(P::ptActual);
}

// Only the enabled state changes: the inputs of the other rows keep their values, and choosing
// such a row again brings them back.
void TDateTimeAdvancedFilterPanel::Check(TFilterPeriodType type) {
  for (auto& [rowType, row] : FRows)
    for (const QPointer<QWidget>& control : row.Controls)
      if (control) control->setEnabled(rowType == type);
}

TFilterPeriodType TDateTimeAdvancedFilterPanel::GetPeriodType() const {
  for (const auto& [type, row] : FRows)
    if (row.Radio && row.Radio->isChecked()) return type;
  return TFilterPeriodType::ptActual;
}

TTimeGrain TDateTimeAdvancedFilterPanel::GetTimeGrain() const {
  const TRow& row = FRows.at(GetPeriodType());
  return row.Grains ? row.Grains->GetSelected() : TTimeGrain::tgDay;
}

// Two rows have a count. The prior row is read when it is checked, the last row in every other
// case, so the call is valid for period types without a count too.
int TDateTimeAdvancedFilterPanel::GetDuration() const {
  const auto type = GetPeriodType() == TFilterPeriodType::ptPrior ? TFilterPeriodType::ptPrior
                                                                  : TFilterPeriodType::ptLast;
  return FRows.at(type).Count->value();
}

// The point row answers for itself and the range row for all other types. SetFirstDate picks its
// edit in the same way.
double TDateTimeAdvancedFilterPanel::GetFirstDate() const {
  const auto type = GetPeriodType() == TFilterPeriodType::ptPoint ? TFilterPeriodType::ptPoint
                                                                  : TFilterPeriodType::ptRange;
  return FRows.at(type).Date->Date();
}

// Returns the day after the one shown: "do" at 2024-01-31 gives the number of 2024-02-01.
// SetSecondDate takes the shown day itself, so a value read here has to lose a day before it is
// set again.
double TDateTimeAdvancedFilterPanel::GetSecondDate() const {
  return FRows.at(TFilterPeriodType::ptRange).SecondDate->Date() + 1;
}

// Call this before the other setters, since they choose their row by the checked type. The
// explicit Check covers a button that is checked already, for which Qt sends no toggled signal.
void TDateTimeAdvancedFilterPanel::SetPeriodType(TFilterPeriodType type) {
  FRows.at(type).Radio->setChecked(true);
  Check(type);
}

void TDateTimeAdvancedFilterPanel::SetTimeGrain(TTimeGrain grain) {
  const TRow& row = FRows.at(GetPeriodType());
  if (row.Grains) row.Grains->SelectValue(grain);
}

void TDateTimeAdvancedFilterPanel::SetDuration(int count) {
  const auto type = GetPeriodType() == TFilterPeriodType::ptPrior ? TFilterPeriodType::ptPrior
                                                                  : TFilterPeriodType::ptLast;
  FRows.at(type).Count->setValue(count);
}

void TDateTimeAdvancedFilterPanel::SetFirstDate(double date) {
  const auto type = GetPeriodType() == TFilterPeriodType::ptPoint ? TFilterPeriodType::ptPoint
                                                                  : TFilterPeriodType::ptRange;
  // The edits hold whole days, so a time of day is cut off.
  FRows.at(type).Date->SetDate(std::floor(date));
}

void TDateTimeAdvancedFilterPanel::SetSecondDate(double date) {
  FRows.at(TFilterPeriodType::ptRange).SecondDate->SetDate(std::floor(date));
}

// --- TDateTimeAdvancedFilterForm -----------------------------------------------------------------

TDateTimeAdvancedFilterForm::TDateTimeAdvancedFilterForm(TPComponent* owner) : TToolDialog(owner) {}

void TDateTimeAdvancedFilterForm::AfterConstruction() {
  TToolDialog::AfterConstruction();
  // Its date edits open calendars of their own: the dialog stays while they are shown.
  CancelOnDeactivate = false;
  setWindowTitle(QStringLiteral("Zaawanansowane ustawienia filtru"));
  SaveButton()->setText(QStringLiteral("Ok"));
  CancelButton()->setText(GlobalCaptions().bt_cancel);
  FPanel = Child<TDateTimeAdvancedFilterPanel>(ClientPanel());
  FPanel->move(0, 0);
  // Keeps what the form needs outside its client area. If the form is 300 high with a client area
  // of 240, a panel of 230 gives 230 + 300 - 240 = 290.
  resize(FPanel->width(), FPanel->height() + height() - ClientPanel()->height());
}

QString TDateTimeAdvancedFilterForm::GetDescription() const {
  TDatePeriod period;
  period.Type = FPanel->GetPeriodType();
  period.Grain = FPanel->GetTimeGrain();
  period.Count = FPanel->GetDuration();
  period.FirstDate = FPanel->GetFirstDate();
  period.SecondDate = FPanel->GetSecondDate();
  return FormatPeriodDescription(period);
}

// --- TDateTimeFilterPanel ------------------------------------------------------------------------

TDateTimeFilterPanel::TDateTimeFilterPanel(TPComponent* owner)
    : TPanelDst(owner), FResolver(PMake<TDateTimeConditionResolver>()) {}

TDateTimeFilterPanel::~TDateTimeFilterPanel() = default;

void TDateTimeFilterPanel::AfterConstruction() {
  TPanelDst::AfterConstruction();
  // The list stays empty until SetWorkMode, and until then the panel reports its own stored
  // fields, which begin with today.
  FFirstDate = FSecondDate = FromDate(QDate::currentDate());
  FPeriodList = Child<TPredefinedFilterComboBox>(this);
  FPeriodList->setAccessibleName(QStringLiteral("Okres"));
  FPeriodList->OnChange = [this] { ListChanged(); };
  FFromLabel = Label(this, QStringLiteral("od"), 0, 0);
  FToLabel = Label(this, QStringLiteral("do"), 0, 0);
  FFromEdit = Child<TConditionDateEdit>(this);
  FFromEdit->setAccessibleName(QStringLiteral("od"));
  FToEdit = Child<TConditionDateEdit>(this);
  FToEdit->setAccessibleName(QStringLiteral("do"));
  // A date is the period as soon as it is typed whole: whoever reads the panel when the focus
  // leaves (the field component does, before the edit itself hears of it) finds it there.
  FFromEdit->onValueChanched = [this](TPObject*) { LeaveEdit(true, false); };
  FToEdit->onValueChanched = [this](TPObject*) { LeaveEdit(false, false); };
  QObject::connect(FFromEdit, &QLineEdit::editingFinished, this,
                   [this] { GuardEventHandler([this] { LeaveEdit(true, true); }); });
  QObject::connect(FToEdit, &QLineEdit::editingFinished, this,
                   [this] { GuardEventHandler([this] { LeaveEdit(false, true); }); });
  FMonthEdit = Child<TPMonthYearEdit>(this);
  FMonthEdit->setAccessibleName(QStringLiteral("Miesiąc"));
  const QDate today = QDate::currentDate();
  // The month edit's value is year * 100 + month, so March 2024 is 202403. It is set before the
  // handler below is attached, so MonthChanged doesn't run for it.
  FMonthEdit->SetValue(today.year() * 100 + today.month());
  FMonthEdit->onValueChanched = [this](TPObject*) {
    if (!Updating) MonthChanged();
  };
  FMonthEdit->hide();
  FMoreButton = Child<TPButton>(this);
  FMoreButton->setText(QStringLiteral("Więcej..."));
  QObject::connect(FMoreButton, &QPushButton::clicked, this, [this] {
    GuardEventHandler([this] {
      // A click while the dialog is on screen is ignored, so Execute isn't entered a second time
      // for the same form.
      if (!FAdvancedForm || !FAdvancedForm->isVisible()) ShowAdvanced();
    });
  });
  // The children have to exist by now: LayOut, which resizeEvent runs as well, uses them
  // unchecked. It also replaces the height of 0 with the one the two lines of controls need.
  resize(320, 0);
  LayOut();
}

// For these two items the period lies in the panel's own fields; for the others it is derived from
// the item.
bool TDateTimeFilterPanel::IsCustomPeriod() const {
  const TPredefinedFilter selected = FPeriodList->GetSelected();
  return selected == TPredefinedFilter::pfUserFilter ||
         selected == TPredefinedFilter::pfChosenMonth;
}

TDatePeriod TDateTimeFilterPanel::OwnPeriod() const {
  TDatePeriod period;
  period.Grain = FGrain;
  period.Type = FPeriodType;
  period.Count = FCount;
  period.FirstDate = FFirstDate;
  period.SecondDate = FSecondDate;
  return period;
}

// The public getters go through here because choosing a ready period doesn't write the own fields.
// They can hold an older range, which counts again once the user item is chosen.
TDatePeriod TDateTimeFilterPanel::ShownPeriod() const {
  return IsCustomPeriod() ? OwnPeriod() : GetPredefinedFilterPeriod(FPeriodList->GetSelected());
}

TTimeGrain TDateTimeFilterPanel::GetTimeGrain() const { return ShownPeriod().Grain; }
TFilterPeriodType TDateTimeFilterPanel::GetPeriodType() const { return ShownPeriod().Type; }
int TDateTimeFilterPanel::GetDuration() const { return ShownPeriod().Count; }
double TDateTimeFilterPanel::GetFirstDate() const { return ShownPeriod().FirstDate; }
double TDateTimeFilterPanel::GetSecondDate() const { return ShownPeriod().SecondDate; }

void TDateTimeFilterPanel::SetWorkMode(int mode) {
  // Setting the same mode again keeps the current selection and any user item. An empty list is
  // filled even if the mode is unchanged.
  if (mode == WorkMode && FPeriodList->ItemCount() > 0) return;
  WorkMode = mode;
  // A new mode's periods replace the old mode's.
  FPeriodList->Clear();
  // Other modes leave the list empty, so the panel works from its own fields.
  if (mode < 1 || mode > 3) return;
  for (TPredefinedFilter filter : OfferedPredefinedFilters(mode))
    FPeriodList->AddItem(filter, PredefinedFilterText(filter));
  // The first item became current silently while being added. Selecting it here is what runs
  // ListChanged, fills the date edits and tells the listener.
  if (FPeriodList->ItemCount() > 0) FPeriodList->SetIndex(0);
}

// Looks for a ready period of the current work mode that matches, and selects it if the list
// offers it; the own fields are then left alone. Otherwise the values are stored and shown as the
// chosen month or as a user text.
void TDateTimeFilterPanel::SetPeriod(TTimeGrain grain, TFilterPeriodType type, int count,
                                     double firstDate, double secondDate) {
  TDatePeriod period;
  period.Grain = grain;
  period.Type = type;
  period.Count = count;
  period.FirstDate = firstDate;
  period.SecondDate = secondDate;
  const TPredefinedFilter found = FindPredefinedFilter(PredefinedFilterMask(WorkMode), period);
  if (found != TPredefinedFilter::pfUserFilter && found != TPredefinedFilter::pfChosenMonth &&
      FPeriodList->SelectValue(found)) {
    Refresh();
    return;
  }
  // Stored before the list is touched, because selecting an item runs ListChanged at once and that
  // reads these fields.
  FGrain = grain;
  FPeriodType = type;
  FCount = count;
  FFirstDate = firstDate;
  FSecondDate = secondDate;
  if (found == TPredefinedFilter::pfChosenMonth) {
    const QDate month = ToDate(firstDate);
    // The month edit gets its month before the item is selected, since ListChanged rebuilds the
    // stored dates from it: a first date in March 2024 gives 202403 and then 2024-03-01 to
    // 2024-03-31. The flag keeps the edit's own handler out of this step.
    Updating = true;
    FMonthEdit->SetValue(month.year() * 100 + month.month());
    Updating = false;
    if (!FPeriodList->SelectValue(found)) FPeriodList->SetUserText(FormatPeriodDescription(period));
  } else {
    FPeriodList->SetUserText(FormatPeriodDescription(period));
  }
  Refresh();
}

// Turns the shown period into dates and writes them to the edits. The resolver's end is the day
// after the last one, so the "do" field shows end - 1.
void TDateTimeFilterPanel::Refresh() {
  FResolver->SetPeriod(ShownPeriod());
  double start = 0, end = 0;
  FResolver->ComputePeriod(start, end);
  // Without the flag, writing the dates would reach LeaveEdit and turn a ready period into a typed
  // range. It is a plain flag and not a counter: it is off after this method, so a caller can't
  // keep it set across a Refresh.
  Updating = true;
  FFromEdit->SetDate(start);
  FToEdit->SetDate(end - 1);
  const QDate last = ToDate(end - 1);
  if (MonthMode && FMonthEdit->Value() != last.year() * 100 + last.month())
    FMonthEdit->SetValue(last.year() * 100 + last.month());
  Updating = false;
}

void TDateTimeFilterPanel::ListChanged() {
  const bool month = FPeriodList->GetSelected() == TPredefinedFilter::pfChosenMonth;
  // Comes before Refresh, so that the own fields already hold the chosen month when the period is
  // resolved.
  if (month && !Updating) MonthChanged();
  Refresh();
  // During the Refresh above this still held the previous mode. On leaving the month item, the
  // month edit therefore moves to the last month of the newly chosen period. It has to be set
  // before LayOut, which sizes the list by it.
  MonthMode = month;
  FMonthEdit->setVisible(month);
  LayOut();
  Changed();
}

// Stores the month as a point period with its first and last day: 202402 gives 2024-02-01 and
// 2024-02-29. A value of zero or an impossible month such as 202400 leaves the stored period as it
// was. The edits and the listener hear of it only while the month item is selected.
void TDateTimeFilterPanel::MonthChanged() {
  const int value = FMonthEdit->Value();
  if (value <= 0) return;
  const QDate first(value / 100, value % 100, 1);
  if (!first.isValid()) return;
  FPeriodType = TFilterPeriodType::ptPoint;
  FGrain = TTimeGrain::tgMonth;
  FFirstDate = FromDate(first);
  FSecondDate = FromDate(first.addMonths(1)) - 1;
  if (FPeriodList->GetSelected() == TPredefinedFilter::pfChosenMonth) {
    Refresh();
    Changed();
  }
}

// Makes the two edits a typed range, with the edited field pushing the other one. Typing "od"
// 2026-12-07 over a "do" of 2026-12-01 stores the 7th to the 7th, while "do" goes on showing the
// 1st. On leaving, the same push is worked out again and written to "do"; the stored range already
// matches, so the listener isn't called twice.
void TDateTimeFilterPanel::LeaveEdit(bool from, bool left) {
  if (Updating) return;
  TConditionDateEdit* other = from ? FToEdit : FFromEdit;
  // Read before anything is stored, as the list's refresh further down overwrites both edits.
  const double otherShown = other->Date();
  double fromDate = FFromEdit->Date(), toDate = FToEdit->Date();
  if (from && fromDate > toDate)
    toDate = fromDate;
  else if (!from && toDate < fromDate)
    fromDate = toDate;
  // Digits typed over a date pass through dates nobody meant (2026-11-01 typed over 2026-12-07
  // is 2026-12-07 after its year): the other field moves only to the date the field is left
  // with, while the period already reads as leaving it would make it.
  if (left) {
    Updating = true;
    if (FFromEdit->Date() != fromDate) FFromEdit->SetDate(fromDate);
    if (FToEdit->Date() != toDate) FToEdit->SetDate(toDate);
    Updating = false;
  }
  // The range already taken as the date was typed is no change when the field is left.
  if (FPeriodType == TFilterPeriodType::ptRange && FFirstDate == fromDate &&
      FSecondDate == toDate && FPeriodList->GetSelected() == TPredefinedFilter::pfUserFilter)
    return;
  // The fields come first: SetUserText runs ListChanged, which resolves them and calls the
  // listener before it returns.
  FPeriodType = TFilterPeriodType::ptRange;
  FFirstDate = fromDate;
  FSecondDate = toDate;
  FPeriodList->SetUserText(FormatPeriodDescription(OwnPeriod()));
  // The list's refresh shows the period in both fields: the other keeps its date until this one
  // is left.
  if (!left && other->Date() != otherShown) {
    // The flag stops this write from being taken for a newly typed date, which would start the
    // method over.
    Updating = true;
    other->SetDate(otherShown);
    Updating = false;
  }
}

// Made on first use and kept by the panel for its lifetime. The inputs keep their values between
// openings, so ShowAdvanced sets them from the current period each time.
TDateTimeAdvancedFilterForm* TDateTimeFilterPanel::GetAdvancedForm() {
  if (!FAdvancedForm) FAdvancedForm = PMake<TDateTimeAdvancedFilterForm>(nullptr);
  return FAdvancedForm.get();
}

bool TDateTimeFilterPanel::ShowAdvanced() {
  TDateTimeAdvancedFilterForm* form = GetAdvancedForm();
  TDateTimeAdvancedFilterPanel* panel = form->Panel();
  // The type goes first, because the setters below pick their row by it.
  panel->SetPeriodType(GetPeriodType());
  panel->SetTimeGrain(GetTimeGrain());
  // With no first date, the form's edits keep what they have: today, or the dates of the last
  // opening.
  if (GetFirstDate() != 0) {
    panel->SetFirstDate(GetFirstDate());
    panel->SetSecondDate(GetSecondDate());
  }
  panel->SetDuration(GetDuration());
  form->move(FMoreButton->mapToGlobal(QPoint(0, FMoreButton->height())));
  const TModalResult result =
      TModal::Execute(form, QStringLiteral("TDateTimeAdvancedFilterForm"), form->windowTitle());
  // Anything but Ok leaves the period and the list untouched.
  if (result != TModalResult::Ok) return false;
  FGrain = panel->GetTimeGrain();
  FPeriodType = panel->GetPeriodType();
  FFirstDate = panel->GetFirstDate();
  // Takes off the day that the dialog panel adds to its second date, so the field holds the last
  // day of the range, as it does for typed dates.
  FSecondDate = panel->GetSecondDate() - 1;
  FCount = panel->GetDuration();
  // Last, since it makes the list read the fields set above. The result is always shown as a user
  // item, even if a ready period would match it.
  FPeriodList->SetUserText(form->GetDescription());
  return true;
}

void TDateTimeFilterPanel::Changed() {
  if (!Updating && OnChange) OnChange();
}

// Places the children by hand: the list and month edit on the first line, the dates and the button
// on the second. It has to run again when the width or the month mode changes.
void TDateTimeFilterPanel::LayOut() {
  const int width = this->width();
  const int listHeight = FPeriodList->sizeHint().height();
  const int monthWidth = 105;
  // At a width of 320 in month mode the list takes 320 - 105 - 10 = 205 and the month edit starts
  // at 215.
  FPeriodList->setGeometry(0, 0, MonthMode ? width - monthWidth - 10 : width, listHeight);
  FMonthEdit->setGeometry(width - monthWidth, 0, monthWidth, listHeight);
  const int top = listHeight + 6;
  const int editHeight = FFromEdit->sizeHint().height();
  FFromLabel->move(0, top + (editHeight - FFromLabel->height()) / 2);
  // The dates show whole in the edits' font; "Więcej..." keeps to the right edge unless the
  // edits reach it, and the panel asks for the width its parts take side by side.
  const int dateWidth = DateEditWidth(FFromEdit);
  FFromEdit->setGeometry(FFromLabel->width() + 4, top, dateWidth, editHeight);
  FToLabel->move(FFromEdit->geometry().right() + 12, top + (editHeight - FToLabel->height()) / 2);
  FToEdit->setGeometry(FToLabel->geometry().right() + 5, top, dateWidth, editHeight);
  const int buttonHeight = FMoreButton->sizeHint().height();
  const int buttonWidth =
      std::max(60, FMoreButton->fontMetrics().horizontalAdvance(FMoreButton->text()) + 12);
  // QRect's right() is the last pixel inside, so one is added before the gap of 8.
  const int buttonLeft = FToEdit->geometry().right() + 1 + 8;
  setMinimumWidth(buttonLeft + buttonWidth);
  // With the edits ending so that buttonLeft is 270, a panel 320 wide and a button of 60 would put
  // the button at 260, over the edit; the larger value, 270, wins.
  FMoreButton->setGeometry(std::max(width - buttonWidth, buttonLeft),
                           top + (editHeight - buttonHeight) / 2, buttonWidth, buttonHeight);
  const int height = FToEdit->geometry().bottom() + 1 + 10;
  // Resizing can bring resizeEvent and this method back. The height doesn't depend on the width,
  // so the next pass finds it right and stops.
  if (this->height() != height) resize(width, height);
}

void TDateTimeFilterPanel::resizeEvent(QResizeEvent* event) {
  TPanelDst::resizeEvent(event);
  GuardEventHandler([this] { LayOut(); });
}

void TDateTimeFilterPanel::showEvent(QShowEvent* event) {
  TPanelDst::showEvent(event);
  GuardEventHandler([this] {
    // Set before Refresh here, so in month mode the month edit is brought in line with the
    // resolved dates as the panel appears.
    MonthMode = FPeriodList->GetSelected() == TPredefinedFilter::pfChosenMonth;
    FMonthEdit->setVisible(MonthMode);
    Refresh();
    LayOut();
  });
}

// --- TDateRangePanel -----------------------------------------------------------------------------

TDateRangePanel::TDateRangePanel() : FPanel(PNew<TDateTimeFilterPanel>(nullptr)) {
  // Looks up the wrapper's OnChange at the time of the call, so it can be assigned or replaced
  // after construction.
  FPanel->OnChange = [this] {
    if (OnChange) OnChange();
  };
}

// Without a panel the getters answer fixed values: 1 for the duration and 0 for the rest.
qint64 TDateRangePanel::GetDuration() { return FPanel ? FPanel->GetDuration() : 1; }
double TDateRangePanel::GetFirstDate() { return FPanel ? FPanel->GetFirstDate() : 0; }
double TDateRangePanel::GetSecondDate() { return FPanel ? FPanel->GetSecondDate() : 0; }
int TDateRangePanel::GetPeriodType() {
  return FPanel ? static_cast<int>(FPanel->GetPeriodType()) : 0;
}
int TDateRangePanel::GetTimeGrain() {
  return FPanel ? static_cast<int>(FPanel->GetTimeGrain()) : 0;
}
int TDateRangePanel::GetWorkMode() { return FPanel ? FPanel->GetWorkMode() : 0; }

void TDateRangePanel::SetWorkMode(int mode) {
  if (FPanel) FPanel->SetWorkMode(mode);
}

// The count comes last here but third in the panel's own method, and it is narrowed to int. The
// integers are cast unchecked, so they have to be values of the two enums.
void TDateRangePanel::SetPeriod(int timeGrain, int periodType, double firstDate, double secondDate,
                                qint64 count) {
  if (!FPanel) return;
  FPanel->SetPeriod(static_cast<TTimeGrain>(timeGrain), static_cast<TFilterPeriodType>(periodType),
                    static_cast<int>(count), firstDate, secondDate);
}

std::unique_ptr<IDateRangePanel> TDateRangePanels::CreatePanel() {
  return std::make_unique<TDateRangePanel>();
}
