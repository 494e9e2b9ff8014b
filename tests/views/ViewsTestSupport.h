#pragma once
// What the data grid tests share: invoices of a small option in grid data, a stand-in option
// manager and actions menu, and a grid panel on a shown window.

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "ui/UiServices.h"
#include "views/GridPanel.h"

// Records what the grid asks of its actions menu.
class TStandInActionsMenu : public IGridActionsMenu {
public:
  void SetOptionManager(IGridOptionManager* manager) override { Manager = manager; }
  void PopupAt(const QPoint&) override { ++Popups; }
  void SetItemState(const QString& name, int flags, TSysActionDst*) override {
    Calls << QStringLiteral("state %1 %2").arg(name).arg(flags);
  }
  void AddMenuEntry(const QString& name) override { Calls << QStringLiteral("entry ") + name; }
  void AddSeparatorToItem(const QString& name) override {
    Calls << QStringLiteral("separator ") + name;
  }
  void AddAction(TSysActionDst*) override { Calls << QStringLiteral("action"); }
  IGridOptionManager* Manager = nullptr;
  int Popups = 0;
  QStringList Calls;
};

class TStandInManager : public IGridOptionManager {
public:
  TStandInManager() : Settings(PMake<TJsonValue>()) {
    TJsonParser::Parse(QStringLiteral("{\"name\":\"grid\"}"), Settings.get());
  }
  int GetKind() override { return Kind; }
  qint64 GetOptionId() override { return OptionId; }
  QString GetOptionName() override { return QStringLiteral("faktury"); }
  QString GetOptionTitle() override { return QStringLiteral("Faktury"); }
  bool ForbidsSorting() override { return NoSort; }
  bool ForbidsColumnSettings() override { return NoSettings; }
  bool SumsAll() override { return false; }
  TJsonValue* FindGridSettings() override { return HasSettings ? Settings.get() : nullptr; }
  // A manager that keeps settings makes its grid's entry when a change is to be recorded.
  void EnsureGridSettings() override { HasSettings = HasSettings || KeepsSettings; }
  bool IsRelationList() override { return RelationList; }
  void OpenGroupBrowse() override { ++GroupBrowses; }
  void SaveBrowseSettings() override { ++Saves; }
  std::unique_ptr<IGridActionsMenu> CreateActionsMenu() override {
    auto menu = std::make_unique<TStandInActionsMenu>();
    Menu = menu.get();
    return menu;
  }
  int Kind = 0;
  qint64 OptionId = 0;
  bool NoSort = false;
  bool NoSettings = false;
  bool HasSettings = true;
  bool KeepsSettings = false;
  bool RelationList = false;
  int GroupBrowses = 0;
  int Saves = 0;
  std::unique_ptr<TJsonValue> Settings;
  TStandInActionsMenu* Menu = nullptr;
};

// Invoices of option 5000: number, customer, amount, document date and status.
class ViewsTest : public DataModelTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // A fixture's own domain for a field domain key, before the stand-ins; nullptr for none.
  virtual TDomainDstAbs* FieldDomainFor(const QString&) { return nullptr; }

  // Grid data of the rows with the ids, with columns of the named fields.
  std::unique_ptr<TGridData> MakeGridData(const QList<qint64>& ids,
                                          const QStringList& columns = DefaultColumns());
  static QStringList DefaultColumns() {
    return {QStringLiteral("numer"), QStringLiteral("kontrahent"), QStringLiteral("kwota")};
  }
  IGridColumn* Column(TGridData& gridData, const QString& name) {
    return gridData.GetColumnList()->FindByName(name);
  }
  // A panel on a shown window, with the link and the stand-in manager.
  void ShowPanel(TGridData* gridData, bool withSummary = true);
  QImage Picture() { return panel->MainGrid()->viewport()->grab().toImage(); }
  // The colour in the middle of the right half of a cell.
  TColor ColourAt(int col, int row);

  TTableDst* table = nullptr;
  TUiStateWidgets stateWidgets;
  ScriptedDialogs dialogs;
  TStandInManager manager;
  std::unique_ptr<TGridModelLink> link;
  std::unique_ptr<QWidget> window;
  TGridDst* panel = nullptr;
};

// A scripted answer that picks the menu item of that caption.
std::function<void(const TModalRequest&)> PickMenuItem(const QString& caption);
