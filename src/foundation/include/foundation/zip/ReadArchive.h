// Unpacking a whole zip archive held in memory, under the caller's limits, refusing anything unsafe or not understood.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "foundation/zip/Directory.h"
#include "foundation/zip/Entry.h"

namespace zip {

struct Limits {
  uint64_t maxEntries = 0;        // the most entries the archive may declare, directories included
  uint64_t maxUnpackedBytes = 0;  // the most bytes all files together may unpack to
};

// The archive's files in central-directory order, directories left out, or the message of the first reason to refuse
// it (damaged data, split or encrypted archives, symbolic links, names leaving the folder, duplicates,
// unsupported compression, too many entries, too many bytes or a file of 2 GiB or more). Sizes are checked against the
// limits as declared, before anything is inflated, and no entry inflates to more than it declares.
[[nodiscard]] std::expected<std::vector<Entry>, std::string> ReadArchive(std::span<const uint8_t> archive,
                                                                         const Limits& limits,
                                                                         PathSeparators separators);

}  // namespace zip
