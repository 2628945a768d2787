// In the test build a trusted shortcut that no longer agrees with the full check it stands for stops the program:
// an open's validation that trusts geometry its checks missed, a pasted block whose records were written past the
// writer, and a paste adopting captured derived data its records do not give.
#include <gtest/gtest.h>

#include <vector>

#include "CheckLog.h"
#include "EditTestSupport.h"
#include "SolidGroups.h"
#include "builder/detail/BulkContextBuild.h"
#include "core/detail/ModelState.h"
#include "core/detail/TrustChecks.h"
#include "edits/detail/EntitySnapshotData.h"
#include "model/EntitySnapshot.h"
#include "model/ModelBuilder.h"

namespace model::test {
namespace {

class TrustChecksDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!detail::TrustChecksOn()) GTEST_SKIP() << "only the sanitized build checks trusted shortcuts";
    // The checks run parallel passes, which a forked child has no workers for.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

// A zero-length edge, which a project file's checks refuse, made by bulk steps that claim those checks passed.
TEST_F(TrustChecksDeathTest, AValidationTrustingGeometryTheFullValidationRefusesStops) {
  EXPECT_DEATH(
      {
        LogChecksToStderr();
        ModelBuilder builder;
        detail::BulkContextBuild bulk(builder, builder.RootEntities());
        const EntityId first = bulk.AddVertices(2, [](uint64_t) { return detail::Point3{1, 2, 3}; });
        bulk.AddEdges(1, [&](uint64_t) {
          detail::EdgeRecord edge;
          edge.start = first;
          edge.end = EntityId(first.GetValue() + 1);
          return edge;
        });
        detail::BulkContextBuild::TrustCheckedGeometry(builder);
        (void)builder.Build();
      },
      "the validation that trusts checked geometry passed, the full validation refused it with \"entity [0-9]+");
}

TEST_F(TrustChecksDeathTest, APastedRecordWrittenPastTheWriterStopsItsScopesFinish) {
  EXPECT_DEATH(
      {
        LogChecksToStderr();
        Model model;
        CommitEdit(model, "Paste", [&](MutationWriter& writer) {
          const uint64_t context = writer.AddContext();
          const EntityId first = writer.AddContents(context, std::vector<EntityType>(8, EntityType::kVertex));
          model.GetState()->entities[EntityId(first.GetValue() + 5)].deleted = true;
        });
      },
      "the untouched bulk run from id [0-9]+ no longer speaks for its records");
}

// What a planted disagreement changes in the derived data a snapshot captured, and the check that catches it.
struct PlantedDisagreement {
  const char* name;
  void (*plant)(detail::ContextDerivedData& derived);
  const char* caught;
};

const PlantedDisagreement kPlantedDisagreements[] = {
    {"a hull point pushed out 1 km", [](detail::ContextDerivedData& derived) { derived.hull->front().x += 1000; },
     "the hull adopted for pasted context [0-9]+ is not the hull of what it holds"},
    {"the bounds moved",
     [](detail::ContextDerivedData& derived) {
       derived.bounds->min.x += 0.5;
       derived.bounds->max.x += 0.5;
     },
     "the bounds adopted for pasted context [0-9]+ are not the bounds of what it holds"},
    {"the span of the vertices moved",
     [](detail::ContextDerivedData& derived) { derived.geometry_bounds->max.z += 0.5; },
     "the bounds adopted for pasted context [0-9]+ are not the bounds of what it holds"},
};

// Pastes a copy of a group whose box its snapshot captured with derived data, after planting a disagreement there.
void PasteWithPlanted(void (*plant)(detail::ContextDerivedData& derived)) {
  ModelBuilder builder;
  AddBoxGroup(builder, builder.RootEntities(), {0, 0, 0}, {2, 2, 2});
  std::expected<Model, ModelError> model = builder.Build();
  if (!model) return;
  const Entities root = model->GetRootEntities();
  const DrawingElement group = root.GetGroups().front();
  auto snapshot = EntitySnapshot::Capture(root, std::span(&group, 1));
  if (!snapshot) return;
  for (auto& captured : snapshot->GetData().derived) {
    if (captured.second.context.hull && captured.second.context.bounds) plant(captured.second.context);
  }
  auto operation = model->BeginOperation("Paste");
  if (!operation) return;
  (void)root.PasteEntities(*operation, *snapshot, cgmath::Affine3<double>::Translation({10, 0, 0}));
}

// A paste of a group copies its definition's contents whole, with the derived data and hull captured beside them.
TEST_F(TrustChecksDeathTest, APasteAdoptingDerivedDataItsRecordsDoNotGiveStops) {
  for (const PlantedDisagreement& planted : kPlantedDisagreements) {
    SCOPED_TRACE(planted.name);
    EXPECT_DEATH(
        {
          LogChecksToStderr();
          PasteWithPlanted(planted.plant);
        },
        planted.caught);
  }
}

}  // namespace
}  // namespace model::test
