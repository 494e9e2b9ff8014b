/*
 * Runs a stored query on an external data source and shows what comes back. An action looks the
 * definition up and hands it to Run, which asks the parameters, has them written as JSON, sends
 * the query through a TExplorerModel and puts the returned table into a new tab of the main
 * window. The asked values are borrowed from a TQueryParams object, so it must live until both the
 * description and the JSON are made.
 */
#include "shell/SqlExplorerQuery.h"

#include <QtCore/QPointer>
#include <QtGui/QResizeEvent>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/EditValues.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRowsText.h"
#include "editing/EditBuffer.h"
#include "filters/FilterResolver.h"
#include "forms/FormEdit.h"
#include "forms/TitlePanels.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "options/FileImportExport.h"
#include "options/OptionManager.h"
#include "options/TableValueManagers.h"
#include "shell/MainWindow.h"
#include "shell/SqlExplorerModel.h"
#include "ui/Panels.h"

namespace {

// The parameters of the query's edit form: the buffer and the definitions its values point at.
class TFormParams : public TQueryParams {
public:
  TFormParams(std::unique_ptr<TDataEditManager> buffer,
              std::unique_ptr<TDataDefinitionList> definitions)
      : FDefinitions(std::move(definitions)), FBuffer(std::move(buffer)) {}
  TDataEditValuesAbs* Values() override { return FBuffer ? FBuffer->GetValues() : nullptr; }

private:
  // The values point at the definitions: the buffer goes first.
  std::unique_ptr<TDataDefinitionList> FDefinitions;
  std::unique_ptr<TDataEditManager> FBuffer;
};

// The parameters asked as conditions: the data resolver keeps the values and their
// definitions, over the condition rows kept here.
class TConditionParams : public TQueryParams {
public:
  // The rows are moved in before the body runs, so the pointers collected below come from FRows
  // and stay good as long as this object does. A row for which GetCondition gives null is passed
  // over.
  explicit TConditionParams(std::unique_ptr<TConditionTable> rows) : FRows(std::move(rows)) {
    QList<TConditionData*> conditions;
    for (int i = 0; i < FRows->GetRowCount(); ++i)
      if (TConditionData* condition = FRows->GetCondition(i)) conditions.append(condition);
    FResolver = TDataResolver::CreateForConditions(conditions, nullptr);
  }
  TDataEditValuesAbs* Values() override { return FResolver ? FResolver->GetValues() : nullptr; }
  TDataResolver* Resolver() const { return FResolver.get(); }

private:
  // The resolver points at the rows: it goes first.
  std::unique_ptr<TConditionTable> FRows;
  std::unique_ptr<TDataResolver> FResolver;
};

// The data source's own condition (field 178), asked first and set to the query's source.
QString DataSourceCondition(qint64 sourceId) {
  // For source 7 this gives {"id_sys_field":178,"ask_on_window":1,"value":"7"}. The id is a
  // number, so its text needs no escaping.
  return QStringLiteral("{\"id_sys_field\":178,\"ask_on_window\":1,\"value\":\"") +
         QString::number(sourceId) + QStringLiteral("\"}");
}

// The parser reads an object at the root (an array there would give its first object's
// members): an array is read as the member "items" of one.
std::unique_ptr<TJsonValue> ParseArray(const QString& text) {
  auto holder = PMake<TJsonValue>();
  holder->SetKind(TJsonKind::jkObject);
  // [{"a":1}] is read as {"items":[{"a":1}]}. The children belong to the returned holder, so it
  // has to outlive the pointers found in it.
  TJsonParser::Parse(QStringLiteral("{\"items\":") + text + u'}', holder.get());
  return holder;
}

// The result's tab: the title on top, the grid under it, both as wide as the tab.
class TQueryResultPanel : public TPanelDst {
public:
  using TPanelDst::TPanelDst;
  QPointer<TTableTitlePanel> Title;
  QPointer<QWidget> Component;

protected:
  void resizeEvent(QResizeEvent* event) override {
    TPanelDst::resizeEvent(event);
    // The title keeps its own height: in a tab 400 high with a title of 30 the grid starts at 30
    // and is 370 high. A tab lower than its title gives the grid height 0, not a negative one.
    const int top = Title ? Title->height() : 0;
    if (Title) Title->setGeometry(0, 0, width(), top);
    if (Component) Component->setGeometry(0, top, width(), std::max(0, height() - top));
  }
};

// A step's wait cursor ends however the step ends.
struct TWaitEnd {
  ~TWaitEnd() { EndWait(); }
};

}  // namespace

// --- parameters ----------------------------------------------------------------------------------

std::unique_ptr<TQueryParams> TExternalQueryManager::AskParams(TSysExternalQueryDst* definition,
                                                               bool& cancelled) {
  // Cleared first, so that a null result below means there was nothing to ask unless the flag is
  // set; Run goes on in the first case and stops in the second.
  cancelled = false;
  if (!definition) return nullptr;
  TFormEditThemeOverride theme;
  theme.Caption = QStringLiteral("Parametry zapytania");
  theme.Title = definition->GetName();
  theme.ConfirmCaption = QStringLiteral("Wykonaj");
  if (definition->GetEditFormId() > 0) {
    std::unique_ptr<TDataDefinitionList> definitions;
    std::unique_ptr<TDataEditManager> buffer =
        TStandardFormEdit::ShowFormEditModal(&theme, definition->GetEditFormId(), definitions);
    if (!buffer) {
      cancelled = true;
      return nullptr;
    }
    return std::make_unique<TFormParams>(std::move(buffer), std::move(definitions));
  }
  TJsonValue* conditions = definition->GetParamDefSql();
  if (!conditions) return nullptr;
  // The definitions may come as the JSON text of their array.
  std::unique_ptr<TJsonValue> parsed;
  if (conditions->Count() == 0 && !conditions->GetString().trimmed().isEmpty()) {
    // From here conditions points into the parsed holder, which is why parsed is declared outside
    // this block: the loop further down still reads from it.
    parsed = ParseArray(conditions->GetString());
    if (TJsonValue* items = parsed->FindChild(QStringLiteral("items"))) conditions = items;
  }
  // With no conditions at all the window is still shown if the source may be changed; the source
  // is then its only question.
  if (conditions->Count() == 0 && !definition->AllowsDataSourceChange()) return nullptr;
  QStringList items;
  if (definition->AllowsDataSourceChange())
    items.append(DataSourceCondition(definition->GetDataSourceId()));
  for (int i = 0; i < conditions->Count(); ++i) items.append(conditions->GetItem(i)->GetJson());
  auto rows = PMake<TConditionTable>();
  ReadRowsText(rows.get(), u'[' + items.join(u',') + u']');
  auto params = std::make_unique<TConditionParams>(std::move(rows));
  if (!params->Resolver()->ShowFilterForm(&theme)) {
    cancelled = true;
    return nullptr;
  }
  return params;
}

// Builds the JSON text by hand, in the order of the values. A text value nr holding 5 comes out as
// {"nr":"5"}, a literal as {"nr":5}; no values at all give {}.
QString TExternalQueryManager::ParamsToJson(TDataEditValuesAbs* values) {
  QStringList members;
  if (values)
    for (int i = 0; i < values->Count(); ++i) {
      TDataDstAbs* value = values->GetValue(i);
      if (!value) continue;
      const QString text = value->GetText();
      QString written;
      switch (value->GetKind()) {
        case TJsonKind::jkLiteral:
          // Without the null an empty literal would leave {"nr":}, which is not JSON.
          written = text.isEmpty() ? QStringLiteral("null") : text;
          break;
        case TJsonKind::jkObject:
        case TJsonKind::jkArray:
          written = value->GetJson();
          break;
        default:
          written = u'"' + EscapeJsonString(text) + u'"';
          break;
      }
      members.append(u'"' + EscapeJsonString(value->GetKey()) + QStringLiteral("\":") + written);
    }
  return u'{' + members.join(u',') + u'}';
}

// Uses the display text where ParamsToJson uses the raw one, as this line is for people. A source
// shown as Magazyn and a value nr shown as 5 give "źródło danych = Magazyn, nr = 5".
QString TExternalQueryManager::DescribeParams(TDataEditValuesAbs* values) {
  QStringList parts;
  if (values)
    for (int i = 0; i < values->Count(); ++i) {
      TDataDstAbs* value = values->GetValue(i);
      if (!value) continue;
      const QString name = value->GetKey();
      parts.append((name == QLatin1String("id_sys_external_data_source")
                        ? QStringLiteral("źródło danych")
                        : name) +
                   QStringLiteral(" = ") + value->GetDisplayText());
    }
  return parts.join(QStringLiteral(", "));
}

// --- the run -------------------------------------------------------------------------------------

std::unique_ptr<TTableDst> TExternalQueryManager::ExecuteQuery(
    TSysExternalQueryDst* definition, TQueryParams* params, TOptionManager* manager,
    const QList<TTableRowDstAbs*>& rows) {
  TExplorerModel model;
  const QString paramsJson =
      params && params->Values() ? ParamsToJson(params->Values()) : QString();
  // The command window stays in a local until the call has returned, as the model gets only a
  // plain pointer to it. Without a manager neither a window nor rows are sent. The definition is
  // read without a check, so the caller must pass one.
  std::unique_ptr<ICommandWindow> window = manager ? CreateManagerCommandWindow(*manager) : nullptr;
  return model.RunStoredSql(paramsJson, window.get(), manager ? rows : QList<TTableRowDstAbs*>(), 0,
                            definition->GetRowId());
}

void TExternalQueryManager::Run(TSysExternalQueryDst* definition, TOptionManager* manager,
                                const QList<TTableRowDstAbs*>& rows) {
  if (!definition) return;
  bool cancelled = false;
  std::unique_ptr<TQueryParams> params = AskParams(definition, cancelled);
  if (cancelled) return;
  // Taken as a copy now, since params is released before the title panel that shows the text is
  // made.
  const QString description =
      params && params->Values() ? DescribeParams(params->Values()) : QString();
  std::unique_ptr<TTableDst> table = ExecuteQuery(definition, params.get(), manager, rows);
  params.reset();
  if (definition->IsUpdate()) {
    ShowInfo(QStringLiteral("Wykonanie zapytania zakoczone sukcesem"));
    return;
  }
  if (!table) return;
  TMainFormMDI* window = TMainFormMDI::Current();
  if (!window) return;
  // The result's option is changed before the manager is made for the table, so the name, the
  // title and the read-only mark are already in place by then.
  if (TSysOptionDst* option = table->GetSysOption()) {
    option->SetRowId(-1);
    option->SetChildString(QStringLiteral("readonly"), QStringLiteral("1"));
    option->SetName(definition->GetName());
    option->SetChildString(QStringLiteral("title"), definition->GetName());
  }
  auto panel = PMake<TQueryResultPanel>();
  panel->setObjectName(QStringLiteral("externalQueryResult"));
  // The manager gets a plain pointer to the table. Moving the unique_ptr into the proxy later does
  // not move the table itself, so the pointer stays good.
  std::unique_ptr<TCustomTableOptionManager> result =
      TCustomTableOptionManager::CreateForTable(table.get());
  result->SetReadOnly(true);
  result->OpenModel();
  panel->Title = PNew<TTableTitlePanel>(nullptr);
  panel->Title->setParent(panel.get());
  panel->Title->SetTitle(definition->GetName());
  panel->Title->SetDescription(description);
  panel->Component = result->CreateComponent(panel.get(), 0, nullptr);
  // The proxy takes over all three: nothing below may use panel, table or result.
  auto proxy =
      std::make_unique<TOptionProxyControl>(std::move(panel), std::move(table), std::move(result));
  proxy->Caption = definition->GetName();
  proxy->Hint = definition->GetName();
  proxy->Id = -1;
  window->BrowseManager()->AddBrowse(std::move(proxy), true);
}

bool TExternalQueryAction::Execute() {
  TActionPerformAbs::Execute();
  BeginWait();
  TWaitEnd end;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  // A missing descriptor, action or row and a row of another type all end as null here, and Run
  // returns at once on null.
  auto* definition = dynamic_cast<TSysExternalQueryDst*>(
      descriptor && FAction ? descriptor->GetSysExternalQuery(FAction->GetExternalQueryId())
                            : nullptr);
  TExternalQueryManager manager;
  manager.Run(definition, FManager, FTargetRows);
  return true;
}

// --- the result's tab ----------------------------------------------------------------------------

TOptionProxyControl::TOptionProxyControl(std::unique_ptr<QWidget> panel,
                                         std::unique_ptr<TTableDst> table,
                                         std::unique_ptr<TOptionManager> manager)
    : TBrowseProxyControl(std::move(panel)),
      FTable(std::move(table)),
      FManager(std::move(manager)) {}

// The manager was made on a plain pointer to the table, so it goes first. The panel was handed to
// the base class and is freed after this body.
TOptionProxyControl::~TOptionProxyControl() {
  FManager.reset();
  FTable.reset();
}
