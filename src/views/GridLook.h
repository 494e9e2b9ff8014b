#pragma once
// How a data grid's row looks: the row-look object that server data attaches to rows (bold,
// italic, font and background colours, darkening), the colours of rows entered by hand and of
// rows with a status, and the painting of one cell's value through the drawing surface.

#include <QtCore/QHash>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QFontMetricsF>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "datamodel/Utf8Widths.h"
#include "drawing/CanvasAbstract.h"
#include "foundation/libGlobalType.h"

class IGridColumn;
class IGridRow;
class TJsonValue;
class TPCanvas;
class TPCanvasAbstract;

// The drawing steps the grids of this library share.
QRect ToQRect(const TRect& r);
// The rectangle moved in by the same amount on every side.
TRect Shrunk(const TRect& r, int by);
// A line in the canvas's pen.
void DrawLine(TPCanvas& canvas, int x1, int y1, int x2, int y2);
// A vertical gradient from the top colour to the bottom one.
void Gradient(TPCanvas& canvas, const TRect& rect, TColor top, TColor bottom);

class TGridLookControl {
public:
  static bool IsBold(TJsonValue* look);
  static bool IsItalic(TJsonValue* look);
  // Adds bold and italic to the canvas's font; nothing without a look.
  static void ApplyFontStyle(TJsonValue* look, TPCanvasAbstract* canvas);
};

// The background of a row that is not the current one, from its stripe colour: rows entered by
// hand, rows with a status (user group 1, no date before 1 June 2017), then the look's
// darkening and its own colour.
TColor RowLookBackground(TJsonValue* look, IGridRow* row, TColor stripe, bool userGroup1);
// The look's font colour, bold and italic.
void ApplyRowLookFont(TJsonValue* look, TPCanvasAbstract* canvas);

// The drawing surface as the values paint and measure themselves on it.
class TValueCanvas : public IValueCanvas, public IUtf8Widths {
public:
  explicit TValueCanvas(TPCanvasAbstract* canvas);
  ~TValueCanvas() override;
  void TextRect(const QRect& rect, int x, int y, const QString& text) override;
  int GetTextWidth(const QString& text) override;
  int GetMaxLineWidth(const QString& text) override;
  int GetMaxWordWidth(const QString& text) override;
  // Only while caching, from the widths of the characters.
  bool MeasureUtf8(QByteArrayView text, int& word, int& width) override;
  bool MeasureFixedNumber(const TFixedNumberText& text, int& word, int& width) override;
  IUtf8Widths* FontWidthsNow() override;
  bool IsBold() override;
  void SetBold(bool bold) override;
  void DrawRichTextUnits(const TUnitRect& rect, const QString& text, IValueCanvas* measuring,
                         THorizontalAlign horizontalAlign, TVerticalAlign verticalAlign) override;
  TPCanvasAbstract* Canvas() const { return FCanvas; }

  // While it lives, each text is measured once per weight: a grid's columns are measured over
  // all their lines, whose words mostly come back, and meanwhile the font changes only through
  // SetBold.
  class TWidthCacheScope {
  public:
    explicit TWidthCacheScope(TValueCanvas& canvas);
    ~TWidthCacheScope();
    TWidthCacheScope(const TWidthCacheScope&) = delete;
    TWidthCacheScope& operator=(const TWidthCacheScope&) = delete;

  private:
    TValueCanvas& FValueCanvas;
  };

private:
  class TCharacterWidths;
  int Width(const QString& text);
  // A part of a text (a word): without a copy where it needs none.
  int PartWidth(QStringView part);
  // While caching: the width by characters where it is the same, else the cached one; the
  // whole text, when given, is the key the part would be copied into.
  int CachedWidth(QStringView text, const QString* whole);
  QFontMetricsF* Metrics(int weight);
  // The character widths of the surface's font in its weight, made once while caching; none
  // where not caching.
  TCharacterWidths* CharacterWidths();

  TPCanvasAbstract* FCanvas;
  bool FCaching = false;
  // Plain and bold widths by text, and the metrics of the surface's font in either weight,
  // made once while caching.
  QHash<QString, int> FWidths[2];
  std::unique_ptr<QFontMetricsF> FMetrics[2];
  std::unique_ptr<TCharacterWidths> FCharacterWidths[2];
  // The text measured last and its width: a value's whole text is measured right after its
  // widest word, which for one word is the same text. Holding it keeps its characters.
  QString FLastText;
  int FLastWeight = -1;
  int FLastWidth = 0;
};

// The line's value of the column paints itself into the rectangle; a value with an extension
// gets a small red square at the top-right corner.
void PaintCellMark(IGridColumn* column, IGridRow* row, const TRect& rect, TValueCanvas& canvas);
