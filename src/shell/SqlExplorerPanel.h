#pragma once
// The SQL explorer ("Przeglądarka baz danych"), a tab of the main window for administrators:
// the external data sources with their tables and columns as a tree read as it is opened, an
// SQL editor that marks and completes the source's table names, the result grid, the message
// log and the last 50 queries. All server traffic goes through its TExplorerModel.

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QTreeWidget>
#include <memory>
#include <vector>

#include "datamodel/ValueListeners.h"
#include "shell/BrowseManager.h"
#include "shell/SqlExplorerModel.h"
#include "ui/Panels.h"

class QKeyEvent;
class QsciScintilla;
class QsciLexerSQL;
class QsciAbstractAPIs;
class TGradientPanel;
class TOptionManager;
class TGridData;
class TGridDst;
class TGridModelLink;
class TPActionSpeedButton;
class TPComboBox;
class TPLabel;
class TPMemo;
class TPSpeedButton;
class TPTreeView;
class TTabbedComponentDst;
class TTableDst;
class TTableRowDstAbs;
class TTableTitlePanel;

// A node of the explorer's tree: reads its children once, when first opened.
class IDataNode {
public:
  virtual ~IDataNode() = default;
  // The children, in order; sets the loaded flag.
  virtual std::vector<std::unique_ptr<IDataNode>> GetChildren(bool showSystem) = 0;
  virtual QString GetText() = 0;
  virtual bool IsLeaf() = 0;
  bool Loaded = false;
};

class TDataSourceNode : public IDataNode {
public:
  // The source row's id and name: the option's table may be read for the tree's filling only.
  TDataSourceNode(TExplorerModel* model, qint64 sourceId, QString name)
      : FModel(model), FSourceId(sourceId), FName(std::move(name)) {}
  std::vector<std::unique_ptr<IDataNode>> GetChildren(bool showSystem) override;
  QString GetText() override { return FName; }
  bool IsLeaf() override { return false; }

private:
  TExplorerModel* FModel;
  qint64 FSourceId;
  QString FName;
};

class TTableGroupNode : public IDataNode {
public:
  TTableGroupNode(TExplorerModel* model, qint64 dataSourceId)
      : FModel(model), FDataSourceId(dataSourceId) {}
  // Without the show-system flag, names ending in "_rel" or "_order" are left out.
  std::vector<std::unique_ptr<IDataNode>> GetChildren(bool showSystem) override;
  QString GetText() override { return QStringLiteral("tabele"); }
  bool IsLeaf() override { return false; }

private:
  TExplorerModel* FModel;
  qint64 FDataSourceId;
};

class TTableNode : public IDataNode {
public:
  TTableNode(TExplorerModel* model, qint64 dataSourceId, QString name)
      : FModel(model), FDataSourceId(dataSourceId), FName(std::move(name)) {}
  std::vector<std::unique_ptr<IDataNode>> GetChildren(bool showSystem) override;
  QString GetText() override { return FName; }
  bool IsLeaf() override { return false; }

private:
  TExplorerModel* FModel;
  qint64 FDataSourceId;
  QString FName;
};

class TColumnNode : public IDataNode {
public:
  explicit TColumnNode(TSqlCol column) : FColumn(std::move(column)) { Loaded = true; }
  std::vector<std::unique_ptr<IDataNode>> GetChildren(bool) override { return {}; }
  QString GetText() override { return FColumn.Describe(); }
  bool IsLeaf() override { return true; }

private:
  TSqlCol FColumn;
};

// The tree's node: owns its data node.
class TDbTreeNode : public QTreeWidgetItem {
public:
  explicit TDbTreeNode(std::unique_ptr<IDataNode> node) : FNode(std::move(node)) {}
  IDataNode* DataNode() const { return FNode.get(); }

private:
  std::unique_ptr<IDataNode> FNode;
};

class TExplorerPanel;

// The data-source selector changed: the panel reads the chosen source's table names.
class TDataSourceChangeListener : public TDataValueChangeListenerAbs {
public:
  explicit TDataSourceChangeListener(TExplorerPanel* panel) : FPanel(panel) {}
  void ValueChanged() override;

private:
  TExplorerPanel* FPanel;
};

// The saved-query selector changed: the panel puts the chosen query's SQL into its editor.
class TSavedQueryDataChangeListener : public TDataValueChangeListenerAbs {
public:
  explicit TSavedQueryDataChangeListener(TExplorerPanel* panel) : FPanel(panel) {}
  void ValueChanged() override;

private:
  TExplorerPanel* FPanel;
};

class TExplorerPanel : public TPanelDst {
public:
  explicit TExplorerPanel(TPComponent* owner = nullptr);
  ~TExplorerPanel() override;
  void BuildControls();

  void Log(const QString& text);
  void AddToHistory(const QString& sql);
  qint64 GetDataSourceId() const;
  QString GetSqlText() const;
  void SetSqlText(const QString& text);
  void ShowResult(std::unique_ptr<TTableDst> table);

  void RunQuery();
  void RefreshDataSources();
  void FillTree();
  void LoadTableNames();
  void LoadSavedQuery();
  // The add window of a saved query, filled with the chosen source and the editor's SQL; the
  // user names it and saves it there. True when it was saved.
  bool SaveQuery();

  int OpenCount() const { return FOpenCount; }
  int SerialNumber() const { return FSerialNumber; }
  static int OpenPanels();
  static constexpr int HistorySize = 50;

  TExplorerModel* Model() const { return FModel.get(); }
  TPTreeView* Tree() const;
  QsciScintilla* Editor() const;
  TPComboBox* History() const;
  TPComboBox* DataSources() const;
  TPComboBox* SavedQueries() const;
  TPMemo* MessageLog() const;
  TGridDst* ResultGrid() const;
  TTableDst* ResultTable() const { return FResult.get(); }
  TPSpeedButton* SystemToggle() const;
  TPSpeedButton* DataToggle() const;
  TPActionSpeedButton* RunButton() const;
  TPActionSpeedButton* SaveButton() const;
  // Table names the editor marks and completes.
  QStringList MarkedTables() const { return FTableNames; }
  // What the completion list offers for the word typed.
  QStringList CompletionsFor(const QString& typed) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  static bool IsRunKey(const QKeyEvent* event);
  void ArrangeOnFirstShow();
  void SaveQueryClicked() { SaveQuery(); }
  void Expand(QTreeWidgetItem* item);
  void PlaceParts();

  int FOpenCount = 0;
  int FSerialNumber = 0;
  bool FArranged = false;
  std::unique_ptr<TExplorerModel> FModel;
  QPointer<TTableTitlePanel> FTitle;
  QPointer<TGradientPanel> FTopBar;
  QPointer<TPActionSpeedButton> FRun;
  QPointer<TPActionSpeedButton> FRefresh;
  QPointer<TPLabel> FSourceCaption;
  QPointer<TPComboBox> FDataSources;
  QPointer<TPLabel> FQueryCaption;
  QPointer<TPComboBox> FSavedQueries;
  // Heard only once the first source is chosen.
  std::unique_ptr<TDataSourceChangeListener> FSourceListener;
  std::unique_ptr<TSavedQueryDataChangeListener> FQueryListener;
  QPointer<TPActionSpeedButton> FSave;
  // The saved queries' manager, made on the first save.
  std::unique_ptr<TOptionManager> FSaveManager;
  QPointer<QWidget> FMain;
  QPointer<QWidget> FTreeSide;
  QPointer<TPTreeView> FTree;
  QPointer<QWidget> FTreeBar;
  QPointer<TPSpeedButton> FSystem;
  QPointer<TPSpeedButton> FData;
  QPointer<QWidget> FEditorSide;
  QPointer<QWidget> FHistoryBar;
  QPointer<TPLabel> FHistoryLabel;
  QPointer<TPComboBox> FHistory;
  QPointer<QsciScintilla> FEditor;
  QsciLexerSQL* FLexer = nullptr;
  QsciAbstractAPIs* FCompletion = nullptr;
  QPointer<TTabbedComponentDst> FResultTabs;
  QPointer<TGridDst> FGrid;
  QPointer<TPMemo> FLog;
  std::unique_ptr<TGridModelLink> FGridLink;
  std::unique_ptr<TGridData> FGridData;
  std::unique_ptr<TTableDst> FResult;
  QStringList FTableNames;
};

// The explorer's tab: the panel is freed with the proxy.
class TExplorerProxy : public TBrowseProxyAbs {
public:
  explicit TExplorerProxy(std::unique_ptr<TExplorerPanel> panel);
  ~TExplorerProxy() override;
  void Show() override;
  void PlaceIn(QWidget* host) override;
  void Attach() override {}
  void Detach() override {}
  void Hide() override;
  void CloseWindow() override {}
  QString GetCaption() override { return QStringLiteral("Przeglądarka baz danych"); }
  QString GetHint() override { return GetCaption(); }
  // The tab is keyed by the panel's serial number.
  qintptr GetKey() override;
  qint64 GetActionId() override { return -69; }
  bool IsShown() override;
  bool WasActiveForm() override { return false; }
  void RefreshLayout() override {}
  TSysActionDst* GetActionRow() override { return nullptr; }
  TExplorerPanel* Panel() const { return FPanel.get(); }

private:
  std::unique_ptr<TExplorerPanel> FPanel;
  qintptr FSerialKey;
};

// Opens a new explorer as the active tab of the main window's manager.
TExplorerPanel* OpenSqlExplorer(TBrowseManager* manager);
