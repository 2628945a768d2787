// The text tool: leader texts describing the clicked point, edge or face, screen texts, and typing their label.
#include "tools/TextTool.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "detail/DrawingSupport.h"
#include "drawing/AnnotationShape.h"
#include "foundation/text/Utf8.h"
#include "foundation/units/LengthFormat.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Model.h"
#include "model/Text.h"
#include "model/TextStyle.h"
#include "tools/CopyArray.h"
#include "tools/InferenceTests.h"
#include "tools/ToolCommit.h"
#include "viewport/ShapeDrawing.h"

namespace tools {
namespace {

// Places text labels and commits them while the user is still typing. A first click on geometry
// picks the labelled point, pointer moves then stretch the leader, and a second click commits the
// label; a click on empty space commits a screen text at once. After that placed_ holds the label,
// and each typed or deleted character commits it again in place of the previous commit. The stamp
// carries the transform and the document revision that this replacing depends on.
constexpr drawing::OverlayColor kLabelColor{0.85f, 0.45f, 0.05f, 1.0f};
// In screen pixels, compared with the distance between the click and the projected point.
constexpr float kOnPointRadius = 6;
constexpr std::array<std::string_view, 3> kTextSteps{"Point", "Label", "Text"};
constexpr std::array<KeyHint, 1> kPlacingHints{{{{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 2> kTypingHints{{{{"ENTER"}, "Done"}, {{"BACKSPACE"}, "Delete a character"}}};

// Shared by the commit and the overlay, so the drawn label has the same style as the one in the
// model.
model::TextStyle LabelStyle() {
  return {"", 14.0, {0.12f, 0.12f, 0.12f, 1.0f}};
}

// Refuses control characters, delete, the surrogate range and values beyond the last Unicode code
// point, so what reaches AppendUtf8 is a character that UTF-8 can encode.
bool IsLabelCharacter(uint32_t c) {
  return c >= 32 && c != 127 && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF;
}

}  // namespace

// Goes from the most specific match to the least: a point gives its coordinates, an edge its
// length, a face its area. The point test must come first, as a snapped endpoint may also report
// the edge it belongs to.
std::string DefaultLabelText(const viewport::InputPoint& point, const units::UnitSettings& units) {
  if (HasPointInference(point) || point.EndpointElement()) {
    const cgmath::Point3<double>& p = point.Position();
    return fmt::format("({}, {}, {})", units::FormatLength(p.x, units), units::FormatLength(p.y, units),
                       units::FormatLength(p.z, units));
  }
  // The length is measured through the reference transform, so scaling counts: an edge of 2 m
  // under a scale of 3 reads as 6 m.
  if (const std::optional<model::Edge> edge = point.SnappedElement(); edge && edge->IsValid()) {
    return units::FormatLength(edge->GetLength(point.ReferenceTransform()), units);
  }
  if (const std::optional<model::Face> face = point.Face(); face && face->IsValid()) {
    // A face without a transform is measured with the identity.
    return units::FormatArea(face->GetArea(point.FaceTransform().value_or(cgmath::Affine3<double>{})), units);
  }
  return "Text";
}

// Also releases what the tool holds in the view, the inference lock and the tooltip, which would
// otherwise outlive the label.
void TextTool::Reset(viewport::ToolView& view) {
  labelled_point_.reset();
  default_text_.clear();
  leader_ = {};
  placed_.reset();
  stamp_.Clear();
  current_.Clear();
  clicks_.Reset();
  view.ResetInferenceLock();
  view.SetTooltip({});
}

ToolResult TextTool::ConsumedWithInference() const {
  return detail::ConsumedWith(detail::PointReport(current_));
}

// Picks the inference under the pointer and, once a point is chosen, also moves the leader. A lost
// context is not an error: the call then succeeds without updating anything.
ToolVoidResult TextTool::UpdatePointer(ToolContext& context, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return {};
  viewport::ToolView& view = context.view;
  if (auto picked = current_.Pick(view, detail::ActivePath(context), position); !picked) {
    view.SetTooltip({});
    return std::unexpected(ToolErrorFromViewportError(picked.error()));
  }
  // The inference tooltip shows only while choosing the point; afterwards the pointer is placing
  // the label.
  view.SetTooltip(current_.IsValid() && !labelled_point_ ? std::string(current_.Label()) : std::string());
  if (!labelled_point_) return {};
  // The label follows the pointer in the plane through the labelled point that faces the camera.
  const auto ray = view.PickRay(position);
  if (!ray) return {};
  // The viewing direction serves as the plane's normal. Its length need not be 1, because it
  // appears in both products and cancels out.
  const cgmath::Vector3<double> sight = view.GetCamera().Target() - view.GetCamera().Eye();
  const double g = cgmath::Dot(ray->direction, sight);
  // A ray almost parallel to the plane has no usable crossing, and the division below would blow
  // up. The last leader is kept.
  if (std::abs(g) <= 1e-12) return {};
  // Distance along the ray to the plane. With the ray from the origin along (0.1, 0, -1), sight
  // (0, 0, -10) and the point at (0, 0, -5), g is 10 and t is 50 / 10 = 5. The hit is (0.5, 0, -5)
  // and the leader (0.5, 0, 0).
  const double t = cgmath::Dot(*labelled_point_ - ray->origin, sight) / g;
  // A crossing behind the ray's start is ignored, which also keeps the last leader.
  if (t > 0 && std::isfinite(t)) leader_ = (ray->origin + t * ray->direction) - *labelled_point_;
  return {};
}

ToolResult TextTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  return ConsumedWithInference();
}

// Only records the press; points are chosen and labels placed on release.
ToolResult TextTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  clicks_.Press(position, MonotonicNanoseconds());
  return ConsumedWithInference();
}

ToolResult TextTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (!release) return Unconsumed();
  if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  // Choosing the point takes a click without much movement, but once it is chosen a drag places
  // the label as well.
  if (labelled_point_ || !release->moved_beyond_slop) return Click(context, position);
  return ConsumedWithInference();
}

// Handles three situations in turn: a chosen point gets its label, a finished label is let go so
// that this click starts the next one, and a fresh click picks geometry or makes a screen text.
ToolResult TextTool::Click(ToolContext& context, cgmath::Point2<float> position) {
  if (!context.document) return ConsumedWithInference();
  viewport::ToolView& view = context.view;
  if (labelled_point_) {
    const auto pixel = view.ProjectPoint(*labelled_point_);
    // Clicking the point itself means no leader. An offset of 4 by 4 pixels is 5.7 away and
    // counts; 5 by 5 is 7.1 and does not.
    if (pixel && std::hypot(pixel->x - position.x, pixel->y - position.y) <= kOnPointRadius) leader_ = {};
    // Takes over the point, leader and default text before labelled_point_ is cleared, because
    // later commits and drawing read them from placed_.
    placed_ = PlacedLabel{*labelled_point_, leader_, {}, false, default_text_, {}};
    labelled_point_.reset();
    return CommitLabel(context, false);
  }
  if (placed_) {
    // Reset also clears the current pick, so the pointer has to be picked again before the code
    // below reads it.
    Reset(view);
    if (auto updated = UpdatePointer(context, position); !updated) return std::unexpected(updated.error());
  }
  stamp_.Capture(*context.document);
  value_units_ = detail::ModelOf(context).GetUnitSettings();
  // Any hit on geometry leads to a leader label; the rest falls through to a screen text.
  if (current_.IsValid() &&
      (current_.EndpointElement() || current_.SnappedElement() || current_.Face() || HasPointInference(current_))) {
    labelled_point_ = current_.Position();
    default_text_ = DefaultLabelText(current_, value_units_);
    leader_ = {};
    return ConsumedWithInference();
  }
  const cgmath::Size<int32_t> size = view.GetSize();
  // Guards the division below against a view without an area.
  if (size.width <= 0 || size.height <= 0) return ConsumedWithInference();
  // Stored as a fraction of the view, so x = 400 in a width of 800 becomes 0.5.
  placed_ = PlacedLabel{{}, {}, {position.x / double(size.width), position.y / double(size.height)}, true, "Text", {}};
  return CommitLabel(context, false);
}

// Writes placed_, which must be set, to the model. A first commit adds the text; an amending one
// takes back the previous commit within the same operation and adds the text anew, so typing does
// not pile up labels.
ToolResult TextTool::CommitLabel(ToolContext& context, bool amend) {
  auto fail = [&](const model::ModelError& error) -> ToolResult {
    // A label whose first commit failed has no entry of its own: typing must not amend someone else's.
    if (!amend) placed_.reset();
    return std::unexpected(ToolErrorFromModelError(error));
  };
  auto operation = detail::ModelOf(context).BeginOperation("Text");
  if (!operation) return fail(operation.error());
  // Has to come before the text is added. The revision names the edit to take back.
  if (amend) {
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) return fail(restored.error());
  }
  const model::Entities entities = detail::ActivePath(context).GetEntities();
  const PlacedLabel& label = *placed_;
  if (label.screen_text) {
    if (auto added = entities.AddScreenText(*operation, label.Text(), label.screen_position, LabelStyle()); !added) {
      return fail(added.error());
    }
  } else {
    // Point and leader are in world coordinates while the entities belong to the active context,
    // hence the inverse. The leader is an offset and is transformed as a vector, so translation
    // does not affect it.
    const cgmath::Affine3<double> inverse = stamp_.Transformation().Inverse();
    if (auto added = entities.AddText(*operation, label.Text(), inverse.TransformPoint(label.point),
                                      inverse.TransformVector(label.leader), LabelStyle());
        !added) {
      return fail(added.error());
    }
  }
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return fail(committed.error());
  // The next keystroke passes the stamp's revision to RestoreLastEdit, so the stamp must follow
  // this commit.
  stamp_.Refresh(*context.document);
  return ToolEffect(true, std::move(*committed));
}

// Works only after a label is placed. Each accepted character is committed right away, so there is
// no pending text to lose.
ToolResult TextTool::OnCharacter(ToolContext& context, uint32_t code_point) {
  if (!KeepsContext(context) || !placed_ || !IsLabelCharacter(code_point)) return Unconsumed();
  AppendUtf8(placed_->typed_text, code_point);
  return CommitLabel(context, true);
}

ToolResult TextTool::OnKeyDown(ToolContext& context, Key key, bool, Modifiers) {
  if (!KeepsContext(context) || !placed_) return Unconsumed();
  if (key == Key::kBackspace) {
    // Nothing typed means nothing to delete; the key is consumed without a commit.
    if (placed_->typed_text.empty()) return ConsumedWithInference();
    // Removes a whole code point, not a byte: an accented letter stored in two bytes disappears in
    // one step.
    RemoveLastCodePoint(placed_->typed_text);
    return CommitLabel(context, true);
  }
  // The text is already in the model, so finishing just lets go of the label.
  if (key == Key::kEnter) {
    Reset(context.view);
    return ConsumedWithInference();
  }
  return Unconsumed();
}

// Before placement the overlay draws the label itself; afterwards the text exists in the model and
// gets a highlight of the same shape.
void TextTool::Draw(ToolContext& context) {
  if (!KeepsContext(context)) return;
  viewport::ToolView& view = context.view;
  if (labelled_point_) {
    viewport::DrawAnnotationShape(
        view, drawing::BuildLeaderTextShape(default_text_, *labelled_point_, leader_, LabelStyle()), kLabelColor);
  } else if (placed_) {
    const drawing::AnnotationShape shape =
        placed_->screen_text
            ? drawing::BuildScreenTextShape(
                  placed_->Text(),
                  {static_cast<float>(placed_->screen_position.x), static_cast<float>(placed_->screen_position.y)},
                  LabelStyle())
            : drawing::BuildLeaderTextShape(placed_->Text(), placed_->point, placed_->leader, LabelStyle());
    viewport::DrawAnnotationHighlight(view, shape, kLabelColor);
  }
  // Inference marks are left out while a placed label is being typed.
  if (!placed_ && current_.IsInferred()) current_.Draw(view);
}

ToolStatus TextTool::Status() const {
  ToolStatus status;
  status.steps = kTextSteps;
  // Tests placed_ first, as the latest stage; the step numbers are indices into kTextSteps.
  if (placed_) {
    status.message = "Type to replace the text, or click to place another label.";
    status.current_step = 2;
    status.key_hints = kTypingHints;
  } else if (labelled_point_) {
    status.message = "Click to place the label, or on the point for no leader.";
    status.current_step = 1;
    status.key_hints = kPlacingHints;
  } else {
    status.message = "Click geometry to label it, or empty space for screen text.";
  }
  return status;
}

// After placement this is just what was typed, so it is empty until the first character even
// though the label shows its default text.
std::string TextTool::MeasurementValue() const {
  if (placed_) return placed_->typed_text;
  return labelled_point_ ? default_text_ : std::string();
}

MeasurementBox TextTool::MeasurementState() const {
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  if (placed_ && placed_->typed_text.empty()) box.message = "Type the label's text";
  return box;
}

}  // namespace tools
