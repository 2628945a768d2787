// An automation client records a session: the folder it leaves (storyboard, input log, frames that decode at the
// capture size), the refusals around it, and a recording cut short by quitting.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { PNG } from "pngjs";
import { call, connect, scratchFolder, text } from "./support.mjs";

function readStoryboard(folder) {
  return JSON.parse(readFileSync(path.join(folder, "storyboard.json"), "utf8"));
}

// What a model holds, as a script reads it: counts, areas, bounds, layers and materials.
const summaryScript = `
const m = quarvel.activeModel;
const items = m.entities.toArray();
const round = (n) => Math.round(n * 1e6) / 1e6;
const box = m.entities.bounds;
JSON.stringify({
  types: items.map((e) => e.type).sort(),
  areas: items.filter((e) => e.type === "Face").map((f) => round(f.area)).sort((a, b) => a - b),
  bounds: box && [box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z].map(round),
  layers: m.layers.map((l) => l.name),
  materials: m.materials.map((x) => x.name),
});`;

// The script's value comes back as JSON text.
async function summarize(client) {
  const result = await call(client, "run_script", { source: summaryScript });
  assert.equal(result.isError, undefined, text(result));
  return JSON.parse(JSON.parse(text(result)));
}

// The key tool's name for a key as the input log shows it.
const keyNames = {
  Space: "space", Esc: "escape", Enter: "enter", Tab: "tab", Backspace: "backspace", Insert: "insert",
  Delete: "delete", "Right arrow": "right", "Left arrow": "left", "Down arrow": "down", "Up arrow": "up",
  "Page Up": "pageup", "Page Down": "pagedown", Home: "home", End: "end", Shift: "shift", Ctrl: "control",
  Alt: "alt", Super: "super",
};

// The tool call that gives the logged event again.
function replayCall(line) {
  switch (line.kind) {
    case "mouse_move":
      return ["mouse_move", { x: line.x, y: line.y }];
    case "mouse_down":
    case "mouse_up":
      return ["mouse_button", { x: line.x, y: line.y, button: line.button, state: line.kind === "mouse_down" ? "down" : "up" }];
    case "mouse_scroll":
      return ["mouse_scroll", { x: line.x, y: line.y, deltaX: line.scroll_x, deltaY: line.scroll_y }];
    case "key_down":
    case "key_up":
      return ["key", { key: keyNames[line.key] ?? line.key.toLowerCase(), state: line.kind === "key_down" ? "down" : "up" }];
    case "character":
      return ["type_text", { text: line.text }];
    default:
      throw new Error(`no tool gives ${line.kind}`);
  }
}

function readInputs(folder) {
  return readFileSync(path.join(folder, "inputs.jsonl"), "utf8")
    .split("\n")
    .filter((line) => line.length > 0)
    .map((line) => JSON.parse(line));
}

test("a recorded session", { timeout: 600_000 }, async (t) => {
  const folder = scratchFolder(t);
  const recordingFolder = path.join(folder, "takes", "first");
  const { client } = await connect(t, "agent", folder);

  const started = await call(client, "recording_start", { outputDirectory: "takes/first", fps: 10 });
  assert.equal(started.isError, undefined, text(started));
  const status = started.structuredContent.recording;
  assert.equal(status.active, true);
  assert.equal(status.outputDirectory, recordingFolder);
  assert.equal(status.storyboard, path.join(recordingFolder, "storyboard.json"));
  assert.equal(status.inputLog, path.join(recordingFolder, "inputs.jsonl"));
  assert.equal(status.fps, 10);

  await t.test("refuses a second start and a new framing while it runs", async () => {
    const second = await call(client, "recording_start", { outputDirectory: "takes/second" });
    assert.equal(second.isError, true);
    assert.equal(text(second), "a recording is already active");
    assert.ok(!existsSync(path.join(folder, "takes", "second")));
    const framing = await call(client, "capture_configure", { width: 640, height: 480 });
    assert.equal(framing.isError, true);
    assert.equal(text(framing), "stop recording before changing capture framing");
  });

  let captureSize;
  await t.test("draws a rectangle and pushes it up by key and mouse", async () => {
    const state = (await call(client, "state_get")).structuredContent;
    assert.equal(state.recording.active, true);
    captureSize = state.captureSize;
    const { viewport } = state;
    const x = Math.round(viewport.x + viewport.width / 2);
    const y = Math.round(viewport.y + viewport.height / 2);
    await call(client, "key", { key: "r", capture: false });
    await call(client, "mouse_click", { x: x - 100, y: y - 60, capture: false });
    const drawn = await call(client, "mouse_click", { x: x + 100, y: y + 60, capture: false });
    assert.equal(drawn.structuredContent.committed, true);
    await call(client, "key", { key: "p", capture: false });
    await call(client, "mouse_click", { x, y, capture: false });
    await call(client, "mouse_move", { x, y: y - 80, capture: false });
    const pushed = await call(client, "mouse_click", { x, y: y - 80, capture: false });
    assert.equal(pushed.structuredContent.committed, true, "the push committed");
    const marked = await call(client, "recording_mark", { caption: "Pushed up", label: "Step 2", durationMs: 300 });
    assert.equal(marked.isError, undefined, text(marked));
    await call(client, "key", { key: "space", capture: false });
  });

  await t.test("stops and leaves a complete folder", async () => {
    const stopped = await call(client, "recording_stop");
    assert.equal(stopped.isError, undefined, text(stopped));
    const final = stopped.structuredContent.recording;
    assert.equal(final.active, false);
    assert.equal(final.error, "");
    assert.ok(final.frames > 0);

    const storyboard = readStoryboard(recordingFolder);
    assert.equal(storyboard.title, "QUARVEL / EXPLAINER");
    assert.deepEqual(storyboard.capture_size, captureSize);
    assert.equal(storyboard.fps, 10);
    assert.equal(storyboard.error, "");
    assert.deepEqual(
      storyboard.markers.map(({ caption, label, duration_ms }) => [caption, label, duration_ms]),
      [["Pushed up", "Step 2", 300]],
    );
    assert.equal(storyboard.frames.length, final.frames);
    assert.equal(storyboard.frames[0].image, "frame-000000.png");
    let total = 0;
    for (const frame of storyboard.frames) {
      assert.equal(frame.duration_ms % 10, 0, frame.image);
      assert.ok(frame.duration_ms >= 10, frame.image);
      total += frame.duration_ms;
      const png = PNG.sync.read(readFileSync(path.join(recordingFolder, frame.image)));
      assert.deepEqual([png.width, png.height], [captureSize.width, captureSize.height], frame.image);
      assert.deepEqual(Object.keys(frame.state), [
        "active_tool", "copy_mode", "inference_lock", "measurement_text", "selection_count",
      ]);
    }
    // The frames run from the first capture to the stop; a loaded machine may take long to make the first one.
    const spanned = storyboard.duration_ms - storyboard.frames[0].timestamp_ms;
    assert.ok(Math.abs(total - spanned) <= 100, `the frames span the recording: ${total} of ${spanned} ms`);
    assert.ok(storyboard.frames.some((frame) => frame.state.active_tool === "Rectangle"));
    assert.ok(storyboard.frames.some((frame) => frame.caption === "Pushed up"));
    assert.ok(!readdirSync(recordingFolder).some((name) => name.endsWith(".part") || name.endsWith(".tmp")));

    const inputs = readInputs(recordingFolder);
    const kinds = new Set(inputs.map((line) => line.kind));
    for (const kind of ["mouse_move", "mouse_down", "mouse_up", "key_down", "key_up"]) assert.ok(kinds.has(kind), kind);
    for (let i = 1; i < inputs.length; ++i) {
      assert.ok(inputs[i].command_token >= inputs[i - 1].command_token, `token at line ${i}`);
      assert.ok(inputs[i].timestamp_ms >= inputs[i - 1].timestamp_ms, `time at line ${i}`);
    }
    assert.deepEqual(
      inputs.filter((line) => line.kind === "key_down").map((line) => line.key),
      ["R", "P", "Space"],
    );
  });

  let recordedModel;
  await t.test("saves what was drawn", async () => {
    const saved = await call(client, "save_model", { path: "recorded" });
    assert.equal(saved.isError, undefined, text(saved));
    recordedModel = await summarize(client);
    assert.equal(recordedModel.types.filter((type) => type === "Face").length, 6, "the pushed-up box");
  });

  await t.test("refuses a stop without a recording and an existing folder", async () => {
    const stop = await call(client, "recording_stop");
    assert.equal(stop.isError, true);
    assert.equal(text(stop), "no recording is active");
    mkdirSync(path.join(folder, "existing"));
    const existing = await call(client, "recording_start", { outputDirectory: "existing" });
    assert.equal(existing.isError, true);
    assert.equal(text(existing), `recording requires a new output directory: ${path.join(folder, "existing")}`);
    assert.deepEqual(readdirSync(path.join(folder, "existing")), []);
  });

  await t.test("replays into a fresh program with the same result", async (tt) => {
    const storyboard = readStoryboard(recordingFolder);
    const replay = await connect(tt, "agent", scratchFolder(tt));
    const state = (await call(replay.client, "state_get")).structuredContent;
    assert.deepEqual(state.captureSize, storyboard.capture_size);
    const placed = await call(replay.client, "camera_set", { camera: storyboard.camera });
    assert.equal(placed.isError, undefined, text(placed));
    for (const line of readInputs(recordingFolder)) {
      const [tool, args] = replayCall(line);
      const done = await call(replay.client, tool, { ...args, capture: false });
      assert.equal(done.isError, undefined, `${tool}: ${text(done)}`);
    }
    const saved = await call(replay.client, "save_model", { path: "replayed" });
    assert.equal(saved.isError, undefined, text(saved));
    assert.deepEqual(await summarize(replay.client), recordedModel);
  });
});

test("quitting mid-recording still writes the storyboard", { timeout: 300_000 }, async (t) => {
  const folder = scratchFolder(t);
  const { client, transport } = await connect(t, "agent", folder);
  const started = await call(client, "recording_start", { outputDirectory: "cut", fps: 30, title: "Cut short" });
  assert.equal(started.isError, undefined, text(started));
  await call(client, "mouse_move", { x: 20, y: 20, capture: false });
  const exited = new Promise((resolve) => transport._process.on("exit", (code) => resolve(code)));
  await call(client, "quit");
  assert.equal(await exited, 0);

  const storyboard = readStoryboard(path.join(folder, "cut"));
  assert.equal(storyboard.title, "Cut short");
  assert.equal(storyboard.error, "application closed before recording_stop");
  assert.ok(storyboard.frames.length > 0);
  for (const frame of storyboard.frames) assert.ok(existsSync(path.join(folder, "cut", frame.image)), frame.image);
  assert.equal(readInputs(path.join(folder, "cut"))[0].kind, "mouse_move");
});
