// What the user has picked inside one editing context: drawing elements of that context, each once, in the order
// they were picked.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "model/Curve.h"
#include "model/DrawingElement.h"
#include "model/InstancePath.h"
#include "model/ModelError.h"

namespace tools {

enum class SelectionMode : uint32_t {
  kReplace = 0,
  kAdd = 1,
  kSubtract = 2,
  // Any value beyond the named ones acts as this one.
  kToggle = 3,
};

// Handles of elements that a later edit erased or moved elsewhere stay listed until the next prune; adding an
// element, Apply (except when replacing) and Prune itself drop them. Refused elements fail with code 0
// "selected element does not belong to the active context" naming the element.
class Selection {
 public:
  // A value no other selection state has held: taken anew by every change of the list or the context and by every
  // copy, so equal stamps mean the same list in the same context. Readers key their per-frame answers on it.
  class Stamp {
   public:
    Stamp() : value_(Next()) {}
    Stamp(const Stamp&) : value_(Next()) {}
    Stamp& operator=(const Stamp&) {
      value_ = Next();
      return *this;
    }
    ~Stamp() = default;
    void Renew() { value_ = Next(); }
    uint64_t Value() const { return value_; }

   private:
    static uint64_t Next();
    uint64_t value_;
  };

  // A path ending in a leaf is cut back to the leaf's context.
  explicit Selection(model::InstancePath context);

  const model::InstancePath& GetContext() const { return context_; }
  const std::vector<model::DrawingElement>& GetElements() const { return elements_; }
  uint64_t GetStamp() const { return stamp_.Value(); }

  bool Contains(const model::Entity& element) const;
  // Prunes first, then appends; false when the element was already selected. A refused element leaves the list
  // pruned.
  [[nodiscard]] std::expected<bool, model::ModelError> Add(model::DrawingElement element);
  // True when the element was listed.
  bool Remove(const model::Entity& element);
  // Whether the element is selected afterwards.
  [[nodiscard]] std::expected<bool, model::ModelError> Toggle(model::DrawingElement element);
  // The list becomes the one element; unchanged when it is refused.
  [[nodiscard]] std::expected<void, model::ModelError> SelectOnly(model::DrawingElement element);
  // All or nothing: the first refused element fails the whole call. Every mode but replacing prunes the list.
  [[nodiscard]] std::expected<void, model::ModelError> Apply(std::span<const model::DrawingElement> elements,
                                                             SelectionMode mode);
  void Clear();
  // Drops the elements that no longer lie directly in the context; all of them when the context broke.
  void Prune();
  // Moving to a different valid leafless path empties the list; the same path keeps it.
  [[nodiscard]] std::expected<void, model::ModelError> SetContext(model::InstancePath context);
  // The curve whose edges are exactly the selected elements.
  std::optional<model::Curve> GetCurve() const;

 private:
  std::expected<void, model::ModelError> CheckInContext(const model::DrawingElement& element) const;

  model::InstancePath context_;
  std::vector<model::DrawingElement> elements_;
  Stamp stamp_;
};

}  // namespace tools
