// Making navigation addresses from paths and resolving them again, making shared groups unique on the way.
#include "application/selection/NavigationAddress.h"

#include <utility>

#include "detail/ContainerPosition.h"
#include "model/Group.h"
#include "model/Model.h"

namespace application {

// Converts between an instance path and a list of container positions that can be walked again
// later. Both directions start at the model's root and go down one container at a time, so an
// index has meaning only inside the container reached by the indices before it. Making an address
// only reads the model; resolving one may edit it, because valid groups met on the way are made
// unique.
std::optional<NavigationAddress> MakeNavigationAddress(const model::Model& model, const model::InstancePath& target,
                                                       NavigationMode mode) {
  auto path = model::InstancePath::Root(model);
  if (!path || !target.IsValid() || target.HasLeaf()) return std::nullopt;
  if (mode == NavigationMode::kOutliner && target.GetSteps().empty()) return std::nullopt;
  NavigationAddress address{.mode = mode};
  for (const model::DrawingElement& step : target.GetSteps()) {
    const std::optional<uint64_t> position = detail::PositionOfContainer(*path, step);
    if (!position) return std::nullopt;
    auto next = path->Append(step);
    if (!next) return std::nullopt;
    address.indices.push_back(*position);
    path = std::move(next);
  }
  if (*path != target) return std::nullopt;
  return address;
}

std::expected<model::InstancePath, model::ModelError> ResolveNavigationAddress(model::Model& model,
                                                                               const NavigationAddress& address) {
  auto path = model::InstancePath::Root(model);
  if (!path) return path;
  uint64_t walked = address.indices.size();
  // An outliner address stops at the parent of its target: indices 2, 0, 5 walk only 2 and 0. The
  // size test keeps the unsigned count from wrapping when the list is empty.
  if (address.mode == NavigationMode::kOutliner && walked > 0) --walked;
  std::optional<model::ModelOperation> operation;
  for (uint64_t k = 0; k < walked; ++k) {
    const std::optional<model::DrawingElement> container = detail::ContainerAt(*path, address.indices[k]);
    if (!container) return std::unexpected(model::ModelError::InvalidEntity("navigation target is no longer there"));
    if (container->GetType() == model::EntityType::kGroup && container->IsValid()) {
      // The operation begins at the first group and serves all later ones, so an address that
      // crosses no group neither opens nor commits one.
      if (!operation) {
        auto begun = model.BeginOperation("Make group unique");
        if (!begun) return std::unexpected(std::move(begun.error()));
        operation = std::move(*begun);
      }
      const model::Group group(container->GetState(), container->GetId());
      if (auto unique = group.MakeUnique(*operation); !unique) return std::unexpected(std::move(unique.error()));
    }
    auto next = path->Append(*container);
    if (!next) return next;
    path = std::move(next);
  }
  if (operation) {
    if (auto committed = operation->Commit(); !committed) return std::unexpected(std::move(committed.error()));
  }
  return path;
}

}  // namespace application
