/*
 * Turns the server's switches and two kinds of environment settings into a filled CommandLine, and
 * builds the help text. ParseCommandLine reads the environment first, then walks the arguments
 * once from left to right, so a later setting replaces an earlier one. Numbers pass through ToInt,
 * which holds them to a range given beside the switch. Bad input leaves as a UsageError, so a
 * caller gets either a complete result or none. The database path is filled in after the walk,
 * from the same function the help text quotes.
 */
#include "CommandLine.h"

#include <cstdlib>

namespace demo {

namespace {

// Accepts the value when stol consumes it to its last character and the number lies within min and
// max, both included. "80x" stops after 2 of 3 characters and is refused, and so is "70000" for a
// port, whose max is 65535. The option name is used for the message alone.
int ToInt(const std::string& option, const std::string& value, int min, int max) {
  size_t used = 0;
  long v = 0;
  try {
    v = std::stol(value, &used);
  } catch (...) {
    // stol throws both for text without digits and for a number too big for long. v is still 0
    // then, which may lie in the range, so the failure is carried by used instead.
    used = 0;
  }
  if (used == 0 || used != value.size() || v < min || v > max) {
    throw UsageError(option + " expects a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not '" + value + "'");
  }
  // The cast loses nothing: min and max are ints and v was just held between them.
  return static_cast<int>(v);
}

}  // namespace

std::string DefaultDatabasePath() {
  // Built by appending only: g++ 12 at -O3 warns falsely (-Wrestrict) on assigning a short literal.
  std::string path;
  // A variable that is set but empty counts as unset, here and for HOME; otherwise the path would
  // start at the root directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    path.append(xdg);
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    path.append(home).append("/.local/share");
  } else {
    // With neither variable the database goes below the current directory:
    // "./velmora/demo-server/demo.sqlite".
    path.push_back('.');
  }
  return path.append("/velmora/demo-server/demo.sqlite");
}

// The database path shown is the one this environment yields. The other defaults are written out
// in the text, so a changed default has to be changed here as well.
std::string UsageText() {
  return "Usage: velmora-demo-server [switches]\n"
         "\n"
         "  --host ADDRESS       address to listen on (default 127.0.0.1)\n"
         "  --port N             port (default 1617; 0 picks a free port)\n"
         "  --framing KIND       plain or extended (default: extended on port 1617, plain "
         "elsewhere)\n"
         "  --db FILE            database file (default " +
         DefaultDatabasePath() +
         ")\n"
         "  --reset              fill the database afresh from the seed\n"
         "  --seed-dir DIR       read the seed from DIR instead of the built-in one\n"
         "  --seeded-copy FILE   copy FILE, a database filled from the same seed, instead of\n"
         "                       seeding a new database (default: " +
         std::string(kSeededCopyName) +
         "\n"
         "                       beside the program, for the built-in seed; empty: none)\n"
         "  --seed-only          fill the database afresh from the seed and stop\n"
         "  --log FILE           append every request and answer to FILE (passwords masked)\n"
         "  --max-connections N  connections open at once (default 64); more are closed at once\n"
         "  --max-connections-per-client N\n"
         "                       connections open at once from one address (default 32)\n"
         "  --read-timeout MS    a begun request (and a new connection's first) must come whole\n"
         "                       within MS milliseconds (default 10000)\n"
         "  --login-delay MS     each wrong password of a login in a row waits MS longer\n"
         "                       before its answer, up to 5 s (default 200; 0: none)\n"
         "  --bench-rows N       fill the measuring option bench_row with N generated rows\n"
         "  --bench-calendar N   add 500 employees in 20 departments (one for every 40 tasks\n"
         "                       beyond 20,000) and N generated tasks of October to\n"
         "                       mid-December 2026 (the calendar benchmark)\n"
         "\n"
         "Faults, for testing the viewer's link (N counts the requests of a connection from 1;\n"
         "each fault fires once, on the first connection that reaches it):\n"
         "  --drop-after N       close the connection instead of answering request N+1\n"
         "  --cut-frame N        send half of the answer to request N, then close\n"
         "  --garbage N          answer request N with a frame that is not JSON\n"
         "  --zero-words N       send N zero words before every answer\n"
         "  --delay-ms MS        wait MS milliseconds before every answer\n"
         "  --file-rate KIB      send the file part of an answer at most KIB KiB a second\n"
         "                       (default: VIEWER_DEMO_FILE_RATE, else no limit)\n"
         "  --upload-rate KIB    read the file part of a request at most KIB KiB a second\n"
         "  --cut-file           send half of the file part of the first answer carrying a file,\n"
         "                       then close\n"
         "  --faults-repeat      fire the faults on every connection\n"
         "  --stop-on TEXT       stop serving instead of answering the first request whose text\n"
         "                       holds TEXT (later connections are refused)\n"
         "\n"
         "  --help               this text\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  ServerConfig& c = out.config;
  // Read before the switches so that --file-rate wins over it. A bad value is refused even when
  // --file-rate is given too, because ToInt throws before the loop starts.
  if (const char* rate = std::getenv("VIEWER_DEMO_FILE_RATE"); rate && *rate)
    c.fileRateKiB = ToInt("VIEWER_DEMO_FILE_RATE", rate, 0, 1 << 20);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the switch and moves i onto it, so the loop does not read it as a
    // switch. It must be called once per switch, since a second call would eat the next argument.
    // The reference a still names the switch afterwards, which keeps the messages right. The value
    // is not inspected: in "--host --reset" the host becomes "--reset".
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(a + " expects a value");
      return args[++i];
    };
    // Help only sets a flag and the walk goes on, so a bad switch after --help still throws.
    if (a == "--help" || a == "-h")
      out.help = true;
    else if (a == "--host")
      c.host = value();
    else if (a == "--port")
      c.port = ToInt(a, value(), 0, 65535);
    else if (a == "--framing") {
      // Kept in a variable because the message below quotes it, and value() cannot be asked twice.
      std::string v = value();
      c.framing = FramingFromName(v);
      if (!c.framing) throw UsageError("--framing expects plain or extended, not '" + v + "'");
    } else if (a == "--db")
      c.databasePath = value();
    else if (a == "--reset")
      c.resetDatabase = true;
    else if (a == "--seed-dir")
      c.seedDir = value();
    else if (a == "--seeded-copy") {
      c.seededCopy = value();
      // Noted apart from the path, so that an empty path given on purpose differs from a switch
      // that was not given.
      out.seededCopySet = true;
    } else if (a == "--seed-only")
      out.seedOnly = true;
    else if (a == "--log")
      c.logPath = value();
    else if (a == "--max-connections")
      c.maxConnections = ToInt(a, value(), 1, 10000);
    else if (a == "--max-connections-per-client")
      c.maxConnectionsPerClient = ToInt(a, value(), 1, 10000);
    else if (a == "--read-timeout")
      c.readTimeoutMs = ToInt(a, value(), 1, 3600000);
    else if (a == "--login-delay")
      c.wrongPasswordDelayMs = ToInt(a, value(), 0, 60000);
    else if (a == "--bench-rows")
      c.benchRows = ToInt(a, value(), 0, 1000000);
    else if (a == "--bench-calendar")
      c.benchCalendarTasks = ToInt(a, value(), 0, 1000000);
    else if (a == "--drop-after")
      c.faults.dropAfter = ToInt(a, value(), 0, 1 << 30);
    else if (a == "--cut-frame")
      c.faults.cutFrameAt = ToInt(a, value(), 1, 1 << 30);
    else if (a == "--garbage")
      c.faults.garbageAt = ToInt(a, value(), 1, 1 << 30);
    else if (a == "--zero-words")
      c.faults.zeroWords = ToInt(a, value(), 0, 1000);
    else if (a == "--delay-ms")
      c.faults.delayMs = ToInt(a, value(), 0, 600000);
    else if (a == "--file-rate")
      c.fileRateKiB = ToInt(a, value(), 0, 1 << 20);
    else if (a == "--upload-rate")
      c.uploadRateKiB = ToInt(a, value(), 0, 1 << 20);
    else if (a == "--cut-file")
      c.faults.cutFile = true;
    else if (a == "--faults-repeat")
      c.faults.repeat = true;
    else if (a == "--stop-on") {
      c.faults.stopOn = value();
      // An empty text is contained in every string, so it could not single out a request.
      if (c.faults.stopOn.empty()) throw UsageError("--stop-on expects a text");
    } else
      throw UsageError("unknown switch '" + a + "'");
  }
  // Done after the loop so that --db takes precedence; an empty --db value ends up with the
  // default path too.
  if (c.databasePath.empty()) c.databasePath = DefaultDatabasePath();
  return out;
}

}  // namespace demo
