// A frame of screen labels: 1,000 labels of 20 characters measured and turned into triangles, as the overlay does
// for dimensions and text each frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "drawing/LabelTriangles.h"
#include "drawing/MeasureLabel.h"

namespace {

constexpr size_t kLabels = 1000;

std::vector<std::string> FrameLabels() {
  std::vector<std::string> labels;
  for (size_t index = 0; index < kLabels; ++index) {
    std::string label = "Width " + std::to_string(1000 + index) + ".25 mm (B8)";
    // The text is 21 characters for each index, since 1000 to 1999 keeps four digits, so this cuts
    // the closing bracket: index 0 gives "Width 1000.25 mm (B8". The 'x' padding is not reached.
    label.resize(20, 'x');
    labels.push_back(std::move(label));
  }
  return labels;
}

void BM_LabelTrianglesFrame(benchmark::State& state) {
  const std::vector<std::string> labels = FrameLabels();
  size_t points = 0;
  for (auto _ : state) {
    // Starting again each iteration makes the counter one frame's total, whatever the number of
    // iterations.
    points = 0;
    for (const std::string& label : labels) {
      const auto triangles = drawing::LabelTriangles(label, 14, "");
      points += triangles.size();
      benchmark::DoNotOptimize(triangles.data());
    }
  }
  state.counters["points"] = double(points);
}
BENCHMARK(BM_LabelTrianglesFrame)->Unit(benchmark::kMillisecond);

// Takes the same labels and arguments as the triangle benchmark, so the two times compare
// directly; the strings are built before the timed loop.
void BM_MeasureLabelFrame(benchmark::State& state) {
  const std::vector<std::string> labels = FrameLabels();
  for (auto _ : state) {
    for (const std::string& label : labels) benchmark::DoNotOptimize(drawing::MeasureLabel(label, 14, ""));
  }
}
BENCHMARK(BM_MeasureLabelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
