// One frame of a 10,000-row table sorted on its numeric column, as a panel draws it every frame: the order is kept
// between frames, so a steady frame pays for the rows in view and the check that the rows did not change.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessImGuiContext.h"
#include "gui/DataTable.h"

namespace gui {
namespace {

constexpr int kRows = 10'000;

class HeadlessTable {
 public:
  HeadlessTable() {
    rows_.reserve(kRows);
    for (int index = 0; index < kRows; ++index) {
      // A spread of values in no particular order, as face counts or areas come.
      const int value = (index * 7919) % 100'003;
      rows_.push_back({.id = std::to_string(index),
                       .cells = {std::to_string(value) + ".5", "Layer " + std::to_string(index % 97)}});
    }
  }
  void Frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 500});
    ImGui::Begin("Table", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    benchmark::DoNotOptimize(DataTable("rows", columns_, rows_, selection_, {.visibleRows = 20}));
    ImGui::End();
    ImGui::Render();
  }

  // A click on the numeric column's title sorts it.
  void SortByValue() {
    Frame();
    if (!bench::ClickFirstColumnTitle([this] { Frame(); })) {
      std::fprintf(stderr, "data table benchmark: the click did not sort the table\n");
      std::abort();
    }
  }

 private:
  bench::HeadlessImGuiContext context_{{800, 600}};
  std::vector<TableColumn> columns_{{.title = "Value", .numeric = true}, {.title = "Layer"}};
  std::vector<TableRow> rows_;
  std::vector<std::string> selection_;
};

void BM_DataTableSortedFrame(benchmark::State& state) {
  HeadlessTable table;
  table.SortByValue();
  for (auto _ : state) table.Frame();
}
BENCHMARK(BM_DataTableSortedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gui
