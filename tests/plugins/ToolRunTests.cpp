// Running plugin tools: their handlers and draw for queued events, what they report, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"

namespace plugins::testing {
namespace {

using plugincontract::PluginToolEvent;
using plugincontract::ToolEventType;

// With alt held, event.x is the length of the status text, which lets a test choose the size of
// the state. onKeyDown returns a promise on purpose, to trigger the refusal of asynchronous
// handlers.
constexpr std::string_view kDrawer = R"(
export function activate(context) {
  const tool = context.registerTool({ id: "pen", title: "Pen",
    onMouseDown(event) { tool.status = event.alt ? "x".repeat(event.x) : "down " + event.shift + " " + event.x; },
    onKeyDown() { return Promise.resolve(); },
    draw() { tool.measurement = { label: "Length", value: 5 }; tool.reference = [1, 2, 3]; } });
}
)";

using ToolRunTest = HostFixture;

TEST_F(ToolRunTest, HandlersAndDrawMakeTheReportedState) {
  WritePlugin("drawer", kDrawer);
  LoadFolder();
  PluginToolEvent down;
  down.type = ToolEventType::kDown;
  down.x = 3;
  down.shift = true;
  // No plugin called "nobody" is loaded. Its entry must be skipped silently, giving neither a
  // report nor a message.
  const std::vector<plugincontract::PluginToolEvents> entries = {{"drawer", "pen", {down}}, {"nobody", "pen", {down}}};
  const std::vector<plugincontract::PluginToolReport> reports = host_->RunToolEvents(document_, entries, Options());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].tool_id, "pen");
  // The status comes from the handler, while the measurement and reference come from draw, so both
  // must have run. The numeric value 5 is reported as the text "5".
  EXPECT_EQ(reports[0].state.status, "down true 3");
  EXPECT_EQ(reports[0].state.measurement_label, "Length");
  EXPECT_EQ(reports[0].state.measurement, "5");
  ASSERT_TRUE(reports[0].state.reference);
  EXPECT_EQ(reports[0].state.reference->z, 3);
  EXPECT_FALSE(host_->HasMessages());
}

TEST_F(ToolRunTest, RefusedRunsAreReportedWithoutAState) {
  WritePlugin("drawer", kDrawer);
  LoadFolder();
  // The state's text around a status of n bytes.
  const size_t overhead =
      std::string(R"({"status":"","measurementLabel":"Length","measurement":"5","reference":[1,2,3],"shapes":[]})")
          .size();
  // Each "x" adds one byte, so x is the wanted total minus the overhead. The overhead is 91 bytes,
  // so 8388608 needs x = 8388517. A float holds whole numbers exactly up to 16777216, so the case
  // one byte larger stays distinct.
  const auto long_status = [&](size_t total) {
    PluginToolEvent event;
    event.type = ToolEventType::kDown;
    event.alt = true;
    event.x = static_cast<float>(total - overhead);
    return event;
  };
  PluginToolEvent key;
  key.type = ToolEventType::kKeyDown;
  struct Case {
    std::string tool;
    PluginToolEvent event;
    std::string message;  // its beginning; "" when a state is reported
  };
  // A state of exactly 8 MiB passes and one more byte is refused. The other two cases fail on the
  // promise from onKeyDown and on an unregistered tool id.
  const Case cases[] = {
      {"pen", long_status(8 * 1024 * 1024), ""},
      {"pen", long_status(8 * 1024 * 1024 + 1), "Plugin drawer: its tool drew more than 8 MiB"},
      {"pen", key, "Plugin drawer: TypeError: Tool handlers must be synchronous: don't use async functions or await"},
      {"brush", {}, "Plugin drawer: ReferenceError: This plugin has no such tool"},
  };
  for (const Case& item : cases) {
    const std::vector<plugincontract::PluginToolEvents> entries = {{"drawer", item.tool, {item.event}}};
    const size_t reported = host_->RunToolEvents(document_, entries, Options()).size();
    // Messages are taken in each round, since a leftover one would break the next round's count.
    const std::vector<std::string> messages = host_->TakeMessages();
    if (item.message.empty()) {
      EXPECT_EQ(reported, 1u);
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_EQ(reported, 0u) << item.message;
      // Stops the test before messages[0] is read from an empty list.
      ASSERT_EQ(messages.size(), 1u) << item.message;
      EXPECT_TRUE(messages[0].starts_with(item.message)) << messages[0].substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace plugins::testing
