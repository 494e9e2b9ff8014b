// The column filter editors of a grid's filter row, offscreen: the row test of each kind as a
// table (text while typing, yes/no, amount ranges, with or without a value, date periods), the
// hints and caption texts, placement over the filter cell and of the drop-down at the grid's
// and the screen's edge, and what confirming, cancelling, losing the drop-down's activation and
// the cross do.
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QDeadlineTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>
#include <functional>

#include "datamodel/DataModelTestSupport.h"
#include "editing/DomainValues.h"
#include "editing/ModelOwner.h"
#include "editing/TextValues.h"
#include "filterwindows/ColumnFilterEdits.h"
#include "filterwindows/PeriodPicker.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libNumber.h"
#include "support/LayoutCheck.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "ui/PHint.h"

namespace {

double Day(int year, int month, int day) {
  return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// The option manager as an editor sees it: it counts what it is told.
class CountingOwner : public TPObject, public IFilterRowOwner {
public:
  void MarkFilterChanged() override { ++Marked; }
  void RefreshFilter() override { ++Refreshed; }
  int Marked = 0, Refreshed = 0;
};

class ColumnFilterEditsTest : public DataModelTest {
protected:
  // The grid is attached before the editor is placed, because PlaceAt is ignored while there is no
  // grid. The owner is passed as a plain pointer; it is a fixture member and so outlives the
  // editors, which are locals of the tests.
  template <class T>
  std::unique_ptr<T> Make(const QString& caption = QStringLiteral("Aktywny")) {
    auto edit = PMake<T>();
    edit->Init(&owner, nullptr, false, caption, QStringLiteral("kolumna"), QString());
    edit->SetGridControl(&grid);
    edit->SetVisible(true);
    edit->PlaceAt(20, 40, 120, 22);
    return edit;
  }
  // The text goes through the value type's own SetString, so amounts, dates and yes/no values are
  // read as that type reads them. An empty text makes a value object without content, which is a
  // different case from a null pointer.
  template <class T>
  std::unique_ptr<TDataDstAbs> Value(const QString& text) {
    auto value = PMake<T>();
    value->SetString(text);
    return value;
  }
  // Setting the text emits the line edit's change signal, so the editor reacts as it would to a
  // key press.
  static void Type(TPFilterBaseEdit* edit, const QString& text) { edit->EditBox()->setText(text); }

  CountingOwner owner;
  QWidget grid;
};

TEST_F(ColumnFilterEditsTest, TheBoxFiltersByTextAtEveryKeyAndTheMarkerIsNoText) {
  // The missing flag passes a null pointer to Matches in place of a value, as for a row that lacks
  // the field; an active text filter must reject it.
  struct Case {
    QString typed;
    const char* value;
    bool missing;
    bool active;
    bool matches;
  };
  const Case cases[] = {
      {QStringLiteral("kowal"), "Jan Kowalski", false, true, true},
      {QStringLiteral("  KOWAL "), "Jan Kowalski", false, true, true},
      {QStringLiteral("nowak"), "Jan Kowalski", false, true, false},
      {QStringLiteral("kowal"), "", true, true, false},
      // Only blanks filter nothing.
      {QStringLiteral("   "), "Jan Kowalski", false, false, true},
      {QStringLiteral("(...)"), "Jan Kowalski", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    auto edit = Make<TPSimpleFilterEdit>(QStringLiteral(" Nazwa "));
    // The owner is shared by all the cases, so the refresh count is saved for each one and only
    // the difference is checked.
    const int refreshed = owner.Refreshed;
    Type(edit.get(), c.typed);
    EXPECT_EQ(edit->IsActive(), c.active);
    auto value = Value<TStringData>(QString::fromUtf8(c.value));
    EXPECT_EQ(edit->Matches(c.missing ? nullptr : value.get()), c.matches);
    // The marker is what the drop-down writes: typing it filters nothing again.
    EXPECT_EQ(owner.Refreshed - refreshed, c.typed == QStringLiteral("(...)") ? 0 : 1);
    EXPECT_EQ(edit->CrossImage()->isVisibleTo(&grid), c.active);
    // The caption is trimmed and put in lower case while the typed text is only trimmed: " Nazwa "
    // with "  KOWAL " reads "nazwa: KOWAL...". The trailing dots are there only while the filter
    // is active.
    EXPECT_EQ(edit->GetText(),
              c.active ? QStringLiteral("nazwa: ") + c.typed.trimmed() + QStringLiteral("...")
                       : QStringLiteral("nazwa: "));
  }
}

TEST_F(ColumnFilterEditsTest, TheYesNoBoxesTestTheValueAndNameThemselvesInTheHint) {
  struct Case {
    bool yes, no;
    const char* value;
    bool matches;
    QString hint;
  };
  const Case cases[] = {
      {true, false, "1", true, QStringLiteral("Tak")},
      {true, false, "0", false, QStringLiteral("Tak")},
      {false, true, "0", true, QStringLiteral("Nie")},
      {false, true, "1", false, QStringLiteral("Nie")},
      {true, true, "0", true, QStringLiteral("Tak lub Nie")},
      {true, true, "1", true, QStringLiteral("Tak lub Nie")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint.toStdString() + " / " + c.value);
    auto edit = Make<TPFilterBoolean>();
    // SetYesNo only sets the boxes; Apply is what brings the hint and the marker in the edit box
    // up to date.
    edit->SetYesNo(c.yes, c.no);
    edit->Apply();
    EXPECT_TRUE(edit->IsActive());
    auto value = Value<TBooleanData>(QString::fromLatin1(c.value));
    EXPECT_EQ(edit->Matches(value.get()), c.matches);
    EXPECT_EQ(edit->Hint, c.hint);
    EXPECT_EQ(edit->GetText(), QStringLiteral("aktywny: ") + c.hint);
    EXPECT_EQ(edit->EditBox()->text(), QStringLiteral("(...)"));
    // A search text tests only the text.
    Type(edit.get(), QStringLiteral("x"));
    EXPECT_FALSE(edit->Matches(value.get()));
  }
}

TEST_F(ColumnFilterEditsTest, CheckingAllChecksBothAndUncheckingEitherUnchecksAll) {
  auto edit = Make<TPFilterBoolean>();
  edit->AllBox()->click();
  EXPECT_TRUE(edit->YesBox()->isChecked());
  EXPECT_TRUE(edit->NoBox()->isChecked());
  // Unchecking one box has to clear "all" without that change running back and unchecking the
  // other box too, which is why the yes box is checked again here.
  edit->NoBox()->click();
  EXPECT_FALSE(edit->AllBox()->isChecked());
  EXPECT_TRUE(edit->YesBox()->isChecked());
  edit->NoBox()->click();
  EXPECT_TRUE(edit->AllBox()->isChecked());
  EXPECT_EQ(edit->AllBox()->text(), QStringLiteral("  Zanacz wszystko"));
}

TEST_F(ColumnFilterEditsTest, AnAmountRangeTestsBothEndsAndTheBoxes) {
  struct Case {
    const char* name;
    QString from, to;
    bool empty, nonZero;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"within", QStringLiteral("10"), QStringLiteral("100"), false, false, "50.5", true},
      {"below", QStringLiteral("10"), QStringLiteral("100"), false, false, "9.99", false},
      {"above", QStringLiteral("10"), QStringLiteral("100"), false, false, "100.01", false},
      {"the ends belong", QStringLiteral("10"), QStringLiteral("100"), false, false, "100", true},
      // "Od" typed as 0 still tests x >= 0.
      {"from zero", QStringLiteral("0"), QStringLiteral("100"), false, false, "-5", false},
      {"from zero, zero", QStringLiteral("0"), QStringLiteral("100"), false, false, "0", true},
      {"no value only", QString(), QString(), true, false, "12", false},
      {"no value only, empty", QString(), QString(), true, false, "", true},
      {"non-zero only", QString(), QString(), false, true, "0", false},
      // A row without the amount holds none: it is not non-zero.
      {"non-zero only, empty", QString(), QString(), false, true, "", false},
      {"non-zero only, negative", QString(), QString(), false, true, "-3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto edit = Make<TPFilterCurrency>(QStringLiteral("Brutto"));
    // The controls are set directly and neither Apply nor a confirmation follows: IsActive and
    // Matches read the current state of the controls.
    edit->FromEdit()->Edit()->setText(c.from);
    edit->ToEdit()->Edit()->setText(c.to);
    edit->EmptyBox()->setChecked(c.empty);
    edit->NonZeroBox()->setChecked(c.nonZero);
    ASSERT_TRUE(edit->IsActive());
    auto value = Value<TCurrencyData>(QString::fromLatin1(c.value));
    EXPECT_EQ(edit->Matches(value.get()), c.matches);
  }
}

TEST_F(ColumnFilterEditsTest, TheAmountHintAndItsExclusiveControls) {
  struct Case {
    double from, to;
    QString hint;
  };
  // An end given as 0 is left out of the hint, so 0 to 250.5 reads only " <= 250,50". That
  // concerns the wording alone: a typed 0 still takes part in the row test.
  for (const Case& c :
       {Case{10, 0, QStringLiteral(" >= 10,00")}, Case{0, 250.5, QStringLiteral(" <= 250,50")},
        Case{10, 20, QStringLiteral(" >= 10,00\r\n oraz  <= 20,00")}}) {
    auto edit = Make<TPFilterCurrency>(QStringLiteral("Brutto"));
    edit->SetRange(QString::number(c.from), QString::number(c.to));
    edit->Apply();
    EXPECT_EQ(edit->Hint, c.hint);
    // The hint is copied first because remove changes the string in place. The caption text is the
    // hint without its line breaks, so the two ends stand on one line.
    EXPECT_EQ(edit->GetText(),
              QStringLiteral("brutto: ") + QString(c.hint).remove(u'\r').remove(u'\n'));
    EXPECT_EQ(edit->GetValueFrom(), c.from);
    EXPECT_EQ(edit->GetValueTo(), c.to);
  }
  auto edit = Make<TPFilterCurrency>();
  edit->SetRange(QStringLiteral("5"), QStringLiteral("9"));
  // Asking for rows without a value empties the range, as the two conditions exclude each other.
  // The non-zero box then takes the place of the empty box in the same way, and the clear button
  // switches off what is left.
  edit->EmptyBox()->click();
  EXPECT_EQ(edit->GetValueFrom(), 0);
  EXPECT_EQ(edit->GetValueTo(), 0);
  edit->NonZeroBox()->click();
  EXPECT_FALSE(edit->EmptyBox()->isChecked());
  edit->ClearButton()->click();
  EXPECT_FALSE(edit->NonZeroBox()->isChecked());
  EXPECT_FALSE(edit->IsActive());
}

// An amount typed that reads as none is refused at its edit and the drop-down stays open; a
// readable one (a zero too) is confirmed.
TEST_F(ColumnFilterEditsTest, AnAmountThatDoesNotReadIsRefusedNotTakenAsNone) {
  struct Case {
    QString from, to;
    bool confirmed;
    double fromRead;
  };
  // A comma or a dot may separate the decimals and a space may group thousands, so "1234,50" and
  // "1 234.5" both read as 1234.5. A dot and a comma together, as in "1.234,50", are refused and
  // not guessed at.
  const Case cases[] = {
      {QStringLiteral("1234,50"), QString(), true, 1234.5},
      {QStringLiteral("1 234.5"), QString(), true, 1234.5},
      {QStringLiteral("-20"), QStringLiteral("0"), true, -20},
      {QStringLiteral("0,00"), QString(), true, 0},
      {QStringLiteral("1.234,50"), QString(), false, 0},
      {QStringLiteral("abc"), QString(), false, 0},
      {QString(), QStringLiteral("-"), false, 0},
      {QStringLiteral("100"), QStringLiteral("5,5,5"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.from + QStringLiteral(" .. ") + c.to).toStdString());
    auto edit = Make<TPFilterCurrency>(QStringLiteral("Brutto"));
    edit->DropDown();
    edit->FromEdit()->Edit()->setText(c.from);
    edit->ToEdit()->Edit()->setText(c.to);
    const int marked = owner.Marked;
    edit->ConfirmClick();
    EXPECT_EQ(edit->DropDownForm()->isVisible(), !c.confirmed);
    EXPECT_EQ(owner.Marked, marked + (c.confirmed ? 1 : 0));
    // In the last case "100" reads well, but the other end does not, and the hint stays empty: a
    // refusal takes over neither end. A confirmed "0,00" leaves it empty as well, since a zero end
    // is not named.
    EXPECT_EQ(edit->Hint,
              c.fromRead == 0 ? QString() : QStringLiteral(" >= ") + FormatFixed(2, c.fromRead));
    // The refusal is looked for at the first edit that does not read. When the lower end is
    // readable the upper one is checked, which in the confirmed cases must carry no refusal.
    QLineEdit* wrong =
        edit->FromEdit()->IsReadable() ? edit->ToEdit()->Edit() : edit->FromEdit()->Edit();
    EXPECT_EQ(RefusalOf(wrong).isEmpty(), c.confirmed) << RefusalOf(wrong).toStdString();
    // Losing the activation does not take it either.
    edit->DropDownDeactivated();
    EXPECT_EQ(edit->DropDownForm()->isVisible(), !c.confirmed);
  }
}

TEST_F(ColumnFilterEditsTest, WithOrWithoutAValueTellsAnEmptyTextFromAFilledOne) {
  struct Case {
    bool empty, filled;
    const char* value;
    bool missing;
    bool matches;
  };
  const Case cases[] = {
      {true, false, "", false, true},       {true, false, "Gdańsk", false, false},
      {false, true, "Gdańsk", false, true}, {false, true, "", false, false},
      {false, true, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.filled ? " filled" : " empty"));
    auto edit = Make<TPSimpleFilterEdit>(QStringLiteral("Miasto"));
    edit->EmptyBox()->setChecked(c.empty);
    edit->FilledBox()->setChecked(c.filled);
    auto value = Value<TStringData>(QString::fromUtf8(c.value));
    EXPECT_EQ(edit->Matches(c.missing ? nullptr : value.get()), c.matches);
  }
  // Checking one box unchecks the other; confirming a box empties a typed text.
  auto edit = Make<TPSimpleFilterEdit>(QStringLiteral("Miasto"));
  // The text is typed before the boxes are clicked, so the confirmation has something to replace:
  // "Gd" gives way to the marker and the checked box alone keeps the filter active.
  Type(edit.get(), QStringLiteral("Gd"));
  edit->EmptyBox()->click();
  edit->FilledBox()->click();
  EXPECT_FALSE(edit->EmptyBox()->isChecked());
  edit->ConfirmClick();
  EXPECT_EQ(edit->EditBox()->text(), QStringLiteral("(...)"));
  EXPECT_TRUE(edit->IsActive());
}

TEST_F(ColumnFilterEditsTest, TheEditorStandsOverTheFilterCell) {
  auto edit = Make<TPSimpleFilterEdit>();
  edit->PlaceAt(100, 30, 150, 20);
  // The box gives up 26 px of the cell's width, room for the two images of 13 px each: 150 leaves
  // 124. It starts 2 px below the cell's top and is 1 px lower than the cell.
  EXPECT_EQ(edit->EditBox()->geometry(), QRect(100, 32, 150 - 26, 19));
  EXPECT_EQ(edit->ArrowImage()->geometry(), QRect(100 + 150 - 13, 36, 13, 20));
  EXPECT_EQ(edit->CrossImage()->geometry(), QRect(100 + 150 - 27, 33, 13, 20));
  EXPECT_EQ(edit->EditBox()->parentWidget(), &grid);
  EXPECT_FALSE(edit->CrossImage()->isVisibleTo(&grid));
  EXPECT_EQ(edit->ArrowImage()->toolTip(), QStringLiteral("Edytuj filtr"));
  EXPECT_EQ(edit->CrossImage()->toolTip(), QStringLiteral("Wyłącz filtr"));
  edit->SetVisible(false);
  EXPECT_FALSE(edit->EditBox()->isVisibleTo(&grid));
  // Without a grid the editor is not placed and ignores bounds.
  auto loose = PMake<TPSimpleFilterEdit>();
  // An editor without a grid keeps its width at 0, so code that uses EditWidth must not take it
  // for a real cell width before the editor is placed.
  loose->PlaceAt(10, 10, 100, 20);
  EXPECT_FALSE(loose->IsPlaced());
  EXPECT_EQ(loose->EditWidth, 0);
}

TEST_F(ColumnFilterEditsTest, ADropDownPastTheGridsRightEdgeMeetsTheBoxsRightEdge) {
  struct Case {
    const char* name;
    int gridWidth, editLeft, editWidth, screenLeft;
    int expectedLeft;
  };
  // The amount drop-down is 190 px wide.
  const Case cases[] = {
      {"fits", 600, 100, 120, 300, 300},
      {"shifted", 400, 300, 100, 700, 700 + 100 - 190 + 4},
      {"at the screen's edge", 200, 60, 100, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto edit = Make<TPFilterCurrency>();
    grid.resize(c.gridWidth, 300);
    // A fixed screen area makes the result independent of the machine the test runs on.
    edit->ScreenArea = [] { return QRect(0, 0, 1600, 1000); };
    edit->EditLeft = c.editLeft;
    edit->EditWidth = c.editWidth;
    edit->EditScreenLeft = c.screenLeft;
    edit->EditScreenTop = 200;
    // The order matters: the drop-down is first put under the box and then shifted from there if
    // it passes the grid's edge.
    edit->PositionDropDown();
    edit->KeepDropDownInGrid();
    EXPECT_EQ(edit->DropDownForm()->size(), QSize(190, 150));
    EXPECT_EQ(edit->DropDownForm()->x(), c.expectedLeft);
    EXPECT_EQ(edit->DropDownForm()->y(), 200 + edit->EditBox()->height() + 1);
    // The buttons sit 4 px from the bottom panel's edges.
    EXPECT_EQ(edit->ButtonPanel()->geometry(), QRect(0, 120, 190, 30));
    EXPECT_EQ(edit->CancelButton()->geometry(), QRect(4, 4, 22, 22));
    EXPECT_EQ(edit->ConfirmButton()->geometry(), QRect(190 - 26, 4, 22, 22));
  }
}

// Each drop-down, opened at its own size, holds its controls whole: nothing stands out of its
// panel, nothing overlaps and no caption is cut.
TEST_F(ColumnFilterEditsTest, EachDropDownHoldsItsControlsWholeAtItsOwnSize) {
  auto yesNo = Make<TPFilterBoolean>();
  auto simple = Make<TPSimpleFilterEdit>(QStringLiteral("Miasto"));
  auto amount = Make<TPFilterCurrency>(QStringLiteral("Brutto"));
  auto date = Make<TPFilterDate>(QStringLiteral("Data wystawienia"));
  // The day is fixed before the drop-down opens, so that what the picker shows does not change
  // with the date of the run.
  date->Today = Day(2024, 3, 31);
  struct Case {
    const char* name;
    TPFilterFormEdit* edit;
    QSize size;
  };
  const Case cases[] = {
      // Three 25 px rows, each with a 150 px box at left 11, inside the 3 px borders.
      {"yes/no", yesNo.get(), QSize(167, 110)},
      // Boxes of the client panel's width − 70, 140 px as the amount's.
      {"with or without a value", simple.get(), QSize(210, 115)},
      {"amount", amount.get(), QSize(190, 150)},
      // The picker: its four panels (174 + 127 + 181 + 195) and 2 px; the buttons under it.
      {"date", date.get(), QSize(679, 130)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit->DropDown();
    TLockForm* form = c.edit->DropDownForm();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->size(), c.size);
    // The client panel takes all but the lowest 30 px, which belong to the button panel. A change
    // to the button panel's height therefore changes every size in the table.
    EXPECT_EQ(c.edit->ClientPanel()->geometry(), QRect(0, 0, c.size.width(), c.size.height() - 30));
    EXPECT_EQ(CheckLayout(form), QStringList());
    c.edit->CancelClick();
  }
  const TPCheckBox* rows[] = {yesNo->AllBox(), yesNo->YesBox(), yesNo->NoBox()};
  for (int i = 0; i < 3; ++i) {
    // The rows follow one another without gaps at 3, 28 and 53, and their width of 161 is the
    // form's 167 less a 3 px border on either side.
    EXPECT_EQ(rows[i]->parentWidget()->geometry(), QRect(3, 3 + 25 * i, 161, 25)) << i;
    EXPECT_EQ(rows[i]->geometry(), QRect(11, 2, 150, 20)) << i;
  }
  EXPECT_EQ(simple->EmptyBox()->geometry(), QRect(10, 15, 140, 20));
  EXPECT_EQ(simple->FilledBox()->geometry(), QRect(10, 35, 140, 20));
  EXPECT_EQ(date->PeriodPicker()->OuterPanel()->geometry(), QRect(0, 0, 679, 100));
}

// Closed by "Zatwierdź" or "Anuluj", the drop-down that held the keys gives them back to the
// grid, its window active again (no window manager does it).
TEST_F(ColumnFilterEditsTest, AClosedDropDownGivesTheKeysBackToTheGrid) {
  // Activation arrives through the event loop, so the condition is polled while events are
  // processed, for at most ten seconds. The final call returns the state after the last round, so
  // a change that came just at the limit still counts.
  const auto settles = [](const std::function<bool()>& condition) {
    QDeadlineTimer limit(10000);
    while (!condition() && !limit.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
  };
  grid.show();
  // The grid's window is made active first, so that there is an active window for the drop-down to
  // take over from and give back to.
  QApplication::setActiveWindow(&grid);
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "Zatwierdź" : "Anuluj");
    auto edit = Make<TPFilterBoolean>();
    edit->DropDown();
    // The drop-down must really hold the activation before it is closed; otherwise the later check
    // would pass simply because the grid had not lost it.
    ASSERT_TRUE(settles([&] { return QApplication::activeWindow() == edit->DropDownForm(); }));
    if (confirm)
      edit->ConfirmClick();
    else
      edit->CancelClick();
    EXPECT_TRUE(settles([this] {
      return QApplication::activeWindow() == &grid && QApplication::focusWidget() == &grid;
    })) << "active: "
        << QApplication::activeWindow();
  }
  grid.hide();
}

TEST_F(ColumnFilterEditsTest, ConfirmingCancellingLosingFocusAndTheCross) {
  auto edit = Make<TPFilterBoolean>();
  edit->SetYesNo(true, false);
  edit->Apply();
  edit->DropDown();
  ASSERT_TRUE(edit->DropDownForm()->isVisible());
  EXPECT_TRUE(edit->IsEditing());
  // Cancel brings back what the drop-down opened with.
  edit->NoBox()->click();
  edit->CancelClick();
  EXPECT_FALSE(edit->DropDownForm()->isVisible());
  EXPECT_FALSE(edit->GetNoValue());
  EXPECT_EQ(edit->Hint, QStringLiteral("Tak"));
  // The form's result tells the two ways of closing apart: 2 after a cancel and 1 after a
  // confirmation, including the one that a lost activation causes.
  EXPECT_EQ(edit->DropDownForm()->result(), 2);
  // Losing the activation confirms.
  edit->DropDown();
  edit->NoBox()->click();
  // The count is saved after the cancelled round, so the increase of one belongs to the
  // deactivation alone.
  const int marked = owner.Marked;
  edit->DropDownDeactivated();
  EXPECT_FALSE(edit->DropDownForm()->isVisible());
  EXPECT_EQ(edit->DropDownForm()->result(), 1);
  EXPECT_TRUE(edit->GetNoValue());
  EXPECT_EQ(edit->Hint, QStringLiteral("Tak lub Nie"));
  EXPECT_EQ(owner.Marked, marked + 1);
  // The cross does nothing while the editor updates, and switches the filter off otherwise.
  edit->Updating = true;
  edit->CrossImage()->click();
  EXPECT_TRUE(edit->IsActive());
  edit->Updating = false;
  edit->CrossImage()->click();
  EXPECT_FALSE(edit->IsActive());
  EXPECT_EQ(edit->EditBox()->text(), QString());
  // One mark comes from the deactivation and one from the second click on the cross. The click
  // made while Updating was set adds none, which shows that it was ignored and not just put off.
  EXPECT_EQ(owner.Marked, marked + 2);
  EXPECT_FALSE(edit->CrossImage()->isVisibleTo(&grid));
}

TEST_F(ColumnFilterEditsTest, ADatePeriodTestsTheDayOfTheValue) {
  auto edit = Make<TPFilterDate>(QStringLiteral("Data wystawienia"));
  edit->Today = Day(2024, 3, 31);
  EXPECT_FALSE(edit->IsActive());
  TDateFilterSettings settings;
  settings.FilterType = 4;
  settings.Active = true;
  settings.FirstDate = Day(2024, 3, 5);
  settings.SecondDate = Day(2024, 3, 9);
  edit->SetDateSettings(settings);
  edit->StoreState();
  edit->Apply();
  ASSERT_TRUE(edit->IsActive());
  EXPECT_EQ(edit->Hint, QStringLiteral(" od 05.03.2024\r\n do 09.03.2024"));
  EXPECT_EQ(edit->GetText(), QStringLiteral("data wystawienia:  od 05.03.2024 do 09.03.2024"));
  struct Case {
    const char* value;
    bool matches;
  };
  // The time of day does not count: 23:59 on 9 March still belongs to a period ending that day,
  // and 23:59 on 4 March is still before it. A value without a date fails an active period.
  for (const Case& c :
       {Case{"2024-03-05", true}, Case{"2024-03-09 23:59:00", true},
        Case{"2024-03-04 23:59:00", false}, Case{"2024-03-10", false}, Case{"", false}}) {
    auto value = Value<TDateTimeData>(QString::fromLatin1(c.value));
    EXPECT_EQ(edit->Matches(value.get()), c.matches) << c.value;
  }
  // The settings are read back from the editor and must equal those given to it. Both dates are
  // whole day numbers, so comparing the doubles exactly is sound.
  const TDateFilterSettings kept = edit->GetDateSettings();
  EXPECT_EQ(kept.FilterType, 4);
  EXPECT_TRUE(kept.Active);
  EXPECT_EQ(kept.FirstDate, settings.FirstDate);
  EXPECT_EQ(kept.SecondDate, settings.SecondDate);
}

TEST_F(ColumnFilterEditsTest, ADateDropDownCancelsToItsSnapshotAndConfirmsOnlyAnActivePeriod) {
  auto edit = Make<TPFilterDate>(QStringLiteral("Data wystawienia"));
  edit->Today = Day(2024, 3, 31);
  edit->DropDown();
  TEditDateFilter* picker = edit->PeriodPicker();
  ASSERT_NE(picker, nullptr);
  // Opening activates the picker; the drop-down is as wide as the picker.
  EXPECT_TRUE(picker->IsActive());
  EXPECT_EQ(edit->DropDownForm()->width(), 679);
  EXPECT_EQ(edit->DropDownForm()->height(), 100 + 30);
  // With Today at 31 March 2024, entry 2 of the quick list gives 1 to 31 March, which the hint
  // checks after confirming.
  picker->QuickPanel()->List->setCurrentIndex(2);
  edit->ConfirmClick();
  EXPECT_FALSE(edit->DropDownForm()->isVisible());
  EXPECT_EQ(edit->EditBox()->text(), QStringLiteral("(...)"));
  EXPECT_EQ(edit->Hint, QStringLiteral(" od 01.03.2024\r\n do 31.03.2024"));
  // Another period, cancelled.
  edit->DropDown();
  // The picker changes at once with the list, so cancelling has to put back both the chosen entry
  // and the dates that follow from it.
  picker->QuickPanel()->List->setCurrentIndex(6);
  edit->CancelClick();
  EXPECT_EQ(picker->QuickPanel()->List->currentIndex(), 2);
  EXPECT_EQ(DateToJsonText(picker->DateFrom), QStringLiteral("2024-03-01"));
  // Without an active period the drop-down cannot be confirmed.
  edit->DropDown();
  // Confirming is refused while the picker is inactive, and the drop-down stays open. The cancel
  // afterwards must bring back the active state too, not only the dates.
  picker->SetActive(false);
  EXPECT_FALSE(edit->CanConfirm());
  edit->ConfirmClick();
  EXPECT_TRUE(edit->DropDownForm()->isVisible());
  edit->CancelClick();
  EXPECT_TRUE(edit->IsActive());
}

}  // namespace

namespace {

// The referred option's rows as the drop-down lists them: a search narrows them, ticks mark
// them.
class FakeDictionaryList : public IFilterDictionaryList {
public:
  // The widget is a member and also a child of the panel. Qt deletes the children of a widget that
  // is destroyed, so the list has to go before its panel; its destructor then takes the widget off
  // the panel.
  FakeDictionaryList(TTableDst* table, QWidget* panel) : FTable(table), FWidget(panel) {}
  QWidget* Widget() override { return &FWidget; }
  int RowCount() override { return int(Shown().size()); }
  int RowHeight() override { return 24; }
  int ColumnsWidth() override { return Width; }
  QString SearchText() override { return FSearch; }
  void SetSearchText(const QString& text) override { FSearch = text; }
  // Only rows that the current search leaves are reported, so an id from the table counts as
  // absent while the search hides it.
  bool HasRow(const QString& id) override { return Shown().contains(id); }
  // Marks are appended as they come, without a check for duplicates, so a row ticked twice would
  // be seen in the tests' comparisons.
  void MarkRow(const QString& id) override { Marked.append(id); }
  QStringList MarkedIds() override { return Marked; }
  TTableRowDstAbs* FindRow(const QString& id) override {
    return FTable->FindRowById(id.toLongLong());
  }
  // Goes through the three known ids in a fixed order and keeps those whose "nazwa" matches the
  // trimmed search. A blank search keeps them all, and an id without a row in the table is passed
  // over.
  QStringList Shown() {
    QStringList ids;
    for (qint64 id : {12, 13, 14}) {
      TTableRowDstAbs* row = FTable->FindRowById(id);
      if (row &&
          (FSearch.trimmed().isEmpty() ||
           row->GetValueByName(QStringLiteral("nazwa"))->MatchesSearchText(FSearch.trimmed())))
        ids.append(QString::number(id));
    }
    return ids;
  }
  QStringList Marked;
  int Width = 100;

private:
  TTableDst* FTable;
  QWidget FWidget;
  QString FSearch;
};

class FakeDictionaryLists : public IFilterDictionaryLists {
public:
  // Notes what the editor asked for and hands back a new list that the caller owns. Last is only a
  // borrowed pointer to the newest list, valid as long as the editor keeps that list. NextWidth is
  // read here, so changing it later does not affect a list already made.
  std::unique_ptr<IFilterDictionaryList> CreateList(TSysActionDst* action, qint64 optionId,
                                                    qint64 constListId, const QString& ids,
                                                    QWidget* panel) override {
    Made.append(QStringLiteral("%1/%2/%3").arg(action != nullptr).arg(optionId).arg(constListId));
    ListIds.append(ids);
    auto list = std::make_unique<FakeDictionaryList>(Table, panel);
    list->Width = NextWidth;
    Last = list.get();
    return list;
  }
  // The answer does not depend on the field; the name is only recorded, so a test can check which
  // column the editor asked about.
  QString ReferredIdsText(TPObject*, const QString& fieldName) override {
    AskedFields.append(fieldName);
    return Referred;
  }
  TTableDst* Table = nullptr;
  int NextWidth = 100;
  QStringList Made, ListIds, AskedFields;
  QString Referred;
  FakeDictionaryList* Last = nullptr;
};

}  // namespace

class DictionaryFilterTest : public ColumnFilterEditsTest {
protected:
  void SetUp() override {
    ColumnFilterEditsTest::SetUp();
    TTestDataBase* db = MakeDataBase();
    // The dictionary is loaded before the table is added, so that table 700 has its "id" and
    // "nazwa" fields when its rows are read.
    db->LoadDictionary(
        QStringLiteral(R"({"700":{"id":700}})"),
        JsonObjectOf({FieldRowJson(70001, 700, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(70002, 700, QStringLiteral("nazwa"), QStringLiteral("1"))}));
    lists.Table = db->AddTable(700, QStringLiteral(R"({"12":{"id":12,"nazwa":"Hurtownia Zbożex"},)"
                                                   R"("13":{"id":13,"nazwa":"Piekarnia Kłos"},)"
                                                   R"("14":{"id":14,"nazwa":"Młyn Wisła"}})"));
    standIns.Install<IFilterDictionaryLists>(&lists);
    // The editors are given this definition as a plain pointer, so the fixture owns it for the
    // whole test. Both option ids are set to 700, and tests for an incomplete column overwrite
    // them.
    definition = PMake<TDataDefinition>();
    definition->RelatedOptionId = 700;
    definition->LookupOptionId = 700;
  }
  std::unique_ptr<TPFilterDictionary> MakeDictionary(bool required = false) {
    // The definition is shared by every editor made in a test, so this also changes what an
    // earlier editor would read from it.
    definition->Required = required;
    auto edit = PMake<TPFilterDictionary>();
    edit->Init(&owner, definition.get(), false, QStringLiteral("Kontrahent"),
               QStringLiteral("kontrahent"), QString());
    edit->SetGridControl(&grid);
    edit->SetVisible(true);
    edit->PlaceAt(20, 40, 150, 22);
    return edit;
  }
  FakeDictionaryLists lists;
  std::unique_ptr<TDataDefinition> definition;
};

TEST_F(DictionaryFilterTest, TickedRowsNoValueAndASearchOverTheListTestTheRow) {
  struct Case {
    const char* name;
    QStringList ticked;
    bool noValue;
    QString search;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"one ticked, its row", {"12"}, false, QString(), "12", true},
      {"one ticked, another row", {"12"}, false, QString(), "13", false},
      {"one ticked, no value", {"12"}, false, QString(), "", false},
      {"two ticked", {"12", "14"}, false, QString(), "14", true},
      // Only "Brak wartości": exactly the rows without a value.
      {"no value, empty", {}, true, QString(), "", true},
      {"no value, filled", {}, true, QString(), "12", false},
      {"ticked and no value, empty", {"13"}, true, QString(), "", true},
      // A search with nothing ticked filters by the text the row shows.
      {"search, nothing ticked", {}, false, QStringLiteral("zboż"), "Hurtownia Zbożex", true},
      {"search, nothing ticked, other", {}, false, QStringLiteral("zboż"), "Młyn Wisła", false},
      // Ticking switches to the ids.
      {"search and a tick", {"13"}, false, QStringLiteral("kłos"), "13", true},
      {"search and a tick, other", {"13"}, false, QStringLiteral("kłos"), "12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto edit = MakeDictionary();
    // The drop-down has to open first, since that is when the list is made and lists.Last points
    // to it. The ticks are then set on the fake list directly, as if the user had clicked the
    // rows.
    edit->DropDown();
    edit->SearchEdit()->SetText(c.search);
    lists.Last->Marked = c.ticked;
    edit->NoValueBox()->setChecked(c.noValue);
    edit->ConfirmClick();
    // The no-value box counts as a choice even when no row is ticked, so only a search without
    // either leaves its text in the edit box.
    const bool searchOnly = c.ticked.isEmpty() && !c.noValue;
    EXPECT_EQ(edit->HasDropDownCondition(), !searchOnly);
    // A search nothing was ticked for stands in the box as its text.
    EXPECT_EQ(edit->EditBox()->text(), searchOnly ? c.search : QStringLiteral("(...)"));
    // For ticked rows the value holds an id, and for a search it holds the shown name, because the
    // two kinds of filter test different things.
    auto value = Value<TStringData>(QString::fromUtf8(c.value));
    EXPECT_EQ(edit->Matches(value.get()), c.matches);
    // Where the chosen ids alone decide, a filter's pass is told them, and they decide alike.
    QStringList texts;
    const bool byIds = edit->GetPassingNumberTexts(texts);
    EXPECT_EQ(byIds, !searchOnly);
    if (byIds) {
      // A row without a value is looked up as "0", the id that stands for no value among the
      // chosen ones. With "13" ticked and the no-value box checked, an empty value therefore
      // passes in both ways of testing.
      EXPECT_EQ(texts.contains(*c.value ? QString::fromUtf8(c.value) : QStringLiteral("0")),
                c.matches);
    }
  }
}

TEST_F(DictionaryFilterTest, TheHintNamesTheTickedRowsAndTheSettingsComeBack) {
  auto edit = MakeDictionary();
  edit->DropDown();
  lists.Last->Marked = {QStringLiteral("13"), QStringLiteral("12")};
  edit->NoValueBox()->setChecked(true);
  edit->ConfirmClick();
  // The ids keep the order of ticking, not that of the table, and "0" for no value comes last.
  // GetValues leaves the "0" out, and GetEmptyValue reports it instead.
  EXPECT_EQ(edit->SelectedIds, QStringList({"13", "12", "0"}));
  EXPECT_EQ(edit->Hint, QStringLiteral("Piekarnia Kłos,\r\nHurtownia Zbożex,\r\nBrak wartości"));
  EXPECT_EQ(edit->GetText(),
            QStringLiteral("kontrahent: Piekarnia Kłos,Hurtownia Zbożex,Brak wartości"));
  EXPECT_EQ(edit->GetValues(), QStringList({"13", "12"}));
  EXPECT_TRUE(edit->GetEmptyValue());
  EXPECT_EQ(owner.Marked, 1);

  // What the browse settings saved, given to a new editor: its list shows them ticked.
  auto restored = MakeDictionary();
  restored->Clear();
  // A "0" among the saved values is not a row: it returns as the checked no-value box, and only 14
  // is ticked in the list. Display and Apply follow once all the values are added.
  restored->AddValue(QStringLiteral("0"));
  restored->AddValue(QStringLiteral("14"));
  restored->Display();
  restored->Apply();
  EXPECT_TRUE(restored->IsActive());
  EXPECT_EQ(restored->EditBox()->text(), QStringLiteral("(...)"));
  restored->DropDown();
  EXPECT_EQ(lists.Last->Marked, QStringList({"14"}));
  EXPECT_TRUE(restored->NoValueBox()->isChecked());
  // Cancelled: nothing changes.
  lists.Last->Marked.clear();
  restored->CancelClick();
  EXPECT_EQ(restored->SelectedIds, QStringList({"0", "14"}));
  // The cross clears ids and search alike.
  restored->ClearClick();
  EXPECT_FALSE(restored->IsActive());
  EXPECT_TRUE(restored->SelectedIds.isEmpty());
  EXPECT_EQ(restored->EditBox()->text(), QString());
}

TEST_F(DictionaryFilterTest, TheDropDownIsSizedByItsRowsWithinAWholeNumberOfSteps) {
  struct Case {
    const char* name;
    bool required;
    QString search;
    int limit;
    int width;
    int height;
  };
  // Fixed part: search 30 + no value 28 + buttons 30 + borders 6 + 8 = 102; a row 24 + 12.
  // A narrow list leaves the drop-down 120 wide, or 167 where the no-value row's 150 px box at
  // left 11 has to fit inside the client panel's borders.
  const Case cases[] = {
      {"three rows", false, QString(), 0, 167, 3 * 36 + 102},
      {"required: no no-value panel", true, QString(), 0, 120, 3 * 36 + 74},
      {"one row found", false, QStringLiteral("młyn"), 0, 167, 36 + 102},
      // 200 − 102 = 98 leaves 23 over four steps: the limit is 177.
      {"limited", false, QString(), 200, 167, 177},
      {"limit reached exactly", false, QString(), 202, 167, 202},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto edit = MakeDictionary(c.required);
    // Limit and search are set before opening, because the drop-down takes its size from them when
    // it opens.
    edit->SetMaxDropDownHeight(c.limit);
    edit->SearchEdit()->SetText(c.search);
    edit->DropDown();
    EXPECT_EQ(edit->ShownRows, c.search.isEmpty() ? 3 : 1);
    EXPECT_EQ(edit->DropDownForm()->width(), c.width);
    EXPECT_EQ(edit->DropDownForm()->height(), c.height);
    EXPECT_EQ(edit->NoValuePanel()->isVisibleTo(edit->DropDownForm()), !c.required);
    if (!c.required) {
      // The no-value panel lies just above the 30 px of buttons and the 3 px border: at a height
      // of 210 its top is 210 - 30 - 3 - 28 = 149.
      EXPECT_EQ(edit->NoValuePanel()->geometry(), QRect(3, c.height - 30 - 3 - 28, 167 - 6, 28));
      EXPECT_EQ(edit->NoValueBox()->geometry(), QRect(11, 5, 150, 20));
    }
    EXPECT_EQ(CheckLayout(edit->DropDownForm()), QStringList());
    edit->CancelClick();
  }
  // The width is measured once, from the list's columns.
  auto wide = MakeDictionary();
  lists.NextWidth = 260;
  wide->DropDown();
  EXPECT_EQ(wide->DropDownForm()->width(), 260);
  wide->CancelClick();
  // A wider list at the second opening must not change the drop-down: it keeps the 260 measured
  // the first time.
  lists.NextWidth = 300;
  wide->DropDown();
  EXPECT_EQ(wide->DropDownForm()->width(), 260);
  wide->CancelClick();
}

// The list holds the rows the column refers to (taken once while the filter is off, afresh
// while it is on) and the chosen ones, so that a chosen row is ticked again when it opens.
TEST_F(DictionaryFilterTest, TheListHoldsTheReferredAndTheChosenRows) {
  struct Case {
    const char* name;
    QString referred;
    QStringList chosen;
    QString ids;
  } cases[] = {
      {"referred only", QStringLiteral("13,12"), {}, QStringLiteral("13,12")},
      {"chosen added once", QStringLiteral("13,12"), {"12", "14", "0"}, QStringLiteral("13,12,14")},
      {"nothing referred: every row", QString(), {"12"}, QString()},
      {"only whole positive ids",
       QStringLiteral(" 7, x,-3,0,7, 9);drop"),
       {"1 or 1=1"},
       QStringLiteral("7")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TPFilterDictionary::ListIdsText(c.referred, c.chosen), c.ids) << c.name;

  auto edit = MakeDictionary();
  struct Step {
    const char* what;
    QString referred;
    QStringList ticked;
    // The steps build on one another with a single editor. The second one confirms a tick and so
    // switches the filter on, which is what makes the third ask for the referred rows again and
    // add the chosen 12 to the new 14.
    QString ids;
  } steps[] = {
      {"first opening", QStringLiteral("13,12"), {}, QStringLiteral("13,12")},
      {"the filter off keeps what it took", QStringLiteral("14"), {"12"}, QStringLiteral("13,12")},
      {"the filter on takes them afresh, the chosen row with them",
       QStringLiteral("14"),
       {},
       QStringLiteral("14,12")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    lists.Referred = step.referred;
    edit->DropDown();
    EXPECT_EQ(lists.ListIds.last(), step.ids);
    // A step without ticks is cancelled, so it leaves the state of the filter as the step before
    // it had made it.
    if (step.ticked.isEmpty()) {
      edit->CancelClick();
      continue;
    }
    lists.Last->Marked = step.ticked;
    edit->ConfirmClick();
  }
  // Opened again, the chosen row is ticked in the list.
  EXPECT_EQ(lists.Last->Marked, QStringList({"12"}));
  EXPECT_EQ(lists.AskedFields.last(), QStringLiteral("kontrahent"));
  // The cross forgets the referred rows with the choice.
  edit->ClearClick();
  lists.Referred = QStringLiteral("13");
  edit->DropDown();
  EXPECT_EQ(lists.ListIds.last(), QStringLiteral("13"));
  edit->CancelClick();
}

TEST_F(DictionaryFilterTest, AColumnNamingNoListSaysSoAndOpensEmpty) {
  struct Case {
    const char* name;
    qint64 option, related, constList;
    QString message;
  };
  const Case cases[] = {
      {"constant list without its header", 10, 0, 0,
       QStringLiteral("Nie wskazano nagłówka do typu stałej.")},
      {"no action and no option", 0, 0, 0,
       QStringLiteral("Nie podano akcji, ani opcji do relacji - sprawdź definicję pola")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three ids are set for each case because the definition is shared and the fixture gave it
    // option 700. Option 10 without a constant list gets a message of its own; with nothing set
    // the general one appears.
    definition->LookupOptionId = c.option;
    definition->RelatedOptionId = c.related;
    definition->ConstListId = c.constList;
    auto edit = MakeDictionary();
    ScriptedDialogs dialogs;
    // The expected message is registered before the drop-down opens, as opening is what shows it.
    // The drop-down still opens afterwards, with no list and no rows, and can be cancelled.
    dialogs.Expect(c.message, TModalResult::Ok);
    lists.Made.clear();
    edit->DropDown();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(lists.Made.isEmpty());
    EXPECT_EQ(edit->List(), nullptr);
    EXPECT_EQ(edit->ShownRows, 0);
    edit->CancelClick();
  }
}

namespace {

// The option manager's part in a date filter's default: its layout row, the browse definition
// that opened it and its columns layout.
class DefaultsOwner : public CountingOwner {
public:
  bool CurrentMonthDefault() override { return Month; }
  qint64 BrowseDefinitionId() override { return Browse; }
  // The column array stays the property of Columns and is only lent. Without a parsed layout the
  // answer is null, as for an owner that has none.
  TJsonValue* ColumnsLayout() override {
    return Columns ? Columns->FindChild(QStringLiteral("columns")) : nullptr;
  }
  bool Month = false;
  qint64 Browse = 0;
  std::unique_ptr<TJsonValue> Columns;
};

}  // namespace

TEST_F(ColumnFilterEditsTest, ADateFilterTakesItsDefaultPeriodWithoutTellingTheOwner) {
  struct Case {
    const char* name;
    QString dateColumns;
    bool month;
    qint64 browse;
    qint64 columnPeriod;
    bool multiDate;
    QString from, to;
  };
  // Today is Sunday 2024-03-31.
  const Case cases[] = {
      {"current month asked", QStringLiteral("data"), true, 7, 0, true, "2024-03-01", "2024-03-31"},
      {"the column's period: current and previous month", QStringLiteral("data;termin"), false, 7,
       466, true, "2024-02-01", "2024-03-31"},
      {"the month wins over the column's period", QStringLiteral("data;termin"), true, 7, 466, true,
       "2024-03-01", "2024-03-31"},
      {"no browse definition: no default", QStringLiteral("data"), true, 0, 466, true, "", ""},
      {"a date column outside the group has no period of its own", QStringLiteral("data;"), false,
       7, 466, false, "", ""},
      // A constant no defined period has gives none (not the list's first, "Aktualny dzień").
      {"unknown constant", QStringLiteral("data"), false, 7, 9999, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new owner for each case hides the fixture's one, so its refresh count starts at 0. It is
    // declared before the editor and so outlives it.
    DefaultsOwner owner;
    owner.Month = c.month;
    owner.Browse = c.browse;
    owner.Columns = PMake<TJsonValue>();
    // The "netto" entry comes first and has no period, so the editor has to find its own entry by
    // field name and cannot take the first one.
    TJsonParser::Parse(
        QStringLiteral(R"({"columns":[{"field":"netto"},)"
                       R"({"field":"data","id_sys_const_list-filtr_date_period":%1}]})")
            .arg(c.columnPeriod),
        owner.Columns.get());
    auto edit = PMake<TPFilterDate>();
    edit->Init(&owner, nullptr, true, QStringLiteral("Data"), QStringLiteral("data"),
               c.dateColumns);
    edit->SetGridControl(&grid);
    edit->Today = Day(2024, 3, 31);
    EXPECT_EQ(edit->MultiDate, c.multiDate);
    // The editor is bound to its date columns before it takes the default, since whether the
    // column's own period applies depends on that group.
    edit->BindDateColumns();
    edit->TakeDefaultPeriod();
    // The model takes it inside its build: a refresh now would build again.
    EXPECT_EQ(owner.Refreshed, 0);
    EXPECT_EQ(edit->IsActive(), !c.from.isEmpty());
    if (c.from.isEmpty()) continue;
    EXPECT_EQ(DateToJsonText(edit->PeriodPicker()->DateFrom), c.from);
    EXPECT_EQ(DateToJsonText(edit->PeriodPicker()->DateTo), c.to);
    EXPECT_EQ(edit->EditBox()->text(), QStringLiteral("(...)"));
    // Taken once: a period already set stays.
    edit->PeriodPicker()->QuickPanel()->List->setCurrentIndex(0);
    edit->ApplyDefault();
    EXPECT_EQ(edit->PeriodPicker()->QuickPanel()->List->currentIndex(), 0);
  }
}
