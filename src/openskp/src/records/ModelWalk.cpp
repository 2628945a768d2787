// The walk over the records of the model data.
#include "records/detail/ModelWalk.h"

#include <fmt/format.h>

#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StopToken.h"
#include "openskp/ParseError.h"
#include "records/detail/Attributes.h"
#include "records/detail/Contents.h"
#include "records/detail/Definitions.h"
#include "records/detail/IdTables.h"
#include "records/detail/Placements.h"
#include "records/detail/Scenes.h"
#include "records/detail/TopLevelRecords.h"

namespace openskp {
namespace {

constexpr size_t kProgressEvery = 500;
// The records read at once: their trees are held until the scanners in file order have seen them.
constexpr uint64_t kBatchBytes = uint64_t{4} << 20;
constexpr Vec3 kDefaultUp{0.0, 0.0, 1.0};

const TlvRecord* FirstPart(const std::vector<TlvRecord>& records, RecordTag tag) {
  for (const TlvRecord& record : records) {
    if (record.tag == tag) return &record;
  }
  return nullptr;
}

// The last camera of the model settings decides; one without an eye or a target clears it.
void ReadModelCamera(const TlvNode& settings, std::optional<RawCamera>& camera) {
  for (const TlvRecord& part : split_records(settings.payload)) {
    if (part.tag != "BC34") continue;
    RawCamera read = read_camera(part.payload);
    if (read.eye && read.target) {
      if (!read.up) read.up = kDefaultUp;
      camera = read;
    } else {
      camera.reset();
    }
  }
}

using StyleNames = std::vector<std::pair<std::vector<uint8_t>, std::string>>;

void ReadStyleNames(ByteSpan payload, StyleNames& names) {
  for (const TlvRecord& style : split_records(payload)) {
    if (style.tag != "6C6B") continue;
    const std::vector<TlvRecord> parts = split_records(style.payload);
    const TlvRecord* name = FirstPart(parts, "6F6B");
    const TlvRecord* header = FirstPart(parts, "DC05");
    if (!name || !header) continue;
    const std::vector<TlvRecord> ids = split_records(header->payload);
    if (const TlvRecord* id = FirstPart(ids, "DE05")) {
      names.emplace_back(std::vector<uint8_t>(id->payload.begin(), id->payload.end()),
                         std::string(name->payload.begin(), name->payload.end()));
    }
  }
}

// A top-level record as a worker read it: its tree and what the scanners found in it, or what stopped them.
struct ReadRecord {
  std::vector<TlvNode> tree;
  LayerTables layers;
  std::map<int64_t, std::string> named_records;
  std::map<int64_t, std::string> material_names;
  RawDefinitions definitions;
  uint64_t lost_definitions = 0;
  VertexPositions vertices;
  InstanceTransforms transforms;
  const TlvNode* scenes = nullptr;
  std::exception_ptr failure;
};

// Each record is scanned on its own into tables where a later record overrides an earlier one, so the workers scan
// the records of a batch side by side and the tables are merged in file order.
void ReadOnWorker(ByteSpan model, const RecordSpan& record, ReadRecord& read) {
  try {
    read.tree = parse_tlv_tree(model, record.offset, record.offset + kRecordHeaderSize + record.length, 0);
    if (read.tree.empty()) return;
    const TlvNode& first = read.tree.front();
    scan_layers(read.tree, read.layers);
    scan_named_records(read.tree, read.named_records);
    scan_material_ids(read.tree, read.material_names);
    scan_definitions(read.tree, read.definitions, read.lost_definitions);
    scan_vertex_positions(first, read.vertices);
    scan_instance_transforms(first, read.transforms);
    read.scenes = find_0702_record(first);
  } catch (...) {
    read.failure = std::current_exception();
  }
}

// Each key of `later` takes its value there.
template <typename Table>
void Override(Table& table, Table& later) {
  if (table.empty()) {
    std::swap(table, later);
    return;
  }
  while (!later.empty()) {
    auto taken = table.insert(later.extract(later.begin()));
    if (!taken.inserted) taken.position->second = std::move(taken.node.mapped());
  }
}

void ProcessRecord(ReadRecord& read, RawParsed& parsed, ModelWalk& walk) {
  const TlvNode& first = read.tree.front();
  if (first.tag == "FA01") ReadModelCamera(first, parsed.camera);
  if (first.tag == "0602") read_style_selection(first, walk.style);
  if (read.failure) std::rethrow_exception(read.failure);
  Override(walk.layers.names_by_id, read.layers.names_by_id);
  Override(walk.layers.hidden, read.layers.hidden);
  Override(walk.layers.references, read.layers.references);
  Override(walk.named_records, read.named_records);
  Override(parsed.material_names, read.material_names);
  Override(parsed.definitions, read.definitions);
  parsed.lost_definitions += read.lost_definitions;
  Override(walk.vertices, read.vertices);
  Override(walk.transforms, read.transforms);
  if (!walk.scenes_record && read.scenes) walk.scenes_record = *read.scenes;
  if (first.tag == "F601") {
    scan_contents(first.children, parsed.root.contents);
    read_node_attributes(first, parsed.model_attributes);
  } else {
    count_stray_elements(first, parsed.root.contents.lost);
  }
}

// The end of the batch that starts at `begin`: records of about kBatchBytes together, at least one.
size_t BatchEnd(const std::vector<RecordSpan>& records, size_t begin) {
  uint64_t bytes = 0;
  size_t end = begin;
  while (end < records.size() && (end == begin || bytes < kBatchBytes)) bytes += records[end++].length;
  return end;
}

}  // namespace

void read_style_selection(const TlvNode& settings, StyleSelection& selection) {
  for (const TlvRecord& block : split_records(settings.payload)) {
    if (block.tag != "7869") continue;
    StyleNames names;
    std::optional<std::vector<uint8_t>> current_id;
    bool flag = false;
    std::string selected;
    for (const TlvRecord& part : split_records(block.payload)) {
      if (part.tag == "7969") {
        ReadStyleNames(part.payload, names);
      } else if (part.tag == "7A69") {
        current_id.emplace(part.payload.begin(), part.payload.end());
      } else if (part.tag == "7C69") {
        flag = !part.payload.empty() && part.payload[0] != 0;
      } else if (part.tag == "7B69") {
        for (const TlvRecord& style : split_records(part.payload)) {
          if (style.tag != "6C6B") continue;
          const std::vector<TlvRecord> parts = split_records(style.payload);
          if (const TlvRecord* name = FirstPart(parts, "6F6B"))
            selected.assign(name->payload.begin(), name->payload.end());
        }
      }
    }
    std::string current;
    for (const auto& [id, name] : names) {
      if (current_id && id == *current_id) current = name;
    }
    selection = {current, selected, flag};
  }
}

void walk_model(ByteSpan model, RawParsed& parsed, ModelWalk& walk, const ParseOptions& options) {
  check_top_level_framing(model);
  const std::vector<RecordSpan> records = list_walk_records(model);
  const size_t count = records.size();
  std::vector<ReadRecord> batch;
  for (size_t begin = 0; begin < count;) {
    const size_t end = BatchEnd(records, begin);
    batch.assign(end - begin, {});
    parallel::ParallelFor(batch.size(), 1, [&](size_t first, size_t last) {
      for (size_t k = first; k < last && !parallel::StopRequested(); ++k) {
        ReadOnWorker(model, records[begin + k], batch[k]);
      }
    });
    for (size_t i = begin; i < end; ++i) {
      // Also where a worker stopped before reading the record: a stopped token stays stopped.
      if (parallel::StopRequested()) return;
      ReadRecord& read = batch[i - begin];
      std::string tag;
      try {
        if (read.tree.empty()) {
          if (read.failure) std::rethrow_exception(read.failure);
          options.log(LogLevel::Warning, fmt::format("Failed to parse record at offset {}", records[i].offset));
          continue;
        }
        tag = read.tree.front().tag.str();
        ProcessRecord(read, parsed, walk);
      } catch (const SkpParseError&) {
        throw;
      } catch (...) {
        throw SkpParseError("Failed while processing record", ParseStage::tlv_walk, i, count, tag, records[i].offset,
                            std::nullopt, std::current_exception());
      }
      if (i % kProgressEvery == 0 || i + 1 == count) options.report_progress(ParseStage::tlv_walk, i + 1, count);
    }
    // The trees' millions of nodes go on the workers: freed one record after another they held the walk up.
    parallel::ParallelFor(batch.size(), 1, [&](size_t first, size_t last) {
      for (size_t k = first; k < last; ++k) batch[k] = {};
    });
    begin = end;
  }
}

}  // namespace openskp
