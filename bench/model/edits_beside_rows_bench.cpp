// The edits users make all the time, each in its own operation with its commit, drawn beside rows of short loose
// edges: rows 1 cm apart (dense) or 10 m apart (sparse), of about 4,000 or 400,000 edges, each size in a fresh
// process. The edit happens below the first row, so it touches the same few neighbours at either size; its cost
// should follow them, not the size of the context: the goal is a median at the large size (the "ratio" counter) at
// most 1.5 times the small one's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/Color.h"
#include "model/DrawingElement.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Material.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/SolidBooleans.h"
#include "model/Vertex.h"
#include "model/project/DecodeProject.h"
#include "model/project/EncodeProject.h"

extern char** environ;

namespace model::bench {
namespace {

using Point3 = cgmath::Point3<double>;
using Vector3 = cgmath::Vector3<double>;

constexpr int kEdgesPerRow = 200;
constexpr double kEdgeLength = 0.005;
constexpr double kEdgePitch = 0.01;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "edits_beside_rows_bench: %s failed\n", what);
  std::abort();
}

// A model of rows of short edges and the first row's edges, the ones an edit below the rows may reach.
struct Rows {
  Model model;
  std::vector<Edge> first_row;
  double spacing = 0;
  uint64_t edges = 0;
};

Rows BuildRows(int rows, double spacing) {
  const auto edges = static_cast<uint64_t>(rows) * kEdgesPerRow;
  ModelBuilder builder(4, 0, 0, 0, ContextCapacity{.vertices = 2 * edges, .edges = edges});
  const Entities root = builder.RootEntities();
  std::vector<Edge> first_row;
  for (int row = 0; row < rows; ++row) {
    const double y = row * spacing;
    for (int i = 0; i < kEdgesPerRow; ++i) {
      const double x = i * kEdgePitch;
      const Vertex start = builder.AddVertex(root, {x, y, 0});
      const Vertex end = builder.AddVertex(root, {x + kEdgeLength, y, 0});
      const Edge edge = builder.AddEdge(root, start, end, std::nullopt, false, false, false);
      if (row == 0) first_row.push_back(edge);
    }
  }
  auto built = builder.Build();
  Require(built.has_value(), "building the rows");
  return {std::move(*built), std::move(first_row), spacing, edges};
}

// One edit: `prepare` runs untimed in its own operation when given, then `edit` is timed with its commit.
struct Edit {
  std::function<void(Model&, const ModelOperation&)> prepare;
  std::function<void(Model&, const ModelOperation&)> edit;
};

// Points just below the first row, `iteration` apart from each other's so that edits never land on each other.
double BelowRows(const Rows& rows) {
  return -std::min(rows.spacing, 1.0) / 2;
}

std::vector<Point3> ZigZag(const Rows& rows, int points, int iteration) {
  const double y = BelowRows(rows);
  const double step = 0.8 * kEdgePitch * kEdgesPerRow / points;
  const double height = std::min(rows.spacing, 1.0) / 8;
  std::vector<Point3> zigzag;
  for (int i = 0; i < points; ++i) zigzag.push_back({i * step, y - (i % 2) * height, 0.001 * iteration});
  return zigzag;
}

// A closed square of side `side` at (x, y) with a face, drawn by one polyline with fill.
Face DrawSquare(Model& model, const ModelOperation& operation, double x, double y, double side) {
  const Point3 corners[] = {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}};
  const auto drawn = model.GetRootEntities().AddEdges(operation, corners, std::nullopt, FaceFill{.fill = true});
  Require(drawn.has_value() && drawn->made_faces, "drawing a square");
  const std::vector<Edge>& edges = drawn->edges;
  const std::vector<Face> faces = edges.front().GetFaces();
  Require(faces.size() == 1, "finding the square's face");
  return faces.front();
}

// A box of side `side` at `corner` as a group of six quads.
Group AddBox(Model& model, const ModelOperation& operation, const Point3& corner, double side) {
  const Group group = *model.GetRootEntities().AddGroup(operation);
  std::vector<Point3> points;
  for (int i = 0; i < 8; ++i)
    points.push_back({corner.x + side * (i & 1), corner.y + side * ((i >> 1) & 1), corner.z + side * ((i >> 2) & 1)});
  const std::vector<std::vector<uint32_t>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<MeshPolygon> polygons;
  for (const auto& quad : quads) polygons.push_back(MeshPolygon{.indices = quad});
  Require(group.GetDefinition().GetEntities().AddMesh(operation, points, polygons, MeshSoftening{}).has_value(),
          "adding a box");
  return group;
}

std::vector<std::pair<std::string, std::function<Edit(Rows&)>>> EditTable() {
  return {
      {"addEdge x200 in one operation",
       [](Rows& rows) {
         auto iteration = std::make_shared<int>(0);
         return Edit{nullptr, [&rows, iteration](Model& model, const ModelOperation& operation) {
                       const std::vector<Point3> points = ZigZag(rows, 201, ++*iteration);
                       for (size_t i = 0; i + 1 < points.size(); ++i)
                         Require(model.GetRootEntities()
                                     .AddEdge(operation, points[i], points[i + 1], std::nullopt, FaceFill{})
                                     .has_value(),
                                 "addEdge");
                     }};
       }},
      {"addEdges of 201 points",
       [](Rows& rows) {
         auto iteration = std::make_shared<int>(0);
         return Edit{nullptr, [&rows, iteration](Model& model, const ModelOperation& operation) {
                       const std::vector<Point3> points = ZigZag(rows, 201, ++*iteration);
                       Require(
                           model.GetRootEntities().AddEdges(operation, points, std::nullopt, FaceFill{}).has_value(),
                           "addEdges");
                     }};
       }},
      {"move 20 vertices",
       [](Rows& rows) {
         auto iteration = std::make_shared<int>(0);
         return Edit{nullptr, [&rows, iteration](Model& model, const ModelOperation& operation) {
                       const double up = (++*iteration % 2 == 1) ? 0.001 : -0.001;
                       std::vector<Vertex> vertices;
                       for (size_t i = 0; i < 20; ++i) vertices.push_back(rows.first_row[i].GetStart());
                       const std::vector<Vector3> offsets(vertices.size(), Vector3{0, 0, up});
                       Require(model.GetRootEntities().MoveVertices(operation, vertices, offsets).has_value(),
                               "moving vertices");
                     }};
       }},
      {"push/pull a square",
       [](Rows& rows) {
         auto square = std::make_shared<std::optional<Face>>();
         auto iteration = std::make_shared<int>(0);
         return Edit{[&rows, square, iteration](Model& model, const ModelOperation& operation) {
                       const double side = std::min(rows.spacing, 1.0) / 4;
                       *square = DrawSquare(model, operation, (*iteration)++ * 2 * side, 2 * BelowRows(rows), side);
                     },
                     [&rows, square](Model&, const ModelOperation& operation) {
                       const double side = std::min(rows.spacing, 1.0) / 4;
                       Require((*square)->Extrude(operation, side, cgmath::Affine3<double>()).has_value(), "push/pull");
                     }};
       }},
      {"erase an edge, healing two faces",
       [](Rows& rows) {
         auto divider = std::make_shared<std::optional<Edge>>();
         auto iteration = std::make_shared<int>(0);
         return Edit{[&rows, divider, iteration](Model& model, const ModelOperation& operation) {
                       const double side = std::min(rows.spacing, 1.0) / 4;
                       const double x = (*iteration)++ * 2 * side;
                       const double y = 2 * BelowRows(rows);
                       DrawSquare(model, operation, x, y, side);
                       const Point3 middle[] = {{x + side / 2, y, 0}, {x + side / 2, y + side, 0}};
                       const auto drawn =
                           model.GetRootEntities().AddEdges(operation, middle, std::nullopt, FaceFill{.fill = true});
                       Require(drawn.has_value() && drawn->edges.size() == 1, "dividing the square");
                       *divider = drawn->edges.front();
                     },
                     [divider](Model& model, const ModelOperation& operation) {
                       const Edge edges[] = {**divider};
                       Require(model.GetRootEntities().EraseEdges(operation, edges).has_value(), "erasing");
                     }};
       }},
      {"paint a face",
       [](Rows& rows) {
         auto square = std::make_shared<std::optional<Face>>();
         auto iteration = std::make_shared<int>(0);
         return Edit{[&rows, square](Model& model, const ModelOperation& operation) {
                       if (*square) return;
                       const double side = std::min(rows.spacing, 1.0) / 4;
                       *square = DrawSquare(model, operation, 0, 2 * BelowRows(rows), side);
                     },
                     [square, iteration](Model&, const ModelOperation& operation) {
                       const float shade = (++*iteration % 2 == 1) ? 0.2f : 0.8f;
                       Require((*square)->Paint(operation, Color{shade, 0.5f, 0.5f, 1.0f}).has_value(), "painting");
                     }};
       }},
      {"union of two boxes",
       [](Rows& rows) {
         auto boxes = std::make_shared<std::vector<DrawingElement>>();
         auto iteration = std::make_shared<int>(0);
         return Edit{[&rows, boxes, iteration](Model& model, const ModelOperation& operation) {
                       const double side = std::min(rows.spacing, 1.0) / 4;
                       const Point3 corner{(*iteration)++ * 3 * side, 2 * BelowRows(rows) - side, 0};
                       *boxes = {AddBox(model, operation, corner, side),
                                 AddBox(model, operation,
                                        {corner.x + side / 2, corner.y + side / 3, corner.z + side / 4}, side)};
                     },
                     [boxes](Model& model, const ModelOperation& operation) {
                       Require(UnionSolids(model.GetRootEntities(), operation, *boxes).has_value(), "union");
                     }};
       }},
      {"copy 20 edges",
       [](Rows& rows) {
         auto iteration = std::make_shared<int>(0);
         return Edit{nullptr, [&rows, iteration](Model& model, const ModelOperation& operation) {
                       const std::vector<DrawingElement> edges(rows.first_row.begin(), rows.first_row.begin() + 20);
                       const Vector3 offset{0, BelowRows(rows), 0.001 * ++*iteration};
                       Require(model.GetRootEntities()
                                   .CopyEntities(operation, edges, cgmath::Affine3<double>::Translation(offset))
                                   .has_value(),
                               "copying edges");
                     }};
       }},
  };
}

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

// The milliseconds of one edit with its commit. Not inlined, so that a profiler can collect the edits alone.
[[gnu::noinline]] double TimeOneEdit(Rows& rows, const Edit& edit) {
  const auto start = std::chrono::steady_clock::now();
  auto operation = rows.model.BeginOperation("Edit");
  Require(operation.has_value(), "beginning the edit");
  edit.edit(rows.model, *operation);
  Require(operation->Commit().has_value(), "committing the edit");
  // The document session takes the pending changes after each commit, inside the user's path.
  rows.model.TakePendingChanges();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median milliseconds of `repeats` edits of one kind, each with its commit, after one untimed warm-up edit.
double TimeEdit(Rows& rows, const std::function<Edit(Rows&)>& make, int repeats) {
  const Edit edit = make(rows);
  std::vector<double> milliseconds;
  for (int i = 0; i <= repeats; ++i) {
    if (edit.prepare) {
      auto operation = rows.model.BeginOperation("Prepare");
      Require(operation.has_value(), "beginning the preparation");
      edit.prepare(rows.model, *operation);
      Require(operation->Commit().has_value(), "committing the preparation");
      rows.model.TakePendingChanges();
    }
    const double elapsed = TimeOneEdit(rows, edit);
    if (i > 0) milliseconds.push_back(elapsed);
  }
  return Median(std::move(milliseconds));
}

// QUARVEL_BENCH_QUICK=1 runs every edit three times per size (a warm-up and two timed) in one round, on a large
// model of 40 rows unless QUARVEL_BENCH_LARGE_ROWS sets its rows (2,000 by default): the test build runs it so, to
// show that every edit still succeeds at both sizes.
bool Quick() {
  const char* quick = std::getenv("QUARVEL_BENCH_QUICK");
  return quick != nullptr && std::string_view(quick) == "1";
}

int LargeRows() {
  const char* rows = std::getenv("QUARVEL_BENCH_LARGE_ROWS");
  const int parsed = rows == nullptr ? 0 : std::atoi(rows);
  return parsed > 0 ? parsed : Quick() ? 40 : 2000;
}

int Rounds(int full) {
  return Quick() ? 1 : full;
}

// Each size is timed in a fresh process (this executable started again on the one benchmark), so that neither
// size runs in memory the other left behind. The child finds its rows and the descriptor for its answer here.
constexpr const char* kChildRows = "QUARVEL_BENCH_EDIT_CHILD_ROWS";
constexpr const char* kChildAnswer = "QUARVEL_BENCH_EDIT_CHILD_ANSWER";

// The median milliseconds of the edit in a fresh process on `rows` rows.
double TimeInFreshProcess(const std::string& benchmark, int rows) {
  int pipe_ends[2];
  Require(::pipe(pipe_ends) == 0, "opening the answer pipe");
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
  variables.push_back(std::string(kChildRows) + "=" + std::to_string(rows));
  variables.push_back(std::string(kChildAnswer) + "=" + std::to_string(pipe_ends[1]));
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  std::string name = "edits_beside_rows_bench";
  std::string filter = "--benchmark_filter=^" + benchmark + "/";
  char* arguments[] = {name.data(), filter.data(), nullptr};
  // The child's own benchmark report goes nowhere; its answer comes through the pipe.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  Require(spawned == 0, "starting the timing process");
  double milliseconds = 0;
  const bool received = ::read(pipe_ends[0], &milliseconds, sizeof(milliseconds)) == sizeof(milliseconds);
  ::close(pipe_ends[0]);
  int status = 0;
  Require(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && received,
          "the timing process");
  return milliseconds;
}

constexpr int kSmallRows = 20;

// Times `benchmark` on the small and the large rows, each round a fresh process for each size, taking turns; each
// figure is the median of the rounds, and the iteration time is the large model's.
void TimeBothSizes(benchmark::State& bench, const std::string& benchmark, int rounds, const std::string& label) {
  std::vector<double> small_ms;
  std::vector<double> large_ms;
  for (int round = 0; round < rounds; ++round) {
    small_ms.push_back(TimeInFreshProcess(benchmark, kSmallRows));
    large_ms.push_back(TimeInFreshProcess(benchmark, LargeRows()));
  }
  const double small = Median(small_ms);
  const double large = Median(large_ms);
  bench.SetIterationTime(large / 1000);
  bench.counters["small_ms"] = small;
  bench.counters["large_ms"] = large;
  bench.counters["ratio"] = large / small;
  bench.SetLabel(label + std::to_string(kSmallRows * kEdgesPerRow) + " / " +
                 std::to_string(LargeRows() * kEdgesPerRow) + " edges");
}

// In the timing process: writes the milliseconds to the parent's pipe and ends.
[[noreturn]] void Answer(int answer, double milliseconds) {
  const bool written = ::write(answer, &milliseconds, sizeof(milliseconds)) == sizeof(milliseconds);
  std::_Exit(written ? 0 : 1);
}

// In the timing process: times the edit on the rows asked for, answers and ends.
[[noreturn]] void TimeForParent(const std::function<Edit(Rows&)>& make, double spacing, int rows, int answer) {
  const int repeats = Quick() ? 2 : 41;
  Rows model = BuildRows(rows, spacing);
  Answer(answer, TimeEdit(model, make, repeats));
}

// range(0): the edit's row in EditTable; range(1): 1 for rows 10 m apart, 0 for 1 cm. Each process's figure is
// the median of its repeats.
void BM_EditBesideRows(benchmark::State& bench) {
  const auto table = EditTable();
  const auto& [name, make] = table.at(static_cast<size_t>(bench.range(0)));
  const double spacing = bench.range(1) == 1 ? 10.0 : 0.01;
  if (const char* rows = std::getenv(kChildRows)) {
    TimeForParent(make, spacing, std::atoi(rows), std::atoi(std::getenv(kChildAnswer)));
  }
  const std::string benchmark =
      "BM_EditBesideRows/edit:" + std::to_string(bench.range(0)) + "/sparse:" + std::to_string(bench.range(1));
  for (auto _ : bench) {
    // Processes of one size spread more than their repeats do: seven rounds keep one outlying process from
    // deciding a ratio.
    TimeBothSizes(bench, benchmark, Rounds(7), name + (bench.range(1) == 1 ? ", sparse, " : ", dense, "));
  }
}
BENCHMARK(BM_EditBesideRows)
    ->ArgNames({"edit", "sparse"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The rows as a file opening them builds them: encoded, then decoded into a model of their own.
Rows OpenRows(Rows built) {
  auto bytes = project::EncodeProject(built.model, std::nullopt);
  Require(bytes.has_value(), "encoding the rows");
  auto opened = project::DecodeProject(*bytes);
  Require(opened.has_value(), "opening the rows");
  Rows rows{std::move(opened->model), {}, built.spacing, built.edges};
  return rows;
}

// The first edit of a model just built or opened: two short joined edges below the first row, which pay for what
// the first edit builds once from the context's lists.
Edit FirstEdit(const Rows& rows) {
  return {nullptr, [&rows](Model& model, const ModelOperation& operation) {
            const double y = 2 * BelowRows(rows);
            const Point3 first[] = {{0, y, 0}, {kEdgeLength, y - kEdgeLength / 5, 0}};
            const Point3 second[] = {first[1], {2 * kEdgeLength, y, 0}};
            for (const auto& points : {std::span<const Point3>(first), std::span<const Point3>(second)}) {
              Require(model.GetRootEntities().AddEdges(operation, points, std::nullopt, FaceFill{}).has_value(),
                      "the first edit");
            }
          }};
}

// range(0): 0 for rows just built, 1 for rows just opened from their file; rows 1 cm apart. Each process times
// one first edit.
void BM_FirstEditBesideRows(benchmark::State& bench) {
  const bool opened = bench.range(0) == 1;
  if (const char* rows = std::getenv(kChildRows)) {
    Rows built = BuildRows(std::atoi(rows), kEdgePitch);
    Rows model = opened ? OpenRows(std::move(built)) : std::move(built);
    Answer(std::atoi(std::getenv(kChildAnswer)), TimeOneEdit(model, FirstEdit(model)));
  }
  const std::string benchmark = "BM_FirstEditBesideRows/opened:" + std::to_string(bench.range(0));
  for (auto _ : bench) {
    TimeBothSizes(bench, benchmark, Rounds(7), opened ? "first edit after opening, " : "first edit after building, ");
  }
}
BENCHMARK(BM_FirstEditBesideRows)
    ->ArgNames({"opened"})
    ->DenseRange(0, 1, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace model::bench
