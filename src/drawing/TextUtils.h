#pragma once
// The text engine of the drawing surfaces: word wrap into a rectangle, the inline style tags
// "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<s>", "</s>" (exact, case-sensitive; any other
// bracketed text is printed as it stands), rich-text measuring and drawing with justification.
// Operations that change the font style for tags restore the style they found.

#include <QtCore/QString>

#include "drawing/CanvasAbstract.h"

class TPTextUtils : public TPObject {
public:
  // Lines joined by kLineMark; a paragraph's last line ends with CR. Height in pixels: one
  // line height (of " ") per line. Text past the last line that fits (with 5 pixels to spare)
  // is dropped; the first line is always kept.
  static void WrapText(TPCanvasAbstract& canvas, const TRect& rect, const QString& text,
                       int& height, QString& lines);
  // Measured and wrapped on measureCanvas (canvas itself when nullptr), drawn on canvas.
  static void DrawRichText(TPCanvasAbstract& canvas, const TRect& rect, const QString& text,
                           THorizontalAlign hAlign, TVerticalAlign vAlign,
                           TPCanvasAbstract* measureCanvas);
  // One line spread or squeezed to exactly width pixels.
  static void DrawTextFitted(TPCanvasAbstract& canvas, int x, int y, int width,
                             const QString& text);
  static int GetRichTextWidth(TPCanvasAbstract& canvas, const QString& text);
  static int GetRichLineHeight(TPCanvasAbstract& canvas, const QString& text);
  static int GetTextHeightForWidth(TPCanvasAbstract& canvas, int width, const QString& text);
  static int GetMaxLineWidth(TPCanvasAbstract& canvas, const QString& text);
  static int GetMaxWordWidth(TPCanvasAbstract& canvas, const QString& text);

  static bool HasTags(const QString& text) { return FindFirstTag(text) > 0; }
  // One-based position of the first tag, 0 when there is none.
  static int FindFirstTag(const QString& text);
  static bool IsTag(const QString& text);
  static void ApplyTag(TPCanvasAbstract& canvas, const QString& tag);
  // The tag at the front, or the text before the next tag, or all; removed from the text.
  static QString TakeTagPiece(QString& text);
};
