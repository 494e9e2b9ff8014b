// What a screen reader learns of the own-drawn controls: buttons and tabs by their captions, the
// grid's headers and shown cells with their texts, and a masked edit as a password field that never
// tells its text.

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtWidgets/QLineEdit>
#include <memory>

#include "GridFixture.h"
#include "ui/Accessibility.h"
#include "ui/Buttons.h"
#include "ui/TabStrip.h"

namespace {

class Accessibility : public ::testing::Test {
protected:
  // GoogleTest calls SetUp before each test of the fixture, so the installation has to bear being
  // repeated within one process.
  void SetUp() override { InstallAccessibility(); }
};

// A single & is dropped, a doubled one is read as one literal &, and one at the very end leaves
// nothing behind. "Import && eksport" therefore reads "Import & eksport".
TEST_F(Accessibility, CaptionsReadWithoutAcceleratorMarks) {
  const struct {
    const char* caption;
    const char* read;
  } cases[] = {
      {"Zapisz", "Zapisz"},
      {"&Zapisz", "Zapisz"},
      {"Import && eksport", "Import & eksport"},
      {"Koniec&", "Koniec"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(AccessibleCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.read));
  }
}

TEST_F(Accessibility, OwnButtonsAndTabsAreNamedByTheirCaptions) {
  QWidget window;
  auto* button = PNew<TPBitmapButton>(nullptr);
  // From here the window owns the button and deletes it with its other children, so the test must
  // not.
  button->setParent(&window);
  button->SetCaption(QStringLiteral("&Zapisz"));
  TTabBeltPanel strip;
  TTabButton* first =
      strip.AddTabButton(1, QStringLiteral("Kontrahenci"), 1, nullptr, nullptr, QString());
  TTabButton* second =
      strip.AddTabButton(2, QStringLiteral("Faktury sprzedaży"), 1, nullptr, nullptr, QString());
  // Selects by the number given to AddTabButton, so "Faktury sprzedaży" is the tab that must
  // report itself selected below, and "Kontrahenci" must not.
  strip.SetTabSelected(2, true);

  QAccessibleInterface* save = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->role(), QAccessible::Button);
  EXPECT_EQ(save->text(QAccessible::Name), QStringLiteral("Zapisz"));
  ASSERT_NE(save->actionInterface(), nullptr);
  EXPECT_TRUE(
      save->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

  // A renamed button reads its new caption.
  button->SetCaption(QStringLiteral("Anuluj"));
  // The interface was obtained before the caption changed, so the new name has to reach one that a
  // reader already holds.
  EXPECT_EQ(save->text(QAccessible::Name), QStringLiteral("Anuluj"));

  const struct {
    TTabButton* tab;
    const char* name;
    bool selected;
  } tabs[] = {{first, "Kontrahenci", false}, {second, "Faktury sprzedaży", true}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.name);
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(t.tab);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), QString::fromUtf8(t.name));
    EXPECT_TRUE(tab->state().selectable);
    // The state flags are one-bit integer fields; the cast makes both sides of the comparison
    // bool.
    EXPECT_EQ(bool(tab->state().selected), t.selected);
  }
}

// The press comes through the accessibility action, with no mouse or key event, and must still
// reach OnClick.
TEST_F(Accessibility, OwnButtonPressedThroughItsActionClicksIt) {
  std::unique_ptr<TPBitmapButton> button(PNew<TPBitmapButton>(nullptr));
  button->SetCaption(QStringLiteral("Zapisz"));
  int clicks = 0;
  button->OnClick = [&](TPObject*) { ++clicks; };
  QAccessibleInterface* save = QAccessible::queryAccessibleInterface(button.get());
  ASSERT_NE(save, nullptr);
  save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);
  // A disabled button ignores the same action, so the count stays at the 1 left by the first
  // press.
  button->setEnabled(false);
  save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Accessibility, GridShowsHeadersAndShownCellsWithTheCurrentOneFocused) {
  TGridHost host(325, 150);
  host.grid->SetColCount(3);
  host.grid->SetRowCount(40);
  host.grid->SetFixedCols(0);
  // Row 0 takes its texts from the headers and other rows spell out their own position, so a wrong
  // index shows up in the text: row 2, column 1 reads "r2c1".
  host.grid->OnGetEditText = [](TPObject*, int col, int row, QString& text) {
    const char* headers[] = {"Kod", "Nazwa", "NIP"};
    text = row == 0 ? QString::fromUtf8(headers[col]) : QStringLiteral("r%1c%2").arg(row).arg(col);
  };
  // The column comes first and the row second, here and in GetCellBounds, while the cell texts
  // name the row first.
  host.grid->SetCurrentCell(1, 2, true, true);
  host.grid->setFocus();

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(host.grid);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::Table);
  // The header row and the rows shown (the last in part), never all 40.
  const int shown = host.grid->VisibleRows() + 1;
  // Children are numbered row by row, three to a row, with the headers first. If VisibleRows()
  // were 5, shown would be 6 and the count 3 * (1 + 6) = 21.
  ASSERT_EQ(table->childCount(), 3 * (1 + shown));

  for (int col = 0; col < 3; ++col) {
    QAccessibleInterface* header = table->child(col);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
    // Looking up a child's index must undo child(): header 2 has to be found at index 2 again.
    EXPECT_EQ(table->indexOfChild(header), col);
  }
  EXPECT_EQ(table->child(1)->text(QAccessible::Name), QStringLiteral("Nazwa"));

  // Row 2, column 1: the current cell, in the current row; it names its column.
  QAccessibleInterface* current = table->child(2 * 3 + 1);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->role(), QAccessible::Cell);
  EXPECT_EQ(current->text(QAccessible::Name), QStringLiteral("r2c1"));
  EXPECT_EQ(current->text(QAccessible::Description), QStringLiteral("Nazwa"));
  EXPECT_TRUE(current->state().focused);
  EXPECT_TRUE(current->state().selected);
  // Selection covers the whole current row but focus a single cell. Index 2 * 3 + 2 = 8 is r2c2,
  // selected without focus; index 1 * 3 + 1 = 4 is r1c1, in another row and not selected.
  EXPECT_TRUE(table->child(2 * 3 + 2)->state().selected);
  EXPECT_FALSE(table->child(2 * 3 + 2)->state().focused);
  EXPECT_FALSE(table->child(1 * 3 + 1)->state().selected);
  const QRect bounds = current->rect();
  const TRect cell = host.grid->GetCellBounds(1, 2);
  // The grid gives cell bounds relative to its viewport, while accessible rectangles are in screen
  // coordinates, hence the mapping.
  EXPECT_EQ(bounds.topLeft(), host.grid->viewport()->mapToGlobal(QPoint(cell.Left, cell.Top)));
  // Pointers are compared, so the hit test must return the very interface that child() gave for
  // this cell.
  EXPECT_EQ(table->childAt(bounds.center().x(), bounds.center().y()), current);

  // Scrolled down, the same places read the rows now shown; the headers stay.
  host.grid->SetTopRow(20);
  // Index 3 is the first cell below the headers. With row 20 on top it reads "r20c0", so an index
  // stands for a place on the screen and not for a fixed grid row.
  EXPECT_EQ(table->child(1 * 3 + 0)->text(QAccessible::Name), QStringLiteral("r20c0"));
  EXPECT_EQ(table->child(0)->text(QAccessible::Name), QStringLiteral("Kod"));
}

TEST_F(Accessibility, MaskedEditIsAPasswordFieldThatNeverTellsItsText) {
  const QString password = QStringLiteral("plumvixa");
  // These are all the echo modes of QLineEdit except Normal, which the plain edit at the end
  // covers.
  const struct {
    const char* name;
    QLineEdit::EchoMode mode;
  } cases[] = {{"password", QLineEdit::Password},
               {"no echo", QLineEdit::NoEcho},
               {"password echo on edit", QLineEdit::PasswordEchoOnEdit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit edit;
    edit.setEchoMode(c.mode);
    edit.setText(password);
    edit.setAccessibleName(QStringLiteral("Hasło"));
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_TRUE(field->state().passwordEdit);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Hasło"));
    // The check is for containment, so a password embedded in a longer text fails as well.
    for (QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help})
      EXPECT_FALSE(field->text(kind).contains(password));
    QAccessibleTextInterface* text = field->textInterface();
    ASSERT_NE(text, nullptr);
    // A count of zero keeps even the length of the password from being told.
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_TRUE(text->text(0, password.size()).isEmpty());
    int start = -1, end = -1;
    EXPECT_TRUE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).isEmpty());
  }
  // An edit that shows its text reads it as before.
  QLineEdit plain;
  plain.setText(QStringLiteral("Kowalski"));
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&plain);
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->state().passwordEdit);
  EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral("Kowalski"));
}

}  // namespace
