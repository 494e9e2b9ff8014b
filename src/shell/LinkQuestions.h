#pragma once
// What the links ask of and tell the user, with the shell's dialogs through the modal seam; the
// start-up installs one for the run (foundation/Services.h).

#include "serverlink/LinkServices.h"

class TShellLinkUserInterface : public ILinkUserInterface {
public:
  // A question box, Yes the default button.
  bool AskToRetry(const QString& question) override;
  // The save-file window ("QFileDialog" on the modal seam, the proposed name as its text): a bare
  // name is proposed in the folder the last file chosen here went to (the user's documents folder
  // at first, or when that folder is gone), under a filter of its extension's files beside all
  // files.
  QString ChooseSaveFileName(const QString& proposedName) override;
  // The user's documents folder; the home folder when there is none.
  static QString DocumentsFolder();
  // The server-error dialog with the error picture; the code, when there is one, heads the
  // message.
  void ShowAnswerDialog(const TAnswerDialogData& data) override;
  // Marks the program as ending and ends the running loops (the modal windows' too) without
  // asking any window whether it may close; the main block checks the mark before it enters the
  // loop (a quit asked before the loop runs is lost).
  void TerminateApplication() override;
  static bool IsTerminated();
  // Tests start afresh.
  static void ResetTerminated();

private:
  QString FLastSaveFolder;
};
