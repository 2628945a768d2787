// Builds the public `quarvel` namespace: the values, the entity classes, the model and its parts. Run the first
// time code needs any of them, with the natives and what the prelude already made; it returns the parts of the
// prelude's internals that only it makes.
(function (native, wrappers, shared) {
  "use strict";

  const { hidden, format, ModelError, token, check, isThenable, finite, triple, positive, count, freeze, rgba, mutate } =
    shared;

  // --- Values -----------------------------------------------------------------------------------------------------

  class Point3d {
    constructor(x = 0, y = 0, z = 0) {
      this.x = finite(x);
      this.y = finite(y);
      this.z = finite(z);
      freeze(this);
    }
    static from(value) {
      return value instanceof Point3d ? value : new Point3d(...triple(value, "Point3d"));
    }
    offset(vector) {
      const v = Vector3d.from(vector);
      return new Point3d(this.x + v.x, this.y + v.y, this.z + v.z);
    }
    vectorTo(point) {
      const p = Point3d.from(point);
      return new Vector3d(p.x - this.x, p.y - this.y, p.z - this.z);
    }
    distance(point) {
      return native.distance(this.toArray(), Point3d.from(point).toArray());
    }
    transform(transformation) {
      return Transformation.prototype.multiply.call(transformation, this);
    }
    equals(other) {
      const o = Point3d.from(other);
      return o.x === this.x && o.y === this.y && o.z === this.z;
    }
    toArray() {
      return [this.x, this.y, this.z];
    }
    [Symbol.iterator]() {
      return this.toArray()[Symbol.iterator]();
    }
    toJSON() {
      return this.toArray();
    }
    toString() {
      return `Point3d(${this.x}, ${this.y}, ${this.z})`;
    }
  }

  class Vector3d {
    constructor(x = 0, y = 0, z = 0) {
      this.x = finite(x);
      this.y = finite(y);
      this.z = finite(z);
      freeze(this);
    }
    static from(value) {
      return value instanceof Vector3d ? value : new Vector3d(...triple(value, "Vector3d"));
    }
    get length() {
      return native.length(this.toArray());
    }
    add(other) {
      const o = Vector3d.from(other);
      return new Vector3d(this.x + o.x, this.y + o.y, this.z + o.z);
    }
    subtract(other) {
      const o = Vector3d.from(other);
      return new Vector3d(this.x - o.x, this.y - o.y, this.z - o.z);
    }
    negate() {
      return new Vector3d(-this.x, -this.y, -this.z);
    }
    scale(factor) {
      finite(factor, "Scale factors");
      return new Vector3d(this.x * factor, this.y * factor, this.z * factor);
    }
    dot(other) {
      const o = Vector3d.from(other);
      return this.x * o.x + this.y * o.y + this.z * o.z;
    }
    cross(other) {
      const o = Vector3d.from(other);
      return new Vector3d(this.y * o.z - this.z * o.y, this.z * o.x - this.x * o.z, this.x * o.y - this.y * o.x);
    }
    normalize() {
      return new Vector3d(...native.normalize(this.toArray()));
    }
    angleBetween(other) {
      return native.angleBetween(this.toArray(), Vector3d.from(other).toArray());
    }
    transform(transformation) {
      return Transformation.prototype.multiply.call(transformation, this);
    }
    equals(other) {
      const o = Vector3d.from(other);
      return o.x === this.x && o.y === this.y && o.z === this.z;
    }
    toArray() {
      return [this.x, this.y, this.z];
    }
    [Symbol.iterator]() {
      return this.toArray()[Symbol.iterator]();
    }
    toJSON() {
      return this.toArray();
    }
    toString() {
      return `Vector3d(${this.x}, ${this.y}, ${this.z})`;
    }
  }

  // The matrix of each Transformation: twelve numbers row by row, each row the axis images' components and the
  // translation's.
  const matrices = new WeakMap();
  const matrix = (value) => matrices.get(value);
  const transformation = (numbers) => {
    const made = Object.create(Transformation.prototype);
    matrices.set(made, freeze([...numbers]));
    return freeze(made);
  };

  class Transformation {
    constructor() {
      matrices.set(this, freeze(native.identity()));
      freeze(this);
    }
    static translation(vector) {
      return transformation(native.translation(Vector3d.from(vector).toArray()));
    }
    static scaling(factors, origin = [0, 0, 0]) {
      const [sx, sy, sz] = (typeof factors === "number" ? [factors, factors, factors] : Vector3d.from(factors).toArray())
        .map((factor) => finite(factor, "Scale factors"));
      const c = Point3d.from(origin);
      return transformation([sx, 0, 0, c.x * (1 - sx), 0, sy, 0, c.y * (1 - sy), 0, 0, sz, c.z * (1 - sz)]);
    }
    static axes(origin, xAxis, yAxis, zAxis) {
      const o = Point3d.from(origin);
      const x = Vector3d.from(xAxis);
      const y = Vector3d.from(yAxis);
      const z = Vector3d.from(zAxis);
      if (Math.abs(x.cross(y).dot(z)) < 1e-12) throw new RangeError("The axes must not lie in one plane");
      return transformation([x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z]);
    }
    static rotation(origin, axis, angle) {
      return transformation(
        native.rotation(Point3d.from(origin).toArray(), Vector3d.from(axis).toArray(), finite(angle, "Angles")),
      );
    }
    get origin() {
      const m = matrix(this);
      return new Point3d(m[3], m[7], m[11]);
    }
    get xAxis() {
      const m = matrix(this);
      return new Vector3d(m[0], m[4], m[8]);
    }
    get yAxis() {
      const m = matrix(this);
      return new Vector3d(m[1], m[5], m[9]);
    }
    get zAxis() {
      const m = matrix(this);
      return new Vector3d(m[2], m[6], m[10]);
    }
    toArray() {
      return [...matrix(this)];
    }
    // `other` applies first.
    multiply(other) {
      const m = matrix(this);
      if (m === undefined) throw new TypeError("Expected a Transformation");
      if (matrices.has(other)) return transformation(native.multiply(m, matrix(other)));
      if (other instanceof Point3d) return new Point3d(...native.transformPoint(m, other.toArray()));
      if (other instanceof Vector3d) return new Vector3d(...native.transformVector(m, other.toArray()));
      throw new TypeError("Transformation.multiply expects a Transformation, Point3d, or Vector3d");
    }
    inverse() {
      return transformation(native.inverse(matrix(this)));
    }
    equals(other) {
      const a = matrix(this);
      const b = matrix(other);
      return a !== undefined && b !== undefined && a.every((value, index) => value === b[index]);
    }
    toJSON() {
      return this.toArray();
    }
    toString() {
      return `Transformation(${matrix(this).join(", ")})`;
    }
  }

  class BoundingBox {
    #min;
    #max;
    constructor(min, max) {
      const low = Point3d.from(min);
      const high = Point3d.from(max);
      if (low.x > high.x || low.y > high.y || low.z > high.z) {
        throw new RangeError("A bounding box's min can't exceed its max");
      }
      this.#min = low;
      this.#max = high;
      freeze(this);
    }
    get min() {
      return this.#min;
    }
    get max() {
      return this.#max;
    }
    get center() {
      return new Point3d((this.#min.x + this.#max.x) / 2, (this.#min.y + this.#max.y) / 2, (this.#min.z + this.#max.z) / 2);
    }
    get width() {
      return this.#max.x - this.#min.x;
    }
    get depth() {
      return this.#max.y - this.#min.y;
    }
    get height() {
      return this.#max.z - this.#min.z;
    }
    get diagonal() {
      return this.#min.distance(this.#max);
    }
    contains(point) {
      const p = Point3d.from(point);
      const low = this.#min;
      const high = this.#max;
      return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
    }
    toJSON() {
      return { min: this.#min, max: this.#max };
    }
    toString() {
      return `BoundingBox(${this.#min}, ${this.#max})`;
    }
  }

  // The arguments of native.addMesh for a builder: typed arrays the native reads without converting each number.
  let meshArrays;
  class MeshBuilder {
    static {
      meshArrays = (mesh) => {
        if (mesh === null || typeof mesh !== "object" || !(#coordinates in mesh)) {
          throw new TypeError("addMesh expects a MeshBuilder");
        }
        return [
          Float64Array.from(mesh.#coordinates),
          Uint32Array.from(mesh.#cornerCounts),
          Uint32Array.from(mesh.#corners),
          Int32Array.from(mesh.#slots),
          mesh.#materials.map(idOf),
        ];
      };
    }
    #coordinates = [];
    #keys = new Map();
    #cornerCounts = [];
    #corners = [];
    #slots = [];
    #materials = [];
    constructor() {
      freeze(this);
    }
    get pointCount() {
      return this.#coordinates.length / 3;
    }
    get polygonCount() {
      return this.#cornerCounts.length;
    }
    addPoint(point) {
      const p = Point3d.from(point);
      const key = `${p.x},${p.y},${p.z}`;
      const known = this.#keys.get(key);
      if (known !== undefined) return known;
      const index = this.pointCount;
      this.#coordinates.push(p.x, p.y, p.z);
      this.#keys.set(key, index);
      return index;
    }
    addPolygon(corners, options) {
      const indices = [];
      for (const corner of corners) {
        if (typeof corner === "number") {
          if (!Number.isInteger(corner) || corner < 0 || corner >= this.pointCount) {
            throw new RangeError("Polygon corners must be points or indices of added points");
          }
          indices.push(corner);
        } else {
          indices.push(this.addPoint(corner));
        }
      }
      if (indices.length < 3) throw new RangeError("A polygon needs three corners");
      const material = options?.material ?? null;
      if (material !== null && !(material instanceof classes.Material)) {
        throw new TypeError("A polygon's material must be a Material or null");
      }
      let slot = -1;
      if (material !== null) {
        slot = this.#materials.indexOf(material);
        if (slot < 0) slot = this.#materials.push(material) - 1;
      }
      this.#slots.push(slot);
      this.#cornerCounts.push(indices.length);
      this.#corners.push(...indices);
      return this.#cornerCounts.length - 1;
    }
  }

  const lengths = (value) => finite(value, "Lengths");
  const inches = (value) => lengths(value) * 0.0254;
  const mm = (value) => lengths(value) * 0.001;
  const toInches = (meters) => lengths(meters) / 0.0254;
  const toMm = (meters) => lengths(meters) * 1000;

  // --- Entities ---------------------------------------------------------------------------------------------------

  // The reference number an entity object holds, else undefined. Natives also take the object itself.
  const idOf = (entity) => wrappers.entityNumber(entity);
  // Lenient conversion: anything else passes unchanged, so that the native refuses it inside the operation.
  const coordinates = (value) => (value instanceof Point3d || value instanceof Vector3d ? value.toArray() : value);

  // Every getter, setter and method of the entity classes, the model, its view, its selection and the entity
  // collections first checks its receiver, so that a member called on anything else (`get.call(1)` names entity 1
  // to a native) reads and changes nothing. The checks are written into the members, not wrapped around them: an
  // engine would otherwise make a wrapper for every member at every start.
  const entityOfKind = (value, Kind) => {
    if (idOf(value) === undefined) throw new TypeError("Expected a Quarvel entity");
    if (!(value instanceof Kind)) throw new TypeError("Entity has the wrong type for this operation");
  };
  // The model, its view and its selection are one object each, made once the classes are.
  const theOne = (value, object, message) => {
    if (value !== object) throw new TypeError(message);
  };
  const ownModel = (value) => theOne(value, model, "Expected quarvel.activeModel");
  const ownView = (value) => theOne(value, view, "Expected quarvel.activeModel.activeView");
  const ownSelection = (value) => theOne(value, selection, "Expected quarvel.activeModel.selection");
  const ownEntities = (value) => {
    if (!contextIds.has(value)) throw new TypeError("Expected a quarvel.Entities collection");
  };

  // The engine makes entity objects with these prototypes; no script constructs one.
  class Entity {
    constructor(key) {
      check(key);
    }
    get entityId() {
      entityOfKind(this, Entity);
      return native.entityId(this);
    }
    get isValid() {
      entityOfKind(this, Entity);
      return native.valid(this);
    }
    get isDeleted() {
      entityOfKind(this, Entity);
      return native.deleted(this);
    }
    toJSON() {
      entityOfKind(this, Entity);
      const json = { type: this.type, entityId: this.entityId };
      if ("name" in this) json.name = this.name;
      return json;
    }
    toString() {
      entityOfKind(this, Entity);
      return `${this.type}(${this.entityId})`;
    }
  }

  const classes = {};
  const layerId = (value) => {
    if (value === null) return null;
    if (!(value instanceof classes.Layer)) throw new TypeError("Expected a Layer or null");
    return idOf(value);
  };
  const materialId = (value) => {
    if (value === null) return null;
    if (!(value instanceof classes.Material)) throw new TypeError("Expected a Material or null");
    return idOf(value);
  };

  const bounds = (numbers) => (numbers === null ? null : new BoundingBox(numbers.slice(0, 3), numbers.slice(3)));

  class DrawingElement extends Entity {
    get hidden() {
      entityOfKind(this, DrawingElement);
      return native.hidden(this);
    }
    set hidden(value) {
      entityOfKind(this, DrawingElement);
      mutate(() => native.setHidden(this, value));
    }
    get visible() {
      entityOfKind(this, DrawingElement);
      return !this.hidden;
    }
    // Anything but a boolean goes through unchanged, so the edit refuses it inside the operation.
    set visible(value) {
      entityOfKind(this, DrawingElement);
      mutate(() => native.setHidden(this, typeof value === "boolean" ? !value : value));
    }
    get layer() {
      entityOfKind(this, DrawingElement);
      return wrap(native.layer(this));
    }
    set layer(value) {
      entityOfKind(this, DrawingElement);
      mutate(() => native.setLayer(this, layerId(value)));
    }
    get bounds() {
      entityOfKind(this, DrawingElement);
      return bounds(native.bounds(this));
    }
  }

  const point = (numbers) => new Point3d(...numbers);
  const vector = (numbers) => (numbers === null ? null : new Vector3d(...numbers));
  const list = (references) => freeze(wrapAll(references));

  classes.Vertex = class Vertex extends Entity {
    get position() {
      entityOfKind(this, Vertex);
      return point(native.vertexPosition(this));
    }
    set position(value) {
      entityOfKind(this, Vertex);
      mutate(() => native.setVertexPosition(this, Point3d.from(value).toArray()));
    }
    get edges() {
      entityOfKind(this, Vertex);
      return list(native.vertexEdges(this));
    }
  };

  classes.Edge = class Edge extends DrawingElement {
    get start() {
      entityOfKind(this, Edge);
      return wrap(native.edgeStart(this));
    }
    get end() {
      entityOfKind(this, Edge);
      return wrap(native.edgeEnd(this));
    }
    get length() {
      entityOfKind(this, Edge);
      return native.edgeLength(this);
    }
    get soft() {
      entityOfKind(this, Edge);
      return native.edgeSoft(this);
    }
    set soft(value) {
      entityOfKind(this, Edge);
      mutate(() => native.setEdgeSoft(this, value));
    }
    get smooth() {
      entityOfKind(this, Edge);
      return native.edgeSmooth(this);
    }
    set smooth(value) {
      entityOfKind(this, Edge);
      mutate(() => native.setEdgeSmooth(this, value));
    }
    get curve() {
      entityOfKind(this, Edge);
      return wrap(native.edgeCurve(this));
    }
    get material() {
      entityOfKind(this, Edge);
      return wrap(native.edgeMaterial(this));
    }
    set material(value) {
      entityOfKind(this, Edge);
      mutate(() => native.setEdgeMaterial(this, materialId(value)));
    }
    get faces() {
      entityOfKind(this, Edge);
      return list(native.edgeFaces(this));
    }
    transformedLength(transformation) {
      entityOfKind(this, Edge);
      return native.edgeLengthIn(this, matrix(transformation));
    }
  };

  classes.Face = class Face extends DrawingElement {
    get normal() {
      entityOfKind(this, Face);
      return vector(native.faceNormal(this));
    }
    get area() {
      entityOfKind(this, Face);
      return native.faceArea(this);
    }
    get outerLoop() {
      entityOfKind(this, Face);
      return wrap(native.faceOuterLoop(this));
    }
    get loops() {
      entityOfKind(this, Face);
      return list(native.faceLoops(this));
    }
    // Corners by three, each triangle counterclockwise seen from the front.
    get triangles() {
      entityOfKind(this, Face);
      const corners = native.faceTriangles(this);
      const triangles = [];
      for (let index = 0; index + 2 < corners.length; index += 3) {
        triangles.push(freeze([point(corners[index]), point(corners[index + 1]), point(corners[index + 2])]));
      }
      return freeze(triangles);
    }
    reverse() {
      entityOfKind(this, Face);
      mutate(() => native.reverseFace(this));
    }
    get material() {
      entityOfKind(this, Face);
      return wrap(native.faceMaterial(this));
    }
    set material(value) {
      entityOfKind(this, Face);
      mutate(() => native.setFaceMaterial(this, materialId(value)));
    }
    // A row-major 3×3 projective matrix in inches, or null while the texture follows the default projection.
    get uvTransform() {
      entityOfKind(this, Face);
      const placement = native.faceUvTransform(this);
      return placement === null ? null : freeze(placement);
    }
    set uvTransform(value) {
      entityOfKind(this, Face);
      mutate(() => native.setFaceUvTransform(this, value === null ? null : Array.from(value)));
    }
    // Each pin is { point, uv }, uv in repeats of the material's image.
    positionTexture(pins) {
      entityOfKind(this, Face);
      const given = Array.from(pins);
      mutate(() => {
        const points = given.map((pin) => coordinates(pin.point));
        const uvs = given.flatMap((pin) => [pin.uv[0], pin.uv[1]]);
        native.positionFaceTexture(this, points, uvs);
      });
    }
    uvAt(point) {
      entityOfKind(this, Face);
      return freeze(native.faceTextureCoordinates(this, coordinates(point)));
    }
    extrude(distance) {
      entityOfKind(this, Face);
      return mutate(() => wrap(native.extrude(this, distance)));
    }
    sweep(path) {
      entityOfKind(this, Face);
      mutate(() => native.sweepFace(this, Array.from(path, coordinates)));
    }
    transformedArea(transformation) {
      entityOfKind(this, Face);
      return native.faceAreaIn(this, matrix(transformation));
    }
  };

  classes.Loop = class Loop extends Entity {
    get edgeUses() {
      entityOfKind(this, Loop);
      return list(native.loopEdgeUses(this));
    }
    get edges() {
      entityOfKind(this, Loop);
      return list(native.loopEdges(this));
    }
    get face() {
      entityOfKind(this, Loop);
      return wrap(native.loopFace(this));
    }
  };

  classes.EdgeUse = class EdgeUse extends Entity {
    get edge() {
      entityOfKind(this, EdgeUse);
      return wrap(native.edgeUseEdge(this));
    }
    get start() {
      entityOfKind(this, EdgeUse);
      return wrap(native.edgeUseStart(this));
    }
    get end() {
      entityOfKind(this, EdgeUse);
      return wrap(native.edgeUseEnd(this));
    }
    get isReversed() {
      entityOfKind(this, EdgeUse);
      return native.edgeUseReversed(this);
    }
  };

  classes.Curve = class Curve extends Entity {
    get edges() {
      entityOfKind(this, Curve);
      return list(native.curveEdges(this));
    }
  };

  classes.ArcCurve = class ArcCurve extends classes.Curve {
    get center() {
      entityOfKind(this, ArcCurve);
      return point(native.arcCenter(this));
    }
    get normal() {
      entityOfKind(this, ArcCurve);
      return vector(native.arcNormal(this));
    }
    get xAxis() {
      entityOfKind(this, ArcCurve);
      return vector(native.arcXAxis(this));
    }
    get radius() {
      entityOfKind(this, ArcCurve);
      return native.arcRadius(this);
    }
    get startAngle() {
      entityOfKind(this, ArcCurve);
      return native.arcStartAngle(this);
    }
    get endAngle() {
      entityOfKind(this, ArcCurve);
      return native.arcEndAngle(this);
    }
    get isCircle() {
      entityOfKind(this, ArcCurve);
      return native.arcIsCircle(this);
    }
  };

  classes.ComponentDefinition = class ComponentDefinition extends Entity {
    get name() {
      entityOfKind(this, ComponentDefinition);
      return native.definitionName(this);
    }
    set name(value) {
      entityOfKind(this, ComponentDefinition);
      mutate(() => native.setDefinitionName(this, value));
    }
    get facingCamera() {
      entityOfKind(this, ComponentDefinition);
      return native.definitionFacingCamera(this);
    }
    set facingCamera(value) {
      entityOfKind(this, ComponentDefinition);
      mutate(() => native.setDefinitionFacingCamera(this, value));
    }
    get entities() {
      entityOfKind(this, ComponentDefinition);
      return entities(native.definitionEntities(this));
    }
  };

  // The members groups and component instances share, each kind checking its own receivers.
  const container = (Kind) =>
    Object.getOwnPropertyDescriptors({
      get definition() {
        entityOfKind(this, Kind);
        return wrap(native.containerDefinition(this));
      },
      // Maps definition coordinates into the parent context.
      get transformation() {
        entityOfKind(this, Kind);
        return transformation(native.containerTransformation(this));
      },
      set transformation(value) {
        entityOfKind(this, Kind);
        mutate(() => native.setContainerTransformation(this, matrix(value)));
      },
      // The new transformation is `value` times the old one.
      transform(value) {
        entityOfKind(this, Kind);
        mutate(() => native.transformContainer(this, matrix(value)));
      },
      get material() {
        entityOfKind(this, Kind);
        return wrap(native.containerMaterial(this));
      },
      set material(value) {
        entityOfKind(this, Kind);
        mutate(() => native.setContainerMaterial(this, materialId(value)));
      },
      get isSolid() {
        entityOfKind(this, Kind);
        return native.contextIsSolid(native.definitionEntities(native.containerDefinition(this)));
      },
      // Cubic metres under the container's own transformation, or null when it is no solid.
      get volume() {
        entityOfKind(this, Kind);
        const definition = native.containerDefinition(this);
        return native.contextVolume(native.definitionEntities(definition), native.containerTransformation(this));
      },
    });

  classes.ComponentInstance = class ComponentInstance extends DrawingElement {
    get name() {
      entityOfKind(this, ComponentInstance);
      return native.instanceName(this);
    }
    set name(value) {
      entityOfKind(this, ComponentInstance);
      mutate(() => native.setInstanceName(this, value));
    }
    makeUnique() {
      entityOfKind(this, ComponentInstance);
      mutate(() => native.makeInstanceUnique(this));
    }
  };

  classes.Group = class Group extends DrawingElement {
    get name() {
      entityOfKind(this, Group);
      return native.groupName(this);
    }
    set name(value) {
      entityOfKind(this, Group);
      mutate(() => native.setGroupName(this, value));
    }
    get entities() {
      entityOfKind(this, Group);
      return this.definition.entities;
    }
    makeUnique() {
      entityOfKind(this, Group);
      mutate(() => native.makeGroupUnique(this));
    }
  };
  for (const made of [classes.ComponentInstance, classes.Group]) {
    const members = container(made);
    for (const descriptor of Object.values(members)) descriptor.enumerable = false;
    Object.defineProperties(made.prototype, members);
  }

  // Colours read back as the stored single-precision values.
  const color = ([r, g, b, a]) => freeze({ r, g, b, a });
  const byteArrays = (value) => value instanceof Uint8Array || value instanceof ArrayBuffer;

  const materialMapKinds = ["metallic", "roughness", "normal", "opacity"];
  const mapKind = (kind) => {
    const index = materialMapKinds.indexOf(kind);
    if (index < 0) throw new RangeError(`Material maps are ${materialMapKinds.map((name) => `"${name}"`).join(", ")}`);
    return index;
  };
  const textureArguments = (value) => {
    if (value === null) return [null, 0, 0];
    if (value === undefined || typeof value !== "object" || !byteArrays(value.image)) {
      throw new TypeError("Textures need an image: the bytes of a PNG or JPEG file as a Uint8Array");
    }
    return [value.image, finite(value.width ?? 1, "Texture sizes"), finite(value.height ?? 1, "Texture sizes")];
  };

  classes.Material = class Material extends Entity {
    get name() {
      entityOfKind(this, Material);
      return native.materialName(this);
    }
    set name(value) {
      entityOfKind(this, Material);
      mutate(() => native.setMaterialName(this, value));
    }
    get color() {
      entityOfKind(this, Material);
      return color(native.materialColor(this));
    }
    set color(value) {
      entityOfKind(this, Material);
      mutate(() => native.setMaterialColor(this, rgba(value)));
    }
    get texture() {
      entityOfKind(this, Material);
      const texture = native.materialTexture(this);
      return texture === null ? null : freeze({ image: texture[0], width: texture[1], height: texture[2] });
    }
    set texture(value) {
      entityOfKind(this, Material);
      mutate(() => native.setMaterialTexture(this, ...textureArguments(value)));
    }
    get metallic() {
      entityOfKind(this, Material);
      return native.materialFinish(this)[0];
    }
    set metallic(value) {
      entityOfKind(this, Material);
      const roughness = this.roughness;
      mutate(() => native.setMaterialFinish(this, finite(value, "Metallic values"), roughness));
    }
    get roughness() {
      entityOfKind(this, Material);
      return native.materialFinish(this)[1];
    }
    set roughness(value) {
      entityOfKind(this, Material);
      const metallic = this.metallic;
      mutate(() => native.setMaterialFinish(this, metallic, finite(value, "Roughness values")));
    }
    getMap(kind) {
      entityOfKind(this, Material);
      return native.materialMap(this, mapKind(kind));
    }
    setMap(kind, image) {
      entityOfKind(this, Material);
      if (image !== null && !byteArrays(image)) {
        throw new TypeError("Maps need the bytes of a PNG or JPEG file as a Uint8Array, or null");
      }
      mutate(() => native.setMaterialMap(this, mapKind(kind), image));
    }
  };

  classes.Layer = class Layer extends Entity {
    get name() {
      entityOfKind(this, Layer);
      return native.layerName(this);
    }
    set name(value) {
      entityOfKind(this, Layer);
      mutate(() => native.setLayerName(this, value));
    }
    get color() {
      entityOfKind(this, Layer);
      return color(native.layerColor(this));
    }
    set color(value) {
      entityOfKind(this, Layer);
      mutate(() => native.setLayerColor(this, rgba(value)));
    }
    get visible() {
      entityOfKind(this, Layer);
      return native.layerVisible(this);
    }
    set visible(value) {
      entityOfKind(this, Layer);
      if (typeof value !== "boolean") throw new TypeError("Layer visibility must be a boolean");
      mutate(() => native.setLayerVisible(this, value));
    }
  };

  classes.Guide = class Guide extends DrawingElement {
    get position() {
      entityOfKind(this, Guide);
      return point(native.guidePosition(this));
    }
    get direction() {
      entityOfKind(this, Guide);
      return vector(native.guideDirection(this));
    }
    get isPoint() {
      entityOfKind(this, Guide);
      return native.guideIsPoint(this);
    }
  };

  // The style natives take the font, the size and the colour together: a setter of one reads the other two first.
  classes.Text = class Text extends DrawingElement {
    get text() {
      entityOfKind(this, Text);
      return native.textText(this);
    }
    set text(value) {
      entityOfKind(this, Text);
      mutate(() => native.setTextText(this, String(value)));
    }
    get point() {
      entityOfKind(this, Text);
      return point(native.textPoint(this));
    }
    get leader() {
      entityOfKind(this, Text);
      return vector(native.textLeader(this));
    }
    get screenPosition() {
      entityOfKind(this, Text);
      const position = native.textScreenPosition(this);
      return position === null ? null : freeze({ x: position[0], y: position[1] });
    }
    get isScreenText() {
      entityOfKind(this, Text);
      return this.screenPosition !== null;
    }
    get font() {
      entityOfKind(this, Text);
      return native.textFont(this);
    }
    set font(value) {
      entityOfKind(this, Text);
      if (typeof value !== "string") throw new TypeError("Text fonts must be font id strings");
      const [size, ...rgbaNow] = native.textStyle(this);
      mutate(() => native.setTextStyle(this, value, size, rgbaNow));
    }
    get size() {
      entityOfKind(this, Text);
      return native.textStyle(this)[0];
    }
    set size(value) {
      entityOfKind(this, Text);
      const [, ...rgbaNow] = native.textStyle(this);
      const font = this.font;
      mutate(() => native.setTextStyle(this, font, finite(value, "Text size"), rgbaNow));
    }
    get color() {
      entityOfKind(this, Text);
      return color(native.textStyle(this).slice(1));
    }
    set color(value) {
      entityOfKind(this, Text);
      const [size] = native.textStyle(this);
      const font = this.font;
      mutate(() => native.setTextStyle(this, font, size, rgba(value)));
    }
  };

  classes.LinearDimension = class LinearDimension extends DrawingElement {
    get start() {
      entityOfKind(this, LinearDimension);
      return point(native.dimensionStart(this));
    }
    get end() {
      entityOfKind(this, LinearDimension);
      return point(native.dimensionEnd(this));
    }
    get offset() {
      entityOfKind(this, LinearDimension);
      return vector(native.dimensionOffset(this));
    }
    get length() {
      entityOfKind(this, LinearDimension);
      return native.distance(native.dimensionStart(this), native.dimensionEnd(this));
    }
    get text() {
      entityOfKind(this, LinearDimension);
      return native.dimensionText(this);
    }
    set text(value) {
      entityOfKind(this, LinearDimension);
      mutate(() => native.setDimensionText(this, String(value)));
    }
  };

  classes.SectionPlane = class SectionPlane extends DrawingElement {
    get point() {
      entityOfKind(this, SectionPlane);
      return point(native.sectionPoint(this));
    }
    get normal() {
      entityOfKind(this, SectionPlane);
      return vector(native.sectionNormal(this));
    }
    get name() {
      entityOfKind(this, SectionPlane);
      return native.sectionName(this);
    }
    set name(value) {
      entityOfKind(this, SectionPlane);
      mutate(() => native.setSectionName(this, String(value)));
    }
    get symbol() {
      entityOfKind(this, SectionPlane);
      return native.sectionSymbol(this);
    }
    set symbol(value) {
      entityOfKind(this, SectionPlane);
      mutate(() => native.setSectionSymbol(this, String(value)));
    }
    get active() {
      entityOfKind(this, SectionPlane);
      return native.sectionActive(this);
    }
    set active(value) {
      entityOfKind(this, SectionPlane);
      mutate(() => native.setSectionActive(this, Boolean(value)));
    }
    reverse() {
      entityOfKind(this, SectionPlane);
      mutate(() => native.reverseSection(this));
    }
  };
  for (const [kind, made] of Object.entries(classes)) {
    Object.defineProperty(made.prototype, "type", { value: kind, writable: false, enumerable: false, configurable: false });
  }


  // One live object per reference number. The cache holds its objects weakly: once one is collected, its number is
  // handed back to the engine, unless a newer object for the same number took the cache entry meanwhile (that one
  // hands the number back when it goes).
  const weakCache = (make, release) => {
    const cache = new Map();
    const registry = new FinalizationRegistry(({ reference, weak }) => {
      if (cache.get(reference) !== weak) return;
      cache.delete(reference);
      release(reference);
    });
    return (reference) => {
      let made = cache.get(reference)?.deref();
      if (made === undefined) {
        made = make(reference);
        const weak = new WeakRef(made);
        cache.set(reference, weak);
        registry.register(made, { reference, weak });
      }
      return made;
    };
  };

  // One object per entity while the script can reach it; the engine caches it weakly, so a script that walks many
  // entities holds only those it keeps.
  wrappers.setEntityClasses(classes);
  const wrap = (reference) => (reference === null || reference === undefined ? null : wrappers.wrapEntity(reference));
  // A whole list in one native call; null stays null.
  const wrapAll = (references) => wrappers.wrapEntities(references);
  const walkBatch = 1024;

  // Negative indices count from the end; outside, undefined.
  const at = (values, index) => {
    if (!Number.isInteger(index)) throw new TypeError("Index must be an integer");
    return values.at(index);
  };

  // The plane of a shape: z along the normal, x horizontal unless given, y = z × x.
  const frame = (options) => {
    const z = Vector3d.from(options?.normal ?? [0, 0, 1]).normalize();
    let x;
    if (options?.xAxis === undefined) {
      const horizontal = new Vector3d(-z.y, z.x, 0);
      x = horizontal.length > 1e-9 ? horizontal.normalize() : new Vector3d(1, 0, 0);
    } else {
      const given = Vector3d.from(options.xAxis);
      const rest = given.subtract(z.scale(given.dot(z)));
      if (!(rest.length > 1e-9 * given.length)) throw new RangeError("xAxis must not be zero or parallel to normal");
      x = rest.normalize();
    }
    return { x, y: z.cross(x), z };
  };
  const ring = (center, radius, sides, plane) => {
    const corners = [];
    for (let index = 0; index < sides; index++) {
      const angle = (2 * Math.PI * index) / sides;
      corners.push(center.offset(plane.x.scale(radius * Math.cos(angle))).offset(plane.y.scale(radius * Math.sin(angle))).toArray());
    }
    return corners;
  };

  // Any iterable of entity objects as references; anything else becomes undefined, which the native refuses.
  const elementIds = (values) => Array.from(values, idOf);
  // A bevel's reference faces, one per edge. Wrong kinds are refused here, before the guard, so that like a wrong
  // count they leave the operation open.
  const referenceFaceList = (referenceFaces, edgeCount) => {
    if (referenceFaces instanceof classes.Face) return Array.from({ length: edgeCount }, () => referenceFaces);
    if (referenceFaces === null || referenceFaces === undefined || typeof referenceFaces[Symbol.iterator] !== "function") {
      throw new TypeError("Expected an iterable of entities");
    }
    const faces = Array.from(referenceFaces);
    if (!faces.every((face) => face instanceof classes.Face)) throw new TypeError("Expected faces");
    return faces;
  };

  // The solids are drawn in a group placed on the plane frame, base at the local origin, height along local z.
  const localAxes = freeze({ x: new Vector3d(1, 0, 0), y: new Vector3d(0, 1, 0) });
  const placedGroup = (context, origin, plane) => {
    const group = native.addGroup(context, []);
    const { x, y, z } = plane;
    native.setContainerTransformation(group, [x.x, y.x, z.x, origin.x, x.y, y.y, z.y, origin.y, x.z, y.z, z.z, origin.z]);
    return group;
  };
  const groupContext = (group) => native.definitionEntities(native.containerDefinition(group));
  const soften = (group, isFacet) => {
    for (const element of native.contextElements(groupContext(group))) {
      if (native.kind(element) !== "Edge") continue;
      const start = native.vertexPosition(native.edgeStart(element));
      const end = native.vertexPosition(native.edgeEnd(element));
      if (!isFacet(start, end)) continue;
      native.setEdgeSoft(element, true);
      native.setEdgeSmooth(element, true);
    }
  };
  // Sweeps the profile (points of the local XZ plane) once around the local z axis.
  const revolve = (group, profile, radius, segments) => {
    const context = groupContext(group);
    const face = native.addFace(context, profile, false);
    const path = ring(new Point3d(), radius, segments, localAxes);
    path.push(path[0]);
    native.sweepFace(face, path);
  };
  const sideEdges = (height) => (start, end) => Math.abs(start[2] - end[2]) > height / 2;

  // Faces whose outer loop runs along one line.
  const isSliver = (face) => {
    const corners = face.outerLoop.edgeUses.map((use) => use.start.position);
    const first = corners[0].vectorTo(corners[1]);
    return corners.every((corner, index) => {
      const side = corner.vectorTo(corners[(index + 1) % corners.length]);
      return side.cross(first).length <= 1e-9 * side.length * first.length;
    });
  };
  const sameCorners = (a, b) => {
    const corners = (face) => new Set(face.outerLoop.edgeUses.map((use) => use.start));
    const first = corners(a);
    const second = corners(b);
    return first.size === second.size && [...first].every((vertex) => second.has(vertex));
  };
  const mergeable = (edge, sameMaterials) => {
    const faces = edge.faces;
    if (faces.length !== 2 || faces[0] === faces[1]) return false;
    const [a, b] = faces;
    const normal = a.normal;
    const other = b.normal;
    if (normal === null || other === null || normal.dot(other) < 1 - 1e-9) return false;
    const origin = edge.start.position;
    const flat = b.outerLoop.edgeUses.every((use) => Math.abs(origin.vectorTo(use.start.position).dot(normal)) <= 1e-9);
    if (!flat) return false;
    if (sameMaterials && a.material !== b.material) return false;
    return !isSliver(a) && !isSliver(b) && !sameCorners(a, b);
  };
  // Erases the batch whole, else each half by the same rule; returns how many edges went.
  const eraseInBatches = (context, batch) => {
    const live = batch.filter((edge) => edge.isValid);
    if (live.length === 0) return 0;
    if (native.tryEraseEdges(context, elementIds(live))) return live.length;
    if (live.length === 1) return 0;
    const half = Math.ceil(live.length / 2);
    return eraseInBatches(context, live.slice(0, half)) + eraseInBatches(context, live.slice(half));
  };

  // Whether the entity object lies directly in the context; a deleted one lies nowhere and is named as such.
  const contextIds = new WeakMap();
  const walkContext = function* (context) {
    const references = native.contextElements(context);
    for (let start = 0; start < references.length; start += walkBatch) {
      const batch = wrapAll(references.slice(start, start + walkBatch));
      for (let index = 0; index < batch.length; index++) yield batch[index];
    }
  };
  class Entities {
    constructor(key, reference) {
      check(key);
      contextIds.set(this, reference);
      freeze(this);
    }
    toArray() {
      ownEntities(this);
      return wrapAll(native.contextElements(contextIds.get(this)));
    }
    get length() {
      ownEntities(this);
      return native.contextElements(contextIds.get(this)).length;
    }
    at(index) {
      ownEntities(this);
      const reference = at(native.contextElements(contextIds.get(this)), index);
      return reference === undefined ? undefined : wrap(reference);
    }
    ofType(type) {
      ownEntities(this);
      return this.toArray().filter((element) => element.type === type);
    }
    // The objects are made a batch at a time as the walk reaches them: one native call per batch, and the walk
    // holds no more of what it visited than one batch.
    // The receiver is checked as the walk is asked for, not at its first step.
    [Symbol.iterator]() {
      ownEntities(this);
      return walkContext(contextIds.get(this));
    }
    toJSON() {
      ownEntities(this);
      return this.toArray();
    }
    toString() {
      ownEntities(this);
      return `Entities(${this.length})`;
    }
    get bounds() {
      ownEntities(this);
      return bounds(native.contextBounds(contextIds.get(this)));
    }
    get isSolid() {
      ownEntities(this);
      return native.contextIsSolid(contextIds.get(this));
    }
    get volume() {
      ownEntities(this);
      return native.contextVolume(contextIds.get(this), native.identity());
    }

    addEdges(points) {
      ownEntities(this);
      // An Array of coordinate arrays is read as it is; other points are made into one first.
      return mutate(() => {
        const context = contextIds.get(this);
        return wrapAll(native.addEdges(context, points, true) ?? native.addEdges(context, Array.from(points, coordinates)));
      });
    }
    addFace(points) {
      ownEntities(this);
      return mutate(() => wrap(native.addFace(contextIds.get(this), Array.from(points, coordinates), false)));
    }
    addRectangle(origin, width, height, options) {
      ownEntities(this);
      return mutate(() => {
        const corner = Point3d.from(origin);
        const plane = frame(options);
        const u = plane.x.scale(positive(width, "width"));
        const v = plane.y.scale(positive(height, "height"));
        const corners = [corner, corner.offset(u), corner.offset(u).offset(v), corner.offset(v)];
        return wrap(native.addFace(contextIds.get(this), corners.map(coordinates), false));
      });
    }
    addCircle(center, radius, options) {
      ownEntities(this);
      return mutate(() => {
        const segments = count(options?.segments ?? 24, "segments");
        const middle = Point3d.from(center);
        positive(radius, "radius");
        const corners = ring(middle, radius, segments, frame(options));
        return wrap(native.addFace(contextIds.get(this), corners, true));
      });
    }
    addPolygon(center, radius, sides, options) {
      ownEntities(this);
      return mutate(() => {
        const middle = Point3d.from(center);
        positive(radius, "radius");
        count(sides, "sides");
        const corners = ring(middle, radius, sides, frame(options));
        return wrap(native.addFace(contextIds.get(this), corners, false));
      });
    }
    addCurve(points) {
      ownEntities(this);
      return mutate(() => list(native.addCurve(contextIds.get(this), Array.from(points, coordinates))));
    }
    addArc(center, radius, startAngle, endAngle, options) {
      ownEntities(this);
      return mutate(() => {
        const middle = Point3d.from(center);
        const plane = frame(options);
        positive(radius, "radius");
        const end = finite(endAngle, "Angles");
        const sweep = end - finite(startAngle, "Angles");
        if (!(Math.abs(sweep) > 1e-9 && Math.abs(sweep) <= 2 * Math.PI + 1e-9)) {
          throw new RangeError("An arc must turn more than zero and at most a full turn");
        }
        const segments = options?.segments ?? Math.max(1, Math.ceil((24 * Math.abs(sweep)) / (2 * Math.PI)));
        if (!Number.isInteger(segments) || segments < 1 || segments > 360) {
          throw new RangeError("Arc segments must be an integer from 1 to 360");
        }
        const points = [];
        for (let index = 0; index <= segments; index++) {
          const angle = startAngle + (sweep * index) / segments;
          points.push(middle.offset(plane.x.scale(radius * Math.cos(angle))).offset(plane.y.scale(radius * Math.sin(angle))).toArray());
        }
        if (Math.abs(Math.abs(sweep) - 2 * Math.PI) <= 1e-9) points[segments] = points[0];
        return list(native.addCurve(contextIds.get(this), points));
      });
    }
    addMesh(mesh, options) {
      ownEntities(this);
      const smoothAngle = options?.smoothAngle ?? 0;
      return mutate(() => {
        const arrays = meshArrays(mesh);
        finite(smoothAngle, "Smooth angles");
        return list(native.addMesh(contextIds.get(this), ...arrays, smoothAngle));
      });
    }
    moveVertices(vertices, offsets) {
      ownEntities(this);
      return mutate(() => {
        native.moveVertices(
          contextIds.get(this),
          Array.from(vertices, idOf),
          Array.from(offsets, (offset) => Vector3d.from(offset).toArray()),
        );
      });
    }
    mergeVertices(kept, merged) {
      ownEntities(this);
      return mutate(() => {
        if (!(kept instanceof classes.Vertex) || !(merged instanceof classes.Vertex)) {
          throw new TypeError("mergeVertices expects two vertices");
        }
        native.mergeVertices(contextIds.get(this), idOf(kept), idOf(merged));
      });
    }
    mergeCollinearEdges(vertices) {
      ownEntities(this);
      return mutate(() =>
        native.mergeCollinearEdges(contextIds.get(this), vertices === undefined ? [] : Array.from(vertices, idOf)),
      );
    }
    weld(edges) {
      ownEntities(this);
      return mutate(() => wrap(native.weldEdges(contextIds.get(this), Array.from(edges, idOf))));
    }
    findFaces(edge) {
      ownEntities(this);
      return mutate(() => {
        if (!(edge instanceof classes.Edge)) throw new TypeError("findFaces expects an Edge");
        return wrapAll(native.findFaces(contextIds.get(this), idOf(edge)));
      });
    }
    get vertices() {
      ownEntities(this);
      return list(native.contextVertices(contextIds.get(this)));
    }
    addGroup(elements = []) {
      ownEntities(this);
      return mutate(() => wrap(native.addGroup(contextIds.get(this), elementIds(elements))));
    }
    addComponent(elements, name = "Component") {
      ownEntities(this);
      return mutate(() => wrap(native.addComponent(contextIds.get(this), elementIds(elements), name)));
    }
    addInstance(definition, transformation = new Transformation()) {
      ownEntities(this);
      return mutate(() => {
        if (!(definition instanceof classes.ComponentDefinition)) {
          throw new TypeError("addInstance expects a ComponentDefinition");
        }
        return wrap(native.addInstance(contextIds.get(this), idOf(definition), matrix(transformation)));
      });
    }
    addBox(origin, width, depth, height, options) {
      ownEntities(this);
      return mutate(() => {
        const base = Point3d.from(origin);
        const plane = frame(options);
        positive(width, "width");
        positive(depth, "depth");
        positive(height, "height");
        const group = placedGroup(contextIds.get(this), base, plane);
        const corners = [[0, 0, 0], [width, 0, 0], [width, depth, 0], [0, depth, 0]];
        native.extrude(native.addFace(groupContext(group), corners, false), height);
        return wrap(group);
      });
    }
    addCylinder(center, radius, height, options) {
      ownEntities(this);
      return mutate(() => {
        const base = Point3d.from(center);
        const plane = frame(options);
        const segments = count(options?.segments ?? 24, "segments");
        positive(radius, "radius");
        positive(height, "height");
        const group = placedGroup(contextIds.get(this), base, plane);
        const context = groupContext(group);
        native.extrude(native.addFace(context, ring(new Point3d(), radius, segments, localAxes), true), height);
        // The pushed cap's edges come without a curve; drawing the circle again gives them one.
        native.addFace(context, ring(new Point3d(0, 0, height), radius, segments, localAxes), true);
        soften(group, sideEdges(height));
        return wrap(group);
      });
    }
    addCone(center, radius, height, options) {
      ownEntities(this);
      return mutate(() => {
        const base = Point3d.from(center);
        const plane = frame(options);
        const segments = count(options?.segments ?? 24, "segments");
        positive(radius, "radius");
        positive(height, "height");
        const group = placedGroup(contextIds.get(this), base, plane);
        revolve(group, [[0, 0, 0], [radius, 0, 0], [0, 0, height]], radius, segments);
        // The revolved base is a fan around the axis; erasing its spokes leaves one face.
        const context = groupContext(group);
        const low = (point) => point[2] < height / 2;
        const nearAxis = (point) => Math.hypot(point[0], point[1]) <= radius / 2;
        const spokes = native.contextElements(context).filter((element) => {
          if (native.kind(element) !== "Edge") return false;
          const start = native.vertexPosition(native.edgeStart(element));
          const end = native.vertexPosition(native.edgeEnd(element));
          return low(start) && low(end) && (nearAxis(start) || nearAxis(end));
        });
        native.eraseEdges(context, spokes);
        soften(group, sideEdges(height));
        return wrap(group);
      });
    }
    addSphere(center, radius, options) {
      ownEntities(this);
      return mutate(() => {
        const base = Point3d.from(center);
        const plane = frame(options);
        const segments = count(options?.segments ?? 24, "segments", 96);
        positive(radius, "radius");
        const group = placedGroup(contextIds.get(this), base, plane);
        const rings = Math.max(2, Math.round(segments / 2));
        const profile = [];
        for (let index = 0; index <= rings; index++) {
          const angle = (Math.PI * index) / rings - Math.PI / 2;
          profile.push([radius * Math.cos(angle), 0, radius * Math.sin(angle)]);
        }
        profile[0][0] = 0;
        profile[rings][0] = 0;
        revolve(group, profile, radius, segments);
        soften(group, () => true);
        return wrap(group);
      });
    }
    explode(containers) {
      ownEntities(this);
      return mutate(() => wrapAll(native.explode(contextIds.get(this), elementIds(containers))));
    }
    erase(entity) {
      ownEntities(this);
      mutate(() => native.erase(contextIds.get(this), idOf(entity)));
    }
    eraseEdges(edges) {
      ownEntities(this);
      mutate(() => native.eraseEdges(contextIds.get(this), elementIds(edges)));
    }
    transformEntities(transformation, entities) {
      ownEntities(this);
      return mutate(() => native.transformEntities(contextIds.get(this), matrix(transformation), elementIds(entities)));
    }
    copyEntities(transformation, entities) {
      ownEntities(this);
      return mutate(() =>
        wrapAll(native.copyEntities(contextIds.get(this), matrix(transformation), elementIds(entities))),
      );
    }
    fillet(edges, radius, options) {
      ownEntities(this);
      const segments = options?.segments ?? 6;
      if (!Number.isInteger(segments)) throw new TypeError("segments must be an integer");
      const edgeIds = elementIds(edges);
      mutate(() => native.bevel(contextIds.get(this), edgeIds, 0, positive(radius, "radius"), segments, 0, 0, []));
    }
    chamfer(edges, distance) {
      ownEntities(this);
      const edgeIds = elementIds(edges);
      mutate(() => native.bevel(contextIds.get(this), edgeIds, 1, positive(distance, "distance"), 1, 0, 0, []));
    }
    bevel(edges, referenceFaces, distance, options) {
      ownEntities(this);
      const edgeIds = elementIds(edges);
      const faces = referenceFaceList(referenceFaces, edgeIds.length);
      if (faces.length !== edgeIds.length) throw new RangeError("Give one reference face, or one per edge");
      const angle = finite(options?.angle ?? 45, "angle");
      if (!(angle > 0 && angle < 180)) throw new RangeError("angle must be between 0 and 180 degrees");
      const second = options?.secondDistance === undefined ? 0 : positive(options.secondDistance, "secondDistance");
      mutate(() => {
        const setback = positive(distance, "distance");
        native.bevel(contextIds.get(this), edgeIds, 2, setback, 1, (angle * Math.PI) / 180, second, elementIds(faces));
      });
    }
    splitEdge(edge, at) {
      ownEntities(this);
      return mutate(() => {
        if (!(edge instanceof classes.Edge)) throw new TypeError("splitEdge expects an Edge");
        const context = contextIds.get(this);
        if (!native.contextContains(context, idOf(edge))) throw new RangeError("The edge must belong to these entities");
        const start = edge.start.position;
        const end = edge.end.position;
        const along = start.vectorTo(end);
        const point = typeof at === "number" ? start.offset(along.scale(finite(at, "Edge parameters"))) : Point3d.from(at);
        const length = along.length;
        const t = start.vectorTo(point).dot(along) / (length * length);
        const onLine = start.offset(along.scale(t)).distance(point) <= 1e-9;
        if (!(onLine && t * length > 1e-9 && (1 - t) * length > 1e-9)) {
          throw new RangeError("The split point must lie on the edge, between its ends");
        }
        const [first] = native.addEdges(context, [start.toArray(), point.toArray()]);
        const [second] = native.addEdges(context, [point.toArray(), end.toArray()]);
        return freeze([wrap(first), wrap(second)]);
      });
    }
    // A positive distance moves the outline into the face.
    offsetFace(face, distance) {
      ownEntities(this);
      return mutate(() => {
        if (!(face instanceof classes.Face)) throw new TypeError("offsetFace expects a Face");
        const context = contextIds.get(this);
        if (!native.contextContains(context, idOf(face))) throw new RangeError("The face must belong to these entities");
        if (finite(distance, "Distances") === 0) throw new RangeError("Offset distances must not be zero");
        const contours = face.loops.map((loop) => loop.edgeUses.map((use) => use.start.position.toArray()));
        const normal = face.normal;
        if (normal === null) throw new ModelError("The face has no normal");
        const curves = [];
        for (const contour of native.offsetContours(contours, true, normal.toArray(), -distance)) {
          curves.push(...wrapAll(native.addCurve(context, [...contour, contour[0]])));
        }
        return freeze(curves);
      });
    }
    mergeCoplanarFaces(options) {
      ownEntities(this);
      const sameMaterials = options?.sameMaterials ?? true;
      return mutate(() => {
        const context = contextIds.get(this);
        const chosen = new Set(this.ofType("Edge").filter((edge) => mergeable(edge, sameMaterials)));
        // Erasing one edge of a curve erases all of it.
        const batch = [...chosen].filter((edge) => edge.curve === null || edge.curve.edges.every((e) => chosen.has(e)));
        return eraseInBatches(context, batch);
      });
    }
    intersectFaces(faces, others) {
      ownEntities(this);
      return mutate(() => {
        const identity = native.identity();
        const occurrences = (items) => {
          const references = [];
          const transformations = [];
          for (const item of items) {
            if (item instanceof classes.Face) {
              references.push(idOf(item));
              transformations.push(identity);
            } else if (item?.face instanceof classes.Face && matrices.has(item.transformation)) {
              references.push(idOf(item.face));
              transformations.push(matrix(item.transformation));
            } else {
              throw new TypeError("intersectFaces expects faces, or { face, transformation } objects");
            }
          }
          return [references, transformations];
        };
        const first = occurrences(faces);
        const second = occurrences(others);
        return list(native.intersectFaces(contextIds.get(this), ...first, ...second));
      });
    }

    get activeSectionPlane() {
      ownEntities(this);
      return wrap(native.contextActiveSection(contextIds.get(this)));
    }
    addGuidePoint(position) {
      ownEntities(this);
      return mutate(() => wrap(native.addGuide(contextIds.get(this), Point3d.from(position).toArray(), [0, 0, 0])));
    }
    addGuideLine(position, direction) {
      ownEntities(this);
      return mutate(() => {
        const along = Vector3d.from(direction).normalize();
        return wrap(native.addGuide(contextIds.get(this), Point3d.from(position).toArray(), along.toArray()));
      });
    }
    addText(text, point, leader = [0, 0, 0]) {
      ownEntities(this);
      return mutate(() =>
        wrap(native.addText(contextIds.get(this), String(text), Point3d.from(point).toArray(), Vector3d.from(leader).toArray())),
      );
    }
    addScreenText(text, position) {
      ownEntities(this);
      const x = finite(position?.x, "Screen positions");
      const y = finite(position?.y, "Screen positions");
      return mutate(() => wrap(native.addScreenText(contextIds.get(this), String(text), x, y)));
    }
    addDimension(start, end, offset, text = "") {
      ownEntities(this);
      return mutate(() => {
        const from = Point3d.from(start).toArray();
        const to = Point3d.from(end).toArray();
        return wrap(native.addLinearDimension(contextIds.get(this), from, to, Vector3d.from(offset).toArray(), String(text)));
      });
    }
    addSectionPlane(point, normal, options) {
      ownEntities(this);
      return mutate(() => {
        const at = Point3d.from(point).toArray();
        const facing = Vector3d.from(normal).toArray();
        const name = options?.name === undefined ? "" : String(options.name);
        const symbol = options?.symbol === undefined ? "" : String(options.symbol);
        return wrap(native.addSectionPlane(contextIds.get(this), at, facing, name, symbol));
      });
    }

    intersectWith(elements, others) {
      ownEntities(this);
      return mutate(() => {
        const first = Array.from(elements, idOf);
        const second = others === undefined ? first : Array.from(others, idOf);
        return wrapAll(native.intersectWith(contextIds.get(this), first, second));
      });
    }
    union(solids) {
      ownEntities(this);
      return mutate(() => wrap(native.solidUnion(contextIds.get(this), Array.from(solids, idOf))));
    }
    subtract(target, cutter) {
      ownEntities(this);
      return mutate(() => wrap(native.solidSubtract(contextIds.get(this), [idOf(target), idOf(cutter)])));
    }
    intersect(solids) {
      ownEntities(this);
      return mutate(() => wrap(native.solidIntersect(contextIds.get(this), Array.from(solids, idOf))));
    }
    trim(target, cutter) {
      ownEntities(this);
      return mutate(() => wrap(native.solidTrim(contextIds.get(this), [idOf(target), idOf(cutter)])));
    }
    split(first, second) {
      ownEntities(this);
      return mutate(() => wrapAll(native.solidSplit(contextIds.get(this), [idOf(first), idOf(second)])));
    }
    modifySolid(target, modifier, operation) {
      ownEntities(this);
      return mutate(() => {
        native.solidModify(contextIds.get(this), [idOf(target), idOf(modifier)], operation);
      });
    }
    outerShell(solids) {
      ownEntities(this);
      return mutate(() => wrap(native.solidOuterShell(contextIds.get(this), Array.from(solids, idOf))));
    }
  }
  const entities = weakCache(
    (reference) => {
      native.adoptContext(reference);
      return new Entities(token, reference);
    },
    (reference) => native.releaseContext(reference),
  );

  // The document's selection in the context being edited. Changing it needs no operation and adds no undo step.
  class Selection {
    constructor(key) {
      check(key);
      freeze(this);
    }
    toArray() {
      ownSelection(this);
      return wrapAll(native.selectionElements());
    }
    get length() {
      ownSelection(this);
      return native.selectionElements().length;
    }
    at(index) {
      ownSelection(this);
      return at(this.toArray(), index);
    }
    [Symbol.iterator]() {
      ownSelection(this);
      return this.toArray()[Symbol.iterator]();
    }
    toJSON() {
      ownSelection(this);
      return this.toArray();
    }
    toString() {
      ownSelection(this);
      return `Selection(${this.length})`;
    }
    has(entity) {
      ownSelection(this);
      return native.selectionHas(idOf(entity));
    }
    add(entity) {
      ownSelection(this);
      return native.selectionAdd(idOf(entity));
    }
    remove(entity) {
      ownSelection(this);
      return native.selectionRemove(idOf(entity));
    }
    clear() {
      ownSelection(this);
      native.selectionClear();
    }
  }

  // --- View, cameras and scenes ---------------------------------------------------------------------------------

  // A camera crosses to the natives as five values: eye, target, up, perspective, field of view.
  const cameraValues = (camera) => [
    camera.eye.toArray(),
    camera.target.toArray(),
    camera.up.toArray(),
    camera.perspective,
    camera.fieldOfView,
  ];

  class Camera {
    constructor(eye, target, options) {
      const settings = options ?? {};
      const perspective = settings.perspective ?? true;
      if (typeof perspective !== "boolean") throw new TypeError("perspective must be a boolean");
      this.eye = Point3d.from(eye);
      this.target = Point3d.from(target);
      this.up = Vector3d.from(settings.up ?? [0, 0, 1]);
      // NaN and the infinities are numbers outside the field of view's range, which the native check refuses.
      const fieldOfView = settings.fieldOfView ?? 45;
      if (typeof fieldOfView !== "number") throw new TypeError("fieldOfView must be a number");
      this.perspective = perspective;
      this.fieldOfView = fieldOfView;
      native.validateCamera(...cameraValues(this));
      freeze(this);
    }
    // Cameras that come from the model pass the same check as a script's.
    static [token](eye, target, up, perspective, fieldOfView) {
      return new Camera(eye, target, { up, perspective, fieldOfView });
    }
    toString() {
      return `Camera(eye ${this.eye.toString()}, target ${this.target.toString()})`;
    }
  }

  // The export view: its camera is the context's own and never moves the window's.
  class View {
    constructor(key) {
      check(key);
      freeze(this);
    }
    get camera() {
      ownView(this);
      return Camera[token](...native.camera());
    }
    set camera(value) {
      ownView(this);
      if (!(value instanceof Camera)) throw new TypeError("View.camera expects a Camera");
      native.setCamera(...cameraValues(value));
    }
    writeImage(filename, options) {
      ownView(this);
      const width = options?.width ?? 800;
      const height = options?.height ?? 600;
      if (typeof filename !== "string") throw new TypeError("writeImage expects a file name string");
      if (!Number.isInteger(width) || !Number.isInteger(height)) {
        throw new TypeError("Image width and height must be integers");
      }
      native.writeImage(filename, width, height);
    }
    toString() {
      ownView(this);
      return "View";
    }
  }

  const scene = ([name, ...camera]) => freeze({ name, camera: Camera[token](...camera) });
  const sceneArguments = (name, camera) => {
    if (typeof name !== "string") throw new TypeError("Scene names must be strings");
    if (!(camera instanceof Camera)) throw new TypeError("Scenes expect a Camera");
    return [name, ...cameraValues(camera)];
  };
  const sceneIndex = (index) => {
    if (!Number.isInteger(index)) throw new RangeError("There is no such scene");
    return index;
  };

  // The script's handle on the open document; every member reads the document of the current run.
  class Model {
    #view = new View(token);
    #selection = new Selection(token);

    constructor(key) {
      check(key);
      freeze(this);
    }

    // Runs `body` as one named undo step; a throw, or a body that is not synchronous, rolls it back.
    operation(name, body) {
      ownModel(this);
      if (typeof name !== "string") throw new TypeError("Operation names must be strings");
      if (typeof body !== "function") throw new TypeError("model.operation expects a function");
      native.startOperation(name);
      let result;
      try {
        result = body();
      } catch (error) {
        native.endOperation(false);
        throw error;
      }
      if (isThenable(result)) {
        native.endOperation(false);
        throw new ModelError("Operation bodies must be synchronous; await outside model.operation()");
      }
      native.endOperation(true);
      return result;
    }

    get entities() {
      ownModel(this);
      return entities(native.rootContext());
    }

    get activeEntities() {
      ownModel(this);
      return entities(native.activeContext());
    }

    purgeUnused() {
      ownModel(this);
      return mutate(() => {
        const [definitions, materials, layers] = native.purgeUnused();
        return freeze({ definitions, materials, layers });
      });
    }

    undo() {
      ownModel(this);
      native.undo();
    }

    redo() {
      ownModel(this);
      native.redo();
    }

    get selection() {
      ownModel(this);
      return this.#selection;
    }
    get definitions() {
      ownModel(this);
      return list(native.definitions());
    }
    get materials() {
      ownModel(this);
      return list(native.materials());
    }
    getMaterial(name) {
      ownModel(this);
      if (typeof name !== "string") throw new TypeError("Material names are strings");
      return this.materials.find((material) => material.name === name) ?? null;
    }
    get layers() {
      ownModel(this);
      return list(native.layers());
    }
    getLayer(name) {
      ownModel(this);
      if (typeof name !== "string") throw new TypeError("Layer names are strings");
      return this.layers.find((layer) => layer.name === name) ?? null;
    }
    addMaterial(name, options) {
      ownModel(this);
      if (typeof name !== "string") throw new TypeError("Material names must be strings");
      const color = options?.color ?? { r: 1, g: 1, b: 1, a: 1 };
      const texture = options?.texture ?? null;
      return mutate(() => wrap(native.createMaterial(name, rgba(color), ...textureArguments(texture))));
    }
    removeMaterial(material) {
      ownModel(this);
      if (!(material instanceof classes.Material)) throw new TypeError("removeMaterial expects a Material");
      mutate(() => native.eraseMaterial(idOf(material)));
    }
    addLayer(name, options) {
      ownModel(this);
      if (typeof name !== "string") throw new TypeError("Layer names must be strings");
      const color = options?.color ?? { r: 0.5, g: 0.5, b: 0.5, a: 1 };
      return mutate(() => wrap(native.createLayer(name, rgba(color))));
    }
    removeLayer(layer) {
      ownModel(this);
      if (!(layer instanceof classes.Layer)) throw new TypeError("removeLayer expects a Layer");
      mutate(() => native.eraseLayer(idOf(layer)));
    }

    get activeView() {
      ownModel(this);
      return this.#view;
    }
    get activePath() {
      ownModel(this);
      return list(native.activePath());
    }
    // Maps the coordinates of the context being edited to world coordinates.
    get activeTransformation() {
      ownModel(this);
      return this.activePath.reduce((product, container) => product.multiply(container.transformation), new Transformation());
    }

    get units() {
      ownModel(this);
      return freeze({
        lengthUnit: native.unitsLengthUnit(),
        decimals: native.unitsDecimals(),
        showSuffix: native.unitsShowSuffix(),
      });
    }
    parseLength(text) {
      ownModel(this);
      if (typeof text !== "string") throw new TypeError("parseLength expects a string");
      return native.parseLength(text);
    }
    formatLength(meters) {
      ownModel(this);
      return native.formatLength(finite(meters, "Lengths"));
    }
    formatArea(squareMeters) {
      ownModel(this);
      return native.formatArea(finite(squareMeters, "Areas"));
    }
    formatVolume(cubicMeters) {
      ownModel(this);
      return native.formatVolume(finite(cubicMeters, "Volumes"));
    }

    raytest(origin, direction, options) {
      ownModel(this);
      const includeHidden = Boolean(options?.includeHidden ?? false);
      const hit = native.raytest(Point3d.from(origin).toArray(), Vector3d.from(direction).toArray(), includeHidden);
      if (hit === null) return null;
      const [face, x, y, z, distance, ...path] = hit;
      return freeze({ point: new Point3d(x, y, z), face: wrap(face), path: list(path), distance });
    }
    isDrawingElementVisible(path, options) {
      ownModel(this);
      return native.isVisible(
        Array.from(path, idOf),
        Boolean(options?.showHiddenGeometry ?? false),
        Boolean(options?.showHiddenObjects ?? false),
      );
    }

    get scenes() {
      ownModel(this);
      return freeze(native.scenes().map(scene));
    }
    addScene(name, camera) {
      ownModel(this);
      return mutate(() => {
        native.addScene(...sceneArguments(name, camera));
        return this.scenes.at(-1);
      });
    }
    updateScene(index, changes) {
      ownModel(this);
      return mutate(() => {
        const current = Number.isInteger(index) ? this.scenes[index] : undefined;
        if (current === undefined) throw new RangeError("There is no such scene");
        native.setScene(index, ...sceneArguments(changes?.name ?? current.name, changes?.camera ?? current.camera));
        return this.scenes[index];
      });
    }
    removeScene(index) {
      ownModel(this);
      mutate(() => native.removeScene(sceneIndex(index)));
    }
    moveScene(index, newIndex) {
      ownModel(this);
      return mutate(() => {
        native.moveScene(sceneIndex(index), sceneIndex(newIndex));
        return this.scenes[newIndex];
      });
    }
  }
  const model = new Model(token);
  const view = model.activeView;
  const selection = model.selection;

  const quarvel = freeze({
    Point3d,
    Vector3d,
    Transformation,
    BoundingBox,
    MeshBuilder,
    ModelError,
    Entity,
    DrawingElement,
    Vertex: classes.Vertex,
    Edge: classes.Edge,
    Face: classes.Face,
    Loop: classes.Loop,
    EdgeUse: classes.EdgeUse,
    Curve: classes.Curve,
    ArcCurve: classes.ArcCurve,
    ComponentDefinition: classes.ComponentDefinition,
    ComponentInstance: classes.ComponentInstance,
    Group: classes.Group,
    Material: classes.Material,
    Layer: classes.Layer,
    Guide: classes.Guide,
    Text: classes.Text,
    LinearDimension: classes.LinearDimension,
    SectionPlane: classes.SectionPlane,
    Entities,
    Selection,
    Camera,
    View,
    Model,
    inches,
    mm,
    toInches,
    toMm,
    get activeModel() {
      return model;
    },
  });
  Object.defineProperty(globalThis, "quarvel", { value: quarvel, writable: false, enumerable: false, configurable: false });

  // The parts the prelude's internals read from here; the rest of them the prelude made itself.
  return {
    coordinates,
    id: idOf,
    Point3d,
    Vector3d,
    transformation,
    Transformation,
    wrap,
    Entity,
    Material: classes.Material,
    Text: classes.Text,
    at,
    frame,
    container,
    elementIds,
    Camera,
    model,
    quarvel,
  };
})
