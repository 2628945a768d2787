// Adding, removing, toggling and pruning the picked elements of one editing context, in pick order.
#include "tools/Selection.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <utility>

#include "model/Edge.h"
#include "model/Entities.h"
#include "model/IdHash.h"

namespace tools {
namespace {

using IdSet = std::unordered_set<model::EntityId>;

// The context's contents, or none when the context cannot hold a selection now (broken, or left with a leaf).
std::optional<model::Entities> SelectableContents(const model::InstancePath& context) {
  // Validity is tested first, so HasLeaf and GetEntities are only asked of a valid path.
  if (!context.IsValid() || context.HasLeaf()) return std::nullopt;
  return context.GetEntities();
}

// Missing contents count as holding nothing. In an unusable context every membership check
// therefore fails, so Add and SelectOnly refuse and Prune empties the selection.
bool Holds(const std::optional<model::Entities>& contents, const model::Entity& element) {
  return contents && contents->Contains(element);
}

// An element whose id is none gives an error without an id, so no caller is handed the none id as
// if it named something.
model::ModelError NotInContext(const model::Entity& element) {
  const model::EntityId id = element.GetId();
  return model::ModelError::InvalidEntity("selected element does not belong to the active context",
                                          id.IsNone() ? std::nullopt : std::optional(id));
}

// Type and validity are checked before an Edge is built from the element's state and id; GetCurve
// relies on none here to rule out non-edges and dead edges.
std::optional<model::Curve> CurveOfEdge(const model::DrawingElement& element) {
  if (element.GetType() != model::EntityType::kEdge || !element.IsValid()) return std::nullopt;
  return model::Edge(element.GetState(), element.GetId()).GetCurve();
}

}  // namespace

// One counter serves the whole process, so two selections never draw the same stamp, even from
// different threads. fetch_add returns the old value, so the + 1 makes the first stamp 1. Relaxed
// order is enough because only the uniqueness of the number matters.
uint64_t Selection::Stamp::Next() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A leaf path is swapped for its parent when it has one. Without a parent it stays, and
// SelectableContents then gives none, so nothing can be added until SetContext brings a usable
// path.
Selection::Selection(model::InstancePath context) : context_(std::move(context)) {
  if (!context_.HasLeaf()) return;
  if (std::optional<model::InstancePath> parent = context_.GetParent()) context_ = std::move(*parent);
}

bool Selection::Contains(const model::Entity& element) const {
  return std::find(elements_.begin(), elements_.end(), element) != elements_.end();
}

std::expected<void, model::ModelError> Selection::CheckInContext(const model::DrawingElement& element) const {
  if (!Holds(SelectableContents(context_), element)) return std::unexpected(NotInContext(element));
  return {};
}

// Pruning comes first, so stale elements go even when the new one is refused. False means the
// element was already selected and keeps its place; the stamp may still have changed through
// Prune.
std::expected<bool, model::ModelError> Selection::Add(model::DrawingElement element) {
  Prune();
  if (auto checked = CheckInContext(element); !checked) return std::unexpected(std::move(checked.error()));
  if (Contains(element)) return false;
  elements_.push_back(std::move(element));
  stamp_.Renew();
  return true;
}

// There is no context check, so an element that has left the context can still be removed. The
// stamp changes only if something was erased.
bool Selection::Remove(const model::Entity& element) {
  if (std::erase(elements_, element) == 0) return false;
  stamp_.Renew();
  return true;
}

// True means the element is now selected, false that it was just removed. A false from Remove
// proves it was absent, so the Add that follows cannot meet a duplicate.
std::expected<bool, model::ModelError> Selection::Toggle(model::DrawingElement element) {
  if (Remove(element)) return false;
  return Add(std::move(element));
}

// The check precedes the assignment, so a refused element leaves the old selection and its stamp
// as they were.
std::expected<void, model::ModelError> Selection::SelectOnly(model::DrawingElement element) {
  if (auto checked = CheckInContext(element); !checked) return checked;
  elements_.assign(1, std::move(element));
  stamp_.Renew();
  return {};
}

// All given elements are checked before anything changes, so one foreign element leaves the
// selection intact. With A, B selected and B, C given, kReplace yields B, C; kAdd yields A, B, C;
// kSubtract yields A; the remaining mode toggles and yields A, C.
std::expected<void, model::ModelError> Selection::Apply(std::span<const model::DrawingElement> elements,
                                                        SelectionMode mode) {
  const std::optional<model::Entities> contents = SelectableContents(context_);
  IdSet given;
  for (const model::DrawingElement& element : elements) {
    if (!Holds(contents, element)) return std::unexpected(NotInContext(element));
    given.insert(element.GetId());
  }

  std::vector<model::DrawingElement> result;
  IdSet still_selected;
  if (mode != SelectionMode::kReplace) {
    for (model::DrawingElement& element : elements_) {
      if (!Holds(contents, element)) continue;
      // Recorded before the skip below, so that an element being toggled off is not appended again
      // by the second loop.
      still_selected.insert(element.GetId());
      if (mode != SelectionMode::kAdd && given.contains(element.GetId())) continue;
      // Moving out of elements_ is possible because no return lies between here and its
      // replacement below.
      result.push_back(std::move(element));
    }
  }
  if (mode != SelectionMode::kSubtract) {
    IdSet appended;
    for (const model::DrawingElement& element : elements) {
      // The insert fails for a repeated input element, so C given twice is appended once, at its
      // first position.
      if (!appended.insert(element.GetId()).second || still_selected.contains(element.GetId())) continue;
      result.push_back(element);
    }
  }
  elements_ = std::move(result);
  stamp_.Renew();
  return {};
}

void Selection::Clear() {
  if (elements_.empty()) return;
  elements_.clear();
  stamp_.Renew();
}

void Selection::Prune() {
  const std::optional<model::Entities> contents = SelectableContents(context_);
  if (std::erase_if(elements_, [&](const model::DrawingElement& element) { return !Holds(contents, element); }) > 0) {
    stamp_.Renew();
  }
}

// Unlike the constructor, this refuses a leaf path instead of taking its parent. Setting the
// current context again keeps the selection and the stamp.
std::expected<void, model::ModelError> Selection::SetContext(model::InstancePath context) {
  if (!context.IsValid() || context.HasLeaf()) {
    return std::unexpected(
        model::ModelError(model::ModelError::kInvalidEntity, "selection context must be a valid leafless path"));
  }
  if (context == context_) return {};
  elements_.clear();
  context_ = std::move(context);
  stamp_.Renew();
  return {};
}

// Gives a curve only when the selection is exactly that whole curve. Since no element is selected
// twice, an equal count plus every edge lying on the curve proves it complete: 11 edges of a
// 12-edge curve give none.
std::optional<model::Curve> Selection::GetCurve() const {
  if (elements_.empty()) return std::nullopt;
  std::optional<model::Curve> curve = CurveOfEdge(elements_.front());
  if (!curve || curve->GetEdges().size() != elements_.size()) return std::nullopt;
  const bool all_on_curve = std::ranges::all_of(elements_, [&](const model::DrawingElement& element) {
    const std::optional<model::Curve> own = CurveOfEdge(element);
    return own && *own == *curve;
  });
  if (!all_on_curve) return std::nullopt;
  return curve;
}

}  // namespace tools
