// What the session benchmarks share: a presenter that takes every scene, and a loud stop for a broken setup.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>

#include "application/ScenePresenter.h"

namespace application::bench {

class TakingPresenter : public ScenePresenter {
 public:
  std::expected<void, std::string> PresentScene(drawing::RenderScene) override { return {}; }
};

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace application::bench
