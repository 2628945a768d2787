// One file of a zip archive: its path inside the archive and its unpacked bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zip {

struct Entry {
  std::string name;           // UTF-8, '/' between components, never ending in '/'
  std::vector<uint8_t> data;  // the unpacked content

  friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace zip
