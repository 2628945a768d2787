// One hide the user made, remembered so that "Unhide Last" can bring it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/DrawingElement.h"
#include "model/InstancePath.h"

namespace application {

inline constexpr size_t kMaxHideRecords = 1024;

struct HideRecord {
  // The history position of the committed "Hide" operation.
  uint64_t history_token = 0;
  model::InstancePath context;
  // The elements the hide changed, in order.
  std::vector<model::DrawingElement> elements;
};

}  // namespace application
