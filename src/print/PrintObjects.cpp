/*
 * Carries the common behaviour of print objects, their placed pieces, pages and the print manager.
 * A print object takes its definition, font and manager, SetWidth starts a layout pass, and
 * AddPiece moves finished pieces into a page. Drawing comes later and runs from the page through
 * its pieces, using the canvases of the manager. Lists own their items, while the links back to
 * managers, definitions and print objects are plain pointers that must stay valid as long as they
 * are used.
 */
#include "print/PrintObjects.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesPrint.h"
#include "drawing/PCanvas.h"
#include "editing/ParserTextVariable.h"
#include "foundation/Services.h"
#include "print/PrintObjectClasses.h"

// --- print object list ----------------------------------------------------------------------

TPrintObjectList::TPrintObjectList() = default;
TPrintObjectList::~TPrintObjectList() = default;

void TPrintObjectList::Add(std::unique_ptr<TPrintObjectAbs> object) {
  // Nulls are dropped here, so the loops over the items can use them unchecked.
  if (object) FItems.push_back(std::move(object));
}

TPrintObjectAbs* TPrintObjectList::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TPrintObjectList::Clear() { FItems.clear(); }

void TPrintObjectList::SetManager(TPrintManagerAbs* manager) {
  FManager = manager;
  // Reaches only the items held at this moment; one added later must get its manager another way.
  for (const auto& item : FItems) item->SetManager(manager);
}

void TPrintObjectList::SetWidth(qint64 width) {
  for (const auto& item : FItems) item->SetWidth(width);
}

qint64 TPrintObjectList::GetHeight() const {
  qint64 height = 0;
  for (const auto& item : FItems) height += item->GetHeight();
  return height;
}

// --- print object ---------------------------------------------------------------------------

TPrintObjectAbs::TPrintObjectAbs() = default;
TPrintObjectAbs::~TPrintObjectAbs() = default;

void TPrintObjectAbs::SetWidth(qint64 availableWidth) {
  // Reset runs before the new width is stored, so results of the earlier pass are gone when the
  // new one begins. FAvailableWidth keeps the unclamped value: with 50 mm offered and a minimum of
  // 60 mm, FWidth becomes 60 mm and FAvailableWidth stays at 50 mm.
  Reset();
  FAvailableWidth = availableWidth;
  FWidth = availableWidth;
  ClampWidth();
}

// Limits are in millimetres and widths in units, hence the conversions. A limit of zero or less
// does not apply.
void TPrintObjectAbs::ClampWidth() {
  if (!FDefinition) return;
  // A maximum below the minimum wins.
  if (FDefinition->MinWidth > 0 && FWidth < MillimetresToUnits(FDefinition->MinWidth))
    FWidth = MillimetresToUnits(FDefinition->MinWidth);
  // Tested after the minimum, so it has the last word: with a minimum of 80 mm and a maximum of 60
  // mm, a width of 70 mm rises to 80 and then drops to 60.
  if (FDefinition->MaxWidth > 0 && FWidth > MillimetresToUnits(FDefinition->MaxWidth))
    FWidth = MillimetresToUnits(FDefinition->MaxWidth);
}

void TPrintObjectAbs::SetDefinition(TReportComponentData* row) {
  FDefinition = row;
  // A null row clears the pointer only; alignment, spans and position keep the values taken from
  // an earlier row.
  if (!row) return;
  // The width may have been set before the definition, so the limits are applied here too. They
  // work on the current FWidth, not on the available width.
  ClampWidth();
  FHorizontalAlign = row->HorizontalAlign == THorizontalAlign::haNone ? THorizontalAlign::haLeft
                                                                      : row->HorizontalAlign;
  FVerticalAlign = row->VerticalAlign;
  FOnEveryPage = row->PrintOnEveryPage;
  // Translates the row's background type into the canvas's style number, for example 1 to 3 and 2
  // to 5. Other types give 0, for which the piece's Draw skips the background.
  switch (row->BackgroundType) {
    case 1:
      FBackgroundStyle = 3;
      break;
    case 2:
      FBackgroundStyle = 5;
      break;
    case 3:
      FBackgroundStyle = 2;
      break;
    case 4:
      FBackgroundStyle = 4;
      break;
    default:
      FBackgroundStyle = 0;
      break;
  }
  // A span of 1 or less is not stored, so the field stays 0 unless an earlier row set it.
  if (row->HeightY > 1) FRowSpan = qint32(row->HeightY);
  if (row->WidthX > 1) FColumnSpan = qint32(row->WidthX);
  FPositionX = row->Xmm;
  FPositionY = row->Ymm;
}

void TPrintObjectAbs::SetOwnedDefinition(std::unique_ptr<TReportComponentData> row) {
  // The pointer is read before the move empties the parameter. SetDefinition then replaces
  // FDefinition, which may still point to the previously owned row that the move has just freed.
  TReportComponentData* taken = row.get();
  FOwnedDefinition = std::move(row);
  SetDefinition(taken);
}

void TPrintObjectAbs::SetReport(TSysReportDst* report) {
  FReport = report;
  // Only objects that already have a font take the report's defaults, so the font must exist
  // before this call.
  if (!FFont) return;
  const QString name = report ? report->GetDefaultFontName() : QString();
  FFont->Name = name.isEmpty() ? GetDefaultFontName() : name;
  const int size = report ? report->GetDefaultFontSize() : 0;
  // Report sizes below 4, including the 0 used without a report, fall back to the object's own
  // default: 3 gives 10 in the base class, while 4 is kept.
  FFont->Size = size >= 4 ? size : GetDefaultFontSize();
}

TPrintObjectList& TPrintObjectAbs::GetChildren() {
  if (!FChildren) FChildren = PMake<TPrintObjectList>();
  return *FChildren;
}

void TPrintObjectAbs::SetManager(TPrintManagerAbs* manager) {
  FManager = manager;
  // Does not create the child list just to pass the manager on.
  if (FChildren) FChildren->SetManager(manager);
}

// The base places nothing and leaves the done flag as the caller set it. It only selects the font,
// so that text measured afterwards is measured in it.
void TPrintObjectAbs::PlaceOnPage(TPage*, bool&, bool) {
  if (FManager) SelectFont(FManager->MeasuringCanvas);
}

qint64 TPrintObjectAbs::GetContentWidth() { return FAvailableWidth; }

bool TPrintObjectAbs::IsVisible() const {
  if (!FDefinition) return true;
  TJsonValue* condition = FDefinition->GetVisible();
  if (!condition) return true;
  // Without a manager the condition is still evaluated, with a null row.
  return Service<IConditionScripts>().EvaluateConditionForRow(
      condition, FManager ? FManager->GetDataRow() : nullptr);
}

void TPrintObjectAbs::SelectFont(TPCanvas* canvas) const {
  if (FFont && canvas) canvas->SetFont(*FFont);
}

void TPrintObjectAbs::AddPiece(TPage* page, std::unique_ptr<TPageObjectAbs> piece,
                               bool positioned) const {
  if (!piece) return;
  if (positioned) {
    piece->PositionX = FPositionX;
    piece->PositionY = FPositionY;
    page->AddPositionedObject(std::move(piece));
    return;
  }
  // The height is read before the move empties the pointer. Nothing stops the remainder from going
  // below zero, so the caller decides beforehand whether the piece fits.
  page->RemainingHeight -= piece->Height;
  page->AddBodyObject(std::move(piece));
}

// --- page objects ---------------------------------------------------------------------------

TPageObjectList::TPageObjectList() = default;
TPageObjectList::~TPageObjectList() = default;

TPageObjectAbs* TPageObjectList::Add(std::unique_ptr<TPageObjectAbs> object) {
  if (!object) return nullptr;
  FItems.push_back(std::move(object));
  // The pointer stays valid while the list grows, because the vector moves the owning pointers and
  // not the objects.
  return FItems.back().get();
}

TPageObjectAbs* TPageObjectList::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TPageObjectList::SetManager(TPrintManagerAbs* manager) {
  for (const auto& item : FItems) item->SetManager(manager);
}

// Size and alignment are copied, so a later layout pass does not alter pieces already placed. Font
// and background style are still read from the print object when drawing. Height is not copied and
// stays 0 until it is set on the piece.
TPageObjectAbs::TPageObjectAbs(TPrintObjectAbs* printObject, TPage* page)
    : PrintObject(printObject), Page(page) {
  if (!printObject) return;
  Width = printObject->Width();
  RowSpan = printObject->RowSpan();
  ColumnSpan = printObject->ColumnSpan();
  HorizontalAlign = printObject->HorizontalAlign();
  VerticalAlign = printObject->VerticalAlign();
}

TPageObjectAbs::~TPageObjectAbs() = default;

void TPageObjectAbs::SetManager(TPrintManagerAbs* manager) {
  Manager = manager;
  if (FChildren) FChildren->SetManager(manager);
}

TPageObjectList& TPageObjectAbs::GetChildren() {
  if (FChildrenDeferred) {
    // Cleared before building, because BuildDeferredChildren may itself call GetChildren and would
    // otherwise start the build again without end.
    FChildrenDeferred = false;
    BuildDeferredChildren();
  }
  if (!FChildren) FChildren = PMake<TPageObjectList>();
  return *FChildren;
}

void TPageObjectAbs::DrawBackground(qint64 left, qint64 top, qint64 width, qint64 height) {
  if (Manager && Manager->TargetCanvas && PrintObject)
    Manager->TargetCanvas->FillShadedRectUnits(PrintObject->BackgroundStyle(), left, top, width,
                                               height);
}

void TPageObjectAbs::Draw(qint64 left, qint64 top) {
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  if (PrintObject) {
    PrintObject->SelectFont(target);
    // The measuring canvas gets the same font, so text measured while drawing agrees with what is
    // drawn.
    if (Manager) PrintObject->SelectFont(Manager->MeasuringCanvas);
  }
  Left = left;
  Top = top;
  if (PrintObject && PrintObject->BackgroundStyle() != 0) DrawBackground(left, top, Width, Height);
  if (FrameKind > 1 && target)
    target->DrawFrameUnits(quint8(FrameKind), left, top, Width, Height, InnerPenWidth,
                           OuterPenWidth);
}

// --- page -----------------------------------------------------------------------------------

TPage::TPage(int number, TPrintManagerAbs* manager) : Number(number), Manager(manager) {}
TPage::~TPage() = default;

TPageObjectAbs* TPage::AddBodyObject(std::unique_ptr<TPageObjectAbs> object) {
  if (object) object->Page = this;
  return FBodyObjects.Add(std::move(object));
}

TPageObjectAbs* TPage::AddPositionedObject(std::unique_ptr<TPageObjectAbs> object) {
  if (object) object->Page = this;
  return FPositionedObjects.Add(std::move(object));
}

TPageObjectAbs* TPage::LastBodyObject() const {
  // An empty body asks for index -1, which Item answers with nullptr.
  return FBodyObjects.Item(FBodyObjects.Count() - 1);
}

void TPage::SetManager(TPrintManagerAbs* manager) {
  Manager = manager;
  FBodyObjects.SetManager(manager);
  FPositionedObjects.SetManager(manager);
}

void TPage::Draw(qint64 left, qint64 top) {
  for (const auto& piece : FBodyObjects) {
    DrawPiece(piece.get(), left, top);
    // With heights 100 and 50, an overlap of 10 on the first and a start at 0, the second piece is
    // drawn at 90 and a third at 140.
    top += piece->Height - piece->Overlap;
  }
  // Positioned pieces ignore left and top. Their positions count from the paper's edge, so the
  // paper offsets come off: position 5000 with an offset of 2000 draws at 3000. They come after
  // the body and so lie over it.
  const TPaperDim* paper = Manager ? &Manager->Paper() : nullptr;
  for (const auto& piece : FPositionedObjects)
    DrawPiece(piece.get(), piece->PositionX - (paper ? paper->LeftOffset : 0),
              piece->PositionY - (paper ? paper->TopOffset : 0));
}

void TPage::DrawPiece(TPageObjectAbs* piece, qint64 left, qint64 top) {
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  QPainter* painter = target ? target->Painter() : nullptr;
  // Clipping needs a painter; without one the piece is drawn whole and gets no dashed line.
  if (!piece->Clipped || !painter) {
    piece->Draw(left, top);
    return;
  }
  const int x = target->UnitsToPixelsX(left);
  const int y = target->UnitsToPixelsY(top);
  // The far edges are converted as positions and subtracted, so that rounding cannot shift the
  // clip edge away from the line drawn at the same bottom.
  const int right = target->UnitsToPixelsX(left + piece->Width);
  const int bottom = target->UnitsToPixelsY(top + piece->Height);
  painter->save();
  painter->setClipRect(x, y, right - x, bottom - y);
  piece->Draw(left, top);
  // Lifts the clip before the line is drawn, since the line lies on the clip's edge. The second
  // save and restore keep the dashed pen from later pieces.
  painter->restore();
  painter->save();
  QPen dashed(Qt::black);
  dashed.setStyle(Qt::DashLine);
  // Never below one pixel, even where the resolution rounds the width to zero.
  dashed.setWidth(qMax(1, target->UnitsToPixelsY(2000)));
  painter->setPen(dashed);
  painter->drawLine(x, bottom, right, bottom);
  painter->restore();
}

// --- page list ------------------------------------------------------------------------------

TPageList::TPageList() = default;
TPageList::~TPageList() = default;

TPage* TPageList::Add(std::unique_ptr<TPage> page) {
  FPages.push_back(std::move(page));
  return FPages.back().get();
}

TPage* TPageList::GetPage(int number) const {
  if (number <= 0 || number > Count()) return nullptr;
  return FPages[size_t(number - 1)].get();
}

void TPageList::Clear() {
  FPages.clear();
  // The points are page numbers, so they lose their meaning together with the pages.
  FResetPoints.clear();
}

void TPageList::AddResetPoint(int pageNumber) {
  // Keeps the points strictly ascending, which both section methods rely on. After 3 and 7, adding
  // 5 or 7 changes nothing.
  if (!FResetPoints.isEmpty() && FResetPoints.last() >= pageNumber) return;
  FResetPoints.append(pageNumber);
}

int TPageList::SectionPageNumber(int n) const {
  int before = 0;
  for (int point : FResetPoints)
    if (point < n) before = point;
  return n - before;
}

int TPageList::SectionPageCount(int n) const {
  int start = 0;
  for (int point : FResetPoints) {
    // With points 3 and 7, page 5 lies in a section of 7 - 3 = 4 pages. Pages after the last point
    // count up to the current end, so that result is final only when all pages have been added.
    if (n <= point) return point - start;
    start = point;
  }
  return Count() - start;
}

void TPageList::SetManager(TPrintManagerAbs* manager) {
  FManager = manager;
  for (const auto& page : FPages) page->SetManager(manager);
}

// --- print manager base ---------------------------------------------------------------------

TPrintManagerAbs::TPrintManagerAbs() : FPaper(PMake<TPaperDim>()) {}
TPrintManagerAbs::~TPrintManagerAbs() = default;

TTableRowDstAbs* TPrintManagerAbs::GetDataRow() const {
  if (GridRow) return GridRow->GetRow();
  if (!FOptionManager) return nullptr;
  return Service<ITextVariableWindows>().ActRowOf(FOptionManager);
}

void TPrintManagerAbs::SetOptionManager(TPObject* optionManager) {
  FOptionManager = optionManager;
  // Overwrites a layout given through SetLayout, so a different layout must be set after this
  // call.
  FLayout = optionManager ? Service<ITextVariableWindows>().LayoutOf(optionManager) : nullptr;
}

TTextVariableContext TPrintManagerAbs::TextContext(TDataTextType textKind) const {
  TTextVariableContext context;
  context.Source = FLayout;
  context.LanguageId = FLanguageId;
  // The context takes a non-const manager although this method is const.
  context.PrintManager = const_cast<TPrintManagerAbs*>(this);
  context.GridRow = GridRow;
  context.TextKind = textKind;
  // The row is looked up now; a context kept while GridRow moves on still holds the old row.
  context.ActRow = GetDataRow();
  context.OptionManager = FOptionManager;
  return context;
}

TRTTIObjectList* TPrintManagerAbs::PrintObjects() const {
  return FPrintObjects ? FPrintObjects : PrintLibraryObjects();
}
