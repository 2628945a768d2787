// The entry points of the model validator: the whole model, a set of contexts, the definition walk or its depth.
#include "core/validation/detail/ValidateModel.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/RunWhole.h"
#include "core/detail/TrustChecks.h"
#include "core/validation/detail/FaceHoles.h"
#include "core/validation/detail/ModelValidator.h"
#include "core/validation/detail/TouchedRecords.h"
#include "model/StopCheck.h"

namespace model::detail {

namespace {

constexpr std::string_view kValidateModelSource = "src\\model\\src\\ValidateModel";

// An edit that touched one in this many of a context's listed ids, or more, is left to the parallel passes.
constexpr uint64_t kListedPerTouched = 8;

std::vector<uint64_t> EveryContext(const ModelState& state) {
  std::vector<uint64_t> contexts(state.contexts.size());
  std::iota(contexts.begin(), contexts.end(), uint64_t{0});
  return contexts;
}

// A whole-model validation's first error, or the owners it found.
std::expected<OwnerTable, ModelError> Outcome(ModelValidator& validator, const ModelState& state) {
  if (std::optional<ModelError> error = validator.Validate(EveryContext(state), true)) {
    return std::unexpected(std::move(*error));
  }
  return validator.TakeOwnerTable();
}

std::string Described(const std::expected<OwnerTable, ModelError>& result) {
  return result ? std::string("passed") : "refused it with \"" + result.error().message + "\"";
}

std::string Described(const std::optional<ModelError>& error) {
  return error ? "refused it with \"" + error->message + "\"" : std::string("passed");
}

bool SameOwners(const OwnerTable& a, const OwnerTable& b) {
  if (a.size() != b.size()) return false;
  for (uint64_t id = 0; id < a.size(); ++id) {
    if (a[id] != b[id]) return false;
  }
  return true;
}

// The passes a trusted validation leaves out never fail on the geometry it trusts, so the full validation of the same
// model ends as it did: with the same first error, or passing with the same owners. A stopped one proves nothing.
void CheckTrustedValidation(const ModelState& state, int32_t hole_mode,
                            const std::expected<OwnerTable, ModelError>& trusted) {
  if (StopRequested()) return;
  const RunWhole whole;
  ModelValidator validator(state, hole_mode);
  const std::expected<OwnerTable, ModelError> full = Outcome(validator, state);
  const bool agree = trusted.has_value() == full.has_value() &&
                     (trusted ? SameOwners(*trusted, *full) : trusted.error() == full.error());
  QUARVEL_CHECK(
      agree, kValidateModelSource,
      "the validation that trusts checked geometry " + Described(trusted) + ", the full validation " + Described(full));
}

// The records an edit left alone were sound and still are, so the context's validation ends as the touched-only one
// did, with the same first error. A stopped one proves nothing.
void CheckTouchedValidation(const ModelState& state, uint64_t context, int32_t hole_mode,
                            const std::optional<ModelError>& touched) {
  if (StopRequested()) return;
  const RunWhole whole;
  const std::optional<ModelError> full = ModelValidator(state, hole_mode).Validate(std::span(&context, 1), false);
  QUARVEL_CHECK(touched == full, kValidateModelSource,
                "the validation of the touched records " + Described(touched) + ", the context's " + Described(full));
}

}  // namespace

std::optional<ModelError> ValidateModel(const ModelState& state, int32_t hole_mode) {
  return ModelValidator(state, hole_mode).Validate(EveryContext(state), true);
}

std::expected<OwnerTable, ModelError> ValidateModelWithOwners(const ModelState& state, int32_t hole_mode,
                                                              bool geometry_checked) {
  ModelValidator validator(state, hole_mode);
  if (geometry_checked) validator.TrustCheckedGeometry();
  std::expected<OwnerTable, ModelError> result = Outcome(validator, state);
  if constexpr (kCheckTrust) {
    if (geometry_checked) CheckTrustedValidation(state, hole_mode, result);
  }
  return result;
}

std::optional<ModelError> ValidateEntities(const ModelState& state, std::span<const uint64_t> contexts,
                                           int32_t hole_mode) {
  std::vector<uint64_t> sorted(contexts.begin(), contexts.end());
  std::ranges::sort(sorted);
  sorted.erase(std::ranges::unique(sorted).begin(), sorted.end());
  return ModelValidator(state, hole_mode).Validate(sorted, false);
}

std::optional<ModelError> ValidateTouchedRecords(ModelState& state, uint64_t context, std::vector<EntityId> touched,
                                                 int32_t hole_mode) {
  const std::span<const uint64_t> contexts(&context, 1);
  AddRecordsReadingTouched(state, context, touched);
  uint64_t listed = 0;
  for (const ContextListEntry& entry : kContextLists) listed += (state.contexts[context].*entry.member).size();
  if (touched.size() * kListedPerTouched >= listed) return ValidateEntities(state, contexts, hole_mode);
  std::optional<ModelError> result = ModelValidator(state, hole_mode).ValidateTouched(context, touched);
  if constexpr (kCheckTrust) CheckTouchedValidation(state, context, hole_mode, result);
  return result;
}

std::optional<ModelError> CheckTouchedFaceHoles(ModelState& state, uint64_t context, std::vector<EntityId> touched) {
  AddRecordsReadingTouched(state, context, touched);
  for (const EntityId id : touched) {
    const EntityRecord* record = state.entities.FindLive(id);
    if (record == nullptr || record->type != EntityType::kFace || !record->HoldsKindOfType() ||
        id.GetValue() >= state.owner_contexts.size() || state.owner_contexts[id.GetValue()] != context) {
      continue;
    }
    if (std::optional<ModelError> error = CheckFaceHoles(state, id, context, kStrictHoleMode)) return error;
  }
  return std::nullopt;
}

std::optional<ModelError> ValidateDefinitionCycles(const ModelState& state, std::span<const uint64_t> contexts) {
  return ModelValidator(state, kStrictHoleMode).ValidateCycles(contexts, false);
}

std::optional<ModelError> ValidateNestingDepth(const ModelState& state) {
  return ModelValidator(state, kStrictHoleMode).ValidateNestingDepth();
}

}  // namespace model::detail
