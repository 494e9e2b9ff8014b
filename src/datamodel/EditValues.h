#pragma once
// The abstract named-value set of an edit buffer, as values and rows meet it: a value edited
// in a buffer points to its map, and a row being written takes its JSON from the map. The edit
// buffer's map implements it, with the change handling of edited values.

#include <QtCore/QString>
#include <memory>

#include "platform/PObject.h"

class TDataDstAbs;
class TRowInfo;

class TDataEditValuesAbs : public TPObject {
public:
  ~TDataEditValuesAbs() override;

  // Adds the value under its definition's name (else its field's name), replacing one of the
  // same name.
  virtual void Add(TDataDstAbs* value) = 0;
  virtual TDataDstAbs* GetValue(int index) = 0;
  // Exact, case-sensitive; nullptr when absent.
  virtual TDataDstAbs* FindByName(const QString& name) = 0;
  // The members of one JSON object without braces, as insert and update requests carry them.
  virtual QString GetMembersText(bool skipCalculated, bool withParentRow) = 0;
  virtual bool HasNonEmptyValue() = 0;
  // A value of the map changed its text.
  virtual void ValueChanged(TDataDstAbs* value) = 0;
  virtual int Count() = 0;
  virtual void Clear() = 0;
  virtual void Remove(TDataDstAbs* value) = 0;
  virtual bool Contains(TDataDstAbs* value) = 0;

  // --- change handling of an edited value ------------------------------------------------------
  // An invalid value changed: runs the option's field change scripts when the map has an option
  // and an edit manager; true when they cleared the value's errors. Nothing here.
  virtual bool RunFieldChangeScripts(TDataDstAbs* value) { return false; }
  // Whether text changes of the values run their change scripts and the option's edit scripts.
  virtual bool IsChangeHandlingOn() { return false; }
  // A valid value changed while change handling is on: under the wait cursor its change
  // script, the option's edit scripts, the buffer's script and form refresh run, and the map
  // is told (ValueChanged). Here only the map is told.
  virtual void HandleValueChange(TDataDstAbs* value) { ValueChanged(value); }

  // The named value's integer or text; 0 or '' when absent.
  qint64 GetInt64ByName(const QString& name);
  QString GetTextByName(const QString& name);

  TRowInfo* GetRowInfo() const { return FRowInfo.get(); }
  // The previous one is freed.
  void SetRowInfo(std::unique_ptr<TRowInfo> rowInfo);
  qint64 GetRowId() const { return FRowId; }
  void SetRowId(qint64 rowId) { FRowId = rowId; }

private:
  std::unique_ptr<TRowInfo> FRowInfo;
  qint64 FRowId = 0;
};
