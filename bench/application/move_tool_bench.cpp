// The move tool committing over 100,000 loose unit squares in a session, through its viewport events: a typed
// "1m" move of them all, one copy of 10,000 or of all, and a copy of 10,000 turned into five by a typed "x5"
// (the entry reopened and amended). Copies go 1 km along red, clear of the field, so that they touch nothing.
// Only the Enter that commits is timed; the edit is undone between rounds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../model/LooseSquares.h"
#include "SessionBenchSupport.h"
#include "application/actions/SessionAction.h"
#include "application/input/ViewportEvent.h"
#include "application/session/DocumentSession.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "tools/Selection.h"

namespace application::bench {
namespace {

constexpr int kSquares = 100'000;
constexpr int kPerRow = 400;
constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1000;
// Over the first square, and a little to the right of it.
constexpr cgmath::Point2<float> kReference{kWidth / 2.0f, kHeight / 2.0f};
constexpr cgmath::Point2<float> kAlong{kWidth / 2.0f + 200, kHeight / 2.0f};

class MoveBench {
 public:
  explicit MoveBench(int selected) {
    const auto project =
        std::filesystem::temp_directory_path() / ("quarvel-move-" + std::to_string(::getpid()) + ".qrvl");
    {
      auto bytes = model::project::EncodeProject(model::bench::BuildLooseSquares(kSquares, kPerRow), std::nullopt);
      if (!bytes || !model::project::WriteProjectFile(project, *bytes)) Fail("project");
    }
    if (!session_.Initialize()) Fail("start-up");
    session_.Update(kWidth, kHeight, 1.0f);
    if (!session_.OpenDocument(project)) Fail("open");
    while (session_.IsBusy()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      session_.Update(kWidth, kHeight, 1.0f);
    }
    std::filesystem::remove(project);
    const camera::Camera camera = camera::Camera::MakeCamera({0.5, 0.5, 30}, {0.5, 0.5, 0}, {0, 1, 0}, true, 45);
    if (!session_.SetCamera(camera)) Fail("camera");
    for (const model::Face& face : session_.GetModel().GetRootEntities().GetFaces()) {
      if (static_cast<int>(chosen_.size()) == selected) break;
      chosen_.push_back(face);
    }
  }

  // The chosen squares selected (undoing a copy leaves nothing selected), then the move tool with its reference
  // point picked, the pointer along red and the length typed: 1 m for a move, 1 km for a copy.
  void PrepareTypedMove(bool copy) {
    if (!session_.GetSelection().Apply(chosen_, tools::SelectionMode::kReplace)) Fail("selection");
    if (!session_.Apply(SelectToolAction{tools::ToolKind::kMove})) Fail("move tool");
    if (copy) Key(InputKey::kControl);
    Send(ViewportEventKind::kPointerMove, kReference);
    Send(ViewportEventKind::kButtonDown, kReference, MouseButton::kLeft);
    Send(ViewportEventKind::kButtonUp, kReference, MouseButton::kLeft);
    Send(ViewportEventKind::kPointerMove, kAlong);
    Type(copy ? U"1000m" : U"1m");
  }
  void Type(std::u32string_view text) {
    for (const char32_t c : text) {
      session_.HandleViewportEvent(
          {ViewportEventKind::kCharacter, kAlong, 0, 0, MouseButton::kNone, InputKey::kNone, 0, false, c}, 0, kWidth,
          kHeight, 1.0f);
    }
  }
  // Enter, checking that it committed.
  void Commit() {
    const uint64_t revision = session_.GetModel().GetRevision();
    Key(InputKey::kEnter);
    if (session_.GetModel().GetRevision() == revision) Fail("nothing committed");
  }
  void Undo() {
    Key(InputKey::kEscape);
    if (!session_.Apply(UndoAction{})) Fail("undo");
  }
  DocumentSession& Session() { return session_; }

 private:
  void Send(ViewportEventKind kind, cgmath::Point2<float> at, MouseButton button = MouseButton::kNone) {
    session_.HandleViewportEvent(ViewportEvent{kind, at, 0, 0, button}, 0, kWidth, kHeight, 1.0f);
  }
  void Key(InputKey key) {
    session_.HandleViewportEvent({ViewportEventKind::kKeyDown, kAlong, 0, 0, MouseButton::kNone, key, 0}, 0, kWidth,
                                 kHeight, 1.0f);
    session_.HandleViewportEvent({ViewportEventKind::kKeyUp, kAlong, 0, 0, MouseButton::kNone, key, 0}, 0, kWidth,
                                 kHeight, 1.0f);
  }

  TakingPresenter presenter_;
  DocumentSession session_{presenter_};
  std::vector<model::DrawingElement> chosen_;
};

void BM_MoveCommit(benchmark::State& state) {
  MoveBench bench(kSquares);
  for (auto _ : state) {
    state.PauseTiming();
    bench.PrepareTypedMove(false);
    state.ResumeTiming();
    bench.Commit();
    state.PauseTiming();
    bench.Undo();
    state.ResumeTiming();
  }
  state.counters["faces"] = kSquares;
}

void BM_MoveCopyCommit(benchmark::State& state) {
  const auto selected = static_cast<int>(state.range(0));
  MoveBench bench(selected);
  for (auto _ : state) {
    state.PauseTiming();
    bench.PrepareTypedMove(true);
    state.ResumeTiming();
    bench.Commit();
    state.PauseTiming();
    bench.Undo();
    state.ResumeTiming();
  }
  state.counters["faces"] = selected;
}

void BM_CopyArrayAmend(benchmark::State& state) {
  MoveBench bench(10'000);
  for (auto _ : state) {
    state.PauseTiming();
    bench.PrepareTypedMove(true);
    bench.Commit();
    bench.Type(U"x5");
    state.ResumeTiming();
    bench.Commit();
    state.PauseTiming();
    bench.Undo();
    state.ResumeTiming();
  }
  state.counters["copied faces"] = 50'000;
}

BENCHMARK(BM_MoveCommit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MoveCopyCommit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyArrayAmend)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace application::bench
