// What the project encoder writes, what it refuses, and how it numbers what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../BuilderShapes.h"
#include "../TestModel.h"
#include "model/project/EncodeProject.h"
#include "project/detail/ProjectEncoder.h"
#include "project/detail/ProjectFile_generated.h"

namespace model::test {
namespace {

// Builds small models, encodes them to project bytes and reads those bytes back through the
// generated FlatBuffers accessors, so the expectations are about what is stored and not about the
// encoder's internals. Valid models come from ModelBuilder by way of BuildOrFail and EncodeOrFail.
// Models the encoder must refuse are put together record by record in TestModel and wrapped by
// Model::Adopt. What Root returns points into the encoded vector, so tests keep that vector in a
// local while they read from it.
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Uses EXPECT, as ASSERT needs a function returning void. A failed build is therefore recorded and
// the caller goes on with an empty Model.
Model BuildOrFail(ModelBuilder& builder) {
  auto model = builder.Build();
  EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message);
  return model ? std::move(*model) : Model();
}

// Leaving out the camera encodes a project without one. A refused encoding is recorded as a test
// failure and gives an empty vector.
std::vector<uint8_t> EncodeOrFail(const Model& model, const std::optional<camera::Camera>& camera = std::nullopt) {
  auto bytes = project::EncodeProject(model, camera);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
  return bytes ? std::move(*bytes) : std::vector<uint8_t>();
}

// Whether a scalar field is stored, as opposed to read as its default.
template <typename Table>
bool Stored(const Table& table, flatbuffers::voffset_t field) {
  // FlatBuffers leaves out a scalar equal to its schema default, and the accessor then returns
  // that default, so the value alone cannot tell the two cases apart. CheckField asks the table's
  // vtable instead. The cast is needed because generated tables inherit from flatbuffers::Table
  // privately.
  return reinterpret_cast<const flatbuffers::Table&>(table).CheckField(field);
}

// The reference points into the vector, which must outlive it. Nothing is verified here, so the
// bytes have to be a complete size-prefixed file.
const project::Project& Root(const std::vector<uint8_t>& bytes) {
  return *project::GetSizePrefixedProject(bytes.data());
}

// The finished file moves to the front of the encoder's buffer in chunks on several threads; whatever the shift,
// the bytes end up as one move in order leaves them.
TEST(ProjectEncoderTest, MoveToFrontMatchesAMoveInOrder) {
  // 1 MiB. The larger size, 5 * 1048576 + 12345 = 5255225 bytes, is no multiple of it, so a short
  // remainder has to be moved too.
  constexpr size_t kChunk = size_t{1} << 20;
  for (const size_t size : {size_t{100}, 5 * kChunk + 12345}) {
    // With 5255225 bytes every shift leaves source and destination overlapping, even 3 MiB. With
    // 100 bytes only shifts 0 and 1 overlap, and from 1392 on the two ranges are apart.
    for (const size_t shift : {size_t{0}, size_t{1}, size_t{1392}, kChunk / 2, kChunk / 2 + 1, 3 * kChunk}) {
      SCOPED_TRACE(testing::Message() << size << " bytes shifted by " << shift);
      std::vector<uint8_t> buffer(shift + size);
      // Middle bits of a product make neighbouring bytes differ, so a byte fetched from the wrong
      // place is likely to show: index 0 gives 0 and index 1 gives 187.
      for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
      std::vector<uint8_t> expected = buffer;
      // memmove is defined for overlapping ranges, which makes it the reference here; memcpy would
      // not be.
      std::memmove(expected.data(), expected.data() + shift, size);
      project::MoveToFront(buffer.data(), std::span<const uint8_t>(buffer.data() + shift, size));
      // Compares the first size bytes and no more. What the move leaves in the shift bytes behind
      // them is not part of the result.
      ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size), expected.begin()));
    }
  }
}

TEST(ProjectEncoderTest, EmptyModelWritesTheRequiredTablesAndTheSun) {
  const std::vector<uint8_t> bytes = EncodeOrFail(Model());
  // The smallest header: 4 bytes of size prefix, 4 of root offset and 4 of file identifier. That
  // is also why the identifier is read at offset 8.
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 8, 4), "QRVL");
  uint32_t prefix = 0;
  std::memcpy(&prefix, bytes.data(), 4);
  // The prefix counts the bytes after itself, so a file of 100 bytes would carry 96.
  EXPECT_EQ(prefix, bytes.size() - 4);

  const project::Project& root = Root(bytes);
  EXPECT_EQ(root.version(), 1u);
  // Materials and definitions are present as empty vectors, while layers, scenes and plugin data
  // are absent when there are none. A reader has to check the latter for null before using them.
  EXPECT_EQ(root.materials()->size(), 0u);
  EXPECT_EQ(root.definitions()->size(), 0u);
  EXPECT_EQ(root.layers(), nullptr);
  EXPECT_EQ(root.camera(), nullptr);
  EXPECT_EQ(root.scenes(), nullptr);
  EXPECT_EQ(root.plugin_data(), nullptr);
  const project::Entities& contents = *root.root_entities();
  // The sizes are summed without null checks, so this also relies on all six vectors being written
  // for an empty model.
  EXPECT_EQ(contents.vertices()->size() + contents.edges()->size() + contents.curves()->size() +
                contents.loops()->size() + contents.faces()->size() + contents.containers()->size(),
            0u);
  // Guides are written even when empty, unlike texts, dimensions and section planes, which come
  // out null.
  ASSERT_NE(contents.guides(), nullptr);
  EXPECT_EQ(contents.texts(), nullptr);
  EXPECT_EQ(contents.dimensions(), nullptr);
  EXPECT_EQ(contents.section_planes(), nullptr);
  ASSERT_NE(root.scene_transition(), nullptr);
  ASSERT_NE(root.sun(), nullptr);
  // The model here never had its sun set, so these names are the defaults a new Model carries.
  EXPECT_EQ(root.sun()->location_name()->str(), "Brussels, Belgium");
  EXPECT_EQ(root.sun()->time_zone()->str(), "Europe/Brussels");
}

TEST(ProjectEncoderTest, LengthUnitIsLeftOutOnlyForInches) {
  struct Case {
    uint32_t unit;
    bool written;
  };
  // Unit 0 equals the schema default and is dropped, yet it still reads back as 0. Units 4 and 1
  // differ from it and must be stored.
  for (const Case& c : {Case{0, false}, Case{4, true}, Case{1, true}}) {
    ModelBuilder builder(c.unit);
    const std::vector<uint8_t> bytes = EncodeOrFail(BuildOrFail(builder));
    const project::Project& root = Root(bytes);
    EXPECT_EQ(Stored(root, project::Project::VT_LENGTH_UNIT), c.written) << c.unit;
    EXPECT_EQ(root.length_unit(), c.unit);
  }
}

TEST(ProjectEncoderTest, TextureSizeIsWrittenOnlyWhenItDiffersFromOneRepeatPerMetre) {
  struct Case {
    std::optional<ImageTexture> texture;
    bool image;
    bool width;
    bool height;
  };
  // Four bytes are enough for the image, as the test asks only whether one was written.
  const std::vector<uint8_t> png{0x89, 'P', 'N', 'G'};
  const Case cases[] = {
      {std::nullopt, false, false, false},
      {ImageTexture{png, 2.0, 3.0}, true, true, true},
      {ImageTexture{png, 1.0, 1.0}, true, false, false},
  };
  for (const Case& c : cases) {
    ModelBuilder builder;
    builder.AddMaterial("brick", kGrey, c.texture);
    const std::vector<uint8_t> bytes = EncodeOrFail(BuildOrFail(builder));
    const project::Material& material = *Root(bytes).materials()->Get(0);
    EXPECT_EQ(material.texture_image() != nullptr, c.image);
    // For 1.0 by 1.0 neither field is stored, and the reads below still give 1.0 because that is
    // the default. For 2.0 by 3.0 both are stored.
    EXPECT_EQ(Stored(material, project::Material::VT_TEXTURE_WIDTH), c.width);
    EXPECT_EQ(Stored(material, project::Material::VT_TEXTURE_HEIGHT), c.height);
    if (c.texture) {
      EXPECT_EQ(material.texture_width(), c.texture->width);
      EXPECT_EQ(material.texture_height(), c.texture->height);
    }
  }
}

// Leaves hidden_layers and sections unset, which stands for a scene that saves neither. Tests fill
// in what they are about.
Scene SceneNamed(std::string name) {
  Scene scene;
  scene.name = std::move(name);
  scene.camera = {{0, -10, 5}, {0, 0, 0}, {0, 0, 1}, true, 45.0};
  return scene;
}

// A scene's hidden layers have three states: a list, an empty list, and not set. The file writes
// no hidden_layers vector for the last two, so saves_layers is what tells them apart.
TEST(ProjectEncoderTest, SceneLayerStatesKeepOnlyLayersThatStillExist) {
  ModelBuilder builder;
  const Layer first = builder.AddLayer("first", kGrey, true);
  const Layer second = builder.AddLayer("second", kGrey, false);
  Scene hides = SceneNamed("hides");
  // The id after both layers names no layer: it is left out, and the rest comes out ascending.
  hides.hidden_layers = std::vector<EntityId>{second.GetId(), EntityId(second.GetId().GetValue() + 100), first.GetId()};
  Scene shows_all = SceneNamed("shows all");
  // Set but empty: the scene does save layer visibility, and hides nothing.
  shows_all.hidden_layers = std::vector<EntityId>{};
  const Scene keeps_none = SceneNamed("keeps none");
  ASSERT_TRUE(builder.SetScenes({hides, shows_all, keeps_none}));
  const std::vector<uint8_t> bytes = EncodeOrFail(BuildOrFail(builder));

  const auto& scenes = *Root(bytes).scenes();
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_TRUE(scenes.Get(0)->saves_layers());
  ASSERT_NE(scenes.Get(0)->hidden_layers(), nullptr);
  // The file holds positions in the project's layer list, not entity ids. The ids of second, an
  // unknown layer and first become 0 and 1.
  EXPECT_EQ(std::vector<int32_t>(scenes.Get(0)->hidden_layers()->begin(), scenes.Get(0)->hidden_layers()->end()),
            (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(scenes.Get(1)->saves_layers());
  EXPECT_EQ(scenes.Get(1)->hidden_layers(), nullptr);
  EXPECT_FALSE(scenes.Get(2)->saves_layers());
  EXPECT_EQ(scenes.Get(2)->sections(), nullptr);
  // AddLayer was given visibility false for this layer, and the file stores the opposite flag,
  // hidden.
  EXPECT_TRUE(Root(bytes).layers()->Get(1)->hidden());
}

// One running number covers the section planes of the whole project. Definition a takes 0 and 1, b
// takes 2 and 3, and the root's plane gets 4, whatever order they were created in.
TEST(ProjectEncoderTest, SectionPlanesAreNumberedThroughTheDefinitionsThenTheRoot) {
  ModelBuilder builder;
  const P3 origin{0, 0, 0};
  const V3 up{0, 0, 1};
  // The root's plane gets the smallest id, yet it is numbered last.
  const SectionPlane root_plane = builder.AddSectionPlane(builder.RootEntities(), origin, up, "", "", true, false);
  const ComponentDefinition a = builder.AddComponentDefinition("a");
  const ComponentDefinition b = builder.AddComponentDefinition("b");
  // Made before a's planes, so numbering by creation would put b first.
  const SectionPlane b0 = builder.AddSectionPlane(b.GetEntities(), origin, up, "", "", false, false);
  const SectionPlane a0 = builder.AddSectionPlane(a.GetEntities(), origin, up, "", "", false, false);
  builder.AddSectionPlane(a.GetEntities(), origin, up, "", "", true, false);
  builder.AddSectionPlane(b.GetEntities(), origin, up, "", "", true, false);
  Scene scene = SceneNamed("cut");
  scene.sections = SceneSections{{root_plane.GetId(), b0.GetId(), a0.GetId()}, true, false, true};
  ASSERT_TRUE(builder.SetScenes({scene}));
  const std::vector<uint8_t> bytes = EncodeOrFail(BuildOrFail(builder));

  const project::SceneSections& sections = *Root(bytes).scenes()->Get(0)->sections();
  ASSERT_NE(sections.section_planes(), nullptr);
  // The scene lists root_plane, b0 and a0, which are numbers 4, 2 and 0; they are written in
  // ascending order.
  EXPECT_EQ(std::vector<uint32_t>(sections.section_planes()->begin(), sections.section_planes()->end()),
            (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_TRUE(sections.show_section_planes());
  EXPECT_FALSE(sections.show_section_cuts());
  // The flag was set to true and reads as true without being stored, so true is its default. The
  // false for show_section_cuts has to come from the file.
  EXPECT_FALSE(Stored(sections, project::SceneSections::VT_SHOW_SECTION_PLANES));
}

// Curves are ordered by the lowest edge position they use, not by creation or by the first edge
// they list. Arc A uses edges 3 and 0, so its lowest is 0; curve B uses 2 and 1, so its lowest is
// 1. A is written first, and each keeps its edges in running order.
TEST(ProjectEncoderTest, CurvesFollowTheirFirstEdgeAndKeepTheirOwnEdgeOrder) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // A circle through four vertices. In context order the edges run 0 to 1, 2 to 3, 1 to 2 and 3 to 0.
  std::vector<Vertex> v;
  for (const P3& p : {P3{1, 0, 0}, P3{0, 1, 0}, P3{-1, 0, 0}, P3{0, -1, 0}}) v.push_back(builder.AddVertex(root, p));
  std::vector<Edge> e;
  for (const auto& [from, to] : {std::pair{0, 1}, std::pair{2, 3}, std::pair{1, 2}, std::pair{3, 0}}) {
    e.push_back(builder.AddEdge(root, v[from], v[to], std::nullopt, false, false, false));
  }
  // Curve B is made first and runs over edges 2 then 1; arc A runs over edges 3 then 0.
  const std::vector<Edge> b_edges{e[2], e[1]};
  builder.AddCurve(root, b_edges);
  const std::vector<Edge> a_edges{e[3], e[0]};
  // The angles match the vertices: the arc starts at (0, -1), which is -90 degrees from the x
  // axis, passes (1, 0) at 0 and ends at (0, 1) at 90.
  builder.AddArcCurve(root, a_edges, {0, 0, 0}, 1.0, {0, 0, 1}, {1, 0, 0}, -std::numbers::pi / 2, std::numbers::pi / 2,
                      false);
  Model model = BuildOrFail(builder);
  const std::vector<uint8_t> bytes = EncodeOrFail(model);

  const auto& curves = *Root(bytes).root_entities()->curves();
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_TRUE(curves.Get(0)->is_arc());
  EXPECT_EQ(std::vector<uint32_t>(curves.Get(0)->edges()->begin(), curves.Get(0)->edges()->end()),
            (std::vector<uint32_t>{3, 0}));
  EXPECT_EQ(curves.Get(0)->radius(), 1.0);
  ASSERT_NE(curves.Get(0)->x_axis(), nullptr);
  EXPECT_FALSE(curves.Get(1)->is_arc());
  // A plain curve has no arc geometry, so its center is null and readers must look at is_arc
  // first.
  EXPECT_EQ(curves.Get(1)->center(), nullptr);
  EXPECT_EQ(std::vector<uint32_t>(curves.Get(1)->edges()->begin(), curves.Get(1)->edges()->end()),
            (std::vector<uint32_t>{2, 1}));
}

TEST(ProjectEncoderTest, ContainerTransformIsWrittenRowByRow) {
  ModelBuilder builder;
  const ComponentDefinition definition = builder.AddComponentDefinition("part");
  // The constructor takes the images of the three axes and then the translation, so the 2 belongs
  // to the y axis's image. This shear makes the matrix asymmetric: written column by column, the
  // output would begin 1, 0, 0, 2 instead of 1, 2, 0, 0.
  const cgmath::Affine3<double> transform({1, 0, 0}, {2, 1, 0}, {0, 0, 1}, {10, 20, 30});
  builder.AddComponentInstance(builder.RootEntities(), "placed", definition, transform, std::nullopt, false);
  const std::vector<uint8_t> bytes = EncodeOrFail(BuildOrFail(builder));

  const project::Container& container = *Root(bytes).root_entities()->containers()->Get(0);
  EXPECT_FALSE(container.is_group());
  EXPECT_EQ(container.name()->str(), "placed");
  // Twelve values: three rows of the linear part, with the translation last and no constant fourth
  // row.
  EXPECT_EQ(std::vector<double>(container.transform()->begin(), container.transform()->end()),
            (std::vector<double>{1, 2, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}));
}

TEST(ProjectEncoderTest, OptionalAnnotationStringsAreLeftOutWhenEmpty) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  // A default TextStyle and no screen position, so both the font and the position should be
  // missing from the file.
  builder.AddText(root, "label", {0, 0, 0}, {1, 0, 0}, std::nullopt, false, TextStyle{});
  builder.AddText(root, "screen", {0, 0, 0}, {0, 0, 0}, cgmath::Point2<double>{0.25, 0.5}, false,
                  TextStyle{"Serif", 20.0, {0, 0, 0, 1}});
  builder.AddSectionPlane(root, {0, 0, 0}, {0, 0, 1}, "", "", false, false);
  builder.AddSectionPlane(root, {0, 0, 0}, {1, 0, 0}, "Front", "A", false, true);
  const std::vector<uint8_t> bytes = EncodeOrFail(BuildOrFail(builder));

  const project::Entities& contents = *Root(bytes).root_entities();
  const project::Text& label = *contents.texts()->Get(0);
  EXPECT_EQ(label.font(), nullptr);
  EXPECT_EQ(label.screen_position(), nullptr);
  // The colour is written even when it is the style's default.
  ASSERT_NE(label.color(), nullptr);
  EXPECT_EQ(label.color()->a(), 1.0f);
  const project::Text& screen = *contents.texts()->Get(1);
  EXPECT_EQ(screen.font()->str(), "Serif");
  ASSERT_NE(screen.screen_position(), nullptr);
  EXPECT_EQ(screen.screen_position()->y(), 0.5);
  // An empty name or symbol becomes an absent string, so a reader gets null here and not "".
  EXPECT_EQ(contents.section_planes()->Get(0)->name(), nullptr);
  EXPECT_EQ(contents.section_planes()->Get(0)->symbol(), nullptr);
  EXPECT_EQ(contents.section_planes()->Get(1)->name()->str(), "Front");
  EXPECT_TRUE(contents.section_planes()->Get(1)->hidden());
}

TEST(ProjectEncoderTest, ProjectCameraIsWrittenOnlyWhenGiven) {
  // The eye has three different coordinates, so a swapped component would show. The field of view
  // must be kept although the camera is not in perspective.
  const auto camera = camera::Camera::MakeCamera({1, 2, 3}, {0, 0, 0}, {0, 0, 1}, false, 30.0);
  const std::vector<uint8_t> bytes = EncodeOrFail(Model(), camera);
  const project::Camera* written = Root(bytes).camera();
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->eye()->z(), 3.0);
  EXPECT_FALSE(written->perspective());
  EXPECT_EQ(written->field_of_view(), 30.0);
}

// Names typed in another encoding are repaired as the model takes them, by the builder and by an edit alike, so
// the file holds only UTF-8.
TEST(ProjectEncoderTest, SunNamesThatAreNotUtf8AreRepairedBeforeWriting) {
  const std::string stored = "Li\xE8ge";
  // The byte E8 opens a three-byte UTF-8 sequence, but the g after it cannot continue one. That
  // single byte is replaced by U+FFFD, which is EF BF BD, and the letters around it stay.
  const std::string written = "Li\xEF\xBF\xBDge";
  SunSettings sun;
  sun.location = stored;
  sun.time_zone = stored;

  ModelBuilder builder;
  ASSERT_TRUE(builder.SetSun(sun));
  Model built = BuildOrFail(builder);
  EXPECT_EQ(built.GetSun().location, written);

  // The second way in: an edit on an existing model, checked after its operation is committed.
  Model edited;
  auto operation = edited.BeginOperation("Sun");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(edited.SetSun(*operation, sun));
  ASSERT_TRUE(operation->Commit());
  EXPECT_EQ(edited.GetSun().time_zone, written);

  for (const Model* model : {&built, &edited}) {
    const std::vector<uint8_t> bytes = EncodeOrFail(*model);
    EXPECT_EQ(Root(bytes).sun()->location_name()->str(), written);
    EXPECT_EQ(Root(bytes).sun()->time_zone()->str(), written);
  }
}

TEST(ProjectEncoderTest, EdgeEndingInAnotherContextIsRefused) {
  TestModel test;
  // Gives the model a second context, number 1, beside the root's 0. One vertex goes into each,
  // and the edge, which lives in the root, refers to the vertex in context 1.
  const EntityId definition = test.AddDefinition();
  const EntityId inside = test.AddVertex({0, 0, 0}, 1);
  const EntityId outside = test.AddVertex({1, 0, 0}, 0);
  test.AddEdge(inside, outside, 0);
  const Model model = Model::Adopt(test.state);
  (void)definition;

  const auto bytes = project::EncodeProject(model, std::nullopt);
  ASSERT_FALSE(bytes.has_value());
  EXPECT_TRUE(bytes.error().starts_with("Could not encode project: ")) << bytes.error();
  // The message must name the vertex that lies outside the edge's context, so that the culprit can
  // be found.
  EXPECT_NE(bytes.error().find(std::to_string(inside.GetValue())), std::string::npos) << bytes.error();
}

TEST(ProjectEncoderTest, ModelTooLargeForAFileIsRefusedWithItsReason) {
  ModelBuilder builder;
  for (int i = 0; i < 40; ++i) AddPolygonFace(builder, builder.RootEntities(), {Square(2.0 * i, 0, 1)});
  const Model model = BuildOrFail(builder);
  // Measuring the real size first keeps the limits below right when the format or the shapes
  // change.
  const uint64_t size = EncodeOrFail(model).size();

  // The message quotes the limit that was passed in, not the size the model would have needed.
  const auto refused = project::EncodeProjectWithLimit(model, std::nullopt, size / 2);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "Could not encode project: the model is too large for a project file, which holds at most " +
                std::to_string(size / 2) + " bytes");
  // Leaves 8192 bytes to spare, so the test does not fix the exact size at which encoding starts
  // to be refused.
  EXPECT_TRUE(project::EncodeProjectWithLimit(model, std::nullopt, size + 8192).has_value());
}

TEST(ProjectEncoderTest, NestingDeeperThanAReaderOpensIsRefused) {
  struct Case {
    int depth;
    bool accepted;
  };
  // The two sides of the boundary: 256 levels are the deepest accepted, 257 the first refused.
  for (const Case& c : {Case{256, true}, Case{257, false}}) {
    TestModel test;
    uint64_t context = 0;
    // Each pass makes a definition, places it as a group in the current context and then steps
    // into the newest context. Level 0 places the first definition in the root, level 1 places the
    // second inside the first, and so on, which gives one chain of c.depth containers.
    for (int level = 0; level < c.depth; ++level) {
      const EntityId definition = test.AddDefinition();
      detail::ContainerRecord group;
      group.definition = definition;
      test.Add(EntityType::kGroup, std::move(group), context);
      context = test->contexts.size() - 1;
    }
    const Model model = Model::Adopt(test.state);
    const auto bytes = project::EncodeProject(model, std::nullopt);
    EXPECT_EQ(bytes.has_value(), c.accepted) << c.depth;
    // An error exists only when encoding failed, so it is not read if a too deep model was wrongly
    // accepted.
    if (!c.accepted && !bytes) {
      EXPECT_EQ(bytes.error(), "Project component nesting exceeds the supported depth of 256");
    }
  }
}

}  // namespace
}  // namespace model::test
