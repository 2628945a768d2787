// The natives that create, erase, read and change materials and layers.
#include "engine/MaterialNatives.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/KernelResult.h"
#include "engine/MaterialArguments.h"
#include "model/Model.h"
#include "scripting/ScriptException.h"

namespace scripting::detail {
namespace {

// Reaches the model through CheckLease at each use, so no native here keeps a reference to it from
// one call to the next.
model::Model& MaterialModel(const Call& call) {
  return call.CheckLease().task.model;
}

// The order is the one ReadColor expects, so a script can pass a colour it has read straight back
// to a setter. Components were narrowed to single precision on the way in, so 0.1 comes back as
// about 0.100000001.
Value MakeColorArray(Call& call, const model::Color& color) {
  const std::array items = {call.MakeNumber(color.red), call.MakeNumber(color.green), call.MakeNumber(color.blue),
                            call.MakeNumber(color.alpha)};
  return call.MakeArray(items);
}

}  // namespace

Value CreateMaterial(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    // The arguments are read from last to first: the texture from 2 to 4, the colour from 1, the
    // name from 0. With several bad ones, the script sees the error of the one read first, and
    // nothing has been created yet.
    std::optional<model::ImageTexture> texture = ReadTextureArguments(call, 2);
    const model::Color color = ReadColor(call, 1);
    std::string name = call.GetString(0);
    return call.MakeEntity(
        Unwrap(MaterialModel(call).CreateMaterial(operation, std::move(name), color, std::move(texture))));
  });
}

Value EraseMaterial(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    // The object of a member call is evaluated before its arguments, so the lease is checked
    // before the material is read.
    Unwrap(MaterialModel(call).EraseMaterial(operation, call.GetMaterial(0)));
    return Value();
  });
}

Value CreateLayer(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    // As in CreateMaterial, the colour is read before the name, so a bad colour is the error
    // reported when both are wrong.
    const model::Color color = ReadColor(call, 1);
    std::string name = call.GetString(0);
    return call.MakeEntity(Unwrap(MaterialModel(call).CreateLayer(operation, std::move(name), color)));
  });
}

Value EraseLayer(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    Unwrap(MaterialModel(call).EraseLayer(operation, call.GetLayer(0)));
    return Value();
  });
}

Value SetLayerName(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    // The layer is read into a local first, so a bad layer is reported ahead of a bad name.
    // SetLayerColor, SetLayerVisible and the material setters for name, colour and texture keep
    // the same order.
    const model::Layer layer = call.GetLayer(0);
    Unwrap(layer.SetName(operation, call.GetString(1)));
    return Value();
  });
}

Value SetLayerColor(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Layer layer = call.GetLayer(0);
    Unwrap(layer.SetColor(operation, ReadColor(call, 1)));
    return Value();
  });
}

Value SetLayerVisible(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Layer layer = call.GetLayer(0);
    Unwrap(layer.SetVisible(operation, call.GetBoolean(1)));
    return Value();
  });
}

Value SetMaterialName(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Material material = call.GetMaterial(0);
    Unwrap(material.SetName(operation, call.GetString(1)));
    return Value();
  });
}

Value SetMaterialColor(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Material material = call.GetMaterial(0);
    Unwrap(material.SetColor(operation, ReadColor(call, 1)));
    return Value();
  });
}

Value SetMaterialTexture(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Material material = call.GetMaterial(0);
    // A null image hands SetTexture an empty optional instead of a texture. Otherwise arguments 1
    // to 3 are the image, its width and its height.
    Unwrap(material.SetTexture(operation, ReadTextureArguments(call, 1)));
    return Value();
  });
}

// The values are checked before the material, so a bad finish is reported even for an erased material.
Value SetMaterialFinish(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::MaterialFinish finish{.metallic = call.GetNumber(1), .roughness = call.GetNumber(2)};
    // Both comparisons are false for NaN, so it is refused along with values outside the range.
    const auto unit = [](double value) { return value >= 0.0 && value <= 1.0; };
    if (!unit(finish.metallic) || !unit(finish.roughness)) {
      throw ScriptException(ScriptException::kRangeError, "Metallic and roughness must be from 0 to 1");
    }
    Unwrap(call.GetMaterial(0).SetFinish(operation, finish));
    return Value();
  });
}

Value SetMaterialMap(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Material material = call.GetMaterial(0);
    // The image in argument 2 is read before the kind in argument 1, so a bad image is reported
    // first when both are wrong.
    std::optional<std::vector<uint8_t>> image = ReadMapImage(call);
    const model::MaterialMapKind kind = ReadMaterialMapKind(call);
    // SetMap takes the kind as a number, unlike GetMap, which takes the enum, hence the cast back.
    // A null image arrives as an empty optional.
    Unwrap(material.SetMap(operation, static_cast<uint32_t>(kind), std::move(image)));
    return Value();
  });
}

Value MaterialMap(Call& call) {
  const model::Material material = call.GetMaterial(0);
  // The shared pointer keeps the map alive while its bytes are read below. The kind comes from
  // argument 1, as it does in SetMaterialMap.
  const std::shared_ptr<const model::MaterialMap> map = material.GetMap(ReadMaterialMapKind(call));
  return map ? call.MakeBytes(map->image) : call.MakeNull();
}

Value MaterialTexture(Call& call) {
  const std::shared_ptr<const model::ImageTexture> texture = call.GetMaterial(0).GetTexture();
  // Null stands for no texture here just as it does in the image argument of SetMaterialTexture.
  if (!texture) return call.MakeNull();
  // Image, width and height come in the order SetMaterialTexture takes them, so a script can hand
  // the three items back as arguments 1 to 3.
  const std::array items = {call.MakeBytes(texture->image), call.MakeNumber(texture->width),
                            call.MakeNumber(texture->height)};
  return call.MakeArray(items);
}

Value MaterialColor(Call& call) {
  return MakeColorArray(call, call.GetMaterial(0).GetColor());
}

Value MaterialFinish(Call& call) {
  const model::MaterialFinish finish = call.GetMaterial(0).GetFinish();
  // Metallic comes before roughness, matching arguments 1 and 2 of SetMaterialFinish.
  const std::array items = {call.MakeNumber(finish.metallic), call.MakeNumber(finish.roughness)};
  return call.MakeArray(items);
}

Value LayerColor(Call& call) {
  // Layers share the material colour's array form, with alpha as the fourth number.
  return MakeColorArray(call, call.GetLayer(0).GetColor());
}

}  // namespace scripting::detail
