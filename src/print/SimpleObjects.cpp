/*
 * Lays out and draws the simple parts of a report: text, page break, blank space and image. Each
 * print object makes pieces for a page in PlaceOnPage and answers through done, where false asks
 * for another call with a later page. Only text carries progress between those calls, in its
 * remaining text and continuing flag, because only text is cut and continued. Text and image
 * pieces later draw themselves on the manager's target canvas, and page numbers and the copy
 * marking are filled in at that moment. Lengths are in units of 1/10000 mm.
 */
#include "print/SimpleObjects.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "datamodel/LayoutTablesPrint.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "editing/ParserTextVariable.h"
#include "foundation/Folders.h"

namespace {

constexpr qint64 kMeasureHeight = 100000000;  // 10 m: a box no text fills
constexpr qint64 kSplitMeasureHeight = 1000000000;

bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

}  // namespace

// Finds how much of the original text the wrapped lines cover by searching for them in order, and
// cuts there. For "ab cd\r\nef" with the lines "ab" and "cd", the cursor goes to 2, then 5;
// printed is "ab cd", the break is skipped and rest is "ef".
void SplitWrappedText(const QString& text, const QString& lines, QString& printed, QString& rest) {
  qsizetype cursor = 0;
  for (QString line : lines.split(kLineMark)) {
    // A wrapped line may keep the carriage return of its paragraph; it is removed so that the line
    // compares by its words alone.
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty()) {
      // An empty paragraph: its line break.
      while (cursor < text.size() && text.at(cursor) == u' ') ++cursor;
      // Consumes one line break per empty line, so several empty paragraphs in a row are counted
      // one by one.
      if (cursor < text.size() && text.at(cursor) == u'\r') ++cursor;
      if (cursor < text.size() && text.at(cursor) == u'\n') ++cursor;
      continue;
    }
    // Searching from the cursor steps over the spaces and breaks the wrap dropped, and keeps a
    // repeated line from matching its earlier occurrence.
    const qsizetype found = text.indexOf(line, cursor);
    // The cursor stays after the last line found, so text that cannot be matched goes to the rest
    // instead of being lost.
    if (found < 0) break;
    cursor = found + line.size();
  }
  printed = text.left(cursor);
  while (printed.endsWith(u' ') || (!printed.isEmpty() && IsBreak(printed.back()))) printed.chop(1);
  // The line break or the space the wrap ended on belongs to neither piece.
  if (cursor < text.size() && text.at(cursor) == u'\r') {
    // A carriage return and line feed are taken together as one break.
    ++cursor;
    if (cursor < text.size() && text.at(cursor) == u'\n') ++cursor;
  } else if (cursor < text.size() && text.at(cursor) == u' ') {
    ++cursor;
  }
  rest = text.mid(cursor);
}

// --- text -----------------------------------------------------------------------------------

TPrintTextObject::TPrintTextObject() {
  // Defaults that hold wherever the definition row names no font of its own.
  FFont = std::make_unique<TPFont>();
  FFont->Name = GetDefaultFontName();
  FFont->Size = GetDefaultFontSize();
  FFont->Color = clBlack;
  FVerticalAlign = TVerticalAlign::vaTop;
}

void TPrintTextObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  // Forces a new measurement: GetHeight compares width, text and canvas, but not the font or
  // leading that may change below.
  FMeasuredHeight = -1;
  if (!row) return;
  FTemplate = row->AddParagraph ? QStringLiteral("       ") + row->TextValue : row->TextValue;
  FPrefixTemplate = row->TextPrefix;
  FLeading = row->Leading > 0 ? row->Leading : 0;
  FMinimumHeight = row->MinHeight > 0 ? MillimetresToUnits(row->MinHeight) : 0;
  if (row->MaxHeight > 0) FMinimumHeight = MillimetresToUnits(row->MaxHeight);
  FFrameKind = row->Frame;
  if (!row->FontName.isEmpty()) FFont->Name = row->FontName;
  // Sizes of 3 or less keep the default size.
  if (row->FontSize > 3) FFont->Size = row->FontSize;
  if (row->Bold) FFont->Style |= fsBold;
  if (row->Italic) FFont->Style |= fsItalic;
}

void TPrintTextObject::SetManager(TPrintManagerAbs* manager) {
  TPrintObjectAbs::SetManager(manager);
  const bool hasManager = manager != nullptr;
  // Text without "<?" is returned as it is, without building a variable context. Without a manager
  // there are no values to expand from.
  auto expand = [&](const QString& text) {
    if (!hasManager || !text.contains(QLatin1String("<?"))) return text;
    return TParserTextVariable::ExpandTextVariables(text,
                                                    manager->TextContext(TDataTextType::dttPrint));
  };
  FText = expand(FTemplate);
  // Starts the layout from the beginning: the whole text is still to be placed and no piece has
  // been printed.
  FRemainingText = FText;
  FPrefix = expand(FPrefixTemplate);
  FContinuing = false;
}

// Measuring and drawing both go through here, so lines are wrapped with the font and spacing they
// are printed in. A null canvas is ignored.
void TPrintTextObject::SelectFontAndLeading(TPCanvas* canvas) const {
  if (!canvas) return;
  SelectFont(canvas);
  canvas->SetLineSpacing(FLeading);
}

// Measures the wrapped text in a box far higher than any text and raises the result to the minimum
// height. Without a canvas the minimum is the answer.
qint64 TPrintTextObject::GetHeight() {
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  if (!canvas) return FMinimumHeight;
  // The last result is reused only for the same width, canvas and text; -1 marks that nothing has
  // been measured yet.
  if (FMeasuredHeight >= 0 && FMeasuredWidth == FWidth && FMeasuredOn == canvas &&
      FMeasuredText == FText)
    return FMeasuredHeight;
  SelectFontAndLeading(canvas);
  QString lines;
  qint64 height = 0;
  canvas->WrapTextUnits({0, 0, FWidth, kMeasureHeight}, FText, lines, height);
  FMeasuredHeight = std::max(height, FMinimumHeight);
  FMeasuredWidth = FWidth;
  FMeasuredText = FText;
  FMeasuredOn = canvas;
  return FMeasuredHeight;
}

qint64 TPrintTextObject::GetContentWidth() {
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  if (!canvas) return 0;
  SelectFontAndLeading(canvas);
  return canvas->GetMaxLineWidthUnits(FText);
}

bool TPrintTextObject::IsEmpty() { return FText.trimmed().isEmpty(); }

std::unique_ptr<TPageObjectAbs> TPrintTextObject::CreatePageObject(TPage* page) {
  // An invisible text has no piece; PlaceOnPage tests visibility first and can therefore use the
  // result directly.
  if (!IsVisible()) return nullptr;
  auto piece = std::make_unique<TPageTextObject>(this, page);
  piece->Text = FText;
  piece->Prefix = FPrefix;
  piece->Height = GetHeight();
  piece->Width = FWidth;
  piece->FrameKind = FFrameKind;
  return piece;
}

// Places the text whole if it can, otherwise prints what fits and keeps the rest for the next
// call.
void TPrintTextObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  if (!IsVisible()) {
    done = true;
    return;
  }
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  SelectFontAndLeading(canvas);
  // Only the first call may place or move the text whole. With a body of 2500000 units and 300000
  // left, a text 400000 high is below half the body and waits for the next page, while one of
  // 1500000 starts here and is cut. A positioned text is placed whole whatever its height.
  if (!FContinuing) {
    std::unique_ptr<TPageObjectAbs> whole = CreatePageObject(page);
    const qint64 height = whole->Height;
    if (positioned || height <= page->RemainingHeight) {
      AddPiece(page, std::move(whole), positioned);
      done = true;
      return;
    }
    // A short text moves whole to the next page rather than being cut.
    if (height < page->BodyHeight / 2) {
      done = false;
      return;
    }
  }
  if (FRemainingText.isEmpty() || !canvas) {
    done = true;
    return;
  }
  QString lines;
  qint64 height = 0;
  // Wraps into the space left on the page; the lines returned tell SplitWrappedText where to cut.
  // The lower bound of 0 keeps the box from having a negative height.
  canvas->WrapTextUnits({0, 0, FWidth, std::max<qint64>(page->RemainingHeight, 0)}, FRemainingText,
                        lines, height);
  if (height > page->RemainingHeight && !page->IsFresh()) {
    // Not even one line fits below what stands on the page.
    done = false;
    return;
  }
  QString printed;
  QString rest;
  SplitWrappedText(FRemainingText, lines, printed, rest);
  auto piece = std::make_unique<TPageTextObject>(this, page);
  piece->Text = printed;
  // The prefix is printed once, on the first piece.
  piece->Prefix = FContinuing ? QString() : FPrefix;
  piece->Width = FWidth;
  piece->FrameKind = FFrameKind;
  if (height > page->RemainingHeight) {
    // A line higher than an empty page: cut at the body's bottom.
    height = std::max<qint64>(page->RemainingHeight, 0);
    piece->Clipped = true;
  }
  piece->Height = height;
  AddPiece(page, std::move(piece), false);
  // Saved for the next page. With the flag set, the next call goes straight to wrapping the rest,
  // and an empty rest ends the object.
  FRemainingText = rest;
  FContinuing = true;
  done = FRemainingText.isEmpty();
}

// Replaces the macros on a copy, so Text keeps them and can be drawn again with another copy kind.
QString TPageTextObject::ShownText() const {
  QString shown = Text;
  if (Manager && Page) {
    // Numbers count within the page's section: the second of five pages gives "2/5".
    const QString number = QString::number(Manager->SectionPageNumber(Page->Number)) + u'/' +
                           QString::number(Manager->SectionPageCount(Page->Number));
    shown.replace(QLatin1String("$page_no"), number);
  }
  // Without a marking the macro prints as nothing: its name has no place on a document.
  if (Manager) {
    QString mark;
    // With marking switched off the value 3 leads to the default case, which leaves the mark
    // empty.
    switch (Manager->CopyMarking ? Manager->CopyKind : 3) {
      case 0:
        mark = QStringLiteral("Oryginał");
        break;
      case 1:
        mark = QStringLiteral("Kopia");
        break;
      case 2:
        mark = QStringLiteral("Duplikat z dnia ") +
               Manager->PrintDate.toString(QStringLiteral("dd.MM.yyyy"));
        break;
      default:
        break;
    }
    shown.replace(QLatin1String("$oryginal_copy"), mark);
  }
  return shown;
}

void TPageTextObject::Draw(qint64 left, qint64 top) {
  TPageObjectAbs::Draw(left, top);
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  // A target canvas exists only through a manager, so the code below uses Manager without testing
  // it again.
  if (!target) return;
  TPCanvas* measuring = Manager->MeasuringCanvas;
  auto* textObject = dynamic_cast<TPrintTextObject*>(PrintObject);
  if (textObject) {
    // Both canvases need the same font: the drawing calls below are given the measuring canvas
    // along with the target.
    textObject->SelectFontAndLeading(target);
    textObject->SelectFontAndLeading(measuring);
  }
  QString prefix = Prefix;
  if (Page)
    prefix.replace(QLatin1String("$page_no"),
                   QString::number(Manager->SectionPageNumber(Page->Number)) + u'/' +
                       QString::number(Manager->SectionPageCount(Page->Number)));
  const QString text = ShownText();
  // Frame kinds from 2 up move the text 10000 units, 1 mm, away from the left edge.
  const qint64 textLeft = FrameKind >= 2 ? left + 10000 : left;
  if (!prefix.isEmpty())
    target->DrawCaptionAndTextUnits({textLeft, top, left + Width - 10000, top + Height}, prefix,
                                    text, measuring, HorizontalAlign, VerticalAlign);
  else
    target->DrawRichTextUnits({textLeft, top, left + Width, top + Height}, text, HorizontalAlign,
                              VerticalAlign, measuring);
}

// --- new page -------------------------------------------------------------------------------

void TPrintNewPageObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  if (row) FResetPageCounter = row->ResetPageCounter;
}

std::unique_ptr<TPageObjectAbs> TPrintNewPageObject::CreatePageObject(TPage* page) {
  return std::make_unique<TPageNewPageObject>(this, page);
}

void TPrintNewPageObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  done = true;
  auto piece = CreatePageObject(page);
  // The piece takes all that is left of the page, never a negative height.
  piece->Height = std::max<qint64>(page->RemainingHeight, 0);
  AddPiece(page, std::move(piece), positioned);
  // Set after the piece is added, so nothing more fits on this page. The section end then tells
  // whether page counting restarts after it.
  page->RemainingHeight = 0;
  page->SectionEnd = FResetPageCounter;
}

// --- space ----------------------------------------------------------------------------------

void TPrintSpaceObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  // A height of 0 in the row leaves the object's height as it was.
  if (row && row->MinHeight != 0) FHeight = MillimetresToUnits(row->MinHeight);
}

std::unique_ptr<TPageObjectAbs> TPrintSpaceObject::CreatePageObject(TPage* page) {
  auto piece = std::make_unique<TPageSpaceObject>(this, page);
  piece->Height = FHeight;
  return piece;
}

void TPrintSpaceObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  // Done in both cases: space cut off at the bottom is not continued. With 300000 units wanted and
  // 100000 left, the piece gets 100000 and the other 200000 are dropped.
  done = true;
  auto piece = CreatePageObject(page);
  if (FHeight > page->RemainingHeight) {
    // Cut at the page's bottom: the piece takes what is left, the object keeps its height.
    piece->Height = std::max<qint64>(page->RemainingHeight, 0);
    AddPiece(page, std::move(piece), false);
    return;
  }
  AddPiece(page, std::move(piece), positioned);
}

// --- image ----------------------------------------------------------------------------------

void TPrintImageObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  if (!row) return;
  FFileNameTemplate = row->TextValue;
  // The minimum size is preferred and the maximum is used when the minimum is 0. If both are 0,
  // the size stays 0 and drawing takes it from the picture.
  FHeight = MillimetresToUnits(row->MinHeight != 0 ? row->MinHeight : row->MaxHeight);
  FImageWidth = MillimetresToUnits(row->MinWidth != 0 ? row->MinWidth : row->MaxWidth);
}

void TPrintImageObject::SetManager(TPrintManagerAbs* manager) {
  TPrintObjectAbs::SetManager(manager);
  FFileName = FFileNameTemplate;
  if (manager && FFileName.contains(QLatin1String("<?"))) {
    // The context is a local value, so clearing its manager and language affects only this file
    // name.
    TTextVariableContext context = manager->TextContext(TDataTextType::dttString);
    context.PrintManager = nullptr;
    context.LanguageId = 0;
    FFileName = TParserTextVariable::ExpandTextVariables(FFileNameTemplate, context);
  }
}

// Stores the full paper size; Draw then fills the paper and ignores the position it is given.
void TPrintImageObject::SetPageBackground(qint64 paperWidth, qint64 paperHeight) {
  FPageBackground = true;
  FBackgroundWidth = paperWidth;
  FBackgroundHeight = paperHeight;
}

// An absolute name is used as it stands and a relative one is looked up in the resources folder.
// An empty result stands for both no name and no such file, so callers test just that.
QString TPrintImageObject::ResolveFile(const QString& name) {
  if (name.isEmpty()) return QString();
  if (QFileInfo(name).isAbsolute()) return QFileInfo::exists(name) ? name : QString();
  const QString path = GetResourcesFolder(name);
  return QFileInfo::exists(path) ? path : QString();
}

qint64 TPrintImageObject::GetHeight() {
  // A height from the definition wins; the file is read only when there is none.
  if (FHeight != 0) return FHeight;
  const QString path = ResolveFile(FFileName);
  TPCanvas* canvas = FManager ? FManager->TargetCanvas : nullptr;
  if (path.isEmpty() || !canvas || canvas->PixelsPerInch() <= 0) return 0;
  const QImage picture(path);
  if (picture.isNull()) return 0;
  return RoundHalfEven(canvas->PixelsToUnitsY(picture.height()));
}

std::unique_ptr<TPageObjectAbs> TPrintImageObject::CreatePageObject(TPage* page) {
  auto piece = std::make_unique<TPageImageObject>(this, page);
  piece->FileName = FFileName;
  piece->Height = FHeight;
  piece->Width = FImageWidth;
  return piece;
}

void TPrintImageObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  // An image is not cut: one higher than the space left waits for a later page. A positioned image
  // is placed without this test.
  if (!positioned && FHeight > page->RemainingHeight) {
    done = false;
    return;
  }
  done = true;
  AddPiece(page, CreatePageObject(page), positioned);
}

void TPageImageObject::Draw(qint64 left, qint64 top) {
  TPageObjectAbs::Draw(left, top);
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  if (!target || !target->Painter()) return;
  const QString path = TPrintImageObject::ResolveFile(FileName);
  // A missing or unreadable file prints nothing and does not stop the report.
  if (path.isEmpty()) return;
  QImage picture(path);
  if (picture.isNull()) return;
  if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    // Transparent parts print white.
    QImage white(picture.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    // The picture is painted over white, and painting is ended before the result is copied out.
    QPainter painter(&white);
    painter.drawImage(0, 0, picture);
    painter.end();
    // A new image starts with a default resolution; the picture's own must be carried over because
    // the printed size below is computed from it.
    white.setDotsPerMeterX(picture.dotsPerMeterX());
    white.setDotsPerMeterY(picture.dotsPerMeterY());
    picture = white;
  }
  auto* image = dynamic_cast<TPrintImageObject*>(PrintObject);
  TUnitsRect box;
  if (image && image->IsPageBackground()) {
    const TPaperDim& paper = Manager->Paper();
    // Moves the box back by the paper's offsets so that it starts at the paper's edge. With a
    // width of 2100000 and a left offset of 50000 it runs from -50000 to 2050000.
    box = {-paper.LeftOffset, -paper.TopOffset, image->BackgroundWidth() - paper.LeftOffset,
           image->BackgroundHeight() - paper.TopOffset};
  } else {
    // Dots per metre become dots per inch: 11811 gives 300, so a picture 600 pixels wide prints 2
    // inches wide. At least 1 is used, as a file may yield no resolution.
    const int ppiX = qMax(1, qRound(picture.dotsPerMeterX() * 0.0254));
    const int ppiY = qMax(1, qRound(picture.dotsPerMeterY() * 0.0254));
    // Width and height are settled separately, so stating only one of them does not scale the
    // other to match.
    const qint64 width =
        Width != 0 ? Width : RoundHalfEven(target->PixelsToUnitsX(picture.width(), ppiX));
    const qint64 height =
        Height != 0 ? Height : RoundHalfEven(target->PixelsToUnitsY(picture.height(), ppiY));
    box = {left, top, left + width, top + height};
  }
  target->StretchDrawUnits(box, picture);
}
