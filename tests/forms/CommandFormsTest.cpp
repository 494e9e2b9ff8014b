// The parameter window of a server command over the command's buffer, and the file choice.

#include <gtest/gtest.h>

#include "FormsTestSupport.h"
#include "forms/ActionButtons.h"
#include "forms/CommandForms.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "support/ScriptedDialogs.h"

namespace {

// Checks TCommandForms without a user. Each test queues the expected window and its answer first,
// then makes the call that opens it.
class CommandFormsTest : public FormsTest {
protected:
  ScriptedDialogs dialogs;
};

TEST_F(CommandFormsTest, TheParameterWindowShowsTheBuffersFieldsAndRunsOnWykonaj) {
  Define(QStringLiteral("kwota"), QStringLiteral("Kwota"), &texts);
  Define(QStringLiteral("opis"), QStringLiteral("Opis"), &texts);
  auto buffer = PMake<TDataEditManager>();
  buffer->Definitions = &definitions;
  buffer->InitValues(true, false);
  TCommandForms forms;
  for (TModalResult answer : {TModalResult::Ok, TModalResult::Cancel}) {
    SCOPED_TRACE(int(answer));
    // The callback looks at the window while the request is being answered, so everything about
    // its contents has to be checked inside it.
    dialogs.Expect(QStringLiteral("Podaj parametry polecenia"), answer,
                   [&](const TModalRequest& request) {
                     auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                     // A failed ASSERT leaves only this lambda. The dialog still gets its answer,
                     // and the checks after AskForParameters still run.
                     ASSERT_NE(window, nullptr);
                     EXPECT_EQ(window->EditBuffer, buffer.get());
                     EXPECT_EQ(window->GetTitle(), QStringLiteral("Podaj parametry"));
                     EXPECT_EQ(window->ConfirmButton()->Caption(), QStringLiteral("Wykonaj"));
                     EXPECT_EQ(window->Layout->EditComponents.Count(), 2);
                   });
    // The window's result must come back unchanged, and the second round shows that the same
    // buffer can serve another window after the first.
    EXPECT_EQ(forms.AskForParameters(buffer.get(), nullptr), answer);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  // The buffer stays the command's: its values outlive the window.
  EXPECT_NE(buffer->GetValueByName(QStringLiteral("kwota")), nullptr);
}

TEST_F(CommandFormsTest, ACancelledFileChoiceGivesNoFiles) {
  TCommandForms forms;
  dialogs.Expect(QStringLiteral("Otwórz"), TModalResult::Cancel);
  // Cancelling is reported as an empty list, so callers need no separate result to test.
  EXPECT_TRUE(forms.ChooseFiles(true).isEmpty());
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
