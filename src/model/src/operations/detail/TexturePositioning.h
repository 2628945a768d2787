// Computing a face's texture placement from what the user asks for: pins, a drag that moves the texture, a drag
// that turns and scales it about a pivot, and quarter turns with mirrorings. Only computes; callers store.
#pragma once

#include <expected>
#include <optional>
#include <span>

#include "foundation/cgmath/Point.h"
#include "model/ModelError.h"
#include "model/TexturePlacement.h"

namespace model::detail {

// Solves the placement under which each pin's point (projected onto the plane) shows its texture position. The
// pins' uv must already be scaled to lengths in metres. One pin moves the current placement (absent counts as the
// identity); two give a turn with uniform scale and a move, three an affine placement and four a perspective one,
// whatever was current. Fails with code 2.
[[nodiscard]] std::expected<UvTransform, ModelError> PlaceTextureByPins(std::span<const TexturePin> pins,
                                                                        const cgmath::Vector3<double>& normal,
                                                                        const std::optional<UvTransform>& current);

// The current placement moved so that the texture under `from` comes to lie under `to`.
[[nodiscard]] UvTransform MoveTexture(const std::optional<UvTransform>& current, const cgmath::Vector3<double>& normal,
                                      const cgmath::Point3<double>& from, const cgmath::Point3<double>& to);

// The current placement turned and scaled uniformly about `pivot` so that what lay under `from` comes to lie
// under `to`. Fails with code 2 when either point is at the pivot.
[[nodiscard]] std::expected<UvTransform, ModelError> TurnAndScaleTexture(const std::optional<UvTransform>& current,
                                                                         const cgmath::Vector3<double>& normal,
                                                                         const cgmath::Point3<double>& pivot,
                                                                         const cgmath::Point3<double>& from,
                                                                         const cgmath::Point3<double>& to);

// The current placement with the texture mirrored and turned by quarter turns (taken modulo 4) about a texture
// position (metres) that stays where it is; the mirrors act before the turn, both in texture space.
[[nodiscard]] UvTransform RotateOrFlipTexture(const std::optional<UvTransform>& current,
                                              const cgmath::Point2<double>& centre, int quarter_turns, bool mirror_u,
                                              bool mirror_v);

}  // namespace model::detail
