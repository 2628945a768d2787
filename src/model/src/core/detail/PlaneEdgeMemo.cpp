// The plane query's memo: finding the entry that covers a plane, and keeping entries while edges only come in above.
#include "core/detail/PlaneEdgeMemo.h"

#include <algorithm>
#include <cmath>

#include "core/detail/GridCellTable.h"

namespace model::detail {
namespace {
namespace plane_edge_memo {

// Planes whose normals and offsets round to the same steps share a key; one just across a step gets an entry of
// its own, which costs a walk but never a wrong answer.
constexpr double kKeyStep = 1e-7;
// Past this many entries the memo starts over, so that a long session does not keep every plane it ever asked.
constexpr size_t kMaxEntries = size_t{1} << 16;

double HalfDiagonal(const cgmath::BBox3<double>& box) {
  return cgmath::Length(box.max - box.min) / 2;
}

Point3 Centre(const cgmath::BBox3<double>& box) {
  return box.min + (box.max - box.min) / 2;
}

// A bound on the rounding of the offsets from planes through these points, for coordinates within `magnitude`.
double RoundingSlack(double magnitude) {
  return 1e-14 * (magnitude + 1);
}

}  // namespace plane_edge_memo
}  // namespace

size_t PlaneEdgeMemo::KeyHash::operator()(const Key& key) const noexcept {
  uint64_t hash = 0;
  for (const int64_t part : key) hash = (hash ^ Fnv1a64(static_cast<uint64_t>(part))) * kGoldenRatio64;
  return hash;
}

std::optional<PlaneEdgeMemo::Key> PlaneEdgeMemo::KeyOf(const Point3& origin, const Vector3& normal) {
  using plane_edge_memo::kKeyStep;
  // A plane is the same whichever way its normal points.
  const bool flip = normal.x < 0 || (normal.x == 0 && (normal.y < 0 || (normal.y == 0 && normal.z < 0)));
  const Vector3 n = flip ? -normal : normal;
  const double parts[] = {n.x, n.y, n.z, cgmath::Dot(n, origin - Point3{})};
  Key key{};
  for (size_t i = 0; i < key.size(); ++i) {
    const double steps = parts[i] / kKeyStep;
    if (!(std::abs(steps) < 1e18)) return std::nullopt;
    key[i] = std::llround(steps);
  }
  return key;
}

const PlaneEdgeMemo::Entry* PlaneEdgeMemo::Find(const Point3& origin, const Vector3& normal, double reach) const {
  using namespace plane_edge_memo;
  const std::optional<Key> key = KeyOf(origin, normal);
  if (!key) return nullptr;
  const auto found = entries_.find(*key);
  if (found == entries_.end()) return nullptr;
  const Entry& entry = found->second;
  // A point p within the bounds lies within |n_e - s n| h + |n_e·(c - o_e) - s n·(c - o)| of the entry's plane
  // farther than of this one (c the bounds' centre, h their half diagonal, s the sign that turns n towards n_e).
  const double sign = cgmath::Dot(entry.normal, normal) < 0 ? -1.0 : 1.0;
  const Point3 centre = Centre(entry.bounds);
  const double half = HalfDiagonal(entry.bounds);
  const double apart =
      cgmath::Length(entry.normal - normal * sign) * half +
      std::abs(cgmath::Dot(entry.normal, centre - entry.origin) - sign * cgmath::Dot(normal, centre - origin));
  const double magnitude = std::max({cgmath::Length(centre - Point3{}) + half, cgmath::Length(entry.origin - Point3{}),
                                     cgmath::Length(origin - Point3{})});
  if (!(apart + std::abs(reach) * (1 + 1e-9) + RoundingSlack(magnitude) <= entry.reach)) return nullptr;
  return &entry;
}

std::optional<double> PlaneEdgeMemo::WiderReach(const Point3& origin, const cgmath::BBox3<double>& bounds,
                                                double reach) {
  using namespace plane_edge_memo;
  if (bounds.IsEmpty()) return std::nullopt;
  const double wider = 4 * std::abs(reach);
  const double magnitude =
      std::max(cgmath::Length(Centre(bounds) - Point3{}) + HalfDiagonal(bounds), cgmath::Length(origin - Point3{}));
  // The entry must at least cover its own plane.
  if (!(std::abs(reach) * (1 + 1e-9) + RoundingSlack(magnitude) <= wider)) return std::nullopt;
  return wider;
}

const PlaneEdgeMemo::Entry* PlaneEdgeMemo::Add(Entry entry, uint64_t next_id) {
  const std::optional<Key> key = KeyOf(entry.origin, entry.normal);
  if (!key) return nullptr;
  if (entries_.size() >= plane_edge_memo::kMaxEntries) entries_.clear();
  floor_ = std::max(floor_, next_id);
  return &entries_.insert_or_assign(*key, std::move(entry)).first->second;
}

void PlaneEdgeMemo::Clear() {
  entries_.clear();
  floor_ = 0;
}

}  // namespace model::detail
