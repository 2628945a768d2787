// Registering the built-in tools' vector icons in the atlas and finding a tool's icon texture.
#include "detail/ToolIcons.h"

#include <algorithm>
#include <string>

#include "gui/IconAtlas.h"
#include "tools/CursorDocuments.h"
#include "tools/ToolTable.h"

namespace gui::detail {
namespace {

std::string AtlasName(std::string_view icon) {
  return "tool/" + std::string(icon);
}

}  // namespace

void RegisterToolIcons(IconAtlas& atlas) {
  for (const tools::ToolSpec& spec : tools::kToolTable) {
    if (spec.icon.empty()) continue;
    const tools::CursorDocument* document = tools::FindCursorDocument("icons/" + std::string(spec.icon));
    // The artwork is part of the program and tested; a tool without it shows the stand-in.
    if (document != tools::kCursorDocuments.end()) (void)atlas.RegisterIcon(AtlasName(spec.icon), document->text);
  }
}

std::optional<ImTextureID> ToolIconTexture(tools::ToolKind kind, float size) {
  const auto spec = std::ranges::find(tools::kToolTable, kind, &tools::ToolSpec::kind);
  if (spec == tools::kToolTable.end() || spec->icon.empty()) return std::nullopt;
  return IconTexture(AtlasName(spec->icon), size);
}

}  // namespace gui::detail
