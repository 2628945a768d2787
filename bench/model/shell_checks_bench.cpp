// Closed-shell checks on a large closed mesh: a unit box whose six sides are divided into m by m square faces. The
// closure check, building a point classifier and classifying points should all grow close to linearly (a point
// search or a ray walks the trees, not every point and face), so that 100,000-face shells stay affordable.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "extrusion/detail/ShellChecks.h"

namespace model::bench {
namespace {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// Every side wound counter-clockwise seen from outside: u × v points out of the box.
std::vector<detail::PolygonSet> DividedBox(int m) {
  struct Side {
    P3 origin;
    V3 u;
    V3 v;
  };
  const std::array<Side, 6> sides = {{
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  }};
  const auto at = [&](const Side& side, int i, int j) {
    return side.origin + side.u * (static_cast<double>(i) / m) + side.v * (static_cast<double>(j) / m);
  };
  std::vector<detail::PolygonSet> shell;
  shell.reserve(static_cast<size_t>(6 * m * m));
  for (const Side& side : sides) {
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) {
        shell.push_back({{at(side, i, j), at(side, i + 1, j), at(side, i + 1, j + 1), at(side, i, j + 1)}});
      }
    }
  }
  return shell;
}

std::vector<detail::Plane> Frames(const std::vector<detail::PolygonSet>& shell) {
  std::vector<detail::Plane> frames;
  frames.reserve(shell.size());
  for (const detail::PolygonSet& face : shell) frames.push_back(detail::MakePolygonFrame(face));
  return frames;
}

void SetFaceCount(benchmark::State& bench, size_t faces) {
  bench.counters["faces"] = static_cast<double>(faces);
  bench.SetComplexityN(static_cast<benchmark::IterationCount>(faces));
}

void BM_CheckClosedShell(benchmark::State& bench) {
  const std::vector<detail::PolygonSet> shell = DividedBox(static_cast<int>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(detail::extrusion::CheckClosedShell(shell));
  SetFaceCount(bench, shell.size());
}
BENCHMARK(BM_CheckClosedShell)->Arg(13)->Arg(41)->Arg(129)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BuildShellClassifier(benchmark::State& bench) {
  const std::vector<detail::PolygonSet> shell = DividedBox(static_cast<int>(bench.range(0)));
  const std::vector<detail::Plane> frames = Frames(shell);
  for (auto _ : bench) benchmark::DoNotOptimize(detail::extrusion::ShellClassifier(shell, frames));
  SetFaceCount(bench, shell.size());
}
BENCHMARK(BM_BuildShellClassifier)->Arg(13)->Arg(41)->Arg(129)->Unit(benchmark::kMillisecond)->Complexity();

// Per point, inside and outside the box alike.
void BM_ClassifyPoint(benchmark::State& bench) {
  const std::vector<detail::PolygonSet> shell = DividedBox(static_cast<int>(bench.range(0)));
  const std::vector<detail::Plane> frames = Frames(shell);
  const detail::extrusion::ShellClassifier classifier(shell, frames);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-0.5, 1.5);
  std::vector<P3> points(1024);
  for (P3& point : points) point = {coordinate(random), coordinate(random), coordinate(random)};
  size_t next = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(classifier.Classify(points[next]));
    next = (next + 1) % points.size();
  }
  SetFaceCount(bench, shell.size());
}
BENCHMARK(BM_ClassifyPoint)->Arg(13)->Arg(41)->Arg(129)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace model::bench
