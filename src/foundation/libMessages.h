#pragma once
// Message boxes, the server-error dialog and the nesting wait cursor. Every message the program
// shows to the user goes through these.
//
// The dialogs belong to the application shell (IMessageDialogs), installed at start-up.
// Without them (the lower layers on their own, as in their tests) every box still goes through
// the modal seam, with no window but the same request: the kind ("message" for the boxes,
// "TDBAnwerHandleDialog" for the server-error dialog), the caption and the text.
//
// What the server-error dialog needs of higher layers comes through their interfaces: the main
// link's last exchange (IMainLinkState, foundation/GlobalState.h) and the text-variable
// expansion (ITextVariables); without them, no text and the text as it stands.

#include <QtCore/QString>
#include <memory>

#include "platform/PModal.h"

// The kind of a message dialog: a byte of flags.
enum TMessageDialogFlag : quint8 {
  mdfTitle = 1,     // a title bar
  mdfOk = 2,        // one "Ok" button, result 1
  mdfOkCancel = 4,  // "Ok" (1) and the cancel caption (11)
  mdfYesNo = 8,     // the yes caption (6) and the no caption (7)
  mdfInformationPicture = 16,
  mdfWarningPicture = 32,
  mdfErrorPicture = 64,
  mdfQuestionPicture = 128,
};
constexpr quint8 mdkInformation = mdfTitle | mdfOk | mdfInformationPicture;  // 19
constexpr quint8 mdkQuestion = mdfTitle | mdfYesNo | mdfQuestionPicture;     // 137
constexpr quint8 mdkError = mdfTitle | mdfOk | mdfErrorPicture;              // 67
constexpr quint8 mdkWarning = mdfTitle | mdfOk | mdfWarningPicture;          // 35

// The message dialog the shell provides: made with its kind, freed by the caller.
class IMessageDialog {
public:
  virtual ~IMessageDialog() = default;
  // For Yes and No: No comes first and is the default button.
  virtual void SetDefaultNo(bool aDefaultNo) = 0;
  // Builds the title bar and the buttons of the kind.
  virtual void Prepare() = 0;
  virtual void SetTitle(const QString& aTitle) = 0;
  // HTML; every CR LF shows as a line break.
  virtual void SetMessageHtml(const QString& aText) = 0;
  // Shows the dialog modally (TModal::Execute) and answers the modal result.
  virtual TModalResult Execute() = 0;
};

// The server-error dialog the shell provides: the message, and the details on a tab of their
// own; made with the information (true) or error picture, freed by the caller.
class IAnswerHandleDialog {
public:
  virtual ~IAnswerHandleDialog() = default;
  // Builds the buttons; the close button's caption is the expansion of "<?$text.close?>".
  virtual void Prepare() = 0;
  virtual void SetTitle(const QString& aTitle) = 0;
  virtual void SetMessageHtml(const QString& aText) = 0;
  // A blank text changes nothing.
  virtual void SetDetailsText(const QString& aText) = 0;
  virtual TModalResult Execute() = 0;
};

// The shell's dialogs and windows as the boxes need them (foundation/Services.h). Nothing
// known: no dialog is made, so each request goes bare through the modal seam, and there is no
// floating browse window to hide.
class IMessageDialogs {
public:
  virtual ~IMessageDialogs() = default;
  // A message dialog of the kind, freed by the caller.
  virtual std::unique_ptr<IMessageDialog> CreateMessageDialog(quint8 aKind);
  // A server-error dialog with the information (true) or error picture, freed by the caller.
  virtual std::unique_ptr<IAnswerHandleDialog> CreateAnswerHandleDialog(bool aInformation);
  // Hides the floating browse windows before a box shows.
  virtual void HideFloatingBrowses();
};

// The text of a server-error dialog's request on the modal seam: the message, and after an
// empty line the details when there are any.
QString AnswerHandleModalText(const QString& aMessageHtml, const QString& aDetails);

// A dialog text with its text variables expanded (as it stands without ITextVariables).
QString ExpandDialogText(const QString& aText);

// Shows the message dialog of the kind modally and answers its result (Ok 1, Yes 6, No 7).
TModalResult ShowMessageDialog(const QString& aCaption, const QString& aText, quint8 aKind,
                               bool aDefaultNo);
void ShowInfo(const QString& aText);
// True when the user answers Yes; Yes is the default button.
bool AskQuestion(const QString& aText);
// True when the user answers Yes; No is the default button.
bool AskQuestionDefaultNo(const QString& aText);
void ShowError(const QString& aText);
void ShowWarning(const QString& aText);
// The server-error dialog: the message under a request to report it, and the details with the
// extra text, the main link's last exchange and, once there are settings, the program's build
// text (GetBuildText).
void ShowServerError(const QString& aMessage, const QString& aDetails, const QString& aExtra);

// The wait cursor nests: the hourglass shows from the first BeginWait until the matching last
// EndWait. SuspendWait answers the depth and clears it (before a dialog the user works in);
// ResumeWait restores it. Main thread only: elsewhere these do nothing.
void BeginWait();
void EndWait();
int SuspendWait();
void ResumeWait(int aDepth);

// The wait cursor for a scope's length, ended also when an exception passes.
class TWaitScope {
public:
  TWaitScope() { BeginWait(); }
  ~TWaitScope() { EndWait(); }
  TWaitScope(const TWaitScope&) = delete;
  TWaitScope& operator=(const TWaitScope&) = delete;
};

// No wait cursor for a scope's length (a dialog the user works in); the depth comes back after.
class TWaitSuspended {
public:
  TWaitSuspended() : FDepth(SuspendWait()) {}
  ~TWaitSuspended() { ResumeWait(FDepth); }
  TWaitSuspended(const TWaitSuspended&) = delete;
  TWaitSuspended& operator=(const TWaitSuspended&) = delete;

private:
  int FDepth;
};
