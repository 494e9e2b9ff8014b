#pragma once

// The data behind the planning editors: lines of resources by columns the server defines, one
// edit buffer per line, the sums the lines must reach, and the commit of changed values.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "editing/FlowCommands.h"

class TCacheRowTable;
class ICommandWindow;
class TTableDst;
class TTableRowDstAbs;
class TDataDstAbs;
class TDataEditManager;
class TJsonValue;
class TNamePlaces;

class TFlowModelAbs {
public:
  TFlowModelAbs();
  virtual ~TFlowModelAbs();
  TFlowModelAbs(const TFlowModelAbs&) = delete;
  TFlowModelAbs& operator=(const TFlowModelAbs&) = delete;

  // True when nothing needed sending or the server took it; a failure is reported.
  virtual bool Commit(const TDataDstSet& changed) = 0;
  virtual TDataEditManager* GetRow(int line) = 0;
  virtual int GetRowCount() = 0;
  virtual bool IsCellReadOnly(int dataColumn, int line) {
    (void)dataColumn;
    (void)line;
    return false;
  }
  virtual bool HasDataToSave() { return true; }
  // The hidden definitions named by the column's "extension_cols".
  virtual QList<TDataDefinition*> GetExtensionDefinitions(int dataColumn);
  virtual QList<TDataDefinition*> GetExtensionDefinitionsByName(const QString& name) = 0;
  virtual bool IsRowSumChecked(int line) {
    (void)line;
    return false;
  }
  // The row sum of the line is compared with its valid sum.

  // Every line buffer gets the definitions and makes its values.
  void PrepareRows();
  TDataDstAbs* GetValue(int line, TDataDefinition* definition);
  // Nil on any failure.
  TDataDstAbs* GetCellValue(int line, int column);
  TDataDstAbs* GetRowValue(int line, const QString& name);
  // The valid sum of the line (by the line's key, its "row_num"), or nil.
  TJsonValue* GetValidRowSum(int line) { return FValidRowSums.value(GetLineKey(line)); }
  // The key the answer gave the line; its position unless the model knows better.
  virtual qint64 GetLineKey(int line) { return line; }
  TDataDefinitionList* GetAllDefinitions();
  TDataDefinitionList* GetHeadingDefinitions() const { return FHeading.get(); }
  TDataDefinitionList* GetDataDefinitions() const { return FData.get(); }
  TDataDefinitionList* GetHiddenDefinitions() const { return FHidden.get(); }
  int GetHeadingCount() const { return FHeading->Count(); }
  int GetDataCount() const { return FData->Count(); }
  void ColumnSum(TDataDefinition* definition, TDataDstAbs* sum);
  // ColumnSum of each pair (a nil sum is passed over), every line visited once.
  void ColumnSums(const std::vector<std::pair<TDataDefinition*, TDataDstAbs*>>& sums);
  void RowSum(int line, TDataDstAbs* sum);

  // Line 0 stays out of the column sums (a budget's total line).
  bool SkipFirstLine = false;

protected:
  struct TColumn;
  // A definition added to sums, with its column when it is the lines' own of its name.
  struct TSummed {
    TDataDefinition* definition = nullptr;
    const TColumn* column = nullptr;
  };
  // What a sum adds of the line's value of the definition: the value it made, else (none is
  // made) an empty one of the definition's domain standing in for the value the line would make,
  // only once a sum; nil for nothing.
  TDataDstAbs* Summand(int line, const TSummed& summed, bool& blankAdded);
  TSummed Summed(TDataDefinition* definition);
  // What a row sum of the domain's class adds.
  std::vector<TSummed> RowSummed(TDomainDstAbs* domain);
  // The values the line made, by the first column of their names, into FLineValues; of a line
  // whose values still wait, where each waits, into FLineWaiting.
  void ReadLine(int line);
  // The line's buffer as it stands: values still waiting are not made.
  virtual TDataEditManager* GetLineBuffer(int line) { return GetRow(line); }
  // The answer's values of a line wait, read but not made, until the line is first asked for: a
  // day of thousands of lines shows a screenful, and its hidden columns are seldom read.
  struct TWaitingLines;
  // The line's waiting values are made and join it in the order read; GetRow does it first.
  void MakeWaitingValues(int line);
  // Placed: the values wait at the places the lines share now.
  bool IsLineWaiting(int line, bool placed) const;
  // The value of the line read last (FLineWaits) at the place, made now and joining its line
  // with the others; nil for none.
  TDataDstAbs* WaitingValueAt(int place);
  void ForgetWaitingValues();
  void ForgetColumns();
  // The names of GetAllDefinitions at their places, made again when the names changed, shared by
  // every line.
  void ShareNamePlaces();
  std::shared_ptr<const TNamePlaces> FPlaces;

  std::unique_ptr<TDataDefinitionList> FHeading;
  std::unique_ptr<TDataDefinitionList> FData;
  std::unique_ptr<TDataDefinitionList> FHidden;
  std::unique_ptr<TDataDefinitionList> FAll;
  QHash<qint64, TJsonValue*> FValidRowSums;
  struct TColumn {
    int index = 0;
    // The first column of the definition's name.
    int named = 0;
    // The definition is the lines' own of its name.
    bool lines = false;
    std::unique_ptr<TDataDstAbs> blank;
  };
  std::unordered_map<const TDataDefinition*, TColumn> FColumns;
  QHash<QString, int> FFirstColumnOfName;
  // The line last read, whether it could be, and its values (or, while it waits, its entries).
  int FLine = -1;
  bool FLineRead = false;
  bool FLineWaits = false;
  std::vector<TDataDstAbs*> FLineValues;
  std::vector<int> FLineWaiting;
  // Freed before the definitions its values refer to.
  std::unique_ptr<TWaitingLines> FWaiting;
};

// The most lines a flow's answer may give ("row_count"): far beyond a month's days or a company's
// workers.
constexpr qint64 FlowLineLimit = 100000;

class TRemoteDataModelAbs : public TFlowModelAbs {
public:
  TRemoteDataModelAbs();
  ~TRemoteDataModelAbs() override;

  // Takes the answer over and rebuilds everything from it.
  void LoadDefinition(std::unique_ptr<TRequestFlowEditDefinitionAnswer> answer);
  TDataEditManager* GetRow(int line) override {
    if (FWaiting) MakeWaitingValues(line);
    return FRows.GetItem(line);
  }
  qint64 GetLineKey(int line) override { return FRows.GetKey(line); }
  int GetRowCount() override { return FRows.GetCount(); }
  QList<TDataDefinition*> GetExtensionDefinitionsByName(const QString& name) override;
  TRequestFlowEditDefinitionAnswer* GetAnswer() const { return FAnswer.get(); }
  TJsonValue* GetColumns() const;
  TJsonFlowCol GetSymbolColumn() const { return FSymbolColumn; }
  TJsonFlowCol GetDateColumn() const { return FDateColumn; }
  TDataEditManagerRows* GetRows() { return &FRows; }
  double GetDate() const { return FDate; }
  void SetDate(double date) { FDate = date; }
  // Buffers by the row id their "id" value holds.
  TDataEditManagerMap CreateMapByRow();
  // Whether a line's value counts as "something to save": a value with a text or in a row.
  static bool HoldsData(TDataDstAbs* value);
  static bool IsStored(TDataDstAbs* value);
  // The answer of the last request when it failed; nil after a success.
  TRequestFlowEditDefinitionAnswer* GetLastFailure() const { return FLastFailure.get(); }

protected:
  TDataEditManager* GetLineBuffer(int line) override { return FRows.GetItem(line); }
  virtual void ReadRows(TJsonValue* rows);
  virtual void CreateRowBuffers(TJsonValue* rows);
  // Sends the definition request and loads its answer; false on a failed answer.
  bool Request(quint8 viewType, double date, qint64 groupingId, qint64 workerId, quint8 workerType,
               qint64 taskPrototypeId);
  void AddBuffer(qint64 key);
  TDataDefinition* FindDefinition(const QString& name, bool withHidden) const;
  // The answer's first column of the name, found by its name once an answer.
  TJsonFlowCol ColumnNamed(const QString& name) const;

  TJsonFlowCol FSymbolColumn;
  TJsonFlowCol FDateColumn;
  std::unique_ptr<TRequestFlowEditDefinitionAnswer> FAnswer;
  qint64 FLineCount = 0;
  double FDate = 0;
  TDataEditManagerRows FRows;
  std::unique_ptr<TRequestFlowEditDefinitionAnswer> FLastFailure;

private:
  QHash<QString, TJsonValue*> FColumnsByName;
  void ReadColumn(const TJsonFlowCol& column);
  // Plain values read column by column wait to be made line by line.
  struct TWaitingValues;
  // The column's values join their lines; a column with a default gives it to the lines left
  // without a value.
  void ReadPlainValues(const TJsonFlowRow& entry, TWaitingValues& waiting);
  // An item of "rows" whose members the parse kept as text, as the day reads it.
  struct TKeptEntry;
  // The same from the item's kept text; false, with nothing done, when the text must be read.
  bool ReadKeptPlainValues(const TKeptEntry& entry, TWaitingValues& waiting);
  // The column's values join their lines: the rest of ReadPlainValues once the values are read.
  template <class Values>
  void WaitPlainValues(const QString& name, const Values& values, TWaitingValues& waiting);
  // The waiting values are made and join their lines, each line's in the order they were read;
  // later: each line's when the line is first asked for.
  void JoinWaitingValues(TWaitingValues& waiting, bool later = false);
  void ReadReferences(const TJsonFlowRow& entry);
  void FillReferences(const TJsonRowElementsArray& values, const TJsonFlowCol& column,
                      TDataDefinition* definition, qint64 optionId);
  void ApplyColumnDefaults(const TJsonFlowCol& column, TDataDefinition* definition);
  void ApplySymbolDefaults();
  std::unique_ptr<TCacheRowTable> FRowCache;
};

// Day flows and budgets.
class TRemoteFlowDataModel : public TRemoteDataModelAbs {
public:
  static std::unique_ptr<TRemoteFlowDataModel> Load(quint8 viewType, quint8 workerType,
                                                    qint64 taskPrototypeId, qint64 groupingId,
                                                    double date);
  void Reload(quint8 viewType, quint8 workerType, qint64 groupingId, double date);
  bool IsCellReadOnly(int dataColumn, int line) override;
  bool IsRowSumChecked(int line) override;
  bool HasDataToSave() override;
  bool Commit(const TDataDstSet& changed) override;
  qint64 GetTaskPrototypeId() const { return FTaskPrototypeId; }

private:
  bool SymbolIsDefault(int line, bool emptyCounts);
  qint64 FTaskPrototypeId = 0;
};

// The rows of an option's window under the columns a server command chose; read-only cells
// follow the day flows.
class TEditSheetDataModel : public TRemoteFlowDataModel {
public:
  // Runs the sheet's command (its parameters asked first) over the window's selected rows, or
  // all of them, and loads its answer; a cancelled or failed command leaves the sheet empty
  // (GetLastFailure tells a failure).
  static std::unique_ptr<TEditSheetDataModel> LoadForWindow(TGetEditSheetDefinitionCommand& command,
                                                            ICommandWindow* window,
                                                            const QList<TTableRowDstAbs*>& rows,
                                                            TTableDst* table,
                                                            const QString& optionName);
  // The rows come from the window's table (not owned; nil: only the answer's own members).
  void SetSourceTable(TTableDst* table) { FSourceTable = table; }
  void SetEditedOption(const QString& name) { FEditedOption = name; }
  // The window the commit names (without rows); not owned.
  void SetCommitWindow(ICommandWindow* window) { FWindow = window; }
  bool Commit(const TDataDstSet& changed) override;

protected:
  void CreateRowBuffers(TJsonValue* rows) override;
  void ReadRows(TJsonValue* rows) override;

private:
  TTableDst* FSourceTable = nullptr;
  ICommandWindow* FWindow = nullptr;
  QString FEditedOption;
};

// A month of attendance symbols: days as columns.
class TMonthSymbolsDataModel : public TRemoteDataModelAbs {
public:
  static std::unique_ptr<TMonthSymbolsDataModel> Load(qint64 groupingId, quint8 workerType,
                                                      double date);
  // A failed answer is reported.
  void Reload(qint64 groupingId, quint8 workerType, double date);
  bool HasDataToSave() override;
  bool Commit(const TDataDstSet& changed) override;
  bool IsWeekendColumn(int dataColumn) const;
  bool IsHolidayColumn(int dataColumn) const;
};

// One worker's month: days as lines.
class TMonthWorkerDataModel : public TRemoteDataModelAbs {
public:
  static std::unique_ptr<TMonthWorkerDataModel> Load(quint8 viewType, qint64 groupingId,
                                                     qint64 workerId, double date);
  void Reload(quint8 viewType, qint64 groupingId, qint64 workerId, double date);
  bool IsCellReadOnly(int dataColumn, int line) override;
  bool IsRowSumChecked(int line) override;
  bool HasDataToSave() override;
  bool Commit(const TDataDstSet& changed) override;
  bool IsWeekendLine(int line);
  bool IsHolidayLine(int line);
  qint64 GetWorkerId() const { return FWorkerId; }

private:
  QString SymbolText(int line);
  qint64 FWorkerId = 0;
};

// The id of the staff flow's main resource: high word 2, low word 1.
constexpr qint64 StaffFlowResourceId = (qint64(2) << 32) | 1;
