// The shapes of tool call results, and the cut of long text output.
#include "mcp/ToolResults.h"

namespace mcp {
namespace {

using nlohmann::json;

// UTF-8 continuation bytes have the top bits 10. 0xA9 & 0xC0 is 0x80, so it is one; the lead byte
// 0xC3 gives 0xC0 and the letter A (0x41) gives 0x40, so they aren't.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

json TextContent(std::string text) {
  return json::array({json{{"type", "text"}, {"text", std::move(text)}}});
}

// The keys have to match the camera schema of camera_set, which takes this object back.
json CameraToJson(const camera::Camera& camera) {
  const auto point = [](const auto& p) { return json::array({p.x, p.y, p.z}); };
  return {{"eye", point(camera.Eye())},
          {"target", point(camera.Target())},
          {"up", point(camera.Up())},
          {"perspective", camera.IsPerspective()},
          {"fieldOfView", camera.FieldOfView()}};
}

// The first block of keys is always present, even when a value is empty or zero. Those added after
// it appear only when there is something to tell, so a missing "loading" means that nothing is
// loading.
json StateToJson(const InteractionState& state) {
  json report = {{"activeTool", state.active_tool},
                 {"selectionCount", state.selection_count},
                 {"measurementLabel", state.measurement_label},
                 {"measurementText", state.measurement_text},
                 {"copyMode", state.copy_mode},
                 {"inferenceLock", state.inference_lock},
                 {"guidance", state.guidance},
                 {"editPath", state.edit_path},
                 {"modified", state.modified},
                 {"units", state.units},
                 {"revision", state.revision},
                 {"undoCount", state.undo_count}};
  if (!state.selection.empty()) report["selection"] = state.selection;
  if (!state.selected_items.empty()) report["selectedItems"] = state.selected_items;
  if (state.selection_size) report["selectionSize"] = PointToJson(*state.selection_size);
  if (!state.undo.empty()) report["undo"] = state.undo;
  if (!state.redo.empty()) report["redo"] = state.redo;
  if (state.loading) report["loading"] = true;
  if (!state.modes.empty()) {
    json modes = json::object();
    // When several modes share a name, the last one decides.
    for (const InteractionState::ModeFlag& mode : state.modes) modes[mode.name] = mode.on;
    report["modes"] = std::move(modes);
  }
  if (!state.shortcuts.empty()) report["shortcuts"] = state.shortcuts;
  return report;
}

// Writes every key each time; error is present even when empty, unlike the error of
// BuildOutcomeReport.
json RecordingToJson(const RecordingStatus& recording) {
  return {{"active", recording.active},
          {"outputDirectory", recording.output_directory},
          {"storyboard", recording.storyboard},
          {"inputLog", recording.input_log},
          {"frames", recording.frames},
          {"durationMs", recording.duration_ms},
          {"fps", recording.fps},
          {"error", recording.error}};
}

}  // namespace

// Counts bytes, not characters. The note comes on top of the limit, so a cut result can be longer
// than kToolOutputLimit; pass in the raw text rather than text already capped.
std::string CapToolOutput(std::string_view text) {
  if (text.size() <= kToolOutputLimit) return std::string(text);
  size_t cut = kToolOutputLimit;
  // Leave out a character the limit would split, so the text stays whole characters.
  while (cut > 0 && IsContinuationByte(text[cut])) {
    bool moved = false;
    // Steps back to the byte that starts the split character and cuts before it. If a two-byte
    // character straddles the limit, text[cut] is its second byte, back = 1 finds its lead byte,
    // and the cut moves one byte down.
    for (size_t back = 1; back <= 4 && back <= cut; ++back) {
      if (!IsContinuationByte(text[cut - back])) {
        cut -= back;
        moved = true;
        break;
      }
    }
    if (moved) break;
    // Reached only when five continuation bytes stand in a row, or they run back to the start,
    // which valid UTF-8 never has. The cut skips them and the loop tests again, ending at 0 at the
    // latest.
    cut = cut >= 5 ? cut - 5 : 0;
  }
  return std::string(text.substr(0, cut)) + "\n[Output truncated: showed " + std::to_string(cut) + " of " +
         std::to_string(text.size()) +
         " bytes. Print less, for example counts, a slice or a summary, or filter the collection.]\n";
}

json PointToJson(const std::array<double, 3>& point) {
  return json::array({point[0], point[1], point[2]});
}

// The first three keys are those OutputSchema requires, so they must stay unconditional. Each
// other key is left out when its value is empty or unset.
json BuildOutcomeReport(const ToolOutcome& outcome) {
  json report = {
      {"handled", outcome.handled}, {"committed", outcome.committed}, {"renderedFrame", outcome.rendered_frame}};
  if (!outcome.inferences.empty()) report["inferences"] = outcome.inferences;
  if (outcome.model_point) report["modelPoint"] = PointToJson(*outcome.model_point);
  if (!outcome.error.empty()) report["error"] = outcome.error;
  if (!outcome.saved_path.empty()) report["savedPath"] = outcome.saved_path;
  if (!outcome.output.empty()) report["output"] = CapToolOutput(outcome.output);
  if (outcome.state) report["state"] = StateToJson(*outcome.state);
  if (outcome.recording) report["recording"] = RecordingToJson(*outcome.recording);
  if (outcome.camera) report["camera"] = CameraToJson(*outcome.camera);
  if (outcome.capture_size) {
    report["captureSize"] = {{"width", outcome.capture_size->width}, {"height", outcome.capture_size->height}};
    // Reported only along with a capture size.
    report["includeInterface"] = outcome.include_interface;
  }
  if (outcome.viewport) {
    const ToolOutcome::Rect& viewport = *outcome.viewport;
    report["viewport"] = {{"x", viewport.x}, {"y", viewport.y}, {"width", viewport.width}, {"height", viewport.height}};
  }
  return report;
}

// Output appears twice, as text content and in the structured report, cut the same way. When it is
// empty the text says "ok" and the report has no output key.
json MakeTextResult(const ToolOutcome& outcome) {
  return {{"resultType", "complete"},
          {"content", TextContent(outcome.output.empty() ? "ok" : CapToolOutput(outcome.output))},
          {"structuredContent", BuildOutcomeReport(outcome)}};
}

json MakeImageResult(std::span<const uint8_t> png, const ToolOutcome& outcome) {
  return {{"resultType", "complete"},
          {"content", json::array({json{{"type", "image"}, {"data", Base64(png)}, {"mimeType", "image/png"}}})},
          {"structuredContent", BuildOutcomeReport(outcome)}};
}

// Carries the message alone, without structuredContent.
json MakeErrorResult(std::string_view message) {
  return {{"resultType", "complete"}, {"content", TextContent(CapToolOutput(message))}, {"isError", true}};
}

std::string Base64(std::span<const uint8_t> bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Bytes missing from the last group count as zero, and '=' replaces the characters they would
    // have made. The two bytes of "Ma" give indices 19, 22 and 4, so "TWE=". Empty input gives an
    // empty string.
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

}  // namespace mcp
