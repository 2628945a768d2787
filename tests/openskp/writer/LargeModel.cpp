// A large SKP file: a field of component instances, each of its own patch of faces.
#include "writer/LargeModel.h"

#include <string>

#include "writer/LargeModelLayout.h"
#include "writer/Pieces.h"

namespace skpwriter {
namespace {

using namespace large_model;

constexpr uint32_t kFirstLayer = 2, kFirstMaterial = 10;
constexpr uint32_t kFirstDefinition = 1'000'000;

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// A side by side patch of square faces in the xy plane with shared vertices and edges; faces take the materials in
// turn, the patch's faces one layer.
Bytes Patch(Ids& ids, uint32_t index, uint32_t side) {
  Bytes out;
  const uint32_t points = side + 1;
  std::vector<uint32_t> vertices(points * points), across(side * points), up(points * side);
  for (uint32_t r = 0; r < points; ++r) {
    for (uint32_t c = 0; c < points; ++c) {
      const uint32_t id = vertices[r * points + c] = ids.Next();
      Append(out, Container("C409", {EntityId(id), Record("C509", Point(c * kCell, r * kCell, 0))}));
    }
  }
  const auto edge = [&](uint32_t start, uint32_t end) {
    const uint32_t id = ids.Next();
    Append(out, Container("B80B", {EntityId(id), IdRecord("B90B", start), IdRecord("BA0B", end),
                                   Container("D007", {IdRecord("D307", 0x06)})}));
    return id;
  };
  for (uint32_t r = 0; r < points; ++r) {
    for (uint32_t c = 0; c < side; ++c)
      across[r * side + c] = edge(vertices[r * points + c], vertices[r * points + c + 1]);
  }
  for (uint32_t r = 0; r < side; ++r) {
    for (uint32_t c = 0; c < points; ++c)
      up[r * points + c] = edge(vertices[r * points + c], vertices[(r + 1) * points + c]);
  }
  const uint32_t layer = kFirstLayer + PatchLayer(index);
  for (uint32_t r = 0; r < side; ++r) {
    for (uint32_t c = 0; c < side; ++c) {
      const auto use = [](uint32_t id, bool reversed) {
        return Record("A00F", Concat({IdRecord("A10F", id), IdRecord("A20F", reversed ? 1 : 0)}));
      };
      const Bytes uses = Concat({use(across[r * side + c], false), use(up[r * points + c + 1], false),
                                 use(across[(r + 1) * side + c], true), use(up[r * points + c], true)});
      const uint32_t material = kFirstMaterial + FaceMaterial(index, r, c);
      const Bytes header = EntityId(ids.Next());
      const Bytes element =
          Concat({IdRecord("D107", material), Record("DC05", header), IdRecord("D307", 0x06), IdRecord("D207", layer)});
      Append(out, Container("AC0D", {Record("DC05", header), Record("AD0D", Point(0, 0, 1)),
                                     Container("AE0D", {Container("9411", {uses})}), Record("D007", element)}));
    }
  }
  return out;
}

std::vector<zip::Entry> Materials() {
  std::vector<zip::Entry> entries;
  for (uint32_t i = 0; i < kMaterials; ++i) {
    const std::string name = MaterialName(i);
    const auto [red, green, blue] = MaterialColour(i);
    const std::string colour = " colorRed=\"" + std::to_string(red) + "\" colorGreen=\"" + std::to_string(green) +
                               "\" colorBlue=\"" + std::to_string(blue) + "\"";
    const std::string repeat = std::to_string(static_cast<int>(kRepeatSize));
    const std::string texture = i < kTexturedMaterials ? "<texture textureFilename=\"t.png\" xScale=\"" + repeat +
                                                             "\" yScale=\"" + repeat + "\"/>"
                                                       : "";
    entries.push_back({"materials/" + name + "/material.xml",
                       ToBytes("<material name=\"" + name + "\"" + colour + ">" + texture + "</material>")});
    if (i < kTexturedMaterials) entries.push_back({"materials/" + name + "/t.png", BrickPng()});
  }
  // A layer's colour comes from the material named after it.
  for (uint32_t i = 0; i < kLayers; ++i) {
    const std::string name = "Layer_" + LayerName(i);
    const auto [red, green, blue] = LayerColour(i);
    entries.push_back(
        {"materials/" + name + "/material.xml",
         ToBytes("<material name=\"" + name + "\" colorRed=\"" + std::to_string(red) + "\" colorGreen=\"" +
                 std::to_string(green) + "\" colorBlue=\"" + std::to_string(blue) + "\"/>")});
  }
  return entries;
}

}  // namespace

Bytes LargeModelFile(uint32_t instances, uint32_t side) {
  Ids ids;
  for (int i = 0; i < 99; ++i) ids.Next();  // layers and materials take the small ids
  Bytes definitions, root;
  for (uint32_t i = 0; i < instances; ++i) {
    const uint32_t definition = kFirstDefinition + i;
    Append(definitions, Definition(definition, "Patch " + std::to_string(i), 0, Patch(ids, i, side)));
    const auto [x, y, z] = InstanceOrigin(i, side);
    Append(root, Instance(ids, "", definition, Placement(x, y, z), std::nullopt, std::nullopt,
                          AttributeDictionary("survey", "index", static_cast<int32_t>(i))));
  }
  Bytes pages;
  for (uint32_t i = 0; i < kLayers; ++i) {
    const View view = SceneView(static_cast<int32_t>(i), instances, side);
    Append(pages, Scene("View " + std::to_string(i + 1), 50 + i, view.eye, view.target,
                        Bytes{1, static_cast<uint8_t>(kFirstLayer + i), 0}));
  }
  const View camera = SceneView(-1, instances, side);
  Append(root, Scenes(50, pages));

  Bytes layers, materials;
  for (uint32_t i = 0; i < kLayers; ++i) Append(layers, Layer(kFirstLayer + i, LayerName(i), false));
  for (uint32_t i = 0; i < kMaterials; ++i) Append(materials, MaterialReference(kFirstMaterial + i, MaterialName(i)));
  Bytes model = Concat({Container("FA01", {Record("BC34", Camera(camera.eye, camera.target))}), Record("993A", layers),
                        materials, Container("F901", {Container("7017", {Record("7117", definitions)})})});
  Append(model, Container("F601", {root}));

  std::vector<zip::Entry> entries = {{"model.dat", std::move(model)}, {"meta/meta.dat", MetaUnits("Inches")}};
  for (zip::Entry& entry : Materials()) entries.push_back(std::move(entry));
  entries.push_back({"styles/Default/style.xml", ToBytes(R"(<style name="Default"/>)")});
  return SkpFile("{23.0.419}", entries, 0, Packing::kDeflated);
}

}  // namespace skpwriter
