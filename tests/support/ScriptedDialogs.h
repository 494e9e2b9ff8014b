#pragma once
// Answers the modal windows of a test from a script. A window that no answer was scripted for
// fails the test (and is answered with Cancel), so no test can hang on a dialog.
//
//   ScriptedDialogs dialogs;
//   dialogs.Expect("Pytanie", TModalResult::No);            // match by caption, kind or text
//   fragment
//   ... code that asks ...
//   EXPECT_TRUE(dialogs.AllAnswered());
//   dialogs.Seen()                               // every request, in order

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

#include "platform/PModal.h"

class ScriptedDialogs {
public:
  ScriptedDialogs();
  ~ScriptedDialogs();

  // The next window whose caption, kind or text contains `match` gets `result`;
  // `act` may fill the window's controls first.
  void Expect(const QString& match, TModalResult result,
              std::function<void(const TModalRequest&)> act = nullptr);
  // Once the script is done, windows matching `match` get `result`, however many come (none
  // too): a question that only a slow machine asks.
  void Allow(const QString& match, TModalResult result);
  bool AllAnswered() const { return FScript.isEmpty(); }
  const QList<TModalRequest>& Seen() const { return FSeen; }

private:
  struct Step {
    QString match;
    TModalResult result;
    std::function<void(const TModalRequest&)> act;
  };
  TModalResult Answer(const TModalRequest& request);
  QList<Step> FScript;
  QList<Step> FAllowed;
  QList<TModalRequest> FSeen;
};
