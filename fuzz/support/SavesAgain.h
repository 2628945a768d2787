// Every document that opens can be kept: a fuzz target hands the model it opened here, and a model that fails to
// save, to reopen, or to save again to the same bytes is a finding.
#pragma once

#include <optional>

#include "model/Model.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

inline void RequireSavesAgain(const model::Model& model) {
  const auto first = model::project::EncodeProject(model, std::nullopt);
  if (!first) __builtin_trap();
  const auto reopened = model::project::DecodeProject(*first);
  if (!reopened) __builtin_trap();
  const auto second = model::project::EncodeProject(reopened->model, reopened->camera);
  if (!second || *second != *first) __builtin_trap();
}
