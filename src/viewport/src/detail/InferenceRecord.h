// Turning a candidate into the inference record an input point keeps.
#pragma once

#include "detail/Candidate.h"
#include "detail/Inference.h"
#include "model/InstancePath.h"

namespace viewport::detail {

// The record of the candidate's kind, filled from the candidate; a kind outside 1 to 35 gives the Free record of
// the empty path. Fields the candidate lacks become empty handles and the empty path.
[[nodiscard]] Inference MakeInferenceRecord(const Candidate& candidate);

// A path of no model, without steps or leaf: never valid, equal only to itself.
[[nodiscard]] const model::InstancePath& EmptyInstancePath();

}  // namespace viewport::detail
