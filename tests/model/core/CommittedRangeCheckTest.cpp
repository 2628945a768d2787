// The test build's commit check: a vertex written past the world edge of the range inside a placed group, by an
// edit that skips the entries' checks, ends the process at the commit; at the edge, or under a waiver, it commits.
#include <gtest/gtest.h>

#include <optional>

#include "CheckLog.h"
#include "EditTestSupport.h"
#include "core/detail/CommittedRangeCheck.h"
#include "model/ComponentDefinition.h"
#include "model/Group.h"
#include "model/ModelBuilder.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

#ifdef QUARVEL_CHECK_COMMITTED_RANGE
namespace model::test {
namespace {

// A group placed so that its contents' x = 10 lies at the world edge, holding a loose edge to (5, 0, 0); the far
// vertex is then written to `x` straight through the writer and the operation committed.
void CommitVertexAt(double x) {
  LogChecksToStderr();
  ModelBuilder builder;
  const ComponentDefinition definition = builder.AddComponentDefinition("");
  const Entities contents = definition.GetEntities();
  const Vertex far = builder.AddVertex(contents, {5, 0, 0});
  builder.AddEdge(contents, builder.AddVertex(contents, {0, 0, 0}), far, std::nullopt, false, false, false);
  builder.AddGroup(builder.RootEntities(), "", definition,
                   cgmath::Affine3<double>::Translation({kMaxCoordinate - 10, 0, 0}), std::nullopt, false);
  auto built = builder.Build();
  ASSERT_TRUE(built.has_value()) << built.error().message;
  CommitEdit(*built, "Unchecked move", [&](MutationWriter& writer) { writer.EditPosition(far.GetId()).x = x; });
}

TEST(CommittedRangeCheckDeathTest, ACommitThatLeavesPlacedGeometryBeyondTheRangeEndsTheProcess) {
  CommitVertexAt(10);
  {
    const detail::CommittedRangeWaiver waived;
    CommitVertexAt(10.001);
  }
  EXPECT_DEATH(CommitVertexAt(10.001), "a commit left context [0-9]+ beyond the coordinate range");
}
}  // namespace
}  // namespace model::test
#endif
