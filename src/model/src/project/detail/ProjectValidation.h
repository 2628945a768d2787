// Whether a structurally sound project buffer describes a buildable model: the project-wide checks, the checks of
// one drawing context's contents, and the UTF-8 and plugin-data tests both share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/detail/MemoryRegions.h"
#include "foundation/camera/Camera.h"
#include "project/detail/ProjectFile_generated.h"

namespace model::project {

// Success, or the message of the first problem found.
using ProjectCheck = std::expected<void, std::string>;

// Every check below reads a buffer the verifier has accepted (or the encoder has just finished): offsets are in
// bounds and required fields present. Nothing is repaired; the first problem ends the check.

// What the checks of every context may leave out: the checks of each edge and each loop, when the verifier ran them
// beside its check of their tables and every one passed.
enum class ElementChecks : uint8_t { kNone, kEdgesAndLoopsPassed };

// Per loop of a context whose faces passed, where the one face that lists it does: the face's position in the high
// half, the loop's position in that face's list in the low half. The checks find them, and keep them for contexts of
// many faces when asked, so that building those need not walk the faces for them again.
struct LoopPlaces {
  const Entities* entities = nullptr;
  model::detail::UnsetVector<uint64_t> places;
};
using KeptLoopPlaces = std::vector<LoopPlaces>;

// The long lists of the root contents, whose elements a save may check run by run as their tables are written.
enum class ElementList : uint8_t { kEdges, kLoops, kFaces };
// The root contents' lists that passed such checks element by element, which the root's checks then leave out; for
// the faces, with every loop listed by one face only and every loop listed.
struct PassedRootLists {
  bool edges = false;
  bool loops = false;
  bool faces = false;
};

// Version, units, materials, layers, the root contents, the definitions, their nesting, document plugin data, the
// camera, scenes, transition and sun, in that order.
[[nodiscard]] ProjectCheck ValidateProject(const Project& project, ElementChecks checked = ElementChecks::kNone,
                                           KeptLoopPlaces* kept = nullptr, PassedRootLists passed_root = {});
// No definition places itself through its contents, and no chain of nested definitions is deeper than 256.
[[nodiscard]] ProjectCheck ValidateDefinitionNesting(const Project& project);
// Finite values, eye and target apart, up neither zero nor along the view, field of view in (0, 180) degrees.
[[nodiscard]] bool IsValidProjectCamera(const camera::Camera& camera);

// The contents of one drawing context: references, edge lengths, curves and arcs, loops, faces and their normals,
// containers and annotations. `entities` is the project's root contents or one of its definitions'.
[[nodiscard]] ProjectCheck ValidateGeometry(const Entities& entities, const Project& project,
                                            ElementChecks checked = ElementChecks::kNone,
                                            KeptLoopPlaces* kept = nullptr, PassedRootLists passed = {});
// Counts of the project-wide lists that elements refer to.
struct ProjectCounts {
  uint64_t materials = 0;
  uint64_t definitions = 0;
  uint64_t layers = 0;
};
[[nodiscard]] ProjectCounts CountsOf(const Project& project);
// Whether the i-th edge, or the i-th loop, of `entities` passes the checks ValidateGeometry runs on it; its table
// and the lists it refers to must have passed the verifier.
[[nodiscard]] bool EdgePasses(const Entities& entities, const Project& project, const ProjectCounts& counts,
                              uint32_t i);
[[nodiscard]] bool LoopPasses(const Entities& entities, uint32_t i);

// One bit per loop of a context, claimed at most once, from any thread.
class LoopClaims {
 public:
  explicit LoopClaims(uint64_t loop_count) : words_((loop_count + 63) / 64) {}
  // False when the loop was claimed already.
  bool Claim(uint32_t loop) {
    const uint64_t bit = uint64_t{1} << (loop % 64);
    return (words_[loop / 64].fetch_or(bit, std::memory_order_relaxed) & bit) == 0;
  }

 private:
  std::vector<std::atomic<uint64_t>> words_;
};
// Whether the i-th face of `entities` passes the checks ValidateGeometry runs on it, its loops claimed in `claims`
// (a loop claimed before fails it); the vertices, edges and loops it refers to must be final. Every face passes
// the face checks exactly when each passes this with one shared set of claims and they list every loop.
[[nodiscard]] bool FacePasses(const Entities& entities, const ProjectCounts& counts, uint32_t i, LoopClaims& claims);
// Non-empty keys, valid UTF-8, no key twice in one vector; an absent vector passes.
[[nodiscard]] ProjectCheck ValidatePluginData(const flatbuffers::Vector<flatbuffers::Offset<KeyValue>>* entries);

// Strict UTF-8 (RFC 3629); NUL bytes are allowed, the empty text is valid.
[[nodiscard]] bool IsValidUtf8(const uint8_t* bytes, size_t length);
[[nodiscard]] inline bool IsValidUtf8(const flatbuffers::String& text) {
  return IsValidUtf8(text.Data(), text.size());
}

}  // namespace model::project
