/*
 * Turns an import or export action into a command for the server. The action shows the wait
 * cursor, finds its definition by id in the shared TDataBaseDst and hands it to a manager made for
 * that one run. The import manager derives the dialog's starting state from the definition,
 * collects the paths and runs a command with them; a definition that names its file skips the
 * dialog. The export manager wraps the option manager as a command window and runs its command
 * with the settings and the action's target rows.
 */
#include "options/FileImportExport.h"

#include <QtWidgets/QFileDialog>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "editing/DataModel.h"
#include "editing/ParserTextVariable.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "options/OptionManager.h"
#include "platform/PModal.h"
#include "views/GridContracts.h"

namespace {

// The manager as the window an export runs for: its option, context and rows.
class TExportWindow : public ICommandWindow {
public:
  // The manager is held by reference and not owned, so it must outlive this window.
  explicit TExportWindow(TOptionManager& manager) : FManager(manager) {}
  qint64 OptionId() override { return FManager.GetOptionId(); }
  IContextWindow* ContextWindow() override { return &FManager; }
  ICommandWindow* ParentWindow() override { return nullptr; }
  void ClearSelection() override {
    if (TGridModelLink* link = FManager.GetGridLink()) link->ClearSelection();
  }
  bool HasSelection() override { return FManager.HasSelection(); }
  // Lines without a table row are skipped, so the list can be shorter than the grid; without a
  // link or grid data it is empty.
  QList<TTableRowDstAbs*> AllGridRows() override {
    QList<TTableRowDstAbs*> rows;
    TGridData* data = FManager.GetGridLink() ? FManager.GetGridLink()->GetGridData() : nullptr;
    if (data)
      for (IGridRow* line : data->GetRows().Rows())
        if (TTableRowDstAbs* row = line ? line->GetRow() : nullptr) rows.append(row);
    return rows;
  }
  bool CheckPendingRow() override { return true; }
  void BeginComponentUpdate() override { FManager.BeginComponentUpdate(); }
  void EndComponentUpdate() override { FManager.EndComponentUpdate(); }
  void FullRefresh() override { FManager.Refresh(); }
  bool RefreshHostForm() override { return false; }
  void NotifyActRowChanged() override {}

private:
  TOptionManager& FManager;
};

// Paths of the definitions are the server's (often a Windows folder): either separator counts.
qsizetype LastSeparator(const QString& path) {
  // Gives -1 when the path has no separator; the + 1 in both callers then makes 0, so the whole
  // text is the file name and the folder is empty.
  return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

// "C:\in\a.csv" gives "a.csv", while "C:\in\" gives an empty name, which Preset takes as a path
// naming only a folder.
QString FileNamePart(const QString& path) { return path.mid(LastSeparator(path) + 1); }

QString FolderPart(const QString& path) { return path.left(LastSeparator(path) + 1); }

QString Extension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

QString PathCombine(const QString& folder, const QString& name) {
  if (folder.endsWith(u'\\') || folder.endsWith(u'/')) return folder + name;
  return folder + u'\\' + name;
}

// "Pliki csv|*.csv|Wszystkie pliki|*.*" as the dialog's name filters.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // Steps by pairs, so "Pliki csv|*.csv" becomes "Pliki csv (*.csv)", and a last caption without a
  // pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters.append(parts.at(i) + QStringLiteral(" (") + parts.at(i + 1) + u')');
  return filters;
}

const QString OpenTitle = QStringLiteral("Wybierz plik z którego zostaną odczytane dane");

// A step's wait cursor ends however the step ends.
struct TWaitEnd {
  ~TWaitEnd() { EndWait(); }
};

}  // namespace

// --- commands --------------------------------------------------------------------------------

QString TFileImportCommand::GetFilePathsJson() const {
  QStringList quoted;
  for (const QString& file : FFiles) quoted.append(u'"' + EscapeJsonString(file) + u'"');
  return quoted.join(u',');
}

// Gives members without outer braces, such as "id_sys_file_import":7,"file_path":
// ["a.csv","b.csv"].
QString TFileImportCommand::GetParams() {
  return QStringLiteral("\"id_sys_file_import\":") + QString::number(FDefinitionId) +
         QStringLiteral(",\"file_path\": [") + GetFilePathsJson() + u']';
}

QString TFileExportCommand::GetParams() {
  return QStringLiteral("\"id_sys_file_export\":") + QString::number(FDefinitionId) +
         QStringLiteral(",\"file_path\":\"") + EscapeJsonString(FFilePath) + u'"';
}

// --- the import ----------------------------------------------------------------------------------

TFileImportManager::TFileImportManager() = default;

// Defined here, where QFileDialog is a complete type: the unique_ptr in the header sees only its
// forward declaration.
TFileImportManager::~TFileImportManager() = default;

// The format's own entry comes first and all files second, the order Preset's FilterIndex counts
// on; an unlisted format has the all-files entry alone.
QString TFileImportManager::GetFileFilter(quint8 format) {
  const QString all = QStringLiteral("Wszystkie pliki|*.*");
  switch (format) {
    case 0:
      return QStringLiteral("Pliki xml|*.xml|") + all;
    case 1:
      return QStringLiteral("Pliki csv|*.csv|") + all;
    case 2:
      return QStringLiteral("Pliki tekstowe|*.txt|") + all;
    default:
      return all;
  }
}

QString TFileImportManager::ExportExtension(quint8 format) {
  switch (format) {
    case 1:
      return QStringLiteral("csv");
    case 2:
      return QStringLiteral("txt");
    default:
      return QStringLiteral("xml");
  }
}

TImportDialogPreset TFileImportManager::Preset(TSysFileImportData* definition) {
  TImportDialogPreset preset;
  if (!definition) return preset;
  const QString path = definition->GetFilePath();
  QString name = FileNamePart(path);
  // A file named in the path wins over the definition's file name. A non-empty path counts as a
  // bare folder only when it ends in a separator; otherwise its last part is taken as the file.
  const bool pathNamesFile = !name.isEmpty();
  if (name.isEmpty()) name = definition->GetFileName();
  const QString typeExtension = ExportExtension(definition->GetImportFileFormat());
  QString extension = Extension(name);
  if (extension.isEmpty()) extension = typeExtension;
  // With an empty path DefinedFiles stays empty even when the definition gives a file name, so
  // ChooseFiles still opens the dialog.
  if (definition->DontAskForPath()) {
    if (pathNamesFile)
      preset.DefinedFiles.append(path);
    else if (!path.isEmpty() && !name.isEmpty())
      preset.DefinedFiles.append(PathCombine(path, name));
  }
  preset.DefaultSuffix = extension;
  preset.Filter = GetFileFilter(definition->GetImportFileFormat());
  if (!path.isEmpty()) preset.Folder = pathNamesFile ? FolderPart(path) : path;
  preset.FileName = name;
  // For format 1, "dane.txt" has "txt" against "csv" and gets 2, so the filter does not hide the
  // named file; "dane.CSV" keeps 1, as case is ignored.
  preset.FilterIndex = extension.compare(typeExtension, Qt::CaseInsensitive) != 0 ? 2 : 1;
  return preset;
}

QFileDialog* TFileImportManager::GetOpenDialog() {
  if (!FDialog) {
    FDialog = std::make_unique<QFileDialog>(nullptr, OpenTitle);
    FDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    FDialog->setFileMode(QFileDialog::ExistingFiles);
    FDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FDialog->setSizeGripEnabled(true);
  }
  return FDialog.get();
}

QStringList TFileImportManager::ChooseFiles(TSysFileImportData* definition) {
  const TImportDialogPreset preset = Preset(definition);
  // A definition that names its file asks for nothing: that file alone goes.
  if (!preset.DefinedFiles.isEmpty()) return preset.DefinedFiles;
  QFileDialog* dialog = GetOpenDialog();
  dialog->setDefaultSuffix(preset.DefaultSuffix);
  const QStringList filters = NameFilters(preset.Filter);
  dialog->setNameFilters(filters);
  // An unlisted format has one filter but can get index 2: with "a.csv" its type extension is
  // "xml", and 2 - 1 < 1 fails, so no filter is picked here.
  if (preset.FilterIndex - 1 < filters.size())
    dialog->selectNameFilter(filters.at(preset.FilterIndex - 1));
  if (!preset.Folder.isEmpty()) dialog->setDirectory(preset.Folder);
  if (!preset.FileName.isEmpty()) dialog->selectFile(preset.FileName);
  TModal::CheckMainThread(OpenTitle);
  // A cancelled dialog gives an empty list, at which Import stops without running a command.
  if (TModal::Execute(dialog, QStringLiteral("TOpenDialog"), OpenTitle, preset.FileName) !=
      TModalResult::Ok)
    return {};
  return dialog->selectedFiles();
}

void TFileImportManager::Import(TSysFileImportData* definition) {
  if (!definition) return;
  const QStringList files = ChooseFiles(definition);
  if (files.isEmpty()) return;
  TFileImportCommand command(definition->GetRowId(), files);
  command.Run();
}

// --- the export ----------------------------------------------------------------------------------

void TFileExportManager::Export(TSysFileExportData* definition, TOptionManager* manager,
                                const QList<TTableRowDstAbs*>& rows) {
  if (!definition) return;
  QString settings;
  if (manager) manager->GetSettingsJson(settings);
  TFileExportCommand command(definition->GetRowId(), QString(), settings);
  // Declared outside the block because the command gets a bare pointer: the window must last until
  // Run has returned.
  std::unique_ptr<ICommandWindow> window;
  if (manager) {
    window = CreateManagerCommandWindow(*manager);
    command.SetContext(window.get(), &rows);
  }
  command.Run();
}

std::unique_ptr<ICommandWindow> CreateManagerCommandWindow(TOptionManager& manager) {
  return std::make_unique<TExportWindow>(manager);
}

// --- the actions ---------------------------------------------------------------------------------

bool TFileImportAction::Execute() {
  TActionPerformAbs::Execute();
  BeginWait();
  // Set up right after BeginWait, so the wait ends at each return below and also when an exception
  // passes.
  TWaitEnd end;
  const qint64 definitionId = FAction ? FAction->GetFileImportId() : 0;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  auto* definition = dynamic_cast<TSysFileImportData*>(
      descriptor ? descriptor->GetSysFileImport(definitionId) : nullptr);
  if (!definition) {
    ShowInfo(QStringLiteral("Brak definicji import dla id = ") + QString::number(definitionId));
    return true;
  }
  auto manager = PMake<TFileImportManager>();
  manager->Import(definition);
  return true;
}

bool TFileExportAction::Execute() {
  TActionPerformAbs::Execute();
  BeginWait();
  TWaitEnd end;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor || !FAction) return true;
  TSysFileExportData* definition = nullptr;
  // The action's text wins over its fixed id: its variables are filled in from the manager and its
  // active row, and the result is read as a number, the definition's id.
  if (!FAction->GetExportDefinition().isEmpty() && FManager) {
    TTextVariableContext context;
    context.OptionManager = FManager;
    context.ActRow = FManager->GetModel() ? FManager->GetModel()->GetActRow() : nullptr;
    const QString text =
        TParserTextVariable::ExpandTextVariables(FAction->GetExportDefinition(), context);
    definition =
        dynamic_cast<TSysFileExportData*>(descriptor->GetSysFileExport(TextToInt64Trunc(text)));
  }
  // Reached without a text or a manager, and also when the expanded text names no export
  // definition.
  if (!definition)
    definition =
        dynamic_cast<TSysFileExportData*>(descriptor->GetSysFileExport(FAction->GetFileExportId()));
  if (!definition) {
    ShowInfo(QStringLiteral("Brak definicji eksportu dla akcji id = ") +
             QString::number(FAction->GetFileExportId()));
    return true;
  }
  auto manager = PMake<TFileExportManager>();
  manager->Export(definition, FManager, FTargetRows);
  // RefreshingExportId is 2 * 4294967296 + 575 = 8589935167; the window is refreshed only after
  // Export has returned.
  if (FAction->GetRowId() == RefreshingExportId && FManager) FManager->Refresh();
  return true;
}
