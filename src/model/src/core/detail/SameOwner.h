// Telling whether two references to model states share one owner.
#pragma once

namespace model::detail {

// Weak or shared references compare by their control block, so a newer state reusing a freed state's address
// never matches a reference to the old one.
template <typename A, typename B>
bool SameOwner(const A& a, const B& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace model::detail
