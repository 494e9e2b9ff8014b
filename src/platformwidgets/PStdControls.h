#pragma once
// The thin wrappers of the standard controls: each is the toolkit's widget with an owner, and
// leaves its parent before it is destroyed (PControls.h). The menus keep the toolkit's order.

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QBrush>
#include <QtGui/QPen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include "platformwidgets/PControls.h"

class QPainter;

class TPSplitter : public TPControl<QSplitter> {
public:
  using TPControl::TPControl;
};

// A text left untyped when the focus goes shows from its first character, as the window
// library's edits do (the toolkit's keeps showing its end, cutting a long name's beginning).
class TPButtonedEdit : public TPControl<QLineEdit> {
public:
  using TPControl::TPControl;

protected:
  void focusOutEvent(QFocusEvent* aEvent) override;
};

// A surface that its user paints in OnPaint (with a painter on the paint box).
class TPPaintBox : public TPControl<QWidget> {
public:
  using TPControl::TPControl;
  TNotifyEvent OnPaint;

protected:
  void paintEvent(QPaintEvent* aEvent) override;
};

// A horizontal bar unless told otherwise, as the window library makes it.
class TPScrollBar : public TPControl<QScrollBar> {
public:
  explicit TPScrollBar(TPComponent* aOwner = nullptr);
};

class TPButton : public TPControl<QPushButton> {
public:
  using TPControl::TPControl;
};

class TPSpeedButton : public TPControl<QToolButton> {
public:
  using TPControl::TPControl;
};

class TPBitBtn : public TPControl<QPushButton> {
public:
  using TPControl::TPControl;
};

// A rectangle filled with Brush and outlined with Pen (Qt::NoPen for none); descendants paint
// other shapes by overriding Paint.
class TPShape : public TPControl<QWidget> {
public:
  using TPControl::TPControl;
  const QBrush& Brush() const { return FBrush; }
  void SetBrush(const QBrush& aBrush);
  const QPen& Pen() const { return FPen; }
  void SetPen(const QPen& aPen);

protected:
  virtual void Paint(QPainter& aPainter);
  void paintEvent(QPaintEvent* aEvent) override;

private:
  QBrush FBrush{Qt::white};
  QPen FPen{Qt::black};
};

// An edit with a label of its own beside it, on the edit's parent.
class TPLabelEdit : public TPControl<QLineEdit> {
public:
  enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
  explicit TPLabelEdit(TPComponent* aOwner = nullptr);
  ~TPLabelEdit() override;

  QLabel* EditLabel() const { return FEditLabel; }
  TLabelPosition LabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TLabelPosition aPosition);
  int LabelSpacing() const { return FLabelSpacing; }
  void SetLabelSpacing(int aSpacing);

protected:
  bool event(QEvent* aEvent) override;

private:
  void PlaceLabel();
  QPointer<QLabel> FEditLabel;
  TLabelPosition FLabelPosition = TLabelPosition::lpAbove;
  int FLabelSpacing = 3;
};

class TPCheckBox : public TPControl<QCheckBox> {
public:
  using TPControl::TPControl;
};

class TPComboBox : public TPControl<QComboBox> {
public:
  using TPControl::TPControl;
};

class TPRadioButton : public TPControl<QRadioButton> {
public:
  using TPControl::TPControl;
};

class TPLabel : public TPControl<QLabel> {
public:
  using TPControl::TPControl;
};

// Shows a picture (setPixmap).
class TPImage : public TPControl<QLabel> {
public:
  using TPControl::TPControl;
};

class TPProgressBar : public TPControl<QProgressBar> {
public:
  using TPControl::TPControl;
};

// A tree without a header row.
class TPTreeView : public TPControl<QTreeWidget> {
public:
  explicit TPTreeView(TPComponent* aOwner = nullptr);
};

class TPListBox : public TPControl<QListWidget> {
public:
  using TPControl::TPControl;
};

class TPSpinEdit : public TPControl<QSpinBox> {
public:
  using TPControl::TPControl;
};

// A label whose text may hold links; a click reports the link (linkActivated), it opens nothing.
class TPLinkLabel : public TPControl<QLabel> {
public:
  explicit TPLinkLabel(TPComponent* aOwner = nullptr);
};

class TPPopupMenu : public QMenu, public TPComponent {
public:
  explicit TPPopupMenu(TPComponent* aOwner = nullptr) : QMenu(), TPComponent(aOwner) {}
};

class TPMenuItem : public QAction, public TPComponent {
public:
  explicit TPMenuItem(TPComponent* aOwner = nullptr) : QAction(), TPComponent(aOwner) {}
};
