#include "forms/FieldControls.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <algorithm>

#include "platformwidgets/PEventLoop.h"

namespace {

class TFocusWatch : public QObject {
public:
  TFocusWatch(QObject* control, std::function<void()> enter, std::function<void()> exit)
      : QObject(control), FEnter(std::move(enter)), FExit(std::move(exit)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && FEnter) GuardEventHandler(FEnter);
    if (event->type() == QEvent::FocusOut && FExit) GuardEventHandler(FExit);
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> FEnter;
  std::function<void()> FExit;
};

class TClickWatch : public QObject {
public:
  TClickWatch(QObject* control, std::function<void()> click)
      : QObject(control), FClick(std::move(click)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      GuardEventHandler(FClick);
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> FClick;
};

// Keeps the editor as wide as its decorator less the side margins. The decorator follows its
// own changes of width only; a window not shown yet gets one resize without the old size.
class TWidthWatch : public QObject {
public:
  TWidthWatch(QWidget* decorator, QWidget* editor, int margins)
      : QObject(decorator), FEditor(editor), FMargins(margins) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && FEditor) {
      const int width = std::max(0, static_cast<QWidget*>(watched)->width() - FMargins);
      if (FEditor->width() != width) FEditor->resize(width, FEditor->height());
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QPointer<QWidget> FEditor;
  int FMargins;
};

// Keeps the editor filling its decorator less the margin on every side.
class TFillWatch : public QObject {
public:
  TFillWatch(QWidget* decorator, QWidget* editor, int margin)
      : QObject(decorator), FEditor(editor), FMargin(margin) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && FEditor) {
      const QRect inside = static_cast<QWidget*>(watched)->rect().marginsRemoved(
          QMargins(FMargin, FMargin, FMargin, FMargin));
      FEditor->setGeometry(inside.x(), inside.y(), std::max(0, inside.width()),
                           std::max(0, inside.height()));
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QPointer<QWidget> FEditor;
  int FMargin;
};

}  // namespace

void KeepEditorFilling(TGradientDecorator* decorator, QWidget* editor, int margin) {
  decorator->VertAlign = TGradientDecorator::TVertAlign::vaTop;
  decorator->installEventFilter(new TFillWatch(decorator, editor, margin));
}

void KeepEditorWidth(TGradientDecorator* decorator, QWidget* editor, int margins) {
  decorator->installEventFilter(new TWidthWatch(decorator, editor, margins));
}

void WatchClick(QWidget* control, std::function<void()> click) {
  control->installEventFilter(new TClickWatch(control, std::move(click)));
}

void WatchFocus(QWidget* control, std::function<void()> enter, std::function<void()> exit) {
  control->installEventFilter(new TFocusWatch(control, std::move(enter), std::move(exit)));
}

TGradientDecorator* DecorateFieldEditor(QWidget* editor) {
  // An editor made without a parent has the toolkit's size of a window (640 x 480) until it is
  // given one; the field's rows are as high as the editor's own height, so it takes it first.
  editor->resize(editor->sizeHint());
  auto* decorator = PNew<TGradientDecorator>(nullptr, editor);
  decorator->resize(decorator->width(), editor->height() + 6);
  decorator->SetMargins(5, 3, 5, 3);
  KeepEditorWidth(decorator, editor, 10);
  return decorator;
}

void TFieldEdit::FilterKeyPress(QChar& character) {
  if (CharCase == 1) character = character.toUpper();
  if (CharCase == 2) character = character.toLower();
  TSimpleEditDst::FilterKeyPress(character);
}

void SetFontColor(QWidget* control, TColor color) {
  if (!control) return;
  QPalette colours = control->palette();
  colours.setColor(QPalette::Text, ColorToQColor(color));
  control->setPalette(colours);
}
