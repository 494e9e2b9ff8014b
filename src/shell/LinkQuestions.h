#pragma once
// What the server link asks the user, answered with the shell's windows.

#include <QtCore/QString>

// Asks where to save a file the server sent, in a save-file window that offers the server's
// name; empty when the user cancels. Its request on the modal seam has the kind "QFileDialog"
// and the proposed name as its text.
QString AskSaveFileNameWindow(const QString& aProposedName);

// Installs the questions above into the server link.
void RegisterLinkQuestions();
