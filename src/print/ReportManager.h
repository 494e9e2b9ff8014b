#pragma once
// Turns a report definition into print objects, and runs a report from a window: the parameters
// asked, the report built, the print options window shown (through the report windows).

#include <QtCore/QString>

#include "platform/PObject.h"

class TDataEditMap;
class TGridRowList;
class TPrintManager;
class TPrintManagerAbs;
class TReportComponentData;
class TSysReportDst;
class TTableRowDstAbs;

class TReportManager : public TPObject {
public:
  static constexpr char kScriptMissing[] =
      "Nie określono skryptu do wykonania dla komponentu typu skrypt. (TReportManager.BuildReport";

  // Fills the manager from the report: margins, background, the user's configuration (the saved
  // setting of that id or name; 0 and "" the default one), body, positioned and footer objects,
  // the default footer, the file name and the copy marking. Only appends: a second build into
  // the same manager empties its lists first.
  static void BuildReport(TSysReportDst* report, TPrintManager* manager, qint64 settingId,
                          const QString& settingName);
  // Runs the report over the option manager's rows: nothing for a report of one row without a
  // current row or while the window is being refreshed.
  static void PrintReport(TSysReportDst* report, TPObject* optionManager);

  // The component's condition for the printed row and the user's configuration at the path;
  // text is the configuration's replacement of the component's text (empty: its own).
  static bool IsComponentVisible(TReportComponentData* component, TPrintManager* manager,
                                 const QString& parentPath, QString& text);
  // The body step of one component row (groups and scripts expanded in its place).
  static void PrepareComponents(TReportComponentData* component, TPrintManager* manager,
                                const QString& parentPath);
  static void AddDefaultFooter(TPrintManager* manager);
  // A component the user may hide or retitle.
  static bool IsConfigurable(TReportComponentData* component);
  // The report of that id among the system's reports; nullptr when there is none.
  static TSysReportDst* FindReport(qint64 reportId);
  // The values of the report's parameters as the scripts take them: those of the parameter
  // edit form's buffer, of the parameter filter form, or a value map itself; nullptr for none.
  static TDataEditMap* ParameterValues(TPObject* parameters);
  // The rows a script component is told of ("_rows"): the window's marked rows, else for a
  // report of type 1 every row it shows; nullptr for none.
  static const TGridRowList* ScriptComponentRows(TPrintManagerAbs* manager, TSysReportDst* report);
};
