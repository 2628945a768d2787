// What the natives of one engine share beyond a single call: the lease of the entry in progress, the numbers by
// which scripts name entities and drawing contexts, and the access restrictions. The engine owns one per global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/camera/Camera.h"
#include "model/Entities.h"
#include "model/Entity.h"
#include "scripting/Lease.h"
#include "scripting/ReferenceTable.h"

namespace scripting {

using EntitySlot = ReferenceSlot<model::Entity>;
using ContextSlot = ReferenceSlot<model::Entities>;

struct AccessRestriction {
  // Non-empty: writes are refused with this text while the restriction is current.
  std::string read_only_reason;
  std::string tool_restriction;
};

struct BindingState {
  // The lease of the engine entry in progress; null between entries.
  Lease* lease = nullptr;
  // Set while the engine runs work started in a model that is no longer the open one.
  bool closed_model = false;
  // The data of the engine's owner that the extension's natives act for; null for scripts and the console.
  void* host_context = nullptr;
  ReferenceTable<model::Entity> entities;
  // The camera of the context's export view: the default camera until a script sets another. Never the window's.
  camera::Camera export_camera;
  // Non-empty where scripts may not write images to files they name (plugin engines): the refusal's text.
  std::string image_write_refusal;
  ReferenceTable<model::Entities> contexts;
  std::vector<AccessRestriction> access_restrictions;
  // 1-based number of the current restriction in `access_restrictions`; 0: none. Reset when an entry begins.
  int32_t access_restriction = 0;
  // Raised whenever slots may have been freed, after which a number handed out earlier may name another entity.
  uint64_t slot_releases = 0;

  // The current restriction's record, if the number names one.
  const AccessRestriction* CurrentRestriction() const {
    if (access_restriction <= 0 || static_cast<size_t>(access_restriction) > access_restrictions.size()) return nullptr;
    return &access_restrictions[static_cast<size_t>(access_restriction) - 1];
  }
  void ReleaseEntitySlot(size_t number) {
    ++slot_releases;
    entities.Release(number);
  }
  void ReleaseContextSlot(size_t number) {
    ++slot_releases;
    contexts.Release(number);
  }
  // At the end of an entry: the references no wrapper adopted, entities first.
  void ReleaseUnadopted() {
    ++slot_releases;
    entities.ReleaseUnadopted();
    contexts.ReleaseUnadopted();
  }
};

}  // namespace scripting
