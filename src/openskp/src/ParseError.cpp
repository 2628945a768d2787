// The composed text of SkpParseError and the names of the parse stages.
#include "openskp/ParseError.h"

#include <fmt/format.h>

#include <utility>

namespace openskp {
namespace {

// Details are appended in a fixed order, and an absent one leaves no trace, so the text is the
// bare message when none is known.
std::string ComposeText(std::string message, std::optional<ParseStage> stage, std::optional<uint64_t> record_index,
                        std::optional<uint64_t> record_count, const std::optional<std::string>& tag,
                        std::optional<uint64_t> offset, std::optional<int64_t> definition_id) {
  std::string text = std::move(message);
  if (stage) text += fmt::format(" | stage={}", stage_name(*stage));
  // An index without its count, or the reverse, adds nothing to the text, though the error still
  // carries the lone value in its own field.
  if (record_index && record_count) text += fmt::format(" | record={}/{}", *record_index, *record_count);
  if (tag) text += fmt::format(" | tag={}", *tag);
  // Hexadecimal in lower case without padding: offset 6699 reads "offset=0x1a2b".
  if (offset) text += fmt::format(" | offset=0x{:x}", *offset);
  if (definition_id) text += fmt::format(" | definitionId={}", *definition_id);
  return text;
}

}  // namespace

std::string_view stage_name(ParseStage stage) {
  // With no default label, compilers can warn when a new stage has no case here.
  switch (stage) {
    case ParseStage::header:
      return "header";
    case ParseStage::zip_extract:
      return "zip_extract";
    case ParseStage::tlv_walk:
      return "tlv_walk";
    case ParseStage::legacy_walk:
      return "legacy_walk";
    case ParseStage::legacy_defs:
      return "legacy_defs";
    case ParseStage::build_scene:
      return "build_scene";
  }
  return {};
}

// The base is initialised before the members, so ComposeText gets its own copy of the message and
// reads the tag while both parameters are still intact; only then are they moved into the fields.
// Moving the message in the base initialiser would leave the field empty.
SkpParseError::SkpParseError(std::string message, std::optional<ParseStage> stage_,
                             std::optional<uint64_t> record_index_, std::optional<uint64_t> record_count_,
                             std::optional<std::string> tag_, std::optional<uint64_t> offset_,
                             std::optional<int64_t> definition_id_, std::exception_ptr cause_)
    : std::runtime_error(ComposeText(message, stage_, record_index_, record_count_, tag_, offset_, definition_id_)),
      message(std::move(message)),
      stage(stage_),
      record_index(record_index_),
      record_count(record_count_),
      offset(offset_),
      tag(std::move(tag_)),
      definition_id(definition_id_),
      cause(std::move(cause_)) {}

}  // namespace openskp
