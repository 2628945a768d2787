// An automation client drives the program as a user would: the handshake, the tool list, screenshots, input,
// scripts, files and quitting.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { PNG } from "pngjs";
import { call, connect, scratchFolder, text } from "./support.mjs";

const agentTools = [
  "screenshot", "mouse_move", "mouse_click", "mouse_button", "mouse_drag", "mouse_scroll", "key", "type_text",
  "recording_start", "recording_stop", "recording_mark", "capture_configure", "camera_get", "camera_set",
  "camera_fit", "state_get", "quit", "run_script", "api_reference", "open_model", "save_model", "scene_show",
  "command_list", "command_run",
];

function imageOf(result) {
  const image = result.content.find((part) => part.type === "image");
  assert.ok(image, "the result carries an image");
  assert.equal(image.mimeType, "image/png");
  return Buffer.from(image.data, "base64");
}

test("an agent session", { timeout: 600_000 }, async (t) => {
  const folder = scratchFolder(t);
  const { client, transport } = await connect(t, "agent", folder);

  await t.test("introduces itself and lists every tool", async () => {
    assert.deepEqual(client.getServerVersion(), { name: "quarvel", version: "0.1.0" });
    assert.match(client.getInstructions(), /run_script/);
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), agentTools);
    for (const tool of tools) assert.equal(tool.outputSchema === undefined, tool.name === "api_reference", tool.name);
  });

  await t.test("takes screenshots at the capture size and writes them", async () => {
    const shot = await call(client, "screenshot", { path: "shots/first.png" });
    const report = shot.structuredContent;
    const png = PNG.sync.read(imageOf(shot));
    assert.deepEqual([png.width, png.height], [report.captureSize.width, report.captureSize.height]);
    assert.equal(report.savedPath, path.join(folder, "shots", "first.png"));
    assert.deepEqual(readFileSync(report.savedPath), imageOf(shot));

    const configured = await call(client, "capture_configure", { width: 1280, height: 800 });
    assert.equal(configured.isError, undefined);
    const fixed = PNG.sync.read(imageOf(await call(client, "screenshot")));
    assert.deepEqual([fixed.width, fixed.height], [1280, 800]);
    const outside = await call(client, "mouse_click", { x: 1280, y: 10 });
    assert.equal(outside.isError, true);
    assert.equal(text(outside), "coordinates are outside the 1280x800 framebuffer");
  });

  await t.test("draws with synthetic input and undoes it", async () => {
    const state = (await call(client, "state_get")).structuredContent;
    const viewport = state.viewport;
    const x = viewport.x + viewport.width / 2;
    const y = viewport.y + viewport.height / 2;
    const tool = await call(client, "key", { key: "r", capture: false });
    assert.equal(tool.structuredContent.state.activeTool, "Rectangle");
    const before = tool.structuredContent.state.revision;
    await call(client, "mouse_click", { x: x - 100, y: y - 60, capture: false });
    const second = await call(client, "mouse_click", { x: x + 100, y: y + 60, capture: false });
    assert.equal(second.structuredContent.committed, true);
    assert.equal(second.structuredContent.state.revision, before + 1);
    await call(client, "key", { key: "space", capture: false });
    const box = await call(client, "mouse_drag", {
      fromX: viewport.x + 2,
      fromY: viewport.y + 2,
      toX: viewport.x + viewport.width - 2,
      toY: viewport.y + viewport.height - 2,
      capture: false,
    });
    assert.equal(box.structuredContent.state.selectionCount, 5);
    assert.deepEqual(box.structuredContent.state.selectedItems, ["Edge", "Edge", "Edge", "Edge", "Face"]);
    assert.equal(box.structuredContent.state.selectionSize.length, 3);
    assert.equal(box.structuredContent.state.selectionSize[2], 0);
    const undo = await call(client, "key", { key: "ctrl+z", capture: false });
    assert.equal(undo.structuredContent.committed, true);

    const camera = (await call(client, "camera_get")).structuredContent.camera;
    const scrolled = await call(client, "mouse_scroll", { x, y, deltaY: 2, capture: false });
    assert.ok(scrolled.structuredContent.camera, "the moved camera is reported");
    assert.notDeepEqual(scrolled.structuredContent.camera.eye, camera.eye);

    await call(client, "key", { key: "t", capture: false });
    const measure = (await call(client, "state_get")).structuredContent.state;
    assert.equal(measure.activeTool, "Measure");
    assert.deepEqual(Object.keys(measure.modes ?? {}), ["Guides"]);
    assert.ok(measure.shortcuts?.length > 0, "Measure's shortcuts are listed");
    await call(client, "key", { key: "escape", capture: false });
    await call(client, "key", { key: "space", capture: false });
  });

  await t.test("runs scripts in their own block", async () => {
    const adding = await call(client, "run_script", {
      source: 'const m = quarvel.activeModel; m.operation("Face", () => { m.entities.addRectangle([0, 0, 0], 1, 1); });',
    });
    assert.equal(adding.isError, undefined, text(adding));
    assert.equal(adding.structuredContent.committed, true);
    const reading = await call(client, "run_script", { source: "quarvel.activeModel.entities.length" });
    assert.equal(reading.structuredContent.committed, false);
    for (let i = 0; i < 2; ++i) {
      const declared = await call(client, "run_script", { source: "let x = 1; x" });
      assert.equal(declared.isError, undefined, text(declared));
    }
    for (const source of ["await Promise.resolve(5)", "var z = await 5; z"]) {
      const awaited = await call(client, "run_script", { source });
      assert.equal(awaited.isError, undefined, text(awaited));
      assert.equal(text(awaited).trim(), "5", source);
    }
    const reference = await call(client, "api_reference", { query: "Model.operation" });
    assert.match(text(reference), /operation/);
  });

  await t.test("saves, opens and refuses to exit through a command", async () => {
    const saved = await call(client, "save_model", { path: "plan" });
    assert.equal(saved.isError, undefined, text(saved));
    assert.equal(saved.structuredContent.savedPath, path.join(folder, "plan.qrvl"));
    assert.ok(existsSync(path.join(folder, "plan.qrvl")));
    await call(client, "run_script", {
      source: 'const m = quarvel.activeModel; m.operation("More", () => { m.entities.addRectangle([3, 0, 0], 1, 1); });',
    });
    const refused = await call(client, "open_model", { path: "plan.qrvl" });
    assert.equal(refused.isError, true);
    assert.equal(text(refused), "The model has unsaved changes; save it first or pass discard: true");
    const opened = await call(client, "open_model", { path: "plan.qrvl", discard: true });
    assert.equal(opened.isError, undefined, text(opened));
    assert.ok(text(opened).startsWith(`Opened ${path.join(folder, "plan.qrvl")}. Entities kept in variables`));
    const exit = await call(client, "command_run", { id: "file.exit" });
    assert.equal(text(exit), "file.exit closes Quarvel; use the quit tool instead.");
  });

  await t.test("quits with exit code 0", async () => {
    const exited = new Promise((resolve) => transport._process.on("exit", (code) => resolve(code)));
    const quit = await call(client, "quit");
    assert.equal(quit.structuredContent.handled, false);
    assert.equal(quit.structuredContent.committed, false);
    assert.equal(await exited, 0);
  });
});

test("an input session offers only the input tools", { timeout: 300_000 }, async (t) => {
  const folder = scratchFolder(t);
  const { client } = await connect(t, "input", folder);
  const { tools } = await client.listTools();
  assert.equal(tools.length, 17);
  await assert.rejects(call(client, "open_model", { path: "x.qrvl" }), (error) => {
    assert.match(error.message, /open_model is offered only when Quarvel runs with --mcp=agent/);
    return true;
  });
});
