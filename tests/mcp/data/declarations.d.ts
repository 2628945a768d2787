/**
 * Sample declarations for the reference search.
 */


declare namespace quarvel {
  /** A point in model space, in metres. Other text. */
  class Point3d {
    /** Makes a point. */
    constructor(x: number, y: number, z: number);
    /** The distance to {@link Point3d other point}. */
    distanceTo(other: Point3d): number;
    [Symbol.iterator](): Iterator<number>;
  }

  /**
   * The open model; see {@link Selection}.
   * @remarks Not read.
   */
  export class Model {
    /**
     * Runs the body as one undo step.
     */
    operation(name: string, body: () => void): void;
    readonly selection: Selection;
  }

  /** Helpers around the model. */
  namespace Model {
    function operation(name: string): void;
  }

  /** What is selected, such as faces. */
  interface Selection {
    readonly count: number;
  }

  /** Converts inches to metres. */
  function inches(value: number): number;

  type Units = "mm" | "inch";

  /** Faces and edges. */
  const faceLimit: number;
}

declare function afterNamespace(): void;
