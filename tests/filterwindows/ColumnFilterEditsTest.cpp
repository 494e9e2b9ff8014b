// The column filter editors of a grid's filter row, offscreen: the row test of each kind as a
// table (text while typing, yes/no, amount ranges, with or without a value, date periods), the
// hints and caption texts, placement over the filter cell and of the drop-down at the grid's
// and the screen's edge, and what confirming, cancelling, losing the drop-down's activation and
// the cross do.
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include "datamodel/DataModelTestSupport.h"
#include "editing/DomainValues.h"
#include "editing/ModelOwner.h"
#include "editing/TextValues.h"
#include "filterwindows/ColumnFilterEdits.h"
#include "filterwindows/PeriodPicker.h"
#include "foundation/libDate.h"

static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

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
  template <class T>
  std::unique_ptr<T> Make(const QString& caption = QStringLiteral("Aktywny")) {
    auto edit = PMake<T>();
    edit->Init(&owner, nullptr, false, caption, QStringLiteral("kolumna"), QString());
    edit->SetGridControl(&grid);
    edit->SetVisible(true);
    edit->PlaceAt(20, 40, 120, 22);
    return edit;
  }
  template <class T>
  std::unique_ptr<TDataDstAbs> Value(const QString& text) {
    auto value = PMake<T>();
    value->SetString(text);
    return value;
  }
  static void Type(TPFilterBaseEdit* edit, const QString& text) { edit->EditBox()->setText(text); }

  CountingOwner owner;
  QWidget grid;
};

TEST_F(ColumnFilterEditsTest, TheBoxFiltersByTextAtEveryKeyAndTheMarkerIsNoText) {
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
    const int refreshed = owner.Refreshed;
    Type(edit.get(), c.typed);
    EXPECT_EQ(edit->IsActive(), c.active);
    auto value = Value<TStringData>(QString::fromUtf8(c.value));
    EXPECT_EQ(edit->Matches(c.missing ? nullptr : value.get()), c.matches);
    // The marker is what the drop-down writes: typing it filters nothing again.
    EXPECT_EQ(owner.Refreshed - refreshed, c.typed == QStringLiteral("(...)") ? 0 : 1);
    EXPECT_EQ(edit->CrossImage()->isVisibleTo(&grid), c.active);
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
  for (const Case& c :
       {Case{10, 0, QStringLiteral(" >= 10,00")}, Case{0, 250.5, QStringLiteral(" <= 250,50")},
        Case{10, 20, QStringLiteral(" >= 10,00\r\n oraz  <= 20,00")}}) {
    auto edit = Make<TPFilterCurrency>(QStringLiteral("Brutto"));
    edit->SetRange(QString::number(c.from), QString::number(c.to));
    edit->Apply();
    EXPECT_EQ(edit->Hint, c.hint);
    EXPECT_EQ(edit->GetText(),
              QStringLiteral("brutto: ") + QString(c.hint).remove(u'\r').remove(u'\n'));
    EXPECT_EQ(edit->GetValueFrom(), c.from);
    EXPECT_EQ(edit->GetValueTo(), c.to);
  }
  auto edit = Make<TPFilterCurrency>();
  edit->SetRange(QStringLiteral("5"), QStringLiteral("9"));
  edit->EmptyBox()->click();
  EXPECT_EQ(edit->GetValueFrom(), 0);
  EXPECT_EQ(edit->GetValueTo(), 0);
  edit->NonZeroBox()->click();
  EXPECT_FALSE(edit->EmptyBox()->isChecked());
  edit->ClearButton()->click();
  EXPECT_FALSE(edit->NonZeroBox()->isChecked());
  EXPECT_FALSE(edit->IsActive());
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
    edit->ScreenArea = [] { return QRect(0, 0, 1600, 1000); };
    edit->EditLeft = c.editLeft;
    edit->EditWidth = c.editWidth;
    edit->EditScreenLeft = c.screenLeft;
    edit->EditScreenTop = 200;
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
  EXPECT_EQ(edit->DropDownForm()->result(), 2);
  // Losing the activation confirms.
  edit->DropDown();
  edit->NoBox()->click();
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
  for (const Case& c :
       {Case{"2024-03-05", true}, Case{"2024-03-09 23:59:00", true},
        Case{"2024-03-04 23:59:00", false}, Case{"2024-03-10", false}, Case{"", false}}) {
    auto value = Value<TDateTimeData>(QString::fromLatin1(c.value));
    EXPECT_EQ(edit->Matches(value.get()), c.matches) << c.value;
  }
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
  // Opening activates the picker; the drop-down is as wide as the picker - 1.
  EXPECT_TRUE(picker->IsActive());
  EXPECT_EQ(edit->DropDownForm()->width(), 678);
  EXPECT_EQ(edit->DropDownForm()->height(), 100 + 30);
  picker->QuickPanel()->List->setCurrentIndex(2);
  edit->ConfirmClick();
  EXPECT_FALSE(edit->DropDownForm()->isVisible());
  EXPECT_EQ(edit->EditBox()->text(), QStringLiteral("(...)"));
  EXPECT_EQ(edit->Hint, QStringLiteral(" od 01.03.2024\r\n do 31.03.2024"));
  // Another period, cancelled.
  edit->DropDown();
  picker->QuickPanel()->List->setCurrentIndex(6);
  edit->CancelClick();
  EXPECT_EQ(picker->QuickPanel()->List->currentIndex(), 2);
  EXPECT_EQ(DateToJsonText(picker->DateFrom), QStringLiteral("2024-03-01"));
  // Without an active period the drop-down cannot be confirmed.
  edit->DropDown();
  picker->SetActive(false);
  EXPECT_FALSE(edit->CanConfirm());
  edit->ConfirmClick();
  EXPECT_TRUE(edit->DropDownForm()->isVisible());
  edit->CancelClick();
  EXPECT_TRUE(edit->IsActive());
}

}  // namespace
