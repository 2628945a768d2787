// The test build's check at each commit that the contexts an operation changed stay within the coordinate range.
#pragma once

#include <cstdint>
#include <span>

namespace model::detail {

class ModelState;

// In the test build (QUARVEL_SANITIZE), CHECKs that each of `contexts` keeps its vertices, the contents its groups
// and instances place, its guides and its annotations within the coordinate range wherever the model places the
// context: an edit that forgot the world-reach check then fails whichever test drives it. Does nothing in other
// builds. Expects derived data rebuilt after the operation's last change.
void CheckCommittedContextsInRange(ModelState& state, std::span<const uint64_t> contexts);

// While one lives on this thread the check lets every commit through: for the tests that write records beyond the
// range through the writer on purpose, to probe what the range otherwise keeps out.
class CommittedRangeWaiver {
 public:
  CommittedRangeWaiver();
  ~CommittedRangeWaiver();
  CommittedRangeWaiver(const CommittedRangeWaiver&) = delete;
  CommittedRangeWaiver& operator=(const CommittedRangeWaiver&) = delete;
};

}  // namespace model::detail
