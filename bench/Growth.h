#pragma once
// How a benchmark's figures grow with its data: the work is run at its own size and at a factor
// of it in one process, and each figure's growth (the larger run's median over the smaller's) is
// printed beside what a linear or an n log n cost would allow and beside the growth of its
// reference measured alike. A figure that should not grow with the data (one group opened, a
// page moved, the same commit) is printed beside 1.
//
//   bench_x ... --factor=F --clock=cpu   (factor 10 by default, 1 runs the own size alone; the
//                                         wall clock unless the process's CPU time is asked for)
//
// On a machine shared with other work the wall clock mostly measures the others: the CPU time the
// process spent is then the steadier figure, for the program and its reference alike.

#include <QtCore/QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

struct TSpread {
  double min = 0, median = 0, max = 0;
};

inline TSpread SpreadOf(std::vector<double> times) {
  if (times.empty()) return {};
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

inline double LoadNow() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  return load[0];
}

// Whether the timers read the process's CPU time instead of the wall clock.
inline bool& CpuClock() {
  static bool cpu = false;
  return cpu;
}

// A timer read as QElapsedTimer is, by the clock chosen for the run.
class TTimer {
public:
  void start() { FStart = Now(); }
  void restart() { FStart = Now(); }
  qint64 nsecsElapsed() const { return Now() - FStart; }

private:
  static qint64 Now() {
    timespec at{};
    clock_gettime(CpuClock() ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &at);
    return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
  }
  qint64 FStart = Now();
};

// Takes "--factor=F" and "--clock=cpu" out of the arguments, so that the positional ones stay
// put; answers the factor.
inline int TakeFactor(int& argc, char** argv) {
  int factor = 10;
  for (int i = 1; i < argc;) {
    const bool isFactor = std::strncmp(argv[i], "--factor=", 9) == 0;
    const bool isClock = std::strcmp(argv[i], "--clock=cpu") == 0;
    if (!isFactor && !isClock) {
      ++i;
      continue;
    }
    if (isFactor) factor = std::max(1, std::atoi(argv[i] + 9));
    if (isClock) CpuClock() = true;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  return factor;
}

enum class TIdeal { Constant, Linear, NLogN };

// What the ideal cost allows for the data growing from n to n * factor.
inline double IdealGrowth(TIdeal ideal, double n, double factor) {
  switch (ideal) {
    case TIdeal::Constant:
      return 1;
    case TIdeal::Linear:
      return factor;
    case TIdeal::NLogN:
      return n > 1 ? factor * std::log(n * factor) / std::log(n) : factor;
  }
  return factor;
}

// One figure at both sizes, with its reference (empty spreads: none).
struct TGrowthLine {
  std::string figure;
  TIdeal ideal = TIdeal::Linear;
  TSpread small, large;
  std::string reference;
  TSpread referenceSmall, referenceLarge;
};

class TGrowthTable {
public:
  TGrowthTable(const char* unit, double n, int factor) : FUnit(unit), FN(n), FFactor(factor) {}

  void Add(TGrowthLine line) { FLines.push_back(std::move(line)); }

  // Every figure: the medians at both sizes, the growth, the ideal's and whether the growth
  // stays within it, and the reference's growth; the load beside the table.
  void Print() const {
    std::printf("\ngrowth from %.0f to %.0f %s (x%d), load %.2f; medians in ms\n", FN, FN * FFactor,
                FUnit, FFactor, LoadNow());
    std::printf("%-40s %10s %10s %8s %8s %-4s  %-34s %8s\n", "figure", "1x", "large", "growth",
                "ideal", "", "reference", "growth");
    for (const TGrowthLine& line : FLines) {
      const double growth = line.small.median > 0 ? line.large.median / line.small.median : 0;
      const double ideal = IdealGrowth(line.ideal, FN, FFactor);
      // The goal allows every growing figure n log n, whatever its ideal, and a constant one
      // half as much again for noise.
      const double bound =
          line.ideal == TIdeal::Constant ? 1.5 : IdealGrowth(TIdeal::NLogN, FN, FFactor);
      const char* verdict = FFactor == 1 ? "" : growth <= bound ? "ok" : "OVER";
      if (line.small.median > 0)
        std::printf("%-40s %10.2f %10.2f %7.2fx %7.2fx %-4s  %-34s", line.figure.c_str(),
                    line.small.median, line.large.median, growth, ideal, verdict,
                    line.reference.c_str());
      else  // a further reference of the figure above
        std::printf("%-40s %10s %10s %8s %8s %-4s  %-34s", line.figure.c_str(), "", "", "", "", "",
                    line.reference.c_str());
      if (line.referenceSmall.median > 0)
        std::printf(" %7.2fx", line.referenceLarge.median / line.referenceSmall.median);
      std::printf("\n");
    }
  }

private:
  const char* FUnit;
  double FN;
  int FFactor;
  std::vector<TGrowthLine> FLines;
};

}  // namespace bench
