// One interface frame (NewFrame, Draw, Dear ImGui's Render) at 1920 x 1080 over the large presented grid with
// every panel of the right column open and Model Settings floating: steady, and the frame after the selection
// changed, whose presentation is new.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <optional>
#include <string>

#include "PresentedGrid.h"
#include "gfx/HeadlessContext.h"
#include "gui/Gui.h"

namespace gui {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class PanelsOverGrid {
 public:
  PanelsOverGrid() : context_(Context()) {
    presented_.session.Update(kWidth, kHeight, 1.0f);
    presentation_ = presented_.session.BuildPresentation();
    gui_.Initialize(1, {}, {}, false);
    Frame();
    // The Outliner and Properties are open from the start.
    for (const char* command : {"window.diagnostics", "window.scenes", "window.layers", "window.sun",
                                "window.soften_edges", "window.model_settings"}) {
      gui_.RequestCommandRun(command);
      Frame();
      if (!gui_.CommandResult() || !gui_.CommandResult()->success) application::bench::Fail(command);
    }
    for (int frame = 0; frame < 3; ++frame) Frame();
  }

  void Frame() {
    gui_.NewFrame({.width = kWidth, .height = kHeight, .duration = 1.0 / 60.0, .pixel_scale = 1.0f});
    benchmark::DoNotOptimize(gui_.Draw(presentation_, std::nullopt));
    ImGui::Render();
  }

  // Selects the other half of the shared layer's faces and presents the frame anew.
  void ChangeSelection() {
    flip_ = !flip_;
    presented_.Select(flip_ ? presented_.second : presented_.first);
    presentation_ = presented_.session.BuildPresentation();
  }

 private:
  static gfx::HeadlessContext Context() {
    auto context = gfx::HeadlessContext::Create();
    if (!context) application::bench::Fail(context.error());
    return std::move(*context);
  }

  gfx::HeadlessContext context_;
  application::bench::PresentedSession presented_;
  application::PresentationState presentation_;
  Gui gui_;
  bool flip_ = false;
};

void BM_GuiFrameEveryPanelOpen(benchmark::State& state) {
  PanelsOverGrid panels;
  for (auto _ : state) panels.Frame();
}
BENCHMARK(BM_GuiFrameEveryPanelOpen)->Unit(benchmark::kMicrosecond);

void BM_GuiFrameAfterSelectionChange(benchmark::State& state) {
  PanelsOverGrid panels;
  for (auto _ : state) {
    state.PauseTiming();
    panels.ChangeSelection();
    state.ResumeTiming();
    panels.Frame();
  }
}
BENCHMARK(BM_GuiFrameAfterSelectionChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gui
