#pragma once
// Test helper: bytes written out as hex text, "01 00 81 00", with "00*35" for a run of 35
// equal bytes, so expected wire bytes can be typed from the message tables.

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvix::test {

inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    size_t star = token.find('*');
    const auto value = static_cast<uint8_t>(std::stoul(token.substr(0, star), nullptr, 16));
    const size_t count = star == std::string::npos ? 1 : std::stoul(token.substr(star + 1));
    out.insert(out.end(), count, value);
  }
  return out;
}

inline std::string ToHex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

inline std::string ToHex(const std::vector<uint8_t>& v) { return ToHex(v.data(), v.size()); }

}  // namespace orvix::test
