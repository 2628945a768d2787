// Intersect Faces: gathering the selected faces in the active context's coordinates and drawing their crossing edges.
#include "application/edits/FaceIntersection.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "detail/ElementKinds.h"
#include "detail/HandlerSupport.h"
#include "detail/Invertible.h"
#include "model/ContextOccurrence.h"
#include "model/Face.h"
#include "model/IntersectFaces.h"
#include "model/ModelOperation.h"

namespace application {
namespace {

// Finds where the selected faces cross other faces and draws the edges into the active context.
// IntersectSelectedFaces fills two lists through one FaceCollector: the selected faces, and the
// faces to cross them with, which start as a copy of the first list and grow with the scope. The
// collector brings every face into the active context's coordinates and numbers its source; the
// numbering runs on across both lists, so one collector has to serve the whole command. The new
// edges become the selection once the operation is committed.
constexpr std::string_view kIntersectPrefix = "Could not intersect faces: ";

using FaceList = std::vector<model::FaceOccurrence>;

document::DocumentError IntersectError(std::string_view reason) {
  return detail::Failed(std::string(kIntersectPrefix) + std::string(reason));
}

// One hidden step hides everything below it. A path without steps counts as visible.
bool PathVisible(const model::InstancePath& path) {
  return std::ranges::all_of(path.GetSteps(), [](const model::DrawingElement& step) { return step.IsVisible(); });
}

// `path` runs through the active context's steps, so it is that context or lies inside it.
bool StartsWith(const model::InstancePath& path, const model::InstancePath& active) {
  const auto steps = path.GetSteps();
  const auto prefix = active.GetSteps();
  // The size is compared first because taking more leading steps than the path has is undefined.
  // With A/B active, A/B/C matches while A and A/D don't; an active path without steps matches
  // every path.
  return steps.size() >= prefix.size() && std::ranges::equal(steps.first(prefix.size()), prefix);
}

// Gathers faces in the active context's coordinates, numbering each source of them: faces of the context itself
// share 0, every container and every outside occurrence gets the next number.
class FaceCollector {
 public:
  FaceCollector(const tools::EditContext& context, const cgmath::Affine3<double>& to_active)
      : context_(context), to_active_(to_active) {}

  void AddFace(const model::Face& face, FaceList& faces) const {
    // The context's own faces are already in its coordinates, so they get a default transform
    // instead of a composed one.
    if (face.IsVisible()) faces.push_back({face, cgmath::Affine3<double>(), 0});
  }

  std::expected<void, model::ModelError> AddContainer(const model::DrawingElement& container, FaceList& faces) {
    auto path = context_.path.Append(container);
    if (!path) return std::unexpected(std::move(path.error()));
    // Taken once, before the visit, so faces in nested containers share the number of the
    // outermost one. Two selected groups get 1 and 2, and a group inside the first still counts as
    // 1.
    const uint64_t source = next_source_++;
    return model::VisitContextOccurrences(*path, [&](const model::ContextOccurrence& occurrence) {
      if (PathVisible(occurrence.path)) AddOccurrence(occurrence, source, faces);
    });
  }

  std::expected<void, model::ModelError> AddOutside(const model::Model& model, FaceList& faces) {
    auto root = model::InstancePath::Root(model);
    if (!root) return std::unexpected(std::move(root.error()));
    return model::VisitContextOccurrences(*root, [&](const model::ContextOccurrence& occurrence) {
      // The active context and all it contains are passed over, since the caller has already
      // gathered them from the context's own elements.
      if (StartsWith(occurrence.path, context_.path) || !PathVisible(occurrence.path)) return;
      // Here the number advances inside the visit, so each occurrence is a source of its own,
      // nested or not.
      AddOccurrence(occurrence, next_source_++, faces);
    });
  }

 private:
  void AddOccurrence(const model::ContextOccurrence& occurrence, uint64_t source, FaceList& faces) const {
    // Leads from the occurrence's coordinates to the active context's. If the context is moved 10
    // along x and the occurrence 12, the faces land at 2.
    const cgmath::Affine3<double> transform = to_active_.Compose(occurrence.transform);
    for (const model::Face& face : occurrence.entities.GetFaces()) {
      // The callers have checked the path; this leaves out faces hidden one by one.
      if (face.IsVisible()) faces.push_back({face, transform, source});
    }
  }

  // Held by reference, so the context must outlive the collector.
  const tools::EditContext& context_;
  cgmath::Affine3<double> to_active_;
  uint64_t next_source_ = 1;
};

// Faces go to the list, containers are entered, anything else is left out.
std::expected<void, model::ModelError> Collect(FaceCollector& collector, const model::DrawingElement& element,
                                               FaceList& faces) {
  if (detail::IsContainer(element)) return collector.AddContainer(element, faces);
  if (element.GetType() == model::EntityType::kFace && element.IsValid()) {
    collector.AddFace(model::Face(element.GetState(), element.GetId()), faces);
  }
  return {};
}

}  // namespace

std::expected<void, document::DocumentError> IntersectSelectedFaces(model::Model& model, tools::EditContext& context,
                                                                    std::span<const model::DrawingElement> elements,
                                                                    uint32_t scope) {
  const model::Entities entities = context.path.GetEntities();
  const cgmath::Affine3<double> active = context.path.GetTransformation();
  // Checked before the inverse is taken, as without one, faces from elsewhere can't be expressed
  // in this context.
  if (!detail::IsInvertible(active)) return std::unexpected(IntersectError("the editing context cannot be inverted"));
  FaceCollector collector(context, active.Inverse());

  FaceList faces;
  std::unordered_set<uint64_t> selected_ids;
  for (const model::DrawingElement& element : elements) {
    // Remembered for every selected element, so the pass over the whole context doesn't gather it
    // a second time.
    selected_ids.insert(element.GetId().GetValue());
    if (auto collected = Collect(collector, element, faces); !collected) {
      return std::unexpected(IntersectError(collected.error().message));
    }
  }
  // Starting from the selected faces lets them cross one another, even when the scope goes no
  // further than the selection.
  FaceList others = faces;
  // The scopes widen in steps: beyond the selection, the rest of the context's visible elements
  // are added, and the model scope then adds what lies outside the context.
  if (scope != static_cast<uint32_t>(IntersectScope::kSelection)) {
    for (const model::DrawingElement& element : entities.GetElements()) {
      if (selected_ids.contains(element.GetId().GetValue()) || !element.IsVisible()) continue;
      if (auto collected = Collect(collector, element, others); !collected) {
        return std::unexpected(IntersectError(collected.error().message));
      }
    }
  }
  if (scope == static_cast<uint32_t>(IntersectScope::kModel)) {
    if (auto collected = collector.AddOutside(model, others); !collected) {
      return std::unexpected(IntersectError(collected.error().message));
    }
  }

  // Begun only after all faces are gathered, so an error while gathering leaves no operation
  // behind.
  auto operation = model.BeginOperation("Intersect Faces");
  if (!operation) return std::unexpected(IntersectError(operation.error().message));
  auto edges = model::IntersectFaces(entities, *operation, faces, others);
  if (!edges) return std::unexpected(IntersectError(edges.error().message));
  // Faces that cross nowhere new are not a failure: the operation is dropped and the selection
  // stays as it was.
  if (!operation->HasChanges()) {
    operation->Abort();
    return {};
  }
  tools::Selection selection(context.path);
  const std::vector<model::DrawingElement> selected(edges->begin(), edges->end());
  if (auto applied = selection.Apply(selected, tools::SelectionMode::kReplace); !applied) {
    return std::unexpected(IntersectError(applied.error().message));
  }
  if (auto committed = operation->Commit(); !committed)
    return std::unexpected(IntersectError(committed.error().message));
  context.selection = std::move(selection);
  return {};
}

}  // namespace application
