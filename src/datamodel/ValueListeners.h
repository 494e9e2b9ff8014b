#pragma once
// Listener contracts of values, tables and grid data, and the error reasons that carry a
// value's validation message.

#include <QtCore/QString>

#include "foundation/Json.h"
#include "foundation/Listeners.h"

class TDataDstAbs;
class TTableRowDstAbs;
class TGridDataAbs;

// Told about one value; every notification does nothing here.
class TDataValueChangeListenerAbs : public TListenerObjectAbstract {
public:
  // The value's text changed (end of its change handling).
  virtual void ValueChanged() {}
  virtual void ValidityChanged(bool invalid) {}
  virtual void ReadOnlyChanged(bool readOnly) {}
  // After every adjust-mode change, with the resulting state 0..2.
  virtual void AdjustStateChanged(quint8 state) {}
  // The value is being destroyed; a listener unregisters itself here at the latest.
  virtual void ValueDestroyed() {}
};

// Told about the rows of a table; the data models implement it.
class IRowChanged : public TListenerObjectAbstract {
public:
  virtual void RowAdded(TTableRowDstAbs* row) = 0;
  virtual void RowUpdated(TTableRowDstAbs* row) = 0;
  // Before the row leaves the table.
  virtual void RowRemoving(TTableRowDstAbs* row) = 0;
  virtual void RowRemoved() = 0;
  // The table's content was replaced as a whole.
  virtual void TableReset() = 0;
  // A member of the table is about to be removed from its JSON, and that removal is done.
  virtual void BeginRowChange() = 0;
  virtual void EndRowChange() = 0;
};

// Told when grid data changed; the grid control repaints.
class TDataChangeListenerAbs : public TListenerObjectAbstract {
public:
  virtual void DataChanged(TGridDataAbs* gridData) = 0;
};

// A validation message of one value with its level: 5 error (blocks saving), 1 warning.
class IErrorReason : public TJsonValue {
public:
  virtual void SetReason(TDataDstAbs* value, const QString& message, quint8 level) = 0;
  virtual QString GetMessageText() = 0;

  TDataDstAbs* GetValue() const { return FValue; }
  const QString& GetMessage() const { return FMessage; }
  quint8 GetLevel() const { return FLevel; }
  // 0 made by validation, 2 set from outside (edit scripts, SetError).
  quint8 GetOrigin() const { return FOrigin; }

protected:
  TDataDstAbs* FValue = nullptr;
  QString FMessage;
  quint8 FLevel = 0;
  quint8 FOrigin = 0;
};

class TErrorReason : public IErrorReason {
public:
  // Keeps the origin.
  void SetReason(TDataDstAbs* value, const QString& message, quint8 level) override;
  // "<b>" + the field's title + "</b> - " + message + "<br>".
  QString GetMessageText() override;

  static TErrorReason* CreateFor(TDataDstAbs* value, const QString& message, quint8 level);
  static TErrorReason* CreateExternal(TDataDstAbs* value, const QString& message, quint8 level);
};

// A reason whose message stands alone, without the field's title.
class TPosErrorReason : public TErrorReason {
public:
  QString GetMessageText() override;

  static TPosErrorReason* CreateFor(TDataDstAbs* value, const QString& message, quint8 level);
};
