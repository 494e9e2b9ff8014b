#pragma once
// The planning editors' panels: a flow model with its editing grid and both sum grids, loaded,
// reloaded after the window changed a parameter, pasted into and saved.

#include <memory>

#include "editing/FlowModels.h"
#include "platformwidgets/PControls.h"
#include "views/FlowGrid.h"

class TDomainDstAbs;
class QFrame;

class TFlowGridDataEditorAbs : public TPPanel {
public:
  explicit TFlowGridDataEditorAbs(TPComponent* owner = nullptr);
  ~TFlowGridDataEditorAbs() override;

  // Makes the model (it loads at once) and the grids; the variants' fields are set first.
  void Build();
  virtual std::unique_ptr<TFlowModelAbs> CreateModel() = 0;
  virtual std::unique_ptr<TFlowGridEditorDst> CreateGrid();
  virtual void Load();
  virtual bool HasDataToSave();
  virtual void Reload() {}
  virtual int GetPreferredWidth();
  virtual int GetPreferredHeight();

  void RefreshSums();
  // False when read-only; otherwise the grid's changed values go to the model, whose answer
  // decides (true also when nothing changed). Success empties the set.
  bool SaveChanges();
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return FReadOnly; }
  void SetShowRowSums(bool show) { FShowRowSums = show; }
  void SetRowSumDomain(TDomainDstAbs* domain);
  void SyncColSumWidth();
  // The clipboard's TAB table from the current cell on.
  void PasteFromClipboard();

  TFlowModelAbs* GetModel() const { return FModel.get(); }
  TFlowGridEditorDst* GetGrid() const { return FGrid.get(); }
  TRowSumflowGrid* GetRowSums() const { return FRowSums.get(); }
  TColSumflowGrid* GetColSums() const { return FColSums.get(); }

protected:
  void resizeEvent(QResizeEvent* event) override;
  std::unique_ptr<TFlowModelAbs> FModel;

private:
  bool FShowRowSums = false;
  bool FReadOnly = false;
  std::unique_ptr<TFlowGridEditorDst> FGrid;
  std::unique_ptr<TRowSumflowGrid> FRowSums;
  std::unique_ptr<TColSumflowGrid> FColSums;
  std::unique_ptr<QFrame> FSeparator;
  std::unique_ptr<QFrame> FBottom;
  std::unique_ptr<QFrame> FBottomSeparator;
};

// Every worker's day, or a budget of a task prototype.
class TRemoteFlowTaskDataEditor : public TFlowGridDataEditorAbs {
public:
  TRemoteFlowTaskDataEditor(TPComponent* owner, qint64 taskPrototypeId, quint8 workerType,
                            qint64 groupingId, quint8 viewType, double date);
  std::unique_ptr<TFlowModelAbs> CreateModel() override;
  void Reload() override;
  void SetDate(double date) { FDate = date; }
  double GetDate() const { return FDate; }
  void SetWorkerType(quint8 workerType) { FWorkerType = workerType; }
  quint8 GetWorkerType() const { return FWorkerType; }

private:
  double FDate;
  quint8 FViewType;
  qint64 FGroupingId;
  quint8 FWorkerType;
  qint64 FTaskPrototypeId;
};

// One worker's month, a line per day.
class TMonthWorkerDataEditor : public TFlowGridDataEditorAbs {
public:
  TMonthWorkerDataEditor(TPComponent* owner, qint64 groupingId, qint64 workerId, quint8 viewType,
                         double date);
  std::unique_ptr<TFlowModelAbs> CreateModel() override;
  std::unique_ptr<TFlowGridEditorDst> CreateGrid() override;
  void Reload() override;
  void SetDate(double date) { FDate = date; }
  double GetDate() const { return FDate; }
  void SetWorkerId(qint64 workerId) { FWorkerId = workerId; }
  qint64 GetWorkerId() const { return FWorkerId; }

private:
  double FDate;
  quint8 FViewType;
  qint64 FWorkerId;
  qint64 FGroupingId;
};

// Where an edit sheet's rows come from: the action that opens it, over its window's rows.
class IEditSheetSource {
public:
  virtual ~IEditSheetSource() = default;
  // The sheet's model; an empty one when the command failed or was cancelled.
  virtual std::unique_ptr<TEditSheetDataModel> LoadSheet() = 0;
};

// A window's rows under the columns a server command chose.
class TEditSheetDataEditor : public TFlowGridDataEditorAbs {
public:
  // The source (not owned) is asked at once.
  TEditSheetDataEditor(TPComponent* owner, IEditSheetSource* source);
  std::unique_ptr<TFlowModelAbs> CreateModel() override;
  std::unique_ptr<TFlowGridEditorDst> CreateGrid() override;
  TEditSheetDataModel* GetSheetModel() const;

private:
  IEditSheetSource* FSource;
};

// A month of attendance symbols of every worker: no sums.
class TMonthSymbolDataEditor : public TPPanel {
public:
  TMonthSymbolDataEditor(TPComponent* owner, quint8 workerType, qint64 groupingId, double date);
  ~TMonthSymbolDataEditor() override;
  virtual void Load();
  virtual bool HasDataToSave();
  // Reads the month again with the current parameters.
  void LoadData();
  bool SaveChanges();
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return FReadOnly; }
  void SetDate(double date) { FDate = date; }
  double GetDate() const { return FDate; }
  void SetWorkerType(quint8 workerType) { FWorkerType = workerType; }
  quint8 GetWorkerType() const { return FWorkerType; }
  TMonthSymbolsDataModel* GetModel() const { return FModel.get(); }
  TMonthGridEditorDst* GetGrid() const { return FGrid.get(); }

private:
  double FDate;
  qint64 FGroupingId;
  quint8 FWorkerType;
  bool FReadOnly = false;
  std::unique_ptr<TMonthSymbolsDataModel> FModel;
  std::unique_ptr<TMonthGridEditorDst> FGrid;
};
