#include "GalleryPrint.h"

#include <QtWidgets/QTreeWidget>

#include "printwindows/PrintConfigDialog.h"

namespace {

// Saved settings of the invoice; nothing is stored from the gallery.
class TGalleryConfigStore : public IReportConfigStore {
public:
  std::vector<TSavedSetting> SavedSettings() override {
    return {{15506, QStringLiteral("Bez logo")}, {15507, QStringLiteral("Dla hurtowni")}};
  }
  QString LoadSetting(qint64, QString&, bool&, QString&) override { return QString(); }
  bool AskSaveDetails(QString&, QString&, bool&) override { return false; }
  qint64 StoreSetting(const QString&, bool, qint64 id, const QString&, const QString&,
                      bool&) override {
    return id;
  }
  void ApplyInMemory(const QString&) override {}
  void Preview() override {}
};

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
  static TGalleryConfigStore store;
  auto dialog = std::make_unique<TTreeReportComponentManager>(
      store, QStringLiteral("Ustawienia"), QStringLiteral("Dostępne komponenty"));
  dialog->LoadComponentList(QStringLiteral("Faktura VAT"), QString::fromUtf8(InvoiceComponents),
                            {true, false});
  dialog->setWindowTitle(QStringLiteral("Konfiguracja wydruku - Faktura VAT"));
  dialog->TreeView()->expandAll();
  const QList<QTreeWidgetItem*> found = dialog->TreeView()->findItems(
      QStringLiteral("Stopka"), Qt::MatchExactly | Qt::MatchRecursive);
  if (!found.isEmpty()) dialog->TreeView()->setCurrentItem(found.first());
  return dialog;
}

}  // namespace

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& PrintMakers() {
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TTreeReportComponentManager"), MakeConfigDialog},
  };
  return makers;
}
