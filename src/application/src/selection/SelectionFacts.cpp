// Computing the selection's per-frame facts once per selection and model revision, and caching them.
#include "application/selection/SelectionFacts.h"

#include "application/edits/EditChecks.h"
#include "application/edits/SolidCombination.h"
#include "application/presentation/PresentationText.h"
#include "application/selection/SelectionQueries.h"

namespace application {
namespace {

// Gathers what can be done with the current selection into one record and keeps it until the
// selection, the model or the editing path changes. Checks that end in an error count as a plain
// "no" here, so their reasons are lost. The cache compares a key of model serial, model revision
// and selection stamp, plus the path, and recomputes all facts on a mismatch.
bool Holds(const EditCheck& check) {
  return check.value_or(false);
}

}  // namespace

SelectionFacts DescribeSelectionFacts(const model::Model& model, const tools::EditContext& context) {
  SelectionFacts facts;
  facts.in_context = CheckSelectionInContext(context).value_or(false);
  facts.has_bounds = SelectionBounds(context.selection).has_value();
  // The related-selection facts keep their defaults when the selection is empty or outside the
  // active context.
  if (facts.in_context) {
    facts.related_connected = CanSelectRelated(context, RelatedKind::kAllConnected);
    facts.related_bounding = CanSelectRelated(context, RelatedKind::kBoundingEdges);
    facts.related_material = CanSelectRelated(context, RelatedKind::kSameMaterial);
  }
  facts.can_explode = Holds(CanExplode(context));
  facts.can_make_faces = Holds(CanMakeFaces(context));
  facts.can_unsoften = Holds(CanUnsoften(context));
  facts.can_intersect = Holds(CanIntersect(context));
  facts.can_outer_shell = Holds(CanCombineSolids(context, SolidOperation::kOuterShell));
  facts.can_union = Holds(CanCombineSolids(context, SolidOperation::kUnion));
  facts.can_subtract = Holds(CanCombineSolids(context, SolidOperation::kSubtract));
  if (facts.can_outer_shell) facts.solid_problem = FirstNonSolidReason(model, context).value_or("");
  facts.summary = SummarizeSelection(context.selection.GetElements());
  facts.selection = std::make_shared<const tools::Selection>(context.selection);
  return facts;
}

std::optional<SelectionKey> KeyOf(const model::Model& model, const tools::Selection& selection) {
  // No key exists while an operation is active in the context, so nothing can be cached then.
  if (selection.GetContext().HasActiveOperation()) return std::nullopt;
  return SelectionKey{model.GetSerial(), model.GetRevision(), selection.GetStamp()};
}

const SelectionFacts& SelectionFactsCache::Get(const model::Model& model, const tools::EditContext& context) {
  const std::optional<SelectionKey> key = KeyOf(model, context.selection);
  // An empty key always recomputes. The path is compared separately because the key does not carry
  // it. The returned reference points into the cache, and the next recompute or reset overwrites
  // what it shows.
  if (!key || key != key_ || !path_ || !(*path_ == context.path)) {
    facts_ = DescribeSelectionFacts(model, context);
    key_ = key;
    path_ = context.path;
  }
  return facts_;
}

void SelectionFactsCache::Reset() {
  key_.reset();
  path_.reset();
  facts_ = {};
}

}  // namespace application
