// Checks the declaration file against the prelude. Lists every class, member and function the model-API part of the
// `quarvel` namespace declares (constructors, private and protected members aside; interfaces and types declare
// no installed objects), reads what the engine script listed as installed, and reports what one side has and the
// other lacks. Also checks that the comments that document two plugin members stand right before them.
//   node declarations.js <quarvel.d.ts> <engine output>
"use strict";
const fs = require("fs");
const path = require("path");
const ts = require(path.join(__dirname, "../../../node_modules/typescript"));

const [declarationsPath, installedPath] = process.argv.slice(2);
const source = ts.createSourceFile(declarationsPath, fs.readFileSync(declarationsPath, "utf8"), ts.ScriptTarget.ES2022, true);

const hidden = (node) =>
  (ts.getCombinedModifierFlags(node) & (ts.ModifierFlags.Private | ts.ModifierFlags.Protected)) !== 0;
const namespace = source.statements.find((statement) => ts.isModuleDeclaration(statement) && statement.name.text === "quarvel");
const declared = new Set();
const comments = new Map();
const documentation = (node) => (ts.getJSDocCommentsAndTags(node).map((doc) => doc.getText()).join("\n"));
for (const statement of namespace.body.statements) {
  if (ts.isClassDeclaration(statement)) {
    const owner = statement.name.text;
    declared.add(owner);
    for (const member of statement.members) {
      if (ts.isConstructorDeclaration(member) || hidden(member) || member.name === undefined) continue;
      declared.add(`${owner}.${member.name.getText(source)}`);
    }
  } else if (ts.isFunctionDeclaration(statement)) {
    declared.add(statement.name.text);
  } else if (ts.isVariableStatement(statement)) {
    for (const variable of statement.declarationList.declarations) declared.add(variable.name.getText(source));
  } else if (ts.isInterfaceDeclaration(statement)) {
    for (const member of statement.members) {
      if (member.name !== undefined) comments.set(`${statement.name.text}.${member.name.getText(source)}`, documentation(member));
    }
  }
}

const installed = new Set(
  fs.readFileSync(installedPath, "utf8").split(/\r?\n/).filter((line) => line.startsWith("installed: ")).map((line) => line.slice(11)),
);

const failures = [];
if (installed.size === 0) failures.push("The engine listed nothing");
for (const name of [...declared].sort()) {
  if (!installed.has(name)) failures.push(`Declared but not installed: ${name}`);
}
for (const name of [...installed].sort()) {
  if (!declared.has(name)) failures.push(`Installed but not declared: ${name}`);
}
for (const [member, word] of [["PluginContext.addSnapProvider", "snap provider"], ["Ui.progress", "progress bar"]]) {
  if (!(comments.get(member) ?? "").includes(word)) failures.push(`The comment before ${member} does not mention a ${word}`);
}
for (const failure of failures) console.log(failure);
process.exit(failures.length === 0 ? 0 : 1);
