// Puts the page together: the shell with every script inlined, in order,
// so that the page is one file that needs nothing else, from disk or a server.
//
//   node assemble.js <shell.html> <verbos.html> <script.js>...
'use strict';
const fs = require('fs');

const [shellPath, outPath, ...scripts] = process.argv.slice(2);
const shell = fs.readFileSync(shellPath, 'utf8');
const MARK = '/*@SCRIPTS@*/';
if (!shell.includes(MARK)) throw new Error(`${shellPath} has no ${MARK}`);
// Our own scripts lose their comment lines and indentation, which are for
// their readers; emscripten's is minified already. Lines only: a "//"
// inside a string or a regular expression is never touched.
const compact = (text) => text.split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('//')).join('\n');
const code = scripts.map((p) => {
  const text = fs.readFileSync(p, 'utf8');
  return /\.min\.js$|[\\/]verbos\.js$/.test(p) ? text : compact(text);
}).join('\n;\n');
// Inside a <script> element only "</script" (any case) and "<!--" can end
// or upset it; none of our scripts may carry them.
if (/<\/script|<!--/i.test(code)) throw new Error('a script contains </script or <!--');
fs.writeFileSync(outPath, shell.replace(MARK, () => code));
