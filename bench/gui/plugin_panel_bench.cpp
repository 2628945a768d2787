// One frame of a plugin's panel holding a 10,000-row table sorted on its numeric column, drawn from the widget tree
// the plugin coordinator hands over, as the interface draws it every frame while the panel is open: the rows are
// converted for the shared table each frame, and the table keeps its order between frames.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessImGuiContext.h"
#include "application/presentation/PresentationState.h"
#include "gui/PluginSurfaces.h"

namespace gui {
namespace {

constexpr int kRows = 10'000;
constexpr char kPanel[] = "Cut List###plugin:bench/rows";

class HeadlessPanel {
 public:
  HeadlessPanel() {
    plugincontract::PluginWidget table{.kind = plugincontract::WidgetKind::kTable, .key = "/rows", .index = 20};
    table.columns = {{.title = "Length", .numeric = true}, {.title = "Part"}, {.title = "Layer"}};
    table.rows.reserve(kRows);
    for (int index = 0; index < kRows; ++index) {
      // A spread of values in no particular order, as lengths of parts come.
      const int value = (index * 7919) % 100'003;
      table.rows.push_back({.id = std::to_string(index),
                            .cells = {std::to_string(value) + ".5 mm", "Part " + std::to_string(index),
                                      "Layer " + std::to_string(index % 97)}});
    }
    extensions::SurfaceEntry surface{.plugin_id = "bench",
                                     .generation = 1,
                                     .surface_id = "rows",
                                     .title = "Cut List",
                                     .kind = extensions::SurfaceKind::kPanel,
                                     .open = true,
                                     .preferred_width = 640,
                                     .preferred_height = 720};
    surface.widgets = std::make_shared<const plugincontract::PluginWidgetList>(
        plugincontract::PluginWidgetList{{.kind = plugincontract::WidgetKind::kHeading, .text = "Parts"}, table});
    presentation_.plugin_surfaces.push_back(std::move(surface));
  }

  void Frame() {
    ImGui::NewFrame();
    actions_.clear();
    DrawPluginWindows(dialogs_, presentation_, actions_);
    ImGui::Render();
    benchmark::DoNotOptimize(actions_.data());
  }

  // A click on the numeric column's title sorts it.
  void SortByLength() {
    Frame();
    Frame();
    if (!bench::ClickFirstColumnTitle([this] { Frame(); }) || ImGui::FindWindowByName(kPanel) == nullptr) {
      std::fprintf(stderr, "plugin panel benchmark: the click did not sort the panel's table\n");
      std::abort();
    }
    // The pointer rests in the view beside the panel, as while the user works in the model.
    ImGui::GetIO().MousePos = {1800, 900};
  }

 private:
  bench::HeadlessImGuiContext context_{{1920, 1080}};
  application::PresentationState presentation_;
  PluginDialogStack dialogs_;
  std::vector<application::Action> actions_;
};

void BM_PluginPanelSortedTableFrame(benchmark::State& state) {
  HeadlessPanel panel;
  panel.SortByLength();
  for (auto _ : state) panel.Frame();
}
BENCHMARK(BM_PluginPanelSortedTableFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gui
