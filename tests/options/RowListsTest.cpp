// Sub-tables inside a record: the grid columns a table field stands for, the table value's
// texts, JSON and assignments, the row list of row forms, and the managers and adapters that
// show them, freed in any order.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ModelPartsStandIns.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/JsonParser.h"
#include "options/Actions.h"
#include "options/ManagerAdapters.h"
#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "options/RowLists.h"
#include "options/TableComponentEdit.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"
#include "ui/Separator.h"

namespace {

// An option 5000 with the table field "res" over complex domain 7, whose sub-fields are a text,
// two summable amounts and a hidden text; and the fraction domain 26. Real domains.
class SubTableTest : public DataModelTest {
protected:
  // The base fixture comes first, then the registry gets the table domain classes and is
  // installed, and the database is made last. No option, field or domain is loaded here, so a test
  // calls Load before it asks for Field().
  void SetUp() override {
    DataModelTest::SetUp();
    RegisterTableDomainClasses(registries);
    standIns.Install<IDomainRegistries>(&registries);
    db = MakeDataBase();
  }

  // The dictionary with the table field's extra members and the complex domain's.
  void Load(const QString& fieldExtra, const QString& domainExtra = QString()) {
    // The extra members are spliced into the JSON as raw text after a comma, so they must be a
    // bare member list with no braces and no leading comma, such as "hide":1. Sub-fields carry the
    // negated id of their domain as owner: -7 puts a field in complex domain 7, while 5000 is a
    // plain option.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000,"name":"task"}})"),
        JsonObjectOf(
            {FieldRowJson(500001, 5000, QStringLiteral("res"), QStringLiteral("16"),
                          QStringLiteral(R"("id_sys_table_domain-fk":7)") +
                              (fieldExtra.isEmpty() ? QString() : u',' + fieldExtra)),
             FieldRowJson(701, -7, QStringLiteral("who"), QStringLiteral("1")),
             FieldRowJson(702, -7, QStringLiteral("hours"), QStringLiteral("12")),
             FieldRowJson(703, -7, QStringLiteral("cost"), QStringLiteral("12")),
             FieldRowJson(704, -7, QStringLiteral("note"), QStringLiteral("1"),
                          QStringLiteral(R"("hide":1)")),
             FieldRowJson(2601, -26, QStringLiteral("numerator"), QStringLiteral("8")),
             FieldRowJson(2602, -26, QStringLiteral("denominator"), QStringLiteral("8"))}));
    // A new domain table is made on each Load, so a loop that loads again with other members
    // starts without the domains of the round before.
    db->Domains = PMake<TSysComplexDomainDstTable>();
    TJsonParser::Parse(QStringLiteral(R"({"7":{"id":7,"name":"zasob")") +
                           (domainExtra.isEmpty() ? QString() : u',' + domainExtra) +
                           QStringLiteral(R"(},"26":{"id":26,"name":"fraction"}})"),
                       db->Domains.get());
    // This has to follow both loads: it looks up the domain object by id and has the fields whose
    // owner is that domain collected into it.
    for (qint64 id : {7, 26}) db->Fields->CollectDomainFields(db->GetComplexDomain(id));
  }
  // Looked up on each call instead of being kept, so that after another Load the answer comes from
  // the dictionary then in place.
  TFieldDstAbs* Field() { return db->GetSysOption(5000)->GetFieldList()->FindFieldByName("res"); }

  // Installed by address in SetUp, so it is a member and lives through the whole test body.
  TDomainRegistries registries;
  TTestDataBase* db = nullptr;
};

// A plain copy of what a test compares of a column. The defaulted operator== lets whole lists go
// into EXPECT_EQ, where order counts as well as content.
struct TColumnSeen {
  QString path;
  int kind;
  QString caption;
  bool operator==(const TColumnSeen&) const = default;
};

// The columns of the list, each group column followed by its sub-columns.
QList<TColumnSeen> Seen(TGridColumnList& list) {
  // Flattens the list one level deep: a group "res" over who and hours gives the three entries
  // res, res.who, res.hours. Columns nested below a sub-column would not be listed.
  QList<TColumnSeen> seen;
  for (int i = 0; i < list.GetCount(); ++i) {
    IGridColumn* column = list.GetColumn(i);
    seen.append({column->Name, column->ColumnType, column->Caption});
    if (TGridColumnList* subs = column->GetSubColumns())
      for (int j = 0; j < subs->GetCount(); ++j)
        seen.append({subs->GetColumn(j)->Name, subs->GetColumn(j)->ColumnType,
                     subs->GetColumn(j)->Caption});
  }
  return seen;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. A failure then reads like: res.who kind 6 "who", instead of a dump of bytes.
void PrintTo(const TColumnSeen& c, std::ostream* os) {
  *os << c.path.toStdString() << " kind " << c.kind << " \"" << c.caption.toStdString() << '"';
}

// Every case reloads the dictionary with its own members and asks the field for its columns under
// the path "res". The kinds seen are 3 for a sum, 4 for a group column with kind 6 below it, 9 for
// a column per visible sub-field, 1 for a sub-field's own column and 0 for the table as a whole.
TEST_F(SubTableTest, ShowModeRowCountGroupListAndNotSummaryDecideTheColumns) {
  struct Case {
    const char* name;
    const char* fieldExtra;
    const char* domainExtra;
    bool admin;
    QList<TColumnSeen> expected;
  };
  // The text "who" never gets a sum and the hidden "note" appears in no result, not even for the
  // administrator, who sees the table as one column. In the group list case "nothing" is dropped
  // while who and hours on either side of it stay, in the order of the list.
  const Case cases[] = {
      {"kind 1 sums every summable sub-field",
       "",
       "",
       false,
       {{"_sum_res.hours", 3, ""}, {"_sum_res.cost", 3, ""}}},
      {"not_summary gives no sums",
       R"("id_sys_const_list-row_count":125)",
       R"("not_summary":1)",
       false,
       {}},
      {"a group list skips names the domain lacks",
       R"("group_to_table":"who;nothing;hours")",
       "",
       false,
       {{"_sum_res.hours", 3, ""},
        {"_sum_res.cost", 3, ""},
        {"res", 4, "res"},
        {"res.who", 6, "who"},
        {"res.hours", 6, "hours"}}},
      {"show mode 1: one column per visible sub-field",
       R"("id_sys_const_list-show_table":520)",
       "",
       false,
       {{"res.who", 9, "who"}, {"res.hours", 9, "hours"}, {"res.cost", 9, "cost"}}},
      {"show mode 2 without group list: sums only",
       R"("id_sys_const_list-show_table":521)",
       "",
       false,
       {{"_sum_res.hours", 3, ""}, {"_sum_res.cost", 3, ""}}},
      {"detail kind: the sub-fields' own columns",
       R"("id_sys_const_list-row_count":204)",
       "",
       false,
       {{"res.who", 1, ""}, {"res.hours", 1, ""}, {"res.cost", 1, ""}}},
      {"kind 2 is for administrators",
       R"("id_sys_const_list-row_count":126)",
       "",
       true,
       {{"res", 0, ""}}},
      {"kind 2 shows nothing to others", R"("id_sys_const_list-row_count":126)", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in every round, because the right would otherwise carry over: the last two cases load
    // the same dictionary and differ in this flag alone, one column against none.
    SetAdmin(c.admin);
    Load(QString::fromUtf8(c.fieldExtra), QString::fromUtf8(c.domainExtra));
    TGridColumnList list(true);
    // No layout column is passed, so the group list can come from the field's own group_to_table.
    Field()->AddGridColumn(&list, QString(), QStringLiteral("res"), nullptr, 0);
    EXPECT_EQ(Seen(list), c.expected);
  }
}

TEST_F(SubTableTest, TheLayoutColumnsGroupListDecidesAndTheGroupColumnComesOnce) {
  // The field names "cost" and the layout column below names "who". The result holds res.who and
  // no res.cost, so the layout's list replaces the field's instead of being merged with it.
  Load(QStringLiteral(R"("id_sys_const_list-show_table":521,"group_to_table":"cost")"));
  TGridColumnCompData layoutColumn;
  layoutColumn.GroupToTable = QStringLiteral("who");
  TGridColumnList list(true);
  Field()->AddGridColumn(&list, QString(), QStringLiteral("res"), &layoutColumn, 0);
  // The same field again: the group column of that path is refused with its sub-columns.
  Field()->AddGridColumn(&list, QString(), QStringLiteral("res"), &layoutColumn, 0);
  // Four entries after two identical calls: the sums are not doubled either, so adding a field
  // again leaves the list as it was.
  const QList<TColumnSeen> expected = {{"_sum_res.hours", 3, ""},
                                       {"_sum_res.cost", 3, ""},
                                       {"res", 4, "res"},
                                       {"res.who", 6, "who"}};
  EXPECT_EQ(Seen(list), expected);
}

// Columns can also be asked for by path. A path starting with "_sum_" gives a sum column, and
// "res.who" first makes the group column "res", captioned from the field, and puts who below it.
// That sub-column has kind 2 and no caption, unlike the kind 6 ones a group list makes.
TEST_F(SubTableTest, ColumnPathsIntoTheTableFieldMakeSumsAndGroupedSubColumns) {
  Load(QString());
  TRelatedRowList* fields = db->GetSysOption(5000)->GetFieldList();
  TGridColumnList list(true);
  AddGridColumnByPath(&list, nullptr, QStringLiteral("_sum_res.hours"),
                      QStringLiteral("_sum_res.hours"), QString(), fields);
  AddGridColumnByPath(&list, nullptr, QStringLiteral("res.who"), QStringLiteral("res.who"),
                      QString(), fields);
  const QList<TColumnSeen> expected = {
      {"_sum_res.hours", 3, ""}, {"res", 4, "res"}, {"res.who", 2, ""}};
  EXPECT_EQ(Seen(list), expected);
  // The grid data sums the sub-table's amounts by the column's owner and sub-field names.
  IGridColumn* sum = list.GetColumn(0);
  // The path "_sum_res.hours" is taken apart: the prefix is dropped, "res" becomes the owner and
  // "hours" the sub-field.
  EXPECT_EQ(sum->ParentFieldName, QStringLiteral("res"));
  EXPECT_EQ(sum->FieldName, QStringLiteral("hours"));
}

TEST_F(SubTableTest, AMissingComplexDomainIsToldAndAddsNoColumn) {
  Load(QString());
  // Swapping in an empty domain table after Load leaves the field pointing at id 7 with nothing to
  // find there.
  db->Domains = PMake<TSysComplexDomainDstTable>();
  ScriptedDialogs dialogs;
  // The answer must be scripted before the call that raises the message. The text is matched in
  // full, with the id of the domain the field refers to.
  dialogs.Expect(QStringLiteral("Brak domeny złożonej o id 7. Prawdopodobnie nie przydzielono do "
                                "pakietu."),
                 TModalResult::Ok);
  TGridColumnList list(true);
  Field()->AddGridColumn(&list, QString(), QStringLiteral("res"), nullptr, 0);
  EXPECT_EQ(list.GetCount(), 0);
  // Without this check the test would also pass if the column were left out silently.
  EXPECT_TRUE(dialogs.AllAnswered());
}

// A stand-in manager of a table value: counts the assignments it draws.
class TCountingView : public TPObject, public ITableValueView {
public:
  // Counters, not flags, so that a test can tell one drawing for a whole assignment from one
  // drawing per row.
  void BeginAssign() override { ++begun; }
  void EndAssign() override { ++ended; }
  bool ShowsGrid() override { return true; }
  quint8 GetLayoutRowCountKind() override { return layoutKind; }
  void ApplyRowToFirstEdit(TTableRowDstAbs*, const QString&) override {}
  int begun = 0, ended = 0;
  // With 0 the definition's row-count kind decides; another value takes its place, as the
  // starting-row test shows.
  quint8 layoutKind = 0;
};

// An array of rows as the server sends them (the parser reads objects: it is the member "a").
std::unique_ptr<TJsonValue> Rows(const QString& rows) {
  // The result owns the whole parsed tree, so a caller must keep it for as long as it uses the
  // array found under "a". For example [{"who":"f"}] is parsed as {"a":[{"who":"f"}]}.
  auto holder = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral("{\"a\":") + rows + u'}', holder.get());
  return holder;
}

// A table value of the complex domain holding the rows.
std::unique_ptr<TTableData> Value(TTestDataBase* db, qint64 domainId, const QString& rows) {
  auto value = PMake<TTableData>();
  // The domain is set before the first row goes in, so rows are added to a value that already
  // knows whose sub-fields they hold.
  value->SetSysOption(db->GetComplexDomain(domainId));
  std::unique_ptr<TJsonValue> holder = Rows(rows);
  TJsonValue* array = holder->FindChild(QStringLiteral("a"));
  // For "[]" the loop does not run and the value has no rows; a starting row is not made here but
  // in AfterAssign. The JSON is freed on return, so the rows cannot rely on it later.
  for (int i = 0; array && i < array->Count(); ++i) value->AddRowFromJson(array->GetItem(i));
  return value;
}

// The domain names "who" as the field to show, so one row displays as its who, "Jan", and two rows
// as "(...)". A fraction reads "3/4", but 1 over 1 is shortened to "1". The id 4 in the second
// case is read and left out of the written JSON.
TEST_F(SubTableTest, TheValueDisplaysItsRowsAsTheirKindAsksAndWritesThemWithoutIds) {
  Load(QString(), QStringLiteral(R"("field_relation_to_show":["who"])"));
  struct Case {
    qint64 domain;
    const char* rows;
    const char* display;
    const char* json;
  } cases[] = {
      {7, "[]", "", ""},
      {7, R"([{"id":4,"who":"Jan"}])", "Jan", R"([{"who":"Jan"}])"},
      {7, R"([{"who":"Jan"},{"who":"Ewa"}])", "(...)", R"([{"who":"Jan"},{"who":"Ewa"}])"},
      {26, R"([{"numerator":3,"denominator":4}])", "3/4", R"([{"numerator":3,"denominator":4}])"},
      {26, R"([{"numerator":1,"denominator":1}])", "1", R"([{"numerator":1,"denominator":1}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    std::unique_ptr<TTableData> value = Value(db, c.domain, QString::fromUtf8(c.rows));
    EXPECT_EQ(value->GetDisplayText(), QString::fromUtf8(c.display));
    EXPECT_EQ(value->GetJson(), QString::fromUtf8(c.json));
    // A value without rows writes an empty text and not "[]", so the expected JSON tells whether
    // the value is empty.
    EXPECT_EQ(value->IsEmpty(), QString::fromUtf8(c.json).isEmpty());
  }
}

// The target starts with fewer rows than the source, so the assignment has both old rows to get
// rid of and a longer list to take over. None of x, y and z may remain.
TEST_F(SubTableTest, AssigningFiveRowsOverThreeLeavesTheFiveDrawnOnce) {
  Load(QString());
  std::unique_ptr<TTableData> source = Value(
      db, 7, QStringLiteral(R"([{"who":"a"},{"who":"b"},{"who":"c"},{"who":"d"},{"who":"e"}])"));
  std::unique_ptr<TTableData> value =
      Value(db, 7, QStringLiteral(R"([{"who":"x"},{"who":"y"},{"who":"z"}])"));
  auto view = PMake<TCountingView>();
  // The value takes over the view on SetManager, so this plain pointer is what the counters are
  // read through. It is good for as long as the value keeps that manager.
  TCountingView* counting = view.get();
  value->SetManager(std::move(view));
  value->AssignValue(source.get(), nullptr);
  ASSERT_EQ(value->GetRowCount(), 5);
  QStringList who;
  for (int i = 0; i < value->GetRowCount(); ++i)
    who << value->GetRow(i)->FindValue(QStringLiteral("who"))->GetText();
  EXPECT_EQ(who.join(u','), QStringLiteral("a,b,c,d,e"));
  // Five rows arrive within one BeginAssign and EndAssign pair, so a grid is redrawn once and not
  // five times.
  EXPECT_EQ(counting->begun, 1);
  EXPECT_EQ(counting->ended, 1);
  // A source that is no table: the items of its array.
  std::unique_ptr<TJsonValue> array = Rows(QStringLiteral(R"([{"who":"f"}])"));
  value->AssignValue(array->FindChild(QStringLiteral("a")), nullptr);
  // This time the count shrinks from five to one, which shows that the rows are replaced and not
  // appended.
  EXPECT_EQ(value->GetRowCount(), 1);
  EXPECT_EQ(counting->ended, 2);
}

TEST_F(SubTableTest, KindsTwoToFiveStartWithOneEmptyRowTheComponentsKindFirst) {
  Load(QString());
  // With the layout kind at 0 the definition decides: 1 gives no row, 3 and 5 give one. Otherwise
  // the layout kind wins in both directions: 1 with layout 3 gives a row, and 3 with layout 1
  // gives none.
  struct Case {
    quint8 definitionKind, layoutKind;
    int rows;
  } cases[] = {{1, 0, 0}, {3, 0, 1}, {5, 0, 1}, {0, 0, 0}, {1, 3, 1}, {3, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.definitionKind) << "/" << int(c.layoutKind));
    // Declared before the value, which is given its address, so it is destroyed after the value.
    TDataDefinition definition;
    definition.RowCountKind = c.definitionKind;
    std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral("[]"));
    value->SetDefinition(&definition);
    auto view = PMake<TCountingView>();
    view->layoutKind = c.layoutKind;
    value->SetManager(std::move(view));
    // The starting row is made in this call, so the definition and the manager must both be set
    // before it. The value was built from "[]", so any row counted below comes from here.
    value->AfterAssign();
    EXPECT_EQ(value->GetRowCount(), c.rows);
  }
}

// A row form whose save is scripted: the list records the order of the saves.
class TScriptedRowEdit : public TOneRowEdit {
public:
  // The log is borrowed, so it must outlive any call of Save.
  TScriptedRowEdit(QStringList* log, QString name, bool succeeds)
      : FLog(log), FName(std::move(name)), FSucceeds(succeeds) {}
  // The name is written before the result is returned, so a failing save shows up in the log too.
  // That is how the test tells "tried and failed" from "never tried".
  bool Save() override {
    *FLog << FName;
    return FSucceeds;
  }

private:
  QStringList* FLog;
  QString FName;
  bool FSucceeds;
};

TEST(RowList, ThreeFormsStackWithTwoSeparatorsAndSavingStopsAtTheFirstFailure) {
  QWidget window;
  auto* list = new TRowListDst(nullptr);
  // The window becomes the parent and deletes the list, so the test has no delete for it.
  list->setParent(&window);
  QStringList log;
  list->AddRowEdit(PMake<TScriptedRowEdit>(&log, QStringLiteral("first"), true), nullptr, nullptr);
  list->AddRowEdit(PMake<TScriptedRowEdit>(&log, QStringLiteral("second"), false), nullptr,
                   nullptr);
  list->AddRowEdit(PMake<TScriptedRowEdit>(&log, QStringLiteral("third"), true), nullptr, nullptr);
  ASSERT_EQ(list->GetRowEditCount(), 3);
  int layouts = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(list->GetRowEdit(i)->IsNewRow()) << "no row: a new row's form";
    layouts += list->GetRowEdit(i)->GetLayoutHeight();
  }
  // The list is 15 higher than its three forms together; that is the room taken by the two
  // separators between them.
  EXPECT_EQ(list->GetContentHeight(), layouts + 15);
  EXPECT_EQ(list->GetSeparatorCount(), 2);
  EXPECT_FALSE(list->SaveAll());
  // The third form would succeed but is missing from the log: SaveAll gives up at the second, and
  // what the first has saved is not called back.
  EXPECT_EQ(log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  // The list's option component answers for it: no current row, anything may be deleted.
  IOptionComponent* component = list->GetOptionComponent();
  EXPECT_EQ(component->GetControl(), list);
  EXPECT_EQ(component->GetCurrentRow(), nullptr);
  component->SetActive(true);
  EXPECT_TRUE(component->IsActive());
}

// A table value shown by its own manager as the record's window shows it.
class SubTableManagerTest : public SubTableTest {
protected:
  void SetUp() override {
    SubTableTest::SetUp();
    standIns.Install<IValueManagers>(&managers);
    standIns.Install<ITableGridData>(&gridData);
    standIns.Install<IModelParts>(&modelParts);
    standIns.Install<IModelFilterFactory>(&filters);
  }
  // The loaded field's record holding the rows, laid out field by field in an edit form.
  struct TRecordForm {
    TDataDefinitionList definitions;
    TDataEditManager buffer;
    // Points at the value inside the buffer and is not owned here. It stays null when the record
    // has no table value named "res", so callers check it first.
    TTableData* table = nullptr;
    std::unique_ptr<TTableData> loaded;
    std::unique_ptr<TStandardFormEdit> owner;
    TLayoutEdit layout;
    // Runs while all members still exist. The components are released from the buffer first. Then
    // the form's pointers are cleared, because members die in reverse order: the layout goes
    // before the form that points at it, and the buffer after it.
    ~TRecordForm() {
      buffer.ReleaseComponents();
      if (owner) {
        owner->EditBuffer = nullptr;
        owner->Layout = nullptr;
      }
    }
  };
  std::unique_ptr<TRecordForm> LayOutRecord(const QString& rows, bool readOnly) {
    auto form = std::make_unique<TRecordForm>();
    // The record gets a copy of the definition, not the object that belongs to the dictionary.
    form->definitions.AddDefinition(Field()->GetFieldDefinition()->CopyTo(nullptr));
    form->buffer.Definitions = &form->definitions;
    // Must be set before the layout is built, since the components are expected to take their
    // read-only state from the buffer.
    form->buffer.ReadOnly = readOnly;
    form->buffer.InitValues(false, true);
    form->table = dynamic_cast<TTableData*>(form->buffer.GetValueByName(QStringLiteral("res")));
    // Returns with the form still unmade; that is why the destructor tests owner before using it.
    if (!form->table) return form;
    form->loaded = Value(db, 7, rows);
    // The rows are built in a separate value and then assigned, so they reach the record's table
    // the way a real assignment does, starting row included.
    form->table->AssignValue(form->loaded.get(), form->table->GetDefinition());
    form->owner = PMake<TStandardFormEdit>();
    form->owner->EditBuffer = &form->buffer;
    form->owner->Layout = &form->layout;
    form->layout.SetDataEditManager(&form->buffer);
    form->layout.HostPanel = form->owner->GetClientPanel();
    form->layout.SetWindow(form->owner.get());
    form->layout.SetAvailableSize(800, 600);
    // Comes last: the buffer, the host panel, the window and the available size must be in place
    // before components are made and laid out.
    form->layout.Build();
    return form;
  }
  TOptionValueManagers managers;
  TSystemFilterGridData gridData;
  TFilterModelParts modelParts;
  THoldingFilters filters;
  QWidget window;
};

TEST_F(SubTableManagerTest, ADetailKindShowsOneRowFormWhoseSavesInsertThenUpdate) {
  Load(QStringLiteral(R"("id_sys_const_list-row_count":204)"));
  TDataDefinition* definition = Field()->GetFieldDefinition();
  // AfterAssign is not called here, so the value really has no row when the component is made. The
  // list still offers one form, and that form is for a new row.
  std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral("[]"));
  value->SetDefinition(definition);
  // The value keeps the manager it is given, so the test neither deletes it nor uses it after the
  // value is gone.
  auto* manager = dynamic_cast<TTableDomainOptionManager*>(managers.GetManager(value.get()));
  ASSERT_NE(manager, nullptr);
  manager->OpenModel();
  manager->CreateComponent(&window, 0, nullptr);
  TRowListDst* list = manager->GetRowList();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(manager->ShowsGrid());
  EXPECT_FALSE(value->IsShownInGrid());
  EXPECT_EQ(manager->GetOptionComponent(), list->GetOptionComponent());
  ASSERT_EQ(list->GetRowEditCount(), 1);
  TOneRowEdit* edit = list->GetRowEdit(0);
  EXPECT_TRUE(edit->IsNewRow());
  EXPECT_EQ(list->height(), list->GetContentHeight());

  // Typing reaches the value at once: the first change inserts the row, the next updates it.
  edit->GetBuffer()->GetValueByName(QStringLiteral("who"))->SetText(QStringLiteral("Jan"));
  EXPECT_FALSE(edit->IsNewRow());
  ASSERT_EQ(value->GetRowCount(), 1);
  // After the insert the form holds the very row of the value. This is what makes the next change
  // an update instead of a second insert.
  EXPECT_EQ(edit->GetRow(), value->GetRow(0));
  edit->GetBuffer()->GetValueByName(QStringLiteral("who"))->SetText(QStringLiteral("Ewa"));
  EXPECT_EQ(value->GetRowCount(), 1);
  EXPECT_EQ(value->GetJson(), QStringLiteral(R"([{"who":"Ewa"}])"));
  // The typing has already stored the row, so an explicit save succeeds and adds nothing.
  EXPECT_TRUE(manager->SaveRows());
  EXPECT_EQ(value->GetRowCount(), 1);
}

// Kind 4 puts the form under the sub-table's title between two separators; kind 5 shows the form
// alone. Neither has an action panel, and no form is cut by what stands above or below it.
TEST_F(SubTableManagerTest, ADetailKindsRowPanelHasATitleAndSeparatorsUnlessKindFive) {
  const struct {
    const char* rowCount;
    bool framed;
  } cases[] = {{R"("id_sys_const_list-row_count":127)", true},
               {R"("id_sys_const_list-row_count":204)", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rowCount);
    Load(QString::fromUtf8(c.rowCount));
    std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral(R"([{"who":"Jan"}])"));
    value->SetDefinition(Field()->GetFieldDefinition());
    auto* manager = dynamic_cast<TTableDomainOptionManager*>(managers.GetManager(value.get()));
    ASSERT_NE(manager, nullptr);
    auto* panel = dynamic_cast<TOptionRowPanel*>(manager->CreateComponent(&window, 0, nullptr));
    ASSERT_NE(panel, nullptr);
    TRowListDst* list = manager->GetRowList();
    // The manager and the panel must hand out the same list, because callers reach it both ways.
    ASSERT_EQ(list, panel->RowList());
    EXPECT_EQ(panel->GetActionPanel(), nullptr);
    EXPECT_EQ(panel->TitleControl() != nullptr, c.framed);
    EXPECT_EQ(panel->BottomSeparator() != nullptr, c.framed);
    EXPECT_EQ(panel->GetTitle(), c.framed ? manager->GetCaption() : QString());
    // The framed panel is 16 higher than its list, which starts at 14, so 2 remain below it.
    // Unframed, the panel is exactly as high as the list and the list starts at 0.
    const int frame = c.framed ? 14 + 2 : 0;
    EXPECT_EQ(panel->height(), list->GetContentHeight() + frame);
    EXPECT_EQ(list->height(), list->GetContentHeight());
    EXPECT_EQ(list->y(), c.framed ? 14 : 0);
    // The window is shared by both rounds, so the panel is taken down before the next one is put
    // into it and before the value goes.
    manager->FreeComponent();
  }
}

// The permission script of an action reads the row through a read-only buffer: a sub-table's
// row by its table domain, under the domain's id; an action without a manager makes none.
TEST_F(SubTableManagerTest, AnActionsRowBufferOfASubTableRowIsReadOnlyUnderTheDomainsId) {
  Load(QString());
  std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral(R"([{"who":"Jan","hours":3}])"));
  value->SetDefinition(Field()->GetFieldDefinition());
  auto* manager = dynamic_cast<TTableDomainOptionManager*>(managers.GetManager(value.get()));
  ASSERT_NE(manager, nullptr);
  manager->OpenModel();
  ASSERT_EQ(value->GetRowCount(), 1);
  TTableRowDstAbs* row = value->GetRow(0);

  TActionPerformAbs without;
  EXPECT_EQ(without.MakeRowBuffer(row), nullptr);

  TActionPerformAbs action;
  action.SetOptionManager(manager);
  // The caller owns the buffer. It is built from the row passed in and marked as neither new nor
  // editable, so a script can read the values but is not given a record to change.
  std::unique_ptr<TDataEditManager> buffer = action.MakeRowBuffer(row);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(buffer->ReadOnly);
  EXPECT_FALSE(buffer->NewRow);
  EXPECT_EQ(buffer->OwnershipMode, 2);
  EXPECT_EQ(buffer->OptionId, manager->GetOptionId());
  // The two checks tie three ids together: the buffer, the manager and the definition agree on the
  // table domain's id, not on option 5000, which holds the field.
  EXPECT_EQ(buffer->OptionId, value->GetDefinition()->TableDomainId);
  TDataDstAbs* who = buffer->GetValueByName(QStringLiteral("who"));
  ASSERT_NE(who, nullptr);
  EXPECT_EQ(who->GetText(), QStringLiteral("Jan"));
}

TEST_F(SubTableManagerTest, ADetailKindsStartingRowIsTheOneItsFormUpdates) {
  Load(QStringLiteral(R"("id_sys_const_list-row_count":204)"));
  TDataDefinition* definition = Field()->GetFieldDefinition();
  std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral("[]"));
  value->SetDefinition(definition);
  // Unlike the test that starts from no row, this one makes the starting row before the component
  // exists. The form must bind to that row and not count as new, or typing would leave an empty
  // row beside the typed one.
  value->AfterAssign();
  ASSERT_EQ(value->GetRowCount(), 1);
  auto* manager = dynamic_cast<TTableDomainOptionManager*>(managers.GetManager(value.get()));
  ASSERT_NE(manager, nullptr);
  manager->CreateComponent(&window, 0, nullptr);
  TOneRowEdit* edit = manager->GetRowList()->GetRowEdit(0);
  EXPECT_FALSE(edit->IsNewRow());
  EXPECT_EQ(edit->GetRow(), value->GetRow(0));
  edit->GetBuffer()->GetValueByName(QStringLiteral("who"))->SetText(QStringLiteral("Jan"));
  EXPECT_EQ(value->GetRowCount(), 1);
  EXPECT_EQ(value->GetJson(), QStringLiteral(R"([{"who":"Jan"}])"));
}

// A sub-table laid out field by field (row-count kinds 4 and 5) that the form does not place:
// each sub-field becomes a field of the record's window, typed into the sub-table's first row
// (made when the record has none), and no grid or row form stands for the table.
TEST_F(SubTableManagerTest, AnUnplacedDetailKindShowsItsSubFieldsBoundToTheFirstRow) {
  static bool registered = false;
  if (!registered) {
    RegisterFieldComponents();
    registered = true;
  }
  TEditComponentFactory factory;
  // The factory has to be installed before the record is laid out, since the components are made
  // during Build.
  standIns.Install<IEditComponents>(&factory);
  // The cases cover a record without rows, one with two rows of which the first alone changes, an
  // administrator who also sees the hidden "note", and a read-only record. The last has no
  // expected text, which skips the typing.
  const struct {
    const char* rowCount;
    const char* rows;
    bool admin, readOnly;
    QStringList shown;
    const char* written;
  } cases[] = {
      {R"("id_sys_const_list-row_count":127)",
       "[]",
       false,
       false,
       {QStringLiteral("who"), QStringLiteral("hours"), QStringLiteral("cost")},
       R"([{"who":"Anna"}])"},
      {R"("id_sys_const_list-row_count":204)",
       R"([{"who":"Jan"},{"who":"Ewa"}])",
       false,
       false,
       {QStringLiteral("who"), QStringLiteral("hours"), QStringLiteral("cost")},
       R"([{"who":"Anna"},{"who":"Ewa"}])"},
      {R"("id_sys_const_list-row_count":204)",
       "[]",
       true,
       false,
       {QStringLiteral("who"), QStringLiteral("hours"), QStringLiteral("cost"),
        QStringLiteral("note")},
       R"([{"who":"Anna"}])"},
      {R"("id_sys_const_list-row_count":127)",
       R"([{"who":"Jan"}])",
       false,
       true,
       {QStringLiteral("who"), QStringLiteral("hours"), QStringLiteral("cost")},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowCount << " " << c.rows << " admin " << c.admin);
    Load(QString::fromUtf8(c.rowCount));
    SetAdmin(c.admin);
    std::unique_ptr<TRecordForm> form = LayOutRecord(QString::fromUtf8(c.rows), c.readOnly);
    TTableData* table = form->table;
    ASSERT_NE(table, nullptr);
    TDataEditManager& buffer = form->buffer;
    TLayoutEdit& layout = form->layout;

    EXPECT_EQ(layout.EditComponents.FindByFieldName(QStringLiteral("res")), nullptr);
    for (TEditComponentAbs* component : layout.EditComponents.Items())
      EXPECT_EQ(dynamic_cast<TOptionComponentEdit*>(component), nullptr);
    // Holds for the "[]" cases too: the components need a row to be bound to, so one is made when
    // the record brings none.
    ASSERT_GE(table->GetRowCount(), 1);
    TTableRowDstAbs* first = table->GetRow(0);
    QStringList shown;
    for (TEditComponentAbs* component : layout.EditComponents.Items()) {
      TDataDefinition* definition = component->GetValue()->GetDefinition();
      shown << definition->Name;
      // Compares addresses, not texts: the component must hold the row's own value, since a copy
      // would show the same text but lose what is typed.
      EXPECT_EQ(component->GetValue(), first->FindValue(definition->Name))
          << definition->Name.toStdString();
      EXPECT_EQ(component->ReadOnly(), c.readOnly) << definition->Name.toStdString();
    }
    EXPECT_EQ(shown, c.shown);
    if (c.written) {
      TEditComponentAbs* who = layout.EditComponents.FindByFieldName(QStringLiteral("who"));
      ASSERT_NE(who, nullptr);
      who->SetControlText(QStringLiteral("Anna"));
      // Setting the text fills the control; the commit carries it into the value, so the table is
      // checked after both.
      who->CommitControlText();
      EXPECT_EQ(table->GetJson(), QString::fromUtf8(c.written));
      // The record's own text must carry the change as well, with the sub-table's rows as the
      // member "res".
      EXPECT_TRUE(buffer.GetValues()
                      ->GetMembersText(false, false)
                      .contains(QStringLiteral(R"("res":)") + QString::fromUtf8(c.written)));
    }
  }
}

// A script that replaces such a sub-table as a whole hands the sub-field components its new
// first row: they show the new values and what is typed next lands in the table.
TEST_F(SubTableManagerTest, TheSubFieldsFollowASubTableAScriptReplaced) {
  static bool registered = false;
  if (!registered) {
    RegisterFieldComponents();
    registered = true;
  }
  TEditComponentFactory factory;
  standIns.Install<IEditComponents>(&factory);
  Load(QStringLiteral(R"("id_sys_const_list-row_count":127)"));
  std::unique_ptr<TRecordForm> form = LayOutRecord(QStringLiteral(R"([{"who":"Jan"}])"), false);
  TTableData* table = form->table;
  ASSERT_NE(table, nullptr);
  TLayoutEdit& layout = form->layout;
  // Kept across the replacement on purpose: the same component must go on working, so the layout
  // may not be rebuilt to show the new row.
  TEditComponentAbs* who = layout.EditComponents.FindByFieldName(QStringLiteral("who"));
  ASSERT_NE(who, nullptr);
  EXPECT_EQ(who->GetControlText(), QStringLiteral("Jan"));

  std::unique_ptr<TJsonValue> rows = Rows(QStringLiteral(R"([{"who":"Ola","hours":5}])"));
  TJsonValue* replaced = rows->FindChild(QStringLiteral("a"));
  ASSERT_NE(replaced, nullptr);
  // The change goes through the entry point for scripts with a bare JSON array, not with another
  // table value.
  TDataDstAbs::ApplyScriptChange(table, replaced, QStringLiteral("skrypt"));
  ASSERT_EQ(table->GetRowCount(), 1);
  TTableRowDstAbs* first = table->GetRow(0);
  for (TEditComponentAbs* component : layout.EditComponents.Items()) {
    TDataDefinition* definition = component->GetDefinition();
    ASSERT_NE(definition, nullptr);
    // The components must have moved to the new first row. One still bound to the replaced row
    // would write its text where the table no longer looks.
    EXPECT_EQ(component->GetValue(), first->FindValue(definition->Name))
        << definition->Name.toStdString();
  }
  EXPECT_EQ(who->GetControlText(), QStringLiteral("Ola"));
  EXPECT_FALSE(who->ReadOnly());
  who->SetControlText(QStringLiteral("Iza"));
  who->CommitControlText();
  const QString written = table->GetJson();
  // The text written for hours is left open; the check pins the typed name and that hours still
  // follows it.
  EXPECT_TRUE(written.startsWith(QStringLiteral(R"([{"who":"Iza","hours":)")))
      << written.toStdString();
  // One opening brace means one row object, so the typing changed the replaced row and did not add
  // another.
  EXPECT_EQ(written.count(u'{'), 1) << written.toStdString();
}

TEST_F(SubTableManagerTest, ValueManagerAndPlaceableGoInEitherOrder) {
  Load(QString());
  TDataDefinition* definition = Field()->GetFieldDefinition();
  {
    // The value goes while its grid is placed: manager, component and placeable go with it.
    std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral(R"([{"who":"Jan"}])"));
    value->SetDefinition(definition);
    auto* manager = dynamic_cast<TTableDomainOptionManager*>(managers.GetManager(value.get()));
    ASSERT_NE(manager, nullptr);
    manager->CreateComponent(&window, 0, nullptr);
    // The placeable is asked for after the component is made; with a component behind it, it can
    // be placed and take the focus. Nothing is freed by hand in this block: leaving it destroys
    // the value, and the rest must follow without a crash.
    IPlaceable* placeable = manager->GetPlaceable();
    ASSERT_NE(placeable, nullptr);
    placeable->SetBounds(0, 0, 300, 200);
    EXPECT_TRUE(placeable->CanFocus());
    EXPECT_TRUE(value->IsShownInGrid());
  }
  {
    // The component goes first, then the value.
    std::unique_ptr<TTableData> value = Value(db, 7, QStringLiteral(R"([{"who":"Jan"}])"));
    value->SetDefinition(definition);
    auto* manager = dynamic_cast<TTableDomainOptionManager*>(managers.GetManager(value.get()));
    manager->CreateComponent(&window, 0, nullptr);
    manager->FreeComponent();
    // The manager still hands out a placeable once its component is gone, but that placeable has
    // nothing to focus. The value is then destroyed with no component left to free.
    EXPECT_FALSE(manager->GetPlaceable()->CanFocus());
  }
  // A placeable left without its manager answers without reaching it.
  TOptionManagerPlaceable detached(nullptr);
  // With no manager behind it the call must simply do nothing harmful.
  detached.SetBounds(0, 0, 10, 10);
  EXPECT_FALSE(detached.CanFocus());
}

// A manager can also be made for a table already in memory. OpenModel then wraps that same table
// object, with its two rows, instead of fetching one.
TEST_F(SubTableManagerTest, ACustomTableManagerShowsItsTableWithoutAskingTheServer) {
  Load(QString());
  TTableDst* table = db->AddTable(5000, QStringLiteral(R"({"1":{"id":1},"2":{"id":2}})"));
  std::unique_ptr<TCustomTableOptionManager> manager =
      TCustomTableOptionManager::CreateForTable(table);
  EXPECT_EQ(manager->GetOptionDefinition(), db->GetSysOption(5000));
  manager->OpenModel();
  ASSERT_NE(manager->GetModel(), nullptr);
  EXPECT_EQ(manager->GetModel()->GetTable(), table);

  // The layout's listeners reach the manager: made once, kept.
  TOptionLayoutListener listener(manager.get());
  // One object serves as both focus listeners, and asking for the shortcut listener again gives
  // the same one, so callers may compare or keep these pointers while the listener lives.
  EXPECT_EQ(listener.GetFocusListener(), listener.GetFocusChangeListener());
  TShortcutListener* keys = listener.GetShortcutListener();
  EXPECT_EQ(keys, listener.GetShortcutListener());
  EXPECT_FALSE(keys->IsShortcutActive()) << "no component, no focus";
}

}  // namespace
