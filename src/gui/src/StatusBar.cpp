// The status bar: the active tool's hints, steps and examples, the measurement box and the selection.
#include "detail/StatusBar.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string_view>

#include "application/presentation/PresentationState.h"
#include "detail/DockLayout.h"
#include "foundation/units/LengthUnit.h"
#include "gui/IconAtlas.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Design sizes: each is drawn at Scaled(size).
constexpr float kMeasureMinWidth = 140.0f;
// The selection summary is drawn only if the hint area keeps at least this much width beside it.
constexpr float kSummaryMinRoom = 320.0f;
constexpr float kTextDrop = 2.0f;  // text below the row's top
constexpr float kPad = 6.0f;       // inside chips, key caps and the Feedback button
constexpr float kChipPad = 8.0f;   // either side of the tool's name and inside the measurement box
constexpr float kExampleGap = 10.0f;
constexpr float kKeyHintGap = 12.0f;
constexpr float kSectionGap = 14.0f;  // a separator stands this far from the section on either side
constexpr float kRounding = 4.0f;

using theme::Scaled;

// Texts of the semibold face are measured and drawn with the bold font.
float TextWidth(std::string_view text, bool bold = false) {
  return theme::TextWidth(text, bold ? theme::FontFace::kBold : theme::FontFace::kRegular);
}

// Draws at the point and returns the width taken.
float DrawText(ImDrawList& draw_list, ImVec2 at, std::string_view text, ImU32 color, bool bold = false) {
  ImFont* font = bold ? theme::Font(theme::FontFace::kBold) : ImGui::GetFont();
  draw_list.AddText(font, ImGui::GetFontSize(), at, color, text.data(), text.data() + text.size());
  return TextWidth(text, bold);
}

// The extra 4 is twice kTextDrop, which leaves the same space above and below the text: a 16 pixel
// font at scale 1 gives a row of 20.
float RowHeight() {
  return ImGui::GetFontSize() + Scaled(4.0f);
}

// The thin rule between two sections, a text drop short of the row's top and bottom.
void SeparatorAt(ImDrawList& draw_list, float x, float top) {
  draw_list.AddLine({x, top + Scaled(kTextDrop)}, {x, top + RowHeight() - Scaled(kTextDrop)},
                    theme::GetColorU32(theme::Role::kSeparator));
}

// What Fit decided to show. The counts take items from the front of the presentation's lists, and
// width is what that choice needs, which can still be more than the room given.
struct HintFit {
  size_t key_hints = 0;
  size_t examples = 0;
  bool compact_steps = false;
  bool steps_shown = true;
  float width = 0.0f;
};

// The status bar's drawing over one frame's presentation, into the status bar window.
class StatusBarPainter {
 public:
  // Takes the draw list of the window being built at this moment, so a painter must be made after
  // that window's Begin and used only for it. The presentation is kept by reference and must
  // outlive the painter.
  explicit StatusBarPainter(const application::PresentationState& presentation)
      : presentation_(presentation), draw_list_(*ImGui::GetWindowDrawList()) {}

  // Returns the width of the steps and draws them only if asked. Measuring and drawing share one
  // walk over the texts, so the width Fit counts on is the width later drawn. With draw off the
  // position doesn't matter, and callers pass an empty one.
  float Steps(ImVec2 at, bool compact, bool draw) const {
    const auto& steps = presentation_.tool_steps;
    if (steps.empty()) return 0.0f;
    const uint64_t current = presentation_.tool_step;
    float x = at.x;
    const float y = at.y + Scaled(kTextDrop);
    auto text = [&](std::string_view value, ImU32 color, bool bold = false) {
      x += draw ? DrawText(draw_list_, {x, y}, value, color, bold) : TextWidth(value, bold);
    };
    if (compact) {
      text(fmt::format("{}/{}  ", current + 1, steps.size()), theme::GetColorU32(theme::Role::kTextMuted));
      // The list is not empty here, so size - 1 can't wrap, and the clamp keeps a tool_step past
      // the end from indexing outside the list.
      text(steps[std::min<uint64_t>(current, steps.size() - 1)], theme::GetColorU32(theme::Role::kAccent), true);
      return x - at.x;
    }
    // With tool_step 1 of three steps, the first is ticked and muted, the second is bold in the
    // accent color and the third is faint. The bold face and the tick change the widths, so the
    // total depends on the current step.
    for (uint64_t index = 0; index < steps.size(); ++index) {
      if (index > 0) text("  \u203A  ", theme::GetColorU32(theme::Role::kTextMuted, 0.55f));
      if (index < current) {
        text("\u2713 ", theme::GetColorU32(theme::Role::kSuccess));
        text(steps[index], theme::GetColorU32(theme::Role::kTextMuted));
      } else if (index == current) {
        text(steps[index], theme::GetColorU32(theme::Role::kAccent), true);
      } else {
        text(steps[index], theme::GetColorU32(theme::Role::kTextMuted, 0.55f));
      }
    }
    return x - at.x;
  }

  // Draws a rounded chip with the sample in bold and its meaning after it, and returns the width
  // of both.
  float Example(const tools::InputExample& example, ImVec2 at, bool draw) const {
    const float sample = TextWidth(example.text, true);
    const float meaning = example.meaning.empty() ? 0.0f : TextWidth(example.meaning);
    if (draw) {
      const ImVec2 end = {at.x + sample + 2 * Scaled(kPad), at.y + RowHeight()};
      draw_list_.AddRectFilled(at, end, theme::GetColorU32(theme::Role::kBackdrop), Scaled(kRounding));
      draw_list_.AddRect(at, end, theme::GetColorU32(theme::Role::kAccent, 0.7f), Scaled(kRounding));
      DrawText(draw_list_, {at.x + Scaled(kPad), at.y + Scaled(kTextDrop)}, example.text,
               theme::GetColorU32(theme::Role::kAccentStrong), true);
      DrawText(draw_list_, {end.x + Scaled(kPad), at.y + Scaled(kTextDrop)}, example.meaning,
               theme::GetColorU32(theme::Role::kTextMuted));
    }
    // Two pads lie inside the chip and one stands before the meaning. At scale 1, a sample of 30
    // and a meaning of 50 take 30 + 18 + 50 = 98. The third pad is counted even if the meaning is
    // empty.
    return sample + 3 * Scaled(kPad) + meaning;
  }

  // Draws one cap for each key that isn't empty, joined by plus signs, then the action's text.
  // Like Steps, it returns the same width whether it draws or only measures.
  float KeyHint(const tools::KeyHint& hint, ImVec2 at, bool draw) const {
    float x = at.x;
    bool first = true;
    for (std::string_view key : hint.keys) {
      if (key.empty()) continue;
      // A flag rather than the index decides on the plus sign, so an empty key at the front
      // doesn't leave a plus before the first cap.
      if (!first) {
        const float plus = TextWidth("+");
        if (draw) {
          DrawText(draw_list_, {x + Scaled(kPad) / 2, at.y + Scaled(kTextDrop)}, "+",
                   theme::GetColorU32(theme::Role::kTextMuted));
        }
        // Half a pad on either side of the sign. Caps of 40 and 20 with a plus of 8 take 40 + 14 +
        // 20 = 74 at scale 1, before the action's text.
        x += plus + Scaled(kPad);
      }
      first = false;
      const float cap = TextWidth(key) + 2 * Scaled(kPad);
      if (draw) {
        const ImVec2 end = {x + cap, at.y + RowHeight()};
        draw_list_.AddRectFilled({x, at.y}, end, theme::GetColorU32(theme::Role::kControl), Scaled(kRounding));
        draw_list_.AddRect({x, at.y}, end, theme::GetColorU32(theme::Role::kBorderQuiet), Scaled(kRounding));
        DrawText(draw_list_, {x + Scaled(kPad), at.y + Scaled(kTextDrop)}, key, theme::GetColorU32(theme::Role::kText));
      }
      x += cap;
    }
    if (draw) {
      DrawText(draw_list_, {x + Scaled(kPad), at.y + Scaled(kTextDrop)}, hint.action,
               theme::GetColorU32(theme::Role::kTextMuted));
    }
    return x - at.x + TextWidth(hint.action) + Scaled(kPad);
  }

  // Adds up the same parts and gaps that HintArea lays out; a gap changed in one must be changed
  // in the other, or Fit will judge by a wrong width. The counts must not exceed the sizes of the
  // lists.
  float ConfigurationWidth(size_t key_hints, size_t examples, bool compact, bool steps_shown) const {
    float width = TextWidth(presentation_.guidance);
    if (steps_shown && !presentation_.tool_steps.empty()) width += Steps({}, compact, false) + 2 * Scaled(kSectionGap);
    if (examples > 0) {
      // At scale 1, a guidance text of 200 with two examples of 80 needs 200 + 2 * (80 + 10) + 14
      // = 394.
      for (size_t index = 0; index < examples; ++index)
        width += Example(presentation_.tool_examples[index], {}, false) + Scaled(kExampleGap);
      width += Scaled(kSectionGap);
    }
    if (key_hints > 0) {
      for (size_t index = 0; index < key_hints; ++index)
        width += KeyHint(presentation_.tool_shortcuts[index], {}, false) + Scaled(kKeyHintGap);
      width += Scaled(kSectionGap);
    }
    return width;
  }

  // Key hints go first, then examples, then the steps shrink to their compact form; an error that still does not fit
  // takes the steps' room too, since its reason tends to come last.
  HintFit Fit(float room) const {
    HintFit fit{presentation_.tool_shortcuts.size(), presentation_.tool_examples.size(), false, true, 0.0f};
    // Each pass measures the configuration afresh and then gives up exactly one thing, so the loop
    // ends. Hints and examples go from the back of their lists: with 4 hints and 2 examples, six
    // passes can go by before the steps shrink.
    while (true) {
      fit.width = ConfigurationWidth(fit.key_hints, fit.examples, fit.compact_steps, fit.steps_shown);
      if (fit.width <= room) break;
      if (fit.key_hints > 0) {
        --fit.key_hints;
      } else if (fit.examples > 0) {
        --fit.examples;
      } else if (!fit.compact_steps && !presentation_.tool_steps.empty()) {
        // Set only when there are steps to shrink, so for a tool without steps the flag doesn't
        // report something left out.
        fit.compact_steps = true;
      } else if (fit.steps_shown && presentation_.status_is_error && !presentation_.tool_steps.empty()) {
        fit.steps_shown = false;
      } else {
        // Nothing more can go. The width stays above the room, which StatusBarContent takes as a
        // sign to offer the tooltip, and HintArea clips the rest.
        break;
      }
    }
    return fit;
  }

  void HintArea(ImVec2 at, float limit, const HintFit& fit) const {
    const float height = RowHeight();
    // The limit can lie left of the start in a narrow window; taking the larger of the two keeps
    // the clip rectangle from turning inside out.
    draw_list_.PushClipRect(at, {std::max(limit, at.x), at.y + height}, true);
    float x = at.x;
    if (fit.steps_shown && !presentation_.tool_steps.empty()) {
      const float steps = Steps({x, at.y}, fit.compact_steps, true);
      SeparatorAt(draw_list_, x + steps + Scaled(kSectionGap), at.y);
      // Steps takes one section gap to the separator and another after it, the two gaps
      // ConfigurationWidth adds for the steps.
      x += steps + 2 * Scaled(kSectionGap);
    }
    x += DrawText(draw_list_, {x, at.y + Scaled(kTextDrop)}, presentation_.guidance,
                  theme::GetColorU32(presentation_.status_is_error ? theme::Role::kError : theme::Role::kText));
    if (fit.examples > 0) {
      x += Scaled(kSectionGap);
      for (size_t index = 0; index < fit.examples; ++index) {
        x += Scaled(kExampleGap);
        x += Example(presentation_.tool_examples[index], {x, at.y}, true);
      }
    }
    if (fit.key_hints > 0) {
      x += Scaled(kSectionGap);
      for (size_t index = 0; index < fit.key_hints; ++index) {
        x += Scaled(kKeyHintGap);
        x += KeyHint(presentation_.tool_shortcuts[index], {x, at.y}, true);
      }
    }
    draw_list_.PopClipRect();
  }

  // The measurement box right-aligned at the edge; returns the limit left of it.
  float MeasurementBox(ImVec2 origin, float right) const {
    // States 2 and 3 both get the typing look, with bold text, a caret and a thicker border; 3
    // also turns the border, caret and message to the error color.
    const bool typing = presentation_.measurement_state == 2 || presentation_.measurement_state == 3;
    const bool invalid = presentation_.measurement_state == 3;
    const bool placeholder = presentation_.measurement_text.empty();
    // Without a measurement the box shows the tool's typing examples as a fainter placeholder.
    const std::string value = placeholder ? JoinTypingExamples(presentation_) : presentation_.measurement_text;
    const std::string& message = presentation_.measurement_message;
    const std::string& label = presentation_.measurement_label;
    const float value_width = TextWidth(value, typing);
    const float message_width = TextWidth(message);
    const float label_width = TextWidth(label);
    const float inset = Scaled(kChipPad);
    // Typing reserves 4 more for the caret. A message adds its own width and two insets, the
    // distance kept between value and message further down.
    const float wanted =
        (typing ? Scaled(4.0f) : 0.0f) + value_width + (message.empty() ? 0.0f : message_width + 2 * inset) + 2 * inset;
    const float narrowest = Scaled(kMeasureMinWidth);
    // Box, label and the inset between them together get at most 40% of the display width, unless
    // that would push the box below its minimum. At scale 1, a display of 1000 and a label of 60
    // allow 400 - 60 - 8 = 332, so a wanted width of 400 becomes 332 and one of 90 becomes 140.
    const float widest = std::max(0.4f * ImGui::GetIO().DisplaySize.x - label_width - inset, narrowest);
    const float width = wanted > widest ? widest : std::max(wanted, narrowest);
    const float left = right - width;
    const float font_size = ImGui::GetFontSize();
    const float drop = Scaled(kTextDrop);
    // The box reaches one scaled pixel beyond the row at the top and at the bottom, while its text
    // stays on the line of the other sections.
    const ImVec2 box_min = {left, origin.y - Scaled(1.0f)};
    const ImVec2 box_max = {right, origin.y + font_size + Scaled(5.0f)};
    draw_list_.AddRectFilled(box_min, box_max, theme::GetColorU32(theme::Role::kBackdrop), Scaled(kRounding));
    const theme::Role border =
        invalid ? theme::Role::kError : (typing ? theme::Role::kAccent : theme::Role::kSeparator);
    draw_list_.AddRect(box_min, box_max, theme::GetColorU32(border), Scaled(kRounding), 0,
                       Scaled(typing ? 1.5f : 1.0f));
    // A box held to its widest can be too narrow for its content; the clip cuts that content at
    // the border instead of letting it run over the neighbors.
    draw_list_.PushClipRect(box_min, box_max, true);
    const ImU32 value_color = typing ? theme::GetColorU32(theme::Role::kText)
                                     : theme::GetColorU32(theme::Role::kTextMuted, placeholder ? 0.6f : 1.0f);
    DrawText(draw_list_, {left + inset, origin.y + drop}, value, value_color, typing);
    if (typing) {
      const float caret = left + inset + value_width + drop;
      draw_list_.AddLine({caret, origin.y + Scaled(3.0f)}, {caret, origin.y + font_size + Scaled(1.0f)},
                         theme::GetColorU32(invalid ? theme::Role::kError : theme::Role::kAccent), Scaled(1.5f));
    }
    if (!message.empty()) {
      // The message sits at the right edge, but not closer than two insets to the value. When both
      // don't fit, it moves right and is clipped, so the value stays readable.
      const float message_x = std::max(right - inset - message_width, left + inset + value_width + 2 * inset);
      DrawText(draw_list_, {message_x, origin.y + drop}, message,
               theme::GetColorU32(invalid ? theme::Role::kError : theme::Role::kTextMuted));
    }
    draw_list_.PopClipRect();
    // The label stands outside the box, so it can be drawn only after the clip rectangle is
    // popped.
    DrawText(draw_list_, {left - inset - label_width, origin.y + drop}, label,
             theme::GetColorU32(typing ? theme::Role::kText : theme::Role::kTextMuted));
    return left - inset - label_width - Scaled(kSectionGap);
  }

  // The model's length unit, right-aligned; returns the limit left of it.
  float UnitsLabel(ImVec2 origin, float right) const {
    // Without a document nothing is drawn and no gap is taken, so the neighbor to the left gets
    // the whole width.
    if (!presentation_.document_available) return right;
    const std::string text =
        fmt::format("Units: {}", units::GetLengthUnit(units::LengthUnit{presentation_.units.lengthUnit}).symbol);
    const float left = right - TextWidth(text);
    DrawText(draw_list_, {left, origin.y + Scaled(kTextDrop)}, text, theme::GetColorU32(theme::Role::kTextMuted));
    return left - Scaled(kSectionGap);
  }

 private:
  const application::PresentationState& presentation_;
  ImDrawList& draw_list_;
};

// Everything the hint area had to leave out, one row below the other.
void HintTooltip(const application::PresentationState& presentation) {
  ImGui::BeginTooltip();
  // Made after BeginTooltip so that it draws into the tooltip; the status bar's own painter would
  // draw into the bar.
  const StatusBarPainter painter(presentation);
  // Draw list calls don't move ImGui's cursor or enlarge the window, so each row is measured
  // first, drawn at the cursor and then claimed with a Dummy of that size.
  auto row = [](float width, const auto& draw) {
    draw(ImGui::GetCursorScreenPos());
    ImGui::Dummy({std::max(width, 1.0f), RowHeight()});
  };
  if (!presentation.tool_steps.empty()) {
    row(painter.Steps({}, false, false), [&](ImVec2 at) { painter.Steps(at, false, true); });
  }
  // Only the guidance wraps, at 32 font sizes, or 512 pixels with a 16 pixel font. The steps,
  // examples and key hints each stay on one row and can make the tooltip wider.
  ImGui::PushTextWrapPos(32.0f * ImGui::GetFontSize());
  ImGui::TextUnformatted(presentation.guidance.c_str());
  ImGui::PopTextWrapPos();
  for (const tools::InputExample& example : presentation.tool_examples) {
    row(painter.Example(example, {}, false), [&](ImVec2 at) { painter.Example(example, at, true); });
  }
  for (const tools::KeyHint& hint : presentation.tool_shortcuts) {
    row(painter.KeyHint(hint, {}, false), [&](ImVec2 at) { painter.KeyHint(hint, at, true); });
  }
  ImGui::EndTooltip();
}

// The "Feedback" button at the right end; true when pressed.
bool FeedbackButton(ImDrawList& draw_list, ImVec2 origin, float left, float width) {
  const float height = RowHeight();
  const float font_size = ImGui::GetFontSize();
  SeparatorAt(draw_list, left - Scaled(kSectionGap), origin.y);
  ImGui::SetCursorScreenPos({left, origin.y});
  // The invisible button only supplies the hit area and the hover state; background, icon and text
  // are painted over it, so they can follow the hover state in the same frame.
  const bool pressed = ImGui::InvisibleButton("Feedback", {width, height});
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) {
    draw_list.AddRectFilled({left, origin.y}, {left + width, origin.y + height},
                            theme::GetColorU32(theme::Role::kControlHovered), Scaled(kRounding));
  }
  const ImU32 color = theme::GetColorU32(hovered ? theme::Role::kText : theme::Role::kTextMuted);
  const ImVec2 icon_at = {left + Scaled(kPad), origin.y + Scaled(kTextDrop)};
  // The stroke grows with the font but stays at least one pixel wide: 1.2 for a font size of 16,
  // and 1 instead of 0.9 for 12.
  DrawIcon(draw_list, "feedback", icon_at, font_size, color, std::max(0.075f * font_size, 1.0f));
  DrawText(draw_list, {icon_at.x + font_size + Scaled(kPad), icon_at.y}, "Feedback", color);
  // The timer delays the tooltip until the pointer has rested on an item for half a second.
  if (hovered && ImGui::GetCurrentContext()->HoveredIdTimer > 0.5f) {
    ImGui::SetTooltip("Report a bug or send feedback with an annotated screenshot");
  }
  return pressed;
}

// Lays the bar out from both ends: Feedback and the units or measurement take the right, the
// tool's name and mode chips the left, then the selection summary if there is room. The hint area
// comes last because it gets what remains.
StatusBarResult StatusBarContent(const application::PresentationState& presentation, bool feedback_available) {
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  const StatusBarPainter painter(presentation);
  const ImVec2 window = ImGui::GetWindowPos();
  const float display_width = ImGui::GetIO().DisplaySize.x;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float bar_right = window.x + display_width - ImGui::GetStyle().WindowPadding.x;
  // Must match what FeedbackButton paints: an icon as wide as the font size, the text, and three
  // pads before, between and after them.
  const float feedback_width = ImGui::GetFontSize() + 3 * Scaled(kPad) + TextWidth("Feedback");
  const float feedback_left = bar_right - feedback_width;
  const float right = feedback_available ? feedback_left - 2 * Scaled(kSectionGap) : bar_right;
  const float drop = Scaled(kTextDrop);
  const float pad = Scaled(kPad);
  const float chip_pad = Scaled(kChipPad);
  const float height = RowHeight();
  draw_list.AddLine(window, {window.x + display_width, window.y}, theme::GetColorU32(theme::Role::kSeparator));

  // Both arms are views: mixing the literal with the string would make a temporary string the view outlives.
  const std::string_view tool =
      presentation.active_tool.empty() ? std::string_view("Ready") : std::string_view(presentation.active_tool);
  const float tool_width = TextWidth(tool, true);
  draw_list.AddRectFilled(origin, {origin.x + tool_width + 2 * chip_pad, origin.y + height},
                          theme::GetColorU32(theme::Role::kSelected), Scaled(kRounding));
  DrawText(draw_list, {origin.x + chip_pad, origin.y + drop}, tool, theme::GetColorU32(theme::Role::kText), true);
  // Gives the painted chip its tooltip and also moves ImGui's cursor past it, which the draw list
  // calls above don't do.
  ImGui::InvisibleButton("##tool", {tool_width + 2 * chip_pad, height});
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Editing context: %s", presentation.edit_path_label.c_str());

  float x = origin.x + tool_width + 2 * chip_pad;
  const float chips_start = x;
  for (const tools::StatusToggle& toggle : presentation.tool_modes) {
    if (!toggle.on) continue;
    const std::string text = fmt::format("\u2713 {}", toggle.label);
    const float chip = TextWidth(text) + 2 * pad;
    x += pad;
    draw_list.AddRectFilled({x, origin.y}, {x + chip, origin.y + height}, theme::GetColorU32(theme::Role::kAccentTint),
                            Scaled(kRounding));
    draw_list.AddRect({x, origin.y}, {x + chip, origin.y + height}, theme::GetColorU32(theme::Role::kAccent),
                      Scaled(kRounding));
    DrawText(draw_list, {x + pad, origin.y + drop}, text, theme::GetColorU32(theme::Role::kAccentStrong));
    x += chip;
  }
  const float chips_width = x - chips_start;
  if (chips_width > 0) {
    // The chips were painted without moving the cursor. A Dummy of their total width, joined on
    // with no spacing, makes the hint area start after them.
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy({chips_width, height});
  }

  // The units label and the measurement box share one place. The box wins as soon as a measurement
  // is active or the tool has examples to show as a placeholder.
  const bool units = presentation.measurement_state == 0 && presentation.tool_examples.empty();
  float limit = units ? painter.UnitsLabel(origin, right) : painter.MeasurementBox(origin, right);
  const bool units_shown = units && presentation.document_available;
  const float gap = Scaled(kSectionGap);
  // Undoes the gap UnitsLabel subtracted from its result, which gives back the label's left edge
  // for its button. The value is used only if the units are shown.
  const float units_left = limit + gap;
  if (!presentation.selection_summary.empty()) {
    const float summary = TextWidth(presentation.selection_summary);
    const float summary_x = limit - summary;
    // The summary appears whole or not at all. At scale 1, with limit 1000, a summary of 100 and x
    // at 400, the hint area keeps (900 - 28) - (400 + 14) = 458, which is enough. The limit then
    // moves to 872.
    if (summary > 0 && (summary_x - 2 * gap) - (x + gap) >= Scaled(kSummaryMinRoom)) {
      DrawText(draw_list, {summary_x, origin.y + drop}, presentation.selection_summary,
               theme::GetColorU32(theme::Role::kTextMuted));
      SeparatorAt(draw_list, summary_x - gap, origin.y);
      limit = summary_x - 2 * gap;
    }
  }

  ImGui::SameLine(0.0f, gap);
  const ImVec2 hint_at = ImGui::GetCursorScreenPos();
  const float room = std::max(limit - hint_at.x, 0.0f);
  const HintFit fit = painter.Fit(room);
  painter.HintArea(hint_at, limit, fit);
  // Claims the hint area as an item, so that the hover test below refers to it. It must stay the
  // last item submitted before that test, and its width is kept above zero.
  ImGui::Dummy({std::max(room, 1.0f), height});
  // A missing steps section needs no test of its own, since Fit hides the steps only after making
  // them compact.
  const bool overflows = fit.key_hints < presentation.tool_shortcuts.size() ||
                         fit.examples < presentation.tool_examples.size() || fit.compact_steps || fit.width > room;
  if (overflows && ImGui::IsItemHovered()) HintTooltip(presentation);
  StatusBarResult result;
  if (units_shown) {
    // The label was painted earlier without an item, so the cursor goes back over it to place its
    // hit area. This waits until the hint area is done, because that one relies on the running
    // cursor.
    ImGui::SetCursorScreenPos({units_left, origin.y});
    result.units = ImGui::InvisibleButton("Units", {std::max(right - units_left, 1.0f), height});
    if (ImGui::IsItemHovered() && ImGui::GetCurrentContext()->HoveredIdTimer > 0.5f) {
      ImGui::SetTooltip("Change units and precision in Model Settings");
    }
  }
  if (feedback_available) result.feedback = FeedbackButton(draw_list, origin, feedback_left, feedback_width);
  return result;
}

}  // namespace

// Joins the samples as a phrase: one gives "a", two give "a or b", three give "a, b or c". Without
// examples the result is empty.
std::string JoinTypingExamples(const application::PresentationState& presentation) {
  std::string joined;
  const auto& examples = presentation.tool_examples;
  for (size_t index = 0; index < examples.size(); ++index) {
    if (index > 0) joined += index + 1 == examples.size() ? " or " : ", ";
    joined += examples[index].text;
  }
  return joined;
}

StatusBarResult DrawStatusBar(const application::PresentationState& presentation, bool feedback_available) {
  const ImGuiViewport& viewport = *ImGui::GetMainViewport();
  const float display_height = ImGui::GetIO().DisplaySize.y;
  const float height = theme::Scaled(kStatusBarHeight);
  // Pins the bar to the bottom of the main viewport. On a display lower than the bar, the maximum
  // holds it at the top edge instead of moving it above.
  ImGui::SetNextWindowPos({viewport.Pos.x, viewport.Pos.y + std::max(display_height - height, 0.0f)});
  ImGui::SetNextWindowSize({ImGui::GetIO().DisplaySize.x, height});
  // The padding must stay pushed while the content is drawn, because StatusBarContent reads it
  // from the style to find the bar's right end.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, theme::Scaled(ImVec2{10, 6}));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, theme::GetColorVec4(theme::Role::kWindow));
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
  StatusBarResult result;
  // End is due even when Begin returns false; in that case the content is skipped and the default
  // result is returned.
  if (ImGui::Begin("Status bar", nullptr, kFlags)) result = StatusBarContent(presentation, feedback_available);
  ImGui::End();
  ImGui::PopStyleColor();
  // The count must match the three style variables pushed above, or the style leaks into windows
  // drawn later.
  ImGui::PopStyleVar(3);
  return result;
}

}  // namespace gui::detail
