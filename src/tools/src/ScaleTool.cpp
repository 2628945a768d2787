// The scale tool: grips on the selection's box, dragged or typed factors and sizes, and the committed scaling.
#include "tools/ScaleTool.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "detail/CommittedSelection.h"
#include "detail/DrawingSupport.h"
#include "detail/TransformSupport.h"
#include "foundation/units/LengthParser.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

// The limit in this text is written by hand, while ParseTyped tests kMaxCopyCount, so the two must
// change together. The bounds in the next message are tied to IsUsableFactor in the same way.
constexpr std::string_view kScaleBadCount = "Enter xN or /N with a whole count from 1 to 1000.";
constexpr std::string_view kScaleBadCopies =
    "Copies need finite scale factors between 1e-9 and 1e9; division needs positive factors.";
constexpr std::string_view kScaleBadFactor =
    "Enter a nonzero scale, percentage, or dimension with units; separate axis values with commas.";

bool IsUsableFactor(double factor) {
  // The bounds apply to the magnitude, so a negative factor, which mirrors, is usable: -1 passes,
  // while 0, 1e-10 and infinity do not.
  return std::isfinite(factor) && std::abs(factor) >= 1e-9 && std::abs(factor) <= 1e9;
}

double Component(const Vector& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
double Component(const Point& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // Text of nothing but spaces has to leave here, because substr would throw on a start of npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void ScaleTool::Reset(viewport::ToolView& view) {
  preview_.Clear();
  created_copies_.clear();
  copy_ = false;
  // One copy without division is the neutral array: CopyFactors then returns just scale_ to the
  // power of 1.
  working_count_ = committed_count_ = 1;
  working_divide_ = committed_divide_ = false;
  grips_.clear();
  state_ = State::kChoosingGrip;
  clicks_.Reset();
  uniform_toggle_ = center_ = press_began_gesture_ = false;
  hovered_grip_ = -1;
  scale_ = last_scale_ = {1, 1, 1};
  typed_.Clear();
  message_.clear();
  input_.Clear();
  view.ResetInferenceLock();
  view.SetTooltip({});
}

// Event handlers call this before they use the targets, box or grips. True means that those are
// ready; false means that there is nothing to scale, and a target that went stale has also reset
// the whole gesture.
bool ScaleTool::RefreshTarget(ToolContext& context) {
  if (!preview_.IsCurrent(context)) {
    Reset(context.view);
    return false;
  }
  if (!preview_.Targets().empty()) {
    // Box and grips are rebuilt only while no grip is chosen, no button is down and the camera has
    // changed. Rebuilding them during a drag would move the anchor that the factors are measured
    // from.
    if (state_ != State::kChoosingGrip || clicks_.IsPressed() || !preview_.CameraChanged(context.view)) return true;
    grips_.clear();
    // The index refers to the list just cleared, so it must go with it.
    hovered_grip_ = -1;
  } else {
    if (!context.document || context.document->selection.GetElements().empty()) return false;
    preview_.Capture(context);
  }
  if (!preview_.ComputeTargetBox(context.view, true)) {
    Reset(context.view);
    return false;
  }
  grips_.clear();
  // Each grip holds -1, 0 or 1 per axis, for the low side, the middle and the high side of the
  // box. A flat axis has only the middle. The box's own centre is left out, so a solid box gets 26
  // grips and a box flat in one axis gets 8.
  const auto range = [&](int axis) { return IsFlat(axis) ? std::vector<double>{0} : std::vector<double>{-1, 0, 1}; };
  for (const double x : range(0)) {
    for (const double y : range(1)) {
      if (!IsFlat(2)) grips_.push_back({x, y, -1});
      if (x != 0 || y != 0) grips_.push_back({x, y, 0});
      if (!IsFlat(2)) grips_.push_back({x, y, 1});
    }
  }
  return true;
}

bool ScaleTool::IsFlat(int axis) const {
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  // Written as a negated comparison so that an extent that is not a number also counts as flat.
  return !(Component(box.max - box.min, axis) > 1e-9);
}

bool ScaleTool::IsCornerGrip() const {
  for (int axis = 0; axis < 3; ++axis) {
    // Flat axes are skipped, so on a box flat in z the grip {1, 1, 0} is a corner, while on a
    // solid box the same grip is the middle of an edge.
    if (!IsFlat(axis) && Component(chosen_grip_, axis) == 0) return false;
  }
  return true;
}

bool ScaleTool::IsUniform() const {
  // Corners scale uniformly and other grips do not, until the toggle reverses both.
  return IsCornerGrip() != uniform_toggle_;
}

// The axes come in the order x, y, z, which is also the order ParseTyped expects for values
// separated by commas. The grip {1, 0, -1} gives 0 and 2.
std::vector<int> ScaleTool::GripAxes() const {
  std::vector<int> axes;
  for (int axis = 0; axis < 3; ++axis) {
    if (Component(chosen_grip_, axis) != 0) axes.push_back(axis);
  }
  return axes;
}

Point ScaleTool::GripPoint(size_t index) const {
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  const Vector extent = box.max - box.min;
  const Point centre = box.min + 0.5 * extent;
  const Point& g = grips_[index];
  // The offset is worked out in the box's own frame and only then transformed: with an extent of
  // 10, a grip value of 1 lies 5 from the centre.
  return preview_.TargetFrame().TransformPoint(centre +
                                               Vector{extent.x * g.x / 2, extent.y * g.y / 2, extent.z * g.z / 2});
}

cgmath::Affine3<double> ScaleTool::ScaleTransform(const Factors& factors) const {
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  const Vector extent = box.max - box.min;
  const Point centre = box.min + 0.5 * extent;
  const Point& g = chosen_grip_;
  // The anchor is the point that stays fixed: the side opposite the grip, or the centre. With x
  // from 0 to 10, the high grip and a factor of 2, the box ends at 0 to 20, or at -5 to 15 about
  // the centre.
  const Point anchor = center_ ? centre : centre - Vector{extent.x * g.x / 2, extent.y * g.y / 2, extent.z * g.z / 2};
  const auto local = cgmath::Affine3<double>::Translation(cgmath::AsVector(anchor))
                         .Compose(cgmath::Affine3<double>::Scaling(factors[0], factors[1], factors[2]))
                         .Compose(cgmath::Affine3<double>::Translation(-cgmath::AsVector(anchor)));
  const cgmath::Affine3<double>& frame = preview_.TargetFrame();
  // Goes into the box's frame, scales there along its axes and comes back, so a turned box is
  // scaled along its own sides.
  return frame.Compose(local).Compose(frame.Inverse());
}

int32_t ScaleTool::HitGrip(const viewport::ToolView& view, cgmath::Point2<float> position) const {
  int32_t best = -1;
  double best_distance = 11;
  double best_depth = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < grips_.size(); ++i) {
    const Point point = GripPoint(i);
    const auto pixel = view.ProjectPoint(point);
    if (!pixel) continue;
    const double s = std::hypot(pixel->x - position.x, pixel->y - position.y);
    const double d = cgmath::Distance(point, view.GetCamera().Eye());
    // Distances within 0.1 pixel count as a tie, which the grip nearer the eye wins, so a front
    // grip beats one hidden behind it. With the best at 4.0 pixels and depth 9, a grip at 4.05 and
    // depth 5 takes over.
    if (s < best_distance - 0.1 || (s <= best_distance + 0.1 && d < best_depth)) {
      best = static_cast<int32_t>(i);
      best_distance = s;
      best_depth = d;
    }
  }
  return best;
}

void ScaleTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  // Stored before the early return, because OnKeyDown replays this position when a mode changes or
  // the typed text is emptied.
  last_pointer_ = position;
  // Once typing has begun the text decides the factors, and after a commit scale_ must keep the
  // committed value, so pointer movement changes neither.
  if (state_ == State::kFinished || !typed_.IsEmpty()) return;
  viewport::ToolView& view = context.view;
  if (state_ == State::kChoosingGrip) {
    hovered_grip_ = HitGrip(view, position);
    return;
  }
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  const Vector extent = box.max - box.min;
  const Point centre = box.min + 0.5 * extent;
  const Point& g = chosen_grip_;
  const Vector half{extent.x * g.x / 2, extent.y * g.y / 2, extent.z * g.z / 2};
  const Point a = preview_.TargetFrame().TransformPoint(center_ ? centre : centre - half);
  const Point grip = preview_.TargetFrame().TransformPoint(centre + half);
  const auto sa = view.ProjectPoint(a);
  const auto sg = view.ProjectPoint(grip);
  if (!sa || !sg) return;
  const double dx = sg->x - sa->x, dy = sg->y - sa->y;
  const double screen_length = dx * dx + dy * dy;
  if (screen_length < 1) return;
  // The factor is the position along the line from anchor to grip: 0 at the anchor, 1 at the grip,
  // negative beyond the anchor. This screen estimate ignores perspective and remains only if
  // neither the ray nor a picked point gives a better one.
  double t = ((position.x - sa->x) * dx + (position.y - sa->y) * dy) / screen_length;
  const Vector d = grip - a;
  if (const auto ray = view.PickRay(position)) {
    const Vector w = ray->origin - a;
    const double q = cgmath::Dot(d, d);
    const double r = cgmath::Dot(d, ray->direction);
    // Finds the point on the anchor line closest to the pick ray, assuming a ray direction of unit
    // length. With a grip 4 from the anchor and a ray crossing the line at right angles 6 from it,
    // the result is 24 / 16 = 1.5. A ray nearly parallel to the line would divide by almost zero
    // and is skipped.
    if (q - r * r > q * 1e-10) t = (cgmath::Dot(d, w) - cgmath::Dot(ray->direction, w) * r) / (q - r * r);
  }
  if (context.document && input_.Pick(view, detail::ActivePath(context), position) && input_.IsValid() &&
      input_.SnapStrength() == 0) {
    // A picked point overrides the estimates. It is projected onto the anchor line, so a point off
    // to the side still gives a factor.
    t = cgmath::Dot(d, input_.Position() - a) / cgmath::Dot(d, d);
  }
  if (!std::isfinite(t)) return;
  // Axes the grip does not move must return to 1, or a factor from an earlier mode would remain
  // after the uniform toggle changes.
  scale_ = {1, 1, 1};
  if (IsUniform()) {
    scale_ = {t, t, t};
  } else {
    for (const int axis : GripAxes()) scale_[axis] = t;
  }
  message_.clear();
}

// Repeating multiplies: a scale of 2 with x3 gives 2, 4 and 8. Dividing spaces the copies evenly
// up to the full scale: 3 with /4 gives 1.5, 2, 2.5 and 3. One unusable factor rejects the whole
// array.
std::optional<std::vector<ScaleTool::Factors>> ScaleTool::CopyFactors(uint64_t count, bool divide) const {
  std::vector<Factors> copies;
  for (uint64_t k = 1; k <= count; ++k) {
    Factors factors{};
    for (int axis = 0; axis < 3; ++axis) {
      const double s = scale_[axis];
      // Going from 1 to a factor that is not positive passes through zero: -1 with /2 would give
      // its first copy a factor of 0.
      if (divide && s <= 0) return std::nullopt;
      factors[axis] = divide ? std::lerp(1.0, s, static_cast<double>(k) / static_cast<double>(count))
                             : std::pow(s, static_cast<double>(k));
      if (!IsUsableFactor(factors[axis])) return std::nullopt;
    }
    copies.push_back(factors);
  }
  return copies;
}

// Reads the text as a copy count or as factors and sizes. The factors reach scale_ only after the
// whole text has been accepted; a failure sets message_. Empty text is valid and keeps the present
// scale_, which is how Commit takes a dragged scale.
bool ScaleTool::ParseTyped() {
  const std::string_view text = typed_.Text();
  if (text.empty()) return true;
  if (state_ == State::kFinished && copy_ &&
      (IsCountOperator(static_cast<unsigned char>(text.front())) ||
       IsCountOperator(static_cast<unsigned char>(text.back())))) {
    const bool leading = IsCountOperator(static_cast<unsigned char>(text.front()));
    const std::string_view digits = leading ? text.substr(1) : text.substr(0, text.size() - 1);
    uint64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // An operator alone leaves no digits and fails here, as does a number too large for 64 bits,
    // which from_chars reports as an error.
    const bool whole = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos &&
                       error == std::errc{} && end == digits.data() + digits.size();
    if (!whole || count < 1 || count > kMaxCopyCount) {
      message_ = kScaleBadCount;
      return false;
    }
    working_count_ = count;
    working_divide_ = (leading ? text.front() : text.back()) == '/';
    // If the operator comes last, the digits before it were first read as a factor: in 7x the 7
    // has already set scale_ to 7. The count must apply to the committed scale instead.
    scale_ = last_scale_;
    if (!CopyFactors(working_count_, working_divide_)) {
      message_ = kScaleBadCopies;
      return false;
    }
    message_.clear();
    return true;
  }

  const std::vector<int> axes = GripAxes();
  std::vector<double> values;
  // The bound includes text.size() so that the empty field after a trailing comma is examined too.
  // For 2,3 the fields start at 0 and 2, and the loop ends when no comma follows.
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    std::string_view field = Trimmed(text.substr(start, comma - start));
    start = comma + 1;
    const bool percent = field.ends_with('%');
    if (percent) field.remove_suffix(1);
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (field.starts_with('+')) field.remove_prefix(1);
    double factor = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), factor);
    // A number that fills the whole field is a factor, so 2 doubles the box and is not taken as a
    // length. Anything left over, such as a unit, sends the field to the length parser.
    if (!field.empty() && error == std::errc{} && end == field.data() + field.size()) {
      if (percent) factor /= 100;
    } else {
      // Not a factor: a size along the grip's axis at the same position.
      const size_t position = values.size();
      std::optional<double> length;
      if (!percent) {
        if (auto parsed = units::ParseLength(field, static_cast<units::LengthUnit>(typed_.units.lengthUnit))) {
          length = *parsed;
        }
      }
      if (!length || position >= axes.size()) {
        message_ = kScaleBadFactor;
        return false;
      }
      const cgmath::BBox3<double>& box = preview_.TargetBox();
      Vector along{};
      (axes[position] == 0   ? along.x
       : axes[position] == 1 ? along.y
                             : along.z) = Component(box.max - box.min, axes[position]);
      // The side is measured after the frame's transform, so a scaling frame is allowed for: a
      // side of 2 that the frame doubles measures 4, and a typed length of 6 gives 1.5.
      factor = *length / cgmath::Length(preview_.TargetFrame().TransformVector(along));
    }
    if (!IsUsableFactor(factor)) {
      message_ = kScaleBadFactor;
      return false;
    }
    values.push_back(factor);
    if (comma == text.size()) break;
  }
  Factors factors{1, 1, 1};
  if (values.size() == 1) {
    if (IsUniform()) {
      factors = {values[0], values[0], values[0]};
    } else {
      for (const int axis : axes) factors[axis] = values[0];
    }
  } else if (!IsUniform() && values.size() == axes.size()) {
    for (size_t i = 0; i < axes.size(); ++i) factors[axes[i]] = values[i];
  } else {
    message_ = kScaleBadFactor;
    return false;
  }
  scale_ = factors;
  message_.clear();
  return true;
}

ToolResult ScaleTool::Commit(ToolContext& context) {
  if (!RefreshTarget(context)) return Consumed();
  // After a commit only typed text starts a revision, so pressing Enter again on an empty entry
  // changes nothing.
  if (state_ != State::kScaling && !(state_ == State::kFinished && !typed_.IsEmpty())) return Consumed();
  typed_valid_ = ParseTyped();
  if (!typed_valid_) return Consumed();
  // Typed factors have been checked already, but a dragged one can land on the anchor and flatten
  // the targets, so it is caught here.
  for (const double factor : scale_) {
    if (std::abs(factor) < 1e-9) {
      message_ = "Scale cannot be zero.";
      return Consumed();
    }
  }
  std::vector<cgmath::Affine3<double>> transforms;
  if (copy_) {
    const auto copies = CopyFactors(working_count_, working_divide_);
    if (!copies) {
      message_ = kScaleBadCopies;
      return Consumed();
    }
    for (const Factors& factors : *copies) transforms.push_back(ScaleTransform(factors));
  } else {
    transforms.push_back(ScaleTransform(scale_));
  }
  const std::string name = copy_ ? "Scale Copy" : "Scale";
  auto operation = detail::ModelOf(context).BeginOperation(name);
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  const bool revising = state_ == State::kFinished;
  if (revising) {
    // The revision starts from the geometry before the last edit, so a typed 3 after a committed 2
    // gives three times the original size, not six.
    if (auto restored = operation->RestoreLastEdit(preview_.Stamp().Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  const model::Entities entities = detail::ActivePath(context).GetEntities();
  std::vector<model::DrawingElement> created;
  for (const TransformGroup& group : preview_.GroupCopyTransforms(context.view, transforms)) {
    if (copy_) {
      auto copied = entities.CopyEntities(*operation, group.elements, group.transforms);
      if (!copied) {
        // Returning before CommitToolOperation leaves the state and the typed text as they were,
        // even if earlier groups had already been handled.
        message_ = std::move(copied.error().message);
        return Consumed();
      }
      created.insert(created.end(), copied->begin(), copied->end());
    } else if (auto scaled = entities.TransformEntities(*operation, group.elements, group.transforms.front());
               !scaled) {
      message_ = std::move(scaled.error().message);
      return Consumed();
    }
  }
  auto committed = CommitToolOperation(*operation, revising, preview_.Stamp().Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  created_copies_ = std::move(created);
  if (copy_) detail::SelectCommitted(context.document->selection, created_copies_, name);
  preview_.Refresh(context);
  state_ = State::kFinished;
  clicks_.Reset();
  // The committed scale and count become the base to which later count entries and an emptied text
  // return.
  last_scale_ = scale_;
  committed_count_ = working_count_;
  committed_divide_ = working_divide_;
  typed_.Clear();
  message_.clear();
  return ToolEffect(true, std::move(*committed));
}

ToolResult ScaleTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  // A press after a commit begins a new scaling, and the reset also turns copy mode, the centre
  // anchor and the uniform toggle off.
  if (state_ == State::kFinished) Reset(context.view);
  if (!RefreshTarget(context)) {
    if (!context.document) return Unconsumed();
    if (auto selected = detail::SelectUnderPointer(context, position); !selected) {
      return std::unexpected(selected.error());
    }
    RefreshTarget(context);
    return Consumed();
  }
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  // Must run before the test below, because it refreshes hovered_grip_ for the position of this
  // press.
  UpdatePointer(context, position);
  clicks_.Press(position, MonotonicNanoseconds());
  // Recorded before the state changes, so the release can tell the press that took the grip from a
  // later one that sets the size.
  press_began_gesture_ = state_ == State::kChoosingGrip;
  if (state_ == State::kChoosingGrip && hovered_grip_ >= 0) {
    chosen_grip_ = grips_[static_cast<size_t>(hovered_grip_)];
    scale_ = {1, 1, 1};
    state_ = State::kScaling;
  }
  return Consumed();
}

ToolResult ScaleTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  // The release is taken before the target check, so the click tracker sees it even if the target
  // has gone.
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release || !RefreshTarget(context)) return Unconsumed();
  UpdatePointer(context, position);
  // Supports two gestures. Dragging a grip commits when it is let go beyond the slop, while a
  // plain click on a grip keeps scaling active until the release of a second click.
  if (state_ == State::kScaling && (!press_began_gesture_ || release->moved_beyond_slop)) return Commit(context);
  return Consumed();
}

ToolResult ScaleTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (RefreshTarget(context)) UpdatePointer(context, position);
  return Consumed();
}

ToolResult ScaleTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (!RefreshTarget(context) || state_ == State::kChoosingGrip) return Unconsumed();
  const bool count = state_ == State::kFinished && copy_ && IsCountOperator(code_point);
  if (!typed_.AcceptsCharacter(code_point) && !count) return Unconsumed();
  if (typed_.IsEmpty()) {
    // An entry begins from the committed count, so one typed but never applied does not affect the
    // next.
    working_count_ = committed_count_;
    working_divide_ = committed_divide_;
  }
  typed_.Append(code_point);
  typed_valid_ = ParseTyped();
  return Consumed();
}

ToolResult ScaleTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!RefreshTarget(context)) return Unconsumed();
  if (key == Key::kEnter) return repeat ? Consumed() : Commit(context);
  if (key == Key::kBackspace && !typed_.IsEmpty()) {
    typed_.Backspace();
    if (!typed_.IsEmpty()) {
      typed_valid_ = ParseTyped();
    } else {
      message_.clear();
      typed_valid_ = true;
      // With the text empty, the committed values return. While still scaling, UpdatePointer then
      // replaces the scale with the one under the pointer; after a commit it returns early and the
      // committed scale stays.
      scale_ = last_scale_;
      working_count_ = committed_count_;
      working_divide_ = committed_divide_;
      UpdatePointer(context, last_pointer_);
    }
    return Consumed();
  }
  // Repeats are refused so that a held key does not switch its mode back and forth, and modes
  // cannot change under a typed or committed value.
  if (repeat || state_ == State::kFinished || !typed_.IsEmpty()) return Unconsumed();
  if (key == Key::kShift) {
    uniform_toggle_ = !uniform_toggle_;
  } else if (key == Key::kCtrl) {
    center_ = !center_;
  } else if (key == Key::kAlt) {
    copy_ = !copy_;
  } else {
    return Unconsumed();
  }
  // Anchor and uniformity affect the factors, so they are worked out again without waiting for the
  // pointer to move.
  UpdatePointer(context, last_pointer_);
  return Consumed();
}

}  // namespace tools
