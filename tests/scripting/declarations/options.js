// Checks that every option the declaration file names is one the prelude reads. An options object is a parameter of a
// class method of the `quarvel` namespace whose type is an object of optional properties only; the prelude's method
// of the same class and name must read each of them from that parameter: as a property of it, of a variable set from
// it (`const settings = options ?? {}`), of a destructuring of it, or inside a function of the prelude it is passed
// to, followed the same way. A declared option nothing reads is ignored at run time, which a script written from the
// declaration never notices.
//   node options.js <quarvel.d.ts> <namespace.js>
"use strict";
const fs = require("fs");
const path = require("path");
const ts = require(path.join(__dirname, "../../../node_modules/typescript"));

const [declarationsPath, preludePath] = process.argv.slice(2);

// Class name → method name → [parameter index, option names] for each options parameter.
const declaredOptions = () => {
  const program = ts.createProgram([declarationsPath], { noEmit: true, strict: true, lib: ["lib.es2023.d.ts"] });
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(declarationsPath);
  const namespace = source.statements.find((statement) => ts.isModuleDeclaration(statement) && statement.name.text === "quarvel");
  const found = [];
  for (const statement of namespace.body.statements) {
    if (!ts.isClassDeclaration(statement)) continue;
    for (const member of statement.members) {
      if (!ts.isMethodDeclaration(member) && !ts.isConstructorDeclaration(member)) continue;
      member.parameters.forEach((parameter, index) => {
        const type = checker.getNonNullableType(checker.getTypeAtLocation(parameter));
        if (type.isUnion() || !(type.flags & ts.TypeFlags.Object)) return;
        const properties = checker.getPropertiesOfType(type);
        if (properties.length === 0 || !properties.every((property) => property.flags & ts.SymbolFlags.Optional)) return;
        const method = ts.isConstructorDeclaration(member) ? "constructor" : member.name.getText(source);
        found.push({ owner: statement.name.text, method, index, names: properties.map((property) => property.name) });
      });
    }
  }
  return found;
};

const prelude = ts.createSourceFile(preludePath, fs.readFileSync(preludePath, "utf8"), ts.ScriptTarget.ES2022, true, ts.ScriptKind.JS);

const everyNode = (node, visit) => {
  visit(node);
  ts.forEachChild(node, (child) => everyNode(child, visit));
};

// The prelude's classes by name, and its functions held in constants or declared, by name.
const classes = new Map();
const functions = new Map();
everyNode(prelude, (node) => {
  if ((ts.isClassDeclaration(node) || ts.isClassExpression(node)) && node.name) classes.set(node.name.text, node);
  if (ts.isFunctionDeclaration(node) && node.name && !functions.has(node.name.text)) functions.set(node.name.text, node);
  if (ts.isVariableDeclaration(node) && ts.isIdentifier(node.name) && node.initializer &&
      (ts.isArrowFunction(node.initializer) || ts.isFunctionExpression(node.initializer)) && !functions.has(node.name.text)) {
    functions.set(node.name.text, node.initializer);
  }
});

const methodOf = (owner, name) => {
  const made = classes.get(owner);
  if (made === undefined) return undefined;
  return made.members.find((member) =>
    name === "constructor" ? ts.isConstructorDeclaration(member) : ts.isMethodDeclaration(member) && member.name.getText(prelude) === name);
};

const bare = (expression) => {
  while (ts.isParenthesizedExpression(expression) || ts.isNonNullExpression(expression)) expression = expression.expression;
  return expression;
};

// The property names `fn` reads from its parameter at `index`.
const readsOf = (fn, index, seen = new Set()) => {
  const names = new Set();
  const parameter = fn.parameters[index];
  if (parameter === undefined || seen.has(fn)) return names;
  seen.add(fn);
  if (ts.isObjectBindingPattern(parameter.name)) {
    for (const element of parameter.name.elements) names.add((element.propertyName ?? element.name).getText(prelude));
    return names;
  }
  const aliases = new Set([parameter.name.text]);
  const isAlias = (expression) => {
    const node = bare(expression);
    if (ts.isIdentifier(node)) return aliases.has(node.text);
    if (ts.isBinaryExpression(node) && [ts.SyntaxKind.QuestionQuestionToken, ts.SyntaxKind.BarBarToken].includes(node.operatorToken.kind)) {
      return isAlias(node.left);
    }
    return false;
  };
  everyNode(fn.body, (node) => {
    if (ts.isVariableDeclaration(node) && node.initializer && isAlias(node.initializer)) {
      if (ts.isIdentifier(node.name)) aliases.add(node.name.text);
      else if (ts.isObjectBindingPattern(node.name)) {
        for (const element of node.name.elements) names.add((element.propertyName ?? element.name).getText(prelude));
      }
    } else if (ts.isPropertyAccessExpression(node) && isAlias(node.expression)) {
      names.add(node.name.text);
    } else if (ts.isElementAccessExpression(node) && isAlias(node.expression) && ts.isStringLiteral(node.argumentExpression)) {
      names.add(node.argumentExpression.text);
    } else if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && functions.has(node.expression.text)) {
      node.arguments.forEach((argument, position) => {
        if (isAlias(argument)) for (const name of readsOf(functions.get(node.expression.text), position, seen)) names.add(name);
      });
    }
  });
  return names;
};

const failures = [];
const declared = declaredOptions();
if (declared.length === 0) failures.push("The declaration file names no options objects");
for (const { owner, method, index, names } of declared) {
  const implementation = methodOf(owner, method);
  if (implementation === undefined) {
    failures.push(`${owner}.${method} takes options, but the prelude has no such method`);
    continue;
  }
  const read = readsOf(implementation, index);
  for (const name of names) {
    if (!read.has(name)) failures.push(`${owner}.${method}: the declaration names the option "${name}", which the prelude does not read`);
  }
}
for (const failure of failures) console.log(failure);
process.exit(failures.length === 0 ? 0 : 1);
