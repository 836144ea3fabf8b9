// What each key changed, in the short phrases a screen reader says, from
// the events the program's screens report (which question, which field,
// what was right). No DOM here: the page says the phrases in its live
// region once the program waits, and names its key field after what is
// being typed; node's tests check the phrases on the real program.
//
// A phrase is a list of parts { lang, text }: a form in the language its
// column's event says (the meanings Spanish, the rest English), headings
// 'en', everything else 'es', so that a voice reads "caught" as English.

const MENU_FIELD = 'Opción del menú';

// Ends a text as a sentence, so a voice pauses after it.
const sentence = (text) => (/[.:?!]$/.test(text) ? text : text + '.');

// "M E N U" is a word spaced out for looks, not four letters.
const spacedOut = (text) => (/^\S( \S)+$/.test(text) ? text.replace(/ /g, '') : text);

class Narrator {
  constructor() {
    this.parts = []; // heard since the phrase was last taken
    // The key field's accessible name: what is being typed.
    this.label = null;
  }

  // Adds what `event` says to the phrase under way.
  hear(event) {
    switch (event.kind) {
      case 'menu':
        this.add('es', [...event.texts, event.prompt].map((t) => sentence(spacedOut(t))).join(' '));
        this.label = MENU_FIELD;
        break;
      case 'question':
        this.add('es', `Pregunta ${event.question} de ${event.questions}.`);
        this.add('en', event.heading + ':');
        this.add(event.lang, sentence(event.form));
        break;
      case 'awaiting':
        this.add('en', sentence(event.heading));
        this.label = event.heading;
        break;
      case 'answer':
        if (event.right) {
          this.add('es', 'Bien.');
        } else {
          this.add('es', 'Mal:');
          this.add(event.lang, sentence(event.stored));
        }
        break;
      case 'finished':
        this.add('es', [event.count, ...event.hints].map(sentence).join(' '));
        this.label = event.hints.join(', ');
        break;
    }
  }

  // The program has ended, and the page says `line`.
  end(line) {
    this.add('es', line);
    this.label = line;
  }

  // The phrase heard since the last call, null when there is none.
  take() {
    const parts = this.parts;
    this.parts = [];
    return parts.length > 0 ? parts : null;
  }

  // Neighbours in the same language read as one part.
  add(lang, text) {
    const last = this.parts[this.parts.length - 1];
    if (last && last.lang === lang) last.text += ' ' + text;
    else this.parts.push({ lang, text });
  }
}

export { Narrator };
