#pragma once
// The field editors the domains ask for, by kind: the edit-component library makes them and is
// installed at start-up. Until then no editor is made (nullptr), which callers of editors accept
// as they do for parameter values.

#include "datamodel/DataModelServices.h"
#include "platform/PComponent.h"

class TDataDefinition;
class TDataEditManager;

enum class TEditorKind : quint8 {
  ekText,
  // Characters shown as "*".
  ekPasswordText,
  // Small letters, digits and "_" only.
  ekNameText,
  ekBoolean,
  // Whole numbers within the definition's bounds.
  ekIntNumber,
  ekNumber,
  // A look-up of a row of another option.
  ekSelect,
  ekSelectConstList,
  ekFreeRow,
  ekDate,
  ekDateTime,
  ekTimeDuration,
  ekMonthYear,
  ekComboBox,
  ekMemo,
  ekColor,
  ekRowList,
};

struct TEditorRequest {
  TEditorKind Kind = TEditorKind::ekText;
  TDataDefinition* Definition = nullptr;
  // What the caller passed as the mode; a look-up editor keeps it (the edit buffer passes its
  // option manager there).
  int Mode = 0;
  bool ReadOnly = false;
};

// A field component as the buffer whose values it shows sees it.
class IBufferEditComponent {
public:
  virtual ~IBufferEditComponent() = default;
  // Tab reaches the component exactly when it is focusable now.
  virtual void UpdateTabStop() = 0;
  // Lets go of its value; the buffer's values are about to go.
  virtual void ReleaseValue() = 0;
  // Shows the buffer's current value of its field again.
  virtual void ShowBufferValue(TDataEditManager&) {}
};

class IEditComponents {
public:
  virtual ~IEditComponents() = default;
  // An editor of one value, owned by the owner. Nothing known: nullptr.
  virtual IDataEditComponent* CreateEditor(const TEditorRequest& request, TPComponent* owner);
  // An editor of a form, added to the form's component list. Nothing known: nullptr.
  virtual IDataEditComponent* PutEditor(const TEditorRequest& request, TPObject* list);
};

// The column filter editors of grids' filter rows, by kind.
enum class TColumnFilterKind : quint8 { cfNone, cfBoolean, cfDictionary, cfCurrency, cfDate };

class IColumnFilterEditors {
public:
  virtual ~IColumnFilterEditors() = default;
  // Nothing known: nullptr (no filter row editor).
  virtual TPComponent* CreateFilterEditor(TColumnFilterKind kind);
};
