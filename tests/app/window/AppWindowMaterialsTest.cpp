// The Materials panel as a user meets it: the Paint tool opens it, "New material" twice names the second
// "Material 2", a drag in the colour picker is one undo step, material files of both kinds import through the file
// dialog and survive a save and reopen, an export reads back as the same material, and a folder library downloads
// one material and reports one whose digest is wrong.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../gui/materials/LibraryFolder.h"
#include "AppWindowFixture.h"
#include "MenuGeometry.h"
#include "foundation/image/PngEncode.h"
#include "foundation/zip/WriteArchive.h"
#include "interchange/materialfile/MaterialTransfer.h"
#include "model/Material.h"

namespace app::window_test {
// Its own namespace: the window tests compile together, and their file-local names would meet.
namespace materials {
namespace {

constexpr int32_t kEnterKey = 257;
constexpr int32_t kUndoLetter = 'Z';

// The colour a fresh material is expected to have. The undo test compares against it twice: the
// drag must move away from it, and one undo must return to it exactly.
const model::Color kNewMaterialColor{0.8f, 0.8f, 0.8f, 1.0f};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  // getenv returns a pointer into the environment that setenv may invalidate, so the old value is
  // copied before the new one is set. Only the pointer to the name is kept, so the name must
  // outlive the object; the tests pass string literals.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    // A variable that was unset and one that was set to an empty string are different states: the
    // first leaves old_ without a value and is removed again, the second is restored as empty.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the old value when it was destroyed, while the original was still meant
  // to be in force.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// One opaque colour over 16 by 8 pixels, four bytes each, so 512 bytes go to the encoder.
std::vector<uint8_t> Png(uint8_t r, uint8_t g, uint8_t b) {
  image::ImageBitmap bitmap{16, 8, {}};
  for (int pixel = 0; pixel < 16 * 8; ++pixel) bitmap.pixels.insert(bitmap.pixels.end(), {r, g, b, 255});
  return image::EncodePng(bitmap).value();
}

// Clicks widgets by working out where they are from ImGui's live window positions and style
// metrics, so a change to the panel's rows, paddings or button order needs the same change in the
// helpers below. Each helper must run inside a step, when the panel is drawn, because the Child
// lookups are dereferenced without a null test.
class AppWindowMaterials : public AppWindowTest {
 protected:
  Step Settled() {
    return WaitFor([this] { return Impl().gui.IsSettled() && !Impl().IsBusy(); }, "a settled layout");
  }
  Step Loaded() {
    // Used after an action that changes or replaces the model; unlike Settled, it does not ask
    // whether the layout has come to rest, so steps that measure the layout afterwards add a few
    // frames.
    return WaitFor([this] { return !Impl().IsBusy() && !Presentation().loading; }, "the loaded model");
  }
  void SetUp() override {
    AppWindowTest::SetUp();
    // Tall, and the Outliner closed by each test, so that the panel has the whole column.
    window_desc_.width = 1280;
    window_desc_.height = 1000;
  }
  Step PanelShown() {
    return WaitFor([] { return Child("Material list") != nullptr; }, "the Materials panel");
  }
  // ImGui geometry is in interface units while MoveTo, Click and Press are given scaled values. At
  // a scale of 2 the point (100, 50) is clicked at (200, 100).
  static float Scale() { return platform::PixelScale(); }

  // The child region of that name inside the panes, or null while it is not drawn.
  static const ImGuiWindow* Child(std::string_view name) {
    // ImGui names a child window after its parent, a slash, its own name, an underscore and an id.
    // The slash and underscore pin both ends of the name, so the parent and the id need not be
    // known.
    const std::string needle = "/" + std::string(name) + "_";
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // ImGui keeps windows in its list after they stop being drawn; without the Active test a
      // closed panel would still be found.
      if (window->Active && std::string_view(window->Name).find(needle) != std::string_view::npos) return window;
    }
    return nullptr;
  }

  // The window in front of all others that is not a child region or a tooltip: an open dialog.
  static const ImGuiWindow* FrontWindow() {
    const ImGuiWindow* front = nullptr;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      constexpr ImGuiWindowFlags kNotOwn = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip;
      // The list runs from back to front, so each later match replaces the earlier one and the
      // last match is the frontmost. Popups are not filtered out.
      if (window->Active && (window->Flags & kNotOwn) == 0) front = window;
    }
    return front;
  }
  // Points in interface units, placed by one step once the layout is known and clicked by the next.
  std::vector<Step> ClickAtPending(int32_t button = platform::kMouseLeft) {
    // The lambdas read pending_ when they run, not when the list is built, so an earlier step can
    // still set the point. The pointer arrives two frames ahead of the click so that ImGui has
    // registered the hover. pending_ is left unchanged, and calling this again clicks the same
    // place.
    return {Do([this] { MoveTo(pending_.x * Scale(), pending_.y * Scale()); }), Frames(2),
            Do([this, button] { Click(pending_.x * Scale(), pending_.y * Scale(), button); }), Frames(3)};
  }
  // The row of buttons opens the panel's content, above the status line.
  static ImVec2 ActionRow(float x_offset) {
    const ImGuiWindow* content = ImGui::FindWindowByName("##LowerPane");
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      const std::string_view name(window->Name);
      // "##LowerPane" is 11 characters long, so a last slash at index 11 means a direct child of
      // the pane; regions nested deeper have a later slash and are skipped. Without a match the
      // pane itself stays the reference.
      if (window->Active && name.starts_with("##LowerPane/##Content_") && name.rfind('/') == 11) content = window;
    }
    return {content->Pos.x + x_offset, content->Pos.y + ImGui::GetFrameHeight() / 2};
  }
  static ImVec2 NewMaterialButton() { return ActionRow(30); }
  static ImVec2 ImportButton() {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Steps over the first button, which is its text plus padding on both sides, then the gap,
    // then 40 units into the second. With a text of 90, padding of 4 and spacing of 8 the offset
    // is 90 + 8 + 8 + 40 = 146.
    return ActionRow(ImGui::CalcTextSize("New material").x + 2 * style.FramePadding.x + style.ItemSpacing.x + 40);
  }
  // A row of the "In model" table, in the name column.
  static ImVec2 OverviewRow(int row) {
    const ImGuiWindow* table = Child("Material overview");
    const ImGuiStyle& style = ImGui::GetStyle();
    // A row is one framed widget plus the cell padding above and below. With a frame height of 20
    // and padding of 2 a row is 24 high, and the middle of row 1 lies 24 + 12 = 36 below the
    // table's top. Row 0 starts at the top, with no header counted.
    const float height = ImGui::GetFrameHeight() + 2 * style.CellPadding.y;
    return {table->Pos.x + 90, table->Pos.y + static_cast<float>(row) * height + height / 2};
  }
  static float EditorLabelColumn() {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The label column is taken to be as wide as the word "Roughness"; a longer label in that
    // table would shift the swatch and the picker alike.
    return ImGui::CalcTextSize("Roughness").x + style.ItemSpacing.x + 2 * style.CellPadding.x;
  }
  // The colour swatch: the second row of the editor's first table.
  static ImVec2 ColorSwatch() {
    const ImGuiWindow* editor = Child("Material editor");
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetFrameHeight() + 2 * style.CellPadding.y;
    return {editor->Pos.x + EditorLabelColumn() + 30, editor->Pos.y + row + row / 2};
  }
  // Inside the picker's saturation and value square, below the table and the "Done" button.
  static ImVec2 PickerSquare() {
    const ImGuiWindow* editor = Child("Material editor");
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetFrameHeight() + 2 * style.CellPadding.y;
    // Two table rows, then one line of text height for the button with a gap above and below it.
    // With rows of 24, spacing of 4 and a font of 13 the square starts at 48 + 8 + 13 = 69, and
    // the point returned lies 25 further in both directions.
    const float top = editor->Pos.y + 2 * row + 2 * style.ItemSpacing.y + ImGui::GetFontSize();
    return {editor->Pos.x + EditorLabelColumn() + 25, top + 25};
  }

  // Returns a copy of the first match, so a test can keep it while later steps change the model.
  // No value means that no material has the name, which the import tests also use as their waiting
  // condition.
  std::optional<model::Material> MaterialNamed(const std::string& name) {
    for (const model::Material& material : Impl().session.GetModel().GetMaterials()) {
      if (material.GetName() == name) return material;
    }
    return std::nullopt;
  }
  std::vector<std::string> MaterialNames() {
    // The names keep the model's order, and the tests compare the whole list, so both order and
    // extra materials count.
    std::vector<std::string> names;
    for (const model::Material& material : Impl().session.GetModel().GetMaterials()) {
      names.push_back(material.GetName());
    }
    return names;
  }
  // Picks a file in the dialog that opened from the panel, which starts in the home folder.
  std::vector<Step> ChooseInDialog(const std::string& name, const std::string& screenshot) {
    // Both strings are captured by value because the steps run long after this function has
    // returned. A bare file name is enough only when the test has pointed HOME at the folder that
    // holds the file. pending_ is overwritten here, so callers must set it again before their next
    // click.
    return {WaitFor([this] { return Impl().gui.IsModalActive(); }, "the file dialog"),
            Frames(3),
            Do([this, screenshot] {
              SaveScreenshot(screenshot);
              // The Name field runs along the dialog's foot, above its buttons.
              const ImGuiWindow* dialog = FrontWindow();
              // Measured from the dialog's bottom edge, so the height of the file list above does
              // not matter.
              pending_ = {dialog->Pos.x + dialog->Size.x * 0.4f, dialog->Pos.y + dialog->Size.y - 58};
              Click(pending_.x * Scale(), pending_.y * Scale());
            }),
            Frames(2),
            Do([this, name] { Type(name); }),
            Frames(2),
            Do([this] { Key(kEnterKey); }),
            Frames(2)};
  }

  // Carries a point from the step that measures it to the steps that click there; it keeps its
  // value until another step writes it.
  ImVec2 pending_;
  // A second point, so that the library test can click a tab while pending_ still holds the next
  // tile.
  ImVec2 tab_;
};

TEST_F(AppWindowMaterials, PaintOpensItNewMaterialsAreNumberedAndAColourDragIsOneUndoStep) {
  // Nothing here runs until Run at the end of the test; the list is only assembled first. Values
  // that depend on the layout are therefore computed inside the lambdas.
  std::vector<Step> steps{
      Settled(),
      Do([this] { Impl().gui.RequestCommandRun("window.outliner"); }),
      Frames(2),
      Do([this] { Impl().gui.RequestCommandRun("tool.paint"); }),
      PanelShown(),
      Frames(3),
      Do([this] {
        SaveScreenshot("materials_opened_by_paint");
        pending_ = NewMaterialButton();
      }),
  };
  // pending_ stays on the button, so both passes click it. Waiting for the load after each click
  // lets the first material be in the model before the second is named.
  for (int click = 0; click < 2; ++click) {
    for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
    steps.push_back(Loaded());
  }
  steps.push_back(Do([this] {
    // The first material gets the plain name, and numbering starts at 2.
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Material", "Material 2"}));
    SaveScreenshot("materials_two_new");
    pending_ = ColorSwatch();
  }));
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_picker_open");
    pending_ = PickerSquare();
    MoveTo(pending_.x * Scale(), pending_.y * Scale());
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { Press(pending_.x * Scale(), pending_.y * Scale()); }));
  // Six moves on separate frames, ending 60 units right and 36 down, give the picker several
  // intermediate colours. Were each of them its own undo step, the single undo below would stop at
  // one of these instead of the starting colour.
  for (int move = 1; move <= 6; ++move) {
    steps.push_back(Frames(1));
    steps.push_back(Do([this, move] {
      MoveTo((pending_.x + 10.0f * static_cast<float>(move)) * Scale(),
             (pending_.y + 6.0f * static_cast<float>(move)) * Scale());
    }));
  }
  steps.push_back(Frames(1));
  steps.push_back(Do([this] { Release(); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_colour_dragged");
    const std::optional<model::Material> dragged = MaterialNamed("Material 2");
    ASSERT_TRUE(dragged.has_value());
    // Proves that the drag reached the picker.
    EXPECT_NE(dragged->GetColor(), kNewMaterialColor);
    // Away from the picker, so that the keys reach the shortcuts.
    ClickInView(200, 200);
  }));
  steps.push_back(Frames(2));
  steps.push_back(Do([this] { Key(kUndoLetter, platform::kModifierCtrl); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    const std::optional<model::Material> undone = MaterialNamed("Material 2");
    // Creating the material is the step before the drag, so if the undo reached that far "Material
    // 2" would be gone.
    ASSERT_TRUE(undone.has_value()) << "one undo took back more than the drag";
    EXPECT_EQ(undone->GetColor(), kNewMaterialColor);
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

// In a window of the default size, with the column as it first opens, the panel's texts wrap to its width and its
// list shows whole rows to pick from.
TEST_F(AppWindowMaterials, AtTheDefaultWindowSizeTheListShowsThreeRowsAndItsTextWraps) {
  // Replaces the size chosen in SetUp; this has to happen before Run.
  window_desc_.width = 960;
  window_desc_.height = 640;
  std::vector<Step> steps{Settled(), Do([this] { Impl().gui.RequestCommandRun("window.materials"); }), PanelShown(),
                          Frames(3), Do([this] {
                            SaveScreenshot("materials_empty_default_size");
                            const ImGuiWindow* list = Child("Material list");
                            ASSERT_NE(list, nullptr);
                            // A line that did not wrap would make the content wider than the list
                            // itself.
                            EXPECT_LE(list->ContentSize.x, list->Size.x) << "a text runs past the list";
                            pending_ = NewMaterialButton();
                          })};
  for (int click = 0; click < 3; ++click) {
    for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
    steps.push_back(Loaded());
  }
  // Takes the pointer off the button before the screenshot and the measurements.
  steps.push_back(Do([this] { MoveInView(100, 300); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_three_default_size");
    ASSERT_EQ(MaterialNames().size(), 3u);
    const ImGuiWindow* table = Child("Material overview");
    ASSERT_NE(table, nullptr);
    const float row = ImGui::GetFrameHeight() + 2 * ImGui::GetStyle().CellPadding.y;
    // With a frame height of 20 and cell padding of 2 the visible area must be at least 72 high.
    // The message divides the same way to tell how many rows did fit.
    EXPECT_GE(table->InnerRect.GetHeight(), 3 * row) << table->InnerRect.GetHeight() / row << " rows shown";
    // No border runs down between the swatches and the names.
    ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiTable* overview = nullptr;
    for (int index = 0; index < context.Tables.GetMapSize(); ++index) {
      const ImGuiTable* candidate = context.Tables.TryGetMapData(index);
      // The pool returns null for slots that are not in use, so the candidate is tested first. A
      // scrolling table draws its rows in its own child window, which ties the table to the region
      // found above.
      if (candidate != nullptr && candidate->InnerWindow == table) overview = candidate;
    }
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->Flags & ImGuiTableFlags_BordersInnerV, 0);
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowMaterials, MaterialFilesImportSurviveSavingAndExportReadsBackTheSame) {
  // The file dialog starts in the home folder, so this makes the test folder the place where names
  // are typed and where the export lands. It must stay in scope until Run has returned.
  const ScopedEnvironment home("HOME", folder_.string());
  materialfile::MaterialFile oak;
  oak.name = "Oak";
  oak.color = {0.55f, 0.35f, 0.2f, 1.0f};
  // The 16 by 8 pixel image and the size of 1.5 by 0.75 share the proportion 2 to 1.
  oak.image = materialfile::Image{.file = "image.png", .data = Png(140, 90, 50), .width = 1.5, .height = 0.75};
  // license_url is not a web address, yet it has to come back from saving and reopening like the
  // other fields, since the credit is compared as a whole.
  oak.credit = {
      .source = "Test woods", .url = "https://example.com/oak", .license = "CC0", .license_url = "javascript:alert(1)"};
  gui_test::WriteBytes(folder_ / "oak.qvmat", materialfile::WriteMaterialFile(oak).value());
  // The name stands in square brackets in the file, and the material is expected as plain "Tile".
  const std::string skm_document = R"(<material name="[Tile]" colorRed="200" colorGreen="60" colorBlue="30"/>)";
  const std::vector<zip::Entry> skm_entries{
      {"document.xml", std::vector<uint8_t>(skm_document.begin(), skm_document.end())}};
  gui_test::WriteBytes(folder_ / "tile.skm", zip::WriteArchive(skm_entries).value());
  const std::filesystem::path project = folder_ / "materials.qrvl";

  std::vector<Step> steps{Settled(),    Do([this] { Impl().gui.RequestCommandRun("window.outliner"); }),
                          Frames(2),    Do([this] { Impl().gui.RequestCommandRun("window.materials"); }),
                          PanelShown(), Frames(2)};
  for (const auto& [file, name] : {std::pair{"oak.qvmat", "Oak"}, std::pair{"tile.skm", "Tile"}}) {
    // Measured anew for each file, because ChooseInDialog leaves pending_ on the dialog's Name
    // field.
    steps.push_back(Do([this] { pending_ = ImportButton(); }));
    for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
    for (Step& step : ChooseInDialog(file, std::string("materials_import_") + name)) steps.push_back(std::move(step));
    // The import finishes at no fixed frame, so the wait is for the material itself. The name is
    // copied into the lambda as a string of its own.
    steps.push_back(
        WaitFor([this, name = std::string(name)] { return MaterialNamed(name).has_value(); }, "the imported material"));
  }
  steps.push_back(Frames(3));
  // Capturing the local path by reference is sound because Run executes every step before the test
  // returns.
  steps.push_back(Do([this, &project] {
    SaveScreenshot("materials_imported");
    ASSERT_TRUE(Impl().session.SaveAs(project).has_value());
  }));
  steps.push_back(Settled());
  // Empties the session between saving and opening, so the materials checked later can only come
  // from the project file.
  steps.push_back(Do([this] { ASSERT_TRUE(Impl().session.Apply(application::NewDocumentAction{}).has_value()); }));
  steps.push_back(Loaded());
  steps.push_back(Do([this, &project] { ASSERT_TRUE(Impl().session.OpenDocument(project).has_value()); }));
  steps.push_back(Loaded());
  steps.push_back(Frames(3));
  steps.push_back(Do([this, &oak] {
    const std::optional<model::Material> reopened_oak = MaterialNamed("Oak");
    ASSERT_TRUE(reopened_oak.has_value());
    EXPECT_TRUE(materialfile::MaterialMatchesFile(*reopened_oak, oak));
    EXPECT_EQ(materialfile::GetMaterialCredit(*reopened_oak), oak.credit);
    // The second file was written as raw XML and has no MaterialFile to compare with, so importing
    // the source again supplies the expected value.
    const auto tile = materialfile::ImportMaterialFile(folder_ / "tile.skm");
    ASSERT_TRUE(tile.has_value());
    const std::optional<model::Material> reopened_tile = MaterialNamed("Tile");
    ASSERT_TRUE(reopened_tile.has_value());
    EXPECT_TRUE(materialfile::MaterialMatchesFile(*reopened_tile, *tile));
    pending_ = OverviewRow(0);
  }));
  // Select Oak to show its editor and credit, then export it from its row's menu.
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(Do([this] { SaveScreenshot("materials_oak_with_credit"); }));
  // pending_ still holds Oak's row, so the right click opens the menu of the row just selected.
  for (Step& step : ClickAtPending(platform::kMouseRight)) steps.push_back(std::move(step));
  steps.push_back(WaitFor([] { return FrontPopup() != nullptr; }, "the row's menu"));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_row_menu");
    const ImGuiWindow* menu = FrontPopup();
    // The middle of the menu's first entry: with window padding of 8 and a font of 13 it lies 14.5
    // below the menu's top.
    pending_ = {menu->Pos.x + 40, menu->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetFontSize() / 2};
  }));
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(WaitFor([this] { return Impl().gui.IsModalActive(); }, "the export dialog"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_export_dialog");
    // No name is typed: Enter accepts what the dialog proposes, and the next step waits for that
    // to be Oak.qvmat.
    Key(kEnterKey);
  }));
  steps.push_back(WaitFor([this] { return std::filesystem::exists(folder_ / "Oak.qvmat"); }, "the exported file"));
  steps.push_back(Do([this] {
    const auto exported = materialfile::ImportMaterialFile(folder_ / "Oak.qvmat");
    ASSERT_TRUE(exported.has_value()) << exported.error();
    EXPECT_TRUE(materialfile::MaterialMatchesFile(*MaterialNamed("Oak"), *exported));
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowMaterials, AFolderLibraryDownloadsAMaterialAndReportsAWrongDigest) {
  materialfile::MaterialFile alpha;
  alpha.id = "alpha";
  alpha.name = "Alpha";
  alpha.color = {0.9f, 0.2f, 0.2f, 1.0f};
  materialfile::MaterialFile gamma;
  gamma.id = "gamma";
  gamma.name = "Gamma";
  gamma.color = {0.2f, 0.2f, 0.9f, 1.0f};
  gui_test::WriteLibraryFolder(
      folder_ / "library", {{.file = alpha, .category = "Paint", .thumbnail = Png(230, 50, 50)},
                            {.file = gamma, .category = "Paint", .thumbnail = Png(50, 50, 230), .wrong_digest = true}});
  // Names the library folder for the whole run, so it is set before Run and restored only after
  // it.
  const ScopedEnvironment library("QUARVEL_MATERIAL_LIBRARY", (folder_ / "library").string());
  std::vector<Step> steps{Settled(),
                          Do([this] { Impl().gui.RequestCommandRun("window.outliner"); }),
                          Frames(2),
                          Do([this] { Impl().gui.RequestCommandRun("window.materials"); }),
                          PanelShown(),
                          Frames(2),
                          Do([this] {
                            // The tabs follow the "Default material" row.
                            const ImGuiWindow* list = Child("Material list");
                            const ImGuiStyle& style = ImGui::GetStyle();
                            // The count is part of the tab's label and so of its width. The model
                            // is empty here, hence 0; after the download the same sum is done with
                            // 1.
                            const float first_tab = ImGui::CalcTextSize("In model (0)").x + 2 * style.FramePadding.x;
                            // Down past one text line and a gap to the middle of the tab bar: with
                            // a font of 13, spacing of 4 and a frame height of 20 that is 13 + 4 +
                            // 10 = 27.
                            pending_ = {
                                list->Pos.x + first_tab + style.ItemInnerSpacing.x + 25,
                                list->Pos.y + ImGui::GetFontSize() + style.ItemSpacing.y + ImGui::GetFrameHeight() / 2};
                          })};
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(Frames(10));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_library");
    // The tiles stand in one row under the category's rule.
    const ImGuiWindow* list = Child("Material list");
    const ImGuiStyle& style = ImGui::GetStyle();
    const float tabs_bottom = list->Pos.y + ImGui::GetFontSize() + style.ItemSpacing.y + ImGui::GetFrameHeight();
    // Half of a 56 unit tile in both directions. With the metrics above the tabs end at 37, and
    // two gaps of 4, the category's text line of 13 and 28 more put the point at 86.
    pending_ = {list->Pos.x + 28, tabs_bottom + 2 * style.ItemSpacing.y + ImGui::GetFontSize() + 28};
  }));
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(WaitFor([this] { return MaterialNamed("Alpha").has_value(); }, "the downloaded material"));
  steps.push_back(Do([this] {
    // One tile and one gap to the right is the middle of Gamma's tile. The point is only stored
    // now and clicked once the library tab is showing again.
    pending_.x += 56 + ImGui::GetStyle().ItemSpacing.x;
    // Back to the library: creating a material shows the "In model" tab.
  }));
  steps.push_back(Do([this] {
    const ImGuiWindow* list = Child("Material list");
    const ImGuiStyle& style = ImGui::GetStyle();
    const float first_tab = ImGui::CalcTextSize("In model (1)").x + 2 * style.FramePadding.x;
    tab_ = {list->Pos.x + first_tab + style.ItemInnerSpacing.x + 25,
            list->Pos.y + ImGui::GetFontSize() + style.ItemSpacing.y + ImGui::GetFrameHeight() / 2};
    Click(tab_.x * Scale(), tab_.y * Scale());
  }));
  steps.push_back(Frames(3));
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(Frames(5));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_library_wrong_digest");
    EXPECT_FALSE(MaterialNamed("Gamma").has_value());
    // Comparing the whole list also rules out a material added under another name and a second
    // copy of Alpha.
    EXPECT_EQ(MaterialNames(), std::vector<std::string>{"Alpha"});
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

TEST_F(AppWindowMaterials, AChosenColourImageBringsItsTextureSetMaps) {
  const ScopedEnvironment home("HOME", folder_.string());
  // The three files share the prefix "wood_" and differ in the ending that tells their role. Only
  // the first is chosen in the dialog; the other two have to be found beside it.
  gui_test::WriteBytes(folder_ / "wood_BaseColor.png", Png(150, 100, 60));
  gui_test::WriteBytes(folder_ / "wood_Roughness.png", Png(128, 128, 128));
  gui_test::WriteBytes(folder_ / "wood_normalGL.png", Png(128, 128, 255));
  std::vector<Step> steps{Settled(),
                          Do([this] { Impl().gui.RequestCommandRun("window.outliner"); }),
                          Frames(2),
                          Do([this] { Impl().gui.RequestCommandRun("window.materials"); }),
                          PanelShown(),
                          Frames(2),
                          Do([this] { pending_ = NewMaterialButton(); })};
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  steps.push_back(Loaded());
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    // The texture's slot stands in the image column at the colour's row.
    const ImGuiWindow* editor = Child("Material editor");
    const ImGuiStyle& style = ImGui::GetStyle();
    // The column holds a square slot as wide as a frame is high, a gap and a small text button.
    // With a frame height of 20, spacing of 8, a glyph of 7 and padding of 4 it is 20 + 8 + 7 + 8
    // = 43 wide.
    const float image_column =
        ImGui::GetFrameHeight() + style.ItemSpacing.x + ImGui::CalcTextSize("\xC3\x97").x + 2 * style.FramePadding.x;
    // The column is measured from the right edge, which moves inwards when the editor shows a
    // scrollbar.
    const float right = editor->Pos.x + editor->Size.x - (editor->ScrollbarY ? style.ScrollbarSize : 0.0f);
    pending_ = {right - image_column - style.CellPadding.x + ImGui::GetFrameHeight() / 2, ColorSwatch().y};
  }));
  for (Step& step : ClickAtPending()) steps.push_back(std::move(step));
  for (Step& step : ChooseInDialog("wood_BaseColor.png", "materials_choose_texture")) steps.push_back(std::move(step));
  // Checks for the material as well as its texture, since the condition is evaluated repeatedly
  // and must not read an empty optional.
  steps.push_back(WaitFor(
      [this] {
        const std::optional<model::Material> material = MaterialNamed("Material");
        return material && material->HasTexture();
      },
      "the texture"));
  steps.push_back(Frames(3));
  steps.push_back(Do([this] {
    SaveScreenshot("materials_texture_set");
    const std::optional<model::Material> material = MaterialNamed("Material");
    ASSERT_TRUE(material.has_value());
    EXPECT_TRUE(material->HasMap(model::MaterialMapKind::kRoughness));
    EXPECT_TRUE(material->HasMap(model::MaterialMapKind::kNormal));
    // The folder holds no metallic image, so a map of that kind would mean one was assigned
    // without a matching file.
    EXPECT_FALSE(material->HasMap(model::MaterialMapKind::kMetallic));
    // A first texture shows untinted.
    EXPECT_EQ(material->GetColor(), (model::Color{1, 1, 1, 1}));
  }));
  EXPECT_EQ(Run({}, std::move(steps)), 0);
}

}  // namespace
}  // namespace materials
}  // namespace app::window_test
