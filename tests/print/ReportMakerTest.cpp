// Reports built from their definitions and run to PDF files: the copy rounds and how often each
// prints, the names of the files, a save's dialog asked once with every round beside it, the
// author in the document, the shaded fills of the PDF page drawn line by line, and the building
// step's conditions, user configuration, fixed lists and default footer.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/MemberCases.h"
#include "editing/EditBuffer.h"
#include "foundation/JsonParser.h"
#include "print/PdfCanvas.h"
#include "print/PreviewCanvas.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "serverlink/LinkServices.h"
#include "support/ScriptedDialogs.h"

namespace {

// Conditions whose text "ukryj" fails.
class THidingConditions : public IConditionScripts {
public:
  // A missing condition counts as met, so components without "visible" are kept. The row is
  // ignored, which makes the answer depend on the condition's text alone.
  bool EvaluateConditionForRow(TJsonValue* condition, TTableRowDstAbs*) override {
    return !condition || condition->GetString() != QLatin1String("ukryj");
  }
};

// The save dialog: answers the folder's file of the proposed name (or cancels), counting.
class TSaveDialog : public ILinkUserInterface {
public:
  QString ChooseSaveFileName(const QString& proposedName) override {
    // The name is noted before the answer is chosen, so a cancelled dialog counts as asked too. An
    // empty name is how a cancel is reported.
    Proposed.append(proposedName);
    return Cancel ? QString() : QDir(Folder).filePath(proposedName);
  }
  QString Folder;
  bool Cancel = false;
  QStringList Proposed;
};

// Takes the place of the program's windows: it gives a fixed caption, from which unnamed reports
// take their file names, and notes the state of the print manager while a preview would be open.
class TWindowsStandIn : public IReportWindows {
public:
  QString Caption(TPObject*) override { return QStringLiteral("Faktury sprzedaży"); }
  // What the preview window would be given; it saves the report as PDF from there.
  void ShowPreview(TReportMaker* maker, TPreviewCanvasGraph* canvas) override {
    TPrintManager* manager = maker->PrintManager();
    // Noted before the save, because saving to PDF puts other canvases into the manager for a
    // while. The pair taken afterwards shows whether the preview's own came back.
    Shown = {canvas, manager->TargetCanvas, manager->PageCount(),
             canvas ? canvas->PixelsPerInch() : 0};
    if (SaveFromPreview) maker->SaveAsPdf();
    AfterSave = {manager->TargetCanvas, manager->MeasuringCanvas};
  }
  struct {
    TPreviewCanvasGraph* canvas = nullptr;
    TPCanvas* target = nullptr;
    int pages = 0;
    int ppi = 0;
  } Shown;
  // The target canvas first, then the measuring one, as they stand right after the save or,
  // without one, at the end of the call.
  std::pair<TPCanvas*, TPCanvas*> AfterSave{};
  bool SaveFromPreview = false;
};

// Members without outer braces and without a closing comma, so they must come last in a report's
// JSON. The second component holds the placeholder for the copy mark.
const QString kInvoiceBody = QStringLiteral(
    R"("component_list":[{"name":"naglowek","text_value":"Faktura VAT FV/2026/03/0042"},)"
    R"({"name":"oznaczenie","text_value":"$oryginal_copy"}])");

class ReportMakerTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<IConditionScripts>(&hiding);
    standIns.Install<ILinkUserInterface>(&dialog);
    standIns.Install<IReportWindows>(&windows);
  }

  // A report row of the members (JSON without braces) with an id.
  TSysReportDst* Report(const QString& members) {
    // The manager and the tests work with plain pointers to the row, so the fixture owns it until
    // the test ends. Each holder is allocated on its own, which keeps earlier rows where they are
    // when the list grows.
    reports.push_back(std::make_unique<TReadRow<TSysReportDstTable, TSysReportDst>>(members));
    return reports.back()->row;
  }

  // The invoice's report, marked to print an original and a copy and `members` before its body,
  // built to print both.
  void BuildOriginalAndCopy(TReportMaker& maker, const QString& members = QString()) {
    // The given members are put directly before the marking member, so they must end with a comma.
    TReportManager::BuildReport(
        Report(members + QStringLiteral(R"("id_sys_const_list-print_oryg_copy":198,)") +
               kInvoiceBody),
        maker.PrintManager(), 0, QString());
    // The chosen kind counts only when the options are present; without this flag the report would
    // print a single unmarked round.
    maker.HasOptions = true;
    maker.Options.OriginalKind = TReportMaker::kOriginalAndCopy;
  }

  // Each round appears as its suffix, an x and its number of prints, as in "oryginalx1 kopiax2".
  // An unmarked round has no suffix and shows as "x2".
  static QString Rounds(TReportMaker& maker) {
    QStringList shown;
    for (const TCopyRound& round : maker.CopyRounds())
      shown.append(QStringLiteral("%1x%2").arg(round.Suffix).arg(maker.PrintCount(round)));
    return shown.join(u' ');
  }

  THidingConditions hiding;
  TSaveDialog dialog;
  TWindowsStandIn windows;
  std::vector<std::unique_ptr<TReadRow<TSysReportDstTable, TSysReportDst>>> reports;
};

}  // namespace

TEST_F(ReportMakerTest, TheChosenMarkingGivesTheRoundsAndHowOftenEachPrints) {
  // The report's mode decides which choices are open, and the choice decides the rounds. With mode
  // 198 and kind 386, a count of 2 gives one original and two copies, as the count never
  // multiplies the original. A duplicate under mode 198 gives no round at all, while a count of 0
  // keeps the round and prints it zero times. Without the options the kind is ignored, but the
  // count still holds.
  struct TCase {
    const char* name;
    int reportMode;  // constant of "id_sys_const_list-print_oryg_copy"
    qint64 kind;
    int copies;
    bool options;
    const char* rounds;
  } cases[] = {
      {"original and two copies", 198, 386, 2, true, "oryginalx1 kopiax2"},
      {"original only", 198, 388, 2, true, "oryginalx1"},
      {"copies only", 198, 389, 3, true, "kopiax3"},
      {"a duplicate needs the report's third mode", 198, 387, 1, true, ""},
      {"the duplicate", 199, 387, 1, true, "duplikatx1"},
      {"no marking chosen prints the copies unmarked", 198, 385, 2, true, "x2"},
      {"an unmarked report ignores the choice", 197, 386, 2, true, "x2"},
      {"no copies in the copy round", 198, 386, 0, true, "oryginalx1 kopiax0"},
      {"no copies unmarked", 197, 385, 0, true, "x0"},
      {"without the options window", 198, 386, 2, false, "x2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReportMaker maker(nullptr);
    // The rounds are read from the report's row and the options, so the report is only set here
    // and not built.
    maker.PrintManager()->SetReport(
        Report(QStringLiteral(R"("id_sys_const_list-print_oryg_copy":%1)").arg(c.reportMode)));
    maker.HasOptions = c.options;
    maker.Options.OriginalKind = c.kind;
    maker.Options.CopyCount = c.copies;
    EXPECT_EQ(Rounds(maker), QString::fromUtf8(c.rounds));
  }
}

TEST_F(ReportMakerTest, AFileIsNamedByTheReportOrTheWindowAndTheRound) {
  // A name from the report is trimmed, loses a PDF extension written in any case and has its slash
  // and colon replaced by underscores, so "FV 1/2026: korekta" becomes "FV 1_2026_ korekta". A
  // report without a name takes the window's caption and the time. In both cases the round's
  // suffix follows after an underscore, and an unmarked round leaves out the underscore as well.
  struct TCase {
    const char* name;
    QString members;
    QString suffix;
    const char* fileName;
  } cases[] = {
      {"the report's name and the round", R"("filename":"faktura")", "oryginal",
       "faktura_oryginal.pdf"},
      {"an unmarked round adds nothing", R"("filename":" faktura ")", "", "faktura.pdf"},
      {"a given extension is not doubled", R"("filename":"faktura.PDF")", "", "faktura.pdf"},
      {"characters files refuse", R"("filename":"FV 1/2026: korekta")", "kopia",
       "FV 1_2026_ korekta_kopia.pdf"},
      {"the window's caption, the time and the round", R"("id_sys_const_list-report_type":50)",
       "kopia", "Faktury sprzedaży_2026-3-9_8_5_7_kopia.pdf"},
      {"an unmarked round of the window", R"("id_sys_const_list-report_type":43)", "",
       "Faktury sprzedaży_2026-3-9_8_5_7.pdf"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReportMaker maker(nullptr);
    // The clock is held still so that the name can be compared. The single digits show that the
    // parts of the date and time are not padded: 08:05:07 becomes 8_5_7.
    maker.FixedNow = QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7));
    maker.PrintManager()->SetReport(Report(c.members));
    EXPECT_EQ(maker.GetFileName(c.suffix), QString::fromUtf8(c.fileName));
  }
}

TEST_F(ReportMakerTest, ASaveAsksOnceAndWritesEveryRoundBesideTheFirstFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  dialog.Folder = folder.path();
  TReportMaker maker(nullptr);
  BuildOriginalAndCopy(maker, QStringLiteral(R"("filename":"faktura",)"));
  // Two copies still make one copy file: the count says how often a round is printed, not how many
  // files it is saved to.
  maker.Options.CopyCount = 2;
  ScriptedDialogs dialogs;
  // The message must be announced before the save, which shows it and waits for the answer.
  dialogs.Expect(QStringLiteral("Zapisano pliki PDF:"), TModalResult::Ok);
  maker.SaveAsPdf();

  // Only the first round opens the dialog. The second takes its folder from the answer and its
  // name from its own suffix.
  EXPECT_EQ(dialog.Proposed, QStringList({"faktura_oryginal.pdf"}));
  EXPECT_EQ(maker.SavedFiles, QStringList({QDir(folder.path()).filePath("faktura_oryginal.pdf"),
                                           QDir(folder.path()).filePath("faktura_kopia.pdf")}));
  // The user is told every file's whole path, in the order written.
  ASSERT_EQ(dialogs.Seen().size(), 1);
  EXPECT_EQ(dialogs.Seen()[0].caption, QStringLiteral("Informacja"));
  EXPECT_EQ(dialogs.Seen()[0].text, "Zapisano pliki PDF:<br>" + maker.SavedFiles.join("<br>"));
  for (const QString& file : maker.SavedFiles) {
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray pdf = saved.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/Author (Velmora)"));
    // The update keeps the writer's own entries and ends the file as a PDF ends.
    EXPECT_TRUE(pdf.contains("/Creator"));
    // Trimmed because a line end may follow the closing marker.
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
  }
}

TEST_F(ReportMakerTest, NoFileOfASaveOverwritesAnother) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  dialog.Folder = folder.path();
  // Without "filename" the rounds are named by the window and the time, each with its round.
  TReportMaker byWindow(nullptr);
  // With the clock held still both rounds get the same time, so the suffix alone has to keep their
  // names apart.
  byWindow.FixedNow = QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7));
  BuildOriginalAndCopy(byWindow);
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Zapisano pliki PDF:"), TModalResult::Ok);
  byWindow.SaveAsPdf();
  const QDir saved(folder.path());
  EXPECT_EQ(byWindow.SavedFiles,
            QStringList({saved.filePath("Faktury sprzedaży_2026-3-9_8_5_7_oryginal.pdf"),
                         saved.filePath("Faktury sprzedaży_2026-3-9_8_5_7_kopia.pdf")}));
}

TEST_F(ReportMakerTest, ALaterFileOfASaveLeavesAFileAnEarlierSaveWrote) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  dialog.Folder = folder.path();
  const QDir saved(folder.path());
  // The copy of the invoice saved before under the same report name.
  QFile earlier(saved.filePath("faktura_kopia.pdf"));
  // The file is given contents that no PDF has, so that overwriting it would be noticed at the
  // end.
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier");
  earlier.close();
  TReportMaker maker(nullptr);
  BuildOriginalAndCopy(maker, QStringLiteral(R"("filename":"faktura",)"));
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Zapisano pliki PDF:"), TModalResult::Ok);
  maker.SaveAsPdf();
  // The first name is the one the dialog returned. The copy's name was never shown to the user, so
  // when it is taken the file gets "_2" instead of replacing the one already there.
  EXPECT_EQ(maker.SavedFiles, QStringList({saved.filePath("faktura_oryginal.pdf"),
                                           saved.filePath("faktura_kopia_2.pdf")}));
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
}

TEST_F(ReportMakerTest, ACancelledSaveDialogEndsEveryLaterRound) {
  QTemporaryDir folder;
  dialog.Folder = folder.path();
  dialog.Cancel = true;
  TReportMaker maker(nullptr);
  BuildOriginalAndCopy(maker, QStringLiteral(R"("filename":"faktura",)"));
  // No message is announced here, and the list of those seen must stay empty.
  ScriptedDialogs dialogs;
  maker.SaveAsPdf();
  // Two rounds were due, but the cancel holds for the whole save, so the second neither asks again
  // nor writes a file.
  EXPECT_EQ(dialog.Proposed.size(), 1);
  EXPECT_TRUE(maker.SavedFiles.isEmpty());
  // Nothing saved, nothing said.
  EXPECT_TRUE(dialogs.Seen().isEmpty());
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportMakerTest, ThePreviewIsLaidOutOnItsCanvasAndAPdfSavedFromItGivesItBack) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  dialog.Folder = folder.path();
  TReportMaker maker(nullptr);
  // Built without a marking or options, the report has one unmarked round. This is why the message
  // below speaks of one file and not of several.
  TReportManager::BuildReport(Report(QStringLiteral(R"("filename":"faktura",)") + kInvoiceBody),
                              maker.PrintManager(), 0, QString());
  TPrintManager* manager = maker.PrintManager();
  // Remembered before the preview, so that the last check can tell whether the manager got back
  // the canvas it started with.
  TPCanvas* before = manager->TargetCanvas;
  // The save then runs inside the preview call, while the preview's canvas is still the manager's
  // target.
  windows.SaveFromPreview = true;
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Zapisano plik PDF:"), TModalResult::Ok);
  maker.Preview();

  ASSERT_NE(windows.Shown.canvas, nullptr);
  // During the preview the manager must draw on the canvas handed to the window, and the pages
  // must be laid out already.
  EXPECT_EQ(windows.Shown.target, windows.Shown.canvas);
  EXPECT_EQ(windows.Shown.pages, 1);
  EXPECT_EQ(windows.Shown.ppi, 96);
  EXPECT_EQ(maker.SavedFiles.size(), 1);
  // The PDF's canvases went with it: the preview paints on its own again, and after the
  // preview the manager has the ones it had before.
  EXPECT_EQ(windows.AfterSave.first, windows.Shown.canvas);
  EXPECT_NE(windows.AfterSave.second, nullptr);
  EXPECT_EQ(manager->TargetCanvas, before);
}

TEST(PreviewCanvasTest, BindingAPainterKeepsNinetySixPixelsAnInch) {
  TPreviewCanvasGraph canvas;
  EXPECT_EQ(canvas.PixelsPerInch(), 96);
  EXPECT_EQ(canvas.Painter(), nullptr);
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  // A different resolution is asked for before the painter is bound, so a binding that kept it, or
  // took one from the image, would fail the check below.
  canvas.SetResolution(300);
  canvas.SetCanvas(&painter);
  EXPECT_EQ(canvas.Painter(), &painter);
  EXPECT_EQ(canvas.PixelsPerInch(), 96);
  // An inch is 96 pixels: 254000 units.
  EXPECT_EQ(canvas.UnitsToPixelsX(254000), 96);
}

TEST_F(ReportMakerTest, TheAuthorIsAddedAsAnUpdateThatKeepsTheDocument) {
  // A small hand-made document with the parts the update relies on: a trailer that names the
  // information object, the root and the number of objects, and a closing startxref value.
  const QByteArray written =
      "%PDF-1.4\n1 0 obj\n<<\n/Creator (Velmora)\n>>\nendobj\n"
      "2 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 3\n"
      "0000000000 65535 f \n0000000009 00000 n \n0000000049 00000 n \n"
      "trailer\n<<\n/Size 3\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n88\n%%EOF\n";
  const QByteArray updated = AddPdfAuthor(written, QStringLiteral("Vel(mora)"));
  // The author is appended as an incremental update, so the bytes already written must stay
  // unchanged at the front and the offsets in them stay valid.
  ASSERT_TRUE(updated.startsWith(written));
  const QByteArray update = updated.mid(written.size());
  // The new information object takes the first free number, 3, and repeats the old entries,
  // because it replaces the old object as a whole. Parentheses delimit strings in a PDF, so those
  // in the name are escaped.
  EXPECT_TRUE(update.startsWith("3 0 obj\n<<\n/Creator (Velmora)\n/Author (Vel\\(mora\\))\n>>"))
      << update.toStdString();
  // The search starts behind the original so that its own table is not found. The result counts
  // from the start of the whole file, as startxref needs it.
  const int xref = updated.indexOf("xref\n3 1\n", written.size());
  ASSERT_GT(xref, 0);
  // The cross-reference names where the new object starts.
  EXPECT_TRUE(
      update.contains(QByteArray::number(written.size()).rightJustified(10, '0') + " 00000 n \n"));
  // One more object raises the size from 3 to 4. The root is carried over, the information entry
  // points to the new object, and the previous startxref value links back to the older table.
  EXPECT_TRUE(update.contains("/Size 4\n/Root 2 0 R\n/Info 3 0 R\n/Prev 88\n"));
  EXPECT_TRUE(update.endsWith("startxref\n" + QByteArray::number(xref) + "\n%%EOF\n"));
  // Bytes that are no such PDF stay as they are.
  EXPECT_EQ(AddPdfAuthor("no pdf", QStringLiteral("Velmora")), QByteArray("no pdf"));
}

namespace {

// The lines a shaded fill draws, with their colours.
class TLineCanvas : public TPdfCanvas {
public:
  QStringList Lines;

protected:
  // Records the line in place of drawing it, so a fill can be checked without a PDF being written.
  // The pen's colour is read at each call, which catches the shade set for that very line, as six
  // hexadecimal digits.
  void Line(int x1, int y1, int x2, int y2) override {
    Lines.append(QStringLiteral("%1,%2-%3,%4 %5")
                     .arg(x1)
                     .arg(y1)
                     .arg(x2)
                     .arg(y2)
                     .arg(GetPen().Color, 6, 16, QLatin1Char('0'))
                     .toUpper());
  }
};

}  // namespace

TEST(PdfCanvasTest, AShadedFillIsOneLineAPixelFromOneGreyToTheOther) {
  // Styles 2 and 4 shade downwards with lines across the width, 3 and 5 shade to the right with
  // lines down the height. The shades are spread evenly so that the first and last line have the
  // exact end colours: over three lines from C6 (198) to F6 (246), the middle one is 198 + 48 / 2
  // = 222, or DE. A single line takes the starting shade.
  struct TCase {
    const char* name;
    quint8 style;
    int width, height;
    QStringList lines;
  } cases[] = {
      {"one pixel high", 2, 10, 1, {"0,0-10,0 C6C6C6"}},
      {"an empty height still shows its first line", 2, 10, 0, {"0,0-10,0 C6C6C6"}},
      {"a negative extent draws nothing", 2, 10, -3, {}},
      {"dark to light, top to bottom",
       2,
       10,
       3,
       {"0,0-10,0 C6C6C6", "0,1-10,1 DEDEDE", "0,2-10,2 F6F6F6"}},
      {"light to dark, top to bottom",
       4,
       10,
       3,
       {"0,0-10,0 F6F6F6", "0,1-10,1 DEDEDE", "0,2-10,2 C6C6C6"}},
      {"dark to light, left to right", 3, 2, 5, {"0,0-0,5 C6C6C6", "1,0-1,5 F6F6F6"}},
      {"light to dark, left to right", 5, 2, 5, {"0,0-0,5 F6F6F6", "1,0-1,5 C6C6C6"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLineCanvas canvas;
    // A colour and width that the fill does not use itself, so a pen left changed would show in
    // the checks below.
    canvas.GetPen().Color = 0x123456;
    canvas.GetPen().Width = 7;
    canvas.FillShadedRect(0, 0, c.width, c.height, c.style);
    EXPECT_EQ(canvas.Lines, c.lines);
    // The pen is the caller's again.
    EXPECT_EQ(canvas.GetPen().Color, TColor(0x123456));
    EXPECT_EQ(canvas.GetPen().Width, 7);
  }
}

TEST_F(ReportMakerTest, BuildingFollowsConditionsTheUsersConfigurationAndTheFooterMode) {
  TPrintManager manager;
  // One report with a case of each kind: in the body a plain component, one hidden by its
  // condition, one the user may hide and one of a type that gives no object, then a visible and a
  // hidden positioned one and a footer of its own.
  TSysReportDst* report = Report(
      QStringLiteral(R"("left_margin":15,"top_margin":0,"id_sys_const_list-print_footer":327,)"
                     R"("filename":"faktura","id_sys_const_list-print_oryg_copy":199,)"
                     R"("component_list":[{"name":"naglowek","text_value":"Faktura"},)"
                     R"({"name":"ukryty","text_value":"Nie","visible":"ukryj"},)"
                     R"({"name":"kontrahent","text_value":"Nabywca","allow_change_visible":true},)"
                     R"({"name":"rezerwa","id_sys_const_list-print_component_type":"71"}],)"
                     R"("component_xy_list":[{"name":"pieczec","text_value":"Pieczęć"},)"
                     R"({"name":"ukryta pieczec","text_value":"-","visible":"ukryj"}],)"
                     R"("footer_component_list":[{"name":"podpis","text_value":"Podpis"}])"));
  TReportManager::BuildReport(report, &manager, 0, QString());
  // Lists the definitions' names in order; an object without a definition shows as an empty name
  // instead of being skipped.
  auto names = [](const TPrintObjectList& objects) {
    QStringList shown;
    for (const auto& object : objects)
      shown.append(object->Definition() ? object->Definition()->Name : QString());
    return shown;
  };
  // The hidden component and the one of type 71 are both gone. The one the user may hide stays,
  // since no configuration has been set for this manager.
  EXPECT_EQ(names(manager.BodyObjects()), QStringList({"naglowek", "kontrahent"}));
  EXPECT_EQ(names(manager.PositionedObjects()), QStringList({"pieczec"}));
  EXPECT_EQ(names(manager.FooterObjects()), QStringList({"podpis"}));
  EXPECT_TRUE(manager.HasConfigurableComponents);
  // Margins are given in millimetres and kept in units of 10000 to the millimetre, so 15 becomes
  // 150000.
  EXPECT_EQ(manager.Paper().LeftMargin, 150000);
  // A margin of 0 keeps the paper's.
  EXPECT_EQ(manager.Paper().TopMargin, 100000);
  EXPECT_EQ(manager.FileName, QStringLiteral("faktura"));
  // The default footer: a line over the grid of program, page and licence owner.
  ASSERT_EQ(manager.DefaultFooterObjects().Count(), 2);
  EXPECT_EQ(manager.DefaultFooterObjects().Item(0)->Definition()->PrintComponentType,
            TPrintComponentKind::pcLine);
  EXPECT_EQ(manager.DefaultFooterObjects().Item(1)->Definition()->PrintComponentType,
            TPrintComponentKind::pcGrid);

  TPrintManager withoutFooter;
  // The list of components is there but empty, so the footer mode is what differs from the report
  // above: 329 adds no default footer.
  TReportManager::BuildReport(
      Report(QStringLiteral(R"("id_sys_const_list-print_footer":329,"component_list":[])")),
      &withoutFooter, 0, QString());
  EXPECT_EQ(withoutFooter.DefaultFooterObjects().Count(), 0);

  // A report without components builds nothing at all.
  TPrintManager empty;
  // Here the list of components is missing altogether. The margin of 20 is not taken over either,
  // so the paper keeps its 100000.
  TReportManager::BuildReport(Report(QStringLiteral(R"("filename":"x","left_margin":20)")), &empty,
                              0, QString());
  EXPECT_EQ(empty.Report(), nullptr);
  EXPECT_EQ(empty.Paper().LeftMargin, 100000);
  EXPECT_EQ(empty.DefaultFooterObjects().Count(), 0);
}

TEST_F(ReportMakerTest, TheUsersConfigurationHidesOrRetitlesOnlyTheComponentsItNames) {
  TPrintManager manager;
  // The user's configuration is a JSON tree keyed by component name. It is parsed first and then
  // handed over to the manager, which owns it from there on.
  auto overrides = std::make_unique<TJsonValue>();
  ASSERT_TRUE(
      TJsonParser::Parse(QStringLiteral(R"({"components":{"kontrahent":{"not_visible":true},)"
                                        R"("naglowek":{"new_text":"Faktura korygująca"}}})"),
                         overrides.get()));
  manager.SetOverrides(std::move(overrides));
  std::unique_ptr<TTableData> rows = ReadReportComponents(QStringLiteral(
      R"([{"name":"naglowek","text_value":"Faktura"},{"name":"kontrahent","text_value":"Nabywca"},)"
      R"({"name":"uwagi","text_value":"Uwagi","visible":"ukryj"},{"name":"stopka"}])"));
  // Row 0 gets the new title in place of its own, and row 1 is hidden by the configuration. Row 2
  // is not named there and is hidden by its condition, and row 3 is visible although it has no
  // text. A hidden component leaves the text empty.
  struct TCase {
    int row;
    bool visible;
    const char* text;
  } cases[] = {{0, true, "Faktura korygująca"}, {1, false, ""}, {2, false, ""}, {3, true, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.row);
    QString text;
    auto* row = dynamic_cast<TReportComponentData*>(rows->GetRow(c.row));
    // One call gives both answers: whether to show the component, and through the last argument
    // the text to show. The text is fresh for each case so that nothing carries over.
    EXPECT_EQ(TReportManager::IsComponentVisible(row, &manager, QString(), text), c.visible);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST_F(ReportMakerTest, TheScriptsTakeTheParametersOfWhicheverFormAskedForThem) {
  // These owners must outlive the table of cases, which holds plain pointers only.
  auto buffer = PMake<TDataEditManager>();
  auto map = PMake<TDataEditMap>(true);
  auto other = PMake<TPObject>();
  // Without values in the buffer, its case would expect null and could not be told from an object
  // that has none.
  ASSERT_NE(buffer->GetValues(), nullptr);
  // A buffer gives the map it holds and a map gives itself, compared by address, so no copy will
  // do. Any other object and a null pointer both give null, which a caller has to expect.
  const struct {
    const char* what;
    TPObject* parameters;
    TDataEditMap* values;
  } cases[] = {{"the parameter edit form's buffer", buffer.get(), buffer->GetValues()},
               {"a value map", map.get(), map.get()},
               {"something else", other.get(), nullptr},
               {"no parameters", nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TReportManager::ParameterValues(c.parameters), c.values);
  }
}
