// The data model's writes against a scripted server: what goes out, in which order, and what
// the table, the act row and the record's buffer hold afterwards.
#include <map>
#include <memory>

#include "EditingTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/ViewerActions.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/TextValues.h"
#include "editing/ValueChanges.h"
#include "foundation/JsonParser.h"

namespace {

// Field ids below are built from these: the option's id times a hundred plus a running number, so
// 5001 gives 500101, 500102 and 500103.
constexpr qint64 Contractors = 5001;
constexpr qint64 Invoices = 5002;
constexpr qint64 Currencies = 5003;
constexpr qint64 Documents = 5004;
// The reference field of the documents names this option by the literal 5005 inside its JSON, so
// the two must be changed together.
constexpr qint64 Files = 5005;

// A single-row panel of a sub-option shown in the record.
class TStandInPanel : public ISubOptionManager {
public:
  bool IsRowPanel() override { return rowPanel; }
  // Keeps what the model hands over, so that a test can check which link field and which parent id
  // reached the panel.
  void SetParentId(const QString& field, qint64 id) override {
    linkField = field;
    parentId = id;
  }
  // Counts first and compares afterwards: with failures at 1 the first call gives 1 > 1, a
  // refusal, and the second 2 > 1, a success. With failures at 0 the first call already succeeds.
  bool SaveRows() override {
    ++saves;
    return saves > failures;
  }
  bool ReportedEmptySave() override { return emptySave; }
  bool rowPanel = true;
  int failures = 0;
  bool emptySave = false;
  QString linkField;
  qint64 parentId = 0;
  int saves = 0;
};

// Grid data of every row of the table.
class TAllRows : public ITableGridData {
public:
  // Takes the rows in table order with no filtering, so a grid's content here depends on the table
  // alone.
  std::unique_ptr<TGridDataAbs> CreateGridData(TTableDst* table) override {
    auto grid = PMake<TGridData>();
    grid->SetTable(table);
    for (int i = 0; i < table->Count(); ++i) grid->AddRow(table->GetRowByIndex(i));
    return grid;
  }
};

// Plays the record that owns a model. Its answers are plain fields set by the test, and what the
// model reports back lands in the log, newRowId and emptySave. The pointers are borrowed: the test
// keeps the objects alive.
class TWritingOwner : public IDataModelOwner {
public:
  TDataEditManager* GetEditBuffer() override { return buffer; }
  IDataModelOwner* GetParentOwner() override { return parent; }
  TDataBaseModelDst* GetModel() override { return model; }
  bool HasPendingNewRow() override { return pendingNewRow; }
  void ResetNewRowState() override { pendingNewRow = false; }
  bool IsSavingSubTables() override { return savingSubTables; }
  void SetEmptySave(bool empty) override { emptySave = empty; }
  void SetNewRowId(qint64 id) override { newRowId = id; }
  // Shares one log with NotifyOwnerData, which lets a test check whether a notice came inside or
  // after the writing phase.
  void SetWriting(bool on) override { log.append(on ? "writing" : "written"); }
  void NotifyOwnerData() override { log.append("owner data"); }
  // Looks the panel up by the value object itself, not by field name. A copy of the same field's
  // value finds nothing.
  ISubOptionManager* FindSubManager(TDataDstAbs* value) override {
    auto found = panels.find(value);
    return found == panels.end() ? nullptr : found->second;
  }
  TDataEditManager* buffer = nullptr;
  IDataModelOwner* parent = nullptr;
  TDataBaseModelDst* model = nullptr;
  bool pendingNewRow = false;
  bool savingSubTables = false;
  bool emptySave = false;
  qint64 newRowId = 0;
  QStringList log;
  // Filled after the buffer's values are made, because the keys are the pointers of those very
  // values.
  std::map<TDataDstAbs*, ISubOptionManager*> panels;
};

// Sets up five options of its own and the system view table over the scripted server. A test
// queues answers in the order the requests will come, runs one write, then checks the frames sent
// and the state left behind.
class DataModelWritesTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    standIns.Install<IViewerActionsFactory>(&viewerActions);
    standIns.Install<ITableGridData>(&allRows);
    // The values are the real ones the field domains make, so that what a test puts in them is
    // written as the server gets it.
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IValueParts>(&valueClasses);
    AddOption(Contractors, QStringLiteral("kontrahent"));
    AddField(500101, Contractors, QStringLiteral("nazwa"));
    AddField(500102, Contractors, QStringLiteral("nip"));
    // The one field marked required. The pending-record test leaves it empty to get the prompt
    // that names it.
    AddField(500103, Contractors, QStringLiteral("kod"), 1, QStringLiteral("\"required\":1"));
    // The commit flag changes what follows an insert: with a commit asked for, the row is
    // committed and read again; without one it is neither.
    AddOption(Invoices, QStringLiteral("faktura"), 31, 0, QStringLiteral("\"commit_needed\":1"));
    AddField(500201, Invoices, QStringLiteral("numer"));
    // Differs from the documents in its last number, 376 against 378. The test of opening expects
    // this option to come with the descriptor's whole table and the documents to be read at the
    // first build.
    AddOption(Currencies, QStringLiteral("waluta"), 31, 376);
    AddField(500301, Currencies, QStringLiteral("symbol"));
    AddOption(Documents, QStringLiteral("dokument"), 31, 378);
    // Lets views be looked up by id, which the test of the system filter needs for its ids 40 to
    // 42.
    AddOption(TSysOptionDstTable::GetSysViewTableId(), QStringLiteral("sys_view"), 31, 378);
    AddField(500401, Documents, QStringLiteral("nazwa"));
    // The document's scan names a row of the files, shown by its file name.
    AddOption(Files, QStringLiteral("plik"));
    AddField(500501, Files, QStringLiteral("filename"));
    AddField(500402, Documents, QStringLiteral("id_plik-skan"), 3,
             QStringLiteral(R"("id_sys_option-rel":5005,"field_relation_to_show":"filename")"));
    Load();
  }
  void TearDown() override {
    // The model is a fixture member and would otherwise outlive the base TearDown, so it is
    // dropped while the base's set-up still stands.
    model.reset();
    DescriptorTest::TearDown();
  }

  // A model of the option over its table with these rows (a select answer).
  TTableDst* Open(qint64 optionId, const QString& rows = QStringLiteral("{}"),
                  bool tableDomain = false) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateBoundTable(optionId);
    // The rows are parsed before the model gets the table, so they cost no request and tests can
    // count from here.
    TJsonParser::Parse(rows, table.get());
    if (tableDomain)
      model = PMake<TTableDataBaseModelDst>(&owner);
    else
      model = PMake<TDataBaseModelDst>(&owner);
    // Taken before release(), which leaves the unique_ptr null. Callers borrow this pointer and
    // may use it as long as the model holds the table.
    TTableDst* held = table.get();
    model->SetTable(table.release(), true, false);
    return held;
  }
  using TTexts = QList<QPair<QString, QString>>;
  // Values of the table's fields into an owning map.
  static void Fill(TDataEditMap* map, TTableDst* table, const TTexts& values) {
    // The field definition makes the value, so the text is stored by the field's own class. A name
    // must be a field of the table, since the result of FindField is used unchecked. Values go in
    // by list order, which is why GetValue(0) is the first pair.
    for (const auto& [name, text] : values) {
      TDataDstAbs* value = table->FindField(name)->GetFieldDefinition()->CreateValue();
      value->SetText(text);
      map->Add(value);
    }
  }
  static std::unique_ptr<TDataEditMap> MapOf(TTableDst* table, const TTexts& values) {
    // The new map has no row id yet; it reads 0 until an insert succeeds.
    auto map = PMake<TDataEditMap>(true);
    Fill(map.get(), table, values);
    return map;
  }
  // Counts back from the newest frame: after an insert, a commit and a read, Frame(2) is the
  // insert, Frame(1) the commit and Frame(0) the read. An index out of range gives an empty text
  // through value(), so the check fails instead of crashing.
  QString Frame(int fromEnd) const {
    const QList<TPeerFrame> frames = peer.Frames();
    return frames.value(frames.size() - 1 - fromEnd).json;
  }
  static QString Text(TTableRowDstAbs* row, const char* name) {
    return row->GetValueByName(QString::fromLatin1(name))->GetString();
  }

  TViewerActionsFactory viewerActions;
  TAllRows allRows;
  TDomainRegistries registries;
  TEditingValueParts valueClasses;
  TWritingOwner owner;
  // Declared after owner, so that it is destroyed first: the model is built with the owner's
  // address.
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(DataModelWritesTest, AnInsertTakesTheServersIdAndIsReadAgainByIt) {
  TTableDst* table = Open(Contractors);
  TStandInPanel panel;
  TDataEditManager buffer;
  owner.buffer = &buffer;
  TDataEditMap* map = buffer.GetValues();
  // The empty nip is there to be left out: the frame checked below holds nazwa alone in its row.
  Fill(map, table, {{"nazwa", "Nowy \"Kontrahent\""}, {"nip", ""}});
  // A value of the record that stands for a sub-option panel.
  owner.panels[map->FindByName(QStringLiteral("nip"))] = &panel;

  const int before = Requests();
  // Answers are used in turn, the first for the insert and the second for the read of row 77.
  Answer(QStringLiteral(R"({"success":1,"id":77})"));
  // The texts differ from what was sent, so finding them in the row proves that it was filled by
  // the read and not from the buffer.
  Answer(QStringLiteral(R"({"77":{"id":77,"nazwa":"Nowy z serwera","nip":"123"}})"));
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(map, false);

  ASSERT_TRUE(answer && answer->success);
  ASSERT_EQ(Requests(), before + 2);
  EXPECT_TRUE(Frame(1).contains(QStringLiteral(R"("row":{"nazwa":"Nowy \"Kontrahent\""})")))
      << Frame(1).toStdString();
  EXPECT_TRUE(Frame(0).contains(QStringLiteral("id=77"))) << Frame(0).toStdString();
  TTableRowDstAbs* row = table->FindRowById(77);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(row, "nazwa"), "Nowy z serwera");
  EXPECT_EQ(Text(row, "nip"), "123");
  EXPECT_EQ(model->GetActRow(), row);
  EXPECT_EQ(owner.newRowId, 77);
  // Map and buffer both take the new id, so that a further save of the same record is an update.
  EXPECT_EQ(map->GetRowId(), 77);
  EXPECT_EQ(buffer.GetRowId(), 77);
  // The link field is "id_" followed by the option's name, here kontrahent.
  EXPECT_EQ(panel.linkField, "id_kontrahent");
  EXPECT_EQ(panel.parentId, 77);
  // The owner is told twice, once while the writing state is on and once after it is off. An owner
  // that ignores notices during writing still gets the second.
  EXPECT_EQ(owner.log, QStringList({"writing", "owner data", "written", "owner data"}));
}

TEST_F(DataModelWritesTest, ACommitAskedOfACommittedOptionFollowsTheInsertAndAnswersForIt) {
  TTableDst* table = Open(Invoices);
  auto map = MapOf(table, {{"numer", "FV/1"}});
  const int before = Requests();
  Answer(QStringLiteral(R"({"success":1,"id":5,"viewer_actions":{"message":"Zapisano."}})"));
  // The commit's answer carries a msg of its own, which shows below that the caller gets this
  // answer and not the insert's.
  Answer(QStringLiteral(
      R"({"success":1,"msg":"commit","viewer_actions":{"message":"Zatwierdzono."}})"));
  Answer(QStringLiteral(R"({"5":{"id":5,"numer":"FV/1/2026"}})"));
  // The messages of both answers are shown, the insert's as well as the commit's, though just the
  // latter answer is returned.
  dialogs.Expect(QStringLiteral("Zapisano."), TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Zatwierdzono."), TModalResult::Ok);
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(map.get(), true);

  ASSERT_TRUE(answer && answer->success);
  EXPECT_EQ(answer->msg, "commit");
  ASSERT_EQ(Requests(), before + 3);
  EXPECT_TRUE(Frame(2).contains(QStringLiteral(R"("action":"insert")")));
  EXPECT_TRUE(Frame(1).contains(QStringLiteral(R"("action":"commit")")));
  // The id comes from the insert's answer, so the commit cannot be sent before that answer is in.
  EXPECT_TRUE(Frame(1).contains(QStringLiteral(R"("id":5)"))) << Frame(1).toStdString();
  EXPECT_TRUE(Frame(0).contains(QStringLiteral("id=5")));
  ASSERT_NE(table->FindRowById(5), nullptr);
  EXPECT_EQ(Text(table->FindRowById(5), "numer"), "FV/1/2026");
}

TEST_F(DataModelWritesTest, WithoutCommitACommittedOptionsRowHoldsTheBuffersValuesUnread) {
  TTableDst* table = Open(Invoices);
  auto map = MapOf(table, {{"numer", "FV/2"}});
  const int before = Requests();
  // A single answer is enough, as neither a commit nor a read follows.
  Answer(QStringLiteral(R"({"success":1,"id":6})"));
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(map.get(), false);
  ASSERT_TRUE(answer && answer->success);
  EXPECT_EQ(Requests(), before + 1);
  TTableRowDstAbs* row = table->FindRowById(6);
  ASSERT_NE(row, nullptr);
  // The row is made from the buffer's values under the server's id 6.
  EXPECT_EQ(Text(row, "numer"), "FV/2");
  // With no read to place the row, the model notes that sorting is still owed.
  EXPECT_TRUE(model->IsWriteResortPending());
}

TEST_F(DataModelWritesTest, NothingIsWrittenOrKeptForAnEmptyOrRefusedInsert) {
  TTableDst* table = Open(Contractors, QStringLiteral(R"({"1":{"id":1,"nazwa":"A"}})"));
  TTableRowDstAbs* first = table->FindRowById(1);
  model->SetActRow(first);
  const int before = Requests();

  auto empty = MapOf(table, {{"nazwa", ""}});
  // Null here means that there was nothing to send. A refusal by the server, further down, gives
  // an answer with success off instead, so callers must tell the two apart.
  EXPECT_EQ(model->InsertEditedRow(empty.get(), false), nullptr);
  EXPECT_EQ(Requests(), before);

  auto map = MapOf(table, {{"nazwa", "B"}});
  Answer(QStringLiteral(R"({"success":0,"msg":"Odmowa","user_error":1})"));
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(map.get(), false);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(Requests(), before + 1);
  // The refused row leaves no trace: the count, the act row and the map's id are as they were
  // before the call.
  EXPECT_EQ(table->Count(), 1);
  EXPECT_EQ(model->GetActRow(), first);
  EXPECT_EQ(map->GetRowId(), 0);
}

TEST_F(DataModelWritesTest, ARowWrittenBeforeItsPanelFailedIsKeptAndTheNextSaveUpdatesIt) {
  TTableDst* table = Open(Contractors);
  TStandInPanel panel;
  // The first save of the panel fails and the second succeeds, which covers the insert and the
  // update that follows.
  panel.failures = 1;
  TDataEditManager buffer;
  owner.buffer = &buffer;
  TDataEditMap* map = buffer.GetValues();
  Fill(map, table, {{"nazwa", "Z panelem"}});
  owner.panels[map->GetValue(0)] = &panel;

  const int before = Requests();
  // The server accepts the row itself, yet the answer returned below is a failure, because the
  // panel's save counts too.
  Answer(QStringLiteral(R"({"success":1,"id":90})"));
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(map, false);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(Requests(), before + 1);  // not read again
  TTableRowDstAbs* row = table->FindRowById(90);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(model->GetActRow(), row);
  // The id must stay in the map although the save failed. Without it the user's next try would
  // insert the same record a second time.
  EXPECT_EQ(map->GetRowId(), 90);

  Answer(QStringLiteral(R"({"success":1,"id":90})"));
  Answer(QStringLiteral(R"({"90":{"id":90,"nazwa":"Z panelem"}})"));
  answer = model->UpdateEditedRow(map, row);
  ASSERT_TRUE(answer && answer->success);
  EXPECT_TRUE(Frame(1).contains(QStringLiteral(R"("action":"update")"))) << Frame(1).toStdString();
  // Now that the map has an id, the row part carries it too, unlike the insert's.
  EXPECT_TRUE(Frame(1).contains(QStringLiteral(R"("id":90,"row":{"id":90,"nazwa":"Z panelem"})")))
      << Frame(1).toStdString();
  EXPECT_EQ(panel.saves, 2);
}

TEST_F(DataModelWritesTest, ATableValuesModelSendsNothingAndKeepsTheBuffersValues) {
  TTableDst* table = Open(Contractors, QStringLiteral("{}"), true);
  auto map = MapOf(table, {{"nazwa", "Lokalny"}});
  const int before = Requests();
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(map.get(), false);
  // Null does not mean failure for this kind of model: the row is in the table and is the act row,
  // but no server was asked.
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(Requests(), before);
  ASSERT_EQ(table->Count(), 1);
  TTableRowDstAbs* row = table->GetRowByIndex(0);
  EXPECT_EQ(Text(row, "nazwa"), "Lokalny");
  EXPECT_EQ(model->GetActRow(), row);
}

TEST_F(DataModelWritesTest, ASingleRowTableTakesTheBuffersValuesIntoItsOnlyRow) {
  TTableDst* table = Open(Contractors, QStringLiteral("{}"), true);
  const int before = Requests();
  // The first pass finds an empty table and makes the row; the second must overwrite that row and
  // not add another.
  for (const char* name : {"Pierwsza", "Druga"}) {
    SCOPED_TRACE(name);
    auto map = MapOf(table, {{"nazwa", name}});
    TValueChanges::WriteBackFirstRow(model.get(), map.get());
    ASSERT_EQ(table->Count(), 1) << "the row is made once and then written again";
    EXPECT_EQ(Text(table->GetRowByIndex(0), "nazwa"), name);
  }
  EXPECT_EQ(Requests(), before);
}

TEST_F(DataModelWritesTest, ARowsMapFreesItsCopiesUnlessABufferTakesThem) {
  TTableDst* table = Open(Contractors, QStringLiteral(R"({"3":{"id":3,"nazwa":"Stary"}})"));
  TTableRowDstAbs* row = table->FindRowById(3);
  {
    // Dropped at once, as a caller that only reads the copies does.
    std::unique_ptr<TDataEditMap> map = TDataBaseModelDst::CreateEditMap(row);
    EXPECT_EQ(map->GetRowId(), 3);
    ASSERT_NE(map->FindByName(QStringLiteral("nazwa")), nullptr);
    // Compares pointers, not texts: the map holds copies, so editing or freeing them leaves the
    // row's own values alone.
    EXPECT_NE(map->FindByName(QStringLiteral("nazwa")),
              row->GetValueByName(QStringLiteral("nazwa")));
  }
  TDataEditManager buffer;
  // The map is handed over as a temporary, so from here on the buffer has to keep the copies
  // alive.
  buffer.LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  EXPECT_EQ(buffer.GetRowId(), 3);
  EXPECT_EQ(buffer.GetValues()->GetTextByName(QStringLiteral("nazwa")), QStringLiteral("Stary"));
  // Read after the first map is gone, to show that freeing it did not touch the row.
  EXPECT_EQ(Text(row, "nazwa"), "Stary");
}

TEST_F(DataModelWritesTest, AnUpdateIsSentWithTheRowsIdAndTheRowIsReadAgain) {
  TTableDst* table = Open(Contractors, QStringLiteral(R"({"3":{"id":3,"nazwa":"Stary"}})"));
  TTableRowDstAbs* row = table->FindRowById(3);
  TDataEditManager buffer;
  buffer.LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  TDataEditMap* map = buffer.GetValues();
  map->FindByName(QStringLiteral("nazwa"))->SetText(QStringLiteral("O'Nowy"));
  TRecordingRowListener listener;
  table->RegisterRowListener(&listener);

  const int before = Requests();
  Answer(QStringLiteral(R"({"success":1,"id":3})"));
  Answer(QStringLiteral(R"({"3":{"id":3,"nazwa":"O'Nowy","nip":"9"}})"));
  std::unique_ptr<TDBAnswer> answer = model->UpdateEditedRow(map, row);
  // Done before the checks, since a failed ASSERT leaves the function at once and the table, which
  // lives until TearDown, would keep the address of a dead local.
  table->UnregisterRowListener(&listener);

  ASSERT_TRUE(answer && answer->success);
  ASSERT_EQ(Requests(), before + 2);
  // The row part has the id and the edited name. The nip found below comes from the second answer,
  // not from this frame.
  EXPECT_TRUE(Frame(1).contains(QStringLiteral(R"("id":3,"row":{"id":3,"nazwa":"O'Nowy"})")))
      << Frame(1).toStdString();
  EXPECT_EQ(Text(row, "nip"), "9");
  EXPECT_TRUE(listener.Log.contains("updated 3"));
  EXPECT_EQ(model->GetActRow(), row);
  EXPECT_FALSE(owner.emptySave);
}

// A reference the user did not touch is written back as read: the update holds every value that
// is not empty, the scan's file row among them.
TEST_F(DataModelWritesTest, AnUpdateCarriesAnUntouchedReferenceAsRead) {
  // The file id is above 4294967295, so a step that squeezed it into 32 bits would change it and
  // the check on the frame would fail.
  TTableDst* table = Open(
      Documents, QStringLiteral(R"({"3":{"id":3,"nazwa":"Faktura","id_plik-skan":8589948997}})"));
  TTableRowDstAbs* row = table->FindRowById(3);
  TDataEditManager buffer;
  buffer.LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  TDataEditMap* map = buffer.GetValues();
  map->FindByName(QStringLiteral("nazwa"))->SetText(QStringLiteral("Faktura korygująca"));

  const int before = Requests();
  Answer(QStringLiteral(R"({"success":1,"id":3})"));
  // The document read again, then the file rows its reference looks up.
  Answer(
      QStringLiteral(R"({"3":{"id":3,"nazwa":"Faktura korygująca","id_plik-skan":8589948997}})"));
  Answer(QStringLiteral(R"({"8589948997":{"id":8589948997,"filename":"WZ-14-12-2026.pdf"}})"));
  std::unique_ptr<TDBAnswer> answer = model->UpdateEditedRow(map, row);

  ASSERT_TRUE(answer && answer->success);
  // The exact number of reads is left open; this makes sure that the frame picked next exists.
  ASSERT_GT(Requests(), before);
  // Picked by its place after the earlier frames, as the reads that follow the update would shift
  // a count from the end.
  const QString update = peer.Frames().at(before).json;
  EXPECT_TRUE(update.contains(QStringLiteral(R"("action":"update")"))) << update.toStdString();
  EXPECT_TRUE(update.contains(QStringLiteral(R"("id_plik-skan":8589948997)")))
      << update.toStdString();
  EXPECT_EQ(Text(row, "id_plik-skan"), "8589948997");
}

TEST_F(DataModelWritesTest, AnEmptyUpdateOfASubTableWhileItsParentSavesSendsNothing) {
  TTableDst* table = Open(Contractors, QStringLiteral(R"({"3":{"id":3,"nazwa":"Stary"}})"));
  TWritingOwner parent;
  owner.parent = &parent;
  auto map = MapOf(table, {{"nazwa", ""}});
  const int before = Requests();

  parent.savingSubTables = true;
  // Both conditions are needed, a map with nothing to write and a parent that is saving its
  // sub-tables. The owner learns of the skipped write through emptySave, as the null answer alone
  // does not say why.
  EXPECT_EQ(model->UpdateEditedRow(map.get(), table->FindRowById(3)), nullptr);
  EXPECT_EQ(Requests(), before);
  EXPECT_TRUE(owner.emptySave);

  // Otherwise the empty update goes out.
  parent.savingSubTables = false;
  Answer(QStringLiteral(R"({"success":1,"id":3})"));
  Answer(QStringLiteral(R"({"3":{"id":3}})"));
  std::unique_ptr<TDBAnswer> answer = model->UpdateEditedRow(map.get(), table->FindRowById(3));
  ASSERT_TRUE(answer && answer->success);
  EXPECT_EQ(Requests(), before + 2);
  // The notice goes up to the parent's owner as well, which may show data of this sub-table.
  EXPECT_TRUE(parent.log.contains("owner data"));
}

TEST_F(DataModelWritesTest, ADeleteTakesTheRowOutOnlyWhenTheServerAgrees) {
  TTableDst* table =
      Open(Contractors, QStringLiteral(R"({"1":{"id":1,"nazwa":"A"},"2":{"id":2,"nazwa":"B"}})"));
  Answer(QStringLiteral(R"({"success":0,"msg":"Pozycja jest używana","user_error":1})"));
  std::unique_ptr<TDBAnswer> refused = model->DeleteRow(table->FindRowById(1));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->success);
  // The row leaves the table after the server's consent, so a refusal needs no undoing.
  EXPECT_NE(table->FindRowById(1), nullptr);
  EXPECT_TRUE(Frame(0).contains(QStringLiteral(R"("action":"delete")")));
  EXPECT_TRUE(Frame(0).contains(QStringLiteral(R"({"id":1})"))) << Frame(0).toStdString();

  // Made the act row on purpose, to see that deleting it clears the pointer to it.
  model->SetActRow(table->FindRowById(2));
  Answer(QStringLiteral(R"({"success":1,"id":2})"));
  std::unique_ptr<TDBAnswer> deleted = model->DeleteRow(table->FindRowById(2));
  ASSERT_TRUE(deleted && deleted->success);
  EXPECT_EQ(table->FindRowById(2), nullptr);
  // No neighbour takes its place, even though row 1 is still in the table.
  EXPECT_EQ(model->GetActRow(), nullptr);
}

TEST_F(DataModelWritesTest, TheBuffersValuesReplaceTheRowsAndTableValuesSaveTheirPanels) {
  TTableDst* table = Open(Contractors, QStringLiteral(R"({"4":{"id":4,"nazwa":"A","nip":"1"}})"));
  TTableRowDstAbs* row = table->FindRowById(4);
  auto map = MapOf(table, {{"nazwa", "B"}});
  model->CopyEditMapToRow(row, map.get());
  EXPECT_EQ(Text(row, "nazwa"), "B");
  // A value the buffer does not hold is cleared.
  EXPECT_EQ(Text(row, "nip"), "");
  // The map holds no id, yet the row keeps its own: the clearing of values that the map lacks does
  // not reach it.
  EXPECT_EQ(row->GetRowId(), 4);
}

TEST_F(DataModelWritesTest, ASubTableRowWaitsUntilItsParentRecordIsInserted) {
  TTableDst* table = Open(Contractors);
  TDataEditManager buffer;
  owner.buffer = &buffer;
  // The child has no table of its own here. It reaches the pending record through its owner's
  // parent, whose buffer and model do the insert.
  owner.model = model.get();
  owner.pendingNewRow = true;
  Fill(buffer.GetValues(), table, {{"nazwa", "Nowy"}, {"kod", ""}});
  TWritingOwner childOwner;
  childOwner.parent = &owner;
  TDataBaseModelDst child(&childOwner);
  const int before = Requests();

  // The required field is checked before anything is sent, so the prompt costs no request.
  dialogs.Expect(QStringLiteral("Wprowadź następujące dane: kod"), TModalResult::Ok);
  EXPECT_FALSE(child.CheckPendingNewRow());
  EXPECT_EQ(Requests(), before);

  // A refusal is told, and the sub-table row waits.
  buffer.GetValueByName(QStringLiteral("kod"))->SetText(QStringLiteral("K1"));
  Answer(QStringLiteral(R"({"success":0,"msg":"Kod jest zajęty","user_error":1})"));
  dialogs.Expect(QStringLiteral("Kod jest zajęty"), TModalResult::Ok);
  EXPECT_FALSE(child.CheckPendingNewRow());
  // The flag survives the refusal, so the next call tries the insert again.
  EXPECT_TRUE(owner.pendingNewRow);

  Answer(QStringLiteral(R"({"success":1,"id":12})"));
  Answer(QStringLiteral(R"({"12":{"id":12,"nazwa":"Nowy","kod":"K1"}})"));
  EXPECT_TRUE(child.CheckPendingNewRow());
  EXPECT_FALSE(owner.pendingNewRow);
  ASSERT_NE(table->FindRowById(12), nullptr);
  EXPECT_EQ(model->GetActRow(), table->FindRowById(12));
  // Three requests in total: the refused insert, the accepted one and the read of row 12.
  EXPECT_EQ(Requests(), before + 3);
}

TEST_F(DataModelWritesTest, AnOptionOpensOnTheTableItsKindCallsFor) {
  model = PMake<TDataBaseModelDst>(&owner);

  // Not kept whole: an empty table, read at the first build.
  int before = Requests();
  // Opening sends nothing, which is why the answer is queued after it and used by GetGrid.
  model->OpenOption(0, Documents);
  ASSERT_NE(model->GetTable(), nullptr);
  EXPECT_EQ(Requests(), before);
  Answer(QStringLiteral(R"({"1":{"id":1,"nazwa":"A"}})"));
  ASSERT_NE(model->GetGrid(), nullptr);
  EXPECT_EQ(model->GetTable()->Count(), 1);
  EXPECT_EQ(Requests(), before + 1);

  // Kept whole: the descriptor's table, which the model does not read again.
  Answer(QStringLiteral(R"({"7":{"id":7,"symbol":"PLN"}})"));
  model->OpenOption(0, Currencies);
  ASSERT_NE(model->GetTable(), nullptr);
  // The same object, not a copy: the model shares the descriptor's table.
  EXPECT_EQ(model->GetTable(), descriptor->GetTable(TTableRequest(Currencies)).get());
  // Counted anew, so that the check covers the build of the grid and not the loading above.
  before = Requests();
  ASSERT_NE(model->GetGrid(), nullptr);
  EXPECT_EQ(Requests(), before);

  // A fixed where text: selected at once, and only once.
  model->SetFixedWhere(QStringLiteral("nazwa='O''Brien'"), false);
  Answer(QStringLiteral(R"({"2":{"id":2,"nazwa":"O'Brien"}})"));
  model->OpenOption(0, Documents);
  EXPECT_TRUE(Frame(0).contains(QStringLiteral("nazwa='O''Brien'"))) << Frame(0).toStdString();
  before = Requests();
  ASSERT_NE(model->GetGrid(), nullptr);
  EXPECT_EQ(Requests(), before);
  // The first row read becomes the act row without a call to SetActRow.
  EXPECT_EQ(model->GetActRow(), model->GetTable()->FindRowById(2));
}

// A system filter that writes down the views it is given.
class TViewFilter : public TSystemFilterAbs {
public:
  // The list belongs to the factory, which must therefore outlive the filter.
  explicit TViewFilter(QStringList* log) : FLog(log) {}
  // Reports a change and clears the dirty mark, then passes the table's rows through unfiltered.
  std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) override {
    changed = true;
    SetDirty(false);
    return TAllRows().CreateGridData(table);
  }
  // Null columns stand for an opening without a view. The suffix is added when the view has a
  // parameter named empty: view 40 has one, view 41 has no parameters.
  void SetView(TJsonValue* columns, bool emptyParameter) override {
    FLog->append((columns ? columns->GetJson() : QStringLiteral("no view")) +
                 (emptyParameter ? QStringLiteral(" empty") : QString()));
  }

private:
  QStringList* FLog;
};

class TViewFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject*) override {
    return PMake<TViewFilter>(&views);
  }
  QStringList views;
};

TEST_F(DataModelWritesTest, TheViewGivesTheSystemFilterItsColumnsAndAMissingOneIsTold) {
  TViewFilters filters;
  standIns.Install<IModelFilterFactory>(&filters);
  model = PMake<TDataBaseModelDst>(&owner);
  // One answer holds views 40 and 41. Number 42 is absent, for the case of the missing view.
  Answer(QStringLiteral(R"({"40":{"id":40,"columns":[{"field":"nazwa"}],)"
                        R"("params":[{"name":"od"},{"name":"empty"}]},)"
                        R"("41":{"id":41,"columns":[{"field":"id"}]}})"));
  model->OpenOption(40, Documents);
  EXPECT_EQ(model->GetViewId(), 40);
  model->OpenOption(41, Documents);
  dialogs.Expect(QStringLiteral("Nie znaleziono widoku o id = 42"), TModalResult::Ok);
  model->OpenOption(42, Documents);
  EXPECT_TRUE(dialogs.AllAnswered());
  // The id falls back to 0 and does not stay at 41 from the opening before.
  EXPECT_EQ(model->GetViewId(), 0);
  ASSERT_NE(model->GetTable(), nullptr) << "the option opens without the view";
  EXPECT_EQ(filters.views, QStringList({R"([{"field":"nazwa"}] empty)", R"([{"field":"id"}])",
                                        QStringLiteral("no view")}));
  // The filter writes to a list inside the local factory, so the model must go before the test
  // body ends and not wait for TearDown.
  model.reset();
}

}  // namespace
