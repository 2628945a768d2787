// The zip container of an SKP file and the one guarded way its entries are read.
#include "container/detail/Container.h"

#include <fmt/format.h>

#include <expected>

#include "foundation/text/AsciiCase.h"
#include "openskp/ParseError.h"

namespace openskp {
namespace {

// Finds the zip archive inside the file's bytes, lists its entries once and then hands out their
// contents by name. open_container builds the entry list and the lower-cased name index that both
// read functions search, so it has to run first. Both reads pass through unpack_entry, which
// checks the declared sizes and adds them to bytes_unpacked, a total shared by all reads of one
// container. They differ on a missing or undecodable entry: the optional read returns nullopt, the
// required one throws. A refused size throws from either.
constexpr uint64_t kMaxEntries = 65535;  // the most a zip without ZIP64 can declare

// The index keys are lower-cased, so letter case in the asked name does not matter. The pointer
// leads into container.entries and holds only while that vector is left unchanged.
const zip::DirectoryEntry* find_entry(const SkpContainer& container, std::string_view name) {
  const auto found = container.index.find(AsciiLower(name));
  return found == container.index.end() ? nullptr : &container.entries[found->second];
}

// The entry's bytes, or the zip reader's reason they can't be had; declared sizes past the ceilings throw first.
std::expected<std::vector<uint8_t>, std::string> unpack_entry(SkpContainer& container,
                                                              const zip::DirectoryEntry& entry) {
  const uint64_t unpacked = entry.uncompressed_size;
  const uint64_t packed = entry.compressed_size;
  const auto refuse_size = [&](uint64_t ceiling) {
    return SkpParseError(
        fmt::format("ZIP entry '{}' declares {} bytes uncompressed, exceeding the {}-byte safety ceiling", entry.name,
                    unpacked, ceiling),
        ParseStage::zip_extract);
  };
  if (unpacked > kMaxEntryBytes) throw refuse_size(kMaxEntryBytes);
  // Comparing with the room left avoids a sum that could overflow. Each addition below has passed
  // this test, so the total never grows past the ceiling. With a ceiling of 100 and 70 counted, 30
  // more pass and 31 are refused.
  if (unpacked > kMaxParseEntryBytes - container.bytes_unpacked) throw refuse_size(kMaxParseEntryBytes);
  // The zero test comes first because it guards the division. Whole-number division drops the
  // fraction: against a limit of 100, 1009 bytes from 10 give 100 and still pass.
  if (unpacked >= kRatioCheckedFrom && (packed == 0 || unpacked / packed > kMaxCompressionRatio)) {
    throw SkpParseError(fmt::format("ZIP entry '{}' declares an implausible compression ratio ({} bytes from {} bytes "
                                    "compressed) - likely a decompression bomb",
                                    entry.name, unpacked, packed),
                        ParseStage::zip_extract);
  }
  // Counted before unpacking, so a failed read stays in the total, and an entry read twice counts
  // twice.
  container.bytes_unpacked += unpacked;
  return zip::ReadEntry(container.archive, entry);
}

}  // namespace

SkpContainer open_container(ByteSpan file) {
  std::optional<uint64_t> start;
  // The size test must precede the subtraction, which would wrap around for fewer than four bytes.
  for (uint64_t at = 0; at < kContainerSearchOffsets && file.size() >= 4 && at <= file.size() - 4; ++at) {
    if (file[at] == 'P' && file[at + 1] == 'K' && file[at + 2] == 3 && file[at + 3] == 4) {
      start = at;
      break;
    }
  }
  if (!start) throw SkpParseError("No ZIP container found", ParseStage::zip_extract);

  // What precedes the signature is cut off, so the zip reader sees the archive begin at offset 0.
  SkpContainer container{.archive = file.subspan(*start)};
  auto directory = zip::ReadDirectory(container.archive, kMaxEntries, zip::PathSeparators::kSlash);
  if (!directory) throw SkpParseError("Invalid ZIP container", ParseStage::zip_extract);
  container.entries = std::move(*directory);
  container.entry_names.reserve(container.entries.size());
  for (size_t i = 0; i < container.entries.size(); ++i) {
    container.entry_names.push_back(container.entries[i].name);
    // When two names differ only in letter case, the first entry keeps the key.
    container.index.try_emplace(AsciiLower(container.entries[i].name), i);
  }
  container.texture_candidates = TextureCandidates(container.entry_names);
  return container;
}

std::optional<std::vector<uint8_t>> read_zip_entry(SkpContainer& container, std::string_view name) {
  const zip::DirectoryEntry* entry = find_entry(container, name);
  if (!entry) return std::nullopt;
  auto data = unpack_entry(container, *entry);
  if (!data) return std::nullopt;
  return std::move(*data);
}

std::vector<uint8_t> read_required_zip_entry(SkpContainer& container, std::string_view name) {
  const zip::DirectoryEntry* entry = find_entry(container, name);
  if (!entry) throw SkpParseError(fmt::format("{} not found in ZIP container", name), ParseStage::zip_extract);
  auto data = unpack_entry(container, *entry);
  if (!data) throw SkpParseError(std::move(data.error()), ParseStage::zip_extract);
  return std::move(*data);
}

}  // namespace openskp
