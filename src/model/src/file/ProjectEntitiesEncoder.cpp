// Encoding the contents of one drawing context: vertices, edges, curves, loops, faces, annotations and containers.
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "core/detail/LargePages.h"
#include "core/detail/ParallelFor.h"
#include "file/detail/ProjectEncoder.h"

namespace project {
namespace {

using model::EntityId;
using model::EntityType;
namespace detail = model::detail;

// Room beyond the estimate of a run's tables, so that its builder rarely grows.
constexpr uint64_t kRunSlackBytes = 4096;

Vec3 PointToVec3(const cgmath::Point3<double>& p) {
  return Vec3(p.x, p.y, p.z);
}
Vec3 VectorToVec3(const cgmath::Vector3<double>& v) {
  return Vec3(v.x, v.y, v.z);
}

// Wording for the error that At throws. The return after the switch covers a value that matches no
// enumerator.
std::string_view KindName(ContextIndexTable::Kind kind) {
  switch (kind) {
    case ContextIndexTable::Kind::kVertex:
      return "vertex";
    case ContextIndexTable::Kind::kEdge:
      return "edge";
    case ContextIndexTable::Kind::kLoop:
      return "loop";
  }
  return "entity";
}

// The file keeps the linear part row by row; the affine keeps it column by column.
std::array<double, 12> TransformInFileOrder(const cgmath::Affine3<double>& transform) {
  const std::array<double, 12> columns = transform.ToArray();
  std::array<double, 12> values{};
  // Entry k is row k / 3 and column k % 3, and a column starts at every third value of the source.
  // Entry 1 thus comes from columns[3], entry 3 from columns[1] and entry 5 from columns[7].
  for (size_t k = 0; k < 9; ++k) values[k] = columns[3 * (k % 3) + k / 3];
  // The last three values lie outside the linear part and keep their places.
  for (size_t k = 9; k < 12; ++k) values[k] = columns[k];
  return values;
}

}  // namespace

// There is one slot per entity record, addressed directly by id value, so record_count must be
// above every id that will be entered. Zero marks a slot as not entered, which requires that no
// Kind has the value 0. Reserving first lets assign fill the storage already set aside.
ContextIndexTable::ContextIndexTable(uint64_t record_count) {
  detail::ReserveInLargePages(slots_, record_count);
  slots_.assign(record_count, 0);
}

void ContextIndexTable::Enter(EntityId id, Kind kind, uint32_t index) {
  // Kind and index share one 32-bit slot, the kind above kKindShift and the index below it. An
  // index wider than the mask would spill into the kind bits and make the entry read as something
  // else, so it is refused.
  if (index > kIndexMask) throw std::length_error("a drawing context holds too many elements for a project file");
  slots_[id.GetValue()] = (static_cast<uint32_t>(kind) << kKindShift) | index;
}

uint32_t ContextIndexTable::At(EntityId id, Kind kind) const {
  const uint64_t value = id.GetValue();
  // The size test comes first, so an id beyond the table is reported and not read. Comparing the
  // kind refuses both an id that was not entered and one entered as another kind, such as an edge
  // used as a vertex.
  if (value < slots_.size() && slots_[value] >> kKindShift == static_cast<uint32_t>(kind)) {
    return slots_[value] & kIndexMask;
  }
  throw std::out_of_range(
      fmt::format("entity {} is not a live {} of the drawing context being written", value, KindName(kind)));
}

void ContextIndexTable::Clear(const detail::MemberIds& ids) {
  // Resets just the listed ids, so the cost follows the size of the context and not of the whole
  // table. Ids that were never entered, such as dead ones, are simply set to zero again.
  for (EntityId id : ids) slots_[id.GetValue()] = 0;
}

// Collects what the Encode steps wrote, kind by kind, until EncodeEntities turns each list into a
// file vector. Vertices are kept by value because they are stored inline; the other lists hold
// offsets of tables already in the builder.
struct ProjectEncoder::WrittenContents {
  std::vector<Vec3> vertices;
  std::vector<flatbuffers::Offset<Edge>> edges;
  std::vector<flatbuffers::Offset<Curve>> curves;
  std::vector<flatbuffers::Offset<Loop>> loops;
  std::vector<flatbuffers::Offset<Face>> faces;
  std::vector<flatbuffers::Offset<Guide>> guides;
  std::vector<flatbuffers::Offset<Text>> texts;
  std::vector<flatbuffers::Offset<Dimension>> dimensions;
  std::vector<flatbuffers::Offset<SectionPlane>> section_planes;
  std::vector<flatbuffers::Offset<Container>> containers;
};

void ProjectEncoder::EncodeVertices(const detail::ContextContents& contents, WrittenContents& written) {
  detail::ReserveInLargePages(written.vertices, contents.vertices.size());
  for (EntityId id : contents.vertices) {
    const detail::EntityRecord* record = Live(id, EntityType::kVertex);
    if (record == nullptr) continue;
    // The index is the position among the live vertices, taken before the push. If ids 10 and 12
    // are live and 11 is not, 10 gets index 0 and 12 gets index 1, with no gap in the file.
    context_indices_.Enter(id, ContextIndexTable::Kind::kVertex, static_cast<uint32_t>(written.vertices.size()));
    written.vertices.push_back(PointToVec3(record->payload.Get<detail::VertexRecord>().position));
  }
}

void ProjectEncoder::EncodeEdges(const detail::ContextContents& contents, WrittenContents& written) {
  // Indices are handed out in this serial pass, before any table is written. WriteElements may
  // then write on several threads, which only read the index table. The position in this list is
  // the edge's index in the file, so the tables must come out in the same order.
  std::vector<EntityId> live;
  detail::ReserveInLargePages(live, contents.edges.size());
  for (EntityId id : contents.edges) {
    if (Live(id, EntityType::kEdge) == nullptr) continue;
    context_indices_.Enter(id, ContextIndexTable::Kind::kEdge, static_cast<uint32_t>(live.size()));
    live.push_back(id);
  }
  detail::ReserveInLargePages(written.edges, live.size());
  // The 16 is the estimated bytes per edge and only sizes the builder of a parallel run: a run of
  // 10000 edges starts with 160000 + 4096 bytes. A low estimate costs a regrowth, not correctness.
  WriteElements(std::span<const EntityId>(live), 16, written.edges, [&](ElementOutput& out, EntityId id) {
    return WriteEdge(out, state_.entities[id].payload.Get<detail::EdgeRecord>());
  });
}

flatbuffers::Offset<Edge> ProjectEncoder::WriteEdge(ElementOutput& out, const detail::EdgeRecord& edge) const {
  const int32_t layer = LayerIndex(edge.layer);
  // FlatBuffers does not allow one object to be started inside another, so the plugin data must be
  // complete before CreateEdge. It goes to out.builder and not to builder_, since other threads
  // may be writing edges at the same moment.
  const auto plugin_data = edge.plugin_data ? KeyValuesInto(out.builder, *edge.plugin_data) : 0;
  const int32_t material = MaterialIndex(edge.material);
  // Throws when an endpoint is not a live vertex of this context, so no edge is written with a
  // dangling index.
  const uint32_t end = context_indices_.At(edge.end, ContextIndexTable::Kind::kVertex);
  const uint32_t start = context_indices_.At(edge.start, ContextIndexTable::Kind::kVertex);
  MakeRoomIn(out.builder, 0);
  return CreateEdge(out.builder, start, end, material, edge.soft, edge.smooth, edge.hidden, plugin_data, layer);
}

void ProjectEncoder::EncodeCurves(const detail::ContextContents& contents, WrittenContents& written) {
  // Curves are reached through their edges, and several edges can name the same one. The set lets
  // just the first of them write it: three edges of one curve give one table, placed where the
  // first edge was met.
  std::unordered_set<uint64_t> written_curves;
  for (EntityId id : contents.edges) {
    const detail::EntityRecord* record = Live(id, EntityType::kEdge);
    if (record == nullptr) continue;
    const detail::OptionalId curve_id = record->payload.Get<detail::EdgeRecord>().curve;
    if (!curve_id) continue;
    const detail::EntityRecord* curve = state_.entities.FindLive(*curve_id);
    // A curve that is no longer live is passed over without entering the set; the insertion
    // reports false for a curve already written.
    if (curve == nullptr || !written_curves.insert(curve_id->GetValue()).second) continue;
    // Null stands for a plain curve, and the choice of edge list and of table form below both hang
    // on it.
    const detail::ArcCurveRecord* arc =
        curve->type == EntityType::kArcCurve ? curve->payload.GetIf<detail::ArcCurveRecord>() : nullptr;
    const std::vector<EntityId>& edges = arc != nullptr ? arc->edges : curve->payload.Get<detail::CurveRecord>().edges;
    index_scratch_.clear();
    // Needs the edge indices that EncodeEdges entered. The edges keep the order of the curve
    // record, and one that is not a live edge of this context throws.
    for (EntityId edge : edges) index_scratch_.push_back(context_indices_.At(edge, ContextIndexTable::Kind::kEdge));
    const auto edge_indices = Vector(std::span<const uint32_t>(index_scratch_));
    if (arc == nullptr) {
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

void ProjectEncoder::EncodeLoops(const detail::ContextContents& contents, WrittenContents& written) {
  std::vector<EntityId> live;
  detail::ReserveInLargePages(live, contents.loops.size());
  for (EntityId id : contents.loops) {
    if (Live(id, EntityType::kLoop) == nullptr) continue;
    // As with edges, the index is fixed before the tables are written, because faces refer to
    // loops by this position.
    context_indices_.Enter(id, ContextIndexTable::Kind::kLoop, static_cast<uint32_t>(live.size()));
    live.push_back(id);
  }
  detail::ReserveInLargePages(written.loops, live.size());
  WriteElements(std::span<const EntityId>(live), 40, written.loops, [&](ElementOutput& out, EntityId id) {
    return WriteLoop(out, id, state_.entities[id].payload.Get<detail::LoopRecord>());
  });
}

flatbuffers::Offset<Loop> ProjectEncoder::WriteLoop(ElementOutput& out, EntityId id,
                                                    const detail::LoopRecord& loop) const {
  // The scratch list belongs to the output and not to the encoder, so parallel runs do not share
  // it. It still has to be emptied for each loop.
  out.edge_uses.clear();
  for (EntityId use_id : loop.edge_uses) {
    const detail::EntityRecord* use = Live(use_id, EntityType::kEdgeUse);
    // A dead edge use inside a live loop is an error, whereas dead members of the context lists
    // are skipped: leaving it out would write a loop with a missing side.
    if (use == nullptr) {
      throw std::out_of_range(fmt::format("edge use {} of loop {} is not live", use_id.GetValue(), id.GetValue()));
    }
    const auto& edge_use = use->payload.Get<detail::EdgeUseRecord>();
    out.edge_uses.emplace_back(context_indices_.At(edge_use.edge, ContextIndexTable::Kind::kEdge), edge_use.reversed);
  }
  MakeRoomIn(out.builder, out.edge_uses.size() * sizeof(EdgeUse));
  const auto edge_uses = out.builder.CreateVectorOfStructs(out.edge_uses.data(), out.edge_uses.size());
  return CreateLoop(out.builder, edge_uses);
}

void ProjectEncoder::EncodeFaces(const detail::ContextContents& contents, WrittenContents& written) {
  std::vector<EntityId> live;
  detail::ReserveInLargePages(live, contents.faces.size());
  // No index is entered for faces, since the index table has no kind for them and nothing written
  // here refers to a face by position.
  for (EntityId id : contents.faces) {
    if (Live(id, EntityType::kFace) != nullptr) live.push_back(id);
  }
  detail::ReserveInLargePages(written.faces, live.size());
  WriteElements(std::span<const EntityId>(live), 20, written.faces, [&](ElementOutput& out, EntityId id) {
    return WriteFace(out, state_.entities[id].payload.Get<detail::FaceRecord>());
  });
}

flatbuffers::Offset<Face> ProjectEncoder::WriteFace(ElementOutput& out, const detail::FaceRecord& face) const {
  // The loop indices are gathered in scratch and become a vector further down, once the other
  // nested objects of the face are finished.
  out.indices.clear();
  for (EntityId loop : face.loops) out.indices.push_back(context_indices_.At(loop, ContextIndexTable::Kind::kLoop));
  const int32_t layer = LayerIndex(face.layer);
  const auto plugin_data = face.plugin_data ? KeyValuesInto(out.builder, *face.plugin_data) : 0;
  // An offset of 0 leaves the field out of the table, and PlacementOf reads an absent field back
  // as no placement.
  flatbuffers::Offset<flatbuffers::Vector<double>> uv_transform = 0;
  if (face.uv_transform) {
    MakeRoomIn(out.builder, sizeof(model::UvTransform));
    uv_transform = out.builder.CreateVector(face.uv_transform->data(), face.uv_transform->size());
  }
  const int32_t material = MaterialIndex(face.material);
  MakeRoomIn(out.builder, out.indices.size() * sizeof(uint32_t));
  const auto loops = out.builder.CreateVector(out.indices.data(), out.indices.size());
  // Back material and back placement are passed as -1 and 0, meaning none, so a face written here
  // is read back through its front material alone.
  return CreateFace(out.builder, loops, material, -1, face.hidden, uv_transform, 0, plugin_data, layer);
}

// Writes one table per id and appends the offsets to `tables` in the order of `ids`, on this
// thread or in parallel runs. The callback may run on several threads at once, so it must write
// through the ElementOutput it is given and only read what it shares with the others.
template <typename Table, typename Write>
void ProjectEncoder::WriteElements(std::span<const EntityId> ids, uint64_t bytes_each,
                                   std::vector<flatbuffers::Offset<Table>>& tables, const Write& write) {
  const auto write_here = [&] {
    ElementOutput out{builder_, {}, {}};
    for (const EntityId id : ids) tables.push_back(write(out, id));
  };
  // Short lists are written straight into builder_, without separate builders to copy from
  // afterwards.
  if (ids.size() < detail::kParallelMinItems) return write_here();
  // One contiguous stretch of the ids, written into a builder of its own. The offsets count within
  // that builder until the run is appended, and begin records where the stretch belongs.
  struct Run {
    size_t begin = 0;
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;
    std::vector<flatbuffers::uoffset_t> offsets;
    std::exception_ptr failure;
  };
  std::mutex mutex;
  std::vector<Run> runs;
  const auto body = [&](size_t begin, size_t end) {
    Run run{begin,
            std::make_unique<flatbuffers::FlatBufferBuilder>(bytes_each * (end - begin) + kRunSlackBytes),
            {},
            nullptr};
    ElementOutput out{*run.builder, {}, {}};
    run.offsets.reserve(end - begin);
    // An exception must not leave the body on a worker thread. It is stored with the run and
    // thrown again later on the calling thread.
    try {
      for (size_t i = begin; i < end; ++i) run.offsets.push_back(write(out, ids[i]).o);
    } catch (...) {
      run.failure = std::current_exception();
    }
    // The lock covers only the hand-over of the finished run; the tables were written without it.
    const std::scoped_lock lock(mutex);
    runs.push_back(std::move(run));
  };
  // When no worker could be started, the runs written so far are dropped and every table is written here.
  if (!detail::ParallelFor(ids.size(), body)) return write_here();
  // Runs arrive in whatever order the threads finish. Sorting by begin restores the order of the
  // ids, which must match the indices already entered: otherwise a reference to edge 5 would find
  // another edge.
  std::ranges::sort(runs, {}, &Run::begin);
  for (const Run& run : runs) {
    // Runs are visited in id order, so when several failed, the one with the lowest ids determines
    // the error the caller sees.
    if (run.failure) std::rethrow_exception(run.failure);
    const size_t size = run.builder->GetSize();
    // The extra eight bytes leave room for the padding that the alignment below may add.
    MakeRoom(size + sizeof(uint64_t));
    // An offset held in the file counts from the end of the buffer, so a run appended at a multiple of the
    // largest alignment keeps every table, vector and number of it aligned.
    builder_.Align(sizeof(uint64_t));
    // Taken after the padding, because the run's offsets are shifted by it. If builder_ held 100
    // bytes, it is padded to 104, and a table at offset 24 of the run ends up at 128. References
    // inside the run are relative distances, so copying the bytes as one block keeps them valid.
    const flatbuffers::uoffset_t base = builder_.GetSize();
    builder_.PushBytes(run.builder->GetCurrentBufferPointer(), size);
    for (const flatbuffers::uoffset_t offset : run.offsets) tables.emplace_back(base + offset);
  }
}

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
  // Texts, linear dimensions and section planes share this one id list. It is walked once per
  // kind, each pass skipping entries of the other kinds, so that each kind fills its own file
  // vector in list order.
  for (EntityId id : contents.annotations) {
    const detail::EntityRecord* record = Live(id, EntityType::kText);
    if (record == nullptr) continue;
    const auto& text = record->payload.Get<detail::TextRecord>();
    // Strings have to be finished before the table that holds them is started, so label and font
    // come ahead of CreateText.
    const auto label = String(text.text);
    flatbuffers::Offset<flatbuffers::String> font = 0;
    if (!text.style.font.empty()) font = String(text.style.font);
    const Vec3 point = PointToVec3(text.point);
    const Vec3 leader = VectorToVec3(text.leader);
    // Kept in a local because CreateText takes an address; without a position it is handed null
    // and the field stays absent.
    const std::optional<ScreenPosition> screen =
        text.screen_position ? std::optional(ScreenPosition(text.screen_position->x, text.screen_position->y))
                             : std::nullopt;
    const model::Color& c = text.style.color;
    const Color color(c.red, c.green, c.blue, c.alpha);
    written.texts.push_back(CreateText(builder_, label, &point, &leader, screen ? &*screen : nullptr, text.hidden,
                                       LayerIndex(text.layer), font, text.style.size, &color));
  }
  for (EntityId id : contents.annotations) {
    const detail::EntityRecord* record = Live(id, EntityType::kLinearDimension);
    if (record == nullptr) continue;
    const auto& dimension = record->payload.Get<detail::DimensionRecord>();
    // Written even when empty, unlike the name and symbol of a section plane, which are left out
    // in that case. TextOf reads both forms back as an empty string.
    const auto text = String(dimension.text);
    const Vec3 start = PointToVec3(dimension.start);
    const Vec3 end = PointToVec3(dimension.end);
    const Vec3 offset = VectorToVec3(dimension.offset);
    written.dimensions.push_back(
        CreateDimension(builder_, &start, &end, &offset, text, dimension.hidden, LayerIndex(dimension.layer)));
  }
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
  // The two lists are joined one after the other, so the ids have to be sorted to interleave
  // groups and instances.
  std::ranges::sort(ids);
  for (EntityId id : ids) {
    // FindLive is used here because two entity types are acceptable; the type is tested separately
    // and anything else is skipped.
    const detail::EntityRecord* record = state_.entities.FindLive(id);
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
    // The file refers to a definition by its index, so definitions_ must already know every
    // definition that a container places.
    const auto definition = static_cast<uint32_t>(definitions_.At(container.definition, "component definitions"));
    written.containers.push_back(CreateContainer(builder_, name, definition, transform, material, container.hidden,
                                                 record->type == EntityType::kGroup, plugin_data, layer));
  }
}

flatbuffers::Offset<Entities> ProjectEncoder::EncodeEntities(uint64_t context) {
  // The bound is tested before the slot is read. A context that is out of range or not live throws
  // before anything is written for it.
  if (context >= state_.contexts.size() || !state_.contexts[context].live) {
    throw std::out_of_range(fmt::format("drawing context {} is not live", context));
  }
  const detail::ContextContents& contents = state_.contexts[context];
  WrittenContents written;
  MakeRoom(contents.vertices.size() * sizeof(Vec3));
  // The sequence matters: edges look up the indices entered for vertices, curves and loops those
  // of edges, and faces those of loops. A step moved ahead of its source would throw from At.
  EncodeVertices(contents, written);
  EncodeEdges(contents, written);
  EncodeCurves(contents, written);
  EncodeLoops(contents, written);
  EncodeFaces(contents, written);
  EncodeAnnotations(contents, written);
  EncodeContainers(contents, written);
  // The index table is kept by the encoder from one context to the next. Clearing the three kinds
  // that were entered makes a later context that refers to an element of this one fail instead of
  // picking up a stale index.
  context_indices_.Clear(contents.vertices);
  context_indices_.Clear(contents.edges);
  context_indices_.Clear(contents.loops);

  // Gives a null offset for an empty list, so the field is absent from the file; the reader tests
  // these lists for null before walking them.
  const auto optional_vector = [&]<typename T>(const std::vector<T>& tables) {
    return tables.empty() ? flatbuffers::Offset<flatbuffers::Vector<T>>() : Vector(std::span<const T>(tables));
  };
  // Vertices, edges, curves, loops, faces and containers are written even when empty, because
  // ContentCounts and BuildModelFromProject dereference them without a test. All vectors must be
  // complete before CreateEntities starts the table that holds them.
  const auto vertices = StructVector(std::span<const Vec3>(written.vertices));
  const auto edges = Vector(std::span<const flatbuffers::Offset<Edge>>(written.edges));
  const auto curves = Vector(std::span<const flatbuffers::Offset<Curve>>(written.curves));
  const auto loops = Vector(std::span<const flatbuffers::Offset<Loop>>(written.loops));
  const auto faces = Vector(std::span<const flatbuffers::Offset<Face>>(written.faces));
  const auto containers = Vector(std::span<const flatbuffers::Offset<Container>>(written.containers));
  const auto guides = Vector(std::span<const flatbuffers::Offset<Guide>>(written.guides));
  const auto texts = optional_vector(written.texts);
  const auto dimensions = optional_vector(written.dimensions);
  const auto section_planes = optional_vector(written.section_planes);
  return CreateEntities(builder_, vertices, edges, curves, loops, faces, containers, guides, texts, dimensions,
                        section_planes);
}

}  // namespace project
