// Tests that a model with more edge, loop and face tables than a fixed verifier limit of a million allows saves
// and reopens whole, record for record, with its long lists of edges, loops and faces written on several threads,
// whatever optional fields their tables hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../../foundation/support/InjectedFileFailures.h"
#include "core/detail/ModelState.h"
#include "file/SameRecords.h"
#include "foundation/files/WholeFile.h"
#include "model/ModelBuilder.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"
#include "model/project/ProjectFiles.h"
#include "project/detail/ShortRunWindows.h"

namespace model::project {
namespace {

// Which elements of a grid, by their number in order of creation, get which optional property; 0 for none.
struct GridProperties {
  int material_every = 0;
  int soft_every = 0;
  int smooth_every = 0;
  int hidden_every = 0;
  int uv_transform_every = 0;
};

bool GridNumberMatches(int every, int number) {
  return every != 0 && number % every == 0;
}

model::ContextCapacity SquareGridCapacity(int side) {
  const auto count = static_cast<uint64_t>(side);
  return {.vertices = (count + 1) * (count + 1),
          .edges = 2 * count * (count + 1),
          .edge_uses = 4 * count * count,
          .loops = count * count,
          .faces = count * count};
}

// Fills `root` with a grid of `side` by `side` unit squares sharing their edges: 2 side (side + 1) edges, side^2
// loops and faces.
void AddSquareGrid(model::ModelBuilder& builder, const model::Entities& root, int side,
                   const GridProperties& properties, const model::Material& material) {
  const model::ContextCapacity capacity = SquareGridCapacity(side);
  const auto material_of = [&](int number) {
    return GridNumberMatches(properties.material_every, number) ? std::optional(material) : std::nullopt;
  };
  std::vector<model::Vertex> vertices;
  vertices.reserve(capacity.vertices);
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x) vertices.push_back(builder.AddVertex(root, {double(x), double(y), 0}));
  }
  const auto vertex = [&](int x, int y) { return vertices[static_cast<size_t>(y * (side + 1) + x)]; };
  int edges = 0;
  const auto edge = [&](model::Vertex a, model::Vertex b) {
    const int number = edges++;
    return builder.AddEdge(root, a, b, material_of(number), GridNumberMatches(properties.soft_every, number),
                           GridNumberMatches(properties.smooth_every, number),
                           GridNumberMatches(properties.hidden_every, number));
  };
  int faces = 0;
  // Row y's bottom edges are shared with the row below, so each row adds its top and its verticals.
  std::vector<model::Edge> below;
  for (int x = 0; x < side; ++x) below.push_back(edge(vertex(x, 0), vertex(x + 1, 0)));
  std::vector<model::Edge> above = below;  // overwritten row by row
  for (int y = 0; y < side; ++y) {
    model::Edge left = edge(vertex(0, y), vertex(0, y + 1));
    for (int x = 0; x < side; ++x) {
      const model::Edge right = edge(vertex(x + 1, y), vertex(x + 1, y + 1));
      const auto at = static_cast<size_t>(x);
      above[at] = edge(vertex(x, y + 1), vertex(x + 1, y + 1));
      const model::EdgeUse uses[] = {builder.AddEdgeUse(root, below[at], false), builder.AddEdgeUse(root, right, false),
                                     builder.AddEdgeUse(root, above[at], true), builder.AddEdgeUse(root, left, true)};
      const model::Loop loop = builder.AddLoop(root, uses);
      const int number = faces++;
      const std::optional<model::UvTransform> uv_transform =
          GridNumberMatches(properties.uv_transform_every, number)
              ? std::optional(model::UvTransform{2, 0, 0, 0, 2, 0, 0, 0, 1})
              : std::nullopt;
      builder.AddFace(root, std::span(&loop, 1), material_of(number + 1),
                      GridNumberMatches(properties.hidden_every, number + 1), uv_transform);
      left = right;
    }
    std::swap(below, above);
  }
}

// A model of a square grid (see AddSquareGrid); with a `definition_side`, also a definition of a grid that size.
model::Model MakeSquareGrid(int side, const GridProperties& properties = {}, int definition_side = 0) {
  model::ModelBuilder builder(4, definition_side > 0 ? 1 : 0, 0, 0, SquareGridCapacity(side));
  const model::Material material = builder.AddMaterial("Slate", {0.3f, 0.3f, 0.35f, 1});
  builder.AddLayer("Grid", {0.5f, 0.5f, 0.5f, 1}, true);
  if (definition_side > 0) {
    const model::ComponentDefinition definition =
        builder.AddComponentDefinition("Tile", SquareGridCapacity(definition_side));
    AddSquareGrid(builder, definition.GetEntities(), definition_side, properties, material);
  }
  AddSquareGrid(builder, builder.RootEntities(), side, properties, material);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  return built ? std::move(*built) : model::Model();
}

TEST(ProjectLargeModelTest, ModelOfMoreThanAMillionTablesReopens) {
  constexpr int kSide = 530;  // 280,900 faces: 1,124,660 edge, loop and face tables
  const model::Model original = MakeSquareGrid(kSide);
  auto saved = EncodeProject(original, std::nullopt);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  auto reopened = DecodeProject(*saved);
  ASSERT_TRUE(reopened.has_value()) << reopened.error();
  const model::Entities root = reopened->model.GetRootEntities();
  EXPECT_EQ(root.GetFaces().size(), size_t{kSide} * kSide);
  EXPECT_EQ(root.GetEdges().size(), size_t{2} * kSide * (kSide + 1));
  EXPECT_EQ(test::FirstRecordDifference(original, reopened->model), "");

  // Through the disk: a file this large is written in direct chunks, replaces a large file whose blocks are freed
  // apart, and has its buffer freed apart while it opens.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-large-project-" + std::to_string(::getpid()) + ".qrvl");
  ASSERT_GT(saved->size(), size_t{16} << 20);
  ASSERT_TRUE(WriteProjectFile(path, std::vector<uint8_t>(saved->size() + 4096, 0x5A)).has_value());
  ASSERT_TRUE(WriteProjectFile(path, *saved).has_value());
  const std::string written = ReadFileToString(path);
  auto read = ReadProjectFile(path);
  // The save's one call, whose buffer is never zeroed and whose check runs beside the write, writes the same bytes.
  ASSERT_TRUE(SaveProjectFile(path, original, std::nullopt).has_value());
  const std::string saved_at_once = ReadFileToString(path);
  // A disk write that fails while the tables are still being written, near the file's end or its start, leaves
  // the earlier file whole and no temporary file beside it.
  ASSERT_TRUE(WriteProjectFile(path, std::vector<uint8_t>(4096, 0x5A)).has_value());
  for (const rlim_t limit : {rlim_t{8192}, static_cast<rlim_t>(saved->size() - 4096)}) {
    SCOPED_TRACE(limit);
    std::expected<void, std::string> refused;
    {
      const ::test::FileSizeLimit lowered(limit);
      refused = SaveProjectFile(path, original, std::nullopt);
    }
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              "Could not write or replace project: writing failed (File too large); the existing file was preserved");
    EXPECT_EQ(ReadFileToString(path), std::string(4096, 0x5A));
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("." + path.filename().string())) << entry.path();
    }
  }
  std::filesystem::remove(path);
  const auto same_bytes = [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; };
  EXPECT_TRUE(std::ranges::equal(written, *saved, same_bytes));
  EXPECT_TRUE(std::ranges::equal(saved_at_once, *saved, same_bytes));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(test::FirstRecordDifference(original, read->model), "");
}

// Contexts of many faces are built with the places of their loops that the file's checks found: a large definition
// and a root of another size each get their own.
TEST(ProjectLargeModelTest, LargeDefinitionAndRootReopen) {
  const model::Model original = MakeSquareGrid(257, {.material_every = 3}, 260);
  auto saved = EncodeProject(original, std::nullopt);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  auto reopened = DecodeProject(*saved);
  ASSERT_TRUE(reopened.has_value()) << reopened.error();
  EXPECT_EQ(reopened->model.GetRootEntities().GetFaces().size(), size_t{257} * 257);
  EXPECT_EQ(test::FirstRecordDifference(original, reopened->model), "");
}

// Every few edges and faces also get the grid's layer, which the builder does not set, and every few of those
// numbered below `plugin_until` plugin data.
void AddPluginDataAndLayers(model::Model& model, int plugin_until) {
  model::detail::ModelState& state = *model.GetState();
  const model::EntityId layer = state.layers.front();
  const auto change = [&](const model::detail::MemberIds& ids, int plugin_every, int layer_every, auto payload) {
    int number = 0;
    for (const model::EntityId id : ids) {
      auto& record = state.entities[id].payload.Get<decltype(payload)>();
      using Attributes = std::remove_cvref_t<decltype(*record.attributes)>;
      if (number < plugin_until && GridNumberMatches(plugin_every, number)) {
        record.attributes.Set(&Attributes::plugin_data,
                              model::detail::SharedPluginData::Make({{"p", std::string(1 + number % 7, 'x')}}));
        state.TallyRecordPluginData(state.entities[id], true);
      }
      if (GridNumberMatches(layer_every, number)) record.attributes.Set(&Attributes::layer, layer);
      state.NoteRecordChange(id, state.entities[id].type);
      ++number;
    }
  };
  change(state.contexts[0].edges, 19, 23, model::detail::EdgeRecord{});
  change(state.contexts[0].faces, 29, 31, model::detail::FaceRecord{});
}

// A run of tables without plugin data is written by the encoder's own table writer, one with plugin data by the
// library's builder; either way, and both in one list, the file reopens to the same records.
TEST(ProjectLargeModelTest, LongListsOfTablesOfEveryShapeReopen) {
  constexpr int kSide = 260;  // 67,600 faces, enough for loops and faces to be written in runs too
  struct Case {
    const char* name;
    int plugin_until;
  };
  const Case cases[] = {
      {"plugin data in every run", std::numeric_limits<int>::max()},
      {"plugin data in the first run only", 1000},
      {"no plugin data", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Model original = MakeSquareGrid(
        kSide, {.material_every = 3, .soft_every = 5, .smooth_every = 7, .hidden_every = 11, .uv_transform_every = 13});
    AddPluginDataAndLayers(original, c.plugin_until);
    auto saved = EncodeProject(original, std::nullopt);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    auto reopened = DecodeProject(*saved);
    ASSERT_TRUE(reopened.has_value()) << reopened.error();
    EXPECT_EQ(reopened->model.GetRootEntities().GetFaces().size(), size_t{kSide} * kSide);
    EXPECT_EQ(test::FirstRecordDifference(original, reopened->model), "");
    // A save this large writes the file while its lists are still being encoded, into the same bytes.
    ASSERT_GT(saved->size(), size_t{8} << 20);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quarvel-shapes-project-" + std::to_string(::getpid()) + ".qrvl");
    ASSERT_TRUE(SaveProjectFile(path, original, std::nullopt).has_value());
    const std::string written = ReadFileToString(path);
    std::filesystem::remove(path);
    EXPECT_TRUE(std::ranges::equal(written, *saved, [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
  }
}

// A save this large checks its root lists run by run as they are written and the rest of the file after them; a
// model the check refuses, in any of those parts or in several, is refused with the message the check of the whole
// file in order gives, leaving the earlier file whole and no temporary file beside it.
TEST(ProjectLargeModelTest, SaveBesideTheWriteRefusesWithTheWholeFilesFirstMessage) {
  constexpr int kSide = 300;  // 90,000 faces: edges, loops and faces all written in runs
  using model::detail::ModelState;
  const auto move_vertex = [](ModelState& state, size_t position, cgmath::Point3<double> to) {
    const model::EntityId vertex = state.contexts[0].vertices[position];
    state.entities[vertex].payload.Get<model::detail::VertexRecord>().position = to;
    state.NoteRecordChange(vertex, model::EntityType::kVertex);
  };
  // The corners of the grid's last row of squares lie at y = kSide - 1 and kSide.
  const size_t last_row = size_t{kSide} * (kSide + 1);
  const auto zero_length_edge = [&](ModelState& state) {
    move_vertex(state, last_row + kSide - 1, {double(kSide), double(kSide), 0});
  };
  const auto vertex_out_of_range = [&](ModelState& state) { move_vertex(state, 5, {1e30, 0, 0}); };
  // The last face lists the first face's loop as its own.
  const auto shared_loop = [](ModelState& state) {
    const model::detail::MemberIds& faces = state.contexts[0].faces;
    const auto& first = state.entities[faces.front()].payload.Get<model::detail::FaceRecord>();
    auto& last = state.entities[faces.back()].payload.Get<model::detail::FaceRecord>();
    last.loops = first.loops;
    state.NoteRecordChange(faces.back(), model::EntityType::kFace);
  };
  // A second loop over the first face's edges that no face lists.
  const auto unowned_loop = [](ModelState& state) {
    const model::detail::MemberIds& faces = state.contexts[0].faces;
    const auto& face = state.entities[faces.front()].payload.Get<model::detail::FaceRecord>();
    model::detail::LoopRecord loop = state.entities[face.loops[0]].payload.Get<model::detail::LoopRecord>();
    loop.face = model::EntityId();
    const model::EntityId id = state.entities.Append(model::EntityType::kLoop, std::move(loop));
    state.contexts[0].loops.PushBack(id);
  };
  struct Case {
    const char* name;
    std::vector<std::function<void(ModelState&)>> defects;
    const char* message;  // its start
  };
  const Case cases[] = {
      {"a zero-length edge in the last run", {zero_length_edge}, "Project contains a zero-length edge: edge "},
      {"a vertex out of range, checked after the lists", {vertex_out_of_range}, "Project contains a vertex outside"},
      {"a vertex out of range before a zero-length edge",
       {zero_length_edge, vertex_out_of_range},
       "Project contains a vertex outside"},
      {"a loop listed by two faces", {shared_loop}, "Project contains invalid or shared face loops"},
      {"a loop no face lists", {unowned_loop}, "Project contains unowned loops"},
  };
  const auto sound = EncodeProject(MakeSquareGrid(kSide), std::nullopt);
  ASSERT_TRUE(sound.has_value()) << sound.error();
  ASSERT_GT(sound->size(), size_t{8} << 20);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-refused-project-" + std::to_string(::getpid()) + ".qrvl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::Model model = MakeSquareGrid(kSide);
    for (const auto& defect : c.defects) defect(*model.GetState());
    const auto encoded = EncodeProject(model, std::nullopt);
    ASSERT_FALSE(encoded.has_value());
    EXPECT_TRUE(encoded.error().starts_with(c.message)) << encoded.error();
    ASSERT_TRUE(WriteProjectFile(path, std::vector<uint8_t>(4096, 0x5A)).has_value());
    const auto saved = SaveProjectFile(path, model, std::nullopt);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), encoded.error());
    EXPECT_EQ(ReadFileToString(path), std::string(4096, 0x5A));
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("." + path.filename().string())) << entry.path();
    }
  }
  std::filesystem::remove(path);
}

// A list whose last run outgrows the window laid out for it is written again table by table, and a save writing
// beside the encoding gives up and saves the file encoded at once. Either way the file holds the model's records: a
// save that gave up writes the straight encoding's bytes, and a file with lists written again opens to a model whose
// straight encoding they are.
TEST(ProjectLargeModelTest, ListsOutgrowingTheirWindowsAreWrittenAgainIntoTheSameFile) {
  constexpr int kSide = 300;  // 90,000 faces: edges, loops and faces all written in runs
  const model::Model original = MakeSquareGrid(kSide);
  const auto straight = EncodeProject(original, std::nullopt);
  ASSERT_TRUE(straight.has_value()) << straight.error();
  ASSERT_GT(straight->size(), size_t{8} << 20);
  for (const uint32_t short_lists : {1u, 3u}) {
    SCOPED_TRACE(testing::Message() << short_lists << " lists outgrowing a window");
    std::expected<std::vector<uint8_t>, std::string> rewritten;
    {
      const ShortRunWindows windows(short_lists);
      rewritten = EncodeProject(original, std::nullopt);
      EXPECT_EQ(windows.Left(), 0u);
    }
    ASSERT_TRUE(rewritten.has_value()) << rewritten.error();
    auto reopened = DecodeProject(*rewritten);
    ASSERT_TRUE(reopened.has_value()) << reopened.error();
    EXPECT_EQ(test::FirstRecordDifference(original, reopened->model), "");
    const auto saved_again = EncodeProject(reopened->model, std::nullopt);
    ASSERT_TRUE(saved_again.has_value()) << saved_again.error();
    EXPECT_TRUE(*saved_again == *straight);
  }

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quarvel-outgrown-project-" + std::to_string(::getpid()) + ".qrvl");
  ASSERT_TRUE(WriteProjectFile(path, std::vector<uint8_t>(4096, 0x5A)).has_value());
  std::expected<void, std::string> saved;
  {
    const ShortRunWindows windows(1);
    saved = SaveProjectFile(path, original, std::nullopt);
    EXPECT_EQ(windows.Left(), 0u);
  }
  ASSERT_TRUE(saved.has_value()) << saved.error();
  const std::string written = ReadFileToString(path);
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("." + path.filename().string())) << entry.path();
  }
  std::filesystem::remove(path);
  EXPECT_TRUE(std::ranges::equal(written, *straight, [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

}  // namespace
}  // namespace model::project
