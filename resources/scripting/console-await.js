// Turns console input that needs top-level await into the body of an async function: the function's value is an
// object whose `value` holds the value of the input's last statement when that is an expression, or of the last
// statement of a block ending the input (a comma
// expression there gives its first part), and the input's top-level declarations become globals
// so that later inputs see them. Called with the engine's parser; returns the function that rewrites a text.
(function (parse) {
  "use strict";
  const namesOf = (pattern, names) => {
    if (pattern === null) return names;
    switch (pattern.type) {
      case "Identifier":
        names.push(pattern.name);
        break;
      case "ObjectPattern":
        for (const property of pattern.properties) namesOf(property.value ?? property.argument ?? null, names);
        break;
      case "ArrayPattern":
        for (const element of pattern.elements) namesOf(element, names);
        break;
      case "AssignmentExpression":
        namesOf(pattern.left, names);
        break;
      case "SpreadExpression":
        namesOf(pattern.expression, names);
        break;
    }
    return names;
  };
  return (text) => {
    const program = parse(text, { target: "module", source: "<console>" });
    const lineStarts = [0];
    for (let index = 0; index < text.length; index++) {
      if (text[index] === "\n") lineStarts.push(index + 1);
    }
    const offset = (position) => lineStarts[position.line - 1] + position.column;
    const names = [];
    for (const statement of program.body) {
      if (statement.type === "VariableDeclaration") {
        for (const declaration of statement.declarations) namesOf(declaration.id, names);
      } else if (statement.type === "FunctionDeclaration" || statement.type === "ClassStatement") {
        names.push(statement.id.name);
      } else if (statement.type === "ImportDeclaration" || statement.type.startsWith("Export")) {
        throw new SyntaxError("import and export declarations cannot be used in the console");
      }
    }
    // The last expression statement becomes an assignment of the value. The parser's places leave out enclosing
    // parentheses and end some calls early, so the text is cut before the statement's opening parentheses. A block's
    // value is that of its last statement (the automation server runs each script as one block).
    let last = program.body[program.body.length - 1];
    while (last !== undefined && last.type === "BlockStatement") last = last.body[last.body.length - 1];
    let body = text;
    if (last !== undefined && last.type === "ExpressionStatement") {
      let cut = offset(last.loc.start);
      while (cut > 0 && /[\s(]/.test(text[cut - 1])) cut--;
      body = `${text.slice(0, cut)};$consoleValue$ = ${text.slice(cut)}`;
    }
    const publish = names.length === 0 ? "" : `Object.assign(globalThis, { ${names.join(", ")} });`;
    return `(async function () { let $consoleValue$;\n${body}\n;${publish}return { value: $consoleValue$ };\n})()`;
  };
})
