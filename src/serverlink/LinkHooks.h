#pragma once
// What the requests, answers and links ask of the higher parts of the program (the database
// descriptor, the access rights, the shell's answer dialog, the viewer actions). Those parts
// install their answers at start-up; until then each hook says below what stands in for it.

#include <QtCore/QString>
#include <functional>

class IOrderOption;
class TJsonValue;

// What the answer dialog shows.
struct TAnswerDialogData {
  QString title;
  // Message code of the server; the code line is hidden when empty.
  QString code;
  // HTML.
  QString message;
  // Technical details for the details tab; empty for non-administrators.
  QString details;
};

struct TServerLinkHooks {
  // The option definition of an id; nullptr for an unknown id. Without it, orders that name an
  // option by id fail.
  std::function<const IOrderOption*(qint64 optionId)> findOption;
  // The logged-in user is an administrator; without it nobody is.
  std::function<bool()> isAdmin;
  // Label of a script for the script-use statistics ("<run context> - <name>(id:<id>)"),
  // empty for an unknown script; without it no script is counted.
  std::function<QString(qint64 scriptId)> scriptUseLabel;
  // Shows the server-error dialog of an answer (the shell's, with the error picture); without
  // it the request goes bare through the modal seam as "TDBAnwerHandleDialog" with the title,
  // and the code line, the message and the details as its text.
  std::function<void(const TAnswerDialogData& data)> showAnswerDialog;
  // Makes the object that reads an answer's "viewer_actions"; without it the member is kept as
  // plain JSON, and applying non-empty viewer actions fails.
  std::function<TJsonValue*()> createViewerActions;
  // Asks the user where to save a file the server sent, offering the server's name; empty when
  // the user cancels. Without it the file is not saved.
  std::function<QString(const QString& proposedName)> askSaveFileName;
  // Tells the application to terminate (the fatal path of a link). Without it the Qt
  // application is asked to quit.
  std::function<void()> terminateApplication;
};

TServerLinkHooks& ServerLinkHooks();
