// Pick geometry built ahead for one drawing context, so that a copy of the context made later takes it over
// instead of reading all of its contents again.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "model/Entities.h"

namespace viewport {

namespace detail {
struct QueryGeometry;
}  // namespace detail

// The pick and snap geometry of a context, as the query scene of any model holding a copy of that context can use
// it. Move-only; a moved-from handle holds nothing.
class PreparedContextGeometry {
 public:
  // Reads `context` now, its records and member lists only; safe beside other readers of its model, never beside a
  // writer.
  [[nodiscard]] static PreparedContextGeometry Build(const model::Entities& context);

  PreparedContextGeometry();
  PreparedContextGeometry(PreparedContextGeometry&&) noexcept;
  PreparedContextGeometry& operator=(PreparedContextGeometry&&) noexcept;
  ~PreparedContextGeometry();

  [[nodiscard]] bool HoldsGeometry() const { return geometry_ != nullptr; }
  // The geometry of `copy`, a context whose records are those of the context this was built from, in the same
  // order, each with its id plus `id_offset`; the handle is left empty. Null when it holds nothing.
  [[nodiscard]] std::shared_ptr<const detail::QueryGeometry> AdoptFor(const model::Entities& copy,
                                                                      int64_t id_offset) &&;

 private:
  explicit PreparedContextGeometry(std::shared_ptr<detail::QueryGeometry> geometry);

  std::shared_ptr<detail::QueryGeometry> geometry_;
};

// By drawing-context id.
using PreparedContextGeometries = std::unordered_map<uint64_t, PreparedContextGeometry>;

// Geometry the next query scene takes for a copied context instead of building it, by the copy's context id.
struct AdoptedGeometry {
  PreparedContextGeometry geometry;
  int64_t id_offset = 0;
};
using AdoptedGeometries = std::unordered_map<uint64_t, AdoptedGeometry>;

}  // namespace viewport
