// The view natives: the camera check, the export view's camera, the model's scenes and image export. They follow
// the math natives in the table they share.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value ValidateCamera(Call& call);
Value ExportCamera(Call& call);
Value SetExportCamera(Call& call);
Value Scenes(Call& call);
Value AddScene(Call& call);
Value SetScene(Call& call);
Value RemoveScene(Call& call);
Value MoveScene(Call& call);
Value WriteImage(Call& call);

}  // namespace scripting::detail
