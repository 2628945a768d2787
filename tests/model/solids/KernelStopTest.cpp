// Tests that a run's stop ends the kernel's long calls on a large input: each fails with StoppedError() soon after
// the stop, the pool's tasks saw it too where the call runs passes, and the model is as it was once the operation
// rolls back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "BuilderShapes.h"
#include "SolidScenes.h"
#include "core/validation/detail/ValidateModel.h"
#include "foundation/parallel/StopToken.h"
#include "foundation/parallel/WorkerPool.h"
#include "model/Bevel.h"
#include "model/BoundaryOffset.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/EntitySnapshot.h"
#include "model/ExtrusionPlan.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/MeshPolygon.h"
#include "model/SolidBooleans.h"
#include "model/StopCheck.h"
#include "model/Vertex.h"

namespace model {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// What the model holds, by kind, through every definition.
struct Census {
  size_t definitions = 0;
  size_t faces = 0;
  size_t edges = 0;
  size_t groups = 0;
  bool operator==(const Census&) const = default;
};

Census Count(const Model& model) {
  Census census;
  std::vector<Entities> all{model.GetRootEntities()};
  for (const ComponentDefinition& definition : model.GetDefinitions()) all.push_back(definition.GetEntities());
  census.definitions = all.size();
  for (const Entities& entities : all) {
    census.faces += entities.GetFaces().size();
    census.edges += entities.GetEdges().size();
    census.groups += entities.GetGroups().size();
  }
  return census;
}

struct StoppedCall {
  std::expected<void, ModelError> result;
  // From the stop to the call's end.
  steady_clock::duration after_stop{};
  bool seen_away = false;
};

// Runs `call` in an operation under a token that another thread stops after `delay`, then rolls the operation back.
// The call runs as a task of the shared pool, which carries the token of the thread that started the pass, as the
// kernel's own passes do; the token's owner waits for it meanwhile.
StoppedCall RunStopped(Model& model, milliseconds delay,
                       const std::function<std::expected<void, ModelError>(const ModelOperation&)>& call) {
  parallel::StopToken token;
  steady_clock::time_point stopped_at;
  std::thread stopper([&] {
    std::this_thread::sleep_for(delay);
    stopped_at = steady_clock::now();
    token.Stop(parallel::StopCause::kRequested);
  });
  StoppedCall outcome;
  steady_clock::time_point ended;
  {
    const parallel::StopScope scope(&token);
    auto operation = model.BeginOperation("Stopped");
    EXPECT_TRUE(operation.has_value());
    const auto run = [&] {
      outcome.result = call(*operation);
      ended = steady_clock::now();
    };
    parallel::WorkerPool& pool = parallel::WorkerPool::Shared();
    if (pool.WorkerCount() == 0) {
      run();
    } else {
      const std::thread::id owner = std::this_thread::get_id();
      std::atomic<bool> began{false};
      pool.Run(2, [&](size_t) {
        if (std::this_thread::get_id() == owner) {
          // Leaves the call to a worker.
          const auto start = steady_clock::now();
          while (!began && steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(milliseconds(1));
          }
          return;
        }
        if (!began.exchange(true)) run();
      });
      if (!began) run();
    }
    stopper.join();
    outcome.after_stop = ended - stopped_at;
    operation->Abort();
  }
  outcome.seen_away = token.SeenAwayFromOwner();
  return outcome;
}

// A loaded machine under the sanitizers may hold a thread back for a while; the stop itself is seen in milliseconds.
constexpr auto kSoonAfterStop = std::chrono::seconds(1);

std::expected<void, ModelError> Ignore(const auto& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// The offset's failures are sentences: its stop is the stopped error's.
std::expected<void, ModelError> IgnoreOffset(const auto& result) {
  if (!result) {
    return std::unexpected(
        result.error() == StoppedError().message ? StoppedError() : ModelError(ModelError::kGeometry, result.error()));
  }
  return {};
}

using Call = std::function<std::expected<void, ModelError>(const ModelOperation&)>;

// One long kernel call: `prepare` builds its large input into the model and gives the call, which is stopped
// `delay` after it starts.
struct StopCase {
  std::string name;
  std::function<Call(Model&)> prepare;
  milliseconds delay{50};
};

// `count` spheres of 1,200 faces in groups along x, `spacing` apart.
std::vector<DrawingElement> AddSpheres(test::SolidSceneBuilder& scene, int count, double spacing) {
  std::vector<DrawingElement> spheres;
  for (int i = 0; i < count; ++i) {
    spheres.push_back(scene.AddSphere(
        {25, 48}, cgmath::Affine3<double>::Translation({spacing * i, spacing < 1 ? 0.1 * (i % 3) : 0, 0})));
  }
  return spheres;
}

// A committed prism over a regular polygon of `sides` sides; returns its top face.
Face AddPrism(Model& model, uint32_t sides) {
  std::vector<cgmath::Point3<double>> points;
  MeshPolygon base;
  for (uint32_t i = 0; i < sides; ++i) {
    const double turn = 2 * std::numbers::pi * i / sides;
    points.push_back({100 * std::cos(turn), 100 * std::sin(turn), 0});
    base.indices.push_back(i);
  }
  auto operation = model.BeginOperation("Prism");
  EXPECT_TRUE(operation.has_value());
  auto faces = model.GetRootEntities().AddMesh(*operation, points, std::vector<MeshPolygon>{base}, {});
  EXPECT_TRUE(faces.has_value() && faces->size() == 1);
  auto extruded = faces->front().Extrude(*operation, 10, {});
  EXPECT_TRUE(extruded.has_value() && extruded->face.has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  return *extruded->face;
}

// `rows` by `rows` unit squares one apart, each a face of its own; committed.
std::vector<Face> AddSquares(Model& model, uint32_t rows) {
  std::vector<cgmath::Point3<double>> points;
  std::vector<MeshPolygon> polygons;
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < rows; ++column) {
      const auto first = static_cast<uint32_t>(points.size());
      const double x = 2.0 * column;
      const double y = 2.0 * row;
      points.insert(points.end(), {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
      polygons.push_back({{first, first + 1, first + 2, first + 3}, std::nullopt});
    }
  }
  auto operation = model.BeginOperation("Squares");
  EXPECT_TRUE(operation.has_value());
  auto faces = model.GetRootEntities().AddMesh(*operation, points, polygons, {});
  EXPECT_TRUE(faces.has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  return faces.value_or(std::vector<Face>{});
}

// A committed face over a comb of `teeth` teeth; returns the two ends of its base, whose lifting bends the face.
std::vector<Vertex> AddCombFace(Model& model, int teeth) {
  const std::vector<cgmath::Point3<double>> comb = test::Comb(teeth);
  MeshPolygon polygon;
  for (uint32_t i = 0; i < comb.size(); ++i) polygon.indices.push_back(i);
  auto operation = model.BeginOperation("Comb");
  EXPECT_TRUE(operation.has_value());
  EXPECT_TRUE(model.GetRootEntities().AddMesh(*operation, comb, std::vector<MeshPolygon>{polygon}, {}).has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  std::vector<Vertex> base;
  for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
    if (vertex.GetPosition() == comb[0] || vertex.GetPosition() == comb[1]) base.push_back(vertex);
  }
  EXPECT_EQ(base.size(), 2u);
  return base;
}

// A square outline holding `rows` by `rows` square holes, every segment a curve of its own, whose offset finds the
// curve of every segment it makes.
std::vector<BoundaryContour> OutlineWithManyHoles(uint32_t rows) {
  std::vector<BoundaryContour> contours;
  const double side = 3.0 * rows + 1;
  uint64_t curve = 0;
  const auto add = [&](std::vector<cgmath::Point3<double>> points) {
    BoundaryContour& contour = contours.emplace_back();
    contour.closed = true;
    contour.points = std::move(points);
    for (size_t i = 0; i < contour.points.size(); ++i) contour.curves.push_back(curve++);
  };
  add({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}});
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < rows; ++column) {
      const double x = 3.0 * column + 1;
      const double y = 3.0 * row + 1;
      add({{x, y, 0}, {x, y + 2, 0}, {x + 2, y + 2, 0}, {x + 2, y, 0}});
    }
  }
  return contours;
}

// An open zigzag of `points` points, whose loop trimming tries every segment against all after it.
std::vector<BoundaryContour> LongZigzag(uint32_t points) {
  BoundaryContour zigzag;
  for (uint32_t i = 0; i < points; ++i) zigzag.points.push_back({static_cast<double>(i), (i % 2) * 1.0, 0});
  return {zigzag};
}

void ExpectStoppedAndUnchanged(const StoppedCall& stopped, const Model& model, const Census& before) {
  ASSERT_FALSE(stopped.result.has_value()) << "the call finished before its stop: give it a larger input";
  EXPECT_EQ(stopped.result.error(), StoppedError());
  EXPECT_LT(stopped.after_stop, kSoonAfterStop);
  if (parallel::WorkerPool::Shared().WorkerCount() > 0) {
    EXPECT_TRUE(stopped.seen_away);
  }
  EXPECT_EQ(Count(model), before);
  test::ExpectValidModel(model);
}

const cgmath::Vector3<double> kUp{0, 0, 1};

TEST(KernelStopTest, LongCallsStopOnThePoolAndRollBack) {
  const std::vector<StopCase> cases = {
      {"union of overlapping spheres",
       [](Model& model) -> Call {
         test::SolidSceneBuilder scene;
         // Enough spheres that an optimised build is still uniting them when the stop comes.
         std::vector<DrawingElement> spheres = AddSpheres(scene, 16, 0.35);
         model = scene.Build();
         return [&model, spheres](const ModelOperation& operation) {
           return Ignore(UnionSolids(model.GetRootEntities(), operation, spheres));
         };
       },
       milliseconds(300)},
      {"paste of many groups",
       [](Model& model) -> Call {
         test::SolidSceneBuilder scene;
         const std::vector<DrawingElement> spheres = AddSpheres(scene, 60, 3.0);
         model = scene.Build();
         auto snapshot = EntitySnapshot::Capture(model.GetRootEntities(), spheres);
         EXPECT_TRUE(snapshot.has_value());
         return [&model, snapshot = *snapshot](const ModelOperation& operation) {
           return Ignore(model.GetRootEntities().PasteEntities(operation, snapshot,
                                                               cgmath::Affine3<double>::Translation({0, 5, 0})));
         };
       }},
      {"capture of many groups",
       [](Model& model) -> Call {
         test::SolidSceneBuilder scene;
         const std::vector<DrawingElement> spheres = AddSpheres(scene, 60, 3.0);
         model = scene.Build();
         return [&model, spheres](const ModelOperation&) {
           return Ignore(EntitySnapshot::Capture(model.GetRootEntities(), spheres));
         };
       },
       milliseconds(5)},
      {"explode of many groups",
       [](Model& model) -> Call {
         test::SolidSceneBuilder scene;
         const std::vector<DrawingElement> spheres = AddSpheres(scene, 60, 3.0);
         model = scene.Build();
         return [&model, spheres](const ModelOperation& operation) {
           return Ignore(model.GetRootEntities().Explode(operation, spheres));
         };
       }},
      {"validation of many groups",
       [](Model& model) -> Call {
         test::SolidSceneBuilder scene;
         static_cast<void>(AddSpheres(scene, 60, 3.0));
         model = scene.Build();
         return [&model](const ModelOperation&) -> std::expected<void, ModelError> {
           if (std::optional<ModelError> error = detail::ValidateModel(*model.GetState(), 1)) {
             return std::unexpected(*error);
           }
           return {};
         };
       },
       milliseconds(5)},
      {"push/pull of a many-sided face",
       [](Model& model) -> Call {
         const Face top = AddPrism(model, 4000);
         return [top](const ModelOperation& operation) { return Ignore(top.Extrude(operation, 5, {})); };
       }},
      {"bevel of many edges",
       [](Model& model) -> Call {
         const Face top = AddPrism(model, 4000);
         std::vector<Edge> rim;
         for (const Edge& edge : model.GetRootEntities().GetEdges()) {
           const std::vector<Face> faces = edge.GetFaces();
           if (std::ranges::find(faces, top) != faces.end()) rim.push_back(edge);
         }
         return [&model, rim](const ModelOperation& operation) {
           const BevelOptions options{.profile = BevelProfile::kFillet, .distance = 0.01};
           return model.GetRootEntities().Bevel(operation, rim, options, cgmath::Affine3<double>{}, {});
         };
       },
       // An optimised build may finish this in about 50 ms.
       milliseconds(10)},
      {"planning the extrusion of many faces",
       [](Model& model) -> Call {
         const std::vector<Face> squares = AddSquares(model, 100);
         return [&model, squares](const ModelOperation&) {
           return Ignore(
               model.GetRootEntities().PlanFaceExtrusion(squares, 1.0, false, cgmath::Affine3<double>{}, std::nullopt));
         };
       }},
      {"offset of an outline with many holes, finding their curves",
       [](Model&) -> Call {
         return [contours = OutlineWithManyHoles(60)](const ModelOperation&) {
           return IgnoreOffset(OffsetPlanarBoundary(contours, kUp, 0.1, false));
         };
       },
       milliseconds(10)},
      {"fold of a long comb face bent by its base, triangulating it",
       [](Model& model) -> Call {
         const std::vector<Vertex> base = AddCombFace(model, 5000);
         return [&model, base](const ModelOperation& operation) {
           const std::vector<cgmath::Vector3<double>> lift(base.size(), kUp);
           return model.GetRootEntities().MoveVertices(operation, base, lift);
         };
       }},
      {"one call drawing a long polyline across many faces",
       [](Model& model) -> Call {
         static_cast<void>(AddSquares(model, 100));
         // Zig-zags over the first ten rows of squares, each segment crossing one or two of them.
         std::vector<cgmath::Point3<double>> points;
         for (int row = 0; row < 10; ++row) {
           for (int i = 0; i < 660; ++i) points.push_back({0.1 + 0.3 * i, 2.0 * row + (i % 2 == 0 ? -0.5 : 1.5), 0});
         }
         return [&model, points](const ModelOperation& operation) {
           return Ignore(model.GetRootEntities().AddEdges(operation, points, std::nullopt, FaceFill{.fill = true}));
         };
       }},
      {"offset of a long open polyline, trimming its loops",
       [](Model&) -> Call {
         return [contours = LongZigzag(20000)](const ModelOperation&) {
           return IgnoreOffset(OffsetPlanarBoundary(contours, kUp, 0.1, false));
         };
       }},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model model;
    const Call call = c.prepare(model);
    const Census before = Count(model);
    ExpectStoppedAndUnchanged(RunStopped(model, c.delay, call), model, before);
  }
}

TEST(KernelStopTest, AStoppedMeshOrCurveFailsAndRollsBack) {
  Model model;
  // A strip of 2,000 triangles, planned one by one before anything is written.
  std::vector<cgmath::Point3<double>> points;
  std::vector<MeshPolygon> polygons;
  for (uint32_t i = 0; i <= 1000; ++i) {
    points.push_back({static_cast<double>(i), 0, 0});
    points.push_back({static_cast<double>(i), 1, 0});
  }
  for (uint32_t i = 0; i < 1000; ++i) {
    polygons.push_back({{2 * i, 2 * i + 2, 2 * i + 1}, std::nullopt});
    polygons.push_back({{2 * i + 1, 2 * i + 2, 2 * i + 3}, std::nullopt});
  }
  const Census before = Count(model);
  for (const bool curve : {false, true}) {
    SCOPED_TRACE(curve ? "curve" : "mesh");
    parallel::StopToken token;
    token.Stop(parallel::StopCause::kRequested);
    const parallel::StopScope scope(&token);
    auto operation = model.BeginOperation("Stopped");
    ASSERT_TRUE(operation.has_value());
    const std::vector<cgmath::Point3<double>> stroke = {{0, 5, 0}, {1, 6, 0}, {2, 5, 0}, {3, 6, 0}};
    const std::expected<void, ModelError> result =
        curve ? Ignore(model.GetRootEntities().AddCurve(*operation, stroke, false, {}))
              : Ignore(model.GetRootEntities().AddMesh(*operation, points, polygons, {}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), StoppedError());
    operation->Abort();
    EXPECT_EQ(Count(model), before);
  }
}

}  // namespace
}  // namespace model
