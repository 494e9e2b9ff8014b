#pragma once
// The print options window: printer, orientation, language, copies, the copy marking and which
// rows, then print, save as PDF, send, preview, the printer's settings or the configuration of
// the report's components. The report maker does the outputs; the choices are kept per report.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <memory>

class TReportMaker;

class TPrintReportForm : public QDialog {
public:
  static constexpr int kMaxLanguages = 101;

  // The window over the maker (not owned); the caller then sets the inputs and builds it.
  static std::unique_ptr<TPrintReportForm> CreateForMaker(QWidget* owner, TReportMaker* maker);
  explicit TPrintReportForm(QWidget* owner, TReportMaker* maker);
  ~TPrintReportForm() override;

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

  QComboBox* Printers() const { return FPrinters; }
  QComboBox* Orientation() const { return FOrientation; }
  QComboBox* Language() const { return FLanguage; }
  QSpinBox* CopyCount() const { return FCopies; }
  QComboBox* OriginalKind() const { return FOriginalKind; }
  QCheckBox* CheckedRows() const { return FCheckedRows; }
  QCheckBox* OtherRows() const { return FOtherRows; }
  QPushButton* Button(int index) const { return FButtons.value(index); }

private:
  // The two row boxes stay exclusive.
  void RowChoiceChanged(QCheckBox* changed);
  // Runs an output with the print language as the language of the expanded texts.
  template <class TOutput>
  void RunOutput(TOutput output);

  TReportMaker* FMaker;
  QPointer<QComboBox> FPrinters, FOrientation, FLanguage, FOriginalKind;
  QPointer<QSpinBox> FCopies;
  QPointer<QCheckBox> FCheckedRows, FOtherRows;
  QList<QPushButton*> FButtons;
  bool FBusy = false;
  bool FPrinting = false;
};
