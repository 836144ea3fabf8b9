// Voice: the phrases (narrate.js's) in the live region, and the key
// field's name.
//
// What the keys changed is said once the program waits again, all of it
// at once where keys came faster than the program took them.
import { Narrator } from '../narrate.js';

export function createVoice({ voice: region, field }) {
  const narrator = new Narrator();
  const voice = { unsaid: [] };

  voice.hear = (event) => narrator.hear(event);
  voice.end = (line) => narrator.end(line);

  // Called when the program waits, or has ended.
  voice.speak = () => {
    const parts = narrator.take();
    if (!parts) return;
    if (voice.unsaid.length === 0) queueMicrotask(say);
    voice.unsaid.push(...parts);
  };

  function say() {
    const spans = voice.unsaid.map(({ lang, text }) => {
      const span = document.createElement('span');
      span.lang = lang;
      span.textContent = text;
      return span;
    });
    voice.unsaid = [];
    const said = spans.flatMap((span, i) => (i > 0 ? [' ', span] : [span]));
    if (region.replaceChildren) {
      region.replaceChildren(...said);
    } else {
      // Safari before 14: the same change, in two steps.
      region.textContent = '';
      region.append(...said);
    }
    if (narrator.label && field.getAttribute('aria-label') !== narrator.label) {
      field.setAttribute('aria-label', narrator.label);
    }
  }
  return voice;
}
