#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include "platform/PModal.h"
#include "platformwidgets/PModalWindows.h"
#include "support/TestMain.h"

namespace {

// A real dialog closed from inside its own modal loop answers the result it was closed with;
// the edit window's "closed without saving" must not turn into a plain Cancel on the way.
TEST(ModalWindows, TheExecutorAnswersTheResultADialogClosesWith) {
  const TModalResult results[] = {TModalResult::Ok, TModalResult::Cancel, TModalResult::Yes,
                                  TModalResult::No, TModalResult::Discard};
  TModal::SetResponder(nullptr);
  TDialogExecutor::Install();
  for (TModalResult result : results) {
    SCOPED_TRACE(ModalCode(result));
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog, result] { dialog.done(ModalCode(result)); });
    EXPECT_EQ(TModal::Execute(&dialog, "QDialog", "Okno"), result);
  }
  // The hook hears of every modal dialog before it begins.
  int begun = 0;
  TDialogExecutor::SetModalBeginHook([&begun] { ++begun; });
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(ModalCode(TModalResult::Ok)); });
  TModal::Execute(&dialog, "QDialog", "Okno");
  TDialogExecutor::SetModalBeginHook(nullptr);
  EXPECT_EQ(begun, 1);
  QObject notADialog;
  EXPECT_EQ(TModal::Execute(&notADialog, "QObject", "Okno"), TModalResult::None);
  TModal::SetExecutor(nullptr);
  InstallUnexpectedDialogGuard();
}

}  // namespace
