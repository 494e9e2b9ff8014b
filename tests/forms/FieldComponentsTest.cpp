// The text, memo, number, list, check-box and colour field components: what they show of
// their value, what typing and clicking write back, and their read-only and forced looks.

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>

#include "FormsTestSupport.h"
#include "datamodel/FieldExtensions.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/EditComponents.h"
#include "forms/ActionButtons.h"
#include "forms/ChoiceComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormDst.h"
#include "forms/NumberComponents.h"
#include "forms/TextComponents.h"
#include "foundation/JsonParser.h"
#include "foundation/libNumber.h"
#include "platformwidgets/PKeys.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"
#include "ui/Accessibility.h"
#include "ui/NumberEdits.h"
#include "ui/UITheme.h"

namespace {

// Drives field components with key presses, focus events and clicks, and checks that the shown
// text and the bound value follow each other. Put hands a component to the fixture, places it on
// the test window and binds its value; a test then acts on the control and reads the value, or the
// other way round. Edits write back when the focus leaves, so Leave is the step that stores typed
// text. The list tests use a derived fixture that builds a choice value from JSON entries. The
// last test frees fields and their windows in both orders while a field has the focus.
class FieldComponentsTest : public FormsTest {
protected:
  // The component placed on the test window and bound to the value.
  template <class T>
  T* Put(T* component, TDataDstAbs* value) {
    // From here the fixture owns the component, and removing the entry from the list frees it.
    placed.emplace_back(component->GetPlaceable());
    component->SetParent(&window);
    component->GetPlaceable()->SetBounds(10, 20, 300, 22);
    // Bound last, when the control already has a parent and bounds. A null value leaves the
    // component unbound.
    if (value) component->SetValue(value);
    return component;
  }
  // Sends the focus change the toolkit sends when the user leaves the control.
  static void Leave(QWidget* control) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &out);
  }
  // Only the event is sent: the application's focus widget does not change, so hasFocus() stays
  // false. Tests that need the real focus call setFocus in an active window.
  static void Enter(QWidget* control) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &in);
  }
  // Sends one key press per character, with the text but no key code, so filters and limits act on
  // each character as they would for a user.
  static void Type(QWidget* control, const QString& text) {
    for (QChar c : text) PressKey(control, 0, Qt::NoModifier, QString(c));
  }

  // A real string domain, needed beside the base fixture's texts because the length limit below
  // applies to this kind of domain alone.
  std::unique_ptr<TStringDomain> strings = PMake<TStringDomain>();
};

// The limit is the whole number in the brackets of the external type, and it counts only for an
// external field over a string domain. "VARCHAR(12.5)" gives 12; "VARCHAR(MAX)", a field that is
// not external and another domain give 0, which stands for no limit.
TEST_F(FieldComponentsTest, AnExternalTextFieldTakesAsManyCharactersAsItsTypeSays) {
  const struct {
    const char* type;
    bool external;
    bool stringDomain;
    int limit;
  } cases[] = {
      {"VARCHAR(40)", true, true, 40},   {"VARCHAR(MAX)", true, true, 0},
      {"VARCHAR(12.5)", true, true, 12}, {"VARCHAR(40)", false, true, 0},
      {"VARCHAR(40)", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TDataDefinition* definition =
        Define(QStringLiteral("code"), QStringLiteral("Kod"),
               c.stringDomain ? static_cast<TDomainDstAbs*>(strings.get()) : &texts);
    definition->External = c.external;
    definition->ExternalType = QString::fromLatin1(c.type);
    EXPECT_EQ(TEditComponentText::MaxLengthOf(definition), c.limit);
    auto* component = Put(PNew<TEditComponentText>(definition), ValueOf(definition));
    if (c.limit == 40) {
      // One character more than the limit is typed, so an edit that ignored it would hold 41.
      Type(component->Edit(), QString(41, u'x'));
      EXPECT_EQ(component->Edit()->text().size(), 40);
    }
  }
}

TEST_F(FieldComponentsTest, TextIsWrittenBackOnLeavingAndThePreviousValueShowsBeside) {
  TDataDefinition* definition = Define(QStringLiteral("name"), QStringLiteral("Nazwa"), &texts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("stara"));
  auto* component = Put(PNew<TEditComponentText>(definition), value);
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("stara"));
  Enter(component->Edit());
  EXPECT_TRUE(dynamic_cast<TGradientDecorator*>(component->MainControl())->IsFocused());
  // Setting the text changes the edit alone; the value takes it over at the focus-out that
  // follows.
  component->Edit()->setText(QStringLiteral("nowa"));
  Leave(component->Edit());
  EXPECT_EQ(value->GetText(), QStringLiteral("nowa"));
  EXPECT_FALSE(dynamic_cast<TGradientDecorator*>(component->MainControl())->IsFocused());

  value->GetBeforeValue()->SetText(QStringLiteral("pierwsza"));
  // Adjust mode 2 is what makes the component create its second edit; it shows the value before
  // and, in a text field, cannot be changed.
  value->SetAdjustMode(2);
  ASSERT_NE(component->PreviousEdit(), nullptr);
  component->RefreshFromValue();
  component->SetValueText(value->GetText());
  EXPECT_EQ(component->PreviousEdit()->text(), QStringLiteral("pierwsza"));
  EXPECT_TRUE(component->PreviousEdit()->isReadOnly());

  value->SetReadOnly(true);
  EXPECT_TRUE(component->Edit()->isReadOnly());
  EXPECT_TRUE(dynamic_cast<TGradientDecorator*>(component->MainControl())->IsReadOnly());
}

TEST_F(FieldComponentsTest, PasswordAndNameFieldsFilterWhatTheyShowAndTake) {
  // The factory makes editors by the registered kinds, so the registration comes before the first
  // Make.
  RegisterFieldComponents();
  TDataDefinition* definition = Define(QStringLiteral("ident"), QStringLiteral("Nazwa"), &texts);
  TEditorRequest request;
  request.Definition = definition;

  // The definition is the same for both editors; the requested kind alone decides between hiding
  // and filtering.
  request.Kind = TEditorKind::ekPasswordText;
  auto* password = Put(static_cast<TEditComponentText*>(TEditComponentFactory::Make(request)),
                       ValueOf(definition));
  EXPECT_EQ(password->Edit()->echoMode(), QLineEdit::Password);

  // The main edit of a name field filters too, not only the edits made later.
  request.Kind = TEditorKind::ekNameText;
  auto* name = Put(static_cast<TEditComponentText*>(TEditComponentFactory::Make(request)),
                   ValueOf(definition));
  // The capital becomes small, the hyphen, the space and the accented letter are dropped, and the
  // underscore and the digit stay: "abc_1" is left.
  Type(name->Edit(), QStringLiteral("Ab-c_1 ż"));
  EXPECT_EQ(name->Edit()->text(), QStringLiteral("abc_1"));
}

TEST_F(FieldComponentsTest, AReadOnlyMemoDrawsItsTextWithAScrollBarOfLineSteps) {
  TDataDefinition* definition = Define(QStringLiteral("note"), QStringLiteral("Uwagi"), &memos);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("krótko"));
  auto* memo = Put(PNew<TMemoComponentText>(definition), value);
  memo->GetPlaceable()->SetBounds(10, 20, 300, 60);
  value->SetReadOnly(true);
  // Read-only, the memo widget is taken out of the window and the decorator draws the text itself,
  // with a scroll bar that is a sibling on the test window.
  ASSERT_NE(memo->ScrollBar(), nullptr);
  EXPECT_EQ(memo->ScrollBar()->parentWidget(), &window);
  EXPECT_EQ(memo->Memo()->parentWidget(), nullptr);
  // Grabbing makes the decorator paint at once though the window is not shown; the scroll bar is
  // looked at only after its text has been drawn.
  memo->MainDecorator()->grab();
  EXPECT_FALSE(memo->ScrollBar()->isEnabled()) << "a short text needs no scrolling";

  QStringList lines;
  // Thirty lines cannot fit in a height of 60 px, so the bar must get a range.
  for (int i = 0; i < 30; ++i) lines << QStringLiteral("wiersz %1").arg(i);
  value->SetText(lines.join(u'\n'));
  memo->MainDecorator()->grab();
  EXPECT_TRUE(memo->ScrollBar()->isEnabled());
  EXPECT_GT(memo->ScrollBar()->maximum(), 0);
  EXPECT_EQ(memo->ScrollBar()->singleStep(), memo->ScrollBar()->pageStep());
  EXPECT_GT(memo->ScrollBar()->singleStep(), 0);

  // Back in editing the memo returns under its decorator and must hold the text that was set while
  // it was detached.
  value->SetReadOnly(false);
  EXPECT_EQ(memo->Memo()->parentWidget(), memo->MainDecorator());
  EXPECT_FALSE(memo->ScrollBar()->isVisible());
  EXPECT_EQ(memo->Memo()->toPlainText(), value->GetText());
}

// The bounds of 10, 10, 300, 100 shrink by 5 px on the left, the top and the right: left and top
// become 15 and the width 300 - 10 = 290. The height loses 18 and becomes 82. The mode is set
// before the bounds, so the inset is worked out with them.
TEST_F(FieldComponentsTest, AMemoInDisplayModeSitsInsideItsBounds) {
  TDataDefinition* definition = Define(QStringLiteral("note"), QStringLiteral("Uwagi"), &memos);
  auto* memo = Put(PNew<TMemoComponentText>(definition), ValueOf(definition));
  memo->SetDisplayMode(1);
  memo->GetPlaceable()->SetBounds(10, 10, 300, 100);
  EXPECT_EQ(memo->Left(), 15);
  EXPECT_EQ(memo->Top(), 15);
  EXPECT_EQ(memo->Width(), 290);
  EXPECT_EQ(memo->Height(), 82);
}

TEST_F(FieldComponentsTest, NumbersShowInTheFieldsFormatAndComeBackAsPlainText) {
  TDataDefinition* definition = Define(QStringLiteral("amount"), QStringLiteral("Kwota"), &amounts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("1234.5"));
  auto* component = Put(PNew<TNumberEditComponent>(definition), value);
  // The thousands separator may be a plain or a no-break space, so both are removed before
  // comparing.
  EXPECT_EQ(component->Edit()->text().remove(QChar(0xA0)).remove(u' '), QStringLiteral("1234,50"));
  Leave(component->Edit());
  // Leaving without a change must not store the formatted text: the value stays "1234.5" and does
  // not become "1234.50" or gain a comma.
  EXPECT_EQ(value->GetText(), QStringLiteral("1234.5"));

  // An empty value counts as zero, which the edit hides unless the forced mode is on; that mode
  // also turns the text red.
  value->SetText(QString());
  EXPECT_EQ(component->Edit()->text(), QString()) << "zero shows empty";
  component->SetForcedMode(1);
  EXPECT_FALSE(component->Edit()->text().isEmpty()) << "a forced zero shows";
  EXPECT_EQ(component->Edit()->palette().color(QPalette::Text), QColor(255, 0, 0));
  component->SetForcedMode(0);
  EXPECT_EQ(component->Edit()->palette().color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(FieldComponentsTest, TheEditablePreviousValueIsStoredAsTheValueBefore) {
  TDataDefinition* decimal = Define(QStringLiteral("amount"), QStringLiteral("Kwota"), &amounts);
  TDataDefinition* integer = Define(QStringLiteral("count"), QStringLiteral("Ilość"), &texts);
  const struct {
    const char* name;
    // A factory function instead of a ready component, since the two cases differ in class and
    // each is made only when its turn comes.
    std::function<TNumberEditComponentAbs*()> make;
    TDataDefinition* definition;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"decimal", [&] { return PNew<TNumberEditComponent>(decimal); }, decimal, "7,25", "7.25"},
      {"integer", [&] { return PNew<TIntNumberEditComponent>(integer); }, integer, "12", "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDataDstAbs* value = ValueOf(c.definition, QStringLiteral("3"));
    TNumberEditComponentAbs* component = Put(c.make(), value);
    value->SetAdjustMode(2);
    ASSERT_NE(component->PreviousEdit(), nullptr);
    // Unlike the previous value of a text field, that of a number field can be edited.
    EXPECT_FALSE(component->PreviousEdit()->isReadOnly());
    component->PreviousEdit()->clear();
    Type(component->PreviousEdit(), QString::fromUtf8(c.typed));
    Leave(component->PreviousEdit());
    // Compared as numbers, so the check does not depend on how many decimals the stored text
    // carries: "7,25" typed must equal 7.25.
    EXPECT_EQ(TextToNumber(value->GetBeforeValue()->GetText()),
              TextToNumber(QString::fromUtf8(c.stored)));
  }
}

TEST_F(FieldComponentsTest, LeavingANumberTakesItsTextAsTypedBeforeTheLastKeyWentUp) {
  TDataDefinition* decimal = Define(QStringLiteral("amount"), QStringLiteral("Kwota"), &amounts);
  TDataDefinition* integer = Define(QStringLiteral("count"), QStringLiteral("Ilość"), &texts);
  const struct {
    const char* name;
    std::function<TNumberEditComponentAbs*()> make;
    TDataDefinition* definition;
  } cases[] = {
      {"decimal", [&] { return PNew<TNumberEditComponent>(decimal); }, decimal},
      {"integer", [&] { return PNew<TIntNumberEditComponent>(integer); }, integer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Five thousand million lies beyond the range of a 32-bit integer, so the integer field is
    // also checked for keeping large numbers whole.
    TDataDstAbs* value = ValueOf(c.definition, QStringLiteral("5000000000"));
    TNumberEditComponentAbs* component = Put(c.make(), value);
    QLineEdit* edit = component->Edit();
    Enter(edit);
    // With everything selected, the first digit typed replaces the old number instead of being
    // added to it.
    edit->selectAll();
    // Nine digits now and the tenth as a press with no release. If leaving used the text of the
    // last key release, 500000000 would be stored instead of 5000000001.
    Type(edit, QStringLiteral("500000000"));
    // The last digit's key is still down when the focus leaves (Tab pressed right after it).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QCoreApplication::sendEvent(edit, &press);
    Leave(edit);
    EXPECT_EQ(value->GetText(), QStringLiteral("5000000001"));
  }
}

TEST_F(FieldComponentsTest, ANumberFilledInWhileItsFieldHasTheFocusShowsInPolishAndStaysOnLeaving) {
  // A form's script fills a field the user has just tabbed into: the edit shows the value as
  // typing would, with the decimal comma, and passing on writes the same number back.
  TDataDefinition* integer = Define(QStringLiteral("count"), QStringLiteral("Ilość"), &texts);
  const struct {
    const char* name;
    // Not a count of decimals: with 4 the field shows three of them, with 3 and with 0 it shows
    // two.
    quint8 precision;
    bool decimal;
    const char* filled;
    QString shown;
  } cases[] = {
      {"two decimals", 0, true, "48.88", QStringLiteral("48,88")},
      {"thousands", 0, true, "1552.88", QStringLiteral("1\u00A0552,88")},
      {"three decimals", 4, true, "0.125", QStringLiteral("0,125")},
      {"negative", 3, true, "-60.1", QStringLiteral("-60,10")},
      {"integer", 0, false, "-1552", QStringLiteral("-1552")},
  };
  // setFocus gives a widget the focus only in an active window, so the window is shown and
  // activated first.
  window.resize(400, 60);
  window.show();
  QApplication::setActiveWindow(&window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDataDefinition* definition = integer;
    if (c.decimal) {
      definition = Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts);
      // Set before the component is made and the value is written, so the number is formatted with
      // it from the start.
      definition->Precision = c.precision;
    }
    TDataDstAbs* value = ValueOf(definition);
    // The cast gives both branches of the conditional the same base type.
    TNumberEditComponentAbs* component =
        c.decimal ? static_cast<TNumberEditComponentAbs*>(
                        Put(PNew<TNumberEditComponent>(definition), value))
                  : Put(PNew<TIntNumberEditComponent>(definition), value);
    QLineEdit* edit = component->Edit();
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    // Written from outside while the edit has the focus. The edit must show the formatted number,
    // as with "1552.88", which appears with a no-break space and a comma.
    value->SetText(QString::fromLatin1(c.filled));
    EXPECT_EQ(edit->text(), c.shown);
    EXPECT_TRUE(edit->hasFocus());
    // The formatted text is read back on leaving and must give the stored form again, without the
    // separator and with the decimal point.
    Leave(edit);
    EXPECT_EQ(value->GetText(), QString::fromLatin1(c.filled));
    EXPECT_EQ(edit->text(), c.shown);
  }
}

TEST_F(FieldComponentsTest, IntegerLimitsComeFromTheDefinition) {
  RegisterFieldComponents();
  TDataDefinition* definition = Define(QStringLiteral("count"), QStringLiteral("Ilość"), &texts);
  // The limit is passed on together with its flag; the minimum, whose flag is not set here, must
  // stay off in the edit.
  definition->HasMaximum = true;
  definition->Maximum = 99;
  TEditorRequest request;
  request.Kind = TEditorKind::ekIntNumber;
  request.Definition = definition;
  auto* component =
      Put(static_cast<TIntNumberEditComponent*>(TEditComponentFactory::Make(request)), nullptr);
  auto* edit = static_cast<TPIntNumberEdit*>(component->Edit());
  EXPECT_TRUE(edit->HasMaximum);
  EXPECT_EQ(edit->Maximum, 99);
  EXPECT_FALSE(edit->HasMinimum);
}

TEST_F(FieldComponentsTest, TheDomainsMakeTheseComponentsOverTheValuesOfABuffer) {
  RegisterFieldComponents();
  TDomainRegistries registries;
  TEditComponentFactory factory;
  // Declared after the registries and the factory it installs, so it is destroyed before them.
  StandIns standIns;
  standIns.Install<IDomainRegistries>(&registries);
  standIns.Install<IEditComponents>(&factory);
  const struct {
    const char* domain;
    const char* text;
    const char* shown;
  } cases[] = {
      {"1", "Kowalski", "Kowalski"},
      {"12", "1234.5", "1234,50"},
      {"8", "12", "12"},
      {"15", "Uwagi", "Uwagi"},
  };
  TDataDefinitionList own;
  for (const auto& c : cases) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QStringLiteral("f") + QLatin1String(c.domain);
    definition->Domain = registries.FieldDomain(QLatin1String(c.domain));
    own.AddDefinition(definition);
  }
  auto buffer = PMake<TDataEditManager>();
  // There is no option manager here: the buffer works from the given definitions alone.
  buffer->SetOptionManager(nullptr);
  buffer->Definitions = &own;
  buffer->InitValues(true, true);
  for (int i = 0; i < own.Count(); ++i) {
    // The definitions were added in the order of the table, so one index serves both.
    const auto& c = cases[i];
    SCOPED_TRACE(c.domain);
    TDataDefinition* definition = own.GetDefinition(i);
    TDataDstAbs* value = buffer->GetValueByName(definition->Name);
    ASSERT_NE(value, nullptr);
    value->SetText(QString::fromUtf8(c.text));
    EXPECT_EQ(value->GetText(), QString::fromUtf8(c.text));
    auto* component = dynamic_cast<TEditComponentAbs*>(
        definition->Domain->GetComponentEdit(definition, nullptr, 0));
    ASSERT_NE(component, nullptr);
    Put(component, value);
    // The control sits inside a decorator, so the actual edit is looked for among its children. A
    // kind other than a line edit or a plain text edit would give an empty text and fail the
    // comparison.
    QWidget* shown = component->MainControl()->findChild<QWidget*>();
    QString text = qobject_cast<QLineEdit*>(shown) ? qobject_cast<QLineEdit*>(shown)->text()
                   : qobject_cast<QPlainTextEdit*>(shown)
                       ? qobject_cast<QPlainTextEdit*>(shown)->toPlainText()
                       : QString();
    EXPECT_EQ(text.remove(QChar(0xA0)).remove(u' '), QString::fromUtf8(c.shown));
    // The control text is the stored form, not the shown one: for the decimal case it is "1234.5"
    // while the edit shows "1234,50".
    EXPECT_EQ(component->GetControlText(), QString::fromUtf8(c.text));
  }
  // The components are freed here because the buffer and the definitions are locals that end with
  // the test, while the fixture's list would keep the components longer.
  placed.clear();
}

class ListComponentTest : public FieldComponentsTest {
protected:
  // Makes a choice value by hand, attaches it to the fixture's row under the field's name and
  // gives it the entries. The test keeps the component it returns and reaches the value through
  // choice.
  TComboBoxComponentText* List(const QStringList& entries) {
    TDataDefinition* definition = Define(QStringLiteral("kind"), QStringLiteral("Rodzaj"), &texts);
    choice = PNew<TChoiceData>();
    choice->SetDefinition(definition);
    choice->SetKey(definition->Name);
    choice->AttachToRow(row.get(), nullptr);
    // Two entries give {"items":[[{"name":"Abc"}],[{"name":"xaB"}]]}: every entry is an array with
    // one object. The comma is left out only right after the opening bracket. Names go in
    // unescaped, so they must hold no quotes or backslashes.
    QString json = QStringLiteral("{\"items\":[");
    for (const QString& entry : entries)
      json += (json.endsWith(u'[') ? QString() : QStringLiteral(",")) +
              QStringLiteral("[{\"name\":\"%1\"}]").arg(entry);
    auto items = PMake<TJsonValue>();
    TJsonParser::Parse(json + QStringLiteral("]}"), items.get());
    // A clone is handed over because the parsed tree is freed when this function returns.
    choice->SetItemsJson(items->FindChild(QStringLiteral("items"))->Clone());
    return Put(PNew<TComboBoxComponentText>(definition), choice);
  }
  TChoiceData* choice = nullptr;
};

TEST_F(ListComponentTest, TypingFiltersTheEntriesInAnyCase) {
  TComboBoxComponentText* list = List({"Abc", "xaB", "c"});
  EXPECT_EQ(list->ShownEntries(), (QStringList{"Abc", "xaB", "c"}));
  // The text may match anywhere in an entry: "ab" is found at the start of "Abc" and at the end of
  // "xaB", but not in "c".
  Type(list->Edit(), QStringLiteral("ab"));
  EXPECT_EQ(list->ShownEntries(), (QStringList{"Abc", "xaB"}));
  EXPECT_TRUE(list->IsDroppedDown());
  PressKey(list->Edit(), Qt::Key_Escape);
  EXPECT_FALSE(list->IsDroppedDown());
  PressKey(list->Edit(), Qt::Key_Delete);
  EXPECT_EQ(list->ShownEntries().size(), 3);
}

// Escape closes the list and takes nothing: the field keeps the entry it had, not the one the
// arrows marked (a company list read so gave a company the field did not show).
TEST_F(ListComponentTest, EscapeKeepsTheChosenEntryWhereReturnTakesTheMarkedOne) {
  // Each case starts from the middle entry, index 1, so that a mark moved either way ends on
  // another entry and a wrongly taken one shows in the index.
  const struct {
    const char* name;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    const char* text;
    int index;
  } cases[] = {
      {"Down, Escape",
       {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}},
       "dwa",
       1},
      {"Alt+Down, Escape",
       {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Escape, Qt::NoModifier}},
       "dwa",
       1},
      {"Up, Up, Escape",
       {{Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier}},
       "dwa",
       1},
      {"Down, Return",
       {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
       "trzy",
       2},
      // Alt+Down only opens the list: its mark stays on the entry shown.
      {"Alt+Down, Return",
       {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Return, Qt::NoModifier}},
       "dwa",
       1},
      {"Alt+Up, Return",
       {{Qt::Key_Up, Qt::AltModifier}, {Qt::Key_Return, Qt::NoModifier}},
       "dwa",
       1},
      {"Alt+Down, Down, Return",
       {{Qt::Key_Down, Qt::AltModifier},
        {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier}},
       "trzy",
       2},
      {"Alt+Down, Alt+Down, Return",
       {{Qt::Key_Down, Qt::AltModifier},
        {Qt::Key_Down, Qt::AltModifier},
        {Qt::Key_Return, Qt::NoModifier}},
       "dwa",
       1},
  };
  TComboBoxComponentText* list = List({"jeden", "dwa", "trzy"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One list serves all the cases, so the chosen entry is put back and the value bound again
    // before the keys are sent.
    choice->SetItemIndex(1);
    list->SetValue(choice);
    ASSERT_EQ(list->Edit()->text(), QStringLiteral("dwa"));
    for (const auto& [key, modifiers] : c.keys) PressKey(list->Edit(), key, modifiers);
    EXPECT_FALSE(list->IsDroppedDown());
    // The control text, the edit and the stored index are read one after another because they must
    // agree; reading the first must not take over the marked entry either.
    EXPECT_EQ(list->GetControlText(), QString::fromUtf8(c.text));
    EXPECT_EQ(list->Edit()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(choice->GetItemIndex(), c.index);
  }
}

// A window whose key preview records the Escape it hears.
class EscapeForm : public TFormDst {
public:
  int Escapes = 0;
  // Counts the key before the base class handles it, so the key is recorded even if the base
  // consumes it, and then passes it on unchanged.
  bool DispatchKey(Word& key, TShiftState shift) override {
    if (key == VK_ESCAPE) ++Escapes;
    return TFormDst::DispatchKey(key, shift);
  }
};

TEST_F(ListComponentTest, EscapeThatClosesTheDropDownNeverReachesTheWindow) {
  TComboBoxComponentText* list = List({"Abc", "xaB"});
  for (bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "a window with key preview" : "a plain dialog");
    std::unique_ptr<QDialog> host;
    // A typed view of the host for reading its counter; it stays null for the plain dialog, and
    // the host keeps the ownership.
    EscapeForm* form = nullptr;
    if (preview) {
      auto made = std::make_unique<EscapeForm>();
      form = made.get();
      host = std::move(made);
    } else {
      host = std::make_unique<QDialog>();
    }
    int closed = 0;
    // A plain dialog has no key preview to record Escape, but it closes on it, which shows as the
    // finished signal.
    QObject::connect(host.get(), &QDialog::finished, [&] { ++closed; });
    list->SetParent(host.get());
    host->show();
    QApplication::setActiveWindow(host.get());
    list->Edit()->setFocus();
    // Adds up both signs that Escape arrived, so one check serves both kinds of window.
    auto heard = [&] { return closed + (form ? form->Escapes : 0); };
    // The list is used again in the second pass: without clearing, the edit would hold "abab",
    // which matches no entry, and nothing would drop down.
    list->Edit()->clear();
    Type(list->Edit(), QStringLiteral("ab"));
    ASSERT_TRUE(list->IsDroppedDown());
    PressKey(list->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(list->IsDroppedDown());
    EXPECT_EQ(heard(), 0);
    PressKey(list->Edit(), Qt::Key_Escape);
    // At least one, since a window with key preview may count the key and also close.
    EXPECT_GE(heard(), 1) << "a closed list leaves Escape to the window";
    // Moved back before the host is destroyed, because Qt deletes child widgets with their parent
    // and the fixture still owns this component.
    list->SetParent(&window);
  }
}

// A list left open over the fields below would hide them: it closes when typing leaves it
// empty and when the focus goes to another field.
TEST_F(ListComponentTest, TheDropDownClosesWhenNoEntryMatchesAndWhenTheFocusMovesOn) {
  TComboBoxComponentText* list = List({"jeden", "dwa"});
  QDialog host;
  list->SetParent(&host);
  auto* next = new QLineEdit(&host);
  next->move(0, 60);
  host.show();
  QApplication::setActiveWindow(&host);
  list->Edit()->setFocus();
  // The steps build on one another: "j" matches "jeden", "jx" matches nothing and closes the list,
  // Backspace brings "j" and the list back, and "jed" leaves one entry.
  const struct {
    int key;
    const char* typed;
    bool dropped;
  } steps[] = {{0, "j", true}, {0, "x", false}, {Qt::Key_Backspace, "", true}, {0, "ed", true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.typed);
    if (step.key)
      PressKey(list->Edit(), step.key);
    else
      Type(list->Edit(), QString::fromUtf8(step.typed));
    EXPECT_EQ(list->IsDroppedDown(), step.dropped);
  }
  // One entry left: the list is one row high, not the toolkit's smallest list.
  QListWidget* shown = list->DropDownList();
  EXPECT_EQ(shown->height(), shown->sizeHintForRow(0) + 2 * shown->frameWidth());
  // The real focus moves to a neighbour in the same window, so the list closes through the
  // toolkit's own focus-out.
  next->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(next->hasFocus());
  EXPECT_FALSE(list->IsDroppedDown());
  // The host is a local and ends before the fixture, so the list must not remain its child.
  list->SetParent(&window);
}

TEST_F(ListComponentTest, EntriesWiderThanTheFieldLeaveEveryRowInSight) {
  TComboBoxComponentText* wide = List({QString(80, u'W'), QStringLiteral("dwa")});
  window.show();
  wide->ShowFullList();
  QListWidget* rows = wide->DropDownList();
  // The long entry calls for a horizontal scroll bar, which takes its height from the list. The
  // viewport leaves out the bar and the frame, so it must still measure two full rows.
  EXPECT_EQ(rows->viewport()->height(), 2 * rows->sizeHintForRow(0));
}

TEST_F(ListComponentTest, UpAndDownWrapAndEnterChooses) {
  TComboBoxComponentText* list = List({"jeden", "dwa", "trzy"});
  const struct {
    Word key;
    int selected;
  } steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 0}, {VK_UP, 2}, {VK_UP, 1}};
  for (const auto& step : steps) {
    list->Navigate(step.key);
    EXPECT_EQ(list->SelectedEntry(), step.selected);
  }
  list->Navigate(VK_RETURN);
  EXPECT_EQ(choice->GetItemIndex(), 1);
  EXPECT_EQ(choice->GetText(), QStringLiteral("dwa"));
  EXPECT_FALSE(list->IsDroppedDown());
}

TEST_F(ListComponentTest, ATextMatchingNoEntryIsKeptAsFreeText) {
  TComboBoxComponentText* list = List({"jeden", "dwa"});
  // The chosen entry puts "jeden" into the edit and the typed letters are added to its end, which
  // gives "jedenxyz".
  list->ChooseEntry(0);
  Type(list->Edit(), QStringLiteral("xyz"));
  EXPECT_TRUE(list->ShownEntries().isEmpty());
  Leave(list->Edit());
  // An index of -1 means that no entry is chosen; the text is then what the user typed.
  EXPECT_EQ(choice->GetItemIndex(), -1);
  EXPECT_EQ(choice->GetText(), QStringLiteral("jedenxyz"));
}

TEST_F(ListComponentTest, AChosenEntryShownWithoutTheFocusShowsItsBeginning) {
  const QString company = QStringLiteral("Velmora Demo Sp. z o.o. (pełny dostęp)(1002)");
  TComboBoxComponentText* list = List({"Inna firma", company});
  choice->SetItemIndex(1);
  list->SetValue(choice);
  ASSERT_EQ(list->Edit()->text(), company);
  // A line edit scrolls to its cursor, so with the cursor at 0 a name wider than the field shows
  // its beginning.
  EXPECT_EQ(list->Edit()->cursorPosition(), 0);
  // Called for its side effects: setting the text again would send the cursor to the end, as
  // QLineEdit::setText does.
  list->GetControlText();
  EXPECT_EQ(list->Edit()->cursorPosition(), 0) << "reading the text does not set it again";
}

TEST_F(ListComponentTest, TheDropDownShowsAtMostTwentyRows) {
  QStringList entries;
  // More entries than the limit, so it is the limit and not their number that fixes the height.
  for (int i = 0; i < 35; ++i) entries << QStringLiteral("pozycja %1").arg(i);
  TComboBoxComponentText* list = List(entries);
  window.show();
  list->ShowFullList();
  const int row = list->DropDownList()->sizeHintForRow(0);
  // The two bounds together pin the height to twenty rows, with room left only for the frame above
  // and below.
  EXPECT_LE(list->DropDownList()->height(), 20 * row + 2 * list->DropDownList()->frameWidth());
  EXPECT_GE(list->DropDownList()->height(), 20 * row);
}

TEST_F(FieldComponentsTest, ACheckBoxStoresOneOrZeroAndItsCaptionTogglesItUnlessReadOnly) {
  TDataDefinition* definition =
      Define(QStringLiteral("active"), QStringLiteral("Aktywny"), &booleans);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("0"));
  auto* box = Put(PNew<TBooleanComponent>(definition), value);
  EXPECT_FALSE(box->CheckBox()->Checked());
  // The caption and the box go through the same toggle: the first click turns 0 into 1, the second
  // turns it back.
  box->CaptionClicked();
  EXPECT_EQ(value->GetText(), QStringLiteral("1"));
  box->CheckBox()->Click();
  EXPECT_EQ(value->GetText(), QStringLiteral("0"));
  value->SetReadOnly(true);
  box->CaptionClicked();
  EXPECT_EQ(value->GetText(), QStringLiteral("0"));
  EXPECT_FALSE(box->CheckBox()->isEnabled());
  // Read-only stops the user but not the program: a value set from code must still show in the
  // disabled box.
  value->SetText(QStringLiteral("1"));
  EXPECT_TRUE(box->CheckBox()->Checked());
}

// A screen reader meets the field's box as a check box named by the field's caption, ticked as
// the value is, and ticks it through its action as a click does.
TEST_F(FieldComponentsTest, ACheckBoxReadsOutAsACheckBoxNamedByItsFieldWithItsTick) {
  InstallAccessibility();
  TDataDefinition* definition =
      Define(QStringLiteral("active"), QStringLiteral("Aktywny"), &booleans);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("1"));
  auto* box = Put(PNew<TBooleanComponent>(definition), value);
  // The interface is asked for once and kept, so the later checks show that it reads the current
  // state and caption and not a copy taken here.
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(box->CheckBox());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->role(), QAccessible::CheckBox);
  EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Aktywny"));
  EXPECT_TRUE(read->state().checkable);
  EXPECT_TRUE(read->state().checked);
  value->SetText(QStringLiteral("0"));
  EXPECT_FALSE(read->state().checked) << "the tick follows the value";

  ASSERT_NE(read->actionInterface(), nullptr);
  const QString toggle = QAccessibleActionInterface::toggleAction();
  ASSERT_TRUE(read->actionInterface()->actionNames().contains(toggle));
  // Goes through the accessible action and must reach the bound value, not just change the tick.
  read->actionInterface()->doAction(toggle);
  EXPECT_EQ(value->GetText(), QStringLiteral("1"));
  EXPECT_TRUE(read->state().checked);

  box->SetCaptionText(QStringLiteral("Aktywny od dziś"));
  EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Aktywny od dziś"));
}

TEST_F(FieldComponentsTest, ACheckBoxWithItsCaptionBesidePlacesTheCaptionRightOfTheBox) {
  TDataDefinition* definition =
      Define(QStringLiteral("active"), QStringLiteral("Aktywny"), &booleans);
  auto* box = Put(PNew<TBooleanComponent>(definition), ValueOf(definition));
  // For a check box this setting puts the caption beside the box, whatever its name says.
  box->SetCaptionAbove(true);
  box->GetPlaceable()->SetBounds(10, 20, 200, 30);
  EXPECT_EQ(box->CheckBox()->x(), 10);
  // The caption starts 20 px right of the box's left edge, 10 + 20 = 30, and gets the width of 200
  // less the box and 10 px.
  EXPECT_EQ(box->CaptionLabel()->x(), 30);
  EXPECT_EQ(box->CheckBox()->width(), SmallControl);
  EXPECT_EQ(box->CaptionLabel()->width(), 200 - SmallControl - 10);
}

TEST_F(FieldComponentsTest, AColourSwatchShowsTheBgrNumberAndStoresTheChosenColour) {
  TDataDefinition* definition = Define(QStringLiteral("colour"), QStringLiteral("Kolor"), &texts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("255"));
  auto* colour = Put(PNew<TColorComponent>(definition), value);
  // The red part sits in the lowest byte: 255 is 0x0000FF and shows as pure red. White reads the
  // same in either byte order, so this check is the one that fixes the order.
  EXPECT_EQ(colour->Swatch()->palette().color(QPalette::Window), QColor(255, 0, 0));

  ScriptedDialogs dialogs;
  // The callback picks the colour in the open dialog before Ok is answered, as a user would.
  dialogs.Expect(QStringLiteral("QColorDialog"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   static_cast<QColorDialog*>(request.window)->setCurrentColor(Qt::white);
                 });
  colour->ChooseColor();
  EXPECT_EQ(value->GetText(), QString::number(0xFFFFFF));
  // The dialog is cancelled this time, so the white stored before must remain.
  dialogs.Expect(QStringLiteral("QColorDialog"), TModalResult::Cancel);
  colour->ChooseColor();
  EXPECT_EQ(value->GetText(), QString::number(0xFFFFFF));
  EXPECT_TRUE(dialogs.AllAnswered());

  value->SetReadOnly(true);
  EXPECT_FALSE(colour->Swatch()->isEnabled());
}

// A shown window freed with the focus in one of its fields, or the focused field freed before
// its window: the focus leaves while the field and its frame are whole, and nothing is called
// on what is being freed.
TEST_F(FieldComponentsTest, FreeingAFocusedFieldOrItsWindowCallsNothingOnWhatIsFreed) {
  const struct {
    const char* name;
    // "list" and "number" choose their components; any other word gives a text field.
    const char* kind;
    bool windowFirst;
  } cases[] = {
      {"a number field freed", "number", false},
      {"a list freed", "list", false},
      {"a text field freed", "text", false},
      {"the window of a list freed", "list", true},
      {"the window of a number field freed", "number", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = std::make_unique<QWidget>();
    TEditComponentAbs* component = nullptr;
    QWidget* edit = nullptr;
    const QLatin1String kind(c.kind);
    if (kind == QLatin1String("list")) {
      // The list is left without a value: only its focus handling matters here.
      auto* list = Put(PNew<TComboBoxComponentText>(
                           Define(QStringLiteral("kind"), QStringLiteral("Rodzaj"), &texts)),
                       nullptr);
      component = list;
      edit = list->Edit();
    } else {
      TDataDefinition* definition =
          Define(QStringLiteral("amount"), QStringLiteral("Kwota"),
                 kind == QLatin1String("number") ? static_cast<TDomainDstAbs*>(&amounts) : &texts);
      TDataDstAbs* value = ValueOf(definition, QStringLiteral("12"));
      if (kind == QLatin1String("number")) {
        auto* number = Put(PNew<TNumberEditComponent>(definition), value);
        component = number;
        edit = number->Edit();
      } else {
        auto* text = Put(PNew<TEditComponentText>(definition), value);
        component = text;
        edit = text->Edit();
      }
    }
    int exits = 0;
    // The counter is captured by reference; the component is freed within the same pass of the
    // loop, so the callback does not outlive it.
    component->OnExit = [&exits](TPObject*) { ++exits; };
    // Moved from the fixture's window to a host of its own, which can then be freed apart from the
    // component.
    component->SetParent(host.get());
    host->resize(400, 60);
    host->show();
    QApplication::setActiveWindow(host.get());
    edit->setFocus();
    // The cases depend on the real focus: without it, freeing the field or the window would cause
    // no focus change to test.
    ASSERT_TRUE(edit->hasFocus());
    if (c.windowFirst) {
      // The field outlives its window: it leaves the focus as the user leaving it would.
      host.reset();
      EXPECT_EQ(exits, 1);
      // The component is still in the fixture's list after its window has gone; it is the entry
      // Put added last, so this frees it.
      placed.pop_back();
    } else {
      // The field goes first: it answers the focus no more.
      placed.pop_back();
      EXPECT_EQ(exits, 0);
    }
    // In either order the application must not be left pointing at a freed edit.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
  }
}

}  // namespace
