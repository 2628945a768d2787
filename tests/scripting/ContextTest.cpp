// The context the user is editing, a context's vertices and iteration over a context that the loop edits.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ModelEditFixture.h"
#include "application/document/TaskHost.h"
#include "model/Group.h"
#include "model/InstancePath.h"
#include "tools/EditContext.h"

namespace scripting {
namespace {

using testing::Step;

// Runs the document's tasks with the given elements opened for editing, as a user who entered a group does.
class OpenedContextHost final : public document::TaskHost {
 public:
  // The elements run from the outermost container inwards, as in {group, edge}.
  OpenedContextHost(document::Document& document, std::vector<model::DrawingElement> opened)
      : document_(document), opened_(std::move(opened)) {}
  // All four kinds of task take the same route, so they differ in nothing under this host.
  document::TaskResult RunEditTask(const document::Task& task) override { return Run(task); }
  document::TaskResult RunReadTask(const document::Task& task) override { return Run(task); }
  document::TaskResult RunEditTaskKeepTool(const document::Task& task) override { return Run(task); }
  document::TaskResult RunEditTaskDeferCancel(const document::Task& task) override { return Run(task); }

 private:
  // Wraps the task in one the document runs itself, then hands it a substitute: the model and
  // cancel_tool are the outer task's, while the selection and edit context belong to the opened
  // path. The path is rebuilt from the current model on each run. The context is local to the
  // lambda, so the task may use it only until it returns.
  document::TaskResult Run(const document::Task& task) {
    return document_.RunTask([&](document::DocumentTask& outer) {
      auto path = model::InstancePath::FromElements(outer.model, opened_);
      EXPECT_TRUE(path.has_value());
      tools::EditContext context(std::move(*path));
      document::DocumentTask inner{outer.model, context.selection, context, outer.cancel_tool};
      return task(inner);
    });
  }

  // Held by reference, so the document has to outlive the host.
  document::Document& document_;
  std::vector<model::DrawingElement> opened_;
};

class ContextTest : public testing::ModelEditFixture {
 protected:
  // Uses the fixture's runtime with another host, so only the context that the script sees as
  // active changes.
  RunResult ConsoleIn(OpenedContextHost& host, const char* text) { return runtime_->RunConsole(host, text, {}); }
};

// With nothing opened, the active context is the root itself. The root lists no vertices, because
// the edge's two belong to the group's own context.
TEST_F(ContextTest, TheActiveContextFollowsTheOpenedGroup) {
  const Step steps[] = {
      {"const m = quarvel.activeModel; const ents = m.entities;\n"
       "const group = m.operation('Group', () => ents.addGroup());\n"
       "m.operation('Fill', () => group.entities.addEdges([[0, 0, 0], [1, 0, 0]]));\n"
       "[m.activeEntities === ents, ents.vertices.length, group.entities.vertices.length]",
       "[true, 0, 2]\n"},
  };
  RunSteps(steps);
  // The group is the only element at the root, so the front one must be it.
  const model::DrawingElement element = document_.GetModel().GetRootEntities().GetElements().front();
  const model::Group group(element.GetState(), element.GetId());
  OpenedContextHost inside(document_, {group});
  ASSERT_TRUE(ConsoleIn(inside,
                        "const inner = quarvel.activeModel.activeEntities;\n"
                        "[inner === quarvel.activeModel.entities, inner.length, inner.vertices.length, "
                        "quarvel.activeModel.entities.length]")
                  .has_value());
  // The opened group is not the root; it holds 1 edge with 2 vertices, while the root still holds
  // 1 element, the group.
  EXPECT_EQ(runtime_->Output(), "[false, 1, 2, 1]\n");
  // A path ending in a leaf points into the context that holds the leaf.
  const model::DrawingElement edge = group.GetDefinition().GetEntities().GetElements().front();
  OpenedContextHost leaf(document_, {group, edge});
  ASSERT_TRUE(ConsoleIn(leaf, "quarvel.activeModel.activeEntities.length").has_value());
  EXPECT_EQ(runtime_->Output(), "1\n");
}

// Two edges and a group make 3 visits, although the loop erases as it goes. The count goes up
// before the validity check, so an element that has already gone by its turn is still counted but
// not erased again.
TEST_F(ContextTest, EmptyContextsListNothingAndLoopsSeeTheSnapshot) {
  const Step steps[] = {
      {"const m = quarvel.activeModel; const ents = m.entities; [ents.vertices, ents.length]", "[[], 0]\n"},
      {"m.operation('Draw', () => { ents.addEdges([[0, 0, 0], [1, 0, 0], [1, 1, 0]]); ents.addGroup() }); "
       "let visited = 0;\n"
       "m.operation('Erase', () => { for (const element of ents) { visited++; if (element.isValid) "
       "ents.erase(element) } });\n"
       "[visited, ents.length, ents.vertices.length]",
       "[3, 0, 0]\n"},
  };
  RunSteps(steps);
}

// Drawing elements come first, then guides, whatever the order they were made in.
TEST_F(ContextTest, ElementsListDrawingElementsBeforeGuides) {
  // The guide is made directly on the model and before the edge, so listing by order of creation
  // would put it first.
  model::Model& model = document_.GetMutableModel();
  auto operation = model.BeginOperation("Guide");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.GetRootEntities().AddGuide(*operation, {0, 0, 0}, {1, 0, 0}).has_value());
  // The guide's operation is closed before the script opens its own.
  ASSERT_TRUE(operation->Commit().has_value());
  const Step steps[] = {
      {"const m = quarvel.activeModel; m.operation('Draw', () => m.entities.addEdges([[0, 1, 0], [1, 1, 0]]));\n"
       "m.entities.toArray().map((element) => element.type)",
       "[\"Edge\", \"Guide\"]\n"},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
