// After a real sign-in to the demo server, "Faktury sprzedaży – zestawienie" asks its filter
// before it opens. A scripted responder answers the filter form's contract: the 30 days up to a
// day of its own (never the clock's), two contractors and the remark "O'Brien". The server hears
// the where text with the quote doubled and the condition JSON, the grid holds exactly the rows
// a select with that where text returns, and filtering again with the same values reads nothing.
// The stock movements' real filter form counts the rows its settings would read before it closes.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "app/FilterResolvers.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/FilterResolver.h"
#include "filters/RowSelection.h"
#include "filterwindows/DateTimeFilterPanel.h"
#include "filterwindows/FilterForm.h"
#include "filterwindows/FilterForms.h"
#include "forms/LayoutForm.h"
#include "foundation/GlobalState.h"
#include "foundation/libDate.h"
#include "options/Browse.h"
#include "options/PredefinedActions.h"
#include "options/TableDomains.h"
#include "ui/DateEdits.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 Kowalscy = Company + 2;
constexpr qint64 Pub = Company + 4;
constexpr qint64 SummaryAction = 7001;

// The filter form's contract answered from a script: the period is the 30 days up to its own
// day, the contractors and the remark are the ones it holds.
class TScriptedFilterForm : public IFilterForms {
public:
  bool ShowFilterForm(TFilterResolver*, TDataEditMap* values,
                      const QList<TConditionData*>& definitions) override {
    ++Shown;
    Asked.clear();
    for (TConditionData* definition : definitions)
      Asked << TDataResolver::GetConditionFieldName(definition);
    if (!Confirm) return false;
    if (auto* range =
            dynamic_cast<TDateTimeRangeTable*>(values->FindByName(QStringLiteral("doc_date"))))
      range->SetText(QStringLiteral(R"({"id_sys_const_fk-date_period_type":"132",)"
                                    R"("id_sys_const_fk-date_time_grain_type":"133",)"
                                    R"("first_date":")") +
                     DateToJsonText(Today - 29) + QStringLiteral(R"(","second_date":")") +
                     DateToJsonText(Today) + QStringLiteral("\"}"));
    if (auto* list =
            dynamic_cast<TIdFkListData*>(values->FindByName(QStringLiteral("id_contractor")))) {
      list->ClearIds();
      for (qint64 id : Contractors) list->AddId(id);
    }
    if (TDataDstAbs* notes = values->FindByName(QStringLiteral("notes"))) notes->SetText(Notes);
    return true;
  }

  double Today = JsonTextToDate(QStringLiteral("2025-11-30"));
  QList<qint64> Contractors{Pub, Kowalscy};
  QString Notes = QStringLiteral("O'Brien");
  bool Confirm = true;
  int Shown = 0;
  QStringList Asked;
};

class FilterWireEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    // What the start-up installs: the date ranges' table domain, the filtering library's
    // conditions, filters and resolvers.
    RegisterTableDomainClasses(domains);
    standIns.Install<IValueParts>(&programValues);
    standIns.Install<IModelParts>(&programParts);
    standIns.Install<IModelFilterFactory>(&programFilters);
    standIns.Install<IFilterResolvers>(&resolvers);
    standIns.Install<IFilterForms>(&filterForm);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
    NewUserSettings();
  }
  void TearDown() override {
    if (window) {
      window->close();
      delete window.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    action.reset();
    ProgramServicesEndToEnd::TearDown();
  }

  void OpenSummary() {
    action = BrowseAction(SummaryAction);
    ASSERT_TRUE(action);
    action->OpenInWindow();
    window = action->OpenedWindow;
    ASSERT_TRUE(window);
    TLayoutBrowse* layout = window->BrowsePanel()->Layout();
    ASSERT_NE(layout, nullptr);
    summary = LayoutManager(layout, QStringLiteral("zestawienie"));
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(summary->GetGrid(), nullptr);
  }

  // The invoices the summary's grid shows, by row id.
  QSet<qint64> ShownInvoices() {
    QSet<qint64> ids;
    TGridData* data = summary->GetGrid()->GetGridData();
    for (int i = 0; data && i < data->GetRowCount(); ++i) ids << data->GetRow(i)->GetRowId();
    return ids;
  }
  // The invoices a select with the where text returns.
  static QSet<qint64> SelectedInvoices(const QString& where) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(where, false, 1004);
    QSet<qint64> ids;
    for (int i = 0; table && i < table->GetRowCount(); ++i) ids << table->GetRow(i)->GetRowId();
    return ids;
  }
  // The invoices' selects the server heard.
  int InvoiceSelects() const { return Logged(QStringLiteral("\"name\":\"invoice\"")); }

  TFilterValueParts programValues;
  TFilterModelParts programParts;
  TFilterModelFilters programFilters;
  TViewFilterResolvers resolvers;
  TScriptedFilterForm filterForm;
  std::unique_ptr<TBrowseAction> action;
  QPointer<TBasicBrowseForm> window;
  TOptionManager* summary = nullptr;
};

const QString NovemberWhere = QStringLiteral(
    "(((doc_date >= '2025-11-01' and doc_date < '2025-12-01') and id_contractor in "
    "(8589934592004, 8589934592002) and notes = 'O''Brien'))");

TEST_F(FilterWireEndToEnd, TheSelectCarriesTheAskedFilterAndTheGridHoldsItsRows) {
  ASSERT_NO_FATAL_FAILURE(OpenSummary());
  EXPECT_EQ(filterForm.Shown, 1);
  EXPECT_EQ(filterForm.Asked, (QStringList{"doc_date", "id_contractor", "notes"}));
  // The where text with its quote doubled, and the same conditions as JSON.
  EXPECT_EQ(Logged(QStringLiteral("\"where\":\"") + NovemberWhere + u'"'), 1);
  EXPECT_EQ(Logged(QStringLiteral(
                R"({"fieldname":"doc_date","comparison":"between","start_value":"2025-11-01",)"
                R"("end_value":"2025-12-01"})")),
            1);
  EXPECT_EQ(Logged(QStringLiteral(
                R"({"fieldname":"id_contractor","comparison":"in","value":[8589934592004,)"
                R"(8589934592002]})")),
            1);
  EXPECT_EQ(Logged(QStringLiteral(R"({"fieldname":"notes","comparison":"=","value":"O'Brien"})")),
            1);
  // Exactly what the where text selects: November's invoices of both with that remark.
  const QSet<qint64> shown = ShownInvoices();
  EXPECT_EQ(shown, SelectedInvoices(NovemberWhere));
  EXPECT_EQ(shown, (QSet<qint64>{Company + 7002, Company + 7003, Company + 7007}));
  // The caption says what the rows were chosen by.
  EXPECT_TRUE(summary->GetCaptionDetail().contains(QStringLiteral("O'Brien")))
      << summary->GetCaptionDetail().toStdString();
  EXPECT_TRUE(summary->GetCaptionDetail().contains(QStringLiteral("Kontrahent")))
      << summary->GetCaptionDetail().toStdString();
}

TEST_F(FilterWireEndToEnd, FilteringAgainReadsTheRowsOnlyWhenTheFilterChanged) {
  ASSERT_NO_FATAL_FAILURE(OpenSummary());
  const int selects = InvoiceSelects();
  ASSERT_GE(selects, 1);
  const QSet<qint64> shown = ShownInvoices();

  // The same values: the changeable conditions are asked again and nothing is read.
  EXPECT_TRUE(summary->ReapplyFilters());
  EXPECT_EQ(filterForm.Shown, 2);
  EXPECT_EQ(filterForm.Asked, (QStringList{"doc_date", "id_contractor", "notes"}));
  EXPECT_EQ(InvoiceSelects(), selects);
  EXPECT_EQ(ShownInvoices(), shown);
  // The built-in action does the same.
  TOptionManagerOperations operations(summary);
  RunPredefinedAction(50, operations);
  EXPECT_EQ(filterForm.Shown, 3);
  EXPECT_EQ(InvoiceSelects(), selects);

  // A cancelled form keeps the filter and the rows.
  filterForm.Confirm = false;
  EXPECT_TRUE(summary->ReapplyFilters());
  EXPECT_EQ(InvoiceSelects(), selects);
  EXPECT_EQ(ShownInvoices(), shown);
  EXPECT_EQ(summary->ShownWhereText(), NovemberWhere);

  // One contractor fewer: the rows are read again with the new where text.
  filterForm.Confirm = true;
  filterForm.Contractors = {Pub};
  EXPECT_TRUE(summary->ReapplyFilters());
  EXPECT_EQ(InvoiceSelects(), selects + 1);
  const QString pubWhere = QStringLiteral(
      "(((doc_date >= '2025-11-01' and doc_date < '2025-12-01') and id_contractor in "
      "(8589934592004) and notes = 'O''Brien'))");
  EXPECT_EQ(Logged(QStringLiteral("\"where\":\"") + pubWhere + u'"'), 1);
  EXPECT_EQ(ShownInvoices(), SelectedInvoices(pubWhere));
  EXPECT_EQ(ShownInvoices(), (QSet<qint64>{Company + 7002, Company + 7007}));
}

// The stock movements' filter form, confirmed for the whole of 2025, asks the server to count
// the rows first (the new protocol's "select_count"); the 25,000 the server counts ask the user,
// and Tak keeps the form open for another setting.
// Signed in with the new protocol, whose selects the server may be asked to count.
class CountGuardEndToEnd : public FilterWireEndToEnd {
protected:
  void SetUp() override {
    SetProtocolLevel(2);
    FilterWireEndToEnd::SetUp();
  }
  void TearDown() override {
    FilterWireEndToEnd::TearDown();
    SetProtocolLevel(1);
  }
};

TEST_F(CountGuardEndToEnd, OverTwentyThousandRowsTheFormAsksAndTakKeepsItOpen) {
  TFilterForms forms;
  standIns.Install<IFilterForms>(&forms);
  const QString question = QStringLiteral(
      "Ustawienia filtru spowodują pobranie bardzo dużej ilości wierszy = 25000<br><br>Czy "
      "chcesz poprawić ustawienia filtru?");
  int afterTak = -1;
  dialogs.Expect(QStringLiteral("TFilterFormEdit"), TModalResult::Cancel,
                 [&afterTak](const TModalRequest& request) {
                   auto* form = dynamic_cast<TFilterFormEdit*>(request.window);
                   ASSERT_NE(form, nullptr);
                   ASSERT_NE(form->EditBuffer, nullptr);
                   auto* range = dynamic_cast<TDateTimeRangeTable*>(
                       form->EditBuffer->GetValueByName(QStringLiteral("doc_date")));
                   ASSERT_NE(range, nullptr);
                   range->SetText(QStringLiteral(R"({"id_sys_const_fk-date_period_type":"132",)"
                                                 R"("id_sys_const_fk-date_time_grain_type":"133",)"
                                                 R"("first_date":"2025-01-01",)"
                                                 R"("second_date":"2025-12-31"})"));
                   form->ConfirmClick();
                   afterTak = form->ModalResult();
                 });
  dialogs.Expect(question, TModalResult::Yes);
  action = BrowseAction(7002);
  ASSERT_TRUE(action);
  // The form cancelled afterwards cancels the window.
  EXPECT_THROW(action->OpenInWindow(), LayoutAbortedException);
  EXPECT_TRUE(dialogs.AllAnswered());
  ASSERT_EQ(dialogs.Seen().size(), 2);
  EXPECT_EQ(dialogs.Seen().at(1).text.toStdString(), question.toStdString());
  EXPECT_EQ(afterTak, 0) << "the form stays open";
  EXPECT_EQ(Logged(QStringLiteral(R"("select_count":"1")")), 1);
  EXPECT_FALSE(action->OpenedWindow);
}

// The summary's real filter form, filled as an administrator fills it (who is told of a constant
// that cannot be mapped): the period it shows is the one it holds, and a start date typed into
// "od", confirmed without leaving the field, is the start of the select and of the caption.
class TypedPeriodEndToEnd : public FilterWireEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    standIns.Install<IValueParts>(&programValues);
    standIns.Install<IModelParts>(&programParts);
    standIns.Install<IModelFilterFactory>(&programFilters);
    standIns.Install<IFilterResolvers>(&resolvers);
    standIns.Install<IFilterForms>(&forms);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    // The date range's period panel, as the start-up installs it.
    standIns.Install<IDateRangePanels>(&panels);
    SignIn(QStringLiteral("admin"), QStringLiteral("admin"), Company + 1);
    NewUserSettings();
  }
  TFilterForms forms;
  TDateRangePanels panels;
};

TEST_F(TypedPeriodEndToEnd, TheFormShowsThePeriodItHoldsAndAppliesTheTypedStart) {
  bool shownAsHeld = false;
  dialogs.Expect(QStringLiteral("TFilterFormEdit"), TModalResult::Ok,
                 [&shownAsHeld](const TModalRequest& request) {
                   auto* form = dynamic_cast<TFilterFormEdit*>(request.window);
                   ASSERT_NE(form, nullptr);
                   auto* range = dynamic_cast<TDateTimeRangeTable*>(
                       form->EditBuffer->GetValueByName(QStringLiteral("doc_date")));
                   ASSERT_NE(range, nullptr);
                   ASSERT_NE(range->GetRange(0), nullptr);
                   TDateTimeFilterPanel* panel = nullptr;
                   for (QWidget* child : form->findChildren<QWidget*>())
                     if (auto* found = dynamic_cast<TDateTimeFilterPanel*>(child)) panel = found;
                   ASSERT_NE(panel, nullptr);
                   form->show();
                   QApplication::setActiveWindow(form);
                   QCoreApplication::processEvents();
                   const TDateTimeRangeData* held = range->GetRange(0);
                   EXPECT_EQ(panel->GetWorkMode(), 1);
                   EXPECT_EQ(int(panel->GetPeriodType()), int(held->PeriodType));
                   EXPECT_EQ(int(panel->GetTimeGrain()), int(held->TimeGrain));
                   EXPECT_EQ(panel->GetDuration(), held->Duration);
                   shownAsHeld = !::testing::Test::HasFailure();
                   TPDateEdit* from = nullptr;
                   for (QWidget* child : panel->findChildren<QWidget*>()) {
                     auto* edit = dynamic_cast<TPDateEdit*>(child);
                     if (edit && edit->accessibleName() == QStringLiteral("od")) from = edit;
                   }
                   ASSERT_NE(from, nullptr);
                   from->setFocus();
                   from->setText(QString());
                   for (QChar digit : QStringLiteral("20251101")) {
                     QKeyEvent down(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(),
                                    Qt::NoModifier, QString(digit));
                     QCoreApplication::sendEvent(from, &down);
                     QKeyEvent up(QEvent::KeyRelease, Qt::Key_0 + digit.digitValue(),
                                  Qt::NoModifier, QString(digit));
                     QCoreApplication::sendEvent(from, &up);
                   }
                   ASSERT_EQ(from->text(), QStringLiteral("2025-11-01"));
                   // Filtruj while the typed field still has the focus.
                   form->ConfirmClick();
                   EXPECT_EQ(form->ModalResult(), ModalCode(TModalResult::Ok));
                   form->hide();
                 });
  action = BrowseAction(SummaryAction);
  ASSERT_TRUE(action);
  action->OpenInWindow();
  window = action->OpenedWindow;
  EXPECT_TRUE(dialogs.AllAnswered());
  for (const TModalRequest& seen : dialogs.Seen())
    EXPECT_FALSE(seen.text.contains(QStringLiteral("Nie określono"))) << seen.text.toStdString();
  EXPECT_TRUE(shownAsHeld);
  EXPECT_EQ(Logged(QStringLiteral("(doc_date >= '2025-11-01' and doc_date < '")), 1)
      << "the typed start is the select's";
  ASSERT_TRUE(window);
  TOptionManager* shown =
      LayoutManager(window->BrowsePanel()->Layout(), QStringLiteral("zestawienie"));
  ASSERT_NE(shown, nullptr);
  // The caption shows the dates in the short format.
  EXPECT_TRUE(shown->GetCaptionDetail().contains(
      QStringLiteral(": od ") + QLocale().toString(QDate(2025, 11, 1), QLocale::ShortFormat)))
      << shown->GetCaptionDetail().toStdString();
}

// The program's values make the filtering library's conditions: an edit value asked for its
// equal condition (as the filter form's values are) no longer raises.
TEST(FilterValueParts, AValuesEqualConditionIsTheFilteringLibrarys) {
  StandIns standIns;
  TDomainRegistries domains;
  TFilterValueParts parts;
  standIns.Install<IDomainRegistries>(&domains);
  standIns.Install<IValueParts>(&parts);
  TDataDefinition definition;
  definition.Name = QStringLiteral("notes");
  definition.Domain = FindFieldDomain(QStringLiteral("1"));
  definition.External = true;
  std::unique_ptr<TDataDstAbs> value(definition.CreateValue());
  ASSERT_NE(value, nullptr);
  value->SetText(QStringLiteral("O'Brien"));
  std::unique_ptr<TRowConditionAbs> condition(value->CreateEqualCondition(0));
  auto* made = dynamic_cast<ICondition*>(condition.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetSqlText(), QStringLiteral("notes = 'O''Brien'"));
}

}  // namespace
