#include "datamodel/LayoutTables.h"

#include "foundation/Registries.h"

namespace {

template <class TTable>
void Register(TRTTIObjectList* registry, qint64 id, const char* name) {
  registry->RegisterClass(QString::number(id), TPClass::Of<TTable>(QString::fromLatin1(name)));
}

}  // namespace

TRTTIObjectList* GetLayoutTableRegistry() {
  static const std::unique_ptr<TRTTIObjectList> registry = [] {
    std::unique_ptr<TRTTIObjectList> made = PMake<TRTTIObjectList>();
    made->DefaultClass = TPClass::Of<TTableData>(QStringLiteral("TTableData"));
    Register<TTabSheetLayoutTable>(made.get(), 2, "TTabSheetLayoutTable");
    Register<TComponentLayoutTable>(made.get(), 3, "TComponentLayoutTable");
    Register<TColumnsLayoutTable>(made.get(), 4, "TColumnsLayoutTable");
    Register<TRelationTable>(made.get(), 5, "TRelationTable");
    Register<TEditFormControlTable>(made.get(), 7, "TEditFormControlTable");
    Register<TReportComponentTable>(made.get(), 8, "TReportComponentTable");
    Register<TPrintGridColumnTable>(made.get(), 9, "TPrintGridColumnTable");
    Register<TBrowseActionTable>(made.get(), 10, "TBrowseActionTable");
    Register<TGridColumnCompTable>(made.get(), 12, "TGridColumnCompTable");
    Register<TPrintTableColumnTable>(made.get(), 13, "TPrintTableColumnTable");
    Register<TOptionRowTable>(made.get(), 16, "TOptionRowTable");
    Register<TParamTable>(made.get(), 17, "TParamTable");
    Register<TConditionTable>(made.get(), 18, "TConditionTable");
    Register<TDateTimeRangeTable>(made.get(), 19, "TDateTimeRangeTable");
    Register<TParamDomainTable>(made.get(), 20, "TParamDomainTable");
    Register<TLogicalConditionTable>(made.get(), 21, "TLogicalConditionTable");
    Register<TPrintCheckBoxTable>(made.get(), 24, "TPrintCheckBoxTable");
    Register<TSysDesktopItemTable>(made.get(), 28, "TSysDesktopItemTable");
    Register<TSysDesktopTable>(made.get(), 29, "TSysDesktopTable");
    Register<TChartSeriesTable>(made.get(), 32, "TChartSeriesTable");
    Register<TChartAxisTable>(made.get(), 33, "TChartAxisTable");
    return made;
  }();
  return registry.get();
}

std::unique_ptr<TTableData> CreateLayoutTable(qint64 complexDomainId) {
  std::unique_ptr<TPObject> made =
      GetLayoutTableRegistry()->CreateByName(QString::number(complexDomainId));
  if (auto* table = dynamic_cast<TTableData*>(made.get())) {
    static_cast<void>(made.release());
    return std::unique_ptr<TTableData>(table);
  }
  return PMake<TTableData>();
}
