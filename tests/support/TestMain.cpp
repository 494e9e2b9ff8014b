/*
 * Prepares the process in two steps, the first before an application object exists, because Qt
 * reads QT_QPA_PLATFORM while making one.
 */
#include "support/TestMain.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <clocale>
#include <cstdlib>

#include "platform/PModal.h"

void InstallUnexpectedDialogGuard() {
  TModal::SetResponder([](const TModalRequest& request) {
    ADD_FAILURE() << "unexpected modal window: " << request.kind.toStdString() << " \""
                  << request.caption.toStdString() << "\": " << request.text.toStdString();
    return TModalResult::Cancel;
  });
}

void PrepareTests(int& argc, char** argv) {
  // The final 0 keeps a value that is already set, so a platform chosen in the environment wins.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
}

int RunTests() {
  // Results that depend on the user's locale are tested against the Polish one.
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  InstallUnexpectedDialogGuard();
  return RUN_ALL_TESTS();
}
