// Project buffers built with the library's builder.
#include "ProjectBuffers.h"

namespace model::project::test {

std::vector<uint8_t> FinishProject(flatbuffers::FlatBufferBuilder& builder, const RootLists& root,
                                   TableVector<KeyValue> plugin_data) {
  // A null offset would leave its field out of the table, whereas an empty vector is present with
  // length 0. Offsets that are already set pass through unchanged.
  const auto empty = [&]<typename T>(TableVector<T> given) {
    return given.IsNull() ? builder.CreateVector(std::vector<flatbuffers::Offset<T>>()) : given;
  };
  const auto vertices = root.vertices.IsNull() ? builder.CreateVectorOfStructs<Vec3>(nullptr, 0) : root.vertices;
  const auto entities = CreateEntities(builder, vertices, empty(root.edges), empty(TableVector<Curve>()),
                                       empty(root.loops), empty(root.faces), empty(TableVector<Container>()));
  const auto materials = empty(TableVector<Material>());
  const auto definitions = empty(TableVector<ComponentDefinition>());
  // FlatBuffers can't nest the building of one object inside another, so each vector and table
  // above must be finished before this builder starts. From here on it takes ready offsets and a
  // scalar.
  ProjectBuilder project(builder);
  project.add_version(1);
  project.add_materials(materials);
  project.add_definitions(definitions);
  project.add_root_entities(entities);
  if (!plugin_data.IsNull()) project.add_plugin_data(plugin_data);
  FinishSizePrefixedProjectBuffer(builder, project.Finish());
  // The bytes are copied out because the finished buffer belongs to `builder`.
  return std::vector<uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
}

}  // namespace model::project::test
