/*
 * Carries a built report to the printer, the preview window, PDF files or mail. Each output first
 * settles the paper geometry; printing, saving and mailing then walk CopyRounds, setting the copy
 * kind of the print manager per round, while the preview takes the first round alone. For marked
 * rows printed one by one, CreateForRow makes a child maker with its own print manager, parameters
 * and built report. PrintOnce and RenderPdf share one pattern: bind canvases, lay out the pages,
 * draw them in order. MarkRowsPrinted then tells the server about printed or saved rows, and
 * AddPdfAuthor finishes the bytes of each PDF.
 */
#include "print/ReportMaker.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPdfWriter>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "platform/PException.h"
#include "print/PdfCanvas.h"
#include "print/PreviewCanvas.h"
#include "print/PrintManager.h"
#include "print/PrintTableSource.h"
#include "print/Printer.h"
#include "print/ReportManager.h"
#include "serverlink/Answers.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Has to stay within Latin-1: it is read with fromLatin1, and AddPdfAuthor writes it back with
// toLatin1.
constexpr char kAuthor[] = "Velmora";

// "faktura" with "kopia" gives "faktura_kopia"; the unmarked round has an empty suffix and keeps
// the bare name.
QString Suffixed(const QString& name, const QString& suffix) {
  return suffix.isEmpty() ? name : name + u'_' + suffix;
}

// "name.pdf" for a name that has no ".pdf" yet.
QString WithPdfExtension(const QString& fileName) {
  // The case is ignored, so "a.PDF" stays as it is, while "a.b" becomes "a.b.pdf".
  if (QFileInfo(fileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
    return fileName;
  return fileName + QStringLiteral(".pdf");
}

// The row read again as it is printed. The read takes the row's lock, as before an edit; a
// print writes nothing, so the lock goes back at once: kept, it would bar every other user
// from the row until this one signs out. A row being edited here keeps the edit's lock.
void RereadPrintedRow(TDataBaseModelDst* model, TTableRowDstAbs* row, bool showMessage) {
  // Without a model the id is 0, and the function ends before anything is read.
  const qint64 optionId = model ? model->GetOptionId() : 0;
  if (optionId <= 0 || !row) return;
  // A read that reports failure ends here, so no unlock is sent for it.
  if (!TDataBaseDst::RefreshRowBeforeShow(row, showMessage, nullptr, optionId)) return;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr;
  // Rows the read does not lock: unsaved, nested in a value, or of a live option.
  constexpr qint64 kLiveOptionType = 45;
  if (model->IsEditInProgress() || row->GetRowId() == 0 || dynamic_cast<TTableDomainRowDst*>(row) ||
      !option || option->GetOptionType() == kLiveOptionType)
    return;
  TAnswer answer;
  SelectLink(false)->SendOrderAndWait(TUnlockOrder::CreateFor(row->GetKeyJson(), optionId), &answer,
                                      true);
}

// Gives an empty string when the descriptor, the parameter or its value is absent, and GetFileName
// then leaves the prefix out. A content value, where there is one, is preferred to the value that
// holds it.
QString CompanyTechName() {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysConfigData* parameter =
      descriptor ? descriptor->GetSysParamByName(QStringLiteral("company_tech_name")) : nullptr;
  TDataDstAbs* value = parameter ? parameter->GetValue() : nullptr;
  TDataDstAbs* content = value ? value->GetContentValue() : nullptr;
  if (content) value = content;
  return value ? value->GetString().trimmed() : QString();
}

// Copies field by field, so a field added to TPaperDim reaches the child makers only when it is
// added here too.
void CopyPaper(const TPaperDim& from, TPaperDim& to) {
  to.TopMargin = from.TopMargin;
  to.LeftMargin = from.LeftMargin;
  to.BottomMargin = from.BottomMargin;
  to.RightMargin = from.RightMargin;
  to.TopOffset = from.TopOffset;
  to.LeftOffset = from.LeftOffset;
  to.BottomOffset = from.BottomOffset;
  to.RightOffset = from.RightOffset;
  to.PaperWidth = from.PaperWidth;
  to.PaperHeight = from.PaperHeight;
  to.HorizontalResolution = from.HorizontalResolution;
  to.VerticalResolution = from.VerticalResolution;
  to.PrintableWidth = from.PrintableWidth;
  to.PrintableHeight = from.PrintableHeight;
}

}  // namespace

// The option manager is kept as a plain pointer and not deleted here; it has to outlive the maker,
// because Model and GetFileName go back to it.
TReportMaker::TReportMaker(TPObject* optionManager)
    : FPrintManager(std::make_unique<TPrintManager>()), FOptionManager(optionManager) {
  FPrintManager->SetOptionManager(optionManager);
}

// Members are destroyed in reverse order of declaration, so without the explicit reset FParameters
// would go first and leave the print manager's EditBuffer dangling.
TReportMaker::~TReportMaker() {
  // The objects read the parameters until they go.
  FPrintManager.reset();
}

TSysReportDst* TReportMaker::Report() const { return FPrintManager->Report(); }

TDataBaseModelDst* TReportMaker::Model() const {
  return FOptionManager ? Service<IPrintTableSource>().ManagerModel(FOptionManager) : nullptr;
}

// An installed service that lists no printers counts as no printer, so callers need just the one
// check for nullptr.
IPrinter* TReportMaker::Printer() const {
  IPrinter* printer = InstalledService<IPrinter>();
  return printer && !printer->Printers().isEmpty() ? printer : nullptr;
}

// EditBuffer is pointed at FParameters again whether or not the user confirmed, so that it cannot
// keep the address of an object FParameters no longer holds.
bool TReportMaker::AskParameters(TSysReportDst* report) {
  const bool confirmed = Service<IReportWindows>().AskParameters(report, FParameters);
  FPrintManager->EditBuffer = FParameters.get();
  return confirmed;
}

// The new row is compared with the old one before GridRow is replaced. Setting the same row again,
// as PrintRowsOnce does for every further copy, therefore causes no second read. A nullptr just
// clears the row.
TPrintManager* TReportMaker::SetPrintRow(IGridRow* gridRow) {
  if (gridRow && gridRow != GetPrintRow() && gridRow->GetRow())
    RereadPrintedRow(Model(), gridRow->GetRow(), true);
  FPrintManager->GridRow = gridRow;
  return FPrintManager.get();
}

IGridRow* TReportMaker::GetPrintRow() const { return FPrintManager->GridRow; }

// Builds a complete second report for one row. The child takes over the options, language, copy
// kind, print date and paper before BuildReport gets its print manager, so whatever the build
// reads there is already in place. Without a model or a report the child comes back unbuilt;
// nullptr means only that the parameters were cancelled, and callers skip that row.
std::unique_ptr<TReportMaker> TReportMaker::CreateForRow(IGridRow* gridRow) {
  auto child = std::make_unique<TReportMaker>(FOptionManager);
  child->ReportType = ReportType;
  TDataBaseModelDst* model = Model();
  if (ReportType == 2) {
    // This moves the active row of the shared model, and it is not moved back: after a loop over
    // marked rows the last one stays active.
    if (model) model->SetActGridRow(gridRow);
    child->SetPrintRow(gridRow);
  }
  TSysReportDst* report = Report();
  if (IPrinter* printer = Printer(); printer && report) {
    try {
      printer->SetLandscape(report->IsLandscape());
    } catch (...) {
      // Only a default.
    }
  }
  // The child needs the options and the selection mode as well: its SaveOneFile decides from them
  // that the row is saved apart and has to be reported by itself.
  child->Options = Options;
  child->HasOptions = HasOptions;
  child->SelectionMode = SelectionMode;
  child->Orientation = Orientation;
  child->FixedNow = FixedNow;
  child->InheritedCopyMarking = IsCopyMarkingChosen();
  child->PrintManager()->SetLanguageId(FPrintManager->GetLanguageId());
  child->PrintManager()->CopyKind = FPrintManager->CopyKind;
  child->PrintManager()->CopyMarking = FPrintManager->CopyMarking;
  child->PrintManager()->PrintDate = FPrintManager->PrintDate;
  CopyPaper(FPrintManager->Paper(), child->PrintManager()->Paper());
  if (model && report) {
    // Has to come before BuildReport, since it also hands the entered parameters to the child's
    // print manager as EditBuffer.
    if (!child->AskParameters(report)) return nullptr;
    TReportManager::BuildReport(report, child->PrintManager(), 0, QString());
  }
  return child;
}

// Both 0 (not chosen) and kNoMarking fall through to what the parent maker chose; any other kind
// counts as a choice.
bool TReportMaker::IsCopyMarkingChosen() const {
  if (HasOptions && Options.OriginalKind != 0 && Options.OriginalKind != kNoMarking) return true;
  return InheritedCopyMarking;
}

bool TReportMaker::PrintsOriginal() const {
  return Options.OriginalKind == kOriginalAndCopy || Options.OriginalKind == kOriginalOnly;
}

bool TReportMaker::PrintsCopy() const {
  return Options.OriginalKind == kOriginalAndCopy || Options.OriginalKind == kCopyOnly;
}

bool TReportMaker::PrintsDuplicate() const { return Options.OriginalKind == kDuplicate; }

int TReportMaker::GetCopyCount() const { return Options.CopyCount; }

bool TReportMaker::PrintsCheckedRows() const { return Options.CheckedRows; }

// The report's marking mode and the user's choice decide together. With mode 0 or no choice there
// is one unmarked round of kind 3. Mode 1 with kOriginalAndCopy gives "oryginal", then "kopia".
// The duplicate needs mode 2, so mode 1 with kDuplicate gives an empty list, and the outputs that
// loop over the rounds produce nothing.
std::vector<TCopyRound> TReportMaker::CopyRounds() const {
  TSysReportDst* report = Report();
  const quint8 mode = report ? report->GetOriginalCopyMarking() : 0;
  if (mode == 0 || !IsCopyMarkingChosen()) return {TCopyRound{3, QString()}};
  std::vector<TCopyRound> rounds;
  if (PrintsOriginal()) rounds.push_back({0, QStringLiteral("oryginal")});
  if (PrintsCopy()) rounds.push_back({1, QStringLiteral("kopia")});
  if (mode == 2 && PrintsDuplicate()) rounds.push_back({2, QStringLiteral("duplikat")});
  return rounds;
}

// The copy count applies to the "kopia" round and the unmarked round; an original or a duplicate
// prints once. With CopyCount 3 and kOriginalAndCopy that makes 1 + 3 = 4 runs. A negative count
// is taken as 0.
int TReportMaker::PrintCount(const TCopyRound& round) const {
  return round.Kind == 1 || round.Kind == 3 ? std::max(GetCopyCount(), 0) : 1;
}

void TReportMaker::SetCopyKind(quint8 kind) {
  FPrintManager->CopyKind = kind;
  FPrintManager->CopyMarking = kind != 3;
}

// The caller gets a list of its own, so moving the model's active row in CreateForRow does not
// disturb the loop over it. The row pointers in it are still borrowed.
QList<IGridRow*> TReportMaker::RowsPrintedApart() const {
  QList<IGridRow*> rows;
  TDataBaseModelDst* model = Model();
  if (ReportType != 2 || !SelectionMode || !PrintsCheckedRows() || !model) return rows;
  if (TGridRowList* selected = model->Selection().GetSelectedRows()) rows = selected->Rows();
  return rows;
}

// --- the printer ---------------------------------------------------------------------------

void TReportMaker::Print() {
  IPrinter* printer = Printer();
  if (!printer) {
    ShowInfo(QStringLiteral("Brak zainstalowanej drukarki w systemie."));
    return;
  }
  {
    TWaitScope wait;
    // Read before the rounds, because CreateForRow copies this paper to each child.
    ReadPrinterGeometry(true);
    for (const TCopyRound& round : CopyRounds()) {
      SetCopyKind(round.Kind);
      // All copies of one round come out before the next round starts; sets are not interleaved.
      for (int copy = 0; copy < PrintCount(round); ++copy) PrintRowsOnce(printer);
    }
  }
  if (IsDatabase1011515()) MarkRowsPrinted(QStringLiteral("printer"), SelectionMode);
}

// Decides what one pass prints: the window once for types 0 and 1, each marked row as its own
// document, or the active row. In selection mode with neither CheckedRows nor ActRow chosen it
// prints nothing.
void TReportMaker::PrintRowsOnce(IPrinter* printer) {
  if (ReportType != 2) {
    PrintOnce(printer);
    return;
  }
  if (SelectionMode && PrintsCheckedRows()) {
    for (IGridRow* row : RowsPrintedApart()) {
      std::unique_ptr<TReportMaker> child = CreateForRow(row);
      // Cancelling the parameters of one row skips that row only; the loop goes on with the next.
      if (!child) continue;
      child->PrintOnce(printer);
      if (IsDatabase1011515()) {
        // MarkRowsPrinted looks at this maker's print row, not the child's, so the row has to be
        // set here first.
        SetPrintRow(row);
        MarkRowsPrinted(QStringLiteral("printer"), true);
      }
    }
    return;
  }
  if (SelectionMode && !Options.ActRow) return;
  if (TDataBaseModelDst* model = Model()) SetPrintRow(model->GetActGridRow());
  PrintOnce(printer);
}

// Runs one printer document from start to end. Layout measures on a virtual canvas while drawing
// goes to the printer's canvas. The canvas scope lies inside the try block, so the print manager
// lets go of the printer's canvas before EndDocument ends its life, on success and on an exception
// alike.
void TReportMaker::PrintOnce(IPrinter* printer) {
  TVirtualCanvas measuring;
  TPCanvas* target = printer->BeginDocument(QStringLiteral("Nazwa wydruku"));
  try {
    TPrintCanvasScope canvases(FPrintManager.get(), target, &measuring);
    FPrintManager->LayoutPages();
    // PageCount is known only after LayoutPages. Pages count from 1, and BeginDocument already
    // supplied the first sheet, so NewPage is called from page 2 on.
    for (int n = 1; n <= FPrintManager->PageCount(); ++n) {
      if (n > 1) printer->NewPage();
      FPrintManager->DrawPage(n);
    }
  } catch (...) {
    // The document is closed before the exception travels on, so the printer is not left with an
    // open one.
    printer->EndDocument();
    throw;
  }
  printer->EndDocument();
}

// --- geometry ------------------------------------------------------------------------------

bool TReportMaker::ReadPrinterGeometry(bool showErrors) {
  IPrinter* printer = Printer();
  if (!printer) return false;
  try {
    printer->ReadGeometry(FPrintManager->Paper());
  } catch (const std::exception& error) {
    if (showErrors) ShowError(QString::fromUtf8(error.what()));
    return false;
  }
  return true;
}

// The sizes are those of an A4 sheet, 210 by 297 mm, so one unit is 1/10000 mm and a margin of
// 50000 is 5 mm. In portrait the printable width comes to 2100000 - 50000 - 50000 = 2000000.
void TReportMaker::SetScreenGeometry() {
  TPaperDim& paper = FPrintManager->Paper();
  const bool landscape = Orientation == 1;
  paper.PaperWidth = landscape ? 2970000 : 2100000;
  paper.PaperHeight = landscape ? 2100000 : 2970000;
  paper.HorizontalResolution = paper.VerticalResolution = 96.0;
  paper.LeftMargin = paper.RightMargin = paper.TopMargin = paper.BottomMargin = 50000;
  paper.LeftOffset = paper.RightOffset = paper.TopOffset = paper.BottomOffset = 50000;
  paper.PrintableWidth = paper.PaperWidth - paper.LeftMargin - paper.RightMargin;
  paper.PrintableHeight = paper.PaperHeight - paper.TopMargin - paper.BottomMargin;
}

// The whole page is printable and the offsets are 0, matching the zero page margins RenderPdf
// gives the writer. The paper's own margins keep their earlier values. The settings stay in the
// print manager afterwards, so Print and Preview set their geometry anew.
void TReportMaker::SetPdfGeometry() {
  TPaperDim& paper = FPrintManager->Paper();
  const bool landscape = Orientation == 1;
  paper.PrintableWidth = landscape ? 2970000 : 2100000;
  paper.PrintableHeight = landscape ? 2100000 : 2970000;
  paper.PaperWidth = paper.PrintableWidth;
  paper.PaperHeight = paper.PrintableHeight;
  paper.HorizontalResolution = paper.VerticalResolution = 72.0;
  paper.LeftOffset = paper.RightOffset = paper.TopOffset = paper.BottomOffset = 0;
}

// --- the preview ---------------------------------------------------------------------------

void TReportMaker::Preview() {
  TDataBaseModelDst* model = Model();
  if (ReportType == 2 && model) SetPrintRow(model->GetActGridRow());
  RefreshPrinterGeometry();
  // The preview shows the first round asked for.
  const std::vector<TCopyRound> rounds = CopyRounds();
  // With no rounds the preview falls back to the unmarked kind 3, so it still shows the report
  // where printing would produce nothing.
  SetCopyKind(rounds.empty() ? 3 : rounds.front().Kind);
  // The layout lives only until this method ends, so the window has to be done with it when
  // ShowPreview returns.
  TPreviewLayout layout(FPrintManager.get());
  Service<IReportWindows>().ShowPreview(this, layout.Canvas());
}

// --- PDF -----------------------------------------------------------------------------------

QByteArray TReportMaker::RenderPdf() {
  SetPdfGeometry();
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QString::fromLatin1(kAuthor));
    if (TSysReportDst* report = Report()) writer.setTitle(report->GetName());
    // The writer runs at the resolution of the virtual canvas, the one PrintOnce measures on.
    writer.setResolution(TVirtualCanvas::kResolution);
    writer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0)));
    TPdfCanvas canvas(&writer);
    {
      TPrintCanvasScope canvases(FPrintManager.get(), &canvas, &canvas);
      FPrintManager->LayoutPages();
      for (int n = 1; n <= FPrintManager->PageCount(); ++n) {
        if (n > 1) canvas.NewPage();
        FPrintManager->DrawPage(n);
      }
    }
    // Called after the canvas scope has ended, and inside the block that holds the writer and the
    // buffer, so both are gone and the bytes complete when AddPdfAuthor reads them.
    canvas.Finish();
  }
  return AddPdfAuthor(bytes, QString::fromLatin1(kAuthor));
}

// A short write counts as a failure just like a missing stream: both raise.
void TReportMaker::SaveToPdfStream(QIODevice* stream) {
  const QByteArray pdf = RenderPdf();
  if (!stream || stream->write(pdf) != pdf.size())
    throw PException(QStringLiteral("Nie można zapisać dokumentu PDF"));
}

void TReportMaker::SaveToPdfFile(const QString& fileName) {
  const QString target = WithPdfExtension(fileName);
  // Rendered before the file is opened, because opening for writing empties an existing file; a
  // report that fails to render leaves the old file untouched.
  const QByteArray pdf = RenderPdf();
  QFile file(target);
  // QFile buffers what it is given, so a full disk may show only at the flush, which is why its
  // result is checked too.
  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush())
    throw PException(QStringLiteral("Nie można zapisać pliku ") + target + QStringLiteral(": ") +
                     file.errorString());
}

// The name comes from the report's own file name, else from the caption of the printed row, else
// from the window's caption with the time. The company prefix goes on next, then text variables
// are expanded over the whole name, prefix included, and last the characters are sanitized and
// ".pdf" is added.
QString TReportMaker::GetFileName(const QString& suffix) {
  TSysReportDst* report = Report();
  QString name = report ? report->GetFileName().trimmed() : QString();
  if (!name.isEmpty()) {
    name = Suffixed(name, suffix);
  } else if (ReportType == 2) {
    // The active row is used only when no print row is set, so a child maker keeps the row it was
    // made for.
    if (!GetPrintRow())
      if (TDataBaseModelDst* model = Model()) SetPrintRow(model->GetActGridRow());
    IGridRow* printRow = GetPrintRow();
    if (TTableRowDstAbs* row = printRow ? printRow->GetRow() : nullptr) {
      QString caption;
      if (auto* tableRow = dynamic_cast<TTableRowDst*>(row)) {
        try {
          caption = tableRow->GetCaption();
        } catch (const std::exception&) {
          caption.clear();
        }
      }
      name = Suffixed(caption, suffix);
    }
  } else {
    // The parts of the time are not padded: month 3 gives "3", not "03".
    const QDateTime now = FixedNow.isValid() ? FixedNow : QDateTime::currentDateTime();
    name = Service<IReportWindows>().Caption(FOptionManager) + u'_' +
           QStringLiteral("%1-%2-%3_%4_%5_%6")
               .arg(now.date().year())
               .arg(now.date().month())
               .arg(now.date().day())
               .arg(now.time().hour())
               .arg(now.time().minute())
               .arg(now.time().second());
    // Every round's file carries its suffix: the rounds of one save never share a name.
    name = Suffixed(name, suffix);
  }
  const QString company = CompanyTechName();
  if (!company.isEmpty()) name = company + u'_' + name;
  name = TParserTextVariable::ExpandTextVariables(
      name, FPrintManager->TextContext(TDataTextType::dttString));
  // An extension the name already has is taken off first, so "Raport.PDF" ends as "Raport.pdf" and
  // not "Raport.PDF.pdf".
  if (QFileInfo(name.trimmed()).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
    name = name.trimmed().chopped(4);
  return SanitizeFileName(name) + QStringLiteral(".pdf");
}

QString SavedPdfFilesText(const QStringList& files) {
  QStringList paths;
  // Paths are escaped because the message is HTML: an ampersand or angle bracket in a folder name
  // would otherwise be read as markup.
  for (const QString& file : files) paths.append(QDir::toNativeSeparators(file).toHtmlEscaped());
  return (files.size() == 1 ? QStringLiteral("Zapisano plik PDF:<br>")
                            : QStringLiteral("Zapisano pliki PDF:<br>")) +
         paths.join(QStringLiteral("<br>"));
}

void TReportMaker::SaveAsPdf() {
  SavedFiles.clear();
  TWaitScope wait;
  ReadPrinterGeometry(false);
  // One state serves all rounds and all child makers, which is what limits the file dialog to one
  // and keeps names from repeating within a save.
  TSaveState state;
  for (const TCopyRound& round : CopyRounds()) {
    SetCopyKind(round.Kind);
    SaveRound(round, state);
    if (state.cancelled) break;
  }
  // The user is told where the files went: the dialog's folder is not always the one expected.
  if (!SavedFiles.isEmpty()) ShowInfo(SavedPdfFilesText(SavedFiles));
}

// Follows the same three cases as PrintRowsOnce, but writes files and passes the round's suffix
// on.
void TReportMaker::SaveRound(const TCopyRound& round, TSaveState& state) {
  if (ReportType == 2 && SelectionMode && PrintsCheckedRows()) {
    for (IGridRow* row : RowsPrintedApart()) {
      std::unique_ptr<TReportMaker> child = CreateForRow(row);
      if (!child) continue;
      child->SaveOneFile(round.Suffix, state);
      // A child collects its paths in its own list, so they are added here for the closing
      // message.
      SavedFiles += child->SavedFiles;
      if (state.cancelled) return;
    }
    return;
  }
  if (ReportType == 2 && SelectionMode && !Options.ActRow) return;
  if (ReportType == 2)
    if (TDataBaseModelDst* model = Model()) SetPrintRow(model->GetActGridRow());
  SaveOneFile(round.Suffix, state);
}

void TReportMaker::SaveOneFile(const QString& suffix, TSaveState& state) {
  const QString proposed = GetFileName(suffix);
  QString target;
  if (!state.answered) {
    target = Service<ILinkUserInterface>().ChooseSaveFileName(proposed);
    // Only the first file asks, so a cancelled save has written nothing yet; the flag then stops
    // the remaining rows and rounds.
    if (target.isEmpty()) {
      state.cancelled = true;
      return;
    }
    state.answered = true;
    const QFileInfo chosen(target);
    state.folder = chosen.absolutePath();
    state.extension = chosen.suffix();
    if (state.extension.isEmpty()) state.extension = QStringLiteral("pdf");
  } else {
    // Later files of the save go beside the first under their own names, asked about by no
    // window: none overwrites another file of the same save, nor one already there (the copy of
    // the invoice saved before into the same folder under the same report name).
    const QString base = QFileInfo(proposed).completeBaseName();
    target = QDir(state.folder).filePath(base + u'.' + state.extension);
    // The check uses the name with ".pdf" added, as SaveToPdfFile will write it. If "Faktura.pdf"
    // is already in the folder, the next file becomes "Faktura_2.pdf", then "Faktura_3.pdf".
    for (int n = 2; state.written.contains(WithPdfExtension(target)) ||
                    QFileInfo::exists(WithPdfExtension(target));
         ++n)
      target =
          QDir(state.folder).filePath(base + u'_' + QString::number(n) + u'.' + state.extension);
  }
  SaveToPdfFile(target);
  // Noted only after the write succeeded, since SaveToPdfFile raises on failure.
  state.written.insert(WithPdfExtension(target));
  SavedFiles.append(WithPdfExtension(target));
  // Each marked row saved apart is reported once, not only the first of them.
  const bool apart = ReportType == 2 && SelectionMode && PrintsCheckedRows() && GetPrintRow();
  // The row's address serves only as a key in markedRows. A row saved as "oryginal" and "kopia" is
  // reported with the first file, and the second finds it there.
  const void* row = apart ? static_cast<const void*>(GetPrintRow()->GetRow()) : nullptr;
  if (apart ? !state.markedRows.contains(row) : !state.marked) {
    state.marked = true;
    if (apart) state.markedRows.insert(row);
    MarkRowsPrinted(QStringLiteral("pdf"), apart);
  }
}

// Renders everything in memory and, unlike SaveOneFile, reports no row as printed. The row pointer
// in each entry is borrowed from the grid row, and is nullptr for reports of the whole window.
std::vector<TReportFile> TReportMaker::MakePdfFiles() {
  std::vector<TReportFile> files;
  TDataBaseModelDst* model = Model();
  for (const TCopyRound& round : CopyRounds()) {
    // Set before CreateForRow, because the child copies the copy kind and builds its report with
    // it.
    SetCopyKind(round.Kind);
    if (ReportType == 2 && SelectionMode && PrintsCheckedRows()) {
      for (IGridRow* row : RowsPrintedApart()) {
        std::unique_ptr<TReportMaker> child = CreateForRow(row);
        if (!child) continue;
        files.push_back({child->GetFileName(round.Suffix), child->RenderPdf(), row->GetRow()});
      }
      continue;
    }
    if (ReportType == 2 && SelectionMode && !Options.ActRow) continue;
    if (ReportType == 2 && model) SetPrintRow(model->GetActGridRow());
    IGridRow* printRow = ReportType == 2 ? GetPrintRow() : nullptr;
    files.push_back(
        {GetFileName(round.Suffix), RenderPdf(), printRow ? printRow->GetRow() : nullptr});
  }
  return files;
}

bool TReportMaker::SendByMail() {
  IReportMailer* mailer = InstalledService<IReportMailer>();
  // Checked first, so nothing is rendered when no sender is installed.
  if (!mailer) return false;
  std::vector<TReportFile> files;
  {
    TWaitScope wait;
    ReadPrinterGeometry(false);
    files = MakePdfFiles();
  }
  // The wait scope has already ended here; it covers the rendering, not the sender's work.
  return mailer->SendReport(this, files);
}

// --- the server ----------------------------------------------------------------------------

void TReportMaker::MarkRowsPrinted(const QString& printWay, bool selectionMode) {
  TSysReportDst* report = Report();
  TDataBaseModelDst* model = Model();
  if (!report || !model || !report->WritesToRow() || ReportType != 2) return;
  if (selectionMode) {
    if (!GetPrintRow()) return;
    model->SetActGridRow(GetPrintRow());
  }
  TTableRowDstAbs* row = model->GetActRow();
  if (!row) return;
  TAnswer answer;
  SelectLink(false)->SendOrderAndWait(
      TPrintRowkOrder::CreateFor(row->GetKeyJson(), printWay, model->GetOptionId()), &answer, true);
  // Read again after the order so that the row here takes up what the server now holds, this time
  // without messages.
  RereadPrintedRow(model, row, false);
}

// --- the document's author -----------------------------------------------------------------

QByteArray AddPdfAuthor(const QByteArray& pdf, const QString& author) {
  // The writer leaves the author out; an incremental update replaces its information dictionary
  // with one that names the author, so the document stays as it was written.
  const int trailerAt = pdf.lastIndexOf("trailer");
  // Searched from the end, because in a PDF that was updated before, the last trailer is the one
  // in force.
  const int startAt = pdf.lastIndexOf("startxref");
  // A PDF without the "trailer" keyword, such as one with a cross-reference stream, is returned
  // unchanged.
  if (trailerAt < 0 || startAt < trailerAt) return pdf;
  const QByteArray trailer = pdf.mid(trailerAt, startAt - trailerAt);
  const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
  const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
  const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
  const QString trailerText = QString::fromLatin1(trailer);
  const QRegularExpressionMatch sizeMatch = size.match(trailerText);
  const QRegularExpressionMatch rootMatch = root.match(trailerText);
  // Both entries are indispensable: Size supplies the number for the new object, and Root has to
  // be repeated in the new trailer.
  if (!sizeMatch.hasMatch() || !rootMatch.hasMatch()) return pdf;
  bool read = false;
  // 9 is the length of "startxref"; the number after it is the offset of the existing table, which
  // the new trailer names as Prev.
  const qint64 previous =
      pdf.mid(startAt + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&read);
  if (!read) return pdf;

  // The old dictionary's entries are kept; only the author is added.
  QByteArray entries;
  const QRegularExpressionMatch infoMatch = info.match(trailerText);
  if (infoMatch.hasMatch()) {
    const QByteArray header = infoMatch.captured(1).toLatin1() + " 0 obj";
    const int objectAt = pdf.indexOf(header);
    const int open = objectAt < 0 ? -1 : pdf.indexOf("<<", objectAt);
    const int close = open < 0 ? -1 : pdf.indexOf(">>", open);
    // A failed search gives -1 and fails this test too, so the new dictionary then holds the
    // author alone.
    if (close > open) entries = pdf.mid(open + 2, close - open - 2).trimmed();
  }
  QByteArray escaped;
  for (char c : author.toLatin1()) {
    // Parentheses delimit a PDF string and the backslash escapes, so each gets a backslash before
    // it.
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  // Size is one above the highest object number, so it is free: with Size 12 the new dictionary
  // becomes object 12 and the new trailer says 13.
  const int number = sizeMatch.captured(1).toInt();
  QByteArray update = pdf;
  if (!update.endsWith('\n')) update += '\n';
  // Taken before the object is appended, and after the line break that may have been added, so it
  // is the exact byte where the object begins.
  const qint64 objectOffset = update.size();
  update += QByteArray::number(number) + " 0 obj\n<<\n" + entries + "\n/Author (" + escaped +
            ")\n>>\nendobj\n";
  const qint64 xrefOffset = update.size();
  // A cross-reference entry has to be exactly 20 bytes: ten digits of offset, five of generation,
  // the letter, and a line end of two characters, here a space and a line feed. Offset 4711 is
  // written as 0000004711.
  update += "xref\n" + QByteArray::number(number) + " 1\n" +
            QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
  // Prev leads readers to the older table for all objects not replaced here, so the original bytes
  // stay valid and only the information dictionary changes.
  update += "trailer\n<<\n/Size " + QByteArray::number(number + 1) + "\n/Root " +
            rootMatch.captured(1).toLatin1() + "\n/Info " + QByteArray::number(number) +
            " 0 R\n/Prev " + QByteArray::number(previous) + "\n>>\nstartxref\n" +
            QByteArray::number(xrefOffset) + "\n%%EOF\n";
  return update;
}
