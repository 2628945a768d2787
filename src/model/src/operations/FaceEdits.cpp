// The face handle's edits: reversing a face, and setting its texture placement directly or from pins.
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/ResolveRecord.h"
#include "core/detail/TextureMapping.h"
#include "model/Face.h"
#include "model/TextureTransforms.h"
#include "operations/detail/TransformFaceReversal.h"

namespace model {
namespace {

// The live face record of the handle, or null.
const detail::FaceRecord* FindFace(const Face& face) {
  return detail::ResolveLivePayload<detail::FaceRecord>(face.GetState(), face.GetId(), EntityType::kFace);
}

// A NaN entry counts as a difference.
bool SamePlacement(const std::optional<UvTransform>& a, const std::optional<UvTransform>& b) {
  // An absent placement differs from a present one, even when the present one is the identity.
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  for (size_t i = 0; i < a->size(); ++i) {
    if (!((*a)[i] == (*b)[i])) return false;
  }
  return true;
}

}  // namespace

std::expected<void, ModelError> Face::Reverse(const ModelOperation& operation) const {
  auto locked = detail::LockActiveState(GetState(), operation, "reversing a face requires the active operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::FaceRecord* face = FindFace(*this);
  if (face == nullptr) return std::unexpected(ModelError::InvalidEntity("face is deleted", GetId()));

  // Read before any edit, so it derives from the face as it stands with its loops still in the old
  // direction.
  const std::optional<UvTransform> reversed = GetReversedUvTransform();
  const bool placement_changes = !SamePlacement(reversed, face->attributes->uv_transform);
  detail::MutationWriter writer(state);
  // Only the placement write is conditional. The loops are reversed on every successful call, so
  // there is no early return for an unchanged face.
  if (placement_changes)
    writer.Edit(GetId()).payload.Get<detail::FaceRecord>().attributes.Set(&detail::FaceAttributes::uv_transform,
                                                                          reversed);
  detail::ReverseFaceLoops(writer, GetId());
  writer.Finish();
  state.NoteOwnerChange(operation.GetToken(), GetId(), ChangeCategory::kGeometry);
  return {};
}

std::expected<void, ModelError> Face::SetUvTransform(const ModelOperation& operation,
                                                     const std::optional<UvTransform>& placement) const {
  auto locked = detail::LockActiveState(GetState(), operation, "texture placement requires the active operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  const detail::FaceRecord* face = FindFace(*this);
  if (face == nullptr) return std::unexpected(ModelError::InvalidEntity("face is deleted", GetId()));
  // An empty optional skips this test: it stands for having no stored placement, not for a matrix.
  if (placement && !detail::IsInvertibleUvTransform(*placement)) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, "texture placement must be finite and invertible",
                                      {GetId().GetValue()}));
  }
  // An equal placement succeeds without a writer or an appearance notice. Giving an identity
  // matrix to a face that has no placement still counts as a change here.
  if (SamePlacement(placement, face->attributes->uv_transform)) return {};
  detail::MutationWriter writer(state);
  writer.Edit(GetId()).payload.Get<detail::FaceRecord>().attributes.Set(&detail::FaceAttributes::uv_transform,
                                                                        placement);
  writer.Finish();
  state.NoteOwnerChange(operation.GetToken(), GetId(), ChangeCategory::kAppearance);
  return {};
}

// The pins are checked before the operation: a missing operation shows only when the placement is stored.
std::expected<void, ModelError> Face::PositionTexture(const ModelOperation& operation,
                                                      std::span<const TexturePin> pins) const {
  const auto invalid = [&] {
    return std::unexpected(
        ModelError(ModelError::kGeometry, "texture placement requires a valid face", {GetId().GetValue()}));
  };
  if (!IsValid() || FindFace(*this) == nullptr) return invalid();
  const std::optional<cgmath::Vector3<double>> normal = GetNormal();
  if (!normal) return invalid();
  const TextureSize size = GetTextureSize();
  std::vector<TexturePin> scaled(pins.begin(), pins.end());
  // Pin coordinates arrive as multiples of the texture size and are scaled to its units. With a
  // size of 200 by 100, a uv of (0.5, 0.25) becomes (100, 25). The work is done on a copy because
  // the caller's pins are const.
  for (TexturePin& pin : scaled) pin.uv = {pin.uv.x * size.width, pin.uv.y * size.height};
  // The face's current placement goes in together with the pins, and a solver error is passed on
  // unchanged.
  const auto solved = model::PlaceTextureByPins(scaled, *normal, GetUvTransform());
  if (!solved) return std::unexpected(solved.error());
  std::optional<UvTransform> placement;
  // An identity solution is stored as an empty optional, so a face that already has no placement
  // is left untouched by the call below.
  if (!model::IsIdentityUvTransform(*solved)) placement = *solved;
  // Nothing has been written up to here. SetUvTransform takes the lock, finds the face again,
  // tests that the matrix is invertible and notes the change.
  return SetUvTransform(operation, placement);
}

}  // namespace model
