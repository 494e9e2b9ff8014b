#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <functional>

#include "platform/PModal.h"
#include "platformwidgets/PModalWindows.h"
#include "platformwidgets/PPopups.h"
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

// The window the user worked in, its second control holding the keys.
struct Workplace {
  QWidget window;
  QLineEdit* first = new QLineEdit(&window);
  QPointer<QLineEdit> second = new QLineEdit(&window);
  Workplace() {
    second->move(0, 30);
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    second->setFocus();
  }
};

// Lets the window-system events through until the condition holds or a generous limit passes
// (a real X server answers an activation with an event of its own).
bool Settles(const std::function<bool()>& condition) {
  QDeadlineTimer limit(10000);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  } while (!condition() && !limit.hasExpired());
  return condition();
}

// After a modal window closes, the keys go back to the control that had them before (where no
// window manager activates the window left behind), unless the window's code put them elsewhere
// meanwhile or the window went away.
TEST(ModalWindows, TheKeysGoBackToTheControlThatHadThemBeforeAModalWindow) {
  TModal::SetResponder(nullptr);
  TDialogExecutor::Install();
  const struct {
    const char* name;
    bool menu;
    // A popup over the window took the keys and closed just before (a row menu's entry asks).
    bool popupBefore;
    // Runs while the modal window is up.
    std::function<void(Workplace&)> meanwhile;
    // Whether the window is active again, and the control expected to hold the keys then
    // (nullptr: any).
    bool active;
    std::function<QWidget*(Workplace&)> expected;
  } cases[] = {
      {"a question answered", false, false, [](Workplace&) {}, true,
       [](Workplace& w) { return w.second.data(); }},
      {"a menu closed", true, false, [](Workplace&) {}, true,
       [](Workplace& w) { return w.second.data(); }},
      {"a question from a popup's entry", false, true, [](Workplace&) {}, true,
       [](Workplace& w) { return w.second.data(); }},
      {"the focus moved on by the window's code", false, false,
       [](Workplace& w) { w.first->setFocus(); }, true,
       [](Workplace& w) { return static_cast<QWidget*>(w.first); }},
      {"the control gone", false, false, [](Workplace& w) { delete w.second.data(); }, true,
       [](Workplace&) { return static_cast<QWidget*>(nullptr); }},
      {"the window closed", false, false, [](Workplace& w) { w.window.hide(); }, false,
       [](Workplace&) { return static_cast<QWidget*>(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workplace place;
    ASSERT_TRUE(Settles([&place] { return QApplication::focusWidget() == place.second; }));
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    if (c.popupBefore) {
      popup.show();
      QApplication::setActiveWindow(&popup);
      ASSERT_TRUE(Settles([&popup] { return QApplication::activeWindow() == &popup; }));
      popup.hide();
    }
    QMenu menu;
    menu.addAction(QStringLiteral("Pozycja"));
    menu.setProperty(kPopupPointProperty, QPoint(10, 10));
    QDialog dialog;
    auto* answer = new QPushButton(QStringLiteral("Tak"), &dialog);
    QWidget* modal = c.menu ? static_cast<QWidget*>(&menu) : &dialog;
    QTimer::singleShot(0, modal, [&] {
      if (!c.menu) {
        // The question takes the keyboard as it shows.
        QApplication::setActiveWindow(&dialog);
        answer->setFocus();
      }
      c.meanwhile(place);
      if (c.menu)
        menu.close();
      else
        dialog.done(ModalCode(TModalResult::Yes));
    });
    TModal::Execute(modal, c.menu ? "menu" : "QDialog", "Pytanie");
    QWidget* expected = c.expected(place);
    if (c.active) {
      EXPECT_TRUE(Settles([&] {
        return QApplication::activeWindow() == &place.window &&
               (!expected || QApplication::focusWidget() == expected);
      })) << "active: "
          << QApplication::activeWindow() << ", focused: " << QApplication::focusWidget();
    } else {
      QCoreApplication::processEvents();
      EXPECT_NE(QApplication::activeWindow(), &place.window);
    }
  }
  TModal::SetExecutor(nullptr);
  InstallUnexpectedDialogGuard();
}

// A message shown as soon as a modal window closed (a save's "Informacja" after the edit
// window) begins before the activation asked back for the window under both has come; the keys
// still go back there when the message closes.
TEST(ModalWindows, AMessageRightAfterAModalWindowGivesTheKeysBackToTheWindowUnderBoth) {
  TModal::SetResponder(nullptr);
  TDialogExecutor::Install();
  Workplace place;
  ASSERT_TRUE(Settles([&place] { return QApplication::focusWidget() == place.second; }));
  QDialog editor;
  auto* field = new QLineEdit(&editor);
  QDialog message;
  auto* ok = new QPushButton(QStringLiteral("Ok"), &message);
  // Each takes the keyboard as it shows and is closed by the user.
  const auto closedByTheUser = [](QDialog& dialog, QWidget* control) {
    QTimer::singleShot(0, &dialog, [&dialog, control] {
      QApplication::setActiveWindow(&dialog);
      control->setFocus();
      dialog.done(ModalCode(TModalResult::Ok));
    });
  };
  closedByTheUser(editor, field);
  TModal::Execute(&editor, "QDialog", "Faktura");
  closedByTheUser(message, ok);
  TModal::Execute(&message, "QDialog", "Informacja");
  EXPECT_TRUE(Settles([&] {
    return QApplication::activeWindow() == &place.window &&
           QApplication::focusWidget() == place.second;
  })) << "active: "
      << QApplication::activeWindow() << ", focused: " << QApplication::focusWidget();
  TModal::SetExecutor(nullptr);
  InstallUnexpectedDialogGuard();
}

}  // namespace
