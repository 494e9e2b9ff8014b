#pragma once
// The SQL files that fill a new database: tools/demo-server/seed/*.sql, run in name order.
// A line "-- @sync" inside a file creates the tables (and columns) of every option defined so far,
// so that later statements of the file can fill them.

#include <string>
#include <vector>

namespace demo {

struct SeedFile {
  std::string name;
  std::string sql;
};

// The seed built into the program.
std::vector<SeedFile> EmbeddedSeed();

// The *.sql files of a folder, in name order; throws std::runtime_error when there are none.
std::vector<SeedFile> ReadSeedDirectory(const std::string& dir);

// A fingerprint of the seed: a database remembers the seed it was filled from.
std::string SeedFingerprint(const std::vector<SeedFile>& seed);

}  // namespace demo
