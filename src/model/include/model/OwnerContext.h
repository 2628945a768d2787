// The drawing context an entity lies in, found through the kernel's owner table rather than by asking every
// definition.
#pragma once

#include <optional>

namespace model {

class Entities;
class Entity;

// The live context that holds the live entity directly; none for a deleted entity, one of a gone model, or one
// whose context is not live.
std::optional<Entities> FindOwnerContext(const Entity& entity);

}  // namespace model
