// Checks a finished project file while the root's long lists are still being written into it: each run of edges,
// loops or faces as soon as its tables are final, on the thread that wrote them, and the rest of the file at the
// end, so that the verdict comes right after the last table instead of a whole pass over the file later.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "project/detail/ProjectFile_generated.h"
#include "project/detail/ProjectValidation.h"

namespace model::project {

class RootListChecks {
 public:
  // `file` is laid out whole: every table placed, only the root's long lists' tables may be left to write.
  explicit RootListChecks(std::span<const uint8_t> file);
  RootListChecks(const RootListChecks&) = delete;
  RootListChecks& operator=(const RootListChecks&) = delete;

  // Checks the elements [begin, end) of one root list, whose tables and the earlier lists' are final; from any
  // thread, each element once.
  void Check(ElementList list, uint32_t begin, uint32_t end);
  // Once every table is final: what ValidateProject gives for the file, message included. The lists checked whole
  // by Check are left out; any failure among them has the whole file checked again for the message in order.
  [[nodiscard]] ProjectCheck Verdict();

 private:
  const Project& project_;
  const Entities& root_;
  ProjectCounts counts_;
  LoopClaims loop_claims_;
  std::atomic<bool> failed_ = false;
  // Per list, the elements checked; for the faces also the loops they list.
  std::array<std::atomic<uint64_t>, 3> checked_{};
  std::atomic<uint64_t> listed_loops_ = 0;
};

}  // namespace model::project
