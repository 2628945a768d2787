// How many placed copies a file's placements make, counted before a reader builds them. Definitions and their
// contents are built and kept once and drawn as instances, so what a file holds once costs what its size allows;
// but drawing, picking and saving visit every placed copy, each placement through every level of nesting, and a
// small file can place a definition twice in a definition placed twice, forty levels down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace model {

// The most placed copies a file opened or imported may make: a model of this many copies of a face three levels
// deep opens and draws in about 12 s at 2.2 GB on a busy 15-core machine, half as many in half that time, while a
// file of tens of thousands of placements is ordinary (bench/skp/placed_copies_bench.cpp).
inline constexpr uint64_t kMaxPlacedCopies = 1'000'000;

// Definitions as a reader sees them, by index: what each one costs on every path that reaches it besides its
// placements (copies of what it does not nest further, such as an instance of an unknown definition or a mesh
// shown, and a definition the reader builds anew for each path), and the definitions its placements show, one
// entry per placement.
struct PlacementGraph {
  std::vector<uint64_t> own;
  std::vector<std::vector<uint32_t>> placed;
};

// The placed copies a walk from `root` meets: the root's own, and per placement 1 plus its definition's count.
// Saturates at `ceiling`; none when a definition places itself. Walked with a stack of its own and each definition
// counted once, so it takes time in the graph's size, not the count's.
[[nodiscard]] std::optional<uint64_t> CountPlacedCopies(const PlacementGraph& graph, uint32_t root, uint64_t ceiling);

// Whether the walk from `root` passes kMaxPlacedCopies (a definition placing itself does not: the readers refuse
// that with their own message).
[[nodiscard]] bool ExceedsPlacedCopies(const PlacementGraph& graph, uint32_t root);

// "its components are placed more than 1000000 times through their nesting, more than Quarvel opens": a reader's
// refusal.
[[nodiscard]] std::string PlacedCopiesMessage();

// Where a refusal stops counting the copies a file makes: any count past the bound says as much, and sums of two
// counts this large stay exact.
inline constexpr uint64_t kCountedCopiesCap = 1'000'000'000'000'000'000;

// The refusal with the count, as CountPlacedCopies gives it up to kCountedCopiesCap: "its components are placed
// 16777216 times through their nesting, more than the 1000000 Quarvel opens", "at least 1000000000000000000 times" at
// the cap.
[[nodiscard]] std::string PlacedCopiesMessage(uint64_t copies);

}  // namespace model
