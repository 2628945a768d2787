// A large sweep: a half disc standing with its flat edge across the start of a 99-segment zig-zag drawn across a
// ground (the two ground faces meet along the zig-zag, so the swept solid trims both), swept and committed. With
// 100 and 1,000 profile edges it makes about 10,000 and 100,000 side faces (goal: the cost per side face at 100,000
// within 1.5 times that at 10,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "model/EdgeUse.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/ModelOperation.h"

namespace model::bench {
namespace {

using Point = cgmath::Point3<double>;

constexpr int kPathSegments = 99;
constexpr double kProfileRadius = 0.2;
// The zig-zag's segments run 30 degrees either side of +x, one metre each.
const double kStepX = std::cos(std::numbers::pi / 6);
constexpr double kStepY = 0.5;

std::vector<Point> ZigZag() {
  std::vector<Point> path;
  for (int i = 0; i <= kPathSegments; ++i) path.push_back({i * kStepX, (i % 2) * kStepY, 0});
  return path;
}

// Faces given as rings of indices into `points`, one edge per pair of points however many faces share it.
Model BuildFaces(const std::vector<Point>& points, const std::vector<std::vector<int>>& faces) {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  std::vector<Vertex> vertices;
  for (const Point& p : points) vertices.push_back(builder.AddVertex(root, p));
  std::map<std::pair<int, int>, Edge> edges;
  for (const std::vector<int>& ring : faces) {
    std::vector<EdgeUse> uses;
    for (size_t i = 0; i < ring.size(); ++i) {
      const int a = ring[i];
      const int b = ring[(i + 1) % ring.size()];
      const std::pair key{std::min(a, b), std::max(a, b)};
      auto found = edges.find(key);
      if (found == edges.end()) {
        found = edges
                    .emplace(key, builder.AddEdge(root, vertices[static_cast<size_t>(key.first)],
                                                  vertices[static_cast<size_t>(key.second)], std::nullopt, false, false,
                                                  false))
                    .first;
      }
      uses.push_back(builder.AddEdgeUse(root, found->second, a != key.first));
    }
    const std::vector<Loop> loops{builder.AddLoop(root, uses)};
    builder.AddFace(root, loops, std::nullopt, false, std::nullopt);
  }
  auto built = builder.Build();
  if (!built) std::abort();
  return std::move(*built);
}

// The two ground faces either side of the zig-zag, then the half disc of `profile_edges` edges.
Model SweepScene(int profile_edges) {
  const std::vector<Point> path = ZigZag();
  std::vector<Point> points = path;
  const double right = kPathSegments * kStepX + 1;
  const int first_corner = static_cast<int>(points.size());
  points.insert(points.end(),
                {{-1, -2, 0}, {right, -2, 0}, {right, path.back().y, 0}, {right, 2.5, 0}, {-1, 2.5, 0}, {-1, 0, 0}});
  const int lower_left = first_corner;
  const int lower_right = first_corner + 1;
  const int path_end_right = first_corner + 2;
  const int upper_right = first_corner + 3;
  const int upper_left = first_corner + 4;
  const int path_start_left = first_corner + 5;
  std::vector<int> below{lower_left, lower_right, path_end_right};
  for (int i = kPathSegments; i >= 0; --i) below.push_back(i);
  below.push_back(path_start_left);
  std::vector<int> above{path_start_left};
  for (int i = 0; i <= kPathSegments; ++i) above.push_back(i);
  above.insert(above.end(), {path_end_right, upper_right, upper_left});

  // The flat edge lies on the ground across the first segment, the arc stands above it.
  const cgmath::Vector3<double> across{-kStepY, kStepX, 0};
  std::vector<int> profile;
  for (int k = 0; k < profile_edges; ++k) {
    const double angle = std::numbers::pi * k / (profile_edges - 1);
    profile.push_back(static_cast<int>(points.size()));
    points.push_back(path.front() + across * (kProfileRadius * std::cos(angle)) +
                     cgmath::Vector3<double>{0, 0, kProfileRadius * std::sin(angle)});
  }
  return BuildFaces(points, {below, above, profile});
}

void BM_SweepAlongZigZag(benchmark::State& bench) {
  const int profile_edges = static_cast<int>(bench.range(0));
  const std::vector<Point> path = ZigZag();
  double seconds = 0;
  uint64_t side_faces = 0;
  for (auto _ : bench) {
    Model model = SweepScene(profile_edges);
    const Face profile = model.GetRootEntities().GetFaces().back();
    const auto start = std::chrono::steady_clock::now();
    auto operation = model.BeginOperation("Sweep");
    if (!operation) return bench.SkipWithError(operation.error().message.c_str());
    if (auto swept = profile.Sweep(*operation, path); !swept) return bench.SkipWithError(swept.error().message.c_str());
    if (auto committed = operation->Commit(); !committed) {
      return bench.SkipWithError(committed.error().message.c_str());
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench.SetIterationTime(elapsed);
    seconds += elapsed;
    side_faces = model.GetRootEntities().GetFaces().size();
  }
  bench.counters["faces"] = static_cast<double>(side_faces);
  bench.counters["us_per_face"] =
      1e6 * seconds / static_cast<double>(bench.iterations()) / static_cast<double>(side_faces);
}
BENCHMARK(BM_SweepAlongZigZag)->Arg(100)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::bench
