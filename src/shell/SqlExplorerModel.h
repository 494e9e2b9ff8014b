#pragma once
// The SQL explorer's server traffic: the external data sources' table names (cached per source)
// and columns, free SQL run on a source and stored queries run with their parameters. Four
// server commands carry it; a query's answer is read into a client-side table. Nothing here
// shows a window but the failure of an answer, through the server link's own dialog.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <map>
#include <memory>
#include <vector>

#include "editing/Commands.h"
#include "platform/PException.h"
#include "serverlink/Answers.h"

class TJsonObject;
class TTableDst;
class TTableRowDstAbs;

// "get_db_tables" (34): the table names of a data source.
class TGetTablesCommand : public TNamedCommandAbs {
public:
  explicit TGetTablesCommand(qint64 dataSourceId) : FDataSourceId(dataSourceId) {}
  QString GetParams() override;
  QString GetCommandName() override { return QStringLiteral("get_db_tables"); }
  qint64 GetCommandId() override { return 34; }

private:
  qint64 FDataSourceId;
};

// "get_columns_for_table" (37): the columns of one table of a data source.
class TGetColumnsForTableCommand : public TNamedCommandAbs {
public:
  TGetColumnsForTableCommand(qint64 dataSourceId, QString tableName)
      : FDataSourceId(dataSourceId), FTableName(std::move(tableName)) {}
  // The table name goes as a JSON string, so that any name reaches the server whole.
  QString GetParams() override;
  QString GetCommandName() override { return QStringLiteral("get_columns_for_table"); }
  qint64 GetCommandId() override { return 37; }

private:
  qint64 FDataSourceId;
  QString FTableName;
};

// "run_sql_query" (35): free SQL on a data source.
class TRunSqlQueryCommand : public TNamedCommandAbs {
public:
  TRunSqlQueryCommand(qint64 dataSourceId, QString sql, bool resolveData)
      : FDataSourceId(dataSourceId), FSql(std::move(sql)), FResolveData(resolveData) {}
  // The SQL goes as an escaped JSON string: quotes, backslashes and line breaks arrive intact.
  QString GetParams() override;
  QString GetCommandName() override { return QStringLiteral("run_sql_query"); }
  qint64 GetCommandId() override { return 35; }

private:
  qint64 FDataSourceId;
  QString FSql;
  bool FResolveData;
};

// "run_stored_sql_query" (36): a stored query with its parameters, from a window or not.
class TRunStoredSqlQueryCommand : public TNamedCommandAbs {
public:
  // The parameters' JSON text, empty for none.
  TRunStoredSqlQueryCommand(qint64 queryId, qint64 dataSourceId, QString paramsJson)
      : FQueryId(queryId), FDataSourceId(dataSourceId), FParamsJson(std::move(paramsJson)) {}
  QString GetParams() override;
  QString GetCommandName() override { return QStringLiteral("run_stored_sql_query"); }
  qint64 GetCommandId() override { return 36; }

private:
  qint64 FQueryId;
  qint64 FDataSourceId;
  QString FParamsJson;
};

// One column of an external table.
struct TSqlCol {
  QString Name;
  bool PrimaryKey = false;
  bool NotNull = false;
  QString DefaultValue;
  QString DataType;
  // "id(PK,not null,default = 0,int4)".
  QString Describe() const;
};

// A failed query: the answer's "msg" and its "msg_err_details".
class TSqlException : public Exception {
public:
  TSqlException(const QString& message, QString details)
      : Exception(message), Details(std::move(details)) {}
  QString ClassName() const override { return QStringLiteral("TSqlException"); }
  QString Details;
};

// The answer of a query: its first table of "tables" becomes the result table.
class TSqlQueryAnswer : public TAnswer {
public:
  TSqlQueryAnswer();
  ~TSqlQueryAnswer() override;
  TJsonValue* CreateChild(const QString& key) override;
  // The result table, handed over (nullptr when the answer had no "tables").
  std::unique_ptr<TTableDst> TakeTable();

private:
  std::unique_ptr<TTableDst> FTable;
};

class TExplorerModel {
public:
  TExplorerModel();
  ~TExplorerModel();
  // The source's table names: read once by "get_db_tables", then from the cache until it is
  // cleared. A cancelled request caches nothing.
  QStringList GetTables(qint64 dataSourceId);
  // The table's columns in answer order; empty when the request failed or was cancelled.
  std::vector<TSqlCol> GetColumns(qint64 dataSourceId, const QString& tableName);
  // The result table (nullptr for an answer without "tables"); a failed or cancelled query,
  // after its answer was shown, raises TSqlException.
  std::unique_ptr<TTableDst> RunSql(const QString& sql, bool resolveData, qint64 dataSourceId);
  // A stored query; the window's marked rows (else its act row) go with it when given.
  std::unique_ptr<TTableDst> RunStoredSql(const QString& paramsJson, ICommandWindow* window,
                                          const QList<TTableRowDstAbs*>& rows, qint64 dataSourceId,
                                          qint64 queryId);
  void ClearCache();
  bool IsCached(qint64 dataSourceId) const { return FTables.count(dataSourceId) != 0; }

  // The failure's details as the explorer's log shows them: whole up to 200 characters, else
  // up to and including the first TAB (empty without one).
  static QString LoggedDetails(const QString& details);

private:
  std::unique_ptr<TTableDst> Run(TNamedCommandAbs& command);
  std::map<qint64, QStringList> FTables;
};
