/*
 * Builds the print windows from report descriptions written here as JSON, with no database behind
 * them. HoldReport() parses one report row, lets TReportManager build it into a maker's print
 * manager, and keeps rows and maker in a TReportHolder that is a child of the window. The form and
 * the preview are then set up on that maker. The settings dialog needs no maker: it gets its
 * component list as text and a store that saves nothing.
 */
#include "GalleryPrint.h"

#include <QtWidgets/QTreeWidget>

#include "datamodel/DefinitionTables.h"
#include "foundation/JsonParser.h"
#include "print/PreviewCanvas.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/Preview.h"
#include "printwindows/PrintConfigDialog.h"
#include "printwindows/PrintReportForm.h"

namespace {

// The report and its maker live as long as the window that shows them.
struct TReportHolder : QObject {
  using QObject::QObject;
  // Declared first and so destroyed last: the maker's print manager is given a row of this table.
  std::unique_ptr<TSysReportDstTable> Reports;
  std::unique_ptr<TReportMaker> Maker;
  // The preview's surfaces, the report laid out on them; they go before the maker.
  std::unique_ptr<TPreviewLayout> Layout;
};

TReportHolder* HoldReport(QObject* window, const QString& members) {
  auto* holder = new TReportHolder(window);
  holder->Reports.reset(PNew<TSysReportDstTable>());
  // The members come without outer braces, since they are placed after the id: "name":"X" becomes
  // {"1":{"id":1,"name":"X"}}. That single row is the one fetched below with index 0.
  TJsonParser::Parse(QStringLiteral("{\"1\":{\"id\":1,") + members + QStringLiteral("}}"),
                     holder->Reports.get());
  holder->Maker = std::make_unique<TReportMaker>(nullptr);
  auto* report = dynamic_cast<TSysReportDst*>(holder->Reports->GetRow(0));
  TReportManager::BuildReport(report, holder->Maker->PrintManager(), 0, QString());
  holder->Maker->PrintManager()->SetReport(report);
  return holder;
}

// Saved settings of the invoice; nothing is stored from the gallery.
class TGalleryConfigStore : public IReportConfigStore {
public:
  std::vector<TSavedSetting> SavedSettings() override {
    return {{15506, QStringLiteral("Bez logo")}, {15507, QStringLiteral("Dla hurtowni")}};
  }
  // The output arguments are left as the caller set them, here and in the two methods below.
  QString LoadSetting(qint64, QString&, bool&, QString&) override { return QString(); }
  bool AskSaveDetails(QString&, QString&, bool&) override { return false; }
  qint64 StoreSetting(const QString&, bool, qint64 id, const QString&, const QString&,
                      bool&) override {
    // Gives back the id it was passed, so no new one arises.
    return id;
  }
  void ApplyInMemory(const QString&) override {}
  void Preview() override {}
};

// Covers a nested group, parts that allow a change of visibility, of text or of both, and a
// repeated name without a title.
const char* InvoiceComponents = R"([
  {"name":"naglowek","components":[
    {"name":"logo","allow_change_visible":true,"change_param_title":"Logo firmy"},
    {"name":"adres","allow_change_text":true,"change_param_title":"Adres sprzedawcy",
     "text_value":"Velmora Demo Sp. z o.o., ul. Lipowa 12, 00-950 Warszawa"}]},
  {"name":"podsumowanie","allow_change_visible":true,"change_param_title":"Podsumowanie"},
  {"name":"podsumowanie","allow_change_visible":true},
  {"name":"stopka","allow_change_visible":true,"allow_change_text":true,
   "change_param_title":"Stopka","text_value":"Dziękujemy za zakupy"}
])";

std::unique_ptr<QWidget> MakeConfigDialog() {
  // Static because the dialog is given a reference to it and outlives this function.
  static TGalleryConfigStore store;
  auto dialog = TTreeReportComponentManager::CreateForReport(store, QStringLiteral("Ustawienia"),
                                                             QStringLiteral("Dostępne komponenty"));
  dialog->LoadComponentList(QStringLiteral("Faktura VAT"), QString::fromUtf8(InvoiceComponents),
                            {true, false});
  dialog->setWindowTitle(QStringLiteral("Konfiguracja wydruku - Faktura VAT"));
  dialog->TreeView()->expandAll();
  // The tree is searched at every depth for the exact title, so the list must be loaded first; if
  // nothing matches, the current item is left alone.
  const QList<QTreeWidgetItem*> found = dialog->TreeView()->findItems(
      QStringLiteral("Stopka"), Qt::MatchExactly | Qt::MatchRecursive);
  if (!found.isEmpty()) dialog->TreeView()->setCurrentItem(found.first());
  return dialog;
}

}  // namespace

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& PrintMakers() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TPrintReportForm"),
       []() -> std::unique_ptr<QWidget> {
         // The form needs the maker at its creation, so the holder starts without a parent and is
         // handed to the form just after; from then on the form deletes it.
         TReportHolder* holder =
             HoldReport(nullptr, QStringLiteral(R"("name":"Faktura VAT","component_list":[],)"
                                                R"("id_sys_const_list-print_oryg_copy":198)"));
         std::unique_ptr<TPrintReportForm> replacement =
             TPrintReportForm::CreateForMaker(nullptr, holder->Maker.get());
         holder->setParent(replacement.get());
         replacement->MarkingMode = 1;
         replacement->RowsOffered = true;
         replacement->RowMode = 2;
         replacement->DefaultCopyCount = 1;
         // Ids and titles are paired by position: 10201 with "polski", 10202 with "angielski".
         replacement->LanguageIds = {10201, 10202};
         replacement->LanguageTitles = {QStringLiteral("polski"), QStringLiteral("angielski")};
         // Comes after the settings above, since the options are built from them.
         replacement->BuildOptionsForm();
         replacement->setWindowTitle(QStringLiteral("Faktura VAT"));
         replacement->SetTitle(QStringLiteral("Faktura VAT"));
         return replacement;
       }},
      {QStringLiteral("TPreview"),
       []() -> std::unique_ptr<QWidget> {
         auto preview = std::make_unique<TPreview>(nullptr);
         QStringList components;
         // One arg() call replaces both places of %1, so the first line is named l1 and reads
         // "Pozycja 1".
         for (int i = 1; i <= 40; ++i)
           components.append(
               QStringLiteral(R"({"name":"l%1","text_value":"Pozycja %1 – usługa doradcza",)"
                              R"("font_size":20})")
                   .arg(i));
         TReportHolder* holder = HoldReport(
             preview.get(), QStringLiteral(R"("name":"Zestawienie","component_list":[%1])")
                                .arg(components.join(u',')));
         holder->Maker->SetScreenGeometry();
         // Made after HoldReport() has set the report and after the screen geometry is chosen, as
         // it lays out what the print manager holds. The holder keeps it, because the preview is
         // only given its canvas.
         holder->Layout = std::make_unique<TPreviewLayout>(holder->Maker->PrintManager());
         // Narrower than a page: it keeps its margin and scrolls sideways too.
         preview->resize(700, 700);
         preview->SetPreviewCanvas(holder->Layout->Canvas());
         preview->SetMaker(holder->Maker.get());
         return preview;
       }},
      {QStringLiteral("TTreeReportComponentManager"), MakeConfigDialog},
  };
  return makers;
}
