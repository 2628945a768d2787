// Reading Assimp's material properties and names without trusting their sizes, and adding the scene's materials.
#include "detail/AssimpMaterials.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "foundation/text/Utf8.h"
#include "model/ModelBuilder.h"

namespace interchange::detail {
namespace {

// Up to four numbers of a float or double property; the count read, 0 when it has another type.
size_t ReadNumbers(const aiMaterial& material, std::string_view key, std::array<float, 4>& out) {
  // A null result covers a missing property as well as one without data, so mData can be read
  // below without another check.
  const aiMaterialProperty* property = FindMaterialProperty(material, key);
  if (property == nullptr) return 0;
  size_t count = 0;
  if (property->mType == aiPTI_Float) {
    // Integer division drops a partial last value: 10 bytes give two floats. Capping at four keeps
    // the copy inside `out`, whose elements past the count keep what they held.
    count = std::min<size_t>(property->mDataLength / sizeof(float), out.size());
    std::memcpy(out.data(), property->mData, count * sizeof(float));
  } else if (property->mType == aiPTI_Double) {
    count = std::min<size_t>(property->mDataLength / sizeof(double), out.size());
    for (size_t i = 0; i < count; ++i) {
      double value;
      std::memcpy(&value, property->mData + i * sizeof(double), sizeof(double));
      out[i] = static_cast<float>(value);
    }
  }
  return count;
}

// An absent or non-numeric property gives nullopt, which callers can tell apart from a stored 0.
std::optional<float> ReadNumber(const aiMaterial& material, std::string_view key) {
  std::array<float, 4> values{};
  if (ReadNumbers(material, key, values) == 0) return std::nullopt;
  return values[0];
}

// A string property holds its length, its bytes and a terminating zero.
std::string ReadName(const aiMaterial& material) {
  const aiMaterialProperty* property = FindMaterialProperty(material, "?mat.name");
  if (property == nullptr || property->mType != aiPTI_String || property->mDataLength < sizeof(uint32_t)) return {};
  uint32_t length;
  std::memcpy(&length, property->mData, sizeof(length));
  // The length check above keeps this subtraction from wrapping below zero. A stored length of 200
  // in a 9-byte property is cut to 5, the bytes that follow the length field.
  length = std::min(
      {length, property->mDataLength - static_cast<uint32_t>(sizeof(uint32_t)), static_cast<uint32_t>(MAXLEN - 1)});
  return RepairUtf8(std::string_view(property->mData + sizeof(uint32_t), length));
}

model::Color ReadColor(const aiMaterial& material) {
  std::array<float, 4> rgba{0.8f, 0.8f, 0.8f, 1.0f};
  std::array<float, 4> read{};
  // The base colour wins when it has at least three numbers, and its fourth, if present, is the
  // alpha. Otherwise the diffuse colour is tried, then the grey default stays.
  if (const size_t count = ReadNumbers(material, "$clr.base", read); count >= 3) {
    rgba = {read[0], read[1], read[2], count >= 4 ? read[3] : 1.0f};
  } else if (ReadNumbers(material, "$clr.diffuse", read) >= 3) {
    rgba = {read[0], read[1], read[2], 1.0f};
  }
  // Opacity can only lower the alpha: 0.5 turns 0.8 into 0.5 but leaves 0.3. Values of 0, 1,
  // outside that range or NaN are ignored.
  if (const std::optional<float> opacity = ReadNumber(material, "$mat.opacity");
      opacity && *opacity > 0.0f && *opacity < 1.0f) {
    rgba[3] = std::min(rgba[3], *opacity);
  }
  // The finite test comes first because NaN would pass through the comparisons; NaN and infinities
  // become 1, negatives 0.
  for (float& component : rgba)
    component = !std::isfinite(component) || component > 1.0f ? 1.0f : std::max(component, 0.0f);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Three materials called "Steel" become "Steel", "Steel (2)" and "Steel (3)"; a suffixed name
// already in `taken` is passed over too.
std::string UniqueName(std::string name, std::unordered_set<std::string>& taken) {
  if (name.empty()) name = "Material";
  std::string candidate = name;
  for (uint64_t n = 2; taken.contains(candidate); ++n) candidate = name + " (" + std::to_string(n) + ")";
  taken.insert(candidate);
  return candidate;
}

}  // namespace

std::string NameOf(const aiString& name) {
  return RepairUtf8(AiText(name));
}

// Slots keep the scene's material indices, so a skipped material leaves an empty slot instead of
// shifting later ones.
std::vector<std::optional<model::Material>> AddSceneMaterials(const aiScene& scene, model::ModelBuilder& builder) {
  std::vector<std::optional<model::Material>> slots(scene.mMaterials == nullptr ? 0 : scene.mNumMaterials);
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (scene.mMaterials[i] == nullptr) continue;
    const aiMaterial& source = *scene.mMaterials[i];
    std::string name = ReadName(source);
    // Skipping before UniqueName keeps this name out of `taken`.
    if (name == AI_DEFAULT_MATERIAL_NAME) continue;
    const model::Material material = builder.AddMaterial(UniqueName(std::move(name), taken), ReadColor(source));
    slots[i] = material;
    // Roughness without a metallic factor sets no finish; metallic without roughness uses
    // roughness 1.
    if (const std::optional<float> metallic = ReadNumber(source, "$mat.metallicFactor")) {
      const float roughness = ReadNumber(source, "$mat.roughnessFactor").value_or(1.0f);
      // Non-finite values fall back to 0 for metallic and 1 for roughness.
      const double m = !std::isfinite(*metallic) || *metallic <= 0.0f ? 0.0 : std::min(*metallic, 1.0f);
      const double r = !std::isfinite(roughness) || roughness > 1.0f ? 1.0 : std::max(roughness, 0.0f);
      (void)builder.SetMaterialFinish(material, m, r);
    }
  }
  return slots;
}

}  // namespace interchange::detail
