// The natives that create, erase, read and change materials and layers.
#pragma once

#include "scripting/Call.h"

namespace scripting::detail {

Value CreateMaterial(Call& call);
Value EraseMaterial(Call& call);
Value CreateLayer(Call& call);
Value EraseLayer(Call& call);
Value SetLayerName(Call& call);
Value SetLayerColor(Call& call);
Value SetLayerVisible(Call& call);
Value SetMaterialName(Call& call);
Value SetMaterialColor(Call& call);
Value SetMaterialTexture(Call& call);
Value SetMaterialFinish(Call& call);
Value SetMaterialMap(Call& call);
// The five readers sit beside the setters above. A material's name, a layer's name and a layer's
// visibility have no reader here, because the table in ModelNatives.cpp reads them straight from
// the model types through ReadProperty.
Value MaterialMap(Call& call);
Value MaterialTexture(Call& call);
Value MaterialColor(Call& call);
Value MaterialFinish(Call& call);
Value LayerColor(Call& call);

}  // namespace scripting::detail
