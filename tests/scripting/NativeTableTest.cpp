// The private native object: which natives it holds, in which order, and that no script reaches it.
#include <gtest/gtest.h>

#include <string>

#include "ExposedNatives.h"

namespace scripting {
namespace {

using testing::Step;

class NativeTableTest : public testing::ExposedNativesFixture {};

TEST_F(NativeTableTest, NativesAreInstalledInTheOrderOfTheirIndexes) {
  const std::string expected =
      // The engine's own.
      "initialize print makeSection "
      // Entity identity and references, 0 to 11.
      "kind adoptEntity adoptContext releaseEntity releaseContext entityId valid deleted hidden setHidden layer "
      "setLayer "
      // Topology queries, 12 to 29 and 32 to 46, with face material and push/pull at 30 and 31.
      "vertexPosition vertexEdges edgeStart edgeEnd edgeLength edgeSoft setEdgeSoft edgeSmooth setEdgeSmooth "
      "edgeFaces edgeCurve edgeMaterial setEdgeMaterial faceNormal faceArea faceTriangles faceOuterLoop faceLoops "
      "faceMaterial extrude "
      "loopEdgeUses loopEdges loopFace edgeUseEdge edgeUseStart edgeUseEnd edgeUseReversed curveEdges arcCenter "
      "arcNormal arcXAxis arcRadius arcStartAngle arcEndAngle arcIsCircle "
      // Definitions, instances, groups and containers, 47 to 63.
      "definitionName setDefinitionName definitionFacingCamera setDefinitionFacingCamera definitionEntities "
      "instanceName setInstanceName makeInstanceUnique groupName makeGroupUnique setGroupName containerDefinition "
      "containerTransformation setContainerTransformation transformContainer containerMaterial setContainerMaterial "
      // Face materials and texture placement, 64 to 68.
      "setFaceMaterial faceUvTransform setFaceUvTransform positionFaceTexture faceTextureCoordinates "
      // Materials and layers, 69 to 82.
      "createMaterial eraseMaterial createLayer eraseLayer setLayerName setLayerColor setLayerVisible "
      "setMaterialName setMaterialColor setMaterialTexture setMaterialFinish setMaterialMap materialMap "
      "materialTexture "
      // Intersection and solid tools, 83 to 90.
      "intersectWith solidUnion solidIntersect solidSubtract solidTrim solidSplit solidModify solidOuterShell "
      // Materials and layers, 91 to 96.
      "materialName materialColor materialFinish layerName layerColor layerVisible "
      // Guides, texts, dimensions and section planes, 97 to 122.
      "guidePosition guideDirection guideIsPoint textText setTextText textPoint textLeader textScreenPosition "
      "textStyle textFont setTextStyle dimensionStart dimensionEnd dimensionOffset dimensionText setDimensionText "
      "sectionPoint sectionNormal sectionName setSectionName sectionSymbol setSectionSymbol sectionActive "
      "setSectionActive reverseSection contextActiveSection "
      // Drawing contexts, 123 to 126.
      "rootContext activeContext contextElements contextVertices "
      // Edges, curves and faces, 127 to 130, 133 and 135 to 140, with mesh building at 132, exploding at 131 and
      // purging at 134.
      "addEdges intersectFaces addCurve weldEdges explode addMesh mergeCollinearEdges purgeUnused moveVertices "
      "mergeVertices setVertexPosition "
      "addFace findFaces reverseFace "
      // Groups, components, sweep and bevel, 141 to 145.
      "sweepFace addGroup bevel addComponent addInstance "
      // Annotations, 146 to 150.
      "addGuide addText addScreenText addLinearDimension addSectionPlane "
      // Erasing, transforming and copying, 151 to 155.
      "erase eraseEdges tryEraseEdges transformEntities copyEntities "
      // Selection and collections, 156 to 163.
      "selectionElements selectionHas selectionAdd selectionRemove selectionClear definitions materials layers "
      // Operations, 164 to 166.
      "startOperation endOperation abortOperation "
      // Units, measurement and spatial queries, 167 to 182.
      "formatLength formatArea unitsLengthUnit unitsDecimals unitsShowSuffix parseLength formatVolume bounds "
      "contextBounds contextContains contextIsSolid contextVolume faceAreaIn edgeLengthIn activePath raytest "
      // History, 183 and 184; visibility, 185.
      "undo redo isVisible "
      // The math natives, 0 to 11 of their table.
      "distance length normalize angleBetween identity translation rotation multiply transformPoint "
      "transformVector offsetContours inverse "
      // The view natives, 12 to 20 of the same table.
      "validateCamera camera setCamera scenes addScene setScene removeScene moveScene writeImage\n";
  ASSERT_TRUE(Run("console.log(Object.keys(n).join(' '))").has_value());
  EXPECT_EQ(runtime_->Output(), expected);
}

// Every object reachable from the global object through properties, getters and prototypes is searched.
TEST_F(NativeTableTest, NoGlobalReachesTheNativeObject) {
  const Step steps[] = {
      {"const seen = new Set(); const queue = [globalThis]; let found = [];\n"
       "while (queue.length > 0 && seen.size < 100000) {\n"
       "  const object = queue.pop();\n"
       "  if (object === null || (typeof object !== 'object' && typeof object !== 'function') || seen.has(object))"
       " continue;\n"
       "  seen.add(object);\n"
       "  if (Object.hasOwn(object, 'startOperation') || Object.hasOwn(object, 'initialize')) found.push(object);\n"
       "  queue.push(Object.getPrototypeOf(object));\n"
       "  for (const key of Reflect.ownKeys(object)) {\n"
       "    const property = Object.getOwnPropertyDescriptor(object, key);\n"
       "    if ('value' in property) queue.push(property.value);\n"
       "    else if (property.get) { try { queue.push(property.get.call(object)) } catch {} }\n"
       "  }\n"
       "}\n"
       "[found.length, seen.has(quarvel.activeModel), seen.has(quarvel.Point3d.prototype)]",
       "[0, true, true]\n"},
  };
  testing::ExpectSteps(steps, *runtime_, [&](const char* input) { return Console(input); });
}

TEST_F(NativeTableTest, MathNativesReadTheirArgumentsInTheirOwnOrder) {
  const Step steps[] = {
      // The second point is read first, so its error wins.
      {"n.distance([1, 2], 'x')", "TypeError: Expected a Point3d, Vector3d, or array of three numbers", true},
      {"n.angleBetween([0, 0, 0], [1, 2])", "TypeError: Expected three coordinates", true},
      {"n.rotation('x', 'y', NaN)", "RangeError: Values must be finite", true},
      {"n.rotation('x', [0, 0, 0], 1)", "RangeError: A zero vector has no direction", true},
      {"n.multiply([1], [2])", "TypeError: Expected a Transformation", true},
      {"n.offsetContours('x', true, [0, 0, 1], 1)", "TypeError: Expected an array of contours", true},
      {"n.offsetContours([[[0, 0, 0], [1, 0, 0], [0, 1, 0]], 'x'], 1, [0, 0, 1], 1)", "TypeError: Expected a boolean",
       true},
      {"n.offsetContours([], 'not read', [0, 0, 0], NaN)", "RangeError: Values must be finite", true},
      {"n.offsetContours([], 'not read', [0, 0, 0], 1)", "RangeError: A zero vector has no direction", true},
      {"const square = [[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 2, 0]];\n"
       "const [grown] = n.offsetContours([square], true, [0, 0, 5], 1);\n"
       "const xs = grown.map((p) => p[0]); const ys = grown.map((p) => p[1]);\n"
       "[grown.length >= 4, Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys), grown[0][2]]",
       "[true, -1, 3, -1, 3, 0]\n"},
      {"n.offsetContours([square], true, [0, 0, 1], -1.5)", "ModelError: ", true},
  };
  RunSteps(steps);
}

}  // namespace
}  // namespace scripting
