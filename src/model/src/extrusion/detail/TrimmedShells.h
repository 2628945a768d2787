// What an extrusion or a sweep does to solid geometry: surfaces cut by closed shells, swept faces running into
// other faces, and the boundary of a solid one of whose faces is pushed out or in.
#pragma once

#include <expected>
#include <span>

#include "core/detail/PlanarPolygon.h"
#include "extrusion/detail/RegionSelection.h"
#include "model/ModelError.h"

namespace model::detail::extrusion {

struct TrimmedSurface {
  PolygonSetList polygons;  // the remaining pieces of the surface
  bool trimmed = false;     // the shell took something away
};

struct TrimmedShell {
  std::vector<PolygonSetList> faces;  // per input face, in shell order, what replaces it (empty when it is gone)
  PolygonSetList cap;                 // the moved face, trimmed
  PolygonSetList sides;               // the side walls that remain and lie in no plane of the shell
};

// The surface without the parts inside or on the closed shell. Untouched, it comes back as it was with `trimmed`
// false. A sample point the shell cannot classify fails with "extrusion cannot classify a degenerate solid
// intersection"; a remaining piece that is not a valid polygon fails with its validation error.
[[nodiscard]] std::expected<TrimmedSurface, ModelError> SubtractClosedShell(const PolygonSet& surface,
                                                                            std::span<const PolygonSet> shell);

// Whether `a` has area strictly inside the prism that `b` sweeps moving `distance` along its outer normal (either
// sign): touching the prism's ends or walls does not count. `a` must pass polygon validation.
[[nodiscard]] std::expected<bool, ModelError> SweptOverlap(const PolygonSet& a, const PolygonSet& b, double distance);

// The boundary of the solid that the closed shell bounds after its face `face_index` moves `distance` (nonzero)
// along its outer normal, adding material when that points out of the solid and removing it otherwise. Side walls
// lying in the plane of a shell face join that face's entry. Fails with the closure error when the shell or the
// result does not close, "extrusion requires a shell with nonzero volume", "extrusion intersection has insufficient
// sampling clearance" when a sample lands on the old shell, or a classification or validation error.
[[nodiscard]] std::expected<TrimmedShell, ModelError> Trim(std::span<const PolygonSet> shell, size_t face_index,
                                                           double distance);

}  // namespace model::detail::extrusion
