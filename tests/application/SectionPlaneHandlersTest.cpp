/*
 * Runs the section plane handlers on a real document with a recording host, and checks what they
 * do to the model, the host and the outcome. Each test builds its own SectionDocument, takes an
 * ActionContext from it and calls a handler directly. A refused request cancels nothing, while an
 * accepted edit cancels with kHistory and synchronizes once. Toggle and reverse find their plane
 * in the selection and mark the outcome as changed; the symbol handler is given its plane and
 * leaves the outcome flags unset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "HandlerFixture.h"
#include "application/actions/SectionPlaneHandlers.h"
#include "application/document/OpenDocumentState.h"
#include "model/Edge.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace application::section_plane_handlers_test {
namespace {

using test::RecordingEditHost;

// An open document whose root holds two inactive section planes and an edge.
struct SectionDocument {
  std::unique_ptr<OpenDocumentState> document;
  // Placeholder handles until the constructor assigns the ones the builder returns. The tests keep
  // using those after the model has moved into the document, so they must stay valid across that
  // move.
  model::SectionPlane first{{}, model::EntityId()}, second = first;
  model::Edge edge{{}, model::EntityId()};
  InputOutcome outcome;
  RecordingEditHost host;

  SectionDocument() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    first = builder.AddSectionPlane(root, {0, 0, 0}, {0, 0, 1}, "first", "A", false, false);
    second = builder.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "second", "B", false, false);
    edge = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}), std::nullopt,
                           false, false, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    // The path is taken while `built` still holds the model, because the next statement moves the
    // model away.
    model::InstancePath root_path = *model::InstancePath::Root(*built);
    document = std::make_unique<OpenDocumentState>(std::move(*built), std::move(root_path), "");
  }

  model::Model& Model() { return document->GetModel(); }
  // Handlers write their flags through the context into this object's outcome, where the tests
  // read them, so the object must outlive the context.
  ActionContext Context() { return {*document, outcome, tools::ToolKind::kNone}; }
  void Select(const std::vector<model::DrawingElement>& elements) {
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(document->context.selection.Apply(elements, tools::SelectionMode::kReplace).has_value());
  }
};

using SelectionHandler = document::TaskResult (*)(ActionContext&, EditHost&);

const struct {
  const char* name;
  SelectionHandler handler;
} kSelectionHandlers[] = {{"toggle", &HandleToggleSectionCut}, {"reverse", &HandleReverseSectionPlane}};

TEST(SectionPlaneHandlersTest, TheSelectionHandlersNeedExactlyOneSelectedPlane) {
  for (const auto& handler : kSelectionHandlers) {
    SCOPED_TRACE(handler.name);
    // False leaves the selection empty and true selects both planes, so the counts tried are 0 and
    // 2, one on each side of the single plane required.
    for (const bool two_planes : {false, true}) {
      SectionDocument d;
      if (two_planes) d.Select({d.first, d.second});
      ActionContext context = d.Context();
      const document::TaskResult result = handler.handler(context, d.host);
      EXPECT_EQ(result, std::unexpected(document::DocumentError{5, "Select one section plane"}));
      EXPECT_TRUE(d.host.cancels.empty());
      EXPECT_EQ(d.host.synchronizations, 0);
      EXPECT_EQ(d.Model().GetUndoCount(), 0u);
    }
  }
}

TEST(SectionPlaneHandlersTest, TheSelectionHandlersEndTheGestureEditAndRecordTheChange) {
  for (const auto& handler : kSelectionHandlers) {
    SCOPED_TRACE(handler.name);
    // A fresh document for each handler, so that one cancel, one synchronization and one undo step
    // are all its own.
    SectionDocument d;
    d.Select({d.first});
    ActionContext context = d.Context();
    EXPECT_TRUE(handler.handler(context, d.host).has_value());
    EXPECT_EQ(d.host.cancels, std::vector{tools::CancelReason::kHistory});
    EXPECT_EQ(d.host.synchronizations, 1);
    EXPECT_TRUE(d.outcome.changed);
    EXPECT_TRUE(d.outcome.model_changed);
    EXPECT_EQ(d.Model().GetUndoCount(), 1u);
  }
  // The loop checks only the reporting, which is alike for both handlers. Here both run in turn on
  // one plane to show their effects: it becomes active, then its normal flips from (0, 0, 1) to
  // (0, 0, -1).
  SectionDocument d;
  d.Select({d.first});
  ActionContext context = d.Context();
  ASSERT_TRUE(HandleToggleSectionCut(context, d.host).has_value());
  EXPECT_TRUE(d.first.IsActive());
  ASSERT_TRUE(HandleReverseSectionPlane(context, d.host).has_value());
  EXPECT_EQ(d.first.GetPlane().normal, (cgmath::Vector3<double>{0, 0, -1}));
}

TEST(SectionPlaneHandlersTest, AFailedSynchronisationWinsButTheChangeIsStillRecorded) {
  SectionDocument d;
  d.Select({d.second});
  d.host.sync_result = std::unexpected(document::DocumentError{3, "Could not rebuild the edited model: boom"});
  ActionContext context = d.Context();
  // The host's error is what the handler returns, yet the plane is active and both flags are set.
  // An error from this handler therefore does not mean that the model is unchanged.
  EXPECT_EQ(HandleToggleSectionCut(context, d.host), d.host.sync_result);
  EXPECT_TRUE(d.second.IsActive());
  EXPECT_TRUE(d.outcome.changed);
  EXPECT_TRUE(d.outcome.model_changed);
}

TEST(SectionPlaneHandlersTest, TheSymbolHandlerRefusesAnythingButALiveSectionPlaneOfThisModel) {
  SectionDocument d;
  // Supplies a plane that is alive but belongs to a different model.
  SectionDocument elsewhere;
  auto operation = d.Model().BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::DrawingElement> erased{d.second};
  ASSERT_TRUE(d.Model().GetRootEntities().EraseElements(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());

  const struct {
    const char* name;
    model::Entity plane;
  } cases[] = {{"deleted", d.second}, {"another model's", elsewhere.first}, {"an edge", d.edge}, {"none", {}}};
  for (const auto& c : cases) {
    ActionContext context = d.Context();
    EXPECT_EQ(HandleSetSectionSymbol({c.plane, "Z"}, context, d.host),
              std::unexpected(document::DocumentError{5, "Invalid section plane"}))
        << c.name;
  }
  EXPECT_TRUE(d.host.cancels.empty());
  // The plane's own model was not edited either: its symbol is still the one it was built with.
  EXPECT_EQ(elsewhere.first.GetSymbol(), "A");
}

TEST(SectionPlaneHandlersTest, TheSymbolHandlerSkipsTheSameSymbolAndRecordsNoChange) {
  SectionDocument d;
  ActionContext context = d.Context();
  EXPECT_TRUE(HandleSetSectionSymbol({d.first, "A"}, context, d.host).has_value());
  EXPECT_TRUE(d.host.cancels.empty());
  EXPECT_EQ(d.host.synchronizations, 0);
  EXPECT_EQ(d.Model().GetUndoCount(), 0u);

  EXPECT_TRUE(HandleSetSectionSymbol({d.first, "Z"}, context, d.host).has_value());
  EXPECT_EQ(d.first.GetSymbol(), "Z");
  EXPECT_EQ(d.Model().GetUndoName(), "Change section symbol");
  EXPECT_EQ(d.host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_EQ(d.host.synchronizations, 1);
  // The edit made an undo step and synchronized the host, but unlike toggle and reverse it reports
  // nothing through the outcome.
  EXPECT_FALSE(d.outcome.changed);
  EXPECT_FALSE(d.outcome.model_changed);
}

}  // namespace
}  // namespace application::section_plane_handlers_test
