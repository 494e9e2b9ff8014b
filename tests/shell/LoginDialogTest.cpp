// The login dialog against the demo server: what it offers, what signing in leaves in the
// login state, the remembered-login file and the answers that end it.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <memory>

#include "e2e/DemoSession.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/ActionButtons.h"
#include "forms/ChoiceComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/libString.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "serverlink/RememberedLogins.h"
#include "shell/LoginForm.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// The link's failures end nothing in a test.
class TTestLinkUi : public ILinkUserInterface {
public:
  // ADD_FAILURE is not fatal: the test is marked as failed but runs on, so TearDown still gets to
  // put the global state back.
  void TerminateApplication() override { ADD_FAILURE() << "the link ended the program"; }
};

class LoginDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(data.isValid());
    savedData = qgetenv("XDG_DATA_HOME");
    // On Linux this variable is the base of the user's data folder. It is changed before the
    // server or a dialog starts, so that each test begins with an empty folder instead of the
    // developer's own.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QString reason;
    // The log switch matters to the tests themselves: Requests counts what the server received by
    // reading this log.
    ASSERT_TRUE(session.Start(reason, {QStringLiteral("--log"), session.LogPath()}))
        << reason.toStdString();
    standIns.Install<IDomainRegistries>(&domains);
    standIns.Install<IEditComponents>(&components);
    standIns.Install<ILinkUserInterface>(&linkUi);
    RegisterFieldComponents();
    // The global holds a bare pointer. The old list is kept here because the new one belongs to
    // the fixture and is destroyed with it.
    savedVariables = GetVariableList();
    SetVariableList(variables.get());
    savedState = GetPlatformState();
  }
  void TearDown() override {
    // The global pointer is cleared before the link is destroyed, so it never points at a dead
    // sender.
    SetMainPortSender(nullptr);
    link.reset();
    SetVariableList(savedVariables);
    // Switches set by the automatic login tests would otherwise still be in force for the next
    // test in the same process.
    SetProgramArguments({});
    SetLoginCredentials(QString(), QString());
    SetCompanyDatabaseNumber(QString());
    SetSessionId(0);
    SetPlatformStateValue(savedState);
    standIns.Restore();
    qputenv("XDG_DATA_HOME", savedData);
    // A queued window that never came fails the test here, even if each check in its body passed.
    EXPECT_TRUE(dialogs.AllAnswered());
  }

  // The dialog on a fresh main link, as the start-up runs it.
  bool Run(QString& companyName) {
    // A test may call Run twice. The assignment below destroys the link of the earlier run, so the
    // global must let go of it first; the fixture keeps the ownership of the new one.
    SetMainPortSender(nullptr);
    link = TPortSender::Create();
    SetMainPortSender(link.get());
    return RunLoginDialog(companyName);
  }
  // The login window is answered with the result after the act step filled it.
  void ExpectWindow(TModalResult result, std::function<void(TStandardFormEdit*)> act = nullptr) {
    // The step is captured by value because it runs later, when the window opens. A failed ASSERT
    // in it leaves only the step, not the test body.
    dialogs.Expect(QStringLiteral("Logowanie"), result, [act](const TModalRequest& request) {
      auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
      ASSERT_NE(window, nullptr);
      if (act) act(window);
    });
  }
  // Callers use the result without a check, so the name has to be one the login window has:
  // company, login, pass or remember.
  static TDataDstAbs* Value(TStandardFormEdit* window, const char* name) {
    return window->EditBuffer->GetValueByName(QLatin1String(name));
  }
  // Writes to the values and not through the keyboard, so no key or focus handling takes part.
  static void Fill(TStandardFormEdit* window, const char* login, const char* password) {
    Value(window, "login")->SetText(QString::fromUtf8(login));
    Value(window, "pass")->SetText(QString::fromUtf8(password));
  }
  // The window shown as the user meets it again: the keyboard in the editor of that value, all
  // its text selected so that typing replaces it.
  static void ExpectFocusOn(TStandardFormEdit* window, const char* name) {
    window->show();
    QApplication::setActiveWindow(window);
    // The window's own focus child is asked for, not the application's, so the answer concerns
    // this window alone.
    QWidget* focused = window->focusWidget();
    TEditComponentAbs* component = focused ? TEditComponentAbs::OfControl(focused) : nullptr;
    // Compares the value objects themselves. Two fields may hold the same text, as login and
    // password do in several tests, so the text could not tell them apart.
    EXPECT_EQ(component ? component->GetValue() : nullptr, Value(window, name))
        << "focused: " << (focused ? focused->metaObject()->className() : "nothing");
    auto* edit = qobject_cast<QLineEdit*>(focused);
    ASSERT_NE(edit, nullptr);
    // Without this check an empty field would pass the next one, as nothing selected equals
    // nothing typed.
    EXPECT_FALSE(edit->text().isEmpty());
    EXPECT_EQ(edit->selectedText(), edit->text());
    window->hide();
  }
  // Requests of that kind the server received.
  int Requests(const char* kind) const {
    // An unreadable log gives -1 and not 0, so a test that expects no requests fails instead of
    // passing by accident.
    QFile log(session.LogPath());
    if (!log.open(QIODevice::ReadOnly)) return -1;
    // The quotes are part of the search, so a longer name that merely contains the kind is not
    // counted.
    return static_cast<int>(log.readAll().count(QByteArray("\"") + kind + "\""));
  }

  // Members are destroyed from the last to the first: the link goes before the server session it
  // talks to, and the data folder goes last.
  QTemporaryDir data;
  QByteArray savedData;
  TDemoSession session;
  std::unique_ptr<TPortSender> link;
  TDomainRegistries domains;
  TEditComponentFactory components;
  TTestLinkUi linkUi;
  StandIns standIns;
  ScriptedDialogs dialogs;
  std::unique_ptr<TVariableList> variables{PNew<TVariableList>()};
  TVariableList* savedVariables = nullptr;
  TPlatformState savedState = TPlatformState::psServer;
};

TEST_F(LoginDialogTest, OffersTheCompaniesAndTheDemoCompanySignsInByItself) {
  ExpectWindow(TModalResult::Ok, [](TStandardFormEdit* window) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Logowanie"));
    EXPECT_EQ(window->ConfirmButton()->Caption(), QStringLiteral("Zaloguj"));
    EXPECT_EQ(window->CancelButton()->Caption(), QStringLiteral("Wyjście"));
    auto* company = dynamic_cast<TChoiceData*>(Value(window, "company"));
    ASSERT_NE(company, nullptr);
    const QList<TChoiceItem> items = company->GetItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).Text, QStringLiteral("Velmora Demo Sp. z o.o. (pełny dostęp)(1002)"));
    EXPECT_EQ(items.at(1).Text, QStringLiteral("Velmora Demo Sp. z o.o."));
    // The first company is offered with its name once resolved.
    EXPECT_EQ(company->GetItemIndex(), 0);
    EXPECT_EQ(company->GetText(), items.at(0).Text);
    EXPECT_FALSE(Value(window, "login")->IsReadOnly());

    // Index and text are both set, as the choice consists of the two. The checks below follow at
    // once, so the other fields have to react within these calls.
    company->SetItemIndex(1);
    company->SetText(items.at(1).Text);
    EXPECT_EQ(Value(window, "login")->GetText(), QStringLiteral("demo"));
    for (const char* name : {"login", "pass", "remember"})
      EXPECT_TRUE(Value(window, name)->IsReadOnly()) << name;
    EXPECT_EQ(Value(window, "remember")->GetText(), QStringLiteral("0"));
    // The password is in its field but never shown as typed.
    int holding = 0;
    // Searches all line editors by content, not one by name. The count of exactly one then also
    // shows that no second field holds the password.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
      if (edit->text() != QStringLiteral("plumvixa")) continue;
      ++holding;
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      EXPECT_FALSE(edit->displayText().contains(QStringLiteral("plumvixa")));
    }
    EXPECT_EQ(holding, 1);
  });
  QString name;
  ASSERT_TRUE(Run(name));
  EXPECT_EQ(name, QStringLiteral("Velmora Demo Sp. z o.o."));
  // The second entry shows no number in its text, so 1001 must come from the item chosen and not
  // from the caption.
  EXPECT_EQ(GetCompanyDatabaseNumber(), QStringLiteral("1001"));
  EXPECT_EQ(GetLoginName(), QStringLiteral("demo"));
  // TearDown resets the session id to 0, so another value here comes from this sign-in.
  EXPECT_NE(GetSessionId(), 0);
  EXPECT_FALSE(variables->GetChildString(QStringLiteral("user_id")).isEmpty());
  TLoginJson document;
  EXPECT_TRUE(LoadRememberedLogins(document).isEmpty()) << "the demo login is not remembered";
}

// Every company stays in the list whatever key reached the company field (Shift+Tab comes back
// to it): a modifier's release is no typed text to narrow the list by.
TEST_F(LoginDialogTest, TheListOffersEveryCompanyAfterAModifierKey) {
  ExpectWindow(TModalResult::Cancel, [](TStandardFormEdit* window) {
    TComboBoxComponentText* companies = nullptr;
    for (TEditComponentAbs* component : window->Layout->EditComponents.Items())
      if (auto* combo = dynamic_cast<TComboBoxComponentText*>(component)) companies = combo;
    ASSERT_NE(companies, nullptr);
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt}) {
      QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
      // The events go straight to the edit control, so the window need not be shown or active. The
      // list is checked after each key, which lets the trace name the key that narrowed it.
      QCoreApplication::sendEvent(companies->Edit(), &down);
      QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
      QCoreApplication::sendEvent(companies->Edit(), &up);
      EXPECT_EQ(companies->ShownEntries(),
                QStringList({QStringLiteral("Velmora Demo Sp. z o.o. (pełny dostęp)(1002)"),
                             QStringLiteral("Velmora Demo Sp. z o.o.")}))
          << key;
    }
  });
  QString name;
  EXPECT_FALSE(Run(name));
}

// Two runs share one data folder: the first signs in and writes the file, the second must fill its
// window from it.
TEST_F(LoginDialogTest, ARememberedPasswordIsOfferedNextTime) {
  ExpectWindow(TModalResult::Ok, [](TStandardFormEdit* window) {
    Fill(window, "admin", "admin");
    Value(window, "remember")->SetText(QStringLiteral("1"));
  });
  QString name;
  ASSERT_TRUE(Run(name));
  // No company was chosen in the step, so 1002 is the first entry, which the window offers by
  // default.
  EXPECT_EQ(GetCompanyDatabaseNumber(), QStringLiteral("1002"));
  QFile file(RememberedLoginsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  EXPECT_FALSE(stored.contains("\"admin\",\"company_id\":\"1002\",\"pass\":\"admin\""));
  // Shows that a password entry was written at all; the check above would also hold for an empty
  // file.
  EXPECT_TRUE(stored.contains("\"pass\":\""));

  ExpectWindow(TModalResult::Cancel, [](TStandardFormEdit* window) {
    EXPECT_EQ(Value(window, "login")->GetText(), QStringLiteral("admin"));
    EXPECT_EQ(Value(window, "pass")->GetText(), QStringLiteral("admin"));
    EXPECT_EQ(Value(window, "remember")->GetText(), QStringLiteral("1"));
  });
  EXPECT_FALSE(Run(name)) << "\"Wyjście\" ends the dialog";
}

// One Run passes through three queued answers: the refused sign-in, the warning, and the login
// window again.
TEST_F(LoginDialogTest, AWrongPasswordWarnsAndTheNextPassSignsIn) {
  ExpectWindow(TModalResult::Ok, [](TStandardFormEdit* window) { Fill(window, "admin", "zle"); });
  dialogs.Expect(QStringLiteral("Błędna nazwa użytkownika lub hasło."), TModalResult::Ok);
  ExpectWindow(TModalResult::Ok, [](TStandardFormEdit* window) {
    EXPECT_EQ(Value(window, "login")->GetText(), QStringLiteral("admin")) << "entries survive";
    // This also requires the refused password to be still in its field, since the helper does not
    // accept an empty one.
    ExpectFocusOn(window, "pass");
    Value(window, "pass")->SetText(QStringLiteral("admin"));
  });
  QString name;
  ASSERT_TRUE(Run(name));
  EXPECT_EQ(GetLoginName(), QStringLiteral("admin"));
  for (const TModalRequest& request : dialogs.Seen())
    EXPECT_FALSE(request.text.contains(QStringLiteral("zle"))) << "no password in a dialog";
}

// Enter moves on from the user's name and signs in from the password, as every login window
// does; the user need not step over "Zapamiętaj hasło" to the button.
TEST_F(LoginDialogTest, EnterInThePasswordSignsIn) {
  ExpectWindow(TModalResult::Ok, [](TStandardFormEdit* window) {
    Fill(window, "admin", "admin");
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
      // Both editors hold the same text, so only the echo mode tells the password from the user's
      // name.
      if (edit->echoMode() == QLineEdit::Password) password = edit;
      if (edit->text() == QStringLiteral("admin") && edit->echoMode() == QLineEdit::Normal)
        user = edit;
    }
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    window->show();
    QApplication::setActiveWindow(window);
    struct Case {
      const char* field;
      QLineEdit* edit;
      // Zero means that the window has no result yet and stays open.
      int result;
      QWidget* focusAfter;
    };
    // The login case has to come first: Enter in the password sets the result to Ok, and the check
    // for 0 would then fail.
    for (const Case& c : {Case{"login", user, 0, password},
                          Case{"pass", password, int(TModalResult::Ok), nullptr}}) {
      SCOPED_TRACE(c.field);
      c.edit->setFocus();
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(c.edit, &enter);
      EXPECT_EQ(window->ModalResult(), c.result);
      if (c.focusAfter) {
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter);
      }
    }
    window->hide();
  });
  QString name;
  ASSERT_TRUE(Run(name));
  EXPECT_EQ(GetLoginName(), QStringLiteral("admin"));
}

TEST_F(LoginDialogTest, EscapeInTheOpenCompanyListClosesOnlyTheList) {
  ExpectWindow(TModalResult::Cancel, [](TStandardFormEdit* window) {
    TComboBoxComponentText* list = nullptr;
    for (TPObject* component : window->EditBuffer->GetComponents())
      if (auto* found = dynamic_cast<TComboBoxComponentText*>(component)) list = found;
    ASSERT_NE(list, nullptr);
    window->show();
    QApplication::setActiveWindow(window);
    list->Edit()->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list->Edit(), &down);
    // Escape proves something only if the list was really open, so the step stops here when it is
    // not.
    ASSERT_TRUE(list->IsDroppedDown());
    // The window would ask whether to close; no question may come.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(list->Edit(), &escape);
    EXPECT_FALSE(list->IsDroppedDown());
    EXPECT_TRUE(window->isVisible());
    // The list leaves the focus before its window goes, as it does when the user leaves it.
    window->hide();
  });
  QString name;
  EXPECT_FALSE(Run(name));
}

TEST_F(LoginDialogTest, ATypedCompanyThatIsNoNumberIsRefusedWithoutAsking) {
  ExpectWindow(TModalResult::Ok, [](TStandardFormEdit* window) {
    auto* company = dynamic_cast<TChoiceData*>(Value(window, "company"));
    // With index -1 no entry is chosen, so the text set next stands as typed by the user.
    company->SetItemIndex(-1);
    company->SetText(QStringLiteral("abc"));
    Fill(window, "admin", "admin");
  });
  dialogs.Expect(QStringLiteral("Błędny numer firmy"), TModalResult::Ok);
  ExpectWindow(TModalResult::Cancel,
               [](TStandardFormEdit* window) { ExpectFocusOn(window, "company"); });
  QString name;
  EXPECT_FALSE(Run(name));
  // The number is refused before anything is sent: the log holds no login request from either pass
  // through the window.
  EXPECT_EQ(Requests("LOGIN"), 0);
}

// The first case has no company at all, the second one that is not a number. Both must end in the
// same message, with no login window.
TEST_F(LoginDialogTest, AutomaticLoginNeedsAUserAndANumericCompany) {
  const QStringList cases[] = {
      {QStringLiteral("-autolog"), QStringLiteral("-user.jan")},
      {QStringLiteral("-autolog"), QStringLiteral("-user.jan"), QStringLiteral("-company.abc")},
  };
  for (const QStringList& switches : cases) {
    SetProgramArguments(QStringList{QStringLiteral("Velmora")} + switches);
    dialogs.Expect(QStringLiteral("<b>user</b> oraz <b>company</b>"), TModalResult::Ok);
    QString name;
    EXPECT_FALSE(Run(name)) << switches.join(u' ').toStdString();
  }
  // One server serves both runs, so this count covers the two cases together.
  EXPECT_EQ(Requests("GET_DB_LIST"), 0);
}

TEST_F(LoginDialogTest, AutomaticLoginWithARememberedPasswordShowsNothing) {
  // Stores the password encoded with the company number, so the dialog has to decode it with the
  // same number before it can sign in.
  SaveRememberedLogin(QStringLiteral("admin"), QStringLiteral("1002"),
                      XorEncodeHex(QStringLiteral("admin"), QStringLiteral("1002")), QString(),
                      true);
  SetProgramArguments({QStringLiteral("Velmora"), QStringLiteral("-autolog"),
                       QStringLiteral("-user.admin"), QStringLiteral("-company.1002")});
  QString name;
  ASSERT_TRUE(Run(name));
  EXPECT_EQ(GetPlatformState(), TPlatformState::psConnector);
  EXPECT_EQ(GetCompanyDatabaseNumber(), QStringLiteral("1002"));
  // The switches already name the company, so the list of companies is not asked for.
  EXPECT_EQ(Requests("GET_DB_LIST"), 0);
  EXPECT_TRUE(dialogs.Seen().isEmpty());
}

}  // namespace
