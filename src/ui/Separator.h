#pragma once
// The own-drawn separator: two adjacent lines (a light and a dark one by default) with an
// optional caption in a gap, placed between groups of controls; and the grid settings value
// with its currency display type.

#include "drawing/Colors.h"
#include "foundation/Json.h"
#include "platformwidgets/PStdControls.h"

class TSeparatorDst : public TPShape {
public:
  enum class TCaptionAlignment : quint8 { caLeft = 0, caCenter = 1, caRight = 2 };
  explicit TSeparatorDst(TPComponent* owner = nullptr);

  TColor FirstColor = 0xFFFFFF;
  TColor SecondColor;
  QString Caption;
  TCaptionAlignment CaptionAlignment = TCaptionAlignment::caLeft;
  int Indent = 20;
  bool Horizontal = false;
  int LineWidth = 2;

  // Where the line parts and the caption go along a separator of the length, for a caption of
  // the text width: the line from 0 to firstTo, the caption at captionX, the line from
  // secondFrom to the end (5 pixels between each part and the caption).
  struct TParts {
    int firstTo, captionX, secondFrom;
  };
  static TParts Layout(int length, int textWidth, TCaptionAlignment alignment, int indent);
  // Along the separator: its width when horizontal, else its height.
  int Length() const { return Horizontal ? width() : height(); }

protected:
  void Paint(QPainter& painter) override;
  // The two lines between positions along the separator.
  virtual void DrawLine(QPainter& painter, int from, int to);
};

// The display settings of a grid, a JSON object.
class TGridSettings : public TJsonValue {
public:
  TGridSettings();
};

// 0, 1 or 2: how currency columns show, from the settings' "id_sys_const_list-curr_displ_type"
// (constant 383 gives 1, 384 gives 2, anything else or nothing 0).
quint8 ReadGridDisplayType(const TJsonValue* settings);
