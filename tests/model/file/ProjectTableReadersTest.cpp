// Tests of reading the small project tables into model values with the format's defaults.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "file/ProjectJson.h"
#include "project/detail/ProjectTableReaders.h"

namespace model::project {
namespace {

using test::CompileProject;
using test::EntitiesJson;

// Compiles project JSON into size-prefixed buffers, hands tables from them to the readers and
// compares the model values that come back. Fields left out of the JSON reveal the defaults; the
// camera text here omits perspective and field_of_view for that reason. The tables point into the
// compiled bytes, so each test keeps its byte vector alive while it reads.
const char* const kReaderCamera = "{eye: {x: 1, y: 2, z: 3}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}}";

TEST(ProjectTableReadersTest, CameraAndSceneDefaults) {
  const std::vector<uint8_t> bytes = CompileProject(
      {{"camera", kReaderCamera}, {"scenes", std::string("[{name: \"s\", camera: ") + kReaderCamera + "}]"}});
  const Project& project = *GetSizePrefixedProject(bytes.data());
  const camera::Camera camera = ReadCamera(*project.camera());
  EXPECT_EQ(camera.Eye(), (cgmath::Point3<double>{1, 2, 3}));
  EXPECT_TRUE(camera.IsPerspective());
  EXPECT_EQ(camera.FieldOfView(), 45.0);
  const model::Scene scene = ReadScene(*project.scenes()->Get(0));
  EXPECT_EQ(scene.name, "s");
  EXPECT_TRUE(scene.camera.perspective);
  EXPECT_EQ(scene.camera.field_of_view, 45.0);
  EXPECT_EQ(scene.camera.eye, camera.Eye());
  // An absent list must read as no value, which differs from a list that is present but empty.
  EXPECT_FALSE(scene.hidden_layers.has_value());
  EXPECT_FALSE(scene.sections.has_value());
}

TEST(ProjectTableReadersTest, SceneTransitionModes) {
  struct ModeCase {
    const char* stored;
    uint32_t mode;
  };
  // Mode 1 is the one stored value that comes through; 2 reads as 0, the same as an omitted mode.
  // Both times are omitted in each case, so they read as 1.0.
  for (const ModeCase& c : {ModeCase{"{mode: 1}", 1}, {"{mode: 0}", 0}, {"{mode: 2}", 0}, {"{}", 0}}) {
    SCOPED_TRACE(c.stored);
    const std::vector<uint8_t> bytes = CompileProject({{"scene_transition", c.stored}});
    EXPECT_EQ(ReadSceneTransition(*GetSizePrefixedProject(bytes.data())->scene_transition()),
              (model::SceneTransition{c.mode, 1.0, 1.0}));
  }
}

TEST(ProjectTableReadersTest, SunWithOnlyShadowsKeepsEveryOtherDefault) {
  const std::vector<uint8_t> bytes = CompileProject({{"sun", "{shadows: true}"}});
  // Starting from a default-constructed value ties the reader's defaults to those of SunSettings.
  // The literal location and time zone below catch a change made to both at once.
  model::SunSettings expected;
  expected.shadows = true;
  const model::SunSettings sun = ReadSun(*GetSizePrefixedProject(bytes.data())->sun());
  EXPECT_EQ(sun, expected);
  EXPECT_EQ(sun.location, "Brussels, Belgium");
  EXPECT_EQ(sun.time_zone, "Europe/Brussels");
}

TEST(ProjectTableReadersTest, TextStyleDefaults) {
  const std::vector<uint8_t> bytes = CompileProject(
      {{"root_entities",
        EntitiesJson({{"texts",
                       "[{text: \"a\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}}, "
                       "{text: \"b\", point: {x: 0, y: 0, z: 0}, leader: {x: 0, y: 0, z: 0}, font: \"f\", "
                       "size: 20, color: {r: 1, g: 0, b: 0, a: 1}}]"}})}});
  const auto& texts = *GetSizePrefixedProject(bytes.data())->root_entities()->texts();
  EXPECT_EQ(ReadTextStyle(*texts.Get(0)), (model::TextStyle{"", 14.0, {0.12f, 0.12f, 0.12f, 1.0f}}));
  EXPECT_EQ(ReadTextStyle(*texts.Get(1)), (model::TextStyle{"f", 20.0, {1, 0, 0, 1}}));
}

TEST(ProjectTableReadersTest, CountsSectionPlanesOfEveryContext) {
  // Definition a holds one plane, b none and the root two, so a count of 3 needs the definitions
  // and the root together.
  const std::string plane = "{point: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1}}";
  const std::vector<uint8_t> bytes = CompileProject(
      {{"definitions", "[{name: \"a\", entities: " + EntitiesJson({{"section_planes", "[" + plane + "]"}}) +
                           "}, {name: \"b\", entities: " + EntitiesJson() + "}]"},
       {"root_entities", EntitiesJson({{"section_planes", "[" + plane + ", " + plane + "]"}})}});
  EXPECT_EQ(CountSectionPlanes(*GetSizePrefixedProject(bytes.data())), 3u);
}

TEST(ProjectTableReadersTest, ArcPointAndTransform) {
  // The twelve transform numbers are three rows of the linear part, then the translation. For (0,
  // 1, 0), x is 2 + 10 = 12, y is 1 + 20 = 21 and z is 30; reading by columns would give x = 10.
  const std::vector<uint8_t> bytes = CompileProject(
      {{"root_entities",
        EntitiesJson({{"curves", "[{edges: [0], radius: 2}, {edges: [0]}]"},
                      {"containers", "[{name: \"\", transform: [1, 2, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30]}]"}})}});
  const Entities& root = *GetSizePrefixedProject(bytes.data())->root_entities();
  const cgmath::Point3<double> at_quarter =
      ArcPoint({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, *root.curves()->Get(0), std::numbers::pi / 2);
  // The cosine of the double nearest pi/2 is about 6e-17 rather than 0, so x needs a tolerance,
  // while the sine rounds to 1 and y is exactly 2.
  EXPECT_NEAR(at_quarter.x, 0, 1e-15);
  EXPECT_EQ(at_quarter.y, 2);
  // Without a radius every point is the centre.
  EXPECT_EQ(ArcPoint({5, 6, 7}, {1, 0, 0}, {0, 1, 0}, *root.curves()->Get(1), 1.0), (cgmath::Point3<double>{5, 6, 7}));
  // The first three values are the first row of the linear part.
  EXPECT_EQ(ReadTransform(*root.containers()->Get(0)->transform()).TransformPoint({0, 1, 0}),
            (cgmath::Point3<double>{12, 21, 30}));
}

}  // namespace
}  // namespace model::project
