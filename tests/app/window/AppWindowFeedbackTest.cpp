// The feedback window in the real window: the status bar's button captures the workspace, strokes drawn on the
// preview reach the report's screenshot, and the report goes to a server on this machine; without an accepted
// address the program offers no feedback at all.
#include <imgui.h>
#include <imgui_internal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "AppWindowFixture.h"
#include "loopback/LoopbackHttpServer.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

// The status bar's Feedback button sits at its right end.
ImVec2 FeedbackButton() {
  const ImGuiWindow* bar = ImGui::FindWindowByName("Status bar");
  const float font = ImGui::GetFontSize();
  return {bar->Pos.x + bar->Size.x - 10.0f - 0.5f * (font + 18.0f + ImGui::CalcTextSize("Feedback").x),
          bar->Pos.y + 6.0f + 0.5f * (font + 4.0f)};
}

const ImGuiWindow* Child(std::string_view name) {
  const std::string needle = "/" + std::string(name) + "_";
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->Active && std::string_view(window->Name).find(needle) != std::string_view::npos) return window;
  }
  ADD_FAILURE() << "no child region " << name;
  return nullptr;
}

// "Send" stands left of "Cancel" at the end of the form's last row; both are 110 pixels wide, 10 apart, 28 high.
ImVec2 SendButton() {
  const ImGuiWindow* form = Child("##details");
  if (form == nullptr) return {};
  return {form->ContentRegionRect.Max.x - 175.0f, form->DC.CursorMaxPos.y - 14.0f};
}

ImVec2 Middle(const ImGuiWindow& window) {
  return {window.Pos.x + window.Size.x * 0.5f, window.Pos.y + window.Size.y * 0.5f};
}

class AppWindowFeedback : public AppWindowTest {
 protected:
  void TearDown() override {
    unsetenv("QUARVEL_FEEDBACK_URL");
    AppWindowTest::TearDown();
  }

  void At(ImVec2 point) { MoveTo(point.x * Scale(), point.y * Scale()); }
  static float Scale() { return platform::PixelScale(); }

  Step FeedbackWindowOpen(bool open) {
    return WaitFor([this, open] { return Impl().gui.IsModalActive() == open && Impl().gui.IsSettled(); },
                   open ? "the feedback window" : "the feedback window to close");
  }

  ImVec2 canvas_;
};

TEST_F(AppWindowFeedback, StrokesOnTheScreenshotAreSentToTheFeedbackService) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/report", testsupport::LoopbackHttpServer::Answer(200, "{}"));
  setenv("QUARVEL_FEEDBACK_URL", server.Url("/report").c_str(), 1);
  const int exit_code =
      Run({}, {Frames(3), Do([this] { At(FeedbackButton()); }), Frames(2),
               Do([this] { Click(FeedbackButton().x * Scale(), FeedbackButton().y * Scale()); }),
               FeedbackWindowOpen(true), Frames(2),
               // A stroke dragged across the preview in small moves, then a click that leaves a dot.
               Do([this] {
                 canvas_ = Middle(*Child("##screenshot"));
                 At({canvas_.x - 120, canvas_.y - 60});
               }),
               Frames(1), Do([this] { Press((canvas_.x - 120) * Scale(), (canvas_.y - 60) * Scale()); }), Frames(1),
               Sequence([this] {
                 std::vector<Step> moves;
                 for (int step = 1; step <= 8; ++step) {
                   moves.push_back(Do([this, step] {
                     At({canvas_.x - 120 + 30.0f * static_cast<float>(step),
                         canvas_.y - 60 + 15.0f * static_cast<float>(step)});
                   }));
                   moves.push_back(Frames(1));
                 }
                 return moves;
               }()),
               Do([this] { Release(); }), Frames(2),
               Do([this] { Click((canvas_.x + 60) * Scale(), (canvas_.y - 90) * Scale()); }), Frames(3),
               // The message field fills the middle of the form.
               Do([this] { At(Middle(*Child("##details"))); }), Frames(1), Do([this] {
                 const ImVec2 field = Middle(*Child("##details"));
                 Click(field.x * Scale(), field.y * Scale());
               }),
               Frames(2), Do([this] { Type("The line tool hides its guide."); }), Frames(2), Do([this] {
                 SaveScreenshot("feedback-strokes");
                 At(SendButton());
               }),
               Frames(2), Do([this] { Click(SendButton().x * Scale(), SendButton().y * Scale()); }),
               WaitFor([&server] { return server.WaitForRequests(1, std::chrono::milliseconds(0)); }, "the report"),
               FeedbackWindowOpen(false)});
  EXPECT_EQ(exit_code, 0);
  const std::vector<testsupport::ReceivedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_NE(requests[0].body.find("The line tool hides its guide."), std::string::npos);
  EXPECT_NE(requests[0].body.find("\x89PNG"), std::string::npos);
  EXPECT_NE(requests[0].body.find("linux"), std::string::npos);
}

TEST_F(AppWindowFeedback, AnAddressOutsideThisMachineWithoutHttpsOffersNoFeedback) {
  setenv("QUARVEL_FEEDBACK_URL", "http://example.com/report", 1);
  const int exit_code =
      Run({}, {Frames(3), Do([this] { Impl().gui.RequestCommandRun("help.feedback"); }), Frames(1), Do([this] {
                 ASSERT_TRUE(Impl().gui.CommandResult().has_value());
                 EXPECT_FALSE(Impl().gui.CommandResult()->success);
                 // Where the button would be, a click reaches no window.
                 Click(FeedbackButton().x * Scale(), FeedbackButton().y * Scale());
               }),
               Frames(3), Do([this] { EXPECT_FALSE(Impl().gui.IsModalActive()); })});
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace app::window_test
