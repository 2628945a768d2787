// Frames of many placements against the bare-draw floor of the same triangles on the headless device, at 960 x 640:
// 10,000 placements of a box (6 faces, 12 triangles, 12 edges) and the orbit of a 317 x 317 grid (100,489 faces).
// The floor is the scene's triangles moved into the world and uploaded as one plain mesh, drawn by one pipeline
// with the headlight's shading: no sorting, no edges, no sky, no overlays. The lined floor adds the lines the frame
// draws (each shown placement's edges with straight runs joined, as the renderer joins them) moved into the world
// as one plain line list, so that its ratio sets the frame against the bare draw of all it draws. Each iteration draws
// the frame and then the floor and the lined floor from the same camera, each waited for by reading the image back; the
// iteration time is the frame's, and the counters give the medians of all three and the frame's ratios to both floors.
// The stage counters split the frame: the sky and axes, the surfaces, the edges and the cleared target read back, each
// as the difference of two variants drawn in the same iteration, and the time this thread spends issuing the frame
// (culling, batches, uniforms, state changes and the driver's vertex work) before the pixels are waited for. The
// issue counters give this thread's processor time for issuing the frame and each floor, which a busy machine moves
// far less than the wall times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../model/PlanarGrid.h"
#include "BuilderShapes.h"
#include "detail/SceneUploadBuffers.h"
#include "drawing/FrameSnapshot.h"
#include "drawing/scene/BuildRenderScene.h"
#include "gfx/BytesOf.h"
#include "gfx/Device.h"
#include "gfx/HeadlessContext.h"
#include "model/ComponentDefinition.h"
#include "model/ModelBuilder.h"
#include "render/ImageFiles.h"
#include "render/Renderer.h"
#include "render/SnapshotTarget.h"
#include "render/ViewConstants.h"
#include "viewport/View.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kBoxesPerSide = 100;
constexpr double kBoxSpacing = 2.0;
constexpr int kGridSquares = 317;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "instanced draw benchmark: %s\n", what.c_str());
  std::abort();
}

// One vertex of the floor mesh, in world coordinates.
struct FloorVertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
};

struct FloorParams {
  render::Matrix4 view_projection;
  std::array<float, 4> light_direction;
};

gfx::ShaderDesc FloorShaderDesc() {
  return {.vertex_source = R"(#version 410
layout(std140) uniform floor_params {
  mat4 view_projection;
  vec4 light_direction;
};
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
out vec3 world_normal;
void main() {
  world_normal = normal;
  gl_Position = view_projection * vec4(position, 1.0);
}
)",
          .fragment_source = R"(#version 410
layout(std140) uniform floor_params {
  mat4 view_projection;
  vec4 light_direction;
};
in vec3 world_normal;
out vec4 frag_color;
void main() {
  float d = max(dot(normalize(world_normal), light_direction.xyz), 0.0);
  frag_color = vec4(vec3(0.28 + 0.72 * d), 1.0);
}
)",
          .uniform_blocks = {{.slot = 0,
                              .stage = gfx::ShaderStage::kVertex,
                              .size = sizeof(FloorParams),
                              .glsl_name = "floor_params"}},
          .label = "bare-draw-floor"};
}

// The scene's visible triangles, each placement's copy moved into the world.
std::vector<FloorVertex> FloorTriangles(const drawing::RenderScene& scene) {
  std::vector<FloorVertex> vertices;
  for (const drawing::SceneInstance& instance : scene.instances) {
    const drawing::MeshResource& mesh = *scene.meshes[instance.mesh_index];
    const cgmath::Affine3<double>& transform = instance.transform;
    for (uint32_t index : mesh.indices) {
      const drawing::MeshVertex& vertex = mesh.vertices[index];
      const auto& [px, py, pz] = vertex.position;
      const auto& [nx, ny, nz] = vertex.normal;
      const cgmath::Point3<double> world = transform.TransformPoint({px, py, pz});
      const cgmath::Vector3<double> turned = transform.TransformVector({nx, ny, nz});
      vertices.push_back({{static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z)},
                          {static_cast<float>(turned.x), static_cast<float>(turned.y), static_cast<float>(turned.z)}});
    }
  }
  return vertices;
}

// The ordinary edges of the shown placements, their straight runs joined, moved into the world; lit head-on.
std::vector<FloorVertex> FloorLines(const drawing::RenderScene& scene) {
  std::map<const drawing::MeshResource*, std::vector<render::EdgePoint>> runs;
  std::vector<FloorVertex> vertices;
  for (const drawing::SceneInstance& instance : scene.instances) {
    if (instance.hidden) continue;
    const drawing::MeshResource& mesh = *scene.meshes[instance.mesh_index];
    auto [entry, made] = runs.try_emplace(&mesh);
    if (made) entry->second = render::detail::EdgeRunsOf(mesh.edge_vertices);
    for (const render::EdgePoint& point : entry->second) {
      const auto& [px, py, pz] = point.position;
      const cgmath::Point3<double> world = instance.transform.TransformPoint({px, py, pz});
      vertices.push_back({{static_cast<float>(world.x), static_cast<float>(world.y), static_cast<float>(world.z)},
                          {0.0f, 0.0f, 1.0f}});
    }
  }
  return vertices;
}

// The floor's meshes and pipelines, drawn into the frame's target.
class BareDrawFloor {
 public:
  BareDrawFloor(const drawing::RenderScene& scene, int samples) {
    const std::vector<FloorVertex> vertices = FloorTriangles(scene);
    vertex_count_ = static_cast<int>(vertices.size());
    vertices_ = gfx::MakeBuffer({.data = std::as_bytes(std::span(vertices)), .label = "floor-vertices"});
    const std::vector<FloorVertex> lines = FloorLines(scene);
    line_vertex_count_ = static_cast<int>(lines.size());
    lines_ = gfx::MakeBuffer({.data = std::as_bytes(std::span(lines)), .label = "floor-lines"});
    shader_ = gfx::MakeShader(FloorShaderDesc());
    gfx::PipelineDesc desc{.shader = shader_,
                           .depth = {.compare = gfx::CompareFunc::kGreaterEqual, .write_enabled = true},
                           .sample_count = samples,
                           .label = "floor-pipeline"};
    desc.layout.buffers[0] = {.stride = sizeof(FloorVertex)};
    desc.layout.attributes[0] = {.offset = offsetof(FloorVertex, position), .format = gfx::VertexFormat::kFloat3};
    desc.layout.attributes[1] = {.offset = offsetof(FloorVertex, normal), .format = gfx::VertexFormat::kFloat3};
    pipeline_ = gfx::MakePipeline(desc);
    desc.primitive = gfx::PrimitiveType::kLines;
    desc.depth.write_enabled = false;
    desc.label = "floor-line-pipeline";
    line_pipeline_ = gfx::MakePipeline(desc);
    if (!gfx::IsUsable(vertices_) || !gfx::IsUsable(pipeline_) || !gfx::IsUsable(line_pipeline_) ||
        (line_vertex_count_ > 0 && !gfx::IsUsable(lines_))) {
      Fail("floor resources");
    }
  }
  BareDrawFloor(const BareDrawFloor&) = delete;
  BareDrawFloor& operator=(const BareDrawFloor&) = delete;
  ~BareDrawFloor() {
    gfx::Destroy(line_pipeline_);
    gfx::Destroy(pipeline_);
    gfx::Destroy(shader_);
    gfx::Destroy(lines_);
    gfx::Destroy(vertices_);
  }

  [[nodiscard]] int TriangleCount() const { return vertex_count_ / 3; }

  // With the view constants of the frame it stands beside, so both see the same.
  // With the view constants of the frame it stands beside, so both see the same; the lines after the triangles.
  void Draw(const render::ViewConstants& view, const std::array<float, 3>& light, bool with_lines) const {
    const FloorParams params{.view_projection = view.view_projection,
                             .light_direction = {light[0], light[1], light[2], 0.0f}};
    const auto draw = [&](gfx::Pipeline pipeline, gfx::Buffer buffer, int count) {
      gfx::ApplyPipeline(pipeline);
      gfx::Bindings bindings;
      bindings.vertex_buffers[0] = buffer;
      gfx::ApplyBindings(bindings);
      gfx::ApplyUniforms(0, gfx::BytesOf(params));
      gfx::Draw(0, count, 1);
    };
    draw(pipeline_, vertices_, vertex_count_);
    if (with_lines) draw(line_pipeline_, lines_, line_vertex_count_);
  }

 private:
  gfx::Buffer vertices_;
  gfx::Buffer lines_;
  gfx::Shader shader_;
  gfx::Pipeline pipeline_;
  gfx::Pipeline line_pipeline_;
  int vertex_count_ = 0;
  int line_vertex_count_ = 0;
};

model::Model BoxPlacements() {
  model::ModelBuilder builder;
  const model::ComponentDefinition box = builder.AddComponentDefinition("box");
  const model::Entities entities = box.GetEntities();
  model::test::AddClosedBox(builder, entities, 1.0);
  const model::Entities root = builder.RootEntities();
  for (int y = 0; y < kBoxesPerSide; ++y) {
    for (int x = 0; x < kBoxesPerSide; ++x) {
      builder.AddComponentInstance(root, "", box,
                                   cgmath::Affine3<double>::Translation({x * kBoxSpacing, y * kBoxSpacing, 0}),
                                   std::nullopt, false);
    }
  }
  auto model = builder.Build();
  if (!model) Fail(model.error().message);
  return std::move(*model);
}

model::Model Grid() {
  return model::bench::BuildPlanarGrid(kGridSquares, kGridSquares);
}

drawing::FrameSnapshot ViewFrame(const drawing::RenderScene& scene, const camera::Camera& camera) {
  drawing::FrameSnapshot frame;
  frame.camera = camera;
  frame.size = {kWidth, kHeight};
  frame.framebuffer_size = {kWidth, kHeight};
  frame.model_serial = scene.model_serial;
  frame.model_revision = scene.model_revision;
  frame.environment = {.kind = static_cast<int32_t>(drawing::EnvironmentKind::kStudio), .backdrop = {201, 204, 207}};
  return frame;
}

// The headlight of the frame's camera, as the renderer makes it: from the viewer, raised and slightly to the left.
std::array<float, 3> Headlight(const render::ViewConstants& view) {
  const cgmath::Vector3<double> back = cgmath::Normalized(view.eye - view.target);
  const cgmath::Vector3<double> up{view.up[0], view.up[1], view.up[2]};
  const cgmath::Vector3<double> side = cgmath::Normalized(cgmath::Cross(up, back));
  const cgmath::Vector3<double> light = cgmath::Normalized(back + cgmath::Cross(back, side) * 0.4 - side * 0.1);
  return {static_cast<float>(light.x), static_cast<float>(light.y), static_cast<float>(light.z)};
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The processor time this thread has spent.
double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Draws the frame from `camera_at(iteration)`, then the floor from the same camera, each into the target and read
// back.
template <typename CameraAt>
void RunFrameAgainstFloor(benchmark::State& state, const std::string& image_name, const model::Model& model,
                          CameraAt camera_at) {
  const int samples = static_cast<int>(state.range(0));
  auto context = gfx::HeadlessContext::Create();
  if (!context) Fail(context.error());
  if (auto setup = gfx::Setup({.environment = {.sample_count = samples}}); !setup) Fail(setup.error());
  {
    render::Renderer renderer;
    if (auto initialized = renderer.Initialize(samples); !initialized) Fail(initialized.error().message);
    auto built = drawing::BuildRenderScene(model, nullptr, nullptr, nullptr);
    if (!built) Fail(built.error().message);
    const drawing::RenderScene scene = std::move(*built);
    const BareDrawFloor floor(scene, samples);
    if (auto uploaded = renderer.UploadScene(scene); !uploaded) Fail(uploaded.error().message);
    render::SnapshotTarget target;
    if (auto created = target.Create(kWidth, kHeight, samples); !created) Fail(created.error());
    const auto read_back = [&] {
      if (auto pixels = target.ReadPixels(); !pixels) Fail(pixels.error());
    };

    // Times one variant of the frame: what this thread spends issuing it, and the whole until its pixels are back.
    struct Timing {
      double submit_ms = 0;
      double total_ms = 0;
    };
    const auto time_frame = [&](const drawing::FrameSnapshot& variant) {
      const auto start = std::chrono::steady_clock::now();
      renderer.RenderShadowMap(variant);
      target.BeginClearedPass();
      renderer.DrawView(variant);
      const double submit_ms = MillisecondsSince(start);
      gfx::EndPass();
      read_back();
      return Timing{.submit_ms = submit_ms, .total_ms = MillisecondsSince(start)};
    };

    std::vector<double> frames;
    std::vector<double> floors;
    std::vector<double> lined_floors;
    std::map<std::string, std::vector<double>> stages;
    int iteration = 0;
    gfx::DrawStats draws;
    for (auto _ : state) {
      const drawing::FrameSnapshot frame = ViewFrame(scene, camera_at(iteration++));
      auto start = std::chrono::steady_clock::now();
      const double cpu_start = ThreadCpuMilliseconds();
      renderer.RenderShadowMap(frame);
      target.BeginClearedPass();
      renderer.DrawView(frame);
      draws = gfx::QueryDrawStats();
      const double submit_ms = MillisecondsSince(start);
      stages["issue_cpu_ms"].push_back(ThreadCpuMilliseconds() - cpu_start);
      gfx::EndPass();
      read_back();
      frames.push_back(MillisecondsSince(start));
      state.SetIterationTime(frames.back() / 1000.0);

      const render::ViewConstants view = render::ComputeViewConstants(scene.bounds, frame, true);
      for (const bool with_lines : {false, true}) {
        start = std::chrono::steady_clock::now();
        target.BeginClearedPass();
        const double floor_cpu_start = ThreadCpuMilliseconds();
        floor.Draw(view, Headlight(view), with_lines);
        stages[with_lines ? "lined_floor_issue_cpu_ms" : "floor_issue_cpu_ms"].push_back(ThreadCpuMilliseconds() -
                                                                                         floor_cpu_start);
        gfx::EndPass();
        read_back();
        (with_lines ? lined_floors : floors).push_back(MillisecondsSince(start));
      }

      // The stages, as the differences between the frame and the frame without one of them.
      drawing::FrameSnapshot bare = frame;
      bare.transparent_background = true;
      bare.axes = false;
      drawing::FrameSnapshot edges_only = bare;
      edges_only.face_style = viewport::kFaceStyleWireframe;
      const Timing bare_timing = time_frame(bare);
      const Timing edges_timing = time_frame(edges_only);
      start = std::chrono::steady_clock::now();
      target.BeginClearedPass();
      gfx::EndPass();
      read_back();
      const double clear_ms = MillisecondsSince(start);
      stages["stage_sky_axes_ms"].push_back(frames.back() - bare_timing.total_ms);
      stages["stage_surfaces_ms"].push_back(bare_timing.total_ms - edges_timing.total_ms);
      stages["stage_edges_ms"].push_back(edges_timing.total_ms - clear_ms);
      stages["stage_clear_read_ms"].push_back(clear_ms);
      stages["stage_submit_ms"].push_back(submit_ms);
    }
    const double frame_ms = Median(frames);
    const double floor_ms = Median(floors);
    state.counters["frame_ms"] = frame_ms;
    state.counters["floor_ms"] = floor_ms;
    state.counters["ratio"] = floor_ms > 0 ? frame_ms / floor_ms : 0.0;
    const double lined_floor_ms = Median(lined_floors);
    state.counters["lined_floor_ms"] = lined_floor_ms;
    state.counters["ratio_to_lined_floor"] = lined_floor_ms > 0 ? frame_ms / lined_floor_ms : 0.0;
    state.counters["triangles"] = static_cast<double>(floor.TriangleCount());
    state.counters["draws"] = static_cast<double>(draws.draw_calls);
    for (auto& [name, values] : stages) state.counters[name] = Median(std::move(values));
    // To look at: the last frame as a PNG file in the folder this names.
    if (const char* folder = std::getenv("QUARVEL_BENCH_IMAGES")) {
      time_frame(ViewFrame(scene, camera_at(iteration - 1)));
      const std::string name = image_name + "_" + std::to_string(samples) + ".png";
      if (auto written = render::WriteSnapshotPng(target, std::filesystem::path(folder) / name, false); !written) {
        Fail(written.error());
      }
    }
  }
  gfx::Shutdown();
}

// The whole field of boxes in view from above one corner.
void BM_BoxPlacementsFrame(benchmark::State& state) {
  const model::Model model = BoxPlacements();
  const double middle = kBoxesPerSide * kBoxSpacing / 2;
  const camera::Camera camera =
      camera::Camera::MakeCamera({middle + 170, middle - 230, 190}, {middle, middle, 0}, {0, 0, 1}, true, 35);
  RunFrameAgainstFloor(state, "box_placements", model, [&](int) { return camera; });
}
BENCHMARK(BM_BoxPlacementsFrame)->Arg(1)->Arg(4)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A step of the orbit around the grid per iteration, as the orbit benchmark of the App turns.
void BM_GridOrbitFrame(benchmark::State& state) {
  const model::Model model = Grid();
  const cgmath::Point3<double> centre{kGridSquares / 2.0, kGridSquares / 2.0, 0};
  RunFrameAgainstFloor(state, "grid_orbit", model, [&](int iteration) {
    const double angle = 0.05 * (iteration + 1);
    const cgmath::Point3<double> eye{centre.x + 300 * std::cos(angle), centre.y + 300 * std::sin(angle), 180};
    return camera::Camera::MakeCamera(eye, centre, {0, 0, 1}, true, 35);
  });
}
BENCHMARK(BM_GridOrbitFrame)->Arg(1)->Arg(4)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
