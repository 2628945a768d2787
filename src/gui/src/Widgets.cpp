// Small shared widgets: toned texts, headings, separators, styled buttons, tabs, progress, tool buttons.
#include "gui/Widgets.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <vector>

#include "detail/LogoLayout.h"
#include "gui/OpenInBrowser.h"
#include "gui/theme/Theme.h"

namespace gui {
namespace {

// One entry for each open BeginDisabledIf, holding its condition, so that EndDisabledIf knows
// whether there is an ImGui scope to close. The stack is shared by all callers and has no lock, so
// both calls belong on the interface thread.
std::vector<bool>& DisabledStack() {
  static std::vector<bool> stack;
  return stack;
}

// 70 plus 1, 2 and 3 times 184 / sqrt(3).
constexpr float kLogoY1 = 176.232f;
constexpr float kLogoY2 = 282.465f;
constexpr float kLogoY3 = 388.697f;

// Corners in the logo's design units, clockwise on screen from the top one. DrawLogoShape scales
// and moves them.
const std::array<ImVec2, 10> kLogoSilhouette = {{{256, 70},
                                                 {440, kLogoY1},
                                                 {440, kLogoY3},
                                                 {348, 441.814f},
                                                 {348, 317.349f},
                                                 {256, 370.465f},
                                                 {164, 317.349f},
                                                 {164, 441.814f},
                                                 {72, kLogoY3},
                                                 {72, kLogoY1}}};
// Follows the right half of the silhouette and adds the inner corner {256, kLogoY2}, where it
// meets the top face.
const std::array<ImVec2, 6> kLogoRightFace = {
    {{256, kLogoY2}, {440, kLogoY1}, {440, kLogoY3}, {348, 441.814f}, {348, 317.349f}, {256, 370.465f}}};
const std::array<ImVec2, 4> kLogoTopFace = {{{256, 70}, {440, kLogoY1}, {256, kLogoY2}, {72, kLogoY1}}};

// This size and the offset below are unscaled; IconButton multiplies both by the content scale. At
// scale 2 the button is 80 wide and its icon starts at (16, 14).
constexpr float kIconButtonSize = 40.0f;
const ImVec2 kIconOffset = {8, 7};

}  // namespace

// The error tone has no case of its own, so a tone added to the enum without a case here is drawn
// in the error color.
void ToneText(std::string_view text, Tone tone) {
  const ImVec4 color = [tone] {
    switch (tone) {
      case Tone::kNormal:
        return ImGui::GetStyleColorVec4(ImGuiCol_Text);
      case Tone::kMuted:
        return theme::GetColorVec4(theme::Role::kTextMuted);
      case Tone::kSuccess:
        return theme::GetColorVec4(theme::Role::kSuccess);
      case Tone::kWarning:
        return theme::GetColorVec4(theme::Role::kWarning);
      default:
        return theme::GetColorVec4(theme::Role::kError);
    }
  }();
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  // Zero wraps at the right edge of the content region; without it a long message would run on in
  // one line.
  ImGui::PushTextWrapPos(0.0f);
  // The end pointer is needed because a string_view may lack a terminator. Percent signs are
  // printed as they are.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void BoldText(std::string_view text) {
  ImGui::PushFont(theme::Font(theme::FontFace::kBold));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopFont();
}

void SectionSeparator(std::string_view title) {
  if (title.empty()) {
    ImGui::Separator();
    return;
  }
  // The title with the rule continuing to its right at half its height.
  ImGui::TextUnformatted(title.data(), title.data() + title.size());
  const ImVec2 text_max = ImGui::GetItemRectMax();
  const float middle = (ImGui::GetItemRectMin().y + text_max.y) * 0.5f;
  // The content region is relative to the window, while the draw list takes screen coordinates,
  // hence the window position.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float start = text_max.x + ImGui::GetStyle().ItemSpacing.x;
  // A title that nearly fills the row gets no rule. With a spacing of 8 and the right edge at 300,
  // a title ending at 280 gets one from 288, while a title ending at 295 would start it at 303 and
  // gets none.
  if (start < right) {
    ImGui::GetWindowDrawList()->AddLine({start, middle}, {right, middle}, ImGui::GetColorU32(ImGuiCol_Separator));
  }
}

void SectionSpacing() {
  ImGui::Spacing();
}

// Refers to the item submitted last, so call it directly after that item. The precision limits the
// read to the view's length, and percent signs in the text are not taken as formats.
void SetItemTooltip(std::string_view text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

// Returns whether the content should be drawn. Nothing is pushed on the tree stack, so callers
// need no TreePop. The default applies only until the user toggles the section.
bool SectionHeader(const char* title, bool open_by_default) {
  ImGui::PushStyleColor(ImGuiCol_Header, theme::GetColorVec4(theme::Role::kWindow, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, theme::GetColorVec4(theme::Role::kControlHovered));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, theme::GetColorVec4(theme::Role::kControlHovered));
  ImGui::PushFont(theme::Font(theme::FontFace::kBold));
  const bool open = ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_FramePadding | ImGuiTreeNodeFlags_SpanAvailWidth |
                                                       ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                                       (open_by_default ? ImGuiTreeNodeFlags_DefaultOpen : 0));
  // The font and the three colors are popped before returning, so the section's content does not
  // inherit them.
  ImGui::PopFont();
  ImGui::PopStyleColor(3);
  return open;
}

// Call EndTabs only when this returned true; BeginTab and EndTab pair in the same way.
bool BeginTabs(const char* id) {
  return ImGui::BeginTabBar(id);
}

bool BeginTab(const char* title) {
  return ImGui::BeginTabItem(title);
}

void EndTab() {
  ImGui::EndTabItem();
}

void EndTabs() {
  ImGui::EndTabBar();
}

void ProgressBar(float fraction, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, theme::GetColorVec4(theme::Role::kAccent));
  // Out-of-range fractions are clamped, so 1.3 shows a full bar. The width of -FLT_MIN stretches
  // it to the right edge. An empty text is passed as null, for which ImGui writes the percentage
  // itself: 0.4 shows "40%".
  ImGui::ProgressBar(std::clamp(fraction, 0.0f, 1.0f), {-FLT_MIN, 0}, text.empty() ? nullptr : text.c_str());
  ImGui::PopStyleColor();
}

// Leaves four colors pushed, which the caller must pop after its button. The fill takes the
// theme's text color and the label its window color, so the button is inverted against its
// surroundings.
void PushPrimaryButtonColors() {
  ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kText, 0.94f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, theme::GetColorVec4(theme::Role::kText));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kText, 0.8f));
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kWindow));
}

bool StyledButton(const char* label, ButtonStyle style, ImVec2 size) {
  if (style != ButtonStyle::kPrimary) return ImGui::Button(label, size);
  PushPrimaryButtonColors();
  const bool clicked = ImGui::Button(label, size);
  // The count must match the pushes in PushPrimaryButtonColors.
  ImGui::PopStyleColor(4);
  return clicked;
}

void BeginDisabledIf(bool disabled) {
  // A false condition is pushed too, so that nested scopes pair up. With true outside and false
  // inside, the first EndDisabledIf only drops the false entry and the second one ends the ImGui
  // scope.
  DisabledStack().push_back(disabled);
  if (disabled) ImGui::BeginDisabled();
}

void EndDisabledIf() {
  std::vector<bool>& stack = DisabledStack();
  // A surplus call does nothing.
  if (stack.empty()) return;
  const bool disabled = stack.back();
  stack.pop_back();
  if (disabled) ImGui::EndDisabled();
}

// Places each point at position + point * scale and fills the outline. A positive stroke, already
// in pixels, then grows the shape by that much on every side. Fill, edges and corner discs
// overlap, so a translucent color would come out denser there.
void DrawLogoShape(ImDrawList& draw_list, std::span<const ImVec2> points, ImVec2 position, float scale, float stroke,
                   ImU32 color) {
  std::vector<ImVec2> placed;
  placed.reserve(points.size());
  for (const ImVec2& point : points) {
    placed.push_back({position.x + point.x * scale, position.y + point.y * scale});
  }
  draw_list.AddConvexPolyFilled(placed.data(), static_cast<int>(placed.size()), color);
  if (stroke <= 0.0f) return;
  for (size_t index = 0; index < placed.size(); ++index) {
    // The modulo joins the last point to the first and closes the outline.
    const ImVec2& next = placed[(index + 1) % placed.size()];
    // The line is centered on the edge, so a width of twice the stroke reaches one stroke
    // outwards. The discs of the same radius round the corners.
    draw_list.AddLine(placed[index], next, color, 2.0f * stroke);
    draw_list.AddCircleFilled(placed[index], stroke, color);
  }
}

void DrawLogoMark(ImDrawList& draw_list, ImVec2 position, float scale) {
  // On a light theme a darker silhouette goes underneath. Its stroke of 17 against 7 leaves a rim
  // of 10 design units, one pixel at scale 0.1.
  if (theme::IsLight()) {
    DrawLogoShape(draw_list, kLogoSilhouette, position, scale, 17.0f * scale,
                  theme::GetColorU32(theme::Role::kBrandDark));
  }
  // Painted back to front: the two faces cover parts of the silhouette, and what stays visible
  // keeps the kBrand color.
  DrawLogoShape(draw_list, kLogoSilhouette, position, scale, 7.0f * scale, theme::GetColorU32(theme::Role::kBrand));
  DrawLogoShape(draw_list, kLogoRightFace, position, scale, 7.0f * scale, theme::GetColorU32(theme::Role::kBrandDark));
  DrawLogoShape(draw_list, kLogoTopFace, position, scale, 7.0f * scale, theme::GetColorU32(theme::Role::kBrandLight));
}

// Draws straight into the draw list and takes no layout space, so it returns the logo's height for
// the caller to use.
float DrawLogo(ImDrawList& draw_list, ImVec2 position, float width) {
  const detail::LogoLayout layout = detail::LayOutLogo(
      *theme::Font(theme::FontFace::kWordmark, 211.2f * width / detail::kLogoDesignWidth), position, width);
  DrawLogoMark(draw_list, layout.mark_position, layout.mark_scale);
  // Fetched again because the layout decides the final letter size; the font above only served as
  // its input.
  ImFont* font = theme::Font(theme::FontFace::kWordmark, layout.letter_size);
  const ImU32 text = theme::GetColorU32(theme::Role::kText);
  for (const detail::LogoLayout::Letter& letter : layout.letters) {
    // Each letter is a single char without a terminator, so its end is passed explicitly, and each
    // has its own pen position.
    draw_list.AddText(font, layout.letter_size, {letter.pen, layout.letter_top}, text, &letter.letter,
                      &letter.letter + 1);
  }
  draw_list.AddRectFilled(layout.dot_min, layout.dot_max, theme::GetColorU32(theme::Role::kBrand), layout.dot_rounding);
  return width / detail::kLogoAspect;
}

LinkClick TextLink(const char* label, std::string_view address) {
  ImGui::PushStyleColor(ImGuiCol_Text, theme::GetColorVec4(theme::Role::kAccent));
  ImGui::TextUnformatted(label);
  ImGui::PopStyleColor();
  // Plain text has no click handling, so hover and click are tested by hand. This must follow the
  // text directly, as it asks about the last item.
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine({min.x, max.y}, max, theme::GetColorU32(theme::Role::kAccent));
  }
  // Reacts to the press of the button, not its release. Frames without a click return kNone.
  if (!hovered || !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return LinkClick::kNone;
  return OpenInBrowser(address) ? LinkClick::kOpened : LinkClick::kFailed;
}

bool IconButton(const char* id, std::optional<ImTextureID> icon, bool selected, bool enabled) {
  if (selected) {
    ImGui::PushStyleColor(ImGuiCol_Button, theme::GetColorVec4(theme::Role::kToolButton));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, theme::GetColorVec4(theme::Role::kToolButtonHovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, theme::GetColorVec4(theme::Role::kControlPressed));
  }
  ImGui::BeginDisabled(!enabled);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
  const float s = theme::ContentScale();
  // The id is also the label, so ImGui would print it over the icon unless it starts with "##".
  const bool clicked = ImGui::Button(id, {kIconButtonSize * s, kIconButtonSize * s});
  ImGui::PopStyleVar();
  ImGui::EndDisabled();
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 corner = ImGui::GetItemRectMin();
  const ImVec2 icon_corner = {corner.x + kIconOffset.x * s, corner.y + kIconOffset.y * s};
  const float icon_size = theme::Scaled(kIconButtonIconSize);

  // Disabled wins over selected, and selected over hovered. Read after EndDisabled, so the reduced
  // alpha of the disabled scope does not dim the tint a second time.
  ImU32 tint = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  if (enabled)
    tint = theme::GetColorU32(selected ? theme::Role::kToolIconSelected
                                       : (hovered ? theme::Role::kText : theme::Role::kTextMuted));
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  if (selected) {
    // A bar 12 wide and 2 high, centered in the button's 40 (14 + 12 + 14) and ending 3 above its
    // lower edge, all times the scale.
    draw_list.AddRectFilled({corner.x + 14 * s, corner.y + 35 * s}, {corner.x + 26 * s, corner.y + 37 * s},
                            theme::GetColorU32(theme::Role::kAccent), s);
  }
  if (icon) {
    draw_list.AddImage(*icon, icon_corner, {icon_corner.x + icon_size, icon_corner.y + icon_size}, {0, 0}, {1, 1},
                       tint);
  } else {
    // Without an icon a question mark is centered in the icon's box: in a box of 24, a mark 8 wide
    // starts 8 from the left.
    const ImVec2 mark = ImGui::CalcTextSize("?");
    draw_list.AddText({icon_corner.x + (icon_size - mark.x) * 0.5f, icon_corner.y + (icon_size - mark.y) * 0.5f}, tint,
                      "?");
  }
  if (selected) ImGui::PopStyleColor(3);
  return clicked;
}

}  // namespace gui
