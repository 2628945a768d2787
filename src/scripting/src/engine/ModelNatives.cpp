// The table of the model natives, in the order the engine installs them.
#include <array>

#include "engine/EntityNatives.h"
#include "engine/OperationNatives.h"
#include "scripting/Call.h"

namespace scripting {
namespace {

constexpr std::array kModelNatives = {
    NativeEntry{"startOperation", detail::StartOperation},
    NativeEntry{"endOperation", detail::EndOperation},
    NativeEntry{"abortOperation", detail::AbortOperation},
    NativeEntry{"undo", detail::Undo},
    NativeEntry{"redo", detail::Redo},
    NativeEntry{"kind", detail::Kind},
    NativeEntry{"adoptEntity", detail::AdoptEntity},
    NativeEntry{"adoptContext", detail::AdoptContext},
    NativeEntry{"releaseEntity", detail::ReleaseEntity},
    NativeEntry{"releaseContext", detail::ReleaseContext},
    NativeEntry{"entityId", detail::EntityId},
    NativeEntry{"valid", detail::Valid},
    NativeEntry{"deleted", detail::Deleted},
    NativeEntry{"hidden", detail::Hidden},
    NativeEntry{"setHidden", detail::SetHidden},
    NativeEntry{"rootContext", detail::RootContext},
    NativeEntry{"contextElements", detail::ContextElements},
};

}  // namespace

std::span<const NativeEntry> GetModelNatives() {
  return kModelNatives;
}

}  // namespace scripting
