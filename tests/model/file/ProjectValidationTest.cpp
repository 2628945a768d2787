// Tests of checking a whole project buffer: settings, materials, layers, nesting, camera, scenes, transition, sun.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/ProjectJson.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {
namespace {

using test::CompileProject;
using test::EntitiesJson;
using test::JsonFields;

// Checks the verdict of ValidateProject on whole project buffers, comparing failures by their
// exact message. Tables of named cases run through RunProjectCases, which compiles the JSON fields
// of a case and validates the result. An empty set of fields already passes, so a case states just
// the fields that matter to it. Small helpers build the longer JSON for materials, definition
// chains and scenes.
struct ProjectCase {
  const char* name;
  JsonFields fields;
  const char* message;  // nullptr: the project passes
};

void RunProjectCases(const std::vector<ProjectCase>& cases) {
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The project reference taken from these bytes is valid only while the vector lives, so the
    // check runs within the same loop pass.
    const std::vector<uint8_t> bytes = CompileProject(c.fields);
    const ProjectCheck result = ValidateProject(*GetSizePrefixedProject(bytes.data()));
    if (c.message == nullptr) {
      // The streamed error() is evaluated only when the expectation fails, which is when the
      // result holds an error.
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      // ASSERT leaves the function here, because error() may be read only from a failed result.
      // The remaining cases of that table then do not run, whereas a failed EXPECT lets the loop
      // go on.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.message);
    }
  }
}

// The extra fields are appended straight after a valid colour, so they must be empty or start with
// a comma: ", roughness: 1" gives one material with that roughness. A failure then comes from the
// added field and not from the colour.
std::string MaterialJson(const std::string& fields) {
  return "[{name: \"m\", color: {r: 1, g: 1, b: 1, a: 1}" + fields + "}]";
}

// The view runs along +y and up is +z, so the two are perpendicular and the camera is valid.
const std::string kSceneCamera = "{eye: {x: 0, y: -10, z: 0}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}}";

// Many cases sit on both sides of a limit: 6 decimals pass and 7 fail, a texture of 1 byte passes
// and one of 0 bytes fails. A channel of -0.0 passes because it compares equal to 0, while
// 1.0000001 remains above 1 even when rounded to a 32-bit float. A texture width of 0 is an error
// only when there is a texture.
TEST(ProjectValidationTest, SettingsMaterialsAndLayers) {
  RunProjectCases({
      {"smallest project", {}, nullptr},
      {"no version", {{"version", "0"}}, "Unsupported project version 0; update Quarvel"},
      {"largest version", {{"version", "4294967295"}}, "Unsupported project version 4294967295; update Quarvel"},
      {"6 decimals in yards", {{"decimals", "6"}, {"length_unit", "5"}}, nullptr},
      {"7 decimals", {{"decimals", "7"}}, "Project contains invalid unit settings"},
      {"unit 6", {{"length_unit", "6"}}, "Project contains invalid unit settings"},
      {"colour channel -0", {{"materials", "[{name: \"m\", color: {r: -0.0, g: 0, b: 0, a: 1}}]"}}, nullptr},
      {"colour channel above 1",
       {{"materials", "[{name: \"m\", color: {r: 1.0000001, g: 0, b: 0, a: 1}}]"}},
       "Project contains invalid material color"},
      {"colour channel NaN",
       {{"materials", "[{name: \"m\", color: {r: 0, g: 0, b: 0, a: nan}}]"}},
       "Project contains invalid material color"},
      {"material name with invalid UTF-8",
       {{"materials", "[{name: \"\\xED\\xA0\\x80\", color: {r: 0, g: 0, b: 0, a: 1}}]"}},
       "Project contains a material name with invalid UTF-8"},
      {"texture of 0 bytes",
       {{"materials", MaterialJson(", texture_image: []")}},
       "Project contains invalid material texture"},
      {"texture of 1 byte", {{"materials", MaterialJson(", texture_image: [7]")}}, nullptr},
      {"texture width 0",
       {{"materials", MaterialJson(", texture_image: [7], texture_width: 0")}},
       "Project contains invalid material texture"},
      {"width 0 without a texture", {{"materials", MaterialJson(", texture_width: 0")}}, nullptr},
      {"metallic -0.1",
       {{"materials", MaterialJson(", metallic: -0.1")}},
       "Project contains an invalid material finish"},
      {"roughness 1", {{"materials", MaterialJson(", roughness: 1")}}, nullptr},
      {"empty normal map",
       {{"materials", MaterialJson(", normal_map: []")}},
       "Project contains an invalid material map"},
      {"material plugin data twice",
       {{"materials", MaterialJson(", plugin_data: [{key: \"p\", value: \"\"}, {key: \"p\", value: \"\"}]")}},
       "Project contains plugin data for 'p' twice"},
      {"layer colour above 1",
       {{"layers", "[{name: \"l\", color: {r: 0, g: 2, b: 0, a: 1}}]"}},
       "Project contains invalid layer color"},
      {"layer name with invalid UTF-8",
       {{"layers", "[{name: \"\\xC3\", color: {r: 0, g: 0, b: 0, a: 1}}]"}},
       "Project contains a layer name with invalid UTF-8"},
      // Materials come before any contents.
      {"bad colour and a nonfinite vertex",
       {{"materials", "[{name: \"m\", color: {r: 2, g: 0, b: 0, a: 1}}]"},
        {"root_entities", EntitiesJson({{"vertices", "[{x: nan, y: 0, z: 0}]"}})}},
       "Project contains invalid material color"},
      {"document plugin data with an empty key",
       {{"plugin_data", "[{key: \"\", value: \"\"}]"}},
       "Project contains invalid plugin data"},
  });
}

// Definitions 0 to count - 1, each holding an instance of the next; the last holds `last_places` when given.
std::string DefinitionChain(int count, int last_places = -1) {
  // With count 3 and last_places 1, definition 0 places 1, 1 places 2 and 2 places 1 again, a
  // cycle that definition 0 leads into without being part of it.
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    // A negative last_places leaves the last definition without a child and so ends the chain.
    // With count 1 and last_places 0, the single definition places itself.
    const int child = i + 1 < count ? i + 1 : last_places;
    const std::string containers = child < 0 ? "[]"
                                             : "[{name: \"\", definition: " + std::to_string(child) +
                                                   ", transform: [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]}]";
    // The separator is a plain character pointer, so the text after it is made a std::string for +
    // to join them.
    text += (i == 0 ? "" : ", ") + std::string("{name: \"d\", entities: ") +
            EntitiesJson({{"containers", containers}}) + "}";
  }
  return text + "]";
}

// Depth counts the definitions along a chain, so 256 of them are the deepest that passes. These
// cases set no root contents: nesting is checked among the definitions themselves, whether or not
// the model places them. Cycles have a message of their own, distinct from the one for depth.
TEST(ProjectValidationTest, DefinitionNesting) {
  RunProjectCases({
      {"a chain of 256", {{"definitions", DefinitionChain(256)}}, nullptr},
      {"a chain of 257",
       {{"definitions", DefinitionChain(257)}},
       "Project component nesting exceeds the supported depth of 256"},
      {"a definition placing itself",
       {{"definitions", DefinitionChain(1, 0)}},
       "Project contains cyclic component definitions"},
      {"two definitions placing each other",
       {{"definitions", DefinitionChain(2, 0)}},
       "Project contains cyclic component definitions"},
      {"a cycle entered from its middle",
       {{"definitions", DefinitionChain(3, 1)}},
       "Project contains cyclic component definitions"},
      {"definition name with invalid UTF-8",
       {{"definitions", "[{name: \"\\xFE\", entities: " + EntitiesJson() + "}]"}},
       "Project contains a definition name with invalid UTF-8"},
  });
}

TEST(ProjectValidationTest, CameraScenesTransitionAndSun) {
  // Follows the same rule as MaterialJson: the added fields start with a comma.
  const auto camera = [](const std::string& fields) {
    return "{eye: {x: 0, y: -10, z: 0}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}" + fields + "}";
  };
  const std::string plane = "{point: {x: 0, y: 0, z: 0}, normal: {x: 0, y: 0, z: 1}}";
  // The definition has one section plane and the root two, so S is 3 and scenes may refer to
  // planes 0 to 2 across all contexts. The single layer makes 0 the only valid layer index.
  const JsonFields planes = {
      {"definitions", "[{name: \"d\", entities: " + EntitiesJson({{"section_planes", "[" + plane + "]"}}) + "}]"},
      {"root_entities", EntitiesJson({{"section_planes", "[" + plane + ", " + plane + "]"}})},
      {"layers", "[{name: \"l\", color: {r: 0, g: 0, b: 0, a: 1}}]"}};
  // Each scene case gets its own copy of the shared fields, so a case cannot affect the next one.
  const auto with_scene = [&](const std::string& scene) {
    JsonFields fields = planes;
    fields["scenes"] = "[" + scene + "]";
    return fields;
  };
  // In the case with up along the view, the eye at z = -5 looks along +z, the same direction as
  // up, which leaves the camera's roll undefined. The field of view excludes both 0 and 180, while
  // transition times include both 0 and 60. Mode 2 is rejected here although ReadSceneTransition
  // would read it as 0. 2024 is a leap year and 2026 is not, which decides the two February dates.
  RunProjectCases({
      {"camera", {{"camera", kSceneCamera}}, nullptr},
      {"parallel camera", {{"camera", camera(", perspective: false, field_of_view: 45")}}, nullptr},
      {"eye at the target",
       {{"camera", "{eye: {x: 0, y: 0, z: 0}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}}"}},
       "Project contains an invalid camera"},
      {"up along the view",
       {{"camera", "{eye: {x: 0, y: 0, z: -5}, target: {x: 0, y: 0, z: 0}, up: {x: 0, y: 0, z: 1}}"}},
       "Project contains an invalid camera"},
      {"field of view 180", {{"camera", camera(", field_of_view: 180")}}, "Project contains an invalid camera"},
      {"scene using every list",
       with_scene("{name: \"s\", camera: " + kSceneCamera +
                  ", saves_layers: true, hidden_layers: [0], sections: {section_planes: [0, 2]}}"),
       nullptr},
      {"scene with an empty name", with_scene("{name: \"\", camera: " + kSceneCamera + "}"),
       "Project contains an invalid scene"},
      {"scene name with invalid UTF-8", with_scene("{name: \"\\xC0\\x80\", camera: " + kSceneCamera + "}"),
       "Project contains an invalid scene"},
      {"scene hiding layer -1", with_scene("{name: \"s\", camera: " + kSceneCamera + ", hidden_layers: [-1]}"),
       "Project contains an invalid scene"},
      {"hidden layers checked without saved layers",
       with_scene("{name: \"s\", camera: " + kSceneCamera + ", hidden_layers: [1]}"),
       "Project contains an invalid scene"},
      {"section plane S of S",
       with_scene("{name: \"s\", camera: " + kSceneCamera + ", sections: {section_planes: [3]}}"),
       "Project contains an invalid scene"},
      {"scene camera field of view 0", with_scene("{name: \"s\", camera: " + camera(", field_of_view: 0") + "}"),
       "Project contains an invalid scene"},
      {"transition mode 1", {{"scene_transition", "{mode: 1}"}}, nullptr},
      {"transition mode 2", {{"scene_transition", "{mode: 2}"}}, "Project contains an invalid scene transition"},
      {"transition times 0 and 60", {{"scene_transition", "{glide_time: 0, pause_time: 60}"}}, nullptr},
      {"transition time above 60",
       {{"scene_transition", "{pause_time: 60.001}"}},
       "Project contains an invalid scene transition"},
      {"sun on 29 February 2024", {{"sun", "{year: 2024, month: 2, day: 29}"}}, nullptr},
      {"sun on 29 February 2026", {{"sun", "{year: 2026, month: 2, day: 29}"}}, "Project contains an invalid sun"},
      {"sun azimuth 360", {{"sun", "{azimuth: 360}"}}, "Project contains an invalid sun"},
      // Site names are text for people, not checked here.
      {"sun location with invalid UTF-8", {{"sun", "{location_name: \"\\xFF\"}"}}, nullptr},
  });
}

TEST(ProjectValidationTest, RepeatedRunsAgree) {
  // A cyclic project makes both runs take the failing path, so the comparison covers the error
  // text and would show state left over from the first run.
  const std::vector<uint8_t> bytes = CompileProject({{"definitions", DefinitionChain(3, 1)}});
  const Project& project = *GetSizePrefixedProject(bytes.data());
  EXPECT_EQ(ValidateProject(project), ValidateProject(project));
}

}  // namespace
}  // namespace model::project
