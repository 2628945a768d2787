// The Properties panel: what is selected and the properties of the selection that can be changed here.
#include "detail/PropertiesPanel.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "application/presentation/PropertiesPresentation.h"
#include "gui/ChoiceControls.h"
#include "gui/FontCombo.h"
#include "gui/FormLayout.h"
#include "gui/InterfaceIcons.h"
#include "gui/ValueFields.h"
#include "gui/Widgets.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

using Properties = application::PropertiesPresentation;
using FlagState = Properties::FlagState;

// The Default row has no layer of its own to take a colour from, so it gets this one.
constexpr std::array<float, 4> kDefaultLayerGrey{0.55f, 0.55f, 0.55f, 1.0f};
constexpr float kSwatchSide = 40.0f;
constexpr float kSwatchRounding = 2.0f;

// Text fields give their text on Enter only, whole, even when empty or unchanged.
bool EnterField(const char* label, std::string& text, const char* hint = "") {
  return TextField(label, text, {.hint = hint, .enterOnly = true});
}

// Rows of different entities never share an edit in progress.
void PushEntityScope(const model::Entity& entity) {
  // ImGui takes an int here, so the low 32 bits of the id are what gets passed.
  ImGui::PushID(static_cast<int>(entity.GetId().GetValue() & 0xFFFFFFFFu));
}

// The name comes by value because the field edits it in place. The entity itself is not touched
// here; the new name travels in a RenameAction. An empty name is sent like any other.
void NameRow(const char* label, const model::Entity& entity, std::string name,
             std::vector<application::Action>& actions) {
  PushEntityScope(entity);
  if (EnterField(label, name)) actions.emplace_back(application::RenameAction{.target = entity, .name = name});
  SetItemTooltip("Press Enter to rename. Escape cancels.");
  ImGui::PopID();
}

// Serves texts and dimensions alike. The flag changes just the hint and the tooltip; both kinds
// send the same action, and an empty text is sent too, which for a dimension means showing the
// length alone.
void AnnotationTextRow(const model::Entity& entity, std::string text, bool dimension, bool take_focus,
                       std::vector<application::Action>& actions) {
  PushEntityScope(entity);
  // Gives the focus to the next widget submitted, so it has to stand directly before the field.
  if (take_focus) ImGui::SetKeyboardFocusHere(0);
  if (EnterField("Text", text, dimension ? "Length" : "")) {
    actions.emplace_back(application::SetAnnotationTextAction{.target = entity, .text = text});
  }
  SetItemTooltip(dimension ? "Press Enter to apply. <> stands for the length; leave empty to show only the length."
                           : "Press Enter to apply. Escape cancels.");
  ImGui::PopID();
}

// Row 0 of the list is Default and row n is layers[n - 1]. properties.layer_position counts the
// same way, so the two must keep the same offset.
void LayerChoice(std::span<const application::LayerPresentation> layers, const Properties& properties,
                 std::vector<application::Action>& actions) {
  if (!BeginPropertyTable("Layer", kPropertyLabelWidth)) return;
  std::vector<SwatchItem> items{{.label = "Default", .color = kDefaultLayerGrey}};
  for (const application::LayerPresentation& layer : layers) {
    items.push_back({.label = layer.name, .color = {layer.color.red, layer.color.green, layer.color.blue, 1.0f}});
  }
  // Stays -1, which matches no row, when the selection has no single position or the position lies
  // beyond the list.
  int chosen = -1;
  if (properties.layer_position && *properties.layer_position < items.size()) {
    chosen = static_cast<int>(*properties.layer_position);
  }
  if (SwatchChoice("Layer", chosen, items)) {
    // An empty layer in the action stands for Default. Choosing row 2 sends layers[1]; choosing
    // row 0 leaves the optional empty and never indexes the span.
    std::optional<model::Layer> layer;
    if (chosen > 0) layer = layers[static_cast<size_t>(chosen) - 1].layer;
    actions.emplace_back(application::SetSelectionLayerAction{.layer = std::move(layer)});
  }
  SetItemTooltip("Hiding a layer in the Layers panel hides everything on it.");
  EndPropertyTable();
}

// A checkbox of a flag that all, none or some of the selected edges have; a mixed box shows its own look.
bool FlagCheckbox(const char* label, FlagState state, bool& value) {
  // A mixed state starts as false, so ticking a mixed box turns the flag on for the whole
  // selection.
  value = state == FlagState::kAll;
  // The flag applies to items submitted until the matching pop, so it must enclose the checkbox
  // and nothing else.
  ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, state == FlagState::kSome);
  const bool changed = CheckboxField(label, value);
  ImGui::PopItemFlag();
  return changed;
}

// Both boxes send the same action type but fill in one member each, so changing Soft does not also
// state a value for Smooth.
void EdgeFlags(const Properties::EdgeFlags& flags, std::vector<application::Action>& actions) {
  if (!BeginPropertyTable("Edge flags", kPropertyLabelWidth)) return;
  // Shared by both boxes: FlagCheckbox overwrites it from the state before drawing, so nothing
  // carries over from Soft to Smooth.
  bool value = false;
  if (FlagCheckbox("Soft", flags.soft, value)) actions.emplace_back(application::SetEdgesSoftAction{.soft = value});
  SetItemTooltip("Hides the edge's line between its faces. View > Hidden Geometry shows it dashed.");
  if (FlagCheckbox("Smooth", flags.smooth, value)) {
    actions.emplace_back(application::SetEdgesSoftAction{.smooth = value});
  }
  SetItemTooltip("Shades the faces on both sides of the edge as one curved surface.");
  EndPropertyTable();
}

// The volume row appears for a solid alone, so the number of rows depends on the geometry.
void SolidRows(const application::SolidPresentation& solid) {
  const bool is_solid = solid.IsSolid();
  ReadOnlyField("Solid", is_solid ? "Yes" : "No");
  if (is_solid) ReadOnlyField("Volume", solid.GetVolumeText());
}

// Visitor that draws the rows for whichever kind of entity the details variant holds. std::visit
// needs it to accept every alternative, so a new kind needs a new overload. It keeps a reference
// to the action list and is meant to live no longer than the visit.
class DetailRows {
 public:
  DetailRows(bool take_focus, std::vector<application::Action>& actions) : take_focus_(take_focus), actions_(actions) {}

  // Draws nothing, but the visit would not compile without it, although DrawContent skips the
  // visit when index 0 is held.
  void operator()(std::monostate) const {}
  void operator()(const Properties::EdgeDetails& edge) const { ReadOnlyField("Length", edge.length); }
  void operator()(const Properties::CurveDetails& curve) const {
    ReadOnlyField("Length", curve.length);
    ReadOnlyField("Segments", fmt::format("{}", curve.segments));
  }
  void operator()(const Properties::FaceDetails& face) const { ReadOnlyField("Area", face.area); }
  void operator()(const Properties::GuideDetails& guide) const {
    ReadOnlyField("Shape", guide.is_point ? "Point" : "Line");
  }
  void operator()(const Properties::TextDetails& text) const {
    AnnotationTextRow(text.text, text.label, false, take_focus_, actions_);
    ReadOnlyField("Placement", text.screen ? "Screen" : "Pinned");
  }
  void operator()(const Properties::DimensionDetails& dimension) const {
    ReadOnlyField("Length", dimension.length);
    AnnotationTextRow(dimension.dimension, dimension.text, true, take_focus_, actions_);
  }
  void operator()(const Properties::SectionPlaneDetails& plane) const {
    NameRow("Name", plane.section_plane, plane.name, actions_);
    ImGui::PushID("symbol");
    // The details are const, so the field edits a copy and the change leaves through the action.
    std::string symbol = plane.symbol;
    if (EnterField("Symbol", symbol)) {
      actions_.emplace_back(application::SetSectionSymbolAction{.plane = plane.section_plane, .symbol = symbol});
    }
    SetItemTooltip("The short label the plane shows, such as A. Press Enter to change it.");
    ImGui::PopID();
    ReadOnlyField("Cut", plane.active ? "Active" : "Inactive");
  }
  void operator()(const Properties::GroupDetails& group) const {
    NameRow("Name", group.group, group.name, actions_);
    ReadOnlyField("Definition", group.definition_name);
    SolidRows(group.solid);
  }
  void operator()(const Properties::InstanceDetails& instance) const {
    NameRow("Name", instance.instance, instance.name, actions_);
    // This renames the definition, not the instance in the row above. The two rows have different
    // targets and so different ID scopes.
    NameRow("Definition", instance.definition, instance.definition_name, actions_);
    bool facing = instance.facing_camera;
    if (CheckboxField("Face camera", facing)) {
      // The target is the definition, so the setting is not confined to the selected instance.
      actions_.emplace_back(application::SetFacingCameraAction{.target = instance.definition, .facing = facing});
    }
    SetItemTooltip(
        "Turns every copy about its blue axis so the side seen from the Front view always faces the camera. Use it "
        "for flat cut-outs such as scale figures and trees.");
    SolidRows(instance.solid);
  }

 private:
  bool take_focus_;
  std::vector<application::Action>& actions_;
};

// Paints the sign for several materials inside a square. With a side of 40 the light square covers
// 0 to 20 both ways and the dark one 20 to 40. The other two quarters get a dark triangle each,
// and the background shows through their remaining halves.
void DrawMixedSwatch(ImDrawList& draw, ImVec2 at, float side) {
  const ImU32 light = theme::GetColorU32(theme::Role::kNeutralLight);
  const ImU32 dark = theme::GetColorU32(theme::Role::kNeutralDark);
  const float half = side / 2;
  draw.AddRectFilled(at, {at.x + half, at.y + half}, light, theme::Scaled(kSwatchRounding));
  draw.AddRectFilled({at.x + half, at.y + half}, {at.x + side, at.y + side}, dark, theme::Scaled(kSwatchRounding));
  draw.AddTriangleFilled({at.x + half, at.y}, {at.x + side, at.y}, {at.x + side, at.y + half}, dark);
  draw.AddTriangleFilled({at.x, at.y + half}, {at.x, at.y + side}, {at.x + half, at.y + side}, dark);
}

// Draws the caption, then a framed box with the swatch and the name. The box is a child window
// whose height must be given before its content is drawn, so the name is measured first.
void MaterialCard(const Properties::MaterialSummary& material) {
  ImGui::PushID("Material");
  ImGui::Spacing();
  const float font = ImGui::GetFontSize();
  const ImU32 muted = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  DrawInterfaceIcon(InterfaceIcon::kMaterial, ImGui::GetCursorScreenPos(), font, muted);
  // The icon goes straight to the draw list and takes no room in the layout. This reserves its
  // square so that the caption lands beside it.
  ImGui::Dummy({font, font});
  ImGui::SameLine();
  ImGui::TextDisabled("Material");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float side = theme::Scaled(kSwatchSide);
  // Held at 1 or more because ImGui reads a wrap width of 0 as no wrapping, which a very narrow
  // panel would otherwise reach.
  const float wrap = std::max(ImGui::GetContentRegionAvail().x - theme::Scaled(66.0f) - style.ItemSpacing.x, 1.0f);
  ImFont* bold = theme::Font(theme::FontFace::kBold, 16.0f);
  // Uses the same font and wrap width as the drawing below. If they differed, the measured height
  // would not fit the lines drawn.
  const float name_height = bold->CalcTextSizeA(bold->FontSize, FLT_MAX, wrap, material.name.c_str()).y;
  // The taller of name and swatch decides. At scale 1 a name 20 high gives 40 + 28 = 68, and a
  // wrapped name 60 high gives 88. The 28 covers the padding of 12 above and below and leaves 4
  // over.
  const float height = std::max(name_height, side) + theme::Scaled(28.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, theme::Scaled(ImVec2{12.0f, 12.0f}));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, theme::GetColorU32(theme::Role::kPopup));
  ImGui::BeginChild("Material card", {0.0f, height}, true,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 corner{at.x + side, at.y + side};
  const float rounding = theme::Scaled(kSwatchRounding);
  if (material.mixed) {
    DrawMixedSwatch(draw, at, side);
  } else {
    const model::Color& c = material.color;
    draw.AddRectFilled(at, corner, ImGui::ColorConvertFloat4ToU32({c.red, c.green, c.blue, c.alpha}), rounding);
  }
  draw.AddRect(at, corner, theme::GetColorU32(theme::Role::kBorderQuiet), rounding, 0, theme::Scaled(1.0f));
  // The swatch was painted without an item, so this moves the layout past it before the name is
  // placed.
  ImGui::Dummy({side, side});
  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::PushFont(bold);
  // The wrap position is measured from the window's left edge, not from the cursor, so the
  // cursor's x is added to the width.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::TextUnformatted(material.name.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopFont();
  ImGui::EndGroup();
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  ImGui::PopID();
}

// Shown in place of all rows when the selection is empty. A wrap position of 0 wraps the text at
// the right edge of the content.
void EmptyState() {
  ImGui::PushTextWrapPos(0.0f);
  DrawIconSectionHeader(InterfaceIcon::kSelection, "Nothing selected",
                        "Select an object, face, or edge to inspect its properties and materials.");
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorU32(theme::Role::kTextMuted));
  ImGui::TextUnformatted("Double-click a group or component to edit inside it.");
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
}

}  // namespace

// The callback holds a reference to the flag, so the flag must outlive the menu entry.
MenuEntry ImProperties::GetMenuEntry(bool& open) {
  return MakeCheckedMenuEntry(kPropertiesTitle, open, true, [&open] { open = !open; });
}

// Draws the panel from top to bottom and reports edits as actions; the presentation is const and
// is not changed. A null described is handled as a default presentation, so the rest of the method
// needs no null checks.
void ImProperties::DrawContent(const application::PropertiesPresentation* described,
                               std::span<const application::LayerPresentation> layers, const ShownModel& model,
                               std::vector<application::Action>& actions) {
  static const Properties kNothing;
  const Properties& properties = described ? *described : kNothing;
  // The request is used up first, whatever the model allows. A request made while the model is
  // read-only or nothing is selected is therefore lost and does not steal the focus later.
  const bool take_focus = std::exchange(focus_requested_, false) && model.editable;
  // Scopes widget state to one model, so a half-typed field does not carry over when another model
  // is shown. Both ways out of the method must pop it.
  ImGui::PushID(fmt::format("{}", model.serial).c_str());
  if (properties.count == 0) {
    // This path never reaches DrawTextStyle, which otherwise lets go of a stale colour, so it is
    // dropped here.
    DropHeldColor();
    EmptyState();
    ImGui::PopID();
    return;
  }
  ImGui::TextColored(theme::GetColorVec4(theme::Role::kTextMuted), "Selection");
  ImGui::PushFont(theme::Font(theme::FontFace::kBold, 20.0f));
  ImGui::TextUnformatted(properties.title.c_str());
  ImGui::PopFont();
  ImGui::Spacing();

  BeginDisabledIf(!model.editable);
  LayerChoice(layers, properties, actions);
  if (properties.edge_flags) EdgeFlags(*properties.edge_flags, actions);
  // Index 0 is the alternative without rows; skipping it avoids an empty table.
  if (properties.details.index() != 0) {
    if (!std::holds_alternative<Properties::CurveDetails>(properties.details)) SectionSpacing();
    if (BeginPropertyTable("Entity details", kPropertyLabelWidth)) {
      std::visit(DetailRows(take_focus, actions), properties.details);
      EndPropertyTable();
    }
  }
  EndDisabledIf();
  // Called after the disabled block has ended because it opens its own from the same flag.
  DrawTextStyle(properties, model.editable, actions);
  if (properties.dimensions) {
    SectionSpacing();
    if (BeginPropertyTable("Dimensions", kPropertyLabelWidth)) {
      ReadOnlyField("Width", properties.dimensions->width);
      ReadOnlyField("Depth", properties.dimensions->depth);
      ReadOnlyField("Height", properties.dimensions->height);
      EndPropertyTable();
    }
  }
  // Needs its own disabled block, since the one above closed before the text style was drawn.
  if (properties.single_component_instance) {
    BeginDisabledIf(!model.editable);
    if (StyledButton("Change Axes", ButtonStyle::kNormal)) {
      actions.emplace_back(application::ChangeComponentAxesAction{});
    }
    SetItemTooltip("Pick an origin, red axis, and green direction. Updates every instance without moving geometry.");
    EndDisabledIf();
  }
  if (properties.material) MaterialCard(*properties.material);
  ImGui::PopID();
}

// Draws font, size and colour for the selected texts. Font and size are sent at once, while the
// colour is held across frames until the mouse button is up, so a drag does not flood the list
// with edits.
void ImProperties::DrawTextStyle(const Properties& properties, bool editable,
                                 std::vector<application::Action>& actions) {
  const std::optional<Properties::TextSummary>& style = properties.text_style;
  const int32_t frame = ImGui::GetFrameCount();
  // Must come before the early return, so that a held colour is also dropped when the selection
  // has no text any more. It survives only for the same texts and without a skipped frame: one
  // noted in frame 10 is kept in frame 11 and dropped in frame 12.
  text_color_.Check(style && editable && style->texts == text_color_targets_, frame);
  if (!style) return;
  BeginDisabledIf(!editable);
  if (BeginPropertyTable("Text style", kPropertyLabelWidth)) {
    std::string font = style->font;
    if (FontCombo("Font", font, style->mixed_fonts)) {
      actions.emplace_back(application::SetTextStyleAction{.texts = style->texts, .font = std::move(font)});
    }
    SetItemTooltip(style->mixed_fonts ? "The selected texts use several fonts. Pick one for all of them."
                                      : "The typeface of the selected texts.");
    // The field works in whole pixels, so 13.6 shows as 14. The rounded size is sent only if the
    // field reports a change; looking at it does not alter the style.
    int32_t size = static_cast<int32_t>(std::lround(style->size));
    if (IntegerField("Size", size, {.minimum = 4, .maximum = 400})) {
      actions.emplace_back(application::SetTextStyleAction{.texts = style->texts, .size = size});
    }
    SetItemTooltip("In pixels. Labels keep this size on the screen however far away they are.");
    const model::Color& c = style->color;
    std::array<float, 4> color = text_color_.Shown({c.red, c.green, c.blue, c.alpha});
    const bool changed = ColorField("Color", color, false);
    // Remembers which texts the held colour belongs to. Check compares this list with the
    // selection in the next frame.
    if (changed) text_color_targets_ = style->texts;
    // A drag in the picker becomes one edit when the button is let go.
    if (const auto chosen = text_color_.Note(changed, color, frame, ImGui::IsMouseDown(ImGuiMouseButton_Left))) {
      // Reached once per drag. If the colour changes in frames 10 to 12 with the button down,
      // nothing is sent; the release in frame 13 sends the colour of frame 12.
      actions.emplace_back(application::SetTextStyleAction{
          .texts = text_color_targets_,
          .color =
              model::Color{.red = (*chosen)[0], .green = (*chosen)[1], .blue = (*chosen)[2], .alpha = (*chosen)[3]}});
    }
    EndPropertyTable();
  } else {
    // Without the table Note does not run, so a held colour could not be finished and is dropped.
    DropHeldColor();
  }
  EndDisabledIf();
}

}  // namespace gui::detail
