// The planning editors' data: a definition answer read into lines and columns, read-only cells,
// sums, and what the commits send for the values a grid saw changed.
#include <QtCore/QRegularExpression>
#include <memory>
#include <tuple>
#include <vector>

#include "EditingTestSupport.h"
#include "datamodel/DataValue.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "editing/FlowCommands.h"
#include "editing/FlowModels.h"
#include "editing/TextValues.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"

namespace {

// These ids are repeated as plain numbers in the JSON answers below ("id_option":14010,
// "id_data_field":14011 and so on), and that is how an answer's column meets the option and the
// field that SetUp registers. Change one here and the answers that name it must change with it.
constexpr qint64 TaskOption = 14010;
constexpr qint64 DurationField = 14011;
constexpr qint64 SymbolField = 14012;
constexpr qint64 RemarksField = 14013;
constexpr qint64 WorkerOption = 14020;

// A day of three workers over two task prototypes, with the sums the lines must reach.
const char* const DayAnswer = R"({"success":1,"row_count":3,
 "columns":[
  {"name":"worker","title":"Pracownik","const_column_type":2,"id_domain":"1"},
  {"name":"id","const_column_type":2,"id_domain":"8","is_invisible":1},
  {"name":"7001","title":"Montaż","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"extension_cols":["_ext_point_7001"]},
  {"name":"7002","title":"Pakowanie","const_column_type":1,"id_data_field":14011,
   "id_domain":"21","id_option":14010},
  {"name":"_ext_point_7001","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"is_invisible":1},
  {"name":"norma","const_column_type":7,"id_domain":"1"}],
 "rows":[
  {"row_data_type":1,"col_name":"worker","row_values":[{"row_num":0,"row_value":"Anna Kowalczyk"},
   {"row_num":1,"row_value":"Marek Wiśniewski"},{"row_num":2,"row_value":"Ewa Lis"}]},
  {"row_data_type":1,"col_name":"id","row_values":[{"row_num":0,"row_value":14101},
   {"row_num":1,"row_value":14102},{"row_num":2,"row_value":14103}]},
  {"row_data_type":1,"col_name":"7001","row_values":[{"row_num":0,"row_value":3600000},
   {"row_num":2,"row_value":1800000}]},
  {"row_data_type":1,"col_name":"7002","row_values":[{"row_num":0,"row_value":1800000}]}],
 "valid_rowsums":[{"row_num":0,"row_value":5400000},{"row_num":1,"row_value":28800000}]})";

// A worker's month: days as lines, a symbol column with the line's own default.
const char* const MonthAnswer = R"({"success":1,"row_count":3,
 "columns":[
  {"name":"date","title":"Dzień","const_column_type":2,"id_domain":"1"},
  {"name":"symbol","title":"Symbol","const_column_type":1,"id_data_field":14012,"id_domain":"22",
   "id_option":14010},
  {"name":"7001","title":"Montaż","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010},
  {"name":"_default_value_symbol","const_column_type":2,"id_domain":"22","is_invisible":1}],
 "rows":[
  {"row_data_type":1,"col_name":"date","row_values":[{"row_num":0,"row_value":"2024-03-01"},
   {"row_num":1,"row_value":"2024-03-02"},{"row_num":2,"row_value":"2024-03-04"}]},
  {"row_data_type":1,"col_name":"_default_value_symbol","row_values":[{"row_num":0,"row_value":"p"},
   {"row_num":2,"row_value":"p"}]},
  {"row_data_type":1,"col_name":"symbol","row_values":[{"row_num":1,"row_value":"U"}]},
  {"row_data_type":1,"col_name":"7001","row_values":[{"row_num":0,"row_value":28800000}]}],
 "valid_rowsums":[{"row_num":0,"row_value":28800000},{"row_num":2,"row_value":28800000}]})";

// A duration as the server writes it: milliseconds, unquoted.
class TTestDuration : public TTestNumber {
public:
  // The literal kind makes a new duration go out bare, as in "value":5400000. With a string kind
  // the same digits would be quoted and the expected task texts below would no longer match.
  TTestDuration() { FKind = TJsonKind::jkLiteral; }
};

// A text as the string domains keep one.
class TTestText : public TDataDstAbs {
public:
  // The string kind keeps a symbol such as "p" or "U" a text, in contrast to the duration above,
  // whose digits are a bare literal.
  TTestText() { FKind = TJsonKind::jkString; }
};

// The fixtures are UTF-8 and hold letters such as "ż", so they are decoded before the character
// parser reads them. The parse result is not handed on, so a malformed fixture shows up only in a
// test's later expectations; the tests about the two parsers call them directly and assert the
// result.
std::unique_ptr<TRequestFlowEditDefinitionAnswer> AnswerOf(const char* text) {
  auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
  TJsonParser::Parse(QString::fromUtf8(text), answer.get());
  return answer;
}

// Ties the JSON answers to a small descriptor: SetUp registers options and fields and routes
// domain ids to domains held here, Model turns an answer into a model with prepared lines, and the
// helpers read cells by name. A test queues the server's replies with Answer before the call that
// needs them, then looks at Requests() or LastFrame() to learn what was sent.
class FlowModelsTest : public DescriptorTest {
protected:
  // The base class is set up first, since the rest writes into what it provides, and Load comes
  // last, once the whole descriptor is in place. New options and fields belong above that call.
  void SetUp() override {
    DescriptorTest::SetUp();
    // The sums depend on this flag: the tests below ask a column's domain for IsSummable() before
    // they give the column a sum to fill, and the durations of domain "21" must be counted.
    duration.Summable = true;
    // Ids "21" to "24" lead to the domains held by this fixture, so a column with "id_domain":"21"
    // makes TTestDuration values. Other ids go to the base fixture's Domain, and an id it does not
    // know falls back to domain "1". The lambda captures this and returns addresses of members, so
    // it must not be called once the fixture is gone.
    domains.field = [this](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("21")) return &duration;
      if (key == QLatin1String("22")) return &text;
      if (key == QLatin1String("23")) return &words;
      if (key == QLatin1String("24")) return &dates;
      TTestDomain* domain = Domain(key);
      return domain ? domain : Domain(QStringLiteral("1"));
    };
    AddOption(TaskOption, QStringLiteral("flow_task"));
    // The field's name is also the key under which a stored task carries its value:
    // {"id":15001,"duration":1800000} fills a cell of column 7002 because that column's
    // "id_data_field" is 14011. It is the "param_name" of the day commits too.
    AddField(DurationField, TaskOption, QStringLiteral("duration"), 11);
    AddField(SymbolField, TaskOption, QStringLiteral("symbol"), 3);
    AddField(RemarksField, TaskOption, QStringLiteral("remarks"), 1);
    AddOption(WorkerOption, QStringLiteral("flow_worker"));
    AddField(14021, WorkerOption, QStringLiteral("last_name"), 1);
    AddField(14022, WorkerOption, QStringLiteral("first_name"), 1);
    Load();
  }
  // Takes a model through the steps a test needs before it can read a cell: the answer is loaded,
  // the date set and the lines prepared, in that order. Lines read by reference ask the server on
  // the way, so their replies must be queued before this is called. The date returns in the
  // commits, as '2024-03-05' for a day and as year 2024, month 3 for a month of symbols.
  template <class T>
  std::unique_ptr<T> Model(const char* text) {
    auto model = std::make_unique<T>();
    model->LoadDefinition(AnswerOf(text));
    model->SetDate(SafeEncodeDate(2024, 3, 5));
    model->PrepareRows();
    return model;
  }
  // Gives the index that GetCellValue takes, counted over headings, data columns and hidden
  // columns together. In DayAnswer "7001" is 1, after "worker", because the hidden "id" goes
  // behind the data columns. With a repeated name the first match is returned, and an unknown name
  // gives -1.
  static int ColumnOf(TFlowModelAbs& model, const QString& name) {
    TDataDefinitionList* all = model.GetAllDefinitions();
    for (int i = 0; i < all->Count(); ++i)
      if (all->GetDefinition(i)->Name == name) return i;
    return -1;
  }
  // The list must not be empty when last() is called, so use this only after something has been
  // sent.
  QString LastFrame() const { return peer.Frames().last().json; }
  static QString Text(TFlowModelAbs& model, int line, const QString& name) {
    TDataDstAbs* value = model.GetRowValue(line, name);
    return value ? value->GetString() : QStringLiteral("<none>");
  }
  // A sum of durations.
  std::unique_ptr<TDataDefinition> SumDefinition() {
    // Values made by CreateBoundValue are bound to this definition, so the tests keep it in scope
    // for as long as the sums they create from it. Its domain is the fixture's duration, which
    // makes a sum the same class of value as the cells it adds up.
    auto definition = PMake<TDataDefinition>();
    definition->Name = QStringLiteral("suma");
    definition->Domain = &duration;
    return definition;
  }
  // The definitions and the lookup in SetUp hold plain pointers to these four domains, so they
  // have to stay members of the fixture rather than locals of SetUp.
  TClassDomain<TTestDuration> duration;
  TClassDomain<TTestText> text;
  TClassDomain<TStringData> words;
  TClassDomain<TDateTimeData> dates;
};

// Checks the exact parameter text, the name and the id of three kinds of command. Members left
// unset still appear as 0, such as "worker_id":0, but an unset date drops its member, which is why
// the second request has no "current_date". Dates stand in single quotes, so the text is not plain
// JSON.
TEST_F(FlowModelsTest, CommandMembersAreWrittenInOrderAndAsText) {
  TRequestFlowEditDefinitionCommand request;
  request.ViewType = 1;
  request.CurrentDate = SafeEncodeDate(2024, 3, 5);
  request.GroupingId = 14001;
  request.WorkerType = 2;
  TRequestFlowEditDefinitionCommand undated;
  undated.ViewType = 7;
  undated.TaskPrototypeId = 7001;
  TCommitRangeValuesCommand range;
  range.WorkerId = 14101;
  range.SymbolId = 14021;
  range.StartDate = SafeEncodeDate(2024, 3, 4);
  range.EndDate = SafeEncodeDate(2024, 3, 8);
  TGetWorkerAbsenceDataCommand absence;
  absence.WorkerId = 14102;
  absence.Date = SafeEncodeDate(2024, 3, 1);
  struct Case {
    const char* name;
    TCommandAbs* command;
    QString commandName;
    qint64 low;
    QString params;
  };
  const Case cases[] = {
      {"definition", &request, "request_flow_edit_definition_command", 7,
       R"("view_type":1,"current_date":'2024-03-05',"grouping_id":14001,"worker_id":0,)"
       R"("worker_type":2,"id_task_prototype":0)"},
      {"definition without a date", &undated, "request_flow_edit_definition_command", 7,
       R"("view_type":7,"grouping_id":0,"worker_id":0,"worker_type":0,"id_task_prototype":7001)"},
      {"range", &range, "commit_range_values_command", 8,
       R"("worker_id":14101,"symbol_id":14021,"start_date":'2024-03-04',"end_date":'2024-03-08')"},
      {"absence", &absence, "get_worker_absence_data_command", 9,
       R"("worker_id":14102,"date":'2024-03-01')"},
  };
  // Each id carries 2 in its upper 32 bits and the command's own number in the lower ones: for 7
  // that is 8589934592 + 7 = 8589934599. The cast to qint64 comes before the shift because
  // shifting a 32-bit int by 32 places is undefined.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.command->GetParams(), c.params);
    EXPECT_EQ(c.command->GetCommandName(), c.commandName);
    EXPECT_EQ(c.command->GetCommandId(), (qint64(2) << 32) | c.low);
  }
}

TEST_F(FlowModelsTest, ADayAnswerGivesLinesColumnsAndSums) {
  auto model = Model<TRemoteFlowDataModel>(DayAnswer);
  EXPECT_EQ(model->GetRowCount(), 3);
  EXPECT_EQ(model->GetHeadingCount(), 1);
  EXPECT_EQ(model->GetDataCount(), 2);
  // Column kind 7 is unknown and left out; the extension column is hidden.
  EXPECT_EQ(model->GetAllDefinitions()->Count(), 5);
  // The index is 1 although "id" precedes "7001" in the answer: hidden columns are placed after
  // the data columns. Tests that address cells by number rely on this order.
  EXPECT_EQ(ColumnOf(*model, "7001"), 1);
  EXPECT_EQ(Text(*model, 1, "worker"), "Marek Wiśniewski");
  EXPECT_EQ(Text(*model, 2, "7001"), "1800000");
  EXPECT_TRUE(model->GetRowValue(1, "7001")->IsNullOrEmpty());
  // The index here counts data columns and not all columns: 0 is "7001", which lists an extension
  // in "extension_cols", and 1 is "7002", which lists none.
  ASSERT_EQ(model->GetExtensionDefinitions(0).size(), 1);
  EXPECT_EQ(model->GetExtensionDefinitions(0)[0]->Name, "_ext_point_7001");
  EXPECT_TRUE(model->GetExtensionDefinitions(1).isEmpty());
  // Valid sums are found by the line's position.
  ASSERT_TRUE(model->GetValidRowSum(1));
  EXPECT_EQ(model->GetValidRowSum(1)->GetInt64(), 28800000);
  EXPECT_EQ(model->GetValidRowSum(2), nullptr);

  // One sum value serves all the cases in turn. This also shows that a sum starts afresh: after
  // "row 0" leaves 5400000 in it, "row 1 empty" must bring it back to 0.
  auto definition = SumDefinition();
  std::unique_ptr<TDataDstAbs> sum(definition->CreateBoundValue());
  struct SumCase {
    const char* name;
    int line;  // -1: the column sum of "7001"
    bool skipFirst;
    qint64 expected;
  };
  const SumCase sums[] = {
      {"row 0", 0, false, 5400000},
      {"row 1 empty", 1, false, 0},
      {"row 2", 2, false, 1800000},
      {"column", -1, false, 5400000},
      {"column without line 0", -1, true, 1800000},
  };
  for (const SumCase& c : sums) {
    SCOPED_TRACE(c.name);
    model->SkipFirstLine = c.skipFirst;
    if (c.line < 0)
      model->ColumnSum(model->GetDataDefinitions()->FindByName("7001"), sum.get());
    else
      model->RowSum(c.line, sum.get());
    EXPECT_EQ(sum->GetInt64(), c.expected);
  }
}

// An answer of {} has neither "columns" nor "rows", and the model must still go through loading
// and preparing without a date set. An empty change set then counts as a successful commit, and
// the request counter shows that no frame was spent on it.
TEST_F(FlowModelsTest, AnAnswerWithoutMembersLeavesAnEmptyModelAndAnEmptySetSendsNothing) {
  auto model = std::make_unique<TRemoteFlowDataModel>();
  model->LoadDefinition(AnswerOf(R"({})"));
  model->PrepareRows();
  EXPECT_EQ(model->GetRowCount(), 0);
  EXPECT_EQ(model->GetAllDefinitions()->Count(), 0);
  const int before = Requests();
  TDataDstSet changed;
  EXPECT_TRUE(model->Commit(changed));
  EXPECT_EQ(Requests(), before);
}

// Checks the text of a day's commit for five ways of editing, first with parameters filled in by
// hand and then through the model's own Commit. A line's hidden "id" supplies "resource_id" and
// the column's name supplies "prototype_id". These durations were given as plain values and not as
// stored tasks, so their "id" is 0.
TEST_F(FlowModelsTest, TheDayCommitWritesOneTaskPerChangedValue) {
  auto model = Model<TRemoteFlowDataModel>(DayAnswer);
  // The numbers are looked up once, on this model, and used on the new model of each case. That
  // works because both are built from the same answer and so have their columns in the same order.
  const int c7001 = ColumnOf(*model, "7001");
  const int c7002 = ColumnOf(*model, "7002");
  struct Case {
    const char* name;
    std::function<void(TRemoteFlowDataModel&, TDataDstSet&)> edit;
    QString params;
  };
  const Case cases[] = {
      {"a new duration",
       [&](TRemoteFlowDataModel& m, TDataDstSet& set) {
         TDataDstAbs* v = m.GetCellValue(1, c7001);
         v->SetText("5400000");
         set.Add(v);
         set.Add(v);
       },
       R"("date":'2024-03-05',"param_name":"duration","main_resource_def_id":8589934593,)"
       R"("tasks":[{"id":0,"value":5400000,"prototype_id":7001,"resource_id":14102}])"},
      {"a cleared new value writes nothing",
       [&](TRemoteFlowDataModel& m, TDataDstSet& set) {
         // The value was not in the answer and ends empty, so there is nothing to store and
         // nothing to remove. The whole "tasks" member is left out then, instead of being written
         // as an empty array.
         TDataDstAbs* v = m.GetCellValue(1, c7002);
         v->SetText("");
         set.Add(v);
       },
       R"("date":'2024-03-05',"param_name":"duration","main_resource_def_id":8589934593)"},
      {"an extension value with its base changed writes one task",
       [&](TRemoteFlowDataModel& m, TDataDstSet& set) {
         // "_ext_point_7001" and "7001" belong to one task, so changing both must not give two.
         // The extension is added to the set before its base to show that this does not depend on
         // the order; in the task the extension's member comes first.
         TDataDstAbs* base = m.GetCellValue(0, c7001);
         TDataDstAbs* points = m.GetRowValue(0, "_ext_point_7001");
         base->SetText("7200000");
         points->SetText("12");
         set.Add(points);
         set.Add(base);
       },
       R"("date":'2024-03-05',"param_name":"duration","main_resource_def_id":8589934593,)"
       R"("tasks":[{"_ext_point_7001":12,"id":0,"value":7200000,"prototype_id":7001,)"
       R"("resource_id":14101}])"},
      {"changes of several lines go by the lines, then by the columns",
       [&](TRemoteFlowDataModel& m, TDataDstSet& set) {
         for (auto [line, column, text] :
              {std::tuple{2, c7001, "900000"}, std::tuple{0, c7002, "2700000"},
               std::tuple{0, c7001, "4500000"}}) {
           TDataDstAbs* v = m.GetCellValue(line, column);
           v->SetText(QString::fromLatin1(text));
           set.Add(v);
         }
       },
       R"("date":'2024-03-05',"param_name":"duration","main_resource_def_id":8589934593,)"
       R"("tasks":[{"id":0,"value":4500000,"prototype_id":7001,"resource_id":14101},)"
       R"({"id":0,"value":2700000,"prototype_id":7002,"resource_id":14101},)"
       R"({"id":0,"value":900000,"prototype_id":7001,"resource_id":14103}])"},
      {"an extension value alone writes its base",
       [&](TRemoteFlowDataModel& m, TDataDstSet& set) {
         // The base was not touched, yet the task carries its present value, 1800000 from the
         // answer, beside the new 4. The extension has no task of its own, so it travels with the
         // base it extends.
         TDataDstAbs* points = m.GetRowValue(2, "_ext_point_7001");
         points->SetText("4");
         set.Add(points);
       },
       R"("date":'2024-03-05',"param_name":"duration","main_resource_def_id":8589934593,)"
       R"("tasks":[{"_ext_point_7001":4,"id":0,"value":1800000,"prototype_id":7001,)"
       R"("resource_id":14103}])"},
  };
  // Each case gets a model of its own because the edits write into it; on a shared model the
  // 5400000 of the first case would still be there in the next. The command and its parameters
  // hold plain pointers to the locals here, so GetParams is called while they are in scope.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = Model<TRemoteFlowDataModel>(DayAnswer);
    TDataDstSet changed;
    c.edit(*fresh, changed);
    TCommitFlowDataParameters parameters;
    parameters.Date = fresh->GetDate();
    parameters.ParamName = "duration";
    parameters.MainResourceId = StaffFlowResourceId;
    parameters.Rows = fresh->GetRows();
    parameters.DataDefinitions = fresh->GetDataDefinitions();
    parameters.HiddenDefinitions = fresh->GetHiddenDefinitions();
    parameters.Columns = fresh->GetColumns();
    parameters.SymbolColumn = fresh->GetSymbolColumn();
    parameters.Changed = &changed;
    TCommitFlowDataCommand command;
    command.Parameters = &parameters;
    EXPECT_EQ(command.GetParams(), c.params);
  }
  // The model sends the same and answers the server's verdict.
  TDataDstSet changed;
  TDataDstAbs* v = model->GetCellValue(1, c7001);
  v->SetText("5400000");
  changed.Add(v);
  Answer(R"({"success":1})");
  EXPECT_TRUE(model->Commit(changed));
  EXPECT_TRUE(LastFrame().contains(R"("tasks":[{"id":0,"value":5400000,"prototype_id":7001,)"))
      << LastFrame().toStdString();
  EXPECT_TRUE(model->HasDataToSave());
}

// A day of workers read by reference, one of them gone from the server, with stored tasks (7002),
// new durations with their points (7001) and a text prototype (7003).
const char* const StoredDayAnswer = R"({"success":1,"row_count":4,
 "columns":[
  {"name":"last_name","title":"Nazwisko","const_column_type":0,"id_data_field":14021,
   "id_option":14020,"is_ident":1},
  {"name":"7001","title":"Montaż","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"extension_cols":["_ext_point_7001"]},
  {"name":"7002","title":"Pakowanie","const_column_type":1,"id_data_field":14011,
   "id_domain":"21","id_option":14010},
  {"name":"7003","title":"Uwagi","const_column_type":1,"id_data_field":14013,"id_domain":"23",
   "id_option":14010},
  {"name":"_ext_point_7001","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"is_invisible":1}],
 "rows":[
  {"row_data_type":0,"col_name":"last_name","row_values":[{"row_num":0,"row_value":14101},
   {"row_num":1,"row_value":14199},{"row_num":2,"row_value":14103},{"row_num":3,"row_value":14104}]},
  {"row_data_type":1,"col_name":"7001","row_values":[{"row_num":0,"row_value":3600000},
   {"row_num":2,"row_value":1800000}]},
  {"row_data_type":0,"col_name":"7002","row_values":[{"row_num":0,"row_value":15001},
   {"row_num":2,"row_value":15002}]},
  {"row_data_type":1,"col_name":"7003","row_values":[{"row_num":2,"row_value":"Pakowanie"}]},
  {"row_data_type":1,"col_name":"_ext_point_7001","row_values":[{"row_num":0,"row_value":3}]}]})";

// The commit's text is the server's contract: each kind of change, in any order of editing, keeps
// the same tasks in the same order (lines as the answer gave them, then columns).
TEST_F(FlowModelsTest, EveryKindOfDayChangeSendsItsTasksByLineThenColumn) {
  const QString workers = QStringLiteral(
      R"({"14101":{"id":14101,"last_name":"Kowalczyk"},"14103":{"id":14103,"last_name":"Lis"},)"
      R"("14104":{"id":14104,"last_name":"Zając"}})");
  // Column "7002" has "row_data_type":0, so its "row_value" is the id of a stored task and the
  // duration comes from this reply: 15001 shows 1800000 on the first line and 15002 shows 900000
  // on the second.
  const QString tasks = QStringLiteral(R"({"15001":{"id":15001,"duration":1800000},)"
                                       R"("15002":{"id":15002,"duration":900000}})");
  using TEdits = std::vector<std::tuple<int, const char*, QString>>;
  // A case lists its edits in the order they are made, and the same cell may occur more than once.
  struct Case {
    const char* name;
    TEdits edits;  // line, column, text; in the order of editing
    QString tasks;
  };
  const QString head =
      R"("date":'2024-03-05',"param_name":"duration","main_resource_def_id":8589934593)";
  // A stored task keeps its id and sends its value as a quoted text ("id":15002,"value":"900000"),
  // while a new one sends id 0 and a bare number. Clearing a stored task sends its id with value
  // 0, and clearing a new one sends nothing. Setting 15002 to 1200000 and back to 900000 still
  // writes it, because membership in the change set decides and not a comparison with the first
  // value.
  const Case cases[] = {
      {"a duration changed writes it with its points",
       {{0, "7001", "5400000"}},
       R"([{"_ext_point_7001":3,"id":0,"value":5400000,"prototype_id":7001,)"
       R"("resource_id":14101}])"},
      {"a stored task changed back writes its id and value",
       {{1, "7002", "1200000"}, {1, "7002", "900000"}},
       R"([{"id":15002,"value":"900000","prototype_id":7002,"resource_id":14103}])"},
      {"a stored task cleared is removed by its id; a new one cleared writes nothing",
       {{0, "7002", ""}, {1, "7001", ""}},
       R"([{"id":15001,"value":0,"prototype_id":7002,"resource_id":14101}])"},
      {"a line without tasks gets new ones in column order",
       {{2, "7002", "2700000"}, {2, "7001", "600000"}},
       R"([{"id":0,"value":600000,"prototype_id":7001,"resource_id":14104},)"
       R"({"id":0,"value":2700000,"prototype_id":7002,"resource_id":14104}])"},
      {"lines edited backwards go in line order past the worker the server no longer has",
       {{2, "7001", "300000"}, {1, "7002", "600000"}, {0, "7001", "900000"}, {1, "7001", "60000"}},
       R"([{"_ext_point_7001":3,"id":0,"value":900000,"prototype_id":7001,"resource_id":14101},)"
       R"({"id":0,"value":60000,"prototype_id":7001,"resource_id":14103},)"
       R"({"id":15002,"value":"600000","prototype_id":7002,"resource_id":14103},)"
       R"({"id":0,"value":300000,"prototype_id":7001,"resource_id":14104}])"},
      {"a text with Polish letters and quotes is escaped",
       {{1, "7003", QStringLiteral(R"(Pilne „wg” "A\B" – O'Brien, żółć)")}},
       R"([{"id":0,"value":"Pilne „wg” \"A\\B\" – O'Brien, żółć","prototype_id":7003,)"
       R"("resource_id":14103}])"},
  };
  // The workers' option stays read after the first day.
  Answer(workers);
  // Replies are queued in the order the model asks for them: workers first, as they settle which
  // lines exist, then tasks. The first pass has one more workers' reply waiting, queued above the
  // loop, because the whole option is read that one time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(workers);  // the referenced workers
    Answer(tasks);    // the stored tasks
    auto model = Model<TRemoteFlowDataModel>(StoredDayAnswer);
    ASSERT_EQ(model->GetRowCount(), 3);
    // The set is filled in the order of editing, which the cases choose to differ from the order
    // of the lines. ASSERT_NE ends the test at a column that is not found, before the null pointer
    // would be used.
    TDataDstSet changed;
    for (const auto& [line, column, text] : c.edits) {
      TDataDstAbs* value = model->GetRowValue(line, QString::fromLatin1(column));
      ASSERT_NE(value, nullptr) << line << " " << column;
      value->SetText(text);
      changed.Add(value);
    }
    Answer(R"({"success":1})");
    EXPECT_TRUE(model->Commit(changed));
    // The opening and closing braces are part of the searched text. Since the frame is only
    // searched and not compared whole, they make sure that nothing stands before "date" and that
    // nothing follows the last task.
    const QString sent = u'{' + head + QStringLiteral(R"(,"tasks":)") + c.tasks + u'}';
    EXPECT_TRUE(LastFrame().contains(sent)) << LastFrame().toStdString() << "\n"
                                            << sent.toStdString();
  }
}

// A day whose answer repeats itself: a name both a heading and a data column, a column given twice,
// values for a line that is none and a column that is none, a default for the lines without a
// value, and a hidden extension read before its base.
const char* const TangledDayAnswer = R"({"success":1,"row_count":3,
 "columns":[
  {"name":"worker","title":"Pracownik","const_column_type":2,"id_domain":"1"},
  {"name":"7001","title":"Zlecenie","const_column_type":2,"id_domain":"1"},
  {"name":"id","const_column_type":2,"id_domain":"8","is_invisible":1},
  {"name":"7001","title":"Montaż","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"extension_cols":["_ext_point_7001"]},
  {"name":"7002","title":"Pakowanie","const_column_type":1,"id_data_field":14011,
   "id_domain":"21","id_option":14010,"default_value":"600000"},
  {"name":"7003","title":"Uwagi","const_column_type":1,"id_data_field":14013,"id_domain":"23",
   "id_option":14010},
  {"name":"_ext_point_7001","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"is_invisible":1}],
 "rows":[
  {"row_data_type":1,"col_name":"_ext_point_7001","row_values":[{"row_num":2,"row_value":5},
   {"row_num":0,"row_value":2}]},
  {"row_data_type":1,"col_name":"worker","row_values":[{"row_num":2,"row_value":"Ewa Lis"},
   {"row_num":0,"row_value":"Anna Kowalczyk"},{"row_num":1,"row_value":"Marek Wiśniewski"},
   {"row_num":7,"row_value":"Nikt"}]},
  {"row_data_type":1,"col_name":"7001","row_values":[{"row_num":1,"row_value":3600000},
   {"row_num":0,"row_value":1800000},{"row_num":1,"row_value":2700000}]},
  {"row_data_type":1,"col_name":"8000","row_values":[{"row_num":0,"row_value":1}]},
  {"row_data_type":1,"col_name":"7002","row_values":[{"row_num":2,"row_value":900000}]},
  {"row_data_type":1,"col_name":"id","row_values":[{"row_num":0,"row_value":14101},
   {"row_num":1,"row_value":14102},{"row_num":2,"row_value":14103}]},
  {"row_data_type":1,"col_name":"7003","row_values":[{"row_num":1,"row_value":"Pilne „wg” O'Brien"}]},
  {"row_data_type":1,"col_name":"worker","row_values":[{"row_num":1,"row_value":"Marek Nowak"}]}],
 "valid_rowsums":[{"row_num":0,"row_value":5400000}]})";

// The day's items in the other forms an answer may give them: members in the other order, in
// capitals, with a member more, numbers as text or with decimals, a value absent or null, a key
// given twice, an item that is no object.
const char* const LooseDayAnswer = R"({"success":1,"row_count":3,
 "columns":[
  {"name":"worker","title":"Pracownik","const_column_type":2,"id_domain":"1"},
  {"name":"id","const_column_type":2,"id_domain":"8","is_invisible":1},
  {"name":"7001","title":"Montaż","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"extension_cols":["_ext_point_7001"]},
  {"name":"7002","title":"Pakowanie","const_column_type":1,"id_data_field":14011,
   "id_domain":"21","id_option":14010},
  {"name":"_ext_point_7001","const_column_type":1,"id_data_field":14011,"id_domain":"21",
   "id_option":14010,"is_invisible":1}],
 "rows":[
  {"row_data_type":1,"col_name":"worker","row_values":[{"row_value":"Anna Kowalczyk","row_num":0},
   {"ROW_NUM":1,"Row_Value":"Marek Wiśniewski"},{"row_num":"2","note":"x","row_value":"Ewa Lis"}]},
  {"row_data_type":1,"col_name":"id","row_values":[{"row_num":0,"row_value":"14101"},
   {"row_num":1.0,"row_value":14102},{"row_num":2,"row_value":14103}]},
  {"row_data_type":1,"col_name":"7001","row_values":[{"row_num":2},
   {"row_num":1,"row_value":"3600000"},[0,1800000]]},
  {"row_data_type":1,"col_name":"7002","row_values":[{"row_num":0,"row_value":null},
   {"row_num":1,"row_value":900000,"row_num":2}]},
  {"row_data_type":1,"col_name":"_ext_point_7001","row_values":[{"a":1,"b":2,"c":3,"d":4,
   "e":5,"row_value":4,"row_num":1}]}],
 "valid_rowsums":[{"Row_Num":0,"row_value":5400000}]})";

// What every line holds and shows, whatever way the answer gives it: the line's values in the
// order they joined it (made when a cell first asks for them), every cell's text, and the sums.
TEST_F(FlowModelsTest, EveryLineHoldsAndShowsWhatItsAnswerGaveIt) {
  // Reads a line's values without asking for cells, so it shows what the line holds at that
  // moment. A value that was never needed does not appear, and this is what sets "before" apart
  // from "after".
  auto lineText = [](TFlowModelAbs& model, int line) {
    QStringList members;
    TDataEditMap* values = model.GetRow(line)->GetValues();
    for (int i = 0; i < values->Count(); ++i)
      members.append(values->GetValue(i)->GetKey() + u'=' + values->GetValue(i)->GetString());
    return members.join(u',');
  };
  auto cellsText = [](TFlowModelAbs& model, int line) {
    QStringList cells;
    for (int c = 0; c < model.GetAllDefinitions()->Count(); ++c) {
      TDataDstAbs* value = model.GetCellValue(line, c);
      cells.append(value ? value->GetString() : QStringLiteral("<none>"));
    }
    return cells.join(u'|');
  };
  // One answer with everything expected of it. Rows of cells are joined by "|" in the order of all
  // columns, hidden ones last, and lines of values by "," in the order in which they joined the
  // line.
  struct Case {
    const char* name;
    const char* answer;
    QStringList before;  // each line's values as read
    QStringList cells;   // each line's cells
    QStringList after;   // each line's values once every cell was shown
    QList<qint64> rowSums;
    QList<qint64> columnSums;  // of every column of the lines, summable or not (-1)
  };
  const Case cases[] = {
      {"day",
       DayAnswer,
       {R"(worker=Anna Kowalczyk,id=14101,7001=3600000,7002=1800000)",
        R"(worker=Marek Wiśniewski,id=14102)", R"(worker=Ewa Lis,id=14103,7001=1800000)"},
       {R"(Anna Kowalczyk|3600000|1800000|14101|)", R"(Marek Wiśniewski|||14102|)",
        R"(Ewa Lis|1800000||14103|)"},
       {R"(worker=Anna Kowalczyk,id=14101,7001=3600000,7002=1800000,_ext_point_7001=)",
        R"(worker=Marek Wiśniewski,id=14102,7001=,7002=,_ext_point_7001=)",
        R"(worker=Ewa Lis,id=14103,7001=1800000,7002=,_ext_point_7001=)"},
       {5400000, 0, 1800000},
       {-1, 5400000, 1800000, -1, 0}},
      {"tangled day",
       TangledDayAnswer,
       {R"(_ext_point_7001=2,worker=Anna Kowalczyk,7001=1800000,7002=600000,id=14101)",
        R"(worker=Marek Nowak,7001=2700000,7002=600000,id=14102,7003=Pilne „wg” O'Brien)",
        R"(_ext_point_7001=5,worker=Ewa Lis,7002=900000,id=14103)"},
       {R"(Anna Kowalczyk|1800000|1800000|600000||14101|2)",
        R"(Marek Nowak|2700000|2700000|600000|Pilne „wg” O'Brien|14102|)",
        R"(Ewa Lis|||900000||14103|5)"},
       {R"(_ext_point_7001=2,worker=Anna Kowalczyk,7001=1800000,7002=600000,id=14101,7003=)",
        R"(worker=Marek Nowak,7001=2700000,7002=600000,id=14102,7003=Pilne „wg” O'Brien,_ext_point_7001=)",
        R"(_ext_point_7001=5,worker=Ewa Lis,7002=900000,id=14103,7001=,7003=)"},
       {2400000, 3300000, 900000},
       {-1, -1, 4500000, 2100000, -1, -1, 7}},
      {"stored day",
       StoredDayAnswer,
       {R"(last_name=Kowalczyk,id=14101,7001=3600000,7002=1800000,_ext_point_7001=3)",
        R"(last_name=Lis,id=14103,7001=1800000,7002=900000,7003=Pakowanie)",
        R"(last_name=Zając,id=14104)"},
       {R"(Kowalczyk|3600000|1800000||3|14101)", R"(Lis|1800000|900000|Pakowanie||14103)",
        R"(Zając|||||14104)"},
       {R"(last_name=Kowalczyk,id=14101,7001=3600000,7002=1800000,_ext_point_7001=3,7003=)",
        R"(last_name=Lis,id=14103,7001=1800000,7002=900000,7003=Pakowanie,_ext_point_7001=)",
        R"(last_name=Zając,id=14104,7001=,7002=,7003=,_ext_point_7001=)"},
       {5400000, 2700000, 0},
       {-1, 5400000, 2700000, -1, 3, -1}},
      {"month of a worker",
       MonthAnswer,
       {R"(date=2024-03-01,_default_value_symbol=p,7001=28800000,symbol=p)",
        R"(date=2024-03-02,symbol=U)", R"(date=2024-03-04,_default_value_symbol=p,symbol=p)"},
       {R"(2024-03-01|p|28800000|p)", R"(2024-03-02|U||)", R"(2024-03-04|p||p)"},
       {R"(date=2024-03-01,_default_value_symbol=p,7001=28800000,symbol=p)",
        R"(date=2024-03-02,symbol=U,7001=,_default_value_symbol=)",
        R"(date=2024-03-04,_default_value_symbol=p,symbol=p,7001=)"},
       {28800000, 0, 0},
       {-1, -1, 28800000, -1}},
      {"loose items",
       LooseDayAnswer,
       {R"(worker=Anna Kowalczyk,id=14101,7002=null)",
        R"(worker=Marek Wiśniewski,id=14102,7001=3600000,7002=900000,_ext_point_7001=4)",
        R"(worker=Ewa Lis,id=14103,7001=)"},
       {R"(Anna Kowalczyk||null|14101|)", R"(Marek Wiśniewski|3600000|900000|14102|4)",
        R"(Ewa Lis|||14103|)"},
       {R"(worker=Anna Kowalczyk,id=14101,7002=null,7001=,_ext_point_7001=)",
        R"(worker=Marek Wiśniewski,id=14102,7001=3600000,7002=900000,_ext_point_7001=4)",
        R"(worker=Ewa Lis,id=14103,7001=,7002=,_ext_point_7001=)"},
       {0, 4500000, 0},
       {-1, 3600000, 900000, -1, 4}},
  };
  const QString workers = QStringLiteral(
      R"({"14101":{"id":14101,"last_name":"Kowalczyk"},"14103":{"id":14103,"last_name":"Lis"},)"
      R"("14104":{"id":14104,"last_name":"Zając"}})");
  const QString tasks = QStringLiteral(R"({"15001":{"id":15001,"duration":1800000},)"
                                       R"("15002":{"id":15002,"duration":900000}})");
  // This reply is for the first read of the whole workers' option. Only the stored day has lines
  // read by reference; the pair queued in the loop is the same for the other answers, which keeps
  // the loop free of special cases.
  Answer(workers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same whether the sums come once every cell was shown, before the lines are read, after
    // or between.
    for (const int summedAfter : {-1, 3, 0, 1}) {
      // The number tells before which line the sums are taken: 0 is before the first line is
      // listed, 1 between the first and the second, 3 after the last one but before the cells are
      // shown, and -1 at the very end.
      SCOPED_TRACE(summedAfter);
      Answer(workers);
      Answer(tasks);
      auto model = Model<TRemoteFlowDataModel>(c.answer);
      auto definition = SumDefinition();
      QList<qint64> rowSums, columnSums;
      // Takes the sums of the lines one by one and those of the columns in a single call, so both
      // ways of summing are exercised. The results go into the lists outside, which are compared
      // at the end of the pass whenever the sums were taken.
      auto sum = [&] {
        std::unique_ptr<TDataDstAbs> lineSum(definition->CreateBoundValue());
        for (int line = 0; line < model->GetRowCount(); ++line) {
          model->RowSum(line, lineSum.get());
          rowSums.append(lineSum->GetInt64());
        }
        TDataDefinitionList* all = model->GetAllDefinitions();
        std::vector<std::unique_ptr<TDataDstAbs>> columns;
        std::vector<std::pair<TDataDefinition*, TDataDstAbs*>> pairs;
        for (int i = 0; i < all->Count(); ++i) {
          // A column that cannot be summed gets a null target, and the pair is still passed on, so
          // ColumnSums has to accept it. The pairs hold plain pointers while the vector owns the
          // values; they survive the vector's growth because only the unique_ptr moves and not the
          // value behind it.
          columns.emplace_back(all->GetDefinition(i)->Domain &&
                                       all->GetDefinition(i)->Domain->IsSummable()
                                   ? definition->CreateBoundValue()
                                   : nullptr);
          pairs.emplace_back(all->GetDefinition(i), columns.back().get());
        }
        model->ColumnSums(pairs);
        // A sum of 0 and a column without a sum have to stay distinct, so the latter is noted as
        // -1. The extension column of the plain day, for example, is summable but empty and gives
        // 0.
        for (const auto& column : columns) columnSums.append(column ? column->GetInt64() : -1);
      };
      QStringList before, cells, after;
      for (int line = 0; line < model->GetRowCount(); ++line) {
        // Covers the settings 0 and 1. The setting 3 equals the line count and never matches in
        // this loop, so the check after it takes care of that one, and -1 waits until everything
        // has been shown and listed again.
        if (line == summedAfter) sum();
        before.append(lineText(*model, line));
      }
      if (summedAfter >= model->GetRowCount()) sum();
      // The order of these two loops matters: the cells are asked for first, on all lines, so that
      // the second listing sees the values this made.
      for (int line = 0; line < model->GetRowCount(); ++line) cells.append(cellsText(*model, line));
      for (int line = 0; line < model->GetRowCount(); ++line) after.append(lineText(*model, line));
      if (summedAfter < 0) sum();
      // A sum makes the values of a column that is not the lines' own of its name: a line
      // listed after the sums holds them.
      const int listedFirst = summedAfter < 0 ? 3 : summedAfter;
      // Compares just the lines listed before the sums were taken: none for 0, the first for 1,
      // all three for 3 and -1. Cells, the later listing and the sums are compared in full,
      // because they must not depend on when the summing happened.
      EXPECT_EQ(before.mid(0, listedFirst), c.before.mid(0, listedFirst))
          << before.join(u'\n').toStdString();
      EXPECT_EQ(cells, c.cells) << cells.join(u'\n').toStdString();
      EXPECT_EQ(after, c.after) << after.join(u'\n').toStdString();
      EXPECT_EQ(rowSums, c.rowSums);
      EXPECT_EQ(columnSums, c.columnSums);
    }
  }
}

// The answer as the server sends it, on one line: what the server writes is compact.
QByteArray Compact(const char* text) {
  // Removes each line break with the indentation that follows it. Blanks within a line stay, so
  // texts such as "Anna Kowalczyk" are not harmed. An escaped \n inside a JSON text is a backslash
  // and a letter here, not a line break, and is kept as well.
  return QString::fromUtf8(text).remove(QRegularExpression(QStringLiteral("\n *"))).toUtf8();
}

// A day whose items hold what a server's text may: escapes, Polish letters, capitals, keys twice,
// members absent, null, true, arrays and objects as values, huge and negative line numbers, numbers
// as text, an empty object, items that are no objects, an unknown column and type, a member
// keyed "_...", blanks.
const char* const OddDayAnswer =
    R"({"success":1,"row_count":4,"columns":[)"
    R"({"name":"worker","title":"Pracownik","const_column_type":2,"id_domain":"1"},)"
    R"({"name":"id","const_column_type":2,"id_domain":"8","is_invisible":1},)"
    R"({"name":"7001","title":"Montaż","const_column_type":1,"id_data_field":14011,"id_domain":"21",)"
    R"("id_option":14010,"extension_cols":["_ext_point_7001"]},)"
    R"({"name":"7002","title":"Pakowanie","const_column_type":1,"id_data_field":14011,)"
    R"("id_domain":"21","id_option":14010},)"
    R"({"name":"7003","title":"Uwagi","const_column_type":1,"id_data_field":14013,"id_domain":"23",)"
    R"("id_option":14010},)"
    R"({"name":"_ext_point_7001","const_column_type":1,"id_data_field":14011,"id_domain":"21",)"
    R"("id_option":14010,"is_invisible":1}],"rows":[)"
    R"({"row_data_type":1,"col_name":"worker","row_values":[{"row_num":0,"row_value":"Zażółć \"gęślą\" jaźń\n"},)"
    R"({"ROW_NUM":1,"Row_Value":"\u0141ukasz \\ {[\"]}"},{"row_num":2,"row_value":"Ewa","row_value":"Dwa razy"},)"
    R"({"row_num":"3","row_value":"Trzy"}]},)"
    R"({"row_data_type":1,"col_name":"id","row_values":[{"row_num":0,"row_value":14101},)"
    R"({"row_num":1,"row_value":14102},{"row_num":2,"row_value":14103},{"row_num":3,"row_value":14104}]},)"
    R"({"Row_Data_Type":1,"COL_NAME":"7001","row_values":[{"row_num":0,"row_value":3600000},{"row_num":1},)"
    R"({"row_value":900000},{"row_num":2,"row_num":3,"row_value":"1800000"},)"
    R"({"row_num":99999999999999999999,"row_value":60000},{"row_num":-1,"row_value":60000},)"
    R"({"row_num":3.0,"row_value":120000},{"row_num":007,"row_value":180000},5,null,[1,{"a":"]"}],"x"]},)"
    R"({"row_data_type":"1","col_name":"7002","col_name":"7001","row_values":[{"row_num":0,"row_value":null},)"
    R"({"row_num":1,"row_value":true},{"row_num":2,"row_value":{"a":[1,"]"]}},{"row_num":3,"row_value":[600000]}]},)"
    R"({"row_data_type":1,"col_name":"7003","row_values":[{"row_num":0,"row_value":"Pilne „wg” O'Brien\t\u00e9"},)"
    R"({"row_num":1,"row_value":""},{"row_num":2,"row_value":"a\\"},{"row_num":3,"row_value":-12.5e3}]},)"
    R"({"row_data_type":1,"col_name":"_ext_point_7001","row_values":[{"row_num":1,"row_value":4},{}]},)"
    R"({"row_data_type":1,"col_name":"7002"},)"
    R"({"row_data_type":1,"col_name":"8000","row_values":[{"row_num":0,"row_value":1}]},)"
    R"({"row_data_type":1,"col_name":"7002","_note":1,"row_values":[{"row_num":3,"row_value":300000}]},)"
    R"({"row_data_type":2,"col_name":"7002","row_values":[{"row_num":2,"row_value":300000}]},)"
    R"({"row_data_type":1, "col_name":"7002","row_values":[ {"row_num":1,"row_value":240000}]}],)"
    R"("valid_rowsums":[{"row_num":0,"row_value":5400000}]})";

// The same answer read from the server's bytes and from the same text as characters: every line
// holds and shows the same, and the sums are the same, whether summed first or last.
TEST_F(FlowModelsTest, ADayReadFromItsBytesHoldsWhatItsCharactersHold) {
  // Runs each answer through ParseUtf8 and through Parse and demands the same lines and sums from
  // both. No expected texts are given: the character side serves as the measure, and the tests
  // before and after this one pin the actual contents for several of the answers.
  const QString workers = QStringLiteral(
      R"({"14101":{"id":14101,"last_name":"Kowalczyk"},"14103":{"id":14103,"last_name":"Lis"},)"
      R"("14104":{"id":14104,"last_name":"Zając"}})");
  const QString tasks = QStringLiteral(R"({"15001":{"id":15001,"duration":1800000},)"
                                       R"("15002":{"id":15002,"duration":900000}})");
  // Everything a line shows and sums, in the order asked.
  auto seen = [this](TFlowModelAbs& model, bool summedFirst) {
    QStringList out;
    auto sums = [&] {
      auto definition = SumDefinition();
      std::unique_ptr<TDataDstAbs> sum(definition->CreateBoundValue());
      for (int line = 0; line < model.GetRowCount(); ++line) {
        model.RowSum(line, sum.get());
        out.append(QStringLiteral("sum %1: %2").arg(line).arg(sum->GetInt64()));
        TJsonValue* valid = model.GetValidRowSum(line);
        out.append(valid ? valid->GetString() : QStringLiteral("<none>"));
      }
      TDataDefinitionList* all = model.GetAllDefinitions();
      for (int i = 0; i < all->Count(); ++i) {
        // A definition may have no domain, so the pointer is tested before it is asked. The
        // column's index is written into the entry, so skipping a column does not blur which sum
        // belongs to which column.
        if (!all->GetDefinition(i)->Domain || !all->GetDefinition(i)->Domain->IsSummable())
          continue;
        model.ColumnSum(all->GetDefinition(i), sum.get());
        out.append(QStringLiteral("column %1: %2").arg(i).arg(sum->GetInt64()));
      }
    };
    if (summedFirst) sums();
    // Cells come before the listing of each line's values, so this listing also shows in what
    // order the values were made while the cells were read.
    for (int line = 0; line < model.GetRowCount(); ++line)
      for (int c = 0; c < model.GetAllDefinitions()->Count(); ++c) {
        TDataDstAbs* value = model.GetCellValue(line, c);
        out.append(value ? value->GetKey() + u'=' + value->GetString() : QStringLiteral("<none>"));
      }
    for (int line = 0; line < model.GetRowCount(); ++line) {
      TDataEditMap* values = model.GetRow(line)->GetValues();
      for (int i = 0; i < values->Count(); ++i)
        out.append(values->GetValue(i)->GetKey() + u'=' + values->GetValue(i)->GetString());
    }
    if (!summedFirst) sums();
    return out;
  };
  // The five answers of the test above and the one with odd items. Adding an answer here is enough
  // to have both parsers compared on it, provided its line breaks stand between JSON items and not
  // inside a text, since Compact removes them.
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {{"day", DayAnswer},
               {"tangled day", TangledDayAnswer},
               {"stored day", StoredDayAnswer},
               {"month of a worker", MonthAnswer},
               {"loose items", LooseDayAnswer},
               {"odd items", OddDayAnswer}};
  // The workers' option stays read after the first day.
  Answer(workers);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both parsers get the same compact text, so a difference in the result can come only from the
    // way it was read and not from the layout of the fixture.
    const QByteArray bytes = Compact(c.answer);
    for (const bool summedFirst : {false, true}) {
      // Indexed by fromBytes: entry 0 is what the characters gave and entry 1 what the bytes gave.
      // Both are filled before the comparison below the inner loop.
      QStringList asRead[2];
      for (const bool fromBytes : {false, true}) {
        Answer(workers);
        Answer(tasks);
        auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
        if (fromBytes)
          ASSERT_TRUE(TJsonParser::ParseUtf8(bytes, answer.get()));
        else
          ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(bytes), answer.get()));
        // Repeats the steps of Model by hand, because that helper reads through AnswerOf and here
        // the parser has to be chosen. The answer is moved in and belongs to the model from then
        // on.
        TRemoteFlowDataModel model;
        model.LoadDefinition(std::move(answer));
        model.SetDate(SafeEncodeDate(2024, 3, 5));
        model.PrepareRows();
        asRead[fromBytes] = seen(model, summedFirst);
      }
      EXPECT_EQ(asRead[1], asRead[0]) << asRead[0].join(u'\n').toStdString();
    }
  }
}

// Pins what the odd answer must give, where the test above only requires the two parsers to agree.
// It reads the bytes directly; the fixture is already on one line, so Compact is not needed, and
// no date is set because nothing is committed.
TEST_F(FlowModelsTest, TheOddItemsOfADayGiveEachLineWhatTheyGaveIt) {
  auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
  ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(OddDayAnswer), answer.get()));
  TRemoteFlowDataModel model;
  model.LoadDefinition(std::move(answer));
  model.PrepareRows();
  ASSERT_EQ(model.GetRowCount(), 4);
  // Builds one text per line with the cells in column order: worker, 7001, 7002, 7003, and then
  // the hidden id and the extension.
  QStringList lines;
  for (int line = 0; line < model.GetRowCount(); ++line) {
    QStringList cells;
    for (int c = 0; c < model.GetAllDefinitions()->Count(); ++c) {
      TDataDstAbs* value = model.GetCellValue(line, c);
      cells.append(value ? value->GetString() : QStringLiteral("<none>"));
    }
    lines.append(cells.join(u'|'));
  }
  // The first of a key counts, in any letters' case; a value absent reads empty; an item that is
  // no object, an empty object, an unknown column or type give nothing; the last value a line is
  // given stands.
  const QStringList expected = {
      QStringLiteral("Zażółć \"gęślą\" jaźń\r\n|60000|null|Pilne „wg” O'Brien\té|14101|"),
      QStringLiteral("Łukasz \\ {[\"]}||240000||14102|4"),
      QStringLiteral("Ewa|1800000||a\\|14103|"),
      QStringLiteral("Trzy|120000|300000|-12.5e3|14104|")};
  EXPECT_EQ(lines, expected) << lines.join(u'\n').toStdString();
}

// The cells of a column start out described alike, and a layout may then change the title, the
// required mark and the read-only mark for one line. The test makes sure that such a change does
// not reach the column or its other lines.
TEST_F(FlowModelsTest, WhatALineChangesOfItsColumnStaysWithThatLine) {
  auto model = Model<TRemoteFlowDataModel>(DayAnswer);
  const int c7001 = ColumnOf(*model, "7001");
  TDataDstAbs* first = model->GetCellValue(0, c7001);
  TDataDstAbs* second = model->GetCellValue(2, c7001);
  ASSERT_TRUE(first && second);
  TComponentLayoutData row;
  row.Title = QStringLiteral("Montaż ręczny");
  row.Required = true;
  row.ReadOnly = true;
  model->GetRow(0)->ApplyComponentSettings(first, &row);
  EXPECT_EQ(first->GetDefinition()->GetTitle(), QStringLiteral("Montaż ręczny"));
  EXPECT_TRUE(first->GetDefinition()->Required);
  EXPECT_TRUE(first->IsReadOnly());
  // The other line and the column itself are as the answer made them.
  for (TDataDefinition* other :
       {second->GetDefinition(), model->GetAllDefinitions()->GetDefinition(c7001)}) {
    EXPECT_EQ(other->GetTitle(), QStringLiteral("Montaż"));
    EXPECT_FALSE(other->Required);
    EXPECT_FALSE(other->ClientNotEdit);
  }
  EXPECT_FALSE(second->IsReadOnly());
  // The line's changed definition must still carry the column's name, because values are found and
  // written by that key.
  EXPECT_EQ(first->GetKey(), QStringLiteral("7001"));
  EXPECT_EQ(Text(*model, 2, "7001"), "1800000");
}

// Here the lines are the days of one worker. The line's symbol rules its other cells: with "p" the
// duration can be edited and the sum is checked, with "U" neither. The commit then takes the
// worker from the parameters and the day from the line.
TEST_F(FlowModelsTest, AMonthOfAWorkerReadsSymbolsAndNumbersDaysFromOne) {
  auto model = Model<TMonthWorkerDataModel>(MonthAnswer);
  ASSERT_EQ(model->GetRowCount(), 3);
  // IsCellReadOnly counts data columns, so "symbol" is 0 and "7001" is 1, without the "date"
  // heading in front.
  const int dataSymbol = 0;
  const int data7001 = 1;
  // Line 0 and 2 take "p" from their own default; line 1 is on leave.
  struct Case {
    int line;
    QString symbol;
    bool readOnly;
    bool checked;
  };
  const Case cases[] = {{0, "p", false, true}, {1, "U", true, false}, {2, "p", false, true}};
  // IsCellReadOnly takes the column first and the line second, the reverse of GetCellValue. The
  // symbol's own cell stays open on a day of leave too, or the leave could not be taken back.
  // Column 2 lies past the two data columns and counts as read-only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Text(*model, c.line, "symbol"), c.symbol);
    EXPECT_EQ(model->IsCellReadOnly(data7001, c.line), c.readOnly);
    EXPECT_FALSE(model->IsCellReadOnly(dataSymbol, c.line));
    EXPECT_TRUE(model->IsCellReadOnly(2, c.line));
    EXPECT_EQ(model->IsRowSumChecked(c.line), c.checked);
  }
  TDataDstSet changed;
  // Both numbers are 2 but mean different things: the third line, and the third of all columns,
  // which is "7001" after "date" and "symbol". The cell is empty in the answer and is made by this
  // call.
  TDataDstAbs* v = model->GetCellValue(2, 2);
  ASSERT_TRUE(v);
  v->SetText("3600000");
  changed.Add(v);
  TCommitFlowDataParametersMonth parameters;
  parameters.Date = SafeEncodeDate(2024, 3, 1);
  parameters.ParamName = "duration";
  parameters.MainResourceId = StaffFlowResourceId;
  parameters.Rows = model->GetRows();
  // In a month the lines carry no worker of their own, so "resource_id" comes from here.
  parameters.WorkerId = 14102;
  parameters.DataDefinitions = model->GetDataDefinitions();
  parameters.Columns = model->GetColumns();
  parameters.SymbolColumn = model->GetSymbolColumn();
  parameters.Changed = &changed;
  TCommitFlowDataCommandInMonth command;
  command.Parameters = &parameters;
  // The task says "day":3 although the line's date is 2024-03-04: the day is the line's position
  // counted from one, 2 + 1, and not the day of the date shown. The answer has to give a line to
  // each day of the month for the two to agree.
  EXPECT_EQ(command.GetParams(),
            R"("date":'2024-03-01',"param_name":"duration","main_resource_def_id":8589934593,)"
            R"("month_resolution":1,"tasks":[{"id":0,"value":3600000,"prototype_id":7001,)"
            R"("resource_id":14102,"day":3}])");
}

// A flow's lines are as many as its answer's count, up to a bound: beyond it, or below none, the
// count is refused and the flow has no lines (none is made for it).
TEST_F(FlowModelsTest, TheLineCountIsBoundedBeforeLinesAreMade) {
  // 4294967299 is 2^32 + 3 and would turn into a harmless-looking 3 if it were cut to 32 bits
  // before the check; the largest 64-bit number would turn into -1. The count written as text is
  // held to the same bound. With 5 the flow has more lines than the answer has values for, which
  // is allowed.
  const struct {
    const char* count;
    int lines;
  } cases[] = {
      {"3", 3},          {"5", 5},  {R"("100001")", 0},
      {"4294967299", 0}, {"-1", 0}, {"9223372036854775807", 0},
  };
  for (const auto& c : cases) {
    // The count is swapped inside a copy of the day's answer, so the columns and values stay the
    // same and the count alone decides the outcome. The searched text must match the fixture
    // exactly, blanks included.
    QString answer = QString::fromUtf8(DayAnswer);
    answer.replace(QStringLiteral(R"("row_count":3)"),
                   QStringLiteral(R"("row_count":)") + QString::fromUtf8(c.count));
    auto model = Model<TRemoteFlowDataModel>(answer.toUtf8().constData());
    EXPECT_EQ(model->GetRowCount(), c.lines) << c.count;
    if (c.lines == 0) continue;
    EXPECT_EQ(Text(*model, 2, "worker"), "Ewa Lis") << c.count;
  }
}

// An item of a column's values or of the valid sums that is no object names no line: it is
// passed over and leaves line 0 (the line a missing "row_num" reads as) as it was.
TEST_F(FlowModelsTest, ItemsThatAreNoObjectsLeaveLineZeroAlone) {
  const char* const items[] = {"5", R"("x")", "[0,1800000]", "null", "true", "[]"};
  for (const char* item : items) {
    SCOPED_TRACE(item);
    QString answer = QString::fromUtf8(DayAnswer);
    // The item is put in three places: after the last duration of "7001", between the first two
    // workers, and after the last valid sum. The position differs on purpose, so an item is passed
    // over both at the end of a list and in front of further items.
    answer.replace(QStringLiteral(R"({"row_num":2,"row_value":1800000}]})"),
                   QStringLiteral(R"({"row_num":2,"row_value":1800000},%1]})").arg(item));
    answer.replace(QStringLiteral(R"({"row_num":0,"row_value":"Anna Kowalczyk"},)"),
                   QStringLiteral(R"({"row_num":0,"row_value":"Anna Kowalczyk"},%1,)").arg(item));
    answer.replace(QStringLiteral(R"("row_value":28800000}])"),
                   QStringLiteral(R"("row_value":28800000},%1])").arg(item));
    // If the fixture is reworded and the searched texts are no longer found, the answer stays as
    // it was and the expectations below would hold without testing anything. This stops the test
    // in that case.
    ASSERT_NE(answer, QString::fromUtf8(DayAnswer));
    auto model = Model<TRemoteFlowDataModel>(answer.toUtf8().constData());
    ASSERT_EQ(model->GetRowCount(), 3);
    EXPECT_EQ(Text(*model, 0, "worker"), "Anna Kowalczyk");
    EXPECT_EQ(Text(*model, 0, "7001"), "3600000");
    EXPECT_EQ(Text(*model, 2, "7001"), "1800000");
    ASSERT_TRUE(model->GetValidRowSum(0));
    EXPECT_EQ(model->GetValidRowSum(0)->GetInt64(), 5400000);
    ASSERT_TRUE(model->GetValidRowSum(1));
    EXPECT_EQ(model->GetValidRowSum(1)->GetInt64(), 28800000);
  }
}

TEST_F(FlowModelsTest, TheDaySymbolDecidesReadOnlyCellsAndCheckedSums) {
  // A day with a symbol column whose default is "p".
  const char* const answer = R"({"success":1,"row_count":2,
   "columns":[
    {"name":"id","const_column_type":2,"id_domain":"8","is_invisible":1},
    {"name":"symbol","const_column_type":1,"id_data_field":14012,"id_domain":"22",
     "id_option":14010,"default_value":"p"},
    {"name":"7001","const_column_type":1,"id_data_field":14011,"id_domain":"21","id_option":14010}],
   "rows":[
    {"row_data_type":1,"col_name":"id","row_values":[{"row_num":0,"row_value":14101},
     {"row_num":1,"row_value":14102}]},
    {"row_data_type":1,"col_name":"symbol","row_values":[{"row_num":1,"row_value":"U"}]}]})";
  auto model = Model<TRemoteFlowDataModel>(answer);
  EXPECT_EQ(Text(*model, 0, "symbol"), "p");
  EXPECT_FALSE(model->IsCellReadOnly(1, 0));
  EXPECT_TRUE(model->IsCellReadOnly(1, 1));
  EXPECT_FALSE(model->IsCellReadOnly(0, 1));
  EXPECT_TRUE(model->IsRowSumChecked(0));
  EXPECT_FALSE(model->IsRowSumChecked(1));
  // A symbol the server did not store is nothing to save; a duration is.
  EXPECT_FALSE(model->HasDataToSave());
  // Writing the text is enough for HasDataToSave to turn true; no change set is involved, so the
  // model looks at its own values.
  model->GetRowValue(0, "7001")->SetText("3600000");
  EXPECT_TRUE(model->HasDataToSave());
  // This puts the symbol back to what the line would show without any value of its own, from "U"
  // to the default "p".
  model->GetRowValue(1, "symbol")->SetText("p");
  // A changed symbol equal to the default and not stored writes no task.
  TDataDstSet changed;
  changed.Add(model->GetRowValue(1, "symbol"));
  // Date, ParamName and MainResourceId are left unset here, so with no task to write the whole
  // parameter text is empty. In the day commit above they are set, and there the text keeps them
  // and leaves out "tasks" alone.
  TCommitFlowDataParameters parameters;
  parameters.Rows = model->GetRows();
  parameters.DataDefinitions = model->GetDataDefinitions();
  parameters.Columns = model->GetColumns();
  parameters.SymbolColumn = model->GetSymbolColumn();
  parameters.Changed = &changed;
  TCommitFlowDataCommand command;
  command.Parameters = &parameters;
  EXPECT_EQ(command.GetParams(), QString());
}

TEST_F(FlowModelsTest, IdentifiedLinesAreTheReferencedRowsThatExistReadInOneSelect) {
  // Line 1 names a worker the server no longer has: it is left out, whatever "row_count" says.
  const char* const answer = R"({"success":1,"row_count":3,
   "columns":[
    {"name":"last_name","title":"Nazwisko","const_column_type":0,"id_data_field":14021,
     "id_option":14020,"is_ident":1},
    {"name":"first_name","const_column_type":0,"id_data_field":14022,"id_option":14020},
    {"name":"7001","const_column_type":1,"id_data_field":14011,"id_domain":"21","id_option":14010}],
   "rows":[
    {"row_data_type":0,"col_name":"last_name","row_values":[{"row_num":0,"row_value":14101},
     {"row_num":1,"row_value":14199},{"row_num":2,"row_value":14103}]},
    {"row_data_type":0,"col_name":"first_name","row_values":[{"row_num":0,"row_value":14101},
     {"row_num":2,"row_value":14103}]},
    {"row_data_type":1,"col_name":"7001","row_values":[{"row_num":2,"row_value":3600000}]}],
   "valid_rowsums":[{"row_num":1,"row_value":28800000},{"row_num":2,"row_value":14400000}]})";
  // The reply holds 14101 and 14103 but not 14199, and that absence is what removes the line with
  // "row_num":1 from the model.
  const QString workers =
      QStringLiteral(R"({"14101":{"id":14101,"last_name":"Kowalczyk","first_name":"Anna"},)"
                     R"("14103":{"id":14103,"last_name":"Lis","first_name":"Ewa"}})");
  // The count is taken before the replies are queued and compared as a difference, so requests
  // made while the fixture was set up do not matter. Two columns refer to workers, and reading
  // them separately would make it 3.
  const int before = Requests();
  Answer(workers);  // the whole option, for the lines
  Answer(workers);  // the referenced rows, once for every column of that option
  auto model = Model<TRemoteFlowDataModel>(answer);
  EXPECT_EQ(Requests() - before, 2);
  ASSERT_EQ(model->GetRowCount(), 2);
  // The second line left is "row_num":2 of the answer. Its name, first name and duration must all
  // have moved up with it: a value placed by "row_num" alone would miss the line.
  EXPECT_EQ(Text(*model, 0, "last_name"), "Kowalczyk");
  EXPECT_EQ(Text(*model, 1, "last_name"), "Lis");
  EXPECT_EQ(Text(*model, 1, "first_name"), "Ewa");
  EXPECT_EQ(Text(*model, 1, "7001"), "3600000");
  // The answer has no "id" column, yet the line has an "id", taken from the referenced worker. The
  // commits need it for "resource_id". In CreateMapByRow the key is again the line's position in
  // the model, 1, and not its "row_num".
  EXPECT_EQ(model->GetRowValue(1, "id")->GetInt64(), 14103);
  EXPECT_EQ(model->CreateMapByRow().value(1).first, 14103);
  // A valid sum belongs to the line of its "row_num", not to the line at that position.
  EXPECT_EQ(model->GetValidRowSum(0), nullptr);
  ASSERT_TRUE(model->GetValidRowSum(1));
  EXPECT_EQ(model->GetValidRowSum(1)->GetInt64(), 14400000);
}

// A month of attendance symbols: workers as lines, days as columns; the symbols stand in as
// numbers (their ids).
TEST_F(FlowModelsTest, AMonthOfSymbolsSendsTheChangedDaysByWorkerThenDay) {
  // The columns are named after the days, "1" to "3", and the commit writes that name as "day".
  // The one value given, 14031 for the second worker on day 2, has "row_data_type":1, so it is not
  // tied to a stored task.
  const char* const answer = R"({"success":1,"row_count":2,
   "columns":[
    {"name":"worker","title":"Pracownik","const_column_type":2,"id_domain":"1"},
    {"name":"id","const_column_type":2,"id_domain":"8","is_invisible":1},
    {"name":"1","const_column_type":1,"id_data_field":14012,"id_domain":"21","id_option":14010},
    {"name":"2","const_column_type":1,"id_data_field":14012,"id_domain":"21","id_option":14010},
    {"name":"3","const_column_type":1,"id_data_field":14012,"id_domain":"21","id_option":14010}],
   "rows":[
    {"row_data_type":1,"col_name":"worker","row_values":[{"row_num":0,"row_value":"Anna Kowalczyk"},
     {"row_num":1,"row_value":"Marek Wiśniewski"}]},
    {"row_data_type":1,"col_name":"id","row_values":[{"row_num":0,"row_value":14101},
     {"row_num":1,"row_value":14102}]},
    {"row_data_type":1,"col_name":"2","row_values":[{"row_num":1,"row_value":14031}]}]})";
  auto model = Model<TMonthSymbolsDataModel>(answer);
  ASSERT_EQ(model->GetRowCount(), 2);
  TDataDstSet changed;
  for (const auto& [line, day, symbol] :
       {std::tuple<int, const char*, const char*>{1, "3", "14032"},
        {0, "2", "14031"},
        {1, "1", "14033"},
        {1, "2", "14034"}}) {
    TDataDstAbs* value = model->GetRowValue(line, day);
    ASSERT_NE(value, nullptr) << line << " " << day;
    value->SetText(symbol);
    changed.Add(value);
  }
  Answer(R"({"success":1})");
  EXPECT_TRUE(model->Commit(changed));
  // A symbol's id goes out twice, as "value" and as "prototype_id", because here the column is a
  // day and cannot name the prototype. For the second worker the days come out as 1, 2, 3 although
  // they were edited as 3, 1, 2. Year and month come from the date that Model sets. The braces at
  // both ends keep the match from accepting further members.
  const QString sent =
      R"({"year":2024,"month":3,"tasks":[)"
      R"({"id":0,"value":14031,"prototype_id":14031,"day":2,"resource_id":14101},)"
      R"({"id":0,"value":14033,"prototype_id":14033,"day":1,"resource_id":14102},)"
      R"({"id":0,"value":14034,"prototype_id":14034,"day":2,"resource_id":14102},)"
      R"({"id":0,"value":14032,"prototype_id":14032,"day":3,"resource_id":14102}]})";
  EXPECT_TRUE(LastFrame().contains(sent)) << LastFrame().toStdString();
}

// A sheet's answer differs from a flow's: each row is an object with its own "id" and its values
// under the columns' names, and there is no "row_count". The commit is shaped the same way, one
// object per edited row with the changed fields only.
TEST_F(FlowModelsTest, ASheetSendsOneObjectPerEditedRowWithItsRawTextsAsStrings) {
  const char* const answer = R"({"success":1,
   "columns":[
    {"name":"number","title":"Numer","const_column_type":2,"id_domain":"1"},
    {"name":"remarks","title":"Uwagi","const_column_type":1,"id_data_field":14013,"id_domain":"23",
     "id_option":14010},
    {"name":"discount","title":"Rabat","const_column_type":1,"id_data_field":14013,
     "id_domain":"21","id_option":14010},
    {"name":"due_date","title":"Termin","const_column_type":1,"id_data_field":14013,
     "id_domain":"24","id_option":14010},
    {"name":"code","title":"Kod","const_column_type":1,"id_data_field":14013,"id_domain":"1",
     "id_option":14010}],
   "rows":[{"id":14301,"number":"FV/2024/03/0007"},{"id":14302,"number":"FV/2024/03/0008"}]})";
  // The edited option's name is not part of the answer, so it is set on the model separately
  // before a commit.
  auto model = Model<TEditSheetDataModel>(answer);
  model->SetEditedOption("invoice");
  ASSERT_EQ(model->GetRowCount(), 2);
  EXPECT_EQ(model->GetRow(1)->GetRowId(), 14302);
  EXPECT_EQ(Text(*model, 1, "number"), "FV/2024/03/0008");
  EXPECT_EQ(model->GetDataCount(), 4);

  // The empty set is committed first, before any edit, with no reply queued. The unchanged request
  // count shows that success was reported without asking the server.
  const int before = Requests();
  EXPECT_TRUE(model->Commit(TDataDstSet()));
  EXPECT_EQ(Requests(), before) << "a sheet without changes sends nothing";

  // Each value goes as its raw text, the literal a where text would hold (a text's quotes
  // doubled once), escaped as a JSON string and nothing more.
  const std::vector<std::tuple<int, const char*, const char*>> edits = {
      {0, "remarks", R"(Dostawa "Pilne" O'Neill)"},
      {0, "discount", "150"},
      {1, "due_date", "2024-04-19"},
      {1, "code", "O'N"}};
  // The text O'Neill in "remarks" becomes 'O''Neill' in single quotes with its apostrophe doubled,
  // and the JSON escaping of the inner double quotes comes on top. The date gets single quotes
  // too. The duration domain gives 150 without them, and "code", whose domain is "1", gives O'N
  // just as it was typed. All four are JSON strings in the end, the number included.
  const QString sent = R"("edited_option":"invoice","edited_rows":[)"
                       R"({"id":14301,"remarks":"'Dostawa \"Pilne\" O''Neill'","discount":"150"},)"
                       R"({"id":14302,"due_date":"'2024-04-19'","code":"O'N"}])";
  TDataDstSet changed;
  for (const auto& [line, name, text] : edits) {
    TDataDstAbs* value = model->GetRowValue(line, name);
    ASSERT_NE(value, nullptr) << name;
    value->SetText(QString::fromUtf8(text));
    changed.Add(value);
  }
  // The command is filled by hand first, so the whole text can be compared; the model's own Commit
  // is tried at the end with the same set.
  TCommitEditSheetDataCommand command;
  command.EditedOption = "invoice";
  command.Rows = model->GetRows();
  command.DataDefinitions = model->GetDataDefinitions();
  command.Changed = &changed;
  EXPECT_EQ(command.GetParams(), sent);
  // Edited the other way round, the rows and their fields still go in the sheet's order.
  auto backwards = Model<TEditSheetDataModel>(answer);
  // The second set belongs to a second model, since its values must be edited there from the
  // start. Walking the list from its end reverses both the rows and the fields within a row.
  TDataDstSet reversed;
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    TDataDstAbs* value = backwards->GetRowValue(std::get<0>(*edit), std::get<1>(*edit));
    ASSERT_NE(value, nullptr) << std::get<1>(*edit);
    value->SetText(QString::fromUtf8(std::get<2>(*edit)));
    reversed.Add(value);
  }
  // Rows and Changed must be switched together, because the command looks for the changed values
  // among the lines it is given. The definitions stay those of the first model, which has the same
  // columns in the same order and is still alive.
  command.Rows = backwards->GetRows();
  command.Changed = &reversed;
  EXPECT_EQ(command.GetParams(), sent);
  EXPECT_EQ(command.GetCommandName(), "commit_sheet");
  Answer(R"({"success":1})");
  // This commits the first model's edits and needs the queued reply to succeed. Looking for the
  // start of "edited_rows" is enough here, as the full text was compared above.
  EXPECT_TRUE(model->Commit(changed));
  EXPECT_TRUE(LastFrame().contains(R"("edited_rows":[{"id":14301,)")) << LastFrame().toStdString();
}

}  // namespace
