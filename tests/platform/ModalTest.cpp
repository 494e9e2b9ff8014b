/*
 * Checks how TModal::Execute gets its answer: from scripted expectations taken in order, by an
 * exception when called on a worker thread, or from the installed executor when no responder is
 * set. Responder and executor are static state on TModal, shared by these tests, so whatever one
 * test installs has to be undone before the next.
 */
#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QThread>

#include "platform/PException.h"
#include "platform/PModal.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

TEST(Modal, ScriptedAnswersInOrderAndSeesTheWindow) {
  ScriptedDialogs dialogs;
  QObject window;
  dialogs.Expect("Pytanie", TModalResult::No);
  dialogs.Expect("TLoginDialog", TModalResult::Ok, [&](const TModalRequest& request) {
    EXPECT_EQ(request.window, &window);
    window.setObjectName("filled");
  });
  EXPECT_EQ(TModal::Execute(nullptr, "message", "Pytanie", "Czy?"), TModalResult::No);
  EXPECT_EQ(TModal::Execute(&window, "TLoginDialog", "Logowanie"), TModalResult::Ok);
  EXPECT_EQ(window.objectName(), "filled");
  EXPECT_EQ(dialogs.Seen().size(), 2);
}

TEST(Modal, WorkerThreadIsRefused) {
  bool refused = false;
  QThread* worker = QThread::create([&] {
    // The exception has to be caught inside the thread's function, because one that escaped would
    // end the process; wait() then orders this write before the read of refused.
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

TEST(Modal, WithoutResponderTheExecutorShowsOnlyARealWindow) {
  struct RecordingExecutor : IModalExecutor {
    QList<QObject*> shown;
    TModalResult Execute(QObject* window) override {
      shown.append(window);
      return TModalResult::Ok;
    }
  } executor;
  TModal::SetResponder(nullptr);
  EXPECT_EQ(TModal::Execute(nullptr, "message", "Pytanie", "Czy?"), TModalResult::None);
  QObject window;
  EXPECT_EQ(TModal::Execute(&window, "TLoginDialog", "Logowanie"), TModalResult::None);
  TModal::SetExecutor(&executor);
  EXPECT_EQ(TModal::Execute(nullptr, "message", "Pytanie", "Czy?"), TModalResult::None);
  EXPECT_EQ(TModal::Execute(&window, "TLoginDialog", "Logowanie"), TModalResult::Ok);
  // The executor is a local, so its pointer is cleared before the function returns.
  TModal::SetExecutor(nullptr);
  InstallUnexpectedDialogGuard();
  EXPECT_EQ(executor.shown, QList<QObject*>{&window});
}
