// What commands and menus ask the interface itself to open.
#pragma once

#include <cstdint>

namespace gui {

enum class MenuRequest : int32_t {
  kExportImage = 0,
  kExportAnimation = 1,
  kShowScriptConsole = 2,
  kAddText3d = 3,
  kEditText3d = 4,
  kDivide = 5,
  kBackdropColor = 6,
  // The palette is applied again at the next frame.
  kApplyTheme = 7,
  kKeyboardShortcuts = 8,
  kCommandPalette = 9,
  kResetLayout = 10,
  kFeedback = 11,
  kAbout = 12,
  kDiagnostics = 13,
  kWelcome = 14,
};

}  // namespace gui
