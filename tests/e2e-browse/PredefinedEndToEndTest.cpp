// After a real sign-in to the demo server as admin, "Faktury sprzedaży" offers the service
// actions; "Historia opcji" opens "Faktury sprzedaży-HIST OPCJI" with the invoices' changes only,
// "Historia wiersza" the changes of one invoice, also from inside the history window, where a
// change's source is its invoice read again; marked invoices are deleted after the question and
// counted; the invoices' command goes with the act row and a refused command is no success. As demo
// no service actions are offered. The goods' price calculator shows its form, where the server
// works the prices out, and writes nothing.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <algorithm>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/EditBuffer.h"
#include "forms/FormEdit.h"
#include "options/ActionMap.h"
#include "options/ActionPanels.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "options/OptionPanels.h"
#include "options/OptionRowCommands.h"
#include "options/PredefinedActions.h"
#include "options/TableDomains.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 Admin = Company + 1;
constexpr qint64 DemoUser = Company + 2;

class PredefinedEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    // The program's layout rows: a form's tab sheets and fields read as the program reads them.
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
    TTemporaryActions::Reset();
  }
  void TearDown() override {
    ProgramServicesEndToEnd::TearDown();
    TTemporaryActions::Reset();
  }

  // "Faktury sprzedaży" in a window of its own, signed in as the user.
  void OpenInvoices(const QString& login, const QString& password, qint64 userId) {
    SignIn(login, password, userId);
    NewUserSettings();
    form = OpenWindow(1004);
    ASSERT_TRUE(form);
    invoices = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
    ASSERT_NE(invoices, nullptr);
    ASSERT_NE(invoices->GetComponentActions(), nullptr);
  }
  QList<qint64> Offered(TButtonType type) const {
    QList<qint64> ids;
    for (const auto& entry : invoices->GetComponentActions()->Map().List(type))
      ids << entry->GetAction()->GetRowId();
    return ids;
  }
  // Runs the built-in action of that id on the manager, as its menu item does.
  void Run(qint64 id, TOptionManager* manager) {
    TSysActionDst* row = descriptor->GetSysAction(id);
    ASSERT_NE(row, nullptr) << id;
    row->Execute(static_cast<TOptionManagerAbs*>(manager), false);
  }
  // The browse window the last action opened, its main manager and the ids of what it shows.
  TOptionManager* LastHistory(const QString& caption) {
    if (browses.forms.isEmpty() || !browses.forms.last()) return nullptr;
    TBasicBrowseForm* history = browses.forms.last();
    EXPECT_EQ(history->windowTitle().toStdString(), caption.toStdString());
    return dynamic_cast<TOptionManager*>(history->BrowsePanel()->Layout()->GetMainManager());
  }
  static QList<qint64> ShownIds(TOptionManager* manager) {
    QList<qint64> ids;
    TGridData* data = manager && manager->GetGrid() ? manager->GetGrid()->GetGridData() : nullptr;
    for (int i = 0; data && i < data->GetRowCount(); ++i) ids << data->GetRow(i)->GetRowId();
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  QPointer<TBasicBrowseForm> form;
  TOptionManager* invoices = nullptr;
};

// The invoices' panel as admin: every category the window's actions fill, in panel order; the
// categories nothing fills (Filtr, Ustawienia) are not offered. Wykonaj is the invoices' command.
TEST_F(PredefinedEndToEnd, TheInvoicesPanelOffersEveryCategoryItsActionsFill) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  ASSERT_NE(invoices->GetOptionPanel(), nullptr);
  auto* panel = dynamic_cast<TActionPanel*>(invoices->GetOptionPanel()->GetActionPanel());
  ASSERT_NE(panel, nullptr);
  QStringList offered;
  for (TButtonSection section :
       {TButtonSection::bsModify, TButtonSection::bsPresentation, TButtonSection::bsAdvanced})
    for (TButtonComponentDst* button : panel->Section(section)) {
      if (!button->GetEnabled()) continue;
      QString caption;
      button->GetCaption(caption);
      offered << caption;
    }
  EXPECT_EQ(offered.join(u',').toStdString(), "Dodaj,Popraw,Usuń,Pokaż,Drukuj,Wykonaj,Dane,Serwis");
  EXPECT_TRUE(Offered(TButtonType::btExecute).contains(1010));
}

TEST_F(PredefinedEndToEnd, TheOptionAndRowHistoriesShowTheirOwnChanges) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  const QList<qint64> service = Offered(TButtonType::btSerwis);
  for (qint64 id : {77, 85, 86, 61}) EXPECT_TRUE(service.contains(id)) << id;

  Run(85, invoices);
  TOptionManager* history = LastHistory(QStringLiteral("Faktury sprzedaży-HIST OPCJI"));
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->GetOptionId(), 35);
  EXPECT_EQ(history->GetSourceAction()->GetRowId(), 0);
  // The invoices' five changes; the contractor's change is not the invoices'.
  EXPECT_EQ(ShownIds(history), (QList<qint64>{8601, 8602, 8603, 8604, 8605}));
  EXPECT_GE(Logged(QStringLiteral(R"("user_data":{"_sys_id_option":1004})")), 1);

  TTableRowDstAbs* second = invoices->GetModel()->GetTable()->FindRowById(Company + 2);
  ASSERT_NE(second, nullptr);
  invoices->GetModel()->SetActRow(second);
  Run(86, invoices);
  TOptionManager* rowHistory =
      LastHistory(QStringLiteral("Faktury sprzedaży-HIST WIERSZA: 8589934592002"));
  ASSERT_NE(rowHistory, nullptr);
  EXPECT_EQ(rowHistory->GetSourceAction()->GetRowId(), -1);
  EXPECT_EQ(ShownIds(rowHistory), (QList<qint64>{8603, 8604}));

  // In the option's history, a change's row history is that of the invoice it changed.
  TTableRowDstAbs* change = history->GetModel()->GetTable()->FindRowById(8601);
  ASSERT_NE(change, nullptr);
  history->GetModel()->SetActRow(change);
  Run(86, history);
  TOptionManager* firstInvoice =
      LastHistory(QStringLiteral("Faktury sprzedaży-HIST WIERSZA: 8589934592001"));
  ASSERT_NE(firstInvoice, nullptr);
  EXPECT_EQ(ShownIds(firstInvoice), (QList<qint64>{8601, 8602}));
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The source row of a change in the option's history is the invoice it changed as the server
// holds it now: read again, never the copy the option's kept rows hold.
TEST_F(PredefinedEndToEnd, TheSourceOfAHistoryRowIsReadAgainBeforeItIsShown) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  Run(85, invoices);
  TOptionManager* history = LastHistory(QStringLiteral("Faktury sprzedaży-HIST OPCJI"));
  ASSERT_NE(history, nullptr);
  TTableRowDstAbs* change = history->GetModel()->GetTable()->FindRowById(8601);
  ASSERT_NE(change, nullptr);
  ASSERT_EQ(change->GetValueByName(QStringLiteral("_sys_id_row"))->GetInt64(), Company + 1);
  history->GetModel()->SetActRow(change);

  // The rows a new window of the invoices starts from hold an older copy of the invoice.
  const QString stale = QStringLiteral("Kopia sprzed zmiany");
  QList<TTableRowDstAbs*> copies;
  {
    TOptionManager probe;
    probe.CreateInEditLayout(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0, 1004);
    ASSERT_NE(probe.GetModel(), nullptr);
    ASSERT_NE(probe.GetModel()->GetTable(), nullptr);
    for (TTableDst* table : {probe.GetModel()->GetTable(), invoices->GetModel()->GetTable()})
      if (TTableRowDstAbs* row = table->FindRowById(Company + 1)) {
        row->GetValueByName(QStringLiteral("notes"))->SetText(stale);
        copies << row;
      }
  }
  ASSERT_FALSE(copies.isEmpty());

  const int reads = Logged(QStringLiteral("8589934592001"));
  QString shown = stale;
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Cancel,
                 [&shown](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   EXPECT_TRUE(window->EditBuffer->ReadOnly);
                   EXPECT_EQ(window->EditBuffer->GetRowId(), Company + 1);
                   shown = window->EditBuffer->GetValueByName(QStringLiteral("notes"))->GetString();
                 });
  TOptionRowCommands::OpenSourceRow(*history);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_GT(Logged(QStringLiteral("8589934592001")), reads);
  EXPECT_EQ(shown, QString()) << "the server's invoice has no remarks";
}

// The service browse: form 10 offers the window's option, the user picks the contractors and a
// condition; the browse "Kontrahenci-SRV" shows only the rows that meet it.
TEST_F(PredefinedEndToEnd, TheServiceBrowseShowsTheChosenOptionUnderItsCondition) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   TDataEditManager* buffer = window->EditBuffer;
                   ASSERT_NE(buffer, nullptr) << "the form shows its fields";
                   TDataDstAbs* option = buffer->GetValueByName(QStringLiteral("id_sys_option"));
                   EXPECT_EQ(option->GetInt64(), 1004) << "the window's own option is offered";
                   // Chosen in its field, an option brings its form and browse with it.
                   option->SetInt64(1001);
                   buffer->GetValueByName(QStringLiteral("id_sys_browse"))->SetInt64(1001);
                   buffer->GetValueByName(QStringLiteral("id_edit_form"))->SetInt64(1001);
                   buffer->GetValueByName(QStringLiteral("sql_where"))
                       ->SetText(QStringLiteral("nip = '7740001454'"));
                 });
  Run(61, invoices);
  EXPECT_TRUE(dialogs.AllAnswered());
  TOptionManager* service = LastHistory(QStringLiteral("Kontrahenci-SRV"));
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->GetOptionId(), 1001);
  EXPECT_EQ(service->GetSqlCondition(), QStringLiteral("nip = '7740001454'"));
  EXPECT_FALSE(service->ShowsOnlyDeleted());
  EXPECT_EQ(ShownIds(service), (QList<qint64>{Company + 2}));
}

TEST_F(PredefinedEndToEnd, AsDemoNoServiceActionsAreOffered) {
  OpenInvoices(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Offered(TButtonType::btSerwis).isEmpty());
  EXPECT_FALSE(Offered(TButtonType::btShow).isEmpty());
}

TEST_F(PredefinedEndToEnd, MarkedInvoicesGoAfterTheQuestionAndAreCounted) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Offered(TButtonType::btRemove).contains(36));
  dialogs.Expect(QStringLiteral("Nie zaznaczyłeś żadnych pozycji do skasowania."),
                 TModalResult::Ok);
  Run(36, invoices);
  EXPECT_TRUE(dialogs.AllAnswered());

  TGridModelLink* link = invoices->GetGridLink();
  TGridData* data = invoices->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  QList<IGridRow*> marked;
  for (qint64 id : {Company + 3, Company + 4}) marked << data->GetRows().FindById(id);
  ASSERT_FALSE(marked.contains(nullptr));
  link->SelectRows(marked);
  const int deletes = Logged(QStringLiteral(R"("action":"delete")"));
  dialogs.Expect(QStringLiteral("Chcesz usunąć 2 pozycje. Usunięcie będzie nieodwracalne."),
                 TModalResult::No);
  Run(36, invoices);
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"delete")")), deletes);

  dialogs.Expect(QStringLiteral("Chcesz usunąć 2 pozycje."), TModalResult::Yes);
  dialogs.Expect(QStringLiteral("Usunięto 2 pozycje."), TModalResult::Ok);
  Run(36, invoices);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"delete")")), deletes + 2);
  TTableDst* table = invoices->GetModel()->GetTable();
  EXPECT_EQ(table->FindRowById(Company + 3), nullptr);
  EXPECT_EQ(table->FindRowById(Company + 4), nullptr);
  EXPECT_NE(table->FindRowById(Company + 1), nullptr);
}

TEST_F(PredefinedEndToEnd, TheCommandActionSendsTheActRowAndAFailedCommandIsNoSuccess) {
  OpenInvoices(QStringLiteral("admin"), QStringLiteral("admin"), Admin);
  if (HasFatalFailure()) return;
  // An invoice not paid yet.
  TTableRowDstAbs* act = invoices->GetModel()->GetTable()->FindRowById(Company + 2);
  ASSERT_NE(act, nullptr);
  invoices->GetModel()->SetActRow(act);
  ASSERT_EQ(invoices->GetModel()->GetActRow(), act);
  const QString sentRow = QStringLiteral(R"("_sys_id_row":[%1])").arg(act->GetRowId());
  const QString number = act->GetValueByName(QStringLiteral("number"))->GetString();
  ASSERT_FALSE(number.isEmpty());
  const int sent = Logged(sentRow);
  const int named = Logged(QStringLiteral("Oznacz jako zapłacone"));

  // The invoices' own command, as its menu item, button and key run it, cannot be undone: it
  // names the invoice and asks first. Nie sends nothing, Tak sends the act row.
  const QString question = QStringLiteral(
      "zostanie oznaczona jako zapłacona. Tej zmiany nie "
      "można cofnąć.<br>Czy chcesz kontynuować mimo to?");
  dialogs.Expect(question, TModalResult::No);
  Run(1010, invoices);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(sentRow), sent) << "answered Nie";
  ASSERT_FALSE(dialogs.Seen().isEmpty());
  EXPECT_TRUE(dialogs.Seen().last().text.contains(QStringLiteral("Faktura ") + number + u' '))
      << dialogs.Seen().last().text.toStdString();

  dialogs.Expect(question, TModalResult::Yes);
  dialogs.Expect(QStringLiteral("Faktury oznaczono jako zapłacone."), TModalResult::Ok);
  Run(1010, invoices);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("Oznacz jako zapłacone")), named + 1);
  EXPECT_EQ(Logged(sentRow), sent + 1);

  // Paid now: the same command is refused with the reason and nothing is sent.
  dialogs.Expect(
      QStringLiteral("Faktura ") + number + QStringLiteral(" jest już oznaczona jako zapłacona."),
      TModalResult::Ok);
  Run(1010, invoices);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(sentRow), sent + 1) << "a paid invoice is not marked again";

  // A command the server refuses: the reason is shown, the success message never.
  TSysActionDst posting;
  posting.SetRowId(25002);
  posting.SetChildString(QStringLiteral("id_sys_const_item-action_type"), QStringLiteral("23"));
  posting.SetChildString(QStringLiteral("id_sys_command"), QStringLiteral("25001"));
  posting.SetChildString(QStringLiteral("id_sys_option"), QStringLiteral("1004"));
  TCommandActionAbs action;
  action.SetSysAction(&posting);
  action.SetOptionManager(invoices);
  dialogs.Expect(QStringLiteral("Okres księgowy faktury jest zamknięty."), TModalResult::Ok);
  EXPECT_FALSE(action.Execute());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(sentRow), sent + 2) << "the refused command went with the act row too";
  for (const auto& seen : dialogs.Seen())
    EXPECT_FALSE(seen.text.contains(QStringLiteral("zaksięgowano"))) << seen.text.toStdString();
}

TEST_F(PredefinedEndToEnd, ThePriceCalculatorOfTheGoodsWorksThePricesOutAndWritesNothing) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  NewUserSettings();
  TBasicBrowseForm* window = OpenWindow(1003);
  ASSERT_TRUE(window);
  TOptionManager* goods = LayoutManager(window->BrowsePanel()->Layout(), QStringLiteral("towary"));
  ASSERT_NE(goods, nullptr);
  ASSERT_NE(goods->GetComponentActions(), nullptr);
  QList<qint64> offered;
  for (const auto& entry : goods->GetComponentActions()->Map().List(TButtonType::btExecute))
    offered << entry->GetAction()->GetRowId();
  EXPECT_EQ(offered, QList<qint64>({29000}));

  // Started as its button starts it: the row's type makes the action, which shows its form.
  TSysActionDst* calculator = descriptor->GetSysAction(29000);
  ASSERT_NE(calculator, nullptr);
  const int scripts = Logged(QStringLiteral("29000"));
  QString net, gross;
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Ok, [&](const TModalRequest& request) {
    auto* form = dynamic_cast<TStandardFormEdit*>(request.window);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->EditBuffer, nullptr);
    for (const auto& [name, text] : {std::pair{"purchase_price", "37,60"},
                                     std::pair{"markup", "30"}, std::pair{"vat_rate", "23"}})
      form->EditBuffer->GetValueByName(QLatin1String(name))->SetText(QLatin1String(text));
    net = form->EditBuffer->GetValueByName(QStringLiteral("price_net"))->GetText();
    gross = form->EditBuffer->GetValueByName(QStringLiteral("price_gross"))->GetText();
  });
  const int writes = Logged(QStringLiteral("\"insert\"")) + Logged(QStringLiteral("\"update\""));
  calculator->Execute(static_cast<TOptionManagerAbs*>(goods), false);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_GT(Logged(QStringLiteral("29000")), scripts) << "the server worked the prices out";
  EXPECT_EQ(net, QStringLiteral("48.88"));
  EXPECT_EQ(gross, QStringLiteral("60.12"));
  EXPECT_EQ(Logged(QStringLiteral("\"insert\"")) + Logged(QStringLiteral("\"update\"")), writes)
      << "a confirmed calculation writes nothing";

  // Cancelled, or with no form to show, it ends as quietly.
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Cancel);
  TCalculateEditFormAction cancelled;
  cancelled.SetSysAction(calculator);
  EXPECT_TRUE(cancelled.Execute());
  TSysActionDst formless;
  formless.SetChildString(QStringLiteral("id_sys_const_item-action_type"), QStringLiteral("264"));
  TCalculateEditFormAction idle;
  idle.SetSysAction(&formless);
  EXPECT_TRUE(idle.Execute());
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
