// What a scene upload writes into its buffers and lists, computed on the processor: surface vertices, edge points,
// the section-cut commands, the placement records in placement order and the materials instances share.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "detail/SceneUploadBuffers.h"
#include "detail/SceneUploadInstances.h"
#include "detail/SceneUploadSections.h"

namespace {

using cgmath::Point3;
using drawing::MeshVertex;

// The texture coordinates u, v and w keep their defaults here; a test that needs others sets them
// on the result.
MeshVertex UploadRecordVertex(std::array<float, 3> position, std::array<float, 4> colour, bool has_material) {
  return {.position = position,
          .normal = {0.0f, 1.0f, 0.0f},
          .colour = colour,
          .has_material = static_cast<uint8_t>(has_material ? 1 : 0)};
}

TEST(SceneUploadRecordsTest, SurfaceVerticesCarryTheFaceColourOnlyWithAMaterialAndAProjectiveUv) {
  struct Case {
    std::string name;
    MeshVertex vertex;
    render::SurfaceVertex expected;
  };
  MeshVertex painted = UploadRecordVertex({1.0f, 2.0f, 3.0f}, {0.5f, 0.25f, 0.125f, 0.75f}, true);
  // The uv is stored multiplied by w: 0.5 x 4 = 2 and -2 x 4 = -8, with w itself as the third
  // value. Dividing by that third value gives u and v back.
  painted.u = 0.5f;
  painted.v = -2.0f;
  painted.w = 4.0f;
  MeshVertex unpainted = UploadRecordVertex({-1.0f, 0.0f, 7.0f}, {0.5f, 0.25f, 0.125f, 0.75f}, false);
  // Here w keeps its default, which arrives as 1, so u and v come through unchanged. The colour
  // given above must not come through, because the vertex has no material.
  unpainted.u = 3.0f;
  unpainted.v = 1.5f;
  MeshVertex flag_two = painted;
  // The mask has to become exactly 1 and not a copy of the flag. A shader that compares it with 1
  // would take a copied 2 for a vertex without a material.
  flag_two.has_material = 2;
  const std::vector<Case> cases{
      {"own material",
       painted,
       {.position = {1.0f, 2.0f, 3.0f},
        .normal = {0.0f, 1.0f, 0.0f},
        .color = {0.5f, 0.25f, 0.125f, 0.75f},
        .appearance_mask = 1,
        .uv = {2.0f, -8.0f, 4.0f}}},
      {"no material: opaque white, mask 0",
       unpainted,
       {.position = {-1.0f, 0.0f, 7.0f},
        .normal = {0.0f, 1.0f, 0.0f},
        .color = {1.0f, 1.0f, 1.0f, 1.0f},
        .appearance_mask = 0,
        .uv = {3.0f, 1.5f, 1.0f}}},
      {"any set flag is a material",
       flag_two,
       {.position = {1.0f, 2.0f, 3.0f},
        .normal = {0.0f, 1.0f, 0.0f},
        .color = {0.5f, 0.25f, 0.125f, 0.75f},
        .appearance_mask = 1,
        .uv = {2.0f, -8.0f, 4.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<render::SurfaceVertex> vertices = render::detail::MakeSurfaceVertices(std::span(&c.vertex, 1));
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_EQ(vertices[0].position, c.expected.position);
    EXPECT_EQ(vertices[0].normal, c.expected.normal);
    EXPECT_EQ(vertices[0].color, c.expected.color);
    EXPECT_EQ(vertices[0].appearance_mask, c.expected.appearance_mask);
    EXPECT_EQ(vertices[0].uv, c.expected.uv);
  }
}

// The floats are compared exactly, which works because the expected values are taken over and not
// computed.
void ExpectEdgePoint(const render::EdgePoint& point, std::array<float, 3> position, std::array<float, 4> color,
                     float explicit_color) {
  EXPECT_EQ(point.position, position);
  EXPECT_EQ(point.color, color);
  EXPECT_EQ(point.explicit_color, explicit_color);
}

TEST(SceneUploadRecordsTest, EdgePointsPairVerticesAndTakeTheColourOfEachSegmentsFirstVertex) {
  const std::array<float, 4> red{1.0f, 0.0f, 0.0f, 1.0f};
  const std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
  // Vertices 0 and 1 form the first segment and both points take the red of vertex 0. Vertices 2
  // and 3 form the second: vertex 2 has no material, so both points turn black with flag 0,
  // although vertex 3 has a red material. Vertex 4 has no partner and yields no point.
  const std::vector<MeshVertex> vertices{
      UploadRecordVertex({0, 0, 0}, red, true),
      UploadRecordVertex({1, 0, 0}, {0.0f, 1.0f, 0.0f, 1.0f}, true),  // the second end's colour is not used
      UploadRecordVertex({2, 0, 0}, red, false),
      UploadRecordVertex({3, 0, 0}, red, true),
      UploadRecordVertex({4, 0, 0}, red, true),  // unpaired
  };
  const std::vector<render::EdgePoint> points = render::detail::MakeEdgePoints(vertices);
  ASSERT_EQ(points.size(), 4u);
  ExpectEdgePoint(points[0], {0, 0, 0}, red, 1.0f);
  ExpectEdgePoint(points[1], {1, 0, 0}, red, 1.0f);
  ExpectEdgePoint(points[2], {2, 0, 0}, black, 0.0f);
  ExpectEdgePoint(points[3], {3, 0, 0}, black, 0.0f);

  EXPECT_TRUE(render::detail::MakeEdgePoints(std::span(vertices).first(1)).empty());
}

// Both at and std::get throw, on an empty list or on another kind of command, so a wrong result
// cannot pass as a path. The reference points into commands, which has to outlive it.
const drawing::OverlayWorldPath& SectionPath(const drawing::OverlayCommands& commands) {
  return std::get<drawing::OverlayWorldPath>(commands.at(0));
}

TEST(SceneUploadRecordsTest, SectionCutsGiveOneWorldPathPerListWhileEitherPointListHasPoints) {
  // The outline is read as pairs of points and the fill as triples, so these are one segment and
  // one triangle.
  const std::vector<Point3<double>> lines{{0, 0, 0}, {1, 0, 0}};
  const std::vector<Point3<double>> fill{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case {
    std::string name;
    std::vector<Point3<double>> lines;
    std::vector<Point3<double>> fill;
  };
  // If only one point list is filled, the other still gets its command, with no points in it. The
  // three results therefore have either one entry each or none at all.
  const std::vector<Case> cases{
      {"outline and fill", lines, fill},
      {"only fill", {}, fill},
      {"only outline", lines, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const render::detail::SectionCommands commands = render::detail::BuildSectionCommands(c.lines, c.fill);
    ASSERT_EQ(commands.outline.size(), 1u);
    ASSERT_EQ(commands.fill.size(), 1u);
    ASSERT_EQ(commands.translucent_fill.size(), 1u);

    const drawing::OverlayWorldPath& outline = SectionPath(commands.outline);
    EXPECT_EQ(outline.kind, drawing::kPathSegments);
    EXPECT_EQ(outline.points, c.lines);
    EXPECT_EQ(outline.style, (drawing::OverlayStyle{.color = {0.0f, 0.0f, 0.0f, 1.0f}, .line_width = 3.0f}));

    const drawing::OverlayStyle fill_style{.color = {0.25f, 0.25f, 0.25f, 1.0f}, .line_width = 0.0f};
    const drawing::OverlayWorldPath& solid = SectionPath(commands.fill);
    EXPECT_EQ(solid.kind, drawing::kPathTriangles);
    EXPECT_EQ(solid.points, c.fill);
    EXPECT_EQ(solid.style, fill_style);

    // The translucent fill repeats the same triangles and differs from the solid one only in its
    // alpha, 0.5 instead of 1.
    drawing::OverlayStyle half = fill_style;
    half.color[3] = 0.5f;
    const drawing::OverlayWorldPath& translucent = SectionPath(commands.translucent_fill);
    EXPECT_EQ(translucent.kind, drawing::kPathTriangles);
    EXPECT_EQ(translucent.points, c.fill);
    EXPECT_EQ(translucent.style, half);
  }

  // With no points in either list there is no cut to draw, so not even empty paths are made.
  const render::detail::SectionCommands none = render::detail::BuildSectionCommands({}, {});
  EXPECT_TRUE(none.outline.empty());
  EXPECT_TRUE(none.fill.empty());
  EXPECT_TRUE(none.translucent_fill.empty());
}

TEST(SceneUploadRecordsTest, PlacementRecordsFollowThePlacementOrderUpToTheCount) {
  std::vector<drawing::SceneInstance> instances(3);
  for (size_t i = 0; i < instances.size(); ++i) {
    // The offsets 1, 2 and 3 in x tell the instances apart in the records.
    instances[i].transform = cgmath::Affine3<double>::Translation({static_cast<double>(i + 1), 0.0, 0.0});
  }
  // Only this instance has a colour, so a record that took its transform from one instance and its
  // colour from another would show up.
  instances[2].color = std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f};
  // With a count of 2 the records are those of instances 2 and 0, in that order. Instance 1 comes
  // last and gets no record.
  const std::vector<uint64_t> order{2, 0, 1};

  const std::vector<render::PlacementInstance> records = render::detail::MakePlacementRecords(instances, order, 2);
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < records.size(); ++i) {
    // The expected record comes from the same function that converts a single instance, so this
    // test is about which instance lands where and not about the conversion.
    const render::PlacementInstance expected =
        render::MakePlacementInstance(instances[order[i]].transform, instances[order[i]].color);
    EXPECT_EQ(records[i].placement, expected.placement) << i;
    EXPECT_EQ(records[i].normal_axes, expected.normal_axes) << i;
    EXPECT_EQ(records[i].color, expected.color) << i;
  }
  EXPECT_EQ(records[0].placement[12], 3.0f);  // instance 2 moved by 3 in x
  // A count of 0 gives no records even though the order still lists three instances.
  EXPECT_TRUE(render::detail::MakePlacementRecords(instances, order, 0).empty());
}

TEST(SceneUploadRecordsTest, InstancesThatShareASurfaceMaterialShareOneGpuMaterial) {
  auto shiny = std::make_shared<const drawing::SurfaceMaterial>(drawing::SurfaceMaterial{.metallic = 0.5f});
  // This copies the material into a new object, so twin equals shiny in contents but not in
  // address.
  auto twin = std::make_shared<const drawing::SurfaceMaterial>(*shiny);
  std::vector<drawing::SceneInstance> instances(4);
  instances[0].material = shiny;
  instances[2].material = twin;
  instances[3].material = shiny;
  render::detail::GpuImageCache map_images(true);
  render::detail::GpuImageCache colour_images(false);

  const auto materials = render::detail::MakeInstanceMaterials(instances, map_images, colour_images);
  // The result has one entry per instance, at the same index. Instance 1 has no material and gets
  // a null pointer, so a reader has to check before using an entry.
  ASSERT_EQ(materials.size(), 4u);
  ASSERT_NE(materials[0], nullptr);
  EXPECT_EQ(materials[0]->metallic, 0.5f);
  EXPECT_EQ(materials[1], nullptr);
  // Equal contents in another object are another material.
  EXPECT_NE(materials[2], materials[0]);
  // Instances 0 and 3 hold the same pointer, so they get the same GPU material even with other
  // instances between them.
  EXPECT_EQ(materials[3], materials[0]);
}

}  // namespace
