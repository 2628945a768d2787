// The exception that ends a read of an SKP file, naming the stage and, when known, the record that failed.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace openskp {

// Where a parse is; the same values label progress reports.
enum class ParseStage : uint32_t {
  header = 0,
  zip_extract = 1,
  tlv_walk = 2,
  legacy_walk = 3,
  legacy_defs = 4,
  build_scene = 5,
};

// The stage's own name ("zip_extract"); empty for a value outside the enumeration.
std::string_view stage_name(ParseStage stage);

// what() is the message followed by each known detail: " | stage=zip_extract | record=3/120 | tag=F401 |
// offset=0x1a2b | definitionId=-5".
class SkpParseError : public std::runtime_error {
 public:
  explicit SkpParseError(std::string message, std::optional<ParseStage> stage = std::nullopt,
                         std::optional<uint64_t> record_index = std::nullopt,
                         std::optional<uint64_t> record_count = std::nullopt,
                         std::optional<std::string> tag = std::nullopt, std::optional<uint64_t> offset = std::nullopt,
                         std::optional<int64_t> definition_id = std::nullopt, std::exception_ptr cause = nullptr);

  // The message alone; what() adds where the parse stopped, which is for the log rather than the user.
  std::string message;
  std::optional<ParseStage> stage;
  std::optional<uint64_t> record_index;
  std::optional<uint64_t> record_count;
  std::optional<uint64_t> offset;
  std::optional<std::string> tag;
  std::optional<int64_t> definition_id;
  std::exception_ptr cause;  // the failure this error wraps, or null
};

}  // namespace openskp
