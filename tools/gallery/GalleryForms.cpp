/*
 * Builds demo windows of the forms library on made-up data and offers them through a static map
 * from a title to the function that makes the window. Objects that must outlive their maker go
 * into a Holder, a QObject child of the window, and are freed with it. The price field and the
 * contractor form take their domains from one shared GalleryRecord, whose first use also installs
 * the services, so both makers fetch it before they create a component. The file view works from a
 * PDF written into a temporary cache folder.
 */
#include "GalleryForms.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "datamodel/TableRow.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/AttachedFileView.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "forms/NumberComponents.h"
#include "forms/TitlePanels.h"
#include "forms/ToolDialog.h"
#include "forms/TransferProgress.h"
#include "foundation/FileCachePaths.h"
#include "foundation/Services.h"
#include "ui/SimpleEdits.h"

namespace {

// The demo record's domains, values and the services that reach them, kept while the
// gallery runs.
class GalleryRecord : public IDomainRegistries {
public:
  // Hands out the raw addresses of this object and its Factory, so the record has to stay in place
  // while the services are used; the static in Record() sees to that.
  GalleryRecord() {
    RegisterFieldComponents();
    InstallService<IEditComponents>(&Factory);
    InstallService<IDomainRegistries>(this);
    Row->SetKind(TJsonKind::jkObject);
  }
  // Keys other than "4" and "7", unknown ones included, get the text domain, so the answer is
  // never null. The record keeps ownership.
  TDomainDstAbs* FieldDomain(const QString& key) override {
    if (key == QLatin1String("4")) return Booleans.get();
    if (key == QLatin1String("7")) return Memos.get();
    return Texts.get();
  }
  TDataDefinition* Define(const char* name, const char* title, TDomainDstAbs* domain) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QString::fromUtf8(name);
    definition->SetTitle(QString::fromUtf8(title));
    definition->Domain = domain;
    Definitions.AddDefinition(definition);
    return definition;
  }

  TEditComponentFactory Factory;
  std::unique_ptr<TStringDomain> Texts = PMake<TStringDomain>();
  std::unique_ptr<TMemoDomain> Memos = PMake<TMemoDomain>();
  std::unique_ptr<TBooleanDomain> Booleans = PMake<TBooleanDomain>();
  std::unique_ptr<TCurrencyDomain> Amounts = PMake<TCurrencyDomain>();
  // Members are destroyed in reverse order: the row goes first, then the definitions, and only
  // after them the domains they point at.
  TDataDefinitionList Definitions;
  std::unique_ptr<TTableRowDst> Row = PMake<TTableRowDst>();
};

GalleryRecord& Record() {
  static GalleryRecord record;
  return record;
}

// Frees the objects of one gallery window before the window goes.
struct Holder : QObject {
  using QObject::QObject;
  std::vector<std::unique_ptr<IPlaceable>> Placeables;
  std::unique_ptr<TDataEditManager> Buffer;
  std::unique_ptr<TLayoutEdit> Layout;
  std::unique_ptr<TDataDefinitionList> Definitions;
  std::unique_ptr<TTcpProgressFiles> Progress;
  std::unique_ptr<TFileViewDst> FileView;
  ~Holder() override {
    Progress.reset();
    FileView.reset();
    // Runs while the layout still exists. Only the edit form fills the buffer, hence the check;
    // the resets do nothing on empty pointers.
    if (Buffer) Buffer->ReleaseComponents();
    Layout.reset();
    Placeables.clear();
  }
};

std::unique_ptr<QWidget> ExtensionDialog() {
  GalleryRecord& record = Record();
  TDataDefinition* definition = record.Define("price", "Cena netto", record.Amounts.get());
  TDataDstAbs* value = definition->CreateValue();
  value->SetKey(definition->Name);
  value->AttachToRow(record.Row.get(), nullptr);
  value->SetText(QStringLiteral("125.5"));
  auto window = std::make_unique<QWidget>();
  window->resize(360, 80);
  auto* holder = new Holder(window.get());
  auto* component = PNew<TNumberEditComponent>(definition);
  // The holder takes the component over through its placeable interface; the raw pointer stays
  // usable below.
  holder->Placeables.emplace_back(component->GetPlaceable());
  component->SetParent(window.get());
  // The caption column as an edit layout sizes it: the caption in bold.
  component->SetCaptionWidth(component->GetBoldCaptionWidth());
  component->GetPlaceable()->SetBounds(10, 10, 330, 22);
  component->SetValue(value);
  component->ShowExtensionDialog(nullptr);
  return window;
}

// The definitions belong to this window; only the domains are borrowed from the shared record.
// Definitions describe the fields, the buffer holds their values, and the layout builds the form
// from the buffer.
std::unique_ptr<QWidget> EditWindow() {
  GalleryRecord& record = Record();
  auto window = PMake<TStandardFormEdit>();
  auto* holder = new Holder(window.get());
  holder->Definitions = std::make_unique<TDataDefinitionList>();
  const struct {
    const char* name;
    const char* title;
    TDomainDstAbs* domain;
    const char* text;
  } fields[] = {{"name", "Nazwa", record.Texts.get(), "Hurtownia Wisła sp. z o.o."},
                {"nip", "NIP", record.Texts.get(), "5260250274"},
                {"city", "Miasto", record.Texts.get(), "Kraków"},
                {"credit", "Limit kredytu", record.Amounts.get(), "15000"},
                {"notes", "Uwagi", record.Memos.get(), "Dostawy we wtorki"}};
  for (const auto& field : fields) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QString::fromUtf8(field.name);
    definition->SetTitle(QString::fromUtf8(field.title));
    definition->Domain = field.domain;
    holder->Definitions->AddDefinition(definition);
  }
  holder->Buffer = PMake<TDataEditManager>();
  holder->Buffer->Definitions = holder->Definitions.get();
  // Needs the definitions in place and must run before the loop below, which looks up each value
  // by its definition's name and relies on finding it.
  holder->Buffer->InitValues(false, true);
  for (const auto& field : fields)
    holder->Buffer->GetValueByName(QString::fromUtf8(field.name))
        ->SetText(QString::fromUtf8(field.text));
  holder->Layout = std::make_unique<TLayoutEdit>();
  window->EditBuffer = holder->Buffer.get();
  window->Layout = holder->Layout.get();
  window->setWindowTitle(QStringLiteral("Kontrahent"));
  window->SetTitle(QStringLiteral("Kontrahent"));
  holder->Layout->SetDataEditManager(holder->Buffer.get());
  holder->Layout->HostPanel = window->GetClientPanel();
  holder->Layout->SetWindow(window.get());
  holder->Layout->SetAvailableSize(800, 600);
  holder->Layout->Build();
  return window;
}

// No Holder is needed: setParent makes the panels children of the window, which deletes them. They
// are stacked 8 pixels apart: 0 to 32, 40 to 66 and 74 to 106.
std::unique_ptr<QWidget> TitlePanels() {
  auto window = std::make_unique<QWidget>();
  window->resize(700, 120);
  auto* table = PNew<TTableTitlePanel>();
  table->setParent(window.get());
  table->setGeometry(0, 0, 700, 32);
  table->SetTitle(QStringLiteral("Kontrahenci"));
  table->SetDescription(QStringLiteral("tylko aktywni"));
  table->SetRightText(QStringLiteral("124 pozycje"));
  auto* area = PNew<TDomainTabelTitlePanel>();
  area->setParent(window.get());
  area->setGeometry(0, 40, 700, 26);
  area->SetTitle(QStringLiteral("Adresy"));
  auto* info = PNew<TInfoPanel>();
  info->setParent(window.get());
  info->setGeometry(0, 74, 700, 32);
  info->SetText(QStringLiteral("Dostępna jest nowa wersja programu"));
  return window;
}

// A scanned delivery note in the gallery's own file cache; answers its MD5.
QString WriteDeliveryNote(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    // The end of this block destroys the painter and then the writer, which completes the PDF;
    // read any earlier, the file would be unfinished and its digest wrong.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one drawing unit is one point, so A4 is about 595 units wide and the
    // grey bar from 40 to 555 fits.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Dowód dostawy WZ 14/12/2026"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(16);
    painter.setFont(font);
    painter.drawText(QPoint(50, 60), QStringLiteral("Hurtownia Spożywcza Kłos Sp. z o.o."));
    painter.fillRect(QRect(40, 90, 515, 30), QColor(0xD8, 0xD8, 0xD8));
    painter.drawText(QPoint(50, 112), QStringLiteral("Dowód dostawy WZ 14/12/2026"));
    font.setPointSize(10);
    painter.setFont(font);
    const char* const lines[] = {
        "Odbiorca: Delikatesy Pod Lipami s.c., ul. Lipowa 3, 62-200 Gniezno",
        "1.  Herbata czarna liściasta 100 g      24 szt.",
        "2.  Kawa ziarnista Arabica 1 kg          6 szt.",
        "3.  Zioła - mięta pieprzowa 50 g        12 szt.", "Wydał: Ł. Nowicki"};
    int top = 150;
    for (const char* line : lines) {
      painter.drawText(QPoint(50, top), QString::fromUtf8(line));
      top += 22;
    }
  }
  // The digest is taken from the bytes on disk, as 32 upper-case hex digits; a file that cannot be
  // opened gives an empty string.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(
      QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex().toUpper());
}

QTemporaryDir& GalleryCache() {
  // One folder for the whole run, made on first use and removed with its contents when the static
  // is destroyed at exit.
  static QTemporaryDir cache;
  return cache;
}

// An invoice's scan as its edit window shows it on the tab "Skan".
std::unique_ptr<QWidget> FileView() {
  // Must come before GetFileCacheFolder() is asked. The next lines join folder and relative path
  // without a separator, so the folder has to end in one.
  SetFileCacheFolder(GalleryCache().path());
  const QString relative = QStringLiteral("demo/14501/WZ-14-12-2026.pdf");
  const QString digest = WriteDeliveryNote(GetFileCacheFolder() + relative);
  auto window = std::make_unique<QWidget>();
  window->resize(620, 560);
  auto* holder = new Holder(window.get());
  holder->FileView = PMake<TFileViewDst>();
  TFileViewDst* view = holder->FileView.get();
  // Captures copies, because the view keeps the function after these locals are gone. It answers
  // the same file for any id and passes that id back, so no database is needed.
  view->RowReader = [relative, digest](qint64 id) {
    return TFileRowInfo{true, id, relative, digest};
  };
  view->RecordWriter = [](const QString&) {};
  view->SetFileId(14501);
  view->GetPlaceable()->SetParent(window.get());
  view->GetPlaceable()->SetBounds(0, 0, 620, 560);
  view->RefreshView();
  return window;
}

// A scan being sent: the progress panel over the attached-file view.
std::unique_ptr<QWidget> ProgressPanel() {
  auto window = std::make_unique<QWidget>();
  window->resize(620, 400);
  auto* holder = new Holder(window.get());
  holder->Progress = std::make_unique<TTcpProgressFiles>(window.get());
  holder->Progress->Start(2 * 1024 * 1024);
  // 1300 of 2048 KiB, which is about 63 percent.
  holder->Progress->Step(1300 * 1024);
  return window;
}

}  // namespace

const std::map<QString, std::function<std::unique_ptr<QWidget>()>>& FormsMakers() {
  // Built once, on the first call, so the returned reference stays valid; a window is made only
  // when its function is called.
  static const std::map<QString, std::function<std::unique_ptr<QWidget>()>> makers = {
      {QStringLiteral("TToolDialog extension"), ExtensionDialog},
      {QStringLiteral("TStandardFormEdit contractor"), EditWindow},
      {QStringLiteral("TTitlePanel family"), TitlePanels},
      {QStringLiteral("TFileViewDst"), FileView},
      {QStringLiteral("TTcpProgressFiles"), ProgressPanel},
  };
  return makers;
}
