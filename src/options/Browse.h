#pragma once
// The browse: an option's rows laid out from a browse definition, shown as a tab of the main
// window, a separate window, a modal window or a look-up. The browse action opens it; the panel
// owns the browse layout and its title bar and loads and saves the user's "browse" settings;
// the window sizes itself and answers Enter and Escape.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "forms/BrowseAbs.h"
#include "forms/LayoutForm.h"
#include "forms/TitlePanels.h"
#include "options/Actions.h"
#include "options/OptionManager.h"
#include "ui/Panels.h"

class TTableTitlePanel;
class TPanelDst;
class TSysBrowseDst;
class TTableData;
class TBasicBrowseForm;
class TBrowsePanelDst;
class TColumnFilterEditAbs;

// Where the user's browse settings are kept; the start-up installs the user configuration's.
// Nothing known: nothing is kept.
class IBrowseSettingsStore {
public:
  virtual ~IBrowseSettingsStore() = default;
  // The stored "value" text of the browse's (or, with browse id 0, the option's) settings row.
  virtual QString GetSettings(qint64 browseId, qint64 optionId);
  // The member text "browse":{…} as the row's value.
  virtual void SetSettings(const QString& membersText, qint64 browseId, qint64 optionId);
};

class TUserConfig;

// The user configuration's settings rows ("browse" type, by browse or by option).
class TUserConfigBrowseSettings : public IBrowseSettingsStore {
public:
  explicit TUserConfigBrowseSettings(TUserConfig* config) : FConfig(config) {}
  QString GetSettings(qint64 browseId, qint64 optionId) override;
  void SetSettings(const QString& membersText, qint64 browseId, qint64 optionId) override;

private:
  TUserConfig* FConfig;
};

// The open browses of the main window. Nothing known: no tabs, every window on its own.
class IBrowseHost {
public:
  virtual ~IBrowseHost() = default;
  // The open tab (kind 1) or separate window (kind 0) of the action; nullptr for none.
  virtual QWidget* FindBrowse(int kind, qint64 actionId);
  virtual void ActivateBrowse(QWidget* browse, bool refresh);
  // Takes the panel as a tab; false when there are no tabs (the panel stays the caller's).
  virtual bool AddBrowsePanel(TBrowsePanelDst* panel, bool activate);
  virtual void AddBrowseForm(TBasicBrowseForm* form, bool activate);
};

class TLayoutBrowse : public TLayoutForm {
public:
  TLayoutBrowse();
  ~TLayoutBrowse() override;

  void Resize(int width, int height) override;
  void AddDefaultComponent(TComponentLayoutList* area) override;
  // An area on the host panel with the component rows; relations are wired afterwards.
  void LoadComponents(TJsonValue* componentRows, TJsonValue* columnRows);
  void SetBrowseDefinition(TSysBrowseDst* browse);
  TSysBrowseDst* GetBrowseDefinition() const { return FBrowse; }
  qint64 GetBrowseId() const;
  // The layout's option managers, in the order they were made.
  QList<TOptionManagerAbs*> Managers() const;
  TOptionManagerAbs* GetMainManager() const;

  bool RememberMainComponent = false;
  // When remembered: the name of the component that shows the action's option (a lookup
  // chooses from it, whatever component leads the window).
  QString MainComponentName;
  quint8 LookupMode = 0;
  TJsonValue* Settings = nullptr;
  int MinWidth = 0, MinHeight = 0;
  bool Centered = false;
  // Rows marked "inactive" stay out of the grids of the layout's managers.
  bool HideInactiveRows = false;
  QString ConditionText;
  TSysActionDst* Action = nullptr;
  TPOptionManagerInitData* InitData = nullptr;
  // A manager made by the layout's maker that stands in the default component's place; the
  // layout's managers own it once placed, and none is made for the action's option.
  std::unique_ptr<TOptionManager> PlacedManager;

private:
  std::unique_ptr<TTableData> FComponentRows, FColumnRows;
  std::unique_ptr<TComponentLayoutList> FArea;
  TSysBrowseDst* FBrowse = nullptr;
};

class TBrowsePanelDst : public TBrowsePanelAbs {
public:
  TBrowsePanelDst(TPComponent* owner, bool withTitleBar);
  ~TBrowsePanelDst() override;

  TLayoutForm* GetLayout() override { return FLayout.get(); }
  TLayoutBrowse* Layout() const { return FLayout.get(); }
  void CreateLayout() override;
  void BuildLayout() override;
  void ShowPanel() override;
  void HidePanel() override;
  void SetParentForm(QWidget* form) override;
  void RegisterListeners() override;
  void UnregisterListeners() override;
  void RefreshManagers() override;

  // Handed to the layout the panel makes (see TLayoutBrowse::PlacedManager).
  std::unique_ptr<TOptionManager> PlacedManager;

  void SetTitle(const QString& text);
  void SetDescription(const QString& text);
  QString GetTitle() const;
  QString GetDescription() const;
  TTableTitlePanel* TitleBar() const { return FTitleBar; }
  int TitleBarHeight() const;

  // --- settings ---------------------------------------------------------------------------------
  void LoadSettings();
  TJsonValue* GetSettings() const { return FSettings.get(); }
  void SaveSet() { SaveSetFromBrowse(); }
  void SaveSetFromBrowse();
  // The member text "browse":{…} the panel's grids make; empty when nothing is to be written.
  QString BuildSettingsText();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void MakeLayout();

  bool FHasTitleBar = false;
  std::unique_ptr<TJsonValue> FSettings;
  std::unique_ptr<TLayoutBrowse> FLayout;
  QPointer<TTableTitlePanel> FTitleBar;
  QPointer<TPanelDst> FInner;
  std::unique_ptr<TDescriptionChangeListener> FListener;
};

// A column filter editor of a model with the key it is stored under.
struct TColumnFilterEntry {
  QString Key;
  TColumnFilterEditAbs* Edit = nullptr;
};

// What one grid's entry of the browse settings is written from.
struct TGridSettingsState {
  qint64 OptionId = 0, ViewId = 0;
  QString Name;
  bool ColumnsMoved = false;
  // Empty when the grid data is not sorted.
  QString SortColumn;
  bool Ascending = true;
  QStringList Columns;
  bool InfoBarDismissed = false;
  bool SearchColumnMode = false;
  // The manager's saved entry, whose column widths and removed and added columns are kept.
  TJsonValue* Saved = nullptr;
  // The manager's filter resolver; nil for none.
  TFilterResolverAbs* Resolver = nullptr;
  // The model's column filter editors in the order they were made.
  QList<TColumnFilterEntry> ColumnFilters;
  // The manager keeps the saved column settings: they are copied from KeptFrom (nil for none).
  bool KeepColumns = false;
  TJsonValue* KeptFrom = nullptr;
  // What a broken grid lacks; such a grid gets no entry.
  QString Error;
};
// The entry's text; empty when the grid keeps its defaults (nothing moved, sorted, filtered by
// the resolver or the column filters, or dismissed).
QString GridSettingsEntryText(const TGridSettingsState& state);
// The array of the column filters that are active or hold a value; empty for none.
QString ColumnFiltersText(const QList<TColumnFilterEntry>& filters);
// The saved entry a manager that keeps its columns copies them from: its own when the panel read
// one, else the first of the panel's "grids"; nil for none.
TJsonValue* KeptColumnsSource(TJsonValue* ownEntry, TJsonValue* panelSettings);
// The grid's state as its manager holds it; the information bar's state is taken into the
// manager first. A grid without grid data or without columns gets its Error.
TGridSettingsState ReadGridSettingsState(TOptionManager* manager, TJsonValue* panelSettings);
// The member text "browse":{…} of the grids in layout order; empty when no grid gets an entry
// or neither id is given. A broken grid's error is shown and ends the entries, keeping those
// before it.
QString BrowseSettingsText(qint64 browseId, qint64 optionId,
                           const QList<TGridSettingsState>& grids);

// One grid's entry of the browse settings, as text; empty when the grid keeps its defaults.
// Failures name what was missing in message (the entry is then not written).
QString BuildGridSettingsEntry(TOptionManager* manager, QString& message);

// Where a drop-down list of the given size opens for the field at anchor (both in screen
// co-ordinates): under the field when it fits there, else on the side with more room, its height
// cut to that side's room; moved left as far as it must to end inside the screen.
QRect DropDownGeometry(const QRect& anchor, QSize list, const QRect& screen);
// Where a modal choose window of the given size opens for the field at anchor: under the field,
// or above it when there is less room below and the window fits above. A window that would run
// off the screen that way is placed as a drop-down list is.
QRect ChooseWindowGeometry(const QRect& anchor, QSize window, const QRect& screen);

class TBasicBrowseForm : public TFormBrowseAbs {
public:
  TBasicBrowseForm(TPComponent* owner, TBrowsePanelDst* panel);
  TBasicBrowseForm(TPComponent* owner, QObject* target, quint8 mode, TBrowsePanelDst* panel);
  ~TBasicBrowseForm() override;

  void Prepare() override;
  void SizeForm();
  // Modal for every mode but the drop-downs (1 and 2), which show without waiting (result 0).
  TModalResult ShowBrowse();
  // A drop-down's height from its rows; under an anchor it is placed beside it as well.
  void AdjustHeight();
  void ChooseActRow();
  // A row beside those the window chooses from (a good's group) is not taken.
  static void RefuseChoice();
  // Whether the focus is in a component other than the one the window chooses from.
  bool FocusBesideLookupRows() const;
  TTableRowDstAbs* ChooseRow() override;
  // Without a search text that matches rows the search is cleared first.
  TTableRowDstAbs* ChooseRowOrSingle() override;
  // Enter in the field over the letters that matched no row: every row shows then, none of
  // them picked, so the list shows the letters matching none again and nothing is taken.
  bool ShowUnmatchedSearch(const QString& fieldText);
  // The user moved among the rows shown: they are his to choose from.
  void ForgetUnmatchedSearch() { FUnmatchedSearch.clear(); }
  TBrowsePanelDst* BrowsePanel() const;
  TOptionManager* Manager() const;
  bool DispatchKey(Word& key, TShiftState shift) override;
  QString ModalKind() const override { return QStringLiteral("TBasicBrowseForm"); }

  // Told the current row once the user confirmed it (the lookup field takes it from here).
  std::function<void(TTableRowDstAbs*)> OnRowChosen;

  int ListWidth = 0;
  int MinWidth = 0, MinHeight = 0;
  bool Shown = false;
  // The field's rectangle on the screen; left −1 for none.
  QRect Anchor{-1, -1, -1, -1};

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QSize FRememberedSize;
  // The search text cleared for matching no row, until the next search, an arrow key or a row
  // pressed.
  QString FUnmatchedSearch;
  // A drop-down's rows take a press although the list never holds the focus.
  std::unique_ptr<QObject> FRowPress;
};

class TBrowseAction : public TBrowseActionAbs {
public:
  using TBrowseActionAbs::TBrowseActionAbs;
  bool Execute() override;
  // 1 tab, 2 separate window, 3 modal.
  int GetOpenMode();
  void OpenAsTab();
  void OpenInWindow();
  void OpenModal();
  // A look-up (or plain modal) window; nil without the right. A field's choose window is a
  // look-up in mode 0 too: Enter and a double click choose its row.
  std::unique_ptr<TBasicBrowseForm> CreateLookupForm(quint8 mode, QObject* target,
                                                     bool forLookup = false);
  // The separate window made last (it frees itself when closed).
  QPointer<TBasicBrowseForm> OpenedWindow;

  qint32 ContextValue = 0;

private:
  std::unique_ptr<TPOptionManagerInitData> MakeInitData();
};
