// The object bodies, one reader per class; `read_legacy_entity` picks one by the class name.
#pragma once

#include "legacy/detail/Archive.h"

namespace openskp::legacy {

// Readers that each take an open archive and fill one generic record for a single object class.
// They share one signature, so a class name can be mapped to any of them. They return nothing:
// what was read is found in the record and the archive, and a failure can't be told from a return
// value.
void Vertex(Archive& archive, V& record, uint64_t slot);
void Edge(Archive& archive, V& record, uint64_t slot);
void Curve(Archive& archive, V& record, uint64_t slot);
void ArcCurve(Archive& archive, V& record, uint64_t slot);
void EdgeUse(Archive& archive, V& record, uint64_t slot);
void Loop(Archive& archive, V& record, uint64_t slot);
void Face(Archive& archive, V& record, uint64_t slot);
void FaceTextureCoords(Archive& archive, V& record, uint64_t slot);
void AttributeContainer(Archive& archive, V& record, uint64_t slot);
void AttributeNamed(Archive& archive, V& record, uint64_t slot);
void Layer(Archive& archive, V& record, uint64_t slot);
void Material(Archive& archive, V& record, uint64_t slot);
void Dib(Archive& archive, V& record, uint64_t slot);
void Relationship(Archive& archive, V& record, uint64_t slot);

// `record` is not const here, so `record.detail()` allocates a VDetail at its first call, even for
// a mere look. Read through a const V to keep a record without details small.
void Text(Archive& archive, V& record, uint64_t slot);
void DimensionLinear(Archive& archive, V& record, uint64_t slot);
void Font(Archive& archive, V& record, uint64_t slot);
void SectionPlane(Archive& archive, V& record, uint64_t slot);
void ConstructionLine(Archive& archive, V& record, uint64_t slot);
void ConstructionPoint(Archive& archive, V& record, uint64_t slot);
void Camera(Archive& archive, V& record, uint64_t slot);
void Thumbnail(Archive& archive, V& record, uint64_t slot);
void Image(Archive& archive, V& record, uint64_t slot);
void ComponentDefinition(Archive& archive, V& record, uint64_t slot);
void ComponentInstance(Archive& archive, V& record, uint64_t slot);

}  // namespace openskp::legacy
