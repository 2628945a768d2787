// Checking the root's long lists run by run while the file is written, and the rest of the file after.
#include "project/detail/RootListChecks.h"

#include "foundation/parallel/StopToken.h"

namespace model::project {

RootListChecks::RootListChecks(std::span<const uint8_t> file)
    : project_(*GetSizePrefixedProject(file.data())),
      root_(*project_.root_entities()),
      counts_(CountsOf(project_)),
      loop_claims_(root_.loops()->size()) {}

void RootListChecks::Check(ElementList list, uint32_t begin, uint32_t end) {
  bool passed = true;
  uint64_t listed = 0;
  for (uint32_t i = begin; i < end && passed; ++i) {
    switch (list) {
      case ElementList::kEdges:
        passed = EdgePasses(root_, project_, counts_, i);
        break;
      case ElementList::kLoops:
        passed = LoopPasses(root_, i);
        break;
      case ElementList::kFaces:
        passed = FacePasses(root_, counts_, i, loop_claims_);
        listed += root_.faces()->Get(i)->loops()->size();
        break;
    }
  }
  if (!passed) failed_.store(true, std::memory_order_relaxed);
  checked_[static_cast<size_t>(list)].fetch_add(end - begin, std::memory_order_relaxed);
  listed_loops_.fetch_add(listed, std::memory_order_relaxed);
}

ProjectCheck RootListChecks::Verdict() {
  // A stopped save skipped tables as well as checks, and fails for the stop: there is no whole file to judge.
  if (const parallel::StopToken* stop = parallel::CurrentStopToken(); stop != nullptr && stop->Stopped()) return {};
  if (failed_.load()) return ValidateProject(project_);
  const auto whole = [&](ElementList list, uint64_t size) {
    return checked_[static_cast<size_t>(list)].load() == size;
  };
  PassedRootLists passed{.edges = whole(ElementList::kEdges, root_.edges()->size()),
                         .loops = whole(ElementList::kLoops, root_.loops()->size()),
                         .faces = whole(ElementList::kFaces, root_.faces()->size())};
  // Each loop a face lists was claimed once, so the count tells whether one is left out.
  if (passed.faces && listed_loops_.load() != root_.loops()->size()) return ValidateProject(project_);
  return ValidateProject(project_, ElementChecks::kNone, nullptr, passed);
}

}  // namespace model::project
