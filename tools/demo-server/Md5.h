#pragma once
// MD5 digest of attached files; the viewer compares it with its cached copy.

#include <string>
#include <string_view>

namespace demo {

// The digest as 32 upper-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace demo
