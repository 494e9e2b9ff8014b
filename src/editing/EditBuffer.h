#pragma once
// The edit buffer of one record: the typed values an edit window or parameter form shows and
// changes, which of them are shown, their defaults, the validation of the record and the JSON
// forms that leave the client (the row of a write, "edited_data" and script parameters).

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <utility>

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
class TComponentLayoutData;
class TEditFormControlData;
class TFieldDst;
class TUniversalRow;
class TCacheRowTable;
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
  // For the buffer of an embedded table's row: the model of that table's rows.
  virtual TDataBaseModelDst* GetTableDataModel() { return nullptr; }
  // The layout-row cache in which rows that select a form, and the rows the buffer's values
  // refer to, are looked up first.
  virtual TCacheLayoutTableAbs* GetLayoutCache() { return nullptr; }
  // The record's form is about to be built again for a changed definition field.
  virtual void MarkRebuilding() {}
  // The owner data of the parent component hears of a change of this record.
  virtual void NotifyParentOwnerData() {}
};

// The choose windows of options, which the option managers' library installs. Nothing known:
// nothing is chosen.
class IChooseWindows {
public:
  virtual ~IChooseWindows() = default;
  // Shows the action's choose window modally (restricted to "id_sys_const_list" = constListId
  // when that is not 0); true with the picked row's id.
  virtual bool ChooseRow(qint64 actionId, qint64 constListId, qint64& rowId);
  // The system action of the constant items' table, which chooses constant items.
  virtual qint64 ConstItemActionId() { return 0; }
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
  // The row-count kind of the window component the manager shows when it has one, else the
  // given kind.
  virtual quint8 GetComponentRowCountKind(quint8 fallback) { return fallback; }
  // The rows are shown as a single row (a one-row panel) rather than as a grid; a value whose
  // row-count kind switches between the two has its form rebuilt.
  virtual bool IsOneRow() { return false; }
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

  // The value's place in map order; -1 when the map lacks it.
  int IndexOf(TDataDstAbs* value) const;
  // The values in map order; the map is left empty and frees none of them.
  QList<TDataDstAbs*> TakeValues();
  // Add unless a value stands under the value's name already; whether it was added.
  bool AddUnlessNamed(TDataDstAbs* value);
  void Reserve(int count);
  // See TDataMap.
  void SharePlaces(std::shared_ptr<const TNamePlaces> places);
  const TNamePlaces* GetPlaces() const;
  TDataDstAbs* GetValueAt(int place) const;
  bool AddUnlessAt(int place, TDataDstAbs* value);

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
  // AttachValue of a value whose name has that place among the shared ones.
  void AttachValueAt(int place, TDataDstAbs* value);
  TDataDstAbs* GetValueByName(const QString& name);
  // The names of the definitions (in their order) found at their places in the buffer's maps:
  // many lines of the same definitions share them.
  void SharePlaces(std::shared_ptr<const TNamePlaces> places);
  // GetValueByName of the name of the definition at that index of Definitions.
  TDataDstAbs* GetValueOfDefinition(int index);
  void PublishValues();
  void ApplyDefaults();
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
  // The rows of the record's option values are read again (rows were written under it).
  void ReloadOptionValues();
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
  // The definitions the values are made from (and attached with) outlive the buffer and its
  // values: a value then refers to its definition and copies it only before the buffer changes
  // something of it for this line alone.
  bool SharesDefinitions = false;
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

  // --- the form the record is edited in ---------------------------------------------------------
  // Publishes the fields the form's visible tab sheets place and applies its "edit_change" rows.
  void SetEditForm(TTableRowDstAbs* form);
  TTableRowDstAbs* GetEditForm() const { return FEditForm; }
  TJsonValue* GetTabSheets() const { return FTabSheets; }
  void SetLayoutForm(TTableRowDstAbs* form) { FLayoutForm = form; }
  TTableRowDstAbs* GetLayoutForm() const { return FLayoutForm; }
  // The field, when it exists and belongs to the record, is published.
  void PublishFieldById(qint64 fieldId);
  // The fields of a list of component rows, through page controls and visible nested panels.
  void PublishComponentFields(TJsonValue* components);
  // The control rows of a table, in order: fields added, changed or removed, tab sheets and
  // nested panels switched on or off.
  void ApplyEditFormControls(TJsonValue* table);
  const QList<TJsonValue*>& GetAppliedControls() const { return FAppliedControls; }
  // Definition fields of parent records, then the queue; false when a required value was not
  // chosen. From now on a changed definition field rebuilds the form at once.
  bool ProcessChangeQueue();
  bool RunChangeQueue();
  // The form changes that the row the value refers to selects.
  void ApplyDefinitionValue(TDataDstAbs* value);
  // Empty values of a new, writable record waiting to be asked for are asked for.
  void ProcessAskQueue();
  // The user picks the value's row in a choose window; false when nothing was picked.
  bool AskValue(TDataDstAbs* value);
  // A value of the main map changed: a definition field rebuilds the form.
  void DefinitionValueChanged(TDataDstAbs* value);
  bool NeedsRebuild(TDataDstAbs* value);
  void RebuildForDefinitionChange(TDataDstAbs* value);
  bool HasImmediateChanges() const { return FImmediateChanges; }
  // What a component row says of its field: title, default, required, description, read-only,
  // look-up action and asking before the form shows (row may be nullptr: a field no row
  // places); then the value's read-only flag.
  void ApplyComponentSettings(TDataDstAbs* value, TComponentLayoutData* row);
  // The published value of the name with the row's settings applied; nullptr when none.
  TDataDstAbs* ApplyComponentSettingsByName(const QString& name, TComponentLayoutData* row);
  // Every registered component shows the current value of its field again.
  void UpdateComponentsFromValues();

private:
  // The referenced row, from the owner's layout-row cache or read for the purpose.
  void ApplyDefinitionRow(TDataDstAbs* value, TTableRowDstAbs* row);
  void ApplyFieldControl(TEditFormControlData* control);
  bool BelongsToRecord(TFieldDst* field) const;
  void PublishTabSheets(TJsonValue* sheets);
  void ApplyParentDefinitions(TDataEditManager* parent);
  // A component row's field that sets the value's row-count kind.
  void ApplyRowCountKind(TDataDstAbs* value);

  TTableRowDstAbs* FEditForm = nullptr;
  TJsonValue* FTabSheets = nullptr;
  TJsonValue* FEditChanges = nullptr;
  TTableRowDstAbs* FLayoutForm = nullptr;
  QList<TJsonValue*> FAppliedControls;
  // Rows being applied, so that a chain leading back to one of them ends.
  QList<std::pair<qint64, qint64>> FApplyingRows;
  bool FImmediateChanges = false;
  bool FRebuilding = false;

private:
  // What an edit of a system parameter or of an option's scripts leaves stale.
  void RunAfterEditHooks();
  void AddValueToMain(TDataDstAbs* value);
  // AddValueToMain of a value made for a name the main map was just found to lack.
  void AddNewValueToMain(TDataDstAbs* value);
  void PublishValue(TDataDstAbs* value);
  TDataDstAbs* CreateValue(TDataDefinition* definition);
  // Whether the shared places are those of Definitions' names, the place's definition given.
  TDataDefinition* PlacedDefinition(int place) const;
  // GetValueByName of the name at the place, its definition given.
  TDataDstAbs* ValueAt(int place, TDataDefinition* definition);
  // The value keeps a private copy of its definition, keyed by the definition's name; with
  // shared definitions it keeps referring to the one it has.
  void OwnDefinitionCopy(TDataDstAbs* value);
  // The value's definition, its own copy made first when it shares one.
  TDataDefinition* OwnDefinition(TDataDstAbs* value);
  void ApplyPaymentRule(TDataDstAbs* value);
  // An option value follows the buffer's option manager.
  void LinkOptionValue(TDataDstAbs* value);
  // Every parameter value of the buffer is typed by the first row of its parameter-domain value.
  void BindParameterValues();
  // The rows of the record's sub-options, as "_row_child_data" items.
  QString BuildChildData();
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
};
