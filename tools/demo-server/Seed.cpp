/*
 * Loads seed scripts from a folder into memory, sorted by file name, and condenses their names and
 * contents into a 64-bit fingerprint. The fingerprint depends on the order of the list.
 */
#include "Seed.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace demo {

std::vector<SeedFile> ReadSeedDirectory(const std::string& dir) {
  std::vector<SeedFile> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out.push_back({entry.path().filename().string(), text.str()});
  }
  // A folder that cannot be opened yields an empty loop and sets ec, so the error is reported
  // here, ahead of the less telling "no .sql files".
  if (ec) throw std::runtime_error("cannot read the seed folder " + dir + ": " + ec.message());
  if (out.empty()) throw std::runtime_error("the seed folder " + dir + " holds no .sql files");
  // Directory iteration has no fixed order, and both the run order and the fingerprint need one.
  std::sort(out.begin(), out.end(),
            [](const SeedFile& a, const SeedFile& b) { return a.name < b.name; });
  return out;
}

std::string SeedFingerprint(const std::vector<SeedFile>& seed) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    // An end mark after each string keeps the boundaries in the result: "ab", "c" and "a", "bc"
    // would otherwise mix the same bytes.
    h ^= 0xFF;
    h *= 1099511628211ull;
  };
  for (const auto& f : seed) {
    mix(f.name);
    mix(f.sql);
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace demo
