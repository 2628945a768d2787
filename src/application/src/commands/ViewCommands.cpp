// The built-in commands of the View menu.
#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "application/presentation/PresentationState.h"
#include "detail/CommandBuilders.h"

namespace application::detail {
namespace {

// Registers the View menu's commands in four groups: zoom and standard views, projection and face
// style, display toggles, and scenes. Plain commands queue a fixed action, while checkable ones
// add a test that tells whether they are checked. Toggles can't use a fixed action, because the
// value they send depends on the state at the moment they run, so their run callbacks build it
// from the presentation. Commands that differ in a few values are made from small tables of rows.
constexpr char kView[] = "View";

// A toggle sends all three flags of its group: the toggled one inverted, the other two as the user sees them now.
RunCommand ToggleReveal(bool RevealHiddenAction::*flag) {
  return [flag](const PresentationState& presentation, std::vector<Action>& actions) {
    RevealHiddenAction action{.hidden_geometry = presentation.show_hidden_geometry,
                              .hidden_objects = presentation.show_hidden_objects,
                              .guides = presentation.show_guides};
    // With hidden geometry on, hidden objects off and guides on, toggling guides sends on, off,
    // off. The flag pointer picks the one field to invert, so a single lambda serves the whole
    // group.
    action.*flag = !(action.*flag);
    actions.push_back(action);
  };
}

// Works like ToggleReveal, for the section group. The action carries all three values, so each
// must be filled from the presentation: one left out would be sent with its default and could
// switch a display the user didn't touch.
RunCommand ToggleSectionDisplay(bool ShowSectionDisplayAction::*flag) {
  return [flag](const PresentationState& presentation, std::vector<Action>& actions) {
    ShowSectionDisplayAction action{.section_planes = presentation.show_section_planes,
                                    .section_cuts = presentation.show_section_cuts,
                                    .section_fill = presentation.show_section_fill};
    action.*flag = !(action.*flag);
    actions.push_back(action);
  };
}

void AddZoomCommands(CommandRegistry& registry) {
  AddQueued(registry, {.id = "view.zoom_extents",
                       .title = "Zoom Extents",
                       .category = kView,
                       .keywords = "fit,frame,all",
                       .default_shortcut = ShortcutCommand::kZoomExtents,
                       .enabled = &PresentationState::editable,
                       .action = ZoomExtentsAction{}});
  // Tests for selection bounds and not just for a selection, since there must be an extent to zoom
  // to.
  AddQueued(registry, {.id = "view.zoom_selection",
                       .title = "Zoom Selection",
                       .category = kView,
                       .keywords = "fit,frame",
                       .enabled = &PresentationState::has_selection_bounds,
                       .action = ZoomSelectionAction{}});
  struct StandardView {
    uint32_t view;
    std::string_view title;
    std::string_view key;
  };
  // The view number travels unchanged into SetStandardViewAction, so the numbers must agree with
  // its handler; the order of the rows doesn't matter to it.
  for (const StandardView& row :
       {StandardView{0, "Iso", "iso"}, StandardView{1, "Top", "top"}, StandardView{2, "Bottom", "bottom"},
        StandardView{3, "Front", "front"}, StandardView{4, "Back", "back"}, StandardView{5, "Left", "left"},
        StandardView{6, "Right", "right"}}) {
    // The key makes the id and the title makes the label: the row {1, "Top", "top"} becomes
    // "view.standard.top" and queues view 1.
    AddQueued(registry, {.id = fmt::format("view.standard.{}", row.key),
                         .title = std::string(row.title),
                         .category = "View > Standard Views",
                         .keywords = "camera",
                         .enabled = &PresentationState::editable,
                         .action = SetStandardViewAction{.view = row.view}});
  }
}

// Projection and face style set their value whatever the current state, so choosing the checked entry is harmless.
void AddProjectionAndFaceStyleCommands(CommandRegistry& registry) {
  struct Projection {
    bool perspective;
    std::string_view title;
    std::string_view id;
  };
  // The two rows compare the same bool with true and with false, so exactly one of them is checked
  // at a time.
  for (const Projection& row : {Projection{true, "Perspective", "view.perspective"},
                                Projection{false, "Parallel Projection", "view.parallel_projection"}}) {
    // The checked lambda copies the row's value instead of referring to the row, because the rows
    // are gone once the loop ends while the test is called later.
    AddCheck(registry,
             {.id = std::string(row.id),
              .title = std::string(row.title),
              .category = kView,
              .enabled = &PresentationState::editable,
              .checked = [perspective = row.perspective](
                             const PresentationState& presentation) { return presentation.perspective == perspective; },
              .run = Queue(SetProjectionAction{.perspective = row.perspective})});
  }
  struct FaceStyle {
    std::string_view detail;
    int32_t style;
    std::string_view title;
    std::string_view key;
  };
  // The style number is used twice, compared with the presentation's face_style for the check mark
  // and sent in the action. If face_style held a value outside 0 to 2, none of the three would be
  // checked.
  for (const FaceStyle& row :
       {FaceStyle{"Opaque faces", 0, "Shaded", "shaded"},
        FaceStyle{"See-through faces: snap to and select edges and points behind them", 1, "X-ray", "xray"},
        FaceStyle{"Edges only; faces can't be selected", 2, "Wireframe", "wireframe"}}) {
    // The rows store the style as a signed number to compare it with face_style, while the action
    // takes an unsigned one. The cast loses nothing, as the rows hold just 0, 1 and 2.
    AddCheck(registry,
             {.id = fmt::format("view.face_style.{}", row.key),
              .title = std::string(row.title),
              .category = "View > Face Style",
              .detail = std::string(row.detail),
              .enabled = &PresentationState::editable,
              .checked = [style = row.style](
                             const PresentationState& presentation) { return presentation.face_style == style; },
              .run = Queue(SetFaceStyleAction{.style = static_cast<uint32_t>(row.style)})});
  }
}

void AddDisplayToggles(CommandRegistry& registry) {
  // Each row pairs the presentation flag that drives the check mark with the action field to
  // invert. The two must name the same display, or a click would change something other than what
  // the check mark shows.
  struct RevealToggle {
    std::string_view id;
    std::string_view title;
    bool PresentationState::*shown;
    bool RevealHiddenAction::*flag;
  };
  for (const RevealToggle& row :
       {RevealToggle{"view.hidden_geometry", "Hidden Geometry", &PresentationState::show_hidden_geometry,
                     &RevealHiddenAction::hidden_geometry},
        RevealToggle{"view.hidden_objects", "Hidden Objects", &PresentationState::show_hidden_objects,
                     &RevealHiddenAction::hidden_objects},
        RevealToggle{"view.guides", "Guides", &PresentationState::show_guides, &RevealHiddenAction::guides}}) {
    AddCheck(registry, {.id = std::string(row.id),
                        .title = std::string(row.title),
                        .category = kView,
                        .enabled = &PresentationState::editable,
                        .checked = row.shown,
                        .run = ToggleReveal(row.flag)});
  }
  AddCheck(registry, {.id = "view.axes",
                      .title = "Axes",
                      .category = kView,
                      .enabled = &PresentationState::editable,
                      .checked = &PresentationState::show_axes,
                      .run = [](const PresentationState& presentation, std::vector<Action>& actions) {
                        // The axes stand alone in their action, so this inverts one value and has
                        // no others to carry along.
                        actions.push_back(ShowAxesAction{.show = !presentation.show_axes});
                      }});
  // The shown sun may be a preview; the toggle inverts what is shown and applies it to the model's settings.
  AddCheck(registry, {.id = "view.shadows",
                      .title = "Shadows",
                      .category = kView,
                      .enabled = &PresentationState::model_settings_enabled,
                      .checked = &PresentationState::shadows,
                      .run = [](const PresentationState& presentation, std::vector<Action>& actions) {
                        // Starts from a copy of the whole sun, so that its other settings are sent
                        // unchanged along with the shadows.
                        SetSunAction action{.sun = presentation.sun};
                        // Inverts the same flag the check mark reads, so a click always flips what
                        // the user sees there, whatever the copied sun holds in its own shadows
                        // field.
                        action.sun.shadows = !presentation.shadows;
                        actions.push_back(std::move(action));
                      }});
  struct SectionToggle {
    std::string_view id;
    std::string_view title;
    bool PresentationState::*shown;
    bool ShowSectionDisplayAction::*flag;
    // Rows need a test of their own here because the fill has a stricter condition than the other
    // two; the type holds a member pointer as well as a lambda.
    PresentationTest enabled;
  };
  for (const SectionToggle& row :
       {SectionToggle{"view.section_planes", "Section Planes", &PresentationState::show_section_planes,
                      &ShowSectionDisplayAction::section_planes, &PresentationState::editable},
        SectionToggle{"view.section_cuts", "Section Cuts", &PresentationState::show_section_cuts,
                      &ShowSectionDisplayAction::section_cuts, &PresentationState::editable},
        // A fill is drawn only on the cuts, so it cannot be switched while they are hidden.
        SectionToggle{"view.section_fill", "Section Fill", &PresentationState::show_section_fill,
                      &ShowSectionDisplayAction::section_fill, [](const PresentationState& presentation) {
                        return presentation.editable && presentation.show_section_cuts;
                      }}}) {
    AddCheck(registry, {.id = std::string(row.id),
                        .title = std::string(row.title),
                        .category = kView,
                        .enabled = row.enabled,
                        .checked = row.shown,
                        .run = ToggleSectionDisplay(row.flag)});
  }
}

// Play needs at least two scenes, so with none or a single one it stays disabled. It also requires
// that nothing is playing, while CanStopScenes requires the opposite, so Play and Stop are never
// enabled together.
bool CanPlayScenes(const PresentationState& presentation) {
  return presentation.editable && !presentation.scenes_playing && presentation.scene_names.size() >= 2;
}

// Doesn't look at the number of scenes: playback can still be stopped if scenes were removed while
// it ran.
bool CanStopScenes(const PresentationState& presentation) {
  return presentation.editable && presentation.scenes_playing;
}

void AddSceneCommands(CommandRegistry& registry) {
  constexpr char kScenes[] = "View > Scenes";
  AddQueued(registry, {.id = "view.scenes.add",
                       .title = "Add Scene",
                       .category = kScenes,
                       .enabled = &PresentationState::editable,
                       .action = AddSceneAction{}});
  AddQueued(registry, {.id = "view.scenes.play",
                       .title = "Play Scenes",
                       .category = kScenes,
                       .enabled = CanPlayScenes,
                       .action = PlayScenesAction{}});
  AddQueued(registry, {.id = "view.scenes.stop",
                       .title = "Stop Scenes",
                       .category = kScenes,
                       .enabled = CanStopScenes,
                       .action = StopScenesAction{}});
}

}  // namespace

// The order of these calls is the order in which the groups are added to the registry; the groups
// don't depend on one another.
void RegisterViewCommands(CommandRegistry& registry) {
  AddZoomCommands(registry);
  AddProjectionAndFaceStyleCommands(registry);
  AddDisplayToggles(registry);
  AddSceneCommands(registry);
}

}  // namespace application::detail
