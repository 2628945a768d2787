// The Widget Gallery: every shared widget on one page over sample values, for trying them side by side.
#include "detail/WidgetGallery.h"

#include <imgui.h>

#include <span>
#include <string_view>

#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "foundation/units/LengthFormat.h"
#include "gui/Canvas.h"
#include "gui/ChoiceControls.h"
#include "gui/DataTable.h"
#include "gui/FormLayout.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// The four property tables share this width, so their label columns match from section to section.
constexpr float kLabelWidth = 92.0f;
constexpr std::string_view kShapes[] = {"Straight", "L-shaped", "U-shaped"};
constexpr std::string_view kFinishes[] = {"Raw", "Oiled", "Painted"};
constexpr CanvasColor kProfileColor{0.85f, 0.87f, 0.90f, 1.0f};

// A null material list becomes an empty span, so Draw needs no null check of its own. The span
// only views the presentation's list and is valid no longer than that list stays unchanged.
std::span<const application::MaterialPresentation> MaterialRows(const application::PresentationState& presentation) {
  if (presentation.materials == nullptr) return {};
  return *presentation.materials;
}

// Built on the first call and shared afterwards, so the nested vectors are not allocated again in
// each frame.
const std::vector<TreeSelectItem>& Parts() {
  static const std::vector<TreeSelectItem> parts{
      {.id = "stair",
       .label = "Stair",
       .children = {{.id = "treads", .label = "Treads"}, {.id = "risers", .label = "Risers"}},
       .open = true},
      {.id = "railing", .label = "Railing", .children = {{.id = "posts", .label = "Posts"}}, .open = false}};
  return parts;
}

}  // namespace

// The callback holds `this`, so the gallery must outlive the entry. It flips the same flag that
// Draw tests first and that the window's close button clears.
MenuEntry ImWidgetGallery::GetMenuEntry() {
  return MakeCheckedMenuEntry(kWidgetGalleryTitle, open, true, [this] { open = !open; });
}

void ImWidgetGallery::Draw(const application::PresentationState& presentation) {
  if (!open) return;
  // Applies only while ImGui has no stored size for this window; a size the user chose is kept.
  ImGui::SetNextWindowSize(theme::Scaled(ImVec2{380, 640}), ImGuiCond_FirstUseEver);
  // Begin returns false when the window is collapsed or fully clipped, and ImGui still requires
  // End in that case.
  if (!ImGui::Begin(kWidgetGalleryTitle, &open)) {
    ImGui::End();
    return;
  }
  const std::span<const application::MaterialPresentation> materials = MaterialRows(presentation);
  const units::UnitSettings& units = presentation.units;
  BoldText("Stair");
  ToneText("Every control below is a shared widget. Lengths use the model's units.", Tone::kMuted);

  if (BeginPropertyTable("Basics", kLabelWidth)) {
    TextField("Name", name, {.hint = "Untitled"});
    LengthField("Riser height", riser_height, units, {.minimum = 0.01, .maximum = 0.3});
    LengthField("Width", width, units, {.minimum = 0.3});
    IntegerField("Steps", steps, {.minimum = 1, .maximum = 60});
    AngleField("Turn", turn, {.decimals = 1});
    NumberField("Ratio", ratio, {.minimum = 0.0, .maximum = 1.0, .decimals = 2});
    SearchableCombo("Shape", shape, kShapes);
    RadioChoice("Finish", finish, kFinishes);
    EndPropertyTable();
  }
  // The header is tested first, so a collapsed section never begins its table. EndPropertyTable
  // stays inside the block because it may only follow a begin that returned true.
  if (SectionHeader("Appearance", true) && BeginPropertyTable("Appearance", kLabelWidth)) {
    ColorField("Accent", accent, false);
    MaterialField("Treads", material, materials);
    SliderField("Opacity", opacity, 0, 100, {.decimals = 0, .suffix = "%"});
    IntegerSlider("Segments", segments, 3, 96);
    EndPropertyTable();
  }
  if (SectionHeader("Options", true) && BeginPropertyTable("Options", kLabelWidth)) {
    CheckboxField("Add railing", add_railing);
    ToggleSwitch("Landing", landing);
    EndPropertyTable();
  }
  if (SectionHeader("Notes", false) && BeginPropertyTable("Notes", kLabelWidth)) {
    TextBox("Notes", notes, 3);
    // Recomputed in each frame from the fields above: 15 steps of 0.18 give 2.7 before formatting.
    ReadOnlyField("Total rise", units::FormatLength(static_cast<double>(steps) * riser_height, units));
    EndPropertyTable();
  }

  SectionSeparator("Feedback");
  ToneText("Saved", Tone::kSuccess);
  ToneText("Riser height exceeds the building code maximum.", Tone::kWarning);
  ToneText("The stair does not fit between the floors.", Tone::kError);
  ProgressBar(0.4f, "Building treads");

  if (BeginTabs("Tabs")) {
    // True only for the tab being shown, so one body at most is submitted per frame, and EndTab
    // belongs inside the block.
    if (BeginTab("Preview")) {
      ToneText("Tabs group related content.", Tone::kNormal);
      EndTab();
    }
    if (BeginTab("Report")) {
      ToneText("A second tab.", Tone::kNormal);
      EndTab();
    }
    EndTabs();
  }

  if (SectionHeader("Data", true)) {
    TreeSelect("Parts", Parts(), selected_part);
    SectionSpacing();
    static const std::vector<TableColumn> columns{
        {.title = "Part"}, {.title = "Length", .numeric = true}, {.title = "Count", .numeric = true}};
    // The cells of each row follow the order of the columns above.
    static const std::vector<TableRow> rows{{.id = "tread", .cells = {"Tread", "1.100 m", "14"}},
                                            {.id = "riser", .cells = {"Riser", "1.100 m", "15"}},
                                            {.id = "post", .cells = {"Post", "0.900 m", "8"}}};
    DataTable("Cut list", columns, rows, cut_list_selection, {.multiSelect = true, .visibleRows = 3});
    SectionSpacing();
    const ImVec2 marker{landing_point[0], landing_point[1]};
    // Rebuilt in each frame, since the circle and its label follow landing_point and the fill
    // follows accent. Only the circle has an id, so it is the only shape HitTest can name. With
    // the marker at (40, 60) the label starts at (52, 52), clear of the radius of 8.
    const std::vector<CanvasShape> shapes{
        {.kind = CanvasShapeKind::kPolyline,
         .points = {{10, 80}, {40, 80}, {40, 60}, {70, 60}, {70, 40}, {100, 40}},
         .stroke = kProfileColor,
         .width = 2},
        {.kind = CanvasShapeKind::kCircle, .id = "landing", .points = {marker}, .radius = 8, .fill = accent},
        {.kind = CanvasShapeKind::kText, .points = {{marker.x + 12, marker.y - 8}}, .text = "Drag me"}};
    const CanvasEvent event = Canvas("Profile", 100, shapes);
    // The offsets add up in landing_point. The shapes were built before this, so the circle moves
    // in the next frame.
    if (event.kind == CanvasEventKind::kDrag && event.item == "landing") {
      landing_point[0] += event.dx;
      landing_point[1] += event.dy;
    }
  }
  SectionSpacing();

  if (BeginColumns("Buttons", 2)) {
    StyledButton("Reset", ButtonStyle::kNormal);
    NextColumn();
    // An empty name greys out the button. EndDisabledIf must follow whether or not the condition
    // held.
    BeginDisabledIf(name.empty());
    StyledButton("Create stair", ButtonStyle::kPrimary);
    EndDisabledIf();
    // Columns are closed by the same call as a property table, and only if BeginColumns returned
    // true.
    EndPropertyTable();
  }
  ImGui::End();
}

}  // namespace gui::detail
