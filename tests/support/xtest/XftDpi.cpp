#include "xtest/XftDpi.h"

#include <sys/wait.h>

#include <cstdio>

namespace xtest {
namespace {

// Runs the xrdb command with `input` on its standard input; true when it ended with 0.
bool RunXrdb(const char* command, const std::string& input) {
  FILE* pipe = popen(command, "w");
  if (pipe == nullptr) return false;
  const bool written = std::fwrite(input.data(), 1, input.size(), pipe) == input.size();
  const int status = pclose(pipe);
  return written && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

ScopedXftDpi::ScopedXftDpi(const std::string& value) {
  set_ = RunXrdb("xrdb -merge -nocpp", "Xft.dpi: " + value + "\n");
}

ScopedXftDpi::~ScopedXftDpi() {
  // The virtual server starts without resources, so removing them all puts it back as it was.
  if (set_) RunXrdb("xrdb -remove", "");
}

}  // namespace xtest
