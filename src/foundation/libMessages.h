#pragma once
// Message boxes and the nesting wait cursor. Every message reaches the user through these.
// (First cut: the boxes go straight through the modal seam; the message dialog itself follows.)

#include <QtCore/QString>

int ShowMessageDialog(const QString& caption, const QString& text, int kind, bool defaultNo);
void ShowInfo(const QString& text);
bool AskQuestion(const QString& text);
bool AskQuestionDefaultNo(const QString& text);
void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowServerError(const QString& message, const QString& details, const QString& extra);
