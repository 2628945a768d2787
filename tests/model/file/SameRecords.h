// Record-by-record comparison of a model with its reopened copy, whose ids may be numbered afresh.
#pragma once

#include <string>

#include "model/Model.h"

namespace model::project::test {

// Pairs the records of the two models by their places in the model-wide lists, in the lists of each drawing context
// (within each entity type) and, for edge uses, in their loops; then compares every pair's type, deleted flag and
// payload by value with the ids translated, every list, the owner of every listed entity and the settings.
// Empty when everything agrees; otherwise where the first difference lies.
std::string FirstRecordDifference(const model::Model& original, const model::Model& reopened);

}  // namespace model::project::test
