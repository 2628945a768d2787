// An immutable in-memory copy of drawing elements of one context with every record they reference: what copy
// carries to paste, and what explode and the solid operations capture and paste again.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "model/Entities.h"
#include "model/ModelError.h"

namespace model {

class DrawingElement;
class Model;

// A value handle: copies share one data block, which outlives the model it was taken from.
class EntitySnapshot {
 public:
  struct Data;

  // Captures the selected edges, faces, groups, instances, guides and annotations of `context`, each with the
  // records it needs (a group's definition with all its contents), plus the context's curves whose edges are all
  // captured. Needs no operation; code 0 for an empty selection, a context that is not live, another kind of
  // element or one that lives elsewhere.
  [[nodiscard]] static std::expected<EntitySnapshot, ModelError> Capture(
      Entities context, std::span<const DrawingElement> selection);

  // The (source context, destination context) pairs of the definitions the latest successful paste into `model`
  // created; empty when nothing was pasted there.
  std::vector<std::pair<uint64_t, uint64_t>> GetPastedContexts(const Model& model) const;

  // Complete only inside the model library, which pastes from it and updates its paste memories.
  Data& GetData() const { return *data_; }

 private:
  explicit EntitySnapshot(std::shared_ptr<Data> data) : data_(std::move(data)) {}

  std::shared_ptr<Data> data_;
};

}  // namespace model
