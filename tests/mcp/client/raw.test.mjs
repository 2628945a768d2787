// Lines a client may write that no SDK would: each leaves the program answering, with the model as it was.
import assert from "node:assert/strict";
import { test } from "node:test";
import { scratchFolder, spawnRaw } from "./support.mjs";

function message(id, method, params) {
  return `${JSON.stringify({ jsonrpc: "2.0", id, method, ...(params ? { params } : {}) })}\n`;
}
function toolCall(id, name, args = {}) {
  return message(id, "tools/call", { name, arguments: args });
}

test("raw protocol lines", { timeout: 600_000 }, async (t) => {
  const folder = scratchFolder(t);
  const raw = spawnRaw(t, "agent", folder);
  let expected = 0;
  // Writes the bytes, then a ping and a state_get; returns the answers the bytes gave, in order, and the state report.
  // The ping is answered at once, tool calls once a frame shows them, so the answers are told apart by id.
  async function send(bytes, answersOfBytes) {
    raw.write(bytes);
    raw.write(message("ping-after", "ping"));
    raw.write(toolCall("state-after", "state_get"));
    expected += answersOfBytes + 2;
    const answers = (await raw.waitFor(expected)).slice(expected - answersOfBytes - 2);
    const ping = answers.find((answer) => answer.id === "ping-after");
    const state = answers.find((answer) => answer.id === "state-after");
    assert.deepEqual(ping, { jsonrpc: "2.0", id: "ping-after", result: {} });
    assert.ok(state, "the state_get after the bytes is answered");
    return {
      answers: answers.filter((answer) => answer !== ping && answer !== state),
      state: state.result.structuredContent.state,
    };
  }

  const { state: initial } = await send("", 0);

  await t.test("edge cases of the envelope", async () => {
    const { answers, state } = await send(
      '\n{"jsonrpc":"2.0","id":1,"method":"nope"}\n[]\n{"jsonrpc":"2.0","method":"notifications/initialized"}\n' +
        "{not json\n",
      3,
    );
    assert.deepEqual(answers.map((answer) => answer.error?.code), [-32601, -32600, -32700]);
    assert.equal(state.revision, initial.revision);
  });

  await t.test("a 65 MiB line is answered once as a parse error", async () => {
    const { answers, state } = await send(`{"jsonrpc":"2.0","id":2,"method":"ping","params":"${"x".repeat(65 << 20)}"}\n`, 1);
    assert.deepEqual(answers[0], { jsonrpc: "2.0", id: null, error: { code: -32700, message: "Parse error" } });
    assert.equal(state.revision, initial.revision);
  });

  await t.test("twenty calls in one write are answered once each, in order", async () => {
    let bytes = "";
    for (let i = 0; i < 20; ++i) bytes += toolCall(i % 3, i % 2 ? "camera_get" : "state_get");
    const { answers } = await send(bytes, 20);
    assert.deepEqual(answers.map((answer) => answer.id), Array.from({ length: 20 }, (_, i) => i % 3));
    for (const answer of answers) assert.equal(answer.result.isError, undefined);
  });

  await t.test("a script printing text that is not UTF-8", async () => {
    const { answers } = await send(toolCall(30, "run_script", { source: 'console.log("a\\uD800b")' }), 1);
    assert.equal(answers[0].id, 30);
    assert.match(answers[0].result.content[0].text, /a\uFFFD+b/);
  });

  await t.test("commands wait for an open dialog to close", async () => {
    await send(toolCall(40, "command_run", { id: "file.open" }), 1);
    const { answers } = await send(
      toolCall(41, "command_run", { id: "edit.undo" }) + toolCall(42, "screenshot") + toolCall(43, "key", { key: "escape" }),
      3,
    );
    assert.equal(answers[0].result.content[0].text, "A dialog is open; close it before running a command.");
    assert.equal(answers[1].result.content[0].type, "image");
    const after = await send(toolCall(44, "command_run", { id: "edit.undo" }), 1);
    assert.notEqual(after.answers[0].result.content[0].text, "A dialog is open; close it before running a command.");
  });

  raw.write(toolCall(99, "quit"));
  assert.equal(await raw.exited, 0);
});
