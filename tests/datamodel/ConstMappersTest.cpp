// The server's constant ids turned into the client's enumerations, with the messages for ids
// that no mapping lists.
#include <functional>

#include "DataModelTestSupport.h"
#include "datamodel/SystemConstMappers.h"
#include "platform/PException.h"
#include "support/ScriptedDialogs.h"

namespace {

// One row of the mapper table. Check runs it once without and once with administrator rights,
// comparing the returned value and the number of dialogs, so a new id usually needs only a new
// row.
struct TMapCase {
  const char* name;
  // Takes no arguments and returns int so that one table can hold mappers with different parameter
  // and result types. The lambdas bind the id themselves and cast enumerations and bools to int.
  std::function<int()> map;
  // For an id the mapper doesn't list, this is its fallback, which differs between mappers: 0 for
  // print component 316, but 1 for horizontal align 66.
  int expected;
  // Expected information text (a fragment), or nullptr for none; shown only to administrators
  // unless everyone is set.
  const char* message;
  // Has no effect when message is nullptr, because Check then expects no dialog for either kind of
  // user.
  bool everyone;
};

class ConstMappersTest : public DataModelTest {
protected:
  // Runs one row for one kind of user. A row that is not for everyone, such as currency display
  // 385, must return the same 0 in both runs, but shows no dialog to the user and exactly one to
  // the administrator.
  void Check(const TMapCase& c, bool admin) {
    // Each row runs twice under the same name, so the suffix tells which of the two runs failed.
    // The std::string is needed because two char pointers can't be joined with +.
    SCOPED_TRACE(std::string(c.name) + (admin ? " (administrator)" : " (user)"));
    SetAdmin(admin);
    // Created anew for each run, so Seen starts empty and the count below covers this one mapper
    // call only.
    ScriptedDialogs dialogs;
    // The message alone is not enough: the user must be an administrator or the row must be marked
    // for everyone.
    const bool told = c.message && (admin || c.everyone);
    // The answer has to be scripted before the mapper runs, since the dialog comes up inside that
    // call. The text is only a fragment, so a row may leave out the rest of the message.
    if (told) dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    // A non-fatal check, so a wrong value still lets the dialog checks below report their own
    // result.
    EXPECT_EQ(c.map(), c.expected);
    EXPECT_TRUE(dialogs.AllAnswered());
    // AllAnswered covers the expected dialog that never came; the count also covers the extra one,
    // such as a message shown to a user who should not get it.
    EXPECT_EQ(dialogs.Seen().size(), told ? 1 : 0);
  }
};

// The package number sits above the low 32 bits, so Package1 + 94 is 4294967390 with a low word of
// 94. The cast comes before the shift because shifting a 32-bit int by 32 is undefined.
const qint64 Package1 = qint64(1) << 32;

TEST_F(ConstMappersTest, MapsIdsAndTellsOfUnknownOnesByGroup) {
  // Rows with a package show which part of the id counts. Package1 + 180 still gives print frame
  // 19, so the low word decides there, while Package1 + 49 is not a default element action
  // although 49 is. Task type 9 gives 4 only with package 101. Adjust behaviour needs the pair: 1
  // of package 1000022 gives 3, 2 of package 1000077 gives 4, but 2 of package 1000022 returns the
  // passed 7. Where a mapper takes a fallback, a value such as 9 differs from the mapped result,
  // so the two can't be confused.
  const TMapCase cases[] = {
      {"currency display: empty text is 0 silently", [] { return GetCurrencyDisplayType(""); }, 0,
       nullptr, false},
      {"currency display 382", [] { return GetCurrencyDisplayType("382"); }, 0, nullptr, false},
      {"currency display 384", [] { return GetCurrencyDisplayType("384"); }, 2, nullptr, false},
      {"currency display 385 unknown", [] { return GetCurrencyDisplayType("385"); }, 0,
       "Nie określono SystemDomain -> GetCurrencyDisplayType 385", false},
      {"window component of package 1, low word 94",
       [] { return int(GetWindowComponentType(QString::number(Package1 + 94))); }, 1, nullptr,
       false},
      {"window component 413", [] { return int(GetWindowComponentType("413")); }, 13, nullptr,
       false},
      {"window component text cut at the dot", [] { return int(GetWindowComponentType("242.0")); },
       10, nullptr, false},
      {"column type 216", [] { return int(GetColumnType("216")); },
       int(TColumnType::ctAvailableWidth), nullptr, false},
      {"print component 315", [] { return int(GetPrintComponentType("315")); }, 16, nullptr, false},
      {"print component of package 1, low word 55",
       [] { return int(GetPrintComponentType(QString::number(Package1 + 55))); }, 1, nullptr,
       false},
      {"print component unknown", [] { return int(GetPrintComponentType("316")); }, 0,
       "Nie określono SystemDomain -> GetPrintComponentType 316", false},
      {"field condition 525", [] { return GetFieldConditionType("525"); }, 12, nullptr, false},
      {"range period 442", [] { return int(GetRangePeriodType("442")); },
       int(TFilterPeriodType::ptBetween), nullptr, false},
      {"time grain 136", [] { return int(GetTimeGrain("136")); }, int(TTimeGrain::tgQuarter),
       nullptr, false},
      {"time grain unknown: everyone is told", [] { return int(GetTimeGrain("99")); },
       int(TTimeGrain::tgDay), "Nie określono SystemDomain -> GetTimeGrain 99", true},
      {"task type 9 of package 0", [] { return GetTaskType("9"); }, 0,
       " Nie określono SystemDomain -> GetTaskType 9", true},
      {"task type 9 of package 101",
       [] { return GetTaskType(QString::number((qint64(101) << 32) + 9)); }, 4, nullptr, false},
      {"horizontal align 65", [] { return int(GetHorizontalAlign(65)); }, 4, nullptr, false},
      {"horizontal align unknown", [] { return int(GetHorizontalAlign(66)); }, 1,
       "Nie określono SystemDomain -> GetHorizontalAlign 66", false},
      {"chart time grain unknown", [] { return GetChartTimeGrain(1); }, 1,
       "Nie określono typu ziarna czasu: SystemDomain -> GetChartTimeGrain 1", false},
      {"component relation unknown", [] { return int(GetComponentRelationType(7)); }, 0,
       "Nie określono typu relacji między komponentami: SystemDomain -> GetComponentRelationType 7",
       false},
      {"button type 215", [] { return int(GetButtonType(215)); }, int(TButtonType::btData), nullptr,
       false},
      {"button type 82", [] { return int(GetButtonType(82)); }, int(TButtonType::btSerwis), nullptr,
       false},
      {"default element action 49", [] { return int(IsDefaultElementAction(49)); }, 1, nullptr,
       false},
      {"default element action 49 of package 1",
       [] { return int(IsDefaultElementAction(Package1 + 49)); }, 0, nullptr, false},
      {"yes-no group 519", [] { return int(GetYesNoGroup(519)); }, 1, nullptr, false},
      {"cache type 377", [] { return int(GetCacheType(377)); }, 2, nullptr, false},
      {"cache type unknown is the default rule", [] { return int(GetCacheType(5)); }, 0, nullptr,
       false},
      {"show-table mode 522", [] { return GetShowTableMode(522); }, 3, nullptr, false},
      {"report type 44", [] { return GetReportType(44); }, 2, nullptr, false},
      {"report type unknown: everyone is told with the id", [] { return GetReportType(45); }, 0,
       "Nie określono typu polecenia SystemTable -> GetReportType 45", true},
      {"export file type unknown", [] { return GetExportFileType(1); }, 0,
       "Nie określono typu polecenia SystemTable -> GetExportFileType 1", true},
      {"import file format 527", [] { return GetImportFileFormat(527); }, 3, nullptr, false},
      {"command type 408", [] { return GetCommandType(408); }, 4, nullptr, false},
      {"command type unknown: told without the id", [] { return GetCommandType(48); }, 0,
       "Nie określono typu polecenia SystemTable -> GetCommandType", true},
      {"script type 475", [] { return GetScriptType(475); }, 7, nullptr, false},
      {"script type unknown", [] { return GetScriptType(34); }, 0,
       "Nie określono typu skryptu SystemTable -> GetScriptType", true},
      {"how many files 429", [] { return int(GetHowManyFiles(429)); }, 2, nullptr, false},
      {"refresh type 371", [] { return int(GetRefreshType(371)); }, 3, nullptr, false},
      {"row count 125", [] { return ToRowCount("125"); }, 3, nullptr, false},
      {"row count 204 cut at the dot", [] { return ToRowCount("204.7"); }, 5, nullptr, false},
      {"row count of package 1 compares the whole id",
       [] { return ToRowCount(QString::number(Package1 + 124)); }, 1,
       "Nie ustalono DataBaseAbstract -> ToRowCount 4294967420", true},
      {"row count text that is no number", [] { return ToRowCount("x"); }, 1,
       "Nie ustalono DataBaseAbstract -> ToRowCount x", true},
      // Inline choices: the low word counts, an unlisted id keeps the value given.
      {"vertical align 68", [] { return int(GetVerticalAlign(68, TVerticalAlign::vaTop)); }, 2,
       nullptr, false},
      {"vertical align unlisted",
       [] { return int(GetVerticalAlign(69, TVerticalAlign::vaCenter)); }, 1, nullptr, false},
      {"print frame 180", [] { return GetPrintFrame(Package1 + 180, 0); }, 19, nullptr, false},
      {"print frame data 176", [] { return GetPrintFrameData(176, 9); }, 2, nullptr, false},
      {"grid style 160", [] { return GetPrintGridStyle(160, 9); }, 7, nullptr, false},
      {"background 148", [] { return GetPrintBackgroundType(148, 9); }, 4, nullptr, false},
      {"summary 211", [] { return GetSummaryType(211, 9); }, 3, nullptr, false},
      {"original copy 199", [] { return GetOriginalCopyMode(199, 9); }, 2, nullptr, false},
      {"marking kind 389", [] { return GetOriginalMarkingKind(389, 9); }, 4, nullptr, false},
      {"parameter access 141", [] { return GetParamAccess(141, 9); }, 2, nullptr, false},
      {"tree selection 202", [] { return GetTreeSelectionMode(202, 9); }, 2, nullptr, false},
      {"tree selection 203 unlisted", [] { return GetTreeSelectionMode(203, 9); }, 9, nullptr,
       false},
      {"search 450", [] { return int(GetSearchMode(450, TSearchMode::smContains)); }, 2, nullptr,
       false},
      {"date-time format 364", [] { return GetDateTimeFormat(364, 0); }, 4, nullptr, false},
      {"date-time format 365 unlisted", [] { return GetDateTimeFormat(365, 0); }, 0, nullptr,
       false},
      {"adjust behaviour 266", [] { return GetAdjustBehaviour(266, 0); }, 2, nullptr, false},
      {"adjust behaviour 1 of package 1000022",
       [] { return GetAdjustBehaviour((qint64(1000022) << 32) + 1, 0); }, 3, nullptr, false},
      {"adjust behaviour 2 of package 1000077",
       [] { return GetAdjustBehaviour((qint64(1000077) << 32) + 2, 0); }, 4, nullptr, false},
      {"adjust behaviour 2 of package 1000022 unlisted",
       [] { return GetAdjustBehaviour((qint64(1000022) << 32) + 2, 7); }, 7, nullptr, false},
      {"precision 407", [] { return GetPrecision(407); }, 5, nullptr, false},
      {"precision 457", [] { return GetPrecision(457); }, 6, nullptr, false},
      {"precision unlisted is 0", [] { return GetPrecision(408); }, 0, nullptr, false},
      {"enforcement 256", [] { return GetEnforcementMode(256); }, 2, nullptr, false},
      {"footer 329", [] { return GetFooterMode(329); }, 2, nullptr, false},
      {"footer unlisted is 0", [] { return GetFooterMode(330); }, 0, nullptr, false},
      {"landscape 220 of package 1", [] { return int(IsLandscapeOrientation(Package1 + 220)); }, 1,
       nullptr, false},
      {"negated 164", [] { return int(IsNegatedLogicalCondition(164)); }, 1, nullptr, false},
      // Whole-id choices.
      {"area decorator 227", [] { return GetAreaDecorator(227); }, 2, nullptr, false},
      {"area decorator 227 of package 1", [] { return GetAreaDecorator(Package1 + 227); }, 0,
       nullptr, false},
      {"area background 314", [] { return GetAreaBackgroundStyle(314); }, 1, nullptr, false},
      {"table domain 16 of package 1", [] { return int(IsTableDomainConstant(Package1 + 16)); }, 0,
       nullptr, false},
      {"stored language 390", [] { return int(IsStoredLanguage(390)); }, 1, nullptr, false},
  };
  // The user run comes first and the administrator run second. Check sets the right itself each
  // time, so no row depends on what the previous one left.
  for (const TMapCase& c : cases) {
    Check(c, false);
    Check(c, true);
  }
}

TEST_F(ConstMappersTest, ATextThatIsNoNumberRaisesAConversionError) {
  // Contrast with ToRowCount in the table above, which answers "x" with 1 and a message. Here the
  // text must raise the exception, although "242.0" is accepted and cut at the dot.
  EXPECT_THROW(GetWindowComponentType("abc"), EConvertError);
}

// The same text variable passes through all the calls, so every expectation also depends on the
// call before it. Keep the order when adding a value, or adjust the expected leftovers.
TEST_F(ConstMappersTest, ReverseMappersLeaveTheOutputForValuesOutsideTheirLists) {
  // A starting text that is not an id, so an output left alone can be told from one that was
  // cleared or written.
  QString text = QStringLiteral("as it was");
  // 0 is outside the list, so the starting text must survive, while 3 below is listed and replaces
  // it with 441.
  GetDateFilterWorkModeId(0, text);
  EXPECT_EQ(text, "as it was");
  GetDateFilterWorkModeId(3, text);
  EXPECT_EQ(text, "441");
  // The cast makes a value one above the 16 that id 315 maps to in the table. The text must still
  // be the 441 written by the previous mapper; an empty text or a default id would fail.
  GetPrintComponentTypeId(static_cast<TPrintComponentKind>(17), text);
  EXPECT_EQ(text, "441");
  // The reverse of the table row for print component 315, so both directions must agree on this
  // id.
  GetPrintComponentTypeId(TPrintComponentKind::pcScript, text);
  EXPECT_EQ(text, "315");
  // The neighbour of the forward row that maps 442 to ptBetween; here ptNext must give 443.
  GetRangePeriodTypeId(TFilterPeriodType::ptNext, text);
  EXPECT_EQ(text, "443");
  // Follows the forward row where 136 is tgQuarter: tgYear must give 137. Changing an id in one
  // direction means changing it in the other as well.
  GetTimeGrainId(TTimeGrain::tgYear, text);
  EXPECT_EQ(text, "137");
}

// 0 and 6 are valid and 7 and -1 are not, so both ends of the range are tested. A negative index
// must give NONE just like one that is too large.
TEST_F(ConstMappersTest, ScriptRunContextNames) {
  EXPECT_EQ(GetScriptRunContextName(0), "FREE");
  EXPECT_EQ(GetScriptRunContextName(2), "EDIT_ROW");
  EXPECT_EQ(GetScriptRunContextName(6), "PRINTTABLE_COLUMN");
  EXPECT_EQ(GetScriptRunContextName(7), "NONE");
  EXPECT_EQ(GetScriptRunContextName(-1), "NONE");
}

}  // namespace
