// Keys in: the hidden field's events as key events (keys.js's).
//
// `deliver(events)` takes what the field's events typed; `anyKey(e)` is
// told of every key press first, and answers whether it used the key up.
import { FieldReader, fromKeyDown, fromText } from '../keys.js';

// The hidden field takes the keys; focused, it brings up an on-screen keyboard.
export const focusKeys = (field) => field.focus({ preventScroll: true });

export function createKeys(field, deliver, anyKey) {
  const reader = new FieldReader();
  const focus = () => focusKeys(field);

  const reset = () => {
    field.value = FieldReader.SENTINEL;
    field.setSelectionRange(1, 1);
  };

  function onKeyDown(e) {
    if (anyKey(e)) {
      e.preventDefault();
      return;
    }
    const events = fromKeyDown(e);
    if (!events) return;
    e.preventDefault();
    deliver(events);
  }
  field.addEventListener('keydown', onKeyDown);
  // A key while the field has lost the focus still reaches the program:
  // the field takes the focus back first, so that the key's text, which
  // comes after the keydown, lands in it.
  document.addEventListener('keydown', (e) => {
    if (e.target === field) return;
    focus();
    onKeyDown(e);
  });

  field.addEventListener('input', (e) => {
    const { events, reset: emptied } = reader.input(e, field.value);
    if (emptied) reset();
    deliver(events);
  });
  field.addEventListener('compositionend', (e) => {
    // The field is emptied once the input method has let go of it.
    setTimeout(reset, 0);
    deliver(fromText(e.data));
  });
  // The paste is typed from its own event, which every browser gives the
  // text; cancelling it would read as refusing it.
  field.addEventListener('paste', (e) => {
    const data = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    if (!data) return; // then the field's input event carries it
    reader.pasted();
    setTimeout(() => reader.settle(), 0);
    deliver(fromText(data));
  });
  field.addEventListener('drop', (e) => e.preventDefault());
  window.addEventListener('focus', focus);
  reset();
}
