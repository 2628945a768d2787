#!/usr/bin/env node
// Validates glTF files with the pinned Khronos validator: every .glb and .gltf named, and those inside named folders.
// Prints each file's error count and its errors; exits 1 when any file has an error, or when there is no file at all.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(path.join(__dirname, '..', '..', '..', 'node_modules', 'gltf-validator'));

function gltfFiles(names) {
  const files = [];
  for (const name of names) {
    if (fs.statSync(name).isDirectory()) {
      for (const entry of fs.readdirSync(name).sort()) {
        if (/\.(glb|gltf)$/i.test(entry)) files.push(path.join(name, entry));
      }
    } else {
      files.push(name);
    }
  }
  return files;
}

async function main() {
  const files = gltfFiles(process.argv.slice(2));
  if (files.length === 0) {
    console.error('validate.js: no .glb or .gltf file to validate');
    return 1;
  }
  let failed = 0;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 0,
      // Everything the exporter writes is embedded; a file that points outside is itself an error.
      externalResourceFunction: (uri) => Promise.reject(new Error(`external resource ${uri}`)),
    });
    const issues = report.issues;
    console.log(`${file}: ${issues.numErrors} error(s), ${issues.numWarnings} warning(s)`);
    for (const message of issues.messages.filter((m) => m.severity === 0)) {
      console.log(`  ${message.code} ${message.pointer || ''}: ${message.message}`);
    }
    if (issues.numErrors > 0) ++failed;
  }
  console.log(`${files.length} file(s), ${failed} with errors`);
  return failed > 0 ? 1 : 0;
}

main().then((status) => process.exit(status), (error) => {
  console.error(`validate.js: ${error}`);
  process.exit(1);
});
