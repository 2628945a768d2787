// The table of the model natives, in the order of their table indexes: a native's position among the rows built
// so far follows its index, and the indexes of rows not built yet are left out rather than held by stand-ins.
#include <array>

#include "engine/AnnotationCreationNatives.h"
#include "engine/AnnotationPropertyNatives.h"
#include "engine/ContainerBuildNatives.h"
#include "engine/ContainerNatives.h"
#include "engine/ContextNatives.h"
#include "engine/EntityNatives.h"
#include "engine/EraseCopyNatives.h"
#include "engine/FaceTextureNatives.h"
#include "engine/GeometryNatives.h"
#include "engine/MaterialNatives.h"
#include "engine/MeasureNatives.h"
#include "engine/MeshNatives.h"
#include "engine/OperationNatives.h"
#include "engine/PropertyNatives.h"
#include "engine/SelectionNatives.h"
#include "engine/SolidNatives.h"
#include "engine/TopologyNatives.h"
#include "scripting/Call.h"

namespace scripting {
namespace {

using namespace detail;  // NOLINT(google-build-using-namespace): the table names every native

// A short name that keeps the marked rows on one line. Rows without it take NativeEntry's default
// and stay measured, so mark a native only if its call leaves no memory held or freed behind it: a
// change made by a marked native would escape the readings. That is why adopting carries the mark
// and releasing doesn't.
constexpr auto kKeepsNothing = NativeMemory::kKeepsNothing;

// The ranges in the row comments run from 0 to 185 without a gap, so a row's position here equals
// its index: "setLayer", the twelfth row, is 11, and "isVisible", the last, is 185. Inserting,
// removing or moving a row shifts the index of those after it, so a new native belongs at the end.
// The array takes its size from the rows. A ReadProperty row names a model type and its getter as
// template arguments, so exposing a plain getter takes a row and no function of its own; the other
// rows point to functions declared in the included headers.
constexpr std::array kModelNatives = {
    // Entity identity and references: 0 to 11. Adopting only marks a slot, and a script wraps every entity it
    // meets, so these spare the allocator readings; releases free slots and stay measured.
    NativeEntry{"kind", Kind, kKeepsNothing},
    NativeEntry{"adoptEntity", AdoptEntity, kKeepsNothing},
    NativeEntry{"adoptContext", AdoptContext, kKeepsNothing},
    NativeEntry{"releaseEntity", ReleaseEntity},
    NativeEntry{"releaseContext", ReleaseContext},
    NativeEntry{"entityId", EntityId, kKeepsNothing},
    NativeEntry{"valid", Valid, kKeepsNothing},
    NativeEntry{"deleted", Deleted, kKeepsNothing},
    NativeEntry{"hidden", Hidden, kKeepsNothing},
    NativeEntry{"setHidden", SetHidden},
    NativeEntry{"layer", Layer},
    NativeEntry{"setLayer", SetLayer},
    // Topology queries: 12 to 29.
    NativeEntry{"vertexPosition", ReadProperty<model::Vertex, &model::Vertex::GetPosition>},
    NativeEntry{"vertexEdges", ReadProperty<model::Vertex, &model::Vertex::GetEdges>},
    NativeEntry{"edgeStart", ReadProperty<model::Edge, &model::Edge::GetStart>},
    NativeEntry{"edgeEnd", ReadProperty<model::Edge, &model::Edge::GetEnd>},
    NativeEntry{"edgeLength", EdgeLength},
    NativeEntry{"edgeSoft", ReadProperty<model::Edge, &model::Edge::IsSoft>},
    NativeEntry{"setEdgeSoft", SetEdgeSoft},
    NativeEntry{"edgeSmooth", ReadProperty<model::Edge, &model::Edge::IsSmooth>},
    NativeEntry{"setEdgeSmooth", SetEdgeSmooth},
    NativeEntry{"edgeFaces", ReadProperty<model::Edge, &model::Edge::GetFaces>},
    NativeEntry{"edgeCurve", ReadProperty<model::Edge, &model::Edge::GetCurve>},
    NativeEntry{"edgeMaterial", ReadProperty<model::Edge, &model::Edge::GetMaterial>},
    NativeEntry{"setEdgeMaterial", SetEdgeMaterial},
    NativeEntry{"faceNormal", ReadProperty<model::Face, &model::Face::GetNormal>},
    NativeEntry{"faceArea", FaceArea},
    NativeEntry{"faceTriangles", FaceTriangles},
    NativeEntry{"faceOuterLoop", ReadProperty<model::Face, &model::Face::GetOuterLoop>},
    NativeEntry{"faceLoops", ReadProperty<model::Face, &model::Face::GetLoops>},
    // Face material and push/pull: 30 and 31.
    NativeEntry{"faceMaterial", ReadProperty<model::Face, &model::Face::GetMaterial>},
    NativeEntry{"extrude", Extrude},
    // Topology queries: 32 to 46.
    NativeEntry{"loopEdgeUses", ReadProperty<model::Loop, &model::Loop::GetEdgeUses>},
    NativeEntry{"loopEdges", LoopEdges},
    NativeEntry{"loopFace", ReadProperty<model::Loop, &model::Loop::GetFace>},
    NativeEntry{"edgeUseEdge", ReadProperty<model::EdgeUse, &model::EdgeUse::GetEdge>},
    NativeEntry{"edgeUseStart", ReadProperty<model::EdgeUse, &model::EdgeUse::GetStart>},
    NativeEntry{"edgeUseEnd", ReadProperty<model::EdgeUse, &model::EdgeUse::GetEnd>},
    NativeEntry{"edgeUseReversed", ReadProperty<model::EdgeUse, &model::EdgeUse::IsReversed>},
    NativeEntry{"curveEdges", ReadProperty<model::Curve, &model::Curve::GetEdges>},
    NativeEntry{"arcCenter", ReadProperty<model::ArcCurve, &model::ArcCurve::GetCenter>},
    NativeEntry{"arcNormal", ReadProperty<model::ArcCurve, &model::ArcCurve::GetNormal>},
    NativeEntry{"arcXAxis", ReadProperty<model::ArcCurve, &model::ArcCurve::GetXAxis>},
    NativeEntry{"arcRadius", ReadProperty<model::ArcCurve, &model::ArcCurve::GetRadius>},
    NativeEntry{"arcStartAngle", ReadProperty<model::ArcCurve, &model::ArcCurve::GetStartAngle>},
    NativeEntry{"arcEndAngle", ReadProperty<model::ArcCurve, &model::ArcCurve::GetEndAngle>},
    NativeEntry{"arcIsCircle", ReadProperty<model::ArcCurve, &model::ArcCurve::IsCircle>},
    // Definitions, instances, groups and containers: 47 to 63.
    NativeEntry{"definitionName", ReadProperty<model::ComponentDefinition, &model::ComponentDefinition::GetName>},
    NativeEntry{"setDefinitionName", SetDefinitionName},
    NativeEntry{"definitionFacingCamera",
                ReadProperty<model::ComponentDefinition, &model::ComponentDefinition::IsFacingCamera>},
    NativeEntry{"setDefinitionFacingCamera", SetDefinitionFacingCamera},
    NativeEntry{"definitionEntities",
                ReadProperty<model::ComponentDefinition, &model::ComponentDefinition::GetEntities>},
    NativeEntry{"instanceName", ReadProperty<model::ComponentInstance, &model::ComponentInstance::GetName>},
    NativeEntry{"setInstanceName", SetInstanceName},
    NativeEntry{"makeInstanceUnique", MakeInstanceUnique},
    NativeEntry{"groupName", ReadProperty<model::Group, &model::Group::GetName>},
    NativeEntry{"makeGroupUnique", MakeGroupUnique},
    NativeEntry{"setGroupName", SetGroupName},
    NativeEntry{"containerDefinition", ContainerDefinition},
    NativeEntry{"containerTransformation", ContainerTransformation},
    NativeEntry{"setContainerTransformation", SetContainerTransformation},
    NativeEntry{"transformContainer", TransformContainer},
    NativeEntry{"containerMaterial", ContainerMaterial},
    NativeEntry{"setContainerMaterial", SetContainerMaterial},
    // Face materials and texture placement: 64 to 68.
    NativeEntry{"setFaceMaterial", SetFaceMaterial},
    NativeEntry{"faceUvTransform", FaceUvTransform},
    NativeEntry{"setFaceUvTransform", SetFaceUvTransform},
    NativeEntry{"positionFaceTexture", PositionFaceTexture},
    NativeEntry{"faceTextureCoordinates", FaceTextureCoordinates},
    // Materials and layers: 69 to 82.
    NativeEntry{"createMaterial", CreateMaterial},
    NativeEntry{"eraseMaterial", EraseMaterial},
    NativeEntry{"createLayer", CreateLayer},
    NativeEntry{"eraseLayer", EraseLayer},
    NativeEntry{"setLayerName", SetLayerName},
    NativeEntry{"setLayerColor", SetLayerColor},
    NativeEntry{"setLayerVisible", SetLayerVisible},
    NativeEntry{"setMaterialName", SetMaterialName},
    NativeEntry{"setMaterialColor", SetMaterialColor},
    NativeEntry{"setMaterialTexture", SetMaterialTexture},
    NativeEntry{"setMaterialFinish", SetMaterialFinish},
    NativeEntry{"setMaterialMap", SetMaterialMap},
    NativeEntry{"materialMap", MaterialMap},
    NativeEntry{"materialTexture", MaterialTexture},
    // Intersection and solid tools: 83 to 90.
    NativeEntry{"intersectWith", IntersectWith},
    NativeEntry{"solidUnion", SolidUnion},
    NativeEntry{"solidIntersect", SolidIntersect},
    NativeEntry{"solidSubtract", SolidSubtract},
    NativeEntry{"solidTrim", SolidTrim},
    NativeEntry{"solidSplit", SolidSplit},
    NativeEntry{"solidModify", SolidModify},
    NativeEntry{"solidOuterShell", SolidOuterShell},
    // Materials and layers: 91 to 96.
    NativeEntry{"materialName", ReadProperty<model::Material, &model::Material::GetName>},
    NativeEntry{"materialColor", MaterialColor},
    NativeEntry{"materialFinish", MaterialFinish},
    NativeEntry{"layerName", ReadProperty<model::Layer, &model::Layer::GetName>},
    NativeEntry{"layerColor", LayerColor},
    NativeEntry{"layerVisible", ReadProperty<model::Layer, &model::Layer::IsVisible>},
    // Guides, texts, dimensions and section planes: 97 to 122.
    NativeEntry{"guidePosition", ReadProperty<model::Guide, &model::Guide::GetPosition>},
    NativeEntry{"guideDirection", ReadProperty<model::Guide, &model::Guide::GetDirection>},
    NativeEntry{"guideIsPoint", ReadProperty<model::Guide, &model::Guide::IsPoint>},
    NativeEntry{"textText", ReadProperty<model::Text, &model::Text::GetText>},
    NativeEntry{"setTextText", SetTextText},
    NativeEntry{"textPoint", ReadProperty<model::Text, &model::Text::GetPoint>},
    NativeEntry{"textLeader", ReadProperty<model::Text, &model::Text::GetLeader>},
    NativeEntry{"textScreenPosition", TextScreenPosition},
    NativeEntry{"textStyle", TextStyle},
    NativeEntry{"textFont", TextFont},
    NativeEntry{"setTextStyle", SetTextStyle},
    NativeEntry{"dimensionStart", ReadProperty<model::LinearDimension, &model::LinearDimension::GetStart>},
    NativeEntry{"dimensionEnd", ReadProperty<model::LinearDimension, &model::LinearDimension::GetEnd>},
    NativeEntry{"dimensionOffset", ReadProperty<model::LinearDimension, &model::LinearDimension::GetOffset>},
    NativeEntry{"dimensionText", ReadProperty<model::LinearDimension, &model::LinearDimension::GetText>},
    NativeEntry{"setDimensionText", SetDimensionText},
    NativeEntry{"sectionPoint", SectionPoint},
    NativeEntry{"sectionNormal", SectionNormal},
    NativeEntry{"sectionName", ReadProperty<model::SectionPlane, &model::SectionPlane::GetName>},
    NativeEntry{"setSectionName", SetSectionName},
    NativeEntry{"sectionSymbol", ReadProperty<model::SectionPlane, &model::SectionPlane::GetSymbol>},
    NativeEntry{"setSectionSymbol", SetSectionSymbol},
    NativeEntry{"sectionActive", ReadProperty<model::SectionPlane, &model::SectionPlane::IsActive>},
    NativeEntry{"setSectionActive", SetSectionActive},
    NativeEntry{"reverseSection", ReverseSection},
    NativeEntry{"contextActiveSection", ContextActiveSection},
    // Drawing contexts: 123 to 126.
    NativeEntry{"rootContext", RootContext},
    NativeEntry{"activeContext", ActiveContext},
    NativeEntry{"contextElements", ContextElements},
    NativeEntry{"contextVertices", ContextVertices},
    // Edges, curves and faces: 127 to 130, 133, 135 to 140; mesh building: 132; exploding 131 and purging 134.
    NativeEntry{"addEdges", AddEdges},
    NativeEntry{"intersectFaces", IntersectFaces},
    NativeEntry{"addCurve", AddCurve},
    NativeEntry{"weldEdges", WeldEdges},
    NativeEntry{"explode", Explode},
    NativeEntry{"addMesh", AddMesh},
    NativeEntry{"mergeCollinearEdges", MergeCollinearEdges},
    NativeEntry{"purgeUnused", PurgeUnused},
    NativeEntry{"moveVertices", MoveVertices},
    NativeEntry{"mergeVertices", MergeVertices},
    NativeEntry{"setVertexPosition", SetVertexPosition},
    NativeEntry{"addFace", AddFace},
    NativeEntry{"findFaces", FindFaces},
    NativeEntry{"reverseFace", ReverseFace},
    // Groups, components, sweep and bevel: 141 to 145.
    NativeEntry{"sweepFace", SweepFace},
    NativeEntry{"addGroup", AddGroup},
    NativeEntry{"bevel", Bevel},
    NativeEntry{"addComponent", AddComponent},
    NativeEntry{"addInstance", AddInstance},
    // Annotations: 146 to 150.
    NativeEntry{"addGuide", AddGuide},
    NativeEntry{"addText", AddText},
    NativeEntry{"addScreenText", AddScreenText},
    NativeEntry{"addLinearDimension", AddLinearDimension},
    NativeEntry{"addSectionPlane", AddSectionPlane},
    // Erasing, transforming and copying: 151 to 155.
    NativeEntry{"erase", Erase},
    NativeEntry{"eraseEdges", EraseEdges},
    NativeEntry{"tryEraseEdges", TryEraseEdges},
    NativeEntry{"transformEntities", TransformEntities},
    NativeEntry{"copyEntities", CopyEntities},
    // Selection and collections: 156 to 163.
    NativeEntry{"selectionElements", SelectionElements},
    NativeEntry{"selectionHas", SelectionHas},
    NativeEntry{"selectionAdd", SelectionAdd},
    NativeEntry{"selectionRemove", SelectionRemove},
    NativeEntry{"selectionClear", SelectionClear},
    NativeEntry{"definitions", Definitions},
    NativeEntry{"materials", Materials},
    NativeEntry{"layers", Layers},
    // Operations: 164 to 166.
    NativeEntry{"startOperation", StartOperation},
    NativeEntry{"endOperation", EndOperation},
    NativeEntry{"abortOperation", AbortOperation},
    // Units, measurement and spatial queries: 167 to 182.
    NativeEntry{"formatLength", FormatLength},
    NativeEntry{"formatArea", FormatArea},
    NativeEntry{"unitsLengthUnit", UnitsLengthUnit},
    NativeEntry{"unitsDecimals", UnitsDecimals},
    NativeEntry{"unitsShowSuffix", UnitsShowSuffix},
    NativeEntry{"parseLength", ParseLength},
    NativeEntry{"formatVolume", FormatVolume},
    NativeEntry{"bounds", Bounds},
    NativeEntry{"contextBounds", ContextBounds},
    NativeEntry{"contextContains", ContextContains},
    NativeEntry{"contextIsSolid", ContextIsSolid},
    NativeEntry{"contextVolume", ContextVolume},
    NativeEntry{"faceAreaIn", FaceAreaIn},
    NativeEntry{"edgeLengthIn", EdgeLengthIn},
    NativeEntry{"activePath", ActivePath},
    NativeEntry{"raytest", Raytest},
    // History: 183 and 184.
    NativeEntry{"undo", Undo},
    NativeEntry{"redo", Redo},
    // Visibility along an instance path: 185.
    NativeEntry{"isVisible", IsVisible},
};

}  // namespace

// The one way to reach the table from outside, since everything above is in an unnamed namespace.
// GetMathNatives has the same shape, but each table counts from 0 on its own: index 0 is "kind"
// here and "distance" there, so an index means something only together with its table.
std::span<const NativeEntry> GetModelNatives() {
  // The array converts to a span, a pointer and a count of 186, without copying a row. The table
  // is a constant with static storage, so the span stays valid for the whole run and callers can
  // keep it. Its size follows the rows, so adding one needs no change here.
  return kModelNatives;
}

}  // namespace scripting
