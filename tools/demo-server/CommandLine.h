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
};

// Throws UsageError for an unknown switch or a bad value.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// $XDG_DATA_HOME/velmora/demo-server/demo.sqlite, or ~/.local/share/... without XDG_DATA_HOME.
std::string DefaultDatabasePath();

}  // namespace demo
