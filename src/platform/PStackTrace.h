#pragma once
// The call stack of the running thread as text, one frame a line, innermost first:
// module, offset in the module, procedure with its offset, and address. Procedure names are
// demangled; a procedure the module does not export appears as "?".

#include <QtCore/QString>

// Leaves out this function's own frame and the given number of frames of its callers.
QString CaptureStackTrace(int aSkipFrames = 0);
