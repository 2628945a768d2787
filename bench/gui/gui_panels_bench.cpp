// One interface frame (NewFrame, Draw, Dear ImGui's Render) at 1920 x 1080 over the large presented grid with the
// panels' long lists (1,000 scenes, 1,000 groups at the root) and the real sun, every panel of the right column open
// and Model Settings floating: steady with each pair of tabs shown, the first frame after the tabs change, and the
// frame after the selection changed, whose presentation is new.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <array>
#include <optional>
#include <string>

#include "PresentedGrid.h"
#include "gfx/HeadlessContext.h"
#include "gui/Gui.h"

namespace gui {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The tabs shown together: each pane's tabs in turn, the lower pane's three beside the upper pane's four.
struct TabPair {
  const char* upper;
  const char* lower;
};
constexpr std::array<TabPair, 4> kTabPairs{{{"window.outliner", "window.properties"},
                                            {"window.diagnostics", "window.sun"},
                                            {"window.scenes", "window.soften_edges"},
                                            {"window.layers", "window.properties"}}};

class PanelsOverGrid {
 public:
  PanelsOverGrid() : context_(Context()), presented_(application::bench::PanelsProject()) {
    presented_.session.Update(kWidth, kHeight, 1.0f);
    presentation_ = presented_.session.BuildPresentation();
    if (presentation_.scene_names.size() != application::bench::kGridScenes || !presentation_.sun.real_sun) {
      application::bench::Fail("the frame does not show the scenes and the real sun");
    }
    gui_.Initialize(1, {}, {}, false);
    Frame();
    // The Outliner and Properties are open from the start.
    for (const char* command : {"window.diagnostics", "window.scenes", "window.layers", "window.sun",
                                "window.soften_edges", "window.model_settings"}) {
      Run(command);
    }
    for (int frame = 0; frame < 3; ++frame) Frame();
  }

  void Frame() {
    gui_.NewFrame({.width = kWidth, .height = kHeight, .duration = 1.0 / 60.0, .pixel_scale = 1.0f});
    benchmark::DoNotOptimize(gui_.Draw(presentation_, std::nullopt));
    ImGui::Render();
  }

  // Shows the pair's tabs: a panel's command closes it, and opening it again selects its tab. The frame after that
  // is the first to draw them.
  void Show(const TabPair& pair) {
    for (const char* command : {pair.upper, pair.lower}) {
      Run(command);
      Run(command);
    }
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

  void Run(const char* command) {
    gui_.RequestCommandRun(command);
    Frame();
    if (!gui_.CommandResult() || !gui_.CommandResult()->success) application::bench::Fail(command);
  }

  gfx::HeadlessContext context_;
  application::bench::PresentedSession presented_;
  application::PresentationState presentation_;
  Gui gui_;
  bool flip_ = false;
};

void BM_GuiFrameEveryPanelOpen(benchmark::State& state) {
  PanelsOverGrid panels;
  const TabPair& pair = kTabPairs[static_cast<size_t>(state.range(0))];
  panels.Show(pair);
  panels.Frame();
  state.SetLabel(std::string(pair.upper) + " + " + pair.lower);
  for (auto _ : state) panels.Frame();
}
BENCHMARK(BM_GuiFrameEveryPanelOpen)->DenseRange(0, kTabPairs.size() - 1)->Unit(benchmark::kMicrosecond);

void BM_GuiFrameAfterTabChange(benchmark::State& state) {
  PanelsOverGrid panels;
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    panels.Show(kTabPairs[next]);
    next = (next + 1) % kTabPairs.size();
    state.ResumeTiming();
    panels.Frame();
  }
}
BENCHMARK(BM_GuiFrameAfterTabChange)->Unit(benchmark::kMicrosecond);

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
