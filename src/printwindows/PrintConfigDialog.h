#pragma once
// "Konfiguracja wydruku - …": the report's configurable components as a tree beside the
// settings of the chosen one (hide it, print another text), a selector of saved settings, the
// preview, "Zapisz" and "Anuluj". The preview applies the configuration in memory; only
// "Zapisz" stores it (or deletes the setting when nothing is configured).

#include <QtWidgets/QDialog>
#include <memory>
#include <vector>

#include "printwindows/PrintConfigTree.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the dialog needs of the report it configures: its saved settings, the save form and
// the report built again; the print options window implements it.
class IReportConfigStore {
public:
  struct TSavedSetting {
    qint64 id = 0;
    QString name;
  };
  virtual ~IReportConfigStore() = default;
  // The report's saved settings for the selector.
  virtual std::vector<TSavedSetting> SavedSettings() = 0;
  // A stored setting's configuration JSON, with its name, default flag and description.
  virtual QString LoadSetting(qint64 id, QString& name, bool& isDefault, QString& description) = 0;
  // The save form (name, description, default) pre-filled; false when cancelled or missing
  // (the store tells the user why).
  virtual bool AskSaveDetails(QString& name, QString& description, bool& isDefault) = 0;
  // Stores the configuration under the id or name (an empty one deletes the setting); answers
  // the setting's id (0 when deleted) and whether a new setting was made.
  virtual qint64 StoreSetting(const QString& name, bool isDefault, qint64 id,
                              const QString& description, const QString& json, bool& created) = 0;
  // Builds the report again with the configuration in memory (the print manager's overrides).
  virtual void ApplyInMemory(const QString& json) = 0;
  // Shows the report's preview.
  virtual void Preview() = 0;
};

class TTreeReportComponentManager : public QDialog {
public:
  TTreeReportComponentManager(IReportConfigStore& store, const QString& rightCaption,
                              const QString& leftCaption, QWidget* parent = nullptr);
  ~TTreeReportComponentManager() override;
  // The dialog over the store, with its right and left panels' captions.
  static std::unique_ptr<TTreeReportComponentManager> CreateForReport(IReportConfigStore& store,
                                                                      const QString& rightCaption,
                                                                      const QString& leftCaption,
                                                                      QWidget* parent = nullptr);

  // Fills the tree from the report's "component_list".
  void LoadComponentList(const QString& reportName, const QString& componentListJson,
                         TReportConfigTree::TViewer viewer);
  // Shows the dialog modally with the setting in use; true when the user saved.
  bool ShowConfiguration(qint64 settingId);
  // A new setting was stored: the print options window reloads its own selector.
  bool SettingsListChanged() const { return FSettingsListChanged; }
  qint64 SettingId() const { return FSettingId; }

  // The steps of the buttons and the selector, for the modal seam's responders too.
  void ChooseSetting(qint64 id);
  void ShowComponentSettings(QTreeWidgetItem* item);
  void Save();
  void PreviewReport();
  void CancelDialog();

  TReportConfigTree& Tree() { return FTree; }
  QTreeWidget* TreeView() const { return FTreeView; }
  QWidget* SettingsPanel() const { return FSettingsPanel; }
  QCheckBox* HideSwitch() const { return FHide; }
  QPlainTextEdit* TextField() const { return FText; }
  QPlainTextEdit* DefinedTextField() const { return FDefinedText; }
  QComboBox* Selector() const { return FSelector; }
  QPushButton* SaveButton() const { return FSave; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* PreviewButton() const { return FPreview; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void FillTree(QTreeWidgetItem* item, const TReportConfigNode* node);
  void ReloadSelector();
  void TakeControls();
  void Relayout();

  IReportConfigStore& FStore;
  TReportConfigTree FTree;
  QString FReportName;
  QString FSettingName;
  QString FDescription;
  qint64 FSettingId = 0;
  bool FDefault = false;
  bool FSettingsListChanged = false;
  TColumnFullInfo* FShown = nullptr;
  QWidget* FTop = nullptr;
  QWidget* FBottom = nullptr;
  QWidget* FLeft = nullptr;
  QWidget* FRight = nullptr;
  QWidget* FSide = nullptr;
  QLabel* FLeftHeader = nullptr;
  QLabel* FRightHeader = nullptr;
  QTreeWidget* FTreeView = nullptr;
  QWidget* FSettingsPanel = nullptr;
  QLabel* FComponentLabel = nullptr;
  QCheckBox* FHide = nullptr;
  QPlainTextEdit* FText = nullptr;
  QPlainTextEdit* FDefinedText = nullptr;
  QComboBox* FSelector = nullptr;
  QPushButton* FSave = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FPreview = nullptr;
};
