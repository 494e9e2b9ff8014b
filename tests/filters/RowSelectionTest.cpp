// The rows a user marks in a data model's grid: the selection scripts each mark runs, ranges,
// inversion, and the marks kept over a reload for the rows still there.

#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/ModelPartsStandIns.h"
#include "editing/ModelSelection.h"
#include "filters/RowSelection.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

namespace {

// Writes down "mode row-id" per script run.
class TLoggedScripts : public ISelectionScripts {
public:
  // The tests show mode 0 for a mark, 1 for an unmark and 3 for a clear, so "0 3" reads as row 3
  // marked. A script must always be given an owner.
  void RunSelectionScripts(TSysOptionDst*, TTableRowDstAbs* row, TPObject* owner,
                           int mode) override {
    EXPECT_NE(owner, nullptr);
    Log.append(QStringLiteral("%1 %2").arg(mode).arg(row->GetRowId()));
  }
  QStringList Log;
};

class TSelectingOwner : public IDataModelOwner {
public:
  // A null manager is how this owner says there is nobody to run scripts for.
  TPObject* AsOptionManager() override { return WithScripts ? &Manager : nullptr; }
  // Plays the server's answer. The old rows are cleared first, so a row missing from Answer is
  // really gone after the reload instead of staying beside the new ones.
  void ReloadTable(TTableDst* table) override {
    table->ClearRows();
    TJsonParser::Parse(Answer, table);
  }
  void SelectedCountChanged(int count) override { Counts.append(count); }
  TPObject Manager;
  bool WithScripts = true;
  QString Answer;
  QList<int> Counts;
};

class TCountingListener : public TChangeSelectedRowsAbs {
public:
  void SelectedRowsChanged(TDataBaseModelDst*) override { ++Calls; }
  int Calls = 0;
};

const char* kFourRows = R"({"1":{"id":1,"nazwa":"A"},"2":{"id":2,"nazwa":"B"},)"
                        R"("3":{"id":3,"nazwa":"C"},"4":{"id":4,"nazwa":"D"}})";

class RowSelectionTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<ISelectionScripts>(&scripts);
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(100, 5000, QStringLiteral("nazwa"), QStringLiteral("1"))}));
    table = db->AddTable(5000, QString::fromUtf8(kFourRows));
    // The first answer equals the table's content, so a reload changes nothing until a test sets
    // another one.
    owner.Answer = QString::fromUtf8(kFourRows);
    MakeModel();
  }
  void TearDown() override {
    model.reset();
    DataModelTest::TearDown();
  }
  // Drops the old model before making the next, so two models never stand on the table at once.
  // Getting the grid here builds the lines that the tests look up. The function returns void
  // because ASSERT_NE needs that.
  void MakeModel() {
    model.reset();
    model = PMake<TDataBaseModelDst>(&owner);
    model->SetTable(table, false, false);
    ASSERT_NE(model->GetGrid(), nullptr);
  }
  // Looks the line up afresh on every call, so no test holds on to a line across a reload.
  IGridRow* Line(qint64 id) const { return model->GetGridData()->FindGridRowById(id); }
  TModelSelection& Selection() const { return model->Selection(); }
  // The ids of the marked lines in grid order.
  QList<qint64> Marked() const {
    QList<qint64> ids;
    for (IGridRow* gridRow : Selection().GetSelectedRows()->Rows()) ids.append(gridRow->GetRowId());
    return ids;
  }

  TTestModelParts parts;
  THoldingFilters filters;
  TLoggedScripts scripts;
  TSelectingOwner owner;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(RowSelectionTest, EachMarkRunsTheScriptsAndAClearRunsThemOnce) {
  TCountingListener listener;
  Selection().RegisterSelectionListener(&listener);
  Selection().SelectRows({Line(3), Line(1), Line(4)});
  EXPECT_EQ(scripts.Log, QStringList({"0 3", "0 1", "0 4"}));
  // The scripts ran in the order the lines were given, 3, 1, 4, while the selection is read back
  // in grid order.
  EXPECT_EQ(Marked(), QList<qint64>({1, 3, 4}));
  EXPECT_TRUE(Selection().HasCollectedSelection());

  scripts.Log.clear();
  // Marking a marked line again changes nothing and tells nobody.
  Selection().SelectRow(Line(3));
  // Unmarking a line never marked clears its flag and runs nothing.
  Line(2)->SetSelected(true);
  // The flag was set on the line directly, behind the selection's back, so the selection does not
  // know the line.
  Selection().UnselectRow(Line(2));
  EXPECT_FALSE(Line(2)->IsSelected());
  EXPECT_EQ(scripts.Log, QStringList());
  Selection().UnselectRow(Line(1));
  EXPECT_EQ(scripts.Log, QStringList({"1 1"}));

  scripts.Log.clear();
  Selection().ClearSelection();
  // Rows 3 and 4 are still marked, but the clear runs one script, for row 3. Row 4 still loses its
  // flag, as checked below.
  EXPECT_EQ(scripts.Log, QStringList({"3 3"}));
  EXPECT_FALSE(Selection().HasSelection());
  EXPECT_FALSE(Line(4)->IsSelected());
  EXPECT_EQ(listener.Calls, 4);
  EXPECT_EQ(owner.Counts, QList<int>({3, 3, 2, 0}));
}

TEST_F(RowSelectionTest, WithoutAScriptOwnerMarksRunNoScript) {
  owner.WithScripts = false;
  // The model is made again so that it meets an owner without scripts from its first moment.
  MakeModel();
  Selection().SelectRow(Line(2));
  Selection().ClearSelection();
  EXPECT_EQ(scripts.Log, QStringList());
}

TEST_F(RowSelectionTest, ARangeMarksTheSameLinesEitherWayRound) {
  struct TCase {
    qint64 from;
    qint64 to;
  } cases[] = {{2, 4}, {4, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.from);
    // Without this the second case would start from the first one's marks and pass without doing
    // anything.
    Selection().ClearSelection();
    Selection().SelectRow(Line(3));
    Selection().SelectRange(Line(c.from), Line(c.to));
    EXPECT_EQ(Marked(), QList<qint64>({2, 3, 4}));
  }
  // A line not shown marks nothing.
  Selection().ClearSelection();
  TTestGridRow stranger;
  Selection().SelectRange(Line(1), &stranger);
  EXPECT_FALSE(Selection().HasSelection());
}

TEST_F(RowSelectionTest, InvertingAndTheAnswersAboutAllRows) {
  EXPECT_FALSE(Selection().AreAllRowsSelected());
  // With nothing marked the answer is all four rows; one mark narrows it to that row.
  EXPECT_EQ(Selection().GetSelectedOrAllRows().size(), 4);
  Selection().SelectRow(Line(2));
  ASSERT_EQ(Selection().GetSelectedOrAllRows().size(), 1);
  EXPECT_EQ(Selection().GetSelectedOrAllRows().first()->GetRowId(), 2);
  Selection().InvertSelection(model->GetGridData());
  // Row 2 was the marked one, so inverting leaves the other three.
  EXPECT_EQ(Marked(), QList<qint64>({1, 3, 4}));
  EXPECT_FALSE(Selection().AreAllRowsSelected());
  Selection().SelectRow(Line(2));
  EXPECT_TRUE(Selection().AreAllRowsSelected());
  EXPECT_FALSE(Selection().IsRowSelected(nullptr));

  // An empty grid never counts as all selected.
  owner.Answer = QStringLiteral("{}");
  model->Refresh();
  EXPECT_FALSE(Selection().AreAllRowsSelected());
}

TEST_F(RowSelectionTest, AReloadMarksAgainTheRowsStillThere) {
  Selection().SelectRows({Line(1), Line(3)});
  scripts.Log.clear();
  // Row 3 was deleted on the server meanwhile.
  owner.Answer = QStringLiteral(R"({"1":{"id":1,"nazwa":"A"},"2":{"id":2,"nazwa":"B"}})");
  model->Refresh();
  // The refresh lets the old marks go but remembers their ids, 1 and 3. This call looks for them
  // among the new rows and finds only 1.
  Selection().RestoreSelection();
  EXPECT_EQ(Marked(), QList<qint64>({1}));
  // The first entry is the one script run of the clear during the refresh, the second the new mark
  // on row 1. Row 3 is gone and gets no script.
  EXPECT_EQ(scripts.Log, QStringList({"3 1", "0 1"}));
  // The remembered ids are forgotten once used.
  Selection().RestoreSelection();
  EXPECT_EQ(Marked(), QList<qint64>({1}));
}

TEST_F(RowSelectionTest, ARowRemovedFromTheTableLeavesTheSelection) {
  Selection().SelectRows({Line(2), Line(3)});
  scripts.Log.clear();
  table->RemoveRow(table->FindRowById(2), false);
  // The row leaves the selection silently: neither an unmark nor a clear is run for it.
  EXPECT_EQ(scripts.Log, QStringList());
  auto array = PMake<TJsonValue>();
  // Writing the selection as JSON shows what it still holds: a single entry, row 3 with the name
  // "C".
  Selection().RowSelection()->WriteSelectedRowsJson(array.get());
  ASSERT_EQ(array->Count(), 1);
  EXPECT_EQ(array->GetItem(0)->GetChildString(QStringLiteral("nazwa")), QStringLiteral("C"));
  Selection().ClearSelection();
  // Row 2 was marked first, but the clear now runs its script on row 3, the first mark still
  // there.
  EXPECT_EQ(scripts.Log, QStringList({"3 3"}));
}

}  // namespace
