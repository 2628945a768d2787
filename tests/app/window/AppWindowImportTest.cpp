// Importing files in the real window: File > Import... and the Welcome screen's card open "Import model", a corpus
// STL and a dropped OBJ ask their options and then follow the pointer until a click places them, an SKP file is
// placed the same way, Escape while a file loads drops it, and the Import notes item leads to Diagnostics. A
// dropped grid of 100,000 triangles is placed by a real click and one undo takes it back, and so is a COLLADA file
// that places one node many times, turned.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "AppWindowFixture.h"
#include "MenuGeometry.h"
#include "application/actions/SessionAction.h"
#include "foundation/camera/Camera.h"
#include "model/ComponentInstance.h"
#include "model/Entities.h"
#include "model/Group.h"
#include "model/Model.h"
#include "platform/Window.h"
#include "platform/WindowEvent.h"
#include "writer/House.h"

namespace app::window_test {
namespace {

constexpr int32_t kEnterKey = 257;
constexpr int32_t kEscapeKey = 256;
constexpr const char* kPrompt = "Click to place imported component. Esc cancels; Shift or arrows lock inference.";

// A box 2 by 4 by 2 and a collinear sliver the reader leaves out with a note.
constexpr const char* kBoxObj =
    "v 0 0 0\nv 2 0 0\nv 2 4 0\nv 0 4 0\nv 0 0 2\nv 2 0 2\nv 2 4 2\nv 0 4 2\nv 5 5 5\nv 6 5 5\nv 7 5 5\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n"
    "f 9 10 11\n";

// A grid of cells x cells squares over 10 m, two triangles each, whose corners rise 0.1 m in a checker pattern so
// that no two triangles are coplanar.
void WriteCheckeredGridObj(const std::filesystem::path& path, int cells) {
  std::ofstream obj(path);
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      obj << "v " << 10.0 * i / cells << ' ' << 10.0 * j / cells << ' ' << ((i + j) % 2 != 0 ? 0.1 : 0.0) << '\n';
    }
  }
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const int a = j * (cells + 1) + i + 1;
      const int b = a + cells + 1;
      obj << "f " << a << ' ' << a + 1 << ' ' << b + 1 << "\nf " << a << ' ' << b + 1 << ' ' << b << '\n';
    }
  }
}

// A COLLADA file whose scene places node "part", a flat grid of cells x cells squares of 5 cm, `placements` times
// along a row, each turned a little more about the vertical and the first axis.
std::string PlacedGridCollada(int cells, int placements) {
  std::string text = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_geometries><geometry id="g"><mesh><source id="p"><float_array id="pa" count=")" +
                     std::to_string(3 * (cells + 1) * (cells + 1)) + "\">";
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) text += std::to_string(0.05 * i) + ' ' + std::to_string(0.05 * j) + " 0 ";
  }
  text +=
      R"(</float_array><technique_common><accessor source="#pa" count=")" + std::to_string((cells + 1) * (cells + 1)) +
      R"(" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>)"
      R"(</accessor></technique_common></source><vertices id="v"><input semantic="POSITION" source="#p"/></vertices>)"
      R"(<triangles count=")" +
      std::to_string(2 * cells * cells) + R"("><input semantic="VERTEX" source="#v" offset="0"/><p>)";
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const int a = j * (cells + 1) + i;
      const int b = a + cells + 1;
      for (const int corner : {a, a + 1, b + 1, a, b + 1, b}) text += std::to_string(corner) + ' ';
    }
  }
  text += R"(</p></triangles></mesh></geometry></library_geometries>
<library_nodes><node id="part"><instance_geometry url="#g"/></node></library_nodes>
<library_visual_scenes><visual_scene id="s">
)";
  for (int k = 0; k < placements; ++k) {
    text += "<node id=\"n" + std::to_string(k) + "\"><translate>" + std::to_string(0.07 * cells * k) +
            " 0 0</translate><rotate>0 0 1 " + std::to_string(10 * k) + "</rotate><rotate>1 0 0 " +
            std::to_string(15 * k) + "</rotate><instance_node url=\"#part\"/></node>\n";
  }
  return text +
         "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n";
}

// The faces of the context and of every group and component instance in it, however deep.
size_t FacesWithin(const model::Entities& entities) {
  size_t faces = entities.GetFaces().size();
  for (const model::Group& group : entities.GetGroups()) faces += FacesWithin(group.GetDefinition().GetEntities());
  for (const model::ComponentInstance& instance : entities.GetInstances()) {
    faces += FacesWithin(instance.GetDefinition().GetEntities());
  }
  return faces;
}

// A cube of `size` whose bottom lies `low` above the file's origin (the file's y is up).
std::string RaisedCubeObj(double low, double size) {
  std::string obj;
  for (int k = 0; k < 8; ++k) {
    obj += "v " + std::to_string((k & 1) ? size : 0.0) + ' ' + std::to_string(low + ((k & 2) ? size : 0.0)) + ' ' +
           std::to_string((k & 4) ? size : 0.0) + '\n';
  }
  return obj + "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
}

class AppWindowImport : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    // Skipped outside Xvfb, the fixture has no folder, and the files would land in the working directory.
    if (IsSkipped()) return;
    std::ofstream(folder_ / "box.obj") << kBoxObj;
    const skpwriter::Bytes house = skpwriter::HouseFile();
    std::ofstream(folder_ / "house.skp", std::ios::binary)
        .write(reinterpret_cast<const char*>(house.data()), static_cast<std::streamsize>(house.size()));
  }

  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  static const ImGuiWindow* TopPopup() {
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    return context.OpenPopupStack.empty() ? nullptr : context.OpenPopupStack.back().Window;
  }
  Step PopupNamed(std::string name) {
    return WaitFor(
        [name] {
          const ImGuiWindow* popup = TopPopup();
          return popup != nullptr && std::string_view(popup->Name).starts_with(name);
        },
        "the popup");
  }
  size_t RootInstances() { return Impl().session.GetModel().GetRootEntities().GetInstances().size(); }

  struct Segment {
    ImVec2 from;
    ImVec2 to;
  };
  // Moves the pointer along the segment (interface units, taken when the scan starts) a little each frame until
  // the item `id()` is hovered.
  Step HoverItem(std::function<ImGuiID()> id, std::function<Segment()> segment, const char* what) {
    auto progress = std::make_shared<float>(0.0f);
    auto path = std::make_shared<std::optional<Segment>>();
    return WaitFor(
        [this, id, segment, progress, path] {
          if (ImGui::GetCurrentContext()->HoveredId == id()) return true;
          if (!*path) *path = segment();
          const float t = std::min(*progress, 1.0f);
          *progress += 0.01f;
          const float scale = platform::PixelScale();
          const Segment& line = **path;
          MoveTo((line.from.x + (line.to.x - line.from.x) * t) * scale,
                 (line.from.y + (line.to.y - line.from.y) * t) * scale);
          return false;
        },
        what, 150);
  }
  void ClickHere() { Click(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y); }

  // Waits for the Paste tool, moves the component over the view, checks the prompt and clicks it into place.
  Step PlaceImport(const std::string& screenshot, const std::string& undo_name) {
    return Sequence(
        {WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kPaste; }, "the placement"),
         Do([this] { MoveInView(480, 246); }), Frames(2), Do([this] { MoveInView(500, 256); }), Frames(3),
         Do([this, screenshot] {
           EXPECT_EQ(Presentation().guidance, kPrompt);
           SaveScreenshot(screenshot);
           instances_before_ = RootInstances();
           ClickInView(500, 256);
         }),
         WaitFor([this] { return RootInstances() == instances_before_ + 1; }, "the placed component"), Frames(2),
         Do([this, undo_name] {
           EXPECT_EQ(Impl().session.GetModel().GetUndoName(), undo_name);
           EXPECT_EQ(Presentation().last_error, "");
         })});
  }

  // The bottom and top of the newest root instance's contents in the model, along the blue axis.
  std::pair<double, double> NewestHeights() {
    const std::vector<model::ComponentInstance> instances = Impl().session.GetModel().GetRootEntities().GetInstances();
    if (instances.empty()) return {-1e300, -1e300};
    const auto bounds = instances.back().GetDefinition().GetEntities().GetBounds();
    if (!bounds) return {-1e300, -1e300};
    const cgmath::Affine3<double> placed = instances.back().GetTransformation();
    return {placed.TransformPoint(bounds->min).z, placed.TransformPoint(bounds->max).z};
  }

  // Drops the file, takes the Import Options as they come and places it by a click: one undo step, the model standing
  // on the ground, or with `on` (the top of what stands there) on the ground or on that.
  Step DropAndPlace(const std::string& file, std::shared_ptr<const double> on = nullptr) {
    return Sequence({Do([this] { undo_before_ = Impl().session.GetModel().GetUndoCount(); }), RealDrop(folder_ / file),
                     PopupNamed("Import Options"), Frames(3), Do([this] { Key(kEnterKey); }),
                     PlaceImport("import_placing_" + file, "Import OBJ"), Do([this, file, on] {
                       SCOPED_TRACE(file);
                       SaveScreenshot("import_placed_" + file + (on ? "_after_extents" : ""));
                       EXPECT_EQ(Impl().session.GetModel().GetUndoCount(), undo_before_ + 1);
                       const double bottom = NewestHeights().first;
                       if (!on) {
                         EXPECT_NEAR(bottom, 0, 1e-6) << "on the ground";
                       } else {
                         EXPECT_GE(bottom, -1e-6) << "on the ground or on the first one";
                         EXPECT_LE(bottom, *on + 1e-6) << "on the ground or on the first one";
                       }
                     })});
  }

  // From the start-up view, and from the view Zoom Extents gives with the first one placed: two undo steps, which
  // take both away.
  Step PlaceTwice(const std::string& file, std::shared_ptr<const camera::Camera> start) {
    auto top = std::make_shared<double>(0);
    return Sequence({
        Do([this, start] { ASSERT_TRUE(Impl().session.SetCamera(*start).has_value()); }),
        DropAndPlace(file),
        Do([this, top] {
          *top = NewestHeights().second;
          MoveInView(300, 200);
          Key('Z', platform::kModifierShift);
        }),
        Frames(3),
        Do([this, start] {
          EXPECT_FALSE(Impl().session.GetCamera().Eye() == start->Eye()) << "Zoom Extents moves the view";
        }),
        DropAndPlace(file, top),
        Do([this] {
          for (int undo = 0; undo < 2; ++undo) {
            const document::TaskResult undone = Impl().session.Apply(application::UndoAction{});
            ASSERT_TRUE(undone.has_value()) << undone.error().message;
          }
        }),
        WaitFor([this] { return RootInstances() == 0; }, "both placements undone"),
    });
  }

  size_t instances_before_ = 0;
  uint64_t undo_before_ = 0;
};

TEST_F(AppWindowImport, TheFileMenuImportsACorpusStlWithItsOptions) {
  const std::filesystem::path corpus = std::filesystem::path(QUARVEL_ASSIMP_MODELS) / "STL" / "sphereWithHole.stl";
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::filesystem::copy_file(corpus, folder_ / "sphere.stl");
  std::vector<Step> steps{
      PluginsLoaded(),
      Do([this] {
        Impl().state.last_folder = folder_;
        const MenuTitle file = MenuTitleOf("File");
        MoveTo(static_cast<float>(file.x), static_cast<float>(file.y));
      }),
      Frames(1),
      Do([this] { ClickHere(); }),
      WaitFor([] { return FrontPopup() != nullptr; }, "the File menu", 60),
      Frames(2),
      Do([this] {
        // Import... is the third row; below it the plugins' import rows, Save, Save As, Save Recovery Files, a
        // separator, the five export and exit rows and the plugins' export rows.
        const ImVec2 row = MenuRowFromBottom(*FrontPopup(), 8 + PluginFormatRows(false) + PluginFormatRows(true), 1);
        const float scale = platform::PixelScale();
        MoveTo(row.x * scale, row.y * scale);
      }),
      Frames(2),
      Do([this] {
        SaveScreenshot("import_menu");
        ClickHere();
      }),
      WaitFor([this] { return Impl().gui.IsModalActive(); }, "the Import model dialog"),
      Frames(3),
      Do([this] {
        SaveScreenshot("import_dialog");
        Type("sphere.stl");
      }),
      Frames(1),
      // The Import button.
      Do([this] { Click(688, 552); }),
      PopupNamed("Import Options"),
      Frames(3),
      Do([this] {
        SaveScreenshot("import_options_stl");
        Key(kEnterKey);
      }),
      PlaceImport("import_placing_stl", "Import STL"),
      Do([this] {
        // Millimetres: the sphere is a few millimetres across, not metres.
        const std::vector<model::ComponentInstance> placed_ones =
            Impl().session.GetModel().GetRootEntities().GetInstances();
        ASSERT_FALSE(placed_ones.empty());
        const model::ComponentInstance& placed = placed_ones.back();
        const auto bounds = placed.GetDefinition().GetEntities().GetBounds();
        ASSERT_TRUE(bounds.has_value());
        EXPECT_LT(bounds->max.x - bounds->min.x, 0.5);
        EXPECT_EQ(placed.GetDefinition().GetName(), "sphere");
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowImport, ADroppedObjAndAnSkpArePlacedAndEscapeWhileLoadingDropsAFile) {
  std::vector<Step> steps{
      Settled(),
      RealDrop(folder_ / "box.obj"),
      PopupNamed("Import Options"),
      Frames(3),
      Do([this] {
        SaveScreenshot("import_options_obj");
        Key(kEnterKey);
      }),
      PlaceImport("import_placing_obj", "Import OBJ"),
      Do([this] {
        ASSERT_EQ(Presentation().import_warnings.size(), 1u);
        EXPECT_TRUE(Presentation().import_warnings[0].starts_with("box.obj: 1 face"))
            << Presentation().import_warnings[0];
      }),
      // The Import notes item of the menu bar opens Diagnostics.
      HoverItem(
          [] {
            const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
            return ImHashStr("      Import notes", 0, ImHashStr("##menubar", 0, bar->ID));
          },
          [] {
            const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
            const float y = bar->Pos.y + bar->MenuBarHeight() * 0.5f;
            return Segment{{bar->Size.x * 0.2f, y}, {bar->Size.x * 0.95f, y}};
          },
          "the Import notes item"),
      Frames(40),
      Do([this] {
        SaveScreenshot("import_notes_tooltip");
        ClickHere();
      }),
      WaitFor(
          [] {
            // Diagnostics is a tab of the right column's upper pane.
            const ImGuiWindow* pane = ImGui::FindWindowByName("##UpperPane");
            return pane != nullptr && pane->Active;
          },
          "the Diagnostics tab"),
      Frames(3),
      Do([this] { SaveScreenshot("import_notes_diagnostics"); }),
      // An SKP file is placed whole, as one component.
      Do([this] { ASSERT_TRUE(Impl().session.ImportFile(folder_ / "house.skp", {}).has_value()); }),
      PlaceImport("import_placing_skp", "Import SketchUp"),
      // Escape while the file loads: its result vanishes without a word.
      Do([this] {
        instances_before_ = RootInstances();
        ASSERT_TRUE(Impl().session.ImportFile(folder_ / "box.obj", {}).has_value());
        Key(kEscapeKey);
      }),
      WaitFor([this] { return !Impl().IsBusy(); }, "the end of the load"),
      Frames(5),
      Do([this] {
        EXPECT_EQ(Impl().session.GetActiveToolKind(), tools::ToolKind::kSelect);
        EXPECT_EQ(RootInstances(), instances_before_);
        EXPECT_EQ(Presentation().last_error, "");
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowImport, ALargeDroppedObjIsPlacedByARealClickAndOneUndoTakesItBack) {
  constexpr int kCells = 224;  // 100,352 triangles
  WriteCheckeredGridObj(folder_ / "grid.obj", kCells);
  const auto real_move_in_view = [this](float x, float y) {
    const WindowPoint at = ViewPoint(x, y);
    RealMoveTo(static_cast<int>(at.x), static_cast<int>(at.y));
  };
  auto undo_steps = std::make_shared<uint64_t>(0);
  std::vector<Step> steps{
      Settled(),
      RealDrop(folder_ / "grid.obj"),
      PopupNamed("Import Options"),
      Frames(3),
      Do([this] { Key(kEnterKey); }),
      // A sanitized build reads and prepares the grid slowly.
      WaitFor([this] { return Impl().session.GetActiveToolKind() == tools::ToolKind::kPaste; }, "the placement",
              100'000),
      Do([real_move_in_view] { real_move_in_view(480, 246); }),
      Frames(2),
      Do([real_move_in_view] { real_move_in_view(500, 256); }),
      Frames(3),
      Do([this, undo_steps] {
        EXPECT_EQ(Presentation().guidance, kPrompt);
        SaveScreenshot("import_placing_large");
        *undo_steps = Impl().session.GetModel().GetUndoCount();
        instances_before_ = RootInstances();
        RealClick();
      }),
      WaitFor([this] { return RootInstances() == instances_before_ + 1; }, "the placed grid", 100'000),
      Frames(2),
      Do([this, undo_steps] {
        EXPECT_EQ(Impl().session.GetModel().GetUndoName(), "Import OBJ");
        EXPECT_EQ(Impl().session.GetModel().GetUndoCount(), *undo_steps + 1);
        const model::ComponentInstance placed = Impl().session.GetModel().GetRootEntities().GetInstances().back();
        EXPECT_EQ(FacesWithin(placed.GetDefinition().GetEntities()), size_t{2} * kCells * kCells);
        SaveScreenshot("import_placed_large");
        Key('Z', platform::kModifierCtrl);
      }),
      WaitFor([this] { return RootInstances() == instances_before_; }, "the undone placement", 100'000),
      Frames(2),
      Do([this, undo_steps] {
        EXPECT_EQ(Impl().session.GetModel().GetUndoCount(), *undo_steps);
        EXPECT_EQ(Presentation().last_error, "");
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// Geometry far above its own origin once lay beyond the pointer's reach from a low camera: no preview, and clicks
// placed nothing. A centimetre model read as metres is such a file.
// Past the outline limit the preview is drawn as boxes, each definition's contents visited once however often the
// file places it.
TEST_F(AppWindowImport, ADroppedColladaPlacingOneNodeManyTimesIsPlacedByAClick) {
  constexpr int kCells = 12;
  constexpr int kPlacements = 8;
  std::ofstream(folder_ / "placed.dae") << PlacedGridCollada(kCells, kPlacements);
  std::vector<Step> steps{
      Settled(),
      RealDrop(folder_ / "placed.dae"),
      PopupNamed("Import Options"),
      Frames(3),
      Do([this] { Key(kEnterKey); }),
      PlaceImport("import_placing_placed_nodes", "Import COLLADA"),
      Do([this] {
        SaveScreenshot("import_placed_placed_nodes");
        const model::ComponentInstance placed = Impl().session.GetModel().GetRootEntities().GetInstances().back();
        EXPECT_EQ(FacesWithin(placed.GetDefinition().GetEntities()), size_t{2} * kCells * kCells * kPlacements);
      }),
  };
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowImport, ModelsFarAboveTheirOriginArePlacedOnTheGroundByAClick) {
  std::ofstream(folder_ / "cube4.obj") << RaisedCubeObj(4, 1);
  std::ofstream(folder_ / "cube10.obj") << RaisedCubeObj(10, 1);
  std::ofstream(folder_ / "cube150.obj") << RaisedCubeObj(150, 1);
  // A head modelled in centimetres: 158 to 189 high.
  std::ofstream(folder_ / "head.obj") << [] {
    std::string obj;
    for (int k = 0; k < 8; ++k) {
      obj += "v " + std::to_string((k & 1) ? 8 : -8) + ' ' + std::to_string((k & 2) ? 189 : 158) + ' ' +
             std::to_string((k & 4) ? 10 : -10) + '\n';
    }
    return obj + "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
  }();
  auto start = std::make_shared<camera::Camera>();
  std::vector<Step> steps{Settled(), Do([this, start] { *start = Impl().session.GetCamera(); })};
  for (const char* file : {"cube4.obj", "cube10.obj", "cube150.obj", "head.obj"})
    steps.push_back(PlaceTwice(file, start));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowImport, TheWelcomeScreensImportCardOpensTheDialog) {
  const auto card = [] {
    const ImGuiWindow* welcome = TopPopup();
    const ImGuiID hovered = ImGui::GetCurrentContext()->HoveredId;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (welcome == nullptr || window->RootWindow != welcome) continue;
      const ImGuiID id = ImHashStr("Card", 0, ImHashStr("import", 0, window->ID));
      if (id == hovered) return id;
    }
    return ImGuiID(1);
  };
  std::vector<Step> steps{
      Settled(),
      Do([this] { Impl().gui.OpenInterfaceWindow(gui::MenuRequest::kWelcome); }),
      PopupNamed("Welcome to"),
      Frames(3),
      Do([this] { SaveScreenshot("import_welcome"); }),
      // The card sits in the column of choices; the scan goes down it.
      HoverItem(
          card,
          [] {
            const ImGuiWindow* welcome = TopPopup();
            const float x = welcome->Pos.x + welcome->Size.x * 0.7f;
            return Segment{{x, welcome->Pos.y}, {x, welcome->Pos.y + welcome->Size.y}};
          },
          "the Import card"),
  };
  steps.push_back(Do([this] { ClickHere(); }));
  steps.push_back(WaitFor(
      [this] {
        const ImGuiWindow* popup = TopPopup();
        return Impl().gui.IsModalActive() &&
               (popup == nullptr || !std::string_view(popup->Name).starts_with("Welcome to"));
      },
      "the Import model dialog"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] { SaveScreenshot("import_from_welcome"); }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace app::window_test
