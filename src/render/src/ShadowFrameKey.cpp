// The shadow map key a frame asks for from its sun and scene box.
#include "detail/ShadowFrameKey.h"

#include "detail/ViewDrawFrame.h"
#include "detail/ViewDrawPath.h"

namespace render::detail {

ShadowKey MakeShadowKey(const drawing::FrameSnapshot& frame, bool any_camera_facing) {
  ShadowKey key{
      .model_serial = frame.model_serial,
      .model_revision = frame.model_revision,
      .sun_direction = {frame.sun_direction.x, frame.sun_direction.y, frame.sun_direction.z},
      .include_hidden_geometry = frame.hidden_geometry,
      .include_hidden_instances = frame.hidden_objects,
      .section_cuts = frame.section_cuts,
      .physically_based = IsPhysicallyBased(frame),
  };
  if (any_camera_facing) {
    key.camera = frame.camera;
    key.active_path = ActivePathIds(frame);
  }
  return key;
}

}  // namespace render::detail
