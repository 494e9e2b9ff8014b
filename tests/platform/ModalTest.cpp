#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtWidgets/QDialog>

#include "platform/PException.h"
#include "platform/PModal.h"
#include "support/ScriptedDialogs.h"

TEST(Modal, ScriptedAnswersInOrderAndSeesTheWindow) {
  ScriptedDialogs dialogs;
  QDialog window;
  dialogs.Expect("Pytanie", mrNo);
  dialogs.Expect("TLoginDialog", mrOk, [&](const TModalRequest& request) {
    EXPECT_EQ(request.window, &window);
    window.setObjectName("filled");
  });
  EXPECT_EQ(TModal::Execute(nullptr, "message", "Pytanie", "Czy?"), mrNo);
  EXPECT_EQ(TModal::Execute(&window, "TLoginDialog", "Logowanie"), mrOk);
  EXPECT_EQ(window.objectName(), "filled");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(dialogs.Seen().size(), 2);
}

TEST(Modal, WorkerThreadIsRefused) {
  bool refused = false;
  QThread* worker = QThread::create([&] {
    try {
      TModal::Execute(nullptr, "message", "Błąd", "x");
    } catch (const PException&) {
      refused = true;
    }
  });
  worker->start();
  worker->wait();
  delete worker;
  EXPECT_TRUE(refused);
}
