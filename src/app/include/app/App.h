// The application object of a run: it owns every long-lived service (renderer, document session, interface) and
// the per-frame state that ties them together, and the window layer drives it through four callbacks.
#pragma once

#include <memory>

#include "app/AppOptions.h"

namespace platform {
struct WindowEvent;
}

namespace app {

class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The four callbacks of the run loop.
  void Initialize();
  void Frame();
  void OnEvent(const platform::WindowEvent& event);
  void Cleanup();

  // 1 when the session did not start, the model named on the command line did not load or a snapshot was not
  // written; 0 otherwise.
  [[nodiscard]] int ExitCode() const;

  struct Impl;
  // The members, for the App's own tests.
  [[nodiscard]] Impl& Internals() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs the App in a window, or without one for the snapshot options (at 960 x 640), and returns the process's
// exit code. Failures before the loop starts are written to standard error.
[[nodiscard]] int RunApp(AppOptions options);

}  // namespace app
