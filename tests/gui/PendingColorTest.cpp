/*
 * Checks that a colour edited with the mouse button down is held back and sent once, on release.
 * RunFrames plays a list of scripted frames through PendingColor, calling Check, Shown and Note in
 * that order, and records what was sent and shown for the tests to compare.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "detail/PendingColor.h"

namespace gui::detail {
namespace {

using Rgba = PendingColor::Rgba;

constexpr Rgba kModel{0.1f, 0.2f, 0.3f, 1.0f};

// The defaults describe a frame with the button held and no change, so a script names only what
// differs.
struct Frame {
  bool keep = true;
  bool changed = false;
  float red = 0.0f;
  bool button_down = true;
  // Not drawn in this frame: neither Check nor Note runs.
  bool skipped = false;
};

// Runs the frames from frame 1 on and lists what each sent (the red channel) and what the field showed.
struct Outcome {
  // Both lists get one entry per drawn frame; an empty entry here means that nothing was sent.
  std::vector<std::optional<float>> sent;
  std::vector<float> shown;
};

Outcome RunFrames(const std::vector<Frame>& frames) {
  PendingColor pending;
  Outcome outcome;
  int32_t number = 0;
  for (const Frame& frame : frames) {
    // Counted before the skip, so the frame after a skipped one arrives with a gap in its number.
    ++number;
    if (frame.skipped) continue;
    // Runs before Shown, so a held colour that is dropped is already gone from this frame's field.
    pending.Check(frame.keep, number);
    // Read before Note, so a change shows one frame later: 0.5 is set in frame 1 and shown in
    // frame 2. The model's colour is never updated here, which is why the last frame shows 0.1
    // again.
    Rgba value = pending.Shown(kModel);
    outcome.shown.push_back(value[0]);
    if (frame.changed) value[0] = frame.red;
    const std::optional<Rgba> sent = pending.Note(frame.changed, value, number, frame.button_down);
    outcome.sent.push_back(sent ? std::optional<float>((*sent)[0]) : std::nullopt);
  }
  return outcome;
}

TEST(PendingColorTest, ADragSendsOneColourOnReleaseAndAKeyboardChangeAtOnce) {
  const Outcome drag = RunFrames({
      {.changed = true, .red = 0.5f},
      {.changed = true, .red = 0.6f},
      {},
      {.changed = true, .red = 0.7f},
      {.button_down = false},
      {.button_down = false},
  });
  EXPECT_EQ(drag.sent, (std::vector<std::optional<float>>{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.7f,
                                                          std::nullopt}));
  EXPECT_EQ(drag.shown, (std::vector<float>{0.1f, 0.5f, 0.6f, 0.6f, 0.7f, 0.1f}))
      << "the held colour shows while the model still has the old one";

  const Outcome typed = RunFrames({{.changed = true, .red = 0.4f, .button_down = false}});
  EXPECT_EQ(typed.sent, (std::vector<std::optional<float>>{0.4f}));
}

TEST(PendingColorTest, AHeldColourIsDroppedWithoutAnEditWhenItsTargetGoesOrAFrameIsMissed) {
  // The target goes in the same frame as the release, and dropping the colour wins over sending
  // it.
  const Outcome other_target = RunFrames({{.changed = true, .red = 0.5f}, {.keep = false, .button_down = false}});
  EXPECT_EQ(other_target.sent, (std::vector<std::optional<float>>{std::nullopt, std::nullopt}));
  EXPECT_EQ(other_target.shown.back(), 0.1f);

  const Outcome missed = RunFrames({{.changed = true, .red = 0.5f}, {.skipped = true}, {.button_down = false}});
  EXPECT_EQ(missed.sent, (std::vector<std::optional<float>>{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace gui::detail
