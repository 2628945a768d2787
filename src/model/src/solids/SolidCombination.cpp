// Combining solids into new groups: reading and checking the operands, their combination and the union's order.
#include "solids/detail/SolidCombination.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/StageScope.h"
#include "model/ComponentDefinition.h"
#include "model/Solids.h"
#include "model/StopCheck.h"
#include "solids/detail/BooleanEvaluation.h"
#include "solids/detail/SolidOperandReading.h"

namespace model::detail {
namespace {
namespace solid_combination {

ModelError EmptyResult() {
  return ModelError::Geometry("the result would be empty");
}

// The product of the bounding box's sides, so it is only a measure for ordering and not the
// solid's own volume. A box of 2 by 3 by 4 gives 24. A solid without bounds counts as 0 and sorts
// behind the others.
double BoxVolume(const DrawingElement& solid) {
  const std::optional<cgmath::BBox3<double>> box = solid.GetBounds();
  if (!box) return 0.0;
  const cgmath::Vector3<double> extent = box->max - box->min;
  return extent.x * extent.y * extent.z;
}

// Sorting brings equal ids together, so one pass over neighbours finds a repeat: 7, 3, 7 becomes
// 3, 7, 7 and returns false. An empty list or a single solid counts as distinct.
bool Distinct(std::span<const DrawingElement> solids) {
  std::vector<EntityId> ids;
  for (const DrawingElement& solid : solids) ids.push_back(solid.GetId());
  std::ranges::sort(ids);
  return std::ranges::adjacent_find(ids) == ids.end();
}

}  // namespace solid_combination
}  // namespace

std::expected<std::shared_ptr<ModelState>, ModelError> BeginSolidOperation(const Entities& context,
                                                                           const ModelOperation& operation) {
  auto locked =
      LockActiveState(context.GetState(), operation, "solid tools require the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (!context.IsValid()) {
    return std::unexpected(detail::InvalidContextError(context.GetContext()));
  }
  return locked;
}

// There are three outcomes: an error, nullopt when the combination is empty, or the new group.
// Every operand is read and checked before the writer opens, so a refused operand leaves nothing
// to take back.
std::expected<std::optional<Group>, ModelError> CombineSolids(const Entities& context,
                                                              const std::shared_ptr<ModelState>& state,
                                                              const ModelOperation& operation,
                                                              std::span<const DrawingElement> solids,
                                                              SolidBooleanMode mode) {
  SolidOperands operands;
  operands.Resize(solids.size());
  for (size_t k = 0; k < solids.size(); ++k) {
    const DrawingElement& solid = solids[k];
    if (!context.Contains(solid)) {
      return std::unexpected(ModelError::InvalidEntity("a solid lies outside the drawing context", solid.GetId()));
    }
    if (StopRequested()) return std::unexpected(StoppedError());
    // The optional lets one scope follow another within an iteration: emplace destroys the
    // validation stage before it builds the classification stage, and that one ends with the
    // iteration.
    std::optional<StageScope> stage(std::in_place, EditStage::kValidation);
    const std::optional<SolidOperandReading> reading = ReadSolidOperand(solid);
    if (!reading || !IsClosedSolid(reading->entities)) return std::unexpected(MakeSolidOperandError(solid));
    stage.emplace(EditStage::kClassification);
    // Only groups and component instances get past ReadSolidOperand, so the payload read here
    // belongs to one of those two types.
    const auto& container = state->entities[solid.GetId()].payload.Get<ContainerRecord>();
    operands.entities[k] = reading->entities;
    operands.transformation[k] = reading->transformation;
    operands.material[k] = container.material;
    operands.layer[k] = container.layer;
    operands.shell[k] = BuildOperandShell(reading->entities, reading->transformation);
  }
  // This comes after the loop, so a solid that is unusable in itself is reported as such before
  // the pair is refused.
  if (solids.size() == 2 && solids[0].GetId() == solids[1].GetId()) {
    return std::unexpected(
        ModelError::Geometry("a solid boolean needs two different solids", {solids[0].GetId().GetValue()}));
  }
  // The writer opens before the group is added, so any return ahead of Finish leaves the group
  // inside an unfinished scope.
  MutationWriter writer(*state);
  auto group = context.AddGroup(operation);
  if (!group) return std::unexpected(std::move(group.error()));
  // The group takes over a layer only when all operands agree, and having no layer counts as
  // agreement too. With layers A and A it gets A; with A and B it keeps what AddGroup gave it.
  if (std::ranges::all_of(operands.layer,
                          [&](const std::optional<EntityId>& layer) { return layer == operands.layer[0]; })) {
    writer.Edit(group->GetId()).payload.Get<ContainerRecord>().layer = operands.layer[0];
  }
  auto evaluated = EvaluateSolidBoolean(state, operation, writer, group->GetDefinition().GetEntities(), operands, mode);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));
  // An empty result leaves the scope unfinished, which takes the group away again.
  if (!*evaluated) return std::nullopt;
  writer.Finish();
  return *group;
}

std::expected<Group, ModelError> UniteSolids(const Entities& context, const std::shared_ptr<ModelState>& state,
                                             const ModelOperation& operation, std::span<const DrawingElement> solids,
                                             const EraseReplacedResult& erase) {
  if (solids.empty()) return std::unexpected(ModelError::Geometry("a union needs at least one solid"));
  std::vector<DrawingElement> remaining(solids.begin(), solids.end());
  std::vector<double> volumes;
  for (const DrawingElement& solid : remaining) volumes.push_back(solid_combination::BoxVolume(solid));
  // Indices are sorted instead of the solids, so volumes still lines up with remaining while
  // comparing. The sort is stable: volumes 2, 9, 9 give the order 1, 2, 0, and equal solids keep
  // the caller's order.
  std::vector<size_t> order(remaining.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](size_t a, size_t b) { return volumes[a] > volumes[b]; });
  std::vector<DrawingElement> sorted;
  for (const size_t i : order) sorted.push_back(remaining[i]);
  // The largest solid is left out because it becomes the seed of the stepwise union.
  remaining.assign(sorted.begin() + 1, sorted.end());

  // All at once first: each face is pasted, cut and classified once instead of with every partial result. A
  // combination that fails or comes out empty leaves its own scope unfinished, which takes back what it wrote.
  if (solid_combination::Distinct(sorted)) {
    auto united = CombineSolids(context, state, operation, sorted, SolidBooleanMode::kUnion);
    if (united && *united) return **united;
    // A stop also comes back as a failed combination. Asking here tells the two apart before the
    // stepwise union starts over.
    if (StopRequested()) return std::unexpected(StoppedError());
  }
  // One solid at a time, retrying the others when one cannot be added.
  auto seed = CombineSolids(context, state, operation, std::span(sorted.data(), 1), SolidBooleanMode::kUnion);
  if (!seed) return std::unexpected(std::move(seed.error()));
  if (!*seed) return std::unexpected(solid_combination::EmptyResult());
  Group current = **seed;
  // This is called only with the current partial result, which is a group made by this function
  // and never one of the caller's operands. Without a callback the group is erased through the
  // context.
  const auto erase_replaced = [&](const Group& replaced) -> std::expected<void, ModelError> {
    if (erase) return erase(replaced);
    const DrawingElement element = replaced;
    return context.EraseElements(operation, std::span(&element, 1));
  };
  while (!remaining.empty()) {
    // Holds the latest failure of this pass. An attempt that does not succeed sets it, so it has a
    // value whenever the loop ends without a union.
    std::optional<ModelError> failure;
    bool united = false;
    for (size_t i = 0; i < remaining.size() && !united; ++i) {
      // A stopped pair fails like any other: trying the next ones would only fail the same way.
      if (StopRequested()) return std::unexpected(StoppedError());
      // One scope per attempt, so that a union whose predecessor cannot be erased leaves nothing behind.
      MutationWriter attempt(*state);
      const std::array<DrawingElement, 2> pair{current, remaining[i]};
      auto combined = CombineSolids(context, state, operation, pair, SolidBooleanMode::kUnion);
      if (!combined) {
        failure = std::move(combined.error());
        continue;
      }
      if (!*combined) {
        failure = solid_combination::EmptyResult();
        continue;
      }
      const StageScope stage(EditStage::kCleanup);
      // The old partial result goes only once its successor exists. If erasing fails, the attempt
      // stays unfinished, so the new group is withdrawn and current remains the valid result.
      if (auto erased = erase_replaced(current); !erased) {
        failure = std::move(erased.error());
        continue;
      }
      attempt.Finish();
      current = **combined;
      // The next pass starts again at the first remaining solid, because one that failed against
      // the smaller result may fit the larger one. With B and C left, if B fails and C succeeds, B
      // is tried again. Three remaining solids need at most 3 + 2 + 1 = 6 attempts.
      remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
      united = true;
    }
    // A whole pass without progress ends the union, since current has not changed and another pass
    // would repeat the same pairs.
    if (!united) return std::unexpected(*std::move(failure));
  }
  return current;
}

}  // namespace model::detail
