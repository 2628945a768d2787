// The display's `Xft.dpi` resource set for the life of the object, through `xrdb` as a user's session start sets it,
// and removed again afterwards. Windows opened meanwhile read it as their content scale (dpi / 96).
#pragma once

#include <string>

namespace xtest {

class ScopedXftDpi {
 public:
  // `value` stands as the resource's text, so that tests can also hand the window system what no session would.
  explicit ScopedXftDpi(const std::string& value);
  ScopedXftDpi(const ScopedXftDpi&) = delete;
  ScopedXftDpi& operator=(const ScopedXftDpi&) = delete;
  ~ScopedXftDpi();

  // Whether xrdb took the resource.
  [[nodiscard]] bool IsSet() const { return set_; }

 private:
  bool set_ = false;
};

}  // namespace xtest
