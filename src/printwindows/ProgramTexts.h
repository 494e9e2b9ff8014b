#pragma once

#include <QtCore/QString>

// A text variable of the program's texts in the user's language, or the Polish text when the
// server names none.
QString ProgramText(const QString& token, const QString& fallback);
