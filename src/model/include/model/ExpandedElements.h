// How many elements a file's placements expand to, counted before a reader builds them: a small file can place a
// definition twice in a definition placed twice, forty levels down, and drawing, picking and saving visit every
// placement of every element.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

// The most elements a file opened or imported may add by placing what it holds, every further placement of a
// definition counting its contents once more: of the order of the largest copy and scene builds the kernel takes.
// What the file holds once is bounded by its size, so a plain mesh of millions of faces still opens.
inline constexpr uint64_t kMaxExpandedElements = 1'000'000;

// Definitions as a reader sees them, by index: each one's own elements (edges, faces, texts and the like; not its
// placements) and the definitions its placements show, one entry per placement.
struct PlacementGraph {
  std::vector<uint64_t> own;
  std::vector<std::vector<uint32_t>> placed;
  // The elements the file itself holds (each definition's own, or each mesh's once however often it is shown):
  // showing each of them once adds nothing to what was read.
  uint64_t held_once = 0;
};

// The elements a walk from `root` meets when every placement is expanded: the root's own elements, and per
// placement 1 plus its definition's count. Saturates at `ceiling`; none when a definition places itself. Walked with
// a stack of its own and each definition counted once, so it takes time in the graph's size, not the count's.
[[nodiscard]] std::optional<uint64_t> CountExpandedElements(const PlacementGraph& graph, uint32_t root,
                                                            uint64_t ceiling);

// What the walk from `root` meets beyond the elements the file holds once, saturating just past
// kMaxExpandedElements; none when a definition places itself.
[[nodiscard]] std::optional<uint64_t> CountPlacedBeyondHeld(const PlacementGraph& graph, uint32_t root);

// Whether what placements add passes kMaxExpandedElements (a definition placing itself does not: the readers refuse
// that with their own message).
[[nodiscard]] bool ExceedsExpandedElements(const PlacementGraph& graph, uint32_t root);

// "its components expand to more than 1000000 elements, more than Quarvel opens": a reader's refusal.
[[nodiscard]] std::string ExpandedElementsMessage();

}  // namespace model
