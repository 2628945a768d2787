// Encoding the contents of one drawing context: vertices, edges, curves, loops, faces, annotations and containers.
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "foundation/parallel/ParallelFor.h"
#include "project/detail/ProjectEncoder.h"
#include "project/detail/ProjectTableBounds.h"
#include "project/detail/ShortRunWindows.h"

namespace model::project {
namespace {

using model::EntityId;
using model::EntityType;
namespace detail = model::detail;

// Hands a run's builder its window of the encoder's buffer: the builder fills it from its top down.
class RunWindowAllocator : public flatbuffers::Allocator {
 public:
  // `top` is one past the window's last byte, so the window covers top - size up to top.
  RunWindowAllocator(uint8_t* top, size_t size) : top_(top), size_(size) {}
  uint8_t* allocate(size_t size) override {
    // The builder fills its storage from the end down. Returning top - size puts that end at the
    // window's top even when less than the whole window is requested.
    if (size > size_) throw RunWindowOutgrown();
    return top_ - size;
  }
  // The bytes belong to the encoder's buffer, so there is nothing to free.
  void deallocate(uint8_t*, size_t) override {}
  // Growing would run into the next run's window, so it is reported as a window that fell short.
  uint8_t* reallocate_downward(uint8_t*, size_t, size_t, size_t, size_t) override { throw RunWindowOutgrown(); }

 private:
  uint8_t* top_;
  size_t size_;
};

Vec3 PointToVec3(const cgmath::Point3<double>& p) {
  return Vec3(p.x, p.y, p.z);
}
Vec3 VectorToVec3(const cgmath::Vector3<double>& v) {
  return Vec3(v.x, v.y, v.z);
}

std::string_view KindName(ContextIndexTable::Kind kind) {
  switch (kind) {
    case ContextIndexTable::Kind::kVertex:
      return "vertex";
    case ContextIndexTable::Kind::kEdge:
      return "edge";
    case ContextIndexTable::Kind::kLoop:
      return "loop";
  }
  // Reached only for a value outside the enumerators.
  return "entity";
}

// The file keeps the linear part row by row; the affine keeps it column by column.
std::array<double, 12> TransformInFileOrder(const cgmath::Affine3<double>& transform) {
  const std::array<double, 12> columns = transform.ToArray();
  std::array<double, 12> values{};
  // k / 3 is the row and k % 3 the column. For k = 1 that reads columns[3], the first row of the
  // second column; for k = 3 it reads columns[1]. The last three values, the translation, stand in
  // the same order in both layouts.
  for (size_t k = 0; k < 9; ++k) values[k] = columns[3 * (k % 3) + k / 3];
  for (size_t k = 9; k < 12; ++k) values[k] = columns[k];
  return values;
}

// The two overloads let WriteElements treat both kinds of output alike: the direct writer may
// answer nullopt, while a builder's offset always counts as written.
std::optional<uint32_t> TableOffset(std::optional<uint32_t> offset) {
  return offset;
}
template <typename Table>
std::optional<uint32_t> TableOffset(flatbuffers::Offset<Table> offset) {
  return offset.o;
}

// Edges are the default, so a further element type needs its own specialization or its tables
// would be announced as edges.
template <typename Table>
constexpr ElementList kListOf = ElementList::kEdges;
template <>
constexpr ElementList kListOf<Loop> = ElementList::kLoops;
template <>
constexpr ElementList kListOf<Face> = ElementList::kFaces;

// The positions of the runs' first items in a list of `counts` items per run, and the total, in the last entry.
template <typename T>
std::vector<T> RunStarts(const std::vector<T>& counts) {
  // Counts of 3, 0 and 2 give starts 0, 3, 3 and 5. The extra entry means run k always spans
  // starts[k] to starts[k + 1], even when it is empty.
  std::vector<T> starts(counts.size() + 1, 0);
  for (size_t run = 0; run < counts.size(); ++run) starts[run + 1] = starts[run] + counts[run];
  return starts;
}

}  // namespace

ContextIndexTable::ContextIndexTable(uint64_t record_count) {
  // Zeroed by the system as the threads that fill the table first touch its pages.
  slots_.reset(static_cast<uint32_t*>(std::calloc(std::max<uint64_t>(record_count, 1), sizeof(uint32_t))));
  if (!slots_) throw std::bad_alloc();
  slot_count_ = record_count;
}

// Packs kind and index into one slot, so an index that would spill into the kind bits is refused.
// The id is not checked and must be below the record count. Different ids have different slots,
// which lets parallel runs enter theirs without a lock.
void ContextIndexTable::Enter(EntityId id, Kind kind, uint32_t index) {
  if (index > kIndexMask) throw std::length_error("a drawing context holds too many elements for a project file");
  slots_[id.GetValue()] = (static_cast<uint32_t>(kind) << kKindShift) | index;
}

uint32_t ContextIndexTable::At(EntityId id, Kind kind) const {
  const uint64_t value = id.GetValue();
  // Fails for an id beyond the table, for a slot never entered or cleared again, and for an
  // element of another kind. The shift binds tighter than the comparison, so it is the kind bits
  // that are compared.
  if (value < slot_count_ && slots_[value] >> kKindShift == static_cast<uint32_t>(kind)) {
    return slots_[value] & kIndexMask;
  }
  throw std::out_of_range(
      fmt::format("entity {} is not a live {} of the drawing context being written", value, KindName(kind)));
}

// Zeroes just the slots of the given members, so the cost follows the size of the context and not
// of the whole model. Left in place, the entries would let a later context resolve references to
// elements that are not its own.
void ContextIndexTable::Clear(const detail::MemberIds& ids) {
  ForEachRun(ids.size(),
             [&](size_t run) { ForEachMemberOfRun(ids, run, [&](EntityId id) { slots_[id.GetValue()] = 0; }); });
}

// Collects a context's offsets until EncodeEntities writes the table that joins them. The
// TableVector members are vectors already in the buffer; the std::vector ones are still to be
// written as vectors.
struct ProjectEncoder::WrittenContents {
  flatbuffers::Offset<flatbuffers::Vector<const Vec3*>> vertices;
  TableVector<Edge> edges;
  std::vector<flatbuffers::Offset<Curve>> curves;
  TableVector<Loop> loops;
  TableVector<Face> faces;
  std::vector<flatbuffers::Offset<Guide>> guides;
  std::vector<flatbuffers::Offset<Text>> texts;
  std::vector<flatbuffers::Offset<Dimension>> dimensions;
  std::vector<flatbuffers::Offset<SectionPlane>> section_planes;
  std::vector<flatbuffers::Offset<Container>> containers;
};

// Works in two parallel passes. The first counts the live vertices of each run; the sums of those
// counts then tell each run its first index, so the second can write positions without waiting and
// the indices have no gaps. Both passes must apply the same liveness test.
void ProjectEncoder::EncodeVertices(const detail::ContextContents& contents, WrittenContents& written) {
  const detail::MemberIds& members = contents.vertices;
  std::vector<uint32_t> counts(RunCount(members.size()), 0);
  ForEachRun(members.size(), [&](size_t run) {
    ForEachMemberOfRun(members, run, [&](EntityId id) { counts[run] += Live(id, EntityType::kVertex) != nullptr; });
  });
  const std::vector<uint32_t> starts = RunStarts(counts);
  // The extra element leaves room for the vector's length and its alignment.
  MakeRoom(sizeof(Vec3) * (uint64_t{starts.back()} + 1));
  Vec3* positions = nullptr;
  // `positions` points into the builder's buffer, so nothing may be added to the builder until the
  // runs below have finished.
  written.vertices = builder_.CreateUninitializedVectorOfStructs(starts.back(), &positions);
  ForEachRun(members.size(), [&](size_t run) {
    uint32_t index = starts[run];
    ForEachMemberOfRun(members, run, [&](EntityId id) {
      const detail::EntityRecord* record = Live(id, EntityType::kVertex);
      if (record == nullptr) return;
      // Edges find their end points through these entries, so vertices have to be encoded first.
      context_indices_.Enter(id, ContextIndexTable::Kind::kVertex, index);
      positions[index++] = PointToVec3(record->payload.Get<detail::VertexRecord>().position);
    });
  });
}

void ProjectEncoder::EncodeEdges(const detail::ContextContents& contents, WrittenContents& written) {
  // The generic lambda picks the WriteEdge overload by the type of `out`: the builder one for
  // ElementOutput, the direct one for RunOutput.
  written.edges = WriteElements<Edge>(
      contents.edges, EntityType::kEdge, ContextIndexTable::Kind::kEdge, kEdgeShapeRoom, &EdgeTableBound,
      [&](auto& out, EntityId, const detail::EdgeRecord& edge) { return WriteEdge(out, edge); });
}

// Handles every edge, with or without plugin data. A start or end that is not a live vertex of
// this context makes the lookup throw.
flatbuffers::Offset<Edge> ProjectEncoder::WriteEdge(ElementOutput& out, const detail::EdgeRecord& edge) const {
  const int32_t layer = LayerIndex(edge.attributes->layer);
  const auto plugin_data = edge.attributes->plugin_data ? KeyValuesInto(out.builder, *edge.attributes->plugin_data) : 0;
  const int32_t material = MaterialIndex(edge.attributes->material);
  const uint32_t end = context_indices_.At(edge.end, ContextIndexTable::Kind::kVertex);
  const uint32_t start = context_indices_.At(edge.start, ContextIndexTable::Kind::kVertex);
  MakeRoomIn(out.builder, 0);
  return CreateEdge(out.builder, start, end, material, edge.soft, edge.smooth, edge.hidden, plugin_data, layer);
}

// Writes without a builder, and gives up on an edge with plugin data, after which WriteElements
// writes the entire run again through the other overload. The lookups keep that overload's order,
// so an edge with several broken references fails with the same message either way.
std::optional<uint32_t> ProjectEncoder::WriteEdge(RunOutput& run, const detail::EdgeRecord& edge) const {
  const detail::EdgeAttributes& attributes = *edge.attributes;
  const int32_t layer = LayerIndex(attributes.layer);
  if (attributes.plugin_data) return std::nullopt;
  const int32_t material = MaterialIndex(attributes.material);
  const uint32_t end = context_indices_.At(edge.end, ContextIndexTable::Kind::kVertex);
  const uint32_t start = context_indices_.At(edge.start, ContextIndexTable::Kind::kVertex);
  return WriteEdgeTable(run.writer, start, end, material, edge.soft, edge.smooth, edge.hidden, layer);
}

void ProjectEncoder::EncodeCurves(const detail::ContextContents& contents, WrittenContents& written) {
  // Tested before draining, so a context without curves leaves its edges deferred.
  if (contents.curves.empty()) return;
  // Curves read the indices of the edges, which a deferred fill enters.
  DrainFills();
  std::unordered_set<uint64_t> written_curves;
  for (EntityId id : contents.edges) {
    const detail::EntityRecord* record = Live(id, EntityType::kEdge);
    if (record == nullptr) continue;
    const detail::OptionalId curve_id = record->payload.Get<detail::EdgeRecord>().curve;
    if (!curve_id) continue;
    const detail::EntityRecord* curve = state_.entities.FindLive(*curve_id);
    // Many edges share a curve, and the set lets it be written at the first edge that names it. A
    // curve that no live edge names is therefore not written.
    if (curve == nullptr || !written_curves.insert(curve_id->GetValue()).second) continue;
    const detail::ArcCurveRecord* arc =
        curve->type == EntityType::kArcCurve ? curve->payload.GetIf<detail::ArcCurveRecord>() : nullptr;
    // The two curve types keep their edges in different records; `arc` being null marks the plain
    // kind from here on.
    const std::vector<EntityId>& edges = arc != nullptr ? arc->edges : curve->payload.Get<detail::CurveRecord>().edges;
    index_scratch_.clear();
    // Throws when the curve names an edge that is not live in this context, rather than writing a
    // shorter curve.
    for (EntityId edge : edges) index_scratch_.push_back(context_indices_.At(edge, ContextIndexTable::Kind::kEdge));
    const auto edge_indices = Vector(std::span<const uint32_t>(index_scratch_));
    if (arc == nullptr) {
      // A plain curve leaves all the arc fields at their defaults.
      written.curves.push_back(CreateCurve(builder_, edge_indices));
      continue;
    }
    const Vec3 center = PointToVec3(arc->center);
    const Vec3 normal = VectorToVec3(arc->normal);
    const Vec3 x_axis = VectorToVec3(arc->x_axis);
    written.curves.push_back(CreateCurve(builder_, edge_indices, true, &center, arc->radius, &normal, &x_axis,
                                         arc->start_angle, arc->end_angle, arc->is_circle));
  }
}

// Loops store edge indices, so their fill must come after that of the edges. Deferred fills run in
// the order they were queued, which keeps this true.
void ProjectEncoder::EncodeLoops(const detail::ContextContents& contents, WrittenContents& written) {
  written.loops = WriteElements<Loop>(
      contents.loops, EntityType::kLoop, ContextIndexTable::Kind::kLoop, kLoopShapeRoom, &LoopTableBound,
      [&](auto& out, EntityId id, const detail::LoopRecord& loop) { return WriteLoop(out, id, loop); });
}

// Turns each edge use, an entity of its own, into an edge index and a direction flag. The caller's
// vector is cleared and reused, and since each run brings its own, runs do not share it. A use
// that is not live throws, because leaving it out would change the loop's outline.
void ProjectEncoder::CollectEdgeUses(std::vector<EdgeUse>& uses, EntityId id, const detail::LoopRecord& loop) const {
  uses.clear();
  for (EntityId use_id : loop.edge_uses) {
    const detail::EntityRecord* use = Live(use_id, EntityType::kEdgeUse);
    if (use == nullptr) {
      throw std::out_of_range(fmt::format("edge use {} of loop {} is not live", use_id.GetValue(), id.GetValue()));
    }
    const auto& edge_use = use->payload.Get<detail::EdgeUseRecord>();
    uses.emplace_back(context_indices_.At(edge_use.edge, ContextIndexTable::Kind::kEdge), edge_use.reversed);
  }
}

flatbuffers::Offset<Loop> ProjectEncoder::WriteLoop(ElementOutput& out, EntityId id,
                                                    const detail::LoopRecord& loop) const {
  CollectEdgeUses(out.edge_uses, id, loop);
  MakeRoomIn(out.builder, out.edge_uses.size() * sizeof(EdgeUse));
  // The vector must be complete before CreateLoop starts the table that points to it.
  const auto edge_uses = out.builder.CreateVectorOfStructs(out.edge_uses.data(), out.edge_uses.size());
  return CreateLoop(out.builder, edge_uses);
}

std::optional<uint32_t> ProjectEncoder::WriteLoop(RunOutput& run, EntityId id, const detail::LoopRecord& loop) const {
  CollectEdgeUses(run.edge_uses, id, loop);
  return WriteLoopTable(run.writer, run.edge_uses);
}

// No kind is passed: nothing in a context refers to its faces by index, so none is entered in the
// index table.
void ProjectEncoder::EncodeFaces(const detail::ContextContents& contents, WrittenContents& written) {
  written.faces =
      WriteElements<Face>(contents.faces, EntityType::kFace, std::nullopt, kFaceShapeRoom, &FaceTableBound,
                          [&](auto& out, EntityId, const detail::FaceRecord& face) { return WriteFace(out, face); });
}

// Needs the loops' indices entered. One loop that is not live in the context fails the face.
void ProjectEncoder::CollectLoopIndices(std::vector<uint32_t>& indices, const detail::FaceRecord& face) const {
  indices.clear();
  for (EntityId loop : face.loops) indices.push_back(context_indices_.At(loop, ContextIndexTable::Kind::kLoop));
}

// The loop indices are gathered up front but written after plugin data and transform. That is free
// to choose, as long as every vector precedes CreateFace.
flatbuffers::Offset<Face> ProjectEncoder::WriteFace(ElementOutput& out, const detail::FaceRecord& face) const {
  CollectLoopIndices(out.indices, face);
  const int32_t layer = LayerIndex(face.attributes->layer);
  const auto plugin_data = face.attributes->plugin_data ? KeyValuesInto(out.builder, *face.attributes->plugin_data) : 0;
  flatbuffers::Offset<flatbuffers::Vector<double>> uv_transform = 0;
  if (face.attributes->uv_transform) {
    MakeRoomIn(out.builder, sizeof(model::UvTransform));
    uv_transform =
        out.builder.CreateVector(face.attributes->uv_transform->data(), face.attributes->uv_transform->size());
  }
  const int32_t material = MaterialIndex(face.attributes->material);
  MakeRoomIn(out.builder, out.indices.size() * sizeof(uint32_t));
  const auto loops = out.builder.CreateVector(out.indices.data(), out.indices.size());
  return CreateFace(out.builder, loops, material, -1, face.hidden, uv_transform, 0, plugin_data, layer);
}

// Plugin data is again left to the builder overload, while a uv transform can be written directly.
std::optional<uint32_t> ProjectEncoder::WriteFace(RunOutput& run, const detail::FaceRecord& face) const {
  CollectLoopIndices(run.indices, face);
  const detail::FaceAttributes& attributes = *face.attributes;
  const int32_t layer = LayerIndex(attributes.layer);
  if (attributes.plugin_data) return std::nullopt;
  // Stays empty when the face has no transform; otherwise it views the face's own attributes
  // without copying them.
  std::span<const double> uv_transform;
  if (attributes.uv_transform) uv_transform = *attributes.uv_transform;
  return WriteFaceTable(run.writer, run.indices, MaterialIndex(attributes.material), face.hidden, uv_transform, layer);
}

// Writes one table per live member and the vector of their offsets, and returns that vector. Short
// lists go through the encoder's builder one by one. Longer ones get a window per run in the
// buffer, sized by `shape_room` and `bound`, which threads fill at once, either now or later
// through a pending fill.
template <typename Table, typename Record, typename Write>
ProjectEncoder::TableVector<Table> ProjectEncoder::WriteElements(const detail::MemberIds& members, EntityType type,
                                                                 std::optional<ContextIndexTable::Kind> kind,
                                                                 uint64_t shape_room,
                                                                 TableBound (*bound)(const Record&),
                                                                 const Write& write) {
  // Captures by value because the fill copies it and may run after this method has returned.
  const auto record_of = [this, type](EntityId id) -> const Record* {
    const detail::EntityRecord* record = Live(id, type);
    return record == nullptr ? nullptr : &record->payload.template Get<Record>();
  };
  const auto write_here = [&] {
    // The tables read the indices the deferred ones enter.
    DrainFills();
    std::vector<flatbuffers::Offset<Table>> tables;
    ElementOutput out{builder_, {}, {}};
    for (const EntityId id : members) {
      const Record* record = record_of(id);
      if (record == nullptr) continue;
      // The number of tables written so far is the index, so dead members leave no gap.
      if (kind) context_indices_.Enter(id, *kind, static_cast<uint32_t>(tables.size()));
      tables.push_back(write(out, id, *record));
    }
    return Vector(std::span<const flatbuffers::Offset<Table>>(tables));
  };
  if (members.size() < parallel::kMinItems) return write_here();
  // Layouts are found by the address of the member list, so `members` must be the very list in the
  // state and not a copy. The layout is moved out, as it is used once.
  const auto found = run_layouts_.find(&members);
  RunLayout layout =
      found != run_layouts_.end() ? std::move(found->second) : LayOutRuns(state_, members, type, shape_room, bound);
  // Window tops as distances below the top of them all, and the index of each run's first table.
  std::vector<uint64_t> tops = RunStarts(layout.windows);
  // With windows of 400 and 256 bytes the tops are 0, 400 and 656, so run 1 lies between 656 and
  // 400 bytes below the common top.
  std::vector<uint32_t> firsts = RunStarts(layout.counts);
  const uint64_t total = tops.back();
  const uint32_t table_count = firsts.back();

  // Remembered so that a failed attempt can be taken off the builder completely.
  const flatbuffers::uoffset_t size_before = builder_.GetSize();
  // Covers the windows, one offset per table, the vector's length and the alignment.
  MakeRoom(total + sizeof(flatbuffers::uoffset_t) * (uint64_t{table_count} + 1) + sizeof(uint64_t));
  // Each run lays out its tables relative to its window's top, so the tops must be aligned for the
  // file's widest scalars or 8-byte values would end up misaligned.
  builder_.Align(sizeof(uint64_t));
  const flatbuffers::uoffset_t base = builder_.GetSize();
  uint8_t* const top = builder_.ClaimBytes(total) + total;
  // The vector of the tables lies just below them, so the runs fill in its offsets as they write the tables.
  uint8_t* slots = nullptr;
  const flatbuffers::uoffset_t vector =
      builder_.CreateUninitializedVector(table_count, sizeof(flatbuffers::uoffset_t), &slots);
  // Builder offsets count from the buffer's end. The vector begins with its length, so its first
  // element is one uoffset_t nearer to the end than the size now reached.
  const flatbuffers::uoffset_t first_slot = builder_.GetSize() - sizeof(flatbuffers::uoffset_t);

  // Writes the tables and their offsets, telling `finalized`, when there is one, from where down the windows are
  // written and `tables_final`, when given, of each run's tables; false when a window fell short.
  auto fill = [this, &members, kind, write, record_of, windows = std::move(layout.windows), tops = std::move(tops),
               firsts = std::move(firsts), top, base, slots, first_slot](
                  const std::function<void(const uint8_t* written_from)>& finalized, const TablesFinal* tables_final) {
    // A deferred fill runs after this method and its caller have returned. `write` is copied, but
    // what it captured by reference is not, so it may use the encoder and its own arguments and no
    // locals of the calling method. `members` has to live on as well.
    const size_t run_count = windows.size();
    // An exception must not leave a worker, so each run keeps its own. The flags are bytes and not
    // vector<bool>, whose packed bits could not be set by several threads at once.
    std::vector<std::exception_ptr> failures(run_count);
    std::vector<uint8_t> outgrown(run_count, 0);
    // When this is true, the last run gets a window of 0 bytes, so its first table outgrows it and
    // the fallback is taken.
    const bool last_window_short = TakeShortRunWindow();
    const auto fill_run = [&](size_t run) {
      uint8_t* const window_top = top - tops[run];
      const size_t window = last_window_short && run + 1 == run_count ? 0 : windows[run];
      // Added to an offset within the run, this gives the table's offset in the encoder's buffer.
      const auto run_base = static_cast<flatbuffers::uoffset_t>(base + tops[run]);
      // Writes the run's tables through `out`; false when `out` leaves one to the builder.
      const auto write_run = [&](auto& out) {
        uint32_t index = firsts[run];
        bool complete = true;
        ForEachMemberOfRun(members, run, [&](EntityId id) {
          // Once a table could not be written, the remaining members of the run are passed over,
          // as the whole run will be written again.
          const Record* record = complete ? record_of(id) : nullptr;
          if (record == nullptr) return;
          // A second pass over the run enters the same indices again, which changes nothing.
          if (kind) context_indices_.Enter(id, *kind, index);
          const std::optional<uint32_t> written = TableOffset(write(out, id, *record));
          if (!written) {
            complete = false;
            return;
          }
          const flatbuffers::uoffset_t table = run_base + *written;
          // An offset counts from where it is stored.
          flatbuffers::WriteScalar<flatbuffers::uoffset_t>(slots + sizeof(flatbuffers::uoffset_t) * index,
                                                           first_slot - sizeof(flatbuffers::uoffset_t) * index - table);
          ++index;
        });
        return complete;
      };
      size_t written = 0;
      try {
        // The direct writer goes first. If it leaves a table out, a builder starts again at the
        // window's top and overwrites what was written, so a run never mixes the two.
        RunOutput direct{RunTableWriter(window_top, window), {}, {}};
        if (write_run(direct)) {
          written = direct.writer.Size();
        } else {
          RunWindowAllocator allocator(window_top, window);
          flatbuffers::FlatBufferBuilder run_builder(window, &allocator);
          ElementOutput out{run_builder, {}, {}};
          // The result needs no check, since a builder always returns an offset; running out of
          // room throws instead.
          write_run(out);
          written = run_builder.GetSize();
        }
      } catch (const RunWindowOutgrown&) {
        outgrown[run] = 1;
        return;
      } catch (...) {
        failures[run] = std::current_exception();
        return;
      }
      // Below the tables lie the writer's notes, or nothing: the file holds zeros there.
      std::memset(window_top - windows[run], 0, windows[run] - written);
      // Told only after the run's tables and the zeros below them are in place. The range is half
      // open: firsts[run] up to but not including firsts[run + 1].
      if (tables_final != nullptr) (*tables_final)(kListOf<Table>, firsts[run], firsts[run + 1]);
    };
    // The runs written from the top down with none missing, whose windows the write may take: runs finish in any
    // order, and each one that closes a gap tells at once rather than at the end of a batch of runs.
    std::mutex written_mutex;
    std::vector<uint8_t> written(run_count, 0);
    size_t written_from_top = 0;
    const auto fill_and_tell = [&](size_t run) {
      fill_run(run);
      // A failed run is never marked as written, so the finished stretch ends above it and nothing
      // below is announced as final.
      if (!finalized || outgrown[run] != 0 || failures[run]) return;
      size_t below = 0;
      {
        const std::scoped_lock lock(written_mutex);
        written[run] = 1;
        const size_t before = written_from_top;
        while (written_from_top < run_count && written[written_from_top] != 0) ++written_from_top;
        // Nothing is told if the gap is still open, nor after the last run: RunFills then reports
        // the end of the whole fill, which includes the offsets below the windows.
        if (written_from_top == before || written_from_top == run_count) return;
        // With runs 0 and 2 of 4 written, run 1 closes the gap, the count goes from 1 to 3, and
        // everything above the top of run 3 is final.
        below = written_from_top;
      }
      // Called outside the lock so that a slow receiver does not hold up other runs, which means a
      // later call may carry a higher address than an earlier one.
      finalized(top - tops[below]);
    };
    ForEachRun(members.size(), fill_and_tell);
    // Comes before the failures: a rewrite meets any fault of the model again and reports it then.
    if (std::ranges::find(outgrown, 1) != outgrown.end()) return false;
    // Rethrows that of the first failed run in list order, so the error does not depend on which
    // thread failed first.
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
    return true;
  };
  if (deferring_) {
    // Has to precede the next line, which would otherwise overwrite the old end and hide that the
    // buffer moved under fills already queued.
    CheckFillsInPlace();
    fills_end_ = BufferEnd();
    // The span runs from the start of the offset vector to the top of the windows, the part of the
    // buffer this fill still has to write.
    pending_fills_.push_back({std::move(fill), builder_.GetCurrentBufferPointer(), top});
    return TableVector<Table>(vector);
  }
  // A bound that fell short is a fault of this encoder, not of the model: the list is written again here.
  if (!fill(nullptr, nullptr)) {
    // Removes the vector, the windows and the padding, so the list is written as if the attempt
    // had not been made. Indices already entered are overwritten with equal ones.
    builder_.PopBytes(builder_.GetSize() - size_before);
    return write_here();
  }
  return TableVector<Table>(vector);
}

// The annotation list mixes texts, dimensions and section planes, so it is walked once for each
// type, and Live picks out the matching ones.
void ProjectEncoder::EncodeAnnotations(const detail::ContextContents& contents, WrittenContents& written) {
  for (EntityId id : contents.guides) {
    const detail::EntityRecord* record = Live(id, EntityType::kGuide);
    if (record == nullptr) continue;
    const auto& guide = record->payload.Get<detail::GuideRecord>();
    const Vec3 position = PointToVec3(guide.position);
    const Vec3 direction = VectorToVec3(guide.direction);
    MakeRoom(0);
    written.guides.push_back(CreateGuide(builder_, &position, &direction, guide.hidden, LayerIndex(guide.layer)));
  }
  for (EntityId id : contents.annotations) {
    const detail::EntityRecord* record = Live(id, EntityType::kText);
    if (record == nullptr) continue;
    const auto& text = record->payload.Get<detail::TextRecord>();
    const auto label = String(text.text);
    flatbuffers::Offset<flatbuffers::String> font = 0;
    // An empty font leaves the field out instead of storing an empty string.
    if (!text.style.font.empty()) font = String(text.style.font);
    const Vec3 point = PointToVec3(text.point);
    const Vec3 leader = VectorToVec3(text.leader);
    const std::optional<ScreenPosition> screen =
        text.screen_position ? std::optional(ScreenPosition(text.screen_position->x, text.screen_position->y))
                             : std::nullopt;
    const model::Color& c = text.style.color;
    const Color color(c.red, c.green, c.blue, c.alpha);
    // The optional must be a named local, because its address is passed; a null pointer leaves the
    // position out.
    written.texts.push_back(CreateText(builder_, label, &point, &leader, screen ? &*screen : nullptr, text.hidden,
                                       LayerIndex(text.layer), font, text.style.size, &color));
  }
  for (EntityId id : contents.annotations) {
    const detail::EntityRecord* record = Live(id, EntityType::kLinearDimension);
    if (record == nullptr) continue;
    const auto& dimension = record->payload.Get<detail::DimensionRecord>();
    const auto text = String(dimension.text);
    const Vec3 start = PointToVec3(dimension.start);
    const Vec3 end = PointToVec3(dimension.end);
    const Vec3 offset = VectorToVec3(dimension.offset);
    written.dimensions.push_back(
        CreateDimension(builder_, &start, &end, &offset, text, dimension.hidden, LayerIndex(dimension.layer)));
  }
  // Must keep the list order and filter of NumberDefinitionsAndSectionPlanes, whose numbers the
  // scenes store.
  for (EntityId id : contents.annotations) {
    const detail::EntityRecord* record = Live(id, EntityType::kSectionPlane);
    if (record == nullptr) continue;
    const auto& plane = record->payload.Get<detail::SectionPlaneRecord>();
    flatbuffers::Offset<flatbuffers::String> name = 0;
    if (!plane.name.empty()) name = String(plane.name);
    flatbuffers::Offset<flatbuffers::String> symbol = 0;
    if (!plane.symbol.empty()) symbol = String(plane.symbol);
    const Vec3 point = PointToVec3(plane.point);
    const Vec3 normal = VectorToVec3(plane.normal);
    MakeRoom(0);
    written.section_planes.push_back(CreateSectionPlane(builder_, &point, &normal, name, symbol, plane.active,
                                                        plane.hidden, LayerIndex(plane.layer)));
  }
}

void ProjectEncoder::EncodeContainers(const detail::ContextContents& contents, WrittenContents& written) {
  // Groups and component instances together, in one ascending id order.
  std::vector<EntityId> ids;
  ids.reserve(contents.instances.size() + contents.groups.size());
  for (EntityId id : contents.instances) ids.push_back(id);
  for (EntityId id : contents.groups) ids.push_back(id);
  std::ranges::sort(ids);
  for (EntityId id : ids) {
    const detail::EntityRecord* record = state_.entities.FindLive(id);
    // Both container types share one record type, so FindLive is used and the type is checked by
    // hand.
    if (record == nullptr || (record->type != EntityType::kComponentInstance && record->type != EntityType::kGroup)) {
      continue;
    }
    const auto& container = record->payload.Get<detail::ContainerRecord>();
    const auto name = String(container.name);
    const std::array<double, 12> values = TransformInFileOrder(container.transformation);
    const auto transform = Vector(std::span<const double>(values));
    const auto plugin_data = EncodeKeyValues(container.plugin_data);
    const int32_t layer = LayerIndex(container.layer);
    const int32_t material = MaterialIndex(container.material);
    // The definitions were all numbered beforehand, so one whose table is not written yet can be
    // named here. A container whose definition is unknown throws.
    const auto definition = static_cast<uint32_t>(definitions_.At(container.definition, "component definitions"));
    written.containers.push_back(CreateContainer(builder_, name, definition, transform, material, container.hidden,
                                                 record->type == EntityType::kGroup, plugin_data, layer));
  }
}

// Each step reads indices entered by earlier ones: edges need vertices, curves and loops need
// edges, and faces need loops. The order of the calls below must keep to that.
flatbuffers::Offset<Entities> ProjectEncoder::EncodeEntities(uint64_t context) {
  if (context >= state_.contexts.size() || !state_.contexts[context].live) {
    throw std::out_of_range(fmt::format("drawing context {} is not live", context));
  }
  const detail::ContextContents& contents = state_.contexts[context];
  // The root's contents come last, so nothing after them reads the tables they leave unwritten.
  deferring_ = defer_fills_ && context == 0;
  WrittenContents written;
  EncodeVertices(contents, written);
  EncodeEdges(contents, written);
  EncodeCurves(contents, written);
  EncodeLoops(contents, written);
  EncodeFaces(contents, written);
  EncodeAnnotations(contents, written);
  EncodeContainers(contents, written);
  // The root's contents are written last, after which the table is not read.
  if (context != 0) {
    // A context that gets here was filled on the spot, since only the root defers, so no pending
    // fill still needs these entries.
    context_indices_.Clear(contents.vertices);
    context_indices_.Clear(contents.edges);
    context_indices_.Clear(contents.loops);
  }

  // Texts, dimensions and section planes are left out when empty; curves, containers and guides
  // are written as empty vectors.
  const auto optional_vector = [&]<typename T>(const std::vector<T>& tables) {
    return tables.empty() ? flatbuffers::Offset<flatbuffers::Vector<T>>() : Vector(std::span<const T>(tables));
  };
  const auto curves = Vector(std::span<const flatbuffers::Offset<Curve>>(written.curves));
  const auto containers = Vector(std::span<const flatbuffers::Offset<Container>>(written.containers));
  const auto guides = Vector(std::span<const flatbuffers::Offset<Guide>>(written.guides));
  const auto texts = optional_vector(written.texts);
  const auto dimensions = optional_vector(written.dimensions);
  const auto section_planes = optional_vector(written.section_planes);
  return CreateEntities(builder_, written.vertices, written.edges, curves, written.loops, written.faces, containers,
                        guides, texts, dimensions, section_planes);
}

}  // namespace model::project
