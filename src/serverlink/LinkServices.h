#pragma once
// What the requests, answers and links ask of the higher parts of the program: the option
// definitions, the user's role, the scripts, the viewer actions, and the user (through the
// shell). Each is a small interface the start-up installs (foundation/Services.h); until then
// each method answers as noted beside it.

#include <QtCore/QString>

class IOrderOption;
class TJsonValue;

// The option definitions the data model holds.
class IOptionCatalog {
public:
  virtual ~IOptionCatalog() = default;
  // The option definition of an id; nullptr for an unknown id. Nothing known: nullptr, so
  // orders that name an option by id fail.
  virtual const IOrderOption* FindOption(qint64 optionId);
};

// The logged-in user's role, asked by the link and the data model alike; the rights part
// implements it. Nothing known: nobody is an administrator.
class IAdminRole {
public:
  virtual ~IAdminRole() = default;
  virtual bool IsAdmin();
};

// The script part's names of scripts.
class IScriptLabels {
public:
  virtual ~IScriptLabels() = default;
  // Label of a script for the script-use statistics ("<run context> - <name>(id:<id>)"), empty
  // for an unknown script. Nothing known: empty, so no script is counted.
  virtual QString ScriptUseLabel(qint64 scriptId);
};

// The actions part's reader of an answer's "viewer_actions".
class IViewerActionsFactory {
public:
  virtual ~IViewerActionsFactory() = default;
  // A new object to read the member into, freed by the answer. Nothing known: nullptr, so the
  // member is kept as plain JSON and applying non-empty viewer actions fails.
  virtual TJsonValue* CreateViewerActions();
};

// What the answer dialog shows.
struct TAnswerDialogData {
  QString title;
  // Message code of the server; the code line is hidden when empty.
  QString code;
  // HTML.
  QString message;
  // Technical details, whole.
  QString details;
  // The user may not see the details: the dialog ends the message with their start instead of
  // showing them on their own tab (a report still carries them whole).
  bool summariseDetails = false;
};

// The message as a user who may not see the details gets it: with "Szczegóły" and the first
// 20 characters of the details.
QString SummarisedDetailsMessage(const QString& message, const QString& details);

// What the links ask of and tell the user; the shell implements it with its dialogs, through
// the modal seam. Main thread only: a worker's link never asks.
class ILinkUserInterface {
public:
  virtual ~ILinkUserInterface() = default;
  // A yes-or-no question of a link (renewing a lost connection, waiting longer for the local
  // service); true to go on. Nothing known: false, nobody being there to say yes.
  virtual bool AskToRetry(const QString& question);
  // Where to save a file the server sent, the server's name proposed; empty when the user
  // cancels. Nothing known: empty, so nothing is saved.
  virtual QString ChooseSaveFileName(const QString& proposedName);
  // The server-error dialog of an answer (with the error picture). Nothing known: the request
  // goes bare through the modal seam as "TDBAnwerHandleDialog" with the title, and the code
  // line, the message and the details as its text.
  virtual void ShowAnswerDialog(const TAnswerDialogData& data);
  // The fatal path of a link: the program is to end. Nothing known: nothing ends; the link
  // stays closed and its operation fails.
  virtual void TerminateApplication();
};

// Whether the logged-in user is an administrator (IAdminRole).
bool IsAdminUser();
