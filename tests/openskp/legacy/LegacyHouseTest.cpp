// The house opened from the older format: the same model as the same house written as a zip file, at every version
// where a layout switches; and with an image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/ImageTexture.h"
#include "model/Layer.h"
#include "model/LinearDimension.h"
#include "model/Loop.h"
#include "model/Text.h"
#include "openskp/ImportSkpFile.h"
#include "writer/House.h"
#include "writer/LegacyWriter.h"

namespace openskp {
namespace {

// Writes generated house files to a temporary folder, imports them through ImportSkpFile and
// compares the results. Summary flattens an imported model into lines of text, so two formats can
// be compared as string lists and a mismatch shows which line differs. The zip form of the house
// gives the expected lines for the versions from 5 on; versions 3 and 4 and the house with an
// image are checked by counts, names and positions instead. The lines follow the order in which
// the model returns its parts, so that order is compared too.
class LegacyHouse : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("skp_legacy_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  interchange::ImportedModel Import(std::string_view name, const skpwriter::Bytes& bytes) {
    const std::filesystem::path path = folder_ / name;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the import opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto imported = ImportSkpFile(path);
    // The fatal assertion macros cannot be used in a function that returns a value. The failure is
    // recorded here and an empty model returned, so the caller goes on and the test still fails.
    if (!imported) ADD_FAILURE() << name << ": " << imported.error().message;
    return imported ? std::move(*imported) : interchange::ImportedModel{};
  }

  std::filesystem::path folder_;
};

std::string Round(double value) {
  std::ostringstream out;
  out << std::round(value * 1e6) / 1e6;
  return out.str();
}

std::string Describe(const model::Color& c) {
  return Round(c.red) + "," + Round(c.green) + "," + Round(c.blue) + "," + Round(c.alpha);
}

void DescribeFaces(const model::Entities& entities, const std::string& prefix, std::vector<std::string>& out) {
  for (const model::Face& face : entities.GetFaces()) {
    std::ostringstream line;
    const auto normal = face.GetNormal();
    // A dash stands for a missing material or layer, so a face that loses one gives a different
    // line. The texture mapping is compared by presence, as 0 or 1, not by its values.
    line << prefix << "face area " << Round(face.GetArea({})) << " normal " << Round(normal->x) << " "
         << Round(normal->y) << " " << Round(normal->z) << " material "
         << (face.GetMaterial() ? face.GetMaterial()->GetName() : "-") << " layer "
         << (face.GetLayer() ? face.GetLayer()->GetName() : "-") << " loops " << face.GetLoops().size() << " uv "
         << face.GetUvTransform().has_value();
    out.push_back(line.str());
  }
  // Edges are compared by number; their positions show up indirectly, through the areas and
  // normals of the faces.
  out.push_back(prefix + "edges " + std::to_string(entities.GetEdges().size()));
}

// Describes a placement by where it moves the origin. Rotation and scale do not enter the text,
// and faces inside a definition are described in the definition's own coordinates.
std::string DescribePlacement(const cgmath::Affine3<double>& t) {
  const cgmath::Point3<double> origin = t.TransformPoint({0, 0, 0});
  return Round(origin.x) + " " + Round(origin.y) + " " + Round(origin.z);
}

// What the comparison covers: faces, edges, groups, components, materials, layers and scene cameras.
std::vector<std::string> Summary(const interchange::ImportedModel& imported) {
  std::vector<std::string> out;
  const model::Model& model = imported.model;
  const model::Entities root = model.GetRootEntities();
  DescribeFaces(root, "", out);
  for (const model::Group& group : root.GetGroups()) {
    out.push_back("group at " + DescribePlacement(group.GetTransformation()));
    DescribeFaces(group.GetDefinition().GetEntities(), "  ", out);
  }
  for (const model::ComponentInstance& instance : root.GetInstances()) {
    // The attached "@skp" data is part of the line, with a dash when there is none, so both
    // formats must deliver the same string.
    out.push_back("instance " + instance.GetName() + " of " + instance.GetDefinition().GetName() + " at " +
                  DescribePlacement(instance.GetTransformation()) + " " + instance.GetPluginData("@skp").value_or("-"));
    DescribeFaces(instance.GetDefinition().GetEntities(), "  ", out);
  }
  // Texts and dimensions are compared by number alone.
  out.push_back("texts " + std::to_string(root.GetTexts().size()) + " dimensions " +
                std::to_string(root.GetDimensions().size()));
  for (const model::Material& material : model.GetMaterials()) {
    // The zip format keeps each layer's colour as a material named after it; the older format in the layer.
    if (material.GetName().starts_with("Layer_")) continue;
    const auto texture = material.GetTexture();
    out.push_back("material " + material.GetName() + " " + Describe(material.GetColor()) + " texture " +
                  (texture ? Round(texture->width) + "x" + Round(texture->height) : "-"));
  }
  for (const model::Layer& layer : model.GetLayers()) {
    out.push_back("layer " + layer.GetName() + " " + Describe(layer.GetColor()) + " visible " +
                  std::to_string(layer.IsVisible()));
  }
  for (const model::Scene& scene : model.GetScenes()) {
    const model::SceneCamera& c = scene.camera;
    // A scene without a list of hidden layers prints 0, the same as one with an empty list, so the
    // formats may differ in that respect.
    out.push_back("scene " + scene.name + " eye " + Round(c.eye.x) + " " + Round(c.eye.y) + " " + Round(c.eye.z) +
                  " target " + Round(c.target.x) + " " + Round(c.target.y) + " " + Round(c.target.z) + " up " +
                  Round(c.up.z) + " fov " + Round(c.field_of_view) + " hides " +
                  std::to_string(scene.hidden_layers ? scene.hidden_layers->size() : 0));
  }
  return out;
}

TEST_F(LegacyHouse, IsTheModelTheZipFileGives) {
  const std::vector<std::string> expected = Summary(Import("house.skp", skpwriter::HouseFile()));
  ASSERT_FALSE(expected.empty());
  for (const int32_t version : {5, 6, 7, 14, 16, 17, 19, 20}) {
    SCOPED_TRACE(version);
    const interchange::ImportedModel imported =
        Import("old" + std::to_string(version) + ".skp", skpwriter::legacy::LegacyHouseFile(version));
    EXPECT_EQ(Summary(imported), expected);
    // Equal summaries are not enough: an import that succeeds with a warning fails here too.
    EXPECT_TRUE(imported.warnings.empty());
  }
}

TEST_F(LegacyHouse, OpensBeforeInstancesHadNames) {
  // Before version 5 an instance has a name only when a string follows its placement; the writer writes none.
  for (const int32_t version : {3, 4}) {
    SCOPED_TRACE(version);
    const interchange::ImportedModel imported =
        Import("old" + std::to_string(version) + ".skp", skpwriter::legacy::LegacyHouseFile(version));
    const model::Entities root = imported.model.GetRootEntities();
    EXPECT_EQ(root.GetFaces().size(), 3u);
    EXPECT_EQ(root.GetGroups().size(), 1u);
    // Fatal, unlike the counts above, because the next line indexes the first instance.
    ASSERT_EQ(root.GetInstances().size(), 3u);
    EXPECT_EQ(root.GetInstances()[0].GetDefinition().GetName(), "Window");
    EXPECT_EQ(imported.model.GetScenes().size(), 2u);
    for (const model::Face& face : root.GetFaces()) {
      // Stops the test before the next line asks a missing material for its name.
      ASSERT_TRUE(face.GetMaterial());
      EXPECT_EQ(face.GetMaterial()->GetName(), "Brick");
    }
  }
}

TEST_F(LegacyHouse, AnImageIsPlacedByTwelveValues) {
  const interchange::ImportedModel imported = Import("image.skp", skpwriter::legacy::LegacyHouseFile(16, true));
  const model::Entities root = imported.model.GetRootEntities();
  // The image arrives as one more component instance: the three of the plain house and the
  // picture. The check is fatal because back() needs a list that is not empty.
  ASSERT_EQ(root.GetInstances().size(), 4u);
  const model::ComponentInstance picture = root.GetInstances().back();
  EXPECT_EQ(picture.GetDefinition().GetName(), "Picture");
  // The file holds inches and the model metres, at 0.0254 metres to the inch: 120, 121 and 30
  // become 3.048, 3.0734 and 0.762. The three different numbers would expose swapped axes.
  EXPECT_EQ(DescribePlacement(picture.GetTransformation()),
            Round(120 * 0.0254) + " " + Round(121 * 0.0254) + " " + Round(30 * 0.0254));
}

}  // namespace
}  // namespace openskp
