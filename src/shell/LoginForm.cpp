/*
 * Signs a user in to one of the server's companies. Execute first tries a windowless sign-in when
 * the auto-login switch is set, otherwise it fetches the company list and repeats window and
 * attempt until one succeeds or the user gives up. The field values live in one edit buffer shared
 * by the window, the layout and the form's own code, so prefilled, locked and typed text all pass
 * through it. A listener on the login and company values re-applies the company choice, which sets
 * the password, the read-only state and the confirm caption. The listener stays suppressed until
 * Prepare has filled the fields and built the window.
 */
#include "shell/LoginForm.h"

#include <utility>

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "datamodel/DataModelServices.h"
#include "datamodel/ValueListeners.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "forms/ActionButtons.h"
#include "forms/EditComponentAbs.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "foundation/PTimer.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"

namespace {

const QString DemoLogin = QStringLiteral("demo");
const QString DemoPassword = QStringLiteral("plumvixa");
const QString SignUpLogin = QStringLiteral("admin");
const QString SignUpPassword = QStringLiteral("gosbenwurk");
// The number of the maker's own company, which is never a new database.
const QString MakersCompany = QStringLiteral("1010913");

// Name and domain are read as Latin-1, title and hint as UTF-8, so Polish letters belong in the
// last two alone.
struct TLoginField {
  const char* name;
  const char* title;
  const char* domain;
  const char* hint;
};

// The names are the keys that Value looks up, so renaming one here means changing the same literal
// throughout the form. The definitions are added in this order.
const TLoginField LoginFields[] = {
    {"company", "Firma", "162",
     "Tu wprowadź <b>numer</b> nadany Twojej <b>firmie w Orvane24</b>. Jeżeli pracujesz na "
     "danych tylko jednej firmy, program sam podpowiada jej numer. Przy większej ilości firm "
     "numer można wybrać z rozwijalnej listy dostępnych firm."},
    {"login", "Użytkownik", "1",
     "Tu wprowadź Twoją <b>nazwę Użytkownika</b>, jaka została zarejestrowana w Orvane24."},
    {"pass", "Hasło", "21",
     "Tu wprowadź <b>hasło</b>, które zostało przypisane wyżej wprowadzonemu Użytkownikowi."},
    {"remember", "Zapamiętaj hasło", "4",
     "Zaznaczenie tego pola powoduje <b>zapamiętanie hasła</b> dla danego <b>numeru firmy</b> i "
     "<b>nazwy użytkownika.</b> \rPodczas następnego logowania, po podaniu nazwy użytkownika, "
     "hasło zostanie automatycznie podpowiedziane. \rPo odznaczeniu tego pola i zalogowaniu "
     "się, zapamiętane wcześniej hasło zostanie usunięte"},
};

// The decimal text of a number and nothing else.
bool IsPlainNumber(const QString& text) {
  // The number is printed back and compared with the input. "123" passes; "0123" and " 123" parse
  // to 123 but differ from the text and fail, as does a number beyond 64 bits, for which ok is
  // false.
  bool ok = false;
  const qint64 number = text.toLongLong(&ok);
  return ok && QString::number(number) == text;
}

// Enter in the password signs in, as in every login window; elsewhere it moves on as in every
// edit window. It is taken before the window's own key handling moves the focus.
class TLoginWindow : public TStandardFormEdit {
public:
  using TStandardFormEdit::TStandardFormEdit;

  // After a refused attempt the window opens again on the field to correct, its text selected
  // so that what is typed replaces it; else on its first field.
  TDataDstAbs* FocusOnShow = nullptr;

protected:
  void showEvent(QShowEvent* event) override {
    TStandardFormEdit::showEvent(event);
    // The wish is emptied as it is read, so it serves one showing and cannot steer a later one.
    TDataDstAbs* wanted = std::exchange(FocusOnShow, nullptr);
    if (!wanted || !EditBuffer) return;
    GuardEventHandler([this, wanted] {
      for (TPObject* component : EditBuffer->GetComponents()) {
        auto* field = dynamic_cast<TEditComponentAbs*>(component);
        // The component is found by the value it edits, so FocusOnShow has to point at a value of
        // this window's own buffer.
        if (!field || field->GetValue() != wanted || !field->IsFocusable()) continue;
        field->FocusControl();
        // Text is selected when the focus has landed on a line edit; with another kind of control
        // the focus alone is moved.
        if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->selectAll();
        return;
      }
    });
  }
  // The filter acts for the widget that really has the keys, so one press seen by several watched
  // objects is not taken twice. The press is swallowed even when the confirm button is disabled,
  // so Enter in the password then does nothing at all.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() &&
        IsEnter(static_cast<QKeyEvent*>(event)) && InPassword()) {
      GuardEventHandler([this] {
        if (ConfirmButton() && ConfirmButton()->isEnabled()) Confirm();
      });
      return true;
    }
    return TStandardFormEdit::eventFilter(watched, event);
  }

private:
  // Enter on the number pad carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt
  // held the key is not taken as a plain Enter.
  static bool IsEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  }
  // Compares the value behind the focused control with the buffer's "pass" value, so it does not
  // depend on how the control is built. A focus in another window gives false.
  bool InPassword() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this || !EditBuffer) return false;
    TEditComponentAbs* component = TEditComponentAbs::OfControl(focused);
    TDataDstAbs* value = component ? component->GetValue() : nullptr;
    return value && value == EditBuffer->GetValueByName(QStringLiteral("pass"));
  }
};

}  // namespace

// Re-reads the company choice whenever the user or the company changes.
class TDataValueChangeListenerLogin : public TDataValueChangeListenerAbs {
public:
  explicit TDataValueChangeListenerLogin(TLoginForm* form) : FForm(form) {}
  // ApplyCompanyChoice reads a typed company while it is still plain digits; ResolveCompanyNumber
  // may then replace them with the caption of the matching list entry.
  void ValueChanged() override {
    if (Suppressed) return;
    FForm->ApplyCompanyChoice();
    FForm->ResolveCompanyNumber();
  }
  // Starts true because Prepare writes into the watched values before the window exists; Prepare
  // clears it once everything is in place.
  bool Suppressed = true;

private:
  TLoginForm* FForm;
};

TLoginForm::TLoginForm()
    : FBuffer(PMake<TDataEditManager>()),
      FListener(std::make_unique<TDataValueChangeListenerLogin>(this)) {
  FBuffer->SetOptionManager(nullptr);
}

// The listener is unregistered first, since the members' own order would destroy it before the
// buffer whose values know it. The window's plain pointers to layout and buffer are cleared before
// either goes. The layout goes before the window because its HostPanel points into that window.
TLoginForm::~TLoginForm() {
  for (const char* name : {"login", "company"})
    if (TDataDstAbs* value = Value(name)) value->UnregisterListener(FListener.get());
  if (FWindow) {
    FWindow->Layout = nullptr;
    FWindow->EditBuffer = nullptr;
  }
  // The layout's components let go of the buffer's values before the buffer goes.
  FLayout.reset();
  FWindow.reset();
  FBuffer.reset();
}

// Null until the definitions have been created, or when the value is of another kind, so callers
// check it.
TChoiceData* TLoginForm::Company() const { return dynamic_cast<TChoiceData*>(Value("company")); }

TDataDstAbs* TLoginForm::Value(const char* name) const {
  return FBuffer ? FBuffer->GetValueByName(QLatin1String(name)) : nullptr;
}

QString TLoginForm::Text(const char* name) const {
  TDataDstAbs* value = Value(name);
  return value ? value->GetText() : QString();
}

void TLoginForm::SetText(const char* name, const QString& text) {
  if (TDataDstAbs* value = Value(name)) value->SetText(text);
}

// A number above 0 means the configuration pins the company: the field becomes read-only and the
// choice in it is ignored.
qint64 TLoginForm::FixedCompany() const {
  TConfigJSON* config = GetConfigJSON();
  return config ? config->comp : 0;
}

QString TLoginForm::MessageOrDefault(const QString& fallback) const {
  return FLastMessage.isEmpty() ? fallback : FLastMessage;
}

// Has to run before anything looks a field up or registers a listener. FDefinitions is declared
// before FBuffer, so it outlives the buffer that points at it.
void TLoginForm::CreateFieldDefinitions() {
  IDomainRegistries& domains = Service<IDomainRegistries>();
  for (const TLoginField& field : LoginFields) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QLatin1String(field.name);
    definition->Title = QString::fromUtf8(field.title);
    definition->Description = QString::fromUtf8(field.hint);
    definition->Domain = domains.FieldDomain(QLatin1String(field.domain));
    FDefinitions.AddDefinition(definition);
  }
  FBuffer->Definitions = &FDefinitions;
  FBuffer->InitValues(true, true);
}

// The list combines the server's answer with the remembered logins, so Fill runs even when there
// is no answer. The position of an entry in FCompanyList doubles as the item index of the choice;
// ResolveCompanyNumber and NumberOfEntry rely on the two keeping the same order.
void TLoginForm::FillCompanies() {
  const TJsonValue* list = FCompanies ? FCompanies->FindChild(QStringLiteral("db_list")) : nullptr;
  FCompanyList.Fill(list, FRemembered);
  TChoiceData* company = Company();
  if (!company) return;
  auto items = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral("{\"items\":") + FCompanyList.ChoiceItemsJson() + u'}',
                     items.get());
  // The parsed tree dies with the local items at the end of this method, so the choice is given a
  // copy.
  if (TJsonValue* parsed = items->FindChild(QStringLiteral("items")))
    company->SetItemsJson(parsed->Clone());
}

// Fills in layers, each overriding the one before: the last login, or the first listed company
// when there is none, then the user switch, then the company switch. A pinned company is not
// overwritten by any of them.
void TLoginForm::Prefill() {
  const bool fixed = FixedCompany() > 0;
  if (FDocument.LastLogin().isEmpty()) {
    if (!FCompanyList.IsEmpty()) {
      if (!fixed) SetText("company", FCompanyList.Entries().first().number);
      ResolveCompanyNumber();
    }
  } else {
    const TLoginRow& last = FDocument.LastLogin().first();
    if (!fixed) SetText("company", last.companyId);
    SetText("login", last.user);
    ResolveCompanyNumber();
  }
  const QString user = GetUserSwitch();
  if (!user.isEmpty()) SetText("login", user);
  const QString company = GetCompanySwitch();
  if (!company.isEmpty()) {
    // RememberLogin hands this flag on when it saves, so a company given by switch is told apart
    // from one the user chose.
    FUpdateLastLogin = false;
    if (!fixed) SetText("company", company);
    // Index -2 marks the text as a number still to be matched, which makes ResolveCompanyNumber
    // compare it with each entry by value.
    if (Company()) Company()->SetItemIndex(-2);
    ResolveCompanyNumber();
  }
}

// Turns a bare number into a list entry. With "123" in the field and an entry Alfa numbered 123
// whose item shows its number, the entry is selected and the text becomes "Alfa(123)".
// FResolvedCompany is set even when no entry matches, because AttemptLogin signs in with it for an
// index below -1.
void TLoginForm::ResolveCompanyNumber() {
  TChoiceData* company = Company();
  if (!company) return;
  const int index = company->GetItemIndex();
  const QString text = company->GetText();
  // An index of 0 or more is already an entry, and a caption such as "Alfa(123)" is no plain
  // number, so a resolved field is left alone on the next call.
  if ((index != -2 && index != -1) || !IsPlainNumber(text)) return;
  FResolvedCompany = text.toLongLong();
  const QString number = QString::number(FResolvedCompany);
  const QList<TCompanyEntry>& entries = FCompanyList.Entries();
  for (int i = 0; i < entries.size(); ++i) {
    const TCompanyEntry& entry = entries.at(i);
    if (index == -2 && entry.number.toLongLong() != FResolvedCompany) continue;
    // A typed number, index -1, matches just the entries that show their number, and by text;
    // index -2 compares the numeric value of any entry.
    if (index == -1 && (!entry.itemHasNumber || entry.number != number)) continue;
    company->SetItemIndex(i);
    if (entry.itemHasNumber) {
      company->SetText(entry.name + u'(' + number + u')');
      return;
    }
    company->SetText(entry.name);
    if (index == -1) return;
  }
}

// An index outside the list gives an empty text, which reads as company 0 when converted.
QString TLoginForm::NumberOfEntry(int index) const {
  const QList<TCompanyEntry>& entries = FCompanyList.Entries();
  if (index < 0 || index >= entries.size()) return QString();
  return entries.at(index).number;
}

// The texts are written before the fields become read-only. The lock lasts until
// ApplyCompanyChoice runs again and opens the fields for the next company.
void TLoginForm::LockCredentials(const QString& login, const QString& password, bool keepRemember) {
  SetText("login", login);
  SetText("pass", password);
  if (!keepRemember) SetText("remember", QStringLiteral("0"));
  for (const char* name : {"login", "pass", "remember"})
    if (TDataDstAbs* value = Value(name)) value->SetReadOnly(true);
}

// Works out the company number from the pinned company, the chosen entry, the typed text or the
// last resolved number, in that order, and derives the credentials, locks and caption from it. It
// overwrites the password field, so a change of user or company replaces what was typed there.
void TLoginForm::ApplyCompanyChoice() {
  TChoiceData* company = Company();
  if (!company) return;
  qint64 number = 0;
  const int index = company->GetItemIndex();
  if (FixedCompany() > 0) {
    number = FixedCompany();
  } else if (index >= 0) {
    const QString chosen = NumberOfEntry(index);
    SetCompanyDatabaseNumber(chosen);
    number = chosen.toLongLong();
  } else if (index == -1) {
    number = company->GetText().toLongLong();
  } else {
    number = FResolvedCompany;
  }
  const QString remembered = GetRememberedPassword(FRemembered, Text("login"), number);
  SetText("pass", QString());
  SetText("pass", remembered);
  SetText("remember", remembered.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
  FDemo = FNeedsSignUp = false;
  // Opens what an earlier demo or sign-up company may have locked; the branches below lock again
  // where needed.
  for (const char* name : {"login", "pass", "remember"})
    if (TDataDstAbs* value = Value(name)) value->SetReadOnly(false);
  QString confirm = QStringLiteral("Zaloguj");
  if (const TJsonValue* entry = FindDbEntry(FCompanies.get(), number)) {
    FDemo = entry->GetChildBoolean(QStringLiteral("demo"));
    FNeedsSignUp = entry->GetChildBoolean(QStringLiteral("need_register"));
    FExistingBase = entry->GetChildBoolean(QStringLiteral("existing_base"));
    // The order decides when several flags are set: an entry marked both "demo" and
    // "need_register" gets the demo credentials and keeps the caption "Zaloguj".
    if (FDemo) {
      LockCredentials(DemoLogin, DemoPassword, false);
    } else if (FNeedsSignUp) {
      LockCredentials(SignUpLogin, SignUpPassword, false);
      confirm = QStringLiteral("Zarejestruj");
    } else if (FExistingBase) {
      LockCredentials(SignUpLogin, SignUpPassword, true);
      confirm = QStringLiteral("Ok");
    }
  }
  SetNeedsSignUp(FNeedsSignUp);
  SetExistingBase(FExistingBase);
  SetConfirmCaption(confirm);
}

// A missing link counts as a failed attempt and leaves the last message as it was. The company
// name is stored after a failure too, so it has meaning after success alone.
bool TLoginForm::DoLogin(const QString& companyNumber, const QString& login,
                         const QString& password) {
  TPortSender* link = GetMainPortSender();
  if (!link) return false;
  QString name;
  const bool success = SignIn(*link, companyNumber, login, password, name, FLastMessage);
  FCompanyName = name;
  return success;
}

// Leaves its outcome in three flags that Execute reads. A pinned company skips the list, the
// number check and the question about a new database.
void TLoginForm::AttemptLogin() {
  FInvalidCompany = FDeclined = FSuccess = false;
  if (FixedCompany() > 0) {
    SetCompanyDatabaseNumber(QString::number(FixedCompany()));
    FSuccess = DoLogin(GetCompanyDatabaseNumber(), Text("login"), Text("pass"));
    return;
  }
  TChoiceData* company = Company();
  const int index = company ? company->GetItemIndex() : -2;
  const QString text = company ? company->GetText() : QString();
  // Typed "abc" or an empty field converts to 0 and is refused here without asking the server,
  // while a plain "0" goes on.
  if (index == -1 && text.toLongLong() == 0 && text.size() != 1 && text != QLatin1String("0")) {
    FInvalidCompany = true;
    return;
  }
  QString number;
  if (index == -1)
    number = text;
  else if (index < -1)
    number = QString::number(FResolvedCompany);
  else
    number = NumberOfEntry(index);
  SetCompanyDatabaseNumber(number);
  // The question stands last in the condition, so it is asked when the number is not listed, is
  // not the maker's and the platform is in the connector state.
  if (number != MakersCompany && !FCompanyList.Contains(number) &&
      GetPlatformState() == TPlatformState::psConnector &&
      !AskQuestion(QStringLiteral("Nastąpi inicjalizacja nowej bazy. Czy chcesz kontynuować?"))) {
    FDeclined = true;
    return;
  }
  FSuccess = DoLogin(number, Text("login"), Text("pass"));
}

void TLoginForm::RememberLogin() {
  // Demo and sign-up logins use fixed credentials filled in by the form, not the user's own, so
  // there is nothing to remember.
  if (FDemo || FNeedsSignUp) return;
  const QString password = Text("pass");
  const bool remember = Text("remember") == QLatin1String("1");
  const QString number = GetCompanyDatabaseNumber();
  // With the box cleared or the password empty, the login is still saved, with an empty text in
  // place of the password.
  const QString scrambled =
      remember && !password.isEmpty() ? XorEncodeHex(password, number) : QString();
  try {
    SaveRememberedLogin(Text("login"), number, scrambled, FCompanyName, FUpdateLastLogin);
  } catch (...) {
    // The login works without the file.
  }
}

// The order matters: definitions before any field is used, companies before Prefill picks one, and
// the window before ApplyCompanyChoice, which sets the caption of its button.
void TLoginForm::Prepare(std::unique_ptr<TAnswer> companies) {
  FCompanies = std::move(companies);
  CreateFieldDefinitions();
  if (GetPlatformState() == TPlatformState::psConnector && Company()) Company()->SetReadOnly(false);
  FillCompanies();
  for (const char* name : {"login", "company"})
    if (TDataDstAbs* value = Value(name)) value->RegisterListener(FListener.get());
  SetText("pass", QString());
  Prefill();
  BuildWindow();
  // Changes made so far were ignored by the listener; the call below catches up with them in one
  // go.
  FListener->Suppressed = false;
  ApplyCompanyChoice();
}

bool TLoginForm::Execute() {
  FAutoLogin = HasAutoLogSwitch();
  const QString userSwitch = GetUserSwitch();
  const QString companySwitch = GetCompanySwitch();
  try {
    FRemembered = LoadRememberedLogins(FDocument);
  } catch (...) {
    // Without readable remembered logins the dialog goes on as if nothing had been remembered.
    FRemembered.clear();
  }
  if (FAutoLogin) {
    bool numeric = false;
    const qint64 companyNumber = companySwitch.toLongLong(&numeric);
    // A company that is no number is as good as none.
    if (userSwitch.isEmpty() || !numeric) {
      ShowInfo(
          QStringLiteral("W skrócie uruchomieniowym programu nie ma podanych poprawnie parametrów "
                         "<b>user</b> oraz <b>company</b>"));
      return false;
    }
    const QString password = GetRememberedPassword(FRemembered, userSwitch, companyNumber);
    if (password.isEmpty()) {
      // No remembered password means there is nothing to sign in with unseen, so the window will
      // open.
      FAutoLogin = false;
    } else {
      bool success = false;
      try {
        success = DoLogin(companySwitch, userSwitch, password);
      } catch (...) {}
      // After a failed direct sign-in FAutoLogin stays true, so the loop below makes one more
      // attempt from the prefilled fields before any window opens. The connector state set here
      // lets Prepare unlock the company field.
      SetPlatformStateValue(TPlatformState::psConnector);
      SetCompanyDatabaseNumber(companySwitch);
      if (success) return true;
    }
  }
  TPortSender* link = GetMainPortSender();
  if (!link) return false;
  Prepare(FetchCompanyList(*link));
  // Ends on success, on cancel or on an exception. A declined new database goes round again
  // without a warning; a refused login switches to the window, shows the warning and then reopens
  // it.
  while (true) {
    bool cancelled = false;
    try {
      if (FAutoLogin) {
        AttemptLogin();
      } else if (ShowWindow()) {
        AttemptLogin();
      } else {
        cancelled = true;
      }
    } catch (...) {
      // An exception from the window or the attempt ends the dialog as a cancel does.
      cancelled = true;
    }
    if (cancelled) return false;
    if (FSuccess) break;
    if (FDeclined) continue;
    FAutoLogin = false;
    // BuildWindow makes a TLoginWindow, so the cast holds. The field is noted now and used when
    // the window is next shown, after the warning.
    if (FWindow)
      static_cast<TLoginWindow*>(FWindow.get())->FocusOnShow =
          Value(FInvalidCompany ? "company" : "pass");
    ShowWarning(FInvalidCompany ? MessageOrDefault(QStringLiteral("Błędny numer firmy"))
                                : MessageOrDefault(QStringLiteral("Błędne hasło lub użytkownik")));
  }
  RememberLogin();
  return true;
}

// --- the window --------------------------------------------------------------------------------

void TLoginForm::BuildWindow() {
  // Buffer, host panel and available size are given to the layout before Build uses them. Without
  // a screen the size 1024 by 768 is assumed, which leaves 874 by 618 after the margin of 150.
  FWindow = PMake<TLoginWindow>(nullptr);
  FLayout = PMake<TLayoutEdit>(nullptr);
  FBuffer->MarkEditing(true);
  FWindow->EditBuffer = FBuffer.get();
  FWindow->Layout = FLayout.get();
  FWindow->setWindowTitle(QStringLiteral("Logowanie"));
  FWindow->SetTitle(QStringLiteral("Logowanie"));
  SetConfirmCaption(QStringLiteral("Zaloguj"));
  if (FWindow->CancelButton()) FWindow->CancelButton()->SetCaption(QStringLiteral("Wyjście"));
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize area = screen ? screen->size() : QSize(1024, 768);
  FLayout->SetDataEditManager(FBuffer.get());
  FLayout->HostPanel = FWindow->GetClientPanel();
  FLayout->SetAvailableSize(area.width() - 150, area.height() - 150);
  FLayout->SetWindow(FWindow.get());
  FLayout->SetEditFormId(0);
  // Comes after Prepare may have opened the company field for the connector state, so a pinned
  // company ends up read-only in either case.
  if (FixedCompany() > 0 && Company()) Company()->SetReadOnly(true);
  FLayout->Build();
  // Stands between Build and the reading of the required size, so that the window is sized with
  // the minimum width counted in.
  FLayout->EnsureWidth(370);
  FWindow->SetContentSize(FLayout->RequiredWidth, FLayout->RequiredHeight);
}

// Does nothing while there is no window or button.
void TLoginForm::SetConfirmCaption(const QString& caption) {
  if (!FWindow || !FWindow->ConfirmButton()) return;
  FWindow->ConfirmButton()->SetCaption(caption);
  FWindow->ConfirmButton()->update();
  FWindow->update();
}

bool TLoginForm::ShowWindow() {
  TPortSender* link = GetMainPortSender();
  // No keep-alive request may run while the user types.
  if (link && link->GetKeepAliveTimer()) link->GetKeepAliveTimer()->SetEnabled(false);
  // Any result other than Ok reads as a cancel in Execute.
  return FWindow->ShowEditModal() == TModalResult::Ok;
}

// The caller's text is left untouched when the sign-in does not succeed.
bool RunLoginDialog(QString& companyName) {
  TLoginForm form;
  const bool signedIn = form.Execute();
  if (signedIn) companyName = form.CompanyName();
  return signedIn;
}
