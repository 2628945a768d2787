// Turning a tool call's checked arguments into its request, one parser per group of tools.
#include "mcp/ToolArgumentParsers.h"

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <string>

#include "detail/JsonText.h"
#include "detail/NameTables.h"
#include "foundation/files/PathText.h"
#include "mcp/ApiReference.h"
#include "mcp/KeyChords.h"
#include "model/ValueChecks.h"

namespace mcp {
namespace {

using detail::JsonText;
using detail::LookUpName;

// Booleans give 0 or 1, integers are narrowed, fractions truncated toward zero; the schema's bounds keep the value in
// range, and a value past them is clamped rather than left undefined.
int32_t ReadInt32(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // The unsigned test has to come first, because is_number_integer is true for unsigned values as
  // well.
  if (value.is_number_unsigned()) return static_cast<int32_t>(value.get<uint64_t>());
  if (value.is_number_integer()) return static_cast<int32_t>(value.get<int64_t>());
  const double number = value.get<double>();
  // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(number)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  // Clamping precedes the cast: 1e12 gives 2147483647, and -2.9 gives -2.
  return static_cast<int32_t>(std::trunc(std::clamp(number, kLow, kHigh)));
}

std::string ReadString(const ToolArguments& arguments, const char* name) {
  return arguments.Value(name).get<std::string>();
}

// A path argument, checked before any file call sees it.
ParseResult ReadPath(const ToolArguments& arguments, const char* name, std::string& path) {
  // The text is stored before it is checked, so on failure `path` holds the refused text; go by
  // the returned result.
  path = ReadString(arguments, name);
  return files::CheckPathText(path);
}

// A point of the model's world: every coordinate within the model's supported coordinate range, so that a camera
// framed on it stays computable.
std::expected<cgmath::Point3<double>, std::string> ReadPoint(const nlohmann::json& array, const char* name) {
  // An array with fewer than three elements, or with one that isn't a number, makes at or get
  // throw instead of returning an error.
  const cgmath::Point3<double> point{array.at(0).get<double>(), array.at(1).get<double>(), array.at(2).get<double>()};
  if (!model::IsInCoordinateRange(point)) {
    return std::unexpected(model::CoordinateRangeMessage("`" + std::string(name) + "` coordinates") + ", not " +
                           JsonText(array));
  }
  return point;
}

// A camera's eye or target, which may lie beyond the geometry it frames.
std::expected<cgmath::Point3<double>, std::string> ReadCameraPoint(const nlohmann::json& array, const char* name) {
  const cgmath::Point3<double> point{array.at(0).get<double>(), array.at(1).get<double>(), array.at(2).get<double>()};
  if (!model::IsInCameraRange(point)) {
    return std::unexpected(model::CameraRangeMessage() + ": `" + std::string(name) + "` is " + JsonText(array));
  }
  return point;
}

}  // namespace

// Reads several numbers in order and stops at the first that doesn't fit a float, so earlier
// fields are already set when it fails. The pointers must stay valid for the length of the call.
ParseResult ReadFloatArguments(const ToolArguments& arguments,
                               std::initializer_list<std::pair<const char*, float*>> fields) {
  constexpr double kLimit = std::numeric_limits<float>::max();
  for (const auto& [name, field] : fields) {
    const nlohmann::json& value = arguments.Value(name);
    const double number = value.get<double>();
    // Written as a negated `<=` so that NaN is refused too. The test is made on the double because
    // converting one beyond the float range is undefined: 1e39 is refused, 1e38 passes.
    if (!(std::fabs(number) <= kLimit)) {
      return std::unexpected("`" + std::string(name) + "` must be at most " + JsonText(kLimit) + " in magnitude, not " +
                             JsonText(value));
    }
    *field = static_cast<float>(number);
  }
  return {};
}

// For tools whose path is optional. Without one the request keeps the path it had, and the parser
// still succeeds.
ParseResult ParsePathArgument(const ToolArguments& arguments, ToolRequest& request) {
  if (!arguments.Has("path")) return {};
  return ReadPath(arguments, "path", request.path);
}

ParseResult ParseMouseMove(const ToolArguments& arguments, ToolRequest& request) {
  return ReadFloatArguments(arguments, {{"x", &request.x}, {"y", &request.y}});
}

// The button is looked up first, so an unknown name is reported ahead of a coordinate that doesn't
// fit a float. Whether the point lies inside the framebuffer is decided by ExpandInputRequest,
// which is given the size.
ParseResult ParseMouseClick(const ToolArguments& arguments, ToolRequest& request) {
  const auto button = LookUpName(detail::kMouseButtons, arguments.Value("button"), "button");
  if (!button) return std::unexpected(button.error());
  request.button = *button;
  request.count = ReadInt32(arguments.Value("count"));
  request.modifiers = ReadModifiers(arguments);
  return ReadFloatArguments(arguments, {{"x", &request.x}, {"y", &request.y}});
}

// The argument called `state` fills `button_action`. ExpandInputRequest turns it into a single
// press or release, so a button can stay down from one call to the next.
ParseResult ParseMouseButton(const ToolArguments& arguments, ToolRequest& request) {
  const auto button = LookUpName(detail::kMouseButtons, arguments.Value("button"), "button");
  if (!button) return std::unexpected(button.error());
  request.button = *button;
  const auto action = LookUpName(detail::kButtonActions, arguments.Value("state"), "state");
  if (!action) return std::unexpected(action.error());
  request.button_action = *action;
  return ReadFloatArguments(arguments, {{"x", &request.x}, {"y", &request.y}});
}

// The start goes into x and y, the fields the other mouse tools use for their point, and to_x and
// to_y hold the end.
ParseResult ParseMouseDrag(const ToolArguments& arguments, ToolRequest& request) {
  const auto button = LookUpName(detail::kMouseButtons, arguments.Value("button"), "button");
  if (!button) return std::unexpected(button.error());
  request.button = *button;
  request.duration_ms = ReadInt32(arguments.Value("durationMs"));
  request.modifiers = ReadModifiers(arguments);
  return ReadFloatArguments(
      arguments, {{"fromX", &request.x}, {"fromY", &request.y}, {"toX", &request.to_x}, {"toY", &request.to_y}});
}

ParseResult ParseMouseScroll(const ToolArguments& arguments, ToolRequest& request) {
  const auto read = ReadFloatArguments(
      arguments, {{"x", &request.x}, {"y", &request.y}, {"deltaX", &request.delta_x}, {"deltaY", &request.delta_y}});
  if (!read) return read;
  // Tested after the conversion to float, so a delta such as 1e-60, which becomes 0 there, counts
  // as zero. One nonzero axis is enough.
  if (request.delta_x == 0 && request.delta_y == 0) return std::unexpected("deltaX or deltaY must be nonzero");
  return {};
}

ParseResult ParseTypeText(const ToolArguments& arguments, ToolRequest& request) {
  request.text = ReadString(arguments, "text");
  return {};
}

// A missing title leaves the request's title as it was instead of setting an empty string. The
// directory comes last because its check decides the result.
ParseResult ParseRecordingStart(const ToolArguments& arguments, ToolRequest& request) {
  request.fps = ReadInt32(arguments.Value("fps"));
  if (arguments.Has("title")) request.title = ReadString(arguments, "title");
  return ReadPath(arguments, "outputDirectory", request.output_directory);
}

// Gives tools without arguments the same parser signature as the rest; the request is left
// untouched.
ParseResult ParseNoArguments(const ToolArguments&, ToolRequest&) {
  return {};
}

ParseResult ParseRecordingMark(const ToolArguments& arguments, ToolRequest& request) {
  request.caption = ReadString(arguments, "caption");
  if (arguments.Has("label")) request.label = ReadString(arguments, "label");
  request.clear_keys = arguments.Bool("clearKeys");
  request.duration_ms = ReadInt32(arguments.Value("durationMs"));
  return {};
}

ParseResult ParseCaptureConfigure(const ToolArguments& arguments, ToolRequest& request) {
  request.width = ReadInt32(arguments.Value("width"));
  request.height = ReadInt32(arguments.Value("height"));
  request.include_interface = arguments.Bool("includeInterface");
  request.hide_automation = arguments.Bool("hideAutomation");
  return {};
}

// Reads the parts in order and reports the first that is out of range. Eye and target are held to
// the camera range, the up vector to the coordinate range that model points use. The camera is
// built only after these checks, so MakeCamera gets no coordinate that failed them.
ParseResult ParseCameraSet(const ToolArguments& arguments, ToolRequest& request) {
  const nlohmann::json& camera = arguments.Value("camera");
  const auto eye = ReadCameraPoint(camera.at("eye"), "camera.eye");
  if (!eye) return std::unexpected(eye.error());
  const auto target = ReadCameraPoint(camera.at("target"), "camera.target");
  if (!target) return std::unexpected(target.error());
  const auto up = ReadPoint(camera.at("up"), "camera.up");
  if (!up) return std::unexpected(up.error());
  const double field_of_view = camera.at("fieldOfView").get<double>();
  const bool perspective = camera.at("perspective").get<bool>();
  request.camera = camera::Camera::MakeCamera(*eye, *target, {up->x, up->y, up->z}, perspective, field_of_view);
  if (arguments.Has("durationMs")) request.transition_ms = ReadInt32(arguments.Value("durationMs"));
  return {};
}

// `target` is looked up even when the client passed bounds instead, which is why Has, and not the
// value, decides whether both were given. View, perspective and transition are set only when
// passed; otherwise the request keeps what it had.
ParseResult ParseCameraFit(const ToolArguments& arguments, ToolRequest& request) {
  const auto target = LookUpName(detail::kFitTargets, arguments.Value("target"), "target");
  if (!target) return std::unexpected(target.error());
  request.fit_target = *target;
  if (arguments.Has("view")) {
    const auto view = LookUpName(detail::kFitViews, arguments.Value("view"), "view");
    if (!view) return std::unexpected(view.error());
    request.view = *view;
  }
  if (arguments.Has("perspective")) request.perspective = arguments.Bool("perspective");
  request.padding = arguments.Value("padding").get<double>();
  if (arguments.Has("durationMs")) request.transition_ms = ReadInt32(arguments.Value("durationMs"));
  if (arguments.Has("bounds")) {
    const nlohmann::json& bounds = arguments.Value("bounds");
    const auto min = ReadPoint(bounds.at("min"), "bounds.min");
    if (!min) return std::unexpected(min.error());
    const auto max = ReadPoint(bounds.at("max"), "bounds.max");
    if (!max) return std::unexpected(max.error());
    // A box may be flat or a single point, since only a larger minimum is refused: a min x of 2
    // with a max x of 2 passes, with a max x of 1 it fails.
    if (arguments.Has("target") || min->x > max->x || min->y > max->y || min->z > max->z) {
      return std::unexpected("pass target or bounds, not both, with each bounds.min no larger than bounds.max");
    }
    request.bounds = cgmath::BBox3<double>{*min, *max};
  }
  return {};
}

ParseResult ParseRunScript(const ToolArguments& arguments, ToolRequest& request) {
  request.source = ReadString(arguments, "source");
  request.timeout_ms = ReadInt32(arguments.Value("timeoutMs"));
  return {};
}

ParseResult ParseOpenModel(const ToolArguments& arguments, ToolRequest& request) {
  request.discard = arguments.Bool("discard");
  return ReadPath(arguments, "path", request.path);
}

ParseResult ParseSceneShow(const ToolArguments& arguments, ToolRequest& request) {
  // Comparing the two flags catches both mistakes at once: they are equal when both are given and
  // when neither is.
  if (arguments.Has("name") == arguments.Has("index")) return std::unexpected("pass exactly one of name and index");
  if (arguments.Has("name")) request.scene_name = ReadString(arguments, "name");
  if (arguments.Has("index")) {
    const nlohmann::json& index = arguments.Value("index");
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    // Compared as a double so that 2147483648 is refused with a message; without this, ReadInt32
    // would narrow it to a different number.
    if (index.get<double>() > kLargest) {
      return std::unexpected("`index` must be at most " + std::to_string(kLargest) + ", not " + JsonText(index));
    }
    request.scene_index = ReadInt32(index);
  }
  if (arguments.Has("durationMs")) request.transition_ms = ReadInt32(arguments.Value("durationMs"));
  return {};
}

// The search text travels in `command_text`, the field ParseCommandRun uses for the command's id,
// so what that field means depends on the tool. Without a query it stays as it was.
ParseResult ParseCommandList(const ToolArguments& arguments, ToolRequest& request) {
  if (arguments.Has("query")) request.command_text = ReadString(arguments, "query");
  return {};
}

ParseResult ParseCommandRun(const ToolArguments& arguments, ToolRequest& request) {
  request.command_text = ReadString(arguments, "id");
  return {};
}

// Returns the text itself instead of filling a request like the parsers above. A missing query
// reaches ApiReference as an empty string.
std::string AnswerApiReference(const ToolArguments& arguments) {
  const std::string query = arguments.Has("query") ? ReadString(arguments, "query") : std::string();
  return ApiReference(ApiDeclarationsText(), query);
}

}  // namespace mcp
