// A seam for tests of the encoder's fallbacks: a list of tables written in runs finds the window of its last run too
// small, as a bound that fell short would leave it.
#pragma once

#include <cstdint>

namespace model::project {

// While one is alive, the next `lists` lists whose tables are written in runs have their last run outgrow its
// window; the lists after them are written as usual. One at a time, made and read on a test's thread.
class ShortRunWindows {
 public:
  explicit ShortRunWindows(uint32_t lists);
  ~ShortRunWindows();
  ShortRunWindows(const ShortRunWindows&) = delete;
  ShortRunWindows& operator=(const ShortRunWindows&) = delete;

  // The lists still to be cut short.
  [[nodiscard]] uint32_t Left() const;
};

// Whether the list whose runs are about to be written is to outgrow its last window; counts it when it is.
[[nodiscard]] bool TakeShortRunWindow();

}  // namespace model::project
