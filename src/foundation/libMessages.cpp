#include "foundation/libMessages.h"

#include "platform/PModal.h"

int ShowMessageDialog(const QString& caption, const QString& text, int kind, bool defaultNo) {
  return TModal::Execute(nullptr, QStringLiteral("message"), caption, text);
}

void ShowInfo(const QString& text) { ShowMessageDialog(QStringLiteral("Informacja"), text, 19, false); }

bool AskQuestion(const QString& text) {
  return ShowMessageDialog(QStringLiteral("Pytanie"), text, 137, false) == mrYes;
}

bool AskQuestionDefaultNo(const QString& text) {
  return ShowMessageDialog(QStringLiteral("Pytanie"), text, 137, true) == mrYes;
}

void ShowError(const QString& text) { ShowMessageDialog(QStringLiteral("Błąd"), text, 67, false); }

void ShowWarning(const QString& text) { ShowMessageDialog(QStringLiteral("Uwaga"), text, 35, false); }

void ShowServerError(const QString& message, const QString& details, const QString& extra) {
  TModal::Execute(nullptr, QStringLiteral("TDBAnwerHandleDialog"), QStringLiteral("Błąd"), message);
}
