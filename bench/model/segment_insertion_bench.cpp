// Segments drawn one at a time into a large planar grid of faces, each in its own operation with its commit, as a
// user draws them: a segment runs from a point on one grid edge to a point on another edge of the same face or of
// a neighbouring one, so it splits one or two faces. The cost of one segment should follow the faces it touches,
// not the size of the context: the figure at 100,000 faces should stay within twice the figure at 1,000.
#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>

#include "PlanarGrid.h"
#include "core/detail/ModelState.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model::bench {
namespace {

using Point3 = cgmath::Point3<double>;

class SegmentPicker {
 public:
  SegmentPicker(int side, uint64_t seed) : side_(side), random_(seed) {}

  // A point on a random side of cell (x, y), away from its corners.
  Point3 OnSideOf(int x, int y) {
    const double along = std::uniform_real_distribution<double>(0.05, 0.95)(random_);
    switch (Pick(0, 3)) {
      case 0:
        return {x + along, double(y), 0};
      case 1:
        return {x + 1.0, y + along, 0};
      case 2:
        return {x + along, y + 1.0, 0};
      default:
        return {double(x), y + along, 0};
    }
  }

  // Two points on sides of one cell, or of a cell and one of its neighbours, never on the same side.
  std::pair<Point3, Point3> Next() {
    for (;;) {
      const int x = Pick(0, side_ - 1);
      const int y = Pick(0, side_ - 1);
      const int nx = std::clamp(x + Pick(-1, 1), 0, side_ - 1);
      const int ny = std::clamp(y + Pick(-1, 1), 0, side_ - 1);
      const Point3 a = OnSideOf(x, y);
      const Point3 b = OnSideOf(nx, ny);
      const bool same_line = (a.x == b.x && a.x == std::floor(a.x)) || (a.y == b.y && a.y == std::floor(a.y));
      if (!same_line) return {a, b};
    }
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  int side_;
  std::mt19937_64 random_;
};

void BM_InsertSegmentIntoGrid(benchmark::State& bench) {
  const int side = static_cast<int>(bench.range(0));
  Model model = BuildPlanarGrid(side, side);
  detail::ModelState& state = *model.GetState();
  SegmentPicker picker(side, 11);
  const detail::FaceFillPolicy fill;
  auto draw = [&]() -> std::optional<std::string> {
    const auto [start, end] = picker.Next();
    auto operation = model.BeginOperation("Line");
    const auto split =
        detail::SplitFacesByEdges(state, 0, start, end, std::nullopt, false, false, false, std::nullopt, fill);
    if (!split) return split.error().message;
    if (!operation->Commit()) return "commit failed";
    // The document session takes the pending changes after each commit; left in place they would pile up.
    model.TakePendingChanges();
    return std::nullopt;
  };
  // The first line builds the context's query indices once, as the first query in an opened model does.
  draw();
  for (auto _ : bench) {
    if (const auto error = draw()) {
      bench.SkipWithError(error->c_str());
      break;
    }
  }
  bench.SetLabel(std::to_string(side * side) + " faces");
}
BENCHMARK(BM_InsertSegmentIntoGrid)->Arg(32)->Arg(317)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace model::bench
