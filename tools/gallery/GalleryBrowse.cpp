/*
 * Makes the gallery's windows that show live program parts, most of them against a demo server
 * started for that window alone. TDemoBrowseSession installs the services when it is constructed;
 * its Open starts the server, signs in and loads the system tables and rights, and only then is a
 * window built on them. If a step fails, a label with the reason is returned instead. On success
 * the session becomes a child of the window, so server and services last as long as it does. The
 * plain calendar needs no session, only a pinned date. AddBrowseMakers enters the makers by name
 * and starts nothing itself.
 */
#include "GalleryBrowse.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "demo-server/DemoServerLaunch.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "forms/EditSheet.h"
#include "forms/FieldComponents.h"
#include "forms/FlowWindows.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/LookupWindows.h"
#include "options/OptionManagerList.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "ui/UiServices.h"
#include "views/CalendarGrid.h"
#include "views/HierarchicalGrid.h"

namespace {

// A demo server on a free loopback port, signed in as the demo user, with the services a browse
// needs; it lives as long as the window it was made for.
class TDemoBrowseSession : public QObject {
public:
  // Hands out pointers to members, so the services are valid only while this object lives, and the
  // destructor withdraws each of them. A service added here needs its counterpart there. FAnswers
  // serves two interfaces and is therefore installed twice.
  TDemoBrowseSession() {
    InstallService<IOptionCatalog>(&FAnswers);
    InstallService<IServerData>(&FAnswers);
    InstallService<IDomainRegistries>(&FDomains);
    InstallService<IValueParts>(&FValueParts);
    InstallService<ITableGridData>(&FGridData);
    InstallService<ITextVariables>(&FTextVariables);
    InstallService<IModelParts>(&FModelParts);
    InstallService<IEditComponents>(&FEditComponents);
    InstallService<IStateWidgets>(&FStateWidgets);
    InstallService<ILayoutComponents>(&FLayoutComponents);
    InstallService<IActionClasses>(&FActionClasses);
    InstallService<IActionRunner>(&FRunner);
    InstallService<ILookupActions>(&FLookupActions);
    InstallService<IChooseWindows>(&FChooseWindows);
    RegisterTableDomainClasses(FDomains);
    InstallService<IValueManagers>(&FValueManagers);
    // The registry gets its table classes before it is made the system one, so no caller can find
    // it empty.
    FRegistry.reset(PNew<TTableRegistry>());
    RegisterSystemTableClasses(FRegistry.get());
    SetSystemTableRegistry(FRegistry.get());
    FVariables.reset(PNew<TVariableList>());
    SetVariableList(FVariables.get());
  }
  // Also runs when Open has failed half way, so it has to cope with parts that were never made;
  // resetting an empty pointer does nothing. The order is the reverse of the set-up: rights,
  // descriptor and link go first, then the services. FConfig, FVariables and FRegistry are freed
  // only after this body, when the global pointers to them are already cleared.
  ~TDemoBrowseSession() override {
    TAccessRight::Uninstall();
    FRights.reset();
    FDescriptor.reset();
    SetMainPortSender(nullptr);
    FLink.reset();
    SetConfigJSON(nullptr);
    SetVariableList(nullptr);
    SetSystemTableRegistry(nullptr);
    InstallService<IValueManagers>(nullptr);
    InstallService<IChooseWindows>(nullptr);
    InstallService<ILookupActions>(nullptr);
    InstallService<IActionRunner>(nullptr);
    InstallService<IActionClasses>(nullptr);
    InstallService<ILayoutComponents>(nullptr);
    InstallService<IStateWidgets>(nullptr);
    InstallService<IEditComponents>(nullptr);
    InstallService<IModelParts>(nullptr);
    InstallService<ITextVariables>(nullptr);
    InstallService<ITableGridData>(nullptr);
    InstallService<IValueParts>(nullptr);
    InstallService<IDomainRegistries>(nullptr);
    InstallService<IServerData>(nullptr);
    InstallService<IOptionCatalog>(nullptr);
    // Comes after the link has been dropped. On Unix terminate sends SIGTERM, which the demo
    // server takes as a request to stop; if it has not ended within five seconds it is killed.
    if (FServer.state() != QProcess::NotRunning) {
      FServer.terminate();
      if (!FServer.waitForFinished(5000)) FServer.kill();
    }
  }

  // False with the reason when the server does not come up or refuses the demo user.
  bool Open(QString& reason, const QString& company = QStringLiteral("1001")) {
    // The port is known only once the server is up, so the settings that name it cannot be written
    // earlier. Port 0 means that the server did not start, and reason then says why.
    const quint16 port =
        StartDemoServer(FServer, QStringLiteral(DEMO_SERVER_PROGRAM),
                        FFolder.filePath(QStringLiteral("demo.sqlite")), {}, reason);
    if (port == 0) return false;
    if (!WriteDemoSettings(FFolder.path(), port, reason)) return false;
    // Made from the folder the settings were just written to, and installed before the link is
    // created and used.
    FConfig.reset(PNew<TConfigJSON>(FFolder.path() + QStringLiteral("/"), QStringList()));
    SetConfigJSON(FConfig.get());
    FLink = TPortSender::Create();
    SetMainPortSender(FLink.get());
    SetCompanyDatabaseNumber(company);
    SetLoginCredentials(QStringLiteral("demo"), QStringLiteral("plumvixa"));
    // A refusal leaves the server running and the global pointers set; both are cleared by the
    // destructor when the caller drops the session.
    if (!FLink->Login(company, QStringLiteral("demo"), reason, QStringLiteral("plumvixa")))
      return false;
    // The cast widens 2000 before the shift, since a 32-bit value cannot be shifted by 32. The
    // result is 8589934592002.
    FVariables->SetChildString(QStringLiteral("user_id"),
                               QString::number((qint64(2000) << 32) + 2));
    FDescriptor.reset(PNew<TDataBaseDst>());
    FDescriptor->LoadSystemTables();
    // Loaded after the sign-in, as the rights are those of the current user, and installed only
    // once they are complete.
    FRights.reset(PNew<TAccessRight>());
    FRights->LoadCurrentUser();
    FRights->Install();
    return true;
  }

  // Null until Open has passed the sign-in, so it is of use only after Open has returned true.
  TDataBaseDst* Descriptor() const { return FDescriptor.get(); }
  TActionRunner& Runner() { return FRunner; }

private:
  // Declared first and therefore destroyed last. The process below goes before it, so the folder
  // with the database is removed only when the server no longer runs.
  QTemporaryDir FFolder;
  QProcess FServer;
  TDataBaseLinkAnswers FAnswers;
  TDomainRegistries FDomains;
  TEditingValueParts FValueParts;
  TSystemFilterGridData FGridData;
  TTextVariables FTextVariables;
  TFilterModelParts FModelParts;
  TEditComponentFactory FEditComponents;
  TUiStateWidgets FStateWidgets;
  TOptionLayoutComponents FLayoutComponents;
  TOptionActionClasses FActionClasses;
  TActionRunner FRunner;
  TBrowseLookupActions FLookupActions;
  TBrowseChooseWindows FChooseWindows;
  TOptionValueManagers FValueManagers;
  std::unique_ptr<TTableRegistry> FRegistry;
  std::unique_ptr<TVariableList> FVariables;
  std::unique_ptr<TConfigJSON> FConfig;
  std::unique_ptr<TPortSender> FLink;
  std::unique_ptr<TDataBaseDst> FDescriptor;
  std::unique_ptr<TAccessRight> FRights;
};

// Takes the place of the window that could not be made. The callers return it while their session
// is still a local, so the session ends there and the server with it.
std::unique_ptr<QWidget> Failed(const QString& reason) {
  auto label = std::make_unique<QLabel>(QStringLiteral("Serwer demonstracyjny: ") + reason);
  label->resize(600, 80);
  return label;
}

// The browse of the action in a plain window (mode 0), with its session as its child.
std::unique_ptr<QWidget> DemoBrowse(qint64 actionId) {
  // Keeps the registration to the first call of this function, however many browses are opened.
  static bool registered = false;
  if (!registered) {
    RegisterFieldComponents();
    registered = true;
  }
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  if (!session->Open(reason)) return Failed(reason);
  TSysActionDst* action = session->Descriptor()->GetSysAction(actionId);
  if (!action) return Failed(QStringLiteral("brak akcji ") + QString::number(actionId));
  // Needed only to make the form, and freed on return. Being declared after the session, it also
  // goes before it on the failure paths, while the descriptor and the services still exist.
  std::unique_ptr<TActionPerformAbs> performer(session->Runner().CreateActionPerformer(action));
  // Null when no performer was made as well as when the action is of another kind, so one check
  // covers both.
  auto* browse = dynamic_cast<TBrowseAction*>(performer.get());
  if (!browse) return Failed(QStringLiteral("akcja nie otwiera przeglądu"));
  browse->SetOptionManager(nullptr);
  std::unique_ptr<TBasicBrowseForm> form = browse->CreateLookupForm(0, nullptr);
  if (!form) return Failed(QStringLiteral("brak prawa do akcji"));
  // The session's services outlive the window's managers: children go after the window.
  session.release()->setParent(form.get());
  return form;
}

// Keeps a value (and with it its manager) for as long as the window lives.
class TValueHolder : public QObject {
public:
  // Wraps the value in a QObject, so that it can stand among the window's children and be freed in
  // its turn with them.
  explicit TValueHolder(std::unique_ptr<TDataDstAbs> value) : FValue(std::move(value)) {}

private:
  std::unique_ptr<TDataDstAbs> FValue;
};

// The row list of a contractor's delivery address (a sub-table of row-count kind 5): one row
// form with the address the demo company holds.
std::unique_ptr<QWidget> DemoRowList() {
  static bool registered = false;
  if (!registered) {
    RegisterFieldComponents();
    registered = true;
  }
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  if (!session->Open(reason)) return Failed(reason);
  // A missing option and a missing field both leave field null and end in the same message.
  TSysOptionDst* option = session->Descriptor()->GetSysOption(1001);
  TFieldDstAbs* field =
      option ? option->GetFieldList()->FindFieldByName(QStringLiteral("delivery_address"))
             : nullptr;
  if (!field) return Failed(QStringLiteral("brak pola delivery_address"));
  std::unique_ptr<TDataDstAbs> value(field->GetFieldDefinition()->CreateValue());
  // The field's definition decides which class of value is created, so the cast is checked. table
  // only borrows the object; value goes on owning it until the holder below takes it over.
  auto* table = dynamic_cast<TTableData*>(value.get());
  if (!table) return Failed(QStringLiteral("pole nie jest podtabelą"));
  // The row is written out here, not read from the server, so its keys have to match the names of
  // the sub-table's columns.
  auto row = PMake<TJsonValue>();
  TJsonParser::Parse(
      QStringLiteral(R"({"street":"ul. Magazynowa 4","postal_code":"05-800","city":"Pruszków"})"),
      row.get());
  table->AddRowFromJson(row.get());
  auto window = std::make_unique<QWidget>();
  TTableDomainOptionManager* manager =
      TTableDomainOptionManager::CreateForTableValue(table, nullptr, field->GetFieldDefinition());
  QWidget* list = manager->CreateComponent(window.get(), 0, nullptr);
  // Only the width is imposed. The height is the one the component has chosen, and the window is
  // then given the same size.
  list->setGeometry(0, 0, 640, list->height());
  list->show();
  window->resize(640, list->height());
  // Freed in this order: the list, the value with its manager, then the session's services.
  (new TValueHolder(std::move(value)))->setParent(window.get());
  session.release()->setParent(window.get());
  return window;
}

// The grouping filters for as long as the models that group live.
class TGroupingFilters : public QObject {
public:
  // Has to be in place before the models that group are made, so the functions that use it create
  // it ahead of their browse forms. The destructor withdraws the factory.
  TGroupingFilters() { InstallService<IModelFilterFactory>(&FFilters); }
  ~TGroupingFilters() override { InstallService<IModelFilterFactory>(nullptr); }

private:
  TFilterModelFilters FFilters;
};

// The employees under their departments; the first department and the last band opened.
std::unique_ptr<QWidget> DemoHierarchicalGrid() {
  static bool registered = false;
  if (!registered) {
    RegisterFieldComponents();
    registered = true;
  }
  // Declared before the session, so a failure return ends the session first and the filters last,
  // the same order that the end of this function sets up for success.
  auto filters = std::make_unique<TGroupingFilters>();
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  if (!session->Open(reason)) return Failed(reason);
  auto window = std::make_unique<QWidget>();
  window->resize(520, 360);
  // Made first, freed first: before the models it shows.
  auto* grid = PNew<TDrawHierarchicalGridDst>();
  grid->setParent(window.get());
  grid->setGeometry(0, 0, 520, 360);
  // Index 0 holds the departments, 1 the employees. The pointers are borrowed: each model belongs
  // to its form, which therefore has to stay alive though it is never shown.
  TDataBaseModelDst* models[2] = {nullptr, nullptr};
  const qint64 actions[2] = {11001, 1006};
  for (int i = 0; i < 2; ++i) {
    TSysActionDst* action = session->Descriptor()->GetSysAction(actions[i]);
    std::unique_ptr<TActionPerformAbs> performer(
        action ? session->Runner().CreateActionPerformer(action) : nullptr);
    // An action that was not found gives a null performer, and the cast of null is null again, so
    // this check covers a missing action too.
    auto* browse = dynamic_cast<TBrowseAction*>(performer.get());
    if (!browse) return Failed(QStringLiteral("akcja nie otwiera przeglądu"));
    browse->SetOptionManager(nullptr);
    std::unique_ptr<TBasicBrowseForm> form = browse->CreateLookupForm(0, nullptr);
    TOptionManager* manager = form ? form->Manager() : nullptr;
    if (!manager) return Failed(QStringLiteral("brak prawa do akcji"));
    models[i] = manager->GetModel();
    // The form keeps its manager and model, hidden inside the window.
    form->setParent(window.get());
    form->hide();
    form.release();
  }
  TTableDst* employees = models[1]->GetTable();
  TTableDst* departments = models[0]->GetTable();
  TFieldDstAbs* key = employees ? employees->FindField(QStringLiteral("id_department")) : nullptr;
  if (!key || !departments) return Failed(QStringLiteral("brak pola id_department"));
  // The employees are grouped by their department's key before their model becomes the detail
  // side, where each group stands under its department.
  models[1]->SetGroupingField(key);
  THierarchicalModel* model = grid->Model();
  model->SetMasterModel(models[0]);
  model->SetDetailModel(models[1]);
  grid->MasterCaptionFields()->Add(departments->FindField(QStringLiteral("code")));
  grid->MasterCaptionFields()->Add(departments->FindField(QStringLiteral("name")));
  for (const char* name : {"name", "position", "phone"})
    grid->DetailColumnFields()->Add(employees->FindField(QString::fromLatin1(name)));
  const int widths[] = {190, 170, 120};
  // Loads the models first, because MasterCount is asked for just below. RebuildModel then runs
  // with both row states already set, and the column widths come after it.
  grid->ReloadModel();
  model->SetRowState(0, rsExpanded);
  // The departments take the indexes 0 to MasterCount - 1, so this one lies just past them: with
  // four departments it is 4, the band that follows the last.
  model->SetRowState(model->MasterCount(), rsExpanded);
  grid->RebuildModel();
  // The widths add up to 480 of the grid's 520, which leaves 40 beside the columns.
  for (int col = 0; col < 3; ++col) grid->SetColWidths(col, widths[col]);
  // Freed after the forms' models: the session's services, then the grouping filters.
  session.release()->setParent(window.get());
  filters.release()->setParent(window.get());
  return window;
}

// The calendar's week of 16 November 2026, whatever the day the gallery runs.
void PinCalendarToday() {
  // The date is a count of days from 30 December 1899 with the time of day as a fraction. This
  // gives 46344.5, noon on Wednesday 18 November 2026, in the week that begins on Monday the 16th.
  TSchedulerDst::SetToday(static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2026, 11, 18))) +
                          0.5);
}

// The calendar alone, without resources: its time line in the day view.
std::unique_ptr<QWidget> DemoCalendar() {
  // Has to come first, because GoToDate below asks for Today.
  PinCalendarToday();
  auto window = std::make_unique<QWidget>();
  window->resize(900, 260);
  auto* calendar = PNew<TSchedulerDst>();
  calendar->setParent(window.get());
  calendar->setGeometry(0, 0, 900, 260);
  // The row count includes the fixed rows, so they are added to leave four rows for the calendar
  // itself.
  calendar->SetRowCount(calendar->FixedRows() + 4);
  calendar->SetCurrentDataRow(1);
  calendar->GoToDate(TSchedulerDst::Today());
  return window;
}

// Two invoices under the columns a sheet command would choose.
class TInvoiceSheet : public QObject, public IEditSheetSource {
public:
  // Parses an answer written out here, so no request is sent for the rows. Each call builds a new
  // model, which takes the answer over. The second invoice has no remarks on purpose of the sample
  // data alone: its key is simply absent, so that cell has no value to load.
  std::unique_ptr<TEditSheetDataModel> LoadSheet() override {
    auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
    TJsonParser::Parse(QString::fromUtf8(R"json({"success":1,
     "columns":[
      {"name":"number","title":"Numer","const_column_type":2,"id_domain":"1"},
      {"name":"customer","title":"Kontrahent","const_column_type":2,"id_domain":"1"},
      {"name":"remarks","title":"Uwagi","const_column_type":1,"id_domain":"1"},
      {"name":"due_days","title":"Termin płatności (dni)","const_column_type":1,"id_domain":"8"}],
     "rows":[
      {"id":1,"number":"FV/2024/03/0007","customer":"Hurtownia Wisła sp. z o.o.",
       "remarks":"Dostawa we wtorek","due_days":14},
      {"id":2,"number":"FV/2024/03/0008","customer":"Piekarnia Złoty Kłos s.c.",
       "due_days":30}]})json"),
                       answer.get());
    auto model = std::make_unique<TEditSheetDataModel>();
    model->LoadDefinition(std::move(answer));
    return model;
  }
};

std::unique_ptr<QWidget> DemoEditSheet() {
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  if (!session->Open(reason)) return Failed(reason);
  // CreateForAction receives a plain pointer, so the source has to live on after this function.
  // The window becomes its owner below; if there is no window, it is freed on return.
  auto source = std::make_unique<TInvoiceSheet>();
  std::unique_ptr<TFormEditSheet> window =
      TFormEditSheet::CreateForAction(nullptr, false, source.get());
  if (!window) return Failed(QStringLiteral("arkusz się nie wczytał"));
  window->setWindowTitle(QStringLiteral("Faktury"));
  window->SetTitle(QStringLiteral("Faktury"));
  // Added before the session, so the source is deleted while the session's services are still
  // installed.
  source.release()->setParent(window.get());
  session.release()->setParent(window.get());
  return window;
}

// The range window over the worker-type company's workers and symbols.
std::unique_ptr<QWidget> DemoRangeWindow() {
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  // Passes a company other than Open's default of 1001; the number serves both as the database
  // number and for the sign-in.
  if (!session->Open(reason, QStringLiteral("1010913"))) return Failed(reason);
  auto window = PMake<TFlowRangeDataEdit>();
  window->BuildRangeForm();
  window->SetDate(SafeEncodeDate(2024, 3, 5));
  session.release()->setParent(window.get());
  return window;
}

// Every worker's day of 5 March 2024 in the worker-type company, sized as its grid and sums need
// (the window's own sizing keeps to the screen less its margins).
std::unique_ptr<QWidget> DemoDayWindow() {
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  if (!session->Open(reason, QStringLiteral("1010913"))) return Failed(reason);
  // The date is fixed, so the window shows the same day whenever the gallery is run.
  std::unique_ptr<TTaskFlowEdit> window =
      TTaskFlowEdit::CreateForDay(nullptr, false, 1, SafeEncodeDate(2024, 3, 5));
  TRemoteFlowTaskDataEditor* panel = window->Panel();
  window->SetContentSize(panel->GetPreferredWidth(), panel->GetPreferredHeight());
  session.release()->setParent(window.get());
  return window;
}

// One worker's March 2024 in the worker-type company: the month and the worker's lookup on the
// title bar, the leave figures beside the days.
std::unique_ptr<QWidget> DemoWorkerMonthWindow() {
  auto session = std::make_unique<TDemoBrowseSession>();
  QString reason;
  if (!session->Open(reason, QStringLiteral("1010913"))) return Failed(reason);
  // Sized by the window itself for the screen it is shown on.
  std::unique_ptr<TMonthWorkerEdit> window =
      TMonthWorkerEdit::CreateForMonth(nullptr, false, 4, SafeEncodeDate(2024, 3, 5));
  session.release()->setParent(window.get());
  return window;
}

}  // namespace

// Assigning through the brackets replaces an entry that already has the name, unlike the inserts
// in AllMakers, which keep the earlier one. The number given to DemoBrowse is the id of the action
// whose browse is opened.
void AddBrowseMakers(TGalleryMakers& makers) {
  makers[QStringLiteral("TTaskFlowEdit")] = [] { return DemoDayWindow(); };
  makers[QStringLiteral("TMonthWorkerEdit")] = [] { return DemoWorkerMonthWindow(); };
  makers[QStringLiteral("TFormEditSheet")] = [] { return DemoEditSheet(); };
  makers[QStringLiteral("TFlowRangeDataEdit")] = [] { return DemoRangeWindow(); };
  makers[QStringLiteral("TSchedulerDst")] = [] { return DemoCalendar(); };
  makers[QStringLiteral("THierarchicalSchedulerDst Terminarz")] = [] {
    // The date is pinned before the browse is made, so the scheduler already finds it when it is
    // built.
    PinCalendarToday();
    // The employees are grouped under their departments for as long as the window lives.
    auto filters = std::make_unique<TGroupingFilters>();
    // DemoBrowse returns either a form or the label with the reason, never null, so the filters
    // always find an owner. They are added after the session and are therefore deleted after it.
    std::unique_ptr<QWidget> window = DemoBrowse(1007);
    filters.release()->setParent(window.get());
    return window;
  };
  makers[QStringLiteral("TOptionChartDst Wykresy")] = [] { return DemoBrowse(13500); };
  makers[QStringLiteral("TBasicBrowseForm Kontrahenci")] = [] { return DemoBrowse(1001); };
  // With a sum row of each task's hours.
  makers[QStringLiteral("TBasicBrowseForm Zadania")] = [] { return DemoBrowse(1008); };
  makers[QStringLiteral("TRowListDst")] = [] { return DemoRowList(); };
  makers[QStringLiteral("TTreeOptionPanel Grupy towarowe")] = [] { return DemoBrowse(1002); };
  makers[QStringLiteral("TDrawHierarchicalGridDst")] = [] { return DemoHierarchicalGrid(); };
}
