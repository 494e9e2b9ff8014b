// After a real sign-in to the demo server: an invoice edited in an edit buffer runs the invoice
// option's scripts, commands run on invoices with their parameters and files, text variables ask
// the server, and an invoice travels with its positions as universal rows.

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "SignedInEndToEnd.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/RowCache.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/UserConfig.h"
#include "datamodel/ViewerActions.h"
#include "editing/Commands.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/EditScript.h"
#include "editing/ParserTextVariable.h"
#include "editing/UniversalRows.h"
#include "filters/SystemFilter.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "serverlink/Links.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// The fixture signs in as the administrator with its own domains, grid data and text variables
// installed, and the tests run against what the server answers. Windows are queued in dialogs
// before the call that opens them, with a callback where a form must be filled in. What was sent
// is checked by looking for fragments of requests in the server's log. Edit prepares the buffer
// for the script test, while the other tests work on rows, commands or texts directly.
constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 AdminUser = Company + 1;
constexpr qint64 Invoices = 1004;

// The field domains of the program, with an embedded option's field (not built yet) standing
// in as a plain field that names a sub-option.
class TSubOptionDomain : public TDefaultDomain {
public:
  quint32 GetDomainKinds() const override { return dkOption; }
};

class TEndToEndDomains : public TDomainRegistries {
public:
  // Only the key 100 is diverted; other keys get the program's own domain. The pointer is to a
  // member, so this object must outlive the definitions that use it.
  TDomainDstAbs* FieldDomain(const QString& key) override {
    return key == QLatin1String("100") ? &FSubOptions : TDomainRegistries::FieldDomain(key);
  }

private:
  TSubOptionDomain FSubOptions;
};

// The window of the invoices, as a command sees it.
class TInvoiceWindow : public ICommandWindow {
public:
  qint64 OptionId() override { return Invoices; }
  IContextWindow* ContextWindow() override { return nullptr; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override { ++Cleared; }
  bool HasSelection() override { return true; }
  // Empty, because the test hands the rows to the command itself.
  QList<TTableRowDstAbs*> AllGridRows() override { return {}; }
  bool CheckPendingRow() override { return true; }
  void BeginComponentUpdate() override {}
  void EndComponentUpdate() override {}
  // Fails the test, since marking two invoices is expected to read just those rows again.
  void FullRefresh() override { ADD_FAILURE() << "two rows refresh the whole window"; }
  bool RefreshHostForm() override { return false; }
  void NotifyActRowChanged() override {}
  int Cleared = 0;
};

class ScriptsEndToEnd : public SignedInEndToEnd {
protected:
  void SetUp() override {
    SignedInEndToEnd::SetUp();
    standIns.Install<IDomainRegistries>(&domains);
    standIns.Install<ITableGridData>(&grids);
    standIns.Install<ITextVariables>(&textVariables);
    SignIn(QStringLiteral("admin"), QStringLiteral("admin"), AdminUser);
  }

  void TearDown() override {
    // The buffer points at the descriptor's option and at the owner, so it is freed before the
    // base class takes its session down.
    buffer.reset();
    FreeBackgroundPortSender();
    SignedInEndToEnd::TearDown();
  }

  // An edit buffer over the invoice's fields holding the row, editing, as an edit window holds
  // it.
  TDataEditManager* Edit(TTableRowDstAbs* row) {
    // Expects a row of the invoices option. The buffer stays with the fixture and the pointer
    // returned is only borrowed.
    TSysOptionDst* option = descriptor->GetSysOption(Invoices);
    // The buffer works on copies of the option's definitions, which leaves the shared list
    // untouched.
    definitions = std::make_unique<TDataDefinitionList>();
    for (TDataDefinition* definition : *option->GetDefinitions())
      definitions->AddDefinition(definition->CopyTo());
    buffer = PMake<TDataEditManager>();
    buffer->SetOptionManager(&owner);
    buffer->OptionId = Invoices;
    buffer->SetSysOption(option);
    buffer->Definitions = definitions.get();
    buffer->SetRowId(row->GetRowId());
    buffer->InitValues(false, true);
    for (int i = 0; i < definitions->Count(); ++i) {
      const QString& name = definitions->GetDefinition(i)->Name;
      TDataDstAbs* stored = row->FindValue(name);
      TDataDstAbs* value = buffer->GetValueByName(name);
      // Copies only plain values found on both sides. A value holding an object or an array is
      // skipped, as it cannot be carried over as a single text.
      if (stored && value && !stored->FindObject() && !stored->FindArray())
        value->SetText(stored->GetText());
    }
    // Marked after the stored texts are in. The script test expects exactly one request for
    // doc_date, the one caused by the date it types itself.
    buffer->MarkEditing(true);
    return buffer.get();
  }

  TEndToEndDomains domains;
  TSystemFilterGridData grids;
  TTextVariables textVariables;
  IEditBufferOwner owner;
  // Declared before the buffer, which holds a plain pointer to it, so it is destroyed after the
  // buffer.
  std::unique_ptr<TDataDefinitionList> definitions;
  std::unique_ptr<TDataEditManager> buffer;
};

TEST_F(ScriptsEndToEnd, TheInvoiceOptionsScriptsSetValuesRefuseASaveAndAskBeforeADelete) {
  TTableRef invoices = descriptor->GetTable(Invoices);
  ASSERT_TRUE(invoices);
  TTableRowDstAbs* row = invoices->FindRowById(Company + 2);
  ASSERT_NE(row, nullptr);
  Edit(row);
  TDataDstAbs* issued = buffer->GetValueByName(QStringLiteral("doc_date"));
  TDataDstAbs* due = buffer->GetValueByName(QStringLiteral("due_date"));
  ASSERT_NE(issued, nullptr);
  ASSERT_NE(due, nullptr);
  // Checked before the edit, so the lock found later is known to come from the script.
  EXPECT_FALSE(due->IsReadOnly());

  // The seeded dates follow the day the database was filled, so the dates typed follow them.
  const QDate seeded = QDate::fromString(issued->GetText().left(10), Qt::ISODate);
  ASSERT_TRUE(seeded.isValid()) << issued->GetText().toStdString();
  const auto day = [&](int days) { return seeded.addDays(days).toString(Qt::ISODate); };

  // The issue date's change script sets the term, computed by the server, and locks it.
  issued->SetText(day(3));
  EXPECT_TRUE(due->GetText().startsWith(day(3 + 14))) << due->GetText().toStdString();
  EXPECT_TRUE(due->IsReadOnly());
  EXPECT_EQ(Logged(QStringLiteral(R"("_changed_data":"doc_date")")), 1);

  QString message;
  TDataDstAbs* firstBad = nullptr;
  quint8 level = 0;
  // The term set by the script must pass validation, so the refusal below is due to the typed term
  // alone.
  EXPECT_TRUE(buffer->Validate(message, firstBad, level)) << message.toStdString();

  // A term before the issue date: the validation script refuses the save.
  due->SetText(day(2));
  EXPECT_FALSE(buffer->Validate(message, firstBad, level));
  EXPECT_EQ(level, 5);
  EXPECT_TRUE(
      message.contains(QStringLiteral("Termin płatności nie może poprzedzać daty wystawienia.")))
      << message.toStdString();
  // The refusal must also name the field at fault, not just give a message.
  EXPECT_EQ(firstBad, due);

  // The delete-permission script warns; No refuses.
  dialogs.Expect(QStringLiteral("Czy na pewno chcesz usunąć pozycję?<br><br>Usunięcie faktury "
                                "zmieni numerację dokumentów."),
                 TModalResult::No);
  EXPECT_FALSE(TEditScript::CanDeleteRow(descriptor->GetSysOption(Invoices), row, false));
  // The same row with true as the last argument is allowed although no window is queued for it.
  EXPECT_TRUE(TEditScript::CanDeleteRow(descriptor->GetSysOption(Invoices), row, true));
}

TEST_F(ScriptsEndToEnd, MarkingTwoInvoicesPaidReadsBothAgainFromTheChangesReported) {
  // Created before the rows are read, because both the rows and their later rereading go through
  // its row cache.
  TCacheLayoutTable* cache = CreateCacheLayoutTable();
  QList<TTableRowDstAbs*> rows;
  for (qint64 id : {Company + 2, Company + 3}) {
    TTableRowDstAbs* invoice = cache->GetRowCache()->GetRow(id, Invoices);
    ASSERT_NE(invoice, nullptr);
    // Makes sure the invoices start out unpaid, otherwise the final check would prove nothing.
    EXPECT_NE(invoice->GetValueByName(QStringLiteral("paid"))->GetString(), "1");
    rows.append(invoice);
  }
  TInvoiceWindow window;
  dialogs.Expect(QStringLiteral("Faktury oznaczono jako zapłacone."), TModalResult::Ok);
  EXPECT_TRUE(TCommandAction::Execute(descriptor->GetSysAction(1010), &window, rows));
  EXPECT_EQ(window.Cleared, 1);
  for (qint64 id : {Company + 2, Company + 3}) {
    // Looked up again by id instead of through the pointers in rows, because the command makes the
    // cache read these rows anew.
    TTableRowDstAbs* reread = cache->GetRowCache()->FindRow(id, Invoices);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetValueByName(QStringLiteral("paid"))->GetString(), "1") << id;
  }
  // Both ids must appear in one condition, which shows a joint reread and not one request for each
  // row. At least one is enough, since the same text may be logged more than once.
  EXPECT_GE(Logged(QStringLiteral("id in (%1,%2)").arg(Company + 2).arg(Company + 3)), 1);
  RemoveCacheLayoutTable(cache);
}

TEST_F(ScriptsEndToEnd, ACommandsParametersAreRememberedForTheUser) {
  int asked = 0;
  QString offered;
  // Builds the callback that fills in the parameter form. The text is captured by value because
  // the callback runs after this call has ended; the counters are locals of the test and are
  // captured by reference.
  const auto answer = [&](const QString& groupBy) {
    return [&, groupBy](const TModalRequest& request) {
      ++asked;
      auto* form = dynamic_cast<TCommandFormRequest*>(request.window);
      ASSERT_NE(form, nullptr);
      ASSERT_NE(form->Buffer, nullptr);
      TDataDstAbs* value = form->Buffer->GetValueByName(QStringLiteral("group_by"));
      ASSERT_NE(value, nullptr);
      // Read before it is overwritten, so it holds what the form offered and not what the test
      // types.
      offered = value->GetText();
      value->SetText(groupBy);
    };
  };
  dialogs.Expect(QStringLiteral("Podaj parametry polecenia"), TModalResult::Ok,
                 answer(QStringLiteral("miesiąc \"kalendarzowy\"")));
  dialogs.Expect(QStringLiteral("Zestawienie przygotowano."), TModalResult::Ok);
  EXPECT_TRUE(ExecuteCommandById(true, 0, 1401));
  // Nothing has been remembered yet, so the first form starts empty.
  EXPECT_EQ(offered, QString());
  // The quotation marks typed by the user must reach the server escaped inside the JSON string.
  EXPECT_EQ(Logged(QStringLiteral(R"("data":{"group_by":"miesiąc \"kalendarzowy\""})")), 1);

  // The next run offers what the user gave last time.
  dialogs.Expect(QStringLiteral("Podaj parametry polecenia"), TModalResult::Ok,
                 answer(QStringLiteral("rok")));
  dialogs.Expect(QStringLiteral("Zestawienie przygotowano."), TModalResult::Ok);
  EXPECT_TRUE(ExecuteCommandById(true, 0, 1401));
  // The remembered text comes back with its quotation marks intact, so the escaping is undone on
  // the way back.
  EXPECT_EQ(offered, QStringLiteral("miesiąc \"kalendarzowy\""));
  EXPECT_EQ(asked, 2);

  // Cancelled: nothing is sent.
  const int sent = Logged(QStringLiteral(R"("name":"Zestawienie sprzedaży")"));
  dialogs.Expect(QStringLiteral("Podaj parametry polecenia"), TModalResult::Cancel);
  EXPECT_FALSE(ExecuteCommandById(true, 0, 1401));
  EXPECT_EQ(Logged(QStringLiteral(R"("name":"Zestawienie sprzedaży")")), sent);
}

TEST_F(ScriptsEndToEnd, EachFileOfACommandGoesInItsOwnRequest) {
  // Deletes the folder when it goes out of scope, so it has to live until the command has read the
  // files.
  QTemporaryDir folder;
  QStringList files;
  for (const char* name : {"cennik-a.csv", "cennik-b.csv", "cennik-c.csv"}) {
    // The file object ends with each round, which closes the file and writes its content out
    // before the command opens it.
    QFile file(folder.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("towar;cena\n");
    files.append(file.fileName());
  }
  dialogs.Expect(QStringLiteral("Otwórz"), TModalResult::Ok, [&](const TModalRequest& request) {
    auto* choice = dynamic_cast<TCommandFormRequest*>(request.window);
    ASSERT_NE(choice, nullptr);
    // The command must allow several files, otherwise handing it three would not match what a user
    // can do.
    EXPECT_TRUE(choice->SeveralFiles);
    choice->Files = files;
  });
  EXPECT_TRUE(ExecuteCommandById(false, 0, 1402));
  // The form was given full paths, but the fragment has the bare name right after the quotation
  // mark, so the folder must not be sent. One match for each name means no file was left out or
  // sent twice.
  for (const char* name : {"cennik-a.csv", "cennik-b.csv", "cennik-c.csv"})
    EXPECT_EQ(Logged(QStringLiteral(R"("file_name":"%1")").arg(QLatin1String(name))), 1) << name;
}

TEST_F(ScriptsEndToEnd, TextVariablesAskTheServerForCaptionsAndScripts) {
  // A caption variable needs no row, so it is expanded without a context.
  EXPECT_EQ(TParserTextVariable::ExpandText(QStringLiteral("<?$text.close?>"),
                                            TDataTextType::dttDisplay, 0),
            QStringLiteral("Zamknij"));
  TTableRef invoices = descriptor->GetTable(Invoices);
  ASSERT_TRUE(invoices);
  TTextVariableContext context;
  // The current row is what $actrow refers to, so it has to be set before the script variable is
  // expanded.
  context.ActRow = invoices->FindRowById(Company + 3);
  ASSERT_NE(context.ActRow, nullptr);
  EXPECT_EQ(TParserTextVariable::ExpandTextVariables(
                QStringLiteral("<?$script.nazwa_firmy($actrow.notes, 'x')?>"), context),
            QStringLiteral("Velmora Demo Sp. z o.o."));
  // The row's notes must be put in before the request leaves, as the first script parameter. The
  // fragment has no closing quotation mark, so notes that go on after this sentence match too.
  EXPECT_EQ(Logged(QStringLiteral(R"("script_params":{"param0":"Płatne przy odbiorze.)")), 1);
}

TEST_F(ScriptsEndToEnd, AnInvoiceTravelsWithItsPositionsAndReadsBackIntoAnEditMap) {
  TTableRef invoices = descriptor->GetTable(Invoices);
  ASSERT_TRUE(invoices);
  TTableRowDstAbs* invoice = invoices->FindRowById(Company + 2);
  ASSERT_NE(invoice, nullptr);
  // Only the invoice is passed in; its positions have to be collected by the writer.
  const QString text = TUniversalRowsJsonProvider::WriteRow(invoice);
  ASSERT_FALSE(text.isEmpty());
  TUniversalRows read;
  ASSERT_TRUE(TJsonParser::Parse(text, &read)) << text.toStdString();
  ASSERT_NE(read.GetRows(), nullptr);
  ASSERT_EQ(read.GetRows()->Count(), 1);
  // The list hands out its items by their base type, and the cast also checks that the parser
  // built universal rows.
  auto* row = dynamic_cast<TUniversalRow*>(read.GetRows()->GetItem(0));
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->GetChildRows().size(), 1) << text.toStdString();
  TUniversalRows* positions = row->GetChildRows().first();
  // The child rows carry their own option id, which is how the reader can tell positions from
  // invoices.
  EXPECT_EQ(positions->GetOptionId(), 1005);
  EXPECT_EQ(positions->GetRows()->Count(), 2);

  std::unique_ptr<TDataEditMap> map(row->CreateEditMap(invoices->GetFields(), false));
  ASSERT_NE(map, nullptr);
  // The map made with false has no id field, so the id of the original invoice does not travel
  // into it.
  EXPECT_EQ(map->FindByName(QStringLiteral("id")), nullptr);
  TDataDstAbs* contractor = map->FindByName(QStringLiteral("id_contractor"));
  ASSERT_NE(contractor, nullptr);
  // Compared with the original row as a number, which checks the value after it has gone through
  // the text and back.
  EXPECT_EQ(contractor->GetInt64(),
            invoice->GetValueByName(QStringLiteral("id_contractor"))->GetInt64());
}

}  // namespace
