// The assembled document built into a model: units, materials, scenes and cameras, attribute JSON, geometry with its
// reference checks, annotations and warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/detail/AttributesJson.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "conversion/detail/FaceTexturePlacement.h"
#include "conversion/detail/Inches.h"
#include "conversion/detail/PageCameras.h"
#include "conversion/detail/RootOffset.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/LinearDimension.h"
#include "model/Loop.h"
#include "model/SectionPlane.h"
#include "model/Text.h"
#include "model/TextureTransforms.h"
#include "model/Vertex.h"
#include "openskp/ImportSkpFile.h"

namespace openskp {
namespace {

// Infinity and NaN stand for damaged numbers in the tables below. NaN needs its own rows because
// every ordered comparison with it is false, so a range check can treat it differently from an
// infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(SkpConversion, LengthUnitAndVersion) {
  // The unit lookup ignores case, as CENTIMETERS shows. Several spellings share one code:
  // Kilometers gets the 4 of Meters, and foot the 1 of Feet. Text it doesn't know, such as the
  // abbreviation mm, and a document with no unit both give 0, the same code as Inches.
  const std::pair<std::optional<std::string>, uint32_t> units[] = {
      {"Millimeters", 2}, {"CENTIMETERS", 3}, {"Meters", 4}, {"Kilometers", 4}, {"Feet", 1},
      {"foot", 1},        {"Yards", 5},       {"Inches", 0}, {"mm", 0},         {std::nullopt, 0}};
  for (const auto& [text, unit] : units) {
    SCOPED_TRACE(text.value_or("none"));
    EXPECT_EQ(SkpLengthUnit(text), unit);
  }
  // A version counts as legacy only when it has the braces, a whole number and a dot after it, and
  // that number is at most 20. So {20.0.1} passes and {21.0.1} doesn't, while {20} fails for want
  // of the dot and {2a.0} for the stray letter. A negative number parses and is legacy.
  const std::pair<const char*, bool> versions[] = {{"{20.0.1}", true}, {"{21.0.1}", false}, {"{-3.1}", true},
                                                   {"20.0.1", false},  {"{20}", false},     {"{2a.0}", false},
                                                   {"{.1}", false},    {"unknown", false}};
  for (const auto& [text, legacy] : versions) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IsLegacySkpVersion(text), legacy);
  }
}

TEST(SkpConversion, MaterialValues) {
  // The colour divides by 255 to exactly 0.2, 0.4 and 0.6, so a result shows at once whether the
  // material's colour was kept or replaced by white. The width is in inches, and the byte count
  // sets the size of the image data, whose content plays no part.
  const auto textured = [](double width, size_t bytes, bool colorized) {
    return SkpMaterial{.color = {51, 102, 153, 255},
                       .texture = RawTexture{.x_scale = width, .y_scale = 1, .data = std::vector<uint8_t>(bytes, 1)},
                       .colorized = colorized};
  };
  struct Case {
    const char* name;
    SkpMaterial material;
    model::Color color;
    // Metres, and it doubles as the expectation that a texture exists: an empty value means the
    // material must come out without one. A width of 12 inches gives 12 * 0.0254 = 0.3048.
    std::optional<double> width;
    bool too_large = false;
  };
  // Opacity is clamped to the range 0 to 1 before it becomes alpha. A width of 0 or NaN falls back
  // to one inch, 0.0254 m. When the texture is dropped, the material's own colour returns instead
  // of white. The last row is one byte over the limit, and only that reason sets the too-large
  // flag; an empty image doesn't.
  const Case cases[] = {
      {"opacity above 1", {.color = {255, 0, 0, 255}, .opacity = 1.5}, {1, 0, 0, 1}, std::nullopt},
      {"opacity below 0", {.color = {255, 0, 0, 255}, .opacity = -0.2}, {1, 0, 0, 0}, std::nullopt},
      {"half opaque", {.color = {0, 0, 0, 255}, .opacity = 0.5}, {0, 0, 0, 0.5f}, std::nullopt},
      {"untinted texture is white", textured(12, 4, false), {1, 1, 1, 1}, 0.3048},
      {"tinted texture keeps its colour", textured(0, 4, true), {0.2f, 0.4f, 0.6f, 1}, 0.0254},
      {"unusable width is an inch", textured(kNan, 4, false), {1, 1, 1, 1}, 0.0254},
      {"no image bytes", textured(12, 0, false), {0.2f, 0.4f, 0.6f, 1}, std::nullopt},
      {"over 32 MiB is left out", textured(12, (32u << 20) + 1, false), {0.2f, 0.4f, 0.6f, 1}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SkpMaterialValues values = ConvertSkpMaterial(c.material);
    EXPECT_EQ(values.color, c.color);
    EXPECT_EQ(values.texture.has_value(), c.width.has_value());
    // The presence check above doesn't stop the test on a mismatch, so both values are tested
    // again here before either is dereferenced.
    if (values.texture && c.width) {
      EXPECT_NEAR(values.texture->width, *c.width, 1e-12);
    }
    EXPECT_EQ(values.texture_too_large, c.too_large);
  }
}

TEST(SkpConversion, AttributesJson) {
  const auto text = [](std::string value) { return ParsedAttribute{.kind = ParsedAttribute::kText, .text = value}; };
  const ParsedAttribute point{.kind = ParsedAttribute::kPoint, .point = {1, 2.5, -3}};
  struct Case {
    const char* name;
    AttributeDictionaries dictionaries;
    std::optional<std::string> json;
  };
  // No dictionaries give no JSON at all, but an empty dictionary is kept as {}. Keys come out in
  // byte order, so l precedes n and B precedes a. Point coordinates keep a decimal point (1.0)
  // where integers have none (-7). An unknown kind and a default attribute both become null. The
  // lone byte FF isn't valid UTF-8 and turns into the replacement character EF BF BD, while the
  // two-byte C3 A9 passes through.
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"an empty dictionary", {{"d", {}}}, R"({"d":{}})"},
      {"kinds",
       {{"d",
         {{"b", {.kind = ParsedAttribute::kBoolean, .int_value = 1}},
          {"f", {.kind = ParsedAttribute::kBoolean, .int_value = 0}},
          {"i", {.kind = ParsedAttribute::kInteger, .int_value = -7}},
          {"n", {.kind = ParsedAttribute::kNumber7, .number = 0.5}},
          {"p", point},
          {"l", {.kind = ParsedAttribute::kList, .items = {point, text("x")}}},
          {"u", {.kind = 9}},
          {"z", {}}}}},
       R"({"d":{"b":true,"f":false,"i":-7,"l":[[1.0,2.5,-3.0],"x"],"n":0.5,"p":[1.0,2.5,-3.0],"u":null,"z":null}})"},
      {"text bytes",
       {{"B", {{"k", text("caf\xC3\xA9 \xFF")}}}, {"a", {}}},
       "{\"B\":{\"k\":\"caf\xC3\xA9 \xEF\xBF\xBD\"},\"a\":{}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SkpAttributesToJson(c.dictionaries), c.json);
  }
}

// The defaults describe a usable perspective lens of 35 degrees, so a test names only what it
// changes. The positions and the height are in inches, and the scene's layer names stay empty.
SkpScene Page(std::string name, Vec3 eye, Vec3 target, Vec3 up, double fov = 35, bool orthographic = false,
              double height = 0) {
  return {
      .name = std::move(name),
      .camera = {
          .eye = eye, .target = target, .up = up, .fov = fov, .orthographic = orthographic, .ortho_height = height}};
}

TEST(SkpConversion, PageCameras) {
  struct Case {
    const char* name;
    SkpScene page;
    bool camera;
  };
  // The eye is 100 inches in front of the origin, looking along y with z up. That camera is valid,
  // so each refused row below fails through the one value it changes.
  const Vec3 eye{0, -100, 0}, origin{0, 0, 0}, up{0, 0, 1};
  // The field of view must lie strictly between 0 and 180 degrees, so 179.9 passes and 180
  // doesn't. An up vector of (0, 2, 0) is parallel to the line of sight, which leaves no sideways
  // direction to build a view from. The height must be positive for an orthographic page, but a
  // perspective page with height -1 is still accepted.
  const Case cases[] = {
      {"perspective", Page("", eye, origin, up), true},
      {"field of view 0", Page("", eye, origin, up, 0), false},
      {"field of view 180", Page("", eye, origin, up, 180), false},
      {"field of view 179.9", Page("", eye, origin, up, 179.9), true},
      {"field of view NaN", Page("", eye, origin, up, kNan), false},
      {"eye at the target", Page("", origin, origin, up), false},
      {"zero up", Page("", eye, origin, {0, 0, 0}), false},
      {"up along the line of sight", Page("", eye, origin, {0, 2, 0}), false},
      {"infinite eye", Page("", {kInf, 0, 0}, origin, up), false},
      {"orthographic of height 0", Page("", eye, origin, up, 35, true, 0), false},
      {"orthographic of negative height", Page("", eye, origin, up, 35, true, -1), false},
      {"perspective ignores the height", Page("", eye, origin, up, 35, false, -1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeSkpPageCamera(c.page).has_value(), c.camera);
  }
  // A height of 100 inches becomes 2.54 m. The field of view of 90 degrees is kept with the
  // orthographic camera because the conversion to a view camera below depends on it.
  const auto orthographic = MakeSkpPageCamera(Page("", {0, 0, 100}, origin, {0, 1, 0}, 90, true, 100));
  ASSERT_TRUE(orthographic);
  EXPECT_NEAR(orthographic->orthographicHeight, 2.54, 1e-12);
  EXPECT_FALSE(orthographic->perspective);
  // The view camera moves the eye along the line of sight until its field of view spans the
  // orthographic height at the target: (2.54 / 2) / tan(45 degrees) = 1.27 m, instead of the
  // stored 2.54 m. The target stays put.
  const ViewCameraValues view = SkpCameraToViewCamera(*orthographic);
  EXPECT_NEAR(view.eye.z, 1.27, 1e-12);
  EXPECT_EQ(view.target, (cgmath::Point3<double>{0, 0, 0}));
  EXPECT_EQ(view.field_of_view, 90);

  // The second page has its eye at its target and is dropped. Unnamed scenes are numbered by their
  // place among the scenes kept, and a named scene uses up a number too: the fourth page is the
  // third one kept, hence Scene 3.
  const SkpScenes scenes = MakeSkpScenes({Page("", eye, origin, up), Page("", origin, origin, up),
                                          Page("Named", eye, origin, up), Page("", eye, origin, up)});
  std::vector<std::string> names;
  for (const model::Scene& scene : scenes.scenes) names.push_back(scene.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Scene 1", "Named", "Scene 3"}));
  EXPECT_EQ(scenes.without_camera, 1u);
}

// The texture position in repeats that the file's matrix gives a point (inches) of a face with the stored normal,
// read as the file's own mesh does: (u, v) along the file's axes, then M^-1 (u, v, 1) with M's columns (m0, m1, m2),
// (m3, m4, m5), (m6, m7, m8), by Cramer's rule, then divided by the repeat size in inches.
std::array<double, 2> FileTextureUv(const std::array<double, 9>& m, const Vec3& normal, const Vec3& point,
                                    double repeat_inches) {
  const SkpTextureAxes axes = SkpTextureAxesOf(normal);
  const auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const Vec3 rhs{dot(point, axes.u), dot(point, axes.v), 1};
  // The determinant of the matrix whose columns are the three arguments. The order of the
  // arguments matters, since swapping two of them flips the sign.
  const auto det = [](const Vec3& c0, const Vec3& c1, const Vec3& c2) {
    return c0[0] * (c1[1] * c2[2] - c2[1] * c1[2]) - c1[0] * (c0[1] * c2[2] - c2[1] * c0[2]) +
           c2[0] * (c0[1] * c1[2] - c1[1] * c0[2]);
  };
  const Vec3 c0{m[0], m[1], m[2]}, c1{m[3], m[4], m[5]}, c2{m[6], m[7], m[8]};
  const double d = det(c0, c1, c2);
  // Cramer's rule puts the right-hand side in place of one column at a time. Dividing by w below
  // gives the perspective; without perspective terms w is 1. For the matrix 0, 2, 0, -2, 0, 0, 6,
  // 0, 1 a point at (6, 2) along the axes solves to (1, 0), so with a repeat of 24 inches it shows
  // 1/24 of a repeat along u.
  const double u = det(rhs, c1, c2) / d, v = det(c0, rhs, c2) / d, w = det(c0, c1, rhs) / d;
  return {u / w / repeat_inches, v / w / repeat_inches};
}

// Wherever the file's axes and the model's differ, the carried placement shows each point the texture position the
// file gives it.
TEST(SkpConversion, FaceTexturePlacementShowsWhatTheFileShows) {
  const double s = std::sqrt(0.5);
  // Besides axis-aligned and slanted directions, the last three lean from the vertical by only
  // about 0.0005 to 0.002, so the choice of axes is tried close to the vertical as well as exactly
  // on it.
  const Vec3 normals[] = {{0, 0, 1},     {0, 0, -1},     {0, -1, 0},           {1, 0, 0},     {s, 0, -s},
                          {0.6, 0.8, 0}, {0.0005, 0, 1}, {0.0005, 0.0002, -1}, {0, 0.002, -1}};
  const std::array<double, 9> matrices[] = {
      {1, 0, 0, 0, 1, 0, 0, 0, 1},              // the default placement
      {0, 2, 0, -2, 0, 0, 6, 0, 1},             // turned, enlarged, moved
      {1.5, 0.25, 0, -0.5, 0.75, 0, 3, -4, 1},  // sheared
      {1, 0, 0.01, 0, 1, 0.002, 0, 0, 1},       // with perspective
  };
  // The origin shows the offset alone, the next two points the direction and scale along x and y.
  // The last has mixed signs and lies off most of the planes, so it has to be projected first.
  const Vec3 points[] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {3, -7, 5}};
  constexpr double kRepeatInches = 24;
  // The normal is taken by value because it is normalised in the loop: (0.0005, 0, 1), for one, is
  // slightly longer than 1, and the projection onto the plane below holds only for a unit normal.
  for (Vec3 normal : normals) {
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    for (double& value : normal) value /= length;
    for (const auto& matrix : matrices) {
      SCOPED_TRACE(::testing::Message() << "normal " << normal[0] << " " << normal[1] << " " << normal[2] << ", matrix "
                                        << matrix[0] << " " << matrix[1] << " " << matrix[2] << " ...");
      const auto placement = SkpFaceTexturePlacement(matrix, normal);
      ASSERT_TRUE(placement);
      for (const Vec3& p : points) {
        // A point of the face's plane through the origin: the part along the normal taken away.
        const double along = p[0] * normal[0] + p[1] * normal[1] + p[2] * normal[2];
        const Vec3 on_plane{p[0] - along * normal[0], p[1] - along * normal[1], p[2] - along * normal[2]};
        const auto expected = FileTextureUv(matrix, normal, on_plane, kRepeatInches);
        // The model's side works in metres, so the point and the repeat size are both scaled by
        // 0.0254, 24 inches becoming 0.6096 m. The placement is given no repeat size and must come
        // out right for this one.
        const cgmath::Point2<double> uv = model::ComputeTextureUV(
            {on_plane[0] * 0.0254, on_plane[1] * 0.0254, on_plane[2] * 0.0254}, {normal[0], normal[1], normal[2]},
            {kRepeatInches * 0.0254, kRepeatInches * 0.0254}, placement);
        EXPECT_NEAR(uv.x, expected[0], 1e-9);
        EXPECT_NEAR(uv.y, expected[1], 1e-9);
      }
    }
  }
}

TEST(SkpConversion, FaceTexturePlacementRefusals) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // A missing matrix, one that can't be inverted and one holding a value that isn't finite all
  // give no placement. In the singular row the second column is twice the first. The last two rows
  // have a sound upper part and a bad number only among the final three values, so those have to
  // be examined as well.
  const std::optional<std::array<double, 9>> dropped[] = {
      std::nullopt,
      std::array<double, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0},
      std::array<double, 9>{1, 0, 0, 2, 0, 0, 0, 0, 1},  // singular
      std::array<double, 9>{1, 0, 0, 0, 1, 0, kInfinity, 0, 1},
      std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, kNan, 1},
  };
  for (const auto& matrix : dropped) EXPECT_FALSE(SkpFaceTexturePlacement(matrix, {0, 0, 1}));
  // The matrix here is a good one; the normal alone is enough for a refusal, because no texture
  // axes can be derived from NaN.
  EXPECT_FALSE(SkpFaceTexturePlacement(std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}, {kNan, 0, 1}));
  // Where the axes agree, the matrix passes unchanged.
  const std::array<double, 9> sheared{1.5, 0.25, 0, -0.5, 0.75, 0, 3, -4, 1};
  // Exact equality, not a tolerance: for a face looking straight up, no rounding may creep into
  // the nine values.
  EXPECT_EQ(SkpFaceTexturePlacement(sheared, {0, 0, 1}), sheared);
}

// A square face on a layer, with a material; an instance of a second definition.
SkpDocument Square() {
  // Other tests edit this document by id, so the numbering is part of its contract: vertices 1 to
  // 4, edges 11 to 14, face 21, material 5 and definition 2. The corners run counter-clockwise
  // seen from above, and lengths are in inches.
  SkpDocument document;
  SkpDefinition& root = document.root;
  const Vec3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int64_t i = 0; i < 4; ++i) root.vertices[i + 1] = {.id = i + 1, .position = corners[i]};
  // Each edge runs from its corner to the next, and the remainder closes the ring: edge 14 starts
  // at vertex 4 and ends at (3 + 1) % 4 + 1 = 1. The loop below can therefore use all four edges
  // forward, with direction 1.
  for (int64_t i = 0; i < 4; ++i) root.edges[i + 11] = {.id = i + 11, .start = i + 1, .end = (i + 1) % 4 + 1};
  // The layer Walls isn't in the document's layer list, so a conversion has to make it from the
  // face's mention unless a test lists it.
  root.faces[21] = {{.loops = {{{11, 1}, {12, 1}, {13, 1}, {14, 1}}}, .front_material_id = 5, .layer = "Walls"}, 21};
  document.materials.push_back({.name = "Brick", .color = {200, 0, 0, 255}, .id = 5});
  // Faces name a material by id, and this index leads from the id to the position in the list. It
  // has to be kept in step with the order of the materials.
  document.material_index[5] = 0;
  document.definitions[2] = {.id = 2, .guid = "G2", .name = "Window"};
  // The 13 numbers are nine for the axes, three for the translation in inches and a final scale
  // that applies to the axes and the translation alike. The instance has no GUID, so it finds its
  // definition by id alone.
  root.instances.push_back(
      {.name = "w", .definition_id = 2, .transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0, 1}, .layer = "Layer0"});
  return document;
}

// The square after `edit`, converted.
std::expected<ImportedModel, ImportError> ConvertEditedSquare(void (*edit)(SkpDocument&)) {
  SkpDocument document = Square();
  edit(document);
  return ConvertSkpModel(document);
}

TEST(SkpConversion, BuildsTheContents) {
  SkpDocument document = Square();
  document.units = "Feet";
  document.model_attributes["m"]["k"] = {.kind = ParsedAttribute::kInteger, .int_value = 3};
  document.root.instances[0].attributes["d"] = {};
  document.root.instances[0].transform[12] = 2;  // a scale the placement must apply
  // Texts, dimensions and section planes each come in pairs, one usable and one not: a label
  // without an anchor, a dimension whose ends coincide and a plane with a zero normal. The usable
  // plane's normal has length 2, so a unit normal isn't required of the file.
  document.root.texts.push_back({.label = "door", .anchor_point = Vec3{1, 2, 3}});
  document.root.texts.push_back({.label = ""});
  document.root.dimensions.push_back({.start = Vec3{0, 0, 0}, .end = Vec3{100, 0, 0}});
  document.root.dimensions.push_back({.start = Vec3{0, 0, 0}, .end = Vec3{0, 0, 0}});
  document.root.section_planes.push_back({.normal = {0, 0, 2}, .distance = -10});
  document.root.section_planes.push_back({.normal = {0, 0, 0}, .distance = 1});

  auto imported = ConvertSkpModel(document);
  ASSERT_TRUE(imported) << imported.error().message;
  const model::Model& model = imported->model;
  EXPECT_EQ(model.GetLengthUnit(), 1u);
  EXPECT_EQ(model.GetPluginData("@skp"), R"({"m":{"k":3}})");
  const model::Entities root = model.GetRootEntities();
  ASSERT_EQ(root.GetFaces().size(), 1u);
  EXPECT_EQ(root.GetEdges().size(), 4u);
  ASSERT_EQ(root.GetInstances().size(), 1u);
  const auto placement = root.GetInstances()[0].GetTransformation().ToArray();
  EXPECT_EQ(placement[0], 2.0);
  // The scale of 2 doubles the stored 100 inches, giving 5.08 m along x, just as it turns the
  // first axis value from 1 into 2 above.
  EXPECT_NEAR(placement[9], 200 * 0.0254, 1e-12);
  EXPECT_EQ(root.GetInstances()[0].GetPluginData("@skp"), R"({"d":{}})");
  EXPECT_EQ(root.GetTexts().size(), 1u);
  EXPECT_EQ(root.GetDimensions().size(), 1u);
  ASSERT_EQ(root.GetSectionPlanes().size(), 1u);
  // The unreadable label and the dimension share one warning. The plane with the zero normal is
  // dropped without a mention, and comparing the whole list confirms that.
  EXPECT_EQ(imported->warnings,
            (std::vector<ImportWarning>{
                {3, "1 text label(s) and 1 dimension(s) had no position Quarvel could read and were not imported."}}));
}

constexpr std::string_view kIncomplete =
    "The model is incomplete: parts of the file couldn't be read and are missing: ";

TEST(SkpConversion, DamagedElementsAreLeftOutAndCounted) {
  struct Case {
    const char* name;
    // A plain function pointer, so the edits in the table must be lambdas that capture nothing.
    void (*edit)(SkpDocument&);
    // What must remain in the root after the edit; the untouched square has 1 face, 4 edges and 1
    // instance.
    size_t faces, edges, instances;
    const char* left_out = "1 face";
  };
  // Damage takes out the element and whatever depends on it, no more. With vertex 99 missing, edge
  // 11 goes and the face with it, leaving three edges; when only the face's reference is bad, its
  // four edges stay. Swapping the first two uses makes edge 12 end at vertex 3 while edge 11
  // starts at vertex 1, so the loop no longer connects. A placement needs all 13 numbers, finite,
  // with a scale other than 0.
  const Case cases[] = {
      // The face loses its edge too.
      {"missing vertex", [](SkpDocument& d) { d.root.edges[11].end = 99; }, 0, 3, 1, "1 face and 1 edge"},
      {"missing edge", [](SkpDocument& d) { d.root.faces[21].loops[0][1].edge_id = 99; }, 0, 4, 1},
      {"orientation", [](SkpDocument& d) { d.root.faces[21].loops[0][1].direction = 0; }, 0, 4, 1},
      {"loop out of order",
       [](SkpDocument& d) { std::swap(d.root.faces[21].loops[0][0], d.root.faces[21].loops[0][1]); }, 0, 4, 1},
      {"missing definition", [](SkpDocument& d) { d.root.instances[0].definition_id = 7; }, 1, 4, 0, "1 placement"},
      {"transform size", [](SkpDocument& d) { d.root.instances[0].transform.resize(11); }, 1, 4, 0, "1 placement"},
      {"scale 0", [](SkpDocument& d) { d.root.instances[0].transform[12] = 0; }, 1, 4, 0, "1 placement"},
      {"infinite translation", [](SkpDocument& d) { d.root.instances[0].transform[9] = kInf; }, 1, 4, 0, "1 placement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto imported = ConvertEditedSquare(c.edit);
    ASSERT_TRUE(imported) << imported.error().message;
    const model::Entities root = imported->model.GetRootEntities();
    EXPECT_EQ(root.GetFaces().size(), c.faces);
    EXPECT_EQ(root.GetEdges().size(), c.edges);
    EXPECT_EQ(root.GetInstances().size(), c.instances);
    // The whole list is compared, so each kind of damage must give exactly one warning, with the
    // counts and the place in its text.
    EXPECT_EQ(imported->warnings,
              (std::vector<ImportWarning>{{4, std::string(kIncomplete) + c.left_out + " at the model's top level."}}));
  }
  // A missing material is an error that names it.
  SkpDocument document = Square();
  // Unlike damaged geometry, which is left out with a warning, a material the file lacks fails the
  // whole conversion. The message says which side of the face refers to it.
  document.root.faces[21].back_material_id = 6;
  const auto imported = ConvertSkpModel(document);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error(), (ImportError{2,
                                           "at the model's top level: the back of a face uses a material the file "
                                           "doesn't hold (face back references missing material 6)"}));
  // An unknown definition id still resolves through the GUID.
  document = Square();
  // Id 7 doesn't exist, as in the missing definition row above, but there the GUID was empty and
  // the placement was lost. Here G2 leads to definition 2.
  document.root.instances[0].definition_id = 7;
  document.root.instances[0].guid = "G2";
  EXPECT_TRUE(ConvertSkpModel(document));
}

TEST(SkpConversion, ShortEdgesMergeTheirEnds) {
  const ImportWarning merged{2,
                             "1 edge(s) shorter than the model's smallest distance were merged into a single point."};
  struct Case {
    const char* name;
    void (*edit)(SkpDocument&);
    size_t faces, edges, vertices;
    std::vector<ImportWarning> warnings;
  };
  const Case cases[] = {
      // A fifth corner 1e-200 inches from the first, joined to it by an edge of the face's loop.
      {"inside a loop",
       [](SkpDocument& d) {
         // Edge 14 now ends at the new corner and edge 15 leads back to vertex 1, so the loop has
         // five edges. The distance is so small that its square underflows to zero in a double.
         // Merging must restore the square of four corners and four edges.
         d.root.vertices[5] = {.id = 5, .position = {1e-200, 0, 0}};
         d.root.edges[14].end = 5;
         d.root.edges[15] = {.id = 15, .start = 5, .end = 1};
         d.root.faces[21].loops[0].push_back({15, 1});
       },
       1,
       4,
       4,
       {merged}},
      {"loose, with identical ends",
       [](SkpDocument& d) { d.root.edges[15] = {.id = 15, .start = 1, .end = 1}; },
       1,
       4,
       4,
       {merged}},
      {"loose, apart by a thousandth of the tolerance",
       [](SkpDocument& d) {
         // Dividing by 0.0254 makes the gap 1e-12 m once converted. It lies along z, so the height
         // check after the conversion shows which end survived: vertex 1 at height 0, which the
         // square uses, and not the new one above it.
         d.root.vertices[5] = {.id = 5, .position = {0, 0, 1e-12 / 0.0254}};
         d.root.edges[15] = {.id = 15, .start = 1, .end = 5};
       },
       1,
       4,
       4,
       {merged}},
      // The vertex the edge merges onto joins nothing else: it goes with the edge.
      {"loose and alone, above the square",
       [](SkpDocument& d) {
         // Both ends are 500 inches up, 12.7 m, and touch nothing else. If the merged point were
         // left behind, it would show both in the vertex count and in the height check.
         d.root.vertices[5] = {.id = 5, .position = {0, 0, 500}};
         d.root.vertices[6] = {.id = 6, .position = {0, 0, 500 + 1e-12 / 0.0254}};
         d.root.edges[15] = {.id = 15, .start = 5, .end = 6};
       },
       1,
       4,
       4,
       {merged}},
      {"a face left with two corners",
       [](SkpDocument& d) {
         // The other three corners move onto vertex 1, so all four edges have no length and merge
         // into one point. That leaves nothing to bound a face and nothing to keep the point for.
         // The face is reported as left out ahead of the merged edges.
         for (int64_t id = 2; id <= 4; ++id) d.root.vertices[id].position = {0, 0, 0};
       },
       0,
       0,
       0,
       {{4, std::string(kIncomplete) + "1 face at the model's top level."},
        {2, "4 edge(s) shorter than the model's smallest distance were merged into a single point."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto imported = ConvertEditedSquare(c.edit);
    ASSERT_TRUE(imported) << imported.error().message;
    const model::Entities root = imported->model.GetRootEntities();
    EXPECT_EQ(root.GetFaces().size(), c.faces);
    EXPECT_EQ(root.GetEdges().size(), c.edges);
    EXPECT_EQ(root.GetVertices().size(), c.vertices);
    // Exact zero is intended: the surviving position must be the square's own, not a midpoint of
    // the two merged ends.
    for (const model::Vertex& vertex : root.GetVertices()) EXPECT_EQ(vertex.GetPosition().z, 0.0);
    EXPECT_EQ(imported->warnings, c.warnings);
  }
}

// Adds a clockwise square loop (a hole of the counter-clockwise square face) to face 21, its vertices and edges
// numbered from `first_id`.
void AddHole(SkpDocument& document, double x0, double y0, double x1, double y1, int64_t first_id) {
  SkpDefinition& root = document.root;
  // From (x0, y0) the corners go up y first and then along x, which is clockwise seen from above
  // as long as x0 < x1 and y0 < y1.
  const Vec3 corners[] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  std::vector<RawEdgeUse> loop;
  for (int64_t i = 0; i < 4; ++i) {
    root.vertices[first_id + i] = {.id = first_id + i, .position = corners[i]};
    // Vertices take first_id to first_id + 3 and edges first_id + 10 to first_id + 13. Calls on
    // one document therefore need starting ids far enough apart, and clear of the square's own;
    // the tests use 100 and 200.
    root.edges[first_id + 10 + i] = {.id = first_id + 10 + i, .start = first_id + i, .end = first_id + (i + 1) % 4};
    loop.push_back({first_id + 10 + i, 1});
  }
  // The hole goes after the loops already there, so the outer boundary remains the first loop.
  root.faces[21].loops.push_back(std::move(loop));
}

TEST(SkpConversion, NestedHolesAreMergedAndCounted) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> holes;
    // The outer boundary is counted too: two separate holes make 3 loops, and two holes merged
    // into one make 2.
    size_t loops_after;
    std::vector<ImportWarning> warnings;
  };
  const std::vector<ImportWarning> merged{
      {0, "1 face(s) contained overlapping or nested holes; their hole interiors were merged during import."}};
  // In the nested row the second hole lies wholly inside the first, so the union is the larger
  // square. In the overlapping row the two share the square from 3 to 4, and their union is a
  // single outline. Holes that don't touch are left as they are, without a warning.
  const Case cases[] = {
      {"apart", {{1, 1, 3, 3}, {5, 5, 8, 8}}, 3, {}},
      {"nested", {{1, 1, 6, 6}, {2, 2, 3, 3}}, 2, merged},
      {"overlapping", {{1, 1, 4, 4}, {3, 3, 6, 6}}, 2, merged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkpDocument document = Square();
    int64_t first_id = 100;
    for (const auto& [x0, y0, x1, y1] : c.holes) {
      AddHole(document, x0, y0, x1, y1, first_id);
      first_id += 100;
    }
    const auto imported = ConvertSkpModel(document);
    ASSERT_TRUE(imported) << imported.error().message;
    EXPECT_EQ(imported->model.GetRootEntities().GetFaces()[0].GetLoops().size(), c.loops_after);
    EXPECT_EQ(imported->warnings, c.warnings);
  }
  // The holes' warning comes first.
  SkpDocument document = Square();
  AddHole(document, 1, 1, 6, 6, 100);
  AddHole(document, 2, 2, 3, 3, 200);
  const Vec3 origin{0, 0, 0}, up{0, 0, 1};
  document.scenes = {Page("", origin, origin, up)};
  const auto imported = ConvertSkpModel(document);
  ASSERT_TRUE(imported) << imported.error().message;
  ASSERT_EQ(imported->warnings.size(), 2u);
  EXPECT_EQ(imported->warnings[0], merged[0]);
  EXPECT_EQ(imported->warnings[1].kind, 1);
}

TEST(SkpConversion, LayersScenesAndLargeTextures) {
  SkpDocument document = Square();
  // Walls is listed twice with opposite visibility. The first entry has to win: the face on Walls
  // is expected to sit on a hidden layer.
  document.layers = {{.name = "Walls", .color = {255, 0, 0}, .hidden = true},
                     {.name = "Walls", .color = {0, 255, 0}},
                     {.name = "Layer0"},
                     {.name = ""}};
  const Vec3 eye{0, -100, 0}, origin{0, 0, 0}, up{0, 0, 1};
  // The first scene has no usable camera, so the import's camera has to come from Front, the first
  // scene that is kept: its eye at y = -100 inches becomes -2.54 m.
  document.scenes = {Page("", origin, origin, up), Page("Front", eye, origin, up)};
  // These are the layers the scene hides. Only Walls ends up in the result; Layer0 and a name no
  // layer has are passed over without an error or a warning.
  document.scenes[1].layer_names = {"Walls", "Layer0", "Unknown"};
  document.materials.push_back(
      {.name = "Huge",
       .color = {9, 9, 9, 255},
       .texture = RawTexture{.x_scale = 1, .y_scale = 1, .data = std::vector<uint8_t>((32u << 20) + 1, 1)}});
  const auto imported = ConvertSkpModel(document);
  ASSERT_TRUE(imported) << imported.error().message;
  ASSERT_EQ(imported->model.GetScenes().size(), 1u);
  const model::Scene& scene = imported->model.GetScenes()[0];
  EXPECT_EQ(scene.name, "Front");
  ASSERT_TRUE(scene.hidden_layers);
  EXPECT_EQ(scene.hidden_layers->size(), 1u);
  const auto faces = imported->model.GetRootEntities().GetFaces();
  ASSERT_TRUE(faces[0].GetLayer());
  EXPECT_EQ(faces[0].GetLayer()->GetId(), scene.hidden_layers->front());
  EXPECT_FALSE(faces[0].GetLayer()->IsVisible());
  ASSERT_TRUE(imported->camera);
  EXPECT_NEAR(imported->camera->eye[1], -2.54, 1e-12);
  // Only the image is left out; the material itself is kept and is found here by name.
  for (const model::Material& material : imported->model.GetMaterials()) {
    if (material.GetName() == "Huge") {
      EXPECT_FALSE(material.GetTexture());
    }
  }
  // The scene warning precedes the texture warning. The repeated and the unnamed layer give no
  // warning of their own.
  EXPECT_EQ(imported->warnings,
            (std::vector<ImportWarning>{{1, "1 scene(s) had no usable camera and were not imported."},
                                        {5, "1 texture(s) larger than 32 MiB were left out."}}));
}

// Definitions are built in batches, the next planned while one is built: a layer the file never lists is made once,
// where a face first names it, and faces in later batches land on it whichever batch made it.
TEST(SkpConversion, UnlistedLayersAcrossDefinitionBatches) {
  SkpDocument document = Square();
  document.definitions.clear();
  // The one instance refers to definition 2, which the line above has just removed; it has to go
  // before the root is copied into each definition.
  document.root.instances.clear();
  constexpr int64_t kDefinitions = 300;
  for (int64_t k = 0; k < kDefinitions; ++k) {
    // Each definition gets its own copy of the square under the same vertex, edge and face ids, so
    // those ids are unique only within a definition.
    SkpDefinition definition = document.root;
    definition.id = 100 + k;
    definition.guid = "G" + std::to_string(k);
    definition.name = "D" + std::to_string(k);
    // Walls is named by the root's own face and by the first 100 definitions, Roof only from the
    // 101st on. Roof is thus first met well after conversion has begun, and 200 definitions then
    // share it.
    definition.faces[21].layer = k < 100 ? "Walls" : "Roof";
    document.definitions[definition.id] = std::move(definition);
  }
  const auto imported = ConvertSkpModel(document);
  ASSERT_TRUE(imported) << imported.error().message;
  std::map<std::string, model::EntityId> layer_ids;
  for (const model::Layer& layer : imported->model.GetLayers()) {
    // Inserting reports false for a name already in the map, so a layer made twice by different
    // batches fails here by name.
    EXPECT_TRUE(layer_ids.emplace(layer.GetName(), layer.GetId()).second) << layer.GetName();
  }
  ASSERT_TRUE(layer_ids.contains("Walls") && layer_ids.contains("Roof"));
  const auto definitions = imported->model.GetDefinitions();
  ASSERT_EQ(definitions.size(), static_cast<size_t>(kDefinitions));
  for (const model::ComponentDefinition& definition : definitions) {
    const auto faces = definition.GetEntities().GetFaces();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_TRUE(faces[0].GetLayer()) << definition.GetName();
    // The number is read back from the name, D37 giving 37, so the check doesn't depend on the
    // order in which the model returns its definitions.
    const bool early = std::stoi(definition.GetName().substr(1)) < 100;
    EXPECT_EQ(faces[0].GetLayer()->GetId(), layer_ids.at(early ? "Walls" : "Roof")) << definition.GetName();
  }
}

// 499,999 m east and 4,999,990 m north of the origin, in inches: survey coordinates.
constexpr Vec3 kSurveySite{19'685'000, 196'850'000, 0};
Vec3 Shifted(const Vec3& a, const Vec3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// The square and its instance moved by `at`, the square tilted up along y (its normal (0, -1, 1) / sqrt 2) and its
// face textured on the front.
SkpDocument TiltedSquareAt(const Vec3& at, const std::array<double, 9>& texture) {
  SkpDocument document = Square();
  for (auto& [id, vertex] : document.root.vertices) {
    const Vec3 p = vertex.position;
    // The old y serves as both y and z, so the corner (10, 10, 0) becomes (10, 10, 10) and the
    // square lies in the plane z = y before the shift.
    vertex.position = Shifted(at, {p[0], p[1], p[1]});
  }
  // Adding to the stored translation moves the placement by the same amount only because this
  // instance's scale is 1.
  for (size_t axis = 0; axis < 3; ++axis) document.root.instances[0].transform[9 + axis] += at[axis];
  SkpFace& face = document.root.faces[21];
  // The normal is stored apart from the corners and has to be set to match their tilt, since the
  // texture axes are derived from it.
  face.normal = {0, -std::sqrt(0.5), std::sqrt(0.5)};
  face.front_texture_matrix = texture;
  return document;
}

// The box of everything the root places decides the offset: its own positions, and its instances' origins and what
// they place through every level; contents in the range, or spanning more than it, stay where they are.
TEST(SkpConversion, TheRootOffsetComesFromWhatTheRootPlaces) {
  const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The root places a definition at the site, which places a square of 400 inches 200 inches along x: the square
  // reaches 15.24 m east of the site and 10.16 m north, the placements' origins alone 5.08 m east.
  SkpDocument nested;
  // The box runs from the site's placement, at 499,999 m east, to the far side of the square 15.24
  // m beyond. Its middle is 500,006.62, rounded to 500,007; north it is 4,999,990 + 5.08, rounded
  // to 4,999,995. The origins alone would give 500,002, so the expected value shows that the
  // nested geometry was followed.
  nested.definitions[2] = {.id = 2, .guid = "G2", .name = "Site"};
  nested.definitions[3] = {.id = 3, .guid = "G3", .name = "Shed"};
  SkpDefinition& shed = nested.definitions[3];
  const SkpDocument square = Square();
  shed.vertices = square.root.vertices;
  // The side grows from 10 to 400 inches, 10.16 m, large enough to change the rounded offset.
  for (auto& [id, vertex] : shed.vertices) {
    for (double& value : vertex.position) value *= 40;
  }
  shed.edges = square.root.edges;
  nested.definitions[2].instances.push_back(
      {.definition_id = 3, .transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 200, 0, 0, 1}});
  nested.root.instances.push_back(
      {.definition_id = 2, .transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, kSurveySite[0], kSurveySite[1], 0, 1}});
  SkpDocument placed_far = Square();
  // The square stays at the origin while its instance lies 150 km away, so the middle of the box
  // is 75 km east. The 0.254 m of the square along y rounds to 0.
  placed_far.root.instances[0].transform[9] = 150'000 / 0.0254;
  SkpDocument wide = Square();
  // One corner 300 km away makes the contents too wide for a shift to bring them into range, so no
  // offset is given although the box reaches beyond it.
  wide.root.vertices[1].position = {300'000 / 0.0254, 0, 0};
  struct Case {
    const char* name;
    SkpDocument document;
    std::optional<cgmath::Vector3<double>> offset;
  };
  const Case cases[] = {
      {"in the range", Square(), std::nullopt},
      // The instance's origin lies 2.54 m east of the site.
      {"the root's own square at the site", TiltedSquareAt(kSurveySite, identity),
       cgmath::Vector3<double>{500'000, 4'999'990, 0}},
      {"a square placed at the site through two levels", std::move(nested),
       cgmath::Vector3<double>{500'007, 4'999'995, 0}},
      {"a placement alone beyond the range", std::move(placed_far), cgmath::Vector3<double>{75'000, 0, 0}},
      {"300 km wide", std::move(wide), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The offsets can be compared exactly because they are whole metres.
    EXPECT_EQ(SkpRootOffset(c.document), c.offset);
  }
}

// Every position the root holds moves by the one offset, and what the model then holds lies where the file puts it
// less that offset: vertices, a scaled placement, a text, a dimension and a section plane; a face's texture shows at
// each moved corner what the file shows at the corner, on either side and under a perspective placement too.
TEST(SkpConversion, MovingTheRootMovesEveryPositionItHolds) {
  // The dimension and the text reach 2.5 m further east than the square.
  const cgmath::Vector3<double> offset{500'000, 4'999'990, 0};
  // The expected position, taken from the file's inches independently of how the root was moved:
  // convert to metres first, then subtract the offset.
  const auto metres = [&](const Vec3& inches) {
    const cgmath::Point3<double> p = Metres(inches);
    return cgmath::Point3<double>{p.x - offset.x, p.y - offset.y, p.z - offset.z};
  };
  // At 5,000,000 m neighbouring doubles are about 1e-9 m apart, so a tolerance of a micrometre
  // leaves room for several roundings and still catches a real displacement.
  const auto expect_near = [](const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
  };
  // The perspective terms are tiny because they multiply coordinates of up to about 2e8 inches at
  // the site, where 2e-9 already changes the divisor by some tenths.
  const std::array<double, 9> textures[] = {{1.5, 0.25, 0, -0.5, 0.75, 0, 3, -4, 1}, {1, 0, 1e-9, 0, 1, 2e-9, 0, 0, 1}};
  for (const bool back : {false, true}) {
    for (const auto& texture : textures) {
      SCOPED_TRACE(::testing::Message() << (back ? "back" : "front") << ", perspective " << texture[2]);
      SkpDocument document = TiltedSquareAt(kSurveySite, texture);
      SkpFace& face = document.root.faces[21];
      // The matrix and the material must change sides together; the swap leaves the front with
      // neither, so only the back is textured.
      if (back) std::swap(face.front_texture_matrix, face.back_texture_matrix);
      if (back) std::swap(face.front_material_id, face.back_material_id);
      SkpInstance& instance = document.root.instances[0];
      // Scaled 2, so that the stored translation is half the one placed.
      const Vec3 placed = Shifted(kSurveySite, {100, 0, 0});
      // Moving this instance means taking half the offset from the stored translation. Taking the
      // whole offset would be doubled by the scale and put the placement one more offset away.
      instance.transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, placed[0] / 2, placed[1] / 2, placed[2] / 2, 2};
      const Vec3 anchor = Shifted(kSurveySite, {1, 2, 3}), point = Shifted(kSurveySite, {40, -30, 50});
      document.root.texts.push_back({.label = "door", .anchor_point = anchor, .text_point = point, .kind = 2});
      const Vec3 start = Shifted(kSurveySite, {0, 0, 0}), end = Shifted(kSurveySite, {100, 0, 0});
      document.root.dimensions.push_back({.start = start, .end = end});
      // The plane x + y = constant through the site, its normal not of unit length.
      document.root.section_planes.push_back({.normal = {1, 1, 0}, .distance = -(kSurveySite[0] + kSurveySite[1])});
      // The move below changes the document in place, so the positions it had before are kept here
      // as the source of the expected values.
      const SkpDocument far = document;

      // The offset is found from the unmoved document, then applied, and only then is the document
      // converted; the later checks are meaningful only if this first step gave the offset they
      // subtract.
      ASSERT_EQ(SkpRootOffset(document), offset);
      MoveSkpRoot(document, offset);
      const auto imported = ConvertSkpModel(document);
      ASSERT_TRUE(imported) << imported.error().message;
      const model::Entities root = imported->model.GetRootEntities();

      std::vector<cgmath::Point3<double>> positions, expected;
      for (const model::Vertex& vertex : root.GetVertices()) positions.push_back(vertex.GetPosition());
      for (const auto& [id, vertex] : far.root.vertices) expected.push_back(metres(vertex.position));
      ASSERT_EQ(positions.size(), expected.size());
      // The model needn't return its vertices in the order of the file's ids, so both lists are
      // sorted by x, y and z before they are compared in pairs.
      std::ranges::sort(positions, {}, [](const auto& p) { return std::tuple(p.x, p.y, p.z); });
      std::ranges::sort(expected, {}, [](const auto& p) { return std::tuple(p.x, p.y, p.z); });
      for (size_t i = 0; i < positions.size(); ++i) expect_near(positions[i], expected[i]);

      ASSERT_EQ(root.GetInstances().size(), 1u);
      const cgmath::Affine3<double> placement = root.GetInstances()[0].GetTransformation();
      EXPECT_EQ(placement.ToArray()[0], 2.0);
      expect_near(cgmath::AsPoint(placement.Translation()), metres(placed));
      ASSERT_EQ(root.GetTexts().size(), 1u);
      expect_near(root.GetTexts()[0].GetPoint(), metres(anchor));
      // The leader is a vector from the text's point, so it must not be moved as well: point plus
      // leader has to land on the moved text point.
      expect_near(root.GetTexts()[0].GetPoint() + root.GetTexts()[0].GetLeader(), metres(point));
      ASSERT_EQ(root.GetDimensions().size(), 1u);
      expect_near(root.GetDimensions()[0].GetStart(), metres(start));
      expect_near(root.GetDimensions()[0].GetEnd(), metres(end));
      ASSERT_EQ(root.GetSectionPlanes().size(), 1u);
      const cgmath::Plane3<double> plane = root.GetSectionPlanes()[0].GetPlane();
      // The model may describe the plane by any point on it, so the points aren't compared. The
      // site lies on the file's plane, because its x + y equals the negated distance; the moved
      // site must therefore have no distance from the built plane along its normal.
      EXPECT_NEAR(cgmath::Dot(plane.normal, metres(kSurveySite) - plane.point), 0, 1e-6);

      ASSERT_EQ(root.GetFaces().size(), 1u);
      const model::Face built = root.GetFaces()[0];
      // The same lookup serves the front and the back case, as only one side of the face is
      // textured in either.
      const auto uv_placement = built.GetUvTransform();
      ASSERT_TRUE(uv_placement);
      constexpr double kRepeatInches = 24;
      const cgmath::Vector3<double> normal{face.normal[0], face.normal[1], face.normal[2]};
      for (const auto& [id, vertex] : far.root.vertices) {
        // The file's matrix is applied to the corner where it was, the model's placement to the
        // corner where it is now. They agree only if the placement has taken up the offset, which
        // under perspective changes more than its translation part. The normal is the same for
        // both, since a shift doesn't turn the face.
        const auto shown = FileTextureUv(texture, face.normal, vertex.position, kRepeatInches);
        const cgmath::Point2<double> uv = model::ComputeTextureUV(
            metres(vertex.position), normal, {kRepeatInches * 0.0254, kRepeatInches * 0.0254}, uv_placement);
        EXPECT_NEAR(uv.x, shown[0], 1e-6 * std::max(1.0, std::abs(shown[0])));
        EXPECT_NEAR(uv.y, shown[1], 1e-6 * std::max(1.0, std::abs(shown[1])));
      }
    }
  }
}

}  // namespace
}  // namespace openskp
