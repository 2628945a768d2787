// The natives that create, erase, read and change materials and layers.
#pragma once

#include "engine/PropertyNatives.h"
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
Value MaterialMap(Call& call);
Value MaterialTexture(Call& call);
inline constexpr NativeFunction MaterialName = ReadProperty<model::Material, &model::Material::GetName>;
Value MaterialColor(Call& call);
Value MaterialFinish(Call& call);
inline constexpr NativeFunction LayerName = ReadProperty<model::Layer, &model::Layer::GetName>;
Value LayerColor(Call& call);
inline constexpr NativeFunction LayerVisible = ReadProperty<model::Layer, &model::Layer::IsVisible>;

}  // namespace scripting::detail
