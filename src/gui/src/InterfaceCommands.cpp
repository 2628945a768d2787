#include "detail/InterfaceCommands.h"

#include <string>

#include "application/PresentationState.h"

namespace gui::detail {
namespace {

application::SetEnvironmentAction EnvironmentAction(const EnvironmentSettings& environment) {
  return {.mode = environment.mode, .backdrop = environment.backdrop, .shading = environment.shading};
}

// Always enabled, checked while the rule holds; the description shows as the menu entry's tooltip.
application::Command MakeCheckedCommand(std::string id, std::string category, std::string title,
                                        std::function<bool()> checked,
                                        std::function<void(std::vector<application::Action>&)> action,
                                        std::string description, std::string keywords) {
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

void RegisterEnvironmentCommands(application::CommandRegistry& registry, EnvironmentSettings& environment) {
  constexpr const char* kTitles[] = {"Studio", "Sky", "Plain"};
  constexpr const char* kIds[] = {"view.environment.studio", "view.environment.sky", "view.environment.plain"};
  for (int32_t mode = 0; mode < 3; ++mode) {
    // Every run restates the environment, also when the mode was already set.
    registry.Add(MakeCheckedCommand(
        kIds[mode], "View > Environment", kTitles[mode], [&environment, mode] { return environment.mode == mode; },
        [&environment, mode](std::vector<application::Action>& actions) {
          environment.mode = mode;
          actions.emplace_back(EnvironmentAction(environment));
        },
        "", "backdrop,background"));
  }
}

void RegisterBackdropColorCommand(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  registry.Add({.id = "view.environment.backdrop_color",
                .category = "View > Environment",
                .keywords = "background",
                .describe =
                    [](const application::PresentationState&) {
                      return application::CommandState{.title = "Backdrop Color...", .enabled = true};
                    },
                .run =
                    [request = context.request](const application::PresentationState& presentation,
                                                std::vector<application::Action>& actions) {
                      if (request) request(MenuRequest::kBackdropColor, presentation, actions);
                    }});
}

void RegisterShadingCommands(application::CommandRegistry& registry, EnvironmentSettings& environment) {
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
  for (int32_t shading = 0; shading < 2; ++shading) {
    registry.Add(MakeCheckedCommand(
        kRows[shading].id, "View > Shading", kRows[shading].title,
        [&environment, shading] { return environment.shading == shading; },
        [&environment, shading](std::vector<application::Action>& actions) {
          environment.SetShading(shading, actions);
        },
        kRows[shading].description, "render,lighting"));
  }
}

void RegisterThemeCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  constexpr const char* kTitles[] = {"Dark", "Light", "Match System"};
  constexpr const char* kIds[] = {"view.theme.dark", "view.theme.light", "view.theme.system"};
  for (uint8_t value = 0; value < 3; ++value) {
    const auto mode = static_cast<theme::ThemeMode>(value);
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
                        if (request) request(MenuRequest::kApplyTheme, presentation, actions);
                        actions.emplace_back(application::SetInterfaceThemeAction{.mode = mode});
                      }});
  }
}

}  // namespace

void RegisterInterfaceCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context) {
  RegisterEnvironmentCommands(registry, *context.environment);
  RegisterBackdropColorCommand(registry, context);
  RegisterShadingCommands(registry, *context.environment);
  RegisterThemeCommands(registry, context);
}

}  // namespace gui::detail
