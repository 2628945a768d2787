// The offset tool: picking a face or an edge chain, following or typing the distance, and committing the offset.
#include "tools/OffsetTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "detail/DrawingSupport.h"
#include "detail/ElementHandles.h"
#include "detail/OffsetInsertion.h"
#include "foundation/geometry/PolygonNormal.h"
#include "model/EdgeUse.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "tools/InferenceTests.h"
#include "tools/Selection.h"
#include "tools/ToolCommit.h"
#include "viewport/InputPoint.h"
#include "viewport/PickHelper.h"

namespace tools {
namespace {

// Runs the offset from pick to commit as three states. In kFace and kAdjust, hovering refreshes
// candidate_ and a press copies it to source_, which enters kDistance; there the pointer or typed
// text sets distance_, and UpdatePreview derives preview_ from it. Commit writes the preview and
// moves to kAdjust, where source_ is kept so that a newly typed distance can replace the last
// offset. stamp_ carries the document revision that such a replacement needs. A non-empty message_
// or an empty preview_ keeps Commit from writing.
constexpr float kOffsetPickAperture = 6;
constexpr double kZeroDistance = 1e-9;
constexpr std::string_view kChainRefusal = "Select two or more connected coplanar edges without branches.";
constexpr std::string_view kNotADistance = "Enter a nonzero distance, optionally with metric or imperial units.";
constexpr std::string_view kShallowPlane = "View the offset plane at a less shallow angle.";
constexpr std::string_view kNothingChanged =
    "The offset lies on existing edges, so nothing changed. Try another distance.";

// Chain mode: the selection holds only live edges.
std::optional<std::vector<model::Edge>> SelectedEdges(const Selection& selection) {
  const std::vector<model::DrawingElement>& elements = selection.GetElements();
  if (elements.empty()) return std::nullopt;
  std::vector<model::Edge> edges;
  for (const model::DrawingElement& element : elements) {
    // One element that is not a live edge turns chain mode off for the whole selection, and
    // picking falls back to faces.
    if (element.GetType() != model::EntityType::kEdge || !element.IsValid()) return std::nullopt;
    edges.push_back(detail::As<model::Edge>(element));
  }
  return edges;
}

// Of the visible faces of the active context around `edge`, the one that faces the viewer most.
std::optional<model::Face> FaceAroundEdge(ToolContext& context, const model::Edge& edge,
                                          cgmath::Point2<float> position) {
  const model::InstancePath& path = detail::ActivePath(context);
  const cgmath::Affine3<double> world = path.GetTransformation();
  const auto ray = context.view.PickRay(position);
  std::optional<model::Face> best;
  // Starts below zero so that a face without a usable normal, which scores 0, can still be chosen.
  // On equal scores the first face stays.
  double best_score = -1;
  for (const model::Face& face : path.GetEntities().GetFaces()) {
    bool uses = false;
    for (const model::Loop& loop : face.GetLoops()) {
      for (const model::EdgeUse& use : loop.GetEdgeUses()) uses = uses || use.GetEdge() == edge;
    }
    if (!uses) continue;
    const auto leaf = path.AttachLeaf(face);
    if (!leaf || !context.view.IsPathVisible(*leaf)) continue;
    const auto polygons = face.LoopPolygons(world);
    const auto normal = polygons.empty() ? std::nullopt : geometry::PolygonNormal(polygons.front());
    // The absolute dot product is 1 for a face seen head-on and near 0 for one seen edge-on,
    // whichever way its normal points.
    const double score = normal && ray ? std::abs(cgmath::Dot(*normal, ray->direction)) : 0;
    if (score > best_score) {
      best_score = score;
      best = face;
    }
  }
  return best;
}

}  // namespace

void OffsetTool::Reset(ToolContext& context) {
  candidate_.reset();
  source_.reset();
  stamp_.Clear();
  last_distance_.reset();
  preview_.clear();
  typed_.Clear();
  message_.clear();
  state_ = State::kFace;
  clicks_.Reset();
  repeat_pending_ = false;
  second_press_ = false;
  keep_overlaps_ = false;
  distance_ = 0;
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
}

// Drops only the click tracking; the source, the distance and the typed text stay, so the offset
// can go on afterwards.
void OffsetTool::Suspend(ToolContext&) {
  clicks_.Reset();
  second_press_ = false;
  repeat_pending_ = false;
}

bool OffsetTool::IsTyping() const {
  return !typed_.IsEmpty() && state_ != State::kFace;
}

// False for text that does not parse as well as for zero. Callers rely on this before they
// dereference ParseLength.
bool OffsetTool::TypedIsNonzeroLength() const {
  const std::optional<double> typed = typed_.ParseLength();
  return typed && std::abs(*typed) > kZeroDistance;
}

ToolVoidResult OffsetTool::PickSource(ToolContext& context, cgmath::Point2<float> position) {
  candidate_.reset();
  message_.clear();
  if (!context.document) return {};
  const model::InstancePath& path = detail::ActivePath(context);
  const std::optional<std::vector<model::Edge>> chain = SelectedEdges(context.document->selection);
  const std::unique_ptr<viewport::PickHelper> picker = context.view.CreatePickHelper(path);
  const auto picked = picker->Pick(position, kOffsetPickAperture);
  if (!picked) return std::unexpected(ToolErrorFromViewportError(picked.error()));

  std::optional<model::Edge> edge;
  std::optional<model::Face> face;
  // The loop ends at the first face. An edge met earlier is only remembered, so a face further
  // down the results still wins over it.
  for (uint64_t index = 0; index < *picked && !face; ++index) {
    const std::optional<model::DrawingElement> element = picker->ResultAt(index);
    const std::optional<model::InstancePath> hit = picker->ResultPathAt(index);
    // Takes only hits whose path matches the active one step for step, which leaves out elements
    // inside nested instances.
    if (!element || !hit || !std::ranges::equal(hit->GetSteps(), path.GetSteps())) continue;
    if (chain) {
      // Other hits are passed over rather than ending the search, so a selected edge counts even
      // if a face comes before it in the results.
      if (element->GetType() != model::EntityType::kEdge || !context.document->selection.Contains(*element)) continue;
      candidate_ = BuildChainSource(*chain, path.GetTransformation());
      if (!candidate_) message_ = kChainRefusal;
      return {};
    }
    if (element->GetType() == model::EntityType::kFace) face = detail::As<model::Face>(*element);
    if (element->GetType() == model::EntityType::kEdge && !edge) edge = detail::As<model::Edge>(*element);
  }
  // A selected chain rules out faces: a pointer that hits none of its edges gives no candidate.
  if (chain) return {};
  if (!face && edge) face = FaceAroundEdge(context, *edge, position);
  if (face) candidate_ = BuildFaceSource(*face, path.GetTransformation());
  return {};
}

// Requires source_ to be set, with a point in its first contour.
std::optional<cgmath::Point3<double>> OffsetTool::IntersectPickRay(ToolContext& context,
                                                                   cgmath::Point2<float> position) const {
  const auto ray = context.view.PickRay(position);
  if (!ray) return std::nullopt;
  const cgmath::Vector3<double>& normal = source_->normal;
  const double along = cgmath::Dot(ray->direction, normal);
  if (std::abs(along) < 1e-12) return std::nullopt;
  // The ray parameter where it meets the source plane. From height 10 looking straight down at a
  // plane at height 0 with an upward normal, this is -10 / -1 = 10; a negative value lies behind
  // the ray's origin.
  const double t = cgmath::Dot(source_->contours.front().points.front() - ray->origin, normal) / along;
  if (t < 0) return std::nullopt;
  return ray->origin + t * ray->direction;
}

ToolResult OffsetTool::StartOffset(ToolContext& context, cgmath::Point2<float> position) {
  if (auto picked = PickSource(context, position); !picked) return std::unexpected(picked.error());
  if (!candidate_) return Unconsumed();
  // Has to be set before IntersectPickRay, which reads the plane from source_; a miss therefore
  // clears it again.
  source_ = candidate_;
  stamp_.Capture(*context.document);
  typed_.units = detail::ModelOf(context).GetUnitSettings();
  const std::optional<cgmath::Point3<double>> hit = IntersectPickRay(context, position);
  if (!hit) {
    source_.reset();
    return Unconsumed();
  }

  // The direction runs across the segment nearest to the press, to the side a positive distance moves it.
  double nearest = std::numeric_limits<double>::infinity();
  for (const model::BoundaryContour& contour : source_->contours) {
    const size_t count = contour.points.size();
    const size_t segments = contour.closed ? count : count - 1;
    for (size_t i = 0; i < segments; ++i) {
      const cgmath::Point3<double>& a = contour.points[i];
      const cgmath::Vector3<double> along = contour.points[(i + 1) % count] - a;
      const double squared = cgmath::LengthSquared(along);
      // The nearest point on the segment as a fraction of its length, held to its ends. For a
      // segment of (4, 0, 0) and a hit at (1, 2, 0) from its start, s is 4 / 16 = 0.25 and the
      // distance is 2.
      const double s = squared > 0 ? std::clamp(cgmath::Dot(*hit - a, along) / squared, 0.0, 1.0) : 0.0;
      const double distance = cgmath::Distance(*hit, a + s * along);
      if (distance < nearest && squared > 0) {
        nearest = distance;
        // For a segment along (1, 0, 0) and normal (0, 0, 1) this is (0, -1, 0), the outer side of
        // a contour running counterclockwise about its normal. A segment without length has no
        // direction, hence the test on squared.
        direction_ = cgmath::Normalized(cgmath::Cross(along, source_->normal));
      }
    }
  }
  anchor_ = *hit;
  clicks_.Press(position, MonotonicNanoseconds());
  state_ = State::kDistance;
  second_press_ = false;
  distance_ = 0;
  typed_.Clear();
  preview_.clear();
  return Consumed();
}

// Rebuilds the preview and the message from the current distance or typed text. It clears both
// first, so a message meant to last has to be set after this call.
void OffsetTool::UpdatePreview() {
  message_.clear();
  preview_.clear();
  if (!source_) return;
  double distance = distance_;
  if (!typed_.IsEmpty()) {
    if (!TypedIsNonzeroLength()) {
      message_ = kNotADistance;
      return;
    }
    // typed_sign_ is the side the offset was on when typing began. With the pointer at -3, typing
    // 5 gives -5 and typing -5 gives 5.
    distance = *typed_.ParseLength() * typed_sign_;
    // Stored so that the drawn line, the measurement box and last_distance_ agree with the typed
    // value.
    distance_ = distance;
  }
  // With no distance yet there is no preview, but that is no error, so no message is set.
  if (std::abs(distance) <= kZeroDistance) return;
  auto offset = model::OffsetPlanarBoundary(source_->contours, source_->normal, distance, keep_overlaps_);
  if (offset) {
    preview_ = std::move(*offset);
  } else {
    message_ = std::move(offset.error());
  }
}

void OffsetTool::UpdateDistanceFromPointer(ToolContext& context, cgmath::Point2<float> position) {
  clicks_.IsDrag(position);
  // Typed text takes precedence: the pointer leaves distance_ alone until the text is erased or
  // cleared.
  if (typed_.IsEmpty()) {
    const std::optional<cgmath::Point3<double>> hit = IntersectPickRay(context, position);
    if (!hit) {
      preview_.clear();
      message_ = kShallowPlane;
      // Returns before UpdatePreview, which would clear the message just set.
      return;
    }
    cgmath::Point3<double> pointer = *hit;
    viewport::InputPoint snapped;
    // A snap counts only if its point lies in the source plane; otherwise the distance is measured
    // from the ray's own hit.
    const bool on_plane = snapped.Pick(context.view, detail::ActivePath(context), position) && snapped.IsValid() &&
                          HasPointOrEdgeInference(snapped) &&
                          std::abs(cgmath::Dot(snapped.Position() - anchor_, source_->normal)) < 1e-8;
    if (on_plane) {
      pointer = snapped.Position();
      context.view.SetTooltip(std::string(snapped.Label()));
    } else {
      context.view.SetTooltip({});
    }
    // Only the part across the segment counts. With direction (0, -1, 0), a pointer at (3, 2, 0)
    // from the anchor gives -2.
    distance_ = cgmath::Dot(pointer - anchor_, direction_);
  }
  UpdatePreview();
}

ToolResult OffsetTool::Commit(ToolContext& context, bool amend) {
  UpdatePreview();
  second_press_ = false;
  clicks_.Reset();
  // Nothing to write: the key or click is still consumed, and the state stays so that the user can
  // try another distance.
  if (preview_.empty() || !message_.empty()) return Consumed();
  auto operation = detail::ModelOf(context).BeginOperation("Offset");
  if (!operation) return std::unexpected(ToolErrorFromModelError(operation.error()));
  if (amend) {
    // Takes back the previous offset within the same operation, so the new one replaces it. The
    // preview stays right because it is computed from source_, which was built before that offset.
    if (auto restored = operation->RestoreLastEdit(stamp_.Revision()); !restored) {
      return std::unexpected(ToolErrorFromModelError(restored.error()));
    }
  }
  const model::InstancePath& path = detail::ActivePath(context);
  if (auto inserted = detail::InsertOffsetContours(*operation, path.GetEntities(), preview_, source_->curves,
                                                   path.GetTransformation());
      !inserted) {
    return std::unexpected(inserted.error());
  }
  if (!operation->HasChanges()) {
    operation->Abort();
    // Status holds back message_ while invalid text is typed; an emptied input lets it show.
    typed_.Clear();
    message_ = kNothingChanged;
    return Consumed();
  }
  auto committed = CommitToolOperation(*operation, amend, stamp_.Revision());
  if (!committed) return std::unexpected(ToolErrorFromModelError(committed.error()));
  // A later amendment passes this revision to RestoreLastEdit, so it has to follow each commit.
  stamp_.Refresh(*context.document);
  last_distance_ = distance_;
  state_ = State::kAdjust;
  typed_.Clear();
  preview_.clear();
  candidate_.reset();
  context.view.ResetInferenceLock();
  context.view.SetTooltip({});
  return ToolEffect(true, std::move(*committed));
}

ToolResult OffsetTool::OnLeftButtonDown(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return Unconsumed();
  if (state_ != State::kDistance) return StartOffset(context, position);
  const bool double_click = clicks_.Press(position, MonotonicNanoseconds());
  second_press_ = true;
  // The first press of the double click has already picked the face through StartOffset, so the
  // second one only has to bring back the last distance. The commit waits for the release.
  if (source_->from_face && last_distance_ && double_click) {
    distance_ = *last_distance_;
    typed_.Clear();
    UpdatePreview();
    repeat_pending_ = true;
    return Consumed();
  }
  UpdateDistanceFromPointer(context, position);
  return Consumed();
}

ToolResult OffsetTool::OnLeftButtonUp(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return Unconsumed();
  if (!clicks_.IsPressed() || state_ != State::kDistance) return Unconsumed();
  const std::optional<ClickRelease> release = clicks_.Release(position, MonotonicNanoseconds());
  if (repeat_pending_) {
    // The pointer is not read here, since it would overwrite the repeated distance.
    repeat_pending_ = false;
    return Commit(context, false);
  }
  UpdateDistanceFromPointer(context, position);
  // A plain click on the source lets the offset follow the pointer until the next click.
  if (!second_press_ && !release->dragged && !release->moved_beyond_slop) return Consumed();
  // Reached by a drag from the source or by the second click; both end the offset where the
  // pointer is.
  return Commit(context, false);
}

ToolResult OffsetTool::OnPointerMove(ToolContext& context, Modifiers, cgmath::Point2<float> position) {
  if (!KeepsContext(context)) return Unconsumed();
  if (state_ == State::kDistance) {
    UpdateDistanceFromPointer(context, position);
  } else if (auto picked = PickSource(context, position); !picked) {
    return std::unexpected(picked.error());
  }
  return Consumed();
}

ToolResult OffsetTool::OnKeyDown(ToolContext& context, Key key, bool repeat, Modifiers) {
  if (!KeepsContext(context) || state_ == State::kFace) return Unconsumed();
  // Key repeats are ignored, since holding the key would keep flipping the setting.
  if (key == Key::kAlt && !repeat && state_ == State::kDistance) {
    keep_overlaps_ = !keep_overlaps_;
    UpdatePreview();
    return Consumed();
  }
  if (key == Key::kBackspace) {
    typed_.Backspace();
    UpdatePreview();
    return Consumed();
  }
  // While choosing a distance, ENTER accepts the pointer's distance too. After a commit it needs
  // typed text, and then amends the last offset instead of adding another.
  if (key == Key::kEnter && !repeat && (state_ == State::kDistance || !typed_.IsEmpty())) {
    return Commit(context, state_ == State::kAdjust);
  }
  return Unconsumed();
}

ToolResult OffsetTool::OnCharacter(ToolContext& context, uint32_t character) {
  if (!KeepsContext(context) || state_ == State::kFace || !typed_.AcceptsCharacter(character)) return Unconsumed();
  // Taken only at the first character, because UpdatePreview then writes the typed value into
  // distance_. Reading the sign again later would flip the side with each character after a minus.
  if (typed_.IsEmpty()) typed_sign_ = distance_ < 0 ? -1.0 : 1.0;
  typed_.Append(character);
  UpdatePreview();
  return Consumed();
}

}  // namespace tools
