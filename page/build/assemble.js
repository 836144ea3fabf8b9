// Puts the page together: the shell with the page's script (the bundle of
// its modules) inlined, so that the page is one file that needs nothing
// else, from disk or a server. The page carries none of the shell's
// comments. The script is minified here, with Debian's terser, which makes
// it smaller than the bundler's own minifier: the sources stay as readable
// as they are, and the page carries no comment, indentation or long local
// name. Properties keep their names.
//
// The shell's colours are the program's (colours.js), put in where it says
// @VERBOS_BACKGROUND@, @VERBOS_TEXT@ and @VERBOS_BRIGHT@.
//
//   node assemble.js <shell.html> <verbos.html> <bundle.js> <facts.json>
'use strict';
const fs = require('fs');
const { minify } = require('terser');
const { screenColours } = require('./colours.js');

// The shell without its comments (HTML, its styles' and its own script's
// whole-line ones), which speak to its reader, not to the browser; the mark
// where the scripts go stays. Its styles lose the blanks around their
// punctuation, which only a reader needs.
function bare(shell) {
  return shell
    .replace(/[ \t]*<!--[\s\S]*?-->\n?/g, '')
    .replace(/[ \t]*\/\*(?!@SCRIPTS@)[\s\S]*?\*\/\n?/g, '')
    .replace(/^[ \t]*\/\/.*\n/gm, '')
    .replace(/<style>([\s\S]*?)<\/style>/g, (_, css) => `<style>${css.replace(/\s*([{};:,>])\s*/g, '$1').replace(/;}/g, '}').trim()}</style>`);
}

// The shell's own scripts (the failure screen's, which must run where the
// page's cannot) minified as old as they are written.
async function minifyShellScripts(shell, mark) {
  const parts = shell.split(/(<script>[\s\S]*?<\/script>)/);
  for (let i = 1; i < parts.length; i += 2) {
    if (parts[i].includes(mark)) continue;
    const { code } = await minify(parts[i].slice('<script>'.length, -'</script>'.length), {
      ecma: 5,
      compress: { passes: 2 },
      mangle: true,
      format: { comments: false },
    });
    parts[i] = `<script>${code}</script>`;
  }
  return parts.join('');
}

// The shell's colour marks and their colours.
function colours(facts) {
  const { background, text, bright } = screenColours(facts);
  return { '@VERBOS_BACKGROUND@': background, '@VERBOS_TEXT@': text, '@VERBOS_BRIGHT@': bright };
}

async function main() {
  const [shellPath, outPath, bundlePath, factsPath] = process.argv.slice(2);
  const MARK = '/*@SCRIPTS@*/';
  let text = fs.readFileSync(shellPath, 'utf8');
  for (const [mark, colour] of Object.entries(colours(JSON.parse(fs.readFileSync(factsPath, 'utf8'))))) {
    if (!text.includes(mark)) throw new Error(`${shellPath} has no ${mark}`);
    text = text.split(mark).join(colour);
  }
  const shell = await minifyShellScripts(bare(text), MARK);
  if (!shell.includes(MARK)) throw new Error(`${shellPath} has no ${MARK}`);
  // Nothing newer than the bundle, already lowered to the oldest browsers:
  // a later ecma would let terser write syntax that they cannot parse.
  const { code } = await minify(fs.readFileSync(bundlePath, 'utf8'), {
    ecma: 2017,
    compress: { passes: 2 },
    mangle: true,
    format: { comments: false },
  });
  // Inside a <script> element only "</script" (any case) and "<!--" can end
  // or upset it. Our code has neither, but the program's module, a string
  // of any bytes, may: there the "<" is escaped, which a string, a
  // template and a regular expression all read as "<".
  const safe = code.replace(/<(?=\/script|!--)/gi, '\\x3c');
  fs.writeFileSync(outPath, shell.replace(MARK, () => safe));
}

main().catch((e) => {
  console.error(e.message);
  process.exitCode = 1;
});
