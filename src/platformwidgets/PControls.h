#pragma once
// The program's forms and controls: thin subclasses of the toolkit's widgets that keep the
// original window library's two relations apart.
//
//   owner  (TPComponent): frees the control when the owner is destroyed;
//   parent (QWidget):     shows the control, and frees the children it still has when it is
//                         destroyed.
//
// A control destroyed by either road leaves the other one (the component leaves its owner,
// the toolkit takes it out of its parent), so nothing is freed twice. Forms and panels built
// from layout rows hold children that another component owns; they detach those before they
// are destroyed, so that such a child outlives them with no parent and is freed by its owner.
//
// Make them with PNew<T>(owner) and place them with setParent (or SetParentControl).

#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>

#include "platform/PComponent.h"

// Takes the control out of its parent, if it has one.
void LeaveParent(QWidget* aControl);
// Places the control on a parent (or none) and shows it with the parent unless it was hidden
// on purpose, as a control of the window library does.
void SetParentControl(QWidget* aControl, QWidget* aParent);
// Takes every child control that has an owner component out of the control (the others stay
// and are destroyed with it).
void DetachOwnedControls(QWidget* aControl);
// A form is a dialog or a main window.
bool IsForm(const QWidget* aControl);
// The control itself when it is a form, else the nearest form among its parents; nullptr when
// the chain of parents ends without one.
QWidget* FindParentForm(QWidget* aControl);
bool HasParentForm(QWidget* aControl);
// Clears the active control of the control's form (before a focused control is destroyed).
void ClearFormActiveControl(QWidget* aControl);

// A control wrapper: the widget, plus an owner; it leaves its parent before the widget is
// destroyed.
template <class TWidget>
class TPControl : public TWidget, public TPComponent {
public:
  explicit TPControl(TPComponent* aOwner = nullptr) : TWidget(), TPComponent(aOwner) {}
  ~TPControl() override { LeaveParent(this); }
};

// The base of the program's forms; made without a form resource.
class TPForm : public QDialog, public TPComponent {
public:
  explicit TPForm(TPComponent* aOwner = nullptr);
  ~TPForm() override;

  // The control that has (or last had) the focus within the form.
  QWidget* ActiveControl() const { return focusWidget(); }
  // Gives the control the focus; nullptr takes the focus away from the form's controls.
  void SetActiveControl(QWidget* aControl);
};

// The start-up window: centred on the screen, no border, the picture at the top-left corner.
class TPLoaderForm : public TPForm {
public:
  explicit TPLoaderForm(TPComponent* aOwner = nullptr);
  QPixmap aBtm;

protected:
  void showEvent(QShowEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;
};

// The base of the program's panels, grids and title panels. It shows its parent's background
// and paints through the toolkit's backing store (double-buffered).
class TPPanel : public QFrame, public TPComponent {
public:
  explicit TPPanel(TPComponent* aOwner = nullptr);
  ~TPPanel() override;
};

// A scroll area that reports every scroll the user makes (scroll-bar clicks and drags, wheel,
// keys) through FHScrollEvent, once per scroll step and after the position has moved, for
// horizontal and vertical scrolls alike. Letting go of the slider adds no report of its own.
class TPScrollBox : public TPControl<QScrollArea> {
public:
  explicit TPScrollBox(TPComponent* aOwner = nullptr);
  TNotifyEvent FHScrollEvent;
};

// A plain-text memo. Ctrl+A (with no other modifier) selects all text and is consumed. While
// it has a parent, a height it is given is rounded down to a whole number of text lines of its
// font.
class TPMemo : public TPControl<QPlainTextEdit> {
public:
  explicit TPMemo(TPComponent* aOwner = nullptr);

  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
  void SetHeight(int aHeight);
  // The height the memo takes when given aHeight.
  int AdjustedHeight(int aHeight) const;

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
};

class TPEdit : public TPControl<QLineEdit> {
public:
  using TPControl::TPControl;
};
