/*
 * Turns a complex-domain id into a new nested table object. One list, built on the first request,
 * pairs ids with table classes, and creation looks the id up there by its decimal text. A further
 * table class needs only its own registration.
 */
#include "datamodel/LayoutTables.h"

#include "foundation/Registries.h"

namespace {

template <class TTable>
void Register(TRTTIObjectList* registry, qint64 id, const char* name) {
  // The key must be formatted as CreateLayoutTable formats its look-up: id 12 is stored and sought
  // as "12".
  registry->RegisterClass(QString::number(id), TPClass::Of<TTable>(QString::fromLatin1(name)));
}

}  // namespace

TRTTIObjectList* GetLayoutTableRegistry() {
  // The static initializer runs once, so later calls return the same filled list.
  static TRTTIObjectList* registry = [] {
    auto* made = PNew<TRTTIObjectList>();
    // Serves ids without an entry, such as 6 or 11.
    made->DefaultClass = TPClass::Of<TTableData>(QStringLiteral("TTableData"));
    Register<TTabSheetLayoutTable>(made, 2, "TTabSheetLayoutTable");
    Register<TComponentLayoutTable>(made, 3, "TComponentLayoutTable");
    Register<TColumnsLayoutTable>(made, 4, "TColumnsLayoutTable");
    Register<TRelationTable>(made, 5, "TRelationTable");
    Register<TEditFormControlTable>(made, 7, "TEditFormControlTable");
    Register<TReportComponentTable>(made, 8, "TReportComponentTable");
    Register<TPrintGridColumnTable>(made, 9, "TPrintGridColumnTable");
    Register<TBrowseActionTable>(made, 10, "TBrowseActionTable");
    Register<TGridColumnCompTable>(made, 12, "TGridColumnCompTable");
    Register<TPrintTableColumnTable>(made, 13, "TPrintTableColumnTable");
    Register<TOptionRowTable>(made, 16, "TOptionRowTable");
    Register<TParamTable>(made, 17, "TParamTable");
    Register<TConditionTable>(made, 18, "TConditionTable");
    Register<TDateTimeRangeTable>(made, 19, "TDateTimeRangeTable");
    Register<TParamDomainTable>(made, 20, "TParamDomainTable");
    Register<TLogicalConditionTable>(made, 21, "TLogicalConditionTable");
    Register<TPrintCheckBoxTable>(made, 24, "TPrintCheckBoxTable");
    Register<TSysDesktopItemTable>(made, 28, "TSysDesktopItemTable");
    Register<TSysDesktopTable>(made, 29, "TSysDesktopTable");
    Register<TChartSeriesTable>(made, 32, "TChartSeriesTable");
    Register<TChartAxisTable>(made, 33, "TChartAxisTable");
    return made;
  }();
  return registry;
}

TTableData* CreateLayoutTable(qint64 complexDomainId) {
  TPObject* made = GetLayoutTableRegistry()->CreateByName(QString::number(complexDomainId));
  // A class not derived from TTableData fails this cast; its object is deleted and a plain table
  // returned instead. A null result takes the same path, as deleting null does nothing.
  if (auto* table = dynamic_cast<TTableData*>(made)) return table;
  delete made;
  return PNew<TTableData>();
}
