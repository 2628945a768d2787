// The state of one project encoding: the builder, the model read, its numbering of materials, layers, definitions
// and section planes, and the per-context index table.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/ModelState.h"
#include "foundation/camera/Camera.h"
#include "project/detail/ProjectFile_generated.h"
#include "project/detail/ProjectTableBounds.h"
#include "project/detail/ProjectValidation.h"
#include "project/detail/RunTableWriter.h"

namespace model::project {

// The largest project file a reader accepts; the encoder refuses to produce a larger one.
inline constexpr uint64_t kMaxProjectFileBytes = 2'147'483'646;

// Positions of ids in an ascending list of live ids; a lookup of an id that is not listed throws std::out_of_range.
class SortedIdIndex {
 public:
  // Ids come in ascending order; each gets the next position.
  void Add(model::EntityId id) { ids_.push_back(id); }
  std::optional<int32_t> Find(model::EntityId id) const;
  // `kind` names what was looked up, for the exception's description.
  int32_t At(model::EntityId id, std::string_view kind) const;

 private:
  std::vector<model::EntityId> ids_;
};

// The context indices of the vertices, edges and loops of the drawing context being encoded, kept in one slot per
// record of the store so that a lookup is one load. A slot remembers which kind entered it, so that an id of another
// kind, or of another context, is not found.
class ContextIndexTable {
 public:
  enum class Kind : uint32_t { kVertex = 1, kEdge = 2, kLoop = 3 };

  explicit ContextIndexTable(uint64_t record_count);
  // Expects an id below the record count, not entered since the last Clear.
  void Enter(model::EntityId id, Kind kind, uint32_t index);
  // Throws std::out_of_range for an id this context did not enter as `kind`.
  uint32_t At(model::EntityId id, Kind kind) const;
  // Forgets the ids of the list, leaving the table as new for the next context once every list entered is cleared.
  void Clear(const model::detail::MemberIds& ids);

 private:
  static constexpr uint32_t kKindShift = 30;
  static constexpr uint32_t kIndexMask = (uint32_t{1} << kKindShift) - 1;
  struct FreeSlots {
    void operator()(uint32_t* slots) const { std::free(slots); }
  };
  std::unique_ptr<uint32_t[], FreeSlots> slots_;
  uint64_t slot_count_ = 0;
};

// The builder with one more step: room that builders of its own fill in place afterwards.
class InPlaceBuilder : public flatbuffers::FlatBufferBuilder {
 public:
  using FlatBufferBuilder::FlatBufferBuilder;
  // `bytes` more below what is written so far, left unfilled; returns their first byte.
  uint8_t* ClaimBytes(size_t bytes) {
    NotNested();
    return buf_.make_space(bytes);
  }
};

// Moves `bytes`, which lie at or after `front` in one buffer, to start at `front`; a large move runs on several
// threads.
void MoveToFront(uint8_t* front, std::span<const uint8_t> bytes);

// The builder's memory. As a zeroed byte vector, the finished file is handed over by Take without copying it into a
// new allocation: the builder fills the vector from its end, and Take moves the finished bytes to its front. Otherwise
// it is unfilled memory whose pages threads map side by side, which the builder fills where it writes and the
// allocator keeps.
class FileAllocator : public flatbuffers::Allocator {
 public:
  explicit FileAllocator(bool as_vector) : as_vector_(as_vector) {}
  uint8_t* allocate(size_t size) override;
  // The storage stays until it grows, is taken or the allocator goes.
  void deallocate(uint8_t*, size_t) override {}
  uint8_t* reallocate_downward(uint8_t* old_p, size_t old_size, size_t new_size, size_t in_use_back,
                               size_t in_use_front) override;
  // Of a vector allocator only. Expects `bytes` to lie in the storage; the allocator holds nothing afterwards.
  std::vector<uint8_t> Take(std::span<const uint8_t> bytes);

 private:
  bool as_vector_;
  std::vector<uint8_t> vector_;
  std::unique_ptr<uint8_t[]> unfilled_;
};

class ProjectEncoder {
 public:
  // Refuses, by throwing std::length_error, any growth of the buffer beyond `max_file_bytes` for the whole file.
  // `as_vector`: the file is wanted as a byte vector (Encode), rather than in the encoder's own memory (Build).
  ProjectEncoder(const model::detail::ModelState& state, uint64_t max_file_bytes, bool as_vector = true);

  // The finished and checked file, or the message of the first failure.
  std::expected<std::vector<uint8_t>, std::string> Encode(const std::optional<camera::Camera>& camera);
  // The finished file, which lives as long as the encoder, before CheckFile; or the message of the first failure.
  std::expected<std::span<const uint8_t>, std::string> Build(const std::optional<camera::Camera>& camera);
  // Checks the file as a reader does.
  static std::expected<void, std::string> CheckFile(std::span<const uint8_t> file);

  // Has Build leave the tables of the root's long lists unwritten in the room it lays out for them, for RunFills to
  // write: the file's size and the place of each byte are then known before most of the bytes are.
  void DeferRootFills() { defer_fills_ = true; }
  // The bytes the file takes at most.
  [[nodiscard]] uint64_t EstimatedBytes() const { return estimated_bytes_; }
  // After Build: the offset in the file from which every byte is final.
  [[nodiscard]] size_t FinalFrom() const;
  // Writes what Build left unwritten, the parts nearest the file's end first, and calls `finalized` with the offset
  // from which every byte is final after each part. The message of the first failure, as Build gives it; when a
  // part outgrew its room (a fault of this encoder, with Outgrown true), the file must be encoded again without
  // deferring. `tables_final`, when given, hears of each run of a root list whose tables are final, by their
  // positions in the list, on the thread that wrote them, while the later runs are still written.
  using TablesFinal = std::function<void(ElementList list, uint32_t begin, uint32_t end)>;
  std::expected<void, std::string> RunFills(const std::function<void(size_t final_from)>& finalized,
                                            const TablesFinal& tables_final = nullptr);
  [[nodiscard]] bool Outgrown() const { return outgrown_; }

  // -1 for none; an id the numbering does not hold throws std::out_of_range.
  int32_t LayerIndex(const model::detail::OptionalId& layer) const;
  int32_t MaterialIndex(const model::detail::OptionalId& material) const;

  // The written contents of one drawing context.
  flatbuffers::Offset<Entities> EncodeEntities(uint64_t context);
  using KeyValuesOffset = flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<KeyValue>>>;
  // Entries in ascending key order; no offset for an empty map, so the field stays absent.
  KeyValuesOffset EncodeKeyValues(const model::detail::PluginDataMap& entries);
  KeyValuesOffset EncodeKeyValues(const model::detail::SharedPluginData& entries);

 private:
  // Where the tables of edges, loops and faces go: the encoder's own builder, or a worker's for a run of them,
  // with scratch lists of its own.
  struct ElementOutput {
    flatbuffers::FlatBufferBuilder& builder;
    std::vector<uint32_t> indices;
    std::vector<EdgeUse> edge_uses;
  };
  // A run's own writer, with a scratch list of its own.
  struct RunOutput {
    RunTableWriter writer;
    std::vector<uint32_t> indices;
    std::vector<EdgeUse> edge_uses;
  };

  // Throws std::length_error when `bytes` more (plus room for a table or two) would pass the size limit.
  void MakeRoom(uint64_t bytes) { MakeRoomIn(builder_, bytes); }
  // The same for the bytes a builder holds; the windows of a list's runs are checked as a whole before writing.
  void MakeRoomIn(const flatbuffers::FlatBufferBuilder& builder, uint64_t bytes) const;
  KeyValuesOffset KeyValuesInto(flatbuffers::FlatBufferBuilder& builder,
                                const model::detail::PluginDataMap& entries) const;
  flatbuffers::Offset<flatbuffers::String> String(std::string_view text);
  template <typename T>
  flatbuffers::Offset<flatbuffers::Vector<T>> Vector(std::span<const T> values);
  template <typename T>
  flatbuffers::Offset<flatbuffers::Vector<const T*>> StructVector(std::span<const T> values);
  flatbuffers::Offset<Camera> WriteCamera(const cgmath::Point3<double>& eye, const cgmath::Point3<double>& target,
                                          const cgmath::Vector3<double>& up, bool perspective, double field_of_view);
  // The live record of `id` when it has `type`; null otherwise.
  const model::detail::EntityRecord* Live(model::EntityId id, model::EntityType type) const;

  // Runs the fills left so far, first to last, rethrowing the first failure; one outgrown throws RunWindowOutgrown.
  void DrainFills();
  // The end of the builder's buffer, which stays put unless the buffer grows, moving what the fills write into.
  const uint8_t* BufferEnd() const { return builder_.GetCurrentBufferPointer() + builder_.GetSize(); }
  // Throws RunWindowOutgrown once the buffer moved under the fills left.
  void CheckFillsInPlace() const;

  void EncodeMaterials();
  void EncodeLayers();
  void NumberDefinitionsAndSectionPlanes();
  void EncodeDefinitions();
  void EncodeScenes();
  flatbuffers::Offset<Scene> EncodeScene(const model::Scene& scene);
  flatbuffers::Offset<Sun> EncodeSun();

  // The parts of one drawing context, in writing order.
  struct WrittenContents;
  void EncodeVertices(const model::detail::ContextContents& contents, WrittenContents& written);
  void EncodeEdges(const model::detail::ContextContents& contents, WrittenContents& written);
  void EncodeCurves(const model::detail::ContextContents& contents, WrittenContents& written);
  void EncodeLoops(const model::detail::ContextContents& contents, WrittenContents& written);
  void EncodeFaces(const model::detail::ContextContents& contents, WrittenContents& written);
  void EncodeAnnotations(const model::detail::ContextContents& contents, WrittenContents& written);
  void EncodeContainers(const model::detail::ContextContents& contents, WrittenContents& written);

  // One table each; they only read the encoder, so runs of them can be written on several threads at once.
  flatbuffers::Offset<Edge> WriteEdge(ElementOutput& out, const model::detail::EdgeRecord& edge) const;
  flatbuffers::Offset<Loop> WriteLoop(ElementOutput& out, model::EntityId id,
                                      const model::detail::LoopRecord& loop) const;
  flatbuffers::Offset<Face> WriteFace(ElementOutput& out, const model::detail::FaceRecord& face) const;
  // The context indices of a loop's edge uses and of a face's loops, in order.
  void CollectEdgeUses(std::vector<EdgeUse>& uses, model::EntityId id, const model::detail::LoopRecord& loop) const;
  void CollectLoopIndices(std::vector<uint32_t>& indices, const model::detail::FaceRecord& face) const;
  // The same tables through a run's own writer, which leaves a table with plugin data to the builder: none then,
  // with nothing written.
  std::optional<uint32_t> WriteEdge(RunOutput& run, const model::detail::EdgeRecord& edge) const;
  std::optional<uint32_t> WriteLoop(RunOutput& run, model::EntityId id, const model::detail::LoopRecord& loop) const;
  std::optional<uint32_t> WriteFace(RunOutput& run, const model::detail::FaceRecord& face) const;
  template <typename Table>
  using TableVector = flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<Table>>>;
  // Writes the tables of the live members of `type` in `members`, in order, then their vector, and enters each
  // one's place under `kind` when given. A long list is split into runs of kRunTables written on worker threads,
  // each by a builder of its own straight into a window of this builder's buffer, sized from the tables' bounds
  // (`bound` of each record, `shape_room` for each vtable shape; measured with the buffer's size) and placed below
  // the previous window: a table's references are relative to its own place, so they hold in any window. What a
  // run leaves of its window is zeroed. The first failure in list order is the one thrown, as when writing one by
  // one. `write` takes an ElementOutput or a RunTableWriter; a run whose writer leaves a table to the builder is
  // written again by a builder.
  template <typename Table, typename Record, typename Write>
  TableVector<Table> WriteElements(const model::detail::MemberIds& members, model::EntityType type,
                                   std::optional<ContextIndexTable::Kind> kind, uint64_t shape_room,
                                   TableBound (*bound)(const Record&), const Write& write);

  // The tables of one list left to write: true when written, false when a window fell short; when given, the
  // functions it takes hear of the bytes written so far from the top down and of each run's final tables. They lie
  // between `low` and `high`, below those of the list left before.
  struct PendingFill {
    std::function<bool(const std::function<void(const uint8_t* written_from)>&, const TablesFinal*)> fill;
    const uint8_t* low;
    const uint8_t* high;
  };

  const model::detail::ModelState& state_;
  uint64_t max_file_bytes_;
  // Found with the buffer's size, taken by the lists as they are written.
  RunLayouts run_layouts_;
  uint64_t estimated_bytes_;
  FileAllocator allocator_;  // outlives the builder
  InPlaceBuilder builder_;
  SortedIdIndex materials_;
  SortedIdIndex layers_;
  SortedIdIndex definitions_;
  std::map<model::EntityId, int32_t> section_planes_;
  ContextIndexTable context_indices_;

  std::vector<flatbuffers::Offset<Material>> material_tables_;
  std::vector<flatbuffers::Offset<Layer>> layer_tables_;
  std::vector<flatbuffers::Offset<ComponentDefinition>> definition_tables_;
  std::vector<flatbuffers::Offset<Scene>> scene_tables_;
  bool defer_fills_ = false;
  // While the root's lists are written with defer_fills_.
  bool deferring_ = false;
  bool outgrown_ = false;
  std::vector<PendingFill> pending_fills_;
  const uint8_t* fills_end_ = nullptr;
  // Fills [0, filled_) have run.
  size_t filled_ = 0;
  // Reused between curves rather than reallocated.
  std::vector<uint32_t> index_scratch_;
};

template <typename T>
flatbuffers::Offset<flatbuffers::Vector<T>> ProjectEncoder::Vector(std::span<const T> values) {
  MakeRoom(values.size_bytes());
  return builder_.CreateVector(values.data(), values.size());
}

template <typename T>
flatbuffers::Offset<flatbuffers::Vector<const T*>> ProjectEncoder::StructVector(std::span<const T> values) {
  MakeRoom(values.size_bytes());
  return builder_.CreateVectorOfStructs(values.data(), values.size());
}

// The encoding behind EncodeProject with the size limit as a parameter, so that the refusal of an oversized model
// can be shown without building gigabytes.
std::expected<std::vector<uint8_t>, std::string> EncodeProjectWithLimit(const model::Model& model,
                                                                        const std::optional<camera::Camera>& camera,
                                                                        uint64_t max_file_bytes);

}  // namespace model::project
