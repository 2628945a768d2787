// Ear clipping in the order a plain rescan from the first vertex would find the ears, without the rescans: after a
// cut only the two neighbours' corners change, and the corners the removed vertex alone kept blocked.
#include "scene/detail/EarClipping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace openskp {
namespace {

constexpr double kConvexTolerance = 1e-12;
constexpr double kInsideTolerance = -1e-12;
constexpr double kCollinearTolerance = 1e-10;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// (a − o) × (b − o).
double Cross(const ProjectedVertex& o, const ProjectedVertex& a, const ProjectedVertex& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The live vertices, linked in ring order, with the state of each corner kept current.
class EarClipper {
 public:
  explicit EarClipper(ProjectedRing ring)
      : ring_(std::move(ring)),
        previous_(ring_.size()),
        next_(ring_.size()),
        alive_(ring_.size(), true),
        witness_(ring_.size(), kNone),
        dependants_(ring_.size()),
        count_(ring_.size()) {
    const size_t n = ring_.size();
    for (size_t i = 0; i < n; ++i) {
      previous_[i] = static_cast<uint32_t>((i + n - 1) % n);
      next_[i] = static_cast<uint32_t>((i + 1) % n);
    }
    BuildGrid();
  }

  std::vector<IdTriangle> Run() {
    std::vector<IdTriangle> triangles;
    if (count_ >= 4) {
      for (uint32_t i = 0; i < ring_.size(); ++i) Evaluate(i);
    }
    while (count_ >= 4) {
      if (!ears_.empty()) {
        const uint32_t ear = *ears_.begin();
        triangles.push_back({ring_[previous_[ear]].id, ring_[ear].id, ring_[next_[ear]].id});
        Remove(ear);
      } else if (!collinear_.empty()) {
        Remove(*collinear_.begin());
      } else {
        break;
      }
    }
    if (count_ == 3) {
      const uint32_t a = First(), b = next_[a], c = next_[b];
      if (std::abs(Cross(ring_[a], ring_[b], ring_[c])) > kConvexTolerance) {
        triangles.push_back({ring_[a].id, ring_[b].id, ring_[c].id});
      }
    }
    return triangles;
  }

 private:
  uint32_t First() const {
    for (uint32_t i = 0; i < ring_.size(); ++i) {
      if (alive_[i]) return i;
    }
    return kNone;
  }

  void Evaluate(uint32_t at) {
    ears_.erase(at);
    witness_[at] = kNone;
    const ProjectedVertex& prev = ring_[previous_[at]];
    const ProjectedVertex& next = ring_[next_[at]];
    const double turn = Cross(prev, ring_[at], next);
    if (std::abs(turn) < kCollinearTolerance) {
      collinear_.insert(at);
    } else {
      collinear_.erase(at);
    }
    if (!(turn > kConvexTolerance)) return;
    const uint32_t blocker = FindBlocker(at, turn);
    if (blocker == kNone) {
      ears_.insert(at);
    } else {
      witness_[at] = blocker;
      dependants_[blocker].push_back(at);
    }
  }

  void Remove(uint32_t at) {
    alive_[at] = false;
    --count_;
    ears_.erase(at);
    collinear_.erase(at);
    const uint32_t prev = previous_[at], next = next_[at];
    next_[prev] = next;
    previous_[next] = prev;
    Evaluate(prev);
    Evaluate(next);
    std::vector<uint32_t> blocked;
    blocked.swap(dependants_[at]);
    for (const uint32_t corner : blocked) {
      if (alive_[corner] && witness_[corner] == at) Evaluate(corner);
    }
  }

  bool Blocks(uint32_t k, uint32_t at) const {
    const uint32_t p = previous_[at], n = next_[at];
    if (k == p || k == at || k == n) return false;
    const ProjectedVertex &prev = ring_[p], &cur = ring_[at], &next = ring_[n], &point = ring_[k];
    if (point.id == prev.id || point.id == cur.id || point.id == next.id) return false;
    return Cross(prev, cur, point) >= kInsideTolerance && Cross(cur, next, point) >= kInsideTolerance &&
           Cross(next, prev, point) >= kInsideTolerance;
  }

  // Any live vertex blocking the corner, or kNone. Only the cells that can hold one are searched.
  uint32_t FindBlocker(uint32_t at, double turn) const {
    const auto [x0, x1, y0, y1] = CellRange(at, turn);
    for (size_t cy = y0; cy <= y1; ++cy) {
      for (size_t cx = x0; cx <= x1; ++cx) {
        for (const uint32_t k : cells_[cy * columns_ + cx]) {
          if (alive_[k] && Blocks(k, at)) return k;
        }
      }
    }
    return kNone;
  }

  // A vertex passing the inside test has barycentric coordinates of at least −η, η being the edges' tolerances
  // (widened far beyond the rounding of the crosses) over twice the area, so it lies in the triangle grown by η
  // about each corner: each corner moves at most 2η times the triangle's span on an axis.
  std::array<size_t, 4> CellRange(uint32_t at, double turn) const {
    const std::array<size_t, 4> all{0, columns_ - 1, 0, rows_ - 1};
    if (!gridded_) return all;
    const ProjectedVertex &prev = ring_[previous_[at]], &cur = ring_[at], &next = ring_[next_[at]];
    const double edges =
        std::abs(cur.x - prev.x) + std::abs(cur.y - prev.y) + std::abs(next.x - prev.x) + std::abs(next.y - prev.y);
    const double slack = 3e-12 + 1e-12 * edges * 2.0 * extent_;
    const double area = turn - 1e-12 * edges * edges;
    if (!(area > 0.0)) return all;
    const double eta = slack / area;
    const double margin = 1e-9 * (extent_ + 1.0);
    double low_x = std::min({prev.x, cur.x, next.x}), high_x = std::max({prev.x, cur.x, next.x});
    double low_y = std::min({prev.y, cur.y, next.y}), high_y = std::max({prev.y, cur.y, next.y});
    const double grow_x = 2.0 * eta * (high_x - low_x) + margin, grow_y = 2.0 * eta * (high_y - low_y) + margin;
    low_x -= grow_x;
    high_x += grow_x;
    low_y -= grow_y;
    high_y += grow_y;
    if (!std::isfinite(low_x) || !std::isfinite(high_x) || !std::isfinite(low_y) || !std::isfinite(high_y)) return all;
    return {Column(low_x), Column(high_x), Row(low_y), Row(high_y)};
  }

  size_t Column(double x) const { return Cell(x, min_x_, cell_width_, columns_); }
  size_t Row(double y) const { return Cell(y, min_y_, cell_height_, rows_); }
  static size_t Cell(double value, double origin, double size, size_t count) {
    if (!(size > 0.0)) return 0;
    const double cell = std::floor((value - origin) / size);
    if (!(cell > 0.0)) return 0;
    if (cell >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<size_t>(cell);
  }

  // About two vertices a cell over the ring's box; a ring with a coordinate that is not finite, or a small one,
  // keeps one cell.
  void BuildGrid() {
    constexpr size_t kGridFrom = 32;
    const bool finite =
        std::ranges::all_of(ring_, [](const ProjectedVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); });
    gridded_ = finite && ring_.size() >= kGridFrom;
    if (gridded_) {
      double max_x = ring_[0].x, max_y = ring_[0].y;
      min_x_ = max_x;
      min_y_ = max_y;
      for (const ProjectedVertex& v : ring_) {
        min_x_ = std::min(min_x_, v.x);
        max_x = std::max(max_x, v.x);
        min_y_ = std::min(min_y_, v.y);
        max_y = std::max(max_y, v.y);
        extent_ = std::max({extent_, std::abs(v.x), std::abs(v.y)});
      }
      const auto side = static_cast<size_t>(std::sqrt(static_cast<double>(ring_.size()) / 2.0)) + 1;
      columns_ = rows_ = side;
      cell_width_ = (max_x - min_x_) / static_cast<double>(side);
      cell_height_ = (max_y - min_y_) / static_cast<double>(side);
      gridded_ = std::isfinite(cell_width_) && std::isfinite(cell_height_) && std::isfinite(extent_);
    }
    if (!gridded_) columns_ = rows_ = 1;
    cells_.assign(columns_ * rows_, {});
    for (uint32_t i = 0; i < ring_.size(); ++i) {
      const size_t cell = gridded_ ? Row(ring_[i].y) * columns_ + Column(ring_[i].x) : 0;
      cells_[cell].push_back(i);
    }
  }

  ProjectedRing ring_;
  std::vector<uint32_t> previous_, next_;
  std::vector<bool> alive_;
  std::vector<uint32_t> witness_;                  // a vertex blocking the corner, or kNone
  std::vector<std::vector<uint32_t>> dependants_;  // the corners a vertex was found to block
  size_t count_;
  std::set<uint32_t> ears_;       // unblocked convex corners, in ring order
  std::set<uint32_t> collinear_;  // corners without a turn
  bool gridded_ = false;
  double min_x_ = 0.0, min_y_ = 0.0, cell_width_ = 0.0, cell_height_ = 0.0, extent_ = 0.0;
  size_t columns_ = 1, rows_ = 1;
  std::vector<std::vector<uint32_t>> cells_;
};

}  // namespace

double signed_area(const ProjectedRing& ring) {
  double sum = 0.0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const ProjectedVertex& a = ring[i];
    const ProjectedVertex& b = ring[(i + 1) % ring.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2.0;
}

bool point_in_ring(double x, double y, const ProjectedRing& ring) {
  bool inside = false;
  for (size_t i = 0, previous = ring.size() - 1; i < ring.size(); previous = i++) {
    const ProjectedVertex& p = ring[previous];
    const ProjectedVertex& c = ring[i];
    if ((y < p.y) != (y < c.y)) {
      const double crossing = (y - c.y) * (p.x - c.x) / (p.y - c.y) + c.x;
      if (x < crossing) inside = !inside;
    }
  }
  return inside;
}

std::vector<IdTriangle> clip_ears(ProjectedRing ring) {
  if (signed_area(ring) < 0.0) std::ranges::reverse(ring);
  return EarClipper(std::move(ring)).Run();
}

}  // namespace openskp
