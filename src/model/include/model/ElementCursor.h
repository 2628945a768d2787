// A walk over a drawing context's component instances and groups together, in id order, without building a list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/DrawingElement.h"

namespace model {

// Usual walk: while (!cursor.AtEnd()) { use cursor.Current(); cursor.Next(); }. The cursor reads the lists anew at
// every step and does not follow membership changes made between steps.
class ElementCursor {
 public:
  // Placed on the first container, or at the end.
  ElementCursor(std::weak_ptr<detail::ModelState> state, uint64_t context);

  void Next();
  // Meaningful only while AtEnd is false; reading a cursor that has no element at all fails the CHECK.
  DrawingElement Current() const;
  // No current element, or it no longer resolves.
  bool AtEnd() const;

 private:
  std::weak_ptr<detail::ModelState> state_;
  uint64_t context_;
  uint64_t instance_position_ = 0;
  uint64_t group_position_ = 0;
  std::optional<DrawingElement> current_;
};

}  // namespace model
