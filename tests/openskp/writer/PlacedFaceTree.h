// An SKP file of nested component or group definitions whose innermost one holds a single square face, each level
// placing the next a given number of times in a row: a few kilobytes that place thousands of copies of the face,
// deep or shallow, so that the cost of nesting can be measured apart from the cost of the copies.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "writer/Pieces.h"

namespace skpwriter {

// One level of the tree: how many times the level above places this one, and the step between its copies. With a
// period, copy i stands i % period steps along, so that the copies pile up on that many places.
struct PlacedLevel {
  uint32_t copies = 1;
  Corner step{};
  uint32_t period = 0;
};

// The root places the first level's definition `levels[0].copies` times, each definition places the next level's
// `copies` times, and the last holds a unit square on the ground: the product of the copies places the face that
// many times, from one placement record per copy and level. The definitions are groups' when `groups` is set.
Bytes PlacedFaceTreeFile(std::span<const PlacedLevel> levels, bool groups = false);

// Levels that lay the copies out on a grid without overlap: `copies` per level, the first level's copies a
// face's width apart along x, each further level's copies the width of everything below apart along y, then x in
// turn.
std::vector<PlacedLevel> GridLevels(std::span<const uint32_t> copies);

}  // namespace skpwriter
