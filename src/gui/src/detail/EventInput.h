// Window events turned into Dear ImGui's input state. Dear ImGui 1.86 samples key and button state once per
// frame, so a press released before the next frame is shown held for that one frame, and its release in the
// frame after. A button pressed again before its release was shown waits a frame, so that each press counts.
// Characters reach the text fields during the frame, after keys the frame's shortcuts already acted on: a key that
// acts on text and characters typed before or after it in the same frame would change places, so the later of the
// two, and everything after it, waits for the next frame. The frame reads one pointer position, so pointer moves after
// a press or release wait for the next frame too, as does a release after the moves of a drag: a drag starts where
// the button went down and ends where it went up.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/WindowEvent.h"

struct ImGuiIO;

namespace gui::detail {

class EventInput {
 public:
  // Tells Dear ImGui which window-system key codes its navigation and text editing keys have.
  static void MapKeys(ImGuiIO& io);
  // Records the event; characters go to the text input at once.
  void Feed(const platform::WindowEvent& event, ImGuiIO& io);
  // Before each new frame: writes what the frame sees and starts collecting for the next one.
  void BeginFrame(ImGuiIO& io, float pixel_scale);
  // Input arrived since the last frame, or the frame shows a press whose release is still due.
  [[nodiscard]] bool Pending() const;

 private:
  static constexpr size_t kKeyCount = 512;
  static constexpr size_t kButtonCount = 5;

  // Events held beyond this are fed at once, out of order, rather than kept without bound.
  static constexpr size_t kMaxHeldEvents = 4096;

  void SetModifiers(uint32_t modifiers);
  // Whether the event would change places with input already fed for this frame.
  [[nodiscard]] bool OutOfOrder(const platform::WindowEvent& event) const;
  void Apply(const platform::WindowEvent& event, ImGuiIO& io);

  std::bitset<kKeyCount> keys_down_;
  std::bitset<kKeyCount> keys_pressed_;
  std::bitset<kKeyCount> keys_shown_;
  std::bitset<kButtonCount> buttons_down_;
  std::bitset<kButtonCount> buttons_pressed_;
  std::bitset<kButtonCount> buttons_shown_;
  // Shown down at the last frame, but up since then (or already up, shown only for a press).
  std::bitset<kButtonCount> buttons_up_since_shown_;
  uint32_t modifiers_down_ = 0;
  uint32_t modifiers_pressed_ = 0;
  uint32_t modifiers_shown_ = 0;
  float mouse_x_ = 0;
  float mouse_y_ = 0;
  bool mouse_inside_ = false;
  float wheel_x_ = 0;
  float wheel_y_ = 0;
  bool received_ = false;
  // Fed for this frame: characters, and keys that act on text or run shortcuts.
  bool typed_ = false;
  bool acted_ = false;
  // Fed for this frame: a button went down or up; the pointer moved with a button held.
  bool buttons_changed_ = false;
  bool dragged_ = false;
  // Events waiting for a later frame, in arrival order.
  std::vector<platform::WindowEvent> held_;
};

}  // namespace gui::detail
