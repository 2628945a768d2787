// The natives for a face's material, texture placement, texture coordinates, and push/pull.
#include "engine/FaceTextureNatives.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/KernelResult.h"
#include "model/ExtrusionPlan.h"
#include "model/TexturePlacement.h"

namespace scripting::detail {

Value Extrude(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Face face = call.GetFace(0);
    const double distance = call.GetNumber(1);
    // Scripts push and pull in the face's own drawing context.
    const model::ExtrusionResult result = Unwrap(face.Extrude(operation, distance, cgmath::Affine3<double>()));
    return call.MakeOptionalEntity(result.face);
  });
}

Value SetFaceMaterial(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const model::Face face = call.GetFace(0);
    const std::optional<model::Material> material =
        call.IsNull(1) ? std::nullopt : std::optional<model::Material>(call.GetMaterial(1));
    Unwrap(face.SetMaterial(operation, material));
    return Value();
  });
}

Value FaceUvTransform(Call& call) {
  const std::optional<model::UvTransform> placement = call.GetFace(0).GetUvTransform();
  if (!placement) return call.MakeNull();
  std::array<Value, 9> numbers;
  std::ranges::transform(*placement, numbers.begin(), [&](double number) { return call.MakeNumber(number); });
  return call.MakeArray(numbers);
}

// The value is read before the face, so a malformed placement is reported even for a wrong face.
Value SetFaceUvTransform(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    std::optional<model::UvTransform> placement;
    if (!call.IsNull(1)) {
      const std::vector<double> numbers = call.GetNumbers(1, 9);
      placement.emplace();
      std::ranges::copy(numbers, placement->begin());
    }
    Unwrap(call.GetFace(0).SetUvTransform(operation, placement));
    return Value();
  });
}

// Texture coordinates cross in repeats of the image, which is what the face's pin edit takes.
Value PositionFaceTexture(Call& call) {
  return call.EditInOperation([&](const model::ModelOperation& operation) {
    const std::vector<cgmath::Point3<double>> points = call.GetPointList(1);
    const std::vector<double> coordinates = call.GetNumbers(2, 2 * points.size());
    std::vector<model::TexturePin> pins;
    pins.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      pins.push_back({points[i], {coordinates[2 * i], coordinates[2 * i + 1]}});
    }
    Unwrap(call.GetFace(0).PositionTexture(operation, pins));
    return Value();
  });
}

Value FaceTextureCoordinates(Call& call) {
  const model::Face face = call.GetFace(0);
  const cgmath::Point2<double> uv = face.GetTextureCoordinates(call.GetPoint(1));
  const std::array<Value, 2> pair = {call.MakeNumber(uv.x), call.MakeNumber(uv.y)};
  return call.MakeArray(pair);
}

}  // namespace scripting::detail
