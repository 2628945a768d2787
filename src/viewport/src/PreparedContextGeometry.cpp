// Pick geometry built ahead for a context and handed to a copy of it, its element ids moved onto the copy's.
#include "viewport/PreparedContextGeometry.h"

#include <utility>

#include "detail/QueryGeometry.h"

namespace viewport {

PreparedContextGeometry PreparedContextGeometry::Build(const model::Entities& context) {
  return PreparedContextGeometry(detail::BuildQueryGeometry(context));
}

PreparedContextGeometry::PreparedContextGeometry() = default;
PreparedContextGeometry::PreparedContextGeometry(std::shared_ptr<detail::QueryGeometry> geometry)
    : geometry_(std::move(geometry)) {}
PreparedContextGeometry::PreparedContextGeometry(PreparedContextGeometry&&) noexcept = default;
PreparedContextGeometry& PreparedContextGeometry::operator=(PreparedContextGeometry&&) noexcept = default;
PreparedContextGeometry::~PreparedContextGeometry() = default;

// Spends the handle: the geometry is changed in place and given away, and a second call returns
// null. The boxes and trees are left as they are, so the copy must have the same shape in its own
// coordinates, with each id shifted by the same offset.
std::shared_ptr<const detail::QueryGeometry> PreparedContextGeometry::AdoptFor(const model::Entities& copy,
                                                                               int64_t id_offset) && {
  std::shared_ptr<detail::QueryGeometry> geometry = std::move(geometry_);
  if (!geometry) return nullptr;
  // Unsigned wrap-around adds a negative offset as well.
  const auto moved = [offset = static_cast<uint64_t>(id_offset)](model::EntityId id) {
    return model::EntityId(id.GetValue() + offset);
  };
  // Items are looked up by id in this context's state, so the context and the ids have to change
  // together.
  geometry->context = copy;
  geometry->edges.ChangeAll(
      [&](detail::EdgeItem& edge) {
        edge.element = moved(edge.element);
        edge.start_vertex = moved(edge.start_vertex);
        edge.end_vertex = moved(edge.end_vertex);
      },
      detail::ForEachChunk);
  // One offset for every item also keeps the lists in ascending id order, which later updates rely
  // on when they search them.
  geometry->faces.ChangeAll([&](detail::FaceItem& face) { face.element = moved(face.element); }, detail::ForEachChunk);
  return geometry;
}

}  // namespace viewport
