// Grid lines: row comparison with sort paths, keys and ids; column actions, statistics and
// the line's own JSON.
#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "support/ScriptedDialogs.h"

namespace {

// Builds the JSON of one dictionary field. The option id is fixed at 7000, the id under which
// SetUp loads the option and adds the table. The extra argument holds further JSON members without
// braces, such as "field_to_sort":"b", and may stay empty.
QString Field(qint64 id, const char* name, const char* domain, const char* extra = "") {
  return FieldRowJson(id, 7000, QString::fromUtf8(name), QString::fromUtf8(domain),
                      QString::fromUtf8(extra));
}

// Gives each test a fresh table 7000 with three rows and one grid line per row, looked up by row
// id. The tests compare the lines through Compare, or attach the rows to lines of their own.
class SortTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    FDataBase = MakeDataBase();
    // "nazwa" sorts by "kolejnosc"; "kolejka" by itself; "a" and "b" sort by each other.
    const QString fields = JsonObjectOf(
        {Field(1, "nazwa", "1", R"("field_to_sort":"kolejnosc")"), Field(2, "kolejnosc", "8"),
         Field(3, "kolejka", "8", R"("field_to_sort":"kolejka")"),
         Field(4, "a", "1", R"("field_to_sort":"b")"), Field(5, "b", "1", R"("field_to_sort":"a")"),
         Field(6, "grupa", "1"), Field(7, "kwota", "11"),
         Field(8, "id_wyglad", "10", R"("id_sys_option-rel":7100)")});
    // The dictionary goes in before the table, so option 7000 and its fields are known when rows
    // are added for that id.
    FDataBase->LoadDictionary(QStringLiteral(R"({"7000":{"id":7000},"7100":{"id":7100}})"), fields);
    // Rows 2 and 3 agree in every field except "grupa" and "kwota", which row 3 lacks. That lets a
    // test move the decision from the sort value to the keys or to the ids. Changing a value here
    // can change which step decides in several tests.
    FTable = FDataBase->AddTable(
        7000,
        QStringLiteral(
            R"({"1":{"id":1,"nazwa":"Zeta","kolejnosc":2,"kolejka":9,"a":"x","b":"y","grupa":"g","kwota":10,"id_wyglad":4},)"
            R"("2":{"id":2,"nazwa":"Alfa","kolejnosc":1,"kolejka":10,"a":"y","b":"x","grupa":"g","kwota":5},)"
            R"("3":{"id":3,"nazwa":"Alfa","kolejnosc":1,"kolejka":10,"a":"y","b":"x","grupa":"h"}})"));
    for (qint64 id : {1, 2, 3}) {
      auto* line = PNew<TTestGridRow>();
      // SetRow lends the row to the line. The table keeps owning it.
      line->SetRow(FTable->FindRowById(id));
      FLines.insert(id, line);
    }
  }
  void TearDown() override {
    // The hash holds plain pointers, so the lines are deleted here, before the base class tears
    // down the rest.
    qDeleteAll(FLines);
    DataModelTest::TearDown();
  }
  // Looks up the field's value on both lines and passes the lines along as well, because sort
  // paths, keys and ids are read from the row and not from the value. The ids must be 1, 2 or 3:
  // for another id the hash returns a null line, which is dereferenced at once.
  int Compare(qint64 a, qint64 b, const char* field, const QStringList& keys = {},
              bool ascending = true) {
    IGridRow* la = FLines.value(a);
    IGridRow* lb = FLines.value(b);
    return TSortUtils::CompareRows(la->FindValueByName(QString::fromUtf8(field)),
                                   lb->FindValueByName(QString::fromUtf8(field)), la, lb, keys,
                                   ascending);
  }

  TTestDataBase* FDataBase = nullptr;
  TTableDst* FTable = nullptr;
  QHash<qint64, IGridRow*> FLines;
};

// Reduces a comparison result to -1, 0 or 1, since callers rely on its sign and not on its size: 7
// gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST_F(SortTest, RowsCompareBySortPathsThenKeysThenIds) {
  // The "kolejka" case also pins numeric order: 9 comes before 10, while as text "10" would come
  // first. In the descending case rows 2 and 3 tie on "kolejnosc", so it is the id order that gets
  // reversed. "brak" is no field of the table, so both values are missing and the line equals
  // itself.
  struct {
    qint64 a;
    qint64 b;
    const char* field;
    QStringList keys;
    bool ascending;
    int sign;
  } cases[] = {
      {1, 2, "nazwa", {}, true, 1},  // by "kolejnosc", although "Zeta" > "Alfa" too
      {2, 1, "kolejnosc", {}, true, -1},
      {1, 2, "kolejka", {}, true, -1},       // a field sorted by itself compares its values
      {2, 3, "nazwa", {}, true, -1},         // equal sort values: the ids decide
      {2, 3, "nazwa", {"grupa"}, true, -1},  // the keys decide before the ids: "g" < "h"
      {3, 2, "nazwa", {"grupa"}, true, 1},
      {2, 3, "nazwa", {}, false, 1},  // descending turns the result round
      {2, 2, "nazwa", {}, true, 0},
      {2, 3, "kwota", {}, true, 1},  // a missing value sorts first
      {3, 2, "kwota", {}, true, -1},
      {3, 3, "brak", {}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " ? " + std::to_string(c.b) + " by " + c.field);
    EXPECT_EQ(Sign(Compare(c.a, c.b, c.field, c.keys, c.ascending)), c.sign);
  }
}

TEST_F(SortTest, MissingValuesCompareBeforePresentOnes) {
  TDataDstAbs* value = FTable->FindRowById(1)->FindValue(QStringLiteral("nazwa"));
  // The exact results are checked here, not just their signs.
  EXPECT_EQ(TSortUtils::CompareValues(value, nullptr), 1);
  EXPECT_EQ(TSortUtils::CompareValues(nullptr, value), -1);
  EXPECT_EQ(TSortUtils::CompareValues(nullptr, nullptr), 0);
  // Without keys even different rows count as equal, which lets CompareRows go on to the ids.
  EXPECT_EQ(TSortUtils::CompareByKeys(FLines.value(1), FLines.value(2), {}), 0);
}

TEST_F(SortTest, ACycleOfSortPathsEndsSoundlyAndIsToldOncePerSort) {
  // The message about the cycle is expected while the user is an admin.
  SetAdmin(true);
  ScriptedDialogs dialogs;
  dialogs.Expect(
      QStringLiteral("Zapętlenie przy sortwaniu przekroczyło 30 krotność. Groźba out of memory. "
                     "Lista pól do sortowania: "),
      TModalResult::Ok);
  {
    // The session spans one sort. It collects the cycle report and shows it when it goes out of
    // scope, hence the inner block.
    TSortUtils::TSortSession session;
    // "a" sorts by "b", which sorts by "a": from depth 30 on the values themselves decide.
    EXPECT_EQ(Sign(Compare(1, 2, "a")), -1);
    // The values of "a" itself decide, "x" < "y". Ending the path on "b" would compare "y" with
    // "x" and turn the sign round, so the walk has to stop on the field it started from.
    EXPECT_EQ(Sign(Compare(2, 1, "a")), 1);
    EXPECT_EQ(Sign(Compare(2, 3, "a")), -1) << "equal cycles fall back to the ids";
    EXPECT_EQ(dialogs.Seen().size(), 0) << "nothing is shown inside the sort";
  }
  // Three comparisons ran into the cycle, yet one message came out.
  EXPECT_EQ(dialogs.Seen().size(), 1);
  EXPECT_TRUE(dialogs.AllAnswered());

  // Without admin rights the comparison still has to end and give an order: "b" holds "y" in row 1
  // and "x" in row 2, hence 1.
  SetAdmin(false);
  TSortUtils::TSortSession session;
  EXPECT_EQ(Sign(Compare(1, 2, "b")), 1);
}

TEST_F(SortTest, LinesWriteTheirRowAndColumnValuesAsOneObject) {
  TTestColumnHolder holder;
  TDataDefinition sumDefinition;
  sumDefinition.Name = QStringLiteral("kwota");
  sumDefinition.Domain = Domain(QStringLiteral("11"));
  holder.Columns.Add(PMake<TTestColumn>(QStringLiteral("_sum_kwota"), &sumDefinition));
  TTestGridRow sum;
  sum.SetGridData(&holder);
  sum.CreateColumnValues(&holder.Columns);
  EXPECT_EQ(sum.GetJson(), "");
  // This line's row has a "kwota" of 10, but the line has no column values. Sums are built from
  // column values and not from row fields, so the JSON stays empty.
  sum.AddRowValues(FLines.value(1));
  EXPECT_EQ(sum.GetJson(), "");
  TTestGridRow line;
  line.SetGridData(&holder);
  line.CreateColumnValues(&holder.Columns);
  line.GetColumnValues()->GetValue(0)->SetString(QStringLiteral("7"));
  // The same line is added twice: 7 + 7 = 14, written as a JSON string under the column's name.
  sum.AddRowValues(&line);
  sum.AddRowValues(&line);
  EXPECT_EQ(sum.GetJson(), R"({"_sum_kwota":"14"})");
  // Setting a row keeps the sums. The row's members are written first and the column values follow
  // in the same object.
  sum.SetRow(FTable->FindRowById(3));
  EXPECT_EQ(
      sum.GetJson(),
      R"({"id":3,"nazwa":"Alfa","kolejnosc":1,"kolejka":10,"a":"y","b":"x","grupa":"h","_sum_kwota":"14"})");
}

TEST_F(SortTest, ALineFreesOnlyTheRowItOwns) {
  // Owned, then replaced by a row of the table: the owned one goes at once, the table's stays.
  TTestGridRow line;
  line.SetOwnedRow(PMake<TTableRowDst>());
  EXPECT_TRUE(line.OwnsRow());
  TTableRowDstAbs* shown = FTable->FindRowById(2);
  line.SetRow(shown);
  EXPECT_FALSE(line.OwnsRow());
  EXPECT_EQ(line.GetRowId(), 2);
  // Owned until the line goes.
  {
    TTestGridRow group;
    group.SetOwnedRow(PMake<TTableRowDst>());
    // Setting the row the line already owns must not free it or drop the ownership. Otherwise the
    // line would point to a deleted row, or the row would leak.
    group.SetRow(group.GetRow());
    EXPECT_TRUE(group.OwnsRow());
  }
  EXPECT_EQ(FTable->FindRowById(2), shown);
}

TEST_F(SortTest, RowLookComesFromTheRelatedRowOfTheLookField) {
  // The value 4 of "id_wyglad" leads to this row, because the field's "id_sys_option-rel" names
  // option 7100. Of the two looks in the array the first one, with color 255, is used.
  FDataBase->AddTable(7100,
                      QStringLiteral(R"({"4":{"id":4,"row_look":[{"color":255},{"color":0}]}})"));
  TTestColumnHolder holder;
  TTestGridRow line;
  line.SetGridData(&holder);
  line.SetRow(FTable->FindRowById(1));
  EXPECT_EQ(line.GetRowLook(), nullptr) << "no look field";
  holder.LookField = QStringLiteral("nazwa");
  EXPECT_EQ(line.GetRowLook(), nullptr) << "the look value is no reference";
  holder.LookField = QStringLiteral("id_wyglad");
  ASSERT_NE(line.GetRowLook(), nullptr);
  EXPECT_EQ(line.GetRowLook()->GetChildInteger(QStringLiteral("color")), 255);
  // Table 7100 has no row 5. The look was found a moment ago, so this also shows that it follows
  // the current value.
  FTable->FindRowById(1)->FindValue(QStringLiteral("id_wyglad"))->SetString(QStringLiteral("5"));
  EXPECT_EQ(line.GetRowLook(), nullptr) << "a look value without related row";
}

TEST_F(SortTest, ColumnActionsAndStatistics) {
  FDataBase->Actions = PMake<TSysActionDstTable>();
  TJsonParser::Parse(QStringLiteral(R"({"31":{"id":31,"name":"a"},"32":{"id":32,"name":"b"}})"),
                     FDataBase->Actions.get());
  TTestColumn column(QStringLiteral("nazwa"));
  EXPECT_FALSE(column.HasActions());
  column.AddAction(PMake<TOptionAction>(FDataBase->GetSysAction(31), 1, nullptr));
  column.AddAction(PMake<TOptionAction>(FDataBase->GetSysAction(32), 2, nullptr));
  column.AddAction(PMake<TOptionAction>(FDataBase->GetSysAction(31), 3, nullptr));
  // Both actions with id 31 go, not just the first match. The survivor is recognised by its order
  // number 2.
  column.RemoveActionsById(31);
  ASSERT_TRUE(column.HasActions());
  EXPECT_EQ(column.GetActions()->Count(), 1);
  EXPECT_EQ(column.GetActions()->Items(0)->GetOrderNo(), 2);
  column.ClearActions();
  EXPECT_FALSE(column.HasActions());

  TStatisticColumnList statistics;
  statistics.SetStatistic(QStringLiteral("nazwa"), PMake<TColStatistic>());
  std::unique_ptr<TColStatistic> owned = PMake<TColStatistic>();
  // The plain pointer is taken before the move, so the test can tell that the second statistic
  // replaced the first one under the same name.
  TColStatistic* second = owned.get();
  statistics.SetStatistic(QStringLiteral("nazwa"), std::move(owned));
  EXPECT_EQ(statistics.Count(), 1);
  EXPECT_EQ(statistics.GetStatistic(QStringLiteral("nazwa")), second);
  EXPECT_EQ(statistics.GetStatistic(QStringLiteral("inna")), nullptr);
}

TEST_F(SortTest, ColumnListsRefuseTakenNamesAndFindFieldsWhateverTheirCase) {
  TDataDefinition definition;
  definition.Name = QStringLiteral("Nazwa");
  TGridColumnList list;
  IGridColumn* first = list.Add(PMake<TTestColumn>(QStringLiteral("p.nazwa"), &definition));
  ASSERT_NE(first, nullptr);
  // Refused duplicates are freed, named or not (a leak fails under the sanitizer).
  EXPECT_EQ(list.Add(PMake<TTestColumn>(QStringLiteral("p.nazwa"))), nullptr);
  // An empty name counts as a name: one unnamed column fits, a second one is refused.
  ASSERT_NE(list.Add(PMake<TTestColumn>(QString())), nullptr);
  EXPECT_EQ(list.Add(PMake<TTestColumn>(QString())), nullptr);
  EXPECT_EQ(list.GetCount(), 2);
  // Removes the unnamed column, so "p.nazwa" is left alone at index 0 for the checks below.
  list.Delete(1);

  // A borrowing list only points to columns another list owns; neither takes the other kind.
  TGridColumnList borrowing(false);
  EXPECT_TRUE(borrowing.AddBorrowed(first));
  EXPECT_FALSE(borrowing.AddBorrowed(first));
  EXPECT_THROW(borrowing.Add(PMake<TTestColumn>(QStringLiteral("inna"))), PException);
  EXPECT_THROW(list.AddBorrowed(first), PException);
  EXPECT_EQ(borrowing.GetColumn(0), first);
  EXPECT_EQ(list.GetCount(), 1);
  // The field name comes from the column's definition, "Nazwa", and not from the column name
  // "p.nazwa".
  EXPECT_EQ(list.FindByFieldName(QStringLiteral("NAZWA")), list.GetColumn(0));
  // IndexOfName ignores case while FindByName wants the exact spelling, so the same text gives
  // index 0 here and no column on the next line.
  EXPECT_EQ(list.IndexOfName(QStringLiteral("P.Nazwa")), 0);
  EXPECT_EQ(list.FindByName(QStringLiteral("P.Nazwa")), nullptr);
  EXPECT_EQ(list.GetColumn(5), nullptr);
  // Just outside either end there is no column either.
  EXPECT_EQ(list.GetColumn(list.GetCount()), nullptr);
  EXPECT_EQ(list.GetColumn(-1), nullptr);
  EXPECT_EQ(borrowing.GetColumn(1), nullptr);
}

}  // namespace
