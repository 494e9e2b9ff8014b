/*
 * Measures a widget tree as laid out and gathers a line of text for each fault found. CheckLayout
 * hands the window to a TChecker, which tests the window's frame first and then goes down the
 * visible children depth first, testing places, overlaps, texts and buttons. A text check sets the
 * width from NeededTextWidth against the room the control has left after margins, frame and inner
 * buttons. The window has to be shown beforehand: Qt reports the children of a hidden window as
 * not visible, so only the size of its frame would be tested.
 */
#include "support/LayoutCheck.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "ui/Buttons.h"
#include "ui/TabStrip.h"

namespace {

QString Describe(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Gives the text as the user sees it, so a password edit yields its mask characters. The program's
// own controls are found with dynamic_cast, which needs no meta-object, unlike qobject_cast. An
// empty result means there is no text to check.
QString TextOf(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->displayText();
  if (auto* own = dynamic_cast<const TCustomButtonAbs*>(control)) return own->Caption();
  if (auto* page = dynamic_cast<const TTabPanelDst*>(control)) return page->Caption();
  return QString();
}

// The toolkit's own parts of a control: not the program's to place.
bool IsToolkitPart(const QWidget* control) {
  return control->objectName().startsWith(QLatin1String("qt_")) ||
         qobject_cast<const QSizeGrip*>(control);
}

// A view whose children scroll: they may stand outside it.
bool IsScrolledView(const QWidget* control) {
  auto* area = qobject_cast<const QAbstractScrollArea*>(control->parentWidget());
  return area && area->viewport() == control;
}

// A scroll area other than a scroll box (a memo, a list, a grid): its insides are the
// toolkit's or drawn by the control itself.
bool WalksChildren(const QWidget* control) {
  return !qobject_cast<const QAbstractScrollArea*>(control) || control->inherits("QScrollArea");
}

int TextWidth(const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text);
}

// The room a label gives its text.
int LabelRoom(const QLabel* label) {
  // A negative indent is QLabel's default and counts as none here. The margin is taken off both
  // sides, the indent off one: contents 100 wide with margin 2 and indent 5 leave 91.
  const int indent = std::max(label->indent(), 0);
  return label->contentsRect().width() - 2 * label->margin() - indent;
}

// The room an edit gives its text: its inside, less the buttons standing at its ends.
int EditRoom(const QLineEdit* edit) {
  QRect area = edit->rect().marginsRemoved(edit->contentsMargins());
  area = area.marginsRemoved(edit->textMargins());
  if (edit->hasFrame()) {
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    area.adjust(frame, 0, -frame, 0);
  }
  for (const QWidget* side : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!side->isVisible() || !side->inherits("QToolButton")) continue;
    // The side is judged by the middle of the area, and min and max keep the innermost edge when
    // several buttons stand at one end. An area from 0 to 99 with a button at x = 80 ends at 79,
    // so it is 80 wide and the text gets 76.
    if (side->x() > area.center().x())
      area.setRight(std::min(area.right(), side->x() - 1));
    else
      area.setLeft(std::max(area.left(), side->geometry().right() + 1));
  }
  // The edit keeps two pixels each side of its text.
  return area.width() - 4;
}

// The offscreen platform's screen is a stand-in of 800 x 600; on an X server the screen is real.
QSize LayoutScreenSize(const TLayoutCheckOptions& options) {
  // A default QSize is -1 x -1 and so not valid, which is how an unset option is told apart; 0 x 0
  // is valid and would be used as given.
  if (options.Screen.isValid()) return options.Screen;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == QLatin1String("offscreen") || !screen)
    return QSize(1600, 1000);
  return screen->size();
}

// Lives for one CheckLayout call: it keeps a reference to the caller's options and collects the
// faults in the order of the walk.
struct TChecker {
  QWidget* window;
  const TLayoutCheckOptions& options;
  QStringList faults;

  void Fault(const QWidget* control, const QString& text) {
    faults << LayoutPath(control) + QStringLiteral(": ") + text;
  }

  void CheckWindow() {
    const QRect screen(QPoint(0, 0), LayoutScreenSize(options));
    // A hidden window has no position worth testing, so its frame is moved to the origin and only
    // its size counts.
    const QRect frame = window->isVisible() ? window->frameGeometry()
                                            : QRect(QPoint(0, 0), window->frameGeometry().size());
    // A window too large for the screen gets this fault alone, not a second one for its position.
    // On 1600 x 1000, a frame 800 wide at x = 900 fits by size but ends at 1700, so it falls to
    // the branch below.
    if (frame.width() > screen.width() || frame.height() > screen.height())
      Fault(window, QStringLiteral("window %1 does not fit the screen %2x%3")
                        .arg(Describe(frame))
                        .arg(screen.width())
                        .arg(screen.height()));
    else if (window->isVisible() && !screen.contains(frame))
      Fault(window, QStringLiteral("window %1 stands off the screen").arg(Describe(frame)));
  }

  void CheckText(const QWidget* control) {
    const QString text = TextOf(control);
    if (text.isEmpty()) return;
    const int needed = NeededTextWidth(control);
    // Buttons keep the full width of the control as their room; the branches below narrow it for
    // labels, edits and tabs.
    int room = control->width();
    if (auto* label = qobject_cast<const QLabel*>(control)) {
      // A wrapped label breaks its text to fit, so neither its width nor its height is tested.
      if (label->wordWrap()) return;
      room = LabelRoom(label);
      // A plain text of several lines needs each of them.
      const bool lines = text.contains(QLatin1Char('\n')) &&
                         (label->textFormat() == Qt::PlainText ||
                          (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)));
      const QFontMetrics metrics(label->font());
      const int height = lines ? metrics.size(0, text).height() : metrics.height();
      if (label->contentsRect().height() < height)
        Fault(control, QStringLiteral("caption \"%1\" is %2 px high, its text %3")
                           .arg(text)
                           .arg(label->contentsRect().height())
                           .arg(height));
    } else if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
      if (!options.EditTexts) return;
      room = EditRoom(edit);
    } else if (auto* tab = dynamic_cast<const TTabButton*>(control)) {
      // A tab 100 px wide whose close rectangle is 16 px wide has 92 px for its caption.
      if (tab->ShowClose) room -= tab->GetCloseRect().width() / 2;
    } else if (dynamic_cast<const TTabPanelDst*>(control)) {
      return;  // the page's caption stands on its tab button
    }
    if (needed > room)
      Fault(control,
            QStringLiteral("\"%1\" is cut: needs %2 px, has %3").arg(text).arg(needed).arg(room));
  }

  // Works in window coordinates, because a button may lie inside its parent while the parent
  // itself reaches past the window. mapTo needs the window to be an ancestor of the control; Walk
  // ensures this by starting at the window and skipping child windows.
  void CheckButton(const QWidget* control) {
    if (!qobject_cast<const QAbstractButton*>(control) &&
        !dynamic_cast<const TCustomButtonAbs*>(control))
      return;
    if (dynamic_cast<const TTabButton*>(control)) return;
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    if (!window->rect().contains(inWindow))
      Fault(control, QStringLiteral("button %1 is not inside the window %2x%3")
                         .arg(Describe(inWindow))
                         .arg(window->width())
                         .arg(window->height()));
  }

  void Walk(QWidget* parent) {
    QList<QWidget*> shown;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // A child skipped here or on the next line is left out with all it contains, and it takes no
      // part in the overlap test.
      if (child->isWindow() || !child->isVisible() || IsToolkitPart(child)) continue;
      if (child->width() <= 0 || child->height() <= 0) continue;
      shown << child;
    }
    // The tab strip's buttons share their borders: each starts one pixel left of the last end.
    const bool strip = dynamic_cast<const TTabBeltPanel*>(parent) != nullptr;
    // The strip's children are spared the bounds and overlap tests, but their texts are still
    // checked.
    const bool scrolled = IsScrolledView(parent) || strip;
    for (int i = 0; i < shown.size(); ++i) {
      QWidget* child = shown[i];
      if (!scrolled && !parent->rect().contains(child->geometry()))
        Fault(child, QStringLiteral("%1 is not inside its parent %2x%3")
                         .arg(Describe(child->geometry()))
                         .arg(parent->width())
                         .arg(parent->height()));
      // Comparing only with earlier siblings tests each pair once and reports it on the later one.
      // Controls that merely touch pass: one covering x 0 to 49 does not intersect one starting at
      // 50.
      for (int j = 0; j < i && !strip; ++j)
        if (child->geometry().intersects(shown[j]->geometry()))
          Fault(child, QStringLiteral("%1 overlaps %2 %3")
                           .arg(Describe(child->geometry()))
                           .arg(LayoutPath(shown[j]))
                           .arg(Describe(shown[j]->geometry())));
      CheckText(child);
      CheckButton(child);
      if (WalksChildren(child)) Walk(child);
    }
  }
};

}  // namespace

int NeededTextWidth(const QWidget* control) {
  const QString text = TextOf(control);
  // An empty edit still has a text, of width 0, so it does not give -1.
  if (text.isEmpty() && !qobject_cast<const QLineEdit*>(control)) return -1;
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
      QTextDocument document;
      document.setDefaultFont(label->font());
      // A text document has a margin by default, which would be added to the measured width.
      document.setDocumentMargin(0);
      document.setHtml(text);
      return static_cast<int>(std::ceil(document.idealWidth()));
    }
    // The widest of its lines.
    if (text.contains(QLatin1Char('\n'))) return QFontMetrics(label->font()).size(0, text).width();
    return TextWidth(label->font(), text);
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
    // Check boxes and radio buttons need their indicator too; push buttons their margins.
    if (!qobject_cast<const QPushButton*>(control) && !qobject_cast<const QToolButton*>(control))
      return button->sizeHint().width();
    QString shown = text;
    // The ampersand marks the shortcut letter and takes no room: "&Open" is measured as "Open". An
    // icon 16 px wide then adds 20, its width and a gap of 4.
    shown.remove(QLatin1Char('&'));
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return TextWidth(button->font(), shown) + icon;
  }
  return TextWidth(control->font(), text);
}

QString LayoutPath(const QWidget* control) {
  QStringList levels;
  for (const QWidget* level = control; level; level = level->parentWidget()) {
    // The program's classes often add no meta-object of their own: the type's own name.
    QString name = QString::fromLatin1(typeid(*level).name());
    while (!name.isEmpty() && name.front().isDigit()) name.remove(0, 1);
    QString text = level->objectName();
    if (text.isEmpty()) text = TextOf(level);
    if (!text.isEmpty()) name += QStringLiteral("[") + text.left(30) + QStringLiteral("]");
    levels.prepend(name);
    // Stops at the nearest window, so a dialog's path does not go on into its owner. A button in a
    // plain window reads "QWidget > QPushButton[OK]".
    if (level->isWindow()) break;
  }
  return levels.join(QStringLiteral(" > "));
}

// The window must not be null. An empty list means no fault was found.
QStringList CheckLayout(QWidget* window, const TLayoutCheckOptions& options) {
  TChecker checker{window, options, {}};
  checker.CheckWindow();
  checker.Walk(window);
  return checker.faults;
}
