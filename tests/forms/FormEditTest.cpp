// The edit window: confirming with the validation levels, closing with Escape, the cancel
// button and the close box, read-only windows, a window that may not be cancelled, the button
// bar and the saved window size.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "FormsTestSupport.h"
#include "editing/EditBuffer.h"
#include "editing/EditComponents.h"
#include "forms/ActionButtons.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "support/ScriptedDialogs.h"

namespace {

const char* const LoseChanges =
    "Czy na pewno chcesz zamknąć to okno? Wszystkie nie zapisane dane zostaną utracone!";

// A standard window over a buffer of one text field, its layout on the client panel.
struct EditWindow {
  TStandardFormEdit* window = PNew<TStandardFormEdit>();
  std::unique_ptr<TStandardFormEdit> owner{window};
  TDataEditManager buffer;
  TLayoutEdit layout;
  TDataDefinitionList definitions;
  explicit EditWindow(TDomainDstAbs* domain,
                      const std::function<void(EditWindow&)>& beforeBuild = nullptr) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QStringLiteral("name");
    definition->SetTitle(QStringLiteral("Nazwa"));
    definition->Domain = domain;
    definitions.AddDefinition(definition);
    buffer.Definitions = &definitions;
    buffer.InitValues(true, true);
    window->EditBuffer = &buffer;
    window->Layout = &layout;
    layout.SetDataEditManager(&buffer);
    layout.HostPanel = window->GetClientPanel();
    layout.SetWindow(window);
    layout.SetAvailableSize(800, 600);
    if (beforeBuild) beforeBuild(*this);
    layout.Build();
  }
  ~EditWindow() {
    buffer.ReleaseComponents();
    window->EditBuffer = nullptr;
    window->Layout = nullptr;
  }
  TDataDstAbs* Value() { return buffer.GetValueByName(QStringLiteral("name")); }
  void Show() {
    window->show();
    QApplication::setActiveWindow(window);
  }
};

using FormEditTest = FormsTest;

TEST_F(FormEditTest, ConfirmValidatesAndClosesByTheMessagesLevel) {
  const struct {
    const char* name;
    std::function<void(TDataDstAbs*)> setUp;
    QList<std::pair<const char*, TModalResult>> answers;
    int result;
    // The caption of the box shown: an error in the error box, a warning as a question.
    const char* caption;
  } cases[] = {
      {"valid", [](TDataDstAbs* v) { v->SetText(QStringLiteral("Kowalski")); }, {}, 1, ""},
      {"an error keeps it open",
       [](TDataDstAbs* v) { v->SetError(QStringLiteral("zła nazwa"), 5); },
       {{"Błąd:<br><br>", TModalResult::Ok}},
       0,
       "Błąd"},
      {"a warning accepted",
       [](TDataDstAbs* v) { v->SetError(QStringLiteral("podejrzana nazwa"), 1); },
       {{"Ostrzeżenie:<br><br>", TModalResult::Yes}},
       1,
       "Pytanie"},
      {"a warning refused",
       [](TDataDstAbs* v) { v->SetError(QStringLiteral("podejrzana nazwa"), 1); },
       {{"Ostrzeżenie:<br><br>", TModalResult::No}},
       0,
       "Pytanie"},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    for (const auto& [match, answer] : c.answers) dialogs.Expect(QString::fromUtf8(match), answer);
    EditWindow edit(&texts);
    edit.Show();
    c.setUp(edit.Value());
    edit.window->Confirm();
    EXPECT_TRUE(dialogs.AllAnswered()) << c.name;
    EXPECT_EQ(edit.window->ModalResult(), c.result) << c.name;
    EXPECT_EQ(edit.window->isVisible(), c.result == 0) << c.name;
    EXPECT_EQ(dialogs.Seen().isEmpty() ? QString() : dialogs.Seen().first().caption,
              QString::fromUtf8(c.caption))
        << c.name;
  }
}

TEST_F(FormEditTest, ClosingAsksOnlyWhenChangesWouldBeLost) {
  const struct {
    const char* name;
    std::function<void(EditWindow&)> act;
    bool readOnly, canCancel;
    QList<std::pair<const char*, TModalResult>> answers;
    int result;
  } cases[] = {
      {"Escape, answered yes",
       [](EditWindow& e) { PressKey(e.window, Qt::Key_Escape); },
       false,
       true,
       {{LoseChanges, TModalResult::Yes}},
       2},
      {"Escape, answered no",
       [](EditWindow& e) { PressKey(e.window, Qt::Key_Escape); },
       false,
       true,
       {{LoseChanges, TModalResult::No}},
       0},
      {"the close box",
       [](EditWindow& e) { e.window->close(); },
       false,
       true,
       {{LoseChanges, TModalResult::Yes}},
       2},
      {"the cancel button does not ask",
       [](EditWindow& e) { e.window->CancelButton()->Click(); },
       false,
       true,
       {},
       11},
      {"read-only: Escape does not ask",
       [](EditWindow& e) { PressKey(e.window, Qt::Key_Escape); },
       true,
       true,
       {},
       2},
      {"read-only: confirming closes without saving",
       [](EditWindow& e) { e.window->Confirm(); },
       true,
       true,
       {},
       11},
      {"cancelling locked",
       [](EditWindow& e) { PressKey(e.window, Qt::Key_Escape); },
       false,
       false,
       {{"uniemożliwają anulowanie edycji", TModalResult::Ok}},
       0},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    for (const auto& [match, answer] : c.answers) dialogs.Expect(QString::fromUtf8(match), answer);
    EditWindow edit(&texts);
    edit.buffer.ReadOnly = c.readOnly;
    edit.window->SetCancelAllowed(c.canCancel);
    edit.Show();
    c.act(edit);
    EXPECT_TRUE(dialogs.AllAnswered()) << c.name;
    EXPECT_EQ(edit.window->ModalResult(), c.result) << c.name;
    EXPECT_EQ(edit.window->isVisible(), c.result == 0) << c.name;
  }
}

// "Zapisz" with a required field left empty: the message names it, then the caret goes into
// it, also into the edit of a date, a duration or a month, which stands in a frame.
TEST_F(FormEditTest, AFailedSaveShowsTheMessageThenPutsTheCaretInTheFieldItNames) {
  static bool registered = false;
  if (!registered) {
    RegisterFieldComponents();
    registered = true;
  }
  TDomainRegistries registries;
  TEditComponentFactory factory;
  standIns.Install<IEditComponents>(&factory);
  const struct {
    const char* name;
    TDomainDstAbs* domain;
  } cases[] = {
      {"a plain text field", &texts},
      {"a date and time", registries.FieldDomain(QStringLiteral("11"))},
      {"a duration", registries.FieldDomain(QStringLiteral("161"))},
      {"a month of a year", registries.FieldDomain(QStringLiteral("165"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.domain, nullptr);
    EditWindow edit(c.domain);
    edit.Value()->GetDefinition()->Required = true;
    edit.Show();
    auto* field = edit.layout.EditComponents.FindByFieldName(QStringLiteral("name"));
    ASSERT_NE(field, nullptr);
    QWidget* main = field->MainControl();
    QWidget* editor = main->focusProxy() ? main->focusProxy() : main;
    QWidget* focusedAtMessage = editor;
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("<b>Nazwa</b> - brak wymaganej wartości"), TModalResult::Ok,
                   [&](const TModalRequest&) { focusedAtMessage = QApplication::focusWidget(); });
    edit.window->Confirm();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(edit.window->ModalResult(), 0);
    EXPECT_NE(focusedAtMessage, editor);
    EXPECT_EQ(QApplication::focusWidget(), editor);
  }
}

TEST_F(FormEditTest, ABusyWindowRefusesToClose) {
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("niezakończone operacje"), TModalResult::Ok);
  EditWindow edit(&texts);
  edit.window->SetRunningTransfers(true);
  edit.Show();
  edit.window->CancelButton()->Click();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(edit.window->isVisible());
}

TEST_F(FormEditTest, LockedCancellingDisablesTheCancelButtonWithAHint) {
  EditWindow edit(&texts);
  edit.window->SetCancelAllowed(false);
  EXPECT_FALSE(edit.window->CancelButton()->isEnabled());
  EXPECT_EQ(edit.window->CancelButton()->toolTip(),
            QStringLiteral("Zablokowano możliwość anulowania"));
  edit.window->SetCancelAllowed(true);
  EXPECT_TRUE(edit.window->CancelButton()->isEnabled());
}

// "Zapisz" saves what the focused field shows, though the focus has not left it yet.
TEST_F(FormEditTest, ConfirmTakesTheTextOfTheFocusedField) {
  ScriptedDialogs dialogs;
  EditWindow edit(&texts);
  edit.Show();
  auto* field =
      static_cast<TestField*>(edit.layout.EditComponents.FindByFieldName(QStringLiteral("name")));
  ASSERT_NE(field, nullptr);
  field->Edit()->setFocus();
  field->Edit()->setText(QStringLiteral("Nowak"));
  edit.window->Confirm();
  EXPECT_EQ(edit.Value()->GetText(), QStringLiteral("Nowak"));
  EXPECT_EQ(edit.window->ModalResult(), 1);
}

TEST_F(FormEditTest, UnplacedFieldsStandOnTheLeftTab) {
  EditWindow edit(&texts);
  TPageControlLayout* pages = edit.layout.PageControl();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->TabCount(), 1);
  EXPECT_EQ(pages->GetTab(0)->Name, QStringLiteral("left"));
  EXPECT_EQ(pages->GetTab(0)->Caption, QStringLiteral("1. Pozostałe"));
  EXPECT_EQ(pages->GetTab(0)->Area->Count(), 1);
  EXPECT_GE(edit.layout.RequiredWidth, 300);
  EXPECT_GE(edit.layout.RequiredHeight, 140);
}

class StoredSettings : public IFormSettingsStore {
public:
  QString Stored;
  QStringList Saved;
  QString GetSettings(const QString& key, qint64 id) override {
    Asked << QStringLiteral("%1=%2").arg(key).arg(id);
    return Stored;
  }
  void SetSettings(const QString& key, const QString& text, qint64 id) override {
    Saved << QStringLiteral("%1=%2 %3").arg(key).arg(id).arg(text);
    // As the user's settings keep it: the members in braces.
    Stored = QLatin1Char('{') + text + QLatin1Char('}');
  }
  QStringList Asked;
};

// A saved size starts the window larger; it never becomes the least size, so a size saved
// once (by a window that measured its rows wrong, or a maximised one) can be shrunk again, and
// the whole window, title and button bars too, stays within 0.9 of the screen.
TEST_F(FormEditTest, ASavedSizeIsFittedToTheScreenAndOnlyStartsTheWindowLarger) {
  const struct {
    const char* stored;
    QSize screen;
    QSize saved;   // the saved client size, fitted to the screen
    QSize client;  // the window's client size, frame bars left out; 0: the layout's own
  } cases[] = {
      {R"({"formedit":{"size":{"width":3000,"height":3000}}})",
       {1920, 1080},
       {1728, 972},
       {1728, 972 - 85}},
      {R"({"formedit":{"width":500,"height":400}})", {1920, 1080}, {500, 400}, {500, 400}},
      {R"({"formedit":{"size":{"width":100,"height":50}}})", {1920, 1080}, {100, 50}, {0, 0}},
      {R"({"formedit":{"size":{"width":600,"height":3785}}})",
       {1600, 1000},
       {600, 900},
       {600, 900 - 85}},
      // A size no screen has, or a negative one, is no size: the layout's own stands.
      {R"({"formedit":{"size":{"width":4294967396,"height":400}}})", {1920, 1080}, {0, 0}, {0, 0}},
      {R"({"formedit":{"size":{"width":500,"height":-2147483648}}})", {1920, 1080}, {0, 0}, {0, 0}},
      {R"({"formedit":{"width":"99999999999999999999","height":"1e9"}})",
       {1920, 1080},
       {0, 0},
       {0, 0}},
  };
  for (const auto& c : cases) {
    StoredSettings store;
    store.Stored = QString::fromUtf8(c.stored);
    standIns.Install<IFormSettingsStore>(&store);
    EditWindow edit(&texts, [&](EditWindow& e) {
      e.buffer.OptionId = 77;
      e.layout.ScreenSize = c.screen;
    });
    // What PrepareEditWindow does after the build.
    edit.window->SetContentSize(edit.layout.RequiredWidth, edit.layout.RequiredHeight);
    EXPECT_EQ(store.Asked.last(), QStringLiteral("id_sys_option=77"));
    EXPECT_EQ(QSize(edit.layout.SavedWidth, edit.layout.SavedHeight), c.saved) << c.stored;
    EXPECT_EQ(edit.window->GetFrameHeight(), 85);
    // The layout needs what its fields need; the saved size does not raise it.
    EXPECT_EQ(edit.layout.RequiredWidth, 300) << c.stored;
    const QSize least(edit.layout.RequiredWidth, edit.layout.RequiredHeight + 85);
    EXPECT_EQ(edit.window->minimumSize(), least) << c.stored;
    const QSize client = c.client.isEmpty() ? QSize(least.width(), least.height() - 85) : c.client;
    EXPECT_EQ(edit.window->size(), client + QSize(0, 85)) << c.stored;
    standIns.Restore();
  }
}

// A rebuild whose fields need less keeps the window at the size it opened with from the saved
// settings, or at the one the user gave it since; saved on closing, that size opens it again.
TEST_F(FormEditTest, ARebuildNeverShrinksTheWindowAndTheSizeItHadOpensItAgain) {
  const struct {
    const char* name;
    const char* stored;
    QSize resized;  // the client size the user gives the shown window; empty: none
    QSize opened;   // the client size the window opens with
    QSize rebuilt;  // its client size after the rebuild, and when opened again
  } cases[] = {
      {"nothing saved", "", {}, {700, 500}, {700, 500}},
      {"saved larger",
       R"({"formedit":{"size":{"width":900,"height":600}}})",
       {},
       {900, 600},
       {900, 600}},
      {"saved smaller",
       R"({"formedit":{"size":{"width":500,"height":300}}})",
       {},
       {700, 500},
       {700, 500}},
      {"saved wider, lower",
       R"({"formedit":{"width":900,"height":400}})",
       {},
       {900, 500},
       {900, 500}},
      // 0.9 of the screen, the title and button bars of 85 px within it.
      {"saved beyond the screen",
       R"({"formedit":{"size":{"width":3000,"height":3000}}})",
       {},
       {1728, 887},
       {1728, 887}},
      {"enlarged since", "", {1000, 650}, {700, 500}, {1000, 650}},
      {"saved larger, made smaller since",
       R"({"formedit":{"size":{"width":900,"height":600}}})",
       {800, 550},
       {900, 600},
       {900, 600}},
  };
  // The fields first need 700 x 500 (as a form asks), the rebuilt ones far less.
  const auto large = [](EditWindow& e) {
    e.buffer.OptionId = 77;
    e.layout.ScreenSize = QSize(1920, 1080);
    e.layout.EnsureWidth(700);
    e.layout.EnsureHeight(500);
  };
  const auto client = [](EditWindow& e) {
    return e.window->size() - QSize(0, e.window->GetFrameHeight());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoredSettings store;
    store.Stored = QString::fromUtf8(c.stored);
    standIns.Install<IFormSettingsStore>(&store);
    {
      EditWindow edit(&texts, large);
      edit.window->SetContentSize(edit.layout.RequiredWidth, edit.layout.RequiredHeight);
      edit.Show();
      EXPECT_EQ(client(edit), c.opened);
      if (!c.resized.isEmpty()) edit.window->resize(c.resized + QSize(0, 85));
      edit.layout.Rebuild();
      ASSERT_TRUE(edit.layout.IsRebuilt());
      // The layout needs what the first build needed, though its fields now need less.
      EXPECT_EQ(QSize(edit.layout.RequiredWidth, edit.layout.RequiredHeight), QSize(700, 500));
      EXPECT_EQ(client(edit), c.rebuilt);
      EXPECT_EQ(edit.window->GetClientPanel()->size(), c.rebuilt);
      edit.window->SaveSettings();
    }
    EditWindow again(&texts, large);
    again.window->SetContentSize(again.layout.RequiredWidth, again.layout.RequiredHeight);
    EXPECT_EQ(client(again), c.rebuilt) << store.Stored.toStdString();
    standIns.Restore();
  }
}

// An embedded grid: it picks the saved entry of its option and records how it was set up.
class GridField : public TestField {
public:
  using TestField::TestField;
  QString GetExtraText() override { return QStringLiteral("grids"); }
  std::unique_ptr<TJsonValue> ApplySettings(TJsonValue* saved) override {
    for (int i = 0; i < saved->Count(); ++i)
      if (saved->GetItem(i)->GetChildInteger(QStringLiteral("id_sys_option")) == 42)
        return saved->GetItem(i)->Clone();
    return nullptr;
  }
  void StoreSettings(TJsonValue* entry, const QString& key, qint64 id) override {
    (*Log) << QStringLiteral("%1=%2 %3")
                  .arg(key)
                  .arg(id)
                  .arg(entry ? entry->GetJson() : QStringLiteral("default"));
  }
  QStringList* Log = nullptr;
};

class GridDomain : public EditorDomain<TStringData> {
public:
  IDataEditComponent* PutComponentEdit(TPObject*, TDataDefinition* definition, int) override {
    auto* field = PNew<GridField>(definition);
    field->Log = &Log;
    return field;
  }
  QStringList Log;
};

TEST_F(FormEditTest, EmbeddedGridsTakeTheSavedEntryOfTheirOption) {
  const struct {
    const char* stored;
    QString expected;
  } cases[] = {
      {R"({"formedit":{"components":{"grids":[{"id_sys_option":7},{"id_sys_option":42}]}}})",
       QStringLiteral(R"(id_sys_option=77 {"id_sys_option":42})")},
      {R"({"formedit":{"components":{"grids":[{"id_sys_option":7}]}}})",
       QStringLiteral("id_sys_option=77 default")},
      {R"({"formedit":{"size":{"width":500,"height":400}}})",
       QStringLiteral("id_sys_option=77 default")},
      {"", QStringLiteral("id_sys_option=77 default")},
  };
  for (const auto& c : cases) {
    StoredSettings store;
    store.Stored = QString::fromUtf8(c.stored);
    standIns.Install<IFormSettingsStore>(&store);
    GridDomain grids;
    {
      EditWindow edit(&grids, [](EditWindow& e) { e.buffer.OptionId = 77; });
    }
    EXPECT_EQ(grids.Log, QStringList{c.expected}) << c.stored;
    standIns.Restore();
  }
}

TEST_F(FormEditTest, TheWindowSizeIsSavedUnderTheFormsKey) {
  StoredSettings store;
  standIns.Install<IFormSettingsStore>(&store);
  EditWindow edit(&texts);
  edit.buffer.OptionId = 77;
  edit.window->resize(640, 480 + edit.window->GetFrameHeight());
  edit.window->SaveSettings();
  ASSERT_EQ(store.Saved.size(), 1);
  SCOPED_TRACE(store.Saved[0].toStdString());
  EXPECT_EQ(store.Saved[0],
            QStringLiteral(R"(id_sys_option=77 "formedit":{"size":{"width":640,"height":480},)"
                           R"("components":{"grids":[]}})"));
}

TEST(ControlsLayout, ArrangesTheLeftRightAndCentreGroups) {
  const struct {
    const char* name;
    bool spread;
    QList<int> lefts;
  } cases[] = {
      // left: 3 + [50]; right: [60] + 10; centre packed between them, then shifted to the middle.
      {"packed centre", false, {3, 330, 146, 196}},
      {"spread centre", true, {3, 330, 118, 223}},
  };
  for (const auto& c : cases) {
    QWidget panel;
    panel.resize(400, 41);
    QWidget left(&panel), right(&panel), first(&panel), second(&panel);
    left.resize(50, 21);
    right.resize(60, 21);
    first.resize(40, 21);
    second.resize(40, 21);
    TControlsLayout layout;
    layout.CentreSpread = c.spread;
    layout.AddControlEx(&left, 1, 1, 3, 2, 0, 0);
    layout.AddControlEx(&right, 3, 0, 0, 4, 10, 0);
    layout.AddControlEx(&first, 2, 2, 0, 0, 0, 5);
    layout.AddControlEx(&second, 4, 1, 10, 0, 0, 0);
    layout.AddControlEx(&panel, 9, 0, 0, 0, 0, 0);
    layout.ArrangeControls(&panel);
    EXPECT_EQ((QList<int>{left.x(), right.x(), first.x(), second.x()}), c.lefts) << c.name;
    EXPECT_EQ(left.y(), (41 - 21) / 2 + 2) << c.name;
    EXPECT_EQ(right.y(), 4) << c.name;
    EXPECT_EQ(first.y(), 41 - 21 - 5) << c.name;
    EXPECT_TRUE(layout.HasCentreGroup());
  }
}

}  // namespace
