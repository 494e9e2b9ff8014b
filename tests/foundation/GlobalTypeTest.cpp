/*
 * Checks lookups and small calculations that turn a code or text into another value: action
 * categories, button types, column widths, print numbers, filter operators, rights and company
 * lists. Most tests walk a table of inputs and expected results, with rows for values just outside
 * the known ones. Two tests depend on state: the print numbers grow with each call, and the
 * company checks ask a globally installed reader, which has to be removed again.
 */
#include <gtest/gtest.h>

#include "foundation/libGlobalType.h"

namespace {

TEST(GlobalTypeTest, CategoriesGiveOrderIconAndButtonByExactText) {
  struct TCase {
    QString category;
    int order;
    int icon;
    // Compared as the raw text tag; no translation takes place at this level.
    const char* caption;
    const char* hint;
    const char* shortcut;
  };
  // The category text itself is the key and case matters, so "dodaj" is unknown although "Dodaj"
  // is a category. An unknown or empty text gets order 100, icon -1 and an empty button record.
  const TCase cases[] = {
      {TActionCategory::CATEGORY_ADD(), 0, 1, "<?$text.add?>", "F2, ctrl+F2", "F2"},
      {TActionCategory::CATEGORY_SHOW(), 3, 0, "<?$text.show?>", "F5, ctrl+F5", "F5"},
      {TActionCategory::CATEGORY_DATA(), 7, 10, "<?$text.data?>", "F9, ctrl+F9", "F9"},
      {TActionCategory::CATEGORY_PROPERTIES(), 8, 8, "<?$text.properties?>", "", ""},
      {TActionCategory::CATEGORY_SERVICE(), 9, 8, "<?$text.service?>", "F10, ctrl+F10", "F10"},
      {QStringLiteral("dodaj"), 100, -1, "", "", ""},
      {QString(), 100, -1, "", "", ""},
  };
  for (const TCase& testCase : cases) {
    SCOPED_TRACE(testCase.category.toStdString());
    EXPECT_EQ(TActionCategory::GetOrderIndex(testCase.category), testCase.order);
    EXPECT_EQ(TActionCategory::GetIconIndex(testCase.category), testCase.icon);
    ActionCategoryRecord record = TActionCategory::GetBtnRecord(testCase.category);
    EXPECT_EQ(record.Caption, QString::fromUtf8(testCase.caption));
    EXPECT_EQ(record.Hint, QString::fromUtf8(testCase.hint));
    EXPECT_EQ(record.Shortcut, QString::fromUtf8(testCase.shortcut));
  }
}

TEST(GlobalTypeTest, EveryButtonTypeNamesItsCategory) {
  const std::pair<TButtonType, const char*> cases[] = {
      {TButtonType::btAdd, "Dodaj"},    {TButtonType::btEdit, "Popraw"},
      {TButtonType::btRemove, "Usuń"},  {TButtonType::btShow, "Pokaż"},
      {TButtonType::btPrint, "Drukuj"}, {TButtonType::btExecute, "Wykonaj"},
      {TButtonType::btFilter, "Filtr"}, {TButtonType::btProperties, "Ustawienia"},
      {TButtonType::btData, "Dane"},    {TButtonType::btSerwis, "Serwis"},
  };
  for (const auto& [type, text] : cases) {
    EXPECT_EQ(TActionCategory::CategoryTextByButtonType(type), QString::fromUtf8(text));
    // 100 is the order of an unknown text, so a smaller value proves that the text given for the
    // button is one the category lookup recognises.
    EXPECT_LT(TActionCategory::GetOrderIndex(QString::fromUtf8(text)), 100);
  }
}

TEST(GlobalTypeTest, ColumnStatisticWidthsHonourTheSettings) {
  // A setting of 0 sets no limit. The minimum is the larger of longest word and minimum setting,
  // cut by the maximum setting: 50 and 20 give 50, cut to 40. The maximum is the widest value
  // under the same cut. The proportion is 0 when the maximum does not exceed the minimum (50
  // against 60); otherwise it is the maximum less the longest word, so 100 - 30 = 70 even where
  // the setting lifts the minimum to 60.
  struct TCase {
    const char* name;
    qint32 maxWidthWord, maxWidth, minSetting, maxSetting;
    qint32 minAtAll, maxAtAll, proportion;
  };
  const TCase cases[] = {
      {"maximum setting below the longest word", 50, 120, 20, 40, 40, 40, 0},
      {"no settings", 30, 100, 0, 0, 30, 100, 70},
      {"minimum setting above the longest word", 30, 100, 60, 0, 60, 100, 70},
      {"maximum setting cuts the width", 30, 100, 0, 80, 30, 80, 50},
      {"widest value narrower than the minimum", 30, 50, 60, 0, 60, 50, 0},
  };
  for (const TCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    TColStatistic statistic;
    statistic.MaxWidthWord = testCase.maxWidthWord;
    statistic.MaxWidth = testCase.maxWidth;
    statistic.MinWidthFromSetting = testCase.minSetting;
    statistic.MaxWidthFromSetting = testCase.maxSetting;
    EXPECT_EQ(statistic.MinWidthAtAll(), testCase.minAtAll);
    EXPECT_EQ(statistic.MaxWidthAtAll(), testCase.maxAtAll);
    EXPECT_EQ(statistic.WidthToProportion(), testCase.proportion);
  }

  // SetWidth keeps the width between both settings: 10 is raised to 20, 50 is lowered to 40 and 30
  // passes.
  TColStatistic clamped;
  clamped.MinWidthFromSetting = 20;
  clamped.MaxWidthFromSetting = 40;
  const std::pair<qint32, qint32> widths[] = {{10, 20}, {30, 30}, {50, 40}};
  for (const auto& [given, expected] : widths) {
    clamped.SetWidth(given);
    EXPECT_EQ(clamped.Width, expected) << given;
  }
}

TEST(GlobalTypeTest, PrintNumerationCountsPerCodeWithoutRegardToCase) {
  // "FV", "fv" and "Fv" share one counter and get 1, 2 and 3, while "WZ" starts its own at 1. The
  // result depends on the order of the calls. The test owns the object and deletes it.
  TPrintNumeration* numeration = PNew<TPrintNumeration>();
  EXPECT_EQ(numeration->NextNumber(QStringLiteral("FV")), 1);
  EXPECT_EQ(numeration->NextNumber(QStringLiteral("fv")), 2);
  EXPECT_EQ(numeration->NextNumber(QStringLiteral("WZ")), 1);
  EXPECT_EQ(numeration->NextNumber(QStringLiteral("Fv")), 3);
  // Clearing starts the count again at 1.
  numeration->Clear();
  EXPECT_EQ(numeration->NextNumber(QStringLiteral("FV")), 1);
  delete numeration;
}

TEST(GlobalTypeTest, SmallHelpersMapTheirCodes) {
  // Codes 1 and 12 share a caption but differ in SQL ("in" and "between"), so a caption cannot be
  // turned back into a code. Code 5 has a caption and no SQL text; code 6 has neither.
  const std::tuple<int, const char*, const char*> operators[] = {{0, "=", "="},
                                                                 {1, "w zakresie", "in"},
                                                                 {5, "ważne między", ""},
                                                                 {12, "w zakresie", "between"},
                                                                 {6, "", ""}};
  for (const auto& [code, caption, sql] : operators) {
    EXPECT_EQ(FilterOperatorCaption(code), QString::fromUtf8(caption)) << code;
    EXPECT_EQ(FilterOperatorSql(code), QString::fromUtf8(sql)) << code;
  }

  // Right 0 means undecided and returns the first argument. 2 grants, and 1 or the unknown 7
  // refuses, whatever the first argument says.
  EXPECT_TRUE(RightToBoolean(true, 0));
  EXPECT_FALSE(RightToBoolean(false, 0));
  EXPECT_TRUE(RightToBoolean(false, 2));
  EXPECT_FALSE(RightToBoolean(true, 1));
  EXPECT_FALSE(RightToBoolean(true, 7));
  // The way back gives 2 or 1, so the undecided 0 is not produced.
  EXPECT_EQ(BooleanToRight(true), 2);
  EXPECT_EQ(BooleanToRight(false), 1);

  EXPECT_EQ(ScriptTypeToId(0), QStringLiteral("259"));
  EXPECT_EQ(ScriptTypeToId(8), QStringLiteral("491"));
  // One past the last tested code and a negative one both give an empty id and must not read
  // outside the table.
  EXPECT_EQ(ScriptTypeToId(9), QString());
  EXPECT_EQ(ScriptTypeToId(-1), QString());
  EXPECT_EQ(ActionUseTypeToId(3), QStringLiteral("497"));
  EXPECT_EQ(ActionUseTypeToId(1), QString());

  // The right edge does not fit in 32 bits, so it would come back changed if a field were
  // narrower. Negative values are kept.
  TPrintRect rect = InitPrintRect(1, -2, 30000000000LL, 4);
  EXPECT_EQ(rect.Left, 1);
  EXPECT_EQ(rect.Top, -2);
  EXPECT_EQ(rect.Right, 30000000000LL);
  EXPECT_EQ(rect.Bottom, 4);
}

TEST(GlobalTypeTest, CompanySwitchesFollowTheLoginCompany) {
  QString company;
  // The lambda holds a reference to the local text, so each assignment in the loop is seen without
  // installing it again. For the same reason the reader must be removed before the text goes out
  // of scope.
  SetCompanyNumberReader([&company] { return company; });
  // Whole numbers are compared: "900037" is one digit short of "9000037", and "10109130" only
  // begins like "1010913".
  const std::tuple<const char*, bool, bool> cases[] = {
      {"", false, false},       {"2000000", true, false}, {"9000037", true, false},
      {"900037", false, false}, {"1010913", false, true}, {"10109130", false, false},
  };
  for (const auto& [number, mailLayout, worker] : cases) {
    company = QString::fromLatin1(number);
    EXPECT_EQ(IsCompanyInMailLayoutList(), mailLayout) << number;
    EXPECT_EQ(IsWorkerTypeCompany(), worker) << number;
  }
  SetCompanyNumberReader(nullptr);
  // With no reader installed the company number is empty.
  EXPECT_EQ(LoginCompanyNumber(), QString());
}

}  // namespace
