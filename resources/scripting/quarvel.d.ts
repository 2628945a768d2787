/**
 * Quarvel scripting API.
 *
 * Scripts and plugins run JavaScript (ES2023) in Quarvel's embedded JavaScript engine. Scripts may be written in
 * TypeScript and compiled with `tsc` against this file; the emitted ".js" file is run from the script editor, with
 * File → Run Script… or with `quarvel --run-script script.js`. The script console runs JavaScript directly.
 *
 * Everything lives on the global `quarvel` namespace; nothing needs importing. Lengths are metres, face areas
 * square metres and angles radians, apart from a camera's field of view and the `angle` of `Entities.bevel`, which
 * are degrees. Entities, collections and the model borrow the open document and stop working once the document is
 * replaced.
 *
 * Coordinates have a range: every point of the model lies within ±1e5 m of the origin on each axis, in world
 * coordinates wherever groups and components place it, and so do the sizes and distances that make geometry, such
 * as a radius or a push/pull distance. A size beyond it throws `RangeError` before anything is drawn, such as
 * "radius must lie within the supported coordinate range of ±1e5 m"; geometry that would end up beyond it is refused
 * by the model with a `ModelError` naming what went beyond, such as "edge endpoints must lie within the supported
 * coordinate range of ±1e5 m", and the operation is rolled back. Cameras look at the model from outside, so their
 * eye and target may lie up to ±1e8 m out, a thousand times further. The members that can refuse for the range list
 * their messages.
 *
 * @example
 * ```ts
 * const model = quarvel.activeModel;
 * model.operation("Square", () => {
 *   model.entities.addRectangle([0, 0, 0], 2, 2);
 * });
 * ```
 */
declare namespace quarvel {
  // ---------------------------------------------------------------------------------------------------------------
  // Values
  // ---------------------------------------------------------------------------------------------------------------

  /** A point: a `Point3d`, a `Vector3d` or three numbers, in metres. */
  type Point3dLike = Point3d | Vector3d | readonly [number, number, number];
  /** A vector: a `Vector3d`, a `Point3d` or three numbers. */
  type Vector3dLike = Vector3d | Point3d | readonly [number, number, number];

  /**
   * An immutable point in metres. Coordinates must be finite numbers: a non-number throws `TypeError`
   * "Coordinates must be numbers", NaN or an infinity `RangeError` "Coordinates must be finite".
   */
  class Point3d implements Iterable<number> {
    /** Each coordinate defaults to 0. */
    constructor(x?: number, y?: number, z?: number);
    readonly x: number;
    readonly y: number;
    readonly z: number;
    /**
     * Returns a `Point3d` unchanged and converts a `Vector3d` or any iterable of three numbers.
     * @throws TypeError "Expected Point3d or a three-number array", "Expected three coordinates"
     */
    static from(value: Point3dLike | Iterable<number>): Point3d;
    /** A new point moved by the vector. */
    offset(vector: Vector3dLike): Point3d;
    /** The vector from this point to the other. */
    vectorTo(point: Point3dLike): Vector3d;
    /** The distance in metres. */
    distance(point: Point3dLike): number;
    /** @throws TypeError "Expected a Transformation" */
    transform(transformation: Transformation): Point3d;
    /** Exact equality of the three coordinates. */
    equals(other: Point3dLike): boolean;
    toArray(): [number, number, number];
    [Symbol.iterator](): Iterator<number>;
    /** `[x, y, z]`, the form every point argument accepts. */
    toJSON(): [number, number, number];
    /** "Point3d(x, y, z)". */
    toString(): string;
  }

  /** An immutable vector. Results that overflow throw `RangeError` "Coordinates must be finite". */
  class Vector3d implements Iterable<number> {
    constructor(x?: number, y?: number, z?: number);
    readonly x: number;
    readonly y: number;
    readonly z: number;
    /** @throws TypeError "Expected Vector3d or a three-number array", "Expected three coordinates" */
    static from(value: Vector3dLike | Iterable<number>): Vector3d;
    /** The length; infinite when the squares overflow. */
    readonly length: number;
    add(other: Vector3dLike): Vector3d;
    subtract(other: Vector3dLike): Vector3d;
    negate(): Vector3d;
    /** @throws RangeError "Scale factors must be finite" */
    scale(factor: number): Vector3d;
    dot(other: Vector3dLike): number;
    cross(other: Vector3dLike): Vector3d;
    /** @throws RangeError "A zero vector has no direction" */
    normalize(): Vector3d;
    /** The angle from 0 to π. @throws RangeError "A zero vector has no direction" */
    angleBetween(other: Vector3dLike): number;
    /** Without the translation. @throws TypeError "Expected a Transformation" */
    transform(transformation: Transformation): Vector3d;
    equals(other: Vector3dLike): boolean;
    toArray(): [number, number, number];
    [Symbol.iterator](): Iterator<number>;
    toJSON(): [number, number, number];
    /** "Vector3d(x, y, z)". */
    toString(): string;
  }

  /**
   * An immutable affine transformation: twelve numbers, row by row, each row the row's components of the images
   * of the X, Y and Z axes followed by the translation. The constructor makes the identity.
   */
  class Transformation {
    constructor();
    static translation(vector: Vector3dLike): Transformation;
    /**
     * One factor for all three axes, or one per axis, about `origin` (default the origin). Zero and negative
     * factors are allowed. @throws RangeError "Scale factors must be finite"
     */
    static scaling(factors: number | Vector3dLike, origin?: Point3dLike): Transformation;
    /**
     * Columns `xAxis`, `yAxis`, `zAxis` (not normalised) and `origin`.
     * @throws RangeError "The axes must not lie in one plane"
     */
    static axes(origin: Point3dLike, xAxis: Vector3dLike, yAxis: Vector3dLike, zAxis: Vector3dLike): Transformation;
    /**
     * Turns by `angle` radians about the line through `origin` along `axis`, counterclockwise when the axis points
     * at the viewer. @throws RangeError "A zero vector has no direction", "Angles must be finite"
     */
    static rotation(origin: Point3dLike, axis: Vector3dLike, angle: number): Transformation;
    readonly origin: Point3d;
    readonly xAxis: Vector3d;
    readonly yAxis: Vector3d;
    readonly zAxis: Vector3d;
    /** A copy of the twelve numbers. */
    toArray(): number[];
    /**
     * This after `other` (`other` applies first), or the point or vector transformed.
     * @throws TypeError "Transformation.multiply expects a Transformation, Point3d, or Vector3d"
     */
    multiply(other: Transformation): Transformation;
    multiply(other: Point3d): Point3d;
    multiply(other: Vector3d): Vector3d;
    /** @throws RangeError "Transformation is singular" */
    inverse(): Transformation;
    /** Exact equality of the twelve numbers. */
    equals(other: unknown): boolean;
    toJSON(): number[];
    toString(): string;
  }

  /**
   * Collects points and polygons for one call of `Entities.addMesh`. Corners run counterclockwise around each
   * polygon's front.
   */
  class MeshBuilder {
    constructor();
    readonly pointCount: number;
    readonly polygonCount: number;
    /** Adds a point, or finds the one already at the same position; returns its index. */
    addPoint(point: Point3dLike): number;
    /**
     * Adds a polygon of points or indices of added points; returns its index.
     * @throws RangeError "A polygon needs three corners", "Polygon corners must be points or indices of added points"
     * @throws TypeError "A polygon's material must be a Material or null"
     */
    addPolygon(corners: Iterable<Point3dLike | number>, options?: { material?: Material | null }): number;
  }

  /** An axis-aligned box; `min` never exceeds `max`. @throws RangeError "A bounding box's min can't exceed its max" */
  class BoundingBox {
    constructor(min: Point3dLike, max: Point3dLike);
    readonly min: Point3d;
    readonly max: Point3d;
    readonly center: Point3d;
    /** The X extent. */
    readonly width: number;
    /** The Y extent. */
    readonly depth: number;
    /** The Z extent. */
    readonly height: number;
    readonly diagonal: number;
    /** Inclusive on all six sides. */
    contains(point: Point3dLike): boolean;
    toJSON(): { min: Point3d; max: Point3d };
    toString(): string;
  }

  /** Inches to metres. @throws RangeError "Lengths must be finite" */
  function inches(value: number): number;
  /** Millimetres to metres. */
  function mm(value: number): number;
  /** Metres to inches. */
  function toInches(meters: number): number;
  /** Metres to millimetres. */
  function toMm(meters: number): number;

  /** Thrown when the model refuses a query or an edit; the message is the model's. */
  class ModelError extends Error {
    name: "ModelError";
  }

  /** Colour components from 0 to 1; `a` (alpha) defaults to 1. */
  interface Color {
    r: number;
    g: number;
    b: number;
    a?: number;
  }

  // ---------------------------------------------------------------------------------------------------------------
  // Entities
  // ---------------------------------------------------------------------------------------------------------------

  /** The `type` of every concrete entity class. */
  type EntityType =
    | "Vertex"
    | "Edge"
    | "Face"
    | "Loop"
    | "EdgeUse"
    | "Curve"
    | "ArcCurve"
    | "ComponentDefinition"
    | "ComponentInstance"
    | "Group"
    | "Material"
    | "Layer"
    | "Guide"
    | "Text"
    | "LinearDimension"
    | "SectionPlane";

  /**
   * Something in the model. Entity objects carry no state of their own: every property reads the model. The same
   * entity always gives the same object, so entities work as `Map` keys. Reading a deleted entity throws
   * `ReferenceError` "Entity has been deleted".
   */
  abstract class Entity {
    protected constructor();
    /** Stable for the entity's lifetime and across undo and redo; readable after deletion. */
    readonly entityId: number;
    readonly isValid: boolean;
    /** Deleted by an edit or by undo. */
    readonly isDeleted: boolean;
    /** `type` and `entityId`, plus `name` for named entities. */
    toJSON(): { type: EntityType; entityId: number; name?: string };
    /** The type, "(", the entity id and ")". */
    toString(): string;
  }

  /** An entity that lies in a drawing context and can be hidden, put on a layer and selected. */
  abstract class DrawingElement extends Entity {
    /** In the element's context coordinates; null when it has no geometry. */
    readonly bounds: BoundingBox | null;
    /** Assign inside {@link Model.operation}. @throws TypeError "Expected a boolean" */
    hidden: boolean;
    /** The negation of `hidden`. Assign inside {@link Model.operation}. */
    visible: boolean;
    /**
     * Null for the default layer. A hidden layer hides the element whatever `hidden` says. Assign inside
     * {@link Model.operation}. Needs the "layers" feature. @throws TypeError "Expected a Layer or null"
     */
    layer: Layer | null;
  }

  class Vertex extends Entity {
    private constructor();
    readonly type: "Vertex";
    /**
     * Setting moves the vertex as `Entities.moveVertices` does; assign inside {@link Model.operation}.
     * @throws ModelError "resulting vertex position must lie within the supported coordinate range of ±1e5 m"
     */
    position: Point3d;
    readonly edges: readonly Edge[];
  }

  class Edge extends DrawingElement {
    private constructor();
    readonly type: "Edge";
    readonly start: Vertex;
    readonly end: Vertex;
    /** Metres in the edge's own context. */
    readonly length: number;
    /** Assign inside {@link Model.operation}. */
    soft: boolean;
    /** Assign inside {@link Model.operation}. */
    smooth: boolean;
    readonly curve: Curve | ArcCurve | null;
    /**
     * Every edge is drawn in the edge colour; the material stays stored. Assign inside {@link Model.operation}.
     * @throws TypeError "Expected a Material or null"
     */
    material: Material | null;
    /** Empty for a loose edge. */
    readonly faces: readonly Face[];
    /** The length under the transformation. @throws TypeError "Expected a Transformation" */
    transformedLength(transformation: Transformation): number;
  }

  /** A position on a face and the texture position it should show. */
  interface TexturePin {
    point: Point3dLike;
    uv: readonly [number, number];
  }

  class Face extends DrawingElement {
    private constructor();
    readonly type: "Face";
    /** Unit normal, or null for a degenerate face. */
    readonly normal: Vector3d | null;
    /** Square metres in the face's own context. */
    readonly area: number;
    readonly outerLoop: Loop;
    /** The outer loop first, then the holes. */
    readonly loops: readonly Loop[];
    /** Triangles of three points each, counterclockwise seen from the front. */
    readonly triangles: readonly (readonly [Point3d, Point3d, Point3d])[];
    /** Both sides show it. Assign inside {@link Model.operation}. @throws TypeError "Expected a Material or null" */
    material: Material | null;
    /**
     * Null, or a row-major 3 × 3 projective matrix in inches placing the texture. Assign inside
     * {@link Model.operation}. Needs the "texturePositioning" feature to assign.
     */
    uvTransform: readonly number[] | null;
    /**
     * Moves, turns and scales, shears or distorts the texture so each pin's point shows its texture position
     * (in repeats). Call inside {@link Model.operation}. Needs the "texturePositioning" feature.
     * @throws ModelError for more than four pins, or pins on each other or in a line
     */
    positionTexture(pins: Iterable<TexturePin>): void;
    /** The texture position at a point, in repeats of the image. Needs the "texturePositioning" feature. */
    uvAt(point: Point3dLike): readonly [number, number];
    /** The area under the transformation. */
    transformedArea(transformation: Transformation): number;
    /**
     * Push/pull: returns the cap face, the same face for 0, or null when it cuts through an opposite face.
     * Positive distances follow `normal`. Call inside {@link Model.operation}.
     * @throws ModelError "extrusion distance must lie within the supported coordinate range of ±1e5 m", "extruded
     * geometry must lie within the supported coordinate range of ±1e5 m"
     */
    extrude(distance: number): Face | null;
    /**
     * Sweeps the face along the path; the face is replaced. Call inside {@link Model.operation}.
     * @throws ModelError "path points must lie within the supported coordinate range of ±1e5 m", "swept geometry must
     * lie within the supported coordinate range of ±1e5 m"
     */
    sweep(path: Iterable<Point3dLike>): void;
    /** Flips the normal, keeping the material. Call inside {@link Model.operation}. */
    reverse(): void;
  }

  class Loop extends Entity {
    private constructor();
    readonly type: "Loop";
    /** In order around the loop. */
    readonly edgeUses: readonly EdgeUse[];
    readonly edges: readonly Edge[];
    readonly face: Face;
  }

  class EdgeUse extends Entity {
    private constructor();
    readonly type: "EdgeUse";
    readonly edge: Edge;
    /** Where the loop enters the edge. */
    readonly start: Vertex;
    /** Where the loop leaves the edge. */
    readonly end: Vertex;
    /** The loop runs from the edge's end to its start. */
    readonly isReversed: boolean;
  }

  class Curve extends Entity {
    protected constructor();
    readonly type: "Curve" | "ArcCurve";
    readonly edges: readonly Edge[];
  }

  class ArcCurve extends Curve {
    private constructor();
    readonly type: "ArcCurve";
    readonly center: Point3d;
    readonly normal: Vector3d;
    /** The direction angles are measured from. */
    readonly xAxis: Vector3d;
    readonly radius: number;
    /** Radians from `xAxis` around `normal`. */
    readonly startAngle: number;
    readonly endAngle: number;
    readonly isCircle: boolean;
  }

  class ComponentDefinition extends Entity {
    private constructor();
    readonly type: "ComponentDefinition";
    /** Group definitions have empty names. Assign inside {@link Model.operation}. */
    name: string;
    /** Instances turn about their Z axis so their −Y side faces the camera. Assign inside {@link Model.operation}. */
    facingCamera: boolean;
    readonly entities: Entities;
  }

  class ComponentInstance extends DrawingElement {
    private constructor();
    readonly type: "ComponentInstance";
    readonly definition: ComponentDefinition;
    /**
     * Maps definition coordinates into the parent context. Assign inside {@link Model.operation}.
     * @throws ModelError "container transform must lie within the supported coordinate range of ±1e5 m", "placed
     * contents must lie within the supported coordinate range of ±1e5 m"
     */
    transformation: Transformation;
    /**
     * The new transformation is the argument times the old one. Call inside {@link Model.operation}.
     * @throws ModelError "resulting transformation is outside the supported range"
     */
    transform(transformation: Transformation): void;
    /** Faces without a material of their own show it. Assign inside {@link Model.operation}. */
    material: Material | null;
    readonly isSolid: boolean;
    /** Cubic metres under the instance's transformation, or null when it is no solid. */
    readonly volume: number | null;
    /** This instance's own name. Assign inside {@link Model.operation}. */
    name: string;
    /** Gives the instance a copy of a shared definition, named like "Chair#2". Call inside {@link Model.operation}. */
    makeUnique(): void;
  }

  class Group extends DrawingElement {
    private constructor();
    readonly type: "Group";
    readonly definition: ComponentDefinition;
    /**
     * Maps the group's coordinates into the parent context. Assign inside {@link Model.operation}.
     * @throws ModelError "container transform must lie within the supported coordinate range of ±1e5 m", "placed
     * contents must lie within the supported coordinate range of ±1e5 m"
     */
    transformation: Transformation;
    /**
     * Call inside {@link Model.operation}.
     * @throws ModelError "resulting transformation is outside the supported range"
     */
    transform(transformation: Transformation): void;
    /** Assign inside {@link Model.operation}. */
    material: Material | null;
    readonly isSolid: boolean;
    readonly volume: number | null;
    /** Assign inside {@link Model.operation}. */
    name: string;
    /** The group's contents. */
    readonly entities: Entities;
    /** Call inside {@link Model.operation}. */
    makeUnique(): void;
  }

  /** A material's image: the bytes of a PNG or JPEG file of at most 32 MiB; one repeat is `width` × `height` metres. */
  interface Texture {
    image: Uint8Array | ArrayBuffer;
    /** Metres; 1 by default. */
    width?: number;
    /** Metres; 1 by default. */
    height?: number;
  }

  class Material extends Entity {
    private constructor();
    readonly type: "Material";
    /** Names need not be unique. Assign inside {@link Model.operation}. */
    name: string;
    /** Components 0 to 1. Assign inside {@link Model.operation}. @throws RangeError outside 0 to 1 */
    color: Color;
    /**
     * Null removes it. Assign inside {@link Model.operation}.
     * @throws RangeError "Texture images must be PNG or JPEG files"
     */
    texture: Texture | null;
    /** 0 to 1, default 0. Assign inside {@link Model.operation}. Needs the "materialSurface" feature. */
    metallic: number;
    /** 0 to 1, default 0.7. Assign inside {@link Model.operation}. Needs the "materialSurface" feature. */
    roughness: number;
    /** The map's PNG or JPEG bytes, or null. Needs the "materialSurface" feature. */
    getMap(kind: MaterialMapKind): Uint8Array | null;
    /**
     * Null removes the map. Call inside {@link Model.operation}. Needs the "materialSurface" feature.
     * @throws RangeError "Map images must be PNG or JPEG files"
     */
    setMap(kind: MaterialMapKind, image: Uint8Array | ArrayBuffer | null): void;
  }

  type MaterialMapKind = "metallic" | "roughness" | "normal" | "opacity";

  /** Needs the "layers" feature. The default layer has no object and is always shown. */
  class Layer extends Entity {
    private constructor();
    readonly type: "Layer";
    /** Assign inside {@link Model.operation}. */
    name: string;
    /** Assign inside {@link Model.operation}. */
    color: Color;
    /** Assign inside {@link Model.operation}. @throws TypeError "Layer visibility must be a boolean" */
    visible: boolean;
  }

  class Guide extends DrawingElement {
    private constructor();
    readonly type: "Guide";
    /** The point, or a point on the line. */
    readonly position: Point3d;
    /** The zero vector for a guide point. */
    readonly direction: Vector3d;
    readonly isPoint: boolean;
  }

  class Text extends DrawingElement {
    private constructor();
    readonly type: "Text";
    /** Empty text is refused. Assign inside {@link Model.operation}. */
    text: string;
    /** The pinned point; the origin for screen text. */
    readonly point: Point3d;
    /** From the point to the label. */
    readonly leader: Vector3d;
    /** Fractions of the view's width and height from its top-left corner, or null. */
    readonly screenPosition: { readonly x: number; readonly y: number } | null;
    readonly isScreenText: boolean;
    /** A font id. Assign inside {@link Model.operation}. @throws TypeError "Text fonts must be font id strings" */
    font: string;
    /** Pixels, 4 to 400; new labels are 14. Assign inside {@link Model.operation}. */
    size: number;
    /** Must be opaque. Assign inside {@link Model.operation}. */
    color: Color;
  }

  class LinearDimension extends DrawingElement {
    private constructor();
    readonly type: "LinearDimension";
    readonly start: Point3d;
    readonly end: Point3d;
    /** From the measured points to the dimension line. */
    readonly offset: Vector3d;
    readonly length: number;
    /** Empty shows the measured length; otherwise each "<>" stands for it. Assign inside {@link Model.operation}. */
    text: string;
  }

  class SectionPlane extends DrawingElement {
    private constructor();
    readonly type: "SectionPlane";
    readonly point: Point3d;
    /** Unit, toward the kept side. */
    readonly normal: Vector3d;
    /** Assign inside {@link Model.operation}. */
    name: string;
    /** Assign inside {@link Model.operation}. */
    symbol: string;
    /** Activating one deactivates the context's other planes. Assign inside {@link Model.operation}. */
    active: boolean;
    /** Keeps the side it cut away. Call inside {@link Model.operation}. */
    reverse(): void;
  }

  type AnyEntity =
    | Vertex
    | Edge
    | Face
    | Loop
    | EdgeUse
    | Curve
    | ArcCurve
    | ComponentDefinition
    | ComponentInstance
    | Group
    | Material
    | Layer
    | Guide
    | Text
    | LinearDimension
    | SectionPlane;
  type AnyDrawingElement = Edge | Face | Group | ComponentInstance | Guide | Text | LinearDimension | SectionPlane;
  type AnyElement = AnyDrawingElement;

  /** The plane of a shape: `normal` defaults to +Z; without `xAxis`, x is horizontal (world X on flat planes). */
  interface PlaneOptions {
    normal?: Vector3dLike;
    /** @throws RangeError "xAxis must not be zero or parallel to normal" */
    xAxis?: Vector3dLike;
  }

  interface RoundOptions extends PlaneOptions {
    /** 3 to 360 (96 for spheres), default 24. */
    segments?: number;
  }

  /** A face, or a face of another context with the transformation that maps it into this one. */
  type FaceOccurrence = Face | { face: Face; transformation: Transformation };

  // ---------------------------------------------------------------------------------------------------------------
  // Drawing contexts and the selection
  // ---------------------------------------------------------------------------------------------------------------

  /**
   * One drawing context: the model root, or a group's or component definition's contents. Coordinates are the
   * context's own, in metres. Every drawing and editing member must be called inside {@link Model.operation};
   * outside one they throw `ModelError` "Mutation requires an active model.operation()", and any failure inside
   * rolls the whole operation back.
   */
  class Entities implements Iterable<AnyDrawingElement> {
    private constructor();
    readonly length: number;
    /** Negative indices count from the end; undefined outside. */
    at(index: number): AnyDrawingElement | undefined;
    /** A snapshot. */
    toArray(): AnyDrawingElement[];
    ofType<T extends EntityType>(type: T): Extract<AnyDrawingElement, { type: T }>[];
    /** Iterates a snapshot, so editing during the loop is safe. */
    [Symbol.iterator](): Iterator<AnyDrawingElement>;
    /** Null for an empty context. */
    readonly bounds: BoundingBox | null;
    /** Only faces and edges, every edge bounding exactly two faces running along it in opposite directions. */
    readonly isSolid: boolean;
    /** Cubic metres, or null when the context is no solid. */
    readonly volume: number | null;
    readonly vertices: readonly Vertex[];
    readonly activeSectionPlane: SectionPlane | null;
    toJSON(): AnyDrawingElement[];
    toString(): string;

    /**
     * Draws edges along the polyline; returns the edges that now lie on it, in model order. Closing an outline makes
     * no face: use `addFace` or `findFaces`.
     * @throws RangeError "addEdges requires at least two points"
     * @throws ModelError "edge endpoints must lie within the supported coordinate range of ±1e5 m"
     */
    addEdges(points: Iterable<Point3dLike>): Edge[];
    /**
     * The face the outline bounds; its front is the side the points run counterclockwise around.
     * @throws ModelError "edge endpoints must lie within the supported coordinate range of ±1e5 m"
     * @throws ModelError when the outline does not bound exactly one face
     */
    addFace(points: Iterable<Point3dLike>): Face;
    /**
     * @throws RangeError "width must be positive", "height must be positive", "width must lie within the supported
     * coordinate range of ±1e5 m", "height must lie within the supported coordinate range of ±1e5 m"
     * @throws ModelError "edge endpoints must lie within the supported coordinate range of ±1e5 m"
     */
    addRectangle(origin: Point3dLike, width: number, height: number, options?: PlaneOptions | null): Face;
    /**
     * The boundary edges share one `ArcCurve`.
     * @throws RangeError "segments must be between 3 and 360", "radius must lie within the supported coordinate range
     * of ±1e5 m"
     * @throws ModelError "curve points must lie within the supported coordinate range of ±1e5 m"
     */
    addCircle(center: Point3dLike, radius: number, options?: RoundOptions | null): Face;
    /**
     * The first corner lies along the plane's x axis.
     * @throws RangeError "radius must lie within the supported coordinate range of ±1e5 m"
     * @throws ModelError "edge endpoints must lie within the supported coordinate range of ±1e5 m"
     */
    addPolygon(center: Point3dLike, radius: number, sides: number, options?: PlaneOptions | null): Face;
    /** @throws ModelError "guide position must lie within the supported coordinate range of ±1e5 m" */
    addGuidePoint(position: Point3dLike): Guide;
    /**
     * An infinite line.
     * @throws RangeError "A zero vector has no direction"
     * @throws ModelError "guide position must lie within the supported coordinate range of ±1e5 m"
     */
    addGuideLine(position: Point3dLike, direction: Vector3dLike): Guide;
    /**
     * `leader` defaults to zero. Empty text is refused.
     * @throws ModelError "text point and leader must lie within the supported coordinate range of ±1e5 m"
     */
    addText(text: string, point: Point3dLike, leader?: Vector3dLike): Text;
    /**
     * At fractions of the view from its top-left corner.
     * @throws ModelError "screen text position must lie within the supported coordinate range of ±1e5 m"
     */
    addScreenText(text: string, position: { x: number; y: number }): Text;
    /**
     * Points closer than a nanometre are refused.
     * @throws ModelError "dimension points and offset must lie within the supported coordinate range of ±1e5 m"
     */
    addDimension(start: Point3dLike, end: Point3dLike, offset: Vector3dLike, text?: string): LinearDimension;
    /**
     * An inactive plane keeping the side `normal` points to.
     * @throws ModelError "section plane point must lie within the supported coordinate range of ±1e5 m"
     */
    addSectionPlane(
      point: Point3dLike,
      normal: Vector3dLike,
      options?: { name?: string; symbol?: string } | null,
    ): SectionPlane;
    /**
     * Without elements an empty group, whose geometry does not merge with its surroundings. Groups and components
     * nest at most 256 deep.
     * @throws ModelError "Project component nesting exceeds the supported depth of 256"
     */
    addGroup(elements?: Iterable<AnyDrawingElement>): Group;
    /**
     * Returns the first instance of the new definition; `name` defaults to "Component".
     * @throws ModelError "Project component nesting exceeds the supported depth of 256"
     */
    addComponent(elements: Iterable<AnyDrawingElement>, name?: string): ComponentInstance;
    /**
     * @throws TypeError "addInstance expects a ComponentDefinition"
     * @throws ModelError "component placement must lie within the supported coordinate range of ±1e5 m", "placed
     * contents must lie within the supported coordinate range of ±1e5 m", "Project component nesting exceeds the supported depth of 256"
     */
    addInstance(definition: ComponentDefinition, transformation?: Transformation): ComponentInstance;
    /**
     * A solid box in a new group.
     * @throws RangeError "width must lie within the supported coordinate range of ±1e5 m", "depth must lie within the
     * supported coordinate range of ±1e5 m", "height must lie within the supported coordinate range of ±1e5 m"
     * @throws ModelError "container transform must lie within the supported coordinate range of ±1e5 m", "edge
     * endpoints must lie within the supported coordinate range of ±1e5 m", "extruded geometry must lie within the
     * supported coordinate range of ±1e5 m"
     */
    addBox(origin: Point3dLike, width: number, depth: number, height: number, options?: PlaneOptions | null): Group;
    /**
     * A solid cylinder in a new group, with soft, smooth sides.
     * @throws RangeError "radius must lie within the supported coordinate range of ±1e5 m", "height must lie within the
     * supported coordinate range of ±1e5 m"
     * @throws ModelError "container transform must lie within the supported coordinate range of ±1e5 m", "curve points
     * must lie within the supported coordinate range of ±1e5 m", "extruded geometry must lie within the supported
     * coordinate range of ±1e5 m"
     */
    addCylinder(center: Point3dLike, radius: number, height: number, options?: RoundOptions | null): Group;
    /**
     * A solid cone in a new group.
     * @throws RangeError "radius must lie within the supported coordinate range of ±1e5 m", "height must lie within the
     * supported coordinate range of ±1e5 m"
     * @throws ModelError "container transform must lie within the supported coordinate range of ±1e5 m", "edge
     * endpoints must lie within the supported coordinate range of ±1e5 m", "swept geometry must lie within the
     * supported coordinate range of ±1e5 m"
     */
    addCone(center: Point3dLike, radius: number, height: number, options?: RoundOptions | null): Group;
    /**
     * A solid sphere in a new group; at most 96 segments.
     * @throws RangeError "radius must lie within the supported coordinate range of ±1e5 m"
     * @throws ModelError "container transform must lie within the supported coordinate range of ±1e5 m", "edge
     * endpoints must lie within the supported coordinate range of ±1e5 m", "swept geometry must lie within the
     * supported coordinate range of ±1e5 m"
     */
    addSphere(center: Point3dLike, radius: number, options?: RoundOptions | null): Group;
    /**
     * Curves drawn; repeating the first point closes the curve. No face is made.
     * @throws ModelError "curve points must lie within the supported coordinate range of ±1e5 m"
     */
    addCurve(points: Iterable<Point3dLike>): readonly Curve[];
    /**
     * One segment per 15 degrees unless `segments` (1 to 360) says otherwise.
     * @throws RangeError "An arc must turn more than zero and at most a full turn", "radius must lie within the
     * supported coordinate range of ±1e5 m"
     * @throws ModelError "curve points must lie within the supported coordinate range of ±1e5 m"
     */
    addArc(
      center: Point3dLike,
      radius: number,
      startAngle: number,
      endAngle: number,
      options?: RoundOptions | null,
    ): readonly Curve[];
    /**
     * At most 1,048,576 points, 1,048,576 polygons and 4,194,304 corners; edges between faces meeting at less than
     * `smoothAngle` radians are softened.
     * @throws TypeError "addMesh expects a MeshBuilder"
     * @throws ModelError "mesh points must lie within the supported coordinate range of ±1e5 m"
     */
    addMesh(mesh: MeshBuilder, options?: { smoothAngle?: number } | null): readonly Face[];

    /**
     * Rounds the edges; `segments` defaults to 6.
     * @throws RangeError "radius must lie within the supported coordinate range of ±1e5 m"
     */
    fillet(edges: Iterable<Edge>, radius: number, options?: { segments?: number } | null): void;
    /** @throws RangeError "distance must lie within the supported coordinate range of ±1e5 m" */
    chamfer(edges: Iterable<Edge>, distance: number): void;
    /**
     * Cuts each edge with one flat face set back `distance` along its reference face. The cut meets the reference
     * face at `angle` degrees (strictly between 0 and 180; default 45), unless `secondDistance` sets it back along
     * the other face instead.
     * @throws TypeError "Expected an iterable of entities" when `referenceFaces` is neither a `Face` nor iterable,
     * "Expected faces" when it holds anything but faces; neither ends the operation
     * @throws RangeError "Give one reference face, or one per edge", "angle must be between 0 and 180 degrees"
     * @throws RangeError "distance must lie within the supported coordinate range of ±1e5 m", "secondDistance must lie
     * within the supported coordinate range of ±1e5 m"
     */
    bevel(
      edges: Iterable<Edge>,
      referenceFaces: Face | Iterable<Face>,
      distance: number,
      options?: { angle?: number; secondDistance?: number } | null,
    ): void;
    /**
     * @throws ModelError "resulting vertex position must lie within the supported coordinate range of ±1e5 m"
     */
    moveVertices(vertices: Iterable<Vertex>, offsets: Iterable<Vector3dLike>): void;
    /** @throws TypeError "mergeVertices expects two vertices" */
    mergeVertices(kept: Vertex, merged: Vertex): void;
    /** Returns the number of vertices removed; without vertices, every vertex of the context is tried. */
    mergeCollinearEdges(vertices?: Iterable<Vertex>): number;
    /** `at` is a fraction of the length or a point on the edge. */
    splitEdge(edge: Edge, at: number | Point3dLike): readonly [Edge, Edge];
    /** The edges must form one chain without branches. */
    weld(edges: Iterable<Edge>): Curve;
    explode(containers: Iterable<Group | ComponentInstance>): AnyDrawingElement[];
    /**
     * Positive distances move the outline into the face.
     * @throws RangeError "Offset distances must not be zero"
     * @throws ModelError "curve points must lie within the supported coordinate range of ±1e5 m", "Offset is outside
     * the supported coordinate range."
     */
    offsetFace(face: Face, distance: number): readonly Curve[];
    /** Returns the number of edges erased. */
    mergeCoplanarFaces(options?: { sameMaterials?: boolean } | null): number;
    erase(entity: AnyDrawingElement): void;
    /** The new faces of every region bounded by an edge of this context that has none. */
    findFaces(edge: Edge): Face[];
    eraseEdges(edges: Iterable<Edge>): void;
    intersectFaces(faces: Iterable<FaceOccurrence>, others: Iterable<FaceOccurrence>): readonly Edge[];
    /**
     * False when `entities` is empty.
     * @throws ModelError "resulting vertex position is outside the supported range", "resulting transformation is
     * outside the supported range", "resulting guide geometry is outside the supported range", "resulting annotation
     * geometry is outside the supported range"
     */
    transformEntities(transformation: Transformation, entities: Iterable<AnyDrawingElement>): boolean;
    /**
     * @throws ModelError "copy transform must lie within the supported coordinate range of ±1e5 m", "resulting vertex
     * position is outside the supported range", "resulting transformation is outside the supported range", "copied
     * guide and annotation positions must lie within the supported coordinate range of ±1e5 m"
     */
    copyEntities(transformation: Transformation, entities: Iterable<AnyDrawingElement>): AnyDrawingElement[];
    intersectWith(elements: Iterable<AnyDrawingElement>, others?: Iterable<AnyDrawingElement>): Edge[];
    union(solids: Iterable<Group | ComponentInstance>): Group;
    subtract(target: Group | ComponentInstance, cutter: Group | ComponentInstance): Group;
    intersect(solids: Iterable<Group | ComponentInstance>): Group;
    /** Null when nothing of the target is left; the cutter stays. */
    trim(target: Group | ComponentInstance, cutter: Group | ComponentInstance): Group | null;
    split(first: Group | ComponentInstance, second: Group | ComponentInstance): Group[];
    modifySolid(
      target: Group | ComponentInstance,
      modifier: Group | ComponentInstance,
      operation: "union" | "subtract" | "intersect",
    ): void;
    outerShell(solids: Iterable<Group | ComponentInstance>): Group;
  }

  /**
   * The document's selection in the context being edited. Changing it needs no operation and adds no undo step.
   * Only live drawing elements of the active editing context can be selected; others throw `RangeError` "Entity
   * is outside the active editing context".
   */
  class Selection implements Iterable<AnyDrawingElement> {
    private constructor();
    readonly length: number;
    at(index: number): AnyDrawingElement | undefined;
    toArray(): AnyDrawingElement[];
    [Symbol.iterator](): Iterator<AnyDrawingElement>;
    toJSON(): AnyDrawingElement[];
    toString(): string;
    has(entity: AnyDrawingElement): boolean;
    /** True when the element was not selected before. */
    add(entity: AnyDrawingElement): boolean;
    /** True when it was selected. */
    remove(entity: AnyDrawingElement): boolean;
    clear(): void;
  }

  // ---------------------------------------------------------------------------------------------------------------
  // Cameras, the view and scenes
  // ---------------------------------------------------------------------------------------------------------------

  interface CameraOptions {
    /** Default +Z. */
    up?: Vector3dLike;
    /** Default true. @throws TypeError "perspective must be a boolean" */
    perspective?: boolean;
    /** Vertical, degrees, strictly between 0 and 180; default 45. */
    fieldOfView?: number;
  }

  /**
   * An immutable camera in world metres. Its eye and target may lie up to ±1e8 m out on each axis, a thousand times
   * the coordinate range, so that it can frame the whole model from outside.
   * @throws RangeError "Camera requires distinct eye and target, an up direction not parallel to the view, and
   * 0 < fieldOfView < 180" (a fieldOfView of NaN or an infinity included), also when eye and target lie so far apart
   * that the view direction overflows
   * @throws TypeError "fieldOfView must be a number" for a fieldOfView given that is no number
   * @throws RangeError "Camera eye and target must lie within ±1e8 m, a thousand times the supported coordinate
   * range" for a camera that passes the check above
   */
  class Camera {
    constructor(eye: Point3dLike, target: Point3dLike, options?: CameraOptions | null);
    readonly eye: Point3d;
    readonly target: Point3d;
    readonly up: Vector3d;
    readonly perspective: boolean;
    readonly fieldOfView: number;
    toString(): string;
  }

  interface CameraMoveOptions {
    /** Seconds, up to 60; default 0. */
    duration?: number;
  }

  /** The desktop window's view, provided to plugins with the "viewport" feature and implemented by the plugin host. */
  interface Viewport {
    readonly camera: Camera;
    /** Logical pixels. */
    readonly width: number;
    readonly height: number;
    setCamera(camera: Camera, options?: CameraMoveOptions): void;
    /** The pixel position of a point, or null behind the eye. */
    project(point: Point3dLike): readonly [number, number] | null;
    /** The ray through a pixel. */
    ray(x: number, y: number): { origin: Point3d; direction: Vector3d };
  }

  interface ImageOptions {
    /** Pixels, 1 to 8192; default 800. */
    width?: number;
    /** Pixels, 1 to 8192; default 600. */
    height?: number;
  }

  /** The export view. Its camera is the script's own and never moves the window's camera. */
  class View {
    private constructor();
    /** Needs no operation and is not undoable. @throws TypeError "View.camera expects a Camera" */
    camera: Camera;
    /**
     * Renders the committed model through `camera` into a PNG file, overwriting it; the folder must exist.
     * @throws RangeError "Image output must use the .png extension"
     * @throws RangeError "Image width and height must be between 1 and 8192 pixels"
     * @throws ModelError "Finish model.operation() before writing an image"
     * @throws ModelError "Image export is not available in this build"
     */
    writeImage(filename: string, options?: ImageOptions | null): void;
    toString(): string;
  }

  interface UnitSettings {
    readonly lengthUnit: "in" | "ft" | "mm" | "cm" | "m" | "yd";
    /** 0 to 6. */
    readonly decimals: number;
    readonly showSuffix: boolean;
  }

  /** A saved view. */
  interface Scene {
    /** Never empty. */
    readonly name: string;
    readonly camera: Camera;
  }

  interface SceneChanges {
    name?: string;
    camera?: Camera;
  }

  interface RayHit {
    /** World metres. */
    readonly point: Point3d;
    readonly face: Face;
    /** The groups and component instances above the face, from the root down. */
    readonly path: readonly (Group | ComponentInstance)[];
    /** In multiples of the direction's length. */
    readonly distance: number;
  }

  interface VisibilityOptions {
    showHiddenGeometry?: boolean;
    showHiddenObjects?: boolean;
  }

  // ---------------------------------------------------------------------------------------------------------------
  // The model
  // ---------------------------------------------------------------------------------------------------------------

  /** The open document. */
  class Model {
    private constructor();
    /**
     * Runs `body` as one undo step named `name` and returns its result. A throw rolls everything back; so does a
     * body that returns a promise.
     * @throws TypeError "Operation names must be strings", "model.operation expects a function"
     * @throws ModelError "Operations cannot be nested"
     * @throws ModelError "Operation bodies must be synchronous; await outside model.operation()"
     * @example
     * ```ts
     * quarvel.activeModel.operation("Box", () => quarvel.activeModel.entities.addBox([0, 0, 0], 1, 1, 1));
     * ```
     */
    operation<T>(name: string, body: () => T): T;
    /** The root context. */
    readonly entities: Entities;
    /** The context being edited, such as an open group. */
    readonly activeEntities: Entities;
    readonly selection: Selection;
    /** Including unused ones until `purgeUnused`; group definitions have empty names. */
    readonly definitions: readonly ComponentDefinition[];
    readonly materials: readonly Material[];
    /** The first material with this name, or null. Needs the "materialLookup" feature. */
    getMaterial(name: string): Material | null;
    /** In the order added; the default layer is not listed. Needs the "layers" feature. */
    readonly layers: readonly Layer[];
    /** Needs the "layers" feature. @throws TypeError "Layer names are strings" */
    getLayer(name: string): Layer | null;
    readonly activeView: View;
    /** The groups and instances being edited, from the root down. */
    readonly activePath: readonly (Group | ComponentInstance)[];
    /** Maps `activeEntities` coordinates to world coordinates. */
    readonly activeTransformation: Transformation;
    readonly units: UnitSettings;
    /** Needs the "scenes" feature. */
    readonly scenes: readonly Scene[];
    /**
     * @throws ModelError "History is unavailable inside an operation", "there is no model operation to undo" when
     * nothing is left to undo
     */
    undo(): void;
    /**
     * @throws ModelError "History is unavailable inside an operation", "there is no model operation to redo" when
     * nothing is left to redo
     */
    redo(): void;
    /** Metres, or null for text that is no length; a bare number is in the model's unit. */
    parseLength(text: string): number | null;
    /** Such as "1.200 m". @throws RangeError "Lengths must be finite" */
    formatLength(meters: number): string;
    /** Such as "6.000 m²". */
    formatArea(squareMeters: number): string;
    /** Such as "2.000 m³". */
    formatVolume(cubicMeters: number): string;
    /** The nearest face along the ray, or null. @throws ModelError "a ray needs a finite, nonzero direction" */
    raytest(origin: Point3dLike, direction: Vector3dLike, options?: { includeHidden?: boolean } | null): RayHit | null;
    /** `path` runs from the root down to the element itself. */
    isDrawingElementVisible(path: Iterable<AnyDrawingElement>, options?: VisibilityOptions | null): boolean;
    /** Call inside {@link Model.operation}. @throws TypeError "Material names must be strings" */
    addMaterial(name: string, options?: { color?: Color; texture?: Texture | null } | null): Material;
    /** Call inside {@link Model.operation}. Needs the "layers" feature. */
    addLayer(name: string, options?: { color?: Color } | null): Layer;
    /** Everything on the layer moves to the default layer. Call inside {@link Model.operation}. Needs "layers". */
    removeLayer(layer: Layer): void;
    /** Call inside {@link Model.operation}. */
    removeMaterial(material: Material): void;
    /** Removes what nothing uses. Call inside {@link Model.operation}. The `layers` count needs "layers". */
    purgeUnused(): { readonly definitions: number; readonly materials: number; readonly layers: number };
    /** Call inside {@link Model.operation}. Needs the "scenes" feature. @throws RangeError "Scene names must not be empty" */
    addScene(name: string, camera: Camera): Scene;
    /** Call inside {@link Model.operation}. Needs the "scenes" feature. @throws RangeError "There is no such scene" */
    updateScene(index: number, changes?: SceneChanges | null): Scene;
    /** Call inside {@link Model.operation}. Needs the "scenes" feature. */
    removeScene(index: number): void;
    /** Call inside {@link Model.operation}. Needs the "sceneOrder" feature. */
    moveScene(index: number, newIndex: number): Scene;
  }

  /** The open document's model; the same object on every read. */
  const activeModel: Model;

  // ---------------------------------------------------------------------------------------------------------------
  // Plugin API: what a plugin's `activate(context)` receives. Implemented by the plugin host.
  // ---------------------------------------------------------------------------------------------------------------

  /** Why a tool point was found; `snap` is the target of a snap provider. */
  type InferenceName =
    | "origin"
    | "componentOrigin"
    | "endpoint"
    | "intersection"
    | "midpoint"
    | "arcMidpoint"
    | "onEdge"
    | "onFace"
    | "center"
    | "guidePoint"
    | "onLine"
    | "redAxis"
    | "greenAxis"
    | "blueAxis"
    | "fromPoint"
    | "parallel"
    | "extendEdge"
    | "perpendicular"
    | "perpendicularToEdge"
    | "perpendicularToFace"
    | "snap"
    | "free"
    | "other";

  /** A point a tool found under the pointer. */
  interface ToolPoint {
    /** In the coordinates of the context being edited. */
    readonly position: Point3d;
    readonly worldPosition: Point3d;
    /** Most specific first. */
    readonly inferences: readonly InferenceName[];
    readonly vertex: Vertex | null;
    readonly edge: Edge | null;
    readonly face: Face | null;
    /** The containers from the root down. */
    readonly path: readonly (Group | ComponentInstance)[];
  }

  interface ToolEvent {
    readonly type:
      | "activate"
      | "deactivate"
      | "suspend"
      | "resume"
      | "move"
      | "down"
      | "up"
      | "doubleClick"
      | "keyDown"
      | "keyUp"
      | "value"
      | "cancel";
    /** Logical viewport pixels. */
    readonly x: number;
    readonly y: number;
    readonly shift: boolean;
    /** Cmd on macOS. */
    readonly ctrl: boolean;
    readonly alt: boolean;
    readonly key: string | null;
    readonly repeat: boolean;
    /** What was typed, for "value". */
    readonly text: string | null;
    readonly reason: "escape" | "reselected" | "history" | "focusLost" | null;
    readonly point: ToolPoint | null;
    /** The deepest entity under the pointer with its container path. */
    readonly picked: { readonly leaf: AnyDrawingElement; readonly path: readonly (Group | ComponentInstance)[] } | null;
  }

  interface PreviewStyle {
    /** Dark grey by default. */
    color?: Color;
    /** 1, or 6 for points. */
    width?: number;
    stipple?: "solid" | "dashed" | "dotted";
    /** Coordinates are screen pixels. */
    screen?: boolean;
  }

  /** A tool's preview, drawn anew by its `draw`. */
  interface ToolView {
    lines(points: Iterable<Point3dLike>, style?: PreviewStyle): void;
    polyline(points: Iterable<Point3dLike>, style?: PreviewStyle): void;
    /** A filled convex polygon. */
    polygon(points: Iterable<Point3dLike>, style?: PreviewStyle): void;
    points(points: Iterable<Point3dLike>, style?: PreviewStyle): void;
    text(text: string, point: Point3dLike, style?: PreviewStyle): void;
    /** Twelve edges. Needs the "previewBoxes" feature. */
    box(box: BoundingBox, style?: PreviewStyle & { transformation?: Transformation }): void;
    /** An image stretched over four corners. */
    image(
      image: PluginImage,
      corners: readonly [Point3dLike, Point3dLike, Point3dLike, Point3dLike],
      options?: { screen?: boolean; opacity?: number },
    ): void;
  }

  interface PluginImage {
    readonly width: number;
    readonly height: number;
    /** RGBA rows from the top. */
    pixels(): Uint8Array;
    toPng(): Uint8Array;
    dispose(): void;
  }

  interface ToolDefinition {
    /** Letters, digits, dots, dashes and underscores. */
    id: string;
    title: string;
    tip?: string;
    shortcut?: string;
    icon?: string;
    /** Needs an `icon`: without one, registering throws TypeError "Commands shown in the toolbar need an icon". */
    toolbar?: boolean;
    activate?(event: ToolEvent): void;
    deactivate?(event: ToolEvent): void;
    suspend?(event: ToolEvent): void;
    resume?(event: ToolEvent): void;
    onMouseMove?(event: ToolEvent): void;
    onMouseDown?(event: ToolEvent): void;
    onMouseUp?(event: ToolEvent): void;
    onDoubleClick?(event: ToolEvent): void;
    onKeyDown?(event: ToolEvent): void;
    onKeyUp?(event: ToolEvent): void;
    onValue?(event: ToolEvent): void;
    onCancel?(event: ToolEvent): void;
    /** True by default. */
    snap?: boolean;
    draw?(view: ToolView): void;
    options?(ui: Ui): void;
  }

  interface PluginTool {
    readonly id: string;
    status: string;
    measurement: { label: string; value: string };
    reference: Point3d | null;
    /** Needs the "toolSelection" feature. */
    select(): void;
  }

  interface CommandDefinition {
    id: string;
    title: string;
    tip?: string;
    when?: "always" | "selection";
    contextMenu?: boolean;
    /** Ctrl, Alt or Shift with a letter, digit or F1 to F12; letters and digits need Ctrl or Alt. */
    shortcut?: string;
    /** An SVG file of the plugin folder, up to 256 KiB. */
    icon?: string;
    /** Needs an `icon`: without one, registering throws TypeError "Commands shown in the toolbar need an icon". */
    toolbar?: boolean;
    isEnabled?(): boolean;
    isChecked?(): boolean;
    run(): unknown;
  }

  type ChangeListener = () => void | Promise<void>;

  type PluginFeature =
    | "viewport"
    | "images"
    | "files"
    | "fileFormats"
    | "network"
    | "faceEdgeData"
    | "mergeVertices"
    | "edgeMaterials"
    | "toolSelection"
    | "propertiesWhen"
    | "previewBoxes"
    | "materialLookup"
    | "formValidation"
    | "listWidget"
    | "locale"
    | "numberFormat"
    | "tableActivation"
    | "skpAttributes"
    | "scenes"
    | "layers"
    | "sceneOrder"
    | "texturePositioning"
    | "materialSurface";

  interface NumberFormat {
    readonly decimal: string;
    readonly group: string;
    readonly grouping: number;
    readonly groupingRepeats: boolean;
    readonly list: string;
  }

  interface FormatNumberOptions {
    /** 0 to 20. */
    decimals?: number;
    grouping?: boolean;
  }

  /** JSON values kept for the plugin, up to 1 MiB per plugin. */
  interface PluginSettings {
    get(key: string): unknown;
    get<T>(key: string, defaultValue: T): T;
    set(key: string, value: unknown): void;
  }

  /** JSON kept in the open model, up to 1 MiB; changes are undoable. */
  interface DocumentData {
    get(): unknown;
    set(value: unknown): void;
  }

  interface WidgetOptions {
    id?: string;
    tip?: string;
    disabled?: boolean;
    /** Needs the "formValidation" feature. */
    error?: string | null;
  }
  interface RangeOptions extends WidgetOptions {
    min?: number;
    max?: number;
  }
  interface NumberOptions extends RangeOptions {
    /** 3 by default. */
    decimals?: number;
  }
  interface SliderOptions extends WidgetOptions {
    /** 0 by default. */
    min?: number;
    /** 1 by default. */
    max?: number;
    /** 2 by default. */
    decimals?: number;
    suffix?: string;
    integer?: boolean;
  }

  type FormField =
    | { type: "text" | "textBox"; label: string }
    | { type: "number" | "angle" | "integer" | "length"; label: string; min?: number; max?: number }
    | { type: "slider"; label: string; min?: number; max?: number }
    | { type: "checkbox" | "toggle"; label: string }
    | { type: "radio" | "dropdown"; label: string; choices: readonly string[] }
    | { type: "color"; label: string; alpha?: boolean }
    | { type: "material"; label: string };

  interface TreeItem {
    id: string;
    label?: string;
    children?: TreeItem[];
    open?: boolean;
  }
  type TableColumn = string | { title: string; numeric?: boolean };
  interface TableRow {
    id: string;
    cells: unknown[];
  }
  interface TableOptions extends WidgetOptions {
    /** 10 by default. */
    visibleRows?: number;
    /** Needs the "tableActivation" feature. */
    onActivate?(id: string): void;
  }

  interface CanvasStyle {
    id?: string;
    stroke?: Color | null;
    fill?: Color | null;
    width?: number;
  }
  type CanvasPoint = readonly [number, number];
  interface Canvas {
    line(points: Iterable<CanvasPoint>, style?: CanvasStyle): void;
    polygon(points: Iterable<CanvasPoint>, style?: CanvasStyle): void;
    rect(x: number, y: number, width: number, height: number, style?: CanvasStyle): void;
    circle(center: CanvasPoint, radius: number, style?: CanvasStyle): void;
    text(text: string, at: CanvasPoint, style?: CanvasStyle): void;
  }
  interface CanvasEvent {
    readonly type: "click" | "doubleClick" | "drag" | "release";
    readonly x: number;
    readonly y: number;
    readonly dx: number;
    readonly dy: number;
    readonly item: string | null;
    /** 0 left, 1 right, 2 middle. */
    readonly button: number;
  }

  /** Builds a surface's widgets; each field returns its current value. */
  interface Ui {
    text(text: unknown, options?: WidgetOptions & { tone?: "normal" | "muted" | "success" | "warning" | "error" }): void;
    heading(text: string, options?: WidgetOptions): void;
    separator(title?: string, options?: WidgetOptions): void;
    spacing(options?: WidgetOptions): void;
    readOnly(label: string, value: unknown, options?: WidgetOptions): void;
    textField(label: string, value: string, options?: WidgetOptions & { hint?: string }): string;
    /** 4 lines by default. */
    textBox(label: string, value: string, options?: WidgetOptions & { lines?: number }): string;
    number(label: string, value: number, options?: NumberOptions): number;
    integer(label: string, value: number, options?: RangeOptions): number;
    /** Metres. */
    length(label: string, value: number, options?: RangeOptions): number;
    /** Radians. */
    angle(label: string, value: number, options?: NumberOptions): number;
    slider(label: string, value: number, options?: SliderOptions): number;
    checkbox(label: string, value: boolean, options?: WidgetOptions): boolean;
    toggle(label: string, value: boolean, options?: WidgetOptions): boolean;
    radio(label: string, value: string, choices: readonly string[], options?: WidgetOptions): string;
    dropdown(label: string, value: string, choices: readonly string[], options?: WidgetOptions): string;
    color(label: string, value: Color, options?: WidgetOptions & { alpha?: boolean }): Color;
    material(label: string, value: Material | null, options?: WidgetOptions): Material | null;
    /** True when clicked. */
    button(label: string, options?: WidgetOptions & { primary?: boolean }): boolean;
    tree(label: string, items: readonly TreeItem[], selected: string | null, options?: WidgetOptions): string | null;
    /** Single or multiple selection. */
    table(
      label: string,
      columns: readonly TableColumn[],
      rows: readonly TableRow[],
      selection: string | readonly string[] | null,
      options?: TableOptions & { multiple?: boolean },
    ): string[];
    canvas(label: string, height: number, draw: (canvas: Canvas) => void, onEvent?: (event: CanvasEvent) => void): void;
    image(image: PluginImage, options?: WidgetOptions & { width?: number; height?: number }): void;
    /** A progress bar; the fraction is clamped to 0 to 1. */
    progress(fraction: number, text?: string): void;
    section(title: string, draw: DrawFunction, options?: WidgetOptions & { open?: boolean }): void;
    /** Needs the "listWidget" feature. */
    list<T>(
      title: string,
      items: T[],
      drawItem: (ui: Ui, item: T, index: number) => void,
      options?: WidgetOptions & { add?: () => T; key?: (item: T) => string },
    ): T[];
    row(draw: DrawFunction): void;
    columns(...draws: DrawFunction[]): void;
    tabs(tabs: Record<string, DrawFunction>): void;
    disabled(disabled: boolean, draw: DrawFunction): void;
    /**
     * A field per schema entry, returning the values on every draw: as the user edited them, or the values passed in
     * while `validate` reports messages (shown with their fields). Needs the "formValidation" feature.
     */
    form<T extends Record<string, unknown>>(
      values: T,
      schema: Record<keyof T, FormField>,
      options?: { validate?: (values: T) => Partial<Record<keyof T, string>> | null },
    ): T;
    /** Closes the surface being drawn. */
    close(): void;
  }

  type DrawFunction = (ui: Ui) => void;

  interface PanelDefinition {
    id: string;
    title: string;
    draw: DrawFunction;
    /** 320 by default. */
    width?: number;
    /** 420 by default. */
    height?: number;
  }
  interface DialogDefinition {
    id: string;
    title: string;
    draw: DrawFunction;
    modal?: boolean;
    width?: number;
    height?: number;
    onClose?(): void;
  }
  interface PropertiesSectionDefinition {
    id: string;
    title: string;
    /** Needs the "propertiesWhen" feature. */
    when?(selection: Selection): boolean;
    draw: DrawFunction;
  }

  type SkpAttributeValue = null | boolean | number | string | readonly SkpAttributeValue[];
  /** The attribute dictionaries of an imported SketchUp file, by dictionary name. */
  type SkpAttributes = Readonly<Record<string, Readonly<Record<string, SkpAttributeValue>>>>;

  type DataHolder = Face | Edge | Group | ComponentInstance | ComponentDefinition | Material;
  /** A plugin's JSON per entity: at most 1 MiB each, 256 MiB per plugin per model. */
  interface EntityData {
    get(holder: DataHolder): unknown;
    set(holder: DataHolder, value: unknown): void;
  }

  interface Panel {
    readonly id: string;
    readonly isOpen: boolean;
    show(): void;
    hide(): void;
  }
  interface Dialog {
    readonly id: string;
    readonly isOpen: boolean;
    close(): void;
  }
  interface ConfirmOptions {
    title?: string;
    /** "OK" by default. */
    confirmLabel?: string;
    /** "Cancel" by default. */
    cancelLabel?: string;
    onConfirm?(): void;
    onCancel?(): void;
  }

  interface FetchOptions {
    /** GET by default. */
    method?: "GET" | "HEAD" | "POST" | "PUT" | "PATCH" | "DELETE" | "OPTIONS";
    headers?: Record<string, string>;
    body?: string | Uint8Array | ArrayBuffer | null;
  }
  interface FetchResponse {
    readonly status: number;
    /** Status 200 to 299. */
    readonly ok: boolean;
    readonly headers: {
      get(name: string): string | null;
      has(name: string): boolean;
      /** The values of a repeated name are joined with ", ". */
      entries(): ReadonlyArray<readonly [string, string]>;
    };
    text(): Promise<string>;
    json(): Promise<unknown>;
    bytes(): Promise<Uint8Array>;
  }

  interface ImporterDefinition {
    id: string;
    name: string;
    extensions: readonly string[];
    import(file: PluginFile): void | Promise<void>;
  }
  interface ExporterDefinition {
    id: string;
    name: string;
    extensions: readonly string[];
    export(file: PluginFile): void | Promise<void>;
  }

  interface FileFilter {
    name: string;
    extensions: readonly string[];
  }
  interface FileDialogOptions {
    title?: string;
    filters?: readonly FileFilter[];
    name?: string;
  }
  /** Whole files of at most 256 MB. */
  interface PluginFile {
    readonly name: string;
    readText(): Promise<string>;
    readBytes(): Promise<Uint8Array>;
    writeText(text: string): Promise<void>;
    writeBytes(bytes: Uint8Array): Promise<void>;
  }
  /** The plugin's own folder: at most 1 GiB in 10,000 files and folders. */
  interface PluginDataFiles {
    readText(path: string): Promise<string>;
    readBytes(path: string): Promise<Uint8Array>;
    writeText(path: string, text: string): Promise<void>;
    writeBytes(path: string, bytes: Uint8Array): Promise<void>;
    remove(path: string): Promise<void>;
    list(path?: string): Promise<string[]>;
  }
  interface PluginFiles {
    open(options?: FileDialogOptions): Promise<PluginFile | null>;
    save(options?: FileDialogOptions): Promise<PluginFile | null>;
    readonly data: PluginDataFiles;
  }

  interface PluginPermissions {
    /** "files.dialog". */
    readonly filesDialog: boolean;
    /** "files.pluginData". */
    readonly pluginData: boolean;
    /** The granted hosts. */
    readonly network: readonly string[];
  }

  interface PickableItem {
    id: string;
    lines?: readonly Point3dLike[];
    points?: readonly Point3dLike[];
  }
  interface PickableItemsDefinition {
    items(viewport: Viewport): readonly PickableItem[];
    onDelete?(ids: readonly string[]): void;
  }

  type SnapTarget = { label?: string } & (
    | { point: Point3dLike }
    | { line: readonly [Point3dLike, Point3dLike]; infinite?: boolean }
    | { plane: { point: Point3dLike; normal: Vector3dLike } }
  );

  /** What a plugin's `activate` receives. */
  interface PluginContext {
    readonly id: string;
    readonly name: string;
    readonly version: string;
    /** Needs the "locale" feature. */
    readonly locale: string;
    /** Needs the "numberFormat" feature. */
    readonly numberFormat: NumberFormat;
    /** Needs the "numberFormat" feature. */
    formatNumber(value: number, options?: FormatNumberOptions): string;
    /** Needs the "numberFormat" feature. */
    formatCsv(rows: readonly (readonly unknown[])[]): string;
    registerCommand(definition: CommandDefinition): void;
    registerTool(definition: ToolDefinition): PluginTool;
    showMessage(message: unknown): void;
    /** Needs the "toolSelection" feature. */
    selectDefaultTool(): void;
    addPanel(definition: PanelDefinition): Panel;
    showDialog(definition: DialogDefinition): Dialog;
    alert(message: unknown, options?: { title?: string }): void;
    confirm(message: unknown, options?: ConfirmOptions): void;
    onSelectionChanged(listener: ChangeListener): () => void;
    onModelChanged(listener: ChangeListener): () => void;
    onActiveContextChanged(listener: ChangeListener): () => void;
    onDocumentOpened(listener: ChangeListener): () => void;
    onDocumentClosed(listener: ChangeListener): () => void;
    onCameraChanged(listener: ChangeListener): () => void;
    onViewResized(listener: ChangeListener): () => void;
    readonly viewport: Viewport;
    readonly settings: PluginSettings;
    readonly documentData: DocumentData;
    readonly entityData: EntityData;
    /** Needs the "skpAttributes" feature. */
    skpAttributes(holder: DataHolder): SkpAttributes | null;
    addPropertiesSection(definition: PropertiesSectionDefinition): void;
    setTimeout(callback: () => void, delay?: number): number;
    setInterval(callback: () => void, interval?: number): number;
    /** Runs every frame until the callback returns false. */
    animate(frame: (seconds: number, delta: number) => boolean | void): number;
    clearTimer(id: number): void;
    addOverlay(draw: (view: ToolView) => void): () => void;
    /** At most 64 million image pixels per plugin. */
    loadImage(bytes: Uint8Array): PluginImage;
    createImage(width: number, height: number, pixels?: Uint8Array): PluginImage;
    addPickableItems(definition: PickableItemsDefinition): () => void;
    readonly files: PluginFiles;
    /** At most 8 requests in flight. */
    fetch(url: string, options?: FetchOptions): Promise<FetchResponse>;
    registerImporter(definition: ImporterDefinition): void;
    registerExporter(definition: ExporterDefinition): void;
    readonly permissions: PluginPermissions;
    readonly features: readonly PluginFeature[];
    readonly selectedItems: readonly string[];
    /** A snap provider's targets join the tools' inferences; a provider that takes over a second is stopped. */
    addSnapProvider(provider: (point: ToolPoint) => readonly SnapTarget[]): () => void;
  }
}

/** Script output appears in the script console and the application log. */
interface Console {
  log(...values: unknown[]): void;
  info(...values: unknown[]): void;
  debug(...values: unknown[]): void;
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
}
declare var console: Console;

interface Uint8ArrayConstructor {
  /** Decodes base64 text, such as an image passed inline for a material's texture. */
  fromBase64(
    text: string,
    options?: {
      alphabet?: "base64" | "base64url";
      lastChunkHandling?: "loose" | "strict" | "stop-before-partial";
    },
  ): Uint8Array;
}
interface Uint8Array<TArrayBuffer extends ArrayBufferLike = ArrayBufferLike> {
  toBase64(options?: { alphabet?: "base64" | "base64url"; omitPadding?: boolean }): string;
}
/** Base64 text to a string with one character per byte. */
declare function atob(data: string): string;
/** A string whose characters are all below U+0100 to base64. */
declare function btoa(data: string): string;

interface ImportMeta {
  /** The "file:" URL of the running module. */
  readonly url: string;
  /** True for the script that was run, false for modules it imports. */
  readonly main: boolean;
}
