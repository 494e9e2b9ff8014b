#pragma once
// Placement of a control in its parent as the original window library does it: Align docks a
// control to an edge of what is left of the parent's client area (top, bottom, left, right,
// then client, each group in the order the controls joined the parent), Margins keep space
// round a control that aligns with margins, and Anchors keep a control's distances to the
// parent's edges. The rules are applied again on every resize of the parent and whenever a
// control's rule, visibility or parent changes. Hidden controls take no room.

#include <QtWidgets/QWidget>

enum class TAlign : quint8 { alNone = 0, alTop, alBottom, alLeft, alRight, alClient, alCustom };

struct TMargins {
  int Left = 3, Top = 3, Right = 3, Bottom = 3;
  bool operator==(const TMargins&) const = default;
};

enum TAnchorKind : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;
constexpr TAnchors kDefaultAnchors = akLeft | akTop;

void SetAlign(QWidget* control, TAlign align);
TAlign GetAlign(const QWidget* control);
void SetMargins(QWidget* control, const TMargins& margins);
TMargins GetMargins(const QWidget* control);
void SetAlignWithMargins(QWidget* control, bool withMargins);
bool GetAlignWithMargins(const QWidget* control);
// The distances to the anchored edges are taken from where the control stands now.
void SetAnchors(QWidget* control, TAnchors anchors);
TAnchors GetAnchors(const QWidget* control);
// Places the aligned and anchored children of the parent now.
void RealignControls(QWidget* parent);
