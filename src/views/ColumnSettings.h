#pragma once
// A grid's column settings, kept in its entry of the user's browse settings: the shown columns
// in order ("column_list"), the widths set by hand ("column_list_width"), the columns the user
// added ("column_list_to_add") and the view's columns the user removed
// ("column_list_to_remove"); the tree of columns the column manager offers (the option's own
// and those of related options, three levels deep); and the chooser dialog.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "platformwidgets/PControls.h"

class IGridColumn;
class QListWidget;
class TGridData;
class TSysOptionDst;
class QTreeWidget;
class QTreeWidgetItem;
class TDataDefinition;
class TGridMain;
class TJsonValue;

// The array member of that key, added empty when missing; nullptr for no object.
TJsonValue* EnsureArrayMember(TJsonValue* object, const QString& key);
// The array member of that key, emptied.
TJsonValue* ClearArrayMember(TJsonValue* object, const QString& key);
void AddStringItem(TJsonValue* array, const QString& text);
void AddColumnCaptionItem(TJsonValue* array, const QString& name, const QString& caption);
// Removes the first string equal to the text.
void RemoveStringItem(TJsonValue* array, const QString& text);
bool ContainsString(TJsonValue* array, const QString& text);
// The first object whose "column_name" is the name; -1 when none.
int IndexOfColumnName(TJsonValue* array, const QString& name);

// The width set by hand for the column of that full name (one element per column).
void RecordColumnWidth(TJsonValue* settings, const QString& fullName, int width);
// A column the user added goes from the added ones (with its width); a view's column is
// listed as removed. Either way it leaves the shown columns.
void HideColumnInSettings(TJsonValue* settings, const QString& name);
// A removed view's column is only taken back; any other is listed as added.
void AddColumnInSettings(TJsonValue* settings, const QString& fullName, const QString& caption);

// The widest column a stored setting may give, in pixels.
constexpr qint64 MaxStoredColumnWidth = 10000;
// The widths set by hand, over whatever fitting gave; a width beyond MaxStoredColumnWidth is
// refused (logged) and the column keeps its own.
void ApplyColumnWidthSettings(TGridData* gridData, TJsonValue* settings);
// Columns of fields the user may not see (hidden fields, the row status, "id" but for
// administrators) leave the display.
void DropHiddenColumns(TGridData* gridData);
// The key the column filters keep a column's editor under: its full name.
QString ColumnFilterKey(IGridColumn* column);

struct TColumnFullInfo {
  QString OptionName, OptionTitle, ColumnName, ColumnTitle, ColumnFullName, ColumnFullTitle;
};
// Option title + "." + column title for a column reached by a path, else the column title.
QString GetColumnCaption(const TColumnFullInfo& info);

// {"column_name", "column_full_name", "column_full_title", "column_title"} of a definition
// under the path and title prefixes.
std::unique_ptr<TJsonValue> MakeColumnEntry(TDataDefinition* definition, const QString& pathPrefix,
                                            const QString& titlePrefix);
// The entry of a reference field with the level of the option it refers to; each option is
// offered once and nothing beyond the third level.
void AddNextLevel(TJsonValue* list, TDataDefinition* definition, const QString& pathPrefix,
                  const QString& titlePrefix, QList<qint64>& visited, int depth);
// {"option_list": [the grid's option with its columns and levels]}.
std::unique_ptr<TJsonValue> BuildColumnTree(TGridMain* grid);

// The column chooser: available columns in a tree, chosen columns in a list.
class TTreeViewToListManage : public TPForm {
public:
  TTreeViewToListManage(TGridMain* grid, const QString& chosenCaption,
                        const QString& availableCaption, const QString& optionTitle,
                        const QString& optionName);
  ~TTreeViewToListManage() override;

  // Fills the dialog from the tree and the settings entry and shows it modally.
  void ShowChooser(TJsonValue* optionTree, TJsonValue* settings);
  // The entry differs from what it was when the dialog opened (after Confirm).
  bool Changed() const { return FChanged; }

  // What the dialog's controls do.
  bool AddColumn(const QString& fullName);
  bool RemoveChosen(int index);
  void MoveChosen(int from, int to);
  void Confirm();
  void Cancel();
  // Escape and the window's close cancel as the cancel picture does.
  void reject() override;
  QStringList ChosenNames() const;
  QTreeWidget* Tree() const { return FTree; }
  QListWidget* ChosenList() const { return FList; }

private:
  void FillLevel(QTreeWidgetItem* parent, TJsonValue* option);
  QTreeWidgetItem* FindLeaf(const QString& fullName) const;
  void ListChosen(QTreeWidgetItem* leaf);
  void Synchronise();
  void Rebuild();

  TGridMain* FGrid;
  QString FOptionTitle, FOptionName;
  QTreeWidget* FTree;
  QListWidget* FList;
  TJsonValue* FSettings = nullptr;
  std::unique_ptr<TJsonValue> FCopies[4];
  QString FOpeningJson;
  bool FChanged = false;
};
