#pragma once
// Frames on the wire. All words are unsigned 32-bit big-endian.
// Plain:    L, then L bytes of UTF-8 JSON.
// Extended: J + F + 12, 0, J, F, then J bytes of JSON and F bytes of a file.
// Zero words before the first word of a frame are skipped on reading.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace demo {

enum class Framing { Plain, Extended };

const char* FramingName(Framing framing);
std::optional<Framing> FramingFromName(std::string_view name);

struct Frame {
  std::string json;
  std::string file;  // the file part; extended framing only
};

// A frame that cannot be read: the peer broke the framing or closed in the middle of a frame.
struct FrameError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct FrameLimits {
  size_t maxJson = 64u << 20;
  size_t maxFile = 256u << 20;
  // A frame begun must be whole within this many milliseconds; -1: no limit.
  int frameTimeoutMs = -1;
  // The first byte of the frame must come within this many milliseconds; -1: wait for ever.
  int waitTimeoutMs = -1;
  // The file part is read at most this many KiB a second (0: as fast as it comes); the time
  // spent waiting is added to the frame's time limit.
  int fileRateKiB = 0;
};

// Reads one frame from a blocking socket. Returns false when the peer closed the connection
// before a frame began (also after zero words); throws FrameError for everything else, a
// time-out of the limits included.
bool ReadFrame(int fd, Framing framing, Frame& frame, const FrameLimits& limits = {});

// The bytes of one frame, preceded by zeroWords zero words.
std::string EncodeFrame(Framing framing, const Frame& frame, int zeroWords = 0);

// Writes every byte; false when the connection failed. Never raises SIGPIPE.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace demo
