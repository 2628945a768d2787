// The Materials panel: the model's materials and the library over the editor, with file import and export.
#include "materials/MaterialsWindow.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "application/materials/MaterialValues.h"
#include "application/presentation/ModelLists.h"
#include "application/presentation/PresentationState.h"
#include "foundation/http/BrowsableAddress.h"
#include "gui/FileDialogs.h"
#include "gui/OpenInBrowser.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// Draws the materials panel from a presentation it only reads and turns clicks into actions
// appended to the caller's list. Update runs each frame, even with the panel closed, and
// DrawContent lays out buttons, list, divider and editor from top to bottom. Files take a longer
// way: a click opens a dialog and leaves a pending mark, HandleFileDialogResult joins the mark
// with the chosen path into file_action_, and the next Update sends it. The flags for selecting
// the tab and scrolling to a row carry a request to the place that draws it, which clears it.
bool PickMaterialMode(const application::PresentationState& presentation) {
  return std::ranges::any_of(presentation.tool_entries, [](const application::ToolEntryPresentation& entry) {
    return entry.selected && entry.kind == tools::ToolKind::kPickMaterial;
  });
}

// A missing list becomes an empty span, so callers can count and loop without a null test. The
// span owns nothing and must not outlive the list it points into.
std::span<const application::MaterialPresentation> Rows(const application::PresentationState& presentation) {
  if (presentation.materials == nullptr) return {};
  return *presentation.materials;
}

// An opaque light grey, not metallic and fairly rough, with no image, maps or credit.
application::Action PlainMaterial(std::string name) {
  return application::CreateMaterialAction{.name = std::move(name),
                                           .texture = std::nullopt,
                                           .color = {0.8f, 0.8f, 0.8f, 1.0f},
                                           .credit = {},
                                           .metallic = 0.0,
                                           .roughness = 0.7,
                                           .maps = {}};
}

// A link that opens only a web address the browser may be handed; anything else stays readable text.
void CreditLink(const char* label, const std::string& address) {
  if (http::IsBrowsableAddress(address)) {
    TextLink(label, address);
    SetItemTooltip(address);
  } else {
    // TextUnformatted takes the string as it stands, so a percent sign in the address isn't read
    // as a format.
    ImGui::TextUnformatted(fmt::format("{}: {}", label, address).c_str());
  }
}

void DrawCredit(const application::MaterialValues& material) {
  const std::optional<application::MaterialCreditLine>& credit = material.credit;
  if (!credit) return;
  ToneText(credit->text, Tone::kMuted);
  // The scope keeps the ids of these links apart from items with the same label elsewhere in the
  // editor area.
  ImGui::PushID("Credit");
  if (!credit->url.empty()) CreditLink("Source", credit->url);
  if (!credit->license_url.empty()) {
    // Only a drawn Source link leaves something to stand beside. Without this test a lone license
    // link would move up onto the credit text's line.
    if (!credit->url.empty()) ImGui::SameLine();
    CreditLink(credit->license.empty() ? "License" : credit->license.c_str(), credit->license_url);
  }
  ImGui::PopID();
}

}  // namespace

// The editor and the library get the same previews_. The header declares it before both, so it is
// constructed first and destroyed last; keep that order.
ImMaterials::ImMaterials(TextureUploader* uploader) : previews_(uploader), editor_(previews_), library_(previews_) {}

// The returned entry holds a reference to `open`, so the flag must live as long as the entry does.
MenuEntry ImMaterials::GetMenuEntry(bool& open) {
  return MakeCheckedMenuEntry(kMaterialsTitle, open, true, [&open] { open = !open; });
}

bool ImMaterials::Update(const application::PresentationState& presentation, bool& open,
                         std::vector<application::Action>& actions) {
  const application::PaintWatch::Reaction reaction =
      paint_watch_.Observe({.tool_active = presentation.paint_tool_active,
                            .material = presentation.paint_material,
                            .color = presentation.paint_color,
                            .material_serial = presentation.paint_revision,
                            .model_serial = presentation.model_serial});
  // The request is only set here. It waits until DrawOverview draws the table, which may be many
  // frames later if the panel is closed or the Library tab is in front.
  if (reaction.focus) scroll_to_paint_material_ = true;
  previews_.Update(detail::ShownModelOf(presentation), Rows(presentation));
  editor_.Update(presentation, actions);
  // The exchange empties the slot as it is read, so a chosen file is sent once. It comes before
  // the return below because it must be sent whether or not the panel opens.
  if (file_action_) actions.push_back(*std::exchange(file_action_, std::nullopt));
  // False means "leave the panel as it is": `open` is never cleared here.
  if (!reaction.open) return false;
  open = true;
  return true;
}

// Each result is routed by its kind, and a kind that is neither import nor export belongs to the
// editor's image choices.
void ImMaterials::HandleFileDialogResult(const FileDialogResult& result) {
  if (result.kind == FileDialogKind::kImportMaterial) {
    // The flag is cleared before the path is looked at, so a cancelled dialog ends the request
    // too. A result that no import is waiting for is dropped.
    if (!std::exchange(import_dialog_open_, false) || !result.path) return;
    // The serial is the one noted when the dialog opened, not today's, so the action names the
    // model the user was working on when asking.
    file_action_ = application::ImportMaterialFileAction{.path = *result.path, .model_serial = import_model_serial_};
  } else if (result.kind == FileDialogKind::kExportMaterial) {
    // Taken out before the tests, so a cancelled export leaves no material behind for a later
    // result.
    const std::optional<application::MaterialId> material = std::exchange(pending_export_, std::nullopt);
    if (!material || !result.path) return;
    file_action_ = application::ExportMaterialFileAction{.material = *material, .path = *result.path};
  } else {
    editor_.HandleFileDialogResult(result);
  }
}

void ImMaterials::DrawContent(const application::PresentationState& presentation, FileDialogs& dialogs,
                              std::vector<application::Action>& actions) {
  const bool locked = !presentation.editable;
  // The lock covers the actions and the list and ends before the divider, so the panes can still
  // be resized when the model isn't editable. The editor area has to disable its own controls.
  BeginDisabledIf(locked);
  DrawActions(presentation, dialogs, actions);
  const application::MaterialFilePresentation& files = presentation.material_files;
  // A running import hides the last status. These lines are drawn before the free height is
  // measured, so each one takes its height from the list and editor.
  if (files.importing) {
    ToneText("Reading " + files.importing_name + "...", Tone::kMuted);
  } else if (!files.status.empty()) {
    ToneText(files.status, files.status_is_error ? Tone::kError : Tone::kMuted);
  }
  if (PickMaterialMode(presentation)) ToneText("Click a surface to pick its material. Esc cancels.", Tone::kMuted);

  const ImGuiStyle& style = ImGui::GetStyle();
  // Sets aside the divider's height, the same 2 * spacing + 2 as in DrawDivider; change both
  // together. With a spacing of 4, a region 510 high leaves 500.
  const float available = std::max(ImGui::GetContentRegionAvail().y - (2 * style.ItemSpacing.y + 2), 0.0f);
  // The default material's row and the tab bar over three rows of the table.
  const float minimum =
      2 * ImGui::GetFrameHeightWithSpacing() + 3 * (ImGui::GetFrameHeight() + 2 * style.CellPadding.y);
  const float list_height =
      detail::MaterialListHeight(available, minimum, list_fraction_, 0.5f * ImGui::GetWindowHeight());
  if (ImGui::BeginChild("Material list", {0, list_height})) {
    // The default is what remains when neither a custom color nor a material is chosen, and its
    // row sends an empty material.
    const bool default_selected = !presentation.paint_color && !presentation.paint_material;
    if (ImGui::Selectable("Default material", default_selected)) {
      actions.emplace_back(application::SelectPaintMaterialAction{.material = std::nullopt});
    }
    if (ImGui::BeginTabBar("Material sources")) {
      // ImGui takes the id from the part after ###, so the tab keeps its identity when the count
      // goes from (3) to (4).
      const std::string model_tab = fmt::format("In model ({})###In model", Rows(presentation).size());
      // SetSelected is passed for one frame only. Passed every frame, it would pull the user back
      // from the Library tab.
      const ImGuiTabItemFlags flags = std::exchange(select_model_tab_, false) ? ImGuiTabItemFlags_SetSelected : 0;
      if (ImGui::BeginTabItem(model_tab.c_str(), nullptr, flags)) {
        DrawOverview(presentation, dialogs, actions);
        ImGui::EndTabItem();
      }
      if (ImGui::BeginTabItem("Library")) {
        library_.Draw(presentation, actions);
        ImGui::EndTabItem();
      }
      ImGui::EndTabBar();
    }
  }
  // EndChild must follow BeginChild even when that returned false, unlike EndTabItem and
  // EndTabBar, which belong inside their tests.
  ImGui::EndChild();
  EndDisabledIf();
  DrawDivider(list_height, available);
  if (ImGui::BeginChild("Material editor")) DrawEditorArea(presentation, dialogs, actions);
  ImGui::EndChild();
}

void ImMaterials::DrawActions(const application::PresentationState& presentation, FileDialogs& dialogs,
                              std::vector<application::Action>& actions) {
  if (StyledButton("New material", ButtonStyle::kPrimary)) {
    actions.push_back(PlainMaterial(detail::FreeMaterialName(Rows(presentation))));
    // The tab bar is drawn after the buttons, so the tab comes forward in this same frame.
    select_model_tab_ = true;
  }
  SetItemTooltip("Create a plain color material and edit it below. You can add images to it later.");
  ImGui::SameLine();
  BeginDisabledIf(presentation.material_files.importing);
  // Open is reached only on a click, and the import counts as pending only if the dialog did open.
  if (ImGui::Button("Import material...") && dialogs.Open({.kind = FileDialogKind::kImportMaterial})) {
    import_dialog_open_ = true;
    import_model_serial_ = presentation.model_serial;
  }
  EndDisabledIf();
  SetItemTooltip("Add a material from a Quarvel .qvmat file or a SketchUp .skm file.");
}

// Keeps the id and not the row: the answer arrives in a later frame, when the reference may no
// longer be valid.
void ImMaterials::RequestExport(const application::MaterialPresentation& row, FileDialogs& dialogs) {
  if (dialogs.Open({.kind = FileDialogKind::kExportMaterial, .defaultName = detail::ExportFileName(row.name)})) {
    pending_export_ = row.id;
  }
}

void ImMaterials::DrawOverview(const application::PresentationState& presentation, FileDialogs& dialogs,
                               std::vector<application::Action>& actions) {
  const std::span<const application::MaterialPresentation> rows = Rows(presentation);
  // Returning here, or when the table can't begin, leaves a scroll request standing for a frame
  // that has rows to show.
  if (rows.empty()) {
    ToneText("No materials in this model. Choose one from the Library tab.", Tone::kMuted);
    return;
  }
  // Not resizable: the swatch column has its one width, and a resizable table draws a border between the columns.
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH |
                                     ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY;
  if (!ImGui::BeginTable("Material overview", 2, kFlags)) return;
  const float frame = ImGui::GetFrameHeight();
  ImGui::TableSetupColumn("Color", ImGuiTableColumnFlags_WidthFixed, std::max(ImGui::CalcTextSize("Color").x, frame));
  ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
  const std::optional<application::MaterialId>& paint = presentation.paint_material;
  // Stays empty when a custom color or the default is chosen, or when the paint material isn't
  // among the rows.
  std::optional<size_t> paint_row;
  if (paint) {
    const auto found = std::ranges::find(rows, *paint, &application::MaterialPresentation::id);
    if (found != rows.end()) paint_row = static_cast<size_t>(found - rows.begin());
  }
  // The request is used up even when the row isn't found, so it can't make the table jump later.
  const bool scroll = std::exchange(scroll_to_paint_material_, false) && paint_row.has_value();
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(rows.size()));
  // The clipper skips rows out of sight, but SetScrollHereY below works only from a row that is
  // drawn. The end is exclusive, so row 40 asks for 40 to 41, and it must be asked before the
  // first Step.
  if (scroll) clipper.ForceDisplayRangeByIndices(static_cast<int>(*paint_row), static_cast<int>(*paint_row) + 1);
  const float cell_padding = ImGui::GetStyle().CellPadding.x;
  while (clipper.Step()) {
    for (int index = clipper.DisplayStart; index < clipper.DisplayEnd; ++index) {
      const application::MaterialPresentation& row = rows[static_cast<size_t>(index)];
      // An empty paint_row equals no index, so then no row is marked.
      const bool current = paint_row == static_cast<size_t>(index);
      ImGui::TableNextRow(0, frame);
      if (current) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, ImGui::GetColorU32(ImGuiCol_Header));
      // The id comes from the entity and not the name, so two materials with one name don't clash
      // and a popup stays with its material when rows shift.
      ImGui::PushID(std::to_string(row.id.entity.GetValue()).c_str());
      ImGui::TableNextColumn();
      bool select = false;
      if (row.texture != nullptr) {
        // Read before the button, which moves the cursor on; the picture is then painted over the
        // button's area.
        const ImVec2 corner = ImGui::GetCursorScreenPos();
        select = ImGui::InvisibleButton("Color swatch", {frame, frame});
        ImDrawList& draw_list = *ImGui::GetWindowDrawList();
        DrawImagePreview(draw_list, previews_.GetPreview(row), corner, frame,
                         ImGui::ColorConvertFloat4ToU32({row.color.red, row.color.green, row.color.blue, 1.0f}));
        if (ImGui::IsItemHovered()) {
          draw_list.AddRect(corner, {corner.x + frame, corner.y + frame}, theme::GetColorU32(theme::Role::kTextStrong));
        }
      } else {
        select = ImGui::ColorButton("Color swatch", {row.color.red, row.color.green, row.color.blue, row.color.alpha},
                                    ImGuiColorEditFlags_NoTooltip, {frame, frame});
      }
      SetItemTooltip("Select it and edit it below");
      ImGui::TableNextColumn();
      if (current) {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        // A bar 2 wide at the cell's left edge: with content at x = 100 and a padding of 4 it runs
        // from 96 to 98.
        ImGui::GetWindowDrawList()->AddRectFilled({start.x - cell_padding, start.y},
                                                  {start.x - cell_padding + 2, start.y + frame},
                                                  theme::GetColorU32(theme::Role::kTextStrong));
      }
      if (ImGui::Selectable(row.name.empty() ? "Unnamed material" : row.name.c_str(), current, 0, {0, frame})) {
        select = true;
      }
      // Binds to the item just before it, so it must directly follow the name's Selectable.
      if (ImGui::BeginPopupContextItem("Material actions")) {
        if (ImGui::MenuItem("Export material...")) RequestExport(row, dialogs);
        if (ImGui::MenuItem("Delete")) actions.emplace_back(application::DeleteMaterialAction{.material = row.id});
        ImGui::Separator();
        // Acts on the whole model, not on the row whose menu is open.
        if (ImGui::MenuItem("Remove Unused")) actions.emplace_back(application::RemoveUnusedMaterialsAction{});
        SetItemTooltip("Delete the materials nothing in the model is painted with");
        ImGui::EndPopup();
      }
      // Swatch and name both end here, so a row sends at most one selection a frame.
      if (select) actions.emplace_back(application::SelectPaintMaterialAction{.material = row.id});
      if (scroll && current) ImGui::SetScrollHereY(0.5f);
      ImGui::PopID();
    }
  }
  ImGui::EndTable();
}

void ImMaterials::DrawDivider(float list_height, float available) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Takes back the spacing ImGui added after the list, so the strip starts right at the list's
  // lower edge.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() - style.ItemSpacing.y);
  const float height = 2 * style.ItemSpacing.y + 2;
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  // InvisibleButton doesn't accept a zero size, so a pane squeezed to nothing still gets a width
  // of 1.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImGui::InvisibleButton("Divider", {width, height});
  const bool hovered = ImGui::IsItemHovered();
  // Stays true while the button is held, even when the mouse has left the strip.
  const bool dragged = ImGui::IsItemActive();
  if (hovered || dragged) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  if (dragged && available > 0) {
    // Starts from the height as drawn, not from the stored share, so a drag takes hold at once
    // even when a minimum decided the height. With 200 of 500 and the mouse 10 lower, the share
    // becomes 210 / 500 = 0.42, used from the next frame.
    list_fraction_ = std::clamp((list_height + ImGui::GetIO().MouseDelta.y) / available, 0.0f, 1.0f);
  }
  // Comes after the drag, so the reset wins when both happen in one frame.
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) list_fraction_ = 0.5f;
  SetItemTooltip("Drag to share the height between the list and the editor. Double-click to reset.");
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const float middle = corner.y + 0.5f * height;
  draw_list.AddLine({corner.x, middle}, {corner.x + width, middle}, theme::GetColorU32(theme::Role::kBorderQuiet));
  const float grip = 3 * ImGui::GetFontSize();
  const float grip_start = corner.x + 0.5f * (width - grip);
  draw_list.AddLine({grip_start, middle}, {grip_start + grip, middle},
                    theme::GetColorU32(hovered || dragged ? theme::Role::kTextStrong : theme::Role::kTextMuted), 3.0f);
}

void ImMaterials::DrawEditorArea(const application::PresentationState& presentation, FileDialogs& dialogs,
                                 std::vector<application::Action>& actions) {
  // A paint material wins over a custom color, and with neither the default material is in use and
  // there is nothing to edit.
  if (const application::MaterialValues* paint = presentation.paint_material_values.get()) {
    editor_.Draw(presentation, *paint, pbr_shading_, dialogs, actions);
    DrawCredit(*paint);
    return;
  }
  if (!presentation.paint_color) {
    ToneText(
        "Painting with the default material removes materials. Pick a material to edit it here, or create a new "
        "one.",
        Tone::kMuted);
    return;
  }
  ImGui::TextUnformatted("Custom color");
  ToneText("Paint with it to make it a material.", Tone::kMuted);
  const model::Color color = *presentation.paint_color;
  // A fresh copy each frame: the picker edits the copy, and the shown color follows once the
  // presentation carries the change.
  float rgba[4] = {color.red, color.green, color.blue, color.alpha};
  // Needed here because the lock in DrawContent has already ended.
  BeginDisabledIf(!presentation.editable);
  ImGui::SetNextItemWidth(std::min(14 * ImGui::GetFontSize(), ImGui::GetContentRegionAvail().x));
  if (ImGui::ColorPicker4("##Custom color", rgba)) {
    actions.emplace_back(application::SetPaintColorAction{.color = model::Color{rgba[0], rgba[1], rgba[2], rgba[3]}});
  }
  EndDisabledIf();
}

}  // namespace gui
