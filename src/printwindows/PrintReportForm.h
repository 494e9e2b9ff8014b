#pragma once
// The print options window: printer, orientation, language, copies, the copy marking, which rows
// and the print template, then print, save as PDF, send, preview, the printer's settings or the
// configuration of the report's components. It is an edit window whose fields and layout rows
// are made here; the layout engine places ordinary field components. The report maker does the
// outputs; the choices are kept per report.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "datamodel/ValueListeners.h"
#include "forms/FormEdit.h"

class QPrintDialog;
class TChoiceData;
class TPActionSpeedButton;
class TDataDstAbs;
class TEditComponentAbs;
class TPrintReportForm;
class TReportMaker;
class TSelectEditDst;
class TSysFormEditDst;

// Keeps the two row-choice boxes exclusive: one listener on each of the two values.
class TDataValueChangeListenerPrintReport : public TDataValueChangeListenerAbs {
public:
  TDataValueChangeListenerPrintReport(TPrintReportForm* form, TDataDstAbs* value);
  ~TDataValueChangeListenerPrintReport() override;
  void ValueChanged() override;
  void ValueDestroyed() override { FValue = nullptr; }

private:
  TPrintReportForm* FForm;
  TDataDstAbs* FValue;
};

class TPrintReportForm : public TStandardFormEdit {
public:
  static constexpr int kMaxLanguages = 101;
  // The predefined lookup of the report's print templates.
  static constexpr qint64 kTemplateLookupActionId = 155;
  // The buttons in their order on the button bar.
  enum TButton { bPrint, bSavePdf, bSend, bPreview, bPrinterSettings, bConfigure };

  // The window over the maker (not owned); the caller then sets the inputs and builds it.
  static std::unique_ptr<TPrintReportForm> CreateForMaker(QWidget* owner, TReportMaker* maker);
  explicit TPrintReportForm(TReportMaker* maker);
  ~TPrintReportForm() override;
  void FillButtonBar(TControlsLayout& layout) override;
  QString ModalKind() const override { return QStringLiteral("TPrintReportForm"); }

  // 0 no marking field, 1 "oryginał/kopia", others the designation.
  quint8 MarkingMode = 0;
  bool RowsOffered = false;
  // 2: the alternative to the marked rows is the current row, else all rows.
  quint8 RowMode = 0;
  int DefaultCopyCount = 0;
  // The report's languages: the constant item ids and their titles.
  QList<qint64> LanguageIds;
  QStringList LanguageTitles;

  void BuildOptionsForm();
  void LoadPrintSettings(qint64 reportId);
  void SavePrintSettings(qint64 reportId);
  // The choices to the printer and the maker, before every output.
  void ApplyOptions();
  // The saved choices as the user configuration keeps them ({"print":{…}}).
  QString SettingsJson() const;
  void ApplySettingsJson(const QString& json);

  void PrintClick();
  void SavePdfClick();
  void SendClick();
  void PreviewClick();
  void PrinterSettingsClick();
  void ConfigureClick();

  // The field of the edit buffer by name ("printers", "orientation", "copy_count", …); nullptr
  // when the window has no such field.
  TDataDstAbs* Value(const QString& name) const;
  TEditComponentAbs* Component(const QString& name) const;
  // The chosen item of a choice field; -1 when none.
  int ChoiceIndex(const QString& name) const;
  void SetChoiceIndex(const QString& name, int index);
  // The lookup of the print templates, once built; nullptr when the report keeps none.
  TSelectEditDst* SettingsLookup() const { return FSettingsLookup; }
  TPActionSpeedButton* Button(TButton button) const;
  // The row-choice listener's step: exactly one of the two row boxes stays ticked.
  void RowChoiceChanged(TDataDstAbs* changed);

private:
  void MakeDefinitions();
  void FillChoices();
  void MakeLayoutRows();
  void FindSettingsLookup();
  // The chosen template rebuilds the report with its configuration.
  void ApplyTemplate(TSelectEditDst* lookup);
  QString OtherRowsName() const;
  // Runs an output with the print language as the language of the expanded texts.
  template <class TOutput>
  void RunOutput(TOutput output);

  TReportMaker* FMaker;
  std::unique_ptr<TSysFormEditDst> FForm;
  std::vector<std::unique_ptr<TDataValueChangeListenerPrintReport>> FRowListeners;
  TSelectEditDst* FSettingsLookup = nullptr;
  std::unique_ptr<QPrintDialog> FPrintDialog;
  QList<QPointer<TPActionSpeedButton>> FButtons;
  // The language of the expanded texts while no output runs.
  qint64 FSavedLanguage = 0;
  bool FCheckedRowsState = false;
  bool FBusy = false;
  bool FPrinting = false;
};
