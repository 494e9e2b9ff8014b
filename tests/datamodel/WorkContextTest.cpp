// The "work_context" a window's requests carry, and the key by which tables read for it are told
// apart.
#include <gtest/gtest.h>

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/WorkContext.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

namespace {

// An option window with what a test gives it.
class TTestWindow : public IContextWindow {
public:
  // The defaults are the "dokument" and 1001 that the expected JSON texts below repeat.
  explicit TTestWindow(const QString& name = QStringLiteral("dokument"), qint64 id = 1001)
      : Name(name), Id(id) {}
  QString OptionName() override { return Name; }
  qint64 OptionId() override { return Id; }
  bool HasDataModel() override { return Model; }
  QString ActRowJson() override { return ActRow; }
  quint8 ActionUseType() override { return UseType; }
  // Presence is derived from the text itself, here as in HasSelection and HasOpenEditBuffer: a
  // test switches the feature on by filling the string and off by leaving it empty.
  bool HasActionColumn() override { return !ColumnName.isEmpty(); }
  QString ActionColumnName() override { return ColumnName; }
  QString ActionColumnTitle() override { return ColumnTitle; }
  bool HasSelection() override { return !Selected.isEmpty(); }
  // The two texts differ, so the JSON shows which kind of selected rows the context asked for.
  QString SelectedRowsJson(bool detailData) override {
    return detailData ? Selected : SelectedValues;
  }
  bool ShowsDetailData() override { return Detail; }
  IContextWindow* ConditionWindow() override { return Conditions; }
  QString FilterConditionJson() override { return Filter; }
  QString FilterConditionText() override { return FilterText; }
  QString MasterListenerConditionJson() override { return Listener; }
  QString MasterListenerConditionText() override { return ListenerText; }
  QString MasterRelationConditionJson() override { return Relation; }
  QString MasterConditionText() override { return MasterText; }
  QString ColumnIdText() override { return ColumnId; }
  QString PivotJson() override { return Pivot; }
  QString FirstComponentJson() override { return FirstComponent; }
  QString SecondComponentJson() override { return SecondComponent; }
  IContextWindow* ParentWindow() override { return Parent; }
  bool HasOpenEditBuffer() override { return !EditedData.isEmpty(); }
  QString EditedDataJson() override { return EditedData; }
  // Fixed, as is the edited option's name; both turn up in the expected form_edit_data as "7" and
  // "pozycja".
  qint64 EditedRowId() override { return 7; }
  QString EditedOptionName() override { return QStringLiteral("pozycja"); }
  QList<IContextWindow*> LayoutWindows() override { return Layout; }
  QString ShowActionDataJson() override { return ShowAction; }

  QString Name;
  qint64 Id;
  bool Model = true;
  QString ActRow;
  quint8 UseType = 0;
  QString ColumnName, ColumnTitle;
  QString Selected, SelectedValues;
  bool Detail = true;
  IContextWindow* Conditions = nullptr;
  QString Filter, FilterText, Listener, ListenerText, Relation, MasterText, ColumnId;
  QString Pivot, FirstComponent, SecondComponent;
  IContextWindow* Parent = nullptr;
  QString EditedData;
  QList<IContextWindow*> Layout;
  QString ShowAction;
};

// Dereferences without a check, so a context from CreateFor must be known to be non-null;
// CreateFor gives null for a null window.
QString ContextJson(TWorkContext& context) { return context.GetContextJson()->GetJson(); }

TEST(WorkContext, DescribesTheWindowItsParentsAndItsLayoutOnce) {
  TTestWindow owner;
  TTestWindow parent(QStringLiteral("kontrahent"), 1002);
  TTestWindow other(QStringLiteral("towar"), 1003);
  owner.ActRow = QStringLiteral(R"({"id":5,"name":"a"})");
  // The use type is not written as it stands: 4 appears in the JSON as the text "498".
  owner.UseType = 4;
  owner.ColumnName = QStringLiteral("kwota");
  // The quotes inside the title check that text is escaped on its way into the JSON.
  owner.ColumnTitle = QStringLiteral("Kwota \"netto\"");
  // The window gives the rows as a bare comma-separated list; the context adds the square brackets
  // around them.
  owner.Selected = QStringLiteral(R"({"id":5},{"id":6})");
  owner.FirstComponent = QStringLiteral(R"({"nr":1})");
  owner.SecondComponent = QStringLiteral(R"({"nr":2})");
  owner.Parent = &parent;
  parent.Parent = &owner;  // a cycle: each window is written once
  // A parent without a data model is still written, with its name and id.
  parent.Model = false;
  // The owner is already written as act_option and the parent as parent_option, so only "towar" is
  // left for rest_option.
  owner.Layout = {&owner, &parent, &other};
  owner.ShowAction = QStringLiteral(R"({"x":1})");

  std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(&owner);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->GetContextJson()->GetKey(), "work_context");
  EXPECT_EQ(
      ContextJson(*context),
      QStringLiteral(
          R"({"act_option":{"option_name":"dokument","option_id":"1001","actrow":{"id":5,"name":"a"},)"
          R"("excute_action":{"use_type":"498","column_name":"kwota","column_title":"Kwota \"netto\""},)"
          R"("selectedrow":[{"id":5},{"id":6}],"component":{"nr":1},)"
          R"("parent_option":{"option_name":"kontrahent","option_id":"1002"}},)"
          R"("show_action_data":{"x":1},)"
          R"("rest_option":[{"option_name":"towar","option_id":"1003"}]})"));
  EXPECT_FALSE(context->HasConditions());
  EXPECT_EQ(context->GetConditionKey(), QString());

  // A window that shows no detail data sends its selected rows' values.
  owner.Detail = false;
  owner.SelectedValues = QStringLiteral(R"({"name":"a"})");
  owner.Layout.clear();
  owner.Parent = nullptr;
  // The temporary context lives until the end of the whole expression, long enough for its JSON to
  // be read.
  EXPECT_TRUE(ContextJson(*TWorkContext::CreateFor(&owner))
                  .contains(QStringLiteral(R"("selectedrow":[{"name":"a"}])")));

  EXPECT_EQ(TWorkContext::CreateFor(nullptr), nullptr);
}

TEST(WorkContext, AnOpenEditFormTravelsWithItsBufferAndTheLayoutsWindows) {
  TTestWindow owner;
  TTestWindow other(QStringLiteral("towar"), 1003);
  // A non-empty buffer alone makes the window report an open edit form, which adds form_edit_data
  // to the context.
  owner.EditedData = QStringLiteral(R"({"name":"b"})");
  owner.Layout = {&owner, &other};
  std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(&owner);
  // The edit form's list writes every window again; the context's own list skips the written.
  EXPECT_EQ(
      ContextJson(*context),
      QStringLiteral(
          R"({"act_option":{"option_name":"dokument","option_id":"1001"},)"
          R"("form_edit_data":{"edited_data":{"name":"b"},"id":"7","edited_option":"pozycja",)"
          R"("rest_option":[{"option_name":"dokument","option_id":"1001"},)"
          R"({"option_name":"towar","option_id":"1003"}]},)"
          R"("rest_option":[{"option_name":"towar","option_id":"1003"}]})"));
}

TEST(WorkContext, ConditionsMakeTheKeyOfTheRowsReadForTheWindow) {
  // The key is the filter's text followed by a "^" part for the master text or the column ids. It
  // is independent of the JSON: a filter without text sends a condition but has an empty key,
  // while "id_doc=5" as master text gives the key "^id_doc=5" and sends no condition. The relation
  // adds its JSON to the array but nothing to the key.
  struct {
    const char* name;
    const char* filter;
    const char* filterText;
    const char* listener;
    const char* relation;
    const char* masterText;
    const char* columnId;
    const char* items;  // the "condition" array, empty for none
    const char* key;
  } cases[] = {
      {"nothing", "", "", "", "", "", "", "", ""},
      {"filter", R"({"f":1})", "a=1", "", "", "", "", R"([{"f":1}])", "a=1"},
      {"filter without an external part", R"({"f":1})", "", "", "", "", "", R"([{"f":1}])", ""},
      {"master listener and relation", "", "", R"({"l":1})", R"({"r":1})", "", "",
       R"([{"l":1},{"r":1}])", "^b=2"},
      {"master text only", "", "", "", "", "id_doc=5", "", "", "^id_doc=5"},
      {"column id", "", "", "", "", "", "3,4",
       R"([{"kind":"and","type":"column","items":[{"kind":"and","items":[)"
       R"({"fieldname":"id","comparison":"in","value":"3,4"}]}]}])",
       "^col_id:3,4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestWindow owner;
    owner.Filter = QString::fromUtf8(c.filter);
    owner.FilterText = QString::fromUtf8(c.filterText);
    owner.Listener = QString::fromUtf8(c.listener);
    // Set in every case, although only one case gives a listener condition. The other keys must
    // not contain "b=2", so the text counts only together with its JSON.
    owner.ListenerText = QStringLiteral("b=2");
    owner.Relation = QString::fromUtf8(c.relation);
    owner.MasterText = QString::fromUtf8(c.masterText);
    owner.ColumnId = QString::fromUtf8(c.columnId);
    std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(&owner);
    const QString json = ContextJson(*context);
    // With no items expected, the word "condition" must be missing altogether; an empty array
    // would fail too.
    if (*c.items)
      EXPECT_TRUE(json.contains(QStringLiteral("\"condition\":") + QString::fromUtf8(c.items)))
          << json.toStdString();
    else
      EXPECT_FALSE(json.contains(QStringLiteral("condition"))) << json.toStdString();
    EXPECT_EQ(context->GetConditionKey(), QString::fromUtf8(c.key));
    // HasConditions follows the key and not the JSON: it is false for the filter without text,
    // even though that filter is sent.
    EXPECT_EQ(context->HasConditions(), *c.key != 0);
    // Tables read for the context are known by its condition key.
    EXPECT_EQ(WorkContextKey(context.get()), QString::fromUtf8(c.key));
  }

  // The window whose conditions stand for the owner's gives them and the key.
  TTestWindow owner;
  TTestWindow standing(QStringLiteral("inny"), 5);
  standing.Filter = QStringLiteral(R"({"f":2})");
  standing.FilterText = QStringLiteral("c=3");
  // The owner has no filter of its own, so both the key "c=3" and the condition can only come from
  // the standing window.
  owner.Conditions = &standing;
  std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(&owner);
  EXPECT_EQ(context->GetConditionKey(), "c=3");
  EXPECT_TRUE(ContextJson(*context).contains(QStringLiteral(R"("condition":[{"f":2}])")));
}

TEST(WorkContext, AnIdConditionReplacesTheActOptionsConditions) {
  TTestWindow owner;
  owner.Filter = QStringLiteral(R"({"f":1})");
  owner.FilterText = QStringLiteral("a=1");
  // Made with the constructor instead of CreateFor, so no JSON has been built yet. Adding an id
  // condition must then leave the JSON empty rather than start a partial one.
  TWorkContext notBuilt(&owner);
  notBuilt.AddIdCondition({}, 5);
  EXPECT_EQ(ContextJson(notBuilt), QString());

  std::unique_ptr<TWorkContext> one = TWorkContext::CreateFor(&owner);
  // The id condition takes the place of the filter in the JSON, so {"f":1} is gone from the
  // expected text. The key is extended instead: "a=1" becomes "a=1^col_id:5", which keeps these
  // rows apart from those read with the filter alone.
  one->AddIdCondition({}, 5);
  EXPECT_EQ(one->GetContextJson()->FindChild(QStringLiteral("act_option"))->GetJson().toStdString(),
            QStringLiteral(R"({"option_name":"dokument","option_id":"1001","condition":)"
                           R"([{"kind":"and","items":[{"kind":"and","items":[{"type":)"
                           R"("no_view_where_sql","fieldname":"id","comparison":"=",)"
                           R"("value":"5","value_type":"number"}]}]}]})")
                .toStdString());
  EXPECT_EQ(one->GetConditionKey(), "a=1^col_id:5");

  // Without the filter the key starts directly with the "^" part.
  owner.Filter.clear();
  std::unique_ptr<TWorkContext> list = TWorkContext::CreateFor(&owner);
  // With a list, the JSON compares by "in" and carries the whole array [3,4], while the key names
  // only the second argument, 3. With an empty list, as above, that second argument is the value
  // compared by "=".
  list->AddIdCondition({3, 4}, 3);
  EXPECT_TRUE(ContextJson(*list).contains(
      QStringLiteral(R"("fieldname":"id","comparison":"in","value":[3,4]})")));
  EXPECT_TRUE(list->HasConditions());
  EXPECT_EQ(list->GetConditionKey(), "^col_id:3");
}

TEST(WorkContext, APivotByGrainAsksForTheDataWithTheDefinition) {
  // A pivot definition alone is not enough: the second case names only a value column and gives
  // false. The third adds a grain type and a date column and gives true.
  struct {
    const char* pivot;
    bool grain;
  } cases[] = {
      {"", false},
      {R"({"value_column_name":"net_value"})", false},
      {R"({"value_column_name":"net_value","grain_type":"month","pivot_date_column_name":"d"})",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pivot);
    TTestWindow owner;
    owner.Pivot = QString::fromUtf8(c.pivot);
    // The temporary context is destroyed only after the call has returned, so the raw pointer
    // stays valid while it is used.
    EXPECT_EQ(WorkContextHasGainType(TWorkContext::CreateFor(&owner).get()), c.grain);
  }
  // A null context is allowed and counts as having no grain.
  EXPECT_FALSE(WorkContextHasGainType(nullptr));
}

}  // namespace
