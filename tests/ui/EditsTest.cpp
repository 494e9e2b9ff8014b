/*
 * Drives the edit controls and the clipboard class through Qt events and direct calls, and checks
 * the text, the value and the refusal shown to the user. Small helpers type a key, a string or a
 * paste into a control, and a window with a second field makes losing the focus real, because the
 * number edits format their text on leaving. Many tests walk a table of cases with a fresh control
 * for each, and name the failing case in the output. Key listeners are local objects, taken off
 * the control before they go out of scope. Expected number texts rest on the Polish locale.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "serverlink/LinkServices.h"
#include "support/StandIns.h"
#include "ui/ClipboardDst.h"
#include "ui/NumberEdits.h"
#include "ui/PHint.h"
#include "ui/SimpleEdits.h"

namespace {

// Types one character (or a key without one) into the control, down and up.
void Type(QWidget* control, Qt::Key key, const QString& text = QString(),
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // sendEvent delivers at once, so the control has dealt with the key when Type returns and the
  // caller can check the text without running the event loop.
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(control, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(control, &up);
}

void TypeText(QWidget* control, const QString& text) {
  for (QChar c : text) {
    // The key code goes along for handlers that look at it. Digits count from Key_0 and letters
    // from Key_A by their capital: 'b' gives Key_B, and 'ą' gives 0x41 + (0x104 - 0x41) = 0x104,
    // the code point of 'Ą'. A sign without a branch, such as the underscore, goes out as
    // Key_Space, so only the text tells which character it is.
    const Qt::Key key = c.isDigit()    ? Qt::Key(Qt::Key_0 + c.digitValue())
                        : c == u'-'    ? Qt::Key_Minus
                        : c == u','    ? Qt::Key_Comma
                        : c == u'.'    ? Qt::Key_Period
                        : c == u'\b'   ? Qt::Key_Backspace
                        : c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A'))
                                       : Qt::Key_Space;
    Type(control, key, c == u'\b' ? QStringLiteral("\b") : QString(c));
  }
}

// Pastes as the edit menu does: the clipboard's text goes in at the caret.
void Paste(QLineEdit* edit, const QString& text) {
  // No key event is sent on this way, so a filter that looked at typed keys alone would miss these
  // characters. What the clipboard held before is lost.
  QGuiApplication::clipboard()->setText(text);
  edit->paste();
}

// Notes what reaches a listener at its place in the row and changes nothing: KeyPress gets the
// character by reference but only reads it. Pressed keeps backspaces as characters too, so it can
// be compared with the typed string as a whole.
class RecordingKeys : public TKeyListenerAdapter {
public:
  QString Pressed;
  int Downs = 0;
  void KeyDown(Word&, TShiftState) override { ++Downs; }
  void KeyPress(QChar& character) override { Pressed += character; }
};

// A window that is active, with the edit focused: focus exits are real.
struct Focused {
  // Owns both edits: setParent makes the edit under test its child, and a QWidget deletes its
  // children. The tests therefore hand over a plain pointer from PNew and neither delete it nor
  // keep it in a unique_ptr.
  QWidget window;
  QLineEdit* other;
  explicit Focused(QLineEdit* edit) {
    window.resize(300, 80);
    // Reparenting hides a widget, so both edits go in before show(), which shows the children as
    // well. The focus is asked for last, since a widget can take it at once only when it is
    // visible in the active window.
    edit->setParent(&window);
    other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }
  // The focus moves within the same window, as when a user goes on to the next field, so the edit
  // sees a focus exit while its window stays active.
  void Leave() { other->setFocus(); }
};

// The filter works character by character, so one refused sign does not spoil the rest. Pasting
// "Nowa-Wartość_1" after "x" drops N, the minus, W, ś and ć and leaves "xowaarto_1". Text that was
// there before is left alone: "Nowak S.A." loses its last point to the backspace, then takes only
// "x_1" from "x-Y_1".
TEST(Edits, IdentifierModeKeepsOnlyIdentifierCharactersTypedOrPasted) {
  // The value's own text stands in the edit before the user types: it is never filtered.
  const struct {
    const char* name;
    QString brought, typed, pasted, text;
  } cases[] = {
      {"lower-case, digits and underscore", "", "ab_9", "", "ab_9"},
      {"capital, Polish letter, minus and blank refused", "", "aAą- b", "", "ab"},
      {"backspace works", "", "abc\b", "", "ab"},
      {"a paste is filtered alike", "", "x", "Nowa-Wartość_1", "xowaarto_1"},
      {"the value's text stays as typing goes on", "Kowalski i Synowie s.c.", " Test", "",
       "Kowalski i Synowie s.c.est"},
      {"and as a backspace and a paste", "Nowak S.A.", "\b", "x-Y_1", "Nowak S.Ax_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TSimpleEditDst> edit(PNew<TSimpleEditDst>(nullptr));
    edit->setText(c.brought);
    edit->SetIdentifierMode(true);
    RecordingKeys keys;
    edit->AddKeyListener(&keys);
    TypeText(edit.get(), c.typed);
    if (!c.pasted.isEmpty()) Paste(edit.get(), c.pasted);
    // Pressed is compared below with the typed text alone, so this also pins that pasted
    // characters are not relayed to key listeners.
    EXPECT_EQ(edit->text(), c.text);
    // Listeners hear refused characters before they are dropped.
    EXPECT_EQ(keys.Pressed, c.typed);
    // keys is declared after the edit and so is destroyed first; the edit must not hold its
    // address by then.
    edit->RemoveKeyListener(&keys);
  }
}

// After the listener has left, the typed "c" still reaches the control but not the record: the
// text ends as "abc" while Pressed stays "ab". Downs is 2 because one key down is relayed for each
// character.
TEST(Edits, EveryEditRelaysItsKeysUntilTheListenerLeaves) {
  std::unique_ptr<TSimpleMemoDst> memo(PNew<TSimpleMemoDst>(nullptr));
  std::unique_ptr<TSimpleSelectEdit> select(PNew<TSimpleSelectEdit>(nullptr));
  for (QWidget* control :
       {static_cast<QWidget*>(memo.get()), static_cast<QWidget*>(select.get())}) {
    RecordingKeys keys;
    // The loop sees both controls as plain widgets, so the listener interface has to be fetched
    // through the typed pointers.
    IKeyEventSource* source =
        control == memo.get() ? memo->GetEventSource() : select->GetEventSource();
    source->AddKeyListener(&keys);
    TypeText(control, QStringLiteral("ab"));
    EXPECT_EQ(keys.Pressed, QStringLiteral("ab"));
    EXPECT_EQ(keys.Downs, 2);
    source->RemoveKeyListener(&keys);
    TypeText(control, QStringLiteral("c"));
    EXPECT_EQ(keys.Pressed, QStringLiteral("ab"));
  }
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("abc"));
  EXPECT_EQ(select->text(), QStringLiteral("abc"));
}

// Turns every character it hears into upper case.
class UpperCaseKeys : public TKeyListenerAdapter {
public:
  void KeyPress(QChar& character) override { character = character.toUpper(); }
};

// Listeners are called in the order they were added, and each gets the character as the one before
// left it. The upper-casing one is added first, so the recorder hears "AB" for the typed "ab", and
// the control inserts the changed characters too.
TEST(Edits, AListenerMayChangeTheKeyForTheListenersAfterItAndTheControl) {
  std::unique_ptr<TSimpleEditDst> edit(PNew<TSimpleEditDst>(nullptr));
  std::unique_ptr<TSimpleMemoDst> memo(PNew<TSimpleMemoDst>(nullptr));
  std::unique_ptr<TSimpleSelectEdit> select(PNew<TSimpleSelectEdit>(nullptr));
  const struct {
    QWidget* control;
    IKeyEventSource* source;
    // The memo gives its text by toPlainText and the line edits by text, so each case brings its
    // own reader.
    std::function<QString()> text;
  } cases[] = {
      {edit.get(), edit->GetEventSource(), [&] { return edit->text(); }},
      {memo.get(), memo->GetEventSource(), [&] { return memo->toPlainText(); }},
      {select.get(), select->GetEventSource(), [&] { return select->text(); }},
  };
  for (const auto& c : cases) {
    UpperCaseKeys upper;
    RecordingKeys later;
    c.source->AddKeyListener(&upper);
    c.source->AddKeyListener(&later);
    TypeText(c.control, QStringLiteral("ab"));
    EXPECT_EQ(later.Pressed, QStringLiteral("AB"));
    EXPECT_EQ(c.text(), QStringLiteral("AB"));
    c.source->RemoveKeyListener(&later);
    c.source->RemoveKeyListener(&upper);
  }
}

// A number that is only begun still reads: nothing, a lone minus, a lone comma or both count as 0,
// so an edit has a value between keystrokes. Blanks are skipped, both the no-break space and the
// plain one ("12 3" is 123). A second comma, letters and an exponent make the text unreadable.
TEST(Edits, TheFormatSettingsAreTheLocales) {
  // The tests run in the Polish locale: comma and a no-break space.
  const TFormatSettings settings = TFormatSettings::Current();
  EXPECT_EQ(settings.DecimalSeparator, QChar(u','));
  EXPECT_EQ(settings.ThousandSeparator, QString(QChar(0xA0)));
  const struct {
    QString text;
    bool reads;
    double value;
  } cases[] = {{"1\u00A0234,5", true, 1234.5},
               {"", true, 0},
               {"-", true, 0},
               {",", true, 0},
               {"-,", true, 0},
               {",5", true, 0.5},
               {"-0,25", true, -0.25},
               {"12 3", true, 123},
               {"1,2,3", false, 0},
               {"abc", false, 0},
               {"1e5", false, 0}};
  for (const auto& c : cases) {
    // Starts at a number no case expects, so a read that returns true without storing a result
    // fails the check below.
    double value = -1;
    EXPECT_EQ(settings.ReadNumber(c.text, value), c.reads) << c.text.toStdString();
    if (c.reads) {
      EXPECT_EQ(value, c.value) << c.text.toStdString();
    }
  }
}

// While the edit has the focus the text stays as typed, without grouping or padding; leaving it
// brings the thousands space and, with PrecisionKind 3, two decimals. Typed and pasted characters
// pass the same filter: "2,0" pasted after "1,5" loses its comma, which gives "1,520", the value
// 1.52 and "1,52" on exit. A minus turns the sign wherever the caret stands, so "12,5-" becomes
// "-12,5".
TEST(Edits, ADecimalEditFiltersTypingAndPastingAndFormatsOnExit) {
  const QString nbsp(QChar(0xA0));
  const struct {
    const char* name;
    QString typed, pasted;
    QString whileFocused;
    double value;
    QString afterExit;
  } cases[] = {
      {"typed as is, grouped on exit", "1234,5", "", "1234,5", 1234.5, "1" + nbsp + "234,50"},
      {"a point is the decimal separator", "12.5", "", "12,5", 12.5, "12,50"},
      {"a second separator is dropped", "1,2.3", "", "1,23", 1.23, "1,23"},
      {"minus turns the sign", "12,5-", "", "-12,5", -12.5, "-12,50"},
      {"minus twice turns it back", "12,5--", "", "12,5", 12.5, "12,50"},
      {"a fraction without its whole part", ",75", "", ",75", 0.75, "0,75"},
      {"a negative fraction", "-,5", "", "-,5", -0.5, "-0,50"},
      {"letters are dropped", "1a2", "", "12", 12, "12,00"},
      {"a paste's letters are dropped", "12", "abc", "12", 12, "12,00"},
      {"a paste goes through the typing filter", "123", "4x5", "12345", 12345,
       "12" + nbsp + "345,00"},
      {"a pasted grouped number", "", "1 234,5", "1234,5", 1234.5, "1" + nbsp + "234,50"},
      {"a pasted separator is dropped after one", "1,5", "2,0", "1,520", 1.52, "1,52"},
      {"a readable paste is taken", "", "3,5", "3,5", 3.5, "3,50"},
      {"empty is zero, shown empty", "5\b", "", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = PNew<TPNumberEdit>(nullptr);
    edit->PrecisionKind = 3;
    Focused focus(edit);
    ASSERT_TRUE(edit->hasFocus());
    TypeText(edit, c.typed);
    if (!c.pasted.isEmpty()) Paste(edit, c.pasted);
    EXPECT_EQ(edit->text(), c.whileFocused);
    // Read before the focus leaves: the value has to follow the text as it is typed, not wait for
    // the formatting on exit.
    EXPECT_DOUBLE_EQ(edit->Value(), c.value);
    focus.Leave();
    EXPECT_EQ(edit->text(), c.afterExit);
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
  }
}

// Whether a character is allowed depends on what remains once the selection is gone. In "32,50" a
// point typed over ",50" is accepted, since the selected comma goes with it, and the result is
// "32,2"; with nothing selected the same key would be a second separator and is refused. A minus
// over a selection replaces it, so "-7" over "32" gives "-7,50", while without one it turns the
// sign of the whole number.
TEST(Edits, WhatIsTypedOverASelectedNumberReplacesIt) {
  const QString nbsp(QChar(0xA0));
  const struct {
    const char* name;
    int from, length;  // the selection in "32,50"
    QString typed;
    QString whileFocused;
    double value;
  } cases[] = {
      {"a negative amount over all of it", 0, 5, "-5", "-5", -5},
      {"a fraction over all of it", 0, 5, ",75", ",75", 0.75},
      {"a point over the separator", 2, 3, ".2", "32,2", 32.2},
      {"a minus over the whole part", 0, 2, "-7", "-7,50", -7.5},
      {"digits over all of it", 0, 5, "18", "18", 18},
      {"without a selection a minus still turns the sign", 5, 0, "-", "-32,50", -32.5},
      {"without a selection a second separator is refused", 5, 0, ",1", "32,501", 32.501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = PNew<TPNumberEdit>(nullptr);
    edit->PrecisionKind = 3;
    Focused focus(edit);
    ASSERT_TRUE(edit->hasFocus());
    edit->SetValue(32.5);
    // The selection offsets in the table count characters of exactly this text, so a case cannot
    // go on with another one.
    ASSERT_EQ(edit->text(), QStringLiteral("32,50"));
    if (c.length > 0)
      edit->setSelection(c.from, c.length);
    else
      edit->setCursorPosition(c.from);
    TypeText(edit, c.typed);
    EXPECT_EQ(edit->text(), c.whileFocused);
    EXPECT_DOUBLE_EQ(edit->Value(), c.value);
  }
  const struct {
    const char* name;
    int from, length;  // the selection in "42"
    QString typed;
    qint64 value;
    QString afterExit;
  } wholes[] = {
      {"a negative number over all of it", 0, 2, "-7", -7, "-7"},
      {"a minus alone over all of it is zero", 0, 2, "-", 0, ""},
      {"a minus over a digit", 1, 1, "-", -4, "-4"},
      {"without a selection a minus negates the value", 2, 0, "-", -42, "-42"},
  };
  // The integer edit follows the same rule. A minus over the "2" of "42" leaves 4 with its sign
  // turned, and a minus over both digits leaves no digit, which counts as 0 and is shown empty on
  // exit.
  for (const auto& c : wholes) {
    SCOPED_TRACE(c.name);
    auto* edit = PNew<TPIntNumberEdit>(nullptr);
    Focused focus(edit);
    ASSERT_TRUE(edit->hasFocus());
    edit->SetValue(42);
    if (c.length > 0)
      edit->setSelection(c.from, c.length);
    else
      edit->setCursorPosition(c.from);
    TypeText(edit, c.typed);
    EXPECT_EQ(edit->Value(), c.value);
    focus.Leave();
    // Checked on both sides of the exit, because formatting the text must not alter the value.
    EXPECT_EQ(edit->Value(), c.value);
    EXPECT_EQ(edit->text(), c.afterExit);
  }
}

TEST(Edits, ADecimalEditShowsZeroOnlyWhenAsked) {
  std::unique_ptr<TPNumberEdit> edit(PNew<TPNumberEdit>(nullptr));
  edit->PrecisionKind = 3;
  edit->SetValue(0);
  EXPECT_EQ(edit->text(), QString());
  edit->ShowZero = true;
  // The value is set again so that its text is formed under the new flag.
  edit->SetValue(0);
  EXPECT_EQ(edit->text(), QStringLiteral("0,00"));
}

// The caret stands at the end after SetValue. Home puts the next digit before the 1 ("21 552,88"),
// Left puts it before the last 8 ("1 552,828"), and End leaves it last. The grouping space from
// SetValue stays where it was while typing goes on and is skipped when the value is read.
TEST(Edits, KeysThatTypeNothingLeaveAValueShownInAFocusedEditAsItStands) {
  // A value put in while the edit has the focus (a form's script filled the field) is no
  // paste: moving the caret neither types it again nor takes the caret elsewhere.
  const QString nbsp(QChar(0xA0));
  const struct {
    const char* name;
    Qt::Key key;
    QString shown;
    double value;
  } cases[] = {
      {"Home, then a digit", Qt::Key_Home, "21" + nbsp + "552,88", 21552.88},
      {"Left, then a digit", Qt::Key_Left, "1" + nbsp + "552,828", 1552.828},
      {"End, then a digit", Qt::Key_End, "1" + nbsp + "552,882", 1552.882},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = PNew<TPNumberEdit>(nullptr);
    edit->PrecisionKind = 3;
    Focused focus(edit);
    ASSERT_TRUE(edit->hasFocus());
    edit->SetValue(1552.88);
    Type(edit, c.key);
    EXPECT_EQ(edit->text(), "1" + nbsp + "552,88");
    TypeText(edit, QStringLiteral("2"));
    EXPECT_EQ(edit->text(), c.shown);
    EXPECT_DOUBLE_EQ(edit->Value(), c.value);
  }
  // Typed again, a minus the integer edit refuses would turn the value's sign.
  auto* whole = PNew<TPIntNumberEdit>(nullptr);
  whole->AllowNegative = false;
  Focused focus(whole);
  // AllowNegative does not limit SetValue, so the edit can show a number its own key filter would
  // not let the user type.
  whole->SetValue(-5);
  Type(whole, Qt::Key_Home);
  EXPECT_EQ(whole->text(), QStringLiteral("-5"));
  EXPECT_EQ(whole->Value(), -5);
}

// The leftmost column holding text-dark pixels, -1 for none.
int FirstInkColumn(const QImage& image) {
  // Goes column by column from the left, so the first hit is the answer. The threshold of 100 on
  // the gray scale of 0 to 255 passes over a light background and the pale edges of smoothed
  // letters.
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 100) return x;
  return -1;
}

// The image is 200 pixels wide, so ink that starts beyond column 100 means right-aligned text.
// Alignment 1 has to put it there, with or without the read-only look, and alignment 2 has to
// start it in the left half.
TEST(Edits, AwayFromTheFocusADecimalEditPaintsItsTextRightAlignedOverItsGradient) {
  const struct {
    quint8 alignment;
    bool readOnlyLook;
    bool rightHalf;
  } cases[] = {{1, false, true}, {1, true, true}, {2, false, false}};
  // Filled by the first case and used by the second, so the plain case must stay ahead of the
  // read-only one in the table.
  QImage plainBackground;
  for (const auto& c : cases) {
    std::unique_ptr<TPNumberEdit> edit(PNew<TPNumberEdit>(nullptr));
    edit->resize(200, 22);
    edit->PrecisionKind = 3;
    edit->SetValue(12.5);
    edit->SetPaintAlignment(c.alignment);
    edit->ReadOnlyLook = c.readOnlyLook;
    QImage image(edit->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Without DrawWindowBackground Qt adds no window background, so the white fill remains
    // wherever the edit itself paints nothing.
    edit->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int ink = FirstInkColumn(image);
    ASSERT_GE(ink, 0);
    EXPECT_EQ(ink > 100, c.rightHalf) << int(c.alignment);
    if (c.alignment == 1 && !c.readOnlyLook) plainBackground = image;
    if (c.readOnlyLook) {
      // A pixel near the top left corner lies clear of the right-aligned text, so the two looks
      // are compared by their background alone.
      EXPECT_NE(image.pixel(2, 2), plainBackground.pixel(2, 2));
    }
  }
}

// A limit works on the value a key would lead to. With a maximum of 100, "150" gets as far as 15
// and the 0 is turned down; with a minimum of -5, the minus after 7 would give -7, so 7 stays. A
// pasted "-12" after 7 is taken key by key: -7, -71, -712.
TEST(Edits, AnIntegerEditFiltersKeysAndKeepsItsLimits) {
  const struct {
    const char* name;
    bool negatives;
    std::optional<qint64> minimum, maximum;
    QString typed, pasted;
    qint64 value;
    QString afterExit;
  } cases[] = {
      {"digits", true, {}, {}, "42", "", 42, "42"},
      {"minus negates the value", true, {}, {}, "42-", "", -42, "-42"},
      {"minus refused without negatives", false, {}, {}, "42-", "", 42, "42"},
      {"other characters refused", true, {}, {}, "4a,2", "", 42, "42"},
      {"out of range: the value before the last key", true, {}, 100, "150", "", 15, "15"},
      {"below the minimum: the value before the minus", true, -5, {}, "7-", "", 7, "7"},
      {"within range", true, {}, 100, "99", "", 99, "99"},
      {"a paste's letters are dropped", true, {}, {}, "7", "12abc", 712, "712"},
      {"a paste goes through the typing filter", true, {}, {}, "12", "7a7", 1277, "1277"},
      {"a pasted point is dropped", true, {}, {}, "7", "2.9", 729, "729"},
      {"a pasted minus turns the sign", true, {}, {}, "7", "-12", -712, "-712"},
      {"digits pasted", true, {}, {}, "7", "12", 712, "712"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = PNew<TPIntNumberEdit>(nullptr);
    edit->AllowNegative = c.negatives;
    // The flags decide whether a limit counts. An absent one is stored as 0, and -42 still has to
    // be accepted then.
    edit->HasMinimum = c.minimum.has_value();
    edit->Minimum = c.minimum.value_or(0);
    edit->HasMaximum = c.maximum.has_value();
    edit->Maximum = c.maximum.value_or(0);
    Focused focus(edit);
    TypeText(edit, c.typed);
    if (!c.pasted.isEmpty()) Paste(edit, c.pasted);
    focus.Leave();
    EXPECT_EQ(edit->Value(), c.value);
    EXPECT_EQ(edit->text(), c.afterExit);
  }
}

// The message names the refused character and the characters this edit takes, so it differs
// between decimals, integers and integers without negatives. It outlasts accepted characters of
// the same paste: of "2.5" the 5 goes in after the point was refused, and the point is still
// reported. An empty string means nothing was refused.
TEST(Edits, ANumberEditTellsAtTheFieldWhatItRefusedAndWhy) {
  const struct {
    const char* name;
    bool whole, negatives;
    QString typed, pasted;
    QString text;
    QString told;
  } cases[] = {
      {"a letter in a decimal", false, true, "1a", "", "1",
       "Znak „a” nie należy do liczby: wpisz cyfry, przecinek lub minus."},
      {"a second separator", false, true, "1,5,", "", "1,5", "Liczba ma już znak „,”."},
      {"a pasted letter in a decimal", false, true, "", "2x", "2",
       "Znak „x” nie należy do liczby: wpisz cyfry, przecinek lub minus."},
      {"digits, a separator and minus are taken silently", false, true, "-1,5", "", "-1,5", ""},
      {"a letter in an integer", true, true, "4b", "", "4",
       "Znak „b” nie należy do liczby całkowitej: wpisz cyfry lub minus."},
      {"minus where no negatives are allowed", true, false, "4-", "", "4",
       "Znak „-” nie należy do liczby całkowitej: wpisz cyfry."},
      {"a pasted point in an integer", true, true, "", "2.5", "25",
       "Znak „.” nie należy do liczby całkowitej: wpisz cyfry lub minus."},
      {"digits are taken silently", true, true, "42", "", "42", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit* edit = nullptr;
    if (c.whole) {
      auto* integer = PNew<TPIntNumberEdit>(nullptr);
      integer->AllowNegative = c.negatives;
      edit = integer;
    } else {
      edit = PNew<TPNumberEdit>(nullptr);
    }
    Focused focus(edit);
    TypeText(edit, c.typed);
    if (!c.pasted.isEmpty()) Paste(edit, c.pasted);
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(RefusalOf(edit), c.told);
  }
}

TEST(Edits, ControlCharactersOtherThanBackspaceAreRefusedByTheIntegerEditOnly) {
  std::unique_ptr<TPIntNumberEdit> whole(PNew<TPIntNumberEdit>(nullptr));
  std::unique_ptr<TPNumberEdit> decimal(PNew<TPNumberEdit>(nullptr));
  RecordingKeys wholeKeys, decimalKeys;
  whole->AddKeyListener(&wholeKeys);
  decimal->AddKeyListener(&decimalKeys);
  TypeText(whole.get(), QStringLiteral("12"));
  TypeText(decimal.get(), QStringLiteral("12"));
  // A cut takes the selected text; with nothing selected both texts would stay as they are and the
  // two edits could not be told apart.
  whole->selectAll();
  decimal->selectAll();
  // Ctrl+X types character 24: the decimal edit lets it through, so the text is cut.
  Type(whole.get(), Qt::Key_X, QString(QChar(24)), Qt::ControlModifier);
  Type(decimal.get(), Qt::Key_X, QString(QChar(24)), Qt::ControlModifier);
  EXPECT_EQ(whole->text(), QStringLiteral("12"));
  EXPECT_EQ(decimal->text(), QString());
  whole->RemoveKeyListener(&wholeKeys);
  decimal->RemoveKeyListener(&decimalKeys);
}

class Role : public IAdminRole {
public:
  bool Admin = false;
  bool IsAdmin() override { return Admin; }
};

// Both kinds of user get the row back through PasteText; what differs is the plain text other
// programs can read. For an ordinary user it must end up empty, which also means that the earlier
// "stare" is gone and cannot be pasted elsewhere in place of the row.
TEST(Clipboard, RowsOfOrdinaryUsersStayInsideTheProgram) {
  // Declared before standIns and the clipboard, so it is destroyed after them and stays valid as
  // long as they can use it.
  Role role;
  StandIns standIns;
  standIns.Install<IAdminRole>(&role);
  TClipboardDst clipboard;
  const QString row = QStringLiteral("{\"id\":12,\"name\":\"Łódź\"}\r\n");
  const struct {
    bool admin;
    QString plainText;
  } cases[] = {{false, QString()}, {true, row}};
  for (const auto& c : cases) {
    // Switched while the same clipboard object lives on, so the case holds only if the role is
    // asked at copying time and not remembered.
    role.Admin = c.admin;
    QGuiApplication::clipboard()->setText(QStringLiteral("stare"));
    clipboard.CopyText(row);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.plainText) << c.admin;
    EXPECT_EQ(clipboard.PasteText(), row) << c.admin;
  }
}

// The text has a zero character in its middle, so the block must carry a length instead of ending
// at the first zero. The 14 counts six letters, the zero and seven more characters; without it
// fromUtf16 would stop after "wiersz".
TEST(Clipboard, APrivateBlockIsReadOnlyWhenItChecksOut) {
  const QString text = QString::fromUtf16(u"wiersz\0z zerem", 14);
  const QByteArray block = TClipboardDst::EncodePrivate(text);
  EXPECT_EQ(TClipboardDst::DecodePrivate(block), text);
  // An empty text gives the same result as a block that fails the check, so a caller cannot tell
  // the two apart by the returned string.
  EXPECT_EQ(TClipboardDst::DecodePrivate(TClipboardDst::EncodePrivate(QString())), QString());
  const struct {
    const char* name;
    QByteArray block;
  } bad[] = {
      {"cut short", block.left(block.size() - 1)},
      {"trailing bytes", block + "xx"},
      {"foreign mark", QByteArray("RIFF") + block.mid(4)},
      {"header only, half", block.left(6)},
  };
  for (const auto& c : bad) EXPECT_EQ(TClipboardDst::DecodePrivate(c.block), QString()) << c.name;
  // A foreign program's data under the format is not taken for rows.
  auto* data = new QMimeData;
  data->setData(TClipboardDst::PrivateFormat(), QByteArray("\x01\x02\x03", 3));
  // The clipboard takes ownership of the data object, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(data);
  EXPECT_EQ(TClipboardDst().GetTextFromHandle(), QString());
}

// Styles 0 and 1 have an icon only once the edit has a parent, while style 2 has one from the
// start. Each case therefore looks twice, before and after the edit is put into a window.
TEST(Edits, ASelectButtonGetsItsPicturesOnlyWithAParentForTheLargeStyles) {
  const struct {
    quint8 style;
    bool withoutParent, withParent;
  } cases[] = {{0, false, true}, {1, false, true}, {2, true, true}};
  for (const auto& c : cases) {
    QWidget parent;
    parent.resize(200, 26);
    std::unique_ptr<TSimpleSelectEdit> edit(PNew<TSimpleSelectEdit>(nullptr));
    edit->resize(150, 22);
    edit->SetButtonStyle(c.style);
    EXPECT_EQ(!edit->Button()->icon().isNull(), c.withoutParent) << int(c.style);
    edit->setParent(&parent);
    // The test does not count on setParent alone to refresh the icon; the button is rebuilt when
    // the parent is in place.
    edit->RebuildButton();
    EXPECT_EQ(!edit->Button()->icon().isNull(), c.withParent) << int(c.style);
    // Takes the edit out of the parent's children, which leaves the unique_ptr as its only owner.
    edit->setParent(nullptr);
  }
}

}  // namespace
