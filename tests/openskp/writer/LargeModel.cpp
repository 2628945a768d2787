// A large SKP file: a field of component instances, each of its own patch of faces.
#include "writer/LargeModel.h"

#include <string>

#include "writer/LargeModelLayout.h"
#include "writer/Pieces.h"

namespace skpwriter {
namespace {

using namespace large_model;

// Builds a file whose size grows with two numbers, the instances and the faces along a patch's
// side. One loop writes a definition and its single instance per step into two separate buffers,
// which are later set into their sections of the model data; names, colours, positions and views
// come from the layout header. Layers, materials and definitions get fixed ids counted up from
// these bases, while faces and instances draw theirs from a counter. The finished model data is
// offered to the caller's edit and then packed with the material entries.
constexpr uint32_t kFirstLayer = 2, kFirstMaterial = 10;
constexpr uint32_t kFirstDefinition = 1'000'000;

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Gives 17 entries: ten material descriptions, a PNG for each of the first two, and five
// descriptions for the layers' colours.
std::vector<zip::Entry> Materials() {
  std::vector<zip::Entry> entries;
  for (uint32_t i = 0; i < kMaterials; ++i) {
    const std::string name = MaterialName(i);
    const auto [red, green, blue] = MaterialColour(i);
    const std::string colour = " colorRed=\"" + std::to_string(red) + "\" colorGreen=\"" + std::to_string(green) +
                               "\" colorBlue=\"" + std::to_string(blue) + "\"";
    // The cast makes the text "24"; std::to_string on the double would give "24.000000".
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

Bytes LargeModelFile(uint32_t instances, uint32_t side, const std::function<void(Bytes& model)>& edit) {
  Ids ids;
  // These draws are thrown away, so that faces and instances do not take the hand-set ids: 2 to 6
  // for layers, 10 to 19 for materials and 50 to 54 for scenes.
  for (int i = 0; i < 99; ++i) ids.Next();  // layers and materials take the small ids
  Bytes definitions, root;
  for (uint32_t i = 0; i < instances; ++i) {
    const uint32_t definition = kFirstDefinition + i;
    // The callback picks a material per face: in patch 3, row 4, column 5 gives (3 + 4 + 5) % 10 =
    // 2, so id 12. The whole patch shares one layer: patch 7 takes 7 % 5 = 2, so id 4.
    const Bytes patch = Patch(
        ids, side, side, kCell,
        [&](uint32_t row, uint32_t column) { return kFirstMaterial + FaceMaterial(i, row, column); },
        kFirstLayer + PatchLayer(i));
    Append(definitions, Definition(definition, "Patch " + std::to_string(i), 0, patch));
    const auto [x, y, z] = InstanceOrigin(i, side);
    Append(root, Instance(ids, "", definition, Placement(x, y, z), std::nullopt, std::nullopt,
                          AttributeDictionary("survey", "index", static_cast<int32_t>(i))));
  }
  Bytes pages;
  for (uint32_t i = 0; i < kLayers; ++i) {
    const View view = SceneView(static_cast<int32_t>(i), instances, side);
    // The hidden layer's id is stored in one byte, which holds the ids 2 to 6 used here.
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
  // An `edit` left out is an empty std::function, and calling that would throw, hence the test.
  // The edit comes before packing, so the archive is built around the changed bytes.
  if (edit) edit(model);

  std::vector<zip::Entry> entries = {{"model.dat", std::move(model)}, {"meta/meta.dat", MetaUnits("Inches")}};
  for (zip::Entry& entry : Materials()) entries.push_back(std::move(entry));
  entries.push_back({"styles/Default/style.xml", ToBytes(R"(<style name="Default"/>)")});
  return SkpFile("{23.0.419}", entries, 0, Packing::kDeflated);
}

}  // namespace skpwriter
