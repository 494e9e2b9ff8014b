// velmora-demo-server: a demo server speaking the viewer's protocol, with a demo company in SQLite.

#include "CommandLine.h"
#include "Seed.h"
#include "Server.h"
#include "Store.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace {

// For the signal handler, which is given nothing but the signal number; while this is null a
// signal is ignored.
demo::Server* g_server = nullptr;

void OnSignal(int) {
  if (g_server) g_server->RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  demo::CommandLine commandLine;
  try {
    commandLine = demo::ParseCommandLine(args);
  } catch (const demo::UsageError& e) {
    std::fprintf(stderr, "velmora-demo-server: %s\n\n%s", e.what(), demo::UsageText().c_str());
    // Exit codes: 2 for a command line that does not parse, 1 for a failure while seeding or
    // serving, 0 otherwise, help included.
    return 2;
  }
  if (commandLine.help) {
    std::fputs(demo::UsageText().c_str(), stdout);
    return 0;
  }
  demo::ServerConfig& config = commandLine.config;
  if (commandLine.seedOnly) {
    try {
      demo::Store store;
      store.Open(
          config.databasePath,
          config.seedDir.empty() ? demo::EmbeddedSeed() : demo::ReadSeedDirectory(config.seedDir),
          true);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velmora-demo-server: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  // The build fills a database from the built-in seed beside the program; a new database is a
  // copy of it, which takes a fraction of the time seeding takes.
  if (!commandLine.seededCopySet && config.seedDir.empty()) {
    // With an error code read_symlink does not throw: if the link cannot be read, seededCopy stays
    // as ParseCommandLine left it.
    std::error_code ec;
    auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) config.seededCopy = (program.parent_path() / demo::kSeededCopyName).string();
  }
  // A write to a connection the client has closed would otherwise end the process; with the signal
  // ignored it fails with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    demo::Server server(commandLine.config);
    server.Start();
    const auto& report = server.DatabaseReport();
    if (!report.backup.empty()) {
      std::fprintf(
          stderr,
          "velmora-demo-server: the database was filled from another seed; it was moved to %s\n",
          report.backup.c_str());
    }
    if (report.seeded)
      std::fprintf(stderr, "velmora-demo-server: seeded %s\n",
                   commandLine.config.databasePath.c_str());
    // Set before the handlers go in, so a signal that reaches them finds a server to stop.
    g_server = &server;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::printf("listening on %s:%u (%s framing)\n", commandLine.config.host.c_str(),
                static_cast<unsigned>(server.Port()), demo::FramingName(server.ActiveFraming()));
    // Output to a pipe is buffered in blocks, so without the flush a program waiting for this line
    // might not see it while Serve runs.
    std::fflush(stdout);
    server.Serve();
    g_server = nullptr;
    std::printf("stopped\n");
    std::fflush(stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-demo-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
