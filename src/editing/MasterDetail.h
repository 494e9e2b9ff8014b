#pragma once
// A detail data model follows the current row of its masters (or a scheduler's date range): each
// relation turns the master's current value into a condition on the detail's fields and
// registers it with the detail, which then shows only the matching rows. Under a browse list the
// detail follows after a short quiet, so that scrolling the master fetches the detail once.

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

#include "editing/ModelParts.h"
#include "foundation/Listeners.h"
#include "platform/PObject.h"

class TDataBaseModelDst;
class TDataDstAbs;
class TDataEditValuesAbs;
class TFieldDstAbs;
class TMasterRelations;

// A restartable single-shot delay.
class TDelayTimerAbs {
public:
  virtual ~TDelayTimerAbs() = default;
  // Starts the delay anew.
  virtual void Restart() = 0;
  virtual void Stop() = 0;
};

// The delay's timer and the states that hold a delayed refresh back. Nothing known: the
// program's timer with the listener delay, and no command running.
class IMasterDetailRuntime {
public:
  virtual ~IMasterDetailRuntime() = default;
  virtual std::unique_ptr<TDelayTimerAbs> CreateDelayTimer(std::function<void()> handler);
  // A server command is running: no request may start inside it. Nothing known: a command
  // action of this program is running.
  virtual bool IsCommandRunning();
};

// A scheduler's shown date range, as a detail follows it.
class ISchedulerDates {
public:
  virtual ~ISchedulerDates() = default;
  // Registers the listener (it leaves when freed) and tells it the current range at once.
  virtual void AddDateChangedListener(TActDateChangedListener* listener) = 0;
};

class TMasterListenerAbs : public TPObject {
public:
  explicit TMasterListenerAbs(TDataBaseModelDst* detail) : FDetail(detail) {}
  ~TMasterListenerAbs() override;

  // Refreshes the detail when the relation asks for it.
  void RefreshDetail();
  // "key":value members of the relation's data for the server; '' for none.
  virtual QString GetRelationData() = 0;

  bool RefreshOnChange = false;
  QList<TFieldDstAbs*> DetailFields;

protected:
  virtual void OnDelay() {}
  // Starts the quiet anew.
  void RestartDelay();
  TDataBaseModelDst* FDetail;

private:
  void TimerFired();
  std::unique_ptr<TDelayTimerAbs> FTimer;
};

// Follows the act row of a master data model by one of its fields (or an expression).
class TDBModelMasterListener : public TMasterListenerAbs {
public:
  TDBModelMasterListener(TDataBaseModelDst* detail, const QString& valueExpression,
                         TFieldDstAbs* detailField, TFieldDstAbs* masterField);
  ~TDBModelMasterListener() override;

  void MasterChanged(TDataBaseModelDst* master);
  // Registers with the master model; registering applies the master's current row at once.
  void Listen(TDataBaseModelDst* master);
  QString GetRelationData() override { return QString(); }

  // The master's current value: nil when the master has no row.
  TDataDstAbs* GetMasterValue();
  TFieldDstAbs* GetMasterField() const { return FMasterField; }
  TDataBaseModelDst* GetMasterModel() const { return FMaster; }
  bool IsUnwritten(TFieldDstAbs* field) const { return FUnwritten.contains(field); }
  void AddUnwritten(TFieldDstAbs* field) { FUnwritten.append(field); }
  bool HasNewRowId() const { return FNewRowId; }

protected:
  void OnDelay() override;

private:
  class TChangeMasterRow;
  void Apply(TDataBaseModelDst* master);
  void ClearMasterValues();
  std::unique_ptr<TModelConditionAbs> BuildCondition();
  std::unique_ptr<TValueSetConditionAbs> ConditionFor(TFieldDstAbs* field);

  QString FValueExpression;
  TFieldDstAbs* FMasterField;
  TDataBaseModelDst* FMaster = nullptr;
  std::unique_ptr<TChangeMasterRow> FRowListener;
  QList<TFieldDstAbs*> FUnwritten;
  // The master value is read from the master's row when asked, unless the listener made one.
  TDataBaseModelDst* FLazyModel = nullptr;
  TFieldDstAbs* FLazyField = nullptr;
  TDataDstAbs* FValue = nullptr;
  // A new master row's id or an expression's result: the listener's own.
  std::unique_ptr<TDataDstAbs> FOwnValue;
  bool FNewRowId = false;
};

// Follows a scheduler's date range; the dates go to the server as relation data.
class TSchedulerMasterListener : public TMasterListenerAbs {
public:
  explicit TSchedulerMasterListener(TDataBaseModelDst* detail);
  ~TSchedulerMasterListener() override;
  void Listen(ISchedulerDates* scheduler);
  void DatesChanged(double start, double end);
  QString GetRelationData() override;

private:
  class TDateListener;
  std::unique_ptr<TDateListener> FDateListener;
  double FStart = 0;
  double FEnd = 0;
};

// The detail side of a data model: its master listeners and the conditions they registered.
class TMasterRelations {
public:
  explicit TMasterRelations(TDataBaseModelDst* detail);
  ~TMasterRelations();

  void AddMasterRelation(TDataBaseModelDst* master, TFieldDstAbs* masterField, bool dontWrite,
                         const QString& valueExpression, bool refreshOnChange,
                         TFieldDstAbs* detailField);
  void AddSchedulerMaster(ISchedulerDates* scheduler, bool refreshOnChange);
  void ClearMasterRelations();
  bool HasListeners() const { return !FListeners.empty(); }

  // Registers (or replaces) the master's condition; a nil condition takes the master's part out.
  void SetMasterCondition(TDataBaseModelDst* master, std::unique_ptr<TModelConditionAbs> condition,
                          const QString& text);
  void RemoveMasterCondition(TDataBaseModelDst* master);
  bool IsMasterWithoutActRow() const { return FMasterWithoutActRow; }

  // A relation's master has no current value yet: the detail does not fetch.
  bool WaitsForMasters();
  // The master values of a new detail row; a definition field's value is handed to
  // applyDefinition.
  void ApplyMasterValues(TDataEditValuesAbs* map,
                         const std::function<void(TDataDstAbs*)>& applyDefinition);
  // The relations for the work context: the "master_rel" JSON ('' for none), and the
  // "^field=value" text.
  QString BuildMasterConditionText(QString& text);
  // The relation data of the listeners that refresh, under the key; '' for none.
  QString WriteRelationData(const QString& key);

private:
  struct TConditionSender {
    TDataBaseModelDst* Master;
    QString Text;
  };
  TDBModelMasterListener* FindListener(TFieldDstAbs* masterField) const;
  void Rebuild();

  TDataBaseModelDst* FDetail;
  std::vector<std::unique_ptr<TMasterListenerAbs>> FListeners;
  // The conditions of the master filter, one per master, in the order of the senders.
  std::unique_ptr<TCompoundConditionAbs> FConditions;
  QList<TConditionSender> FSenders;
  bool FMasterWithoutActRow = false;
};
