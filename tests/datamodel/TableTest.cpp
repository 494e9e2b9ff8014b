// Tables of an option read from select answers, the fields a table makes for itself, rows made
// from other rows' JSON, and the tables held inside a value.

#include <cstdint>
#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"

namespace {

// An option definition with its own fields and one field row per name (domain by key).
std::unique_ptr<TSysOptionDst> MakeOption(
    qint64 id, std::initializer_list<std::pair<const char*, const char*>> fields) {
  std::unique_ptr<TSysOptionDst> option = PMake<TSysOptionDst>();
  option->SetRowId(id);
  // The fields below come from PNew and are handed over as bare pointers, so the list has to own
  // them; nothing else in this helper keeps or frees them.
  option->GetFieldList()->SetOwnsObjects(true);
  // Field ids are derived from the option's: option 1001 starts at 100100 and the increment comes
  // before the use, so its fields are 100101, 100102 and so on.
  qint64 fieldId = id * 100;
  for (const auto& [name, domain] : fields) {
    auto* field = PNew<TFieldDst>();
    field->SetRowId(++fieldId);
    field->SetOptionId(id);
    // The name is set before the field goes into the list, which keeps it in lower case; a test
    // that wants capitals has to set the name again afterwards.
    field->GetFieldDefinition()->Name = QLatin1String(name);
    field->GetFieldDefinition()->Domain = FindFieldDomain(QLatin1String(domain));
    option->GetFieldList()->Add(field);
  }
  return option;
}

// An empty table bound to the definition.
std::unique_ptr<TTableDst> TableOf(TSysOptionDst* option) {
  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  // The table gets a bare pointer and its values point to the option's own fields, so the option
  // has to outlive the table. The tests declare the option first, as locals are destroyed in
  // reverse order.
  table->SetSysOption(option);
  return table;
}

class TablesTest : public DataModelTest {};

}  // namespace

TEST_F(TablesTest, ASelectAnswerFillsTheTableWithRowsKeyedByTheirIds) {
  std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{"code", "1"}, {"name", "1"}});
  std::unique_ptr<TTableDst> table = TableOf(option.get());
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"5":{"id":5,"code":"A","name":"Ala"},"7":{"id":7,"CODE":"B"}})"),
      table.get()));
  ASSERT_EQ(table->GetRowCount(), 2);
  TTableRowDstAbs* five = table->FindRowById(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->GetRowId(), 5);
  EXPECT_EQ(five->FindValue(QStringLiteral("code"))->GetField(),
            option->FindOptionField(QStringLiteral("code")));
  EXPECT_EQ(five->GetValueByName(QStringLiteral("name"))->GetText(), QStringLiteral("Ala"));
  // Keys are read lower-cased and found whatever case the server wrote.
  EXPECT_EQ(table->FindRowById(7)->GetValueByName(QStringLiteral("code"))->GetText(),
            QStringLiteral("B"));
  EXPECT_EQ(table->GetOptionId(), 1001);
  EXPECT_EQ(table->FindRowById(6), nullptr);
}

TEST_F(TablesTest, ARowsKeyGivesItsIdAndTheTextOfItsIdValue) {
  std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{"id", "2"}, {"code", "1"}});
  // The key's own text where it is the id's shortest decimal form, else the id written anew.
  const struct {
    // The answers built from these keys hold no id member, so the row id and the id value can only
    // come from the key. The key 007 reads as 7 but is not the shortest way to write it, so the id
    // text becomes 7. The key 9223372036854775808 is one more than INT64_MAX and gives 0, as 1e3
    // and success do, while viewer_actions gives -1.
    QString key;
    qint64 rowId;
    QString idText;
  } cases[] = {
      {"5", 5, "5"},
      {"0", 0, "0"},
      {"-3", -3, "-3"},
      {"007", 7, "7"},
      {"+5", 5, "5"},
      {" 5", 5, "5"},
      {"5 ", 5, "5"},
      {"1e3", 0, "0"},
      {"0x10", 0, "0"},
      {"123456789012345678", 123456789012345678, "123456789012345678"},
      {"1234567890123456789", 1234567890123456789, "1234567890123456789"},
      {"9223372036854775807", INT64_MAX, "9223372036854775807"},
      {"9223372036854775808", 0, "0"},
      {"99999999999999999999", 0, "0"},
      {QString(QChar(0x0663)), 0, "0"},
      {"success", 0, "0"},
      {"viewer_actions", -1, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    // Several cases share an id, four of them 5, so each gets a table of its own; in one table
    // their rows would clash.
    std::unique_ptr<TTableDst> table = TableOf(option.get());
    const QString answer = QStringLiteral(R"({"%1":{"code":"A"}})").arg(c.key);
    ASSERT_TRUE(TJsonParser::Parse(answer, table.get()));
    ASSERT_EQ(table->GetRowCount(), 1);
    TTableRowDstAbs* row = table->GetRow(0);
    EXPECT_EQ(row->GetKey(), c.key);
    EXPECT_EQ(row->GetRowId(), c.rowId);
    ASSERT_NE(row->GetIdValue(), nullptr);
    EXPECT_EQ(row->GetIdValue()->GetText(), c.idText);
    EXPECT_EQ(row->GetIdValue()->GetInteger(), c.rowId);
    EXPECT_EQ(row->GetValueByName(QStringLiteral("code"))->GetText(), QStringLiteral("A"));
  }
}

// The id field's name may have capitals: the row lists its id value first under "id", where
// look-ups by key find it, bound to that field, and writes the id under the field's name.
TEST_F(TablesTest, AnIdFieldNamedWithCapitalsListsItsValueUnderLowerCaseId) {
  for (const char* name : {"id", "ID", "Id"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{name, "2"}, {"code", "1"}});
    TFieldDst* idField = option->FindOptionField(QString::fromLatin1(name));
    ASSERT_NE(idField, nullptr);
    // Named after the list took it, which keeps names in lower case.
    idField->GetFieldDefinition()->Name = QString::fromLatin1(name);
    std::unique_ptr<TTableDst> table = TableOf(option.get());
    // The id member of row 5 disagrees with its key and comes after code, and row 6 has no such
    // member. The key has to win: the id values read 5 and 6, not 8, and stand first in both rows.
    ASSERT_TRUE(
        TJsonParser::ParseUtf8(R"({"5":{"code":"A","id":8},"6":{"code":"B"}})", table.get()));
    for (qint64 rowId : {5, 6}) {
      TTableRowDstAbs* row = table->FindRowById(rowId);
      ASSERT_NE(row, nullptr);
      TDataDstAbs* id = row->GetIdValue();
      ASSERT_NE(id, nullptr);
      EXPECT_EQ(id->GetKey(), QStringLiteral("id"));
      EXPECT_EQ(id->GetField(), idField);
      EXPECT_EQ(row->GetItem(0), id);
      EXPECT_EQ(row->FindChild(QStringLiteral("id")), id);
      EXPECT_EQ(id->GetText(), QString::number(rowId));
      // Look-ups use the lower-case id, but the JSON uses the field's name as it is written: for
      // ID and row 5 that is {"ID":5}, with the number unquoted.
      EXPECT_EQ(row->GetKeyJson(),
                QStringLiteral(R"({"%1":%2})").arg(QLatin1String(name)).arg(rowId));
    }
  }
}

TEST_F(TablesTest, PivotColumnsAreMadeOnceFromTheirBaseFieldAndNumberedDownFromMinusAMillion) {
  std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{"amount", "1"}, {"name", "1"}});
  std::unique_ptr<TTableDst> table = TableOf(option.get());
  // The option has no such field. The table makes it on the first request from the field named
  // between the colons, here amount, and gives it the whole requested text as its name.
  TFieldDstAbs* january = table->FindField(QStringLiteral("_pvt:amount:2024-01"));
  ASSERT_NE(january, nullptr);
  EXPECT_EQ(january->GetName(), QStringLiteral("_pvt:amount:2024-01"));
  EXPECT_EQ(january->GetRowId(), -1000000);
  EXPECT_EQ(january->GetOptionId(), 1001);
  EXPECT_EQ(table->FindField(QStringLiteral("_pvt:amount:2024-01")), january);
  TFieldDstAbs* names = table->FindField(QStringLiteral("_pvt:name:x"));
  ASSERT_NE(names, nullptr);
  // The second column made gets -999999, one above the first, so the numbers climb towards zero;
  // being negative, they stay apart from the option's field ids such as 100101.
  EXPECT_EQ(names->GetRowId(), -999999);
  EXPECT_EQ(table->FindField(QStringLiteral("_pvt:missing:x")), nullptr);
  EXPECT_EQ(table->FindField(QStringLiteral("NAME")),
            option->FindOptionField(QStringLiteral("name")));
  EXPECT_EQ(table->FindField(QStringLiteral("unknown")), nullptr);
  // A pivot value read from an answer is bound to its column.
  ASSERT_TRUE(TJsonParser::Parse(QStringLiteral(R"({"1":{"id":1,"_pvt:amount:2024-01":"12"}})"),
                                 table.get()));
  EXPECT_EQ(table->FindRowById(1)->FindValue(QStringLiteral("_pvt:amount:2024-01"))->GetField(),
            january);
}

TEST_F(TablesTest, ARowMadeFromJsonTakesKnownFieldsExtensionsAndTheIdOfItsSource) {
  std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{"code", "1"}, {"name", "1"}});
  std::unique_ptr<TTableDst> source = TableOf(option.get());
  ASSERT_TRUE(TJsonParser::Parse(QStringLiteral(R"({"5":{"id":5,"code":"A","name":"Ala"}})"),
                                 source.get()));
  TTableRowDstAbs* sourceRow = source->FindRowById(5);
  // The lock is set after the read, so the copy can only be locked if AddRowFromJson carries the
  // row's info over along with its values.
  sourceRow->GetRowInfo()->SetLocked(true);

  std::unique_ptr<TTableDst> target = TableOf(option.get());
  TTableRowDstAbs* copy = target->AddRowFromJson(sourceRow);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(target->FindRowById(5), copy);
  EXPECT_EQ(copy->GetValueByName(QStringLiteral("name"))->GetText(), QStringLiteral("Ala"));
  EXPECT_NE(copy->FindValue(QStringLiteral("name")), sourceRow->FindValue(QStringLiteral("name")));
  EXPECT_EQ(copy->FindValue(QStringLiteral("code"))->GetField(),
            option->FindOptionField(QStringLiteral("code")));
  EXPECT_TRUE(copy->IsLocked());

  std::unique_ptr<TJsonValue> plain(PNew<TJsonValue>());
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"id":8,"code":"B","_f_code":{"comment":"uwaga"},"other":"x"})"),
      plain.get()));
  // The member _f_code is no field but the extension of code, and is hung on that value. The
  // member named other matches no field of the option and is dropped, so a source may carry more
  // than the table knows.
  TTableRowDstAbs* made = target->AddRowFromJson(plain.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRowId(), 8);
  EXPECT_EQ(made->GetValueByName(QStringLiteral("code"))->GetText(), QStringLiteral("B"));
  ASSERT_NE(made->FindValue(QStringLiteral("code"))->GetExtension(), nullptr);
  EXPECT_EQ(made->FindValue(QStringLiteral("code"))
                ->GetExtension()
                ->GetChildString(QStringLiteral("comment")),
            QStringLiteral("uwaga"));
  EXPECT_EQ(made->FindValue(QStringLiteral("other")), nullptr);
  // A second row of the same id leaves the first in place.
  EXPECT_EQ(target->AddRowFromJson(plain.get()), nullptr);
  EXPECT_EQ(target->FindRowById(8), made);
  EXPECT_EQ(target->GetRowCount(), 2);

  // Without a source the row is empty and keyed 0; a second one stays out and is not lost.
  TTableRowDstAbs* empty = target->AddRowFromJson(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(target->FindRowById(0), empty);
  EXPECT_EQ(target->AddRowFromJson(nullptr), nullptr);
  EXPECT_EQ(target->GetRowCount(), 3);
}

TEST_F(TablesTest, AFetchedTableFreesItsRowsBeforeTheDefinitionAndTheWorkContextItOwns) {
  std::unique_ptr<TTableDst> table = PMake<TTableDst>();
  table->SetParams(QStringLiteral("{}"), std::make_unique<TTestContext>(),
                   QStringLiteral("code='A'"), 3);
  table->TakeDefinition(MakeOption(1001, {{"code", "1"}}));
  // The definition was moved into the table, so the pointer has to be asked back from there, and
  // taking comes before binding. Both come before the parse, so that the values read can be bound
  // to their fields.
  table->SetSysOption(table->GetOwnedDefinition());
  ASSERT_TRUE(TJsonParser::Parse(QStringLiteral(R"({"5":{"id":5,"code":"A"}})"), table.get()));
  EXPECT_TRUE(table->MustFetch());
  EXPECT_TRUE(table->IsFetched());
  EXPECT_EQ(table->GetViewId(), 3);
  // Rows, then the definition their values point into, then the context: nothing leaks.
  table.reset();

  std::unique_ptr<TTableDst> held(PNew<TTableDst>());
  EXPECT_FALSE(held->MustFetch());
  EXPECT_FALSE(held->MustFetchFor(nullptr));
  TTestContext narrowing;
  EXPECT_TRUE(held->MustFetchFor(&narrowing));
}

TEST_F(TablesTest, ATableHeldInAValueNumbersItsRowsAndWritesThemAsItsOwnJson) {
  std::unique_ptr<TTableData> table(PNew<TTableData>());
  std::unique_ptr<TTableHolder> holder(PNew<TTableHolder>(table.get()));
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"rows":[{"name":"a"},{"name":"b"},{"name":"c"}]})"), holder.get()));
  ASSERT_EQ(table->GetRowCount(), 3);
  // The rows are held and written as an array, where a TTableDst is read from an object keyed by
  // id. With no key to read, the rows are numbered in the order they come: 1, 2, 3.
  EXPECT_EQ(table->GetKind(), TJsonKind::jkArray);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table->GetRow(i)->GetRowId(), i + 1);
  EXPECT_EQ(table->FindRowById(2), table->GetRow(1));
  EXPECT_EQ(table->GetRow(1)->GetInsertJson(), QStringLiteral("{\"name\":\"b\"}"));
  EXPECT_EQ(table->GetRow(1)->GetUpdateJson(), QStringLiteral("{\"name\":\"b\"}"));
  EXPECT_EQ(table->GetJson(),
            QStringLiteral("[{\"name\":\"a\"},{\"name\":\"b\"},{\"name\":\"c\"}]"));

  // Numbers never go down: a row made after a removal takes the next one.
  table->DeleteRow(table->GetRow(2));
  TTableRowDstAbs* row = table->AddRow(table->CreateNewRow(), 1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->GetRowId(), 4);
  EXPECT_EQ(table->GetRow(2), row);
}

TEST_F(TablesTest, ATableHeldInAValueTellsItsListenersAsAnyTableDoes) {
  std::unique_ptr<TTableData> table(PNew<TTableData>());
  TRecordingRowListener listener;
  table->RegisterRowListener(&listener);
  TTableRowDstAbs* row = table->AddRow(table->CreateNewRow(), 1);
  ASSERT_TRUE(row);
  // The second argument decides whether listeners hear of the addition: the row added with 1 is
  // logged, this one added with 2 is not.
  TTableRowDstAbs* silent = table->AddRow(table->CreateNewRow(), 2);
  ASSERT_TRUE(silent);
  table->RowUpdated(row, 4);
  table->RowUpdated(row, 9);
  EXPECT_TRUE(table->AddRow(row, 1)) << "adding the same row again keeps it";
  table->RemoveRow(silent, false);
  // The numbers in the log are row ids, not arguments: "removing 2" is about the silent row.
  // "updated 1" stands there once although RowUpdated ran twice, so one of the arguments 4 and 9
  // tells the listener nothing.
  EXPECT_EQ(listener.Log, QStringList({"added 1", "updated 1", "added 1", "removing 2", "begin",
                                       "end", "removed"}));
  ASSERT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(table->GetRow(0), row);
  // The listener is declared after the table and so is destroyed first; without this call the
  // table would be left with a pointer to a dead object.
  table->UnregisterRowListener(&listener);
}

TEST_F(TablesTest, ClearingATableFreesEveryRowInOneChangeAndLeavesItsKeysFree) {
  std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{"code", "1"}});
  std::unique_ptr<TTableDst> table = TableOf(option.get());
  QString json = QStringLiteral("{");
  // The id replaces all three %2 marks at once, so 12 gives ,"12":{"id":12,"code":"K12"}. The
  // first piece alone goes without its comma, and the closing brace is added at the parse.
  for (int id = 1; id <= 300; ++id)
    json += QStringLiteral(R"(%1"%2":{"id":%2,"code":"K%2"})").arg(id > 1 ? "," : "").arg(id);
  ASSERT_TRUE(TJsonParser::Parse(json + u'}', table.get()));
  ASSERT_EQ(table->GetRowCount(), 300);
  TRecordingRowListener listener;
  table->RegisterRowListener(&listener);
  table->ClearRows();
  EXPECT_EQ(listener.Log, QStringList({"reset", "begin", "end"}));
  EXPECT_EQ(table->GetRowCount(), 0);
  EXPECT_EQ(table->FindRowById(150), nullptr);
  // The ids are free again: a re-read takes them without a clash.
  ASSERT_TRUE(
      TJsonParser::Parse(QStringLiteral(R"({"150":{"id":150,"code":"Nowy"}})"), table.get()));
  ASSERT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(table->FindRowById(150)->GetValueByName(QStringLiteral("code"))->GetText(),
            QStringLiteral("Nowy"));
  table->UnregisterRowListener(&listener);
}

TEST_F(TablesTest, ARowReadBeforeItIsBoundTurnsItsIdMemberIntoItsIdValue) {
  std::unique_ptr<TSysOptionDst> option = MakeOption(1001, {{"id", "2"}, {"code", "1"}});
  std::unique_ptr<TTableDst> table = TableOf(option.get());
  TFieldDst* idField = option->FindOptionField(QStringLiteral("id"));
  ASSERT_NE(idField, nullptr);

  // Without an id of its own the row takes the member's; with one, its own stands.
  struct TCase {
    qint64 rowId;
    qint64 expected;
  } cases[] = {{0, 7}, {9, 9}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.rowId);
    std::unique_ptr<TTableRowDst> row(PNew<TTableRowDst>());
    // An id of 0 counts as none, so the row takes 7 from the member; 9 is kept, and the member's 7
    // gives way to it in the id value as well.
    row->SetRowId(c.rowId);
    ASSERT_TRUE(TJsonParser::Parse(QStringLiteral(R"({"id":7,"code":"A"})"), row.get()));
    ASSERT_EQ(row->GetIdValue(), nullptr);
    // Until now the row has no table and so no fields to type its members by, which is why the id
    // value was still null. Binding is the step that turns the id member into it.
    row->SetTable(table.get());
    // One id member, in its place, typed by the id field; the value made for it is not lost.
    ASSERT_EQ(row->Count(), 2);
    EXPECT_EQ(row->GetItem(0), row->GetIdValue());
    EXPECT_EQ(row->FindValue(QStringLiteral("id")), row->GetIdValue());
    EXPECT_EQ(row->GetIdValue()->GetField(), idField);
    EXPECT_EQ(row->GetRowId(), c.expected);
    EXPECT_EQ(row->GetIdValue()->GetInteger(), c.expected);
    EXPECT_EQ(row->GetValueByName(QStringLiteral("code"))->GetText(), QStringLiteral("A"));
  }
}
