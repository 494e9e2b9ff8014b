// The nested layout tables: the class chosen by complex domain, the rows' readings, the domain
// rule of conditions and parameter domains, visibility, default date ranges and parameter JSON.

#include <QtGui/QFont>
#include <functional>
#include <memory>
#include <typeinfo>

#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/JsonParser.h"
#include "foundation/Registries.h"

namespace {

// Each test sends JSON through one path: Read makes the table for a numeric domain, parses an
// array of rows into it, and the test then looks at the rows through their concrete classes. Most
// tests are tables of cases, where Member turns a pointer to a row's member into a function that
// shows it as text, so strings, flags, numbers and enums share one comparison. Tests that need
// domains, conditions, admin rights or text variables set those hooks before the call that uses
// them. Objects behind such hooks are locals of the test and must outlive the reads.
class LayoutTablesTest : public DataModelTest {};

// A layout table of the complex domain read from an array text.
std::unique_ptr<TTableData> Read(qint64 domain, const QString& items) {
  // The returned unique_ptr stays the owner throughout. The holder gets a bare pointer and is gone
  // when this function returns, so whatever a test inspects later must live in the table itself.
  std::unique_ptr<TTableData> table = CreateLayoutTable(domain);
  std::unique_ptr<TTableHolder> holder = PMake<TTableHolder>(table.get());
  // Callers pass just the array, and it is wrapped as the holder's "rows" member here. The result
  // of Parse is not looked at, so a typing mistake in a case shows up as a wrong row count or
  // value rather than as a parse error.
  TJsonParser::Parse(QStringLiteral("{\"rows\":") + items + u'}', holder.get());
  return table;
}

template <class TRow>
TRow* First(const std::unique_ptr<TTableData>& table) {
  // The cast gives null when the domain's row is of another class, so a test that dereferences the
  // result at once relies on the domain number matching TRow.
  return dynamic_cast<TRow*>(table->GetRow(0));
}

// For an exact match the plain overloads beat the template below, which is why a bool shows as
// "true" and not as 1.
QString Shown(const QString& value) { return value; }
QString Shown(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString Shown(double value) { return QString::number(value, 'g', 17); }
// Takes enums and every integer width. A float would also land here, because an exact template
// match beats promotion to double, and it would lose its fraction.
template <class T>
QString Shown(T value) {
  // The cast lets an enum print as its number and a quint8 as a number rather than a character.
  return QString::number(static_cast<qint64>(value));
}

// A member of the row class, shown as text ("no row" when row 0 is of another class).
using TShow = std::function<QString(TTableRowDstAbs*)>;
// TRow is deduced from the member pointer. For an inherited member, &TDerived::Field has the type
// of the base that declares it, so the "no row" check then tests for that base and not for the
// class written in the case.
template <class TRow, class T>
TShow Member(T TRow::*member) {
  // The member pointer is captured by value, since the returned function is stored in the case
  // table and called long after Member has returned.
  return [member](TTableRowDstAbs* row) {
    auto* typed = dynamic_cast<TRow*>(row);
    return typed ? Shown(typed->*member) : QStringLiteral("no row");
  };
}

}  // namespace

TEST_F(LayoutTablesTest, TheRegistryGivesEachComplexDomainItsTableAndRowClass) {
  // References, because type_info objects cannot be copied; they live until the program ends. The
  // last two ids, 11 and 101, expect the plain table and row classes, which pins down what a
  // domain without a layout class of its own receives.
  struct TCase {
    qint64 id;
    const std::type_info& table;
    const std::type_info& row;
  } cases[] = {
      {2, typeid(TTabSheetLayoutTable), typeid(TTabsheetLayoutData)},
      {3, typeid(TComponentLayoutTable), typeid(TComponentLayoutData)},
      {4, typeid(TColumnsLayoutTable), typeid(TColumnsLayoutData)},
      {5, typeid(TRelationTable), typeid(TRelationData)},
      {7, typeid(TEditFormControlTable), typeid(TEditFormControlData)},
      {8, typeid(TReportComponentTable), typeid(TReportComponentData)},
      {9, typeid(TPrintGridColumnTable), typeid(TPrintGridColumnData)},
      {10, typeid(TBrowseActionTable), typeid(TBrowseActionData)},
      {12, typeid(TGridColumnCompTable), typeid(TGridColumnCompData)},
      {13, typeid(TPrintTableColumnTable), typeid(TPrintTableColumnData)},
      {16, typeid(TOptionRowTable), typeid(TOptionRowData)},
      {17, typeid(TParamTable), typeid(TParamDataRow)},
      {18, typeid(TConditionTable), typeid(TConditionData)},
      {19, typeid(TDateTimeRangeTable), typeid(TDateTimeRangeData)},
      {20, typeid(TParamDomainTable), typeid(TParamDomainData)},
      {21, typeid(TLogicalConditionTable), typeid(TLogicalConditionData)},
      {24, typeid(TPrintCheckBoxTable), typeid(TPrintCheckBoxData)},
      {28, typeid(TSysDesktopItemTable), typeid(TSysDesktopItemData)},
      {29, typeid(TSysDesktopTable), typeid(TSysDesktopData)},
      {32, typeid(TChartSeriesTable), typeid(TChartSeriesData)},
      {33, typeid(TChartAxisTable), typeid(TChartAxisData)},
      {11, typeid(TTableData), typeid(TTableDomainRowDst)},
      {101, typeid(TTableData), typeid(TTableDomainRowDst)},
  };
  for (const TCase& c : cases) {
    // One empty object is enough to make a row, so its class can be checked without depending on
    // any key.
    std::unique_ptr<TTableData> table = Read(c.id, QStringLiteral("[{}]"));
    // typeid of the dereferenced pointer gives the dynamic class and compares it exactly. A
    // dynamic_cast would also accept a subclass.
    EXPECT_EQ(typeid(*table), c.table) << c.id;
    // This has to stop the test, because the next line dereferences row 0.
    ASSERT_EQ(table->GetRowCount(), 1) << c.id;
    EXPECT_EQ(typeid(*table->GetRow(0)), c.row) << c.id;
  }
}

TEST_F(LayoutTablesTest, EachKeySetsItsMemberByTheMembersKind) {
  // Some numbers are picked to expose narrowing to 32 bits. 8589934597 is 2 * 2^32 + 5 and must
  // survive whole in IdSysOption, while 4294967308 is 2^32 + 12 and must be refused, where a cut
  // value would pass as font size 12. The logical condition goes the other way: 4294967460 is 2^32
  // + 164 and still maps to a negated condition.
  struct TCase {
    qint64 domain;
    // The inside of one JSON object, in UTF-8. A key may be given twice: in
    // "width_x":3,"width_x":"1000001" the first sets 3 and the second is refused, so the result 3
    // tells keeping the old value apart from resetting it to 0.
    const char* members;
    TShow member;
    // Written the way Shown prints the member. Fractions are cut, not rounded (12.9 gives 12), a
    // comma works as the decimal sign, and 1.5 mm is 15000 units of a ten-thousandth. A date-time
    // is a day count with the time as its fraction: noon on 2024-01-02 is 45293.5.
    const char* expected;
  } cases[] = {
      // Texts, flags, integers and floats by the member's type.
      {2, R"("title":"Główna")", Member(&TTabsheetLayoutData::Title), "Główna"},
      {2, R"("optional":"true")", Member(&TTabsheetLayoutData::Optional), "true"},
      {2, R"("optional":"0")", Member(&TTabsheetLayoutData::Optional), "false"},
      {2, R"("min_width":"12.9")", Member(&TTabsheetLayoutData::MinWidth), "12"},
      {3, R"("id_sys_option":"8589934597")", Member(&TComponentLayoutData::IdSysOption),
       "8589934597"},
      {8, R"("pen_width":"0,25")", Member(&TReportComponentData::PenWidth), "0.25"},
      {8, R"("font_size":"abc")", Member(&TReportComponentData::FontSize), "0"},
      // Counts, spans and sizes beyond the bound are refused: the member keeps its value.
      {8, R"("frame_data_count":"12")", Member(&TReportComponentData::FrameDataCount), "12"},
      {8, R"("frame_data_count":"2000000000")", Member(&TReportComponentData::FrameDataCount), "0"},
      {8, R"("width_x":3,"width_x":"1000001")", Member(&TReportComponentData::WidthX), "3"},
      {8, R"("height_y":"-5000000000")", Member(&TReportComponentData::HeightY), "0"},
      {8, R"("font_size":"1000")", Member(&TReportComponentData::FontSize), "1000"},
      {8, R"("font_size":"4294967308")", Member(&TReportComponentData::FontSize), "0"},
      {3, R"("width_x":"99999999")", Member(&TComponentLayoutData::WidthX), "0"},
      {29, R"("row_count":"100000000")", Member(&TSysDesktopData::RowCount), "0"},
      {28, R"("col":"1001")", Member(&TSysDesktopItemData::Col), "0"},
      {29, R"("row_count":4)", Member(&TSysDesktopData::RowCount), "4"},
      {33, R"("timegrain_count":"1000")", Member(&TChartAxisData::TimegrainCount), "1000"},
      {33, R"("timegrain_count":5,"timegrain_count":"1001")",
       Member(&TChartAxisData::TimegrainCount), "5"},
      {33, R"("timegrain_count":"-9223372036854775808")", Member(&TChartAxisData::TimegrainCount),
       "0"},
      {28, R"("col":"3")", Member(&TSysDesktopItemData::Col), "3"},
      // Millimetres, whole numbers as floats and date-times.
      {24, R"("pos_x":"1,5")", Member(&TPrintCheckBoxData::PosX), "15000"},
      {8, R"("frame_data_width":"7.8")", Member(&TReportComponentData::FrameDataWidth), "7"},
      {19, R"("first_date":"2024-01-02 12:00:00")", Member(&TDateTimeRangeData::FirstDate),
       "45293.5"},
      // Constant ids mapped from the text or the integer.
      {3, R"("id_sys_const_list-window_component":"97")",
       Member(&TComponentLayoutData::WindowComponent), "4"},
      {9, R"("id_sys_const_list-column_type":"84")", Member(&TPrintGridColumnData::ColumnType),
       "3"},
      {19, R"("id_sys_const_fk-date_time_grain_type":"137")",
       Member(&TDateTimeRangeData::TimeGrain), "4"},
      {5, R"("id_sys_const_list-component_relation_type":346)",
       Member(&TRelationData::ComponentRelationType), "2"},
      {10, R"("id_sys_const_list-button_type":"79")", Member(&TBrowseActionData::ButtonType), "5"},
      {10, R"("id_sys_const_list-element_action":"49")",
       Member(&TBrowseActionData::DefaultElementAction), "true"},
      {21, R"("id_sys_const_list-logical_condition":"4294967460")",
       Member(&TLogicalConditionData::Negated), "true"},
      {33, R"("id_sys_const_list-chart_time_grain":"249")", Member(&TChartAxisData::ChartTimeGrain),
       "5"},
      // Inline choices keep the member for an id they do not list.
      {8, R"("id_sys_const_list-print_grid_style":"157")", Member(&TReportComponentData::GridStyle),
       "4"},
      {8, R"("id_sys_const_list-frame":"171","id_sys_const_list-frame":"170")",
       Member(&TReportComponentData::Frame), "1"},
      // Members that set more than their own.
      {3, R"("id_sys_const_list-row_count":"126")", Member(&TComponentLayoutData::RowCount), "2"},
      {3, R"("id_sys_const_list-row_count":"126")", Member(&TComponentLayoutData::RowCountGiven),
       "true"},
      {13, R"("id_sys_const_list-horizontal_align":"61")",
       Member(&TPrintTableColumnData::TableHorizontalAlign), "3"},
      {13, R"("id_sys_const_list-horizontal_align":"61")",
       Member(&TPrintTableColumnData::HorizontalAlign), "3"},
      {20, R"("id_sys_const_list-row_count":"204")", Member(&TParamDomainData::RowCount), "5"},
      // The parser lower-cases keys; then they compare exactly, and an unknown key sets nothing.
      {2, R"("Title":"x")", Member(&TTabsheetLayoutData::Title), "x"},
      {2, R"("tytul":"y","title ":"z")", Member(&TTabsheetLayoutData::Title), ""},
      {13, R"("min_width":"5")", Member(&TPrintTableColumnData::MinWidth), "5"},
      {18, R"("id_sys_const_list-domain_x":"16")", Member(&TConditionData::DomainId), "0"},
  };
  for (const TCase& c : cases) {
    // All cases share the same assertion lines, so the trace is what names the failing domain and
    // members.
    SCOPED_TRACE(std::to_string(c.domain) + " " + c.members);
    // A fresh table for each case, so that a value kept from an earlier case cannot hide a key
    // that sets nothing.
    std::unique_ptr<TTableData> table =
        Read(c.domain, QStringLiteral("[{") + QString::fromUtf8(c.members) + QStringLiteral("}]"));
    ASSERT_EQ(table->GetRowCount(), 1);
    // Both sides are decoded as UTF-8 because a title such as "Główna" is not ASCII.
    EXPECT_EQ(c.member(table->GetRow(0)), QString::fromUtf8(c.expected));
  }
}

// Places, sizes, lengths and percents of definitions beyond any page or screen are refused, also
// where a number no integer holds would overflow: the member keeps the value it had.
TEST_F(LayoutTablesTest, PlacesSizesAndLengthsBeyondTheirBoundAreRefused) {
  // The bounds are inclusive: 10000 is taken and 10000.5 is not. For places in millimetres the
  // bound also holds below zero, so -10000 is accepted and becomes -10000 * 10000 = -100000000
  // units. Pixel sizes differ in that -1 is already refused.
  struct TCase {
    qint64 domain;
    // The values show that the range must be checked before narrowing. 4294967416 is 2^32 + 120
    // and would pass as a height of 120 once cut, and -4294967296 would become 0, which is why
    // Stretch is given 3 first. For 1e300 the order matters even more, since converting a double
    // outside the integer's range is undefined in C++.
    const char* members;
    TShow member;
    const char* expected;
  } cases[] = {
      // Places of grid cells and form components: every row up to one would be made.
      {8, R"("y":"1000")", Member(&TReportComponentData::Y), "1000"},
      {8, R"("y":2,"y":"2000000000")", Member(&TReportComponentData::Y), "2"},
      {8, R"("x":"-2147483648")", Member(&TReportComponentData::X), "0"},
      {3, R"("y":"100000000")", Member(&TComponentLayoutData::Y), "0"},
      {3, R"("x":"1001")", Member(&TComponentLayoutData::X), "0"},
      {3, R"("stretch":"2147483647")", Member(&TComponentLayoutData::Stretch), "0"},
      {4, R"("stretch":3,"stretch":"-4294967296")", Member(&TColumnsLayoutData::Stretch), "3"},
      // Lengths in millimetres: ten metres at most, and a number beyond any integer is none.
      {8, R"("min_width":"10000")", Member(&TReportComponentData::MinWidth), "10000"},
      {8, R"("min_width":"10000.5")", Member(&TReportComponentData::MinWidth), "0"},
      {8, R"("max_height":"1e300")", Member(&TReportComponentData::MaxHeight), "0"},
      {8, R"("min_height":"12,5","min_height":"-1e300")", Member(&TReportComponentData::MinHeight),
       "12.5"},
      {8, R"("pen_width":"nan")", Member(&TReportComponentData::PenWidth), "0"},
      {8, R"("grid_outer_line_width":"inf")", Member(&TReportComponentData::GridOuterLineWidth),
       "0"},
      {8, R"("space_top":"1e308")", Member(&TReportComponentData::SpaceTop), "0"},
      {8, R"("frame_data_space_between":"99999")",
       Member(&TReportComponentData::FrameDataSpaceBetween), "0"},
      {8, R"("frame_data_width":"7.8","frame_data_width":"99999999.5")",
       Member(&TReportComponentData::FrameDataWidth), "7"},
      {8, R"("xmm":"1e300")", Member(&TReportComponentData::Xmm), "0"},
      {8, R"("ymm":"-10000")", Member(&TReportComponentData::Ymm), "-100000000"},
      {8, R"("leading":"0,5","leading":"20000")", Member(&TReportComponentData::Leading), "5000"},
      {24, R"("pos_y":"-1e19")", Member(&TPrintCheckBoxData::PosY), "0"},
      {9, R"("width":"1e300")", Member(&TPrintGridColumnData::Width), "0"},
      {9, R"("percent":"50","percent":"1e300")", Member(&TPrintGridColumnData::Percent), "50"},
      {13, R"("max_width":"5","max_width":"12345")", Member(&TPrintTableColumnData::MaxWidth), "5"},
      // Pixels of tab sheets, components and layout columns: from none to beyond any screen,
      // never negative; a number no integer holds is none.
      {2, R"("min_width":"10000")", Member(&TTabsheetLayoutData::MinWidth), "10000"},
      {2, R"("min_width":"2147483647")", Member(&TTabsheetLayoutData::MinWidth), "0"},
      {2, R"("min_height":300,"min_height":"10001")", Member(&TTabsheetLayoutData::MinHeight),
       "300"},
      {2, R"("min_height":"-1")", Member(&TTabsheetLayoutData::MinHeight), "0"},
      {3, R"("stable_height":"120")", Member(&TComponentLayoutData::StableHeight), "120"},
      {3, R"("stable_height":"4294967416")", Member(&TComponentLayoutData::StableHeight), "0"},
      {3, R"("stable_height":40,"stable_height":"-2147483648")",
       Member(&TComponentLayoutData::StableHeight), "40"},
      {3, R"("stable_height":"1e300")", Member(&TComponentLayoutData::StableHeight), "0"},
      {4, R"("stable_width":"250.7")", Member(&TColumnsLayoutData::StableWidth), "250"},
      {4, R"("stable_width":"99999999999999999999")", Member(&TColumnsLayoutData::StableWidth),
       "0"},
      {4, R"("stable_width":80,"stable_width":"-80")", Member(&TColumnsLayoutData::StableWidth),
       "80"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.domain) + " " + c.members);
    std::unique_ptr<TTableData> table =
        Read(c.domain, QStringLiteral("[{") + QString::fromUtf8(c.members) + QStringLiteral("}]"));
    // A refused value must leave the row itself in place; just the member goes without it.
    ASSERT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(c.member(table->GetRow(0)), QString::fromUtf8(c.expected));
  }
}

TEST_F(LayoutTablesTest, AnUnknownKeyIsKeptAsJsonOnly) {
  // The unknown key stands between two known ones, so the test also shows that reading goes on
  // after it.
  std::unique_ptr<TTableData> table =
      Read(4, QStringLiteral(R"([{"stretch":"2","szerokosc":"7","stable_width":"3"}])"));
  auto* row = First<TColumnsLayoutData>(table);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Stretch, 2);
  EXPECT_EQ(row->StableWidth, 3);
  // The row is a JSON value as well, so a key that matches no member can still be found among its
  // children, with its text unchanged.
  TJsonValue* kept = row->FindChild(QStringLiteral("szerokosc"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetString(), QStringLiteral("7"));
}

TEST_F(LayoutTablesTest, ConditionsAndParameterDomainsTakeTheirDomainWhicheverMemberComesFirst) {
  // The two domains are told apart by address in the checks below, so they must be separate
  // objects and must outlive the tables whose rows point at them.
  TTestDomain tableDomain(TTestDomain::vkPlain, dkTable);
  TTestDomain integer;
  // The lookup key is text although the JSON holds a bare 5. Any other key yields null, so a
  // lookup with the wrong id shows up as a missing domain.
  domains.table = [&](const QString& key) -> TDomainDstAbs* {
    return key == QLatin1String("5") ? &tableDomain : nullptr;
  };
  domains.field = [&](const QString& key) -> TDomainDstAbs* {
    return key == QLatin1String("8") ? &integer : nullptr;
  };
  // The table domain becomes Domain just when the listed domain is 16, in either order; with 8
  // listed, the field domain wins. A table domain other than 0 also writes 16 to IdSysAction, so
  // an action of 7 read before it is lost, while one read after it stays. A table domain of 0
  // leaves the 7 alone.
  struct TCase {
    const char* members;
    TDomainDstAbs* domain;
    qint64 action;
  } cases[] = {
      {R"("id_sys_table_domain":5,"id_sys_const_list-domain":16)", &tableDomain, 16},
      {R"("id_sys_const_list-domain":16,"id_sys_table_domain":5)", &tableDomain, 16},
      {R"("id_sys_action":7,"id_sys_table_domain":5)", nullptr, 16},
      {R"("id_sys_action":7,"id_sys_table_domain":0)", nullptr, 7},
      {R"("id_sys_table_domain":5,"id_sys_action":7)", nullptr, 7},
      {R"("id_sys_const_list-domain":8,"id_sys_table_domain":5)", &integer, 16},
  };
  for (const TCase& c : cases) {
    const QString items = QStringLiteral("[{") + QLatin1String(c.members) + QStringLiteral("}]");
    // The same members are read as a condition (18) and as a parameter domain (20), because both
    // row classes must follow one rule. A change to either needs the other changed too.
    std::unique_ptr<TTableData> conditions = Read(18, items);
    TConditionData* condition = First<TConditionData>(conditions);
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->Domain, c.domain) << c.members;
    EXPECT_EQ(condition->IdSysAction, c.action) << c.members;
    std::unique_ptr<TTableData> params = Read(20, items);
    TParamDomainData* param = First<TParamDomainData>(params);
    EXPECT_EQ(param->Domain, c.domain) << c.members;
    EXPECT_EQ(param->IdSysAction, c.action) << c.members;
  }
}

TEST_F(LayoutTablesTest, ReportComponentsMeasureInTenThousandthsOfAMillimetreAndApplyTheirFont) {
  // A quoted comma, a quoted point and a bare number must agree: 12.5 * 10000 = 125000.
  for (const char* xmm : {"\"12,5\"", "\"12.5\"", "12.5"}) {
    std::unique_ptr<TTableData> table =
        Read(8, QStringLiteral("[{\"xmm\":%1}]").arg(QLatin1String(xmm)));
    EXPECT_EQ(First<TReportComponentData>(table)->Xmm, 125000) << xmm;
  }
  std::unique_ptr<TTableData> table = Read(
      8,
      QStringLiteral(
          R"([{"font_name":"Arial","font_size":3,"bold":1,"id_sys_const_list-frame":179,)"
          R"("id_sys_const_list-vertical_align":67,"frame_data_width":"12","leading":"0.00005"},)"
          R"({"font_size":12,"italic":"true","id_sys_const_list-vertical_align":70}])"));
  auto* first = First<TReportComponentData>(table);
  EXPECT_EQ(first->Frame, 20);
  EXPECT_EQ(first->VerticalAlign, TVerticalAlign::vaCenter);
  EXPECT_EQ(first->FrameDataWidth, 12.0);
  EXPECT_EQ(first->Leading, 0);  // half of one unit rounds to the even neighbour
  // Starts with a family and size that neither row names, so whatever ApplyFont leaves alone can
  // be recognised.
  QFont font(QStringLiteral("Courier"), 9);
  first->ApplyFont(font);
  EXPECT_EQ(font.family(), QStringLiteral("Arial"));
  // The row's size of 3 is not applied and the font keeps its 9, whereas the second row's 12 is
  // taken. Very small sizes thus count as not given.
  EXPECT_EQ(font.pointSize(), 9);
  EXPECT_TRUE(font.bold());
  EXPECT_FALSE(font.italic());
  auto* second = dynamic_cast<TReportComponentData*>(table->GetRow(1));
  EXPECT_EQ(second->VerticalAlign, TVerticalAlign::vaTop);
  // The same font is passed on without a reset. The second row names no family, so Arial from the
  // first row must remain.
  second->ApplyFont(font);
  EXPECT_EQ(font.family(), QStringLiteral("Arial"));
  EXPECT_EQ(font.pointSize(), 12);
  EXPECT_TRUE(font.italic());
}

TEST_F(LayoutTablesTest, ExactChoicesOfComponentsCompareTheWholeId) {
  // 4294967522 is 2^32 + 226. Cut to 32 bits it would choose decorator 1, so the expected 0 proves
  // that the full 64-bit id is compared. An unlisted id such as 5 gives 0 too.
  struct TCase {
    const char* id;
    int decorator;
  } cases[] = {{"226", 1}, {"227", 2}, {"4294967522", 0}, {"5", 0}};
  for (const TCase& c : cases) {
    std::unique_ptr<TTableData> table = Read(
        3, QStringLiteral("[{\"id_sys_const_list-area_decorator\":%1}]").arg(QLatin1String(c.id)));
    EXPECT_EQ(First<TComponentLayoutData>(table)->AreaDecorator, c.decorator) << c.id;
  }
}

TEST_F(LayoutTablesTest, TabSheetsAndComponentsAreShownByTheirOptionalStateAndTheirCondition) {
  // Counting the calls separates a sheet hidden by its condition from one hidden before the
  // condition was asked.
  int evaluations = 0;
  conditions.forSource = [&](TJsonValue*, TPObject*) {
    ++evaluations;
    return true;
  };
  std::unique_ptr<TTableData> sheets = Read(
      2, QStringLiteral(R"([{"name":"rights","visible":{"a":1}},{"name":"extra","optional":1}])"));
  auto* rights = First<TTabsheetLayoutData>(sheets);
  auto* extra = dynamic_cast<TTabsheetLayoutData*>(sheets->GetRow(1));
  TPObject source;
  // Without admin rights this sheet is hidden and the condition is not evaluated, although it
  // would answer true. With them the condition is asked once and decides.
  EXPECT_FALSE(rights->IsVisible(&source, nullptr));
  EXPECT_EQ(evaluations, 0);
  SetAdmin(true);
  EXPECT_TRUE(rights->IsVisible(&source, nullptr));
  EXPECT_EQ(evaluations, 1);
  // An optional sheet stays hidden, even for an admin, until it is switched on. It has no
  // condition, so a null source is enough afterwards.
  EXPECT_FALSE(extra->IsVisible(&source, nullptr));
  extra->SwitchedOn = true;
  EXPECT_TRUE(extra->IsVisible(nullptr, nullptr));

  std::unique_ptr<TTableData> components =
      Read(3, QStringLiteral(R"([{"optional":1,"id_sys_field":100101}])"));
  auto* component = First<TComponentLayoutData>(components);
  // Just the exact state 2 shows an optional component. State 3 is hidden although it contains the
  // bit of 2, so the state must be compared as a value and not tested as flags.
  struct TCase {
    quint8 state;
    bool visible;
  } cases[] = {{0, false}, {2, true}, {1, false}, {3, false}};
  for (const TCase& c : cases) {
    component->OptionalState = c.state;
    EXPECT_EQ(component->IsVisible(nullptr, nullptr), c.visible) << int(c.state);
  }
  // Without a descriptor the field is unknown: the condition decides.
  EXPECT_TRUE(component->IsVisibleForRow(&source));
}

TEST_F(LayoutTablesTest, TheDefaultRangeFollowsRowZerosWorkMode) {
  // Period, grain and duration are the texts expected in row 0 after the call. The rows bring a
  // duration of 9, which no case expects back, so a value left untouched would be noticed. Mode
  // 184 must empty the duration rather than keep it.
  struct TCase {
    const char* rows;
    const char* period;
    const char* grain;
    const char* duration;
    const char* modeId;
  } cases[] = {
      {"[]", "130", "134", "2", ""},
      // A row without a work mode is in the first mode, as any unlisted id is.
      {R"([{"duration":9}])", "130", "134", "2", "183"},
      {R"([{"id_sys_const_list-date_work_mode":183,"duration":9}])", "130", "134", "2", "183"},
      {R"([{"id_sys_const_list-date_work_mode":184,"duration":9}])", "128", "135", "", "184"},
      {R"([{"id_sys_const_list-date_work_mode":441,"duration":9}])", "442", "133", "4", "441"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rows);
    std::unique_ptr<TTableData> made = Read(19, QString::fromUtf8(c.rows));
    auto* range = dynamic_cast<TDateTimeRangeTable*>(made.get());
    ASSERT_NE(range, nullptr);
    // Works on an empty table as well as on a filled one: the first makes its row, the others have
    // theirs rewritten, and the count is 1 either way.
    range->CreateDefaultRange();
    ASSERT_EQ(range->GetRowCount(), 1);
    TTableRowDstAbs* row = range->GetRow(0);
    EXPECT_EQ(row->GetValueByName(QStringLiteral("id_sys_const_fk-date_period_type"))->GetText(),
              QLatin1String(c.period));
    EXPECT_EQ(
        row->GetValueByName(QStringLiteral("id_sys_const_fk-date_time_grain_type"))->GetText(),
        QLatin1String(c.grain));
    EXPECT_EQ(row->GetValueByName(QStringLiteral("duration"))->GetText(),
              QLatin1String(c.duration));
    // The mode is looked for in the table's whole JSON text, where the id is a quoted string even
    // though it was read as a bare number. A row that came without a mode is written with 183, and
    // the row made for an empty table has the member with an empty text.
    EXPECT_TRUE(range->GetText().contains(
        QStringLiteral("\"id_sys_const_list-date_work_mode\":\"%1\"").arg(QLatin1String(c.modeId))))
        << range->GetText().toStdString();
    // The typed range must agree with the JSON texts checked above, as both describe the same row.
    EXPECT_EQ(range->GetRange(0)->PeriodType, GetRangePeriodType(QLatin1String(c.period)));
  }
}

TEST_F(LayoutTablesTest, ParameterValuesAreWrittenAsEscapedJsonMembers) {
  TTestTextVariables variables;
  // Replaces one marker and returns other texts as they are, so the second parameter shows plain
  // escaping without substitution.
  variables.forSource = [](const QString& text, TPObject*, TPObject*) {
    return text == QLatin1String("<?today?>") ? QStringLiteral("2024-05-01") : text;
  };
  StandIns installed;
  // Install takes the address of variables, so variables is declared before installed and is
  // destroyed after it.
  installed.Install<ITextVariables>(&variables);
  // The escapes inside the raw string belong to JSON: after parsing, the second name is a"b and
  // its value is c\d. Writing them must add the escapes again.
  std::unique_ptr<TTableData> table = Read(
      17,
      QStringLiteral(
          R"([{"name":"od","value":"<?today?>","caption":"Od"},{"name":"a\"b","value":"c\\d"}])"));
  auto* params = dynamic_cast<TParamTable*>(table.get());
  ASSERT_NE(params, nullptr);
  auto* first = dynamic_cast<TParamDataRow*>(params->GetRow(0));
  EXPECT_EQ(first->GetName(), QStringLiteral("od"));
  EXPECT_EQ(first->GetParamDefinition()->Title, QStringLiteral("Od"));
  EXPECT_EQ(first->GetParamDefinition()->ParamRow, first);
  // Starts with a member already present, so the writer has to put a comma before its own. It adds
  // to the text without closing an outer object.
  QString text = QStringLiteral("\"x\":1");
  BuildParamValuesJson(params, QStringLiteral("params"), nullptr, nullptr, text);
  EXPECT_EQ(text, QStringLiteral(R"("x":1,"params":{"od":"2024-05-01","a\"b":"c\\d"})"));
  std::unique_ptr<TTableData> empty = Read(17, QStringLiteral("[]"));
  // An empty table must add nothing at all, not even an empty "params" object or a comma.
  QString unchanged;
  BuildParamValuesJson(dynamic_cast<TParamTable*>(empty.get()), QStringLiteral("params"), nullptr,
                       nullptr, unchanged);
  EXPECT_TRUE(unchanged.isEmpty());
}

TEST_F(LayoutTablesTest, AParameterDomainRowMakesAValueOfAFieldOfItsOwn) {
  std::unique_ptr<TTableData> table = Read(
      20, QStringLiteral(
              R"([{"caption":"Kontrahent","default":"5","required":1,"id_sys_const_list-domain":3,)"
              R"("id_sys_action":12}])"));
  auto* row = First<TParamDomainData>(table);
  EXPECT_EQ(row->Domain, Domain(QStringLiteral("3")));
  // The result carries the value together with the field made for it. The value points at that
  // field, so the two must be kept together for as long as the value is used.
  TParamFieldValue made = row->CreateValue();
  ASSERT_NE(made.value, nullptr);
  ASSERT_NE(made.field, nullptr);
  EXPECT_EQ(made.value->GetField(), made.field.get());
  TDataDefinition* definition = made.field->GetFieldDefinition();
  // The value and its field share one definition object, so the row's settings checked below hold
  // for both.
  EXPECT_EQ(made.value->GetDefinition(), definition);
  EXPECT_EQ(definition->Title, QStringLiteral("Kontrahent"));
  EXPECT_EQ(definition->DefaultText, QStringLiteral("5"));
  EXPECT_TRUE(definition->Required);
  // The action from the row becomes the lookup action. It stays 12 because the row names no table
  // domain, which would have replaced it with 16.
  EXPECT_EQ(definition->LookupActionId, 12);
}
