/*
 * Offers four ways to choose a date range (a ready-made period, a month, a count of periods, two
 * typed dates) and turns the one in use into a first and last day. A change in a panel's controls
 * runs its handler, which has the resolver compute the period, writes the dates into the manual
 * edits, then sets the mode and highlights the panel. The mode is the panel's kind, 1 to 4, with 0
 * for none. Mode 0 also keeps dates written by code from counting as typed ones, so handlers write
 * the dates first and set the mode afterwards.
 */
#include "filterwindows/PeriodPicker.h"

#include <QtCore/QDate>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <cmath>

#include "platformwidgets/PEventLoop.h"

namespace {

// Dates are held as whole days counted from this day, so 1 January 1900 is 2 and 1 January 2024 is
// 45292. The code below uses 0 for "no date".
const QDate kDayZero(1899, 12, 30);
double FromDate(const QDate& date) { return double(kDayZero.daysTo(date)); }

constexpr int kStripHeight = 23;
constexpr int kOuterHeight = 100;

struct TQuickRow {
  qint64 constant;
  const char* text;
  TPredefinedFilter value;
};

// The order is that of the combo box, and QuickChanged looks a row up here by the list's index.
// The constants do not follow that order: index 3 is 469, index 4 is 465.
const TQuickRow kQuick[] = {
    {462, "Aktualny dzień", TPredefinedFilter::pfActDay},
    {463, "Aktualny tydzień", TPredefinedFilter::pfActWeek},
    {464, "Aktualny miesiąc", TPredefinedFilter::pfActMonth},
    {469, "Aktualny rok", TPredefinedFilter::pfActYear},
    {465, "Aktualny i poprzedni tydzień", TPredefinedFilter::pfActAndPrevWeek},
    {466, "Aktualny i poprzedni miesiąc", TPredefinedFilter::pfActAndPrevMonth},
    {470, "Poprzedni rok", TPredefinedFilter::pfPrevYear},
    {467, "Dzisiaj +/- 3 dni", TPredefinedFilter::pfActDay_3_3},
    {468, "Dzisiaj i następne 7 dni", TPredefinedFilter::pfActDay_7},
};
constexpr int kQuickCount = int(sizeof(kQuick) / sizeof(kQuick[0]));

// Makes a widget without an owner and hands it to its Qt parent, which deletes it; the caller
// keeps a plain pointer.
template <class T>
T* Child(QWidget* parent) {
  T* child = PNew<T>(nullptr);
  child->setParent(parent);
  return child;
}

// Switches background filling on, so a caller that paints a label with a transparent or shared
// background has to switch it off again afterwards.
void Paint(QWidget* widget, const QColor& background, const QColor& text) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

// An unknown id gives 0, the same answer as for 462, so the result is a valid row in either case.
int QuickIndexOfConstant(qint64 id) {
  for (int i = 0; i < kQuickCount; ++i)
    if (kQuick[i].constant == id) return i;
  return 0;
}

// An index outside the table, such as the -1 of a list with nothing chosen, gives 0, which is no
// row's constant.
qint64 QuickConstantOfIndex(int index) {
  return index >= 0 && index < kQuickCount ? kQuick[index].constant : 0;
}

// --- TRadioNoGroup -------------------------------------------------------------------------------

TRadioNoGroup::TRadioNoGroup(TPComponent* owner) : TPRadioButton(owner) {
  // The panels do the exclusion themselves through SetMode and Look. Without Qt's exclusion a
  // click on a checked radio unchecks it; PanelClicked ends with Select, which checks it again.
  setAutoExclusive(false);
  // Listens to clicked, not toggled, because Look calls setChecked and that must not count as a
  // choice by the user. While IsShowing answers true the click is not passed on.
  QObject::connect(this, &QAbstractButton::clicked, this, [this] {
    GuardEventHandler([this] {
      if (IsShowing && IsShowing()) return;
      if (OnClick) OnClick();
    });
  });
}

// --- TPeriodPanel --------------------------------------------------------------------------------

TPeriodPanel::TPeriodPanel(QWidget* parent, quint8 kind, const QString& title,
                           const QString& caption)
    : FKind(kind) {
  FPanel = new QWidget(parent);
  FPanel->setAccessibleName(title);
  auto* strip = new QWidget(FPanel);
  // The width is not known yet: the derived constructor sizes the panel later, and TEditDateFilter
  // then widens the strip and the radio to match.
  strip->setGeometry(0, 0, 0, kStripHeight);
  FRadio = Child<TRadioNoGroup>(strip);
  FRadio->setAccessibleName(title);
  FRadio->setGeometry(4, 2, 13, kStripHeight - 4);
  // The title stands on the radio, so that a click on either selects the panel.
  FFullTitle = title;
  FTitle = new QLabel(title, FRadio);
  FTitle->setToolTip(title);
  FTitle->move(13 + 10, 2);
  FTitle->adjustSize();
  FClient = new QWidget(FPanel);
  FClient->move(0, kStripHeight);
  FCaption = new QLabel(caption, FClient);
  QFont small = FCaption->font();
  small.setPointSize(7);
  FCaption->setFont(small);
  FCaption->move(8, 3);
  FCaption->adjustSize();
}

TPeriodPanel::~TPeriodPanel() {
  // The outer panel may have gone first with its children.
  if (FPanel) delete FPanel.data();
}

// The radio must have its final width before the first call, since the room for the title is
// measured from it. In the quick panel, 174 wide, the radio is 166 and the title starts at 23,
// which leaves 143.
void TPeriodPanel::Look(bool selected) {
  FSelected = selected;
  if (FRadio) {
    FRadio->setChecked(selected);
    QFont font = FTitle->font();
    font.setBold(selected);
    FTitle->setFont(font);
    // A bold title longer than its radio is shortened with an ellipsis, never cut.
    const int room = FRadio->width() - FTitle->x();
    // Shortens the full title, not the label's present text; otherwise a title cut while bold
    // would stay cut after the panel is deselected.
    FTitle->setText(QFontMetrics(font).elidedText(FFullTitle, Qt::ElideRight, room));
    FTitle->adjustSize();
    FTitle->resize(std::min(FTitle->width(), room), FTitle->height());
    Paint(FTitle, Qt::transparent, selected ? QColor(0x4F, 0x09, 0x51) : QColor(Qt::black));
    // Paint has just switched filling on; the title lies on the radio and should let it show
    // through.
    FTitle->setAutoFillBackground(false);
  }
  // An unselected panel takes the Button colour from its own palette. Paint changes Window and not
  // Button, so the colour is still there after the panel has been white.
  Paint(FPanel, selected ? QColor(Qt::white) : FPanel->palette().color(QPalette::Button),
        Qt::black);
  const QColor text = selected ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
  Paint(FCaption, Qt::white, text);
  FCaption->setAutoFillBackground(false);
  for (const QPointer<QWidget>& control : Controls)
    if (control) Paint(control, Qt::white, text);
}

void TPeriodPanel::Select() { Look(true); }
void TPeriodPanel::Deselect() { Look(false); }

// Kind 1. The enum value is stored with each list item, but QuickChanged goes by the item's
// position.
TDefinedPeriod::TDefinedPeriod(QWidget* parent)
    : TPeriodPanel(parent, 1, QStringLiteral("Szybki wybór"), QStringLiteral("Okres")) {
  List = Child<TPComboBox>(Client());
  List->setAccessibleName(QStringLiteral("Okres"));
  for (const TQuickRow& row : kQuick)
    List->addItem(QString::fromUtf8(row.text), static_cast<int>(row.value));
  // Qt selects the first item added to an empty combo box; this puts the list back to nothing
  // chosen. No handler is connected yet, so no period is computed.
  List->setCurrentIndex(-1);
  List->setGeometry(7, 20, 160, 22);
  Controls.append(List.data());
  Panel()->resize(160 + 14, kOuterHeight - kStripHeight);
}

TClosedPeriod::TClosedPeriod(QWidget* parent)
    : TPeriodPanel(parent, 2, QStringLiteral("Wybierz miesiąc"), QStringLiteral("Rok i miesiąc")) {
  Month = Child<TPMonthYearEdit>(Client());
  Month->setAccessibleName(QStringLiteral("Rok i miesiąc"));
  Month->setGeometry(7, 20, 113, 22);
  Controls.append(Month.data());
  Panel()->resize(113 + 14, kOuterHeight - kStripHeight);
}

// Kind 4, though it stands third on screen, before the custom panel of kind 3. The spaces in the
// caption push "do" towards the second edit.
TManualPeriod::TManualPeriod(QWidget* parent)
    : TPeriodPanel(parent, 4, QStringLiteral("Wybierz zakres dat"),
                   QStringLiteral("Od") + QString(25, u' ') + QStringLiteral("do")) {
  From = Child<TPDateEdit>(Client());
  From->setAccessibleName(QStringLiteral("Od"));
  From->setGeometry(7, 20, 80, 22);
  To = Child<TPDateEdit>(Client());
  To->setAccessibleName(QStringLiteral("do"));
  To->setGeometry(94, 20, 80, 22);
  Controls.append(From.data());
  Controls.append(To.data());
  Panel()->resize(2 * 80 + 21, kOuterHeight - kStripHeight);
}

TCustomPeriod::TCustomPeriod(QWidget* parent)
    : TPeriodPanel(
          parent, 3, QStringLiteral("Zdefiniuj własny zakres"),
          QStringLiteral("Okres") + QString(17, u' ') + QStringLiteral("Poprz. Aktual. Nast.")) {
  Grains = Child<TPComboBox>(Client());
  Grains->setAccessibleName(QStringLiteral("Okres"));
  // The order has to match TTimeGrain, because CustomChanged casts the list's index straight to
  // it.
  for (const char* grain : {"dzień", "tydzień", "miesiąc", "kwartał", "rok"})
    Grains->addItem(QString::fromUtf8(grain));
  Grains->setCurrentIndex(-1);
  Grains->setGeometry(7, 20, 78, 22);
  Previous = Child<TPSpinEdit>(Client());
  Previous->setAccessibleName(QStringLiteral("Poprz."));
  // 0 leaves the previous periods out of the range; the same holds for Next.
  Previous->setRange(0, 999);
  Previous->setGeometry(92, 20, 30, 22);
  Current = Child<TPCheckBox>(Client());
  Current->setAccessibleName(QStringLiteral("Aktual."));
  Current->setChecked(true);
  Current->setGeometry(129, 20, 15, 22);
  Next = Child<TPSpinEdit>(Client());
  Next->setAccessibleName(QStringLiteral("Nast."));
  Next->setRange(0, 999);
  Next->setGeometry(151, 20, 30, 22);
  // The check box is not in this list, so Look does not recolour it with the other controls.
  Controls = {Grains.data(), Previous.data(), Next.data()};
  Panel()->resize(78 + 117, kOuterHeight - kStripHeight);
}

// --- TEditDateFilter -----------------------------------------------------------------------------

TEditDateFilter::TEditDateFilter(QWidget* parent, int index, const QString& caption)
    : Index(index), Resolver(PMake<TDateTimeConditionResolverUpgrade>()) {
  // Sizes are settled from the inside out: the panels are made with their own widths, placed side
  // by side, and the outer widget takes the sum.
  FOuter = new QWidget(parent);
  FOuter->setAccessibleName(caption);
  FStrip = new QWidget(FOuter);
  FActive = Child<TPCheckBox>(FStrip);
  FActive->setText(caption);
  FActive->setAccessibleName(caption);
  FClient = new QWidget(FOuter);
  FClient->move(0, kStripHeight);
  FQuick = std::make_unique<TDefinedPeriod>(FClient);
  FMonth = std::make_unique<TClosedPeriod>(FClient);
  FManual = std::make_unique<TManualPeriod>(FClient);
  FCustom = std::make_unique<TCustomPeriod>(FClient);
  int left = 0;
  for (TPeriodPanel* panel :
       {static_cast<TPeriodPanel*>(FQuick.get()), static_cast<TPeriodPanel*>(FMonth.get()),
        static_cast<TPeriodPanel*>(FManual.get()), static_cast<TPeriodPanel*>(FCustom.get())}) {
    QWidget* widget = panel->Panel();
    widget->move(left, 0);
    widget->resize(widget->width(), kOuterHeight - kStripHeight);
    // The strip is as wide as its panel, the radio and its title across it.
    if (QWidget* strip = panel->Radio()->parentWidget())
      strip->resize(widget->width(), kStripHeight);
    panel->Radio()->setGeometry(4, 2, widget->width() - 8, kStripHeight - 4);
    panel->Client()->setGeometry(0, kStripHeight, widget->width(), widget->height() - kStripHeight);
    // Asks the picker's own IsShowing at the time of the click, so the owner may set it after
    // construction.
    panel->Radio()->IsShowing = [this] { return IsShowing && IsShowing(); };
    const quint8 kind = panel->Kind();
    panel->Radio()->OnClick = [this, kind] { PanelClicked(kind); };
    left += widget->width();
    Panels.append(widget->accessibleName());
  }
  // The four widths are 174, 127, 181 and 195, 677 together.
  TotalWidth = left;
  FOuter->resize(TotalWidth + 2, kOuterHeight);
  FStrip->setGeometry(0, 0, FOuter->width(), kStripHeight);
  FActive->resize(300, FActive->sizeHint().height());
  FActive->move(7, (kStripHeight - FActive->height()) / 2 - 1);
  FClient->setGeometry(0, kStripHeight, FOuter->width(), kOuterHeight - kStripHeight);
  // Runs for the user's clicks; SetActive changes the box without calling OnActiveClick.
  QObject::connect(FActive, &QAbstractButton::clicked, FActive, [this] {
    GuardEventHandler([this] {
      if (OnActiveClick) OnActiveClick();
    });
  });

  QObject::connect(FQuick->List, &QComboBox::currentIndexChanged, FQuick->List, [this] {
    GuardEventHandler([this] {
      if (!FInHandler) QuickChanged();
    });
  });
  FMonth->Month->onValueChanched = [this](TPObject*) {
    if (!FInHandler) MonthChanged();
  };
  auto custom = [this] {
    GuardEventHandler([this] {
      if (!FInHandler) CustomChanged();
    });
  };
  QObject::connect(FCustom->Grains, &QComboBox::currentIndexChanged, FCustom->Grains, custom);
  QObject::connect(FCustom->Previous, &QSpinBox::valueChanged, FCustom->Previous, custom);
  QObject::connect(FCustom->Next, &QSpinBox::valueChanged, FCustom->Next, custom);
  QObject::connect(FCustom->Current, &QAbstractButton::clicked, FCustom->Current, custom);
  // Unlike the other handlers these do not test FInHandler; ManualChanged tells written dates from
  // typed ones by mode 0.
  FManual->From->onValueChanched = [this](TPObject*) { ManualChanged(); };
  FManual->To->onValueChanched = [this](TPObject*) { ManualChanged(); };
  // The counts mean nothing without a grain, so they stay disabled until CustomChanged or SetState
  // finds one chosen.
  FCustom->Previous->setEnabled(false);
  FCustom->Next->setEnabled(false);
  FCustom->Current->setEnabled(false);
  // Must come after the layout above, because Look measures the radios to fit their titles.
  SetMode(0);
}

TEditDateFilter::~TEditDateFilter() {
  // The panels go with the outer panel.
  FQuick.reset();
  FMonth.reset();
  FManual.reset();
  FCustom.reset();
  if (FOuter) delete FOuter.data();
}

// Gives null for mode 0 and for numbers above 4; SetMode stays within 1 to 4 and need not test the
// result.
TPeriodPanel* TEditDateFilter::PanelOf(quint8 kind) const {
  switch (kind) {
    case 1:
      return FQuick.get();
    case 2:
      return FMonth.get();
    case 3:
      return FCustom.get();
    case 4:
      return FManual.get();
    default:
      return nullptr;
  }
}

bool TEditDateFilter::IsActive() const { return FActive && FActive->isChecked(); }

void TEditDateFilter::SetActive(bool active) {
  if (FActive) FActive->setChecked(active);
}

// Sets the field and the edit together. Outside mode 0, a change reported by the edit would switch
// the picker to manual, so callers set FMode to 0 first.
void TEditDateFilter::SetDateFrom(double date) {
  DateFrom = date;
  FManual->From->SetDate(date);
}

void TEditDateFilter::SetDateTo(double date) {
  DateTo = date;
  FManual->To->SetDate(date);
}

// Takes the highlight off the four panels and highlights none; the caller follows with Select on
// the one it wants.
void TEditDateFilter::SetMode(quint8 mode) {
  FMode = mode;
  for (quint8 kind = 1; kind <= 4; ++kind) PanelOf(kind)->Deselect();
}

// The resolver is shared by the handlers and keeps its settings between calls, so the four inputs
// are written every time. The end it returns is exclusive: the day after the last one.
void TEditDateFilter::Compute(TTimeGrain grain, TFilterPeriodType type, int count, double first,
                              double& start, double& end) {
  Resolver->Grain = grain;
  Resolver->PeriodType = type;
  Resolver->Count = count;
  Resolver->FirstDate = first;
  Resolver->ComputePeriod(start, end);
}

// Leaves the mode at 0, so each handler calls SetMode after it.
void TEditDateFilter::WriteDates(double start, double end) {
  // Mode 0 while the dates are written: the manual edits do not take the picker over.
  FMode = 0;
  SetDateFrom(start);
  SetDateTo(end);
}

// With nothing chosen in the list the dates stay as they were, but the panel is still selected,
// which Reset relies on.
void TEditDateFilter::QuickChanged() {
  const int index = FQuick->List->currentIndex();
  if (index >= 0 && index < kQuickCount) {
    const TDatePeriod period = GetPredefinedFilterPeriod(kQuick[index].value);
    Grain = period.Grain;
    PeriodType = period.Type;
    Count = period.Count;
    double start = 0, end = 0;
    Compute(Grain, PeriodType, Count, 0, start, end);
    // The resolver's end is the day after the period, while the manual edits show its last day.
    WriteDates(start, end - 1);
  }
  SetMode(1);
  FQuick->Select();
}

void TEditDateFilter::MonthChanged() {
  const int value = FMonth->Month->Value();
  // The value is year times 100 plus month: 202403 gives 2024 and 3, so 1 March 2024. 0 and an
  // impossible month such as 202413 give an invalid date.
  const QDate first = value > 0 ? QDate(value / 100, value % 100, 1) : QDate();
  if (!first.isValid()) {
    SetMode(2);
    // Clearing the edit would call this method again through its change callback; the flag stops
    // that. The dates chosen earlier are left alone.
    FInHandler = true;
    FMonth->Month->SetValue(0);
    FInHandler = false;
    FMonth->Select();
    return;
  }
  Grain = TTimeGrain::tgMonth;
  PeriodType = TFilterPeriodType::ptPoint;
  Count = 1;
  double start = 0, end = 0;
  // The one handler that passes a first date, since the month is fixed by the user. For March 2024
  // the start is 45352 and the exclusive end 45383, so the last day written is 45382, 31 March.
  Compute(Grain, PeriodType, Count, FromDate(first), start, end);
  WriteDates(start, end - 1);
  SetMode(2);
  FMonth->Select();
}

// Joins up to three parts, previous, current and next, into one unbroken range. Without a grain it
// disables the counts and keeps the dates, but still selects the panel.
void TEditDateFilter::CustomChanged() {
  FMode = 0;
  const int grain = FCustom->Grains->currentIndex();
  const bool hasGrain = grain >= 0;
  FCustom->Previous->setEnabled(hasGrain);
  FCustom->Next->setEnabled(hasGrain);
  FCustom->Current->setEnabled(hasGrain);
  if (hasGrain) {
    Grain = static_cast<TTimeGrain>(grain);
    // A part that is not asked for keeps 0 at both ends, which the loops below skip.
    double priorStart = 0, priorEnd = 0, actualStart = 0, actualEnd = 0, nextStart = 0, nextEnd = 0;
    if (FCustom->Current->isChecked())
      Compute(Grain, TFilterPeriodType::ptActual, 1, 0, actualStart, actualEnd);
    if (const int previous = FCustom->Previous->value(); previous > 0)
      Compute(Grain, TFilterPeriodType::ptPrior, previous, 0, priorStart, priorEnd);
    if (const int next = FCustom->Next->value(); next > 0)
      Compute(Grain, TFilterPeriodType::ptNext, next, 0, nextStart, nextEnd);
    // From the earliest part to the latest; the ends are exclusive.
    double from = 0, to = 0;
    // The last start that is not 0 wins, so the list runs from latest to earliest, and the ends
    // below run the other way. With starts 0, 107, 100 from becomes 100; with ends 107, 114, 0 to
    // becomes 113. With no part chosen both stay 0 and the edits are cleared.
    for (double start : {nextStart, actualStart, priorStart})
      if (start != 0) from = start;
    for (double end : {priorEnd, actualEnd, nextEnd})
      if (end != 0) to = end - 1;
    WriteDates(from, to);
    DateFrom = FManual->From->Date();
    DateTo = FManual->To->Date();
  }
  SetMode(3);
  FCustom->Select();
}

// In modes 1 to 4 a change here is the user's and moves the picker to manual. In mode 0 the dates
// are taken over but no panel is selected.
void TEditDateFilter::ManualChanged() {
  if (FMode != 0) FMode = 4;
  DateFrom = FManual->From->Date();
  DateTo = FManual->To->Date();
  if (FMode == 4) {
    SetMode(4);
    FManual->Select();
  }
}

// Runs the current mode's handler again, so the dates are computed afresh from what its controls
// hold.
void TEditDateFilter::RefreshMode() {
  switch (FMode) {
    case 1:
      QuickChanged();
      break;
    case 2:
      MonthChanged();
      break;
    case 3:
      CustomChanged();
      break;
    case 4:
      SetMode(4);
      ManualChanged();
      break;
    default:
      break;
  }
}

void TEditDateFilter::PanelClicked(quint8 kind) {
  TPeriodPanel* panel = PanelOf(kind);
  if (!panel) return;
  // The mode comes first because RefreshMode chooses the handler by it. A click on another panel
  // therefore replaces the dates with that panel's own, if it has a choice.
  SetMode(kind);
  RefreshMode();
  panel->Select();
}

// Takes in the controls of the four panels, not just the selected one, so HasChanged also notices
// an edit in a panel that is not in use.
TEditDateFilter::TState TEditDateFilter::GetState() const {
  TState state;
  state.Mode = FMode;
  state.Active = IsActive();
  state.QuickIndex = FQuick->List->currentIndex();
  state.MonthValue = FMonth->Month->Value();
  state.DateFrom = DateFrom;
  state.DateTo = DateTo;
  state.GrainIndex = FCustom->Grains->currentIndex();
  state.Previous = FCustom->Previous->value();
  state.Current = FCustom->Current->isChecked();
  state.Next = FCustom->Next->value();
  return state;
}

void TEditDateFilter::SetState(const TState& state) {
  // Two guards are needed: the blockers silence the Qt signals, while the month edit reports
  // through a plain callback that tests this flag.
  FInHandler = true;
  {
    const QSignalBlocker quick(FQuick->List), grains(FCustom->Grains), previous(FCustom->Previous),
        next(FCustom->Next);
    SetActive(state.Active);
    FQuick->List->setCurrentIndex(state.QuickIndex);
    FMonth->Month->SetValue(state.MonthValue);
    FCustom->Grains->setCurrentIndex(state.GrainIndex);
    FCustom->Previous->setValue(state.Previous);
    FCustom->Current->setChecked(state.Current);
    FCustom->Next->setValue(state.Next);
    // With its signals blocked the grain list does not run CustomChanged, so the counts are
    // enabled or disabled here.
    const bool hasGrain = state.GrainIndex >= 0;
    FCustom->Previous->setEnabled(hasGrain);
    FCustom->Next->setEnabled(hasGrain);
    FCustom->Current->setEnabled(hasGrain);
  }
  FInHandler = false;
  // The stored dates go in under mode 0, so that writing them does not select the manual panel.
  FMode = 0;
  SetDateFrom(state.DateFrom);
  SetDateTo(state.DateTo);
  SetMode(state.Mode);
  // Recomputes the period from the restored controls. In modes 1 to 3 with a valid choice the
  // result replaces the stored dates; in mode 4 the stored dates stand.
  if (state.Mode >= 1 && state.Mode <= 4) PanelClicked(state.Mode);
}

void TEditDateFilter::TakeSnapshot() { FSnapshot = GetState(); }

bool TEditDateFilter::HasChanged() const { return !(GetState() == FSnapshot); }

void TEditDateFilter::RestoreSnapshot() {
  // An unchanged picker is left untouched, which also spares it the recomputing that SetState
  // does.
  if (!HasChanged()) return;
  SetState(FSnapshot);
}

// An inactive picker passes whatever it holds. Otherwise the selected panel must have a choice,
// and on failure the focus goes to a control of that panel.
bool TEditDateFilter::Validate() {
  if (!IsActive()) return true;
  switch (FMode) {
    case 1:
      if (FQuick->List->currentIndex() >= 0) return true;
      FQuick->List->setFocus();
      return false;
    case 2:
      if (FMonth->Month->Value() != 0) return true;
      FMonth->Month->setFocus();
      return false;
    case 3:
      if (FCustom->Grains->currentIndex() >= 0) return true;
      FCustom->Grains->setFocus();
      return false;
    case 4: {
      TPDateEdit* from = FManual->From;
      TPDateEdit* to = FManual->To;
      // Fewer than four characters count as an empty start. The check also refreshes DateFrom and
      // DateTo from the edits.
      DateFrom = from->text().trimmed().size() < 4 ? 0 : from->Date();
      DateTo = to->Date();
      // One side may be left open: 45352 with an end of 0 passes, as does the same day twice. Both
      // sides empty, or a start of 45383 with an end of 45352, fail.
      const bool invalid = (DateTo != 0 && DateFrom > DateTo) || (DateFrom == 0 && DateTo == 0) ||
                           from->ErrorDate() || to->ErrorDate();
      if (!invalid) return true;
      from->setFocus();
      return false;
    }
    default:
      return true;
  }
}

// Empties the choices and dates but leaves the active check box as it is. Signals and the month
// callback are held back, so no handler runs halfway through.
void TEditDateFilter::Reset() {
  FInHandler = true;
  {
    const QSignalBlocker quick(FQuick->List), grains(FCustom->Grains), previous(FCustom->Previous),
        next(FCustom->Next);
    FMode = 0;
    SetDateFrom(0);
    SetDateTo(0);
    FMonth->Month->SetValue(0);
    FCustom->Grains->setCurrentIndex(-1);
    FCustom->Previous->setValue(0);
    FCustom->Next->setValue(0);
    FCustom->Current->setChecked(true);
    FCustom->Previous->setEnabled(false);
    FCustom->Next->setEnabled(false);
    FCustom->Current->setEnabled(false);
    FQuick->List->setCurrentIndex(-1);
  }
  FInHandler = false;
  SetMode(1);
  // The quick list has no row chosen, so QuickChanged keeps the zero dates and just selects its
  // panel.
  RefreshMode();
  FManual->Deselect();
}
