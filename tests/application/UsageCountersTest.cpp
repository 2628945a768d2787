/*
 * Checks the session's counts of imports, saves and edits. Formats are reduced to a short tag
 * taken from the path, and an edit is recognised by comparing the model after a change, so
 * CountEdit has to be called after each one.
 */
#include <gtest/gtest.h>

#include "application/session/UsageCounters.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Model.h"
#include "model/ModelOperation.h"

namespace application {
namespace {

TEST(UsageCountersTest, FormatTagIsAShortLowerCaseExtensionOrOther) {
  // Eight letters still pass ("abcdefgh"), eleven don't. A hyphen or a non-ASCII letter gives
  // "other", and in "dir.d/file" the dot belongs to the directory, so the file has no extension.
  const struct {
    const char* path;
    const char* tag;
  } cases[] = {
      {"model.OBJ", "obj"},  {"scan.glb", "glb"},        {"a.ABCDEFGH", "abcdefgh"}, {"a.verylongext", "other"},
      {"a.tar-gz", "other"}, {"README", "other"},        {"dir.d/file", "other"},    {"trailing.", "other"},
      {"house.skp", "skp"},  {"/tmp/x/part.3ds", "3ds"}, {"café.Ünï", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTag(c.path), c.tag) << c.path;
}

TEST(UsageCountersTest, ImportsCarryTheirFormatAndSavesCount) {
  UsageCounters counters;
  counters.NoteImportStarted("chair.STL");
  EXPECT_EQ(counters.imports, 0u) << "a started import counts only once placed";
  counters.CountPlacedImport();
  counters.CountOpenedFile("house.skp");
  counters.CountSave();
  // One placed import plus one opened file. The opened file sets last_format but leaves
  // pending_format at "stl" from the import started earlier.
  EXPECT_EQ(counters.imports, 2u);
  EXPECT_EQ(counters.last_format, "skp");
  EXPECT_EQ(counters.pending_format, "stl");
  EXPECT_EQ(counters.saves, 1u);
  EXPECT_EQ(counters.edits, 0u);
}

// One committed edge at a time, so each commit is a new operation with its own revision.
void DrawEdge(model::Model& model, double x) {
  // A failed ASSERT here leaves only this function; the calling test goes on.
  auto operation = model.BeginOperation("Line");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.GetRootEntities().AddEdge(*operation, {x, 0, 0}, {x, 1, 0}, std::nullopt, {}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
}

TEST(UsageCountersTest, OnlyNewCommitsOfUnexcludedRevisionsAreEdits) {
  model::Model model;
  UsageCounters counters;
  DrawEdge(model, 0);
  counters.CountEdit(model);
  EXPECT_EQ(counters.edits, 1u);

  ASSERT_TRUE(model.Undo().has_value());
  counters.CountEdit(model);
  ASSERT_TRUE(model.Redo().has_value());
  counters.CountEdit(model);
  EXPECT_EQ(counters.edits, 1u) << "undo and redo never count";

  // A placed import commits geometry that is not the user's edit; the exclusion holds for that revision only.
  DrawEdge(model, 1);
  // Has to come after the commit, which sets the revision, and before CountEdit, which would
  // otherwise count it.
  counters.ExcludeRevision(model.GetRevision());
  counters.CountEdit(model);
  EXPECT_EQ(counters.edits, 1u);
  // CountEdit used up the exclusion, so the next edge counts again and brings the total to 2.
  EXPECT_FALSE(counters.has_excluded);
  DrawEdge(model, 2);
  counters.CountEdit(model);
  EXPECT_EQ(counters.edits, 2u);
}

}  // namespace
}  // namespace application
