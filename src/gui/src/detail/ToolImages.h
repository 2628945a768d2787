// The tools' cursors as window cursors, taken once per tool kind (their icons come from the icon atlas, see
// ToolIcons.h). The window system offers at most 16 tries at tool cursors, failures counted; the cursors GLFW 3.3
// lacks (resize-all, the diagonals, not-allowed) are made from our own artwork.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "detail/CursorChoice.h"
#include "platform/Window.h"

namespace application {
struct ToolEntryPresentation;
}

namespace gui::detail {

struct CursorMaker {
  std::function<platform::CursorId(int32_t width, int32_t height, const std::vector<uint8_t>& rgba, int32_t hotspot_x,
                                   int32_t hotspot_y)>
      create = platform::CreateCursor;
  std::function<void(platform::CursorId)> destroy = platform::DestroyCursor;
};

// A standard shape, or a cursor made from pixels.
struct WindowCursor {
  platform::StandardCursor standard = platform::StandardCursor::kArrow;
  platform::CursorId custom = 0;
  friend bool operator==(const WindowCursor&, const WindowCursor&) = default;
};

class ToolImages {
 public:
  static constexpr int32_t kCursorTries = 16;

  explicit ToolImages(CursorMaker maker = {});
  ~ToolImages();
  ToolImages(const ToolImages&) = delete;
  ToolImages& operator=(const ToolImages&) = delete;

  // Takes the entry's cursor the first time its tool kind is seen; later calls change nothing.
  void Register(const application::ToolEntryPresentation& entry);
  // What the window shows for the choice: a tool without a cursor of its own shows the arrow.
  WindowCursor Resolve(const CursorChoice& choice);
  [[nodiscard]] int32_t CursorTries() const { return cursor_tries_; }
  // Gives back every cursor, and starts counting tries afresh.
  void Release();

 private:
  CursorMaker maker_;
  // By tool kind; 0 for a tool whose cursor was refused or not tried.
  std::unordered_map<uint32_t, platform::CursorId> cursors_;
  int32_t cursor_tries_ = 0;
  // The artwork cursors by shape, made on first use; 0 when refused.
  std::unordered_map<int32_t, platform::CursorId> artwork_cursors_;
};

}  // namespace gui::detail
