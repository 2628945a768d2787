// The Sun tool's events, typing and commit.
#include "tools/SunTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "model/Model.h"
#include "model/SunDirection.h"

namespace tools {
namespace {

// How far the pointer may be from the projected sun and still count as hovering over it.
constexpr float kHoverPixels = 16.0f;
constexpr std::array<KeyHint, 2> kSunHints{{{{"ENTER"}, "Apply value"}, {{"ESC"}, "Cancel"}}};

// Accepts the same characters that ParseSunAngles splits on; a separator accepted only here could
// be typed but not parsed.
bool IsSeparator(uint32_t code_point) {
  return code_point == ' ' || code_point == ',' || code_point == ';';
}

// Drags and typed values place the sun by hand; the shadow switch is the user's and stays as it was.
model::SunSettings PlacedByHand(model::SunSettings sun) {
  sun.real_sun = false;
  return sun;
}

}  // namespace

void SunTool::Activate(ToolContext& context) {
  RefreshFromPreview(context);
}

// Also drops the cached bounds, so the next activation measures the model anew.
void SunTool::Deactivate(ToolContext&) {
  cache_filled_ = false;
  drag_.reset();
  hovered_ = false;
  typed_.clear();
  preview_.SetPreview(std::nullopt);
}

// Typed text and settings_ survive a suspension, while a drag in progress is abandoned without a
// commit.
void SunTool::Suspend(ToolContext&) {
  drag_.reset();
  preview_.SetPreview(std::nullopt);
}

void SunTool::Resume(ToolContext& context) {
  RefreshFromPreview(context);
}

// A preview already in place wins over the model's sun; with neither, settings_ keeps its value.
// The preview is read before it is overwritten at the end.
void SunTool::RefreshFromPreview(ToolContext& context) {
  if (std::optional<model::SunSettings> previewed = preview_.CurrentSettings()) {
    settings_ = std::move(*previewed);
  } else if (context.document) {
    settings_ = context.document->model.GetSun();
  }
  settings_ = PlacedByHand(std::move(settings_));
  preview_.SetPreview(Current());
}

// Only the model bounds are cached. Centre and radius are worked out on each call because the
// radius, and without bounds the centre, depend on the camera. Without a document the default dome
// is returned, and event handlers test valid before using it.
SunDome SunTool::ComputeDome(ToolContext& context) {
  if (!context.document) return {};
  viewport::ToolView& view = context.view;
  const uint64_t revision = view.QueriesRevision();
  // The two visibility switches belong to the cache key beside the revision, so toggling hidden
  // geometry or objects measures the bounds again.
  if (!cache_filled_ || revision != cached_revision_ || view.ShowsHiddenGeometry() != cached_hidden_geometry_ ||
      view.ShowsHiddenObjects() != cached_hidden_objects_) {
    cached_revision_ = revision;
    cached_hidden_geometry_ = view.ShowsHiddenGeometry();
    cached_hidden_objects_ = view.ShowsHiddenObjects();
    std::optional<cgmath::BBox3<double>> bounds;
    if (auto root = model::InstancePath::Root(context.document->model)) {
      bounds = view.ActiveContextBounds(*root, cgmath::Affine3<double>{});
    }
    // Missing bounds are cached as well, so a model without any is not measured again on each
    // pointer move.
    bounds_valid_ = bounds.has_value();
    if (bounds) model_bounds_ = *bounds;
    cache_filled_ = true;
  }
  const camera::Camera& camera = view.GetCamera();
  SunDome dome;
  // The dome stands on the middle of the model's footprint at its lowest height: bounds from (0,
  // 0, 0) to (10, 20, 6) give (5, 10, 0). Without bounds it sits below or above the camera target
  // at height zero.
  dome.center = bounds_valid_
                    ? cgmath::Point3<double>{(model_bounds_.min.x + model_bounds_.max.x) / 2,
                                             (model_bounds_.min.y + model_bounds_.max.y) / 2, model_bounds_.min.z}
                    : cgmath::Point3<double>{camera.Target().x, camera.Target().y, 0.0};
  // Dividing by 360 instead of 180 halves the angle while converting degrees to radians. A 60
  // degree field seen from 10 away gives tan(30°) * 10, about 5.77.
  const double half_height =
      std::tan(camera.FieldOfView() * std::numbers::pi / 360.0) * cgmath::Distance(camera.Eye(), dome.center);
  const double limit = bounds_valid_ ? 0.6 * cgmath::Distance(model_bounds_.min, model_bounds_.max) : half_height;
  // The smaller limit wins: 0.7 of the half height keeps the dome within the view, and 0.6 of the
  // bounds' diagonal keeps it in scale with a small model. For the half height 5.77 and a diagonal
  // of 23.15 the radius is about 4.04. The floor keeps it above zero for a single point.
  dome.radius = std::max(0.001, std::min(0.7 * half_height, limit));
  dome.valid = true;
  return dome;
}

ToolStatus SunTool::Status() const {
  return {.message = "Drag the sun to move the shadows.", .key_hints = kSunHints};
}

std::string_view SunTool::Instruction() const {
  return "Drag the sun to move the shadows, or type azimuth, elevation.";
}

std::string_view SunTool::MeasurementLabel() const {
  return "Sun";
}

std::string SunTool::MeasurementValue() const {
  return FormatSunAngles(Current());
}

MeasurementBox SunTool::MeasurementState() const {
  if (typed_.empty()) return {.label = "Sun", .value = MeasurementValue(), .state = MeasurementBox::State::kValue};
  return {.label = "Sun",
          .value = typed_,
          .state = MeasurementBox::State::kTypedValid,
          .message = "Type azimuth, elevation in degrees"};
}

bool SunTool::IsTyping() const {
  return !typed_.empty();
}

// Characters are refused during a drag, and a separator is refused while nothing is typed, so a
// leading space is left for others to handle.
ToolResult SunTool::OnCharacter(ToolContext&, uint32_t code_point) {
  if (drag_) return Unconsumed();
  const bool number_part = (code_point >= '0' && code_point <= '9') || code_point == '-' || code_point == '.';
  if (!number_part && !(IsSeparator(code_point) && !typed_.empty())) return Unconsumed();
  // The tests above let only ASCII through, so the narrowing loses nothing and Backspace can
  // remove one char at a time.
  typed_.push_back(static_cast<char>(code_point));
  return Consumed();
}

void SunTool::Cancel(ToolContext&, CancelReason) {
  drag_.reset();
  typed_.clear();
  // A drag changes drag_ but not settings_, so settings_ is still the state to return to.
  preview_.SetPreview(settings_);
}

ToolResult SunTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const SunDome dome = ComputeDome(context);
  const auto ray = context.view.PickRay(position);
  if (!dome.valid || !ray) return Unconsumed();
  // Typed text is discarded only once the press is sure to start a drag.
  typed_.clear();
  far_side_ = false;
  drag_ = SunSettingsFromRay(dome, *ray, settings_, false);
  if (hovered_) {
    // A press on the drawn sun keeps it on the side of the dome where it stands.
    model::SunSettings far = SunSettingsFromRay(dome, *ray, settings_, true);
    const cgmath::Vector3<double> current = model::SunDirection(settings_);
    // The larger dot product means the smaller angle to the current sun. Comparing both hits keeps
    // a sun on the far side from jumping to the near side when pressed.
    if (cgmath::Dot(model::SunDirection(far), current) > cgmath::Dot(model::SunDirection(*drag_), current)) {
      // Kept for the whole drag, so later moves use the same side of the dome.
      far_side_ = true;
      drag_ = std::move(far);
    }
  }
  preview_.SetPreview(*drag_);
  return Consumed();
}

ToolResult SunTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const SunDome dome = ComputeDome(context);
  if (!dome.valid) return Unconsumed();
  if (drag_) {
    // A position without a ray keeps the last dragged sun, and the move still counts as consumed.
    if (const auto ray = context.view.PickRay(position)) {
      drag_ = SunSettingsFromRay(dome, *ray, *drag_, far_side_);
      preview_.SetPreview(*drag_);
    }
    return Consumed();
  }
  // Hover is refreshed only outside a drag, and OnLeftButtonDown relies on the value from the last
  // move. A sun that cannot be projected is not hovered.
  const std::optional<cgmath::Point2<float>> sun = context.view.ProjectPoint(SunPointOnDome(dome, settings_));
  hovered_ = sun && std::hypot(sun->x - position.x, sun->y - position.y) <= kHoverPixels;
  return Consumed();
}

ToolResult SunTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float>) {
  if (!drag_) return Unconsumed();
  model::SunSettings dragged = std::move(*drag_);
  // The drag ends and the preview returns to settings_ before committing, so if Commit stops for
  // lack of a document, no dragged sun stays on show.
  drag_.reset();
  preview_.SetPreview(settings_);
  return Commit(context, std::move(dragged));
}

ToolResult SunTool::OnKeyDown(ToolContext& context, Key key, bool, Modifiers) {
  // Keys matter only while something is typed, so Enter and Backspace otherwise pass through.
  if (typed_.empty()) return Unconsumed();
  if (key == Key::kBackspace) {
    typed_.pop_back();
    return Consumed();
  }
  if (key != Key::kEnter) return Unconsumed();
  std::optional<model::SunSettings> parsed = ParseSunAngles(typed_, settings_);
  // Text that does not parse stays in place, so the user can correct it instead of typing it
  // again.
  if (!parsed) return Consumed();
  typed_.clear();
  return Commit(context, std::move(*parsed));
}

// Drags and typed values both end here. The tool's settings and the preview are updated first,
// then the model in one undo step.
ToolResult SunTool::Commit(ToolContext& context, model::SunSettings settings) {
  if (!context.document) return Consumed();
  settings_ = PlacedByHand(std::move(settings));
  preview_.SetPreview(settings_);
  model::Model& model = context.document->model;
  // A sun equal to the model's opens no operation, so a press and release that change nothing
  // leave no undo step.
  if (settings_ == model.GetSun()) return Consumed();
  auto operation = model.BeginOperation("Move sun");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (auto set = model.SetSun(*operation, settings_); !set)
    return std::unexpected(ToolErrorFromModelError(set.error()));
  auto changes = operation->Commit();
  if (!changes) return std::unexpected(ToolErrorFromModelError(changes.error()));
  return ToolEffect(true, std::move(*changes));
}

bool SunTool::UsesToolCursor(ToolContext&) const {
  return false;
}

}  // namespace tools
