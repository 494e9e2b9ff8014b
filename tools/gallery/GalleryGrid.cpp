/*
 * Shows a grid of 100000 rows whose cells have no stored data: DrawCell works out each text from
 * the column and row at the moment of painting. The TGalleryGrid constructor sets up the size, the
 * header cells, the full-width rows and the task bars, and the overridden Draw methods paint them.
 * GalleryGrid() puts the grid in a plain window and selects a few cells.
 */
#include "GalleryGrid.h"

#include <QtGui/QPainter>

#include "drawing/PCanvas.h"
#include "ui/Grids.h"

namespace {

// Counts the two fixed rows too, so the numbers in column 0 end at 99998.
constexpr int kRows = 100000;
// The row-number column and twelve months; the header cells rely on this count.
constexpr int kColumns = 13;

// A task bar over a range of cells, split into its stages.
class TGalleryRegion : public TCellRegionAbs {
public:
  TGalleryRegion(TCellRange cells, float start, float end, TColor color, QString caption)
      : FCells(cells), FStart(start), FEnd(end), FColor(color), FCaption(std::move(caption)) {}
  TGalleryRegion* AddStage(TCellRange cells, float start, float end, TColor color,
                           const QString& caption) {
    FStages.push_back(new TGalleryRegion(cells, start, end, color, caption));
    return FStages.back();
  }
  void GetCaption(QString& text) override { text = FCaption; }
  void SetCaption(const QString& text) override { FCaption = text; }
  bool IsSelected() override { return false; }
  TColor GetColor() override { return FColor; }
  float GetEndPercent() override { return FEnd; }
  void GetCells(TCellRange& cells) override { cells = FCells; }
  float GetStartPercent() override { return FStart; }
  void SetSelected(bool) override {}
  void SetColor(TColor color) override { FColor = color; }
  void SetEndPercent(float value) override { FEnd = value; }
  void SetCells(const TCellRange& cells) override { FCells = cells; }
  void SetStartPercent(float value) override { FStart = value; }
  bool IsVisible() override { return true; }
  int GetChildCount() override { return static_cast<int>(FStages.size()); }
  TCellRegionAbs* GetChild(int index) override { return FStages[index]; }
  void ClearChildren() override { FStages.clear(); }
  bool IsChild() override { return false; }
  bool DrawsItself() override { return true; }
  bool IsChained() override { return false; }

private:
  TCellRange FCells;
  float FStart, FEnd;
  TColor FColor;
  QString FCaption;
  // Freed by their decorators.
  std::vector<TGalleryRegion*> FStages;
};

const char* const kMonths[] = {"Styczeń",  "Luty",        "Marzec",   "Kwiecień",
                               "Maj",      "Czerwiec",    "Lipiec",   "Sierpień",
                               "Wrzesień", "Październik", "Listopad", "Grudzień"};

class TGalleryGrid : public TPCustomDrawGrid {
public:
  TGalleryGrid() : TPCustomDrawGrid(nullptr) {
    SetDrawingStyle(TGridDrawingStyle::gdsGradient);
    SetColCount(kColumns);
    SetRowCount(kRows);
    SetFixedRows(2);
    SetDefaultRowHeight(20);
    SetColWidths(0, 70);
    // Added to the options already set, so the defaults stay on.
    SetOptions(Options() | goColSizing | goRowSizing | goColMoving | goFixedRowClick |
               goFixedHotTrack | goDrawFocusSelected);
    // A year in quarters over the months.
    for (int quarter = 1; quarter <= 4; ++quarter) {
      auto cell = PMake<TGridCell>();
      cell->CreateCell(1, 3, QStringLiteral("Kwartał %1").arg(quarter));
      FHeader.AddCell(std::move(cell));
    }
    // Four quarters of three columns and twelve single months both come to 12, so each set fills
    // one of the two fixed rows beside column 0.
    for (const char* month : kMonths) {
      auto cell = PMake<TGridCell>();
      cell->CreateCell(1, 1, QString::fromUtf8(month));
      FHeader.AddCell(std::move(cell));
    }
    HeaderCellsEnabled = true;
    // The grid is given a pointer, so the header is a member and not a local.
    SetHeaderCells(&FHeader);
    SpanningRows = {5, 12};
    // Covers columns 2 to 5 of row 3. The start percent counts in the first cell and the end
    // percent in the last, so the stages join up: the first runs from 25 percent of column 2 to
    // the end of column 3, the second from the start of column 4 to 50 percent of column 5, where
    // the task ends too.
    auto task = PMake<TGalleryRegion>(TCellRange{2, 3, 5, 3}, 25, 50, 0x4080FF,
                                      QStringLiteral("Wdrożenie"));
    task->AddStage({2, 3, 3, 3}, 25, 100, 0x40C040, QStringLiteral("Analiza"));
    task->AddStage({4, 3, 5, 3}, 0, 50, 0xC08040, QStringLiteral("Testy"));
    AddRegion(std::move(task));
    auto single =
        PMake<TGalleryRegion>(TCellRange{7, 8, 9, 9}, 0, 100, 0x8040C0, QStringLiteral("Urlop"));
    single->AddStage({7, 8, 9, 9}, 0, 100, 0xC0A0E0, QStringLiteral("Urlop"));
    AddRegion(std::move(single));
  }

  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override {
    TPCanvas& canvas = Canvas();
    QString text;
    // Row 2, the first below the fixed ones, is numbered 2 - 2 + 1 = 1. The amounts are made up
    // but repeatable, so a repaint shows the same value: row 2, column 1 gives 15838 + 104729 =
    // 120567, the remainder 20567, and so 205.67. The largest sum, about 793 million, fits in a
    // 32-bit int.
    if (aRow < FixedRows())
      text = aCol == 0 ? QStringLiteral("Wiersz") : QString();
    else if (aCol == 0)
      text = QString::number(aRow - FixedRows() + 1);
    else
      text = QString::number((aRow * 7919 + aCol * 104729) % 100000 / 100.0, 'f', 2);
    // A focused cell keeps the normal text colour even when selected. The Draw methods set the
    // colour themselves, so none depends on what another left, such as the white of DrawRegion.
    canvas.GetFont().Color =
        (aState & gdSelected) && !(aState & gdFocused) ? clHighlightText : clWindowText;
    canvas.TextRect(aRect, aRect.Left + 3, aRect.Top + 3, text);
  }

  void DrawHeaderCell(const TRect& aRect, TGridCell* aCell, const TCellRange&) override {
    QPainter* painter = Canvas().Painter();
    QLinearGradient gradient(0, aRect.Top, 0, aRect.Bottom);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, ColorToQColor(GradientEndColor()));
    painter->fillRect(QRect(aRect.Left, aRect.Top, aRect.Width(), aRect.Height()), gradient);
    Canvas().GetFont().Color = clWindowText;
    Canvas().DrawText(aRect, aCell->Caption, THorizontalAlign::haCenter, TVerticalAlign::vaCenter);
  }

  // The text shows the grid's own row index: row 5 reads "Grupa 5", though column 0 would number
  // it 4.
  void DrawCellOverlay(int aRow, const TRect& aRect, TGridDrawState) override {
    QPainter* painter = Canvas().Painter();
    painter->fillRect(QRect(aRect.Left, aRect.Top, aRect.Width(), aRect.Height()),
                      ColorToQColor(DimColor(0xF5E6D8)));
    Canvas().GetFont().Color = clWindowText;
    Canvas().TextRect(aRect, aRect.Left + 3, aRect.Top + 3,
                      QStringLiteral("Grupa %1: wiersz na całą szerokość").arg(aRow));
  }

  void DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) override {
    QPainter* painter = Canvas().Painter();
    // Leaves 2 pixels free above and below, so a bar in a rectangle 20 high is 16 high.
    painter->fillRect(QRect(aRect.Left, aRect.Top + 2, aRect.Width(), aRect.Height() - 4),
                      ColorToQColor(aRegion->GetColor()));
    QString caption;
    aRegion->GetCaption(caption);
    Canvas().GetFont().Color = clWhite;
    Canvas().TextRect(aRect, aRect.Left + 3, aRect.Top + 2, caption);
  }

private:
  TCellList FHeader;
};

}  // namespace

std::unique_ptr<QWidget> GalleryGrid() {
  auto window = std::make_unique<QWidget>();
  window->resize(900, 420);
  auto* grid = new TGalleryGrid;
  grid->setParent(window.get());
  grid->setGeometry(0, 0, 900, 420);
  // The selection is extended from the current cell, so that is set first; from 3, 6 to 4, 7 it
  // covers a block of two by two cells.
  grid->SetCurrentCell(3, 6, true, true);
  grid->ExtendSelection(TCellCoord{4, 7});
  return window;
}
