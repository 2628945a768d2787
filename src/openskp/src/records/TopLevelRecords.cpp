// Which records of the model data the walk takes one at a time.
#include "records/detail/TopLevelRecords.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "openskp/ParseError.h"

namespace openskp {
namespace {

// Chooses the records that the model data is walked by. list_walk_records takes the top-level
// records, unwrapping a lone F401, and replaces an F901 record by the 7C15 definitions found
// through 7017 and 7117. If a level on that way is missing or not filled by its records, the F901
// record stays whole. check_top_level_framing stands apart and throws when a record of the
// outermost level runs past the data.
std::optional<RecordSpan> FirstTagged(ByteSpan model, const std::vector<RecordSpan>& records, RecordTag tag) {
  for (const RecordSpan& record : records) {
    if (read_tag(model, record.offset) == tag) return record;
  }
  return std::nullopt;
}

// The records of a record's payload when they fill it, else none: a damaged list is read as a whole, which resumes
// after what it cannot read and counts it.
std::vector<RecordSpan> FillingRecords(ByteSpan model, const RecordSpan& record) {
  const uint64_t begin = record.offset + kRecordHeaderSize;
  std::vector<RecordSpan> records = payload_records(model, record);
  if (!spans_fill(records, begin, begin + record.length)) return {};
  return records;
}

}  // namespace

// Recognises a definition by its direct parts, whatever its own tag: an F601 together with a 7E15
// or 7D15, in any order.
bool shows_definition(ByteSpan payload) {
  bool contents = false, named = false;
  for (const RecordSpan& part : list_record_spans(payload, 0, payload.size())) {
    const RecordTag tag = read_tag(payload, part.offset);
    contents = contents || tag == "F601";
    named = named || tag == "7E15" || tag == "7D15";
  }
  return contents && named;
}

std::vector<RecordSpan> top_level_records(ByteSpan model) {
  std::vector<RecordSpan> top = list_record_spans(model, 0, model.size());
  if (top.size() == 1 && read_tag(model, top.front().offset) == "F401") return payload_records(model, top.front());
  return top;
}

// An empty result tells the caller to keep the list record whole.
std::vector<RecordSpan> listed_definitions(ByteSpan model, const RecordSpan& list) {
  const auto level1 = FirstTagged(model, FillingRecords(model, list), "7017");
  if (!level1) return {};
  const auto level2 = FirstTagged(model, FillingRecords(model, *level1), "7117");
  if (!level2) return {};
  std::vector<RecordSpan> definitions;
  for (const RecordSpan& record : FillingRecords(model, *level2)) {
    if (read_tag(model, record.offset) == "7C15") {
      definitions.push_back(record);
    } else if (shows_definition(model.subspan(record.offset + kRecordHeaderSize, record.length))) {
      // A definition under another tag would be lost by splitting, so the whole split is given up.
      // Other records beside the definitions are left out.
      return {};
    }
  }
  return definitions;
}

void check_top_level_framing(ByteSpan model) {
  for (uint64_t at = 0; model.size() - at >= kRecordHeaderSize;) {
    const uint64_t length = read_u32(model, at + 2);
    const uint64_t remaining = model.size() - at - kRecordHeaderSize;
    // In 100 bytes with 6-byte headers, a record at 40 has 54 bytes left, so a declared length of
    // 60 throws. Passing this test also keeps `at` within the data, so the unsigned subtraction in
    // the loop condition cannot wrap.
    if (length > remaining) {
      throw SkpParseError(
          fmt::format("model.dat is truncated: the top-level record declares {} bytes but only {} remain", length,
                      remaining),
          ParseStage::tlv_walk, std::nullopt, std::nullopt, read_tag(model, at).str(), at);
    }
    at += kRecordHeaderSize + length;
  }
}

std::vector<RecordSpan> list_walk_records(ByteSpan model) {
  const std::vector<RecordSpan> top = top_level_records(model);
  std::vector<RecordSpan> walked;
  walked.reserve(top.size());
  for (const RecordSpan& record : top) {
    std::vector<RecordSpan> definitions;
    if (read_tag(model, record.offset) == "F901") definitions = listed_definitions(model, record);
    // Covers both records other than F901 and lists that could not be split, so neither disappears
    // from the walk.
    if (definitions.empty()) {
      walked.push_back(record);
    } else {
      walked.insert(walked.end(), definitions.begin(), definitions.end());
    }
  }
  return walked;
}

}  // namespace openskp
