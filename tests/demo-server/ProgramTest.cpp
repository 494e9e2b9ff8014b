// The program as scripts/run.sh starts it, its switches, its database file and its request log.

#include "CommandLine.h"
#include "DemoServerTestSupport.h"
#include "Store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace demotest {
namespace {

// Gives every switch in one call, so a switch that took one value too many or too few would shift
// the rest and fail the checks below. The switches without a value, such as "--reset" and
// "--faults-repeat", are followed by another switch that must not be swallowed.
TEST(CommandLine, ReadsEverySwitch) {
  auto line = demo::ParseCommandLine({"--host",
                                      "0.0.0.0",
                                      "--port",
                                      "0",
                                      "--framing",
                                      "extended",
                                      "--db",
                                      "/tmp/x.sqlite",
                                      "--reset",
                                      "--seed-dir",
                                      "/s",
                                      "--log",
                                      "/tmp/log",
                                      "--drop-after",
                                      "3",
                                      "--cut-frame",
                                      "4",
                                      "--garbage",
                                      "5",
                                      "--zero-words",
                                      "2",
                                      "--delay-ms",
                                      "100",
                                      "--faults-repeat",
                                      "--stop-on",
                                      "LOGOUT",
                                      "--seeded-copy",
                                      "/c.sqlite",
                                      "--seed-only"});
  const auto& c = line.config;
  EXPECT_EQ(c.seededCopy, "/c.sqlite");
  // Kept beside the path and outside the config: it records that the switch was given at all. With
  // no arguments the next test expects it to be false.
  EXPECT_TRUE(line.seededCopySet);
  EXPECT_TRUE(line.seedOnly);
  EXPECT_EQ(c.host, "0.0.0.0");
  // Zero is a real value here, not a missing one: it asks the system for a free port, and must not
  // fall back to the default 1617.
  EXPECT_EQ(c.port, 0);
  EXPECT_EQ(c.framing, demo::Framing::Extended);
  EXPECT_EQ(c.databasePath, "/tmp/x.sqlite");
  EXPECT_TRUE(c.resetDatabase);
  EXPECT_EQ(c.seedDir, "/s");
  EXPECT_EQ(c.logPath, "/tmp/log");
  // The fault numbers all differ (3, 4, 5, 2, 100), so a value stored in a neighbouring field is
  // noticed.
  EXPECT_EQ(c.faults.dropAfter, 3);
  EXPECT_EQ(c.faults.cutFrameAt, 4);
  EXPECT_EQ(c.faults.garbageAt, 5);
  EXPECT_EQ(c.faults.zeroWords, 2);
  EXPECT_EQ(c.faults.delayMs, 100);
  EXPECT_TRUE(c.faults.repeat);
  EXPECT_EQ(c.faults.stopOn, "LOGOUT");
}

TEST(CommandLine, DefaultsAndRefusals) {
  auto line = demo::ParseCommandLine({});
  EXPECT_FALSE(line.seedOnly);
  EXPECT_FALSE(line.seededCopySet);
  EXPECT_EQ(line.config.host, "127.0.0.1");
  EXPECT_EQ(line.config.port, 1617);
  // An empty framing means nobody chose one; the server then settles it when it starts, as the
  // test after this one shows.
  EXPECT_FALSE(line.config.framing.has_value());
  EXPECT_EQ(line.config.databasePath, demo::DefaultDatabasePath());
  // Only this part of the path is compared, because what stands before it may differ between
  // machines.
  EXPECT_NE(demo::DefaultDatabasePath().find("velmora/demo-server/demo.sqlite"), std::string::npos);
  // In order: a missing value, a value that is no number, a port above 65535, an unknown framing
  // name, a frame number of zero, and an unknown switch. Zero is therefore refused for
  // "--cut-frame" although "--port" takes it.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--port"},
                                             {"--port", "x"},
                                             {"--port", "70000"},
                                             {"--framing", "fancy"},
                                             {"--cut-frame", "0"},
                                             {"--what"}}) {
    EXPECT_THROW(demo::ParseCommandLine(bad), demo::UsageError) << bad[0];
  }
}

TEST(Program, SpeaksPlainFramingOnAPortOtherThan1617UnlessTold) {
  TempDir dir;
  demo::ServerConfig config;
  config.port = 0;
  config.databasePath = dir.File("db.sqlite");
  // The seeded file has to be in place before the server opens its database. copy_file throws when
  // the target already exists, so the path must be unused.
  std::filesystem::copy_file(SeededTemplate(), config.databasePath);
  demo::Server automatic(config);
  automatic.Start();
  EXPECT_EQ(automatic.ActiveFraming(), Framing::Plain);
  // The first server is still running when the second starts; port 0 gives each its own port, so
  // they do not clash.
  config.framing = Framing::Extended;
  demo::Server told(config);
  told.Start();
  EXPECT_EQ(told.ActiveFraming(), Framing::Extended);
}

// Starts the built program, reads the port it prints, and stops it with a signal.
class ProgramProcess {
public:
  // The pipe is made before the fork so that both processes hold it. The child turns its standard
  // output into the write end and becomes the program, while the parent keeps the read end for
  // ReadLine. Standard error is not redirected.
  explicit ProgramProcess(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      // execv takes writable char pointers, so the arguments are copied out of the const vector.
      // The pointers lead into "program" and "copy", which must stay unchanged until execv has
      // run.
      std::vector<char*> argv;
      std::string program = DEMO_SERVER_PROGRAM;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      // The null pointer marks the end of the list for execv, which returns only on failure. _exit
      // then ends the child without running the exit handlers or flushing the buffers it inherited
      // from the test.
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its own write end by now; if it stayed open, reading would never meet
    // the end of the output after the child had gone.
    stdout_ = ::fdopen(out[0], "r");
  }
  ~ProgramProcess() {
    // Takes effect when a test leaves early or StopWith gave up. After a successful StopWith pid_
    // is -1 and must not reach kill, where -1 means every process that may be signalled. SIGKILL
    // cannot be caught, so the wait that follows ends and leaves no zombie.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_) ::fclose(stdout_);
  }
  // Blocks until the program has printed a line or closed its output; in the second case the
  // result is empty. The newline is kept, and a line longer than 511 characters comes back in
  // pieces.
  std::string ReadLine() {
    char buffer[512];
    if (!::fgets(buffer, sizeof buffer, stdout_)) return {};
    return buffer;
  }
  // The exit status after the signal, or -1 when the program did not end within five seconds.
  int StopWith(int signal) {
    ::kill(pid_, signal);
    // 500 polls 10 ms apart make up the five seconds. WNOHANG lets waitpid return at once with 0
    // while the program is still running.
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process has been reaped and its number may be used again, so the destructor must not
        // signal it.
        pid_ = -1;
        // Death by the signal itself is reported the way shells do it: SIGTERM is 15 and gives
        // 143. A result of 0 thus proves that the program handled the signal and left by a normal
        // exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(10000);
    }
    // pid_ is kept, so the destructor still kills the program.
    return -1;
  }

private:
  pid_t pid_ = -1;
  FILE* stdout_ = nullptr;
};

TEST(Program, PrintsItsPortAndStopsCleanlyOnSignals) {
  TempDir dir;
  // Both rounds use the same database path: the first finds no file there, the second finds what
  // the first left behind.
  for (int signal : {SIGTERM, SIGINT}) {
    ProgramProcess program({"--port", "0", "--db", dir.File("db.sqlite")});
    std::string line = program.ReadLine();
    const std::string prefix = "listening on 127.0.0.1:";
    // Searching backwards from position 0 can only match at the start of the line. The check must
    // stop the test here, since an empty line would make substr throw.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // stoi stops at the newline that ReadLine keeps.
    uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
    RawClient client(port, Framing::Plain);
    Json login = client.Login("demo", "plumvixa");
    EXPECT_TRUE(Succeeded(login));
    // The client is still connected at this point, so an open link must not hold up the stop.
    EXPECT_EQ(program.StopWith(signal), 0);
  }
}

TEST(Program, LogsRequestsWithoutPasswords) {
  TempDir dir;
  demo::ServerConfig config;
  config.port = 0;
  config.framing = Framing::Plain;
  config.databasePath = dir.File("db.sqlite");
  std::filesystem::copy_file(SeededTemplate(), config.databasePath);
  config.logPath = dir.File("requests.log");
  {
    // The block ends the server before the log is read below.
    RunningServer server(config);
    RawClient client(server.port(), Framing::Plain);
    EXPECT_TRUE(Succeeded(client.Login("demo", "plumvixa")));
    client.Select("contractor", "id=0");
    // The closing braces are missing, so this request cannot be parsed and the password has to be
    // masked in the raw text as well. Receive waits for the answer, which keeps the server from
    // being stopped before it has dealt with the request.
    client.SendText(
        R"({"id":9,"systemmessagetype":"LOGIN","data":{"login":"demo","pass":"plumvixa")");  // cut
                                                                                             // short
    client.Receive();
  }
  std::ifstream in(config.logPath);
  std::stringstream text;
  text << in.rdbuf();
  std::string log = text.str();
  // This check alone would also pass on an empty log; the three after it prove that requests were
  // written, with the password replaced by stars.
  EXPECT_EQ(log.find("plumvixa"), std::string::npos) << log;
  EXPECT_NE(log.find("\"pass\":\"***\""), std::string::npos);
  EXPECT_NE(log.find("contractor"), std::string::npos);
  EXPECT_NE(log.find("nieczytelne"), std::string::npos);
}

TEST(Database, IsSeededOnceAndAgainWhenTheSeedChanges) {
  TempDir dir;
  const std::string path = dir.File("sub/dir/demo.sqlite");
  auto seed = demo::EmbeddedSeed();
  {
    demo::Store store;
    EXPECT_TRUE(store.Open(path, seed, false).seeded);
    // The changed name serves as a marker: it is still there after the next Open only if the
    // database was kept. Each store lives in its own block, so it is gone before the next one
    // opens the file.
    store.db().Exec("UPDATE contractor SET name = 'Zmieniony' WHERE code = 'KOWAL'");
  }
  {
    demo::Store store;
    auto report = store.Open(path, seed, false);
    EXPECT_FALSE(report.seeded) << "a seeded database is kept";
    demo::Statement st(store.db(), "SELECT name FROM contractor WHERE code = 'KOWAL'");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "Zmieniony");
  }
  // One more script makes the seed differ from the one the database was built from. Its company
  // joins the two already there, hence the count of 3 below.
  seed.push_back({"99_more.sql", "INSERT INTO srv_company (no, name) VALUES ('1003', 'Trzecia');"});
  {
    demo::Store store;
    auto report = store.Open(path, seed, false);
    EXPECT_TRUE(report.seeded);
    EXPECT_EQ(report.backup, path + ".bak");
    EXPECT_TRUE(std::filesystem::exists(report.backup));
    EXPECT_EQ(store.Companies().size(), 3u);
  }
  {
    demo::Store store;
    // The seed is the same as in the block before, so only the third argument, the reset, can
    // cause the seeding.
    EXPECT_TRUE(store.Open(path, seed, true).seeded) << "reset";
  }
}

// A new database is a copy of one seeded before from the same seed on the same day (the seed
// dates rows after its day); any other is not copied but seeded, and the copy renewed.
TEST(Database, IsCopiedFromADatabaseSeededTheSameDayFromTheSameSeed) {
  TempDir dir;
  const std::string copy = dir.File("seeded.sqlite");
  auto seed = demo::EmbeddedSeed();
  std::filesystem::copy_file(SeededTemplate(), copy);
  // UPDATE changes a row that exists and adds none, so the key must already be in srv_meta. The
  // connection closes on return, before a store uses the file.
  auto setMeta = [&](const std::string& key, const std::string& value) {
    demo::Database db(copy);
    demo::Statement st(db, "UPDATE srv_meta SET value = ? WHERE key = ?");
    st.Bind(1, value);
    st.Bind(2, key);
    st.Step();
  };
  auto seededOn = [&] {
    demo::Database db(copy);
    // SQLite compares the stored day with today's local date and yields 1 or 0; a missing row
    // counts as false.
    demo::Statement st(
        db, "SELECT value = date('now', 'localtime') FROM srv_meta WHERE key = 'seeded_on'");
    return st.Step() && st.Int(0) == 1;
  };
  {
    SCOPED_TRACE("seeded today from the same seed");
    setMeta("seed", demo::SeedFingerprint(seed));
    demo::Database db(copy);
    // This name exists only in the copy, so finding it in a new database shows that the file was
    // copied rather than seeded.
    db.Exec("UPDATE contractor SET name = 'Z kopii' WHERE code = 'KOWAL'");
  }
  {
    demo::Store store;
    auto report = store.Open(dir.File("a.sqlite"), seed, false, copy);
    EXPECT_TRUE(report.copied);
    EXPECT_FALSE(report.seeded);
    demo::Statement st(store.db(), "SELECT name FROM contractor WHERE code = 'KOWAL'");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "Z kopii");
  }
  const struct {
    const char* what;
    const char* key;
    const char* value;
  } refused[] = {{"another seed's", "seed", "0000000000000000"},
                 {"seeded on another day", "seeded_on", "2000-01-01"}};
  int n = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // The right fingerprint is restored first, so each round spoils just the one key that its case
    // names.
    setMeta("seed", demo::SeedFingerprint(seed));
    setMeta(c.key, c.value);
    demo::Store store;
    // The counter gives every round an unused path (b0, b1), because an existing database could be
    // kept instead of created.
    auto report = store.Open(dir.File("b" + std::to_string(n++) + ".sqlite"), seed, false, copy);
    EXPECT_FALSE(report.copied);
    EXPECT_TRUE(report.seeded);
    demo::Statement st(store.db(), "SELECT name FROM contractor WHERE code = 'KOWAL'");
    ASSERT_TRUE(st.Step());
    EXPECT_NE(st.Text(0), "Z kopii");
    // In the second round the stored day was set to 2000-01-01, so this holds only if the copy was
    // written anew.
    EXPECT_TRUE(seededOn()) << "the copy is renewed";
  }
  {
    SCOPED_TRACE("a copy that is no database");
    // Opening the stream empties the file, and the temporary closes it at the end of the
    // statement, before the store looks at it.
    std::ofstream(copy) << "not a database";
    demo::Store store;
    auto report = store.Open(dir.File("c.sqlite"), seed, false, copy);
    EXPECT_TRUE(report.seeded);
  }
}

TEST(Database, RefusesASeedThatDoesNotHoldTogether) {
  TempDir dir;
  // The first three scripts are meant to run as SQL and fail only when their content is checked,
  // so the message names the column or the option. The last fails while running, so the message
  // names the script.
  struct Case {
    const char* what;
    std::string sql;
    const char* message;
  } cases[] = {
      {"invalid JSON in a nested table", "UPDATE sys_browse SET components = '[{' WHERE id = 1001;",
       "sys_browse.components"},
      {"invalid command answer",
       "INSERT INTO srv_command (id, name, answer) VALUES (5, 'x', 'not json');",
       "srv_command.answer"},
      {"a field of an unknown option",
       "INSERT INTO sys_field (id, id_sys_option, fieldname, \"id_sys_const_item-domain\") VALUES "
       "(9, 4242, 'x', 1);",
       "unknown option 4242"},
      {"a failing statement", "INSERT INTO no_such_table VALUES (1);", "99_bad.sql"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto seed = demo::EmbeddedSeed();
    seed.push_back({"99_bad.sql", c.sql});
    demo::Store store;
    try {
      store.Open(dir.File("bad" + std::to_string(n++) + ".sqlite"), seed, false);
      // Reached only when Open accepted the bad seed.
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace demotest
