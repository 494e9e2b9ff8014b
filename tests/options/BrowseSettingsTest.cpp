// The text of one grid's entry of the browse settings and of the whole "browse" member, compared
// whole.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/ModelParts.h"
#include "filters/SystemFilter.h"
#include "forms/TitlePanels.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "support/ScriptedDialogs.h"

namespace {

// The caller owns the whole tree. Nodes reached through GetItem or FindChild are raw pointers into
// it, so the returned pointer has to outlive them; code that needs a node for longer clones it.
std::unique_ptr<TJsonValue> Parse(const QString& text) {
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(text, json.get());
  return json;
}

// Each row of the table fills one TGridSettingsState and compares the entry's text as a whole, so
// the order of the members counts as much as their values. An empty expected text means that the
// grid has no entry at all.
TEST(BrowseSettingsEntry, WrittenOnlyForAChangedGridWithItsMembersInOrder) {
  // The empty column_list_to_remove turns up in none of the expected texts, while the two filled
  // lists are carried over. There is no column_list here, so the one in the expected texts has to
  // come from the state's own columns.
  auto saved =
      Parse(QStringLiteral(R"({"column_list_width":[{"column_name":"name","column_width":120}],)"
                           R"("column_list_to_remove":[],"column_list_to_add":["nip"]})"));
  // An entry whose lists are empty holds nothing the user changed.
  auto untouched = Parse(QStringLiteral(R"({"column_list":["code","name"],)"
                                        R"("column_list_width":[],"column_list_to_add":[]})"));
  // The two _pvt_ names must not reach the entry: from these four columns the expected column_list
  // is ["code","name"], the rest in their given order.
  const QStringList columns{QStringLiteral("code"), QStringLiteral("_pvt_2026_01"),
                            QStringLiteral("name"), QStringLiteral("_pvt_2026_02")};
  const struct {
    const char* name;
    bool moved;
    // An empty name stands for an unsorted grid. Neither column_to_sort nor sort_direction_grow is
    // written then, even though ascending is true in those rows.
    const char* sortColumn;
    bool ascending;
    bool dismissed;
    // Borrowed from the two trees parsed above, which live until the end of the test; null stands
    // for a grid without a saved entry.
    TJsonValue* saved;
    const char* expected;
  } cases[] = {
      {"nothing changed", false, "", true, false, untouched.get(), ""},
      {"widths set by hand alone", false, "", true, false, saved.get(),
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","column_list":["code","name"],)"
       R"("column_list_width":[{"column_name":"name","column_width":120}],)"
       R"("column_list_to_add":["nip"]})"},
      {"a moved column", true, "", true, false, nullptr,
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","column_list":["code","name"]})"},
      {"sorted descending, saved lists kept", false, "name", false, false, saved.get(),
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","column_to_sort":"name",)"
       R"("sort_direction_grow":false,"column_list":["code","name"],)"
       R"("column_list_width":[{"column_name":"name","column_width":120}],)"
       R"("column_list_to_add":["nip"]})"},
      {"a dismissed bar", false, "", true, true, nullptr,
       R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci","hide_info_panel":"-1",)"
       R"("column_list":["code","name"]})"},
  };
  for (const auto& c : cases) {
    TGridSettingsState state;
    state.OptionId = 1001;
    state.Name = QStringLiteral("kontrahenci");
    state.ColumnsMoved = c.moved;
    state.SortColumn = QString::fromUtf8(c.sortColumn);
    state.Ascending = c.ascending;
    state.InfoBarDismissed = c.dismissed;
    state.Columns = columns;
    state.Saved = c.saved;
    EXPECT_EQ(GridSettingsEntryText(state), QString::fromUtf8(c.expected)) << c.name;
  }
}

// The name is the three characters a"b and the column x\y. Both must come out escaped as JSON
// wants, the column in column_to_sort and again in column_list. The expected text is a raw
// literal, so its backslashes are the very characters of the entry.
TEST(BrowseSettingsEntry, ANameWithQuotesIsEscaped) {
  TGridSettingsState state;
  state.OptionId = 5;
  state.Name = QStringLiteral("a\"b");
  // Of what this test sets, the sort is what makes the grid count as changed. Ascending is left
  // alone, and the expected sort_direction_grow of true shows its default.
  state.SortColumn = QStringLiteral("x\\y");
  state.Columns = {QStringLiteral("x\\y")};
  EXPECT_EQ(GridSettingsEntryText(state),
            QStringLiteral(R"({"id_sys_option":5,"id_sys_view":0,"name":"a\"b",)"
                           R"("column_to_sort":"x\\y","sort_direction_grow":true,)"
                           R"("column_list":["x\\y"]})"));
}

// A fresh manager has no grid data. The returned text is then empty, just as for an unchanged
// grid, so a caller can tell the two apart only by the message filled in through the reference.
TEST(BrowseSettingsEntry, AGridWithoutDataIsNamedAndWritesNothing) {
  TOptionManager manager;
  QString message;
  EXPECT_EQ(BuildGridSettingsEntry(&manager, message), QString());
  EXPECT_EQ(message, QStringLiteral("TBrowsePanelDst.SaveSetFromBrowse - wGrid.Data = nil."));
}

// A column filter editor holding what a test gives it.
class TStandInFilterEdit : public TColumnFilterEditAbs {
public:
  // Being active and holding a value are set apart on purpose of the cases below: the dictionary
  // filter is inactive but holds values and is still written, so the activity flag alone must not
  // decide what is saved.
  TStandInFilterEdit(TKind kind, bool active, bool holds)
      : FKind(kind), FActive(active), FHolds(holds) {}
  TKind Kind() override { return FKind; }
  void Init(TPObject*, TDataDefinition*, bool, const QString&, const QString&,
            const QString&) override {}
  bool IsActive() override { return FActive; }
  QString GetText() override { return QString(); }
  void Clear() override {}
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject*) override {}
  bool HasValue() override { return FHolds; }
  // From here on the getters answer the public fields, which a test sets after construction; one
  // left alone answers its default.
  QStringList GetValues() override { return Values; }
  bool GetEmptyValue() override { return EmptyValue; }
  bool GetYesValue() override { return Yes; }
  bool GetNoValue() override { return No; }
  double GetValueFrom() override { return From; }
  double GetValueTo() override { return To; }
  TDateFilterSettings GetDateSettings() override { return Date; }

  QStringList Values;
  bool EmptyValue = false, Yes = false, No = false;
  // An end of the range that is left at zero is still written: the amount filter with From 100.5
  // gives min_value "100.5" and max_value "0".
  double From = 0, To = 0;
  TDateFilterSettings Date;

private:
  TKind FKind;
  bool FActive, FHolds;
};

// A filter resolver over JSON texts; an empty text stands for none.
class TStandInResolver : public TFilterResolverAbs {
public:
  // The first, second and fourth texts are parsed only when they have a first character, so an
  // empty one leaves its pointer null and the matching getter answers null. The grain stays plain
  // text.
  TStandInResolver(const char* filters, const char* conditionRow, const char* grain,
                   const char* grouping)
      : FGrain(QString::fromUtf8(grain)) {
    // GetItem(0) takes the value of the object's first member, for instance the array under
    // "filters". The parsed tree is a temporary destroyed at the end of this statement, so a clone
    // has to be kept.
    if (*filters) FFilters = Parse(QString::fromUtf8(filters))->GetItem(0)->Clone();
    // The condition row is wanted as the whole object, so the parsed tree itself is moved in and
    // no clone is needed.
    if (*conditionRow) FRow = Parse(QString::fromUtf8(conditionRow));
    if (*grouping) FGrouping = Parse(QString::fromUtf8(grouping))->GetItem(0)->Clone();
  }
  // The three JSON getters lend nodes that the resolver goes on owning; they are good only while
  // the resolver lives.
  TJsonValue* GetFiltersJson() override { return FFilters.get(); }
  TJsonValue* GetGroupingJson() override { return FGrouping.get(); }
  TJsonValue* GetFilterConditionRow() override { return FRow.get(); }
  QString GetGrainTypeText() override { return FGrain; }

private:
  std::unique_ptr<TJsonValue> FFilters, FRow, FGrouping;
  QString FGrain;
};

// Fills the fields of all four filter types whatever the type asked for. The expected texts can
// thus show that the type picks the members: type 1 writes defined_type and none of the closed
// type, grain, durations or dates that are set here as well.
std::unique_ptr<TStandInFilterEdit> DateFilter(int type, bool active) {
  auto edit = PMake<TStandInFilterEdit>(TColumnFilterEditAbs::fkDate, active, true);
  edit->Date.FilterType = type;
  // The same flag goes to the editor and to its date settings, so both agree. An inactive date
  // filter is still written, with "active":"0", as the one of type 3 shows.
  edit->Date.Active = active;
  edit->Date.DefinedType = 7;
  edit->Date.ClosedType = 202612;
  edit->Date.TimeGrain = 3;
  edit->Date.PrevDuration = 2;
  edit->Date.NextDuration = 1;
  edit->Date.IsActual = true;
  edit->Date.FirstDate = JsonTextToDate(QStringLiteral("2026-01-01"));
  // One date has a time and the other has none, and the saved text keeps the difference:
  // "2026-01-01" against "2026-01-31 12:30:00".
  edit->Date.SecondDate = JsonTextToDate(QStringLiteral("2026-01-31 12:30:00"));
  return edit;
}

// Runs BrowseSettingsText over lists of grid states. The editors, resolvers and saved entry made
// first are shared by the cases as borrowed pointers, so they are declared ahead of the table and
// live to the end of the test.
TEST(BrowseSettings, TheBrowseMemberOfEveryKindOfGridState) {
  auto yes = PMake<TStandInFilterEdit>(TColumnFilterEditAbs::fkBoolean, true, true);
  // Only the yes side is set, yet both are written: yes_value "1" and no_value "0".
  yes->Yes = true;
  auto amount = PMake<TStandInFilterEdit>(TColumnFilterEditAbs::fkAmount, true, true);
  amount->From = 100.5;
  auto dictionary = PMake<TStandInFilterEdit>(TColumnFilterEditAbs::fkDictionary, false, true);
  // The ids are texts here but numbers in the entry. "x" cannot be turned into one and is dropped,
  // which leaves "values":[5,12].
  dictionary->Values = {QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("x")};
  dictionary->EmptyValue = true;
  // This editor holds no value and the plain one below is of a kind that is not saved, so in the
  // case that lists them beside the boolean filter, filter_column has one element.
  auto unused = PMake<TStandInFilterEdit>(TColumnFilterEditAbs::fkBoolean, false, false);
  auto plain = PMake<TStandInFilterEdit>(TColumnFilterEditAbs::fkPlain, true, true);
  auto defined = DateFilter(1, true), closed = DateFilter(2, true), relative = DateFilter(3, false),
       fixed = DateFilter(4, true);
  TStandInResolver filtersOnly(R"({"filters":[{"name":"id_city","definition":"[3]"}]})", "", "",
                               "");
  // A grain of 3 is given without a date column. The expected pivot has value_column_name alone,
  // so the grain is written only together with pivot_date_column_name.
  TStandInResolver pivot(R"({"filters":[{"name":"year","definition":"2026"}]})",
                         R"({"pivot_settings":true})", "3", "");
  // Here pivot_settings is the text "1" instead of true and must count the same. With a date
  // column present the grain of 3 is written as well.
  TStandInResolver pivotByDate(R"({"filters":[{"name":"year","definition":"2026"}]})",
                               R"({"pivot_settings":"1","pivot_date_column_name":"doc_date"})", "3",
                               R"({"order_of_grouping":{"id_city":"0"}})");
  // The condition row asks for a pivot, but the filters array is empty. That must not make the
  // grid count as changed, so no entry comes of it.
  TStandInResolver nothingFiltered(R"({"filters":[]})", R"({"pivot_settings":true})", "", "");
  auto panelSettings = Parse(QStringLiteral(
      R"({"grids":[{"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci",)"
      R"("column_list":["name","code"],"column_to_sort":"code",)"
      R"("filter_column":[{"column_name":"active","yes_value":"1","no_value":"0"}],)"
      R"("column_list_width":[{"column_name":"name","column_width":120}],)"
      R"("column_list_to_remove":[],"column_list_to_add":["nip"],"group_column_list":["city"]}]})"));
  // Points into panelSettings and is not owned. Each grid state below gets it as KeptFrom, so the
  // tree must stay alive through the whole loop.
  TJsonValue* keptEntry = panelSettings->FindChild(QStringLiteral("grids"))->GetItem(0);

  // One grid's state; what a case leaves out is the default of a grid nobody touched.
  struct Grid {
    bool moved = false;
    const char* sort = "";
    bool dismissed = false;
    // Column filters alone make an entry only while this is on. With the search off they are still
    // written when something else changed, as in the cases that move a column.
    bool searchMode = false;
    QList<TColumnFilterEntry> filters = {};
    TFilterResolverAbs* resolver = nullptr;
    bool keep = false;
    const char* error = "";
  };
  // The expected text is a bare member, name and value without braces around them, meant to stand
  // inside a larger object. The 77 is the first argument of BrowseSettingsText.
  const QString head = QStringLiteral(R"("browse":{"id_sys_browse":77,"grids":[)");
  const QString entry =
      QStringLiteral(R"({"id_sys_option":1001,"id_sys_view":0,"name":"kontrahenci",)");
  const QString columns = QStringLiteral(R"("column_list":["code","name"])");
  // The beginning of the message shown to the user when a grid's state has an error; a case adds
  // the error's own ending to it.
  const QString failed =
      QStringLiteral("Wystąpił błąd podczas zapisu ustawień: TBrowsePanelDst.SaveSetFromBrowse - ");
  // An empty expected text means that the "browse" member is left out altogether, not written with
  // an empty grids array. The messages are the dialogs that the case must bring up, in order.
  const struct {
    const char* name;
    QList<Grid> grids;
    QString expected;
    QStringList messages;
  } cases[] = {
      {"nothing changed", {Grid{}, Grid{}}, QString(), {}},
      {"column filters while the column search is off",
       {Grid{.filters = {{"active", yes.get()}}}},
       QString(),
       {}},
      {"a boolean filter without values",
       {Grid{.searchMode = true,
             .filters = {{"active", yes.get()}, {"city", unused.get()}, {"notes", plain.get()}}}},
       head + entry + columns +
           R"(,"filter_column":[{"column_name":"active","yes_value":"1","no_value":"0"}]}]})",
       {}},
      {"an amount filter with an open end",
       {Grid{.moved = true, .filters = {{"net_value", amount.get()}}}},
       head + entry + columns +
           R"(,"filter_column":[{"column_name":"net_value","min_value":"100.5","max_value":"0"}]}]})",
       {}},
      {"a dictionary with the empty value and an id that is no number",
       {Grid{.moved = true, .filters = {{"id_city", dictionary.get()}}}},
       head + entry + columns +
           R"(,"filter_column":[{"column_name":"id_city","values":[5,12],"empty_value":"1"}]}]})",
       {}},
      {"a date filter of each type",
       {Grid{.searchMode = true,
             .filters = {{"a", defined.get()},
                         {"b", closed.get()},
                         {"c", relative.get()},
                         {"d", fixed.get()}}}},
       head + entry + columns +
           R"(,"filter_column":[)"
           R"({"column_name":"a","definition":{"active":"1","filter_type":"1","defined_type":"7"}},)"
           R"({"column_name":"b","definition":{"active":"1","filter_type":"2","closed_type":"202612"}},)"
           R"({"column_name":"c","definition":{"active":"0","filter_type":"3","time_grain":"3","prev_duration":"2","next_duration":"1","is_actual":"1"}},)"
           R"({"column_name":"d","definition":{"active":"1","filter_type":"4","first_date":"2026-01-01","second_date":"2026-01-31 12:30:00"}}]}]})",
       {}},
      {"sorted descending, pivot columns left out, a dismissed bar",
       {Grid{.sort = "name", .dismissed = true}},
       head + entry +
           R"("hide_info_panel":"-1","column_to_sort":"name","sort_direction_grow":false,)" +
           columns + "}]}",
       {}},
      {"the resolver's filters",
       {Grid{.resolver = &filtersOnly}},
       head + entry + R"("filters":[{"name":"id_city","definition":"[3]"}],)" + columns + "}]}",
       {}},
      {"a pivot without grain",
       {Grid{.resolver = &pivot}},
       head + entry +
           R"("filters":[{"name":"year","definition":"2026"}],"pivot":{"value_column_name":"net_value"},)" +
           columns + "}]}",
       {}},
      {"a pivot by a date column with its grouping",
       {Grid{.resolver = &pivotByDate}},
       head + entry +
           R"("filters":[{"name":"year","definition":"2026"}],)"
           R"("pivot":{"value_column_name":"net_value","grain_type":"3","pivot_date_column_name":"doc_date"},)"
           R"("order_of_grouping":{"id_city":"0"},)" +
           columns + "}]}",
       {}},
      {"a resolver that filters nothing is no change",
       {Grid{.resolver = &nothingFiltered}},
       QString(),
       {}},
      {"keeping the columns copies the first saved entry",
       {Grid{.moved = true, .sort = "name", .filters = {{"active", yes.get()}}, .keep = true}},
       head + entry +
           R"("column_list":["name","code"],)"
           R"("filter_column":[{"column_name":"active","yes_value":"1","no_value":"0"}],)"
           R"("column_list_width":[{"column_name":"name","column_width":120}],)"
           R"("column_list_to_add":["nip"],"group_column_list":["city"]}]})",
       {}},
      {"a grid without data ends the entries, those before it are saved",
       {Grid{.moved = true}, Grid{.error = "wGrid.Data = nil."}, Grid{.moved = true}},
       head + entry + columns + "}]}",
       {failed + "wGrid.Data = nil."}},
      {"a grid without columns first: nothing to save",
       {Grid{.error = "wGrid.Data.ColumnList = nil."}, Grid{.moved = true}},
       QString(),
       {failed + "wGrid.Data.ColumnList = nil."}},
  };
  // Each case gets its own ScriptedDialogs, so neither answers nor seen messages carry over. The
  // expected messages are scripted before BrowseSettingsText is called, since it is that call
  // which shows them.
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    for (const QString& message : c.messages) dialogs.Expect(message, TModalResult::Ok);
    QList<TGridSettingsState> states;
    for (const Grid& grid : c.grids) {
      TGridSettingsState state;
      state.OptionId = 1001;
      state.Name = QStringLiteral("kontrahenci");
      state.Columns = {QStringLiteral("code"), QStringLiteral("_pvt_2026_01"),
                       QStringLiteral("name")};
      state.ColumnsMoved = grid.moved;
      state.SortColumn = QString::fromUtf8(grid.sort);
      // Set for every grid, sorted or not; the direction reaches the text only beside a sort
      // column.
      state.Ascending = false;
      state.InfoBarDismissed = grid.dismissed;
      state.SearchColumnMode = grid.searchMode;
      state.ColumnFilters = grid.filters;
      state.Resolver = grid.resolver;
      state.KeepColumns = grid.keep;
      // Given to every grid, but it counts only when KeepColumns is set. Then the columns,
      // filters, widths and groups come from the kept entry: the list is ["name","code"] although
      // the grid shows code, name. Neither the grid's sort by name nor the kept sort by code is
      // written.
      state.KeptFrom = keptEntry;
      // Tests the first character, so the default empty text leaves the state without an error. A
      // state with one stops the writing there: of three grids with the error in the second, the
      // first alone is saved, though the third has a moved column.
      if (*grid.error)
        state.Error =
            QStringLiteral("TBrowsePanelDst.SaveSetFromBrowse - ") + QString::fromUtf8(grid.error);
      states << state;
    }
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(BrowseSettingsText(77, 1001, states).toStdString(), c.expected.toStdString())
        << c.name;
    EXPECT_TRUE(dialogs.AllAnswered()) << c.name;
    // Together with the check above this pins the dialogs both ways: the scripted ones have come,
    // and the count allows no further one.
    EXPECT_EQ(dialogs.Seen().size(), c.messages.size()) << c.name;
  }
}

// The second argument is only the fallback: a grid with an entry of its own gets that one back, a
// grid without one gets the first of the settings, and without settings the answer is null. The
// pointers are compared, so the node itself must come back and not a copy.
TEST(BrowseSettings, KeptColumnsComeFromTheGridsOwnEntryBeforeTheFirstOne) {
  auto settings = Parse(QStringLiteral(
      R"({"grids":[{"name":"groups","column_list":["code"]},{"name":"goods","column_list":["ean"]}]})"));
  TJsonValue* grids = settings->FindChild(QStringLiteral("grids"));
  EXPECT_EQ(KeptColumnsSource(grids->GetItem(1), settings.get()), grids->GetItem(1));
  EXPECT_EQ(KeptColumnsSource(nullptr, settings.get()), grids->GetItem(0));
  EXPECT_EQ(KeptColumnsSource(nullptr, nullptr), nullptr);
}

// Goes the whole way from a real manager through ReadGridSettingsState to the entry's text, where
// the tests above fill the state by hand. The manager's ids and name are left at their defaults,
// which match the second saved entry (0, 0 and an empty name) and not the one called "other".
TEST(BrowseSettings, AManagersGridIsReadWithItsDismissedBarResolverAndKeptColumns) {
  auto settings = Parse(QStringLiteral(
      R"({"grids":[{"id_sys_option":0,"id_sys_view":0,"name":"other","column_list":["x"]},)"
      R"({"id_sys_option":0,"id_sys_view":0,"name":"","column_list":["code","name"],)"
      R"("column_list_to_add":["nip"]}]})"));
  auto data = std::make_unique<TGridData>();
  // The live grid has the column code alone. The expected list ["code","name"] can therefore only
  // come from the saved entry, which shows that the kept columns win over those of the grid.
  auto column = PMake<TGridColumnString>();
  column->Name = QStringLiteral("code");
  data->AddColumn(std::move(column));
  TOptionManager manager;
  manager.SetSettings(settings.get());
  QWidget parent;
  QWidget* component = manager.CreateComponent(&parent, 0, nullptr);
  ASSERT_NE(component, nullptr);
  manager.GetGridLink()->SetGridData(data.get());
  auto* bar = PNew<TInfoPanel>(nullptr);
  // The bar has to stand under the manager's component before the click, because the manager is
  // asked afterwards whether its bar was dismissed.
  bar->setParent(component);
  bar->DismissButton()->click();
  // The manager takes the resolver over. Its filters are written from the live resolver even with
  // the columns kept; the saved entry has none.
  manager.SetFilterResolver(
      PMake<TStandInResolver>(R"({"filters":[{"name":"year","definition":"2026"}]})", "", "", ""));
  manager.SetKeepColumns(true);

  const TGridSettingsState state = ReadGridSettingsState(&manager, settings.get());
  EXPECT_TRUE(manager.IsInfoBarDismissed());
  EXPECT_EQ(GridSettingsEntryText(state).toStdString(),
            R"({"id_sys_option":0,"id_sys_view":0,"name":"",)"
            R"("filters":[{"name":"year","definition":"2026"}],"hide_info_panel":"-1",)"
            R"("column_list":["code","name"],"column_list_to_add":["nip"]})");
  // The test owns the data and the link merely borrows it, so the link lets go before the locals
  // are destroyed.
  manager.GetGridLink()->SetGridData(nullptr);
}

// The view filter builds a manager's grid data from what the manager answers: its grid's saved
// entry, whether its browse layout hides inactive rows, whether it is a choice list and the
// layout row's describing fields. Outside a browse layout nothing is hidden or narrowed.
TEST(BrowseSettings, AManagerHandsItsViewFilterItsSettingsChoiceModeAndInactiveRows) {
  auto settings = Parse(QStringLiteral(
      R"({"grids":[{"id_sys_option":0,"id_sys_view":0,"name":"","column_list":["nip"]}]})"));
  // The last three members are the expected answers. An empty relationFields stands for a null
  // node, which is not the same as an empty list of fields.
  struct Case {
    const char* name;
    bool inBrowse;
    quint8 lookupMode;
    bool hideInactive;
    const char* rowMembers;
    bool hides, relationList;
    const char* relationFields;
  };
  // In the choice window's row the list of fields is empty: it is still a relation list, but no
  // fields are handed over. The last row sets a lookup mode and the hiding of inactive rows, yet
  // both answers stay false because the manager never gets that layout.
  for (const Case& c : {
           Case{"a browse", true, 0, false, "{}", false, false, ""},
           Case{"a browse hiding inactive rows", true, 0, true, "{}", true, false, ""},
           Case{"a drop-down of a layout row's fields", true, 1, false,
                R"({"field_relation_to_show":[{"field":"nip"}]})", false, true,
                R"([{"field":"nip"}])"},
           Case{"a choice window, the row's list empty", true, 2, false,
                R"({"field_relation_to_show":[]})", false, true, ""},
           Case{"outside a browse", false, 1, true, "{}", false, false, ""},
       }) {
    SCOPED_TRACE(c.name);
    TLayoutBrowse layout;
    layout.LookupMode = c.lookupMode;
    layout.HideInactiveRows = c.hideInactive;
    TComponentLayoutData row;
    TJsonParser::Parse(QString::fromUtf8(c.rowMembers), &row);
    TOptionManager manager;
    manager.SetSettings(settings.get());
    manager.SetLayoutRow(&row);
    if (c.inBrowse) manager.SetLayout(&layout);
    // The questions are put through the interface, the way the view filter sees a manager.
    IViewColumnsSource& source = manager;
    EXPECT_EQ(source.GetViewGridSettings(),
              settings->FindChild(QStringLiteral("grids"))->GetItem(0));
    EXPECT_EQ(source.HidesInactiveRows(), c.hides);
    EXPECT_EQ(source.ShowsRelationList(), c.relationList);
    TJsonValue* fields = source.GetRelationFieldsJson();
    EXPECT_EQ(fields ? fields->GetJson().toStdString() : std::string(), c.relationFields);
    manager.SetLayout(nullptr);
  }
}

// The text is empty both without a resolver and with pivot_settings false, even if that resolver
// has a grain. The pivot in between has a date column but an empty grain, so grain_type is left
// out.
TEST(BrowseSettings, TheWorkContextTakesThePivotOfTheManagersResolver) {
  TOptionManager manager;
  EXPECT_EQ(manager.PivotJson(), QString());
  manager.SetFilterResolver(PMake<TStandInResolver>(
      "", R"({"pivot_settings":true,"pivot_date_column_name":"doc_date"})", "", ""));
  EXPECT_EQ(
      manager.PivotJson(),
      QStringLiteral(R"({"value_column_name":"net_value","pivot_date_column_name":"doc_date"})"));
  manager.SetFilterResolver(PMake<TStandInResolver>("", R"({"pivot_settings":false})", "3", ""));
  EXPECT_EQ(manager.PivotJson(), QString());
}

// The answer is looked up from the model to its manager and on to the manager's resolver; a gap
// anywhere on that way, a null model included, means false. The resolver here has no filters, so
// the pivot flag alone is enough, unlike in a grid's saved entry.
TEST(BrowseSettings, AModelsRowsComePivotedWhenItsManagersResolverSaysSo) {
  TOptionModelFilters filters;
  TOptionManager manager;
  TDataBaseModelDst model(&manager);
  TDataBaseModelDst orphan(nullptr);
  EXPECT_FALSE(filters.HasPivotSettings(&model));
  manager.SetFilterResolver(PMake<TStandInResolver>("", R"({"pivot_settings":true})", "", ""));
  EXPECT_TRUE(filters.HasPivotSettings(&model));
  EXPECT_FALSE(filters.HasPivotSettings(&orphan));
  EXPECT_FALSE(filters.HasPivotSettings(nullptr));
}

// Tells what the factory handed over and answers a resolver, or a cancelled filter.
class TRecordingResolvers : public IFilterResolvers {
public:
  // Writes each call down as one line, the view id and the three nodes separated by spaces, with
  // nil for a null node. That way a test can compare all arguments at once.
  std::unique_ptr<TFilterResolverAbs> CreateForView(qint64 viewId, TJsonValue* filters,
                                                    TJsonValue* pivot, TJsonValue* grouping,
                                                    bool& cancelled) override {
    const auto text = [](TJsonValue* node) {
      return node ? node->GetJson() : QStringLiteral("nil");
    };
    Seen << QString::number(viewId) + u' ' + text(filters) + u' ' + text(pivot) + u' ' +
                text(grouping);
    // Set on each call, so the caller's flag holds this call's outcome whatever it held before. A
    // cancelled call answers null as well.
    cancelled = Cancel;
    if (Cancel) return nullptr;
    auto made = PMake<TStandInResolver>("", "", "", "");
    // The address is noted before ownership passes to the caller. It serves to check that the
    // manager holds this very resolver and must not be followed once the manager is gone.
    Made = made.get();
    return made;
  }
  QStringList Seen;
  bool Cancel = false;
  TFilterResolverAbs* Made = nullptr;
};

// Covers the three outcomes of CreateForBrowse: a manager with the resolver made for its view, no
// manager when the filter is cancelled, and a manager without a resolver when the row has no view.
TEST(BrowseSettings, TheFactoryHandsTheComponentsSavedMembersToItsViewsResolver) {
  TRecordingResolvers resolvers;
  IFilterResolvers* previous = InstallService<IFilterResolvers>(&resolvers);
  // All three entries share option 1001 and view 5, so the name has to tell them apart: "inni"
  // must be passed over. Two are called "kontrahenci", and the later one is taken, hence [2] and
  // not [1] in the recorded call.
  auto settings = Parse(QStringLiteral(
      R"({"grids":[{"id_sys_option":1001,"id_sys_view":5,"name":"kontrahenci","filters":[1]},)"
      R"({"id_sys_option":1001,"id_sys_view":5,"name":"inni","filters":[9]},)"
      R"({"id_sys_option":1001,"id_sys_view":5,"name":"kontrahenci","filters":[2],)"
      R"("pivot":{"value_column_name":"net_value"},"order_of_grouping":{"id_city":"0"}}]})"));
  TLayoutBrowse layout;
  layout.Settings = settings.get();
  TComponentLayoutData row;
  row.WindowComponent = TWindowComponentKind::wcOption;
  row.IdSysOption = 1001;
  row.IdSysView = 5;
  row.Name = QStringLiteral("kontrahenci");

  std::unique_ptr<TOptionManagerAbs> manager =
      TOptionManagerFactory::CreateForBrowse(nullptr, &row, &layout);
  ASSERT_TRUE(manager);
  EXPECT_EQ(
      resolvers.Seen,
      QStringList{QStringLiteral(R"(5 [2] {"value_column_name":"net_value"} {"id_city":"0"})")});
  EXPECT_EQ(manager->GetFilterResolver(), resolvers.Made);
  manager.reset();

  // Cancelling the filter cancels the whole component: the factory answers no manager instead of
  // one without filters.
  resolvers.Cancel = true;
  EXPECT_FALSE(TOptionManagerFactory::CreateForBrowse(nullptr, &row, &layout));
  // Without a view the service is not asked at all. Cancel is still set, so a call would have been
  // recorded and would have kept the manager from being made.
  row.IdSysView = 0;
  resolvers.Seen.clear();
  manager = TOptionManagerFactory::CreateForBrowse(nullptr, &row, &layout);
  EXPECT_TRUE(manager && !manager->GetFilterResolver());
  EXPECT_TRUE(resolvers.Seen.isEmpty());
  manager.reset();
  // The service installed at the start is a local of this test, so the previous one is put back
  // before it goes out of scope.
  InstallService<IFilterResolvers>(previous);
}

}  // namespace

// A window made to choose a row takes its panel as a shown child in the panel's choice mode; only
// the drop-down lists (modes 1 and 2) lose the window's border.
TEST(BrowseWindow, AChoiceWindowTakesItsPanelAndOnlyDropDownsAreBorderless) {
  // Mode 0 and mode 4 keep the border; mode 4 shows that the borderless look does not simply
  // follow from a mode other than zero.
  const struct {
    quint8 mode;
    bool borderless;
  } cases[] = {{0, false}, {1, true}, {2, true}, {4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    auto* panel = PNew<TBrowsePanelDst>(nullptr, c.mode != 1 && c.mode != 2);
    // The form becomes the panel's parent, and a Qt parent deletes its children. The panel is
    // therefore a raw pointer and only the form is held by a unique_ptr.
    std::unique_ptr<TBasicBrowseForm> form(PNew<TBasicBrowseForm>(nullptr, nullptr, c.mode, panel));
    EXPECT_EQ(form->GetBrowsePanel(), panel);
    EXPECT_EQ(panel->parentWidget(), form.get());
    // The form itself is never shown, so isVisible would be false for the panel too. isHidden
    // tells whether the panel on its own is set to be hidden.
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->PanelMode, c.mode);
    EXPECT_TRUE(form->Lookup);
    EXPECT_EQ(form->LookupMode, c.mode);
    EXPECT_EQ(form->windowFlags().testFlag(Qt::FramelessWindowHint), c.borderless);
  }
  // A plain window around a panel: the same child, no choosing.
  auto* panel = PNew<TBrowsePanelDst>(nullptr, true);
  std::unique_ptr<TBasicBrowseForm> plain(PNew<TBasicBrowseForm>(nullptr, panel));
  EXPECT_EQ(panel->parentWidget(), plain.get());
  EXPECT_FALSE(panel->isHidden());
  EXPECT_FALSE(plain->Lookup);
}

// A field's drop-down opens under it when it fits there, else on the side with more room, never
// taller than that side's room and never past the screen's right edge.
TEST(BrowseWindow, ADropDownOpensWhereItFitsAndStaysWholeOnTheScreen) {
  const QRect laptop(0, 0, 1366, 728);
  const QRect small(0, 0, 800, 480);
  // A screen that starts at x 1366, so a placement reckoned from zero instead of from the screen's
  // own edges would fail.
  const QRect right(1366, 0, 1920, 1040);
  const struct {
    const char* name;
    QRect screen, anchor;
    QSize list;
    QRect placed;
  } cases[] = {
      {"top: under the field", laptop, {100, 40, 200, 22}, {300, 260}, {100, 62, 300, 260}},
      {"bottom: above, whole", laptop, {100, 690, 200, 22}, {300, 260}, {100, 430, 300, 260}},
      {"bottom, three rows", laptop, {100, 690, 200, 22}, {300, 78}, {100, 612, 300, 78}},
      {"just fits under", laptop, {100, 390, 200, 22}, {300, 316}, {100, 412, 300, 316}},
      {"fits nowhere, more above", small, {100, 230, 200, 22}, {300, 260}, {100, 0, 300, 230}},
      {"fits nowhere, more below", small, {100, 200, 200, 22}, {300, 260}, {100, 222, 300, 258}},
      {"right edge", laptop, {1200, 40, 100, 22}, {300, 130}, {1066, 62, 300, 130}},
      {"second screen, bottom", right, {1370, 1000, 200, 22}, {300, 78}, {1370, 922, 300, 78}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = DropDownGeometry(c.anchor, c.list, c.screen);
    EXPECT_EQ(placed, c.placed);
    // A list may lie flush with an edge: the one moved left to 1366 - 300 = 1066 ends exactly at
    // the screen's right side and still counts as inside.
    EXPECT_TRUE(c.screen.contains(placed));
  }
}

// A modal choose window opens under its field, or above it when the room below is the smaller and
// the window fits above, even where it would fit below too. One that fits neither way is cut to
// the larger room instead of running off the screen, and it never passes the right edge.
TEST(BrowseWindow, AChooseWindowKeepsItsSideWhereItFitsAndStaysWholeOnTheScreen) {
  const QRect laptop(0, 0, 1366, 728);
  const QRect small(0, 0, 800, 480);
  const QRect tall(0, 0, 1920, 1040);
  const QRect right(1366, 0, 1920, 1040);
  // One size for all cases, so what changes the outcome is the field's place and the screen. Near
  // the right edge the window moves left to 1366 - 678 = 688.
  const QSize window(678, 380);
  const struct {
    const char* name;
    QRect screen, anchor;
    QRect placed;
  } cases[] = {
      {"top: under the field", laptop, {100, 40, 200, 22}, {100, 62, 678, 380}},
      {"more room below: under", laptop, {100, 300, 200, 22}, {100, 322, 678, 380}},
      {"less room below: above", laptop, {100, 500, 200, 22}, {100, 120, 678, 380}},
      {"fits both ways, less below: above", tall, {100, 520, 200, 22}, {100, 140, 678, 380}},
      {"fits neither, more below", small, {100, 150, 200, 22}, {100, 172, 678, 308}},
      {"fits neither, more above", small, {100, 300, 200, 22}, {100, 0, 678, 300}},
      {"as tall as the room above", laptop, {100, 380, 200, 22}, {100, 0, 678, 380}},
      {"right edge", laptop, {1000, 40, 200, 22}, {688, 62, 678, 380}},
      {"second screen, bottom", right, {1400, 900, 200, 22}, {1400, 520, 678, 380}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = ChooseWindowGeometry(c.anchor, window, c.screen);
    EXPECT_EQ(placed, c.placed);
    EXPECT_TRUE(c.screen.contains(placed));
  }
}
