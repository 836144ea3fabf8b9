// What each key changed, in the short phrases a screen reader says, read
// from the screens the program hands over: the one place that knows where
// the menu and the drill put what. No DOM here: the page (page.js) says the
// phrases in its live region and names its key field after what is being
// typed; node's tests check the phrases on the real program.
//
// A phrase is a list of parts { lang, text }: English forms and headings
// are 'en', everything else 'es', so that a voice reads "caught" as English.
(function (exports) {
  'use strict';

  const { COLS } = typeof module === 'object' ? require('./size.js') : exports;
  const ENTER = 13; // the PC code that ends an answer

  // The menu's texts in reading order, by their first cell (column, row):
  // the title, the box's heading, each cycle with its two levels, the end
  // and the prompt.
  const MENU_TEXTS = [[6, 7], [14, 9], [16, 13], [4, 15], [6, 16], [6, 17], [22, 15], [24, 16], [24, 17],
    [16, 19], [12, 22]];
  const MENU_FIELD = 'Opción del menú';

  // The drill: four 20-column blocks under the header line, ten questions
  // of two rows from row 2 (the form row, then its corrections), the error
  // count on row 23 and the key hints on row 25.
  const BLOCK = 20;
  const MEANING = 3; // the only block whose forms are Spanish
  const QUESTIONS = 10;
  const HEADER = 0x74; // red on light grey, the header line's
  const SHOWN = 0x5f; // white on magenta, the shown form's
  const CORRECTION = 0xca; // blinking light green on red, a correction's
  const CLEARED = 0x17; // light grey on blue, the drill's empty cells
  const COUNT_ROW = 23;
  const HINTS_ROW = 25;

  const formLang = (block) => (block === MEANING ? 'es' : 'en');

  // Parts in order, neighbours in the same language joined.
  class Phrase {
    constructor() { this.parts = []; }

    add(lang, text) {
      const last = this.parts[this.parts.length - 1];
      if (last && last.lang === lang) last.text += ' ' + text;
      else this.parts.push({ lang, text });
    }
  }

  // Ends a text as a sentence, so a voice pauses after it.
  const sentence = (text) => (/[.:?!]$/.test(text) ? text : text + '.');

  class Narrator {
    // `chars` is the Unicode character of each code-page byte.
    constructor(chars) {
      this.chars = chars;
      this.where = null; // 'menu', 'answer', 'finished' or 'end'
      this.answer = null; // { row, block } of the field being typed
      // The key field's accessible name: what is being typed.
      this.field = null;
    }

    // The phrase for what the last key (its PC code, -1 for none) changed,
    // with the program waiting on `model` for the next; null when nothing
    // is to be said.
    step(model, code) {
      const said = new Phrase();
      if (model.cols === 40) {
        if (this.where !== 'menu') this.menu(model, said);
      } else if (model.attr[0] === HEADER) {
        if (this.where === 'answer') {
          if (code !== ENTER) return null; // typing, erasing: the reader echoes those itself
          this.mark(model, said);
        }
        if (this.text(model, COUNT_ROW, 1, COLS) !== '') {
          if (this.where !== 'finished') this.finished(model, said);
        } else {
          this.nextField(model, said);
        }
      }
      return said.parts.length > 0 ? said.parts : null;
    }

    // The program has ended, and the page says `line`.
    end(line) {
      this.where = 'end';
      this.answer = null;
      this.field = line;
      return [{ lang: 'es', text: line }];
    }

    menu(model, said) {
      const texts = MENU_TEXTS.map(([col, row]) => this.run(model, row, col, COLS));
      said.add('es', texts.map((t) => sentence(spacedOut(t))).join(' '));
      this.where = 'menu';
      this.answer = null;
      this.field = MENU_FIELD;
    }

    // The field the program waits in, from the cursor at its start; its
    // question's number and shown form first when it is the first one.
    nextField(model, said) {
      const row = model.y;
      const block = Math.floor((model.x - 1) / BLOCK);
      if (this.where !== 'answer' || this.answer.row !== row) {
        said.add('es', `Pregunta ${row / 2} de ${QUESTIONS}.`);
        for (let b = 0; b < MEANING + 1; b++) {
          if (this.attrAt(model, row, 1 + b * BLOCK) !== SHOWN) continue;
          said.add('en', this.heading(model, b) + ':');
          said.add(formLang(b), sentence(this.run(model, row, 1 + b * BLOCK, BLOCK)));
        }
      }
      said.add('en', sentence(this.heading(model, block)));
      this.where = 'answer';
      this.answer = { row, block };
      this.field = this.heading(model, block);
    }

    // The answer just entered: right when nothing was printed under it.
    mark(model, said) {
      const { row, block } = this.answer;
      const col = 1 + block * BLOCK;
      if (this.attrAt(model, row + 1, col) === CORRECTION) {
        said.add('es', 'Mal:');
        said.add(formLang(block), sentence(this.run(model, row + 1, col, BLOCK)));
      } else {
        said.add('es', 'Bien.');
      }
    }

    // The error count and the key hints, as the screen shows them.
    finished(model, said) {
      const count = this.runs(model, COUNT_ROW);
      const hints = this.runs(model, HINTS_ROW);
      said.add('es', [...count, ...hints].map(sentence).join(' '));
      this.where = 'finished';
      this.answer = null;
      this.field = hints.join(', ');
    }

    heading(model, block) { return this.text(model, 1, 1 + block * BLOCK, BLOCK); }

    attrAt(model, row, col) { return model.attr[(row - 1) * COLS + col - 1]; }

    // The text of `width` cells from (col, row), without its blanks at the ends.
    text(model, row, col, width) {
      let s = '';
      const end = Math.min(col - 1 + width, model.cols);
      for (let c = col - 1; c < end; c++) s += this.chars[model.ch[(row - 1) * COLS + c]];
      return s.trim();
    }

    // How many cells from (col, row), at most `width`, share its colours.
    sameColours(model, row, col, width) {
      const attr = this.attrAt(model, row, col);
      let n = 0;
      while (n < width && col + n <= model.cols && this.attrAt(model, row, col + n) === attr) n++;
      return n;
    }

    // One text as it was printed: the cells from (col, row), at most
    // `width`, that share the first one's colours.
    run(model, row, col, width) {
      return this.text(model, row, col, this.sameColours(model, row, col, width));
    }

    // Each text printed on a row of the drill, left to right.
    runs(model, row) {
      const texts = [];
      for (let col = 1; col <= model.cols;) {
        if (this.attrAt(model, row, col) === CLEARED) {
          col++;
          continue;
        }
        const n = this.sameColours(model, row, col, COLS);
        const t = this.text(model, row, col, n);
        if (t !== '') texts.push(t);
        col += n;
      }
      return texts;
    }
  }

  // "M E N U" is a word spaced out for looks, not four letters.
  function spacedOut(text) {
    return /^\S( \S)+$/.test(text) ? text.replace(/ /g, '') : text;
  }

  Object.assign(exports, { Narrator });
})(typeof module === 'object' ? module.exports : (globalThis.Verbos = globalThis.Verbos || {}));
