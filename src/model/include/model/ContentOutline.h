// The outline drawn around a group's or component's contents: one box for what keeps its orientation, and a box
// per camera-facing component, which the caller turns toward the viewer and draws itself.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "model/ComponentDefinition.h"
#include "model/Id.h"

namespace model {

struct FacingBox {
  // From the camera-facing definition's coordinates to those of the definition whose outline holds this.
  cgmath::Affine3<double> transform;
  // The camera-facing definition's own bounds.
  cgmath::BBox3<double> box;
};

struct ContentOutline {
  // In the definition's coordinates: its edges and every nested container that does not face the camera.
  std::optional<cgmath::BBox3<double>> bounds;
  std::vector<FacingBox> facing_boxes;
};

// Outlines by definition id. A std::map keeps entries in place while it grows, so returned references stay
// valid. Its outlines hold only while the model is unchanged; the owner clears it.
using ContentOutlineCache = std::map<EntityId, ContentOutline>;

// The outline of a live definition, computed into `cache` once and then read from it. Nested containers without
// camera-facing contents contribute their definitions' derived bounds, so the definition-wide bounds must be up
// to date.
const ContentOutline& GetContentOutline(const ComponentDefinition& definition, ContentOutlineCache& cache);
// Whether a camera-facing component sits anywhere inside the definition, so that its outline has facing boxes. Reads
// the nested groups and instances alone: a large mesh inside costs nothing.
bool HoldsFacingComponents(const ComponentDefinition& definition);

}  // namespace model
