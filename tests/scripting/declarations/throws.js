// Checks the declarations' `@throws` against what the program threw when refusals.ts ran: every error a row provoked
// is given, with its error name and exact text, by the declaration of the member the row names; every refusal for a
// range or a depth that a declaration gives is provoked by some row for that member; and the file's opening notes
// name every range the refusals name.
//   node throws.js <quarvel.d.ts> <output of refusals.js>
"use strict";
const fs = require("fs");
const path = require("path");
const ts = require(path.join(__dirname, "../../../node_modules/typescript"));

const [declarationsPath, outputPath] = process.argv.slice(2);
const text = fs.readFileSync(declarationsPath, "utf8");
const source = ts.createSourceFile(declarationsPath, text, ts.ScriptTarget.ES2022, true);
const namespace = source.statements.find((statement) => ts.isModuleDeclaration(statement) && statement.name.text === "quarvel");

// Member name ("Camera", "Entities.addBox") to the errors its comments give: each quoted text of an `@throws` tag
// with the error named first in the tag.
const declared = new Map();
const addThrows = (name, node) => {
  const errors = declared.get(name) ?? [];
  for (const tag of ts.getJSDocTags(node)) {
    if (tag.tagName.text !== "throws") continue;
    const comment = (ts.getTextOfJSDocComment(tag.comment) ?? "").replace(/\s+/g, " ").trim();
    const error = comment.split(" ")[0];
    for (const [, quoted] of comment.matchAll(/"([^"]*)"/g)) errors.push({ error, text: quoted });
  }
  declared.set(name, errors);
};
for (const statement of namespace.body.statements) {
  if (!ts.isClassDeclaration(statement)) continue;
  const owner = statement.name.text;
  addThrows(owner, statement);
  for (const member of statement.members) {
    if (ts.isConstructorDeclaration(member)) addThrows(owner, member);
    else if (member.name !== undefined) addThrows(`${owner}.${member.name.getText(source)}`, member);
  }
}

const provoked = fs
  .readFileSync(outputPath, "utf8")
  .split(/\r?\n/)
  .filter((line) => line.startsWith("refused\t"))
  .map((line) => {
    const [, member, error, message] = line.split("\t");
    return { member, error, text: message };
  });

const failures = [];
if (provoked.length === 0) failures.push("The script reported no refusals");
const same = (a, b) => a.error === b.error && a.text === b.text;
for (const refusal of provoked) {
  const errors = declared.get(refusal.member);
  if (errors === undefined) {
    failures.push(`No class or member is declared as ${refusal.member}`);
  } else if (!errors.some((error) => same(error, refusal))) {
    failures.push(`${refusal.member} throws ${refusal.error} "${refusal.text}", which its declaration does not give`);
  }
}
const isLimitRefusal = (message) => /supported (coordinate )?range|supported depth|±1e\d+ m/.test(message);
for (const [member, errors] of declared) {
  for (const error of errors) {
    if (!isLimitRefusal(error.text)) continue;
    if (!provoked.some((refusal) => refusal.member === member && same(error, refusal))) {
      failures.push(`${member} declares ${error.error} "${error.text}", which no row of refusals.ts provokes`);
    }
  }
}
const openingNotes = text.slice(0, text.indexOf("declare namespace quarvel"));
const ranges = new Set(provoked.flatMap((refusal) => refusal.text.match(/±1e\d+ m/g) ?? []));
for (const range of ranges) {
  if (!openingNotes.includes(range)) failures.push(`The opening notes do not name the range ${range}`);
}
for (const failure of failures) console.log(failure);
process.exit(failures.length === 0 ? 0 : 1);
