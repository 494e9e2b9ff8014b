/*
 * Answers modal requests from a queue: the constructor makes this object the responder, Expect
 * appends steps and Answer takes the front one. The Allow list is consulted only when the queue is
 * empty, and a request that matches nothing there fails the test and gets Cancel. The destructor
 * reports steps left over, then puts the default guard in place of the responder that captured
 * this object.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "support/TestMain.h"

ScriptedDialogs::ScriptedDialogs() {
  TModal::SetResponder([this](const TModalRequest& request) { return Answer(request); });
}

ScriptedDialogs::~ScriptedDialogs() {
  EXPECT_TRUE(FScript.isEmpty()) << "scripted dialogs never shown: " << FScript.size()
                                 << (FScript.isEmpty()
                                         ? ""
                                         : (", first: " + FScript.first().match.toStdString()));
  InstallUnexpectedDialogGuard();
}

void ScriptedDialogs::Expect(const QString& match, TModalResult result,
                             std::function<void(const TModalRequest&)> act) {
  FScript.append({match, result, std::move(act)});
}

void ScriptedDialogs::Allow(const QString& match, TModalResult result) {
  FAllowed.append({match, result, nullptr});
}

TModalResult ScriptedDialogs::Answer(const TModalRequest& request) {
  FSeen.append(request);
  if (FScript.isEmpty()) {
    for (const Step& allowed : FAllowed)
      if (request.caption.contains(allowed.match) || request.kind.contains(allowed.match) ||
          request.text.contains(allowed.match))
        return allowed.result;
    ADD_FAILURE() << "unexpected modal window: " << request.kind.toStdString() << " \""
                  << request.caption.toStdString() << "\": " << request.text.toStdString();
    return TModalResult::Cancel;
  }
  // The step leaves the queue before it is checked or act runs, so a mismatch uses it up too.
  Step step = FScript.takeFirst();
  bool matches = request.caption.contains(step.match) || request.kind.contains(step.match) ||
                 request.text.contains(step.match);
  EXPECT_TRUE(matches) << "modal window \"" << request.caption.toStdString() << "\" ("
                       << request.text.toStdString() << ") does not match \""
                       << step.match.toStdString() << "\"";
  if (step.act) step.act(request);
  return step.result;
}
