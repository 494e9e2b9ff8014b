#pragma once
// What the field components share about their controls: the focus watch that turns the
// editor's focus changes into the component's enter and exit handling, the framing decorator,
// and the single-line edit with a character case.

#include <functional>

#include "ui/Panels.h"
#include "ui/SimpleEdits.h"

// Calls enter and exit when the watched control gains and loses the focus; it lives as long as
// the control. Whatever a handler raises stays in the handler.
void WatchFocus(QWidget* control, std::function<void()> enter, std::function<void()> exit);

// Calls click when the left mouse button is released over the watched control.
void WatchClick(QWidget* control, std::function<void()> click);

// Keeps the editor as wide as the decorator less the margins (left and right together).
void KeepEditorWidth(TGradientDecorator* decorator, QWidget* editor, int margins);

// Keeps the editor filling the decorator less the margin on every side (a memo).
void KeepEditorFilling(TGradientDecorator* decorator, QWidget* editor, int margin);

// Frames the editor as every field does: the editor at its natural size, the decorator as
// high as the editor + 6, margins 5, 3, 5, 3.
TGradientDecorator* DecorateFieldEditor(QWidget* editor);

// A field's single-line edit; typed letters follow the character case (0 as typed, 1 upper,
// 2 lower) before the identifier filter sees them.
class TFieldEdit : public TSimpleEditDst {
public:
  using TSimpleEditDst::TSimpleEditDst;
  int CharCase = 0;

protected:
  void FilterKeyPress(QChar& character) override;
};

// The editor's font in the colour.
void SetFontColor(QWidget* control, TColor color);
