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
#include "engine/SelectionNatives.h"
#include "engine/SolidNatives.h"
#include "engine/TopologyNatives.h"
#include "scripting/Call.h"

namespace scripting {
namespace {

using namespace detail;  // NOLINT(google-build-using-namespace): the table names every native

constexpr auto kKeepsNothing = NativeMemory::kKeepsNothing;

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
    NativeEntry{"vertexPosition", VertexPosition},
    NativeEntry{"vertexEdges", VertexEdges},
    NativeEntry{"edgeStart", EdgeStart},
    NativeEntry{"edgeEnd", EdgeEnd},
    NativeEntry{"edgeLength", EdgeLength},
    NativeEntry{"edgeSoft", EdgeSoft},
    NativeEntry{"setEdgeSoft", SetEdgeSoft},
    NativeEntry{"edgeSmooth", EdgeSmooth},
    NativeEntry{"setEdgeSmooth", SetEdgeSmooth},
    NativeEntry{"edgeFaces", EdgeFaces},
    NativeEntry{"edgeCurve", EdgeCurve},
    NativeEntry{"edgeMaterial", EdgeMaterial},
    NativeEntry{"setEdgeMaterial", SetEdgeMaterial},
    NativeEntry{"faceNormal", FaceNormal},
    NativeEntry{"faceArea", FaceArea},
    NativeEntry{"faceTriangles", FaceTriangles},
    NativeEntry{"faceOuterLoop", FaceOuterLoop},
    NativeEntry{"faceLoops", FaceLoops},
    // Face material and push/pull: 30 and 31.
    NativeEntry{"faceMaterial", FaceMaterial},
    NativeEntry{"extrude", Extrude},
    // Topology queries: 32 to 46.
    NativeEntry{"loopEdgeUses", LoopEdgeUses},
    NativeEntry{"loopEdges", LoopEdges},
    NativeEntry{"loopFace", LoopFace},
    NativeEntry{"edgeUseEdge", EdgeUseEdge},
    NativeEntry{"edgeUseStart", EdgeUseStart},
    NativeEntry{"edgeUseEnd", EdgeUseEnd},
    NativeEntry{"edgeUseReversed", EdgeUseReversed},
    NativeEntry{"curveEdges", CurveEdges},
    NativeEntry{"arcCenter", ArcCenter},
    NativeEntry{"arcNormal", ArcNormal},
    NativeEntry{"arcXAxis", ArcXAxis},
    NativeEntry{"arcRadius", ArcRadius},
    NativeEntry{"arcStartAngle", ArcStartAngle},
    NativeEntry{"arcEndAngle", ArcEndAngle},
    NativeEntry{"arcIsCircle", ArcIsCircle},
    // Definitions, instances, groups and containers: 47 to 63.
    NativeEntry{"definitionName", DefinitionName},
    NativeEntry{"setDefinitionName", SetDefinitionName},
    NativeEntry{"definitionFacingCamera", DefinitionFacingCamera},
    NativeEntry{"setDefinitionFacingCamera", SetDefinitionFacingCamera},
    NativeEntry{"definitionEntities", DefinitionEntities},
    NativeEntry{"instanceName", InstanceName},
    NativeEntry{"setInstanceName", SetInstanceName},
    NativeEntry{"makeInstanceUnique", MakeInstanceUnique},
    NativeEntry{"groupName", GroupName},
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
    NativeEntry{"materialName", MaterialName},
    NativeEntry{"materialColor", MaterialColor},
    NativeEntry{"materialFinish", MaterialFinish},
    NativeEntry{"layerName", LayerName},
    NativeEntry{"layerColor", LayerColor},
    NativeEntry{"layerVisible", LayerVisible},
    // Guides, texts, dimensions and section planes: 97 to 122.
    NativeEntry{"guidePosition", GuidePosition},
    NativeEntry{"guideDirection", GuideDirection},
    NativeEntry{"guideIsPoint", GuideIsPoint},
    NativeEntry{"textText", TextText},
    NativeEntry{"setTextText", SetTextText},
    NativeEntry{"textPoint", TextPoint},
    NativeEntry{"textLeader", TextLeader},
    NativeEntry{"textScreenPosition", TextScreenPosition},
    NativeEntry{"textStyle", TextStyle},
    NativeEntry{"textFont", TextFont},
    NativeEntry{"setTextStyle", SetTextStyle},
    NativeEntry{"dimensionStart", DimensionStart},
    NativeEntry{"dimensionEnd", DimensionEnd},
    NativeEntry{"dimensionOffset", DimensionOffset},
    NativeEntry{"dimensionText", DimensionText},
    NativeEntry{"setDimensionText", SetDimensionText},
    NativeEntry{"sectionPoint", SectionPoint},
    NativeEntry{"sectionNormal", SectionNormal},
    NativeEntry{"sectionName", SectionName},
    NativeEntry{"setSectionName", SetSectionName},
    NativeEntry{"sectionSymbol", SectionSymbol},
    NativeEntry{"setSectionSymbol", SetSectionSymbol},
    NativeEntry{"sectionActive", SectionActive},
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

std::span<const NativeEntry> GetModelNatives() {
  return kModelNatives;
}

}  // namespace scripting
