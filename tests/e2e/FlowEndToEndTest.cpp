// A planner's day in the worker-type company against the demo server: the workers by task
// prototypes with the sums their lines must reach, a saved duration read back, a refused one
// reported and kept out of the server, and a worker's leave figures.
#include "SignedInEndToEnd.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/FlowCommands.h"
#include "editing/FlowModels.h"
#include "foundation/libDate.h"

namespace {

// Each test loads flow models through Day, finds a cell by worker name and column title, and edits
// it as text before Commit sends the change. What a commit did is judged on a model loaded
// afterwards, so the figures compared come from the server and not from the edited cells. Sum
// reduces a line to its printed total and a flag for missing the required one. Refusals are queued
// in dialogs before the call that raises them.
constexpr qint64 Company = qint64(2000) << 32;
// Ids keep 2000 in the upper 32 bits and a small number in the lower ones, so this is
// 8589934592002. The cast to qint64 has to come before the shift, because a 32-bit int cannot be
// shifted by 32.
constexpr qint64 DemoUser = Company + 2;
constexpr int StaffDay = 1;
constexpr int OrdersDay = 2;

double PlanDay() { return SafeEncodeDate(2024, 3, 5); }

class FlowEndToEnd : public SignedInEndToEnd {
protected:
  void SetUp() override {
    SignedInEndToEnd::SetUp();
    // Installed ahead of the sign-in and so of every test body. Sum asks this same object for its
    // domain.
    standIns.Install<IDomainRegistries>(&domains);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser, QStringLiteral("1010913"));
  }
  // Each call gives a new model, so a second call for the same day shows what the server now
  // holds. PrepareRows has to run before rows are counted or searched.
  static std::unique_ptr<TRemoteFlowDataModel> Day(int viewType, quint8 workerType = 0) {
    auto model =
        TRemoteFlowDataModel::Load(static_cast<quint8>(viewType), workerType, 0, 0, PlanDay());
    model->PrepareRows();
    return model;
  }
  // Gives -1 for a worker who is not listed, which the office filter check relies on. Cell and Sum
  // pass the result on unchecked, so they need a worker who is present.
  static int Line(TFlowModelAbs& model, const QString& worker) {
    for (int i = 0; i < model.GetRowCount(); ++i)
      if (model.GetRowValue(i, QStringLiteral("worker"))->GetString() == worker) return i;
    return -1;
  }
  // Matches the column by its visible title and gives null when no title fits. The callers use the
  // result at once, so the title must be one the view shows.
  static TDataDstAbs* Cell(TFlowModelAbs& model, const QString& worker, const QString& title) {
    const int line = Line(model, worker);
    for (TDataDefinition* definition : *model.GetDataDefinitions())
      if (definition->Title == title) return model.GetValue(line, definition);
    return nullptr;
  }
  // The line's sum and whether it differs from what the line must reach.
  std::pair<QString, bool> Sum(TFlowModelAbs& model, const QString& worker) {
    const int line = Line(model, worker);
    // A throwaway definition whose domain decides how the total is printed, for instance 28800000
    // ms as 08:00. The value made from it is declared later and is therefore destroyed first.
    auto definition = PMake<TDataDefinition>();
    definition->Name = QStringLiteral("suma");
    definition->Domain = domains.FieldDomain(QStringLiteral("161"));
    std::unique_ptr<TDataDstAbs> sum(definition->CreateBoundValue());
    model.RowSum(line, sum.get());
    // A line whose sum is not compared may hold nothing.
    TJsonValue* valid = model.GetValidRowSum(line);
    // An unchecked line is off as soon as it holds any sum, and a checked line without a required
    // sum is not off. Otherwise the raw numbers are compared: 07:30 is 27000000 against 28800000
    // for 08:00, so that line is off.
    const bool off = !model.IsRowSumChecked(line) ? !sum->IsNullOrEmpty()
                     : valid                      ? sum->GetInt64() != valid->GetInt64()
                                                  : false;
    return {sum->GetDisplayTextPlain(), off};
  }

  TDomainRegistries domains;
};

TEST_F(FlowEndToEnd, TheDayShowsWorkersByPrototypesWithTheSumsTheirLinesMustReach) {
  auto model = Day(StaffDay);
  ASSERT_EQ(model->GetRowCount(), 5);
  QStringList titles;
  for (TDataDefinition* definition : *model->GetDataDefinitions()) titles << definition->Title;
  EXPECT_EQ(titles,
            QStringList({"Montaż", "Pakowanie", "Kontrola jakości", "Przezbrojenie linii"}));
  struct Case {
    QString worker;
    QString sum;
    bool off;
  };
  const Case cases[] = {
      {"Katarzyna Dudek", "08:00", false},
      {"Anna Kowalczyk", "08:00", false},
      {"Ewa Lis", "04:00", false},
      {"Marek Wiśniewski", "07:30", true},
      // On leave: no sum to reach, and none made.
      {"Tomasz Zając", "", false},
  };
  for (const Case& c : cases) {
    // Names the worker in a failure message, since the cases share one expectation.
    SCOPED_TRACE(c.worker.toStdString());
    EXPECT_EQ(Sum(*model, c.worker), std::make_pair(c.sum, c.off));
  }
  // The leave closes the day's cells of its line only.
  const int away = Line(*model, "Tomasz Zając");
  // A worker who is present serves as the counterexample, so a model that closed every cell would
  // fail too.
  const int present = Line(*model, "Ewa Lis");
  for (int column = 0; column < model->GetDataCount(); ++column) {
    EXPECT_TRUE(model->IsCellReadOnly(column, away));
    EXPECT_FALSE(model->IsCellReadOnly(column, present));
  }
  EXPECT_EQ(model->GetRowValue(away, QStringLiteral("symbol"))->GetString(), "U");
  EXPECT_EQ(model->GetRowValue(present, QStringLiteral("symbol"))->GetString(), "p");
  EXPECT_EQ(Cell(*model, "Marek Wiśniewski", "Montaż")->GetDisplayTextPlain(), "06:00");
  // Office workers only.
  auto office = Day(StaffDay, 2);
  EXPECT_EQ(office->GetRowCount(), 2);
  // This worker is in the unfiltered list above, so his absence here comes from the worker type.
  EXPECT_EQ(Line(*office, "Marek Wiśniewski"), -1);
  // One definition request for each of the two Day calls.
  EXPECT_EQ(Logged(QStringLiteral("request_flow_edit_definition_command")), 2);
}

TEST_F(FlowEndToEnd, ASavedDurationIsReadBackAndARefusedOneStaysOutOfTheServer) {
  auto model = Day(StaffDay);
  TDataDstSet changed;
  TDataDstAbs* changeover = Cell(*model, "Marek Wiśniewski", "Przezbrojenie linii");
  // Durations are typed as milliseconds in decimal text, here 7200000. The cell held 01:30 beside
  // 06:00 of assembly, so the line goes from 07:30 to the 08:00 it must reach.
  changeover->SetText(QString::number(2 * 3600 * 1000));
  changed.Add(changeover);
  TDataDstAbs* assembly = Cell(*model, "Katarzyna Dudek", "Montaż");
  assembly->SetText(QString::number(90 * 60 * 1000));
  changed.Add(assembly);
  ASSERT_TRUE(model->Commit(changed));
  // The log writes the request as the server read it: the quoted date is a text.
  EXPECT_EQ(Logged(QStringLiteral(R"("commit_flow_data_command")")), 1);
  // Date and parameter name are matched as one fragment, so their order and quoting in the logged
  // request count as well.
  EXPECT_EQ(Logged(QStringLiteral(R"("date":"2024-03-05","param_name":"duration")")), 1);

  auto again = Day(StaffDay);
  EXPECT_EQ(Sum(*again, "Marek Wiśniewski"), std::make_pair(QStringLiteral("08:00"), false));
  EXPECT_EQ(Cell(*again, "Katarzyna Dudek", "Montaż")->GetDisplayTextPlain(), "01:30");
  // The assembly cell adds 01:30 to a line that already stood at 08:00, so a correctly saved value
  // now makes this line miss its sum.
  EXPECT_EQ(Sum(*again, "Katarzyna Dudek"), std::make_pair(QStringLiteral("09:30"), true));

  // Twenty-five hours in one cell: the server refuses the whole commit.
  dialogs.Expect(QStringLiteral("Czas zadania w jednym dniu musi mieścić się w 24 godzinach."),
                 TModalResult::Ok);
  TDataDstSet refused;
  TDataDstAbs* packing = Cell(*again, "Ewa Lis", "Pakowanie");
  // 90000000 ms, above the 86400000 of a full day.
  packing->SetText(QString::number(25LL * 3600 * 1000));
  refused.Add(packing);
  TDataDstAbs* quality = Cell(*again, "Ewa Lis", "Kontrola jakości");
  // A valid hour travels beside the refused one. If the server kept the good half of a commit, it
  // would be stored in this cell, and the sum read back below guards against that.
  quality->SetText(QString::number(3600 * 1000));
  refused.Add(quality);
  EXPECT_FALSE(again->Commit(refused));
  auto third = Day(StaffDay);
  EXPECT_EQ(Sum(*third, "Ewa Lis"), std::make_pair(QStringLiteral("04:00"), false));
}

TEST_F(FlowEndToEnd, OrdersCarryPointsBesideTheirDurations) {
  auto model = Day(OrdersDay);
  const int line = Line(*model, "Marek Wiśniewski");
  TDataDefinition* assembly = model->GetDataDefinitions()->GetDefinition(0);
  // The points column is found through the name of the duration column it extends, not by a title
  // of its own.
  QList<TDataDefinition*> extensions = model->GetExtensionDefinitionsByName(assembly->Name);
  ASSERT_EQ(extensions.size(), 1);
  EXPECT_EQ(model->GetValue(line, extensions[0])->GetString(), "12");
  // Points alone travel with their duration.
  TDataDstSet changed;
  TDataDstAbs* points = model->GetValue(line, extensions[0]);
  points->SetText(QStringLiteral("15"));
  changed.Add(points);
  ASSERT_TRUE(model->Commit(changed));
  // The line number of the first model is reused, which holds as long as both loads list the
  // workers in the same order.
  auto again = Day(OrdersDay);
  EXPECT_EQ(
      again->GetValue(line, again->GetExtensionDefinitionsByName(assembly->Name)[0])->GetString(),
      "15");
  // The duration was not in the change set, so it must come back as it was.
  EXPECT_EQ(
      again->GetValue(line, again->GetDataDefinitions()->GetDefinition(0))->GetDisplayTextPlain(),
      "06:00");
}

TEST_F(FlowEndToEnd, ASymbolOverARangeCountsAsLeave) {
  TGetWorkerAbsenceDataCommand absence;
  absence.WorkerId = 14104;
  // The figures are asked as of 1 March, yet the range entered later in that month is counted in
  // them.
  absence.Date = SafeEncodeDate(2024, 3, 1);
  auto before = absence.Request();
  ASSERT_TRUE(before->success);
  EXPECT_EQ(before->LeaveToUse(), 20);
  EXPECT_EQ(before->LeaveUsed(), 3);
  TCommitRangeValuesCommand range;
  range.WorkerId = 14104;
  range.SymbolId = 14042;
  range.StartDate = SafeEncodeDate(2024, 3, 11);
  range.EndDate = SafeEncodeDate(2024, 3, 15);
  EXPECT_TRUE(range.CommitRange());
  // Monday 11 to Friday 15 March adds five days to the three already used. The same command object
  // is sent again to get the new figure.
  EXPECT_EQ(absence.Request()->LeaveUsed(), 8);
  // An end before the start is refused and reported.
  dialogs.Expect(QStringLiteral("Data końca poprzedza datę początku."), TModalResult::Ok);
  // Worker and symbol stay set from the first commit, so only the dates can be the cause of the
  // refusal.
  range.StartDate = SafeEncodeDate(2024, 3, 20);
  range.EndDate = SafeEncodeDate(2024, 3, 18);
  EXPECT_FALSE(range.CommitRange());
  EXPECT_EQ(absence.Request()->LeaveUsed(), 8);
}

}  // namespace
