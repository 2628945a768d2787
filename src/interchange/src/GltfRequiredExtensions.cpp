// Finding the glTF extensions a file requires with a scan of its JSON that builds nothing.
#include "detail/GltfRequiredExtensions.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace interchange::detail {
namespace {

// What the importer reads; the material ones only change how the model looks.
constexpr std::array<std::string_view, 12> kReadExtensions{
    "KHR_draco_mesh_compression", "KHR_lights_punctual",
    "KHR_materials_clearcoat",    "KHR_materials_emissive_strength",
    "KHR_materials_ior",          "KHR_materials_pbrSpecularGlossiness",
    "KHR_materials_sheen",        "KHR_materials_transmission",
    "KHR_materials_unlit",        "KHR_materials_volume",
    "KHR_texture_transform",      "KHR_materials_specular",
};

// Required extensions the import leaves out, with what each carries and why that loses nothing the import keeps:
// it reads geometry, node placements and plain material colours, and no textures, shaders or material variants.
struct LeftOutExtension {
  std::string_view name;
  std::string_view carries;
  std::string_view why;
};
constexpr std::string_view kNoTextures = "the import keeps no textures";
constexpr std::string_view kPlainColours = "materials keep their plain colours";
constexpr std::array<LeftOutExtension, 11> kLeftOutExtensions{{
    // Images in another encoding, named in place of the texture's own source.
    {"EXT_texture_webp", "textures in WebP form", kNoTextures},
    {"EXT_texture_avif", "textures in AVIF form", kNoTextures},
    {"KHR_texture_basisu", "textures in KTX2 form", kNoTextures},
    {"MSFT_texture_dds", "textures in DDS form", kNoTextures},
    // Shading of a material by programs of the file's own; the core material stays beside them.
    {"KHR_technique_webgl", "material shaders", kPlainColours},
    {"KHR_techniques_webgl", "material shaders", kPlainColours},
    // Further terms of the physically based material, each a factor or texture over the core one.
    {"KHR_materials_anisotropy", "anisotropic highlights", kPlainColours},
    {"KHR_materials_iridescence", "iridescence", kPlainColours},
    {"KHR_materials_dispersion", "dispersion", kPlainColours},
    {"KHR_materials_diffuse_transmission", "diffuse transmission", kPlainColours},
    // Other materials a viewer may switch a primitive to; the primitive's own material is the one read.
    {"KHR_materials_variants", "material variants", kPlainColours},
}};

// Collects the strings of the top-level extensionsRequired array and stops the scan after it.
class RequiredExtensionsScan : public nlohmann::json_sax<nlohmann::json> {
 public:
  const std::vector<std::string>& Required() const { return required_; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool string(string_t& value) override {
    if (in_required_ && depth_ == 2) required_.push_back(value);
    return Value();
  }
  bool start_object(std::size_t) override { return Open(); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override {
    // The end of the list: nothing else is needed.
    if (in_required_ && depth_ == 2) return false;
    return Close();
  }
  bool key(string_t& name) override {
    in_required_ = depth_ == 1 && name == "extensionsRequired";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Value() {
    if (depth_ == 1) in_required_ = false;
    return true;
  }
  bool Open() {
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    if (depth_ == 1) in_required_ = false;
    return true;
  }

  int depth_ = 0;
  bool in_required_ = false;
  std::vector<std::string> required_;
};

}  // namespace

RequiredGltfExtensions ScanRequiredGltfExtensions(std::string_view json) {
  RequiredExtensionsScan scan;
  (void)nlohmann::json::sax_parse(json.begin(), json.end(), &scan, nlohmann::json::input_format_t::json, false);
  RequiredGltfExtensions found;
  std::vector<std::string_view> noted;
  for (const std::string& name : scan.Required()) {
    if (std::ranges::find(kReadExtensions, name) != kReadExtensions.end()) continue;
    const auto left_out = std::ranges::find(kLeftOutExtensions, name, &LeftOutExtension::name);
    if (left_out == kLeftOutExtensions.end()) {
      found.unread = name;
      found.left_out.clear();
      return found;
    }
    if (std::ranges::find(noted, left_out->name) != noted.end()) continue;
    noted.push_back(left_out->name);
    found.left_out.push_back("The glTF extension " + std::string(left_out->name) + " (" +
                             std::string(left_out->carries) + ") was left out: " + std::string(left_out->why) + ".");
  }
  return found;
}

}  // namespace interchange::detail
