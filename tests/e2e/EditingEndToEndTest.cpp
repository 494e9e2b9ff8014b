// After a real sign-in to the demo server: a data model over the contractors builds its grid,
// a contractor entered in an edit buffer is refused until its values hold, then inserted, read
// again, updated and deleted; an invoice, whose option wants a commit, is inserted and committed;
// an invoice's scan shows by its file's name in the grid and in an edit buffer, also a file the
// server took after the files were read.

#include <gtest/gtest.h>

#include <memory>

#include "DemoSession.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/RowCache.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/ViewerActions.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "filters/SystemFilter.h"
#include "foundation/GlobalState.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 AdminUser = Company + 1;
constexpr qint64 Contractors = 1001;
constexpr qint64 Invoices = 1004;

QString Text(TTableRowDstAbs* row, const char* name) {
  return row ? row->GetValueByName(QLatin1String(name))->GetString() : QStringLiteral("<no row>");
}

class EditingEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QString reason;
    ASSERT_TRUE(session.Start(reason, {QStringLiteral("--log"), session.LogPath()}))
        << reason.toStdString();
    services.standIns.Install<IViewerActionsFactory>(&viewerActions);
    services.standIns.Install<IDomainRegistries>(&domains);
    services.standIns.Install<IValueParts>(&valueParts);
    services.standIns.Install<ITableGridData>(&gridData);
    QString message;
    ASSERT_TRUE(session.SignIn(QStringLiteral("1001"), QStringLiteral("admin"),
                               QStringLiteral("admin"), message))
        << message.toStdString();
    descriptor.reset(PNew<TDataBaseDst>());
    descriptor->LoadSystemTables();
  }

  void TearDown() override {
    model.reset();
    buffer.reset();
    definitions.reset();
    descriptor.reset();
    services.standIns.Restore();
    EXPECT_TRUE(dialogs.AllAnswered());
  }

  // A model over a table bound to the option, read at its first build (or replaced then by the
  // descriptor's table of an option it keeps whole: ask the model for its table afterwards).
  void OpenModel(qint64 optionId) {
    model = PMake<TDataBaseModelDst>(&owner);
    model->SetTable(TTableFactory::CreateBoundTable(optionId).release(), true, true);
  }
  // A buffer for a new record of the option (or for the row's), as an edit window opens one.
  TDataEditManager* OpenBuffer(qint64 optionId, TTableRowDstAbs* row = nullptr) {
    TSysOptionDst* option = descriptor->GetSysOption(optionId);
    definitions = PMake<TDataDefinitionList>();
    for (TDataDefinition* definition : *option->GetDefinitions())
      if (definition->Domain && !definition->Name.startsWith(u'_') &&
          definition->Name != QLatin1String("id"))
        definitions->AddDefinition(definition->CopyTo(nullptr));
    buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(&bufferOwner);
    buffer->OptionId = optionId;
    buffer->SetSysOption(option);
    buffer->Definitions = definitions.get();
    if (row) buffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
    buffer->InitValues(!row, true);
    return buffer.get();
  }
  void Set(const char* name, const QString& text) {
    TDataDstAbs* value = buffer->GetValueByName(QLatin1String(name));
    ASSERT_NE(value, nullptr) << name;
    value->SetText(text);
  }
  static std::unique_ptr<TTableDst> ServerRows(qint64 optionId, qint64 id) {
    return TTableFactory::CreateTableWhere(QStringLiteral("id=") + QString::number(id), false,
                                           optionId);
  }

  TDemoSession session;
  ScriptedDialogs dialogs;
  TViewerActionsFactory viewerActions;
  TDomainRegistries domains;
  TEditingValueParts valueParts;
  TSystemFilterGridData gridData;
  TDemoDescriptorServices services;
  std::unique_ptr<TDataBaseDst> descriptor;
  IDataModelOwner owner;
  IEditBufferOwner bufferOwner;
  std::unique_ptr<TDataDefinitionList> definitions;
  std::unique_ptr<TDataEditManager> buffer;
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(EditingEndToEnd, AContractorIsRefusedThenInsertedReadAgainUpdatedAndDeleted) {
  OpenModel(Contractors);
  TGridDataAbs* grid = model->GetGrid();
  ASSERT_NE(grid, nullptr);
  TTableDst* table = model->GetTable();
  // The descriptor keeps the contractors whole: its table replaced the one made for reading.
  EXPECT_EQ(table, descriptor->FindKeptTable(Contractors));
  ASSERT_GT(grid->GetRowCount(), 0);
  EXPECT_EQ(model->GetActRow(), grid->GetRow(0)->GetRow());
  const int before = table->Count();

  OpenBuffer(Contractors);
  struct {
    const char* name;
    const char* field;
    QString text;
    quint8 level;
    const char* firstBad;
  } steps[] = {
      {"the required name missing", "code", QStringLiteral("K/E2E"), 5, "name"},
      {"a bad tax number", "name", QStringLiteral("Nowak i Syn"), 5, "nip"},
      {"two e-mail addresses pass", "nip", QStringLiteral("5260250274"), 0, ""},
  };
  Set("nip", QStringLiteral("1234567890"));
  Set("email", QStringLiteral("biuro@nowak.pl, kadry@nowak.pl"));
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Set(step.field, step.text);
    QString message;
    TDataDstAbs* firstBad = nullptr;
    quint8 level = 0;
    EXPECT_EQ(buffer->Validate(message, firstBad, level), step.level == 0) << message.toStdString();
    EXPECT_EQ(level, step.level);
    EXPECT_EQ(firstBad ? firstBad->GetKey() : QString(), QLatin1String(step.firstBad));
  }

  std::unique_ptr<TDBAnswer> inserted = model->InsertEditedRow(buffer->GetValues(), false);
  ASSERT_TRUE(inserted && inserted->success) << (inserted ? inserted->msg.toStdString() : "");
  const qint64 id = inserted->rowId;
  ASSERT_GT(id, 0);
  TTableRowDstAbs* row = table->FindRowById(id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(model->GetActRow(), row);
  EXPECT_EQ(table->Count(), before + 1);
  EXPECT_EQ(buffer->GetRowId(), id);
  EXPECT_EQ(Text(row, "email"), "biuro@nowak.pl, kadry@nowak.pl");
  EXPECT_EQ(session.LoggedRequests(QStringLiteral("id=") + QString::number(id)), 1);

  // A window that shows the contractor learns of the update.
  TCacheLayoutTable* window = CreateCacheLayoutTable();
  ASSERT_NE(window->GetRowCache()->GetRow(id, Contractors), nullptr);
  Set("name", QStringLiteral("Nowak i Synowie"));
  std::unique_ptr<TDBAnswer> updated = model->UpdateEditedRow(buffer->GetValues(), row);
  ASSERT_TRUE(updated && updated->success) << (updated ? updated->msg.toStdString() : "");
  EXPECT_EQ(Text(row, "name"), "Nowak i Synowie");
  EXPECT_EQ(Text(ServerRows(Contractors, id)->FindRowById(id), "name"), "Nowak i Synowie");
  EXPECT_EQ(Text(window->GetRowCache()->FindRow(id, Contractors), "name"), "Nowak i Synowie");
  RemoveCacheLayoutTable(window);

  std::unique_ptr<TDBAnswer> deleted = model->DeleteRow(row);
  ASSERT_TRUE(deleted && deleted->success) << (deleted ? deleted->msg.toStdString() : "");
  EXPECT_EQ(table->FindRowById(id), nullptr);
  EXPECT_EQ(table->Count(), before);
  EXPECT_EQ(ServerRows(Contractors, id)->Count(), 0);
}

TEST_F(EditingEndToEnd, AnInvoiceIsInsertedThenCommittedAndBothAnswersTellTheUser) {
  OpenModel(Invoices);
  ASSERT_NE(model->GetGrid(), nullptr);
  TTableDst* table = model->GetTable();
  OpenBuffer(Invoices);
  Set("doc_date", QStringLiteral("2026-12-12"));
  Set("id_contractor", QString::number(Company + 1));

  dialogs.Expect(QStringLiteral("Faktura została zapisana."), TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
  std::unique_ptr<TDBAnswer> answer = model->InsertEditedRow(buffer->GetValues(), true);
  ASSERT_TRUE(answer && answer->success) << (answer ? answer->msg.toStdString() : "");
  ASSERT_NE(answer->GetViewerActions(), nullptr);
  EXPECT_TRUE(answer->GetViewerActions()->GetJson().contains(QStringLiteral("zatwierdzona")));
  const qint64 id = answer->rowId;
  EXPECT_EQ(session.LoggedRequests(QStringLiteral(R"("action":"insert")")), 1);
  EXPECT_EQ(session.LoggedRequests(QStringLiteral(R"("action":"commit")")), 1);
  TTableRowDstAbs* row = table->FindRowById(id);
  ASSERT_NE(row, nullptr);
  // Read again after the commit: the server's own values are there.
  EXPECT_EQ(Text(row, "committed"), "1");
  EXPECT_EQ(model->GetActRow(), row);
}

TEST_F(EditingEndToEnd, AnInvoiceGridShowsItsContractorsNamesOnceBuilt) {
  OpenModel(Invoices);
  TGridDataAbs* grid = model->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRowCount(), 0);
  IGridRow* first = model->FindGridRow(Company + 1);
  ASSERT_NE(first, nullptr);
  TDataDstAbs* contractor = first->GetRow()->GetValueByName(QStringLiteral("id_contractor"));
  EXPECT_EQ(contractor->GetDisplayText(), QStringLiteral("Zielarnia Pod Lipą Sp. z o.o."));
  const int contractorSelects = session.LoggedRequests(QStringLiteral("contractor"));
  // A second build of the same rows asks the server nothing more about them.
  model->Refresh();
  EXPECT_EQ(session.LoggedRequests(QStringLiteral("contractor")), contractorSelects);
  EXPECT_EQ(model->GetActRow(), model->GetGridData()->GetRow(0)->GetRow());
}

TEST_F(EditingEndToEnd, AnInvoicesScanShowsByTheFilesNameInTheGridAndTheEditBuffer) {
  const QString scan = QString::number(Company + 14501);
  OpenModel(Invoices);
  ASSERT_NE(model->GetGrid(), nullptr);
  IGridRow* third = model->FindGridRow(Company + 3);
  ASSERT_NE(third, nullptr);
  TDataDstAbs* listed = third->GetRow()->GetValueByName(QStringLiteral("id_sys_file-scan"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetRawText(), scan);
  EXPECT_EQ(listed->GetDisplayText(), QStringLiteral("WZ-14-12-2026.pdf"));
  // The row's edit buffer keeps the reference and its name; another file row attached shows
  // that file's name.
  OpenBuffer(Invoices, third->GetRow());
  TDataDstAbs* edited = buffer->GetValueByName(QStringLiteral("id_sys_file-scan"));
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->GetRawText(), scan);
  EXPECT_EQ(edited->GetDisplayText(), QStringLiteral("WZ-14-12-2026.pdf"));
  Set("id_sys_file-scan", QString::number(Company + 18002));
  EXPECT_EQ(edited->GetRawText(), QString::number(Company + 18002));
  EXPECT_EQ(edited->GetDisplayText(), QStringLiteral("WZ-16-12-2026.pdf"));
  EXPECT_EQ(listed->GetDisplayText(), QStringLiteral("WZ-14-12-2026.pdf"));
  // A file attached now becomes a new row of the files, which were read whole before: the
  // buffer and the row read again after the save show it by its name.
  auto answer = PMake<TDBAnswer>();
  GetMainPortSender()->SendOrderAndWait(
      TInsertRowOrder::CreateFor(
          QStringLiteral(R"({"row":{"name":"plik","filename":"WZ-17-12-2026.pdf",)"
                         R"("id_sys_file_resource_type":"1"}})"),
          TSysOptionDstTable::GetSysFileTableId()),
      answer.get(), false);
  ASSERT_TRUE(answer->success);
  const QString attached = QString::number(answer->rowId);
  Set("id_sys_file-scan", attached);
  EXPECT_EQ(edited->GetDisplayText(), QStringLiteral("WZ-17-12-2026.pdf"));
  listed->SetText(attached);
  EXPECT_EQ(listed->GetDisplayText(), QStringLiteral("WZ-17-12-2026.pdf"));
}

TEST_F(EditingEndToEnd, AnInvoicePrintReadsTheRowsAndShowsTheirContractorsNames) {
  OpenModel(Invoices);
  // Printed before any grid was built: the print reads the table itself.
  std::unique_ptr<TPrintGridData> print = model->GetPrintGridData();
  ASSERT_NE(print, nullptr);
  TGridDataAbs* printed = print->GetGridData();
  ASSERT_NE(printed, nullptr);
  ASSERT_GT(printed->GetRowCount(), 0);
  IGridRow* first = printed->FindGridRowById(Company + 1);
  ASSERT_NE(first, nullptr);
  TDataDstAbs* contractor = first->GetRow()->GetValueByName(QStringLiteral("id_contractor"));
  EXPECT_EQ(contractor->GetDisplayText(), QStringLiteral("Zielarnia Pod Lipą Sp. z o.o."));
  // The grid built afterwards shows the same rows without asking the server again.
  const int rows = printed->GetRowCount();
  const int requests = session.LoggedRequests(QStringLiteral(" Q: "));
  print.reset();
  TGridDataAbs* grid = model->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetRowCount(), rows);
  EXPECT_EQ(session.LoggedRequests(QStringLiteral(" Q: ")), requests);
}

}  // namespace
