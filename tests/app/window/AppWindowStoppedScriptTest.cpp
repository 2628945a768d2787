// After a script stopped at a memory budget, the window answers each click as it comes: the error dialog's OK and the
// console's close button, the ground and R, and the Rectangle tool's two corners with no pointer move after them,
// each pair reaching the window together as on a slow frame, through the X server while the window rests between
// events as it does for a user.
#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "AppWindowFixture.h"
#include "app/DesktopRunScope.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

using namespace std::chrono_literals;

ImGuiWindow* ActiveWindowNamed(std::string_view part) {
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && std::string_view(window->Name).find(part) != std::string_view::npos) return window;
  }
  return nullptr;
}

// The point of a window's title bar close button, in window units.
ImVec2 CloseButtonOf(const ImGuiWindow& window) {
  return {window.Pos.x + window.Size.x - ImGui::GetFontSize() * 0.5f - 1.0f,
          window.Pos.y + window.TitleBarHeight() * 0.5f};
}

class AppWindowStoppedScript : public AppWindowTest {
 protected:
  void TearDown() override {
    watching_ = false;
    if (watchdog_.joinable()) watchdog_.join();
    AppWindowTest::TearDown();
  }

  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  size_t FaceCount() { return Impl().session.GetModel().GetRootEntities().GetFaces().size(); }

  // From here on the App decides when frames come. A watchdog wakes a window that rests far longer than any answer
  // takes, even a sanitized script run inside one frame, while a step still waits; the step then fails.
  Step StartResting() {
    return Do([this] {
      SetResting(true);
      watching_ = false;
      if (watchdog_.joinable()) watchdog_.join();
      watching_ = true;
      watchdog_ = std::thread([this] {
        uint64_t frames = platform::FrameCount();
        auto last_frame = std::chrono::steady_clock::now();
        while (watching_) {
          std::this_thread::sleep_for(50ms);
          const uint64_t now = platform::FrameCount();
          if (now != frames) {
            frames = now;
            last_frame = std::chrono::steady_clock::now();
          } else if (std::chrono::steady_clock::now() - last_frame > kLongestAnswer) {
            stalled_ = true;
            last_frame = std::chrono::steady_clock::now();
            platform::WakeUp();
          }
        }
      });
    });
  }
  // Waits for the condition in the frames the input brought; a window that rested before it held fails.
  Step Answered(std::function<bool()> condition, std::string what) {
    return [this, condition = std::move(condition), what = std::move(what)] {
      if (condition()) return true;
      if (!stalled_) return false;
      ADD_FAILURE() << "the window rested before " << what;
      stalled_ = false;
      return true;
    };
  }
  // Moves the real pointer along the bottom row of the window until the button is under it; the point is kept.
  Step FindButton(std::string window_part, std::string label, std::shared_ptr<ImVec2> point) {
    return [this, window_part = std::move(window_part), label = std::move(label), point, x = -1.0f]() mutable {
      ImGuiWindow* window = ActiveWindowNamed(window_part);
      if (window == nullptr) {
        ADD_FAILURE() << "no window " << window_part;
        return true;
      }
      const float y =
          window->Pos.y + window->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() * 0.5f;
      if (x >= 0 && ImGui::GetCurrentContext()->HoveredId == window->GetID(label.c_str())) {
        *point = {x, y};
        return true;
      }
      x = x < 0 ? window->Pos.x + window->Size.x - 4.0f : x - 4.0f;
      if (x < window->Pos.x) {
        ADD_FAILURE() << "no " << label << " in " << window_part;
        return true;
      }
      RealMoveTo(static_cast<int>(x), static_cast<int>(y));
      return false;
    };
  }
  void RealClickAt(ImVec2 point) {
    RealMoveTo(static_cast<int>(point.x), static_cast<int>(point.y));
    RealClick();
  }
  void RealClickInView(float x, float y) {
    const WindowPoint point = ViewPoint(x, y);
    RealClickAt({point.x, point.y});
  }
  // The keys held in order, the key tapped, and the held ones let go in reverse.
  void RealChord(std::initializer_list<uint64_t> held, uint64_t key) {
    if (!chords_) {
      auto driver = xtest::XTestDriver::Open();
      ASSERT_TRUE(driver.has_value()) << driver.error();
      chords_.emplace(std::move(*driver));
    }
    for (const uint64_t modifier : held) EXPECT_TRUE(chords_->PressKey(modifier));
    EXPECT_TRUE(chords_->TapKey(key));
    for (auto it = std::rbegin(held); it != std::rend(held); ++it) EXPECT_TRUE(chords_->ReleaseKey(*it));
    chords_->Sync();
  }

  static constexpr auto kLongestAnswer = 30s;

  std::optional<xtest::XTestDriver> chords_;
  std::thread watchdog_;
  std::atomic<bool> watching_ = false;
  std::atomic<bool> stalled_ = false;
};

struct GrowingScript {
  const char* name;
  const char* text;
  RunBudgets budgets;
  const char* stop;
};

constexpr uint64_t kSmallBudget = uint64_t{64} << 20;

// Each grows until its budget stops it: JavaScript arrays, or meshes added to the model in one operation.
const GrowingScript kGrowingScripts[] = {
    {"heap",
     "const kept = [];\nfor (;;) kept.push(new Array(1 << 16).fill(1.5));\n",
     {.memory_limit = kSmallBudget},
     "Scripts may use up to 64 MiB of JavaScript memory"},
    {"model",
     "const m = quarvel.activeModel;\n"
     "m.operation('Grow', () => {\n"
     "  for (let row = 0; ; ++row) {\n"
     "    const mesh = new quarvel.MeshBuilder();\n"
     "    for (let i = 0; i < 2000; ++i) {\n"
     "      mesh.addPolygon([[i * 1e-3, row * 2e-3, 0], [(i + 1) * 1e-3, row * 2e-3, 0], "
     "[i * 1e-3, row * 2e-3 + 1e-3, 0]]);\n"
     "    }\n"
     "    m.entities.addMesh(mesh);\n"
     "  }\n"
     "});\n",
     {.model_growth_limit = kSmallBudget},
     "Scripts may add up to 64 MiB to the model"},
};

// Rounds of: the script stopped; its report's OK and the console's close button clicked at once, as a user does on
// a slow frame; the ground clicked and R pressed together; a rectangle of two clicks with no pointer move after the
// second; Ctrl+Shift+S saving it under a new name; and the rectangle undone for the next round.
constexpr int kRounds = 10;

TEST_F(AppWindowStoppedScript, AfterAStoppedScriptEveryClickIsAnsweredAsItComes) {
  for (const GrowingScript& growing : kGrowingScripts) {
    SCOPED_TRACE(growing.name);
    const std::filesystem::path script = folder_ / (std::string(growing.name) + ".js");
    std::ofstream(script) << growing.text;
    auto faces = std::make_shared<size_t>(0);
    auto errors = std::make_shared<uint64_t>(0);
    auto ok = std::make_shared<ImVec2>();
    std::vector<Step> steps{Settled(), Do([this, &growing] {
                              Impl().scripts.SetBudgets(growing.budgets);
                              Impl().state.last_folder = folder_;
                            }),
                            StartResting()};
    for (int round = 0; round < kRounds; ++round) {
      const std::filesystem::path saved = folder_ / (std::string(growing.name) + std::to_string(round) + ".qrvl");
      const std::string stem = saved.stem().string();
      std::vector<Step> round_steps{
          Do([this, script, errors] {
            *errors = Presentation().last_error_serial;
            Impl().state.pending_script = PendingScript{.path = script, .report_failure = true};
            platform::WakeUp();
          }),
          Answered([this, errors] { return Presentation().last_error_serial != *errors; }, "the stopped run"),
          Answered(
              [this] {
                return Impl().gui.IsModalActive() && Impl().gui.IsSettled() &&
                       ActiveWindowNamed("###Script Output") != nullptr;
              },
              "the report over the console"),
          Do([this, &growing, round, faces] {
            const std::string error = Presentation().last_error;
            EXPECT_NE(error.find(growing.stop), std::string::npos) << error;
            *faces = FaceCount();
            if (round == 0) SaveScreenshot(std::string("stopped_") + growing.name + "_report");
          }),
          FindButton("Application error", "OK", ok),
          Do([this, ok] {
            const ImGuiWindow* console = ActiveWindowNamed("###Script Output");
            ASSERT_NE(console, nullptr);
            const ImVec2 close = CloseButtonOf(*console);
            RealClickAt(*ok);
            RealClickAt(close);
          }),
          Answered([this] { return !Impl().gui.IsModalActive() && ActiveWindowNamed("###Script Output") == nullptr; },
                   "the report and the console closed"),
          Do([this] {
            RealClickInView(300, 300);
            RealKey(XK_r);
          }),
          Answered([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kRectangle; },
                   "the Rectangle tool"),
          Do([this] {
            RealClickInView(420, 336);
            RealClickInView(560, 416);
          }),
          Answered([this, faces] { return FaceCount() == *faces + 1; }, "the rectangle's face"),
          Do([this, &growing, round] {
            if (round == 0) SaveScreenshot(std::string("stopped_") + growing.name + "_rectangle");
            RealChord({XK_Control_L, XK_Shift_L}, XK_s);
          }),
          Answered([this] { return Impl().gui.IsModalActive(); }, "the Save As dialog"),
          Frames(3),
          Do([this, stem] {
            RealType(stem);
            RealKey(XK_Return);
          }),
          Answered([this, saved] { return Impl().session.GetDocumentPath() == saved && !Impl().IsBusy(); },
                   "the saved model"),
          Do([this, saved] {
            EXPECT_TRUE(std::filesystem::exists(saved));
            EXPECT_FALSE(Impl().session.HasUnsavedChanges());
            RealKey(XK_Escape);
            RealChord({XK_Control_L}, XK_z);
          }),
          Answered([this, faces] { return FaceCount() == *faces; }, "the rectangle undone"),
      };
      std::ranges::move(round_steps, std::back_inserter(steps));
    }
    EXPECT_EQ(Run({}, std::move(steps)), 0);
  }
}

}  // namespace
}  // namespace app::window_test
