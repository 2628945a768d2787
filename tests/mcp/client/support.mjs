// Starting the program under automation for the client tests: through the SDK's client, or as a bare child whose
// protocol lines the test writes itself.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

export const program = process.env.QUARVEL;
if (!program) throw new Error("QUARVEL must name the program to test");

// The transport hands its child only a few variables; the display and the sanitizers' settings must reach it. The
// GL driver unloaded at the end of a windowed run leaves allocations that look leaked from an unknown module, so
// leak checking is off for the program.
function childEnvironment() {
  const env = {};
  for (const name of ["DISPLAY", "XAUTHORITY", "HOME", "PATH", "UBSAN_OPTIONS"]) {
    if (process.env[name] !== undefined) env[name] = process.env[name];
  }
  env.ASAN_OPTIONS = `${process.env.ASAN_OPTIONS ?? ""}:detect_leaks=0`;
  // The agent's program keeps usage statistics; a test run sends none.
  env.QUARVEL_ANALYTICS = "off";
  return env;
}

export function scratchFolder(t) {
  const folder = mkdtempSync(path.join(tmpdir(), "quarvel-mcp-client-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// A connected client; the program runs in `folder` with its data folder inside it.
export async function connect(t, mode, folder) {
  const transport = new StdioClientTransport({
    command: program,
    args: [`--mcp=${mode}`, "--app-data", path.join(folder, "data")],
    cwd: folder,
    env: childEnvironment(),
    stderr: "ignore",
  });
  const client = new Client({ name: "quarvel-client-tests", version: "1.0.0" });
  await client.connect(transport);
  t.after(() => client.close().catch(() => {}));
  return { client, transport };
}

export async function call(client, name, args = {}) {
  return client.callTool({ name, arguments: args }, undefined, { timeout: 120_000 });
}

export function text(result) {
  return result.content.find((part) => part.type === "text")?.text ?? "";
}

// A bare child: lines go in as written, answers come back parsed, one promise per awaited id.
export function spawnRaw(t, mode, folder) {
  const child = spawn(program, [`--mcp=${mode}`, "--app-data", path.join(folder, "data")], {
    cwd: folder,
    env: childEnvironment(),
    stdio: ["pipe", "pipe", "ignore"],
  });
  const answers = [];
  const waiters = [];
  let pending = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (chunk) => {
    pending += chunk;
    for (let end = pending.indexOf("\n"); end >= 0; end = pending.indexOf("\n")) {
      const line = pending.slice(0, end);
      pending = pending.slice(end + 1);
      answers.push(JSON.parse(line));
      for (const waiter of [...waiters]) waiter();
    }
  });
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  t.after(() => {
    if (child.exitCode === null) child.kill("SIGKILL");
  });
  return {
    child,
    answers,
    exited,
    write(bytes) {
      child.stdin.write(bytes);
    },
    // Resolves once `count` answers have arrived in all.
    async waitFor(count) {
      while (answers.length < count) {
        await new Promise((resolve) => waiters.push(resolve));
        waiters.length = 0;
      }
      return answers;
    },
  };
}
