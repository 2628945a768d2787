// Uploading a million-triangle wavy grid's scene again after one vertex moved: the chunks the move reached go to the
// device anew, the others keep their GPU meshes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "HeadlessRenderer.h"
#include "WavyGrid.h"
#include "detail/RendererState.h"
#include "drawing/scene/BuildRenderScene.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "upload edit bench: %s\n", what.c_str());
  std::abort();
}

// Builds from nothing when both pointers are null, as for the first upload; otherwise from the
// previous scene and the changes committed since it was built.
drawing::RenderScene BuildOrFail(const model::Model& model, const drawing::RenderScene* previous,
                                 const model::ModelChangeSet* changes) {
  auto scene = drawing::BuildRenderScene(model, previous, changes, nullptr);
  if (!scene) Fail(scene.error().message);
  return std::move(*scene);
}

void BM_UploadWavyGridAfterOneVertexMoved(benchmark::State& state) {
  bench_fixtures::HeadlessRenderer renderer(4);
  model::Model model = bench_fixtures::WavyGrid();
  drawing::RenderScene scene = BuildOrFail(model, nullptr, nullptr);
  // This first upload stays outside the loop, so that the timed ones start with the grid's meshes
  // already on the device.
  if (auto uploaded = renderer->UploadScene(scene); !uploaded) Fail(uploaded.error().message);
  const model::Entities root = model.GetRootEntities();
  const std::vector<model::Vertex> vertices = root.GetVertices();
  size_t next_vertex = vertices.size() / 3;
  double direction = 1;
  size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A vertex further on each time, so that the moves reach chunks of their own.
    const model::Vertex moved = vertices[next_vertex];
    // The remainder wraps the index round to stay inside the list: of 10,000 vertices, 3333 would
    // be followed by 11,252 - 10,000 = 1252.
    next_vertex = (next_vertex + 7919) % vertices.size();
    auto operation = model.BeginOperation("move");
    const cgmath::Vector3<double> offset{0, 0, 0.01 * direction};
    direction = -direction;
    if (!operation || !root.MoveVertices(*operation, std::span(&moved, 1), std::span(&offset, 1))) Fail("move");
    auto changes = operation->Commit();
    if (!changes) Fail("commit");
    // Rebuilt while the clock is stopped, which leaves the upload as the work being measured.
    scene = BuildOrFail(model, &scene, &*changes);
    // Remembers the meshes held before the upload by address, without owning them; it has to be
    // filled before `UploadScene` changes the renderer's list.
    std::unordered_set<const render::detail::GpuMesh*> before;
    for (const auto& gpu_mesh : renderer->State().gpu_meshes) before.insert(gpu_mesh.get());
    state.ResumeTiming();
    if (auto uploaded = renderer->UploadScene(scene); !uploaded) Fail(uploaded.error().message);
    state.PauseTiming();
    // A mesh whose address was not there before counts as made, and a kept one adds nothing. The
    // sum runs on over all iterations.
    for (const auto& gpu_mesh : renderer->State().gpu_meshes) made += before.contains(gpu_mesh.get()) ? 0 : 1;
    state.ResumeTiming();
  }
  state.counters["meshes"] = static_cast<double>(scene.meshes.size());
  // `kAvgIterations` divides the sum by the iteration count, so 40 meshes made over the 20
  // iterations would show as 2.
  state.counters["gpu_meshes_made"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UploadWavyGridAfterOneVertexMoved)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
