// The online services as a user's run meets them, against test servers on 127.0.0.1: the automatic update check
// offers a newer version and "Skip this version" keeps it away from the next start; usage statistics report the
// launch, and nothing once switched off.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "AppWindowFixture.h"
#include "app/ActionApplication.h"
#include "application/actions/HostAction.h"
#include "loopback/LoopbackHttpServer.h"
#include "platform/Window.h"

namespace app::window_test {
namespace {

using testsupport::LoopbackHttpServer;
using namespace std::chrono_literals;

// An environment variable set for one scope, then restored.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

const ImGuiWindow* ShownWindow(const char* name) {
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  return window != nullptr && window->WasActive ? window : nullptr;
}

// The middle of the update panel's button `label`, on its last row, where "Not now" ends the row and the buttons
// before it follow each other at the item spacing, in interface units.
ImVec2 UpdateButton(const ImGuiWindow& panel, const std::vector<const char*>& row_from_right) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float height = ImGui::GetFontSize() + 2 * style.FramePadding.y;
  float right = panel.Pos.x + panel.Size.x - panel.WindowPadding.x;
  float width = 0;
  for (const char* label : row_from_right) {
    right -= width;
    if (width > 0) right -= style.ItemSpacing.x;
    width = ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x;
  }
  return {right - width * 0.5f, panel.Pos.y + panel.Size.y - panel.WindowPadding.y - height * 0.5f};
}

TEST_F(AppWindowTest, AnAutomaticCheckOffersANewerVersionAndSkippingItIsRemembered) {
  LoopbackHttpServer server;
  server.Serve("/latest/linux",
               LoopbackHttpServer::Answer(200,
                                          R"({"version":"0.29","download_url":"https://downloads.invalid/q-0.29.deb",)"
                                          R"("notes_url":"https://downloads.invalid/notes-0.29"})",
                                          {"Content-Type: application/json"}));
  const ScopedVariable url("QUARVEL_UPDATES_URL", server.Url("/latest/linux"));
  const std::filesystem::path settings = folder_ / "data" / "updates.txt";
  Run({},
      {WaitFor([] { return ShownWindow("Update available") != nullptr; }, "the update offer"), Frames(3), Do([this] {
         SaveScreenshot("update_offered");
         const ImGuiWindow& panel = *ShownWindow("Update available");
         const ImVec2 skip = UpdateButton(panel, {"Not now", "Skip this version"});
         const float scale = platform::PixelScale();
         Click(skip.x * scale, skip.y * scale);
       }),
       WaitFor([] { return ShownWindow("Update available") == nullptr; }, "the offer to go"),
       WaitFor([&] { return ReadFile(settings).find("0.29") != std::string::npos; }, "the skipped version")});
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "GET");

  // The next start asks again, hears of the same version and offers nothing.
  Run({}, {WaitFor([&] { return server.Requests().size() == 2; }, "the second check"), Frames(30),
           Do([] { EXPECT_EQ(ShownWindow("Update available"), nullptr); })});
}

TEST_F(AppWindowTest, UsageStatisticsReportTheLaunchAndNothingOnceSwitchedOff) {
  LoopbackHttpServer server;
  for (const char* target : {"/api/sessions/start", "/api/events", "/api/sessions/heartbeat", "/api/sessions/end"}) {
    server.Serve(target, LoopbackHttpServer::Answer(200, "{}", {"Content-Type: application/json"}));
  }
  const ScopedVariable on("QUARVEL_ANALYTICS", "on");
  const ScopedVariable url("QUARVEL_ANALYTICS_URL", server.Url("/api"));
  Run({}, {WaitFor([&] { return server.Requests().size() >= 2; }, "the launch to be reported"),
           // What Help's "Send Anonymous Usage Statistics" sends when unticked.
           Do([this] { ApplyAction(Impl().context, application::SetUsageStatisticsAction{.on = false}); }), Frames(3)});
  const auto requests = server.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/api/sessions/start");
  EXPECT_EQ(requests[1].target, "/api/events");
  EXPECT_NE(requests[1].body.find(R"("event":"app_launched")"), std::string::npos) << requests[1].body;
  EXPECT_NE(requests[1].body.find(R"("first":true)"), std::string::npos) << requests[1].body;

  // Switched off, the next run sends nothing at all.
  const size_t before = server.Requests().size();
  Run({}, {Frames(120)});
  EXPECT_EQ(server.Requests().size(), before);
}

}  // namespace
}  // namespace app::window_test
