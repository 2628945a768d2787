// The natives for a face's material, the placement of its texture, the texture coordinates it shows, and push/pull.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value Extrude(Call& call);
Value SetFaceMaterial(Call& call);
Value FaceUvTransform(Call& call);
Value SetFaceUvTransform(Call& call);
Value PositionFaceTexture(Call& call);
Value FaceTextureCoordinates(Call& call);

}  // namespace scripting::detail
