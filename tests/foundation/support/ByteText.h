// Text turned into byte buffers and back, for tests that build or read bodies, files and archives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> ToBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::string ToText(std::span<const uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace testsupport
