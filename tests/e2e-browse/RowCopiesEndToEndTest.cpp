// Against the demo server: an invoice copied with its positions (as demo, through the private
// clipboard format) and pasted inserts the invoice first, then its positions naming the new
// invoice, and the edit window saves the rest; the clipboard's several rows come after one
// question, and a refused one asks whether to go on; marked invoices go after one question, or
// two for more than four.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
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
constexpr qint64 Positions = 1005;

class TNoBrowses : public IBrowseHost {
public:
  void AddBrowseForm(TBasicBrowseForm*, bool) override { ADD_FAILURE() << "a browse opened"; }
};

class RowCopiesEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
  }
  void TearDown() override {
    if (form) {
      form->close();
      delete form.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    action.reset();
    settingsStore.Config = nullptr;
    userConfig.reset();
    ProgramServicesEndToEnd::TearDown();
  }

  void OpenInvoices(const QString& login, const QString& password, qint64 userId) {
    SignIn(login, password, userId);
    userConfig.reset(PNew<TUserConfig>());
    settingsStore.Config = userConfig.get();
    action = BrowseAction(1004);
    ASSERT_TRUE(action);
    action->OpenInWindow();
    form = action->OpenedWindow;
    ASSERT_TRUE(form);
    invoices = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
    ASSERT_NE(invoices, nullptr);
  }
  void Run(qint64 id) {
    TSysActionDst* row = descriptor->GetSysAction(id);
    ASSERT_NE(row, nullptr) << id;
    row->Execute(static_cast<TOptionManagerAbs*>(invoices), false);
  }
  // The positions the server holds for the invoice, as "name × quantity", read afresh.
  QStringList PositionsOf(qint64 invoiceId) {
    std::unique_ptr<TOptionManagerAbs> manager = TOptionManagerFactory::CreateForComponent(
        nullptr, nullptr, nullptr, QString(), nullptr, 1, QString(), 0, Positions);
    if (manager && manager->GetModel()) manager->GetModel()->GetGrid();
    TTableDst* table = manager && manager->GetModel() ? manager->GetModel()->GetTable() : nullptr;
    QStringList shown;
    for (int i = 0; table && i < table->Count(); ++i) {
      TTableRowDstAbs* row = table->GetRowByIndex(i);
      if (row && row->GetValueByName(QStringLiteral("id_invoice"))->GetInt64() == invoiceId)
        shown << row->GetValueByName(QStringLiteral("name"))->GetString() + QStringLiteral(" × ") +
                     row->GetValueByName(QStringLiteral("quantity"))->GetString();
    }
    shown.sort();
    return shown;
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

  TTestSettingsStore settingsStore;
  TNoBrowses browses;
  std::unique_ptr<TUserConfig> userConfig;
  std::unique_ptr<TBrowseAction> action;
  QPointer<TBasicBrowseForm> form;
  TOptionManager* invoices = nullptr;
};

TEST_F(RowCopiesEndToEnd, AnInvoiceCopiedWithItsPositionsIsPastedUnderItsNewId) {
  OpenInvoices(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  if (HasFatalFailure()) return;
  TTableRowDstAbs* source = invoices->GetModel()->GetTable()->FindRowById(Company + 1);
  ASSERT_NE(source, nullptr);
  const QStringList sourcePositions = PositionsOf(Company + 1);
  ASSERT_GE(sourcePositions.size(), 2);
  invoices->GetModel()->SetActRow(source);

  // Demo's rows go under the program's own format only: no other program reads them.
  GetClipboardDst()->SetText(QStringLiteral("before"));
  Run(58);
  EXPECT_TRUE(GetClipboardDst()->GetText().isEmpty());
  EXPECT_TRUE(GetClipboardDst()->GetTextFromHandle().contains(QStringLiteral("child_rows")));

  const QSet<qint64> before = InvoiceIds();
  const int inserts = Logged(QStringLiteral(R"("action":"insert")"));
  int insertsWhenShown = -1;
  dialogs.Expect(QStringLiteral("Kopiowanie pozycji"), TModalResult::Ok, [&](const TModalRequest&) {
    insertsWhenShown = Logged(QStringLiteral(R"("action":"insert")"));
  });
  Run(59);
  EXPECT_TRUE(dialogs.AllAnswered());
  // The invoice and its positions were in before the window showed; the window's save updates.
  EXPECT_EQ(insertsWhenShown, inserts + 1 + sourcePositions.size());
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"insert")")), inserts + 1 + sourcePositions.size());

  QSet<qint64> added = InvoiceIds() - before;
  ASSERT_EQ(added.size(), 1);
  const qint64 copy = *added.begin();
  EXPECT_EQ(PositionsOf(copy), sourcePositions);
  EXPECT_EQ(PositionsOf(Company + 1), sourcePositions);
  TTableRowDstAbs* copied = invoices->GetModel()->GetTable()->FindRowById(copy);
  ASSERT_NE(copied, nullptr);
  // A copy gets a number of its own.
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
    dialogs.Expect(QStringLiteral("Chcesz dodać 3 pozycji. Czy jesteś pewien?"), TModalResult::Yes);
    dialogs.Expect(QStringLiteral("jest wymagane"), TModalResult::Ok);
    dialogs.Expect(QStringLiteral("Wiersz nr 1 nie został dodany. Pozostało jeszcze 1 Czy chcesz "
                                  "kontynuować?"),
                   c.goOn);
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

}  // namespace
