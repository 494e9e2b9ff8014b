#pragma once
// The layout of one record being edited: the edit buffer's fields placed by the edit form's tab
// sheets, and the fields no layout row places put on "Pozostałe" tabs (one column of small
// fields a tab, a large field on a tab of its own; "SRV" tabs for administrators when the form
// shows only its placed fields). It restores the window size the user saved for the form,
// rebuilds itself when the buffer asks, and finds the first empty or first invalid field.

#include <QtCore/QList>
#include <QtCore/QString>

#include "forms/LayoutForm.h"

class TBasicFormEdit;
class TSysFormEditDst;
class TUserConfig;
class TTableDst;
class TTableRowDstAbs;
class TFieldDstAbs;
class TDataDstAbs;
class TDetailFieldsBinding;

// Where windows keep the user's settings of a form. Nothing known: nothing is kept.
class IFormSettingsStore {
public:
  virtual ~IFormSettingsStore() = default;
  // The stored "value" object's text for the key column and id; empty when none.
  virtual QString GetSettings(const QString& keyColumn, qint64 id);
  // Stores the member text ("formedit":{…}) as the row's "value".
  virtual void SetSettings(const QString& keyColumn, const QString& membersText, qint64 id);
};

// The form settings kept as the user's settings rows "by key".
class TUserConfigFormSettings : public IFormSettingsStore {
public:
  explicit TUserConfigFormSettings(TUserConfig* config) : FConfig(config) {}
  QString GetSettings(const QString& keyColumn, qint64 id) override;
  void SetSettings(const QString& keyColumn, const QString& membersText, qint64 id) override;

private:
  TUserConfig* FConfig;
};

class TLayoutEdit : public TLayoutForm {
public:
  // A layout of the manager's window, or (without one) of a window built in code.
  explicit TLayoutEdit(TPObject* manager = nullptr);
  ~TLayoutEdit() override;

  void SetDataEditManager(TDataEditManager* buffer);
  TDataEditManager* EditBuffer() override { return FBuffer; }
  void SetEditFormId(qint64 id);
  // For forms that do not come from the descriptor (tests, windows built in code).
  void SetEditForm(TSysFormEditDst* form);
  qint64 GetEditFormId() const;
  TSysFormEditDst* EditForm() const { return FEditForm; }
  void SetWindow(TBasicFormEdit* window) { FWindow = window; }
  TBasicFormEdit* Window() const { return FWindow; }

  void Build();
  void Relayout() override { Build(); }
  void Resize(int width, int height) override;
  void ResizeToWindow();
  void Rebuild() override;
  void PlaceUnplacedFields() override;
  bool IsRebuilt() override { return FRebuilt; }
  int GetTabInset() override;
  QString GetScriptParams() override;
  void FieldPlaced(TEditComponentAbs* component) override;
  int CommonCaptionWidth() const override { return FCommonCaptionWidth; }
  void RegisterListeners(IComponentEventSource* source) override;

  void LoadTabSheets(TJsonValue* sheets);
  void FocusFirstEmptyOnNew();
  void FocusFirstEmpty();
  // A new row's first empty field, else the first field of the first tab that takes the focus.
  void FocusFirstField();
  // Gives the first invalid field the focus (its tab to the front); false when none.
  bool SetOnInvalidDataComponent();
  void MeasureLabelWidths();
  void EnsureLabelWidth(int width) { FCommonCaptionWidth = std::max(FCommonCaptionWidth, width); }
  void ApplyLabelWidth();

  TPageControlLayout* PageControl() const { return FPageControl; }
  // The height of a column of unplaced fields: three quarters of the available content height,
  // kept between 0.3 and 0.75 of the screen's width.
  int OverflowColumnHeight() const;
  const QList<TDataDstAbs*>& UnplacedValues() const { return FUnplacedValues; }
  // The client size the user saved for the form, fitted to 0.9 of the screen; 0 when none.
  int SavedWidth = 0, SavedHeight = 0;
  // Where a window with frame bars of that height starts: the saved size, kept so that the
  // whole window stays within 0.9 of the screen. It never raises the least size the layout
  // needs: a size saved once would otherwise never shrink again.
  QSize SavedWindowClientSize(int frameHeight) const;
  // What the buffer's change queue answered at the last build: false when a required
  // definition field was left unchosen.
  bool ChangesAccepted = true;
  // The screen size the layout fits to; the primary screen's unless a test gives one.
  QSize ScreenSize;
  // The key column and id the "formedit" settings are kept under; empty key when none.
  void SettingsKey(QString& keyColumn, qint64& id) const;

private:
  void BuildLayout();
  void BuildOverflowTabs(TPageControlLayout* pages, const QString& prefix);
  void LoadUserSettings();
  void ApplyGridSettings(TJsonValue* savedComponents, const QString& keyColumn, qint64 id);
  void EnsurePageControl();
  QSize Screen() const;
  TTabData* AddOverflowTab(TPageControlLayout* pages, const QString& prefix, const QString& title);
  void CloseTab(TTabData*& tab);
  // One unplaced value's components: its own, or for a sub-table laid out field by field
  // (row-count kinds 4 and 5) one per sub-field, bound to the sub-table's first row.
  void PlaceUnplacedValue(TDataDstAbs* value, bool admin);
  void PlaceDetailFields(TTableDst* table, bool admin);

public:
  // The value of the field in a sub-table's row that the record's sub-field component edits,
  // made when the row has none.
  TDataDstAbs* DetailValue(TTableDst* table, TTableRowDstAbs* row, TFieldDstAbs* field);

private:
  bool FRebuilt = false;
  // Sub-tables laid out field by field, each with its components.
  std::vector<std::unique_ptr<TDetailFieldsBinding>> FDetailBindings;
  TPageControlLayout* FPageControl = nullptr;
  std::unique_ptr<IPlaceable> FPagePlaceable;
  std::unique_ptr<IPlaceable> FPreviousPagePlaceable;
  // Page controls and unplaced components of earlier builds, hidden, freed with the layout.
  std::vector<std::unique_ptr<IPlaceable>> FParkedPlaceables;
  QList<TEditComponentAbs*> FUnplacedComponents;
  // The components of unplaced fields own their placeables here.
  std::vector<std::unique_ptr<IPlaceable>> FUnplacedPlaceables;
  TDataEditManager* FBuffer = nullptr;
  QList<TDataDstAbs*> FUnplacedValues;
  qint64 FEditFormId = 0;
  TSysFormEditDst* FEditForm = nullptr;
  TBasicFormEdit* FWindow = nullptr;
  int FCommonCaptionWidth = 0;
  TPObject* FManager = nullptr;
};
