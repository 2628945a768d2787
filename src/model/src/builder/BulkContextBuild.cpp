// Bulk creation of a drawing context's vertices, edges, loops with their edge uses, and faces.
#include "builder/detail/BulkContextBuild.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <numeric>
#include <optional>
#include <ranges>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/detail/ModelBuilderImpl.h"
#include "core/detail/Check.h"
#include "core/detail/MemoryRegions.h"
#include "core/detail/ModelState.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

// All ids are worked out before any record is written, from the store's current count and prefix
// sums over the use counts, so workers can place records in any order and refer to ones not placed
// yet. Each build keeps one order of steps: MakeRoom, Place from the workers, RaiseCount, then the
// context's member lists through Append. LoopLayout serves builds whose faces follow all the
// loops, FaceAfterLoopsLayout those where each face follows its own loops. The caller's callbacks
// run inside ParallelFor, so they must stand concurrent calls.
constexpr std::string_view kBulkBuildSource = "src\\model\\src\\BulkContextBuild";

// Runs shorter than this join a list one id at a time when the build fills blocks.
constexpr size_t kShortRun = 256;

// Where the records of the loops go: each loop's edge uses, then the loop, loop after loop from `base` on.
class LoopLayout {
 public:
  LoopLayout(uint64_t base, const BulkLoops& loops) : base_(base) {
    // Left unset: the workers write every entry, taking the faults of its fresh pages side by side.
    starts_.resize(loops.count + 1);
    starts_[0] = base;
    parallel::ParallelFor(loops.count, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) starts_[i + 1] = loops.use_count(i) + 1;
    });
    // Each entry after the first holds a loop's use count plus one for the loop itself, so the
    // running sum gives ids. With base 10 and loops of 3 and 4 uses, 10, 4, 5 becomes 10, 14, 19:
    // the first loop's uses are 10 to 12 and the loop is 13.
    std::inclusive_scan(starts_.begin(), starts_.end(), starts_.begin());
  }

  uint32_t UseCount(uint64_t loop) const { return static_cast<uint32_t>(starts_[loop + 1] - starts_[loop] - 1); }
  EntityId UseId(uint64_t loop, uint32_t k) const { return EntityId(starts_[loop] + k); }
  EntityId LoopId(uint64_t loop) const { return EntityId(starts_[loop + 1] - 1); }
  // The first id after the loops.
  uint64_t End() const { return starts_.back(); }
  uint64_t TotalUses() const { return End() - base_ - LoopCount(); }

  // The ids of the uses at positions [begin, end) of all the loops' uses in order.
  void WriteUseIds(uint64_t begin, uint64_t end, EntityId* out) const {
    // Binary search for the loop that holds position begin, so a worker can start in the middle
    // without walking from the first loop.
    uint64_t loop = *std::ranges::partition_point(std::views::iota(uint64_t{0}, LoopCount()),
                                                  [&](uint64_t i) { return UsesBefore(i + 1) <= begin; });
    for (uint64_t u = begin; u < end; ++u) {
      while (UsesBefore(loop + 1) <= u) ++loop;
      out[u - begin] = UseId(loop, static_cast<uint32_t>(u - UsesBefore(loop)));
    }
  }

 private:
  uint64_t LoopCount() const { return starts_.size() - 1; }
  // Takes the earlier loops' own ids out of the distance from the base: with starts 10, 14, 19,
  // loop 1 has 14 - 10 - 1 = 3 uses before it.
  uint64_t UsesBefore(uint64_t loop) const { return starts_[loop] - base_ - loop; }

  uint64_t base_;
  UnsetVector<uint64_t> starts_;  // per loop, its first use's id; then the first id after the loops
};

// Per loop, 1 + the number of the face that lists it, or 0. A loop two faces list ends with the later one, as
// one-at-a-time steps leave it, whichever thread comes last.
std::vector<uint64_t> FacesOfLoops(uint64_t loop_count, const BulkFaces& faces) {
  std::vector<uint64_t> face_of_loop;
  ResizeMappedInParallel<uint64_t>(face_of_loop, loop_count, 0);
  parallel::ParallelFor(faces.count, [&](size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) {
      const uint32_t n = faces.loop_count(f);
      for (uint32_t j = 0; j < n; ++j) {
        const uint64_t loop = faces.loop_at(f, j);
        QUARVEL_CHECK(loop < loop_count, kBulkBuildSource, "a face names loop {}, beyond the loops built", loop);
        const std::atomic_ref<uint64_t> slot(face_of_loop[loop]);
        // Raises the slot to f + 1 unless it already holds as much; a failed exchange reloads
        // seen. If faces 2 and 5 both list a loop, the slot ends at 6 in whatever order they come.
        // Relaxed order is enough because the slot guards no other data.
        uint64_t seen = slot.load(std::memory_order_relaxed);
        while (seen < f + 1 && !slot.compare_exchange_weak(seen, f + 1, std::memory_order_relaxed)) {
        }
      }
    }
  });
  return face_of_loop;
}

// Where the records of faces that each follow their loops go: per face, per loop its uses then the loop, then the
// face.
class FaceAfterLoopsLayout {
 public:
  FaceAfterLoopsLayout(uint64_t base, const BulkFacesAfterLoops& faces) : base_(base) {
    first_loop_.resize(faces.loop_counts.size() + 1);
    // Written from the second entry on; the first keeps the 0 that resize gave it, so entry f is
    // the number of loops before face f.
    std::inclusive_scan(faces.loop_counts.begin(), faces.loop_counts.end(), first_loop_.begin() + 1, std::plus<>(),
                        uint64_t{0});
    // The fill below and the id sums index by loop, so both counts of the loops must agree before
    // either runs.
    QUARVEL_CHECK(first_loop_.back() == faces.use_counts.size(), kBulkBuildSource,
                  "the faces list {} loops, not as many as given", first_loop_.back());
    first_use_.resize(faces.use_counts.size() + 1);
    std::inclusive_scan(faces.use_counts.begin(), faces.use_counts.end(), first_use_.begin() + 1, std::plus<>(),
                        uint64_t{0});
    face_of_loop_.resize(faces.use_counts.size());
    for (uint64_t f = 0; f + 1 < first_loop_.size(); ++f) {
      std::fill(face_of_loop_.begin() + static_cast<ptrdiff_t>(first_loop_[f]),
                face_of_loop_.begin() + static_cast<ptrdiff_t>(first_loop_[f + 1]), f);
    }
  }

  uint64_t FaceCount() const { return first_loop_.size() - 1; }
  uint64_t LoopCount() const { return first_use_.size() - 1; }
  uint64_t UseCount() const { return first_use_.back(); }
  uint64_t End() const { return base_ + UseCount() + LoopCount() + FaceCount(); }
  uint64_t FirstLoop(uint64_t face) const { return first_loop_[face]; }
  uint64_t FirstUse(uint64_t loop) const { return first_use_[loop]; }

  // A use comes after all earlier uses, the loops before its own and the faces before its face,
  // each taking one id. With base 10 and a first face whose loops have 4 and 3 uses, use 4 in loop
  // 1 is 10 + 4 + 1 + 0 = 15, that loop is 10 + 7 + 1 + 0 = 18 and the face is 10 + 7 + 2 + 0 =
  // 19.
  EntityId UseId(uint64_t use, uint64_t loop) const { return EntityId(base_ + use + loop + face_of_loop_[loop]); }
  EntityId LoopId(uint64_t loop) const { return EntityId(base_ + first_use_[loop + 1] + loop + face_of_loop_[loop]); }
  EntityId FaceId(uint64_t face) const {
    const uint64_t loops = first_loop_[face + 1];
    return EntityId(base_ + first_use_[loops] + loops + face);
  }

  // The ids of the uses at positions [begin, end) of all the loops' uses in order.
  void WriteUseIds(uint64_t begin, uint64_t end, EntityId* out) const {
    // The entry before the upper bound is the last loop that starts at or before begin, which
    // passes over loops without uses that share its start.
    uint64_t loop = static_cast<uint64_t>(std::ranges::upper_bound(first_use_, begin) - first_use_.begin()) - 1;
    for (uint64_t u = begin; u < end; ++u) {
      while (first_use_[loop + 1] <= u) ++loop;
      out[u - begin] = UseId(u, loop);
    }
  }

 private:
  uint64_t base_;
  std::vector<uint64_t> first_loop_;    // per face, then the loop count
  std::vector<uint64_t> first_use_;     // per loop, then the use count
  std::vector<uint64_t> face_of_loop_;  // per loop
};

}  // namespace

BulkContextBuild::BulkContextBuild(ModelBuilder& builder, const Entities& context, bool fill_last_blocks)
    : impl_(builder.Building()), fill_last_blocks_(fill_last_blocks) {
  const std::optional<uint64_t> resolved = impl_.ResolveContext(context);
  QUARVEL_CHECK(resolved.has_value(), kBulkBuildSource, "bulk contents need a drawing context of their builder");
  context_ = *resolved;
  // Only a caller that checked them (TrustCheckedGeometry) vouches for these records.
  impl_.geometry_unvouched = true;
}

// Sets a flag apart from geometry_unvouched, which the constructor raises; constructing a
// BulkContextBuild later does not clear it.
void BulkContextBuild::TrustCheckedGeometry(ModelBuilder& builder) {
  builder.Building().geometry_checked = true;
}

// The callback fills out from index 0 with the ids for positions [begin, end) of the run being
// added, not of the whole list. The short path calls it once for the entire run, which fits the
// stack buffer because it has at most 255 ids.
void BulkContextBuild::Append(MemberIds& list, size_t count,
                              const std::function<void(size_t, size_t, EntityId*)>& write) const {
  if (!fill_last_blocks_ || count >= kShortRun) {
    list.AppendInParallel(count, write);
    return;
  }
  std::array<EntityId, kShortRun> ids;
  write(0, count, ids.data());
  for (size_t i = 0; i < count; ++i) list.PushBack(ids[i]);
}

ModelState& BulkContextBuild::State() const {
  return *impl_.state;
}

EntityId BulkContextBuild::AddVertices(uint64_t count, const std::function<Point3(uint64_t)>& position_at) {
  return AddRecords(count, EntityType::kVertex,
                    [&](uint64_t i) { return EntityPayload(VertexRecord{position_at(i)}); });
}

EntityId BulkContextBuild::AddEdges(uint64_t count, const std::function<EdgeRecord(uint64_t)>& edge_at) {
  return AddRecords(count, EntityType::kEdge, [&](uint64_t i) { return EntityPayload(edge_at(i)); });
}

// Record i gets the id first + i. For a count of 0 the returned id belongs to no record yet.
EntityId BulkContextBuild::AddRecords(uint64_t count, EntityType type,
                                      const std::function<EntityPayload(uint64_t)>& payload_at) {
  RecordStore& records = State().entities;
  const uint64_t first = records.Count();
  // Every chunk exists before the workers start, and the first writes to the fresh memory spread over them.
  records.MakeRoom(first + count);
  parallel::ParallelFor(count, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) records.Place(EntityId(first + i), {type, false, payload_at(i)});
  });
  // Raised only after the workers are done, when each new slot below the count holds its record.
  records.RaiseCount(first + count);
  EnterRange(type, first, count);
  return EntityId(first);
}

// Fits runs of consecutive ids only. Element types enter two lists, that of their type and
// kElements, in the same order.
void BulkContextBuild::EnterRange(EntityType type, uint64_t first, uint64_t count) {
  const auto consecutive = [&](size_t begin, size_t end, EntityId* out) {
    for (size_t i = begin; i < end; ++i) out[i - begin] = EntityId(first + i);
  };
  Append(State().MemberList(context_, MemberListOfType(type)), count, consecutive);
  if (IsElementType(type)) Append(State().MemberList(context_, ListNumber::kElements), count, consecutive);
}

// Returns the first face's id; the others follow it one by one. Loops are placed before the faces
// they name, which works because first_face is known from the layout.
EntityId BulkContextBuild::AddLoopsAndFaces(const BulkLoops& loops, const BulkFaces& faces) {
  RecordStore& records = State().entities;
  const LoopLayout layout(records.Count(), loops);
  // The table is built only when the caller gives no face_of_loop. A given one is used as it is
  // and must name a face for each loop, since it has no value for none.
  const std::vector<uint64_t> face_of_loop =
      faces.face_of_loop ? std::vector<uint64_t>() : FacesOfLoops(loops.count, faces);
  const uint64_t first_face = layout.End();
  const auto face_id = [&](uint64_t loop) {
    if (faces.face_of_loop) return EntityId(first_face + faces.face_of_loop(loop));
    // The table holds the face number plus one: 0 leaves the loop with a default EntityId, 6 means
    // face 5.
    return face_of_loop[loop] == 0 ? EntityId() : EntityId(first_face + face_of_loop[loop] - 1);
  };

  records.MakeRoom(first_face + faces.count);
  parallel::ParallelFor(loops.count, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const EntityId id = layout.LoopId(i);
      LoopRecord loop;
      loop.face = face_id(i);
      loop.edge_uses.reserve(layout.UseCount(i));
      for (uint32_t k = 0; k < layout.UseCount(i); ++k) {
        EdgeUseRecord use = loops.use_at(i, k);
        // The loop and face of a use are set here, whatever use_at put in them.
        use.loop = id;
        use.face = loop.face;
        records.Place(layout.UseId(i, k), {EntityType::kEdgeUse, false, use});
        loop.edge_uses.push_back(layout.UseId(i, k));
      }
      records.Place(id, {EntityType::kLoop, false, std::move(loop)});
    }
  });
  parallel::ParallelFor(faces.count, [&](size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) {
      FaceRecord face = faces.face_at(f);
      const uint32_t n = faces.loop_count(f);
      face.loops.reserve(n);
      for (uint32_t j = 0; j < n; ++j) face.loops.push_back(layout.LoopId(faces.loop_at(f, j)));
      records.Place(EntityId(first_face + f), {EntityType::kFace, false, std::move(face)});
    }
  });
  records.RaiseCount(first_face + faces.count);

  // The uses' ids have gaps where the loops sit, so EnterRange cannot list them. Uses and loops
  // join only their own lists, not kElements.
  Append(State().MemberList(context_, ListNumber::kEdgeUses), layout.TotalUses(),
         [&](size_t begin, size_t end, EntityId* out) { layout.WriteUseIds(begin, end, out); });
  Append(State().MemberList(context_, ListNumber::kLoops), loops.count, [&](size_t begin, size_t end, EntityId* out) {
    for (size_t i = begin; i < end; ++i) out[i - begin] = layout.LoopId(i);
  });
  EnterRange(EntityType::kFace, first_face, faces.count);
  return EntityId(first_face);
}

// Returns the last face's id, where AddLoopsAndFaces returns the first, or a default EntityId when
// there are no faces. One worker makes a face together with its loops and uses, whose ids form one
// unbroken run.
EntityId BulkContextBuild::AddFacesAfterLoops(const BulkFacesAfterLoops& faces) {
  RecordStore& records = State().entities;
  const FaceAfterLoopsLayout layout(records.Count(), faces);
  records.MakeRoom(layout.End());
  parallel::ParallelFor(layout.FaceCount(), [&](size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) {
      const EntityId face_id = layout.FaceId(f);
      FaceRecord face = faces.face_at(f);
      face.loops.reserve(faces.loop_counts[f]);
      for (uint64_t l = layout.FirstLoop(f); l < layout.FirstLoop(f + 1); ++l) {
        const EntityId loop_id = layout.LoopId(l);
        LoopRecord loop;
        loop.face = face_id;
        loop.edge_uses.reserve(faces.use_counts[l]);
        // Here u counts through the uses of all faces, so use_at takes one number for the whole
        // build and not a loop with a position in it.
        for (uint64_t u = layout.FirstUse(l); u < layout.FirstUse(l + 1); ++u) {
          EdgeUseRecord use = faces.use_at(u);
          use.loop = loop_id;
          use.face = face_id;
          records.Place(layout.UseId(u, l), {EntityType::kEdgeUse, false, use});
          loop.edge_uses.push_back(layout.UseId(u, l));
        }
        records.Place(loop_id, {EntityType::kLoop, false, std::move(loop)});
        face.loops.push_back(loop_id);
      }
      records.Place(face_id, {EntityType::kFace, false, std::move(face)});
    }
  });
  records.RaiseCount(layout.End());

  Append(State().MemberList(context_, ListNumber::kEdgeUses), layout.UseCount(),
         [&](size_t begin, size_t end, EntityId* out) { layout.WriteUseIds(begin, end, out); });
  Append(State().MemberList(context_, ListNumber::kLoops), layout.LoopCount(),
         [&](size_t begin, size_t end, EntityId* out) {
           for (size_t i = begin; i < end; ++i) out[i - begin] = layout.LoopId(i);
         });
  // Loops and uses lie between the faces' ids, so the faces cannot go through EnterRange either.
  const auto face_ids = [&](size_t begin, size_t end, EntityId* out) {
    for (size_t i = begin; i < end; ++i) out[i - begin] = layout.FaceId(i);
  };
  Append(State().MemberList(context_, MemberListOfType(EntityType::kFace)), layout.FaceCount(), face_ids);
  Append(State().MemberList(context_, ListNumber::kElements), layout.FaceCount(), face_ids);
  return layout.FaceCount() == 0 ? EntityId() : layout.FaceId(layout.FaceCount() - 1);
}

}  // namespace model::detail
