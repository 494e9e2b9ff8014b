#pragma once
// The server's switches.

#include "Server.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  ServerConfig config;
  bool help = false;
  bool seedOnly = false;       // fill the database afresh and stop without serving
  bool seededCopySet = false;  // --seeded-copy given (else the copy beside the program is used)
};

// Throws UsageError for an unknown switch or a bad value.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// The database the build fills from the built-in seed, beside the program: a new database is a
// copy of it.
inline constexpr char kSeededCopyName[] = "velmora-demo-server.seeded.sqlite";

// $XDG_DATA_HOME/velmora/demo-server/demo.sqlite, or ~/.local/share/... without XDG_DATA_HOME.
std::string DefaultDatabasePath();

}  // namespace demo
