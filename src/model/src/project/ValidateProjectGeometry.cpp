// Checks of one drawing context's contents in a project buffer, and the UTF-8 and plugin-data tests.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/LowestFailure.h"
#include "core/detail/MemoryRegions.h"
#include "core/detail/PlanarPolygon.h"
#include "core/validation/detail/AnnotationValidity.h"
#include "foundation/geometry/PolygonNormal.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/text/Utf8.h"
#include "model/TextStyle.h"
#include "model/ValueChecks.h"
#include "project/detail/ProjectTableReaders.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {

namespace {

using cgmath::Point3;
using cgmath::Vector3;

// Builds the error half of an expected from a fixed message. It converts to ProjectCheck at the
// return, so a check can write `return GeometryFailure(...)` without naming its own result type.
std::unexpected<std::string> GeometryFailure(const char* message) {
  return std::unexpected<std::string>(message);
}

// `what` is named with its article: "a vertex".
std::unexpected<std::string> OutsideRangeFailure(std::string_view what) {
  return std::unexpected("Project contains " + std::string(what) + " outside " + model::CoordinateRangeText());
}

// Names a record of the checked context for a message: "edge 2 of the root contents", "face 0 of definition 1".
// Only a failure asks, so finding a definition's place by its contents may walk the list.
struct RecordNames {
  const Entities& entities;
  const Project& project;

  std::string operator()(const char* kind, uint32_t index) const {
    const std::string name = std::string(kind) + " " + std::to_string(index) + " of ";
    const auto& definitions = *project.definitions();
    for (flatbuffers::uoffset_t d = 0; d < definitions.size(); ++d) {
      // Contents are identified by address, not by value: two definitions with equal contents stay
      // distinct, but `entities` must be a reference into the same buffer as `project`. A copy
      // would match no definition and be named as the root contents.
      if (definitions.Get(d)->entities() == &entities) return name + "definition " + std::to_string(d);
    }
    return name + "the root contents";
  }
};

// Unsigned indices: a negative stored value reads as a huge one and is out of range.
bool IndexBelow(uint32_t index, uint64_t count) {
  return index < count;
}
// Material and layer indices: -1 for none, else 0 <= i < count.
bool OptionalIndexBelow(int32_t index, uint64_t count) {
  return index == -1 || (index >= 0 && static_cast<uint64_t>(index) < count);
}

// Present, with three finite coordinates.
bool IsFiniteVec(const Vec3* v) {
  return v != nullptr && std::isfinite(v->x()) && std::isfinite(v->y()) && std::isfinite(v->z());
}

// Present, with three coordinates in the supported coordinate range.
bool IsInRangeVec(const Vec3* v) {
  return v != nullptr && model::IsInCoordinateRange(v->x()) && model::IsInCoordinateRange(v->y()) &&
         model::IsInCoordinateRange(v->z());
}

// Finite, but not within the supported coordinate range: refused with the range named rather than as damage.
bool IsBeyondRangeVec(const Vec3* v) {
  // False for a missing or nonfinite vector as well, so a false result doesn't mean the vector is
  // usable. Callers follow it with IsInRangeVec, which turns those cases into the general failure.
  return IsFiniteVec(v) && !IsInRangeVec(v);
}

// Set bits of a fixed size, one per edge or loop of the context.
class ClaimBits {
 public:
  // Rounds up to whole 32-bit words: 33 edges get (33 + 31) / 32 = 2 words. A count of 0 gives no
  // words, so there is then no index that may be claimed.
  explicit ClaimBits(uint64_t count) : words_((count + 31) / 32, 0) {}
  // False when the bit was already set.
  bool Claim(uint32_t index) {
    // Index 33 falls in word 33 / 32 = 1, bit 33 % 32 = 1. The index isn't tested here, so the
    // caller must have found it below the count. The read and the write are separate plain steps,
    // so one object can't be claimed from by several threads.
    uint32_t& word = words_[index / 32];
    const uint32_t bit = uint32_t{1} << (index % 32);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

 private:
  std::vector<uint32_t> words_;
};

// Runs check(i) for each position of a list, long lists in parallel, and returns the failure a check in order
// would meet first.
template <typename Check>
ProjectCheck CheckEach(uint64_t count, const Check& check) {
  // The checks of a long list run on several threads, so `check` may read shared state but not
  // change it without synchronization. A passing position maps to nullopt, a failing one to its
  // message.
  std::optional<std::string> failure =
      model::detail::FirstFailure<std::string>(count, [&](size_t i) -> std::optional<std::string> {
        // The lists counted here are flatbuffers vectors, whose sizes are themselves uoffset_t, so
        // narrowing the position loses nothing.
        ProjectCheck result = check(static_cast<flatbuffers::uoffset_t>(i));
        if (result) return std::nullopt;
        return std::move(result.error());
      });
  if (failure) return std::unexpected(std::move(*failure));
  return {};
}

ProjectCheck CheckVertices(const Entities& entities) {
  const auto& vertices = *entities.vertices();
  return CheckEach(vertices.size(), [&](flatbuffers::uoffset_t i) -> ProjectCheck {
    // Finiteness is tested first, so that a NaN or infinite coordinate is reported as damage and
    // the range message is left for ordinary numbers that are too large.
    if (!IsFiniteVec(vertices.Get(i))) return GeometryFailure("Project contains a nonfinite vertex");
    if (!IsInRangeVec(vertices.Get(i))) {
      return OutsideRangeFailure("a vertex");
    }
    return {};
  });
}

// Editing merges points within the kernel's tolerance, so an edge shorter than that can only come from a file.
ProjectCheck CheckEdge(const Entities& entities, const ProjectCounts& counts, const RecordNames& names,
                       flatbuffers::uoffset_t i) {
  const auto& vertices = *entities.vertices();
  const Edge& edge = *entities.edges()->Get(i);
  // The index tests must come before the length test below, which reads both vertices through
  // these indices. `start` and `end` are required, while material and layer may be -1.
  if (!IndexBelow(edge.start(), vertices.size()) || !IndexBelow(edge.end(), vertices.size()) ||
      !OptionalIndexBelow(edge.material(), counts.materials) || !OptionalIndexBelow(edge.layer(), counts.layers))
    return GeometryFailure("Project contains an invalid edge reference");
  // Compares positions, not indices: two different vertices at the same place fail just as an edge
  // from a vertex to itself does.
  if (model::detail::SamePoint(ToPoint(*vertices.Get(edge.start())), ToPoint(*vertices.Get(edge.end()))))
    return std::unexpected("Project contains a zero-length edge: " + names("edge", i));
  return ValidatePluginData(edge.plugin_data());
}

ProjectCheck CheckEdges(const Entities& entities, const ProjectCounts& counts, const RecordNames& names) {
  return CheckEach(entities.edges()->size(),
                   [&](flatbuffers::uoffset_t i) { return CheckEdge(entities, counts, names, i); });
}

// Frame, angle range and vertex positions of an arc curve whose edges are known to be in range.
ProjectCheck CheckArc(const Curve& curve, const Entities& entities) {
  // Missing vectors are caught here, before they are dereferenced below. The radius test is
  // written as !(radius > 0), which refuses zero and negative values alike.
  if (!IsFiniteVec(curve.center()) || !IsFiniteVec(curve.normal()) || !IsFiniteVec(curve.x_axis()) ||
      !std::isfinite(curve.radius()) || !(curve.radius() > 0) || !std::isfinite(curve.start_angle()) ||
      !std::isfinite(curve.end_angle()))
    return GeometryFailure("Project contains invalid arc geometry");
  const Point3<double> center = ToPoint(*curve.center());
  const Vector3<double> n = ToVector(*curve.normal());
  const Vector3<double> x = ToVector(*curve.x_axis());
  const double radius = curve.radius();
  const double start = curve.start_angle();
  const double end = curve.end_angle();
  // The double just above 2 pi, so that a full turn of exactly 2 pi passes.
  constexpr double kLongestSweep = 6.283185307179587;
  // The frame must be two unit vectors at right angles, within 1e-6 on the squared lengths and on
  // the dot product. The angles must increase: a start of 1 and an end of 0.5 is refused rather
  // than read as wrapping round.
  if (std::abs(Dot(n, n) - 1) > 1e-6 || std::abs(Dot(x, x) - 1) > 1e-6 || std::abs(Dot(n, x)) > 1e-6 ||
      !(start < end) || end - start > kLongestSweep)
    return GeometryFailure("Project contains an invalid analytic arc frame or angle range");

  // The allowance grows with the radius but never drops below 1e-6: a radius of 250 allows 2.5e-4,
  // a radius of 0.5 still allows 1e-6.
  const double tolerance = radius > 1 ? 1e-6 * radius : 1e-6;
  const auto& vertices = *entities.vertices();
  const auto& edges = *entities.edges();
  const auto on_circle = [&](uint32_t vertex) {
    const Vector3<double> offset = ToPoint(*vertices.Get(vertex)) - center;
    // Both tests are needed. The distance from the center alone would accept any point of a
    // sphere, and the offset along the normal alone any point of the plane.
    return std::abs(Length(offset) - radius) <= tolerance && std::abs(Dot(offset, n)) <= tolerance;
  };
  // The edge indices are used without a test, because CheckCurves has already found them in range,
  // and the edges' vertex indices passed with the edges.
  for (const uint32_t edge : *curve.edges()) {
    if (!on_circle(edges.Get(edge)->start()) || !on_circle(edges.Get(edge)->end()))
      return GeometryFailure("Project arc vertices do not match its analytic circle");
  }

  // Completes the frame to a right-handed one: a normal of (0, 0, 1) and an x axis of (1, 0, 0)
  // give (0, 1, 0). It needs no normalizing, since n and x were just found to be unit and
  // perpendicular.
  const Vector3<double> y = Cross(n, x);
  // The stored order and direction of the edges matter: the arc begins at the start of its first
  // edge and finishes at the end of its last. The same edges listed backwards would put the ends
  // at the wrong angles.
  const Point3<double> first = ToPoint(*vertices.Get(edges.Get(curve.edges()->Get(0))->start()));
  const Point3<double> last = ToPoint(*vertices.Get(edges.Get(curve.edges()->Get(curve.edges()->size() - 1))->end()));
  bool ends_match = Distance(first, ArcPoint(center, x, y, curve, start)) <= tolerance &&
                    Distance(last, ArcPoint(center, x, y, curve, end)) <= tolerance;
  // A circle must also close and turn fully. Each end may be off its own angle's point by the
  // tolerance, so the two are compared with each other too. A sweep of 6.2 marked as a circle
  // fails, being about 0.083 short of 2 pi.
  if (ends_match && curve.is_circle())
    ends_match = Distance(first, last) <= tolerance && std::abs((end - start) - 2 * std::numbers::pi) <= 1e-6;
  if (!ends_match) return GeometryFailure("Project arc endpoints do not match its analytic angles");
  return {};
}

// Runs in order on one thread, since all curves share the claimed bits. An edge may belong to at
// most one curve and be listed once in it.
ProjectCheck CheckCurves(const Entities& entities) {
  const uint64_t edge_count = entities.edges()->size();
  ClaimBits claimed(edge_count);
  for (const Curve* curve : *entities.curves()) {
    if (curve->edges()->size() == 0) return GeometryFailure("Project contains an empty curve");
    for (const uint32_t edge : *curve->edges()) {
      // The range test stands first because Claim would index past its words for an edge beyond
      // the count.
      if (!IndexBelow(edge, edge_count) || !claimed.Claim(edge))
        return GeometryFailure("Project contains invalid or shared curve membership");
    }
    if (!curve->is_arc()) continue;
    // Reached after the whole edge list of the curve has passed, which CheckArc relies on when it
    // follows those indices and takes the first and last.
    if (auto arc = CheckArc(*curve, entities); !arc) return arc;
  }
  return {};
}

ProjectCheck CheckLoop(const Entities& entities, flatbuffers::uoffset_t i) {
  const uint64_t edge_count = entities.edges()->size();
  const auto& uses = *entities.loops()->Get(i)->edge_uses();
  if (uses.size() == 0) return GeometryFailure("Project contains an empty loop");
  for (const EdgeUse* use : uses) {
    // HasNormal later follows these indices into the edge list without testing them, so a face can
    // be checked only after its loops.
    if (!IndexBelow(use->edge(), edge_count)) return GeometryFailure("Project contains an invalid loop edge");
  }
  return {};
}

ProjectCheck CheckLoops(const Entities& entities) {
  return CheckEach(entities.loops()->size(), [&](flatbuffers::uoffset_t i) { return CheckLoop(entities, i); });
}

// An absent placement is valid and means the face stores none. A stored one needs exactly nine
// finite values, so an empty list is refused.
bool IsValidPlacement(const flatbuffers::Vector<double>* values) {
  if (values == nullptr) return true;
  if (values->size() != 9) return false;
  for (const double value : *values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// Per loop, the first place a face lists it: the face's position in the high half, the loop's position in the
// face's list in the low half. A loop listed again anywhere after that place is shared.
struct LoopListings {
  model::detail::UnsetVector<uint64_t> first;
  uint64_t count = 0;  // loops listed by all faces together
};

// Faces are walked in parallel, and the result is the same whatever order the threads run in,
// because each slot keeps the smallest place offered to it.
LoopListings ListLoops(const flatbuffers::Vector<flatbuffers::Offset<Face>>& faces, uint64_t loop_count) {
  model::detail::UnsetVector<uint64_t> first;
  // The starting value has all bits set, above the place of any listing, so the first listing to
  // arrive replaces it. A loop that no face lists keeps it.
  model::detail::ResizeFilledInParallel(first, loop_count, ~uint64_t{0});
  std::atomic<uint64_t> count = 0;
  parallel::ParallelFor(faces.size(), [&](size_t begin, size_t end) {
    uint64_t listed = 0;
    for (size_t f = begin; f < end; ++f) {
      const auto& loops = *faces.Get(static_cast<flatbuffers::uoffset_t>(f))->loops();
      listed += loops.size();
      for (flatbuffers::uoffset_t j = 0; j < loops.size(); ++j) {
        // A bad index is passed over just to keep the write in bounds. CheckFaces meets the same
        // index again and reports it.
        if (!IndexBelow(loops[j], loop_count)) continue;
        const std::atomic_ref<uint64_t> slot(first[loops[j]]);
        // Comparing places as plain integers orders them by face, then by position in the face.
        // Position 2 of face 3 is 3 * 2^32 + 2 = 12884901890, which is above any position of face
        // 2.
        const uint64_t place = (uint64_t{f} << 32) | j;
        // An atomic minimum. A failed exchange reloads `seen`, so the loop ends either when this
        // place is stored or when another thread has stored a smaller one.
        for (uint64_t seen = slot.load(); place < seen && !slot.compare_exchange_weak(seen, place);) {
        }
      }
    }
    // Added once per range rather than per face, to spare the shared counter. Relaxed order is
    // enough for a sum that is read after the parallel loop has finished.
    count.fetch_add(listed, std::memory_order_relaxed);
  });
  return {std::move(first), count.load()};
}

// Whether the kernel finds a normal for the face's outer loop, through the start of each edge use; the loop, edge
// and vertex indices have passed.
bool HasNormal(const Face& face, const Entities& entities) {
  // Reused from face to face, as opening checks millions of them; a very long loop's room is not kept.
  constexpr size_t kKeptCorners = 4096;
  thread_local std::vector<Point3<double>> corners;
  // The vector outlives the call, so the corners of the face this thread checked before must be
  // dropped first.
  corners.clear();
  // Takes the face's loop 0 and ignores the others. The face must have at least one loop, which
  // CheckFaceFields ensures.
  for (const EdgeUse* use : *entities.loops()->Get(face.loops()->Get(0))->edge_uses()) {
    const Edge& edge = *entities.edges()->Get(use->edge());
    // A reversed use runs from the edge's end to its start, so it begins at the end vertex: an
    // edge from 3 to 7 gives vertex 7 when reversed and 3 otherwise.
    corners.push_back(ToPoint(*entities.vertices()->Get(use->reversed() ? edge.end() : edge.start())));
  }
  const bool has_normal = geometry::PolygonNormal(corners).has_value();
  if (corners.capacity() > kKeptCorners) corners = {};
  return has_normal;
}

// What a face holds of its own: loops, material and layer indices, plugin data and texture placements.
ProjectCheck CheckFaceFields(const Face& face, const ProjectCounts& counts) {
  if (face.loops()->size() == 0 || !OptionalIndexBelow(face.material(), counts.materials) ||
      !OptionalIndexBelow(face.back_material(), counts.materials) || !OptionalIndexBelow(face.layer(), counts.layers))
    return GeometryFailure("Project contains invalid face data");
  if (auto plugin_data = ValidatePluginData(face.plugin_data()); !plugin_data) return plugin_data;
  if (!IsValidPlacement(face.uv_transform()) || !IsValidPlacement(face.back_uv_transform()))
    return GeometryFailure("Project contains invalid texture coordinates");
  return {};
}

ProjectCheck CheckFaces(const Entities& entities, const ProjectCounts& counts, const RecordNames& names,
                        KeptLoopPlaces* kept) {
  const uint64_t loop_count = entities.loops()->size();
  const auto& faces = *entities.faces();
  // Must be complete before the check below starts, as each face compares its own places with the
  // smallest ones found over all faces.
  LoopListings listings = ListLoops(faces, loop_count);
  auto checked = CheckEach(faces.size(), [&](flatbuffers::uoffset_t f) -> ProjectCheck {
    const Face& face = *faces.Get(f);
    if (auto fields = CheckFaceFields(face, counts); !fields) return fields;
    const auto& loops = *face.loops();
    for (flatbuffers::uoffset_t j = 0; j < loops.size(); ++j) {
      // A loop passes at its first place and fails at any later one. If face 1 lists loop 5 at
      // position 0 and face 4 lists it at position 2, the slot holds 1 * 2^32, so face 4 is the
      // one that fails. A loop repeated within a single face fails the same way.
      if (!IndexBelow(loops[j], loop_count) || listings.first[loops[j]] != ((uint64_t{f} << 32) | j))
        return GeometryFailure("Project contains invalid or shared face loops");
    }
    if (!HasNormal(face, entities))
      return std::unexpected("Project contains a face without a normal: " + names("face", f));
    return {};
  });
  if (!checked) return checked;
  // Every face passed, so each listed loop is a distinct one: the count tells whether any is left out.
  if (listings.count != loop_count) return GeometryFailure("Project contains unowned loops");
  // Kept just for contents with enough faces, and after all of them passed, so a kept table names
  // the one place of each loop. The move empties `listings.first`, which must not be read
  // afterwards. The entry points at `entities`, so the buffer must outlive it.
  if (kept != nullptr && faces.size() >= parallel::kMinItems) kept->push_back({&entities, std::move(listings.first)});
  return {};
}

ProjectCheck CheckContainers(const Entities& entities, const ProjectCounts& counts) {
  for (const Container* container : *entities.containers()) {
    const flatbuffers::Vector<double>& transform = *container->transform();
    // The size test also guards the loop below: with `usable` false no element is read, so a
    // transform with fewer than 12 values is never indexed past its end.
    bool usable = IndexBelow(container->definition(), counts.definitions) &&
                  OptionalIndexBelow(container->material(), counts.materials) &&
                  OptionalIndexBelow(container->layer(), counts.layers) && transform.size() == 12;
    for (uint32_t i = 0; usable && i < 12; ++i) usable = std::isfinite(transform[i]);
    if (!usable) return GeometryFailure("Project contains an invalid container reference or transform");
    if (!IsValidUtf8(*container->name()))
      return GeometryFailure("Project contains a container name with invalid UTF-8");
    if (auto plugin_data = ValidatePluginData(container->plugin_data()); !plugin_data) return plugin_data;
    // Tested in this order so that a transform that cannot be inverted is named as singular, and
    // the range message is left for one that is otherwise usable.
    if (!model::IsFiniteInvertible(ReadTransform(transform)))
      return GeometryFailure("Project contains a singular container transform");
    if (!model::IsInCoordinateRange(ReadTransform(transform))) return OutsideRangeFailure("a container transform");
  }
  return {};
}

// The model's own test of a section plane's point and normal.
bool IsUsablePlane(const Vec3& point, const Vec3& normal) {
  model::detail::SectionPlaneRecord plane;
  plane.point = ToPoint(point);
  plane.normal = ToVector(normal);
  return model::detail::IsValidSectionPlaneRecord(plane);
}

bool IsValidOptionalUtf8(const flatbuffers::String* text) {
  return text == nullptr || IsValidUtf8(*text);
}

ProjectCheck CheckAnnotations(const Entities& entities, const ProjectCounts& counts) {
  if (entities.guides() != nullptr) {
    for (const Guide* guide : *entities.guides()) {
      // The range failure is asked for first. The general test below would refuse the same guide,
      // but with a message that reads as damage.
      if (IsBeyondRangeVec(guide->position())) return OutsideRangeFailure("a guide");
      if (!IsInRangeVec(guide->position()) || !IsFiniteVec(guide->direction()) ||
          !OptionalIndexBelow(guide->layer(), counts.layers))
        return GeometryFailure("Project contains invalid guide geometry");
    }
  }
  if (entities.texts() != nullptr) {
    for (const Text* text : *entities.texts()) {
      const ScreenPosition* screen = text->screen_position();
      if (IsBeyondRangeVec(text->point()) || IsBeyondRangeVec(text->leader())) return OutsideRangeFailure("a text");
      // The operands run from left to right and stop at the first failure. A text needs at least
      // one byte, while the screen position and the font may be absent.
      if (text->text()->size() == 0 || !IsValidUtf8(*text->text()) || !IsInRangeVec(text->point()) ||
          !IsInRangeVec(text->leader()) ||
          (screen != nullptr &&
           !(model::IsInCoordinateRange(screen->x()) && model::IsInCoordinateRange(screen->y()))) ||
          !OptionalIndexBelow(text->layer(), counts.layers) || !IsValidOptionalUtf8(text->font()) ||
          !ReadTextStyle(*text).IsValid())
        return GeometryFailure("Project contains invalid text");
    }
  }
  if (entities.dimensions() != nullptr) {
    for (const Dimension* dimension : *entities.dimensions()) {
      if (IsBeyondRangeVec(dimension->start()) || IsBeyondRangeVec(dimension->end()) ||
          IsBeyondRangeVec(dimension->offset()))
        return OutsideRangeFailure("a dimension");
      if (!IsInRangeVec(dimension->start()) || !IsInRangeVec(dimension->end()) || !IsInRangeVec(dimension->offset()) ||
          !IsValidOptionalUtf8(dimension->text()) || !OptionalIndexBelow(dimension->layer(), counts.layers))
        return GeometryFailure("Project contains invalid dimension geometry");
    }
  }
  if (entities.section_planes() != nullptr) {
    // Starts afresh for each context, so one plane may be active in the root contents and another
    // in each definition.
    bool seen_active = false;
    for (const SectionPlane* plane : *entities.section_planes()) {
      if (IsBeyondRangeVec(plane->point())) return OutsideRangeFailure("a section plane");
      bool usable = IsInRangeVec(plane->point()) && IsFiniteVec(plane->normal()) &&
                    IsUsablePlane(*plane->point(), *plane->normal()) && IsValidOptionalUtf8(plane->name()) &&
                    IsValidOptionalUtf8(plane->symbol()) && OptionalIndexBelow(plane->layer(), counts.layers);
      if (plane->active()) {
        // The first active plane passes and sets the flag, and a second one in the same list
        // becomes unusable. Inactive planes are not limited in number.
        usable = usable && !seen_active;
        seen_active = true;
      }
      if (!usable) return GeometryFailure("Project contains an invalid section plane");
    }
  }
  return {};
}

}  // namespace

bool IsValidUtf8(const uint8_t* bytes, size_t length) {
  // The leading :: is needed: the functions of the same name in this namespace hide the global
  // one, which takes a string_view.
  return ::IsValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

ProjectCheck ValidatePluginData(const flatbuffers::Vector<flatbuffers::Offset<KeyValue>>* entries) {
  if (entries == nullptr) return {};
  // The views point into the buffer and copy no text. The set is local to the call, so edges and
  // faces can be checked on several threads, and the same key may appear on different elements.
  std::set<std::string_view> keys;
  for (const KeyValue* entry : *entries) {
    const flatbuffers::String& key = *entry->key();
    if (key.size() == 0 || !IsValidUtf8(key) || !IsValidUtf8(*entry->value()))
      return GeometryFailure("Project contains invalid plugin data");
    // Comes after the UTF-8 test, so the key quoted in the message is valid text.
    if (!keys.insert(key.string_view()).second)
      return std::unexpected("Project contains plugin data for '" + key.str() + "' twice");
  }
  return {};
}

// The layer list may be absent and then counts as 0, which leaves -1 as the one layer index that
// passes. The material and definition lists are dereferenced untested and must be present.
ProjectCounts CountsOf(const Project& project) {
  return {project.materials()->size(), project.definitions()->size(),
          project.layers() == nullptr ? 0u : project.layers()->size()};
}

// Gives the same verdict as the full validation of this edge, but drops the message. The index
// must be below the edge count, and the vertex positions are read without a test that they are
// finite.
bool EdgePasses(const Entities& entities, const Project& project, const ProjectCounts& counts, uint32_t i) {
  return CheckEdge(entities, counts, RecordNames{entities, project}, i).has_value();
}

bool LoopPasses(const Entities& entities, uint32_t i) {
  return CheckLoop(entities, i).has_value();
}

// Checks one face without the table that CheckFaces builds: sharing shows up through `claims`, so
// the faces of one context must use the same object. Loops claimed before a failure stay claimed.
// The edges and loops must have passed already, as HasNormal follows their indices.
bool FacePasses(const Entities& entities, const ProjectCounts& counts, uint32_t i, LoopClaims& claims) {
  const Face& face = *entities.faces()->Get(i);
  if (!CheckFaceFields(face, counts)) return false;
  const uint64_t loop_count = entities.loops()->size();
  for (const uint32_t loop : *face.loops()) {
    if (!IndexBelow(loop, loop_count) || !claims.Claim(loop)) return false;
  }
  return HasNormal(face, entities);
}

// The steps run in the order they depend on each other: vertices before edges, edges before curves
// and loops, loops before faces. A caller that skips a list vouches for it, since later steps use
// its indices untested. The first failing step decides the message.
ProjectCheck ValidateGeometry(const Entities& entities, const Project& project, ElementChecks checked,
                              KeptLoopPlaces* kept, PassedRootLists passed) {
  const ProjectCounts counts = CountsOf(project);
  const RecordNames names{entities, project};
  const bool edges_and_loops_done = checked == ElementChecks::kEdgesAndLoopsPassed;
  if (auto result = CheckVertices(entities); !result) return result;
  if (!edges_and_loops_done && !passed.edges) {
    if (auto result = CheckEdges(entities, counts, names); !result) return result;
  }
  // Has no skip of its own and runs even when the edges were passed elsewhere, because sharing of
  // edges between curves and the fit of arcs to their vertices are tested here.
  if (auto result = CheckCurves(entities); !result) return result;
  if (!edges_and_loops_done && !passed.loops) {
    if (auto result = CheckLoops(entities); !result) return result;
  }
  // When the faces are skipped nothing is added to `kept`, as CheckFaces is what fills it.
  if (!passed.faces) {
    if (auto result = CheckFaces(entities, counts, names, kept); !result) return result;
  }
  if (auto result = CheckContainers(entities, counts); !result) return result;
  return CheckAnnotations(entities, counts);
}

}  // namespace model::project
