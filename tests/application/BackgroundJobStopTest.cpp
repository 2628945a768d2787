// Tests that opening and importing a file stop on Esc and on a shutdown signal while their conversion runs: the
// kernel's loops on the job's thread see the stop, the job ends soon after, and the open model stays whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/document/DocumentLifecycle.h"
#include "application/document/OpenDocumentState.h"
#include "application/imports/ImportPlacement.h"
#include "foundation/parallel/StopToken.h"
#include "model/Entities.h"
#include "model/MeshPolygon.h"
#include "model/Model.h"
#include "model/StopCheck.h"

namespace application {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Stands in for a file's conversion into a model of its own: grids of 405,000 triangles, planned one by one, one
// above the other for up to a minute, far longer than any stop takes to arrive in an optimised build too.
class LongConversion {
 public:
  std::expected<void, model::ModelError> Run() {
    constexpr uint32_t kRows = 450;
    std::vector<cgmath::Point3<double>> points;
    std::vector<model::MeshPolygon> polygons;
    for (uint32_t row = 0; row <= kRows; ++row) {
      for (uint32_t column = 0; column <= kRows; ++column) points.push_back({1.0 * column, 1.0 * row, 0});
    }
    for (uint32_t row = 0; row < kRows; ++row) {
      for (uint32_t column = 0; column < kRows; ++column) {
        const uint32_t corner = row * (kRows + 1) + column;
        polygons.push_back({{corner, corner + 1, corner + kRows + 2}, std::nullopt});
        polygons.push_back({{corner, corner + kRows + 2, corner + kRows + 1}, std::nullopt});
      }
    }
    model::Model converted;
    auto operation = converted.BeginOperation("Convert");
    if (!operation) return std::unexpected(operation.error());
    started_ = true;
    const auto give_up_at = steady_clock::now() + std::chrono::seconds(60);
    for (double level = 0; steady_clock::now() < give_up_at; ++level) {
      for (auto& point : points) point.z = level;
      auto added = converted.GetRootEntities().AddMesh(*operation, points, polygons, {});
      if (!added) {
        ended_at_ = steady_clock::now();
        return std::unexpected(added.error());
      }
    }
    ended_at_ = steady_clock::now();
    return {};
  }
  bool Started() const { return started_; }
  steady_clock::time_point EndedAt() const { return ended_at_; }

 private:
  std::atomic<bool> started_{false};
  steady_clock::time_point ended_at_;
};

void WaitUntilStarted(const LongConversion& conversion) {
  for (int tries = 0; tries < 10000 && !conversion.Started(); ++tries) std::this_thread::sleep_for(milliseconds(1));
  ASSERT_TRUE(conversion.Started());
  // Well into the conversion's loop.
  std::this_thread::sleep_for(milliseconds(50));
}

struct NoHost : ReplacementHost {
  void BeforeReplacement() override {}
  void ClearComponentRequest() override {}
  void DropQueuedPluginInput() override {}
  void ResetForNewDocument() override {}
};

// How a stop reaches the job: Esc, or a caught shutdown signal.
struct Trip {
  const char* name;
  bool signal;
};
constexpr Trip kTrips[] = {{"Esc", false}, {"shutdown signal", true}};

// The stop's latest arrival: a loaded machine under the sanitizers may hold the job's thread back for a while.
constexpr auto kSoonAfterStop = std::chrono::seconds(1);

TEST(BackgroundJobStopTest, StoppingAnOpenEndsItsConversionAndKeepsTheOpenModel) {
  for (const Trip& trip : kTrips) {
    SCOPED_TRACE(trip.name);
    LongConversion conversion;
    std::string error;
    DocumentLifecycle lifecycle([&](const std::filesystem::path&) -> LoadResult {
      auto converted = conversion.Run();
      return std::unexpected(converted ? std::string("converted") : converted.error().message);
    });
    model::Model earlier;
    auto root = model::InstancePath::Root(earlier);
    ASSERT_TRUE(root.has_value());
    auto open = std::make_unique<OpenDocumentState>(std::move(earlier), std::move(*root), "earlier.qrvl");
    const OpenDocumentState* kept = open.get();
    bool synchronising = false;
    const ReplacementContext context{.document = &open, .synchronising = &synchronising};
    NoHost host;
    const SessionAvailability ready{
        .initialized = true, .idle = true, .ready = true, .document_available = true, .editable = true};
    ASSERT_TRUE(lifecycle.RequestOpen("large.skp", std::nullopt, ready, context, host).has_value());
    WaitUntilStarted(conversion);

    const auto stopped_at = steady_clock::now();
    if (trip.signal) {
      parallel::NoteShutdown();
    } else {
      lifecycle.CancelLoad();
    }
    std::optional<std::expected<void, std::string>> finished;
    while (!(finished = lifecycle.FinishLoad(context, host)) &&
           steady_clock::now() - stopped_at < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(milliseconds(1));
    }
    parallel::NoteShutdown(false);
    ASSERT_TRUE(finished.has_value());
    ASSERT_FALSE(finished->has_value());
    EXPECT_EQ(finished->error(), "Could not load the model: " + model::StoppedError().message);
    EXPECT_LT(conversion.EndedAt() - stopped_at, kSoonAfterStop);
    EXPECT_EQ(open.get(), kept);
    EXPECT_EQ(lifecycle.GetLoadState(), LoadState::kFailed);
  }
}

TEST(BackgroundJobStopTest, StoppingAnImportEndsItsConversion) {
  for (const Trip& trip : kTrips) {
    SCOPED_TRACE(trip.name);
    model::Model model;
    auto root = model::InstancePath::Root(model);
    ASSERT_TRUE(root.has_value());
    LongConversion conversion;
    std::optional<model::ModelError> failure;
    ImportPlacement placement([&](const std::filesystem::path&, std::vector<std::string>, const ImportOptions&,
                                  std::stop_token) -> ImportResult {
      if (auto converted = conversion.Run(); !converted) failure = converted.error();
      return std::unexpected("converted");
    });
    ASSERT_TRUE(placement.Begin("large.obj", {}, model, *root).has_value());
    WaitUntilStarted(conversion);

    const auto stopped_at = steady_clock::now();
    if (trip.signal) {
      parallel::NoteShutdown();
    } else {
      placement.Cancel();
    }
    while (placement.IsRunning() && steady_clock::now() - stopped_at < std::chrono::seconds(60)) {
      std::optional<ImportResult> result = placement.TakeResult(&model, &*root);
      if (result) {
        EXPECT_FALSE(result->has_value());
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    parallel::NoteShutdown(false);
    EXPECT_EQ(failure, model::StoppedError());
    EXPECT_LT(conversion.EndedAt() - stopped_at, kSoonAfterStop);
    EXPECT_TRUE(model.GetRootEntities().GetElements().empty());
  }
}

}  // namespace
}  // namespace application
