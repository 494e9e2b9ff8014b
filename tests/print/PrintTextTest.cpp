// Texts on the measuring canvas: whole or split over pages, and what their pieces draw once
// the page numbers are known (section numbers, the copy mark, frames, positioned texts).

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPainter>

#include "PrintTestSupport.h"

namespace {

// Lines "Wiersz 1" ... joined by line feeds (a row's text keeps them as CR LF).
QString Lines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines.append(QStringLiteral("Wiersz %1").arg(i));
  return lines.join(u'\n');
}

// A text goes into a JSON string literal, where a raw line feed is not allowed, so each one
// becomes a backslash and an n, which the parser turns back. Quotes and backslashes are not
// escaped, so a test's text must not contain them.
QString Escaped(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1String("\n"), QLatin1String("\\n"));
  return escaped;
}

}  // namespace

// Builds text components from JSON and reads back the pieces that the layout put on the pages. The
// manager and the measuring canvas come from the base fixture, so a test's objects share one
// layout.
class PrintTextTest : public PrintTest {
protected:
  // The extra members are placed straight after the text's closing quote, so they must start with
  // a comma, as in ,"xmm":20. All three values are filled in by one arg call, so a percent sign in
  // a text is not taken for a placeholder.
  std::unique_ptr<TPrintTextObject> Text(const QString& name, const QString& text,
                                         const QString& more = QString()) {
    return Make<TPrintTextObject>(
        QStringLiteral("\"name\":\"%1\",\"text_value\":\"%2\"%3").arg(name, Escaped(text), more));
  }

  // The height of n lines of the default text font.
  qint64 LinesHeight(int n) {
    // The probe is measured at the body's width and never added to the manager, so asking for a
    // height leaves the pages as they are.
    auto probe = Text(QStringLiteral("probe"), Lines(n));
    probe->SetManager(&manager);
    probe->SetWidth(manager.Paper().BodyWidth());
    return probe->GetHeight();
  }

  // Each piece is shown as page:prefix|text, with pages counted from 1. Body objects that are not
  // text, such as blocks, fail the cast and are left out.
  QStringList PieceTexts() const {
    QStringList texts;
    for (int n = 1; n <= manager.PageCount(); ++n)
      for (const auto& piece : manager.Pages().GetPage(n)->BodyObjects())
        if (auto* text = dynamic_cast<TPageTextObject*>(piece.get()))
          texts.append(QStringLiteral("%1:%2|%3").arg(n).arg(text->Prefix, text->Text));
    return texts;
  }
};

TEST_F(PrintTextTest, AShortTextThatDoesNotFitMovesWholeToTheNextPage) {
  // Heights are measured and not written as numbers, because they depend on the font. The check
  // for more than zero keeps the block below from filling the whole page, which would make the
  // test pass for the wrong reason.
  const qint64 line = LinesHeight(1);
  ASSERT_GT(line, 0);
  // Two and a half lines left on page 1.
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"A")", std::make_unique<TBlockObject>(Mm(273) - line * 5 / 2)));
  auto text = Text(QStringLiteral("T"), Lines(3));
  // The manager takes ownership of the object, so a plain pointer is kept to read its text after
  // the layout.
  TPrintTextObject* kept = text.get();
  manager.AddBodyObject(std::move(text));
  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 2);
  // One entry, on page 2, shows that no piece was left on page 1. The expected text is read from
  // the object because it keeps CR LF where the test wrote line feeds.
  EXPECT_EQ(PieceTexts(), QStringList({QStringLiteral("2:|") + kept->Text()}));
  EXPECT_EQ(manager.Pages().GetPage(2)->BodyObjects().Item(0)->Height, LinesHeight(3));
}

TEST_F(PrintTextTest, ALongTextContinuesOverPagesWithNothingLostAndItsPrefixOnlyFirst) {
  const qint64 line = LinesHeight(1);
  const int perPage = int(Mm(273) / line);
  // Two and a half pages of lines: with 60 lines to a page, 60 * 5 / 2 gives 150, which fills two
  // pages and half of a third. Only the first two can therefore be held to the height of a full
  // page.
  const int count = perPage * 5 / 2;
  auto text = Text(QStringLiteral("T"), Lines(count), QStringLiteral(R"(,"text_prefix":"Uwagi:")"));
  TPrintTextObject* kept = text.get();
  manager.AddBodyObject(std::move(text));
  manager.LayoutPages();
  const QString whole = kept->Text();
  ASSERT_TRUE(whole.contains(QStringLiteral("\r\n")));
  ASSERT_EQ(manager.PageCount(), 3);
  QStringList pieces;
  QStringList prefixes;
  for (int n = 1; n <= 3; ++n) {
    const TPageObjectList& body = manager.Pages().GetPage(n)->BodyObjects();
    auto* piece = dynamic_cast<TPageTextObject*>(body.Item(0));
    ASSERT_NE(piece, nullptr) << n;
    pieces.append(piece->Text);
    prefixes.append(piece->Prefix);
    if (n < 3) {
      // Full pages end less than a line above the bottom of the flow.
      EXPECT_LE(piece->Height, Mm(273));
      EXPECT_GT(piece->Height, Mm(273) - line);
    }
  }
  // The line break at a page's end belongs to neither piece, so joining the pieces with CR LF must
  // give back the whole text. A lost or repeated line would show here.
  EXPECT_EQ(pieces.join(QStringLiteral("\r\n")), whole);
  EXPECT_EQ(prefixes, QStringList({QStringLiteral("Uwagi:"), QString(), QString()}));
}

TEST_F(PrintTextTest, SplitWrappedTextResumesAtTheFirstCharacterNotPrinted) {
  // The lines are what the wrapping made of the printed part, separated by the line mark, with a
  // carriage return left at the end of a line the text itself broke. The space or line break at
  // the split goes to neither side: "ab cd ef" after "ab cd" leaves "ef". A blank line at the
  // split is dropped too, while a word cut in the middle, "abc" and "def", loses nothing.
  struct TCase {
    const char* text;
    QString lines;
    const char* printed;
    const char* rest;
  } cases[] = {
      {"ab cd ef", QStringLiteral("ab cd") + kLineMark, "ab cd", "ef"},
      {"ab\r\ncd\r\nef", QStringLiteral("ab\r") + kLineMark + QStringLiteral("cd\r"), "ab\r\ncd",
       "ef"},
      {"ab\r\n\r\ncd", QStringLiteral("ab\r") + kLineMark + QStringLiteral("\r"), "ab", "cd"},
      {"abcdef", QStringLiteral("abc"), "abc", "def"},
      {"ab", QStringLiteral("ab"), "ab", ""},
  };
  for (const TCase& c : cases) {
    QString printed;
    QString rest;
    SplitWrappedText(QString::fromUtf8(c.text), c.lines, printed, rest);
    EXPECT_EQ(printed, QString::fromUtf8(c.printed)) << c.text;
    EXPECT_EQ(rest, QString::fromUtf8(c.rest)) << c.text;
  }
}

TEST_F(PrintTextTest, PageNumbersAndTheCopyMarkAreWrittenWhenThePageIsDrawn) {
  // The heading repeats on every page, while the copy mark below it is an ordinary body text and
  // appears on the first page only.
  manager.AddBodyObject(Text(QStringLiteral("H"), QStringLiteral("Strona $page_no"),
                             QStringLiteral(R"(,"print_on_every_page":true)")));
  manager.AddBodyObject(Text(QStringLiteral("C"), QStringLiteral("$oryginal_copy")));
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"A")", std::make_unique<TBlockObject>(Mm(250))));
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"A2")", std::make_unique<TBlockObject>(Mm(250))));
  // Two blocks of 250 mm cannot share a page of 273 mm, nor can two of 200 mm, so there are two
  // pages on each side of this break. With the counter reset here, the four pages count 1/2, 2/2,
  // 1/2, 2/2, and the total is that of the section.
  manager.AddBodyObject(Make<TPrintNewPageObject>(R"("name":"N","reset_page_counter":true)"));
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"B")", std::make_unique<TBlockObject>(Mm(200))));
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"D")", std::make_unique<TBlockObject>(Mm(200))));
  struct TCase {
    bool marking;
    quint8 copyKind;
    const char* mark;
  } kinds[] = {{true, 0, "Oryginał"},
               {true, 1, "Kopia"},
               {true, 2, "Duplikat z dnia 09.03.2026"},
               {true, 3, ""},
               {false, 0, ""}};
  // The same objects are laid out again for each kind, so a number or mark written into them by an
  // earlier drawing would spoil the next round.
  for (const TCase& kind : kinds) {
    manager.CopyMarking = kind.marking;
    manager.CopyKind = kind.copyKind;
    manager.LayoutPages();
    ASSERT_EQ(manager.PageCount(), 4);
    TRecordingCanvas target;
    manager.SetCanvases(&target, &measuring);
    for (int n = 1; n <= 5; ++n) manager.DrawPage(n);  // page 5 does not exist: nothing
    // The recording canvas lives only for this round, so the manager must let go of it before the
    // round ends.
    manager.RestoreCanvases();
    const QString mark = QString::fromUtf8(kind.mark);
    QStringList expected = {QStringLiteral("Strona 1/2")};
    // Where no mark applies, no text is drawn at all, not even an empty one.
    if (!mark.isEmpty()) expected.append(mark);
    expected.append(
        {QStringLiteral("Strona 2/2"), QStringLiteral("Strona 1/2"), QStringLiteral("Strona 2/2")});
    EXPECT_EQ(target.Texts, expected) << kind.copyKind;
    EXPECT_EQ(manager.TargetCanvas, &measuring);
  }
}

TEST_F(PrintTextTest, FramedAndPositionedTextsStandWhereTheirBoxesSay) {
  manager.Paper().TopOffset = manager.Paper().LeftOffset = Mm(5);
  manager.AddBodyObject(Text(QStringLiteral("F"), QStringLiteral("Ramka"),
                             QStringLiteral(R"(,"id_sys_const_list-frame":172)")));
  manager.AddBodyObject(Text(QStringLiteral("G"), QStringLiteral("Bez")));
  manager.AddPositionedObject(
      Text(QStringLiteral("P"), QStringLiteral("Tu"), QStringLiteral(R"(,"xmm":20,"ymm":30)")));
  manager.LayoutPages();
  TRecordingCanvas target;
  manager.SetCanvases(&target, &measuring);
  manager.DrawPage(1);
  // The second text stands exactly one line below the first, so the frame shifts its text sideways
  // but adds no height.
  const qint64 line = LinesHeight(1);
  // The body starts at the effective margins (10 - 5 mm); a frame moves its text 1 mm right;
  // a positioned text at 20 and 30 mm on the paper is drawn 15 and 25 mm from the device's
  // corner.
  EXPECT_EQ(target.Places, QStringList({QStringLiteral("Ramka %1,%2")
                                            .arg(target.UnitsToPixelsX(Mm(6)))
                                            .arg(target.UnitsToPixelsY(Mm(5))),
                                        QStringLiteral("Bez %1,%2")
                                            .arg(target.UnitsToPixelsX(Mm(5)))
                                            .arg(target.UnitsToPixelsY(Mm(5) + line)),
                                        QStringLiteral("Tu %1,%2")
                                            .arg(target.UnitsToPixelsX(Mm(15)))
                                            .arg(target.UnitsToPixelsY(Mm(25)))}));
  // Fixed numbers check the conversion itself, since the places above use it on both sides. 15 mm
  // is 150000 units, and with 254000 units and 1200 pixels to the inch that gives 708.7, rounded
  // to 709.
  EXPECT_EQ(target.UnitsToPixelsX(Mm(15)), 709);
  EXPECT_EQ(target.UnitsToPixelsY(Mm(25)), 1181);
}

TEST_F(PrintTextTest, APageBackgroundCoversTheWholePaperAndMovesNothing) {
  // The process id in the name keeps test runs going on at the same time from using each other's
  // picture.
  const QString picture = QDir::temp().filePath(
      QStringLiteral("print-background-%1.png").arg(QCoreApplication::applicationPid()));
  QImage image(20, 30, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  ASSERT_TRUE(image.save(picture));
  // The entry for page 2 wins over the other one there, even though its file does not exist; the
  // other picture does not step in.
  manager.PageBackgrounds = {{QStringLiteral("2"), QStringLiteral("/nonexistent/other.png")},
                             {QString(), picture}};
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"A")", std::make_unique<TBlockObject>(Mm(250))));
  manager.AddBodyObject(
      Make<TBlockObject>(R"("name":"B")", std::make_unique<TBlockObject>(Mm(100))));
  manager.LayoutPages();
  // The blocks start at 0 and the rest of each 273 mm body is filler, so the background takes no
  // room in the flow.
  EXPECT_EQ(Pages(), QStringLiteral("~ 0+0, A 0+250, ~ 250+23 / ~ 0+0, B 0+100, ~ 100+173"));
  TRecordingCanvas target;
  manager.SetCanvases(&target, &measuring);
  QImage page(10, 10, QImage::Format_RGB32);
  QPainter painter(&page);
  target.SetPainter(&painter);
  manager.DrawPage(1);
  manager.DrawPage(2);
  painter.end();
  // Page 2's own picture is missing: nothing drawn there.
  EXPECT_EQ(target.Pictures, QStringList({QStringLiteral("-50000,-50000 2050000,2920000")}));
  QFile::remove(picture);
}

TEST_F(PrintTextTest, AnImageTakesItsFixedHeightOnlyWhereItFitsAndItsNaturalSizeTakesNoRoom) {
  const QString picture = QDir::temp().filePath(
      QStringLiteral("print-image-%1.png").arg(QCoreApplication::applicationPid()));
  QImage image(96, 48, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 pixels per inch: one inch by half an inch
  image.setDotsPerMeterY(3780);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  // Without a fixed size the image has a height of 0 in the flow, so the block after it starts at
  // the same place.
  manager.AddBodyObject(
      Make<TPrintImageObject>(QStringLiteral(R"("name":"N","text_value":"%1")").arg(picture)));
  manager.AddBodyObject(Block(QStringLiteral("A"), 200));
  manager.AddBodyObject(Make<TPrintImageObject>(
      QStringLiteral(R"("name":"F","text_value":"%1","min_height":100,"min_width":50)")
          .arg(picture)));
  manager.LayoutPages();
  // The fixed one does not fit below A: it moves whole and prints once.
  EXPECT_EQ(Pages(), QStringLiteral("N 0+0, A 0+200, ~ 200+73 / F 0+100, ~ 100+173"));
  TRecordingCanvas target;
  QImage page(10, 10, QImage::Format_RGB32);
  QPainter painter(&page);
  target.SetPainter(&painter);
  manager.SetCanvases(&target, &measuring);
  manager.DrawPage(1);
  manager.DrawPage(2);
  painter.end();
  // At its natural size the image spans 254000 by 127000 units from the corner at 50000, ending at
  // 304000 and 177000. The fixed one spans 50 by 100 mm, ending at 550000 and 1050000, whatever
  // the picture's own proportions.
  EXPECT_EQ(target.Pictures, QStringList({QStringLiteral("50000,50000 304000,177000"),
                                          QStringLiteral("50000,50000 550000,1050000")}));
  QFile::remove(picture);
}
