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
const code = scripts.map((p) => fs.readFileSync(p, 'utf8')).join('\n;\n');
// Inside a <script> element only "</script" (any case) and "<!--" can end
// or upset it; none of our scripts may carry them.
if (/<\/script|<!--/i.test(code)) throw new Error('a script contains </script or <!--');
fs.writeFileSync(outPath, shell.replace(MARK, () => code));
