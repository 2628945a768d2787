#!/usr/bin/env node
// Reads glTF files back with three.js, as a web viewer would: every .glb and .gltf inside the named folders that
// carries no image (image decoding needs a browser). Prints each file's triangle counts; exits 1 when three.js reads
// a different number of triangles than the file's default scene places, fails to read a file, or finds none. A file
// with a "<file>.bounds" beside it (six numbers: the model's low and high corners in the file's Y-up axes) must also
// place its vertices within a micrometre of those bounds.
import fs from 'node:fs';
import path from 'node:path';
import { Box3 } from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';

// three.js reports the progress of reading a .gltf file's data URI with the browser's event, which Node lacks.
globalThis.ProgressEvent ??= class ProgressEvent extends Event {
  constructor(type, init = {}) {
    super(type);
    Object.assign(this, init);
  }
};

// The triangles the default scene places: each node's mesh once per node, through the whole node tree.
function placedTriangles(json) {
  const accessors = json.accessors ?? [];
  const meshTriangles = (json.meshes ?? []).map((mesh) =>
    mesh.primitives.reduce((sum, p) => {
      if ((p.mode ?? 4) !== 4) return sum;
      const count = p.indices !== undefined ? accessors[p.indices].count : accessors[p.attributes.POSITION].count;
      return sum + Math.floor(count / 3);
    }, 0));
  const scene = (json.scenes ?? [])[json.scene ?? 0];
  let triangles = 0;
  const pending = [...(scene?.nodes ?? [])];
  while (pending.length > 0) {
    const node = json.nodes[pending.pop()];
    if (node.mesh !== undefined) triangles += meshTriangles[node.mesh];
    pending.push(...(node.children ?? []));
  }
  return triangles;
}

function jsonOf(bytes) {
  if (bytes.subarray(0, 4).toString('latin1') !== 'glTF') return JSON.parse(bytes.toString('utf8'));
  return JSON.parse(bytes.subarray(20, 20 + bytes.readUInt32LE(12)).toString('utf8'));
}

// The triangles three.js reads and the box of the vertices it places.
function readScene(bytes) {
  const data = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  return new Promise((resolve, reject) => {
    new GLTFLoader().parse(data, '', (gltf) => {
      let triangles = 0;
      gltf.scene.traverse((object) => {
        if (!object.isMesh) return;
        const geometry = object.geometry;
        triangles += Math.floor((geometry.index ? geometry.index.count : geometry.attributes.position.count) / 3);
      });
      gltf.scene.updateMatrixWorld(true);
      resolve({ triangles, box: new Box3().setFromObject(gltf.scene, true) });
    }, reject);
  });
}

// How far the placed box lies from the expected one, or null when the file has no expected bounds.
function boundsMiss(file, box) {
  if (!fs.existsSync(`${file}.bounds`)) return null;
  const expected = fs.readFileSync(`${file}.bounds`, 'utf8').trim().split(/\s+/).map(Number);
  const placed = [box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z];
  return Math.max(...placed.map((value, i) => Math.abs(value - expected[i])));
}

let files = 0;
let failed = 0;
for (const folder of process.argv.slice(2)) {
  for (const entry of fs.readdirSync(folder).sort()) {
    if (!/\.(glb|gltf)$/i.test(entry)) continue;
    const file = path.join(folder, entry);
    const bytes = fs.readFileSync(file);
    const json = jsonOf(bytes);
    if ((json.images ?? []).length > 0) continue;
    ++files;
    const expected = placedTriangles(json);
    try {
      const read = await readScene(bytes);
      const miss = boundsMiss(file, read.box);
      const placedText = miss === null ? '' : `, placed within ${miss.toExponential(2)} m of the model's bounds`;
      console.log(`${file}: ${read.triangles} of ${expected} triangle(s)${placedText}`);
      if (read.triangles !== expected || (miss !== null && !(miss <= 1e-6))) ++failed;
    } catch (error) {
      console.log(`${file}: three.js could not read it: ${error}`);
      ++failed;
    }
  }
}
if (files === 0) console.log('three-read.mjs: no file without images to read');
console.log(`${files} file(s) read by three.js, ${failed} differing or unread`);
process.exit(files === 0 || failed > 0 ? 1 : 0);
