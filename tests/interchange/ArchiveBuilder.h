// Archives the tests write themselves: a list of named entries zipped in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TemporaryFolder.h"
#include "foundation/zip/WriteArchive.h"

namespace materialfile::test {

// Bytes that begin like the images they stand for; nothing here decodes them.
inline const std::vector<uint8_t> kPng{0x89, 0x50, 0x4E, 0x47, 1};
inline const std::vector<uint8_t> kJpeg{0xFF, 0xD8, 0xFF, 2};

inline std::vector<uint8_t> Zip(std::initializer_list<std::pair<std::string, std::vector<uint8_t>>> files) {
  std::vector<zip::Entry> entries;
  for (const auto& [name, data] : files) entries.push_back(zip::Entry{name, data});
  auto archive = zip::WriteArchive(entries);
  return archive ? *archive : std::vector<uint8_t>();
}

}  // namespace materialfile::test
