#pragma once
// The edit buffer of one record: the typed values an edit window or parameter form shows and
// changes, which of them are shown, their defaults, the validation of the record and the JSON
// forms that leave the client (the row of a write, "edited_data" and script parameters).

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "datamodel/EditValues.h"
#include "datamodel/TableRow.h"
#include "foundation/libGlobalType.h"

class TDataDefinitionList;
class TDataDefinition;
class TDataDstAbs;
class TSysOptionDstAbs;
class TJsonValue;
class TDataEditManager;
class TDataBaseModelDst;
class TCacheLayoutTableAbs;
class TUniversalRow;
class TCacheRowTable;
class TEditFormControlData;
class TFieldDstAbs;
class TTableDstAbs;

// What a buffer asks of the component that edits its record; the option managers implement it.
class IEditBufferOwner {
public:
  virtual ~IEditBufferOwner() = default;
  // Text variables of a default text, against the buffer's act row.
  virtual QString ExpandText(const QString& text, TTableRowDstAbs* actRow);
  // The option's validation scripts fill the result; a failed run raises.
  virtual void RunValidationScripts(TDataEditManager* buffer, TOptionScriptResult& result);
  // A new record of such an owner gets this constant-list id; 0 for none.
  virtual qint64 GetConstListId() { return 0; }
  virtual bool IsTableDomain() { return false; }
  // The edit buffer of the parent component's record, when it has one.
  virtual TDataEditManager* GetParentEditBuffer() { return nullptr; }
  // For the buffer of an embedded table's row: the parent's field that holds the table.
  virtual TDataDefinition* GetTableFieldDefinition() { return nullptr; }
  // The layout-row cache the values the buffer makes look their related rows up in.
  virtual TCacheLayoutTableAbs* GetValueLayoutCache() { return nullptr; }
  // Asks the user to choose the value's row before the form is shown (a choose window of the
  // value's definition, shown through the modal seam); true when a row was picked and the value
  // took its id.
  virtual bool AskValue(TDataDstAbs* value) {
    (void)value;
    return false;
  }
  // The owner data of the parent component hears of a change of this record.
  virtual void NotifyParentOwnerData() {}
  // A control row of an edit form that shows or hides tab sheets and control areas.
  virtual void ApplyAreaControl(TDataEditManager* buffer, TTableRowDstAbs* controlRow) {
    (void)buffer;
    (void)controlRow;
  }
};

// The option manager of an option value, or of the rows of a table value, inside a record.
class IValueManager {
public:
  virtual ~IValueManager() = default;
  virtual qint64 GetSubOptionId() = 0;
  // The record open in the manager (a single-row panel's first row, else its edit window's);
  // nil for none.
  virtual TDataEditManager* GetCurrentEditBuffer() { return nullptr; }
  virtual TDataBaseModelDst* GetModel() { return nullptr; }
  // The row (with its own sub-option rows) joins the manager's rows as a new one.
  virtual void AddRowFromUniversalRow(TUniversalRow* row) { (void)row; }
  // Reads the manager's rows again.
  virtual void Refresh() {}
};

// What a buffer asks about option and table values; the option managers' library installs it.
// Nothing known: no value has a manager.
class IValueManagers {
public:
  virtual ~IValueManagers() = default;
  // The manager of an option value or of a table value; nil for any other value.
  virtual IValueManager* GetManager(TDataDstAbs* value) {
    (void)value;
    return nullptr;
  }
  // An option value that joins a buffer follows the buffer's option manager; any other value
  // is left alone.
  virtual void LinkToMaster(TDataDstAbs* value, IEditBufferOwner* owner) {
    (void)value;
    (void)owner;
  }
};

// The value map of a buffer, or a map travelling alone (a row turned into values).
class TDataEditMap : public TDataEditValuesAbs {
public:
  explicit TDataEditMap(bool ownsValues);
  ~TDataEditMap() override;

  void Add(TDataDstAbs* value) override;
  TDataDstAbs* GetValue(int index) override;
  TDataDstAbs* FindByName(const QString& name) override;
  QString GetMembersText(bool skipCalculated, bool withParentRow) override;
  bool HasNonEmptyValue() override;
  void ValueChanged(TDataDstAbs* value) override;
  int Count() override;
  void Clear() override;
  void Remove(TDataDstAbs* value) override;
  bool Contains(TDataDstAbs* value) override;
  bool IsChangeHandlingOn() override { return FScriptsOn; }
  // The option's field change notice, with the map's buffer.
  bool RunFieldChangeScripts(TDataDstAbs* value) override;
  // Under the wait cursor: the field's change script, the option's edit scripts, the buffer's
  // script of every change; then the map's listeners hear of it.
  void HandleValueChange(TDataDstAbs* value) override;

  // The values in map order; the map is left empty and frees none of them.
  QList<TDataDstAbs*> TakeValues();

  // {"edited_data":{"id":"<row id>", values, "_before", "_row_info"}} as one member; the caller
  // owns it.
  TJsonValue* GetEditedDataJson();
  // "_before" with the before-copies that hold something; the caller owns it.
  TJsonValue* GetBeforeJson();

  TSysOptionDstAbs* GetOption() const { return FOption; }
  void SetOption(TSysOptionDstAbs* option) { FOption = option; }
  void SetScriptsOn(bool on) { FScriptsOn = on; }
  TDataEditManager* GetBuffer() const { return FBuffer; }
  void SetBuffer(TDataEditManager* buffer) { FBuffer = buffer; }

private:
  // The map's own row information, else its buffer's.
  TRowInfo* EffectiveRowInfo();

  std::unique_ptr<TDataMap> FMap;
  TSysOptionDstAbs* FOption = nullptr;
  bool FScriptsOn = false;
  TDataEditManager* FBuffer = nullptr;
};

class TDataEditManager : public TPObject {
public:
  TDataEditManager();
  ~TDataEditManager() override;

  // Stores the owner and makes a new empty owner row for the values the buffer creates.
  void SetOptionManager(IEditBufferOwner* owner);
  IEditBufferOwner* GetOptionManager() const { return FOwner; }
  void SetSysOption(TSysOptionDstAbs* option);
  TSysOptionDstAbs* GetSysOption() const { return FOption; }
  // With row information already present only its adjust mode follows; answers the adjust.
  quint8 SetRowInfo(TRowInfo* rowInfo);
  TRowInfo* GetRowInfo() const { return FRowInfo.get(); }
  // The buffer's row information, made empty when it has none.
  TRowInfo* EnsureRowInfo();
  void MarkEditing(bool editing);

  // --- values -----------------------------------------------------------------------------------
  void InitValues(bool newRow, bool publishAll);
  // Takes over the map's values (copy only: without "dont_copy" and unique ones; those are
  // freed) and frees the map.
  void LoadEditMap(std::unique_ptr<TDataEditMap> map, bool copyOnly);
  // Copies of the map's values (without "dont_copy" and unique ones) join the buffer in the
  // adjust mode; the map goes with its own values.
  void MergeEditMap(std::unique_ptr<TDataEditMap> map, int adjustMode);
  // A copy of the source joins the buffer; in adjust mode 2 the definition's adjust behaviour
  // decides whether it holds the source's content, its before-copy, or both.
  void AddValueCopy(TDataDstAbs* source, int adjustMode);
  // A value from elsewhere joins the buffer.
  void AttachValue(TDataDstAbs* value);
  TDataDstAbs* GetValueByName(const QString& name);
  void PublishValues();
  void ApplyDefaults();
  // From now on a changed definition field reshapes the form at once. The definition fields
  // waiting (those of a parent buffer's record first) are applied, an empty one of a new
  // record asked for first; false when a required one was not chosen.
  bool ProcessChangeQueue();
  // Asks, before the form is shown, for the empty values that must be chosen first.
  void ProcessAskQueue();
  // The form changes the row the definition field refers to holds: its own definition fields,
  // and its tables of edit-form control rows.
  void ApplyDefinitionValue(TDataDstAbs* value);
  // Each control row adds, re-titles or removes a field, or shapes tab sheets and areas.
  void ApplyEditFormControls(TTableDstAbs* controls);
  bool HasImmediateChanges() const { return FImmediateChanges; }
  // After ProcessChangeQueue a changed definition field reshapes the form at once: the shown
  // values are chosen again (the values themselves stay), the definition fields applied, and
  // the window rebuilds its components (OnRebuild).
  void RebuildForDefinitionChange(TDataDstAbs* value);
  // The value joins the ask queue (its form component asks before the form is shown).
  void QueueAsk(TDataDstAbs* value);
  // Scripts first, then every shown value; never raises. True when the message stays empty.
  bool Validate(QString& message, TDataDstAbs*& firstBad, quint8& level);
  bool IsValid(QString& message);
  // The script-parameter members, without the outer braces.
  void BuildScriptParams(bool withChildData, TTableRowDstAbs* selectedRow, QString& text);
  // New values for the caller: "id" with the row id as text, "edited_option" with the name.
  TJsonValue* CreateIdJson();
  TJsonValue* CreateEditedOptionJson();
  // Text variables of the text, against the buffer's act row and in its owner's context.
  void ExpandText(const QString& text, QString& result);
  // The rows of the record's sub-options are read again as a correction shows them ("-kor").
  void RefreshCorrectionTables();
  // The parent component's owner data hears of a change (every change, with NotifyParent).
  void NotifyParentOptionManager();
  // Components made for this buffer; not owned.
  void AddComponent(TPObject* component) { FComponents.append(component); }
  void RemoveComponent(TPObject* component) { FComponents.removeAll(component); }
  const QList<TPObject*>& GetComponents() const { return FComponents; }
  // The components let go of their values and leave the buffer.
  void ReleaseComponents();
  // The user entered a field that holds something: Tab now reaches filled fields too.
  void FilledFieldEntered();
  bool WasFilledFieldEntered() const { return FFilledFieldEntered; }
  // Tab passes over filled fields until the user entered one of them.
  bool SkipFilledFields = false;
  // Rebuilds the window's components after the published values changed; set by the layout.
  std::function<void()> OnRebuild;

  TDataEditMap* GetValues() const { return FValues.get(); }
  TDataEditMap* GetPublished() const { return FPublished.get(); }
  TDataEditMap* GetChangeQueue() const { return FChangeQueue.get(); }
  TDataEditMap* GetAskQueue() const { return FAskQueue.get(); }

  TDataDefinitionList* Definitions = nullptr;
  // 0 every field belongs to the record; 1 by the field's option; 2 by its table domain.
  quint8 OwnershipMode = 0;
  qint64 OptionId = 0;
  bool NewRow = false;
  bool ReadOnly = false;
  bool GroupEdit = false;
  bool PaymentsOnly = false;
  bool NotifyParent = false;
  quint8 Adjust = 0;
  qint64 ChangeScriptId = 0;
  TTableRowDstAbs* ActRow = nullptr;
  // Called for every change of a value of the main map.
  std::function<void(TDataDstAbs*)> OnValueChanged;

  qint64 GetRowId() const { return FRowId; }
  void SetRowId(qint64 id) { FRowId = id; }
  bool IsEditing() const { return FEditing; }

private:
  // What an edit of a system parameter or of an option's scripts leaves stale.
  void RunAfterEditHooks();
  void AddValueToMain(TDataDstAbs* value);
  void PublishValue(TDataDstAbs* value);
  TDataDstAbs* CreateValue(TDataDefinition* definition);
  // The value keeps a private copy of its definition, keyed by the definition's name.
  void OwnDefinitionCopy(TDataDstAbs* value);
  void ApplyPaymentRule(TDataDstAbs* value);
  // An option value follows the buffer's option manager.
  void LinkOptionValue(TDataDstAbs* value);
  // Every parameter value of the buffer is typed by the first row of its parameter-domain value.
  void BindParameterValues();
  // The rows of the record's sub-options, as "_row_child_data" items.
  QString BuildChildData();
  bool RunChangeQueue();
  void ApplyDefinitionValue(TDataDstAbs* value, int depth);
  // The field belongs to the edited record by the ownership mode.
  bool OwnsField(TFieldDstAbs* field) const;
  void ApplyFieldControl(TEditFormControlData* control);
  QString ExpandDefault(const QString& text);

  std::unique_ptr<TDataEditMap> FValues;
  std::unique_ptr<TDataEditMap> FPublished;
  std::unique_ptr<TDataEditMap> FChangeQueue;
  std::unique_ptr<TDataEditMap> FAskQueue;
  QList<TPObject*> FComponents;
  IEditBufferOwner* FOwner = nullptr;
  TSysOptionDstAbs* FOption = nullptr;
  // Declared after the maps so that it goes first: it only refers to the values.
  std::unique_ptr<TTableRowDst> FOwnerRow;
  std::unique_ptr<TRowInfo> FRowInfo;
  qint64 FRowId = 0;
  bool FEditing = false;
  bool FFilledFieldEntered = false;
  bool FImmediateChanges = false;
  // Set while the change queue runs: a default it sets does not start another rebuild.
  bool FApplyingChanges = false;
  // The edit-form control tables applied so far (not owned).
  QList<TTableDstAbs*> FAppliedControls;
  // The rows definition fields refer to, when the owner's layout-row cache does not hold them;
  // the control tables applied stay alive with it.
  std::unique_ptr<TCacheRowTable> FDefinitionRows;
};
