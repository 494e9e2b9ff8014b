#pragma once
// The self-update at start: a file named like the program with "_" appended, found beside it,
// replaces the program through a rename swap (the old one goes to the name with "__" appended
// and is deleted). With "-update" the updater's own file is swapped too and the program ends.

#include <QtCore/QString>

// Swaps one updated file in the folder; a failed rename leaves the old file in place. The
// message that asks for a restart is shown when the old copy cannot be deleted at once, and
// messageShown says so.
void SwapUpdatedFile(const QString& folder, const QString& name, bool& messageShown);
// Swaps "Velmora" (and with the switch "VelmoraUpdate") in the folder; true when the program
// was started only to install the update (it then ends).
bool InstallPendingUpdates(const QString& folder, bool updateSwitch);
