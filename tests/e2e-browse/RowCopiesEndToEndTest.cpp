// Against the demo server: an invoice copied with its positions (as demo, through the private
// clipboard format) and pasted inserts the invoice first, then its positions naming the new
// invoice, and the edit window saves the rest; the clipboard's several rows come after one
// question, and a refused one asks whether to go on; marked invoices go after one question, or
// two for more than four.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/EditBuffer.h"
#include "forms/FormEdit.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "options/PredefinedActions.h"
#include "options/TableDomains.h"
#include "ui/ClipboardDst.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 Admin = Company + 1;
constexpr qint64 DemoUser = Company + 2;

class RowCopiesEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
  }
  void OpenInvoices(const QString& login, const QString& password, qint64 userId) {
    SignIn(login, password, userId);
    NewUserSettings();
    form = OpenWindow(1004);
    ASSERT_TRUE(form);
    invoices = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
    ASSERT_NE(invoices, nullptr);
  }
  void Run(qint64 id) {
    TSysActionDst* row = descriptor->GetSysAction(id);
    ASSERT_NE(row, nullptr) << id;
    row->Execute(static_cast<TOptionManagerAbs*>(invoices), false);
  }
  QSet<qint64> InvoiceIds() {
    QSet<qint64> ids;
    TTableDst* table = invoices->GetModel()->GetTable();
    for (int i = 0; i < table->Count(); ++i)
      if (TTableRowDstAbs* row = table->GetRowByIndex(i)) ids.insert(row->GetRowId());
    return ids;
  }
  void Mark(const QList<qint64>& ids) {
    TGridData* data = invoices->GetGrid()->GetGridData();
    ASSERT_NE(data, nullptr);
    QList<IGridRow*> marked;
    for (qint64 id : ids) marked << data->GetRows().FindById(id);
    ASSERT_FALSE(marked.contains(nullptr));
    invoices->GetGridLink()->SelectRows(marked);
  }

  QPointer<TBasicBrowseForm> form;
  TOptionManager* invoices = nullptr;
};

TEST_F(RowCopiesEndToEnd, AnInvoiceCopiedWithItsPositionsIsPastedUnderItsNewId) {
  OpenInvoices(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  if (HasFatalFailure()) return;
  TTableRowDstAbs* source = invoices->GetModel()->GetTable()->FindRowById(Company + 1);
  ASSERT_NE(source, nullptr);
  invoices->GetModel()->SetActRow(source);

  // Demo's rows go under the program's own format only: no other program reads them.
  GetClipboardDst()->SetText(QStringLiteral("before"));
  Run(58);
  EXPECT_TRUE(GetClipboardDst()->GetText().isEmpty());
  const QString copiedText = GetClipboardDst()->GetTextFromHandle();
  EXPECT_TRUE(copiedText.contains(QStringLiteral("child_rows")));
  EXPECT_TRUE(copiedText.contains(QStringLiteral("Mięta pieprzowa 50 g")));

  const QSet<qint64> before = InvoiceIds();
  const QString invoiceInsert = QStringLiteral(R"("action":"insert","data":{"name":"invoice"})");
  const QString positionInsert =
      QStringLiteral(R"("action":"insert","data":{"name":"invoice_pos"})");
  const int invoiceInserts = Logged(invoiceInsert);
  const int positionInserts = Logged(positionInsert);
  int positionsWhenShown = -1;
  // The invoice goes in at once, which the server confirms; its positions follow before the
  // window shows, whose save confirms again.
  dialogs.Expect(QStringLiteral("Faktura została zapisana."), TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Kopiowanie pozycji"), TModalResult::Ok,
                 [&](const TModalRequest&) { positionsWhenShown = Logged(positionInsert); });
  dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
  Run(59);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(invoiceInsert), invoiceInserts + 1);
  EXPECT_EQ(positionsWhenShown, positionInserts + 2);
  EXPECT_EQ(Logged(positionInsert), positionInserts + 2);

  QSet<qint64> added = InvoiceIds() - before;
  ASSERT_EQ(added.size(), 1);
  const qint64 copy = *added.begin();
  // Both positions name the new invoice, none the copied one.
  // Position inserts that name the invoice.
  const auto named = [this, &positionInsert](qint64 invoice) {
    QFile log(session.LogPath());
    if (!log.open(QIODevice::ReadOnly)) return -1;
    const QString parent = QStringLiteral(R"("id_invoice":)") + QString::number(invoice) + u',';
    int count = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QString text = QString::fromUtf8(line);
      if (text.contains(QStringLiteral(" Q: ")) && text.contains(positionInsert) &&
          text.contains(parent))
        ++count;
    }
    return count;
  };
  EXPECT_EQ(named(copy), 2);
  EXPECT_EQ(named(Company + 1), 0);
  EXPECT_EQ(Logged(QStringLiteral(R"("name":"Mięta pieprzowa 50 g")")), 1);
  TTableRowDstAbs* copied = invoices->GetModel()->GetTable()->FindRowById(copy);
  ASSERT_NE(copied, nullptr);
  // A copy gets a number of its own.
  EXPECT_FALSE(copied->GetValueByName(QStringLiteral("number"))->GetString().isEmpty());
  EXPECT_NE(copied->GetValueByName(QStringLiteral("number"))->GetString(),
            source->GetValueByName(QStringLiteral("number"))->GetString());
  EXPECT_EQ(copied->GetValueByName(QStringLiteral("id_contractor"))->GetInt64(),
            source->GetValueByName(QStringLiteral("id_contractor"))->GetInt64());
}

// Three invoices on the clipboard, the second without its required issue date: the server
// refuses it, the user is asked whether to go on; Tak adds the third, Nie ends there.
TEST_F(RowCopiesEndToEnd, PastingSeveralRowsAsksOnceAndAgainAfterARefusedRow) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  Mark({Company + 2, Company + 3, Company + 4});
  Run(58);
  auto copied = PMake<TJsonValue>();
  ASSERT_TRUE(TJsonParser::Parse(GetClipboardDst()->GetText(), copied.get()));
  TJsonValue* rows = copied->FindChild(QStringLiteral("rows"));
  ASSERT_TRUE(rows && rows->Count() == 3);
  TJsonValue* second = rows->GetItem(1)->FindChild(QStringLiteral("row"));
  ASSERT_NE(second, nullptr);
  TJsonValue* date = second->FindChild(QStringLiteral("doc_date"));
  ASSERT_NE(date, nullptr);
  second->Remove(date);
  GetClipboardDst()->SetText(copied->GetJson());

  const struct {
    const char* name;
    TModalResult goOn;
    int added;
  } cases[] = {{"Tak goes on to the third", TModalResult::Yes, 2},
               {"Nie ends after the refused one", TModalResult::No, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QSet<qint64> before = InvoiceIds();
    // An invoice with positions goes in at once and is then saved: the server confirms both.
    const auto saved = [this] {
      dialogs.Expect(QStringLiteral("Faktura została zapisana."), TModalResult::Ok);
      dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
      dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
    };
    dialogs.Expect(QStringLiteral("Chcesz dodać 3 pozycji. Czy jesteś pewien?"), TModalResult::Yes);
    saved();
    dialogs.Expect(QStringLiteral("Pole „Data wystawienia” jest wymagane."), TModalResult::Ok);
    dialogs.Expect(QStringLiteral("Wiersz nr 1 nie został dodany. Pozostało jeszcze 1 Czy chcesz "
                                  "kontynuować?"),
                   c.goOn);
    if (c.goOn == TModalResult::Yes) saved();
    Run(59);
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ((InvoiceIds() - before).size(), c.added);
  }
  // No to the first question adds nothing.
  const QSet<qint64> before = InvoiceIds();
  dialogs.Expect(QStringLiteral("Chcesz dodać 3 pozycji."), TModalResult::No);
  Run(59);
  EXPECT_EQ(InvoiceIds(), before);
}

TEST_F(RowCopiesEndToEnd, SixMarkedInvoicesAreAskedAboutTwice) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  const QList<qint64> six{Company + 1, Company + 2,    Company + 3,
                          Company + 4, Company + 7001, Company + 7002};
  Mark(six);
  const int deletes = Logged(QStringLiteral(R"("action":"delete")"));
  dialogs.Expect(QStringLiteral("Chcesz usunąć 6 pozycji. Usunięcie będzie nieodwracalne."),
                 TModalResult::Yes);
  dialogs.Expect(QStringLiteral("Usunięcie 6 pozycji jest NIEODWRACALNE.<br><br>Czy przerwać?"),
                 TModalResult::Yes);
  Run(36);
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"delete")")), deletes);

  dialogs.Expect(QStringLiteral("Chcesz usunąć 6 pozycji."), TModalResult::Yes);
  dialogs.Expect(QStringLiteral("Czy przerwać?"), TModalResult::No);
  dialogs.Expect(QStringLiteral("Usunięto 6 pozycji."), TModalResult::Ok);
  Run(36);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"delete")")), deletes + 6);
  for (qint64 id : six) EXPECT_EQ(invoices->GetModel()->GetTable()->FindRowById(id), nullptr);
}

// "Zablokuj" locks the current invoice on the server: read again it is locked, the server refuses
// its update and delete, and deleting three marked invoices leaves it with the summary's note;
// "Odblokuj" frees it, and it goes.
TEST_F(RowCopiesEndToEnd, ALockedInvoiceIsRefusedUntilUnlockedAndSkippedByDelete) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  TTableDst* table = invoices->GetModel()->GetTable();
  const qint64 locked = Company + 2;
  ASSERT_NE(table->FindRowById(locked), nullptr);
  EXPECT_FALSE(table->FindRowById(locked)->IsLocked());
  invoices->GetModel()->SetActRow(table->FindRowById(locked));
  const int commands = Logged(QStringLiteral(R"("name":"lock_row")"));
  dialogs.Expect(
      QStringLiteral("Wiersz został zablokowany, do momentu odblokowania nie jest możliwa jego "
                     "edycja"),
      TModalResult::Ok);
  Run(74);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral(R"("name":"lock_row")")), commands + 1);
  EXPECT_EQ(Logged(QStringLiteral(R"("lock":1)")), 1);
  ASSERT_NE(table->FindRowById(locked), nullptr);
  EXPECT_TRUE(table->FindRowById(locked)->IsLocked());

  for (bool update : {true, false}) {
    std::unique_ptr<TDBAnswer> answer =
        update ? invoices->GetModel()->SendUpdateRow(table->FindRowById(locked), false)
               : invoices->GetModel()->SendDeleteRow(table->FindRowById(locked));
    ASSERT_NE(answer, nullptr) << update;
    EXPECT_FALSE(answer->success) << update;
    EXPECT_TRUE(answer->msg.contains(QStringLiteral("zablokowana"))) << answer->msg.toStdString();
  }

  const int deletes = Logged(QStringLiteral(R"("action":"delete")"));
  Mark({Company + 1, locked, Company + 3});
  dialogs.Expect(QStringLiteral("Chcesz usunąć 3 pozycje."), TModalResult::Yes);
  dialogs.Expect(
      QStringLiteral("Usunięto 2 pozycje.<br>1 pozycję nie usunięto ze względu na blokadę edycji."),
      TModalResult::Ok);
  Run(36);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"delete")")), deletes + 2);
  EXPECT_EQ(table->FindRowById(Company + 1), nullptr);
  EXPECT_EQ(table->FindRowById(Company + 3), nullptr);
  ASSERT_NE(table->FindRowById(locked), nullptr);

  // Unlocking sends the command without the lock; no register locked the row, so nothing is asked
  // first.
  invoices->GetModel()->SetActRow(table->FindRowById(locked));
  dialogs.Expect(QStringLiteral("Wiersz został odblokowany, jego edycja jest teraz możliwa."),
                 TModalResult::Ok);
  Run(75);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral(R"("name":"lock_row")")), commands + 2);
  EXPECT_EQ(Logged(QStringLiteral(R"("lock":1)")), 1);
  ASSERT_NE(table->FindRowById(locked), nullptr);
  EXPECT_FALSE(table->FindRowById(locked)->IsLocked());
  std::unique_ptr<TDBAnswer> deleted = invoices->GetModel()->DeleteRow(table->FindRowById(locked));
  EXPECT_TRUE(!deleted || deleted->success);
  EXPECT_EQ(table->FindRowById(locked), nullptr);
}

}  // namespace
