// Recognising an SKP file from its first bytes, and the units text of its meta entry.
#include "container/detail/Header.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "records/detail/RecordLists.h"

namespace openskp {
namespace {

// Answers questions about a file from raw bytes alone: whether it opens with the expected marker,
// which version text it carries, whether that version means the legacy layout, and which units its
// meta records hold. is_legacy_container builds on the marker test and the version text, while
// read_meta_units works on separate bytes, those of the meta entry. Input that is too short or
// malformed gives false, "unknown" or nullopt.
constexpr uint64_t kVersionSearchEnd = 511;  // the last offset the version text may use
constexpr uint32_t kMaxMetaDepth = 64;

}  // namespace

bool has_skp_header(ByteSpan bytes) {
  return bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0xFF && bytes[3] == 0x0E;
}

std::string read_version_text(ByteSpan bytes) {
  const std::string unknown = "unknown";
  if (bytes.size() < 7) return unknown;
  uint64_t start = 0;
  // Starts at 4 because the file's own marker also begins with FF FE FF and would match at 0.
  for (uint64_t i = 4;; ++i) {
    if (i > kVersionSearchEnd) return unknown;
    if (i + 3 > bytes.size()) return unknown;
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xFE && bytes[i + 2] == 0xFF) {
      start = i + 4;
      break;
    }
  }
  std::string text;
  // Takes the first byte of each two-byte unit and ignores the second: 7B 00 32 00 becomes "{2".
  for (uint64_t at = start; at <= kVersionSearchEnd && at + 1 < bytes.size(); at += 2) {
    if (bytes[at] != 0) text.push_back(static_cast<char>(bytes[at]));
  }
  const size_t open = text.find('{');
  if (open == std::string::npos) return unknown;
  const size_t close = text.find('}', open);
  if (close == std::string::npos) return unknown;
  return text.substr(open, close - open + 1);
}

bool is_legacy_container(ByteSpan bytes) {
  if (!has_skp_header(bytes)) return false;
  const std::string version = read_version_text(bytes);
  // The text starts with its brace: in "{18.0.1}" the dot is at 3, so two characters from position
  // 1 give "18". "unknown" has no dot and counts as not legacy.
  const size_t dot = version.find('.');
  if (version.size() < 2 || dot == std::string::npos) return false;
  // The conversion of a standard string-to-integer call: leading blanks, a sign, digits up to the first other byte.
  const std::string major = version.substr(1, dot - 1);
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(major.c_str(), &end, 10);
  if (end == major.c_str() || errno == ERANGE || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  return number <= 20;
}

std::optional<std::string> read_meta_units(ByteSpan bytes) {
  uint64_t end = bytes.size();
  uint32_t depth = 0;
  // `at` never passes `end`, so the subtraction cannot wrap, and the length check below keeps
  // every payload inside the current range.
  for (uint64_t at = 0; end - at >= kRecordHeaderSize;) {
    const uint64_t length = read_u32(bytes, at + 2);
    if (length > end - at - kRecordHeaderSize) return std::nullopt;
    const uint64_t payload = at + kRecordHeaderSize;
    if (bytes[at] == 0x6D && bytes[at + 1] == 0x00) {
      return std::string(bytes.begin() + static_cast<ptrdiff_t>(payload),
                         bytes.begin() + static_cast<ptrdiff_t>(payload + length));
    }
    // A container record is entered by narrowing the range to its payload. The range is not
    // widened again, so the search ends with the innermost container entered.
    if (bytes[at] == 0x64 && bytes[at + 1] == 0x00) {
      if (++depth > kMaxMetaDepth) return std::nullopt;
      end = payload + length;
      at = payload;
      continue;
    }
    at = payload + length;
  }
  return std::nullopt;
}

}  // namespace openskp
