// The document level of the glTF export: the walk that turns groups and component instances into nodes, the
// top-level JSON, the GLB container and the file.
#include <fmt/format.h>

#include <cmath>

#include "detail/GltfExportContext.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/parallel/MapPages.h"
#include "foundation/text/AsciiCase.h"
#include "interchange/FileName.h"
#include "interchange/GltfExport.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"

namespace interchange::detail {
namespace {

using Vector3 = cgmath::Vector3<double>;

double Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Vector3& a) {
  return std::sqrt(Dot(a, a));
}

// Rotations, mirrors and scales along the element's axes keep the axes at right angles; a skew does not.
bool IsOrthogonal(const Affine3& transform) {
  const Vector3& a = transform.XAxis();
  const Vector3& b = transform.YAxis();
  const Vector3& c = transform.ZAxis();
  const auto square = [](const Vector3& u, const Vector3& v) {
    return std::abs(Dot(u, v)) <= Length(u) * Length(v) * 1e-6;
  };
  return square(a, b) && square(a, c) && square(b, c);
}

// The model transform conjugated by the Y-up map, in glTF's column-major order.
Json NodeMatrix(const Affine3& transform) {
  const auto m = transform.ToArray();
  return {m[0], m[2], -m[1], 0.0, m[6], m[8], -m[7], 0.0, -m[3], -m[5], m[4], 0.0, m[9], m[11], -m[10], 1.0};
}

// What the walk needs of a group or a component instance.
struct Element {
  std::string name;
  bool visible = false;
  std::optional<model::Material> material;
  Affine3 transformation;
  model::Entities contents;
};

template <typename Container>
Element Describe(const Container& container, std::string name) {
  return {std::move(name), container.IsVisible(), container.GetMaterial(), container.GetTransformation(),
          container.GetDefinition().GetEntities()};
}

// Groups first, then component instances, each in the context's order.
std::vector<Element> ElementsOf(const model::Entities& entities) {
  std::vector<Element> elements;
  for (const model::Group& group : entities.GetGroups()) {
    std::string name = group.GetName();
    elements.push_back(Describe(group, name.empty() ? "Group" : std::move(name)));
  }
  for (const model::ComponentInstance& instance : entities.GetInstances()) {
    std::string name = instance.GetName();
    elements.push_back(Describe(instance, name.empty() ? instance.GetDefinition().GetName() : std::move(name)));
  }
  return elements;
}

// One context being walked, and the node its element will become once its contents are done.
struct WalkFrame {
  std::vector<Element> elements;
  size_t next = 0;
  std::optional<model::Material> inherited;
  Affine3 accumulated;
  std::vector<uint64_t> children;
  // The element that opened this frame: its name, mesh and, when the node can carry it, transform.
  std::string name;
  std::optional<uint64_t> mesh;
  std::optional<Affine3> transform;
  // The local origin of the element's mesh: its node carries it, so the nodes of its contents start by undoing it.
  Vector3 origin;
};

// The transform of a node placing `mesh` under `transform`, in a parent whose own mesh is offset by `parent_origin`:
// the offsets are composed only when there are any, so a node without them keeps its exact transform.
std::optional<Affine3> OffsetTransform(const std::optional<Affine3>& transform, const Vector3& parent_origin,
                                       const Vector3& origin) {
  if (parent_origin == Vector3() && origin == Vector3()) return transform;
  return Affine3::Translation(-parent_origin)
      .Compose(transform.value_or(Affine3()))
      .Compose(Affine3::Translation(origin));
}

Vector3 OriginOf(const GltfExportContext& context, std::optional<uint64_t> mesh) {
  return mesh ? context.mesh_origins[*mesh] : Vector3();
}

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 63]);
  }
  if (const size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t group = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    text.push_back(kAlphabet[(group >> 18) & 63]);
    text.push_back(kAlphabet[(group >> 12) & 63]);
    text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

void AppendUint32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> PackGlb(std::string json, uint64_t buffer_size,
                                                         const GltfBufferWriter& write_buffer) {
  json.resize((json.size() + 3) / 4 * 4, ' ');
  const uint64_t padded_buffer = (buffer_size + 3) / 4 * 4;
  const uint64_t total = 12 + 8 + json.size() + 8 + padded_buffer;
  if (total > UINT32_MAX) return std::unexpected("The model is too large for a GLB file; export it as .gltf instead.");
  std::vector<uint8_t> out;
  // The file of a large model is tens of megabytes of fresh memory, written at once from several threads.
  parallel::ReserveMapped(out, total);
  AppendUint32(out, 0x46546C67);
  AppendUint32(out, 2);
  AppendUint32(out, static_cast<uint32_t>(total));
  AppendUint32(out, static_cast<uint32_t>(json.size()));
  AppendUint32(out, 0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  AppendUint32(out, static_cast<uint32_t>(padded_buffer));
  AppendUint32(out, 0x004E4942);
  const size_t buffer_start = out.size();
  out.resize(total, 0);
  write_buffer(std::span(out).subspan(buffer_start, buffer_size));
  return out;
}

uint64_t AddGltfNode(GltfExportContext& context, std::string name, const std::optional<Affine3>& transform,
                     std::optional<uint64_t> mesh, std::vector<uint64_t> children) {
  Json node = {{"name", std::move(name)}};
  if (transform && *transform != Affine3()) node["matrix"] = NodeMatrix(*transform);
  if (mesh) node["mesh"] = *mesh;
  if (!children.empty()) node["children"] = std::move(children);
  context.nodes.push_back(std::move(node));
  return context.nodes.size() - 1;
}

std::expected<std::vector<uint64_t>, std::string> EncodeGltfContextNodes(
    GltfExportContext& context, const model::Entities& entities, const std::optional<model::Material>& inherited,
    const Affine3& accumulated) {
  // Depth first with a stack of its own: an element's mesh is made before its contents', its node after theirs.
  std::vector<WalkFrame> stack;
  stack.push_back({.elements = ElementsOf(entities), .inherited = inherited, .accumulated = accumulated});
  while (true) {
    WalkFrame& frame = stack.back();
    if (frame.next == frame.elements.size()) {
      WalkFrame done = std::move(frame);
      stack.pop_back();
      if (stack.empty()) return std::move(done.children);
      if (done.mesh || !done.children.empty()) {
        stack.back().children.push_back(
            AddGltfNode(context, std::move(done.name), done.transform, done.mesh, std::move(done.children)));
      }
      continue;
    }
    Element& element = frame.elements[frame.next++];
    if (!element.visible) continue;
    std::optional<model::Material> material = element.material ? element.material : frame.inherited;
    const Affine3 combined = frame.accumulated.Compose(element.transformation);
    const bool orthogonal = IsOrthogonal(combined);
    auto mesh = EncodeGltfMesh(context, element.contents, element.name, material,
                               orthogonal ? std::nullopt : std::optional(combined));
    if (!mesh) return std::unexpected(std::move(mesh.error()));
    const Vector3 origin = OriginOf(context, *mesh);
    WalkFrame inner{
        .elements = ElementsOf(element.contents),
        .inherited = std::move(material),
        .accumulated = orthogonal ? Affine3() : combined,
        .name = std::move(element.name),
        .mesh = *mesh,
        .transform = OffsetTransform(orthogonal ? std::optional(combined) : std::nullopt, frame.origin, origin),
        .origin = origin};
    stack.push_back(std::move(inner));
  }
}

std::expected<std::vector<uint8_t>, std::string> EncodeGltfScene(GltfExportContext& context, bool text_form) {
  const model::Entities root = context.model.GetRootEntities();
  const auto root_mesh = EncodeGltfMesh(context, root, "Model", std::nullopt, std::nullopt);
  if (!root_mesh) return std::unexpected(root_mesh.error());
  std::vector<uint64_t> scene_nodes;
  if (*root_mesh) {
    scene_nodes.push_back(AddGltfNode(
        context, "Model", OffsetTransform(std::nullopt, {}, OriginOf(context, *root_mesh)), *root_mesh, {}));
  }
  auto walked = EncodeGltfContextNodes(context, root, std::nullopt, Affine3());
  if (!walked) return std::unexpected(std::move(walked.error()));
  scene_nodes.insert(scene_nodes.end(), walked->begin(), walked->end());
  if (scene_nodes.empty()) return std::unexpected("The model has no visible faces to export.");

  Json buffer = {{"byteLength", context.buffer_size}};
  if (text_form) buffer["uri"] = "data:application/octet-stream;base64," + Base64(GltfBufferBytes(context));
  Json document = {{"asset", {{"version", "2.0"}, {"generator", "Quarvel"}}},
                   {"scene", 0},
                   {"scenes", Json::array({{{"name", "Scene"}, {"nodes", std::move(scene_nodes)}}})},
                   {"nodes", std::move(context.nodes)},
                   {"meshes", std::move(context.meshes)},
                   {"materials", std::move(context.materials)},
                   {"accessors", std::move(context.accessors)},
                   {"bufferViews", std::move(context.buffer_views)},
                   {"buffers", Json::array({std::move(buffer)})}};
  if (!context.images.empty()) {
    document["images"] = std::move(context.images);
    document["textures"] = std::move(context.textures);
    document["samplers"] =
        Json::array({{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}});
  }
  // Keys come out in ascending byte order (the object type is an ordered map); names the model keeps in bad UTF-8
  // are written with U+FFFD.
  std::string json = document.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
  if (text_form) return std::vector<uint8_t>(json.begin(), json.end());
  return PackGlb(std::move(json), context.buffer_size,
                 [&context](std::span<uint8_t> bytes) { WriteGltfBuffer(context, bytes); });
}

}  // namespace interchange::detail

namespace interchange {

bool IsGltfTextPath(const std::filesystem::path& path) {
  return AsciiLower(path.extension().string()) == ".gltf";
}

std::expected<std::vector<uint8_t>, std::string> BuildGltfDocument(const model::Model& model, bool text_form) {
  detail::GltfExportContext context(model);
  auto document = detail::EncodeGltfScene(context, text_form);
  detail::ReleaseGltfFaces(context);
  return document;
}

std::expected<void, std::string> WriteGltfExport(const model::Model& model, const std::filesystem::path& path,
                                                 const files::FileCalls& calls) {
  const auto bytes = BuildGltfDocument(model, IsGltfTextPath(path));
  if (!bytes) return std::unexpected(bytes.error());
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!files::ReplaceFileAtomically(path, text, calls)) {
    return std::unexpected(fmt::format("Could not write {}.", DisplayFileName(path)));
  }
  return {};
}

}  // namespace interchange
