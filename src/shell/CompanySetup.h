#pragma once
// The company set-up a fresh login may ask for: registering a new company (command 14) or
// taking over the data of an existing one (command 15), each through its edit form. Either way
// the program ends afterwards; a registered company restarts it, signed in next time with the
// login the server gave.

#include <QtCore/QString>

// Starts the program again after a registration (foundation/Services.h). Nothing known: the
// program's own file is started.
class IProgramRestart {
public:
  virtual ~IProgramRestart() = default;
  virtual void RestartProgram();
};

// Runs the set-up the login asked for; true when there was none and the start-up goes on.
bool RunCompanySetup();
