// Registering the interface's own commands: dialogs, environment, shading, theme, shortcuts, palette, Help.
#include "detail/InterfaceCommands.h"

#include <string>

#include "application/presentation/PresentationState.h"

namespace gui::detail {
namespace {

using RequestCallback = decltype(InterfaceCommandContext::request);

// Builds the commands that belong to the interface itself and adds them to the shared registry.
// Each command is a pair of callbacks: describe is asked for the title, enabled state and check
// mark, and run appends actions or passes a menu request to the context's callback. Two factories
// cover the common shapes, one for requests that open something and one for checked choices. The
// callbacks keep pointers and references to the context's options, environment and theme mode, so
// those objects must outlive the registered commands.
application::SetEnvironmentAction EnvironmentAction(const EnvironmentSettings& environment) {
  return {.mode = environment.mode, .backdrop = environment.backdrop, .shading = environment.shading};
}

// Opens an interface window or dialog; never a check item and never a reason.
application::Command MakeRequestCommand(std::string id, std::string category, std::string title,
                                        std::function<bool(const application::PresentationState&)> enabled,
                                        MenuRequest request_value, const RequestCallback& request,
                                        std::string keywords) {
  // The title, predicate and request callback are stored in the lambdas by value, so the command
  // doesn't depend on this call's parameters. The predicate runs again on every describe, which
  // keeps the enabled state current.
  return {.id = std::move(id),
          .category = std::move(category),
          .keywords = std::move(keywords),
          .describe =
              [title = std::move(title), enabled = std::move(enabled)](const application::PresentationState& state) {
                return application::CommandState{.title = title, .enabled = enabled(state)};
              },
          .run =
              [request, request_value](const application::PresentationState& presentation,
                                       std::vector<application::Action>& actions) {
                // An empty callback turns the command into a no-op; calling an empty std::function
                // would throw.
                if (request) request(request_value, presentation, actions);
              }};
}

// Serves as the enabled predicate of request commands that have no condition.
bool Always(const application::PresentationState&) {
  return true;
}

// Always enabled, checked while the rule holds; the description shows as the menu entry's tooltip.
application::Command MakeCheckedCommand(std::string id, std::string category, std::string title,
                                        std::function<bool()> checked,
                                        std::function<void(std::vector<application::Action>&)> action,
                                        std::string description, std::string keywords) {
  // The checked rule is evaluated inside describe, not here, so the mark follows later changes to
  // the setting whichever way they were made.
  return {.id = std::move(id),
          .category = std::move(category),
          .keywords = std::move(keywords),
          .describe =
              [title = std::move(title), checked = std::move(checked),
               description = std::move(description)](const application::PresentationState&) {
                return application::CommandState{
                    .title = title, .enabled = true, .detail = description, .checked = checked()};
              },
          .run = [action = std::move(action)](const application::PresentationState&,
                                              std::vector<application::Action>& actions) { action(actions); }};
}

void RegisterExportCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  // The pointer is captured, not the options themselves, so switching an option later changes the
  // answer of the next describe.
  const GuiOptions* options = context.options;
  registry.Add(MakeRequestCommand(
      "file.save_image", "File", "Save to Image...",
      [options](const application::PresentationState& state) {
        return options->image_and_animation_export && state.export_enabled;
      },
      MenuRequest::kExportImage, context.request, "export,png,jpg,screenshot,render"));
  registry.Add(MakeRequestCommand(
      "file.export_animation", "File", "Export Animation...",
      [options](const application::PresentationState& state) {
        // An animation needs at least two scenes: with one scene the entry is disabled, with two
        // it becomes available.
        return options->image_and_animation_export && state.export_enabled && state.scene_names.size() >= 2;
      },
      MenuRequest::kExportAnimation, context.request, "video,movie,mp4"));
  // The script's output shows in the console, so running one opens it too.
  registry.Add({.id = "file.run_script",
                .category = "File",
                .keywords = "javascript,macro",
                .describe =
                    [](const application::PresentationState& state) {
                      return application::CommandState{.title = "Run Script...",
                                                       .enabled = state.scripting_available && state.export_enabled};
                    },
                .run =
                    [request = context.request](const application::PresentationState& presentation,
                                                std::vector<application::Action>& actions) {
                      // The script request is queued whether or not a request callback exists;
                      // only opening the console depends on that callback.
                      actions.emplace_back(application::RequestRunScriptAction{});
                      if (request) request(MenuRequest::kShowScriptConsole, presentation, actions);
                    }});
  registry.Add(MakeRequestCommand(
      "edit.divide", "Edit", "Divide...", [](const application::PresentationState& state) { return state.can_divide; },
      MenuRequest::kDivide, context.request, "split,segments"));
  registry.Add(MakeRequestCommand(
      "edit.text_3d.add", "Edit", "Add 3D Text...",
      [](const application::PresentationState& state) { return state.editable; }, MenuRequest::kAddText3d,
      context.request, "lettering,type"));
  // Editing needs more than adding does: the document must be editable and the state must also
  // hold a text to edit.
  registry.Add(MakeRequestCommand(
      "edit.text_3d.edit", "Edit", "Edit 3D Text...",
      [](const application::PresentationState& state) { return state.editable && state.text_3d_edit.has_value(); },
      MenuRequest::kEditText3d, context.request, "lettering,type"));
}

void RegisterEnvironmentCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  // Both lambdas below hold this reference, so the context's pointer must not be null and the
  // settings must stay at the same address.
  EnvironmentSettings& environment = *context.environment;
  constexpr const char* kTitles[] = {"Studio", "Sky", "Plain"};
  constexpr const char* kIds[] = {"view.environment.studio", "view.environment.sky", "view.environment.plain"};
  // The loop index is both the position in the two tables and the stored mode, so index 1 is "Sky"
  // with the id "view.environment.sky". Reordering one table alone would attach a title to the
  // wrong mode.
  for (int32_t mode = 0; mode < 3; ++mode) {
    // Every run restates the environment, also when the mode was already set.
    registry.Add(MakeCheckedCommand(
        kIds[mode], "View > Environment", kTitles[mode], [&environment, mode] { return environment.mode == mode; },
        [&environment, mode](std::vector<application::Action>& actions) {
          // The mode is set before the action is built from the same settings. Choosing Sky thus
          // sends mode 1 together with the backdrop and shading already in effect; the other order
          // would send the previous mode.
          environment.mode = mode;
          actions.emplace_back(EnvironmentAction(environment));
        },
        "", "backdrop,background"));
  }
  // This entry opens a dialog and so is a plain request without a check mark, although it shares
  // the submenu with the checked modes.
  registry.Add(MakeRequestCommand("view.environment.backdrop_color", "View > Environment", "Backdrop Color...", Always,
                                  MenuRequest::kBackdropColor, context.request, "background"));
}

void RegisterShadingCommands(application::CommandRegistry& registry, EnvironmentSettings& environment) {
  // Keeps id, title and description side by side, so that one row can't get out of step with
  // another.
  struct Row {
    const char* id;
    const char* title;
    const char* description;
  };
  constexpr Row kRows[] = {
      {"view.shading.standard", "Standard", "Material colors and images under an even modeling light"},
      {"view.shading.pbr", "PBR",
       "Physically based rendering: metallic, roughness, normal and opacity maps, reflections and filmic tone "
       "mapping"}};
  // As with the environment modes, the row's position is the value stored and compared: 0 for
  // Standard, 1 for PBR.
  for (int32_t shading = 0; shading < 2; ++shading) {
    registry.Add(MakeCheckedCommand(
        kRows[shading].id, "View > Shading", kRows[shading].title,
        [&environment, shading] { return environment.shading == shading; },
        [&environment, shading](std::vector<application::Action>& actions) {
          // The change goes through SetShading, which is given the action list as well, instead of
          // assigning the field here.
          environment.SetShading(shading, actions);
        },
        kRows[shading].description, "render,lighting"));
  }
}

void RegisterThemeCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  constexpr const char* kTitles[] = {"Dark", "Light", "Match System"};
  constexpr const char* kIds[] = {"view.theme.dark", "view.theme.light", "view.theme.system"};
  for (uint8_t value = 0; value < 3; ++value) {
    // The table position is cast straight to the enum, so titles and ids have to stay in the order
    // of ThemeMode's values.
    const auto mode = static_cast<theme::ThemeMode>(value);
    // Each command copies this pointer and reads through it when described. After a switch, the
    // new mode's entry shows the check and the former one loses it without registering again.
    theme::ThemeMode* current = context.theme_mode;
    registry.Add({.id = kIds[value],
                  .category = "View > Theme",
                  .keywords = "appearance,colors,dark mode",
                  .describe =
                      [title = std::string(kTitles[value]), current, mode](const application::PresentationState&) {
                        return application::CommandState{.title = title, .enabled = true, .checked = *current == mode};
                      },
                  // Every run re-applies the palette and restates the mode, also when it was already set.
                  .run =
                      [request = context.request, current, mode](const application::PresentationState& presentation,
                                                                 std::vector<application::Action>& actions) {
                        *current = mode;
                        // The chosen mode is already stored at this point, so a handler that reads
                        // the shared setting finds the new value. The action that follows is
                        // queued even without a handler.
                        if (request) request(MenuRequest::kApplyTheme, presentation, actions);
                        actions.emplace_back(application::SetInterfaceThemeAction{.mode = mode});
                      }});
  }
}

void RegisterWindowAndHelpCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  registry.Add(MakeRequestCommand("window.keyboard_shortcuts", "Window", "Keyboard Shortcuts...", Always,
                                  MenuRequest::kKeyboardShortcuts, context.request, "hotkeys,keys,bindings"));
  registry.Add(MakeRequestCommand("window.reset_layout", "Window", "Reset workspace layout", Always,
                                  MenuRequest::kResetLayout, context.request, "panels"));
  // Held in a variable first because the factory takes no shortcut; the default one has to be set
  // before the command is moved into the registry.
  application::Command search =
      MakeRequestCommand("help.search_commands", "Help", "Search Commands...", Always, MenuRequest::kCommandPalette,
                         context.request, "command palette,find");
  search.default_shortcut = application::ShortcutCommand::kSearchCommands;
  registry.Add(std::move(search));
  registry.Add(MakeRequestCommand("help.welcome", "Help", "Welcome Screen", Always, MenuRequest::kWelcome,
                                  context.request, "samples,start,new"));
  registry.Add(MakeRequestCommand("help.about", "Help", "About Quarvel...", Always, MenuRequest::kAbout,
                                  context.request, "version"));
}

}  // namespace

// Returns the command and leaves adding it to the caller. The can_send callback is copied and
// asked on each describe, and when it is empty the entry is simply disabled.
application::Command MakeFeedbackCommand(const InterfaceCommandContext& context) {
  return MakeRequestCommand(
      "help.feedback", "Help", "Report a Bug or Send Feedback...",
      [can_send = context.can_send_feedback](const application::PresentationState&) { return can_send && can_send(); },
      MenuRequest::kFeedback, context.request, "bug,issue,contact");
}

// Adds the groups in a fixed order. The registry keeps callbacks that point into what the context
// refers to, while the context structure itself is needed only during this call.
void RegisterInterfaceCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  RegisterExportCommands(registry, context);
  RegisterEnvironmentCommands(registry, context);
  RegisterShadingCommands(registry, *context.environment);
  RegisterThemeCommands(registry, context);
  RegisterWindowAndHelpCommands(registry, context);
}

// Wraps a function that makes a menu entry, so the same entry can also be used as a command.
// Describe and run each call it afresh, so label, state and action reflect that moment rather than
// the time of registration.
application::Command MakeMenuEntryCommand(std::string id, std::string category, std::function<MenuEntry()> entry,
                                          std::string keywords) {
  return {.id = std::move(id),
          .category = std::move(category),
          .keywords = std::move(keywords),
          .describe =
              [entry](const application::PresentationState&) {
                MenuEntry made = entry();
                return application::CommandState{.title = std::move(made.label),
                                                 .enabled = made.enabled,
                                                 .detail = std::move(made.tooltip),
                                                 .checked = made.checked};
              },
          .run =
              [entry](const application::PresentationState&, std::vector<application::Action>&) {
                // An entry without an action does nothing. The entry is kept in a local so that
                // its action stays alive while it runs.
                if (MenuEntry made = entry(); made.action) made.action();
              }};
}

}  // namespace gui::detail
