/*
 * Drives the feedback window frame by frame with a simulated mouse and keyboard, from opening it
 * to closing it with Escape. A window opens in steps: Configure gives it a sender, RequestOpen
 * announces that a screenshot is coming, and Open delivers the screenshot or an error. The
 * recording uploader counts live textures, which shows whether the window gives back what it
 * uploaded.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../RecordingUploader.h"
#include "HeadlessImGuiTest.h"
#include "detail/FeedbackWindow.h"
#include "foundation/feedback/FeedbackSender.h"
#include "foundation/http/Transport.h"

namespace gui::detail {
namespace {

using CountingUploader = testing::RecordingUploader;

// Posts nothing; the window here never sends.
class IdleTransport final : public http::Transport {
 public:
  void Send(http::Request) override {}
  std::optional<http::PostResult> Poll() override { return std::nullopt; }
};

std::unique_ptr<feedback::FeedbackSender> Sender() {
  return std::make_unique<feedback::FeedbackSender>(std::make_unique<IdleTransport>(), "https://example.org/report");
}

image::ImageBitmap Screenshot() {
  return {.width = 200, .height = 100, .pixels = std::vector<uint8_t>(200 * 100 * 4, 90)};
}

class FeedbackWindowTest : public gui_test::HeadlessImGuiTest {
 protected:
  void Draw(int key = -1) {
    Frame([this](std::vector<application::Action>&) { window_.Draw(); }, key);
  }
  // Sets the mouse and draws one frame, so each call is one mouse sample and a drag is a series of
  // calls.
  void Pointer(ImVec2 at, bool down) {
    ImGui::GetIO().MousePos = at;
    ImGui::GetIO().MouseDown[0] = down;
    Draw();
  }
  // The preview is centred in its region and shown at its own size while it fits.
  static ImVec2 CanvasOrigin() {
    // ImGui builds a child window's name from its parent's name, its own label and an id, so the
    // preview is found by a part of the name. It must have been drawn in the latest frame to be
    // active.
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).find("/##screenshot_") != std::string_view::npos) {
        // Half of the 200 by 100 screenshot is taken off the region's centre, which gives the
        // top-left corner of the preview.
        return {window->Pos.x + window->Size.x * 0.5f - 100.0f, window->Pos.y + window->Size.y * 0.5f - 50.0f};
      }
    }
    ADD_FAILURE() << "no preview";
    return {};
  }

  // Declared before window_, which is built on it and so must be destroyed first.
  CountingUploader uploader_;
  ImFeedback window_{uploader_};
};

TEST_F(FeedbackWindowTest, OpensOnlyWithASenderAndOnceTheScreenshotArrives) {
  EXPECT_FALSE(window_.CanOpen());
  // Without a sender even a good screenshot does not open the window.
  window_.Open(Screenshot(), {});
  EXPECT_FALSE(window_.IsOpen());

  window_.Configure(Sender(), "linux");
  EXPECT_TRUE(window_.CanOpen());
  window_.RequestOpen();
  // A pending request already blocks a second one, before the window is open.
  EXPECT_FALSE(window_.CanOpen());
  // A failed capture still opens the window, only without a picture, so no texture is uploaded.
  window_.Open(std::unexpected(std::string("the workspace could not be captured")), {});
  EXPECT_TRUE(window_.IsOpen());
  EXPECT_FALSE(window_.CanOpen());
  EXPECT_EQ(uploader_.Live(), 0);
  Draw();
  Draw();
  // A second screenshot while open is ignored; Escape closes the window.
  window_.Open(Screenshot(), {});
  EXPECT_EQ(uploader_.Live(), 0);
  Draw(ImGui::GetIO().KeyMap[ImGuiKey_Escape]);
  Draw(ImGui::GetIO().KeyMap[ImGuiKey_Escape]);
  EXPECT_FALSE(window_.IsOpen());
  EXPECT_TRUE(window_.CanOpen());
}

TEST_F(FeedbackWindowTest, DragsDrawStrokesAndCtrlZTakesTheLastBack) {
  window_.Configure(Sender(), "linux");
  window_.RequestOpen();
  window_.Open(Screenshot(), {});
  EXPECT_EQ(uploader_.Live(), 1);
  Draw();
  Draw();
  const ImVec2 origin = CanvasOrigin();
  // A pen drag keeps every point a screen pixel apart; a click leaves a dot.
  Pointer({origin.x + 10, origin.y + 10}, false);
  Pointer({origin.x + 10, origin.y + 10}, true);
  Pointer({origin.x + 40, origin.y + 30}, true);
  // This sample is only 0.4 pixels from the last one and is dropped. The drag therefore keeps (10,
  // 10), (40, 30) and (80, 50), and the release in place adds nothing.
  Pointer({origin.x + 40.4f, origin.y + 30}, true);
  Pointer({origin.x + 80, origin.y + 50}, true);
  Pointer({origin.x + 80, origin.y + 50}, false);
  Pointer({origin.x + 150, origin.y + 20}, true);
  Pointer({origin.x + 150, origin.y + 20}, false);
  ASSERT_EQ(window_.Strokes().size(), 2u);
  const FeedbackStroke& line = window_.Strokes()[0];
  EXPECT_EQ(line.kind, StrokeKind::kPen);
  EXPECT_EQ(line.color, kStrokeColors[0].packed);
  EXPECT_FLOAT_EQ(line.width, 4.0f);
  ASSERT_EQ(line.points.size(), 3u);
  // The preview's origin may fall on half a pixel.
  EXPECT_NEAR(line.points[0].x, 10.0f, 0.5f);
  EXPECT_NEAR(line.points[2].y, 50.0f, 0.5f);
  EXPECT_EQ(window_.Strokes()[1].points.size(), 1u);

  ImGui::GetIO().KeyCtrl = true;
  Draw(ImGui::GetIO().KeyMap[ImGuiKey_Z]);
  // Ctrl is let go before the next frame so that the Escape below arrives as a plain key.
  ImGui::GetIO().KeyCtrl = false;
  Draw();
  EXPECT_EQ(window_.Strokes().size(), 1u);

  // Closing drops the screenshot, its texture and the strokes.
  Draw(ImGui::GetIO().KeyMap[ImGuiKey_Escape]);
  Draw();
  EXPECT_FALSE(window_.IsOpen());
  EXPECT_EQ(uploader_.Live(), 0);
  EXPECT_TRUE(window_.Strokes().empty());
}

}  // namespace
}  // namespace gui::detail
