/*
 * Builds the JSON parameters of the explorer's commands, sends them and turns the answers into
 * table names, column descriptions or a result table. Queries, free or stored, meet in
 * TExplorerModel::Run, where TSqlQueryAnswer creates the table while the answer is parsed and then
 * hands it to the caller. Listing tables or columns reports a failed command as an empty list,
 * whereas Run throws TSqlException. Only table names are cached, per data source, until
 * ClearCache.
 */
#include "shell/SqlExplorerModel.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "foundation/Json.h"
#include "foundation/libString.h"

namespace {

// The value goes in as it stands, so it must already be JSON: a number, or text passed through
// JsonString. Member("table", JsonString("a")) gives "table" : "a".
QString Member(const QString& name, const QString& value) {
  return u'"' + name + QStringLiteral("\" : ") + value;
}

QString JsonString(const QString& text) { return u'"' + EscapeJsonString(text) + u'"'; }

}  // namespace

// --- commands --------------------------------------------------------------------------------

QString TGetTablesCommand::GetParams() {
  return QStringLiteral("\"id_external_data_source\" :") + QString::number(FDataSourceId);
}

QString TGetColumnsForTableCommand::GetParams() {
  return Member(QStringLiteral("id_external_data_source"), QString::number(FDataSourceId)) +
         QStringLiteral(", ") + Member(QStringLiteral("table"), JsonString(FTableName));
}

QString TRunSqlQueryCommand::GetParams() {
  QString params =
      Member(QStringLiteral("id_external_data_source"), QString::number(FDataSourceId)) +
      QStringLiteral(", ") + Member(QStringLiteral("sql"), JsonString(FSql));
  // The member is left out when the flag is off, not sent as 0.
  if (FResolveData) params += QStringLiteral(", ") + Member(QStringLiteral("resolve_data"), "1");
  return params;
}

QString TRunStoredSqlQueryCommand::GetParams() {
  QString params = Member(QStringLiteral("id_external_source_query"), QString::number(FQueryId));
  // An id of 0 stands for no data source given, and the member is omitted.
  if (FDataSourceId != 0)
    params += QStringLiteral(", ") +
              Member(QStringLiteral("id_external_data_source"), QString::number(FDataSourceId));
  // Inserted without escaping, so FParamsJson has to be one complete JSON value.
  if (!FParamsJson.isEmpty())
    params += QStringLiteral(", ") + Member(QStringLiteral("params"), FParamsJson);
  return params;
}

// --- columns and answers -----------------------------------------------------------------------

QString TSqlCol::Describe() const {
  // A primary key "id" of type "int" that is not null gives "id(PK,not null,int)"; each optional
  // part brings its own comma, and the type closes the list.
  QString text = Name + u'(';
  if (PrimaryKey) text += QStringLiteral("PK,");
  if (NotNull) text += QStringLiteral("not null,");
  if (!DefaultValue.isEmpty()) text += QStringLiteral("default = ") + DefaultValue + u',';
  return text + DataType + u')';
}

TSqlQueryAnswer::TSqlQueryAnswer() = default;

TSqlQueryAnswer::~TSqlQueryAnswer() = default;

TJsonValue* TSqlQueryAnswer::CreateChild(const QString& key) {
  // Once FTable exists, a repeated "tables" key goes to the base class, so the table already being
  // filled is not replaced.
  if (key != QLatin1String("tables") || FTable) return TAnswer::CreateChild(key);
  // A definition of its own, as a row of the option table, which the result table owns.
  std::unique_ptr<TSysOptionDst> definition = PMake<TSysOptionDst>();
  definition->GetFieldList()->SetOwnsObjects(true);
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
    definition->SetTable(descriptor->GetOptionTable());
  FTable = PMake<TTableDst>();
  FTable->TakeDefinition(std::move(definition));
  // Must follow TakeDefinition: the local pointer is empty after the move, and the table's own
  // definition is the one to point at.
  FTable->SetSysOption(FTable->GetOwnedDefinition());
  return PNew<TDynamicTableBuilderArray>(FTable.get());
}

// Leaves the answer without a table; the result is null if no "tables" key arrived.
std::unique_ptr<TTableDst> TSqlQueryAnswer::TakeTable() { return std::move(FTable); }

// --- the model ---------------------------------------------------------------------------------

TExplorerModel::TExplorerModel() = default;

TExplorerModel::~TExplorerModel() = default;

QStringList TExplorerModel::GetTables(qint64 dataSourceId) {
  // The test is for the key, not the content, so a cached empty list also spares the command.
  if (auto cached = FTables.find(dataSourceId); cached != FTables.end()) return cached->second;
  TGetTablesCommand command(dataSourceId);
  auto answer = PMake<TAnswer>();
  // A failure is not cached, so the next call asks again.
  if (!command.SendCommand(*answer)) return QStringList();
  QStringList names;
  if (TJsonValue* tables = answer->FindChild(QStringLiteral("tables")))
    for (int i = 0; i < tables->Count(); ++i) names.append(tables->GetItem(i)->GetString());
  FTables[dataSourceId] = names;
  return names;
}

std::vector<TSqlCol> TExplorerModel::GetColumns(qint64 dataSourceId, const QString& tableName) {
  std::vector<TSqlCol> columns;
  TGetColumnsForTableCommand command(dataSourceId, tableName);
  auto answer = PMake<TAnswer>();
  if (!command.SendCommand(*answer)) return columns;
  TJsonValue* list = answer->FindChild(QStringLiteral("columns"));
  if (!list) return columns;
  for (int i = 0; i < list->Count(); ++i) {
    TJsonValue* item = list->GetItem(i);
    TSqlCol column;
    column.Name = item->GetChildString(QStringLiteral("name"));
    column.PrimaryKey = item->GetChildBoolean(QStringLiteral("primary_key"));
    column.NotNull = item->GetChildBoolean(QStringLiteral("not_null"));
    column.DefaultValue = item->GetChildString(QStringLiteral("default_value"));
    column.DataType = item->GetChildString(QStringLiteral("data_type"));
    columns.push_back(std::move(column));
  }
  return columns;
}

std::unique_ptr<TTableDst> TExplorerModel::Run(TNamedCommandAbs& command) {
  auto answer = PMake<TSqlQueryAnswer>();
  // No usable answer here, hence the empty texts; a failure told by the answer itself carries its
  // message and details below.
  if (!command.SendCommand(*answer)) throw TSqlException(QString(), QString());
  answer->ReportFailure();
  if (!answer->success) throw TSqlException(answer->msg, answer->msg_err_details);
  return answer->TakeTable();
}

std::unique_ptr<TTableDst> TExplorerModel::RunSql(const QString& sql, bool resolveData,
                                                  qint64 dataSourceId) {
  TRunSqlQueryCommand command(dataSourceId, sql, resolveData);
  return Run(command);
}

std::unique_ptr<TTableDst> TExplorerModel::RunStoredSql(const QString& paramsJson,
                                                        ICommandWindow* window,
                                                        const QList<TTableRowDstAbs*>& rows,
                                                        qint64 dataSourceId, qint64 queryId) {
  TRunStoredSqlQueryCommand command(queryId, dataSourceId, paramsJson);
  // The command receives the address of the caller's list, which therefore has to stay alive until
  // Run returns.
  if (window && !rows.isEmpty()) command.SetContext(window, &rows);
  return Run(command);
}

void TExplorerModel::ClearCache() { FTables.clear(); }

QString TExplorerModel::LoggedDetails(const QString& details) {
  // The limit decides only whether to cut. With 250 characters and the first tab at index 40, the
  // first 41 remain, tab included; without a tab nothing does.
  if (details.size() <= 200) return details;
  const qsizetype tab = details.indexOf(u'\t');
  return tab < 0 ? QString() : details.left(tab + 1);
}
