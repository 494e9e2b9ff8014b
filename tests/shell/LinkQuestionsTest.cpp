#include <gtest/gtest.h>

#include <QtWidgets/QFileDialog>

#include "serverlink/LinkHooks.h"
#include "shell/LinkQuestions.h"
#include "support/ScriptedDialogs.h"

TEST(LinkQuestions, SaveFileWindowOffersTheNameAndAnswersTheChoice) {
  RegisterLinkQuestions();
  ASSERT_TRUE(ServerLinkHooks().askSaveFileName);
  const QString chosen = QStringLiteral("/tmp/wybrany.pdf");
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("raport.pdf"), QDialog::Accepted,
                   [&](const TModalRequest& request) {
                     EXPECT_EQ(request.kind, QStringLiteral("QFileDialog"));
                     auto* dialog = qobject_cast<QFileDialog*>(request.window);
                     ASSERT_NE(dialog, nullptr);
                     EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                     dialog->selectFile(chosen);
                   });
    EXPECT_EQ(ServerLinkHooks().askSaveFileName(QStringLiteral("raport.pdf")), chosen);
  }
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("raport.pdf"), QDialog::Rejected);
    EXPECT_EQ(AskSaveFileNameWindow(QStringLiteral("raport.pdf")), QString());
  }
  ServerLinkHooks() = TServerLinkHooks();
}
