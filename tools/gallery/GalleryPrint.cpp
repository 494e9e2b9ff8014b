#include "GalleryPrint.h"

#include "datamodel/DefinitionTables.h"
#include "foundation/JsonParser.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/Preview.h"
#include "printwindows/PrintReportForm.h"

namespace {

// The report and its maker live as long as the window that shows them.
struct TReportHolder : QObject {
  using QObject::QObject;
  std::unique_ptr<TSysReportDstTable> Reports;
  std::unique_ptr<TReportMaker> Maker;
};

TReportHolder* HoldReport(QObject* window, const QString& members) {
  auto* holder = new TReportHolder(window);
  holder->Reports.reset(PNew<TSysReportDstTable>());
  TJsonParser::Parse(QStringLiteral("{\"1\":{\"id\":1,") + members + QStringLiteral("}}"),
                     holder->Reports.get());
  holder->Maker = std::make_unique<TReportMaker>(nullptr);
  auto* report = dynamic_cast<TSysReportDst*>(holder->Reports->GetRow(0));
  TReportManager::BuildReport(report, holder->Maker->PrintManager(), 0, QString());
  holder->Maker->PrintManager()->SetReport(report);
  return holder;
}

}  // namespace

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& PrintMakers() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TPrintReportForm"),
       []() -> std::unique_ptr<QWidget> {
         TReportHolder* holder =
             HoldReport(nullptr, QStringLiteral(R"("name":"Faktura VAT","component_list":[],)"
                                                R"("id_sys_const_list-print_oryg_copy":198)"));
         auto replacement = std::make_unique<TPrintReportForm>(nullptr, holder->Maker.get());
         holder->setParent(replacement.get());
         replacement->MarkingMode = 1;
         replacement->RowsOffered = true;
         replacement->RowMode = 2;
         replacement->DefaultCopyCount = 1;
         replacement->LanguageIds = {10201, 10202};
         replacement->LanguageTitles = {QStringLiteral("polski"), QStringLiteral("angielski")};
         replacement->BuildOptionsForm();
         return replacement;
       }},
      {QStringLiteral("TPreview"),
       []() -> std::unique_ptr<QWidget> {
         auto preview = std::make_unique<TPreview>(nullptr);
         QStringList components;
         for (int i = 1; i <= 40; ++i)
           components.append(
               QStringLiteral(R"({"name":"l%1","text_value":"Pozycja %1 – usługa doradcza",)"
                              R"("font_size":20})")
                   .arg(i));
         TReportHolder* holder = HoldReport(
             preview.get(), QStringLiteral(R"("name":"Zestawienie","component_list":[%1])")
                                .arg(components.join(u',')));
         holder->Maker->SetScreenGeometry();
         preview->resize(1000, 800);
         preview->SetMaker(holder->Maker.get());
         return preview;
       }},
  };
  return makers;
}
