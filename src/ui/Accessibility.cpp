/*
 * Answers Qt's accessibility queries for the program's own controls. InstallAccessibility
 * registers ProgramAccessibleInterface as a factory, which picks one of three widget interfaces by
 * the object's C++ type and state. The grid's interface makes its cells on demand, registers them
 * with Qt and keeps their ids; a cell holds a column and a slot on the screen and works out its
 * data row anew at each query. The interface of masked edits answers the value and the whole text
 * interface with blanks.
 */
#include "ui/Accessibility.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QLineEdit>
#include <utility>

#include "ui/Buttons.h"
#include "ui/Grids.h"
#include "ui/TabStrip.h"

// The character after a "&" is taken over unseen, whatever it is, which keeps the second half of
// "&&" from counting as a marker of its own: "R&&D &plan" comes out as "R&D plan".
QString AccessibleCaption(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // "&&" reads as "&"; "&x" as "x"; a trailing "&" as nothing.
      if (i + 1 < caption.size()) text += caption[++i];
      continue;
    }
    text += caption[i];
  }
  return text;
}

namespace {

// --- own buttons and tabs -----------------------------------------------------------------------

class TButtonAccessible : public QAccessibleWidget {
public:
  explicit TButtonAccessible(TCustomButtonAbs* button)
      : QAccessibleWidget(button, RoleOf(button)) {}

  // Static because the constructor calls it before the base class exists. The tab test comes
  // first, since a tab is a TCustomButtonAbs too and would otherwise be told as a plain button.
  // The role is fixed from then on, while state() asks the button again each time.
  static QAccessible::Role RoleOf(TCustomButtonAbs* button) {
    if (dynamic_cast<TTabButton*>(button)) return QAccessible::PageTab;
    return button->IsTickBox() ? QAccessible::CheckBox : QAccessible::Button;
  }

  TCustomButtonAbs* Button() const { return static_cast<TCustomButtonAbs*>(widget()); }
  bool IsTab() const { return role() == QAccessible::PageTab; }

  QString text(QAccessible::Text kind) const override {
    // A name set on the widget itself wins; the caption only stands in where there is none.
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
      return AccessibleCaption(Button()->Caption());
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (IsTab()) {
      state.selectable = true;
      state.selected = Button()->Selected();
    } else if (Button()->IsTickBox()) {
      state.checkable = true;
      state.checked = Button()->IsTicked();
    } else {
      state.pressed = Button()->Pressed();
      // A grouped button keeps its selection after the click, so it is told as checked. In an
      // ungrouped one the flag only marks a button being held down and is left out.
      if (Button()->IsGrouped()) {
        state.checkable = true;
        state.checked = Button()->Selected();
      }
    }
    return state;
  }

  QString OwnAction() const { return Button()->IsTickBox() ? toggleAction() : pressAction(); }

  QStringList actionNames() const override {
    return QStringList{OwnAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    // Click() takes the same way as a mouse click, with focus, OnClick and the controler's step.
    // Other names, such as the focus action, go to the base class.
    if (name == OwnAction() && Button()->isEnabled())
      Button()->Click();
    else
      QAccessibleWidget::doAction(name);
  }
};

// --- the grid -----------------------------------------------------------------------------------

// A shown place of the grid: a row of the fixed header, or the n-th shown row below it. The cell
// it stands for follows the scrolling, so that the interface stays valid while the grid lives.
class TGridCellAccessible : public QAccessibleInterface {
public:
  TGridCellAccessible(TCustomGridDst* grid, int col, int slot)
      : FGrid(grid), FCol(col), FSlot(slot) {}

  // With one fixed row and TopRow() at 10, slot 0 is row 0, slot 1 is row 10 and slot 3 is row 12.
  // The result is -1 once the grid is gone.
  int Row() const {
    if (!FGrid) return -1;
    const int fixed = FGrid->FixedRows();
    return FSlot < fixed ? FSlot : FGrid->TopRow() + FSlot - fixed;
  }

  // The grid may lose rows or columns after the cell was made, so the text, the rectangle and the
  // state each ask this first.
  bool isValid() const override {
    return FGrid && FCol < FGrid->ColCount() && Row() < FGrid->RowCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return FGrid && FGrid->window() ? FGrid->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return FGrid ? QAccessible::queryAccessibleInterface(FGrid.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return QString();
    switch (kind) {
      case QAccessible::Name:
      case QAccessible::Value:
        return FGrid->AccessibleCellText(FCol, Row());
      // With several fixed rows the lowest one names the column; a header cell itself gets no
      // description.
      case QAccessible::Description:
        // A cell names its column, so that a reader knows what the value is.
        return Row() < FGrid->FixedRows() ? QString()
                                          : FGrid->AccessibleCellText(FCol, FGrid->FixedRows() - 1);
      default:
        return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return QRect();
    // The bounds count from the grid's viewport, while Qt expects screen coordinates here.
    const TRect bounds = FGrid->GetCellBounds(FCol, Row());
    const QPoint topLeft = FGrid->viewport()->mapToGlobal(QPoint(bounds.Left, bounds.Top));
    return QRect(topLeft, QSize(bounds.Width(), bounds.Height()));
  }

  QAccessible::Role role() const override {
    return FGrid && Row() >= 0 && Row() < FGrid->FixedRows() ? QAccessible::ColumnHeader
                                                             : QAccessible::Cell;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const int row = Row();
    if (row >= FGrid->FixedRows()) {
      state.focusable = true;
      state.selectable = true;
      // Each cell of the current row is told as selected and active, but only the one in the
      // current column as focused, and that only while the grid has the keyboard focus.
      state.selected = row == FGrid->Row();
      state.focused = state.selected && FCol == FGrid->Col() && FGrid->hasFocus();
      state.active = state.selected;
    }
    if (!FGrid->isVisible() || rect().isEmpty()) state.invisible = true;
    return state;
  }

private:
  QPointer<TCustomGridDst> FGrid;
  int FCol;
  int FSlot;
};

// Children are numbered row by row: with 4 columns, child 9 is slot 2, column 1. The count changes
// with scrolling and resizing, as it covers only the rows on show.
class TGridAccessible : public QAccessibleWidget {
public:
  explicit TGridAccessible(TCustomGridDst* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  ~TGridAccessible() override {
    // A cell has no QObject whose end could make Qt drop its interface, so the registered cells
    // must be removed here.
    for (QAccessible::Id id : std::as_const(FCells)) QAccessible::deleteAccessibleInterface(id);
  }

  TCustomGridDst* Grid() const { return static_cast<TCustomGridDst*>(widget()); }

  // The fixed rows, then the rows shown below them (the last one maybe in part).
  int ShownRows() const {
    TCustomGridDst* grid = Grid();
    // With 20 rows, 1 fixed, TopRow() 1 and VisibleRows() 5, this gives 1 + min(19, 6) = 7.
    // Scrolled to TopRow() 18, only 2 rows are left below the header and the result is 3.
    const int fixed = qMin(grid->FixedRows(), grid->RowCount());
    const int rest = qMax(0, grid->RowCount() - grid->TopRow());
    return fixed + qMin(rest, grid->VisibleRows() + 1);
  }

  int childCount() const override { return Grid()->ColCount() * ShownRows(); }

  QAccessibleInterface* child(int index) const override {
    const int cols = Grid()->ColCount();
    if (index < 0 || cols == 0 || index >= childCount()) return nullptr;
    // The key holds the slot in the upper and the column in the lower 32 bits, so it does not
    // depend on the number of columns. Slot 2, column 1 is child 9 of a grid with 4 columns and
    // child 11 with 5, yet finds the same cell.
    const quint64 key = (quint64(index / cols) << 32) | quint64(index % cols);
    auto found = FCells.constFind(key);
    if (found != FCells.constEnd()) return QAccessible::accessibleInterface(*found);
    auto* cell = new TGridCellAccessible(Grid(), index % cols, index / cols);
    FCells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (auto it = FCells.constBegin(); it != FCells.constEnd(); ++it)
      if (*it == id) {
        const int index = int(it.key() >> 32) * Grid()->ColCount() + int(it.key() & 0xFFFFFFFF);
        // A cell remembered from a time when more rows were shown can lie past the end now and is
        // then no child any more.
        return index < childCount() ? index : -1;
      }
    return -1;
  }

  // Takes screen coordinates and asks the shown cells one after another, making the ones not asked
  // for before.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* cell = child(i); cell && cell->rect().contains(x, y)) return cell;
    return nullptr;
  }

private:
  // Slot and column to the id of the registered cell. It is mutable because child() is const but
  // fills it; entries stay until the destructor.
  mutable QHash<quint64, QAccessible::Id> FCells;
};

// --- masked edits -------------------------------------------------------------------------------

// A masked edit tells that it is a password field and how it is named, never its text, not even
// its length.
class TPasswordAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit TPasswordAccessible(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText) {}

  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }

  // Hands out the blank text interface below; other kinds stay with the base class.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    // Only the value is held back here; the name and the description still come from the widget.
    if (kind == QAccessible::Value) return QString();
    return QAccessibleWidget::text(kind);
  }
  void setText(QAccessible::Text, const QString&) override {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.passwordEdit = true;
    state.editable = !Edit()->isReadOnly();
    state.readOnly = Edit()->isReadOnly();
    state.selectableText = false;
    return state;
  }

  // The text interface: an empty text.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int, int) const override { return QString(); }
  QString textBeforeOffset(int, QAccessible::TextBoundaryType, int* start,
                           int* end) const override {
    *start = *end = 0;
    return QString();
  }
  QString textAfterOffset(int, QAccessible::TextBoundaryType, int* start, int* end) const override {
    *start = *end = 0;
    return QString();
  }
  QString textAtOffset(int, QAccessible::TextBoundaryType, int* start, int* end) const override {
    *start = *end = 0;
    return QString();
  }
  int characterCount() const override { return 0; }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = *end = 0;
    return QString();
  }
};

}  // namespace

// Qt keeps the returned interface and frees it. On nullptr it goes on to its other factories and
// its built-in interfaces.
QAccessibleInterface* ProgramAccessibleInterface(const QString& /*className*/, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (auto* button = dynamic_cast<TCustomButtonAbs*>(object)) return new TButtonAccessible(button);
  if (auto* grid = dynamic_cast<TCustomGridDst*>(object)) return new TGridAccessible(grid);
  // Every echo mode but Normal counts as masked, so NoEcho and PasswordEchoOnEdit fields are
  // covered too.
  if (auto* edit = qobject_cast<QLineEdit*>(object); edit && edit->echoMode() != QLineEdit::Normal)
    return new TPasswordAccessible(edit);
  return nullptr;
}

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&ProgramAccessibleInterface);
}
