// The model panels of the right column in the real window: a click in each panel edits the model through its
// action, Ctrl+Z takes the edit back, and a saved and reopened project shows the panel's state.
#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "AppWindowFixture.h"
#include "SolidShapes.h"
#include "application/ModelLists.h"
#include "gui/FormLayout.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/project/EncodeProject.h"
#include "platform/Window.h"
#include "tools/ToolKind.h"

namespace app::window_test {
namespace {

// Ctrl+Z, let go letter first.
constexpr int32_t kUndoLetter = 'Z';
constexpr int32_t kHeldCtrl = 341;
constexpr int32_t kNameEnterKey = 257;

// Two unnamed groups at the root, the first holding a third.
std::vector<uint8_t> TwoGroups() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
  const model::ComponentDefinition outer = builder.AddComponentDefinition("outer");
  builder.AddGroup(outer.GetEntities(), "", inner, {}, std::nullopt, false);
  builder.AddGroup(root, "", outer, {}, std::nullopt, false);
  builder.AddGroup(root, "", builder.AddComponentDefinition("other"), {}, std::nullopt, false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value());
  auto bytes = model::project::EncodeProject(*built, std::nullopt);
  EXPECT_TRUE(bytes.has_value());
  return std::move(*bytes);
}

class AppWindowPanels : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  Step Loaded() {
    return WaitFor([this] { return !Impl().IsBusy() && !Presentation().loading; }, "the loaded model");
  }

  // The top-left corner, in logical pixels, of the child region of that name inside the column's panes.
  static ImVec2 ChildOrigin(std::string_view name) {
    const std::string needle = "/" + std::string(name) + "_";
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).find(needle) != std::string_view::npos) return window->Pos;
    }
    ADD_FAILURE() << "no child region " << name;
    return {};
  }
  static bool ChildShown(std::string_view name) {
    const std::string needle = "/" + std::string(name) + "_";
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).find(needle) != std::string_view::npos) return true;
    }
    return false;
  }

  // A click at `pending_` (logical pixels, placed by an earlier step once the layout is known), after the pointer
  // rested there.
  std::vector<Step> ClickAtPending(int clicks = 1) {
    std::vector<Step> steps{Do([this] { MoveTo(pending_.x * Scale(), pending_.y * Scale()); }), Frames(2)};
    for (int click = 0; click < clicks; ++click) {
      steps.push_back(Do([this] { Click(pending_.x * Scale(), pending_.y * Scale()); }));
      steps.push_back(Frames(1));
    }
    steps.push_back(Frames(2));
    return steps;
  }
  static float Scale() { return platform::PixelScale(); }
  Step Undo() {
    return Do([this] {
      Key(kUndoLetter, platform::kModifierCtrl);
      KeyUp(kHeldCtrl);
    });
  }

  model::Entities Root() { return Impl().session.GetModel().GetRootEntities(); }
  model::Group RootGroup(size_t index) { return Root().GetGroups()[index]; }

  // The Outliner's rows: frame height plus one pixel of spacing each.
  static ImVec2 OutlinerRow(int row, float x) {
    const ImVec2 origin = ChildOrigin("Hierarchy");
    return {origin.x + x, origin.y + 21.0f * static_cast<float>(row) + 10.0f};
  }

  // The top-left corner of the selected tab's content in the pane ("##UpperPane" or "##LowerPane").
  static ImVec2 ContentOrigin(std::string_view pane) {
    const std::string prefix = std::string(pane) + "/##Content";
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).starts_with(prefix)) return window->Pos;
    }
    ADD_FAILURE() << "no content in " << pane;
    return {};
  }
  static ImRect ChildRect(std::string_view name) {
    const std::string needle = "/" + std::string(name) + "_";
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).find(needle) != std::string_view::npos) {
        return window->Rect();
      }
    }
    ADD_FAILURE() << "no child region " << name;
    return {};
  }
  // The first button of a panel's toolbar.
  static ImVec2 FirstButton(std::string_view pane) {
    const ImVec2 origin = ContentOrigin(pane);
    return {origin.x + 30.0f, origin.y + 10.0f};
  }
  // The row of a list whose rows are one font size tall with the usual spacing.
  static ImVec2 ListRow(std::string_view list, int row, float x) {
    const ImRect rect = ChildRect(list);
    const float pitch = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    return {rect.Min.x + x, rect.Min.y + pitch * static_cast<float>(row) + ImGui::GetFontSize() / 2.0f};
  }
  void Reopen(const std::filesystem::path& project, std::vector<Step>& steps) {
    steps.push_back(Do([this, project] { ASSERT_TRUE(Impl().session.SaveAs(project).has_value()); }));
    steps.push_back(Settled());
    steps.push_back(Do([this] { ASSERT_TRUE(Impl().session.Apply(application::NewDocumentAction{}).has_value()); }));
    steps.push_back(Loaded());
    steps.push_back(Do([this, project] { ASSERT_TRUE(Impl().session.OpenDocument(project).has_value()); }));
    steps.push_back(Loaded());
    steps.push_back(Frames(3));
  }

  ImVec2 pending_;
  std::vector<std::string> renamed_;

  static std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
    std::vector<Step> steps;
    for (std::vector<Step>& part : parts) {
      for (Step& step : part) steps.push_back(std::move(step));
    }
    return steps;
  }
};

TEST_F(AppWindowPanels, OutlinerRowsSelectEnterAndHideAndTheHiddenGroupStaysHiddenAfterReopening) {
  const std::filesystem::path project = folder_ / "groups.qrvl";
  std::vector<Step> steps = Join({
      {Settled(), Do([this] { ASSERT_TRUE(Impl().session.OpenSample(TwoGroups(), "Groups").has_value()); }), Loaded(),
       Frames(3), Settled(), Do([] { ASSERT_TRUE(ChildShown("Hierarchy")) << "the Outliner is open at first start"; })},
      // A click on the second row's label selects that group.
      {Do([this] { pending_ = OutlinerRow(1, 80); })},
      ClickAtPending(),
      {Do([this] {
        EXPECT_TRUE(Impl().session.GetSelection().Contains(RootGroup(1)));
        SaveScreenshot("outliner_selected");
        pending_ = OutlinerRow(3, 80);
      })},
      // A click on the empty space below the rows clears the selection; select the row again for what follows.
      ClickAtPending(),
      {Do([this] {
        EXPECT_TRUE(Impl().session.GetSelection().GetElements().empty());
        pending_ = OutlinerRow(1, 80);
      })},
      ClickAtPending(),
      // The eye of the second row hides it; Ctrl+Z shows it again.
      {Do([this] { pending_ = OutlinerRow(1, 12); })},
      ClickAtPending(),
      {Do([this] { EXPECT_TRUE(RootGroup(1).IsHidden()); }), Frames(2),
       Do([this] { SaveScreenshot("outliner_hidden"); }), Undo(), Frames(3),
       Do([this] { EXPECT_FALSE(RootGroup(1).IsHidden()); })},
      // A double click on the first row enters it; its row then reads "[editing]" and shows its child.
      {Do([this] { pending_ = OutlinerRow(0, 80); })},
      ClickAtPending(2),
      {Frames(3), Do([this] {
         EXPECT_EQ(Presentation().edit_path_label, "Model / Group");
         SaveScreenshot("outliner_editing");
       })},
      // Hidden, saved and reopened: the row's eye is closed again.
      {Do([this] {
         ASSERT_TRUE(Impl().session.Apply(application::LeaveContextAction{}).has_value());
         // The entered row stays open, its group below it: the second root group is the third row.
         pending_ = OutlinerRow(2, 12);
       }),
       Frames(3)},
      ClickAtPending(),
      {Do([this, &project] {
         ASSERT_TRUE(RootGroup(1).IsHidden());
         ASSERT_TRUE(Impl().session.SaveAs(project).has_value());
       }),
       Settled(), Do([this] { ASSERT_TRUE(Impl().session.Apply(application::NewDocumentAction{}).has_value()); }),
       Loaded(), Do([this, &project] { ASSERT_TRUE(Impl().session.OpenDocument(project).has_value()); }), Loaded(),
       Frames(3), Do([this] {
         EXPECT_TRUE(RootGroup(1).IsHidden());
         EXPECT_FALSE(RootGroup(0).IsHidden());
         SaveScreenshot("outliner_reopened");
       })},
  });
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPanels, ScenesAreAddedReorderedByDraggingAndComeBackWithTheProject) {
  const std::filesystem::path project = folder_ / "scenes.qrvl";
  const auto names = [this] { return Presentation().scene_names; };
  std::vector<Step> steps = Join({
      {Settled(), Do([this] { Impl().gui.RequestCommandRun("window.scenes"); }), Frames(3), Settled(),
       Do([this] { pending_ = FirstButton("##UpperPane"); })},
      ClickAtPending(),
      {Do([&] { ASSERT_EQ(names().size(), 1u); }), Undo(), Frames(3), Do([&] { EXPECT_TRUE(names().empty()); })},
      ClickAtPending(),
      ClickAtPending(),
      {Do([&] {
        ASSERT_EQ(names().size(), 2u);
        pending_ = ListRow("Scene list", 1, 60);
      })},
      // The second scene, dragged onto the first row, moves to the front.
      {Do([this] { MoveTo(pending_.x * Scale(), pending_.y * Scale()); }), Frames(2),
       Do([this] { Press(pending_.x * Scale(), pending_.y * Scale()); }), Frames(2),
       Do([this] { MoveTo(pending_.x * Scale(), (pending_.y - 6) * Scale()); }), Frames(2), Do([this] {
         pending_ = ListRow("Scene list", 0, 60);
         MoveTo(pending_.x * Scale(), pending_.y * Scale());
       }),
       Frames(2), Do([this] { Release(); }), Frames(3), Do([&] {
         ASSERT_EQ(names().size(), 2u);
         EXPECT_EQ(names().front(), "Scene 2");
         SaveScreenshot("scenes_reordered");
         // The selected scene's name field, the first row of the block under the list.
         const ImRect list = ChildRect("Scene list");
         pending_ = {list.Min.x + gui::kPropertyLabelWidth + 40,
                     list.Max.y + ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeight() / 2};
       })},
      // Renamed through the field: everything selected, the new name typed, Enter.
      ClickAtPending(),
      {Do([this] {
         Key('A', platform::kModifierCtrl);
         KeyUp(kHeldCtrl);
       }),
       Frames(1), Do([this] { Type("Front"); }), Frames(1), Do([this] { Key(kNameEnterKey); }), Frames(3), Do([&] {
         ASSERT_EQ(names().size(), 2u);
         EXPECT_EQ(std::ranges::count(names(), "Front"), 1);
         renamed_ = names();
         SaveScreenshot("scenes_renamed");
       })},
  });
  Reopen(project, steps);
  steps.push_back(Do([&] { EXPECT_EQ(names(), renamed_); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPanels, LayersAreAddedAndHiddenByTheirEyeAndComeBackWithTheProject) {
  const std::filesystem::path project = folder_ / "layers.qrvl";
  const auto layers = [this] {
    const auto shown = Presentation().layers;
    return shown ? *shown : std::vector<application::LayerPresentation>();
  };
  std::vector<Step> steps = Join({
      {Settled(), Do([this] { Impl().gui.RequestCommandRun("window.layers"); }), Frames(3), Settled(),
       Do([this] { pending_ = FirstButton("##UpperPane"); })},
      ClickAtPending(),
      {Do([&] { ASSERT_EQ(layers().size(), 1u); }), Undo(), Frames(3), Do([&] { EXPECT_TRUE(layers().empty()); })},
      ClickAtPending(),
      {Do([&] {
        ASSERT_EQ(layers().size(), 1u);
        pending_ = ListRow("Layer list", 1, 10);
      })},
      ClickAtPending(),
      {Do([&] {
         ASSERT_EQ(layers().size(), 1u);
         EXPECT_FALSE(layers().front().visible);
         SaveScreenshot("layers_hidden");
       }),
       Undo(), Frames(3), Do([&] { EXPECT_TRUE(layers().front().visible); })},
      ClickAtPending(),
      {Do([&] { pending_ = ListRow("Layer list", 1, 80); })},
      ClickAtPending(),
      {Do([this] { SaveScreenshot("layers_selected"); })},
  });
  Reopen(project, steps);
  steps.push_back(Do([&] {
    ASSERT_EQ(layers().size(), 1u);
    EXPECT_FALSE(layers().front().visible);
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowPanels, ASoftenEdgesSliderDragIsOneStepThatUndoesAndComesBackWithTheProject) {
  const std::filesystem::path project = folder_ / "soft.qrvl";
  const auto soft_edges = [this] {
    const std::vector<model::Edge> edges = Root().GetEdges();
    return std::ranges::count_if(edges, [](const model::Edge& edge) { return edge.IsSoft(); });
  };
  // The slider fills the first row of the panel, right of its label column.
  const auto slider = [] {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).starts_with("##LowerPane/##Content")) {
        const float y = window->DC.CursorStartPos.y + ImGui::GetFrameHeight() / 2;
        return ImRect{{window->WorkRect.Min.x + 110 + 2 * ImGui::GetStyle().CellPadding.x + 6, y},
                      {window->WorkRect.Max.x - 3, y}};
      }
    }
    ADD_FAILURE() << "no Soften Edges content";
    return ImRect{};
  };
  // Pressed near the slider's left end, dragged in steps to its right end and let go there.
  const auto drag = [this, slider] {
    std::vector<Step> steps{Do([this, slider] {
                              const ImRect row = slider();
                              MoveTo(row.Min.x * Scale(), row.Min.y * Scale());
                            }),
                            Frames(2), Do([this, slider] {
                              const ImRect row = slider();
                              Press(row.Min.x * Scale(), row.Min.y * Scale());
                            }),
                            Frames(2)};
    for (int step = 1; step <= 6; ++step) {
      steps.push_back(Do([this, slider, step] {
        const ImRect row = slider();
        MoveTo((row.Min.x + (row.Max.x - row.Min.x) * static_cast<float>(step) / 6) * Scale(), row.Min.y * Scale());
      }));
      steps.push_back(Frames(2));
    }
    steps.push_back(Do([this] { Release(); }));
    steps.push_back(Frames(3));
    return steps;
  };
  uint64_t steps_before = 0;
  std::vector<Step> steps = Join({
      {Settled(), Do([this] {
         model::ModelBuilder builder;
         model::test::SolidShapes(builder, builder.RootEntities()).AddBox({0, 0, 0}, {2, 2, 2});
         auto built = builder.Build();
         ASSERT_TRUE(built.has_value());
         auto bytes = model::project::EncodeProject(*built, std::nullopt);
         ASSERT_TRUE(bytes.has_value());
         ASSERT_TRUE(Impl().session.OpenSample(*bytes, "Box").has_value());
       }),
       Loaded(), Do([this] { ASSERT_TRUE(Impl().session.Apply(application::SelectAllAction{}).has_value()); }),
       Do([this] { Impl().gui.RequestCommandRun("window.soften_edges"); }), Frames(3), Settled(), Do([&] {
         ASSERT_TRUE(Presentation().can_soften);
         EXPECT_EQ(soft_edges(), 0);
         steps_before = Presentation().undo_count;
       })},
      drag(),
      {Do([&] {
         EXPECT_EQ(soft_edges(), 12) << "a box's edges turn by 90 degrees";
         EXPECT_EQ(Presentation().undo_count, steps_before + 1) << "the whole drag is one step";
         EXPECT_EQ(Presentation().undo_name, "Soften Edges");
         SaveScreenshot("soften_edges_dragged");
       }),
       Undo(), Frames(3), Do([&] { EXPECT_EQ(soft_edges(), 0); })},
      drag(),
  });
  Reopen(project, steps);
  steps.push_back(Do([&] { EXPECT_EQ(soft_edges(), 12); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// The Properties panel renames the selected group through its Name field; Ctrl+Z takes the name back and a saved
// and reopened project keeps it.
TEST_F(AppWindowPanels, PropertiesRenamesTheSelectedGroupAndTheNameComesBackWithTheProject) {
  const std::filesystem::path project = folder_ / "named.qrvl";
  // The Name field is the first text field down the Properties value column: the pointer walks down until the
  // text cursor shows.
  float walk_y = 0;
  const auto value_x = [] {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::string_view(window->Name).starts_with("##LowerPane/##Content")) {
        return window->WorkRect.Min.x + gui::kPropertyLabelWidth + 40;
      }
    }
    return 0.0f;
  };
  std::vector<Step> steps = Join({
      {Settled(), Do([this] { ASSERT_TRUE(Impl().session.OpenSample(TwoGroups(), "Groups").has_value()); }), Loaded(),
       Frames(3), Settled(), Do([this] { pending_ = OutlinerRow(1, 80); })},
      ClickAtPending(),
      {Do([&] {
         ASSERT_TRUE(Impl().session.GetSelection().Contains(RootGroup(1)));
         walk_y = ContentOrigin("##LowerPane").y;
       }),
       WaitFor(
           [&] {
             if (ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput) return true;
             walk_y += 4;
             MoveTo(value_x() * Scale(), walk_y * Scale());
             return false;
           },
           "the Name field", 200),
       Do([&] {
         pending_ = {value_x(), walk_y};
       })},
      ClickAtPending(),
      {Do([this] {
         Key('A', platform::kModifierCtrl);
         KeyUp(kHeldCtrl);
       }),
       Frames(1), Do([this] { Type("Chair"); }), Frames(1), Do([this] { Key(kNameEnterKey); }), Frames(3), Do([this] {
         EXPECT_EQ(RootGroup(1).GetName(), "Chair");
         SaveScreenshot("properties_renamed");
       }),
       Undo(), Frames(3), Do([this] { EXPECT_EQ(RootGroup(1).GetName(), ""); })},
      ClickAtPending(),
      {Do([this] {
         Key('A', platform::kModifierCtrl);
         KeyUp(kHeldCtrl);
       }),
       Frames(1), Do([this] { Type("Chair"); }), Frames(1), Do([this] { Key(kNameEnterKey); }), Frames(3),
       Do([this] { ASSERT_EQ(RootGroup(1).GetName(), "Chair"); }),
       // The pointer leaves the field and its tooltip.
       Do([this] { MoveInView(200, 216); }), Frames(3)},
  });
  Reopen(project, steps);
  steps.push_back(Do([this] { EXPECT_EQ(RootGroup(1).GetName(), "Chair"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// Keys from the X server: once a panel has them, the arrows and Space work its controls and the tools' letters do
// nothing; Escape hands them back to the 3D view.
TEST_F(AppWindowPanels, APanelTakesTheKeysUntilEscapeHandsThemBackToTheView) {
  const auto layer_count = [this] {
    const auto shown = Presentation().layers;
    return shown ? shown->size() : 0u;
  };
  std::vector<Step> steps = Join({
      {Settled(), Do([this] { Impl().gui.RequestCommandRun("window.layers"); }), Frames(3), Settled(),
       // The empty end of the panel's toolbar row.
       Do([this] {
         pending_ = {FirstButton("##UpperPane").x + 230, FirstButton("##UpperPane").y};
       })},
      ClickAtPending(),
      {Do([this] { RealKey(XK_Down); }), Frames(3), Do([this] { RealKey(XK_space); }),
       WaitFor([&] { return layer_count() == 1; }, "a layer added by Space", 60), Do([this] { RealKey(XK_l); }),
       Frames(5), Do([this] {
         EXPECT_NE(Impl().session.GetActiveToolKind(), tools::ToolKind::kLine) << "the panel has the keys";
         SaveScreenshot("keys_in_layers");
         RealKey(XK_Escape);
       }),
       Frames(3), Do([this] { RealKey(XK_l); }),
       WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kLine; }, "the Line tool", 60),
       Do([&] { EXPECT_EQ(layer_count(), 1u); })},
  });
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
