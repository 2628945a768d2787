// Median cut over a 32 x 32 x 32 colour histogram: boxes of occupied cells split at their pixel median.
#include "image/detail/GifPalette.h"

#include <algorithm>

namespace image::detail {
namespace {

constexpr size_t kCellCount = 32 * 32 * 32;
constexpr size_t kMaxBoxes = 256;

struct Cell {
  uint32_t count = 0;
  uint64_t sum[3] = {0, 0, 0};
};

struct OccupiedCell {
  uint32_t cell = 0;
  uint32_t count = 0;
  uint8_t mean[3] = {0, 0, 0};
};

// A contiguous range of the occupied-cell list, with the widest spread of cell means it has and in which channel.
struct Box {
  size_t begin = 0;
  size_t end = 0;
  int32_t range = 0;
  int32_t channel = 0;
};

size_t CellOf(const uint8_t* pixel) {
  return (size_t{pixel[0]} >> 3) * 1024 + (size_t{pixel[1]} >> 3) * 32 + (size_t{pixel[2]} >> 3);
}

// Fills in the box's widest channel; the earlier channel wins a tie. Boxes of one cell cannot split.
void MeasureBox(Box& box, std::span<const OccupiedCell> cells) {
  box.range = 0;
  box.channel = 0;
  if (box.end - box.begin < 2) return;
  for (int32_t channel = 0; channel < 3; ++channel) {
    uint8_t low = 255;
    uint8_t high = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
      low = std::min(low, cells[i].mean[channel]);
      high = std::max(high, cells[i].mean[channel]);
    }
    if (high - low > box.range) {
      box.range = high - low;
      box.channel = channel;
    }
  }
}

// Sorts the box's cells along its widest channel and cuts where the first part first holds half of its pixels.
Box SplitBox(Box& box, std::span<OccupiedCell> cells) {
  const int32_t channel = box.channel;
  std::sort(cells.begin() + static_cast<ptrdiff_t>(box.begin), cells.begin() + static_cast<ptrdiff_t>(box.end),
            [channel](const OccupiedCell& a, const OccupiedCell& b) { return a.mean[channel] < b.mean[channel]; });
  uint64_t total = 0;
  for (size_t i = box.begin; i < box.end; ++i) total += cells[i].count;
  size_t split = box.begin + 1;
  uint64_t before = cells[box.begin].count;
  while (split < box.end - 1 && 2 * before < total) before += cells[split++].count;
  Box upper{split, box.end};
  box.end = split;
  return upper;
}

}  // namespace

GifPalette BuildGifPalette(std::span<const uint8_t> rgba) {
  const size_t pixel_count = rgba.size() / 4;
  std::vector<Cell> histogram(kCellCount);
  for (size_t p = 0; p < pixel_count; ++p) {
    const uint8_t* pixel = rgba.data() + p * 4;
    Cell& cell = histogram[CellOf(pixel)];
    ++cell.count;
    for (size_t c = 0; c < 3; ++c) cell.sum[c] += pixel[c];
  }

  std::vector<OccupiedCell> cells;
  for (size_t i = 0; i < kCellCount; ++i) {
    const Cell& cell = histogram[i];
    if (cell.count == 0) continue;
    OccupiedCell occupied{static_cast<uint32_t>(i), cell.count};
    for (size_t c = 0; c < 3; ++c) occupied.mean[c] = static_cast<uint8_t>(cell.sum[c] / cell.count);
    cells.push_back(occupied);
  }

  std::vector<Box> boxes;
  if (!cells.empty()) {
    boxes.push_back({0, cells.size()});
    MeasureBox(boxes.back(), cells);
  }
  while (boxes.size() < kMaxBoxes) {
    // The widest box wins; max_element keeps the earliest on a tie.
    const auto widest =
        std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.range < b.range; });
    if (widest == boxes.end() || widest->range <= 0) break;
    Box upper = SplitBox(*widest, cells);
    MeasureBox(*widest, cells);
    MeasureBox(upper, cells);
    boxes.push_back(upper);  // invalidates `widest`
  }

  GifPalette palette;
  palette.box_count = static_cast<int32_t>(boxes.size());
  std::vector<uint8_t> index_of_cell(kCellCount, 0);
  for (size_t b = 0; b < boxes.size(); ++b) {
    uint64_t count = 0;
    uint64_t sum[3] = {0, 0, 0};
    for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
      const Cell& cell = histogram[cells[i].cell];
      count += cell.count;
      for (size_t c = 0; c < 3; ++c) sum[c] += cell.sum[c];
      index_of_cell[cells[i].cell] = static_cast<uint8_t>(b);
    }
    for (size_t c = 0; c < 3; ++c) palette.colours[b * 3 + c] = static_cast<uint8_t>(sum[c] / count);
  }

  palette.indices.resize(pixel_count);
  for (size_t p = 0; p < pixel_count; ++p) palette.indices[p] = index_of_cell[CellOf(rgba.data() + p * 4)];
  return palette;
}

}  // namespace image::detail
