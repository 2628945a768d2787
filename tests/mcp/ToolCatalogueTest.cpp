/*
 * Checks the tool catalogue: its listing in each mode, the table behind it, lookup by name, the
 * wording of unknown-tool messages, and which parts a result carries. The order of the table is
 * itself a rule, since the first seventeen tools are offered in both modes and the seven after
 * them only in agent mode. Adding or moving a tool therefore means changing the JSON fixture, the
 * positions and counts, and the name lists here together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolCallSupport.h"
#include "mcp/ToolCatalogue.h"

namespace {

using mcp::Mode;
using mcp::ToolRequestKind;
using nlohmann::json;

// The tools/list array of agent mode, written out by hand from the catalogue's definition.
json ReadListFixture() {
  // The macro must expand to a string literal, because it is joined to the file name at compile
  // time. If the file can't be opened the text stays empty and json::parse throws, so the test
  // fails rather than comparing against nothing.
  std::ifstream file(QUARVEL_MCP_TEST_DATA "/tools-list-agent.json");
  std::stringstream text;
  text << file.rdbuf();
  return json::parse(text.str());
}

std::vector<std::string> Names(const json& list) {
  std::vector<std::string> names;
  for (const json& tool : list) names.push_back(tool["name"]);
  return names;
}

TEST(ToolCatalogue, AgentListingMatchesTheWrittenOutList) {
  const json expected = ReadListFixture();
  const json listed = mcp::ListTools(Mode::kAgent);
  // Comparing names first gives a short message when a tool is missing or out of order. It also
  // proves the lengths equal, which the indexing by i below relies on.
  ASSERT_EQ(Names(listed), Names(expected));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]["name"].get<std::string>());
    // The written text also tells integers from floating numbers (0 against 0.0, 0.4).
    EXPECT_EQ(listed[i].dump(), expected[i].dump());
  }
}

TEST(ToolCatalogue, InputListingIsTheFirstSeventeenToolsEachWithOutputSchema) {
  const json expected = ReadListFixture();
  const json listed = mcp::ListTools(Mode::kInput);
  // Must stop on a wrong size, because back() and the indexing below need these entries.
  ASSERT_EQ(listed.size(), 17u);
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i], expected[i]);
    EXPECT_TRUE(listed[i].contains("outputSchema"));
  }
  EXPECT_EQ(listed.back()["name"], "quit");
  // A second listing is the same: the catalogue does not depend on the mode.
  EXPECT_EQ(mcp::ListTools(Mode::kAgent)[3], mcp::ListTools(Mode::kInput)[3]);
}

// A tool's place in the table and the number of its kind are separate: quit stands at index 16 but
// has kind 8, while run_script has 17 for both. Neither may be computed from the other.
TEST(ToolCatalogue, KindsFollowTheirOwnNumbering) {
  const auto& tools = mcp::ToolDescriptors();
  ASSERT_EQ(tools.size(), 24u);
  EXPECT_EQ(tools[16].name, "quit");
  EXPECT_EQ(tools[16].kind, ToolRequestKind::kQuit);
  EXPECT_EQ(static_cast<uint32_t>(*tools[16].kind), 8u);
  EXPECT_EQ(tools[17].name, "run_script");
  EXPECT_EQ(static_cast<uint32_t>(*tools[17].kind), 17u);
  for (const mcp::ToolDescriptor& tool : tools) {
    SCOPED_TRACE(tool.name);
    // Exactly one way to answer: a request with its parser, or a direct handler.
    EXPECT_EQ(tool.kind.has_value(), tool.parse != nullptr);
    // Fails both when a tool has neither function and when it has both.
    EXPECT_NE(tool.parse == nullptr, tool.answer == nullptr);
    // The address difference gives the tool's index, so the loop must bind by reference; a copy
    // would have an unrelated address. Indexes 0 to 16 must be false and 17 to 23 true.
    EXPECT_EQ(tool.agent_only, &tool - tools.data() >= 17);
  }
}

TEST(ToolCatalogue, FindsNamesExactly) {
  EXPECT_NE(mcp::FindTool("screenshot"), nullptr);
  // Lookup neither folds case, trims spaces nor matches a prefix.
  for (const char* name : {"Screenshot", "screenshot ", "", "screen"}) EXPECT_EQ(mcp::FindTool(name), nullptr) << name;
}

TEST(ToolCatalogue, WordsRefusalsByMode) {
  // A tool that exists but belongs to the other mode gets an explanation of the mode instead of
  // the list of names.
  EXPECT_EQ(
      mcp::UnknownToolMessage("open_model", Mode::kInput),
      "Unknown tool: open_model is offered only when Quarvel runs with --mcp=agent; this session uses --mcp=input");
  // The names stand in table order, so the agent text is this list with the seven agent tools
  // appended.
  const std::string input_names =
      "screenshot, mouse_move, mouse_click, mouse_button, mouse_drag, mouse_scroll, key, type_text, recording_start, "
      "recording_stop, recording_mark, capture_configure, camera_get, camera_set, camera_fit, state_get, quit";
  EXPECT_EQ(mcp::UnknownToolMessage("Screenshot", Mode::kInput), "Unknown tool: Screenshot. Tools: " + input_names);
  EXPECT_EQ(mcp::UnknownToolMessage("Screenshot", Mode::kAgent),
            "Unknown tool: Screenshot. Tools: " + input_names +
                ", run_script, api_reference, open_model, save_model, scene_show, command_list, command_run");
}

TEST(ToolCatalogue, ResultPartsByKind) {
  const struct {
    ToolRequestKind kind;
    bool capture, camera, recording;
  } cases[] = {
      {ToolRequestKind::kScreenshot, true, false, false},      {ToolRequestKind::kKey, true, false, false},
      {ToolRequestKind::kStateGet, false, true, true},         {ToolRequestKind::kOpenModel, false, true, false},
      {ToolRequestKind::kRecordingMark, false, false, true},   {ToolRequestKind::kQuit, false, false, false},
      {static_cast<ToolRequestKind>(99), false, false, false},
  };
  // The last row casts 99, which names no kind, and expects a result with no parts.
  for (const auto& c : cases) {
    const mcp::ToolResultParts parts = mcp::ToolResultPartsFor(c.kind);
    EXPECT_EQ(parts.capture, c.capture) << static_cast<int>(c.kind);
    EXPECT_EQ(parts.camera, c.camera) << static_cast<int>(c.kind);
    EXPECT_EQ(parts.recording, c.recording) << static_cast<int>(c.kind);
  }
}

TEST(ToolCatalogue, CaptureComesFromTheToolAndTheArgument) {
  // Capture can come from a default (a click without the argument), from the argument (the click
  // with false), or from the tool itself.
  const struct {
    const char* tool;
    const char* arguments;
    bool capture;
  } cases[] = {
      {"mouse_click", R"({"x": 1, "y": 2})", true},
      {"mouse_click", R"({"x": 1, "y": 2, "capture": false})", false},
      {"screenshot", "{}", true},
      {"recording_start", R"({"outputDirectory": "out"})", false},
  };
  for (const auto& c : cases) {
    const auto request = mcp::testing::PrepareCall(c.tool, c.arguments);
    ASSERT_TRUE(request) << c.tool << ": " << request.error();
    EXPECT_EQ(request->capture, c.capture) << c.tool << " " << c.arguments;
  }
  // This tool has no capture property, so even a well-formed boolean is refused, with the accepted
  // names listed in alphabetical order.
  EXPECT_EQ(mcp::testing::PrepareCall("recording_start", R"({"outputDirectory": "out", "capture": true})").error(),
            "unknown argument `capture`; expected fps, outputDirectory, title");
}

}  // namespace
