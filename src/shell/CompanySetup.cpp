/*
 * Runs the company set-up that the global state asks for, as a command action built on the spot,
 * and answers whether the start-up may go on. With no set-up pending it answers true at once;
 * otherwise it returns only false. After a successful registration the login from the server's
 * answer is stored before the program is started again, so that the new run can find it.
 */
#include "shell/CompanySetup.h"

#include <QtCore/QCoreApplication>

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "editing/Commands.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "serverlink/Answers.h"
#include "serverlink/LinkServices.h"
#include "serverlink/RememberedLogins.h"

void IProgramRestart::RestartProgram() {
  RunProgram(QCoreApplication::applicationFilePath(), QString());
}

bool RunCompanySetup() {
  const bool signUp = GetNeedsSignUp();
  if (!signUp && !GetExistingBase()) return true;
  // A transient command action: its edit form asks for the data, then the command runs.
  std::unique_ptr<TSysActionDst> action = PMake<TSysActionDst>();
  // Registration wins when both conditions hold. It gives command 14 with edit form 8589934620,
  // which is 2 · 2^32 + 28; the other case gives 15 and 8589934623. The cast to qint64 comes
  // before the shift because 2 << 32 does not fit a 32-bit int.
  TJsonParser::Parse(
      QStringLiteral(R"({"name":"%1","id_sys_const_item-action_type":"23","id_sys_command":%2,)"
                     R"("id_edit_form":%3})")
          .arg(signUp ? QStringLiteral("Rejestracja nowej firmy")
                      : QStringLiteral("Pobranie istniejących danych"))
          .arg(signUp ? 14 : 15)
          .arg((qint64(2) << 32) + (signUp ? 28 : 31)),
      action.get());
  TCommand command;
  command.SetActionRow(action.get());
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
    command.SetDefinition(descriptor->GetSysCommand(action->GetCommandId()));
  // Stays false when Run throws EAbort, so a cancelled form ends like a command that did not
  // succeed.
  bool done = false;
  try {
    done = command.Run();
  } catch (const EAbort&) {
    // The form was cancelled.
  }
  // The program ends either way.
  Service<ILinkUserInterface>().TerminateApplication();
  if (!done || !signUp) return false;
  ShowInfo(QStringLiteral(
      "Zarejestrowano nową firmę. Na podany adres e-mail zostaną wysłane informacje o "
      "rejestracji. Obecnie można pracować w programie. W ciągu 24 godzin nastąpi uruchomienie "
      "usługi w chmurze, co pozwoli na korzystanie z pełnej funkcjonalności oraz umożliwi "
      "ściąganie aktualnych wersji."));
  if (TAnswer* answer = command.GetAnswer()) {
    try {
      SaveRememberedLogin(answer->GetChildString(QStringLiteral("login")),
                          answer->GetChildString(QStringLiteral("company_id")), QString(),
                          QString(), true);
    } catch (...) {
      // The next start asks for the login.
    }
  }
  Service<IProgramRestart>().RestartProgram();
  return false;
}
