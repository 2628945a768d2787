// The zip container of an SKP file and the one guarded way its entries are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "container/detail/TextureCandidates.h"
#include "foundation/zip/Directory.h"
#include "records/detail/ByteReads.h"

namespace openskp {

// No entry may unpack to more than this, and the entries one parse reads may not unpack to more than the budget
// together: a small file can't make the reader allocate without bound.
inline constexpr uint64_t kMaxEntryBytes = 2'147'483'647;
inline constexpr uint64_t kMaxParseEntryBytes = uint64_t{4} << 30;
// From this size on an entry's declared sizes must not exceed the ratio: deflate can't honestly do better.
inline constexpr uint64_t kRatioCheckedFrom = 1'048'576;
inline constexpr uint64_t kMaxCompressionRatio = 1000;
// The container starts at the first local header signature found at one of these offsets.
inline constexpr uint64_t kContainerSearchOffsets = 4096;

// The open container of one parse; it views the file's bytes, which must outlive it.
struct SkpContainer {
  ByteSpan archive;                               // from the first "PK" 03 04 to the end of the file
  std::vector<zip::DirectoryEntry> entries;       // files only, in central-directory order
  std::vector<std::string> entry_names;           // their names, in the same order
  std::unordered_map<std::string, size_t> index;  // ASCII-lower-cased name -> first entry of that name
  uint64_t bytes_unpacked = 0;                    // declared sizes of the entries read so far
  TextureCandidates texture_candidates;
};

// Finds and opens the container; throws SkpParseError (stage zip_extract) "No ZIP container found" or
// "Invalid ZIP container".
SkpContainer open_container(ByteSpan file);
SkpContainer open_container(std::vector<uint8_t>&& file) = delete;  // the container would outlive the bytes

// The unpacked bytes of the entry whose name equals `name` but for ASCII letter case, or no value when there is none
// or it does not unpack. Declared sizes beyond the ceilings or an implausible compression ratio throw SkpParseError
// (stage zip_extract) before anything is allocated.
std::optional<std::vector<uint8_t>> read_zip_entry(SkpContainer& container, std::string_view name);

// As read_zip_entry, for an entry the file can't be read without: one that is missing or doesn't unpack throws
// SkpParseError (stage zip_extract) naming the entry and what is wrong with it.
std::vector<uint8_t> read_required_zip_entry(SkpContainer& container, std::string_view name);

}  // namespace openskp
