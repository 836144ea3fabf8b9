// What the live region says through a whole scripted session: the menu,
// the drill of drill.js, a key the end of a drill ignores, C and the same
// drill again (the clock still fixed), M, a key the menu ignores, F, and
// the key that starts the program again.
//
// A phrase is written as its text with the English parts in braces and the
// Spanish ones bare: "Mal: {rang. MEANING.}".
'use strict';
const drill = require('./drill.js');

const MENU = 'VERBOS IRREGULARES INGLESES. SECUNDARIA. MENU. CICLO: PRIMERO. 1. PRIMERO. 2. SEGUNDO. ' +
  'CICLO: SEGUNDO. 3. PRIMERO. 4. SEGUNDO. F. FIN. Elige una opción.';
const FIRST_QUESTION = 'Pregunta 1 de 10. {PAST PARTICIPLE: rung. INFINITIVE.}';
const ENDING = 'Fin del programa. Pulse una tecla o toque la pantalla para empezar de nuevo.';

// What Enter says after each answer of drill.js, question by question.
const MARKED = [
  ['Bien. {SIMPLE PAST.}', 'Mal: {rang. MEANING.}', 'Bien. Pregunta 2 de 10. {MEANING:} enviar. {INFINITIVE.}'],
  ['Mal: {send. SIMPLE PAST.}', 'Mal: {sent. PAST PARTICIPLE.}',
    'Mal: {sent.} Pregunta 3 de 10. {MEANING:} enseñar. {INFINITIVE.}'],
  ['Mal: {teach. SIMPLE PAST.}', 'Mal: {taught. PAST PARTICIPLE.}',
    'Mal: {taught.} Pregunta 4 de 10. {PAST PARTICIPLE: taught. INFINITIVE.}'],
  ['Bien. {SIMPLE PAST.}', 'Bien. {MEANING.}', 'Bien. Pregunta 5 de 10. {INFINITIVE: win. SIMPLE PAST.}'],
  ['Bien. {PAST PARTICIPLE.}', 'Bien. {MEANING.}', 'Bien. Pregunta 6 de 10. {SIMPLE PAST: burnt. INFINITIVE.}'],
  ['Bien. {PAST PARTICIPLE.}', 'Mal: {burnt. MEANING.}', 'Bien. Pregunta 7 de 10. {PAST PARTICIPLE: felt. INFINITIVE.}'],
  // The overlong meaning: its correction is Spanish.
  ['Mal: {feel. SIMPLE PAST.}', 'Bien. {MEANING.}', 'Mal: sentir. Pregunta 8 de 10. {INFINITIVE: steal. SIMPLE PAST.}'],
  ['Bien. {PAST PARTICIPLE.}', 'Bien. {MEANING.}', 'Bien. Pregunta 9 de 10. {MEANING:} tirar. {INFINITIVE.}'],
  ['Bien. {SIMPLE PAST.}', 'Bien. {PAST PARTICIPLE.}', 'Bien. Pregunta 10 de 10. {INFINITIVE: stand. SIMPLE PAST.}'],
  ['Bien. {PAST PARTICIPLE.}', 'Mal: {stood. MEANING.}',
    'Bien. Fallos = 11. M = Menú. C = Continuar con el mismo nivel. F = Fin.'],
];

// The drill's pieces, each with what it makes the region say: the level
// key (or C) the first question, each Enter its answer's mark, typing and
// erasing nothing.
function drillSaying(firstKey) {
  const marks = MARKED.flat();
  return [firstKey, ...drill.steps().slice(1)].map((piece, i) => {
    if (i === 0) return { piece, said: [FIRST_QUESTION] };
    return { piece, said: typeof piece === 'object' && piece.key === 'Enter' ? [marks.shift()] : [] };
  });
}

// The whole script, its first entry the page as loaded (no piece).
function script() {
  return [
    { piece: null, said: [MENU] },
    ...drillSaying(drill.steps()[0]),
    { piece: 'x', said: [] },
    ...drillSaying('C'),
    { piece: 'M', said: [MENU] },
    { piece: '7', said: [] },
    { piece: 'f', said: [ENDING] },
    { piece: '2', said: [MENU] }, // starts again; not typed into the fresh program
  ];
}

// Parts { lang, text } as a phrase in the notation above; neighbours in
// the same language read as one.
function written(parts) {
  const merged = [];
  for (const { lang, text } of parts) {
    if (lang !== 'en' && lang !== 'es') throw new Error(`a part in ${lang}: ${text}`);
    const last = merged[merged.length - 1];
    if (last && last.lang === lang) last.text += ' ' + text;
    else merged.push({ lang, text });
  }
  return merged.map(({ lang, text }) => (lang === 'en' ? `{${text}}` : text)).join(' ');
}

module.exports = { MENU, ENDING, script, written };
