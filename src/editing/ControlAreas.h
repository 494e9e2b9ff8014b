#pragma once
// Edit-form control rows that name a tab sheet or a nested panel (a control area) switch it on
// or off. The walk visits every sheet and panel of the layout, nested ones included, and changes
// all that carry the row's name; a sheet or panel switched on has its fields published by the
// edit buffer. Whether a sheet or panel shows is then decided from these flags by the layout
// rows themselves.

#include <QtCore/QtGlobal>

class TDataEditManager;
class TEditFormControlData;
class TJsonValue;

class TControlAreaAndTabSheet {
public:
  // The edit-field actions of control rows.
  static constexpr qint64 ActionAdd = 48;
  static constexpr qint64 ActionDelete = 49;

  // Nothing without a control row; a Delete row aimed at a tab sheet changes nothing.
  static void Apply(TJsonValue* tabSheets, TEditFormControlData* controlRow,
                    TDataEditManager* buffer);

private:
  static void WalkTabSheets(TJsonValue* tabSheets, TEditFormControlData* controlRow,
                            TDataEditManager* buffer);
  static void WalkComponents(TJsonValue* components, TEditFormControlData* controlRow,
                             TDataEditManager* buffer);
};
