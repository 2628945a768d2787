// What the scale tool shows: the box with its grips, the targets under the pending scale, the copies a typed count
// would make, the status line and the measurement box.
#include <fmt/format.h>

#include <array>
#include <string_view>

#include "detail/DrawingSupport.h"
#include "tools/CopyArray.h"
#include "tools/ScaleTool.h"

namespace tools {
namespace {

using Point = cgmath::Point3<double>;

// Draws the scale tool's overlay and puts the same state into words for the status line and the
// measurement box. Drawing refreshes the target first, then carries the target's box through its
// frame and the pending scale, so edges and grips move together. The text side reads the state,
// the typed input and the copy, center and uniform switches without changing them. A stored
// message reaches the status line only while the typed text is empty or valid; invalid text is
// explained in the measurement box instead.
constexpr drawing::OverlayColor kScaleBoxColor{1.0f, 0.8f, 0.0f, 1.0f};
constexpr drawing::OverlayColor kScaleHotGripColor{0.9f, 0.1f, 0.1f, 1.0f};
constexpr drawing::OverlayColor kScaleGripColor{0.1f, 0.8f, 0.15f, 1.0f};
constexpr drawing::OverlayColor kScaleGripRimColor{0.1f, 0.2f, 0.1f, 1.0f};
constexpr drawing::OverlayColor kScalePreviewColor{1.0f, 0.55f, 0.0f, 1.0f};
constexpr int32_t kScaleScreenTriangles = drawing::kPathTriangles;

constexpr std::array<std::string_view, 2> kScaleSteps{"Grip", "Scale"};
constexpr std::array<std::string_view, 3> kScaleCopySteps{"Grip", "Scale", "Copies"};
constexpr std::array<KeyHint, 2> kScaleGripHints{{{{"ALT"}, "Toggle copy"}, {{"CTRL"}, "Toggle center"}}};
constexpr std::array<KeyHint, 5> kScaleScalingHints{{{{"ENTER"}, "Apply value"},
                                                     {{"SHIFT"}, "Toggle uniform"},
                                                     {{"CTRL"}, "Toggle center"},
                                                     {{"ALT"}, "Toggle copy"},
                                                     {{"ESC"}, "Cancel"}}};
constexpr std::array<KeyHint, 1> kScaleFinishedHints{{{{"ENTER"}, "Apply value"}}};
constexpr std::array<InputExample, 3> kScaleUniformExamples{{{"2", "Factor"}, {"150%", "Percent"}, {"2m", "Size"}}};
constexpr std::array<InputExample, 3> kScaleAxisExamples{{{"2, 1.5", "Per axis"}, {"150%", "Percent"}, {"2m", "Size"}}};
constexpr std::array<InputExample, 3> kScaleCountExamples{{{"x7", "Repeat"}, {"/7", "Divide"}, {"2", "Factor"}}};
constexpr std::array<InputExample, 2> kScaleReviseExamples{{{"2", "Factor"}, {"2m", "Size"}}};

// A filled square of `size` pixels on a rim two pixels wider, centred where `point` shows.
void DrawGrip(viewport::ToolView& view, const Point& point, float size, const drawing::OverlayColor& color) {
  const auto pixel = view.ProjectPoint(point);
  if (!pixel) return;
  // The rim square goes first so that the fill covers its middle. For size 8 the half widths are 5
  // and 4, which leaves one pixel of rim on each side.
  for (const auto& [half, fill] : {std::pair{size / 2 + 1, kScaleGripRimColor}, std::pair{size / 2, color}}) {
    const cgmath::Point2<float> a{pixel->x - half, pixel->y - half}, b{pixel->x + half, pixel->y - half},
        c{pixel->x + half, pixel->y + half}, d{pixel->x - half, pixel->y + half};
    view.SetOverlayColor(fill);
    view.DrawOverlayScreenPrimitives(kScaleScreenTriangles, std::array{a, b, c, a, c, d});
  }
}

}  // namespace

void ScaleTool::Draw(ToolContext& context) {
  if (!RefreshTarget(context)) return;
  viewport::ToolView& view = context.view;
  // While a grip is still being chosen the transform is the identity, whatever scale_ holds. In
  // the other states, finished included, the box and grips are drawn scaled.
  const cgmath::Affine3<double> pending =
      state_ == State::kChoosingGrip ? cgmath::Affine3<double>{} : ScaleTransform(scale_);
  const cgmath::BBox3<double>& box = preview_.TargetBox();
  std::vector<Point> edges;
  for (int corner = 0; corner < 8; ++corner) {
    for (const int bit : {1, 2, 4}) {
      // A corner's three bits pick one side per axis, so an edge joins two corners that differ in
      // one bit. Starting only where that bit is clear emits each edge once: corner 5 gives just 5
      // to 7, corner 7 gives none, and the total is 12 edges or 24 points.
      if (corner & bit) continue;
      for (const int end : {corner, corner | bit}) {
        edges.push_back(pending.TransformPoint(preview_.TargetFrame().TransformPoint(box.Corner(end))));
      }
    }
  }
  view.SetOverlayColor(kScaleBoxColor);
  view.SetOverlayLineWidth(1.5f);
  view.SetOverlayLineStyle(0);
  view.DrawOverlayLines(edges);

  for (size_t i = 0; i < grips_.size(); ++i) {
    const Point& grip = grips_[i];
    const bool chosen = state_ == State::kScaling && grip == chosen_grip_;
    // The opposite grip is the one with all three coordinates negated, so (1, 0, -1) pairs with
    // (-1, 0, 1). It is lit only when scaling is not about the center.
    const bool opposite =
        state_ == State::kScaling && !center_ && grip == Point{-chosen_grip_.x, -chosen_grip_.y, -chosen_grip_.z};
    const bool hovered = state_ != State::kScaling && static_cast<int32_t>(i) == hovered_grip_;
    const bool hot = chosen || opposite || hovered;
    DrawGrip(view, pending.TransformPoint(GripPoint(i)), hot ? 10 : 8, hot ? kScaleHotGripColor : kScaleGripColor);
  }

  if (state_ == State::kFinished && copy_ && !typed_.IsEmpty() && message_.empty()) {
    // Each set of factors gets its own transform, built apart from `pending`. If the count gives
    // no factors, nothing extra is drawn.
    if (const auto copies = CopyFactors(working_count_, working_divide_)) {
      view.SetOverlayColor(kScalePreviewColor);
      view.SetOverlayLineStyle(1);
      for (const Factors& factors : *copies) preview_.Draw(view, ScaleTransform(factors), true);
    }
  }
  if (state_ == State::kScaling && center_) {
    // The midpoint goes through the target frame but not through `pending`, so this grip marks the
    // center of the unscaled box.
    DrawGrip(view, preview_.TargetFrame().TransformPoint(box.min + 0.5 * (box.max - box.min)), 10, kScaleHotGripColor);
  }
  if (state_ == State::kScaling) {
    view.SetOverlayColor(kScalePreviewColor);
    view.SetOverlayLineWidth(1.5f);
    view.SetOverlayLineStyle(1);
    preview_.Draw(view, pending, copy_);
  }
}

ToolStatus ScaleTool::Status() const {
  ToolStatus status;
  // The two arrays differ in length and so in type; the cast gives both branches a common type, a
  // span. The example lists below need the same cast only where their lengths differ.
  status.steps = copy_ ? std::span<const std::string_view>(kScaleCopySteps) : kScaleSteps;
  status.toggles = {{{"Copy", copy_}, {"Center", center_}, {"Uniform", state_ != State::kChoosingGrip && IsUniform()}}};
  switch (state_) {
    case State::kChoosingGrip:
      status.message = grips_.empty() ? "Click an object to scale."
                       : copy_        ? "Choose a grip to make a scaled copy."
                                      : "Choose a grip to scale.";
      status.key_hints = kScaleGripHints;
      break;
    case State::kScaling:
      status.message = "Click to finish the scale.";
      status.key_hints = kScaleScalingHints;
      status.examples = IsUniform() ? kScaleUniformExamples : kScaleAxisExamples;
      status.current_step = 1;
      break;
    case State::kFinished:
      status.message = copy_ ? "Type a count to add copies." : "Type a scale to adjust, or choose another grip.";
      status.key_hints = kScaleFinishedHints;
      status.examples = copy_ ? std::span<const InputExample>(kScaleCountExamples) : kScaleReviseExamples;
      status.current_step = 2;
      break;
  }
  if (!message_.empty() && (typed_.IsEmpty() || typed_valid_)) {
    status.message = message_;
    status.error = true;
  }
  return status;
}

// Lists the factors of the grip's axes, or just the first when the scale is uniform. Factors of 2
// and 1.5 read "2.000, 1.500"; a uniform 2 reads "2.000".
std::string ScaleTool::FactorText() const {
  std::string text;
  for (const int axis : GripAxes()) {
    if (!text.empty()) text += ", ";
    text += fmt::format("{:.3f}", scale_[axis]);
    if (IsUniform()) break;
  }
  return text;
}

std::string ScaleTool::MeasurementValue() const {
  if (!typed_.IsEmpty()) return typed_.Text();
  if (state_ == State::kChoosingGrip) return {};
  return FactorText();
}

MeasurementBox ScaleTool::MeasurementState() const {
  MeasurementBox box;
  box.label = MeasurementLabel();
  box.value = MeasurementValue();
  box.state = box.value.empty() ? MeasurementBox::State::kEmpty : MeasurementBox::State::kValue;
  // Leaving here on empty input also keeps the front and back calls below valid, since they need
  // at least one character.
  if (typed_.IsEmpty()) return box;
  const std::string_view text = typed_.Text();
  const bool counting = state_ == State::kFinished && copy_;
  // The operator may lead, as in "x7", or trail. The cast matters where char is signed: a UTF-8
  // byte above 127 would otherwise arrive as a negative number.
  if (counting && (IsCountOperator(static_cast<unsigned char>(text.front())) ||
                   IsCountOperator(static_cast<unsigned char>(text.back())))) {
    box.label = "Copies";
    auto described = DescribeArrayInput({}, text);
    if (!described) {
      box.state = MeasurementBox::State::kTypedInvalid;
      box.message = std::move(described.error());
    } else if (typed_valid_) {
      box.state = MeasurementBox::State::kTypedValid;
      box.message = std::move(*described);
    } else {
      // The count itself could be described, yet typed_valid_ is false, so the message blames the
      // resulting scale and not the form of the input.
      box.state = MeasurementBox::State::kTypedInvalid;
      box.message = "Scale out of range";
    }
    return box;
  }
  if (typed_valid_) {
    box.state = MeasurementBox::State::kTypedValid;
    box.message = fmt::format("→ {}{}", FactorText(), IsUniform() ? "×" : "");
  } else {
    box.state = MeasurementBox::State::kTypedInvalid;
    box.message = counting ? "Not a scale or count" : "Not a scale or size";
  }
  return box;
}

}  // namespace tools
