#pragma once
// Runs a built report to its outputs: the printer, the preview, PDF files and streams, and the
// senders above the engine. It decides the copy rounds ("Oryginał", "Kopia", the duplicate) and
// how often each prints, prints a report of one row once per marked row through child makers,
// names the PDF files and tells the server which rows were printed.

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "platform/PObject.h"
#include "print/ReportOutputs.h"

class IGridRow;
class IPrinter;
class QIODevice;
class TDataBaseModelDst;
class TPrintManager;
class TSysReportDst;

// The choices of the print options window the maker reads.
struct TReportPrintOptions {
  int CopyCount = 1;
  // "oryg_kind": 385 no marking, 386 original and copy, 387 duplicate, 388 original only, 389
  // copy only; 0 not chosen.
  qint64 OriginalKind = 0;
  bool CheckedRows = false;
  bool ActRow = false;
};

// One copy round: the print manager's copy kind (0 original, 1 copy, 2 duplicate, 3 none) and
// the suffix of its files.
struct TCopyRound {
  quint8 Kind = 3;
  QString Suffix;
};

// The message after a save naming the written files, each on a line of its own (HTML).
QString SavedPdfFilesText(const QStringList& files);

class TReportMaker : public TPObject {
public:
  static constexpr qint64 kNoMarking = 385, kOriginalAndCopy = 386, kDuplicate = 387,
                          kOriginalOnly = 388, kCopyOnly = 389;

  // The print manager is made here and bound to the option manager (which may be nullptr).
  explicit TReportMaker(TPObject* optionManager);
  ~TReportMaker() override;

  TPrintManager* PrintManager() const { return FPrintManager.get(); }
  TPObject* OptionManager() const { return FOptionManager; }
  TSysReportDst* Report() const;
  // The data model of the option manager; nullptr without one.
  TDataBaseModelDst* Model() const;
  // The installed printer contract when at least one printer exists.
  IPrinter* Printer() const;

  // Set by the options window (HasOptions tells it did).
  TReportPrintOptions Options;
  bool HasOptions = false;
  // 0 and 1 print once for the window, 2 one row.
  quint8 ReportType = 0;
  // The window had marked rows when the options window opened.
  bool SelectionMode = false;
  // 0 portrait, 1 landscape.
  int Orientation = 0;
  // A child maker's parent chose copy marking.
  bool InheritedCopyMarking = false;
  // The time the default file names carry; the current time when not set.
  QDateTime FixedNow;

  // The report's parameters through its parameter form; false when the user cancelled.
  bool AskParameters(TSysReportDst* report);
  // The grid row a report of one row prints (read again from the server first when it changed).
  TPrintManager* SetPrintRow(IGridRow* gridRow);
  IGridRow* GetPrintRow() const;
  // A maker printing one marked row; nullptr when its parameters were cancelled.
  std::unique_ptr<TReportMaker> CreateForRow(IGridRow* gridRow);

  bool IsCopyMarkingChosen() const;
  bool PrintsOriginal() const;
  bool PrintsCopy() const;
  bool PrintsDuplicate() const;
  int GetCopyCount() const;
  bool PrintsCheckedRows() const;
  // The rounds every output walks, in order; empty when the chosen marking asks for nothing.
  std::vector<TCopyRound> CopyRounds() const;
  // How often a round prints on the printer.
  int PrintCount(const TCopyRound& round) const;

  void Print();
  // The first round laid out for the preview window, which shows it.
  void Preview();
  // Saves the rounds (and marked rows) as PDF files, asking for the first file's name only.
  void SaveAsPdf();
  // The made PDFs go to the installed sender; false when none is installed or nothing was sent.
  bool SendByMail();
  // Every round's (and marked row's) PDF with its file name, for the senders.
  std::vector<TReportFile> MakePdfFiles();

  void SaveToPdfFile(const QString& fileName);
  void SaveToPdfStream(QIODevice* stream);
  QByteArray RenderPdf();

  bool ReadPrinterGeometry(bool showErrors);
  // The printer's geometry, or the screen's when there is no printer (the preview's).
  void RefreshPrinterGeometry() {
    if (!ReadPrinterGeometry(false)) SetScreenGeometry();
  }
  void SetScreenGeometry();
  void SetPdfGeometry();
  // The copy kind of the print manager; marking shows for kinds 0 to 2.
  void SetCopyKind(quint8 kind);

  QString GetFileName(const QString& suffix);
  void MarkRowsPrinted(const QString& printWay, bool selectionMode);

  // The files the last SaveAsPdf wrote, in order.
  QStringList SavedFiles;

private:
  struct TSaveState {
    QString folder;
    QString extension;
    bool answered = false;
    bool marked = false;
    bool cancelled = false;
    QSet<QString> written;
    // The marked rows saved one by one already reported printed.
    QSet<const void*> markedRows;
  };
  void PrintRowsOnce(IPrinter* printer);
  void PrintOnce(IPrinter* printer);
  void SaveRound(const TCopyRound& round, TSaveState& state);
  void SaveOneFile(const QString& suffix, TSaveState& state);
  // The marked rows when the choice prints them one by one; empty otherwise.
  QList<IGridRow*> RowsPrintedApart() const;

  std::unique_ptr<TPrintManager> FPrintManager;
  TPObject* FOptionManager = nullptr;
  std::unique_ptr<TPObject> FParameters;
};

// Puts the author into a PDF the writer made (an update appended at its end); the bytes as they
// were when they do not look like such a PDF.
QByteArray AddPdfAuthor(const QByteArray& pdf, const QString& author);
