// The program's script with its module inside: the linker's script, where
// instantiate.js asks for the module, with the module written there as a
// string of one character a byte. A page opened from disk may not fetch a
// separate file, and the linker's own way of putting it inside, base64,
// costs the page a fifth more after gzip.
//
// Each byte is moved by the string's first character, chosen so that the
// page spells as many bytes as it can in one: in UTF-8 a character from
// U+0080 on takes two, as does one that a string must escape (a NUL, a
// quote, a backslash, a line break), and a module is mostly small bytes,
// zeros above all.
//
// The linker's runtime can also find the module's file beside the script
// and fetch it, and works out the script's folder for that as it starts;
// the page always hands it the module (instantiate.js), so that code's work
// is never used, and it is dropped here: it would cost the page over a
// kilobyte. So is what serves what this program never does: memory views
// of types it never reads from script, calls into the module's table,
// the runtime's browser main loop and fibers, promises of an asynchronous
// call, the options' copy kept for a page that passes none it overrides,
// the preloaded files' tables, and the abort's advice to build otherwise.
//
// It is written twice: as the linker wrote it, for node (the build's
// snapshot and the tests), and as a module whose default export is the
// factory, for the page's bundle.
//
//   node make_program.js <linked.js> <linked.wasm> <verbos.js> <verbos.module.js>
'use strict';
const fs = require('fs');

const [scriptPath, modulePath, outPath, esmPath] = process.argv.slice(2);
const MARK = /(["'])@VERBOS_MODULE@\1/;
// The linker's closing lines that hand the factory to a module system.
const EXPORTS = /\nif \(typeof exports === 'object' && typeof module === 'object'\)[\s\S]*$/;
// The runtime's code whose work is never used (see above): the folder and
// the file readers it sets up, the fetch after instantiateWasm has
// returned, and the rest in the order the runtime has them. Each must be
// found, so that a runtime written otherwise stops the build.
const UNUSED = [
  /if\(ENVIRONMENT_IS_WEB\|\|ENVIRONMENT_IS_WORKER\)\{[^]*?setWindowTitle=\(title=>document\.title=title\)\}else\{\}/,
  /instantiateAsync\(\)\.catch\(readyPromiseReject\);(?=return\{\}\})/,
  /Module\["preloadedImages"\]=\{\};Module\["preloadedAudios"\]=\{\};/,
  /Module\["HEAP8"\]=HEAP8=new Int8Array\(buf\);Module\["HEAP16"\]=HEAP16=new Int16Array\(buf\);/,
  /;Module\["HEAPU16"\]=HEAPU16=new Uint16Array\(buf\);Module\["HEAPU32"\]=HEAPU32=new Uint32Array\(buf\);Module\["HEAPF32"\]=HEAPF32=new Float32Array\(buf\);Module\["HEAPF64"\]=HEAPF64=new Float64Array\(buf\)(?=\})/,
  /what\+=". Build with -s ASSERTIONS=1 for more info.";/,
  /var dataURIPrefix="data:application\/octet-stream;base64,";function isDataURI\(filename\)\{return filename\.startsWith\(dataURIPrefix\)\}var wasmBinaryFile;wasmBinaryFile="[^"]*";if\(!isDataURI\(wasmBinaryFile\)\)\{wasmBinaryFile=locateFile\(wasmBinaryFile\)\}/,
  /if\(typeof Fibers!="undefined"\)\{Fibers\.trampoline\(\)\}/,
  /if\(typeof Browser!="undefined"&&Browser\.mainLoop\.func\)\{Browser\.mainLoop\.resume\(\)\}/,
  /if\(typeof Browser!="undefined"&&Browser\.mainLoop\.func\)\{Browser\.mainLoop\.pause\(\)\}/,
  /whenDone:function\(\)\{return new Promise\(\(resolve,reject\)=>\{Asyncify\.asyncPromiseHandlers=\{resolve:resolve,reject:reject\}\}\)\},/,
  /,handleAsync:function\(startAsync\)\{return Asyncify\.handleSleep\(wakeUp=>\{startAsync\(\)\.then\(wakeUp\)\}\)\}(?=\})/,
  /var moduleOverrides=Object\.assign\(\{\},Module\);/,
  /Object\.assign\(Module,moduleOverrides\);moduleOverrides=null;/,
  /if\(typeof func=="number"\)\{if\(callback\.arg===undefined\)\{\(function\(\)\{dynCall_v\.call\(null,func\)\}\)\(\)\}else\{\(function\(a1\)\{dynCall_vi\.apply\(null,\[func,a1\]\)\}\)\(callback\.arg\)\}\}else(?=\{)/,
  /var dynCall_vi=Module\["dynCall_vi"\]=function\(\)\{[^}]*\};var dynCall_v=Module\["dynCall_v"\]=function\(\)\{[^}]*\};/,
];
// What a minifier writes as an escape: \0 \b \t \n \v \f \r " ' \
const ESCAPED = new Set([0, 8, 9, 10, 11, 12, 13, 0x22, 0x27, 0x5c]);
const cost = (c) => (c >= 0x80 || ESCAPED.has(c) ? 2 : 1);

function shift(bytes) {
  let best = 0;
  let least = Infinity;
  for (let k = 0; k < 256; k++) {
    let size = 0;
    for (const b of bytes) size += cost((b + k) & 0xff);
    if (size < least) [best, least] = [k, size];
  }
  return best;
}

// A string literal of the shift and the bytes moved by it, with what JSON
// escapes escaped (a NUL among them, which an HTML parser would change).
function literal(bytes) {
  const k = shift(bytes);
  return JSON.stringify(String.fromCharCode(k, ...bytes.map((b) => (b + k) & 0xff)));
}

const script = fs.readFileSync(scriptPath, 'utf8');
if (!MARK.test(script)) throw new Error(`${scriptPath} has no "@VERBOS_MODULE@"`);
if (!EXPORTS.test(script)) throw new Error(`${scriptPath} does not end by exporting its factory`);
let program = script;
for (const unused of UNUSED) {
  if (!unused.test(program)) throw new Error(`${scriptPath} has no ${unused}`);
  program = program.replace(unused, '');
}
program = program.replace(MARK, () => literal(fs.readFileSync(modulePath)));
fs.writeFileSync(outPath, program);
fs.writeFileSync(esmPath, program.replace(EXPORTS, '\nexport default createVerbos;\n'));
