#pragma once
// Stored queries on external data sources (action type 355): the query's parameters are asked
// (in its edit form, or as filter conditions), the query runs on the server with the calling
// window's rows, and its result opens as a read-only tab of the main window.

#include <QtCore/QString>
#include <memory>

#include "options/Actions.h"
#include "shell/BrowseManager.h"

class TDataEditValuesAbs;
class TOptionManager;
class TSysExternalQueryDst;
class TTableDst;

// The asked parameters with whatever keeps them alive.
class TQueryParams {
public:
  virtual ~TQueryParams() = default;
  virtual TDataEditValuesAbs* Values() = 0;
};

class TExternalQueryManager {
public:
  // Asks, runs and shows the query; a cancelled question sends nothing.
  void Run(TSysExternalQueryDst* definition, TOptionManager* manager,
           const QList<TTableRowDstAbs*>& rows);
  // nullptr when the query asks nothing or the user cancelled (cancelled tells which).
  std::unique_ptr<TQueryParams> AskParams(TSysExternalQueryDst* definition, bool& cancelled);
  std::unique_ptr<TTableDst> ExecuteQuery(TSysExternalQueryDst* definition, TQueryParams* params,
                                          TOptionManager* manager,
                                          const QList<TTableRowDstAbs*>& rows);
  // {"name":value,...} of the values in their order, each of its own JSON kind.
  static QString ParamsToJson(TDataEditValuesAbs* values);
  // "źródło danych = …, name = …" of the values' display texts.
  static QString DescribeParams(TDataEditValuesAbs* values);
};

class TExternalQueryAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
};

// A query's result tab: frees its manager, then the result table, then the panel.
class TOptionProxyControl : public TBrowseProxyControl {
public:
  TOptionProxyControl(std::unique_ptr<QWidget> panel, std::unique_ptr<TTableDst> table,
                      std::unique_ptr<TOptionManager> manager);
  ~TOptionProxyControl() override;
  TOptionManager* Manager() const { return FManager.get(); }
  TTableDst* Table() const { return FTable.get(); }

private:
  std::unique_ptr<TTableDst> FTable;
  std::unique_ptr<TOptionManager> FManager;
};
