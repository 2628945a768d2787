// Finding the glTF extensions a file requires with a scan of its JSON that builds nothing.
#include "detail/GltfRequiredExtensions.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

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

constexpr uint32_t kGlbMagic = 0x46546C67;       // "glTF"
constexpr uint32_t kJsonChunkType = 0x4E4F534A;  // "JSON"
constexpr size_t kGlbHeaderBytes = 20;           // the file header and the first chunk's

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// The JSON text: the whole file, or the first chunk of a binary glTF when it is a JSON chunk.
std::span<const uint8_t> JsonText(std::span<const uint8_t> file) {
  if (file.size() < 4 || ReadU32(file, 0) != kGlbMagic) return file;
  if (file.size() < kGlbHeaderBytes || ReadU32(file, 16) != kJsonChunkType) return {};
  const size_t length = ReadU32(file, 12);
  if (length > file.size() - kGlbHeaderBytes) return {};
  return file.subspan(kGlbHeaderBytes, length);
}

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

std::optional<std::string> UnreadRequiredGltfExtension(std::span<const uint8_t> file) {
  const std::span<const uint8_t> text = JsonText(file);
  if (text.empty()) return std::nullopt;
  RequiredExtensionsScan scan;
  (void)nlohmann::json::sax_parse(text.begin(), text.end(), &scan);
  for (const std::string& name : scan.Required()) {
    if (std::ranges::find(kReadExtensions, name) == kReadExtensions.end()) return name;
  }
  return std::nullopt;
}

}  // namespace interchange::detail
