/*
 * Turns a byte stream on a blocking socket into frames and frames back into bytes. ReadFrame skips
 * zero words, checks the announced lengths against the limits and then fetches the parts through
 * MustRead; every byte read on the way passes through ReadExact, which polls before each receive
 * when a limit applies. One Deadline object travels through all these calls, so a frame has a
 * single time budget however many reads it takes. In the other direction EncodeFrame builds the
 * complete frame in memory and WriteAll pushes it out, whole or in slices cut by the caller.
 */
#include "Framing.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace demo {

namespace {

enum class ReadResult { Ok, Closed };

using Clock = std::chrono::steady_clock;

// When the bytes being read must have come: none, or a deadline. A frame's deadline starts with
// its first byte; before it, the wait for that byte has a limit of its own.
struct Deadline {
  int frameTimeoutMs = -1;
  int waitTimeoutMs = -1;
  std::optional<Clock::time_point> frameEnd;

  void FrameBegun() {
    // Set once per Deadline: later bytes must not extend the time, or a sender dripping single
    // bytes could hold the frame open without end.
    if (frameTimeoutMs >= 0 && !frameEnd)
      frameEnd = Clock::now() + std::chrono::milliseconds(frameTimeoutMs);
  }
  // Milliseconds left for the next byte; -1: no limit.
  int LeftMs() const {
    if (frameEnd) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*frameEnd - Clock::now()).count();
      // An overdue deadline gives 0, not a negative number, since WaitReadable takes a negative
      // value as "no limit" and would block.
      return static_cast<int>(std::max<long long>(left, 0));
    }
    return waitTimeoutMs;
  }
};

// Waits until the socket has a byte (or was closed); throws when the time is up.
void WaitReadable(int fd, const Deadline& deadline) {
  for (;;) {
    const int left = deadline.LeftMs();
    // Without a limit poll is skipped; the blocking recv that follows does the waiting.
    if (left < 0) return;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, left);
    // A closed or failed socket also counts as readable here; the recv that follows tells which it
    // is.
    if (r > 0) return;
    if (r < 0 && errno == EINTR) continue;
    if (r == 0)
      throw FrameError(deadline.frameEnd ? "the frame did not come whole in time"
                                         : "no request came in time");
    throw FrameError(std::string("waiting failed: ") + std::strerror(errno));
  }
}

// Reads exactly n bytes; Closed when the peer closed before the first byte.
ReadResult ReadExact(int fd, char* buffer, size_t n, Deadline& deadline) {
  size_t got = 0;
  while (got < n) {
    WaitReadable(fd, deadline);
    ssize_t r = ::recv(fd, buffer + got, n - got, 0);
    if (r > 0) {
      got += static_cast<size_t>(r);
      deadline.FrameBegun();
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // Closed is tied to the first byte of this call, not of the frame. Callers already inside a
    // frame therefore turn Closed into a FrameError.
    if (r == 0 && got == 0) return ReadResult::Closed;
    if (r == 0) throw FrameError("the connection was closed in the middle of a frame");
    throw FrameError(std::string("reading failed: ") + std::strerror(errno));
  }
  return ReadResult::Ok;
}

ReadResult ReadWord(int fd, uint32_t& word, Deadline& deadline) {
  unsigned char b[4];
  if (ReadExact(fd, reinterpret_cast<char*>(b), 4, deadline) == ReadResult::Closed)
    return ReadResult::Closed;
  // The bytes are widened to 32 bits before shifting, so a first byte of 0x80 or more does not
  // land in the sign bit of an int. Bytes 00 00 01 02 give 258.
  word = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
  return ReadResult::Ok;
}

uint32_t MustReadWord(int fd, Deadline& deadline) {
  uint32_t w = 0;
  if (ReadWord(fd, w, deadline) == ReadResult::Closed)
    throw FrameError("the connection was closed in the middle of a frame");
  return w;
}

// Reads in blocks: memory follows the bytes received, not the length a header promised. At a
// rate, each block waits until the bytes before it are due, so that the sender is held back by
// its full socket.
std::string MustRead(int fd, size_t n, Deadline& deadline, int rateKiB = 0) {
  // A paced block is a tenth of a second's worth, within 1 KiB and 64 KiB: 50 KiB a second gives
  // 5120 bytes, while 5 would give 512 and is raised to 1024.
  const size_t kBlock = rateKiB > 0 ? std::clamp<size_t>(size_t(rateKiB) * 1024 / 10, 1024, 65536)
                                    : size_t(64 * 1024);
  const auto begun = Clock::now();
  std::string s;
  while (s.size() < n) {
    const size_t have = s.size();
    if (rateKiB > 0) {
      // The due time follows from the total received since the start, so delays do not add up. At
      // 100 KiB a second, 10240 bytes are due after 100 ms; the first block is due at once.
      const auto due = begun + std::chrono::microseconds(static_cast<long long>(
                                   double(have) * 1000000.0 / (double(rateKiB) * 1024.0)));
      const auto now = Clock::now();
      if (due > now) {
        std::this_thread::sleep_for(due - now);
        // This sleep is the server's own doing, so the sender's deadline moves by the same amount.
        if (deadline.frameEnd) *deadline.frameEnd += due - now;
      }
    }
    const size_t want = std::min(kBlock, n - have);
    s.resize(have + want);
    if (ReadExact(fd, s.data() + have, want, deadline) == ReadResult::Closed)
      throw FrameError("the connection was closed in the middle of a frame");
  }
  return s;
}

void PutWord(std::string& out, uint32_t w) {
  out += static_cast<char>((w >> 24) & 0xFF);
  out += static_cast<char>((w >> 16) & 0xFF);
  out += static_cast<char>((w >> 8) & 0xFF);
  out += static_cast<char>(w & 0xFF);
}

}  // namespace

const char* FramingName(Framing framing) {
  return framing == Framing::Plain ? "plain" : "extended";
}

std::optional<Framing> FramingFromName(std::string_view name) {
  if (name == "plain") return Framing::Plain;
  if (name == "extended") return Framing::Extended;
  return std::nullopt;
}

bool ReadFrame(int fd, Framing framing, Frame& frame, const FrameLimits& limits) {
  Deadline deadline{limits.frameTimeoutMs, limits.waitTimeoutMs, std::nullopt};
  uint32_t first = 0;
  // The first byte of a skipped zero word already starts the frame's clock, so zero words cannot
  // be sent for ever under a frame limit. A close between two zero words still counts as a normal
  // end.
  do {
    if (ReadWord(fd, first, deadline) == ReadResult::Closed) return false;
  } while (first == 0);

  frame.json.clear();
  frame.file.clear();
  if (framing == Framing::Plain) {
    // Checked before the body is read, so that an oversized length is refused without receiving
    // it.
    if (first > limits.maxJson)
      throw FrameError("the frame is too long: " + std::to_string(first) + " bytes");
    frame.json = MustRead(fd, first, deadline);
    return true;
  }
  uint32_t second = MustReadWord(fd, deadline);
  uint32_t jsonLength = MustReadWord(fd, deadline);
  uint32_t fileLength = MustReadWord(fd, deadline);
  if (second != 0) throw FrameError("the second word of an extended frame is not 0");
  // The 12 stands for the three words after the first: J 10 and F 5 need 27. The sum is made in 64
  // bits, because in 32 bits two huge lengths could wrap round to a matching value.
  if (uint64_t(first) != uint64_t(jsonLength) + uint64_t(fileLength) + 12) {
    throw FrameError("the first word " + std::to_string(first) + " is not J + F + 12 (J " +
                     std::to_string(jsonLength) + ", F " + std::to_string(fileLength) + ")");
  }
  if (jsonLength > limits.maxJson)
    throw FrameError("the JSON part is too long: " + std::to_string(jsonLength) + " bytes");
  if (fileLength > limits.maxFile)
    throw FrameError("the file part is too long: " + std::to_string(fileLength) + " bytes");
  frame.json = MustRead(fd, jsonLength, deadline);
  frame.file = MustRead(fd, fileLength, deadline, limits.fileRateKiB);
  return true;
}

std::string EncodeFrame(Framing framing, const Frame& frame, int zeroWords) {
  std::string out;
  // The 16 covers the four header words of the extended form; a negative zeroWords adds no room,
  // as the loop below adds no words.
  out.reserve(frame.json.size() + frame.file.size() + 16 +
              4 * static_cast<size_t>(zeroWords > 0 ? zeroWords : 0));
  for (int i = 0; i < zeroWords; ++i) PutWord(out, 0);
  auto j = static_cast<uint32_t>(frame.json.size());
  if (framing == Framing::Plain) {
    PutWord(out, j);
    out += frame.json;
    return out;
  }
  auto f = static_cast<uint32_t>(frame.file.size());
  PutWord(out, j + f + 12);
  PutWord(out, 0);
  PutWord(out, j);
  PutWord(out, f);
  out += frame.json;
  out += frame.file;
  return out;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // The kernel may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
    // turns a vanished peer into an error return.
    ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (w > 0) {
      sent += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    return false;
  }
  return true;
}

}  // namespace demo
