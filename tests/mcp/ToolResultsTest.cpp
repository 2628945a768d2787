/*
 * Checks how a tool's outcome is turned into what the client receives: output text cut to a byte
 * limit, a JSON report of the outcome, and Base64 text for binary data. The three functions are
 * tested on their own, with outcomes built by hand instead of by running tools.
 */
#include <gtest/gtest.h>

#include <string>

#include "mcp/ToolResults.h"

namespace {

using nlohmann::json;

// The note that must follow cut text. `shown` counts the bytes kept and `full` the bytes of the
// whole text, neither including the note itself.
std::string Note(size_t shown, size_t full) {
  return "\n[Output truncated: showed " + std::to_string(shown) + " of " + std::to_string(full) +
         " bytes. Print less, for example counts, a slice or a summary, or filter the collection.]\n";
}

// The limit of 20,000 bytes is inclusive, and a cut never splits a UTF-8 character. With 19,997
// letters and two four-byte characters, the first of these would end at byte 20,001, so both are
// dropped and 19,997 of 20,005 bytes are shown.
TEST(CapToolOutput, CutsAtWholeCharactersPastTheLimit) {
  const std::string two_byte = "\xc3\xa9";
  const std::string four_byte = "\xf0\x9f\x99\x82";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {std::string(20000, 'a'), std::string(20000, 'a')},
      {std::string(20001, 'a'), std::string(20000, 'a') + Note(20000, 20001)},
      // Byte 20,000 is the second byte of a two-byte character: the character is left out whole.
      {std::string(19999, 'a') + two_byte + "b", std::string(19999, 'a') + Note(19999, 20002)},
      {std::string(19998, 'a') + four_byte + "b", std::string(19998, 'a') + Note(19998, 20003)},
      {std::string(19997, 'a') + four_byte + four_byte, std::string(19997, 'a') + Note(19997, 20005)},
      // Bytes that are all continuations move back five at a time, down to nothing.
      {std::string(20001, '\x80'), Note(0, 20001)},
  };
  // Prints the size instead of the text, which would flood the failure message.
  for (const auto& c : cases) EXPECT_EQ(mcp::CapToolOutput(c.text), c.expected) << c.text.size();
}

TEST(OutcomeReport, WritesOnlyWhatIsSet) {
  mcp::ToolOutcome quit;
  quit.rendered_frame = 5;
  // Comparing the dumped text proves that nothing else is written. The two flags appear even when
  // false, and the keys come out sorted because the JSON library keeps objects ordered by key.
  EXPECT_EQ(mcp::BuildOutcomeReport(quit).dump(), R"({"committed":false,"handled":false,"renderedFrame":5})");

  mcp::ToolOutcome full;
  full.handled = true;
  full.inferences = {"On Edge"};
  full.model_point = {{1, 2, 3}};
  full.output = "printed";
  full.capture_size = mcp::ToolOutcome::Size{1280, 800};
  full.include_interface = false;
  full.viewport = mcp::ToolOutcome::Rect{10, 20, 300, 400};
  full.camera = camera::Camera::MakeCamera({1, 2, 3}, {0, 0, 0}, {0, 0, 1}, false, 30);
  full.recording = mcp::RecordingStatus{.active = true, .output_directory = "/rec", .frames = 3};
  mcp::InteractionState state;
  state.active_tool = "Measure";
  // Copy is listed twice on purpose: the later entry wins, so the report must hold false for it.
  state.modes = {{"Guides", true}, {"Copy", true}, {"Copy", false}};
  state.loading = true;
  state.selection_size = {{1, 2, 0.5}};
  full.state = state;
  const json report = mcp::BuildOutcomeReport(full);
  EXPECT_EQ(report["modelPoint"], json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(report["captureSize"], json::parse(R"({"width":1280,"height":800})"));
  EXPECT_EQ(report["includeInterface"], false);
  EXPECT_EQ(report["viewport"], json::parse(R"({"x":10,"y":20,"width":300,"height":400})"));
  // The library compares numbers by value, so the integers written here equal the camera's
  // floating coordinates.
  EXPECT_EQ(report["camera"],
            json::parse(R"({"eye":[1,2,3],"target":[0,0,0],"up":[0,0,1],"perspective":false,"fieldOfView":30})"));
  // A recording writes its error even when empty, unlike the outcome's own error, which is left
  // out below.
  EXPECT_EQ(report["recording"]["error"], "");
  EXPECT_EQ(report["recording"]["fps"], 10);
  EXPECT_EQ(report["state"]["modes"], json::parse(R"({"Copy":false,"Guides":true})"));
  EXPECT_EQ(report["state"]["loading"], true);
  EXPECT_EQ(report["state"]["selectionSize"], json::parse("[1, 2, 0.5]"));
  EXPECT_EQ(report["output"], "printed");
  for (const char* absent : {"error", "savedPath"}) EXPECT_FALSE(report.contains(absent)) << absent;
  // The twelve keys a state always has; the optional ones stay out while empty.
  const json bare = mcp::BuildOutcomeReport({.state = mcp::InteractionState{}})["state"];
  // Counting the keys also catches a new optional key that is written while empty.
  EXPECT_EQ(bare.size(), 12u);
  for (const char* absent : {"selection", "selectedItems", "undo", "redo", "loading", "modes", "shortcuts"}) {
    EXPECT_FALSE(bare.contains(absent)) << absent;
  }
  // The interface flag never comes without the capture size.
  EXPECT_FALSE(mcp::BuildOutcomeReport({.include_interface = false}).contains("includeInterface"));
}

TEST(Base64, EncodesEveryRemainder) {
  // Three bytes make four characters; one byte left over is padded with two signs and two bytes
  // with one. So foob is Zm9v for the first three bytes, then Yg== for the last. The final row has
  // bytes above 0x7f, which would come out wrong if read as signed.
  const std::pair<std::string, std::string> cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                       {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(mcp::Base64({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}), text);
  }
}

}  // namespace
