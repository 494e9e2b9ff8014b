#pragma once
// The edit window: a gradient title bar, the edit layout in the client panel and a button bar.
// The standard window adds "Zapisz" (validates, warns or refuses) and "Anuluj" (closes without
// asking); Escape and the close box ask before unsaved changes are lost. The window keeps the
// size the user gave it per form in the "formedit" settings.

#include <QtCore/QPointer>
#include <memory>
#include <vector>

#include "forms/ActionButtons.h"
#include "forms/FormDst.h"
#include "foundation/libGlobalType.h"
#include "platformwidgets/PAlign.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Panels.h"

class TComponentLayoutData;
class TDataDefinitionList;
class TDataEditManager;
class TJsonValue;
class TSysFormEditDst;
class TGradientPanel;
class TLayoutEdit;
class TPLabel;
class TPPanel;
class TFormEditThemeOverride;

// One control of a button bar: its group (1 left, 2 and 4 centre, 3 right), vertical alignment
// (0 top, 1 centred, 2 bottom) and margins.
struct TControlDataProxy {
  QPointer<QWidget> Control;
  TMargins Margins;
  quint8 Group = 1;
  quint8 VerticalAlignment = 1;
};

class TControlsLayout {
public:
  void AddControl(const TControlDataProxy& proxy);
  void AddControlEx(QWidget* control, quint8 group, quint8 verticalAlignment, int left, int top,
                    int right, int bottom);
  void Clear();
  bool HasCentreGroup() const { return !FCentre.empty(); }
  void ArrangeControls(QWidget* panel);

  int DefaultSpacing = 0;
  bool CentreSpread = false;

private:
  static void PlaceVertically(const TControlDataProxy& proxy, int panelHeight);
  std::vector<TControlDataProxy> FLeft, FRight, FCentre;
};

// The edit window as option managers and the text variables see it.
class TBasicFormEditAbs : public TFormDst {
public:
  explicit TBasicFormEditAbs(TPComponent* owner = nullptr);
  ~TBasicFormEditAbs() override;
  virtual TModalResult ShowEditModal() = 0;
  virtual QWidget* GetClientPanel() = 0;
  virtual void SetContentSize(int width, int height) = 0;
  virtual bool IsCancelAllowed() const { return FCancelAllowed; }
  virtual void SetCancelAllowed(bool value) { FCancelAllowed = value; }
  // Set while an option manager of the window sends or fetches files: the window stays open.
  virtual bool HasRunningTransfers() const { return FRunningTransfers; }
  virtual void SetRunningTransfers(bool value) { FRunningTransfers = value; }
  virtual void ApplyThemeOverride(TFormEditThemeOverride* theme);
  bool IsReadOnly() const;

  TDataEditManager* EditBuffer = nullptr;
  TLayoutEdit* Layout = nullptr;

protected:
  bool FCancelAllowed = true;
  bool FRunningTransfers = false;
};

class TBasicFormEdit : public TBasicFormEditAbs {
public:
  explicit TBasicFormEdit(TPComponent* owner = nullptr);
  ~TBasicFormEdit() override;
  void AfterConstruction() override;

  virtual int GetFrameHeight() const;
  virtual void FillButtonBar(TControlsLayout&) {}
  virtual void AlignTitleLabels();
  bool CloseQuery() override;

  void SetTitle(const QString& text);
  QString GetTitle() const;
  void SetSubTitle(const QString& text);
  const QString& GetSubTitle() const { return FSubTitle; }
  TModalResult ShowEditModal() override;
  QWidget* GetClientPanel() override;
  void SetContentSize(int width, int height) override;
  // Client size of the whole window (title and button bars included in its height).
  void SetClientSize(int width, int height);
  void SaveSettings();
  void ApplyThemeOverride(TFormEditThemeOverride* theme) override;
  QString ModalKind() const override { return QStringLiteral("TBasicFormEdit"); }

  bool AskOnCancel = false;
  TPPanel* ButtonBar() const { return FButtonBar; }
  TGradientPanel* TitleBar() const { return FTitleBar; }
  TPLabel* TitleLabel() const { return FTitleLabel; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  TControlsLayout FButtons;

private:
  QPointer<TGradientPanel> FTitleBar;
  QPointer<TPLabel> FTitleLabel, FSubTitleLabel;
  QPointer<TPPanel> FClient, FButtonBar;
  QString FSubTitle;
  bool FActivated = false;
};

class TStandardFormEdit : public TBasicFormEdit {
public:
  explicit TStandardFormEdit(TPComponent* owner = nullptr);
  ~TStandardFormEdit() override;
  void FillButtonBar(TControlsLayout& layout) override;
  void Confirm();
  void Cancel();
  bool DispatchKey(Word& key, TShiftState shift) override;
  void SetCancelAllowed(bool value) override;
  TModalResult ShowEditModal() override;
  void ApplyThemeOverride(TFormEditThemeOverride* theme) override;
  QString ModalKind() const override { return QStringLiteral("TStandardFormEdit"); }

  // The window of an edit-form definition with a fresh buffer; nullptr for id 0 or no form.
  static std::unique_ptr<TStandardFormEdit> CreateForFormEdit(qint32 contextValue, qint64 formId);
  // The form's window shown modally; confirmed, its buffer with the definitions it shows goes to
  // the caller, else nullptr.
  static std::unique_ptr<TDataEditManager> ShowFormEditModal(
      TFormEditThemeOverride* theme, qint64 formId,
      std::unique_ptr<TDataDefinitionList>& definitions);
  // As ShowFormEditModal, the confirmed record as {"form_edit_data":{"edited_data":…},
  // "rest_option":[…]} ("rest_option" only with option components); else nullptr.
  static std::unique_ptr<TJsonValue> AskForFormData(TFormEditThemeOverride* theme,
                                                    qint32 contextValue, qint64 formId);
  // The two above for a window already made.
  static std::unique_ptr<TDataEditManager> TakeConfirmedBuffer(
      std::unique_ptr<TStandardFormEdit> window, TFormEditThemeOverride* theme,
      std::unique_ptr<TDataDefinitionList>& definitions);
  static std::unique_ptr<TJsonValue> TakeConfirmedData(std::unique_ptr<TStandardFormEdit> window,
                                                       TFormEditThemeOverride* theme);
  // Builds the window from the form's tab sheets; without any field nothing is built.
  void BuildFromFormDefinition(TJsonValue* form);
  // The form's own button captions, and its wizard steps through the layout's tabs; after the
  // layout is built.
  void ApplyEditFormButtons(TSysFormEditDst* form);

  bool NoConfirmButton = false;
  qint32 ContextValue = 0;
  TPConfirmButton* ConfirmButton() const { return FConfirm; }
  TPCancelButton* CancelButton() const { return FCancel; }
  std::unique_ptr<TDataDefinitionList> Definitions;
  std::unique_ptr<TDataEditManager> OwnedBuffer;
  std::unique_ptr<TLayoutEdit> OwnedLayout;

private:
  // The confirm button steps through the tabs and confirms on the last one.
  void MakeWizard(TSysFormEditDst* form);

  QPointer<TPConfirmButton> FConfirm;
  QPointer<TPCancelButton> FCancel;
};

// A standard window over field definitions its caller supplies (and, for a layout built in
// code, layout rows it adds).
class TDataStandardFormEdit : public TStandardFormEdit {
public:
  explicit TDataStandardFormEdit(TPComponent* owner = nullptr);
  ~TDataStandardFormEdit() override;
  // The definitions are filled: the buffer shows them as an existing record and the layout is
  // built in the client panel.
  virtual void BuildFromDefinitions();
  QString ModalKind() const override { return QStringLiteral("TDataStandardFormEdit"); }

  // A row of a component layout table built in code; the table owns it.
  static TComponentLayoutData* AddLayoutRow(TJsonValue* table, qint64 fieldId,
                                            TWindowComponentKind kind, qint32 x, qint32 y,
                                            qint32 width);
};
