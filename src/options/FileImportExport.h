#pragma once
// Imports from files and exports of a window's rows, both run by the server from its import and
// export definitions: the import sends the paths the user chose (the server reads the files),
// the export sends the window's rows and settings, and the file the server makes comes back with
// the answer, saved where the user says.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "editing/Commands.h"
#include "options/Actions.h"

class QFileDialog;
class TOptionManager;
class TSysFileExportData;
class TSysFileImportData;
class TTableRowDstAbs;

// "file_import_command" (22): the definition and the chosen paths, no file content.
class TFileImportCommand : public TNamedCommandAbs {
public:
  TFileImportCommand(qint64 definitionId, QStringList files)
      : FDefinitionId(definitionId), FFiles(std::move(files)) {}
  QString GetParams() override;
  QString GetCommandName() override { return QStringLiteral("file_import_command"); }
  qint64 GetCommandId() override { return 22; }
  // The paths escaped, quoted and joined by commas.
  QString GetFilePathsJson() const;

private:
  qint64 FDefinitionId;
  QStringList FFiles;
};

// "file_export_command" (19): the definition, an empty path, the window's settings and rows.
class TFileExportCommand : public TNamedCommandAbs {
public:
  TFileExportCommand(qint64 definitionId, QString filePath, QString viewData)
      : FDefinitionId(definitionId),
        FFilePath(std::move(filePath)),
        FViewData(std::move(viewData)) {}
  QString GetParams() override;
  QString GetCommandName() override { return QStringLiteral("file_export_command"); }
  qint64 GetCommandId() override { return 19; }
  QString GetViewData() override { return FViewData; }

private:
  qint64 FDefinitionId;
  QString FFilePath;
  QString FViewData;
};

// How the open dialog starts for a definition, and the file it names when it asks for none.
struct TImportDialogPreset {
  QString Folder;
  QString FileName;
  QString DefaultSuffix;
  // "Pliki csv|*.csv|Wszystkie pliki|*.*": pairs of a caption and a pattern.
  QString Filter;
  // 1 the format's own entry, 2 all files.
  int FilterIndex = 1;
  // With "dont_ask_for_path" and a file named: that file alone, and no dialog.
  QStringList DefinedFiles;
};

class TFileImportManager : public TPObject {
public:
  TFileImportManager();
  ~TFileImportManager() override;
  // Lets the user pick the files, then sends them when there is at least one.
  void Import(TSysFileImportData* definition);
  QStringList ChooseFiles(TSysFileImportData* definition);
  static TImportDialogPreset Preset(TSysFileImportData* definition);
  static QString GetFileFilter(quint8 format);
  // "xml", "csv", "txt"; "xml" for any other format.
  static QString ExportExtension(quint8 format);
  // Made on first use, kept for the manager's life (it remembers its folder).
  QFileDialog* GetOpenDialog();

private:
  std::unique_ptr<QFileDialog> FDialog;
};

class TFileExportManager : public TPObject {
public:
  // The window's rows and settings (none without a window) go with the definition's id.
  void Export(TSysFileExportData* definition, TOptionManager* manager,
              const QList<TTableRowDstAbs*>& rows);
};

// The manager as the window a command runs for: its option, context and rows.
std::unique_ptr<ICommandWindow> CreateManagerCommandWindow(TOptionManager& manager);

class TFileImportAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
};

class TFileExportAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
  // The export of package 2, number 575, reloads its window afterwards.
  static constexpr qint64 RefreshingExportId = (qint64(2) << 32) + 575;
};
