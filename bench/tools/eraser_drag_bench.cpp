// The eraser dragged once around a circle of 1,000 segments seen from above: every sample of the drag picks one
// segment and hands the tool the whole curve again, so the cost of keeping the drag lists free of duplicates shows
// directly. The drag is cancelled, so every iteration starts from the same model.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "tools/EditContext.h"
#include "tools/EraserTool.h"
#include "viewport/View.h"

namespace tools::bench {
namespace {

constexpr int kSegments = 1000;
constexpr double kRadius = 10;
// Pointer moves once around the circle; the tool samples every 6 pixels between them.
constexpr int kMoves = 200;

model::Model CircleModel() {
  model::Model model;
  auto operation = model.BeginOperation("Circle");
  if (!operation) std::abort();
  std::vector<cgmath::Point3<double>> around;
  for (int i = 0; i <= kSegments; ++i) {
    const double angle = 2 * std::numbers::pi * (i % kSegments) / kSegments;
    around.push_back({kRadius * std::cos(angle), kRadius * std::sin(angle), 0});
  }
  if (!model.GetRootEntities().AddCurve(*operation, around, true, {}) || !operation->Commit()) std::abort();
  return model;
}

void BM_EraserDragAroundCircle(benchmark::State& state) {
  model::Model model = CircleModel();
  const model::InstancePath root = *model::InstancePath::Root(model);
  tools::EditContext edit(root);
  viewport::View view;
  view.SetViewportSize({800, 800}, {800, 800}, 1);
  view.GetCamera() = camera::Camera::MakeCamera({0, 0, 30}, {0, 0, 0}, {0, 1, 0}, true, 45);
  if (!view.RebuildQueries(model)) std::abort();
  std::vector<cgmath::Point2<float>> way;
  for (int i = 0; i <= kMoves; ++i) {
    const double angle = 2 * std::numbers::pi * i / kMoves;
    way.push_back(*view.ProjectPoint({kRadius * std::cos(angle), kRadius * std::sin(angle), 0}));
  }

  EraserTool tool;
  for (auto _ : state) {
    ToolContext context{view, ToolDocument{model, edit.selection, edit, root}};
    if (!tool.OnLeftButtonDown(context, 0, way.front())) std::abort();
    for (const cgmath::Point2<float>& pixel : way) {
      if (!tool.OnPointerMove(context, 0, pixel)) std::abort();
    }
    if (tool.Dragged().edges.Elements().size() != kSegments) std::abort();
    tool.Cancel(context, CancelReason::kEscape);
  }
}
BENCHMARK(BM_EraserDragAroundCircle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tools::bench
