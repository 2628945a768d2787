// Building a zip archive in memory from a list of files, every file stored uncompressed.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "foundation/zip/Entry.h"

namespace zip {

// The archive holding `entries` in the given order, stored without compression under a fixed time stamp (so the same
// list always gives the same bytes), or the message of the first reason it can't be written: fewer than 65,535
// entries, each name a safe relative path in valid UTF-8 shorter than 65,536 bytes and used once, and everything
// within the 4 GiB reach of an archive without ZIP64.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> WriteArchive(std::span<const Entry> entries);

}  // namespace zip
