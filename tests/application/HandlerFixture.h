// A small document, a recording edit host and the action state, for the action handler tests.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "application/actions/ActionState.h"
#include "application/document/OpenDocumentState.h"
#include "model/ComponentInstance.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Model.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"

namespace application::test {

using P3 = cgmath::Point3<double>;

// Stands in for the real host: it notes what an action asks for and answers with results that a
// test can set beforehand. Calls are noted even when the answer is an error.
class RecordingEditHost : public EditHost {
 public:
  void CancelActiveTool(tools::CancelReason reason) override { cancels.push_back(reason); }
  document::TaskResult SynchronizeAfterEdit() override {
    ++synchronizations;
    return sync_result;
  }
  document::TaskResult SelectTool(tools::ToolKind kind) override {
    selected_tools.push_back(kind);
    return tool_result;
  }
  document::TaskResult PasteSnapshot(const ClipboardEntry& entry) override {
    // Stores a copy, so the entry can be examined after the action has finished.
    pasted.push_back(entry);
    return paste_result;
  }
  document::TaskResult StartPlacement(std::shared_ptr<const model::EntitySnapshot>, PlacementRequest) override {
    return std::unexpected(document::DocumentError{document::DocumentError::kRejected, "not in these tests"});
  }
  bool ShowsGuides() const override { return shows_guides; }
  HiddenDisplay GetHiddenDisplay() const override { return hidden_display; }

  std::vector<tools::CancelReason> cancels;
  int synchronizations = 0;
  std::vector<tools::ToolKind> selected_tools;
  std::vector<ClipboardEntry> pasted;
  // A default-constructed std::expected holds a value, so synchronizing succeeds unless a test
  // stores an error here.
  document::TaskResult sync_result;
  // Selecting a tool and pasting fail by default; a test that needs them to succeed has to replace
  // these results.
  document::TaskResult tool_result =
      std::unexpected(document::DocumentError{document::DocumentError::kRejected, "Tool is not registered"});
  document::TaskResult paste_result =
      std::unexpected(document::DocumentError{document::DocumentError::kRejected, "Tool is not registered"});
  bool shows_guides = false;
  HiddenDisplay hidden_display;
};

// Root: loose edges a, b and c, a guide, a group moved by (10, 0, 0) holding one edge from (0, 0, 0) to (0, 1, 0),
// and a component instance.
struct HandlerScene {
  // Declared before the path, which is initialised from it: members are built in declaration
  // order.
  model::Model model;
  model::InstancePath root;
  // The placeholder handle is copied into the other three until the constructor assigns real
  // edges.
  model::Edge a{{}, model::EntityId()}, b = a, c = a, inner = a;
  model::Guide guide{{}, model::EntityId()};
  model::Group group{{}, model::EntityId()};
  model::ComponentInstance component{{}, model::EntityId()};

  HandlerScene() : root(*model::InstancePath::Root(model)) {
    auto operation = model.BeginOperation("Draw");
    EXPECT_TRUE(operation.has_value());
    const model::Entities entities = model.GetRootEntities();
    // Unit edges along y at x = 20, 21 and 22 share no vertex, so they stay separate.
    a = AddEdge(*operation, entities, {20, 0, 0});
    b = AddEdge(*operation, entities, {21, 0, 0});
    c = AddEdge(*operation, entities, {22, 0, 0});
    guide = entities.AddGuide(*operation, {0, 5, 0}, {1, 0, 0}).value();
    group = entities.AddGroup(*operation).value();
    EXPECT_TRUE(group.SetTransformation(*operation, cgmath::Affine3<double>::Translation({10, 0, 0})).has_value());
    // Given in the group's own coordinates; the group's move puts it at (10, 0, 0) to (10, 1, 0)
    // in the root.
    inner = AddEdge(*operation, group.GetDefinition().GetEntities(), {0, 0, 0});
    // This edge is added just to be turned into the component, so no handle to it is kept.
    const model::DrawingElement part[] = {AddEdge(*operation, entities, {30, 0, 0})};
    component = entities.MakeComponent(*operation, part, "Part").value();
    EXPECT_TRUE(operation->Commit().has_value());
  }

  // A unit edge along y from `start`.
  static model::Edge AddEdge(const model::ModelOperation& operation, const model::Entities& context, P3 start) {
    // value() throws if the insertion failed, so a broken scene stops the test at once.
    return context.AddEdge(operation, start, {start.x, start.y + 1, start.z}, std::nullopt, {}).value().edges.front();
  }
};

class HandlerTest : public ::testing::Test {
 protected:
  // The model moves into the document, so from here on tests reach it through Model() and not
  // through scene.model. The handles and paths kept in the scene are still used with it.
  HandlerTest() : document(std::move(scene.model), scene.root, {}) {}

  document::TaskResult Run(const SessionAction& action) {
    // The context is made anew for each run, but document, outcome, state and host belong to the
    // fixture and carry over from one action to the next.
    ActionContext context{document, outcome, tools::ToolKind::kSelect};
    return state.Apply(action, context, host);
  }
  // Runs an action that must succeed.
  void Do(const SessionAction& action) {
    // A failed ASSERT leaves just this helper; the calling test carries on with the failure
    // recorded.
    const document::TaskResult result = Run(action);
    ASSERT_TRUE(result.has_value()) << result.error().message;
  }

  model::Model& Model() { return document.GetModel(); }
  tools::EditContext& Context() { return document.context; }
  const std::vector<model::DrawingElement>& Selected() { return document.context.selection.GetElements(); }

  void Select(const std::vector<model::DrawingElement>& elements) {
    ASSERT_TRUE(document.context.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }
  // Makes `path` the active context with an empty selection, as entering or leaving a group does.
  void MoveTo(const model::InstancePath& path) {
    // Path and selection context have to change together, or the selection would still belong to
    // the previous context.
    document.context.path = path;
    ASSERT_TRUE(document.context.selection.SetContext(path).has_value());
  }
  model::InstancePath GroupPath() { return *scene.root.Append(scene.group); }

  // Has to stay before the document, whose initialiser takes the model and path from it.
  HandlerScene scene;
  OpenDocumentState document;
  RecordingEditHost host;
  InputOutcome outcome;
  ActionState state;
};

// Builds the error that a test wraps in std::unexpected and compares with a result. It is inline
// because the header can be included by several test sources.
inline document::DocumentError Error(int32_t code, std::string message) {
  return {code, std::move(message)};
}

}  // namespace application::test
