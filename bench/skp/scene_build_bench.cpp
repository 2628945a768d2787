// The scene builders against the conversion into the model, on one parse of a model placing 100,000 faces by 1,000
// component instances: the open benchmark's large model (1,000 definitions of 10 by 10 faces sharing their edges,
// placed once each; 10 materials, 2 of them textured), or 10 shared definitions of 100 separate quads; and the
// triangulation of one large face with holes. The builders skip the model's topology, so each should
// take at most half the conversion's time, and peak at most 1.5 times the bytes of the scene it returns.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <optional>

#include "assembly/detail/Assembly.h"
#include "container/detail/ParseSkp.h"
#include "conversion/detail/ConvertSkpModel.h"
#include "foundation/image/PngEncode.h"
#include "openskp/FlatScene.h"
#include "openskp/InstancedScene.h"
#include "openskp/TriangulateFace.h"
#include "writer/LargeModel.h"
#include "writer/Pieces.h"
#include "writer/SkpWriter.h"

// Heap bytes in use and their peak, for the memory figure.
namespace {
// Both counters are atomic because the replaced operators below serve every thread that allocates,
// and the zero initialisers are constants, so counting already works for allocations made before
// main.
std::atomic<size_t> live_bytes{0};
std::atomic<size_t> peak_bytes{0};
}  // namespace

void* operator new(size_t size) {
  // malloc(0) may return null, which the next line would take for running out of memory, so an
  // empty request asks for one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  // fetch_add returns the total before this block, so the block's size is added again to get the
  // total with it. The size is the allocator's usable one, which can exceed the request; delete
  // subtracts the same measure, so the balance holds.
  const size_t now = live_bytes.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  size_t peak = peak_bytes.load();
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has recorded one at least as high. With now at 120 and peak at 100, a thread storing 130 first
  // makes the exchange fail, peak becomes 130 and the loop stops.
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return block;
}
void operator delete(void* block) noexcept {
  if (!block) return;
  // The size has to be read while the block is still allocated, so the count drops before the
  // free.
  live_bytes.fetch_sub(malloc_usable_size(block));
  std::free(block);
}
// The size passed here is the requested one, not the usable one that was counted, so it is ignored
// and the plain form does the accounting.
void operator delete(void* block, size_t) noexcept {
  operator delete(block);
}

namespace {

using skpwriter::Bytes;
using skpwriter::Concat;
using skpwriter::Container;
using skpwriter::Doubles;
using skpwriter::Le32;
using skpwriter::Record;

// 1,000 instances of 100 faces give the 100,000 placed faces. kInstances is also the definition
// count by which Parsed picks the large model.
constexpr uint32_t kFacesPerDefinition = 100, kInstances = 1000, kMaterials = 10;

Bytes Id(std::string_view tag, uint32_t value) {
  return Record(tag, Le32(value));
}
Bytes Entity(uint32_t id) {
  return Record("DE05", Le32(id));
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// A unit quad at (x, y), lying flat, with its own vertices and edges.
Bytes Quad(uint32_t& next, double x, double y, uint32_t material) {
  // Each call takes nine ids from next: four vertices, four edges and one face. The caller passes
  // the same counter on, so neighbouring quads share nothing.
  Bytes out;
  std::array<uint32_t, 4> vertices{}, edges{};
  const std::array<std::array<double, 2>, 4> corners{{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}};
  for (size_t i = 0; i < 4; ++i) {
    vertices[i] = next++;
    out = Concat({out, Container("C409", {Entity(vertices[i]),
                                          Record("C509", skpwriter::Point(corners[i][0], corners[i][1], 0))})});
  }
  // Edge i runs from corner i to corner i + 1; the modulo brings the fourth edge back to corner 0
  // and closes the loop.
  for (size_t i = 0; i < 4; ++i) {
    edges[i] = next++;
    out = Concat(
        {out, Container("B80B", {Entity(edges[i]), Id("B90B", vertices[i]), Id("BA0B", vertices[(i + 1) % 4])})});
  }
  Bytes uses;
  for (const uint32_t edge : edges) uses = Concat({uses, Record("A00F", Concat({Id("A10F", edge), Id("A20F", 0)}))});
  const Bytes header = Entity(next++);
  return Concat({out, Container("AC0D", {Record("DC05", header), Record("AD0D", skpwriter::Point(0, 0, 1)),
                                         Container("AE0D", {Container("9411", {uses})}),
                                         Record("D007", Concat({Id("D107", material), Record("DC05", header)}))})});
}

Bytes Png(uint8_t shade) {
  image::ImageBitmap bitmap{.width = 16, .height = 16, .pixels = std::vector<uint8_t>(16 * 16 * 4, shade)};
  return *image::EncodePng(bitmap);
}

std::vector<uint8_t> SharedDefinitionsFile(uint32_t definition_count) {
  // Counting from 100,000 keeps the ids of quads and instances clear of the definitions' ids,
  // which start at 10.
  uint32_t next = 100'000;
  Bytes definitions, root, materials;
  for (uint32_t d = 0; d < definition_count; ++d) {
    Bytes contents;
    for (uint32_t f = 0; f < kFacesPerDefinition; ++f) {
      // Integer division gives the row and the remainder the column: face 23 stands at (4.5, 3.0).
      // A step of 1.5 leaves a gap of 0.5 between unit quads. Materials rotate with the
      // definition, so face 23 of definition 3 gets 1 + 26 % 10 = 7.
      Append(contents, Quad(next, f % 10 * 1.5, f / 10 * 1.5, 1 + (d + f) % kMaterials));
    }
    Append(definitions, Container("7C15", {Entity(10 + d), Record("7E15", "Part" + std::to_string(d)), Id("8315", 0),
                                           Container("F601", {contents})}));
  }
  for (uint32_t i = 0; i < kInstances; ++i) {
    // Instances take the definitions in turn, so 10 definitions are placed 100 times each. The
    // matrix is nine identity values and then the position, 40 instances to a row: instance 85
    // goes to (100, 40). A part is 14.5 wide, so a step of 20 keeps the parts apart.
    Append(root,
           Container("6419", {Record("6519", ""), Id("6719", 10 + i % definition_count),
                              Record("6619", Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, i % 40 * 20.0, i / 40 * 20.0, 0, 1})),
                              Record("D007", Record("DC05", Entity(next++)))}));
  }
  std::vector<zip::Entry> entries;
  for (uint32_t m = 1; m <= kMaterials; ++m) {
    const std::string name = "M" + std::to_string(m);
    materials = Concat({materials, Container("C832", {Id("DC05", m), Record("CC32", name)})});
    std::string xml = "<material name=\"" + name + "\" colorRed=\"" + std::to_string(20 * m) +
                      "\" colorGreen=\"90\" colorBlue=\"40\">";
    // The texture element goes inside the still open material element; the closing tag is appended
    // below for textured and plain materials alike.
    if (m <= 2) {
      xml += "<texture textureFilename=\"t.png\" xScale=\"12\" yScale=\"12\"/>";
      entries.push_back({"materials/" + name + "/t.png", Png(static_cast<uint8_t>(60 * m))});
    }
    entries.push_back({"materials/" + name + "/material.xml", skpwriter::ToBytes(xml + "</material>")});
  }
  const Bytes model = Concat({materials, Container("F901", {Container("7017", {Container("7117", {definitions})})}),
                              Container("F601", {root})});
  entries.push_back({"model.dat", model});
  return skpwriter::SkpFile("{23.0.419}", entries);
}

const openskp::RawParsed& Parsed(uint32_t definition_count) {
  // Each count is written and parsed once, on first use. Map entries stay where they are when
  // another is added, so references returned earlier remain valid.
  static std::map<uint32_t, openskp::RawParsed> parsed;
  auto [entry, added] = parsed.try_emplace(definition_count);
  if (added) {
    const Bytes file = definition_count == kInstances ? skpwriter::LargeModelFile(kInstances, 10)
                                                      : SharedDefinitionsFile(definition_count);
    openskp::parse_skp(entry->second, file, {});
  }
  return entry->second;
}

template <typename Mesh>
size_t MeshBytes(const Mesh& m) {
  // Capacity is counted rather than size, so spare room left by growing the arrays is part of what
  // the scene holds.
  return (m.positions.capacity() + m.normals.capacity() + m.texcoords.capacity()) * sizeof(float) +
         m.indices.capacity() * sizeof(uint32_t);
}

// The bytes a scene holds: its arrays, images and records (node and map records counted by their size, their short
// texts not).
template <typename Node>
size_t NodeBytes(const std::vector<Node>& nodes) {
  size_t bytes = nodes.capacity() * sizeof(Node);
  for (const Node& node : nodes) bytes += NodeBytes(node.children);
  return bytes;
}

size_t ImageBytes(const std::vector<openskp::SceneImage>& images) {
  size_t bytes = 0;
  for (const auto& image : images) bytes += sizeof(image) + image.data.capacity();
  return bytes;
}

size_t SceneBytes(const openskp::Scene& scene) {
  size_t bytes = NodeBytes(scene.nodes) + ImageBytes(scene.images);
  bytes += scene.mesh_origins.size() * sizeof(openskp::MeshOrigin) +
           scene.node_metadata.size() * sizeof(openskp::NodeMetadata);
  for (const auto& mesh : scene.meshes) bytes += sizeof(mesh) + MeshBytes(mesh);
  return bytes;
}
// A mesh counts once however many nodes place it, so with shared definitions the divisor of the
// peak ratio stays small.
size_t SceneBytes(const openskp::InstancedScene& scene) {
  size_t bytes = NodeBytes(scene.nodes) + ImageBytes(scene.images);
  for (const auto& mesh : scene.meshes) {
    for (const auto& primitive : mesh.primitives) bytes += sizeof(primitive) + MeshBytes(primitive);
  }
  return bytes;
}

// Only the build is timed: the copy of the parse it reads and the scene it returns are made and freed paused.
template <typename Build>
void MeasureBuild(benchmark::State& state, Build build) {
  double peak_ratio = 0.0;
  size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The build consumes its input by move, so each iteration gets a fresh copy and the cached
    // parse stays whole.
    std::optional<openskp::RawParsed> copy = Parsed(static_cast<uint32_t>(state.range(0)));
    // The baseline is taken after the copy, so the peak shows what the build adds on top of its
    // input. Starting the peak at the baseline also keeps the later unsigned subtraction from
    // wrapping.
    const size_t before = live_bytes.load();
    peak_bytes.store(before);
    state.ResumeTiming();
    std::optional scene = build(std::move(*copy));
    state.PauseTiming();
    // The peak of the heap above what was live before, against the scene's mesh bytes.
    peak_ratio = static_cast<double>(peak_bytes.load() - before) / static_cast<double>(SceneBytes(*scene));
    triangles = 0;
    for (const auto& mesh : scene->meshes) {
      // Instanced meshes keep their indices in primitives and flat ones directly; the choice is
      // made at compile time for each scene type.
      if constexpr (requires { mesh.primitives; }) {
        for (const auto& primitive : mesh.primitives) triangles += primitive.indices.size() / 3;
      } else {
        triangles += mesh.indices.size() / 3;
      }
    }
    scene.reset();
    copy.reset();
    state.ResumeTiming();
  }
  state.counters["peak_over_scene"] = peak_ratio;
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_InstancedScene(benchmark::State& state) {
  MeasureBuild(state, [](openskp::RawParsed&& p) { return openskp::build_instanced_scene_raw(std::move(p), {}); });
}
BENCHMARK(BM_InstancedScene)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FlatScene(benchmark::State& state) {
  MeasureBuild(state, [](openskp::RawParsed&& p) { return openskp::build_scene_raw(std::move(p), {}); });
}
BENCHMARK(BM_FlatScene)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Conversion(benchmark::State& state) {
  openskp::RawParsed copy = Parsed(static_cast<uint32_t>(state.range(0)));
  // Assembling the document stays outside the loop. Unlike in MeasureBuild, freeing each converted
  // model falls within the timed part.
  const openskp::SkpDocument document = openskp::assemble_document(copy, {});
  for (auto _ : state) {
    auto model = openskp::ConvertSkpModel(document);
    if (!model) state.SkipWithError(model.error().message.c_str());
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(BM_Conversion)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// A circle of 10,000 vertices with 100 small square holes in a ring inside it.
void BM_TriangulateLargeFace(benchmark::State& state) {
  std::map<int64_t, std::array<double, 3>> positions;
  std::vector<std::vector<int64_t>> cycles(1);
  int64_t id = 1;
  for (int i = 0; i < 10'000; ++i) {
    const double angle = 2 * std::numbers::pi * i / 10'000.0;
    positions[id] = {1000 * std::cos(angle), 1000 * std::sin(angle), 0};
    cycles[0].push_back(id++);
  }
  for (int h = 0; h < 100; ++h) {
    // The ring's radius of 600 keeps the holes well inside the circle of 1,000. Neighbouring
    // centres are about 37.7 apart and a hole's diagonal is about 14.1, so holes do not touch.
    const double angle = 2 * std::numbers::pi * h / 100.0, cx = 600 * std::cos(angle), cy = 600 * std::sin(angle);
    std::vector<int64_t>& hole = cycles.emplace_back();
    // The corners run clockwise seen from +z, against the counterclockwise outer circle.
    for (const auto& [dx, dy] : {std::pair{-5.0, -5.0}, {-5.0, 5.0}, {5.0, 5.0}, {5.0, -5.0}}) {
      positions[id] = {cx + dx, cy + dy, 0};
      hole.push_back(id++);
    }
  }
  size_t triangles = 0;
  // The result holds three indices per triangle. A full triangulation of 10,400 vertices with 100
  // holes has 10,400 + 2 * 100 - 2 = 10,598 triangles, a figure to hold the counter against.
  for (auto _ : state) triangles = openskp::triangulate_face(positions, cycles, {0, 0, 1}).size() / 3;
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_TriangulateLargeFace)->Unit(benchmark::kMillisecond);

}  // namespace
