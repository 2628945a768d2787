// The Script Editor's code widget filling a 1920 x 1080 window on a generated script of 10,000 lines (about
// 400 kB): one GUI frame after typing a character at the end, one after typing in the middle, one scrolling a page
// (each within the 1 ms frame budget); opening the file (within 50 ms); and, reported beside them, colouring the
// whole file again.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessImGuiContext.h"
#include "editor/detail/CodeEditor.h"
#include "scripts/detail/ScriptFile.h"

namespace gui {
namespace {

constexpr int kLines = 10000;

// Functions with strings, template literals, comments and numbers, about 40 bytes a line.
std::string GeneratedScript() {
  std::string script;
  for (int line = 0; line < kLines; ++line) {
    switch (line % 8) {
      case 0:
        script += "function step" + std::to_string(line) + "(model, count) {\n";
        break;
      case 1:
        script += "  // Adds a box for each of the counted items\n";
        break;
      case 2:
        script += "  const name = `box ${count} of ${line}`;\n";
        break;
      case 3:
        script += "  for (let i = 0; i < count; i += 1) {\n";
        break;
      case 4:
        script += "    model.add('box', [i * 0.5, 2.75e-1, 0x1F]);\n";
        break;
      case 5:
        script += "  }  // one box for each counted item\n";
        break;
      case 6:
        script += "  /* done */ return quarvel.result(name);\n";
        break;
      default:
        script += "}  // end of the generated step\n";
        break;
    }
  }
  return script;
}

class EditorFrame {
 public:
  EditorFrame() {
    editor_.SetText(GeneratedScript());
    Frame();
  }
  void Frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Editor", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    benchmark::DoNotOptimize(editor_.Draw("##Code", -1.0f, -1.0f, ImGui::GetFont(), 14.0f,
                                          ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoMove));
    ImGui::End();
    ImGui::Render();
  }
  detail::CodeEditor& Editor() { return editor_; }

 private:
  bench::HeadlessImGuiContext context_{{1920, 1080}};
  detail::CodeEditor editor_;
};

void TypeAndFrame(benchmark::State& state, detail::TextPosition at) {
  EditorFrame frame;
  frame.Editor().SetCursor(at);
  frame.Frame();
  for (auto _ : state) {
    frame.Editor().Type("x");
    frame.Frame();
    // The line keeps its length from one iteration to the next.
    state.PauseTiming();
    frame.Editor().Undo();
    frame.Editor().SealRevision();
    state.ResumeTiming();
  }
}

void BM_TypeAtTheEnd(benchmark::State& state) {
  TypeAndFrame(state, {kLines, 0});
}
BENCHMARK(BM_TypeAtTheEnd)->Unit(benchmark::kMicrosecond);

void BM_TypeInTheMiddle(benchmark::State& state) {
  TypeAndFrame(state, {kLines / 2, 10});
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_ScrollAPage(benchmark::State& state) {
  EditorFrame frame;
  frame.Editor().SetCursor({kLines / 2, 0});
  frame.Frame();
  bool down = true;
  for (auto _ : state) {
    frame.Editor().Move(down ? detail::CursorMove::kPageDown : detail::CursorMove::kPageUp, false, 55);
    down = !down;
    frame.Frame();
  }
}
BENCHMARK(BM_ScrollAPage)->Unit(benchmark::kMicrosecond);

void BM_OpenTheFile(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-editor-bench-" + std::to_string(::getpid()) + ".js");
  std::ofstream(path, std::ios::binary) << GeneratedScript();
  for (auto _ : state) {
    detail::CodeEditor editor;
    editor.SetText(*detail::ReadScriptFile(path));
    benchmark::DoNotOptimize(editor.Text().LineCount());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenTheFile)->Unit(benchmark::kMillisecond);

void BM_RecolourTheWholeFile(benchmark::State& state) {
  detail::CodeText text;
  text.SetText(GeneratedScript());
  for (auto _ : state) {
    text.RecolourAll();
    benchmark::DoNotOptimize(text.Line(kLines - 1).carry_out);
  }
}
BENCHMARK(BM_RecolourTheWholeFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gui
