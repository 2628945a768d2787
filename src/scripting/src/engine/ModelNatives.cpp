// The table of the model natives, in the order of their table indexes: a native's position among the rows built
// so far follows its index, and the indexes of rows not built yet are left out rather than held by stand-ins.
#include <array>

#include "engine/EntityNatives.h"
#include "engine/GeometryNatives.h"
#include "engine/MeasureNatives.h"
#include "engine/MeshNatives.h"
#include "engine/OperationNatives.h"
#include "engine/SelectionNatives.h"
#include "engine/TopologyNatives.h"
#include "scripting/Call.h"

namespace scripting {
namespace {

using namespace detail;  // NOLINT(google-build-using-namespace): the table names every native

constexpr std::array kModelNatives = {
    // Entity identity and references: 0 to 11.
    NativeEntry{"kind", Kind},
    NativeEntry{"adoptEntity", AdoptEntity},
    NativeEntry{"adoptContext", AdoptContext},
    NativeEntry{"releaseEntity", ReleaseEntity},
    NativeEntry{"releaseContext", ReleaseContext},
    NativeEntry{"entityId", EntityId},
    NativeEntry{"valid", Valid},
    NativeEntry{"deleted", Deleted},
    NativeEntry{"hidden", Hidden},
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
    // Drawing contexts: 123 and 125.
    NativeEntry{"rootContext", RootContext},
    NativeEntry{"contextElements", ContextElements},
    // Edges, curves and faces: 127 to 130, 133, 135 to 140; mesh building: 132.
    NativeEntry{"addEdges", AddEdges},
    NativeEntry{"intersectFaces", IntersectFaces},
    NativeEntry{"addCurve", AddCurve},
    NativeEntry{"weldEdges", WeldEdges},
    NativeEntry{"addMesh", AddMesh},
    NativeEntry{"mergeCollinearEdges", MergeCollinearEdges},
    NativeEntry{"moveVertices", MoveVertices},
    NativeEntry{"mergeVertices", MergeVertices},
    NativeEntry{"setVertexPosition", SetVertexPosition},
    NativeEntry{"addFace", AddFace},
    NativeEntry{"findFaces", FindFaces},
    NativeEntry{"reverseFace", ReverseFace},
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
