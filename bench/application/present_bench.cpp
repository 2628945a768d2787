// The session's presentation of one frame on a large model: a 317 x 317 grid (100,489 faces) with 1,000 materials
// and 1,000 layers, 10,000 of its faces selected and all on one layer. Steady state: nothing changed since the last
// frame, so the lists, the Properties description and the selection's answers are shared. After a selection
// change: the selection's answers and the description are built again, the lists are still shared.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "../model/PlanarGrid.h"
#include "SessionBenchSupport.h"
#include "application/DocumentSession.h"
#include "application/ModelLists.h"
#include "application/PresentationState.h"
#include "application/PropertiesPresentation.h"
#include "model/Face.h"
#include "model/Layer.h"
#include "model/ModelOperation.h"
#include "tools/Selection.h"

namespace application::bench {
namespace {

constexpr int kSquares = 317;
constexpr int kMaterials = 1000;
constexpr int kLayers = 1000;
constexpr size_t kSelected = 10'000;

model::Model BuildPresentedModel() {
  model::Model model = model::bench::BuildPlanarGrid(kSquares, kSquares);
  auto operation = model.BeginOperation("Palette");
  if (!operation) Fail(operation.error().message);
  for (int i = 0; i < kMaterials; ++i) {
    const float shade = static_cast<float>(i) / kMaterials;
    if (!model.CreateMaterial(*operation, "material " + std::to_string(i), {shade, 0.5f, 1 - shade, 1}, std::nullopt)) {
      Fail("material");
    }
  }
  std::vector<model::Layer> layers;
  for (int i = 0; i < kLayers; ++i) {
    auto layer = model.CreateLayer(*operation, "layer " + std::to_string(i), {0.5f, 0.5f, 0.5f, 1});
    if (!layer) Fail(layer.error().message);
    layers.push_back(*layer);
  }
  // The selected faces share a layer, so the Properties walk over them runs to the end.
  const std::vector<model::Face> faces = model.GetRootEntities().GetFaces();
  for (size_t i = 0; i < 2 * kSelected; ++i) {
    if (!faces[i].SetLayer(*operation, layers[kLayers / 2])) Fail("layer");
  }
  if (!operation->Commit()) Fail("commit");
  return model;
}

const std::filesystem::path& PresentedProject() {
  static const TemporaryProject project(BuildPresentedModel(), "quarvel-presented-grid");
  return project.Path();
}

// Faces [first, first + kSelected) of the root.
std::vector<model::DrawingElement> FaceRange(DocumentSession& session, size_t first) {
  const std::vector<model::Face> faces = session.GetModel().GetRootEntities().GetFaces();
  return {faces.begin() + static_cast<std::ptrdiff_t>(first),
          faces.begin() + static_cast<std::ptrdiff_t>(first + kSelected)};
}

struct PresentedSession {
  PresentedSession() {
    if (!session.Initialize()) Fail("start-up");
    session.Update(1600, 1000, 1.0f);
    Open(session, PresentedProject());
    first = FaceRange(session, 0);
    second = FaceRange(session, kSelected);
    Select(first);
    const PresentationState state = session.BuildPresentation();
    if (state.selection_summary != "10000 faces" || !state.has_selection || state.properties == nullptr ||
        state.properties->layer_position != kLayers / 2 + 1 || state.materials->size() != kMaterials ||
        state.layers->size() != kLayers || state.tool_entries.empty()) {
      Fail("the frame does not show the model");
    }
  }
  void Select(const std::vector<model::DrawingElement>& elements) {
    if (!session.GetSelection().Apply(elements, tools::SelectionMode::kReplace)) Fail("select");
  }

  TakingPresenter presenter;
  DocumentSession session{presenter};
  std::vector<model::DrawingElement> first;
  std::vector<model::DrawingElement> second;
};

void BM_PresentUnchangedFrame(benchmark::State& state) {
  PresentedSession presented;
  for (auto _ : state) benchmark::DoNotOptimize(presented.session.BuildPresentation());
}
BENCHMARK(BM_PresentUnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentFrameAfterSelectionChange(benchmark::State& state) {
  PresentedSession presented;
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    presented.Select(flip ? presented.first : presented.second);
    flip = !flip;
    state.ResumeTiming();
    benchmark::DoNotOptimize(presented.session.BuildPresentation());
  }
}
BENCHMARK(BM_PresentFrameAfterSelectionChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace application::bench
