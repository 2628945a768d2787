// The model panels of the right column in the real window: a click in each panel edits the model through its
// action, Ctrl+Z takes the edit back, and a saved and reopened project shows the panel's state.
#include <X11/keysym.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AppWindowFixture.h"
#include "SolidShapes.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PropertiesPresentation.h"
#include "gui/FormLayout.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "model/Material.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"
#include "model/Text.h"
#include "model/project/EncodeProject.h"
#include "platform/Window.h"
#include "tools/Selection.h"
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

  // Opens the model the builder makes, as a sample, and waits until the panels show it.
  std::vector<Step> OpenBuilt(std::function<void(model::ModelBuilder&)> build) {
    return {Settled(), Do([this, build] {
              model::ModelBuilder builder;
              build(builder);
              auto built = builder.Build();
              ASSERT_TRUE(built.has_value());
              auto bytes = model::project::EncodeProject(*built, std::nullopt);
              ASSERT_TRUE(bytes.has_value());
              ASSERT_TRUE(Impl().session.OpenSample(*bytes, "Sample").has_value());
            }),
            Loaded(), Frames(3), Settled()};
  }
  // The selection becomes these elements, as a click in the view or the Outliner would make it.
  Step SelectOnly(std::function<std::vector<model::DrawingElement>()> elements) {
    return Sequence({Do([this, elements] {
                       ASSERT_TRUE(Impl().session.GetSelection().Apply(elements(), tools::SelectionMode::kReplace));
                     }),
                     Frames(3)});
  }

  // The Properties panel lays its rows out in label and value tables, one after another down its content. The
  // point `x` pixels into the value cell of row `row` of table `table` (counted from the top), in logical pixels.
  static ImVec2 PropertyRow(size_t table, int row, float x) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    // The content region itself, not one of its own children (the material card).
    constexpr std::string_view kContent = "##LowerPane/##Content";
    const ImGuiWindow* content = nullptr;
    for (const ImGuiWindow* window : context.Windows) {
      const std::string_view name = window->Name;
      if (window->Active && name.starts_with(kContent) && name.find('/', kContent.size()) == std::string_view::npos) {
        content = window;
      }
    }
    std::vector<const ImGuiTable*> tables;
    for (int n = 0; n < context.Tables.GetMapSize(); ++n) {
      const ImGuiTable* found = context.Tables.TryGetMapData(n);
      if (found != nullptr && found->OuterWindow == content && found->LastFrameActive >= context.FrameCount - 1) {
        tables.push_back(found);
      }
    }
    std::ranges::sort(tables, {}, [](const ImGuiTable* found) { return found->OuterRect.Min.y; });
    if (content == nullptr || table >= tables.size()) {
      ADD_FAILURE() << "no property table " << table << " in the Properties panel";
      return {};
    }
    const ImGuiTable& found = *tables[table];
    const float pitch = (found.RowPosY2 - found.OuterRect.Min.y) / static_cast<float>(found.CurrentRow + 1);
    return {found.Columns[1].WorkMinX + x, found.OuterRect.Min.y + pitch * (static_cast<float>(row) + 0.5f)};
  }
  // The open popup's content, where its first row starts.
  static ImVec2 PopupStart() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.OpenPopupStack.empty() || context.OpenPopupStack.back().Window == nullptr) {
      ADD_FAILURE() << "no popup open";
      return {};
    }
    return context.OpenPopupStack.back().Window->DC.CursorStartPos;
  }
  // Pressed at `from`, moved in steps to `to` and let go there, in logical pixels.
  std::vector<Step> Drag(std::function<ImVec2()> from, ImVec2 by) {
    auto start = std::make_shared<ImVec2>();
    std::vector<Step> steps{Do([this, from, start] {
                              *start = from();
                              MoveTo(start->x * Scale(), start->y * Scale());
                            }),
                            Frames(2), Do([this, start] { Press(start->x * Scale(), start->y * Scale()); }), Frames(2)};
    for (int step = 1; step <= 4; ++step) {
      steps.push_back(Do([this, start, by, step] {
        const float part = static_cast<float>(step) / 4;
        MoveTo((start->x + by.x * part) * Scale(), (start->y + by.y * part) * Scale());
      }));
      steps.push_back(Frames(2));
    }
    steps.push_back(Do([this] { Release(); }));
    steps.push_back(Frames(3));
    return steps;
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
  // The two-group sample opened and the second group's Outliner row clicked.
  std::vector<Step> ClickTheSecondGroupsRow() {
    return Join({{Settled(), Do([this] { ASSERT_TRUE(Impl().session.OpenSample(TwoGroups(), "Groups").has_value()); }),
                  Loaded(), Frames(3), Settled(), Do([this] { pending_ = OutlinerRow(1, 80); })},
                 ClickAtPending()});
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

// The Enter that runs the palette's Delete is not also taken by the Outliner row that has the keys, which would
// select the group just deleted.
TEST_F(AppWindowPanels, PaletteDeleteWithAnOutlinerRowFocusedDeletesWithoutAnError) {
  ImGuiID row_id = 0;
  std::vector<Step> steps = Join({
      ClickTheSecondGroupsRow(),
      {Do([&] {
         ASSERT_TRUE(Impl().session.GetSelection().Contains(RootGroup(1)));
         row_id = ImGui::GetCurrentContext()->NavId;
         ASSERT_NE(row_id, 0u) << "the clicked row has the keys";
       }),
       OpenCommandPalette(), Frames(2), Do([this] { RealType("delete"); }), Frames(3),
       Do([this] { SaveScreenshot("palette_delete"); }), Do([this] { RealKey(XK_Return); }),
       WaitFor([this] { return Root().GetGroups().size() == 1; }, "the deletion"), Frames(5), Do([&] {
         EXPECT_FALSE(Impl().gui.IsModalActive()) << "an error was shown";
         EXPECT_TRUE(Impl().session.GetSelection().GetElements().empty());
         // The deleted group's row no longer has the keys, nor gets them back when the Outliner is focused again.
         EXPECT_NE(ImGui::GetCurrentContext()->NavId, row_id);
         for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
           EXPECT_NE(window->NavLastIds[ImGuiNavLayer_Main], row_id) << window->Name;
         }
         SaveScreenshot("palette_deleted");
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
      ClickTheSecondGroupsRow(),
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

// The Properties panel's Layer row puts the selected group on a layer; Ctrl+Z takes it off again, and a saved and
// reopened project keeps it there and shows it in the row.
TEST_F(AppWindowPanels, PropertiesPutsTheSelectionOnALayerAndItStaysThereAfterReopening) {
  const std::filesystem::path project = folder_ / "layer.qrvl";
  const auto layer_name = [this] {
    const std::optional<model::Layer> layer = RootGroup(0).GetLayer();
    return layer ? layer->GetName() : std::string();
  };
  const auto group = [this] { return std::vector<model::DrawingElement>{RootGroup(0)}; };
  // The row's list opened, then its second entry ("Default" is the first) chosen.
  const auto choose_walls = [this] {
    return Join({{Do([this] { pending_ = PropertyRow(0, 0, 60); })},
                 ClickAtPending(),
                 {Do([this] {
                   const ImVec2 start = PopupStart();
                   const float pitch = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
                   pending_ = {start.x + 40, start.y + pitch + ImGui::GetFontSize() / 2};
                 })},
                 ClickAtPending()});
  };
  std::vector<Step> steps = Join({
      OpenBuilt([](model::ModelBuilder& builder) {
        builder.AddLayer("Walls", {.red = 0.8f, .green = 0.2f, .blue = 0.2f}, true);
        builder.AddGroup(builder.RootEntities(), "", builder.AddComponentDefinition("box"), {}, std::nullopt, false);
      }),
      {SelectOnly(group)},
      choose_walls(),
      {Do([&] {
         EXPECT_EQ(layer_name(), "Walls");
         SaveScreenshot("properties_layer");
       }),
       Undo(), Frames(3), Do([&] { EXPECT_EQ(layer_name(), ""); })},
      choose_walls(),
      {Do([&] { ASSERT_EQ(layer_name(), "Walls"); })},
  });
  Reopen(project, steps);
  steps.push_back(Do([&] { EXPECT_EQ(layer_name(), "Walls"); }));
  steps.push_back(SelectOnly(group));
  steps.push_back(Do([this] {
    const application::PresentationState shown = Presentation();
    ASSERT_NE(shown.properties, nullptr);
    EXPECT_EQ(shown.properties->layer_position, 1u) << "the row shows the first layer of the list";
    SaveScreenshot("properties_layer_reopened");
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// The Soft box of the Properties panel softens every selected edge in one step.
TEST_F(AppWindowPanels, PropertiesSoftensTheSelectedEdgesAndTheyStaySoftAfterReopening) {
  const std::filesystem::path project = folder_ / "soft_edges.qrvl";
  const auto soft_edges = [this] {
    const std::vector<model::Edge> edges = Root().GetEdges();
    return std::ranges::count_if(edges, [](const model::Edge& edge) { return edge.IsSoft(); });
  };
  const auto edges = [this] {
    std::vector<model::DrawingElement> elements;
    for (const model::Edge& edge : Root().GetEdges()) elements.push_back(edge);
    return elements;
  };
  std::vector<Step> steps = Join({
      OpenBuilt([](model::ModelBuilder& builder) {
        model::test::SolidShapes(builder, builder.RootEntities()).AddBox({0, 0, 0}, {2, 2, 2});
      }),
      {SelectOnly(edges), Do([this] {
         ASSERT_TRUE(Presentation().properties->edge_flags.has_value());
         // The Edge flags table follows the Layer row; Soft is its first row.
         pending_ = PropertyRow(1, 0, 10);
       })},
      ClickAtPending(),
      {Do([&] {
         EXPECT_EQ(soft_edges(), 12);
         SaveScreenshot("properties_soft");
       }),
       Undo(), Frames(3), Do([&] { EXPECT_EQ(soft_edges(), 0); })},
      ClickAtPending(),
      {Do([&] { ASSERT_EQ(soft_edges(), 12); })},
  });
  Reopen(project, steps);
  steps.push_back(Do([&] { EXPECT_EQ(soft_edges(), 12); }));
  steps.push_back(SelectOnly(edges));
  steps.push_back(Do([this] {
    EXPECT_EQ(Presentation().properties->edge_flags->soft, application::PropertiesPresentation::FlagState::kAll);
    SaveScreenshot("properties_soft_reopened");
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// A drag in the text colour's picker is one edit, made when the button is let go.
TEST_F(AppWindowPanels, PropertiesRecoloursATextInOneStepAndTheColourComesBackWithTheProject) {
  const std::filesystem::path project = folder_ / "text.qrvl";
  // Tall enough for the Properties pane to show the Color row without scrolling.
  window_desc_.height = 900;
  constexpr int32_t kEscape = 256;
  const auto colour = [this] { return Root().GetTexts().front().GetStyle().color; };
  const auto text = [this] { return std::vector<model::DrawingElement>{Root().GetTexts().front()}; };
  uint64_t steps_before = 0;
  model::Color dragged;
  // The swatch of the Color row (third of the Text style table, after the Layer and Entity details tables)
  // opens the picker; the drag runs down and right across its saturation and value square.
  const auto recolour = [this] {
    return Join({{Do([this] { pending_ = PropertyRow(2, 2, 10); })},
                 ClickAtPending(),
                 Drag(
                     [] {
                       return ImVec2{PopupStart().x + 20, PopupStart().y + 20};
                     },
                     {90, 70}),
                 {Do([this] { Key(kEscape); }), Frames(3)}});
  };
  std::vector<Step> steps = Join({
      OpenBuilt([](model::ModelBuilder& builder) {
        builder.AddText(builder.RootEntities(), "Note", {0, 0, 0}, {0, 0, 0}, std::nullopt, false, {});
      }),
      {SelectOnly(text), Do([&] {
         ASSERT_TRUE(Presentation().properties->text_style.has_value());
         steps_before = Presentation().undo_count;
       })},
      recolour(),
      {Do([&] {
         EXPECT_NE(colour(), model::Color{});
         EXPECT_EQ(Presentation().undo_count, steps_before + 1) << "the whole drag is one step";
         SaveScreenshot("properties_text_colour");
       }),
       Undo(), Frames(3), Do([&] { EXPECT_EQ(colour(), model::Color{}); })},
      recolour(),
      {Do([&] {
        dragged = colour();
        ASSERT_NE(dragged, model::Color{});
      })},
  });
  Reopen(project, steps);
  steps.push_back(Do([&] { EXPECT_EQ(colour(), dragged); }));
  steps.push_back(SelectOnly(text));
  steps.push_back(Do([&] {
    EXPECT_EQ(Presentation().properties->text_style->color, dragged);
    SaveScreenshot("properties_text_colour_reopened");
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// A face painted with the Paint tool shows its material's card in the Properties panel, before and after
// reopening; Ctrl+Z takes the paint off.
TEST_F(AppWindowPanels, PropertiesShowsThePaintedMaterialsCardAndItComesBackWithTheProject) {
  const std::filesystem::path project = folder_ / "painted.qrvl";
  // Tall enough for the Properties pane to show the card below the face's rows.
  window_desc_.height = 900;
  const auto painted = [this]() -> std::optional<model::Face> {
    for (const model::Face& face : Root().GetFaces()) {
      if (face.GetMaterial()) return face;
    }
    return std::nullopt;
  };
  const auto select_painted = [&] {
    return SelectOnly([&] {
      const std::optional<model::Face> face = painted();
      EXPECT_TRUE(face.has_value()) << "no painted face";
      return face ? std::vector<model::DrawingElement>{*face} : std::vector<model::DrawingElement>{};
    });
  };
  const auto card_name = [this] {
    const application::PresentationState shown = Presentation();
    return shown.properties && shown.properties->material ? shown.properties->material->name : std::string();
  };
  // The middle of the framed box, clicked with the Paint tool and the box's material chosen.
  const auto paint = [&] {
    return Join(
        {{Do([this] {
            const model::Model& model = Impl().session.GetModel();
            const application::MaterialId brick = application::MaterialIdOf(model, model.GetMaterials().front());
            ASSERT_TRUE(Impl().session.Apply(application::SelectPaintMaterialAction{brick}).has_value());
            ASSERT_TRUE(Impl().session.Apply(application::SelectToolAction{tools::ToolKind::kPaint}).has_value());
            const std::optional<application::ViewportRect> view = Impl().gui.ViewportRect();
            ASSERT_TRUE(view.has_value());
            pending_ = {view->width / 2, view->height / 2};
            MoveInView(pending_.x, pending_.y);
          }),
          Frames(2), Do([this] { ClickInView(pending_.x, pending_.y); }),
          WaitFor([&] { return painted().has_value(); }, "the painted face")}});
  };
  std::vector<Step> steps = Join({
      OpenBuilt([](model::ModelBuilder& builder) {
        builder.AddMaterial("Brick", {.red = 0.7f, .green = 0.3f, .blue = 0.2f});
        model::test::SolidShapes(builder, builder.RootEntities()).AddBox({-1, -1, 0}, {1, 1, 2});
      }),
      {Do([this] { ASSERT_TRUE(Impl().session.Apply(application::ZoomExtentsAction{}).has_value()); }), Frames(3)},
      paint(),
      {select_painted(), Do([&] {
         EXPECT_EQ(card_name(), "Brick");
         SaveScreenshot("properties_material");
       }),
       Undo(), Frames(3), Do([&] { EXPECT_FALSE(painted().has_value()); })},
      paint(),
  });
  Reopen(project, steps);
  steps.push_back(select_painted());
  steps.push_back(Do([&] {
    EXPECT_EQ(card_name(), "Brick");
    SaveScreenshot("properties_material_reopened");
  }));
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
