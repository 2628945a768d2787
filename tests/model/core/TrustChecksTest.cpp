// In the test build a trusted shortcut that no longer agrees with the full check it stands for stops the program:
// an open's validation that trusts geometry its checks missed, and a pasted block whose records were written past
// the writer.
#include <gtest/gtest.h>

#include <vector>

#include "CheckLog.h"
#include "EditTestSupport.h"
#include "builder/detail/BulkContextBuild.h"
#include "core/detail/ModelState.h"
#include "core/detail/TrustChecks.h"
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

}  // namespace
}  // namespace model::test
