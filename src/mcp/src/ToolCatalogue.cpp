// The tool catalogue in its fixed order, and the lookups over it.
#include "mcp/ToolCatalogue.h"

#include "mcp/KeyChords.h"
#include "mcp/ToolArgumentParsers.h"
#include "mcp/ToolSchemas.h"

namespace mcp {
namespace {

using nlohmann::json;

// These constants say which extra parts a tool's result carries. PrepareToolRequest takes the
// starting value of request.capture from them, and ToolResultPartsFor hands them back by request
// kind, so choosing a different constant for a tool changes both.
constexpr ToolResultParts kNoParts{};
constexpr ToolResultParts kCaptureParts{.capture = true};
constexpr ToolResultParts kCameraParts{.camera = true};
constexpr ToolResultParts kRecordingParts{.recording = true};

// Builds the descriptor of a tool that is carried out as a ToolRequest: kind says what to do and
// parse fills in the request from the arguments. It leaves answer unset; api_reference, which sets
// answer instead, is built by hand below. agent_only defaults to false, so a tool is offered in
// both modes unless its entry ends in true.
ToolDescriptor Request(std::string name, std::string description, json input_schema, ToolRequestKind kind,
                       ToolArgumentParser parse, ToolResultParts result, bool agent_only = false) {
  return {.name = std::move(name),
          .description = std::move(description),
          .input_schema = std::move(input_schema),
          .agent_only = agent_only,
          .kind = kind,
          .parse = parse,
          .result = result};
}

// Accepts the empty string too, which suits values such as a caption or a query. Paths, ids and
// script source use NonEmptyStringSchema instead.
json StringSchema() {
  return {{"type", "string"}};
}
json NonEmptyStringSchema() {
  return {{"type", "string"}, {"minLength", 1}};
}
// The default is more than a hint to the client: ToolArguments::Value returns it when the argument
// is absent. Changing it here therefore changes what a parser reads for an omitted argument.
json BooleanSchema(bool default_value) {
  return {{"type", "boolean"}, {"default", default_value}};
}
// A tool without arguments still needs a schema, because ListTools writes inputSchema for every
// tool.
json NoArguments() {
  return ObjectSchema({});
}

// The order of the push_back calls is the order clients see, both in ListTools and in the names
// listed by UnknownToolMessage. An argument that is neither in the required list nor given a
// default must be tested with Has before it is read, since ToolArguments::Value throws when the
// schema has no default to fall back on.
std::vector<ToolDescriptor> MakeToolDescriptors() {
  using enum ToolRequestKind;
  std::vector<ToolDescriptor> tools;
  // Matches the 24 entries below. It only saves reallocations and is no limit, but keep it in step
  // when adding a tool.
  tools.reserve(24);
  // The schema has no capture property, so an ordinary call keeps the capture value that
  // kCaptureParts gives it. No argument is required: without a path the image is only returned,
  // not written.
  tools.push_back(Request(
      "screenshot",
      "Capture the complete Quarvel framebuffer as a PNG image after prior input has rendered. With a path, also write "
      "the PNG to that file, creating missing folders and replacing an existing file; the result's savedPath is the "
      "absolute path written. A relative path resolves against Quarvel's working directory.",
      ObjectSchema({{"path", NonEmptyStringSchema()}}), kScreenshot, ParsePathArgument, kCaptureParts));
  tools.push_back(Request(
      "mouse_move", "Move the pointer, resolve inference, and wait for the resulting frame to render.",
      ObjectSchema({{"capture", CaptureSchema()}, {"x", CoordinateSchema()}, {"y", CoordinateSchema()}}, {"x", "y"}),
      kMouseMove, ParseMouseMove, kCaptureParts));
  // button, count and modifiers stay out of the required list, so a call with just x and y is
  // complete; count then reads as 1 from its default.
  tools.push_back(Request(
      "mouse_click",
      "Click at framebuffer pixel coordinates and wait for the resulting frame to render. count 2 or 3 presses that "
      "often in quick succession, as a double or triple click, such as to enter a group. modifiers are held during the "
      "click, such as shift to add to the selection.",
      ObjectSchema({{"button", MouseButtonSchema(true)},
                    {"capture", CaptureSchema()},
                    {"count", {{"type", "integer"}, {"minimum", 1}, {"maximum", 3}, {"default", 1}}},
                    {"modifiers", ModifiersSchema()},
                    {"x", CoordinateSchema()},
                    {"y", CoordinateSchema()}},
                   {"x", "y"}),
      kMouseClick, ParseMouseClick, kCaptureParts));
  // Unlike the click and drag tools, this one requires button and gives state no default. A press
  // and its release are two separate calls, and each has to say which it is.
  tools.push_back(Request("mouse_button", "Press or release a mouse button at framebuffer pixel coordinates.",
                          ObjectSchema({{"button", MouseButtonSchema(false)},
                                        {"capture", CaptureSchema()},
                                        {"state", {{"type", "string"}, {"enum", json::array({"down", "up"})}}},
                                        {"x", CoordinateSchema()},
                                        {"y", CoordinateSchema()}},
                                       {"x", "y", "button", "state"}),
                          kMouseButton, ParseMouseButton, kCaptureParts));
  tools.push_back(Request(
      "mouse_drag", "Drag a mouse button between framebuffer pixel coordinates, holding any modifiers throughout.",
      ObjectSchema({{"button", MouseButtonSchema(true)},
                    {"capture", CaptureSchema()},
                    {"durationMs", DurationSchema(300)},
                    {"fromX", CoordinateSchema()},
                    {"fromY", CoordinateSchema()},
                    {"modifiers", ModifiersSchema()},
                    {"toX", CoordinateSchema()},
                    {"toY", CoordinateSchema()}},
                   {"fromX", "fromY", "toX", "toY"}),
      kMouseDrag, ParseMouseDrag, kCaptureParts));
  // Both deltas default to 0, so a call with only x and y fits the schema although the description
  // asks for a nonzero delta. That rule is not expressed in the schema itself.
  tools.push_back(Request(
      "mouse_scroll",
      "Turn the mouse wheel at framebuffer pixel coordinates. Deltas are wheel notches; a positive deltaY scrolls up, "
      "which zooms the view in toward the pointer or scrolls a panel up. At least one delta must be nonzero.",
      ObjectSchema({{"capture", CaptureSchema()},
                    {"deltaX", {{"type", "number"}, {"default", 0}}},
                    {"deltaY", {{"type", "number"}, {"default", 0}}},
                    {"x", CoordinateSchema()},
                    {"y", CoordinateSchema()}},
                   {"x", "y"}),
      kMouseScroll, ParseMouseScroll, kCaptureParts));
  // Only key is required. An omitted state reads as "press", while "down" and "up" let a client
  // hold a key across several calls.
  tools.push_back(Request(
      "key",
      "Press or release a keyboard key, optionally with temporary modifiers. key is a letter, digit or punctuation "
      "character, or one of escape (esc), enter (return), tab, backspace, delete (del), insert, space, up, down, left, "
      "right (also arrowup and so on), pageup, pagedown, home, end, f1-f12, shift, control (ctrl), alt (option) and "
      "super (command, cmd, meta). A chord such as ctrl+z or ctrl+shift+z presses the modifiers for you. Quarvel's "
      "undo is ctrl+z and redo ctrl+y on every platform.",
      ObjectSchema(
          {{"capture", CaptureSchema()},
           {"key", NonEmptyStringSchema()},
           {"modifiers", ModifiersSchema()},
           {"state", {{"type", "string"}, {"enum", json::array({"press", "down", "up"})}, {"default", "press"}}}},
          {"key"}),
      kKey, ParseKey, kCaptureParts));
  tools.push_back(Request("type_text", "Type UTF-8 text into Quarvel.",
                          ObjectSchema({{"capture", CaptureSchema()}, {"text", StringSchema()}}, {"text"}), kTypeText,
                          ParseTypeText, kCaptureParts));
  // The recording tools use kRecordingParts, which doesn't ask for a capture, so their result
  // reports the recording status rather than being set up to return an image.
  tools.push_back(
      Request("recording_start", "Record rendered PNG frames and timestamped synthetic input to a new local directory.",
              ObjectSchema({{"fps", {{"type", "integer"}, {"minimum", 1}, {"maximum", 60}, {"default", 10}}},
                            {"outputDirectory", NonEmptyStringSchema()},
                            {"title", StringSchema()}},
                           {"outputDirectory"}),
              kRecordingStart, ParseRecordingStart, kRecordingParts));
  tools.push_back(Request("recording_stop",
                          "Save the final rendered frame and finish the input log and explainer storyboard.",
                          NoArguments(), kRecordingStop, ParseNoArguments, kRecordingParts));
  tools.push_back(Request("recording_mark",
                          "Set the recording caption/label and hold the current state while continuing to render.",
                          ObjectSchema({{"caption", StringSchema()},
                                        {"clearKeys", BooleanSchema(false)},
                                        {"durationMs", DurationSchema(0)},
                                        {"label", StringSchema()}},
                                       {"caption"}),
                          kRecordingMark, ParseRecordingMark, kRecordingParts));
  // Width and height are both required and have no default, so a call can't change one and leave
  // the other implied. The two booleans default to true, so leaving them out hides the automation
  // and includes the interface.
  tools.push_back(Request(
      "capture_configure",
      "Set a fixed offscreen canvas in physical pixels, independent of window size. Inputs use these coordinates.",
      ObjectSchema({{"height", {{"type", "integer"}, {"minimum", 240}, {"maximum", 8192}}},
                    {"hideAutomation", BooleanSchema(true)},
                    {"includeInterface", BooleanSchema(true)},
                    {"width", {{"type", "integer"}, {"minimum", 320}, {"maximum", 8192}}}},
                   {"width", "height"}),
      kCaptureConfigure, ParseCaptureConfigure, kNoParts));
  tools.push_back(Request("camera_get", "Copy the current camera values for later restoration with camera_set.",
                          NoArguments(), kCameraGet, ParseNoArguments, kCameraParts));
  // The five required camera keys are the same ones CameraToJson writes, so the camera object from
  // a camera_get result can be passed back unchanged. Rename or add a key in both places. None has
  // a default, so a partial camera is not completed from the current one. The field of view
  // excludes both ends: 0.5 and 179 fit, 0 and 180 don't.
  tools.push_back(Request(
      "camera_set",
      "Restore a saved world-space camera without editing geometry. With durationMs the camera glides there, moving "
      "as scene glides do, and the call returns once it arrives. Navigating by hand stops a glide early; the result's "
      "camera is where it stopped.",
      ObjectSchema({{"camera", ObjectSchema({{"eye", Vector3Schema()},
                                             {"fieldOfView",
                                              {{"type", "number"}, {"exclusiveMinimum", 0}, {"exclusiveMaximum", 180}}},
                                             {"perspective", {{"type", "boolean"}}},
                                             {"target", Vector3Schema()},
                                             {"up", Vector3Schema()}},
                                            {"eye", "target", "up", "perspective", "fieldOfView"})},
                    {"durationMs", DurationSchema(0)}},
                   {"camera"}),
      kCameraSet, ParseCameraSet, kCameraParts));
  // perspective and view have no default on purpose of meaning: leaving them out keeps the current
  // projection and direction, which differs from sending false or some view. The padding limit
  // follows from its being taken on each side: 0.4 leaves 1 - 2 * 0.4 = 0.2 of the visible width,
  // whereas 0.5 would leave nothing.
  tools.push_back(Request(
      "camera_fit",
      "Frame the whole model, the selection or a box in the part of the viewport that docked panels leave visible, as "
      "Zoom Extents does, without editing geometry. view first turns to a standard view, and perspective:false "
      "switches to a parallel projection, which suits top and front views; without them the view direction and "
      "projection are kept. padding leaves that fraction of the visible area empty on each side. With durationMs the "
      "camera glides there.",
      ObjectSchema(
          {{"bounds", ObjectSchema({{"max", Vector3Schema()}, {"min", Vector3Schema()}}, {"min", "max"})},
           {"durationMs", DurationSchema(0)},
           {"padding", {{"type", "number"}, {"minimum", 0}, {"maximum", 0.4}, {"default", 0}}},
           {"perspective", {{"type", "boolean"}}},
           {"target", {{"type", "string"}, {"enum", json::array({"model", "selection"})}, {"default", "model"}}},
           {"view",
            {{"type", "string"}, {"enum", json::array({"iso", "top", "bottom", "front", "back", "left", "right"})}}}}),
      kCameraFit, ParseCameraFit, kCameraParts));
  // Needs two parts at once, which none of the shared constants has, so the parts are written in
  // place.
  tools.push_back(Request("state_get",
                          "Inspect the active tool, selection, measurement, copy mode, inference lock and framing.",
                          NoArguments(), kStateGet, ParseNoArguments, {.camera = true, .recording = true}));
  tools.push_back(Request("quit", "Close Quarvel.", NoArguments(), kQuit, ParseNoArguments, kNoParts));
  // The closing true makes this tool agent-only, as are all the tools after it. In input mode
  // ListTools therefore returns the 17 tools above, and in agent mode all 24. The timeout is in
  // milliseconds: 30 seconds if omitted, 10 minutes at most.
  tools.push_back(Request(
      "run_script",
      "Run JavaScript against the open model through Quarvel's scripting API and return its console output, also in "
      "structuredContent.output. Each call has its own scope for const, let and class names; use var or globalThis to "
      "keep a value for later calls. The value of a final expression is printed, and top-level await is allowed. Wrap "
      "model edits in model.operation(name, () => { ... }) so each is one undo step. Look up the API with "
      "api_reference first rather than guessing names.",
      ObjectSchema({{"source", NonEmptyStringSchema()},
                    {"timeoutMs", {{"type", "integer"}, {"minimum", 1}, {"maximum", 600000}, {"default", 30000}}}},
                   {"source"}),
      kRunScript, ParseRunScript, kNoParts, true));
  // Built without Request because it never becomes a ToolRequest: it sets answer and leaves kind
  // and parse unset. Other code depends on those gaps. ListTools gives it no outputSchema,
  // PrepareToolRequest returns an error for it, and ToolResultPartsFor can't match it.
  tools.push_back({.name = "api_reference",
                   .description =
                       "Look up the scripting API of this Quarvel build in its TypeScript declarations. Without a "
                       "query it lists every class, interface, type and function with a one-line summary. With a "
                       "name, such as Selection or Model.operation, it returns that declaration with its "
                       "documentation; with another word it returns the declarations and members whose names or "
                       "comments contain it.",
                   .input_schema = ObjectSchema({{"query", StringSchema()}}),
                   .agent_only = true,
                   .answer = AnswerApiReference});
  // discard defaults to false, so a client has to ask explicitly before unsaved changes are given
  // up.
  tools.push_back(Request(
      "open_model",
      "Open a Quarvel (.qrvl) or SketchUp (.skp) file, replacing the current model, and wait until it has loaded. "
      "Fails when the current model has unsaved changes unless discard is true. Entities kept in run_script variables "
      "belong to the old model afterward and throw when used. A relative path resolves against Quarvel's working "
      "directory.",
      ObjectSchema({{"discard", BooleanSchema(false)}, {"path", NonEmptyStringSchema()}}, {"path"}), kOpenModel,
      ParseOpenModel, kCameraParts, true));
  // Shares ParsePathArgument with screenshot, as both take a single optional path. The request
  // kind is what tells the two apart afterward.
  tools.push_back(Request(
      "save_model",
      "Save the model as a Quarvel project (.qrvl), overwriting the file. Without a path it saves to the project it "
      "was opened from or last saved to. A relative path resolves against Quarvel's working directory, where the MCP "
      "client started it, so prefer an absolute one; the result's savedPath is the absolute path written.",
      ObjectSchema({{"path", NonEmptyStringSchema()}}), kSaveModel, ParsePathArgument, kNoParts, true));
  // The duration is given std::nullopt rather than 0 because the two mean different things: an
  // omitted duration uses the model's glide time, while 0 jumps. name and index are both optional
  // in the schema, so the schema alone doesn't make a client pick one.
  tools.push_back(Request(
      "scene_show",
      "Show a scene saved in the model, as clicking its tab in the Scenes panel does, by name or by position from 0, "
      "and wait until the camera has glided there. durationMs sets how long the glide takes, instead of the model's "
      "glide time; 0 jumps. The result's camera is the scene's view, or where the glide stopped if navigating by hand "
      "interrupted it. List scenes with run_script: quarvel.activeModel.scenes.",
      ObjectSchema({{"durationMs", DurationSchema(std::nullopt)},
                    {"index", {{"type", "integer"}, {"minimum", 0}}},
                    {"name", NonEmptyStringSchema()}}),
      kSceneShow, ParseSceneShow, kCameraParts, true));
  tools.push_back(Request(
      "command_list",
      "List Quarvel's commands by id, such as edit.undo or view.standard.top, with their current label, menu, shortcut "
      "and whether they can run now, and why not: menu commands, dialogs and panels, tools as tool.<name> and "
      "extension commands as plugin.<extension>.<command>. With a query it lists only the commands whose id, label or "
      "menu contain it, ignoring case.",
      ObjectSchema({{"query", StringSchema()}}), kCommandList, ParseCommandList, kNoParts, true));
  // The id is the one command_list reports, so the two tools belong together and both are
  // agent-only.
  tools.push_back(Request(
      "command_run",
      "Run a command by its id from command_list, as choosing it in the interface does, and wait until the interface "
      "has responded. Fails, saying why, when there is no such command, it can't run now, or a dialog is open. A "
      "command that opens a dialog leaves it open; operate it with screenshots and synthetic input. Prefer open_model "
      "and save_model to the File commands, which ask for a file in a dialog.",
      ObjectSchema({{"id", NonEmptyStringSchema()}}, {"id"}), kCommandRun, ParseCommandRun, kNoParts, true));
  return tools;
}

// What every request's structured content holds at least.
const json& OutputSchema() {
  // These three keys are the ones BuildOutcomeReport writes unconditionally. A key that it adds
  // only in some cases must not be listed as required here. The object is built once, on the first
  // call, and copied into each tool entry.
  static const json schema = {{"type", "object"},
                              {"properties",
                               {{"handled", {{"type", "boolean"}}},
                                {"committed", {{"type", "boolean"}}},
                                {"renderedFrame", {{"type", "integer"}, {"minimum", 0}}}}},
                              {"required", json::array({"handled", "committed", "renderedFrame"})}};
  return schema;
}

}  // namespace

// Built on the first call and never changed afterward, so references and pointers into the vector,
// such as those FindTool returns, stay valid while the program runs. C++ makes the first
// initialization of a local static thread-safe.
const std::vector<ToolDescriptor>& ToolDescriptors() {
  static const std::vector<ToolDescriptor> tools = MakeToolDescriptors();
  return tools;
}

// Agent mode offers every tool; any other mode offers only those not marked agent_only.
bool IsOffered(const ToolDescriptor& tool, Mode mode) {
  return mode == Mode::kAgent || !tool.agent_only;
}

// Matches the exact name, including case, and returns nullptr when there is none. It ignores the
// mode, so a caller must also ask IsOffered before running the tool. UnknownToolMessage relies on
// this to recognize a tool that exists but isn't offered.
const ToolDescriptor* FindTool(std::string_view name) {
  for (const ToolDescriptor& tool : ToolDescriptors()) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

json ListTools(Mode mode) {
  // Starts as an array because a default json value is null, which is what an empty list would
  // otherwise become.
  json list = json::array();
  for (const ToolDescriptor& tool : ToolDescriptors()) {
    if (!IsOffered(tool, mode)) continue;
    json entry = {{"name", tool.name}, {"description", tool.description}, {"inputSchema", tool.input_schema}};
    // Only tools with a request kind promise the common report. api_reference has none, so it
    // advertises no output schema.
    if (tool.kind) entry["outputSchema"] = OutputSchema();
    list.push_back(std::move(entry));
  }
  return list;
}

// Explains why a name can't be called. In input mode "run_script" gets the hint about --mcp=agent,
// while a name that no tool has gets the list of tools offered in that mode.
std::string UnknownToolMessage(std::string_view name, Mode mode) {
  const ToolDescriptor* tool = FindTool(name);
  // The wording names --mcp=input for any mode other than kAgent, so a further mode would need its
  // own text.
  if (mode != Mode::kAgent && tool != nullptr && tool->agent_only) {
    return "Unknown tool: " + std::string(name) +
           " is offered only when Quarvel runs with --mcp=agent; this session uses --mcp=input";
  }
  std::string message = "Unknown tool: " + std::string(name) + ". Tools: ";
  bool first = true;
  for (const ToolDescriptor& offered : ToolDescriptors()) {
    if (!IsOffered(offered, mode)) continue;
    if (!first) message += ", ";
    message += offered.name;
    first = false;
  }
  return message;
}

// Turns checked arguments into a request: kind and capture are set first, then the tool's parser
// fills in the rest or returns the error text. On an error the partly filled request is dropped.
// The reader takes defaults from the same schema that ListTools publishes, so the two can't
// disagree.
std::expected<ToolRequest, std::string> PrepareToolRequest(const ToolDescriptor& tool, const json& arguments) {
  ToolRequest request;
  // The fallback only gives the field a value for a tool without a kind. api_reference, the one
  // such tool, also has no parser, so the check below returns an error before the value can be
  // used.
  request.kind = tool.kind.value_or(ToolRequestKind::kScreenshot);
  request.capture = tool.result.capture;
  const ToolArguments reader(tool.input_schema, arguments);
  // Has comes first because Bool would throw for a tool whose schema has no capture property. When
  // the argument is absent the tool's own setting stands: mouse_move with only x and y keeps true,
  // and capture:false turns it off. The value must be a JSON boolean, as get<bool> throws on other
  // types.
  if (reader.Has("capture")) request.capture = reader.Bool("capture");
  if (tool.parse == nullptr) return std::unexpected("the tool " + tool.name + " is answered at once");
  if (auto parsed = tool.parse(reader, request); !parsed) return std::unexpected(std::move(parsed.error()));
  return request;
}

// Each kind belongs to one entry, so the first match is the only one; if two tools ever shared a
// kind, the earlier one would decide for both. An unset kind never equals a value, so
// api_reference is passed over. An unmatched kind gets the default parts.
ToolResultParts ToolResultPartsFor(ToolRequestKind kind) {
  for (const ToolDescriptor& tool : ToolDescriptors()) {
    if (tool.kind == kind) return tool.result;
  }
  return {};
}

}  // namespace mcp
