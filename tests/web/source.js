// The page's sources as its tests read them.
'use strict';

// The code alone: comments, strings and regular expressions say nothing
// the program computes with, and name nothing it uses.
function codeOf(text) {
  return text
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\/\/.*$/gm, '')
    .replace(/'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`/g, "''")
    .replace(/\/(?:[^/\\\n]|\\.)+\/[gimsuy]*/g, '/x/');
}

// What a module imports or passes on from other modules, as written.
function importsOf(text) {
  return [...text.matchAll(/^(?:import|export)\b[^'";]*?\bfrom\s+'([^']+)'/gm)].map((m) => m[1]);
}

module.exports = { codeOf, importsOf };
