#pragma once
// What a screen reader (and the GUI tests, which read the program as one does) learns of the
// program's own-drawn controls: the own buttons as push buttons, check boxes or page tabs named by
// their captions (a field's check box by the field's), the grid as a table whose column headers
// and shown cells carry their texts (a cell's description names its column), and a masked edit as
// a password field that never gives its text away. Qt's own interfaces serve every other widget.

#include <QtCore/QString>

class QAccessibleInterface;
class QObject;

// Installs the interfaces once; later calls do nothing.
void InstallAccessibility();

// A caption as it is read out: "&&" stands for "&", a single "&" marks the accelerator.
QString AccessibleCaption(const QString& caption);

// The interface the program gives the object, nullptr where Qt's own one serves.
QAccessibleInterface* ProgramAccessibleInterface(const QString& className, QObject* object);
