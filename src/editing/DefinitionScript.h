#pragma once
// Definition tables made at run time by server scripts: grid columns, window components,
// report components and print-table columns. The request carries the context of the current
// row, the parameters of an edit buffer ("_params") and the ids of the chosen rows ("_rows");
// the answer's rows are read straight into a new table of the layout kind, which belongs to
// the caller.

#include <QtCore/QString>
#include <memory>

class TDataEditMap;
class TGridRowList;
class TReportComponentData;
class TTableData;

class TDefinitionScript {
public:
  // The table filled by the script; nullptr after a failed answer was shown to the user.
  static std::unique_ptr<TTableData> RunDefinitionScript(const QString& rowContext,
                                                         std::unique_ptr<TTableData> table,
                                                         qint64 scriptId, TDataEditMap* params,
                                                         const TGridRowList* rows);
  static std::unique_ptr<TTableData> GetGridColumnTable(const QString& rowContext, qint64 scriptId);
  static std::unique_ptr<TTableData> GetComponentLayoutTable(const QString& rowContext,
                                                             qint64 scriptId);
  static std::unique_ptr<TTableData> GetPrintTableColumnTable(const QString& rowContext,
                                                              qint64 scriptId);
  // Report components; params are the report's parameters, rows the chosen rows.
  static std::unique_ptr<TTableData> GetReportComponentTable(const QString& rowContext,
                                                             qint64 scriptId, TDataEditMap* params,
                                                             const TGridRowList* rows);
  // The first returned component takes the script component's "x" and "y" where they are set.
  static void SetComponentPosition(TReportComponentData* component, TTableData* table);
  // The components a script component stands for, placed where it stood.
  static std::unique_ptr<TTableData> GetPlacedReportComponentTable(TReportComponentData* component,
                                                                   const QString& rowContext,
                                                                   TDataEditMap* params,
                                                                   const TGridRowList* rows);

  // An empty table of the layout kind bound to its definition.
  static std::unique_ptr<TTableData> NewTable(qint64 layoutKind);
};
