/*
 * Turns report component rows into framed form fields in two stages: print objects keep the
 * settings, expand the text variables and measure, and page objects made from them do the drawing.
 * SetDefinition has to run before SetManager, because SetManager expands the templates that the
 * definition stored. PlaceOnPage then tests the height, and CreatePageObject copies the results
 * into a page piece, which an area does for its child fields too. Draw goes back to the print
 * object for fonts and alignments, so that object must outlive its pieces. Measuring goes through
 * one canvas of the manager, whose selected font is shared state and has to be set before a text
 * is measured.
 */
#include "print/TaxForm.h"

#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/SystemConstMappers.h"
#include "drawing/PCanvas.h"
#include "editing/ParserTextVariable.h"
#include "foundation/libString.h"
#include "print/PrintObjectClasses.h"

namespace {

// Lengths are in units of 10000 to the millimetre, so this inset is 0.5 mm and a check box of
// 30000 is 3 mm wide.
constexpr qint64 kInset = 5000;
constexpr qint64 kNumberTop = 3000;
constexpr qint64 kMeasureHeight = 100000000;
constexpr qint64 kCheckSize = 30000;
constexpr qint64 kCheckLabelGap = 40000;
constexpr qint64 kCheckLabelMargin = 70000;
constexpr quint8 kCheckFrame = 21;
constexpr qint64 kOuterPen = 5000;
constexpr qint64 kInnerPen = 2000;

// Measures with whatever font is selected on the canvas, so the caller selects it first. The
// rectangle is far higher than a page, which leaves the width as the limit that matters. A result
// of 0 means there is nothing to place, and callers use it to choose a fallback.
qint64 WrappedHeight(TPCanvas* canvas, const QString& text, qint64 width) {
  if (!canvas || text.isEmpty() || width <= 0) return 0;
  QString lines;
  qint64 height = 0;
  canvas->WrapTextUnits({0, 0, width, kMeasureHeight}, text, lines, height);
  return height;
}

TPCanvas* Measuring(TPrintManagerAbs* manager) {
  return manager ? manager->MeasuringCanvas : nullptr;
}

}  // namespace

// --- base -----------------------------------------------------------------------------------

TPrintPitObject::TPrintPitObject() : FTitleFont(std::make_unique<TPFont>()) {
  FTitleFont->Name = QStringLiteral("Arial");
  FTitleFont->Size = 7;
  FTitleFont->Color = clBlack;
}

TPrintPitObject::~TPrintPitObject() = default;

// A fixed width from the definition wins over the width on offer, whichever of SetWidth and
// SetDefinition runs last.
void TPrintPitObject::SetWidth(qint64 availableWidth) {
  TPrintObjectAbs::SetWidth(availableWidth);
  if (FFixedWidth > 0) FWidth = FFixedWidth;
}

void TPrintPitObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  if (!row) return;
  FTitleFont->Size = 7;
  FTitleTemplate = row->Title;
  // A field without a title gets another default alignment for its value; a boxed field may still
  // replace it from its own row.
  if (row->Title.isEmpty()) FValueHorizontalAlign = THorizontalAlign(3);
  if (!row->FontName.isEmpty()) FTitleFont->Name = row->FontName;
  if (row->Bold) FTitleFont->Style |= fsBold;
  if (row->Italic) FTitleFont->Style |= fsItalic;
  // The sizes are reset first so that nothing stays from an earlier row. The maximum is read after
  // the minimum and replaces it: with a minimum of 40 mm and a maximum of 60 mm the field is 60 mm
  // wide, not something between them. With neither, the width stays 0 here and SetWidth decides.
  FFixedWidth = 0;
  if (row->MinWidth != 0) FFixedWidth = MillimetresToUnits(row->MinWidth);
  if (row->MaxWidth != 0) FFixedWidth = MillimetresToUnits(row->MaxWidth);
  if (FFixedWidth > 0) FWidth = FFixedWidth;
  // Works like the width, but a height left at 0 lets areas and boxed fields work out their own in
  // GetHeight.
  FHeight = 0;
  if (row->MinHeight != 0) FHeight = MillimetresToUnits(row->MinHeight);
  if (row->MaxHeight != 0) FHeight = MillimetresToUnits(row->MaxHeight);
  FFrameKind = row->Frame != 0 ? row->Frame : 2;
  FAutoNumberOff = row->AutoNumberOff;
}

// Text without "<?" holds no variable and is returned as it is, as is all text while there is no
// manager. The kind picks the context in which the values are expanded, so one template can give a
// text to print and another to compare.
QString TPrintPitObject::Expand(const QString& text, TDataTextType kind) const {
  if (!FManager || !text.contains(QLatin1String("<?"))) return text;
  return TParserTextVariable::ExpandTextVariables(text, FManager->TextContext(kind));
}

void TPrintPitObject::SetManager(TPrintManagerAbs* manager) {
  TPrintObjectAbs::SetManager(manager);
  FTitle = Expand(FTitleTemplate, TDataTextType::dttPrint);
  // Clears the number of an earlier print. Descendants therefore call this method first and set
  // their number afterwards; the other way round the number would be lost.
  FNumberText.clear();
}

void TPrintPitObject::TakeNumber(const QString& ending) {
  // The test comes before the request, so a field with numbering turned off uses up no number of
  // the sequence.
  if (FAutoNumberOff || !FManager) return;
  FNumberText = FManager->NextDocumentNumber(QStringLiteral("Pit")) + ending;
}

void TPrintPitObject::SelectTitleFont(TPCanvas* canvas) const {
  if (canvas) canvas->SetFont(*FTitleFont);
}

qint64 TPrintPitObject::GetContentWidth() { return TPrintObjectAbs::GetContentWidth(); }

// Places the field whole or not at all. An invisible field counts as done without adding a piece,
// and a positioned one skips the test for room.
void TPrintPitObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  done = true;
  if (!IsVisible()) return;
  // GetHeight may measure text, so the title font has to be on the measuring canvas before the
  // comparison below.
  SelectTitleFont(Measuring(FManager));
  // A field exactly as high as the remaining space still fits. With 200000 units left, one of
  // 250000 adds nothing and reports that it is not done.
  if (!positioned && GetHeight() > page->RemainingHeight) {
    // The print manager opens a new page; one taller than an empty body it places clipped.
    done = false;
    return;
  }
  AddPiece(page, CreatePageObject(page), positioned);
}

// The shared frame for all field kinds: MakePageObject chooses the type of the piece, the common
// settings are copied here, and FillPageObject adds what belongs to the kind. The common part
// comes first, so FillPageObject can rely on it.
std::unique_ptr<TPageObjectAbs> TPrintPitObject::CreatePageObject(TPage* page) {
  std::unique_ptr<TPageObjectAbs> made = MakePageObject(page);
  auto* piece = dynamic_cast<TPagePitObject*>(made.get());
  if (!piece) return made;
  TPCanvas* measuring = Measuring(FManager);
  SelectTitleFont(measuring);
  piece->FrameKind = FFrameKind;
  piece->OuterPenWidth = kOuterPen;
  piece->InnerPenWidth = kInnerPen;
  piece->Title = FTitle;
  piece->NumberText = FNumberText;
  // Measured in the title font selected above, including the ending of the number. It stays 0
  // without a number, so the title then starts at the plain inset.
  piece->NumberWidth =
      measuring && !FNumberText.isEmpty() ? measuring->GetTextWidthUnits(FNumberText) : 0;
  piece->Height = GetHeight();
  piece->Width = FWidth;
  piece->HorizontalAlign = FHorizontalAlign;
  piece->VerticalAlign = FVerticalAlign;
  FillPageObject(piece);
  return made;
}

// Wraps the title in the width left beside the number. If that gives nothing, the number alone
// sets the height, so a field with only a number still keeps its value below it. A title 60000
// high gives 63000 with the space above it.
qint64 TPagePitObject::GetTitleHeight() const {
  TPCanvas* measuring = Manager ? Manager->MeasuringCanvas : nullptr;
  if (TPrintPitObject* field = Field()) field->SelectTitleFont(measuring);
  qint64 height = WrappedHeight(measuring, Title, Width - NumberWidth - kInset);
  if (height == 0) height = WrappedHeight(measuring, NumberText, Width - kInset);
  return height != 0 ? height + kNumberTop : 0;
}

// Works on the page piece, since the result depends on the page the field landed on. On the second
// of five pages in a section, each "$page_no" in the text becomes "2/5".
QString TPagePitObject::WithPageNumber(const QString& text) const {
  if (!Page || !Manager || !text.contains(QLatin1String("$page_no"))) return text;
  QString shown = text;
  shown.replace(QLatin1String("$page_no"),
                QString::number(Manager->SectionPageNumber(Page->Number)) + u'/' +
                    QString::number(Manager->SectionPageCount(Page->Number)));
  return shown;
}

void TPagePitObject::Draw(qint64 left, qint64 top) {
  Left = left;
  Top = top;
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  TPCanvas* measuring = Manager ? Manager->MeasuringCanvas : nullptr;
  TPrintPitObject* field = Field();
  if (!target || !field) return;
  // The title font goes on both canvases, so that the number and title are measured in the font
  // they are drawn in.
  field->SelectTitleFont(target);
  field->SelectTitleFont(measuring);
  target->DrawFrameUnits(quint8(FrameKind), left, top, Width, Height, OuterPenWidth, InnerPenWidth);
  if (!NumberText.isEmpty())
    target->TextOutUnits(NumberText, measuring, left + kInset, top + kNumberTop);
  if (Title.isEmpty()) return;
  const qint64 titleBottom = top + GetTitleHeight();
  // With a number the title starts behind it and runs to the right edge of the field. For a width
  // of 800000 and a number 40000 wide, it spans 45000 to 800000, the same 755000 that
  // GetTitleHeight wraps in. The box starts kNumberTop below the frame, the amount GetTitleHeight
  // added, so its height is that of the wrapped text.
  const TUnitsRect box =
      NumberText.isEmpty()
          ? TUnitsRect{left + kInset, top + kNumberTop, left + Width - kInset, titleBottom}
          : TUnitsRect{left + kInset + NumberWidth, top + kNumberTop, left + Width, titleBottom};
  target->DrawRichTextUnits(box, WithPageNumber(Title), field->TitleHorizontalAlign(),
                            field->TitleVerticalAlign(), measuring);
}

// --- area -----------------------------------------------------------------------------------

TPrintPitAreaObject::TPrintPitAreaObject() = default;
TPrintPitAreaObject::~TPrintPitAreaObject() = default;

void TPrintPitAreaObject::SetWidth(qint64 availableWidth) {
  TPrintPitObject::SetWidth(availableWidth);
  // The fields get the width after a fixed width has been applied, not the width offered to the
  // area.
  GetChildren().SetWidth(FWidth);
}

void TPrintPitAreaObject::SetDefinition(TReportComponentData* row) {
  TPrintPitObject::SetDefinition(row);
  if (!row) return;
  FTextTemplate = row->TextValue;
  FLeftInset = MillimetresToUnits(row->SpaceLeft);
  FTopInset = MillimetresToUnits(row->SpaceTop);
  // An area's title is printed as it stands; its number is its prefix.
  FTitleTemplate.clear();
  FTitle = row->Title;
  if (!row->FontName.isEmpty()) FTitleFont->Name = row->FontName;
  if (row->FontSize > 0) FTitleFont->Size = row->FontSize;
  // Only the rows are read here; the fields are built from them in SetManager. Dropping the old
  // table first means a definition without components leaves none behind.
  FComponents.reset();
  if (TJsonValue* components = row->GetComponents(); components && components->Count() > 0)
    FComponents = ReadReportComponents(components->GetJson());
}

void TPrintPitAreaObject::SetManager(TPrintManagerAbs* manager) {
  // The base method expands the title from its template, which is empty for an area, and would
  // wipe the title. It is kept here and put back afterwards.
  const QString title = FTitle;
  TPrintPitObject::SetManager(manager);
  FTitle = title;
  // Set after the base call, which clears the number. An area takes its prefix from the definition
  // and nothing from the running sequence.
  FNumberText = Definition() ? Definition()->TextPrefix : QString();
  FText = Expand(FTextTemplate, TDataTextType::dttPrint);
  // The fields are made afresh for the printed row: their conditions and numbers are its.
  GetChildren().Clear();
  if (!FComponents || !manager) return;
  for (int i = 0; i < FComponents->GetRowCount(); ++i) {
    auto* component = dynamic_cast<TReportComponentData*>(FComponents->GetRow(i));
    if (!component) continue;
    QString key;
    GetPrintComponentTypeId(component->PrintComponentType, key);
    // The component's type is turned into a key, and the key into an object. A component for which
    // no object is made is passed over, and the rest still print.
    std::unique_ptr<TPrintObjectAbs> child = CreatePrintObject(manager->PrintObjects(), key);
    if (!child) continue;
    child->SetReport(FReport);
    child->SetDefinition(component);
    child->SetManager(manager);
    // A hidden field is left out of the children, so it takes up no height in the area.
    if (!child->IsVisible()) continue;
    // The width comes after the definition, so a fixed width read there can override that of the
    // area.
    child->SetWidth(FWidth);
    GetChildren().Add(std::move(child));
  }
}

qint64 TPrintPitAreaObject::GetHeight() {
  // A fixed height is taken as given, whatever the fields inside add up to.
  if (FHeight > 0) return FHeight;
  return FTopInset + GetChildren().GetHeight();
}

std::unique_ptr<TPageObjectAbs> TPrintPitAreaObject::MakePageObject(TPage* page) {
  return std::make_unique<TPagePitAreaObject>(this, page);
}

// The cast holds because MakePageObject of this same class made the piece. Child pieces are built
// recursively, so an area may hold areas, and each is owned by the piece of its area.
void TPrintPitAreaObject::FillPageObject(TPageObjectAbs* piece) {
  static_cast<TPagePitAreaObject*>(piece)->Text = FText;
  for (const auto& child : GetChildren()) {
    std::unique_ptr<TPageObjectAbs> childPiece = child->CreatePageObject(piece->Page);
    if (!childPiece) continue;
    // Draw moves down by the height of each piece, so a piece left at 0 would have the next one
    // drawn over it.
    if (childPiece->Height == 0) childPiece->Height = child->GetHeight();
    // Without a manager a child piece finds no canvas and draws nothing.
    childPiece->SetManager(FManager);
    piece->GetChildren().Add(std::move(childPiece));
  }
  // Areas framed below leave 1 mm before what follows.
  if (FFrameKind == 17 || FFrameKind == 18 || FFrameKind == 20) piece->Overlap = -10000;
}

void TPagePitAreaObject::Draw(qint64 left, qint64 top) {
  TPagePitObject::Draw(left, top);
  const auto* area = dynamic_cast<TPrintPitAreaObject*>(PrintObject);
  if (!area) return;
  // The fields are stacked below the top inset. With the area at 100000, an inset of 20000 and a
  // first field 50000 high, they start at 120000 and 170000.
  qint64 y = top + area->TopInset();
  for (const auto& child : GetChildren()) {
    // The page is handed on before each draw, because WithPageNumber needs it to replace
    // "$page_no".
    child->Page = Page;
    child->Draw(left + area->LeftInset(), y);
    y += child->Height;
  }
}

// --- boxed value ----------------------------------------------------------------------------

TPrintPitEditObject::TPrintPitEditObject() : FValueFont(std::make_unique<TPFont>()) {
  FValueFont->Name = QStringLiteral("Arial");
  FValueFont->Size = 9;
  FValueFont->Color = clBlack;
}

TPrintPitEditObject::~TPrintPitEditObject() = default;

void TPrintPitEditObject::SetDefinition(TReportComponentData* row) {
  TPrintPitObject::SetDefinition(row);
  if (!row) return;
  FValueTemplate = row->TextValue;
  FBoxWidth = MillimetresToUnits(row->FrameDataWidth);
  FGap = MillimetresToUnits(row->FrameDataSpaceBetween);
  // A count of 0 in the row leaves the count as it was, which is 0 for a new object and means free
  // text.
  if (row->FrameDataCount != 0) FBoxCount = int(row->FrameDataCount);
  FLeftInset = MillimetresToUnits(row->FrameDataSpaceLeft);
  FTopInset = MillimetresToUnits(row->FrameDataSpaceTop);
  FBoxStyle = row->FrameData;
  if (row->VerticalAlign != TVerticalAlign(1)) FValueVerticalAlign = row->VerticalAlign;
  // Only an alignment other than 0 is taken over, so the default that the base class sets for a
  // field without a title stays in force.
  if (row->HorizontalAlign != THorizontalAlign(0)) FValueHorizontalAlign = row->HorizontalAlign;
  if (!row->FontName.isEmpty()) FValueFont->Name = row->FontName;
  FValueFont->Size = row->FontSize != 0 ? row->FontSize : 9;
}

void TPrintPitEditObject::SetManager(TPrintManagerAbs* manager) {
  TPrintPitObject::SetManager(manager);
  FValue = Expand(FValueTemplate, TDataTextType::dttPrint);
  // Must follow the base call, which clears the number.
  TakeNumber(QStringLiteral(". "));
}

// Repeats the sums of CreatePageObject and GetTitleHeight, since no page piece exists yet when the
// height is needed; a change to one has to be made in the others. With a title 30000 high and a
// value 35000 high the result is 30000 + 3000 + 35000 = 68000.
qint64 TPrintPitEditObject::GetHeight() {
  if (FHeight > 0) return FHeight;
  // Without a height the field grows to its value wrapped below the title.
  TPCanvas* measuring = Measuring(FManager);
  if (!measuring) return 0;
  SelectTitleFont(measuring);
  const qint64 numberWidth = FNumberText.isEmpty() ? 0 : measuring->GetTextWidthUnits(FNumberText);
  qint64 title = WrappedHeight(measuring, FTitle, FWidth - numberWidth - kInset);
  // A field with a number but no title still keeps a line for the number, as in GetTitleHeight.
  if (title == 0) title = WrappedHeight(measuring, FNumberText, FWidth - kInset);
  if (title != 0) title += kNumberTop;
  return title + WrappedHeight(measuring, FValue, FWidth - numberWidth - kInset);
}

std::unique_ptr<TPageObjectAbs> TPrintPitEditObject::MakePageObject(TPage* page) {
  return std::make_unique<TPagePitEditObject>(this, page);
}

void TPrintPitEditObject::FillPageObject(TPageObjectAbs* piece) {
  static_cast<TPagePitEditObject*>(piece)->Value = FValue;
}

void TPagePitEditObject::Draw(qint64 left, qint64 top) {
  TPagePitObject::Draw(left, top);
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  TPCanvas* measuring = Manager ? Manager->MeasuringCanvas : nullptr;
  const auto* field = dynamic_cast<TPrintPitEditObject*>(PrintObject);
  if (!target || !field) return;
  const QString value = WithPageNumber(Value);
  target->SetFont(field->ValueFont());
  if (measuring) measuring->SetFont(field->ValueFont());
  // These insets count from the corner of the field, not from below the title, and serve only the
  // boxes and the comb. Free text starts where the title ends.
  const qint64 x = left + field->LeftInset();
  const qint64 y = top + field->TopInset();
  // Both a count and a style are needed for boxes or a comb; any other combination prints the
  // value as free text.
  if (field->BoxCount() >= 1 && field->BoxStyle() == 1) {
    target->DrawCharBoxes(field->BoxCount(), value, x, y, field->BoxWidth(), field->BoxWidth(),
                          field->Gap(), false);
  } else if (field->BoxCount() >= 1 && field->BoxStyle() == 2) {
    target->DrawCharComb(field->BoxCount(), value, x, y, field->BoxWidth(), field->BoxWidth(),
                         field->Gap(), false);
  } else {
    // Free text, also where boxes are counted but no box style is chosen.
    target->DrawRichTextUnits(
        {left + NumberWidth, top + GetTitleHeight(), left + Width - NumberWidth, top + Height},
        value, field->ValueHorizontalAlign(), field->ValueVerticalAlign(), measuring);
  }
}

// --- text -----------------------------------------------------------------------------------

TPrintPitTextObject::TPrintPitTextObject() : FValueFont(std::make_unique<TPFont>()) {
  FValueFont->Name = QStringLiteral("Arial");
  FValueFont->Size = 10;
  FValueFont->Color = clBlack;
}

TPrintPitTextObject::~TPrintPitTextObject() = default;

void TPrintPitTextObject::SetDefinition(TReportComponentData* row) {
  TPrintPitObject::SetDefinition(row);
  if (!row) return;
  FValueTemplate = row->TextValue;
  FValueFont->Size = row->FontSize != 0 ? row->FontSize : 10;
  if (!row->FontName.isEmpty()) FValueFont->Name = row->FontName;
}

// Takes no number from the sequence, so NumberWidth stays 0 in the piece and the title and text
// use the full width between the insets.
void TPrintPitTextObject::SetManager(TPrintManagerAbs* manager) {
  TPrintPitObject::SetManager(manager);
  FValue = Expand(FValueTemplate, TDataTextType::dttPrint);
}

std::unique_ptr<TPageObjectAbs> TPrintPitTextObject::MakePageObject(TPage* page) {
  return std::make_unique<TPagePitTextObject>(this, page);
}

void TPrintPitTextObject::FillPageObject(TPageObjectAbs* piece) {
  static_cast<TPagePitTextObject*>(piece)->Value = FValue;
}

void TPagePitTextObject::Draw(qint64 left, qint64 top) {
  TPagePitObject::Draw(left, top);
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  TPCanvas* measuring = Manager ? Manager->MeasuringCanvas : nullptr;
  const auto* field = dynamic_cast<TPrintPitTextObject*>(PrintObject);
  if (!target || !field) return;
  target->SetFont(field->ValueFont());
  if (measuring) measuring->SetFont(field->ValueFont());
  const qint64 titleHeight = GetTitleHeight();
  // Aligns by the piece's own alignment, copied in CreatePageObject, where a boxed field uses its
  // separate value alignment.
  target->DrawRichTextUnits({left + kInset + NumberWidth, top + titleHeight,
                             left + Width - NumberWidth - kInset, top + titleHeight + Height},
                            WithPageNumber(Value), HorizontalAlign, VerticalAlign, measuring);
}

// --- check boxes ----------------------------------------------------------------------------

TPrintPitCheckObject::TPrintPitCheckObject() = default;
TPrintPitCheckObject::~TPrintPitCheckObject() = default;

void TPrintPitCheckObject::SetDefinition(TReportComponentData* row) {
  TPrintPitObject::SetDefinition(row);
  if (row) FValueTemplate = row->TextValue;
}

void TPrintPitCheckObject::SetManager(TPrintManagerAbs* manager) {
  TPrintPitObject::SetManager(manager);
  // The boxes are rebuilt for each print, as labels and check marks depend on the values of the
  // printed row.
  FItems.clear();
  FValue = Expand(FValueTemplate, TDataTextType::dttPrint);
  // Without box positions the list stays empty, and the field prints just its frame, number and
  // title.
  TJsonValue* positions = Definition() ? Definition()->GetCheckboxPosition() : nullptr;
  if (positions && positions->Count() > 0) {
    // The value is expanded a second time as a plain string, because the text meant for printing
    // is not the one to compare.
    const QString compared = Expand(FValueTemplate, TDataTextType::dttString);
    std::unique_ptr<TTableData> rows = ReadLayoutRows(24, positions->GetJson());
    for (int i = 0; i < rows->GetRowCount(); ++i) {
      auto* box = dynamic_cast<TPrintCheckBoxData*>(rows->GetRow(i));
      if (!box) continue;
      TCheckItem item;
      item.label = Expand(box->Text, TDataTextType::dttPrint);
      item.check = std::make_unique<TCheckObject>();
      // Positions are used as they come, in the same units as the coordinates passed to Draw.
      item.check->PositionX = box->PosX;
      item.check->PositionY = box->PosY;
      // Compared as whole numbers, not as text. A value of 2 with boxes for 1, 2 and 3 checks the
      // second; if several boxes carry the same value, each of them is checked.
      item.check->Checked = TextToInt64(compared) == TextToInt64(box->FieldValue);
      FItems.push_back(std::move(item));
    }
  }
  TakeNumber(QStringLiteral("."));
}

std::unique_ptr<TPageObjectAbs> TPrintPitCheckObject::MakePageObject(TPage* page) {
  return std::make_unique<TPagePitCheckObject>(this, page);
}

void TPrintPitCheckObject::FillPageObject(TPageObjectAbs* piece) {
  auto* checks = static_cast<TPagePitCheckObject*>(piece);
  // The piece only points to the list, so this object and its items must still exist when the page
  // is drawn.
  checks->Items = &FItems;
  checks->Value = FValue;
}

void TPagePitCheckObject::Draw(qint64 left, qint64 top) {
  TPagePitObject::Draw(left, top);
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  TPCanvas* measuring = Manager ? Manager->MeasuringCanvas : nullptr;
  if (!target || !Items) return;
  for (const TCheckItem& item : *Items) {
    const qint64 x = left + item.check->PositionX;
    const qint64 y = top + item.check->PositionY;
    // The position marks the lower left corner of the box, hence the subtraction. A box at 100000
    // below the top of the field reaches from 70000 to 100000, and the cross fills the same
    // square.
    target->DrawFrameUnits(kCheckFrame, x, y - kCheckSize, kCheckSize, kCheckSize, kOuterPen,
                           kInnerPen);
    if (item.check->Checked) target->DrawCrossUnits(x, y - kCheckSize, kCheckSize, kCheckSize);
    // Labels are measured in the title font, which the base Draw has put on both canvases, so the
    // target can stand in when there is no measuring canvas.
    TPCanvas* measure = measuring ? measuring : target;
    // Keeps the label inside the field. In a field 800000 wide with a box at 600000, a label of
    // 150000 is limited to 130000. It starts 40000 from the left side of the box, 10000 past its
    // right side, and so ends at 770000.
    const qint64 labelWidth = std::min(measure->GetTextWidthUnits(item.label),
                                       Width - item.check->PositionX - kCheckLabelMargin);
    const qint64 labelHeight = measure->GetTextHeightUnits(item.label);
    target->DrawRichTextUnits({x + kCheckLabelGap, y - kCheckSize, x + kCheckLabelGap + labelWidth,
                               y - kCheckSize + labelHeight},
                              item.label, THorizontalAlign(1), TVerticalAlign(0), measuring);
  }
}
