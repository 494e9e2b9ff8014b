// The filter row of a data model: an editor per column of the kind its domain makes, the user's
// saved column filters restored once, the caption's description, and a row tested against all
// the model's filters.

#include <memory>

#include "EditingTestSupport.h"
#include "ModelPartsStandIns.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/ModelFilterRow.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

namespace {

// Plays the manager that owns the grid. Option 5000, view 7 and the name faktury together pick the
// entry of the saved settings that belongs to this grid. Caption and the two counters record what
// the filter row asks of its manager.
class TGridOwner : public IDataModelOwner {
public:
  bool IsMainManager() override { return Main; }
  int ManagerKind() override { return Kind; }
  bool HasComponent() override { return true; }
  qint64 OptionId() override { return 5000; }
  qint64 ViewId() override { return 7; }
  QString ManagerName() override { return QStringLiteral("faktury"); }
  // Null until a test calls SetSettings, and then there is nothing to restore.
  TJsonValue* UserSettings() override { return Settings.get(); }
  void SetCaptionDetail(const QString& detail) override { Caption = detail; }
  void MarkFilterChanged() override { ++Changes; }
  void RefreshFilter() override { ++Refreshes; }
  // Nothing to load: the rows are put into the table in SetUp.
  void ReloadTable(TTableDst*) override {}
  std::unique_ptr<TJsonValue> Settings;
  // False makes a manager without a filter row, whose models get no editors.
  bool Main = true;
  // With kinds 1 and 2 the saved filters are left alone.
  int Kind = 0;
  QString Caption;
  int Changes = 0;
  int Refreshes = 0;
};

const char* kRows = R"({"1":{"id":1,"nazwa":"F1","kwota":"10"},"2":{"id":2,"nazwa":"F2"}})";

// Saved filters: one entry of another grid name (ignored) and the entry of this grid.
const char* kSettings =
    R"({"grids":[{"id_sys_option":5000,"id_sys_view":7,"name":"inna","filter_column":[)"
    R"({"column_name":"nazwa","values":[9]}]},)"
    R"({"id_sys_option":5000,"id_sys_view":7,"name":"faktury","filter_column":[)"
    R"({"column_name":"id_kontrahent","empty_value":true,"values":[0,4,6]},)"
    R"({"column_name":"zaplacona","yes_value":true,"no_value":false},)"
    R"({"column_name":"kwota","min_value":"10","max_value":"99.5"},)"
    R"({"column_name":"data","definition":{"filter_type":3,"active":true,"prev_duration":2,)"
    R"("time_grain":4}},{"column_name":"brak"}]}]})";

class ModelFilterRowTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // A column missing from this map, such as nazwa, gets no editor of its own from the parts and
    // ends up with the plain one.
    parts.EditKinds = {{QStringLiteral("id_kontrahent"), TColumnFilterEditAbs::fkDictionary},
                       {QStringLiteral("zaplacona"), TColumnFilterEditAbs::fkBoolean},
                       {QStringLiteral("kwota"), TColumnFilterEditAbs::fkAmount},
                       {QStringLiteral("data"), TColumnFilterEditAbs::fkDate},
                       {QStringLiteral("termin"), TColumnFilterEditAbs::fkDate},
                       {QStringLiteral("wysylka"), TColumnFilterEditAbs::fkDate}};
    // Of the three date columns only these two filter by period; data is left out to show the
    // difference.
    parts.PeriodColumns = {QStringLiteral("termin"), QStringLiteral("wysylka")};
    filters.DateColumns = {QStringLiteral("data"), QStringLiteral("termin"),
                           QStringLiteral("wysylka")};
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    db = MakeDataBase();
    QStringList fields{FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2"))};
    qint64 id = 100;
    // The ids are raised before use, so nazwa is field 101 and wysylka 107.
    for (const char* name :
         {"nazwa", "id_kontrahent", "zaplacona", "kwota", "data", "termin", "wysylka"})
      fields.append(FieldRowJson(++id, 5000, QLatin1String(name), QStringLiteral("1")));
    db->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"), JsonObjectOf(fields));
    table = db->AddTable(5000, QString::fromUtf8(kRows));
    model = PMake<TDataBaseModelDst>(&owner);
    // No grid is asked for here, so a test can still set the saved settings or a default period
    // before the first build reads them.
    model->SetTable(table, false, false);
  }
  void TearDown() override {
    // The model points to the table, so it goes before the base is torn down.
    model.reset();
    DataModelTest::TearDown();
  }
  void SetSettings(const char* json) {
    owner.Settings = PMake<TJsonValue>();
    TJsonParser::Parse(QString::fromUtf8(json), owner.Settings.get());
  }
  // The cast holds because the editors here are all made by TTestModelParts. A column without an
  // editor gives null.
  TTestFilterEdit* Edit(const char* key) {
    return static_cast<TTestFilterEdit*>(
        model->FilterRow().GetColumnFilterEdit(QLatin1String(key)));
  }
  // The filter of the model made last: once a test makes a second model, this no longer reaches
  // the fixture's own.
  TConditionHoldingFilter* Filter(TModelFilterKind kind) { return filters.Made[kind]; }

  TTestModelParts parts;
  THoldingFilters filters;
  TGridOwner owner;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(ModelFilterRowTest, ABuildMakesOneHiddenEditorPerColumnOfTheKindItsDomainMakes) {
  ASSERT_NE(model->GetGrid(), nullptr);
  EXPECT_EQ(model->FilterRow().EditCount(), 9);
  struct TCase {
    const char* column;
    TColumnFilterEditAbs::TKind kind;
    // The names the editor is given, its own first. A period column also gets the other period
    // columns, so termin has "termin;wysylka"; data filters by itself and has only its own name
    // and the separator.
    const char* dateColumns;
  } cases[] = {
      {"nazwa", TColumnFilterEditAbs::fkPlain, ""},
      {"id_kontrahent", TColumnFilterEditAbs::fkDictionary, ""},
      {"zaplacona", TColumnFilterEditAbs::fkBoolean, ""},
      {"kwota", TColumnFilterEditAbs::fkAmount, ""},
      {"data", TColumnFilterEditAbs::fkDate, "data;"},
      // Every date column filtered by period, the editor's own first.
      {"termin", TColumnFilterEditAbs::fkDate, "termin;wysylka"},
      {"wysylka", TColumnFilterEditAbs::fkDate, "wysylka;termin"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.column);
    TTestFilterEdit* edit = Edit(c.column);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Kind(), c.kind);
    EXPECT_FALSE(edit->Visible);
    EXPECT_EQ(edit->Key, QLatin1String(c.column));
    EXPECT_EQ(edit->DateColumns, QLatin1String(c.dateColumns));
  }
  EXPECT_EQ(Edit("brak"), nullptr);
  EXPECT_EQ(owner.Caption, QString());
  // No editor is active, so the column search filter is switched off.
  EXPECT_FALSE(Filter(TModelFilterKind::fkColumnSearch)->Active);

  // A manager without a filter row (a table domain's) has no editors.
  owner.Main = false;
  // A second model is needed, since the first already has its editors.
  auto other = PMake<TDataBaseModelDst>(&owner);
  other->SetTable(table, false, false);
  other->GetGrid();
  EXPECT_EQ(other->FilterRow().EditCount(), 0);
}

// Each kind of editor takes its saved values in its own way: single ids, yes or no, a range, date
// settings. The entry for brak matches no column and is passed over.
TEST_F(ModelFilterRowTest, TheSavedColumnFiltersOfThisGridAreRestoredOnce) {
  SetSettings(kSettings);
  model->GetGrid();
  EXPECT_EQ(Edit("id_kontrahent")->Values, QStringList({"0", "4", "6"}));
  // Only yes_value is true in the settings, so "no" is not added.
  EXPECT_EQ(Edit("zaplacona")->Values, QStringList({"yes"}));
  EXPECT_EQ(Edit("kwota")->Values, QStringList({"10-99.5"}));
  EXPECT_EQ(Edit("data")->Values, QStringList({"type 3 grain 4 prev 2"}));
  // The entry of another grid name is ignored.
  EXPECT_TRUE(Edit("nazwa")->Values.isEmpty());
  // One mark for the whole restore, not one for each of the four columns.
  EXPECT_EQ(owner.Changes, 1);
  EXPECT_TRUE(Filter(TModelFilterKind::fkColumnSearch)->Active);
  EXPECT_TRUE(parts.EditLog.contains(QStringLiteral("kwota clear")));
  EXPECT_TRUE(parts.EditLog.contains(QStringLiteral("kwota display")));
  EXPECT_TRUE(parts.EditLog.contains(QStringLiteral("kwota apply")));

  // Shown from the next build on, dictionaries filling their lists first.
  parts.EditLog.clear();
  // Without the dirty marks GetGrid would have no reason to build again, and the second build is
  // what is tested here.
  model->GetFilter(TModelFilterKind::fkCondition)->SetDirty(true);
  model->GetSystemFilter()->SetDirty(true);
  model->GetGrid();
  EXPECT_EQ(owner.Caption, QStringLiteral(" { id_kontrahent=0,4,6; zaplacona=yes; kwota=10-99.5; "
                                          "data=type 3 grain 4 prev 2 } "));
  EXPECT_TRUE(parts.EditLog.contains(QStringLiteral("id_kontrahent fill")));
  // A second restore would have cleared the editors first, so the absence of "clear" shows that
  // they kept their values.
  EXPECT_FALSE(parts.EditLog.contains(QStringLiteral("kwota clear")));
  EXPECT_EQ(owner.Changes, 1);
}

TEST_F(ModelFilterRowTest, ManagersOfKindsOneAndTwoRestoreNoSavedFilters) {
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    owner.Kind = kind;
    SetSettings(kSettings);
    // A new model for each kind, because a model restores its saved filters just once.
    auto other = PMake<TDataBaseModelDst>(&owner);
    other->SetTable(table, false, false);
    other->GetGrid();
    auto* edit = static_cast<TTestFilterEdit*>(
        other->FilterRow().GetColumnFilterEdit(QStringLiteral("kwota")));
    ASSERT_NE(edit, nullptr);
    // Had the settings been used, kwota would hold "10-99.5" here.
    EXPECT_TRUE(edit->Values.isEmpty());
  }
}

// The editors are bound in column order. data does not filter by period, so the pass goes on to
// termin; termin does, so it is also refreshed and offered its default period, and wysylka after
// it is not bound at all.
TEST_F(ModelFilterRowTest, DateEditorsAreBoundOnceUpToTheFirstThatFiltersByPeriod) {
  model->GetGrid();
  EXPECT_EQ(parts.EditLog,
            QStringList({"data bind", "termin bind", "termin refresh", "termin default"}));
  parts.EditLog.clear();
  model->GetSystemFilter()->SetDirty(true);
  model->GetGrid();
  // The second build repeats none of these steps.
  EXPECT_EQ(parts.EditLog, QStringList());
}

TEST_F(ModelFilterRowTest, TheDefaultPeriodIsTakenInsideTheFirstBuildAndFiltersIt) {
  // Set before the first build, because the parts hand the period to an editor when they make it.
  parts.DefaultPeriods = {{QStringLiteral("termin"), QStringLiteral("Aktualny miesiąc")}};
  model->GetGrid();
  // Taken without a refresh (which would build inside the build), and already in the caption
  // and the column filter of this build.
  EXPECT_EQ(owner.Refreshes, 0);
  EXPECT_EQ(owner.Caption, QStringLiteral(" { termin=Aktualny miesiąc } "));
  EXPECT_TRUE(Filter(TModelFilterKind::fkColumnSearch)->Active);
}

TEST_F(ModelFilterRowTest, ClearingAColumnFilterHidesItAndRefreshesTheManager) {
  SetSettings(kSettings);
  model->GetGrid();
  TTestFilterEdit* edit = Edit("kwota");
  // Shown by hand, since editors are made hidden and the hiding could not be seen otherwise.
  edit->Visible = true;
  model->FilterRow().ClearColumnFilter(QStringLiteral("kwota"));
  EXPECT_FALSE(edit->IsActive());
  EXPECT_FALSE(edit->Visible);
  // One change from the restore during the build and one from the clearing.
  EXPECT_EQ(owner.Changes, 2);
  EXPECT_EQ(owner.Refreshes, 1);

  TPObject grid;
  model->FilterRow().AttachFilterEditsToGrid(&grid);
  EXPECT_EQ(edit->Grid, &grid);
}

// All the filters are asked even after one has refused, so the caller gets every reason, joined by
// "; ". With the condition and the columns refusing, that gives "warunek; kolumny".
TEST_F(ModelFilterRowTest, ARowIsTestedAgainstEveryFilterWithTheReasonsOfARefusal) {
  model->GetGrid();
  struct TCase {
    const char* name;
    bool conditionRefuses;
    bool searchRefuses;
    bool columnsRefuse;
    bool passes;
    const char* reasons;
  } cases[] = {
      {"all pass", false, false, false, true, ""},
      {"condition", true, false, false, false, "warunek"},
      {"search", false, true, false, false, ""},
      {"condition and columns", true, false, true, false, "warunek; kolumny"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every flag is set in every case, so nothing is carried over from the case before.
    Filter(TModelFilterKind::fkCondition)->Refuses = c.conditionRefuses;
    Filter(TModelFilterKind::fkCondition)->Description = QStringLiteral("warunek");
    // The search filter has neither a description nor a condition, so when it alone refuses, the
    // reasons stay empty.
    Filter(TModelFilterKind::fkSearch)->Refuses = c.searchRefuses;
    Filter(TModelFilterKind::fkColumnSearch)->Refuses = c.columnsRefuse;
    Filter(TModelFilterKind::fkColumnSearch)->Description = QStringLiteral("kolumny");
    QString reasons;
    EXPECT_EQ(model->FilterRow().TestRowAgainstFilters(QStringLiteral(R"({"id":9,"nazwa":"F9"})"),
                                                       reasons),
              c.passes);
    EXPECT_EQ(reasons, QLatin1String(c.reasons));
  }
  // The master filter's condition sees the row's values.
  TTestValueSet names(QStringLiteral("nazwa"));
  names.Values = QStringList{QStringLiteral("F9")};
  // The last case left the condition and column filters refusing, which would hide the answer of
  // the master filter.
  Filter(TModelFilterKind::fkCondition)->Refuses = false;
  Filter(TModelFilterKind::fkColumnSearch)->Refuses = false;
  Filter(TModelFilterKind::fkSearch)->Refuses = false;
  Filter(TModelFilterKind::fkMaster)->SetCondition(&names);
  QString reasons;
  EXPECT_TRUE(model->FilterRow().TestRowAgainstFilters(QStringLiteral(R"({"id":9,"nazwa":"F9"})"),
                                                       reasons));
  // F8 is not among the names, so the same condition now refuses.
  EXPECT_FALSE(model->FilterRow().TestRowAgainstFilters(QStringLiteral(R"({"id":8,"nazwa":"F8"})"),
                                                        reasons));
  // The filter only points to the condition, a local of this test, so it is detached before the
  // local is destroyed.
  Filter(TModelFilterKind::fkMaster)->SetCondition(nullptr);
}

}  // namespace
