#pragma once
// JSON as the demo server reads and writes it. The server keeps its own JSON library on purpose:
// it must not share the viewer's parser, so that each side checks the other.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace demo {

// Member order matters to the viewer (it reads some members before others), so objects keep it.
using Json = nlohmann::ordered_json;

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads one request object as the viewer writes it. Besides standard JSON it accepts what the
// viewer's text builders produce: values between single quotes ('2024-05-01'), raw unquoted words,
// a key without a value ("key":,) and raw control characters inside strings.
// Unquoted words become numbers, Booleans or null when they read as such, else strings.
Json ParseLenient(std::string_view text);

// Compact JSON that the viewer's parser reads: no blanks between tokens, Booleans as 1 and 0,
// object members with a null value left out, CR dropped from strings (the viewer turns \n into CR
// LF).
std::string WriteJson(const Json& value);

// Appends the value as WriteJson writes it.
void AppendJson(std::string& out, const Json& value);

// A value that WriteJson writes as the text stands: JSON already written (a large select's rows).
Json RawJson(std::string_view text);

// Appends text as a JSON string literal with the escapes of WriteJson. Bytes that are not UTF-8
// become U+FFFD, so that every answer is valid UTF-8.
void AppendJsonString(std::string& out, std::string_view text);

// The length of the UTF-8 sequence that starts at text[at]; 0 when none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t at);
// At most maxBytes of the text, never ending inside a character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

}  // namespace demo
