// What the rotate tool shows: the protractor, the angle's two arms, the targets under the pending rotation, the
// array a typed count would make, and the status line.
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "detail/DrawingSupport.h"
#include "detail/TransformSupport.h"
#include "tools/RotateTool.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;
using Vector = cgmath::Vector3<double>;

constexpr drawing::OverlayColor kRotatePreviewColor{1.0f, 0.55f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kOffAxisColor{0.7f, 0.2f, 0.7f, 1.0f};

// The order has to follow the numeric values of Step, because Status passes step_ on as the index
// of the current entry.
constexpr std::array<std::string_view, 3> kRotateSteps{"Center", "Reference", "Angle"};
constexpr std::array<std::string_view, 4> kRotateCopySteps{"Center", "Reference", "Angle", "Copies"};
constexpr std::array<KeyHint, 1> kGripHints{{{{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 3> kCenterHints{
    {{{"SHIFT"}, "Lock plane"}, {{"ARROWS"}, "Lock axis"}, {{"CTRL"}, "Toggle copy"}}};
constexpr std::array<KeyHint, 1> kReferenceHints{{{{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 3> kAngleHints{
    {{{"ENTER"}, "Apply value"}, {{"CTRL"}, "Toggle copy"}, {{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 3> kFinishedHints{
    {{{"ENTER"}, "Apply value"}, {{"SHIFT"}, "Lock plane"}, {{"ARROWS"}, "Lock axis"}}};
constexpr std::array<InputExample, 1> kGripExamples{{{"45", "Degrees"}}};
constexpr std::array<InputExample, 2> kAngleExamples{{{"45", "Degrees"}, {"1:2", "Slope"}}};
constexpr std::array<InputExample, 4> kCountExamples{
    {{"x7", "Repeat"}, {"/7", "Divide"}, {"80%", "Scale"}, {"45", "Angle"}}};

drawing::OverlayColor AxisColor(const Vector& axis, const cgmath::Affine3<double>& context) {
  // Taking the absolute value lets an axis match in either direction. For unit vectors 0.99999
  // allows a deviation of about a quarter of a degree. The context's axes are normalized first,
  // since a scaled context would otherwise distort the comparison.
  const auto along = [&](const Vector& a) { return std::abs(cgmath::Dot(axis, cgmath::Normalized(a))) > 0.99999; };
  if (along(context.ZAxis())) return detail::kBlueAxisColor;
  if (along(context.YAxis())) return detail::kGreenAxisColor;
  if (along(context.XAxis())) return detail::kRedAxisColor;
  return kOffAxisColor;
}

}  // namespace

void RotateTool::Draw(ToolContext& context) {
  if (!PassesContextCheck(context) || !context.document) return;
  viewport::ToolView& view = context.view;
  // The array preview appears only while a valid entry is being typed after a copy. It uses the
  // committed centre and axis and the same CopyTransform as Apply, so the preview and the commit
  // agree.
  if (step_ == Step::kFinished && copy_ && value_valid_ && !typed_.IsEmpty() && committed_centre_) {
    view.SetOverlayColor(kRotatePreviewColor);
    view.SetOverlayLineWidth(1.5f);
    view.SetOverlayLineStyle(1);
    for (uint64_t k = 1; k <= pending_array_.count; ++k) {
      preview_.Draw(view, CopyTransform(*committed_centre_, committed_axis_, angle_, pending_array_, k), true);
    }
  }
  // Until a centre is set, the protractor follows the current point.
  const std::optional<Point> base = centre_ ? centre_ : current_;
  const double radius = ProtractorRadius(view);
  if (base) {
    view.SetOverlayColor(AxisColor(axis_, detail::ActivePath(context).GetTransformation()));
    view.SetOverlayLineWidth(locked_axis_ || plane_lock_ ? 2.5f : 1.5f);
    view.SetOverlayLineStyle(0);
    const auto [b1, b2] = detail::PlaneBasis(axis_);
    const auto around = [&](double degrees, double reach) {
      // Zero degrees lies along b1 and 90 along b2, and reach is a fraction of the protractor's
      // radius: around(90, 0.75) is three quarters of the radius out along b2.
      const double theta = degrees * std::numbers::pi / 180;
      return *base + reach * radius * (std::cos(theta) * b1 + std::sin(theta) * b2);
    };
    std::vector<Point> circle;
    // The 73 points run from 0 to 360 degrees, so the last one repeats the first and closes the
    // strip.
    for (int i = 0; i <= 72; ++i) circle.push_back(around(i * 5.0, 1));
    view.DrawOverlayLineStrip(circle);
    std::vector<Point> ticks;
    for (int i = 0; i < 24; ++i) {
      // Ticks stand 15 degrees apart, each as a pair of points ending on the circle. Each sixth
      // one, at 0, 90, 180 and 270 degrees, reaches further inward.
      ticks.push_back(around(i * 15.0, i % 6 == 0 ? 0.75 : 0.9));
      ticks.push_back(around(i * 15.0, 1));
    }
    view.DrawOverlayLines(ticks);
    view.DrawOverlayPoints(std::span(&*base, 1), 6);
  }
  if (centre_ && current_) view.DrawOverlayLines(std::array{*centre_, *current_});
  // While the typed text is invalid, angle_ still holds an earlier value, so neither the arms nor
  // the targets are drawn from it.
  if (step_ == Step::kAngle && value_valid_ && centre_) {
    const auto rotation = cgmath::Affine3<double>::Rotation(*centre_, axis_, angle_);
    const Point zero = *centre_ + radius * reference_direction_;
    // The points are read in pairs, one line for each arm: centre to the reference direction, then
    // centre to that same point turned by the pending angle.
    view.DrawOverlayLines(std::array{*centre_, zero, *centre_, rotation.TransformPoint(zero)});
    view.SetOverlayColor(kRotatePreviewColor);
    view.SetOverlayLineStyle(1);
    preview_.Draw(view, rotation, copy_);
  }
  if (input_.IsInferred() && typed_.IsEmpty()) input_.Draw(view);
}

ToolStatus RotateTool::Status() const {
  ToolStatus status;
  status.toggles[0] = {"Copy", copy_};
  if (grip_drag_) {
    status.message = "Drag to rotate; release to finish.";
    status.key_hints = kGripHints;
    status.examples = kGripExamples;
  } else {
    // The two arrays differ in length and therefore in type, so one side is made a span explicitly
    // to give the conditional a common type.
    status.steps = copy_ ? std::span<const std::string_view>(kRotateCopySteps) : kRotateSteps;
    status.current_step = static_cast<uint64_t>(step_);
    switch (step_) {
      case Step::kCenter:
        status.message = "Click the rotation center, or drag to set its axis.";
        status.key_hints = kCenterHints;
        break;
      case Step::kReference:
        status.message = "Click a reference point for the angle.";
        status.key_hints = kReferenceHints;
        break;
      case Step::kAngle:
        status.message = "Click the end angle.";
        status.key_hints = kAngleHints;
        status.examples = kAngleExamples;
        break;
      case Step::kFinished:
        status.message = copy_ ? "Type a count to add copies." : "Type an angle to adjust, or click to rotate again.";
        status.key_hints = kFinishedHints;
        status.examples = copy_ ? std::span<const InputExample>(kCountExamples) : kAngleExamples;
        break;
    }
  }
  // For invalid typed text the measurement box already says what is wrong, so message_ waits. With
  // valid or no typed text it replaces the step's prompt, for example after the model refused the
  // edit in Apply.
  if (!message_.empty() && (typed_.IsEmpty() || value_valid_)) {
    status.message = message_;
    status.error = true;
  }
  return status;
}

}  // namespace tools
