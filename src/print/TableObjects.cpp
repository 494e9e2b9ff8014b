/*
 * Prints a data grid as a table: picks and sorts the rows, settles which columns show, measures
 * the cells, cuts the rows into page pieces and draws them. The work goes in a fixed order:
 * SetDefinition reads the settings, SetManager fetches rows and columns, SetWidth measures cells
 * and fixes widths and row heights, and PlaceOnPage or CreatePageObject then makes the pieces. The
 * table owns a caption, title, body and summary and hands them the same columns and widths. Body
 * pieces make their cells late from the body's rows and kept cells, so the body builds waiting
 * pieces before it changes either.
 */
#include "print/TableObjects.h"

#include <QtCore/QHash>
#include <QtCore/QStringTokenizer>
#include <algorithm>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/MultiLineValue.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableDst.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/DefinitionScript.h"
#include "editing/DomainValues.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "filters/CompoundConditions.h"
#include "filters/Conditions.h"
#include "filters/Grouping.h"
#include "filters/SystemFilter.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/PrintValueCanvas.h"
#include "print/SimpleObjects.h"

namespace {

// One line of words between single blanks, without tags or control characters: the wrap puts it
// on one line exactly when its words and blanks fit.
bool IsPlainLine(const QString& text) {
  if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') return false;
  QChar previous;
  for (const QChar c : text) {
    // The previous character starts as a null QChar, so the first character can't be taken for a
    // second blank. A '<' may open a tag, and a tagged text can't be measured by adding up its
    // words.
    if (c.unicode() < 0x20 || c == u'<' || (c == u' ' && previous == u' ')) return false;
    previous = c;
  }
  return true;
}

constexpr qint64 kPrintTableColumns = 13;
constexpr qint64 kMeasureHeight = 100000000;

// Fields shown by position or as a fixed text. BuildColumns keeps their columns even when no row
// holds a value, and AddColumn doesn't read them as a "$name(list)" pattern.
bool IsOrderField(const QString& field) {
  return field == QLatin1String("order_no") || field == QLatin1String("$order_no") ||
         field == QLatin1String("$adjust_title");
}

// A missing look or a missing member counts as false, so rows without a look need no check by the
// caller.
bool IsTrue(TJsonValue* look, const char* key) {
  TJsonValue* member = look ? look->FindChild(QLatin1String(key)) : nullptr;
  return member && member->GetBoolean();
}

// A text without "<?" comes back as it is, which spares building a context for each plain text.
// With a grid row the context reads that row; its ActRow is replaced only if the grid row has a
// table row behind it, otherwise the manager's own stays.
QString Expand(TPrintManagerAbs* manager, const QString& text, IGridRow* gridRow) {
  if (!manager || !text.contains(QLatin1String("<?"))) return text;
  TTextVariableContext context = manager->TextContext(TDataTextType::dttPrint);
  if (gridRow) {
    context.GridRow = gridRow;
    if (TTableRowDstAbs* row = gridRow->GetRow()) context.ActRow = row;
  }
  return TParserTextVariable::ExpandTextVariables(text, context);
}

// The value's printed text: three lines for a corrected amount of a corrected row, the value
// before and after for a changed reference of a row in correction.
QString PrintedText(TDataDstAbs* value) {
  if (!value) return QString();
  TDataDefinition* definition = value->GetDefinition();
  const quint8 state = value->GetAdjustState();
  // Three lines in the order before, value, alternate. Draw prints this text because
  // PaintingAmount turns down values in state 2.
  if (state == 2 && definition && definition->GetAdjustKind() == 2)
    return value->GetBeforeValue()->GetPrintText() + u'\r' + value->GetPrintText() + u'\r' +
           value->GetAlternateValue()->GetPrintText();
  // The blank middle line keeps the three-line layout of a corrected amount, with the old text on
  // the first line and the new one on the third. An unchanged reference prints once.
  if (state == 1 && value->IsReference() && value->HasBeforeValue()) {
    const QString before = value->GetBeforeValue()->GetPrintText();
    if (before != value->GetPrintText())
      return before + QStringLiteral("\r \r") + value->GetPrintText();
  }
  return value->GetPrintText();
}

// An amount paints itself, but for one of a corrected row, which shows its three texts.
TCurrencyData* PaintingAmount(TDataDstAbs* value) {
  auto* amount = dynamic_cast<TCurrencyData*>(value);
  return amount && value->GetAdjustState() != 2 ? amount : nullptr;
}

// An amount in a foreign currency shown with its converted amount above it takes two lines.
bool TakesTwoLines(TDataDstAbs* value, quint8 currencyDisplayType) {
  // Display type 0 is the one case with both amounts stacked. MeasureRows doubles the cell's
  // height on this answer, so it must agree with what the amount paints in Draw.
  TCurrencyData* amount = PaintingAmount(value);
  return amount && amount->IsTwoCurrency() && currencyDisplayType == 0;
}

// The lines of a value of several lines, 15000 apart: each as high as the text "a", a line
// 6500 above every one but the first.
constexpr qint64 kLineSpacing = 15000;
constexpr qint64 kLineRuleAbove = 6500;
constexpr qint64 kLineRulePen = 2000;

QString LinesText(IMultiLineValue* lines) {
  QStringList texts;
  for (TDataDstAbs* value : lines->GetLineValues())
    texts << (value ? value->GetPrintText() : QString());
  return texts.join(u'\r');
}

// Gaps lie between lines only: three lines of height 30000 take 3 * 30000 + 2 * 15000 = 120000. No
// lines give 0, which keeps a lone negative gap out of the row height.
qint64 LinesHeight(IMultiLineValue* lines, TPCanvasAbstract* canvas) {
  const qint64 count = lines->GetLineValues().size();
  if (count == 0) return 0;
  return count * canvas->GetTextHeightUnits(QStringLiteral("a")) + (count - 1) * kLineSpacing;
}

// Draws the lines from the top of the box with a rule between neighbours. A null line value leaves
// its place blank but still takes its step and its rule, so the lines below stay where LinesHeight
// counted them. Without a measuring canvas the target measures for itself.
void DrawLines(IMultiLineValue* lines, const TUnitsRect& box, THorizontalAlign align,
               TPCanvas* target, TPCanvas* measuring) {
  if (!measuring) measuring = target;
  const QList<TDataDstAbs*> values = lines->GetLineValues();
  // The same step as in LinesHeight. With a text height of 30000 the lines start at 0, 45000 and
  // 90000, and the rules lie 6500 higher, at 38500 and 83500, inside the 15000 gap.
  const qint64 step = measuring->GetTextHeightUnits(QStringLiteral("a")) + kLineSpacing;
  // Both pens are copied before either width is set. When target and measuring are the same
  // canvas, both copies hold the original pen and the restore at the end is still right.
  const TPPen targetPen = target->GetPen();
  const TPPen measuringPen = measuring->GetPen();
  target->SetPenWidthUnits(kLineRulePen);
  measuring->SetPenWidthUnits(kLineRulePen);
  qint64 top = box.Top;
  for (int i = 0; i < values.size(); ++i, top += step) {
    if (i > 0) target->HorizontalLineUnits(box.Left, top - kLineRuleAbove, box.Right - box.Left);
    if (values.at(i))
      target->DrawRichTextUnits(TUnitsRect{box.Left, top, box.Right, box.Bottom},
                                values.at(i)->GetPrintText(), align, TVerticalAlign::vaTop,
                                measuring);
  }
  target->GetPen() = targetPen;
  measuring->GetPen() = measuringPen;
}

IGridColumn* FindGridColumn(TGridDataAbs* gridData, const QString& field) {
  return gridData ? gridData->GetColumnList()->FindByName(field) : nullptr;
}

}  // namespace

// --- parts ----------------------------------------------------------------------------------

void TPrintTablePart::SetTableColumns(const TPrintTableColumnList& columns) {
  // Copies the pointers, not the column rows. The rows stay with the table, in its column
  // definition or its made rows, and must outlive the part. SetWidth calls this again after
  // trimming, because the copy doesn't follow the table's own list.
  FColumns.assign(columns.begin(), columns.end());
}

void TPrintTablePart::SetShape(THorizontalAlign align, qint64 width, qint64 availableWidth) {
  FHorizontalAlign = align;
  FWidth = width;
  FAvailableWidth = availableWidth;
}

// The part has a font of its own, so a later change of the table's font reaches it only through
// another call.
void TPrintTablePart::SetFont(const TPFont& font) {
  if (!FFont) FFont = std::make_unique<TPFont>();
  *FFont = font;
}

// Fills in what every kind of piece needs before its rows are built. First and last are zero-based
// and both included; the height is that of the whole piece, outer lines too. SetShape must have
// run, since the piece takes its width and alignment from there.
void TPrintTablePart::PreparePiece(TPageGridObject* piece, int first, int last,
                                   qint64 height) const {
  piece->FirstRow = first;
  piece->LastRow = last;
  piece->RowBase = 0;
  piece->Height = height;
  piece->Width = FWidth;
  piece->HorizontalAlign = FHorizontalAlign;
  piece->SetManager(FManager);
}

// --- body -----------------------------------------------------------------------------------

void TPrintTableBodyObject::RemovePendingPiece(TPageTableBodyObject* piece) {
  FPendingPieces.erase(std::remove(FPendingPieces.begin(), FPendingPieces.end(), piece),
                       FPendingPieces.end());
}

// Makes the cells of all waiting pieces while the rows, kept cells and heights they read are still
// the old ones. The list is moved out first because a piece takes itself off FPendingPieces as it
// builds, which would upset a loop over that list.
void TPrintTableBodyObject::BuildPendingPieces() {
  const std::vector<TPageTableBodyObject*> pieces = std::move(FPendingPieces);
  FPendingPieces.clear();
  for (TPageTableBodyObject* piece : pieces) piece->GetChildren();
}

// Waiting pieces are built before FRows changes, since they look their rows up by index.
// Everything measured for the old rows then goes, and placing starts again from the first row.
void TPrintTableBodyObject::SetRows(TGridDataAbs* gridData, const QList<IGridRow*>& rows) {
  BuildPendingPieces();
  FGridData = gridData;
  FRows = rows;
  FOrderColumnInData = FindGridColumn(gridData, QStringLiteral("order_no")) != nullptr;
  FRowHeights.clear();
  KeepCells({}, 0);
  FNextRow = 0;
  FLastPiece = nullptr;
}

const TPrintTableColumnList& TPrintTableBodyObject::TableColumns() const {
  static const TPrintTableColumnList none;
  return FTableColumns ? *FTableColumns : none;
}

// Keeps the cells as one row-by-row block. The size must be rows times columns, for example 12
// cells for 3 rows of 4 columns; anything else is dropped, and CellOf then makes each cell when
// asked.
void TPrintTableBodyObject::KeepCells(std::vector<TCell> cells, int columns) {
  BuildPendingPieces();
  FKeptCells = std::move(cells);
  FKeptColumns = columns;
  if (FKeptColumns <= 0 || FKeptCells.size() != size_t(FRows.size()) * size_t(FKeptColumns)) {
    FKeptCells.clear();
    FKeptColumns = 0;
  }
}

// Hands the cell storage over and sets the kept column count to 0. From then until the next
// KeepCells, CellOf makes cells afresh instead of reading old ones, which SetWidth relies on while
// it measures.
std::vector<TPrintTableBodyObject::TCell> TPrintTableBodyObject::TakeKeptCells() {
  BuildPendingPieces();
  std::vector<TCell> cells = std::move(FKeptCells);
  FKeptCells.clear();
  FKeptColumns = 0;
  return cells;
}

// Gives what one cell shows, from the kept cells if they cover it, otherwise made here. The cases
// go from the special fields through a computed text to the row's value, and the first that fits
// wins. Made is false where the row has no cell at all, which callers must tell apart from an
// empty text.
TPrintTableBodyObject::TCell TPrintTableBodyObject::CellOf(int rowIndex, int column) {
  TCell cell;
  const TPrintTableColumnList& columns = TableColumns();
  if (rowIndex < 0 || rowIndex >= FRows.size() || column < 0 || column >= int(columns.size())) {
    cell.Made = false;
    return cell;
  }
  // The stride is the column count at measuring time, so with 4 kept columns row 2, column 1 is
  // entry 9. It stays right after SetWidth drops columns, because they go from the end and the
  // indexes of the others don't move.
  if (column < FKeptColumns) return FKeptCells[size_t(rowIndex) * size_t(FKeptColumns) + column];
  IGridRow* gridRow = FRows.at(rowIndex);
  TPrintTableColumnData* definition = columns[size_t(column)];
  const QString& field = definition->Field;
  // The number counts from 1 through all rows of the table, not per page. An "order_no" that the
  // grid data has as a real column is left to the value lookup below.
  if ((field == QLatin1String("order_no") && !FOrderColumnInData) ||
      field == QLatin1String("$order_no")) {
    cell.Text = QString::number(rowIndex + 1);
    return cell;
  }
  if (field == QLatin1String("$adjust_title")) {
    if (!gridRow->IsGridRowAdjusted()) {
      cell.Made = false;
      return cell;
    }
    cell.Text = QStringLiteral("<i>przed</i> <i>korekta</i> <i>po</i>");
    return cell;
  }
  // A text marked as sumable isn't expanded here: AddComputedColumns has already turned it into an
  // amount stored on the row, found below by field name.
  if (!definition->TextCell.trimmed().isEmpty() && !definition->Sumable) {
    cell.Text = Expand(FManager, definition->TextCell, gridRow);
    return cell;
  }
  TDataDstAbs* value = gridRow->FindValueByName(field);
  // One shared zero stands in for a missing value. It is marked so that CellAlignment sets it to
  // the right like an amount.
  if ((!value || value == TDataDstAbs::GetEmptyValue()) && definition->PrintZero) {
    value = GetSharedZeroAmount();
    cell.SharedZero = value != nullptr;
  }
  cell.Value = value;
  if (auto* lines = dynamic_cast<IMultiLineValue*>(value)) {
    cell.Lines = lines;
    cell.Text = LinesText(lines);
    return cell;
  }
  cell.Text = PrintedText(value);
  return cell;
}

// Works out each row's height as that of its highest cell, and sends placing back to the first
// row. It needs the final column widths, so SetWidth calls it last. Without a measuring canvas all
// heights stay 0.
void TPrintTableBodyObject::MeasureRows() {
  BuildPendingPieces();
  FNextRow = 0;
  FLastPiece = nullptr;
  FRowHeights.assign(size_t(FRows.size()), 0);
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  if (!canvas) return;
  SelectFont(canvas);
  const int columns = int(TableColumns().size());
  // A text that fits its column on one line is one line high: only the others are wrapped.
  const qint64 lineHeight = canvas->GetTextHeightUnits(QStringLiteral(" "));
  for (int r = 0; r < FRows.size(); ++r) {
    qint64 height = 0;
    for (int p = 0; p < columns; ++p) {
      const TCell cell = CellOf(r, p);
      if (cell.Lines) {
        height = std::max(height, LinesHeight(cell.Lines, canvas));
        continue;
      }
      if (!cell.Made || cell.Text.isEmpty()) continue;
      const qint64 width = std::max<qint64>(FColumnWidths.At(p), 1);
      const int pixels = canvas->UnitsToPixelsX(width);
      // Both sides are in pixels. A one-line width of 180 in a column of 200 takes the line height
      // at once; 230 goes to the wrap. A width below 0 means the text was not measured as a plain
      // line, so it is wrapped too.
      qint64 cellHeight = cell.OneLineWidth >= 0 && pixels > 0 && cell.OneLineWidth <= pixels
                              ? lineHeight
                              : canvas->GetTextHeightForWidthUnits(cell.Text, width);
      if (TakesTwoLines(cell.Value, FCurrencyDisplayType)) cellHeight *= 2;
      height = std::max(height, cellHeight);
    }
    FRowHeights[size_t(r)] = height;
  }
}

// An index outside the measured rows gives 0, so heights can be asked for before the first
// measuring.
qint64 TPrintTableBodyObject::GetRowHeight(int index) const {
  return index >= 0 && index < int(FRowHeights.size()) ? FRowHeights[size_t(index)] : 0;
}

// The gap is counted between rows, not after the last: three rows of 40000 with a gap of 2000 make
// 124000 plus the outer height. PlaceOnPage adds up a piece in the same way.
qint64 TPrintTableBodyObject::GetHeight() {
  qint64 height = GetOuterHeight();
  for (int r = 0; r < FRows.size(); ++r) height += GetRowHeight(r) + (r > 0 ? RowGap : 0);
  return height;
}

std::unique_ptr<TPageObjectAbs> TPrintTableBodyObject::CreatePageObject(TPage* page) {
  return std::make_unique<TPageTableBodyObject>(this, page);
}

// Puts the next run of rows on the page and remembers in FNextRow where the following page goes
// on. Done turns true once the last row is placed. A positioned table isn't cut: all remaining
// rows go into one piece whatever room is left.
void TPrintTableBodyObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  FPlacedRows = false;
  const int count = int(FRows.size());
  done = FNextRow >= count;
  if (done) return;
  const qint64 outer = GetOuterHeight();
  // Waits for the next page if the first row doesn't fit and less than half the page body is left.
  // With a body of 1000000 and 400000 left, a row needing 450000 waits; with 600000 left, a row
  // needing 700000 is placed all the same, so a row higher than a page can't hold the layout up
  // for good.
  if (!positioned && page->RemainingHeight < outer + GetRowHeight(FNextRow) &&
      page->RemainingHeight < page->BodyHeight / 2)
    return;
  const int first = FNextRow;
  qint64 used = outer;
  qint64 gap = 0;
  while (!done) {
    // With 100 left, an outer height of 10, rows of 40 and a gap of 5, the first row brings the
    // used height to 50 and the second to 95. The third needs 45 more and opens the next page.
    const qint64 height = GetRowHeight(FNextRow);
    // A row that fits exactly is taken; a piece takes at least one row.
    if (!positioned && FNextRow != first && page->RemainingHeight - used < height + gap) break;
    used += gap + height;
    ++FNextRow;
    done = FNextRow == count;
    gap = RowGap;
  }
  auto piece = std::make_unique<TPageTableBodyObject>(this, page);
  PreparePiece(piece.get(), first, FNextRow - 1, used);
  piece->BuildTableRows();
  // Taken before AddPiece moves the piece away. The table reads it right after this call to learn
  // which rows the page's summary covers.
  FLastPiece = piece.get();
  FPlacedRows = true;
  AddPiece(page, std::move(piece), positioned);
}

// --- summary --------------------------------------------------------------------------------

TPrintTableSummary::TPrintTableSummary() = default;
TPrintTableSummary::~TPrintTableSummary() = default;

void TPrintTableSummary::SetRows(TGridDataAbs* gridData, const QList<IGridRow*>& rows) {
  FGridData = gridData;
  FRows = rows;
}

// A new pass must not go on adding to the last one's total, which also lies in a piece of that
// pass. The range 0 to -1 holds no rows.
void TPrintTableSummary::SetManager(TPrintManagerAbs* manager) {
  TPrintTablePart::SetManager(manager);
  FCarried = nullptr;
  FirstBodyRow = 0;
  LastBodyRow = -1;
}

// A column can be summed only if the grid data has it under the same field name with a countable
// definition. Order numbers and plain computed texts therefore have no total.
bool TPrintTableSummary::IsSummable(int column) const {
  if (!FTableColumns || column < 0 || column >= int(FTableColumns->size())) return false;
  IGridColumn* gridColumn = FindGridColumn(FGridData, (*FTableColumns)[size_t(column)]->Field);
  return gridColumn && gridColumn->Definition && gridColumn->Definition->IsCountable();
}

// Row numbers start at 1 and follow the order in which PlaceOnPage adds its rows: this page,
// earlier pages, total. Type 2 has a single row and takes the total's label whatever its number;
// other numbers outside 1 to 4 give an empty text.
QString TPrintTableSummary::Label(int rowNumber) const {
  static const char* const labels[] = {"<?$text.on_page?>", "<?$text.prev_page?>",
                                       "<?$text.total?>", "<?$text.balanse?>"};
  if (SummaryType == 2) return Expand(FManager, QString::fromLatin1(labels[2]), nullptr);
  if (rowNumber < 1 || rowNumber > 4) return QString();
  return Expand(FManager, QString::fromLatin1(labels[rowNumber - 1]), nullptr);
}

// Finds the first summable column and decides whether the label fits in the room before it. The
// summary's own widths begin with the label, if there is one, and go on with the columns from the
// first summable one, so their indexes differ from the table's. BuildCells makes up for that.
void TPrintTableSummary::ComputeLabel(const TSizeMMList& widths, qint64 columnGap) {
  FirstSummable = -1;
  LabelMissing = false;
  qint64 offset = 0;
  const int count = widths.Count();
  for (int k = 0; k < count; ++k) {
    if (IsSummable(k)) {
      FirstSummable = k;
      break;
    }
    offset += widths.At(k) + columnGap;
  }
  qint64 labelWidth = 0;
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  if (canvas && SummaryType != 0) {
    SelectFont(canvas);
    labelWidth = canvas->GetTextWidthUnits(SummaryType == 2 ? Label(3) : Label(2));
  }
  FColumnWidths.Clear();
  if (FirstSummable < 0) {
    HorizontalOffset = 0;
    return;
  }
  // The label ends one gap before the first sum. After columns of 30000 and 50000 with gaps of
  // 2000 the offset is 84000; a label of 20000 starts at 62000 and ends at 82000. A label wider
  // than the offset is left out, and the summary starts right at the first summed column.
  if (labelWidth <= offset) {
    HorizontalOffset = offset - labelWidth - columnGap;
    FColumnWidths.Add(labelWidth);
  } else {
    LabelMissing = true;
    HorizontalOffset = offset;
  }
  for (int k = FirstSummable; k < count; ++k) FColumnWidths.Add(widths.At(k));
}

qint64 TPrintTableSummary::LineHeight() const {
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  if (!canvas || FRows.isEmpty()) return 0;
  SelectFont(canvas);
  return canvas->GetTextHeightUnits(QStringLiteral("Ala"));
}

// Gaps lie between lines only, hence one is taken off: three lines of 40000 with a gap of 2000
// make 3 * 42000 - 2000 = 124000 plus the outer height. Type 0 takes no room.
qint64 TPrintTableSummary::GetHeight() {
  const qint64 line = LineHeight();
  switch (SummaryType) {
    case 1:
      return GetOuterHeight() + (line + RowGap) * 3 - RowGap;
    case 2:
      return GetOuterHeight() + line;
    case 3:
      return GetOuterHeight() + (line + RowGap) * 4 - RowGap;
    default:
      return 0;
  }
}

std::unique_ptr<TPageObjectAbs> TPrintTableSummary::CreatePageObject(TPage*) { return nullptr; }

// Adds the sums up in a small grid data of their own, which then passes to the piece. The caller
// must first set FirstBodyRow and LastBodyRow for type 1; type 2 adds all rows and ignores the
// range. It never asks for another page, so done is true from the start.
void TPrintTableSummary::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  done = true;
  auto* source = dynamic_cast<TGridData*>(FGridData);
  if (!source || (SummaryType != 1 && SummaryType != 2)) return;
  std::unique_ptr<TGridData> sums = CreateSummaryGridData(*source);
  auto addRow = [&sums]() {
    IGridRow* row = sums->AddEmptyRow();
    row->CreateColumnValues(sums->GetColumnList());
    return row;
  };
  // With 100 on the first page and 50 on the second, the second page shows 50, then 100 carried
  // over, then 150. The row order must match that of Label.
  if (SummaryType == 1) {
    IGridRow* pageSum = addRow();
    for (int r = FirstBodyRow; r <= LastBodyRow && r < FRows.size(); ++r)
      if (r >= 0) pageSum->AddRowValues(FRows.at(r));
    IGridRow* previous = addRow();
    if (FCarried) previous->AddRowValues(FCarried);
    IGridRow* total = addRow();
    total->AddRowValues(previous);
    total->AddRowValues(pageSum);
    // The row belongs to the sums that move into the piece below. It keeps its address there, so
    // the next page can read it as long as this piece lives.
    FCarried = total;
  } else {
    IGridRow* total = addRow();
    for (IGridRow* row : FRows) total->AddRowValues(row);
  }
  auto piece = std::make_unique<TPageTableSummary>(this, page, std::move(sums));
  PreparePiece(piece.get(), 0, piece->Sums()->GetRowCount() - 1, GetHeight());
  piece->BuildSummaryRows();
  AddPiece(page, std::move(piece), positioned);
}

// --- table ----------------------------------------------------------------------------------

TPrintTableObject::TPrintTableObject()
    : FCaption(PMake<TPrintTextObject>()),
      FTitle(PMake<TPrintTitleFrameObject>()),
      FBody(PMake<TPrintTableBodyObject>()),
      FSummary(PMake<TPrintTableSummary>()) {
  FFont = std::make_unique<TPFont>();
  FFont->Name = GetDefaultFontName();
  FFont->Size = 8;
  FFont->Color = clBlack;
}

TPrintTableObject::~TPrintTableObject() {
  // Computed values hang on rows that may belong to the grid data released next, so they must come
  // off while those rows still exist.
  ReleaseComputedValues();
  ReleaseGridData();
  // The title's cells refer to rows kept here.
  FTitle.reset();
}

// Takes over the table's settings and passes them to the parts. The flags for title and caption
// are stored the other way round than in the definition, where they say what not to print.
void TPrintTableObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  if (!row) return;
  if (!row->FontName.isEmpty()) FFont->Name = row->FontName;
  // A size of 3 or less counts as not set and leaves the font's present size, 8 from the
  // constructor.
  if (row->FontSize > 3) FFont->Size = row->FontSize;
  if (row->Bold) FFont->Style |= fsBold;
  if (row->Italic) FFont->Style |= fsItalic;
  // The caption is a centred line of its own.
  FMadeRows.push_back(ReadReportComponents(QStringLiteral("[{}]")));
  auto* captionRow = dynamic_cast<TReportComponentData*>(FMadeRows.back()->GetRow(0));
  captionRow->HorizontalAlign = THorizontalAlign::haCenter;
  captionRow->FontName = FFont->Name;
  captionRow->FontSize = FFont->Size;
  FCaption->SetDefinition(captionRow);
  for (TPrintTablePart* part :
       std::initializer_list<TPrintTablePart*>{FTitle.get(), FBody.get(), FSummary.get()}) {
    // The qualified name calls the grid's own version straight, past any override in the part. The
    // font follows, because each part selects its own copy.
    part->TPrintGridObject::SetDefinition(row);
    part->SetFont(*FFont);
  }
  FTitle->SetOnEveryPage(true);
  FSummary->SummaryType = row->SummaryType;
  FShowTitle = !row->DontShowTitle;
  FShowCaption = !row->DontPrintFilterDescription;
  FBody->SetCurrencyDisplayType(row->CurrencyDisplayType);
  // Without column rows this stays null, and BuildColumns then takes the columns of the grid data.
  FColumnRows.reset();
  if (TJsonValue* columns = row->GetTableColumns(); columns && columns->Count() > 0)
    FColumnRows = ReadLayoutRows(kPrintTableColumns, columns->GetJson());
}

// Makes one line each for the filters, the search text and a print of selected rows. With none of
// them the text is empty and PlaceOnPage leaves the caption out.
QString TPrintTableObject::LimitationDescription() const {
  if (!FOptionManager) return QString();
  QStringList lines;
  IPrintTableSource& source = Service<IPrintTableSource>();
  const QString filters = source.FilterDescription(FOptionManager);
  if (!filters.isEmpty()) lines << filters;
  TDataBaseModelDst* model = source.ManagerModel(FOptionManager);
  const QString search = model ? model->GetSearchText() : QString();
  if (!search.isEmpty())
    lines << QStringLiteral("Wydruk ograniczony do pozycji zawierających ciąg znaków \"") + search +
                 u'"';
  if (FManager && FManager->SelectedRowsOnly && model && model->Selection().HasSelection())
    lines << QStringLiteral("Wydruk ograniczony do pozycji zaznaczonych przez użytkownika");
  return lines.join(u'\r');
}

void TPrintTableObject::ReleaseGridData() {
  // Copies go before the grid data whose lines they show.
  while (!FKeptGridData.empty()) FKeptGridData.pop_back();
  // Rows picked out by a relation belong to these print grids, so they go after the grid data that
  // list them.
  FPrintGridData.clear();
}

void TPrintTableObject::KeepGridData(std::unique_ptr<TGridDataAbs> made) {
  if (made) FKeptGridData.push_back(std::move(made));
}

// Finds the rows to print: the table field of the current data row if the definition names one,
// otherwise the rows of an option's model, narrowed by a relation if there is one. It also sets
// FOptionManager, which the caption, the relation and the choice of selected rows read later; for
// a table field it stays null. The grid data returned belongs to the window or to this object,
// never to the caller.
TGridDataAbs* TPrintTableObject::GetGridData(TPrintManagerAbs* manager) {
  FOptionManager = nullptr;
  TReportComponentData* definition = FDefinition;
  if (!definition || !manager) return nullptr;
  IPrintTableSource& source = Service<IPrintTableSource>();
  // Sort columns of the definition.
  QList<QPair<QString, bool>> sortColumns;
  if (TJsonValue* sorts = definition->FindChild(QStringLiteral("column_to_sort"))) {
    for (int i = 0; i < sorts->Count(); ++i) {
      TJsonValue* item = sorts->GetItem(i);
      TJsonValue* field = item ? item->FindChild(QStringLiteral("field")) : nullptr;
      TJsonValue* desc = item ? item->FindChild(QStringLiteral("sort_direction_desc")) : nullptr;
      if (field) sortColumns.append({field->GetString(), desc && desc->GetBoolean()});
    }
  }
  const bool natural = sortColumns.isEmpty();
  QString name = definition->Name;
  bool linkUnnamed = false;
  TJsonValue* relation = definition->GetRelation();
  const bool hasRelation = relation && relation->Count() > 0;
  if (!natural && name.isEmpty()) {
    name = QStringLiteral("_print_not_natural");
    linkUnnamed = definition->IdSysView == 0 && definition->IdSysViewGroup == 0 && !hasRelation;
  }
  TGridDataAbs* gridData = nullptr;
  if (definition->IdSysField > 0) {
    TDataBaseDstAbs* dataBase = TDataBaseDstAbs::Instance();
    TFieldDstAbs* field = dataBase ? dataBase->GetSysField(definition->IdSysField) : nullptr;
    TTableRowDstAbs* dataRow = manager->GetDataRow();
    TDataDstAbs* value = field && dataRow ? dataRow->FindValue(field->GetName()) : nullptr;
    // A table inside the row gets grid data made for it and kept here. A value of another kind is
    // reported and nothing prints; with no value at all the result is null without a message.
    if (auto* table = dynamic_cast<TTableDst*>(value)) {
      std::unique_ptr<TGridData> made = TSystemFilter::CreateGridData(table);
      gridData = made.get();
      KeepGridData(std::move(made));
    } else if (value) {
      ShowInfo(QStringLiteral("Wskazano pole w tabeli, które nie jest polem tabelarycznym: "
                              "FieldName: ") +
               field->GetName() + QStringLiteral("IdField:") +
               QString::number(definition->IdSysField));
      return nullptr;
    }
  } else {
    // Without an option of its own, or without a layout, the table prints the option its manager
    // already shows.
    if (definition->IdSysOption == 0 || !manager->Layout())
      FOptionManager = manager->OptionManager();
    else
      // A grouped table without a grouping view prints a manager the window has: none is made.
      FOptionManager = source.LayoutManager(
          manager, name, definition->IdSysView, definition->IdSysOption,
          !(FGrouped && definition->IdSysViewGroup == 0), linkUnnamed, definition);
    TDataBaseModelDst* model = FOptionManager ? source.ManagerModel(FOptionManager) : nullptr;
    if (hasRelation) {
      gridData = GetGridDataFromRelation();
    } else if (model) {
      gridData = model->GetGridData() ? model->GetGridData() : model->GetGrid();
    }
  }
  if (!natural && gridData) {
    // The print's own order goes into a copy: the window keeps its grid as it is.
    if (auto* shown = dynamic_cast<TGridData*>(gridData)) {
      std::unique_ptr<TGridData> copy = TGridData::CreateCopy(*shown);
      // The copy lists the same row objects, so sorting changes their order in the copy alone,
      // while a change to a row's values would show in the window too.
      for (IGridRow* line : shown->GetRows().Rows()) copy->GetRows().Add(line);
      TGridData* sorted = copy.get();
      gridData = sorted;
      KeepGridData(std::move(copy));
      sorted->SortNames().clear();
      for (const auto& sort : sortColumns) sorted->SortNames().append(sort.first);
      sorted->GetRows().Ascending = !sortColumns.back().second;
      sorted->SetDefaultAscending(!sortColumns.back().second);
      sorted->SetSortColumn(nullptr);
      sorted->SortRows();
    }
  }
  return gridData;
}

// Keeps the rows of the option that match the current row in every usable pair of the relation.
// FOptionManager must be set before the call, as GetGridData does. Null comes back if no pair
// yields a master manager or the option has no print data.
TGridDataAbs* TPrintTableObject::GetGridDataFromRelation() {
  IPrintTableSource& source = Service<IPrintTableSource>();
  TDataBaseDstAbs* dataBase = TDataBaseDstAbs::Instance();
  TJsonValue* relation = FDefinition ? FDefinition->GetRelation() : nullptr;
  const int pairs = relation ? relation->Count() : 0;
  auto condition = std::make_unique<TAndCondition>();
  TPObject* master = nullptr;
  auto number = [](TJsonValue* item, const char* key) {
    TJsonValue* member = item->FindChild(QLatin1String(key));
    return member ? member->GetInteger() : 0;
  };
  for (int i = 0; i < pairs; ++i) {
    TJsonValue* item = relation->GetItem(i);
    if (!item) continue;
    const qint64 optionId = number(item, "id_sys_option");
    TJsonValue* nameMember = item->FindChild(QStringLiteral("name"));
    TPObject* masterManager =
        optionId == 0 || !FManager->Layout()
            ? FOptionManager
            : source.LayoutManager(FManager, nameMember ? nameMember->GetString() : QString(), 0,
                                   optionId, true, false, nullptr);
    if (!masterManager) continue;
    master = masterManager;
    // Without a master field the pair joins on "id".
    const qint64 masterId = number(item, "id_sys_field-master");
    QString masterName = QStringLiteral("id");
    if (masterId != 0 && dataBase)
      if (TFieldDstAbs* field = dataBase->GetSysField(masterId)) masterName = field->GetName();
    TFieldDstAbs* detail =
        dataBase ? dataBase->GetSysField(number(item, "id_sys_field-detail")) : nullptr;
    if (!detail) {
      ShowInfo(QStringLiteral(
          "Nie podano pola Detail w relacji. (TPrintTableObject.GetGridDataFromRelation)"));
      continue;
    }
    TDataDstAbs* value = nullptr;
    // The grid row being printed comes before the manager's data row, so a table nested in a grid
    // follows the line it stands on.
    if (FManager->GridRow)
      value = FManager->GridRow->FindValueByName(masterName);
    else if (TTableRowDstAbs* row = FManager->GetDataRow())
      value = row->FindValue(masterName);
    // A single pair compares for equality; with several pairs each one tests membership in a set
    // that here gets one value. All of them join in the same "and" condition.
    if (pairs == 1) {
      std::unique_ptr<TParamEqualValueCondition> equal =
          TParamEqualValueCondition::CreateForField(detail);
      equal->SetValueFrom(value);
      condition->Add(std::move(equal));
    } else {
      std::unique_ptr<TParamValueInSetCondition> among =
          TParamValueInSetCondition::CreateForField(detail);
      among->AddValueFrom(value);
      condition->Add(std::move(among));
    }
  }
  if (!master) {
    ShowInfo(QStringLiteral("Nie ustalono opcji dla relacji w wydruku."));
    return nullptr;
  }
  // The related option's rows as its model reads them for print, narrowed by the relation; the
  // window's own grid stays as it is.
  TDataBaseModelDst* model = FOptionManager ? source.ManagerModel(FOptionManager) : nullptr;
  std::unique_ptr<TPrintGridData> print = model ? model->GetPrintGridData() : nullptr;
  auto* all = print ? dynamic_cast<TGridData*>(print->GetGridData()) : nullptr;
  if (!all) return nullptr;
  std::unique_ptr<TGridData> related = TGridData::CreateDerived(*all);
  for (IGridRow* row : all->GetRows().Rows())
    if (condition->Matches(row)) related->GetRows().Add(row);
  TGridDataAbs* result = related.get();
  // The related grid data only lists rows owned by this print data, so both must be kept until the
  // next ReleaseGridData.
  FPrintGridData.push_back(std::move(print));
  KeepGridData(std::move(related));
  return result;
}

// Makes a column row of the table's own by writing the model column out as JSON and reading it
// back, or from an empty row if there is no model. The definition's column thus stays as it was.
// The row lives in FMadeRows, so the pointer stays good after the return.
TPrintTableColumnData* TPrintTableObject::MadeColumn(TPrintTableColumnData* like,
                                                     const QString& field, const QString& caption) {
  std::unique_ptr<TTableData> table = ReadLayoutRows(
      kPrintTableColumns, like ? u'[' + like->GetJson() + u']' : QStringLiteral("[{}]"));
  auto* column = dynamic_cast<TPrintTableColumnData*>(table->GetRow(0));
  if (!column) return nullptr;
  column->Field = field;
  column->Caption = caption;
  FMadeRows.push_back(std::move(table));
  return column;
}

// Turns one column of the definition into none, one or several printed columns. Columns that are
// locked by access rights, hidden for the data row or marked as a look control are left out.
// Columns given by a script come back through this method and so pass the same checks.
void TPrintTableObject::AddColumn(TPrintTableColumnData* column) {
  if (!column || column->LookControl) return;
  TTableRowDstAbs* dataRow = FManager ? FManager->GetDataRow() : nullptr;
  IGridColumn* gridColumn = FindGridColumn(FGridData, column->Field);
  if (auto* typed = dynamic_cast<TGridColumnAbs*>(gridColumn);
      typed && typed->GetBoundField() && !typed->GetBoundField()->HasAccess())
    return;
  if (!column->IsVisibleForRow(dataRow)) return;
  const QString& field = column->Field;
  if (field.startsWith(u'$') && field.endsWith(u')') && field.contains(u'(') &&
      !IsOrderField(field)) {
    // "$vat(23,8)": every grid column under vat.23. or vat.8., in grid order.
    const qsizetype open = field.indexOf(u'(');
    // For "$vat(23,8)" the bracket is at 4, so the prefix is "vat" and the list is the 4
    // characters from 5, "23,8". The closing dot in the comparison below makes "23" match
    // "vat.23.net" but not "vat.230.net".
    const QString prefix = field.mid(1, open - 1);
    const QStringList items = field.mid(open + 1, field.size() - open - 2).split(u',');
    TGridColumnList* columns = FGridData ? FGridData->GetColumnList() : nullptr;
    for (int i = 0; columns && i < columns->GetCount(); ++i) {
      IGridColumn* candidate = columns->GetColumn(i);
      const bool listed = std::any_of(items.begin(), items.end(), [&](const QString& item) {
        return candidate->Name.startsWith(prefix + u'.' + item.trimmed() + u'.');
      });
      auto* typed = dynamic_cast<TGridColumnAbs*>(candidate);
      if (!listed || (typed && typed->GetBoundField() && !typed->GetBoundField()->HasAccess()))
        continue;
      if (TPrintTableColumnData* made =
              MadeColumn(column, candidate->Name, candidate->GetCaption()))
        FColumns.push_back(made);
    }
    return;
  }
  if (column->IdSysScript > 0) {
    // The request's data takes the row's context as members: a row's whole JSON object there
    // would make the request unreadable.
    std::unique_ptr<TTableData> table = TDefinitionScript::GetPrintTableColumnTable(
        TScriptRequests::GetRowContextJson(dataRow), column->IdSysScript);
    if (!table) return;
    TTableData* rows = table.get();
    // The table is stored before its rows are used, because FColumns keeps pointers to them. The
    // plain pointer stays good even if the calls below add more made rows.
    FMadeRows.push_back(std::move(table));
    for (int i = 0; i < rows->GetRowCount(); ++i)
      AddColumn(dynamic_cast<TPrintTableColumnData*>(rows->GetRow(i)));
    return;
  }
  QString caption = column->Caption;
  if (caption.trimmed().isEmpty() && gridColumn) caption = gridColumn->GetCaption();
  caption = Expand(FManager, caption, nullptr);
  // An expanded or borrowed caption goes into a made copy. The definition keeps its template, so
  // the next pass can expand it again with other data.
  if (caption != column->Caption) {
    column = MadeColumn(column, column->Field, caption);
    if (!column) return;
  }
  FColumns.push_back(column);
}

// Collects the columns of the definition and then drops those with nothing to show. FGridData and
// FRows must be final by now, since both the lookup and the test for emptiness read them.
void TPrintTableObject::BuildColumns() {
  FColumns.clear();
  const int rowCount = FColumnRows ? FColumnRows->GetRowCount() : 0;
  for (int i = 0; i < rowCount; ++i)
    AddColumn(dynamic_cast<TPrintTableColumnData*>(FColumnRows->GetRow(i)));
  // A definition of one row or none also prints the grid's own columns, after what that row gave.
  // Columns bound to a field without access are passed over.
  if (rowCount <= 1 && FGridData) {
    TGridColumnList* columns = FGridData->GetColumnList();
    for (int i = 0; i < columns->GetCount(); ++i) {
      IGridColumn* column = columns->GetColumn(i);
      auto* typed = dynamic_cast<TGridColumnAbs*>(column);
      if (typed && typed->GetBoundField() && !typed->GetBoundField()->HasAccess()) continue;
      if (TPrintTableColumnData* made = MadeColumn(nullptr, column->Name, column->GetCaption()))
        FColumns.push_back(made);
    }
  }
  if (FDefinition && FDefinition->PrintEmptyColumn) return;
  // Goes from the end, so that erasing a column doesn't shift the ones still to be checked. If
  // there are no rows, all columns go but those exempted just below.
  for (int i = int(FColumns.size()) - 1; i >= 0; --i) {
    TPrintTableColumnData* column = FColumns[size_t(i)];
    if (IsOrderField(column->Field) || column->PrintIfEmpty) continue;
    // A computed text prints whatever the rows hold.
    if (!column->TextCell.trimmed().isEmpty() && !column->Sumable) continue;
    bool empty = true;
    if (IGridColumn* gridColumn = FindGridColumn(FGridData, column->Field)) {
      bool anyValue = false;
      for (IGridRow* row : FRows) {
        TDataDstAbs* value = row->GetValueForColumn(gridColumn);
        if (value && !value->IsNullOrEmpty()) {
          anyValue = true;
          break;
        }
      }
      empty = !anyValue;
    } else {
      for (IGridRow* row : FRows) {
        TDataDstAbs* value = row->FindValueByName(column->Field);
        if (value && !value->IsNullOrEmpty()) {
          empty = false;
          break;
        }
      }
    }
    if (empty) FColumns.erase(FColumns.begin() + i);
  }
}

void TPrintTableObject::ReleaseComputedValues() {
  for (auto& [row, value] : FComputedValues) {
    // The value comes off the row before it is deleted; otherwise a row that lives on in the
    // window would keep a pointer to freed memory.
    row->GetColumnValues()->Remove(value);
    delete value;
  }
  FComputedValues.clear();
}

// Gives the rows real amounts for columns whose text is to be summed, so that measuring, totals
// and drawing treat them like any other amount. It must run after FRows is set and before
// BuildColumns, which looks the new columns up in FGridData.
void TPrintTableObject::AddComputedColumns() {
  auto* source = dynamic_cast<TGridData*>(FGridData);
  TTableDst* table = source ? source->GetTable() : nullptr;
  if (!table || !FColumnRows) return;
  // Amount columns computed from a text per row need a grid data of the table's own: the
  // window's grid keeps its columns.
  std::vector<TPrintTableColumnData*> computed;
  for (int i = 0; i < FColumnRows->GetRowCount(); ++i) {
    // A field the grid or its table already has keeps its own values; a computed one under the
    // same name would hide them.
    auto* column = dynamic_cast<TPrintTableColumnData*>(FColumnRows->GetRow(i));
    if (!column || FindGridColumn(FGridData, column->Field) || table->FindField(column->Field))
      continue;
    if (!column->TextCell.trimmed().isEmpty() && column->Sumable) computed.push_back(column);
  }
  if (computed.empty()) return;
  std::unique_ptr<TGridData> own = TGridData::CreateCopy(*source);
  TDomainDstAbs* amounts = Service<IDomainRegistries>().FieldDomain(QStringLiteral("12"));
  for (TPrintTableColumnData* column : computed) {
    auto definition = std::make_unique<TDataDefinition>();
    definition->Name = column->Field;
    definition->Domain = amounts;
    std::unique_ptr<IGridColumn> gridColumn =
        amounts ? definition->CreateGridColumn() : std::unique_ptr<IGridColumn>();
    if (!gridColumn) continue;
    gridColumn->Name = column->Field;
    gridColumn->Caption = column->Caption;
    gridColumn->ColumnType = 6;
    gridColumn->Definition = definition.get();
    if (!own->AddColumn(std::move(gridColumn))) continue;
    for (IGridRow* row : FRows) {
      TDataDstAbs* value = definition->CreateValue();
      if (!value) break;
      // The text is expanded for this row and read as a number. The value is then filed on the row
      // under the field name and noted in FComputedValues, through which ReleaseComputedValues
      // later takes it back.
      value->SetAsFloat(TextToNumberLoose(Expand(FManager, column->TextCell, row)));
      row->GetColumnValues()->AddNamed(column->Field, value);
      FComputedValues.emplace_back(row, value);
    }
    // The grid column points to this definition and the values were created by it, so it has to
    // stay alive with them.
    FComputedDefinitions.push_back(std::move(definition));
  }
  // Only the rows to be printed go into the new grid data, so after a choice of selected rows it
  // holds just those.
  for (IGridRow* row : FRows) own->GetRows().Add(row);
  FGridData = own.get();
  KeepGridData(std::move(own));
}

// Starts a layout pass: drops what the last one made, fetches rows and columns and hands them to
// the parts. Widths and heights aren't known yet; SetWidth must follow before anything is placed.
void TPrintTableObject::SetManager(TPrintManagerAbs* manager) {
  TPrintObjectAbs::SetManager(manager);
  // Values come off the rows first, while the grid data that may own those rows is still there.
  ReleaseComputedValues();
  ReleaseGridData();
  FCaption->SetManager(manager);
  FGridData = manager ? GetGridData(manager) : nullptr;
  FRows.clear();
  if (FGridData) {
    FRows = FGridData->GetRows().Rows();
    TDataBaseModelDst* model =
        FOptionManager ? Service<IPrintTableSource>().ManagerModel(FOptionManager) : nullptr;
    // The user's selection counts only if the table prints the manager's own option. A table of
    // another option or of a related one keeps all its rows.
    if (manager->SelectedRowsOnly && FOptionManager == manager->OptionManager() && model &&
        model->Selection().HasSelection())
      FRows = model->Selection().GetSelectedRows()->Rows();
  }
  // The caption line tells how the rows were limited.
  if (TReportComponentData* captionRow = FCaption->Definition()) {
    // The text goes in through the caption's definition, and the new SetManager call makes the
    // caption expand it for this pass.
    captionRow->TextValue = LimitationDescription();
    FCaption->SetDefinition(captionRow);
    FCaption->SetManager(manager);
  }
  AddComputedColumns();
  FBody->SetRows(FGridData, FRows);
  FSummary->SetRows(FGridData, FRows);
  BuildColumns();
  FBody->SetColumns(&FColumns);
  FSummary->SetColumns(&FColumns);
  FTitle->SetTableColumns(FColumns);
  FBody->SetTableColumns(FColumns);
  FSummary->SetTableColumns(FColumns);
  // Title cells: one centred caption per column.
  FTitle->GetChildren().Clear();
  FTitle->SetManager(manager);
  for (size_t i = 0; i < FColumns.size(); ++i) {
    std::unique_ptr<TTableData> one = ReadReportComponents(QStringLiteral("[{}]"));
    auto* cell = dynamic_cast<TReportComponentData*>(one->GetRow(0));
    FMadeRows.push_back(std::move(one));
    if (!cell) continue;
    cell->TextValue = FColumns[i]->Caption;
    cell->HorizontalAlign = THorizontalAlign::haCenter;
    cell->VerticalAlign = TVerticalAlign::vaCenter;
    cell->FontName = FFont->Name;
    cell->FontSize = FFont->Size;
    // Grid positions start at 1, so the first column stands at 1, 1.
    cell->X = int(i) + 1;
    cell->Y = 1;
    FTitle->AddCell(0, cell);
  }
  FTitle->SetManager(manager);
  FBody->SetManager(manager);
  FSummary->SetManager(manager);
}

// Measures all cells, lets the grid's trimming fix the widths, and passes these to the parts. The
// order matters: the label needs the final widths, and the row heights need both the widths and
// the kept cells. Without a canvas or columns the list of widths is empty.
void TPrintTableObject::SetWidth(qint64 availableWidth) {
  TPrintObjectAbs::SetWidth(availableWidth);
  FCaption->SetWidth(availableWidth);
  FTitle->SetWidth(availableWidth);
  FBody->SetWidth(availableWidth);
  FSummary->SetWidth(availableWidth);
  TPCanvas* canvas = FManager ? FManager->MeasuringCanvas : nullptr;
  const int count = int(FColumns.size());
  TSizeMMList widths;
  if (canvas && count > 0) {
    SelectFont(canvas);
    std::vector<std::unique_ptr<TColStatistic>> statistics;
    QList<TColStatistic*> list;
    const int rows = int(FRows.size());
    // Each cell is made and measured once a pass: its text and its one-line width stay with the
    // body for the rows' heights and the pieces. Words repeat down a column, so their widths are
    // kept by text (one font for the whole body).
    // The last pass's cell list is used again: a fresh one of this size would be new memory
    // from the system every pass.
    std::vector<TPrintTableBodyObject::TCell> cells = FBody->TakeKeptCells();
    // The vector must not grow or lose a cell's text while the words are measured, because the
    // table of word widths holds views into these texts.
    cells.assign(size_t(rows) * size_t(count), TPrintTableBodyObject::TCell());
    // The words are views of the cells' texts, which outlive the table of widths.
    QHash<QStringView, int> wordPixels;
    const auto pixelsOf = [&](QStringView word) {
      auto known = wordPixels.constFind(word);
      if (known != wordPixels.constEnd()) return known.value();
      return wordPixels.insert(word, canvas->TextWidth(word.toString())).value();
    };
    const auto units = [&](int pixels) { return RoundHalfEven(canvas->PixelsToUnitsX(pixels)); };
    const int blankPixels = canvas->TextWidth(QStringLiteral(" "));
    for (int p = 0; p < count; ++p) {
      TPrintTableColumnData* column = FColumns[size_t(p)];
      auto statistic = std::make_unique<TColStatistic>();
      qint64 maxWord = 0;
      // A caption may wrap at its blanks, so it asks for no more than its longest word.
      for (const QString& word : column->Caption.split(u' ', Qt::SkipEmptyParts))
        maxWord = std::max(maxWord, canvas->GetTextWidthUnits(word));
      qint64 maxWidth = maxWord;
      qint64 total = 0;
      for (int r = 0; r < rows; ++r) {
        TPrintTableBodyObject::TCell& cell = cells[size_t(r) * size_t(count) + size_t(p)];
        cell = FBody->CellOf(r, p);
        if (!cell.Made) continue;
        qint64 widest = 0;
        // An amount is one word, whatever spaces group its digits.
        const bool amount =
            cell.Value && cell.Value->GetDefinition() && cell.Value->GetDefinition()->IsCountable();
        if (IsPlainLine(cell.Text)) {
          // One line of words between single blanks: the wrap adds the same widths.
          int linePixels = 0;
          int words = 0;
          for (QStringView word : qTokenize(cell.Text, u' ')) {
            const int wordWidth = pixelsOf(word);
            // Words of 40 and 30 pixels with a blank of 5 give 75. This sum is kept as the cell's
            // one-line width, which MeasureRows compares with the column to skip the wrap.
            linePixels += wordWidth + (words++ > 0 ? blankPixels : 0);
            if (!amount) maxWord = std::max(maxWord, units(wordWidth));
          }
          const qint64 lineWidth =
              words == 1 ? units(linePixels) : canvas->GetTextWidthUnits(cell.Text);
          // For an amount such as "1 234 567" the least width is the whole line, so that trimming
          // doesn't break it between groups of digits.
          if (amount) maxWord = std::max(maxWord, lineWidth);
          cell.OneLineWidth = linePixels;
          widest = lineWidth;
        } else {
          // Texts with line breaks, tags or uneven blanks are measured line by line. They get no
          // one-line width, so MeasureRows sends them to the wrap.
          for (QStringView line : qTokenize(cell.Text, u'\r')) {
            const qint64 lineWidth = canvas->GetTextWidthUnits(line.toString());
            widest = std::max(widest, lineWidth);
            if (amount) {
              maxWord = std::max(maxWord, lineWidth);
              continue;
            }
            for (QStringView word : qTokenize(line, u' ', Qt::SkipEmptyParts))
              maxWord = std::max(maxWord, units(pixelsOf(word)));
          }
        }
        maxWidth = std::max(maxWidth, widest);
        total += widest;
      }
      // A summed column must hold its total too, the widest of its amounts.
      IGridColumn* gridColumn = FindGridColumn(FGridData, column->Field);
      if (gridColumn && gridColumn->Definition && gridColumn->Definition->IsCountable()) {
        // This total is the amount and hides the sum of widths of the same name, which the
        // statistics read again once the block ends.
        std::unique_ptr<TDataDstAbs> total(gridColumn->Definition->CreateValue());
        if (total) {
          // Adds all rows of the table, so the column also holds the total on the last page, which
          // may have more digits than any single amount.
          for (IGridRow* line : FRows)
            if (TDataDstAbs* value = line->GetValueForColumn(gridColumn))
              total->AddValue(value, false, false);
          const qint64 width = canvas->GetTextWidthUnits(total->GetPrintText());
          maxWord = std::max(maxWord, width);
          maxWidth = std::max(maxWidth, width);
        }
      }
      statistic->MaxWidthWord = qint32(maxWord);
      statistic->MaxWidth = qint32(std::max(maxWidth, maxWord));
      // The sum is capped because many rows can pass the 32-bit range: 50000 rows of 50000 already
      // make 2500000000. The average is taken from the uncapped sum, and rows without a cell count
      // in it with width 0.
      statistic->TotAvgWidth = qint32(std::min<qint64>(total, std::numeric_limits<qint32>::max()));
      statistic->AverageWidth = rows > 0 ? qint32(total / rows) : 1;
      statistic->ColumnType = column->ColumnType;
      // The share is kept as a whole number with four decimals, so 12.5 becomes 125000.
      statistic->percent = qint64(column->Percent * 10000.0);
      statistic->Width = qint32(MillimetresToUnits(column->Width));
      statistic->MinWidthFromSetting = qint32(MillimetresToUnits(column->MinWidth));
      statistic->MaxWidthFromSetting = qint32(MillimetresToUnits(column->MaxWidth));
      list.append(statistic.get());
      statistics.push_back(std::move(statistic));
    }
    // Stored with the full column count, before any column is dropped, because the cells were laid
    // out with that stride.
    FBody->KeepCells(std::move(cells), count);
    TGridDataAbs::TrimColumnsToWidth(list, FBody->ColumnGap, FBody->OuterVerticalGap,
                                     availableWidth);
    // A shorter list means some columns didn't fit. Their number is cut from the end of FColumns,
    // which keeps list entry and column at the same index.
    if (list.size() < count) FColumns.resize(size_t(list.size()));
    for (TColStatistic* statistic : list) widths.Add(statistic->Width);
  }
  const int kept = widths.Count();
  FTitle->SetTableColumns(FColumns);
  FBody->SetTableColumns(FColumns);
  FSummary->SetTableColumns(FColumns);
  FTitle->SetColumnWidths(widths);
  FBody->SetColumnWidths(widths);
  // For three columns of 50000, gaps of 2000 and outer gaps of 1000 this gives 150000 + 4000 +
  // 2000 = 156000.
  FWidth =
      widths.Sum(0, kept) + std::max(kept - 1, 0) * FBody->ColumnGap + 2 * FBody->OuterVerticalGap;
  FSummary->ComputeLabel(widths, FBody->ColumnGap);
  // Title cells past the kept columns go; the rest take their column's width.
  for (const auto& row : FTitle->GetChildren()) {
    TPrintObjectList& cells = row->GetChildren();
    for (int i = 0; i < cells.Count(); ++i)
      if (TPrintObjectAbs* cell = cells.Item(i)) cell->SetWidth(widths.At(i));
  }
  for (TPrintTablePart* part :
       std::initializer_list<TPrintTablePart*>{FTitle.get(), FBody.get(), FSummary.get()})
    part->SetShape(FHorizontalAlign, FWidth, availableWidth);
  FBody->MeasureRows();
}

qint64 TPrintTableObject::GetHeight() {
  return FSummary->GetHeight() + FBody->GetHeight() + (FShowTitle ? FTitle->GetHeight() : 0);
}

bool TPrintTableObject::IsEmpty() { return !FGridData || FRows.isEmpty(); }

// Prints one page's share of the table: caption, title, as many rows as fit, then the summary. It
// is called again for further pages until done, and caption and title are added on each call. For
// a positioned table the page's remaining height is left alone.
void TPrintTableObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  TPrintObjectAbs::PlaceOnPage(page, done, positioned);
  if (!FGridData) {
    done = true;
    return;
  }
  SelectFont(FManager ? FManager->MeasuringCanvas : nullptr);
  if (FShowCaption && !FCaption->Text().isEmpty()) {
    std::unique_ptr<TPageObjectAbs> caption = FCaption->CreatePageObject(page);
    if (caption) {
      caption->Height = FCaption->GetHeight();
      caption->HorizontalAlign = THorizontalAlign::haCenter;
      caption->SetManager(FManager);
      AddPiece(page, std::move(caption), positioned);
    }
  }
  if (FShowTitle && FTitle->RowCount() > 0) {
    auto title = std::make_unique<TPageFrameObject>(FTitle.get(), page);
    FTitle->PreparePiece(title.get(), 0, FTitle->RowCount() - 1, FTitle->GetHeight());
    title->BuildRows();
    AddPiece(page, std::move(title), positioned);
    // The body's top line lies on the title's bottom line.
    if (!positioned) {
      // The shared line is counted once. With a title of 40000 and an outer gap of 1000, the title
      // uses up 39000 of the page, as the overlap is given back.
      page->LastBodyObject()->Overlap = FTitle->OuterHorizontalGap;
      page->RemainingHeight += FTitle->OuterHorizontalGap;
    }
  }
  const qint64 summaryHeight = FSummary->SummaryType != 0 ? FSummary->GetHeight() : 0;
  // The summary's room is hidden from the body while it takes rows, then given back: with 200000
  // left and a summary of 30000 the body sees 170000. This is done on each page, since it isn't
  // known beforehand which one will hold the last row.
  if (!positioned) page->RemainingHeight -= summaryHeight;
  FBody->PlaceOnPage(page, done, positioned);
  if (!positioned) page->RemainingHeight += summaryHeight;
  if (FSummary->SummaryType == 0 || !FBody->PlacedRows()) return;
  // The summary covers the rows this page printed: every row counts once.
  if (!positioned) {
    page->LastBodyObject()->Overlap = FBody->OuterHorizontalGap;
    page->RemainingHeight += FBody->OuterHorizontalGap;
  }
  TPageTableBodyObject* piece = FBody->LastPiece();
  // The range comes from the piece just placed, so type 1 adds up exactly the rows on this page.
  FSummary->FirstBodyRow = piece->FirstRow;
  FSummary->LastBodyRow = piece->LastRow;
  if (FRows.isEmpty() || FSummary->FirstSummable < 0) return;
  if (FSummary->SummaryType == 1 || (FSummary->SummaryType == 2 && done)) {
    // The summary reports done at once, so it gets a flag of its own. Passing the table's flag
    // would end the table while rows are still waiting.
    bool summaryDone = true;
    FSummary->PlaceOnPage(page, summaryDone, positioned);
  }
}

// Makes the whole table as a single object with all its rows, for a place that can't be split over
// pages. The summary isn't part of it. Caption, Title and Body point to children owned by the
// object and stay null where that part doesn't print.
std::unique_ptr<TPageObjectAbs> TPrintTableObject::CreatePageObject(TPage* page) {
  if (!IsVisible()) return nullptr;
  auto table = std::make_unique<TPageTableObject>(this, page);
  table->SetManager(FManager);
  if (FShowCaption && !FCaption->Text().isEmpty())
    if (std::unique_ptr<TPageObjectAbs> caption = FCaption->CreatePageObject(page)) {
      caption->Height = FCaption->GetHeight();
      caption->HorizontalAlign = THorizontalAlign::haCenter;
      table->Caption = table->GetChildren().Add(std::move(caption));
    }
  if (FShowTitle && FTitle->RowCount() > 0) {
    auto title = std::make_unique<TPageFrameObject>(FTitle.get(), page);
    FTitle->PreparePiece(title.get(), 0, FTitle->RowCount() - 1, FTitle->GetHeight());
    title->BuildRows();
    table->Title = table->GetChildren().Add(std::move(title));
  }
  if (!FRows.isEmpty()) {
    auto body = std::make_unique<TPageTableBodyObject>(FBody.get(), page);
    FBody->PreparePiece(body.get(), 0, int(FRows.size()) - 1, FBody->GetHeight());
    body->BuildTableRows();
    table->Body = table->GetChildren().Add(std::move(body));
  }
  // GetHeight counts the summary, which this object doesn't hold, so its height comes off again.
  table->Height = GetHeight() - FSummary->GetHeight();
  return table;
}

// --- grouped table --------------------------------------------------------------------------

TPrintGroupGridObject::TPrintGroupGridObject() { FGrouped = true; }
TPrintGroupGridObject::~TPrintGroupGridObject() = default;

// Lets the base class find the rows and then groups them as the view says. Without a group view, a
// known view or a table behind the grid, the ungrouped rows are returned, so the table still
// prints.
TGridDataAbs* TPrintGroupGridObject::GetGridData(TPrintManagerAbs* manager) {
  TGridDataAbs* source = TPrintTableObject::GetGridData(manager);
  FGroupFilter.reset();
  if (!source || !FDefinition || FDefinition->IdSysViewGroup == 0) return source;
  auto* dataBase = dynamic_cast<TDataBaseDst*>(TDataBaseDstAbs::Instance());
  TSysViewData* view = dataBase ? dataBase->GetSysView(FDefinition->IdSysViewGroup) : nullptr;
  auto* grid = dynamic_cast<TGridData*>(source);
  TTableDst* table = grid ? grid->GetTable() : nullptr;
  if (!view || !table) return source;
  FGroupFilter = TGroupSumFilter::CreateForManager(nullptr);
  // Reads one list of the view and adds its fields for grouping or summing. A missing list adds
  // nothing, fields the table doesn't have are skipped, and a missing caption gives an empty
  // title.
  auto addFields = [&](const char* key, bool group) {
    TJsonValue* rows = view->FindChild(QLatin1String(key));
    for (int i = 0; rows && i < rows->Count(); ++i) {
      TJsonValue* item = rows->GetItem(i);
      TJsonValue* name = item ? item->FindChild(QStringLiteral("field")) : nullptr;
      TFieldDstAbs* field = name ? table->FindField(name->GetString()) : nullptr;
      if (!field) continue;
      TJsonValue* caption = item->FindChild(QStringLiteral("caption"));
      const QString title = caption ? caption->GetString() : QString();
      if (group)
        FGroupFilter->AddGroupField(field, title);
      else
        FGroupFilter->AddSumField(field, title);
    }
  };
  addFields("group_columns", true);
  addFields("sum_columns", false);
  FGroupFilter->SetRowColumns(view->FindChild(QStringLiteral("row_columns")));
  FGroupFilter->SetSumRowColumns(view->FindChild(QStringLiteral("sum_row_columns")));
  return FGroupFilter->MakeGroupedGridData(source);
}

// --- pieces ---------------------------------------------------------------------------------

TPageTableObject::TPageTableObject(TPrintTableObject* table, TPage* page)
    : TPageObjectAbs(table, page) {}

// Draws the parts from top to bottom, each starting where the one before ended. The current
// manager is handed down first, since the parts draw on its canvas.
void TPageTableObject::Draw(qint64 left, qint64 top) {
  TPageObjectAbs::Draw(left, top);
  qint64 y = top;
  for (TPageObjectAbs* part : {Caption, Title, Body}) {
    if (!part) continue;
    part->SetManager(Manager);
    // The body moves up by the title's outer gap so that both share one line: after a title of
    // 40000 with a gap of 1000 it starts at 39000. The cast holds because CreatePageObject puts a
    // frame object there.
    if (part == Body && Title) y -= static_cast<TPageGridObject*>(Title)->View->OuterHorizontalGap;
    part->Draw(left, y);
    y += part->Height;
  }
}

TPageTableBodyObject::TPageTableBodyObject(TPrintTableBodyObject* body, TPage* page)
    : TPageFrameObject(body, page), Body(body) {}

// Records widths and row heights at once, but leaves the rows and cells until someone asks for the
// children. The piece signs up with the body, which builds it early if the rows or cells are about
// to change. A second call, or an empty range, doesn't sign up again.
void TPageTableBodyObject::BuildTableRows() {
  View->ColumnWidths = Body->ColumnWidths();
  View->RowHeights.Clear();
  for (int r = FirstRow; r <= LastRow; ++r) View->RowHeights.Add(Body->GetRowHeight(r));
  if (FPending || FirstRow > LastRow) return;
  FPending = true;
  Body->AddPendingPiece(this);
  DeferChildren();
}

TPageTableBodyObject::~TPageTableBodyObject() {
  // A piece that goes while still waiting must sign off, or the body would later call a deleted
  // object. The body therefore has to outlive its waiting pieces.
  if (FPending) Body->RemovePendingPiece(this);
}

void TPageTableBodyObject::BuildDeferredChildren() {
  if (!FPending) return;
  // The flag drops before the children are touched, so a repeated call made during the loop
  // returns at once and no row is made twice.
  FPending = false;
  Body->RemovePendingPiece(this);
  for (int r = FirstRow; r <= LastRow; ++r) {
    auto row = std::make_unique<TPageTableRow>(Body, Page);
    row->SetManager(Manager);
    row->Row = Body->Rows().value(r);
    row->Height = Body->GetRowHeight(r);
    // Numbered from 1 within the piece. Together with FirstRow it leads back to the row's place in
    // the body.
    row->RowNumber = r - FirstRow + 1;
    row->FirstRow = FirstRow;
    row->BuildCells();
    GetChildren().Add(std::move(row));
  }
}

TPageTableRow::TPageTableRow(TPrintTableBodyObject* body, TPage* page)
    : TPageGridRow(body, page), Body(body) {}

void TPageTableRow::BuildCells() {
  if (!Body) return;
  const int columns = int(Body->TableColumns().size());
  TJsonValue* look = Row ? Row->GetRowLook() : nullptr;
  for (int p = 0; p < columns; ++p) {
    // With a piece starting at row 20, its row number 3 is body row 22. A cell that isn't made is
    // skipped, while the others keep their column number and width.
    const TPrintTableBodyObject::TCell shown = Body->CellOf(FirstRow + RowNumber - 1, p);
    if (!shown.Made) continue;
    auto cell = std::make_unique<TPageDataDst>(Body, Page);
    cell->Width = Body->ColumnWidths().At(p);
    cell->Height = Height;
    cell->CurrencyDisplayType = Body->CurrencyDisplayType();
    cell->Value = shown.Value;
    cell->Lines = shown.Lines;
    cell->Text = shown.Text;
    cell->SharedZero = shown.SharedZero;
    cell->RowLook = look;
    cell->Bold = IsTrue(look, "bold");
    cell->Italic = IsTrue(look, "italic");
    cell->Alignment = Body->TableColumns()[size_t(p)]->TableHorizontalAlign;
    cell->HorizontalAlign = THorizontalAlign::haLeft;
    cell->GridRow = RowNumber;
    cell->GridColumn = p + 1;
    cell->SetManager(Manager);
    GetChildren().Add(std::move(cell));
  }
}

// The base gets no body, as the cells come from the summary. The print object is set by hand so
// that drawing finds the summary's settings.
TPageTableRowSummary::TPageTableRowSummary(TPrintTableSummary* summary, TPage* page)
    : TPageTableRow(nullptr, page), Summary(summary) {
  PrintObject = summary;
}

// Without a summable column there is nothing to add up and the row stays empty.
void TPageTableRowSummary::BuildCells() {
  if (!Summary || !Row || FirstSummable < 0) return;
  const auto& columns = Summary->Columns();
  const int c = Summary->LabelMissing ? 0 : 1;
  // The label takes the place just before the first sum. With FirstSummable 2 and a label, column
  // 1 gives width 0 and grid column 1 to the label, and column 2 gives width 1 and grid column 2.
  // Without a label column 2 itself starts at width 0 and grid column 1.
  for (int p = FirstSummable - c; p < int(columns.size()); ++p) {
    auto cell = std::make_unique<TPageDataDst>(Summary, Page);
    cell->Width = Summary->ColumnWidths().At(p + c - FirstSummable);
    cell->Height = Height;
    if (c == 0 || p != FirstSummable - 1) {
      auto* column = static_cast<TPrintTableColumnData*>(columns[size_t(p)]);
      cell->Value = Row->FindValueByName(column->Field);
      cell->Text = cell->Value ? cell->Value->GetPrintText() : QString();
    } else {
      cell->Text = Summary->Label(RowNumber);
    }
    cell->GridRow = RowNumber;
    cell->GridColumn = p + c - FirstSummable + 1;
    cell->SetManager(Manager);
    GetChildren().Add(std::move(cell));
  }
}

// The piece owns the sums, because its cells point to their values and the summary carries the
// total row on to the next page.
TPageTableSummary::TPageTableSummary(TPrintTableSummary* summary, TPage* page,
                                     std::unique_ptr<TGridData> sums)
    : TPageFrameObject(summary, page), Summary(summary), FSums(std::move(sums)) {}

TPageTableSummary::~TPageTableSummary() = default;

// Builds the rows at once, unlike the body's pieces, as there are at most three. View row heights
// and rows are added in step, so both lists have the same order.
void TPageTableSummary::BuildSummaryRows() {
  View->ColumnWidths = Summary->ColumnWidths();
  View->RowHeights.Clear();
  const qint64 line = Summary->LineHeight();
  for (int i = 0; i < FSums->GetRowCount(); ++i) {
    auto row = std::make_unique<TPageTableRowSummary>(Summary, Page);
    row->SetManager(Manager);
    row->Row = FSums->GetRow(i);
    row->Height = line;
    row->RowNumber = i + 1;
    row->FirstSummable = Summary->FirstSummable;
    row->SummaryType = Summary->SummaryType;
    row->BuildCells();
    View->RowHeights.Add(line);
    GetChildren().Add(std::move(row));
  }
}

TPageDataDst::TPageDataDst(TPrintObjectAbs* printObject, TPage* page)
    : TPageObjectAbs(printObject, page) {}
TPageDataDst::~TPageDataDst() = default;

// The column's own setting wins, then the shared zero goes right, then the value's domain decides.
// A plain text without a value goes left.
THorizontalAlign TPageDataDst::CellAlignment() const {
  if (Alignment != THorizontalAlign::haNone) return Alignment;
  if (SharedZero) return THorizontalAlign::haRight;
  if (Value && Value->GetDefinition() && Value->GetDefinition()->Domain)
    return Value->GetDefinition()->Domain->GetDefaultAlignment();
  return THorizontalAlign::haLeft;
}

// Draws one cell by the first way that fits: separate lines, an amount painting itself, or text. A
// cell with no text draws nothing unless it has lines or a two-currency amount. Without a target
// canvas it stops early.
void TPageDataDst::Draw(qint64 left, qint64 top) {
  TPageObjectAbs::Draw(left, top);
  TPCanvas* target = Manager ? Manager->TargetCanvas : nullptr;
  if (!target) return;
  const TFontStyles saved = target->GetFontStyle();
  if (RowLook) {
    // Bold and italic are added to the style the canvas already has, so a bold table stays bold.
    // The shading comes before the text, which would otherwise be covered.
    TFontStyles style = saved;
    if (Bold) style |= fsBold;
    if (Italic) style |= fsItalic;
    target->SetFontStyle(style);
    if (PrintObject && PrintObject->BackgroundStyle() != 0)
      target->FillShadedRectUnits(PrintObject->BackgroundStyle(), left, top, Width, Height);
  }
  const TUnitsRect box{left, top, left + Width, top + Height};
  TCurrencyData* amount = PaintingAmount(Value);
  if (Lines) {
    DrawLines(Lines, box, CellAlignment(), target, Manager->MeasuringCanvas);
  } else if (amount && (amount->IsTwoCurrency() || !Text.isEmpty())) {
    TPrintValueCanvas canvas(target, Manager->MeasuringCanvas, CellAlignment());
    if (amount->IsTwoCurrency()) {
      // Its own painting puts the converted amount and its own on the lines the type shows. The
      // value is the window's too: its grid keeps the type it shows.
      const quint8 shown = amount->GetCurrencyDisplayMode();
      amount->SetCurrencyDisplayMode(CurrencyDisplayType);
      // PaintCell gets the box in device coordinates, while PaintOnCanvas below takes it in units.
      amount->PaintCell(canvas.DeviceRect(box), &canvas);
      amount->SetCurrencyDisplayMode(shown);
    } else {
      TPrintValueCanvas measuring(Manager->MeasuringCanvas);
      amount->PaintOnCanvas(TUnitRect{box.Left, box.Top, box.Right, box.Bottom}, &canvas,
                            CellAlignment(), TVerticalAlign::vaTop, &measuring);
    }
  } else if (!Text.isEmpty()) {
    target->DrawRichTextUnits(box, Text, CellAlignment(), TVerticalAlign::vaTop,
                              Manager->MeasuringCanvas);
  }
  // The canvas is shared by all cells, so a bold row must not pass its style on to the next one.
  target->SetFontStyle(saved);
}
