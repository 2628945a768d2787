// A navigation target named by position: which container to take at each step, counted in the order the context
// lists its containers. Positions survive a group being given its own copy of its definition on the way, where ids
// of the copied contents would not.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "model/InstancePath.h"
#include "model/ModelError.h"

namespace model {
class Model;
}

namespace application {

enum class NavigationMode : int32_t {
  // The target becomes the active context.
  kEnter = 0,
  // The target's parent becomes the active context and the target is selected there.
  kOutliner = 1,
};

struct NavigationAddress {
  // One per step of the target path: how many containers precede the step's container in its context.
  std::vector<uint64_t> indices;
  NavigationMode mode = NavigationMode::kEnter;
  // The request would change nothing.
  bool unchanged = false;
  friend bool operator==(const NavigationAddress&, const NavigationAddress&) = default;
};

// None when the target is not a valid leafless path of `model`, or is the root in outliner mode.
std::optional<NavigationAddress> MakeNavigationAddress(const model::Model& model, const model::InstancePath& target,
                                                       NavigationMode mode);

// Walks the address from the root (in outliner mode without its last position, which names the selected item) and
// gives every group on the way its own definition, all in one operation "Make group unique", which records nothing
// when no group shared its definition. Component instances keep their shared definitions. A failure rolls the
// operation back.
[[nodiscard]] std::expected<model::InstancePath, model::ModelError> ResolveNavigationAddress(
    model::Model& model, const NavigationAddress& address);

}  // namespace application
