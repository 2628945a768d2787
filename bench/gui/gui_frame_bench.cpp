// One interface frame as the App draws it over a freshly started session, with every command of the build in the
// menus and ten custom shortcuts: NewFrame, Draw and Dear ImGui's Render, without drawing the result. (a) the
// command palette open on a two-word query that matches many entries, (b) the Edit menu open.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "application/presentation/PresentationState.h"
#include "application/scenes/ScenePresenter.h"
#include "application/session/DocumentSession.h"
#include "gfx/HeadlessContext.h"
#include "gui/Gui.h"
#include "platform/WindowEvent.h"
#include "services/preferences/Preferences.h"

namespace gui {
namespace {

// Times whole interface frames through Gui with a session that has no window behind it. Interface
// owns the graphics context, the session, one presentation built from it and the Gui, and its
// constructor brings them up in that order. A benchmark then sends input events with frames
// between them until a popup is open, checks that, and times Frame alone. The presentation is not
// rebuilt, so the timed frames all draw the same state.
constexpr int kWidth = 960;
constexpr int kHeight = 640;

// Aborting ends the whole benchmark program, so a broken setup cannot pass for a fast frame.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "gui frame benchmark: %s\n", what.c_str());
  std::abort();
}

// Reports success for every scene without drawing it, which lets the session run with no renderer.
class TakingPresenter : public application::ScenePresenter {
 public:
  std::expected<void, std::string> PresentScene(const drawing::RenderScene&) override { return {}; }
};

class Interface {
 public:
  Interface() : context_(Context()), session_(presenter_) {
    if (!session_.Initialize()) Fail("session start-up");
    // The session gets its size before the presentation is built, and it is the same size that
    // Frame passes to the Gui.
    session_.Update(kWidth, kHeight, 1.0f);
    presentation_ = session_.BuildPresentation();
    gui_.Initialize(1, {}, {}, false);
    preferences::UserPreferences preferences;
    const char* ids[] = {"view.environment.studio", "view.environment.sky", "view.environment.plain",
                         "view.shading.standard",   "view.shading.pbr",     "view.theme.dark",
                         "view.theme.light",        "view.theme.system",    "window.keyboard_shortcuts",
                         "window.diagnostics"};
    // The bound must match the length of ids; the shortcuts become Ctrl+Alt+0 to Ctrl+Alt+9.
    for (int index = 0; index < 10; ++index) {
      preferences.shortcuts[ids[index]] = "Ctrl+Alt+" + std::to_string(index);
    }
    gui_.ApplyPreferences(preferences);
    // Dear ImGui settles window sizes over the first frames, so a few are drawn before any input.
    for (int frame = 0; frame < 3; ++frame) Frame();
  }

  void Frame() {
    gui_.NewFrame({.width = kWidth, .height = kHeight, .duration = 1.0 / 60.0, .pixel_scale = 1.0f});
    benchmark::DoNotOptimize(gui_.Draw(presentation_, std::nullopt));
    // Render closes the Dear ImGui frame and builds its draw lists; nothing here submits them to
    // the graphics context.
    ImGui::Render();
  }

  void Send(platform::WindowEvent event) { gui_.HandleEvent(event); }

  // Looks at the current Dear ImGui context and is true for any open popup, so it does not tell
  // which one it is.
  static bool PopupOpen() { return !ImGui::GetCurrentContext()->OpenPopupStack.empty(); }

 private:
  static gfx::HeadlessContext Context() {
    auto context = gfx::HeadlessContext::Create();
    if (!context) Fail(context.error());
    // The dereferenced result is an lvalue, so the move is needed to hand the context out without
    // a copy.
    return std::move(*context);
  }

  // Members are built in this order and destroyed in reverse: the context comes first and goes
  // last, and the presenter exists before the session that is given it.
  gfx::HeadlessContext context_;
  TakingPresenter presenter_;
  application::DocumentSession session_;
  application::PresentationState presentation_;
  Gui gui_;
};

void BM_GuiFrameWithPaletteQuery(benchmark::State& state) {
  Interface gui;
  gui.Send({.type = platform::EventType::kMouseMove, .mouse_x = 480, .mouse_y = 400});
  gui.Frame();
  // The palette opens from its command, then takes the query as typed.
  gui.Send({.type = platform::EventType::kKeyDown, .key_code = 'K', .modifiers = platform::kModifierCtrl});
  gui.Send({.type = platform::EventType::kKeyUp, .key_code = 'K', .modifiers = platform::kModifierCtrl});
  for (int frame = 0; frame < 3; ++frame) gui.Frame();
  // Each character gets a frame of its own. Looping over a std::string leaves out the terminating
  // zero that a loop over the literal would also send.
  for (const char c : std::string("view s")) {
    gui.Send({.type = platform::EventType::kChar, .char_code = static_cast<uint32_t>(c)});
    gui.Frame();
  }
  gui.Frame();
  // Without this check a palette that stayed closed would be timed as an ordinary, cheaper frame.
  if (!Interface::PopupOpen()) Fail("the palette did not open");
  for (auto _ : state) gui.Frame();
}
BENCHMARK(BM_GuiFrameWithPaletteQuery)->Unit(benchmark::kMicrosecond);

void BM_GuiFrameWithEditMenu(benchmark::State& state) {
  Interface gui;
  // The position is fixed in window coordinates and has to lie on the menu's title, so a change to
  // the menu bar's layout can call for a new one.
  gui.Send({.type = platform::EventType::kMouseMove, .mouse_x = 70, .mouse_y = 12});
  gui.Frame();
  gui.Send(
      {.type = platform::EventType::kMouseDown, .mouse_button = platform::kMouseLeft, .mouse_x = 70, .mouse_y = 12});
  gui.Send({.type = platform::EventType::kMouseUp, .mouse_button = platform::kMouseLeft, .mouse_x = 70, .mouse_y = 12});
  // Both button events are sent before these frames, which give the menu time to open and settle.
  for (int frame = 0; frame < 4; ++frame) gui.Frame();
  if (!Interface::PopupOpen()) Fail("the Edit menu did not open");
  for (auto _ : state) gui.Frame();
}
BENCHMARK(BM_GuiFrameWithEditMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gui
