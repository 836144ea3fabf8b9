// The drill reported to a school's learning platform through the object
// `API` that a SCORM 1.2 platform puts in the page's window or one around
// it. It listens to the program's own account of what happened (its
// events), never to the screen. What to write is the record's
// (record.js); this is the messenger: the calls, what the platform refused,
// and the line the pupil is told. No DOM here: the page hands it its window
// and the events, node's tests a recording platform.
//
// A platform that refuses or fails never stops the drill. A refusal of what
// the teacher's record needs shows the line until a commit takes all that
// was set since the one before; what the record can do without is dropped
// for the session, and so is what the platform says it does not keep at
// all (SCORM 1.2 lets it go without interactions and objectives): that is
// no fault of the sitting, and the score and status still go. The console
// (for the school's IT) hears of each kind of refusal once.

import { Record, timeOfDay } from './record.js';

// What the pupil is told, in the line of hints and at the end.
const TROUBLE = 'No se ha podido guardar el resultado en la plataforma.';
const SENT = 'Fin del programa. Resultados enviados a la plataforma.';
const UNSENT = 'Fin del programa. ' + TROUBLE;
const REVIEW = 'Intento terminado: lo que haga ahora no se guarda.';
const REVIEWED = 'Fin del programa. Este intento ya estaba terminado: no se ha guardado nada.';

// A few windows up is where every platform puts its object.
const MOST_PARENTS = 10;
// What the teacher's record needs: the score, the status, and each
// answer's id, kind, response, right form and result.
const NEEDED = /^cmi\.(core\.(score\.\w+|lesson_status)|interactions\.\d+\.(id|type|student_response|correct_responses\.\d+\.pattern|result))$/;
// What it can do without, and some platforms always refuse.
const DISPENSABLE = /^cmi\.interactions\.\d+\.(time|weighting|latency)$/;
// The platform's code for an element it does not keep.
const NOT_IMPLEMENTED = '401';

// An element without its indices: one kind of refusal, whatever the answer.
const general = (element) => element.replace(/\.\d+(?=\.|$)/g, '.n');
// The array an element belongs to ('cmi.interactions.n.' for
// cmi.interactions.3.id and cmi.interactions._count), or the element.
const arrayOf = (element) => {
  const m = /^cmi\.(interactions|objectives)\./.exec(element);
  return m ? m[0] + 'n.' : general(element);
};

// A window of another origin throws when read: that is nothing there.
function peek(read) {
  try {
    return read();
  } catch (e) {
    return null;
  }
}

// The object `API` in `win` or its parents, then in its opener or the
// opener's parents; null where there is none.
function findApi(win) {
  for (let w of [win, peek(() => win.opener)]) {
    for (let i = 0; w && i <= MOST_PARENTS; i++) {
      const api = peek(() => w.API);
      if (api && typeof api.LMSInitialize === 'function') return api;
      const up = peek(() => w.parent);
      w = up === w ? null : up;
    }
  }
  return null;
}

// The calls to the platform `api` and what it refused; `warn(text)` tells
// the console, `onTrouble()` that the line came or went.
function createChannel(api, warn, onTrouble) {
  let trouble = false; // the line is shown
  // Since the last commit the platform took: something the record needs
  // set, and something it needs refused.
  let pending = false;
  let spoiled = false;
  const dropped = new Set(); // elements, and arrays, not sent again
  const warned = new Set();

  function setTrouble(now) {
    if (trouble === now) return;
    trouble = now;
    onTrouble();
  }

  // The platform's code for the last call; '' where it cannot tell.
  function lastError() {
    const code = peek(() => api.LMSGetLastError());
    return code === null || code === undefined ? '' : String(code);
  }

  // Told with the platform's own code and text, the first time for each
  // call, element and code; the code is returned.
  function refused(name, [element, ...rest], code = lastError()) {
    const about = general(element);
    const kind = `${name} ${about} ${code}`;
    if (warned.has(kind)) return code;
    warned.add(kind);
    warn(`SCORM ${name}(${[about, ...rest].join(', ')}): ${code} ${peek(() => api.LMSGetErrorString(code))}`);
    return code;
  }

  // A call that must answer "true"; any other answer, or a throw, is a
  // refusal: its code, or '' where it was done.
  function call(name, ...args) {
    const done = peek(() => String(api[name](...args))) === 'true';
    return done ? '' : refused(name, args);
  }

  return {
    // LMSInitialize; while it is refused, nothing is saved.
    open() {
      const done = call('LMSInitialize', '') === '';
      if (!done) setTrouble(true);
      return done;
    },

    set(element, value) {
      const about = general(element);
      if (dropped.has(about) || dropped.has(arrayOf(element))) return false;
      const code = call('LMSSetValue', element, value);
      if (code === '') {
        pending = pending || NEEDED.test(element);
        return true;
      }
      if (DISPENSABLE.test(element) || code === NOT_IMPLEMENTED) {
        dropped.add(about);
      } else if (NEEDED.test(element)) {
        spoiled = true;
        setTrouble(true);
      }
      return false;
    },

    // A value the platform holds; "" where it has none, or fails. An
    // array whose count the platform does not keep is left out.
    get(element) {
      const value = String(peek(() => api.LMSGetValue(element)) ?? '');
      const code = value === '' ? lastError() : '0';
      if (code !== '0' && code !== '') {
        refused('LMSGetValue', [element], code);
        if (code === NOT_IMPLEMENTED) dropped.add(arrayOf(element));
      }
      return value;
    },

    // LMSCommit or LMSFinish: what was set is kept. The line goes once one
    // keeps what the record needs with nothing of it refused since the last.
    keep(name) {
      const done = call(name, '') === '';
      if (!done) {
        setTrouble(true);
      } else {
        if (pending && !spoiled) setTrouble(false);
        pending = spoiled = false;
      }
      return done;
    },

    get trouble() { return trouble; },
  };
}

// The reports to the platform `api`. `options` has levels (the
// program's), and now() (the time of day, as milliseconds since 1970),
// uptime() (milliseconds from any start, never set back: for the
// session's length), warn(text) and onTrouble(), each optional.
function createScorm(api, options) {
  const now = options.now || (() => Date.now());
  const uptime = options.uptime || (() => performance.now());
  const channel = createChannel(api, options.warn || console.warn, options.onTrouble || (() => {}));
  const { set } = channel;
  let record = null; // once the platform took LMSInitialize
  let startedAt = 0;
  let tried = false; // LMSInitialize, since the last drill began
  let begun = false; // a drill, in this sitting
  let away = false; // put away, and committed for it
  let finished = false;

  // LMSInitialize and what the attempt already holds. Tried again once a
  // drill where the platform refused it.
  function start() {
    if (record || finished || tried) return !!record;
    tried = true;
    if (!channel.open()) return false;
    startedAt = uptime();
    record = new Record(channel.get, options.levels);
    record.open(set);
    return true;
  }

  // One of the program's events.
  function hear(e) {
    if (finished) return;
    if (e.kind === 'started') {
      begun = true;
      tried = false;
      if (start() && record.begin(e.level, set)) channel.keep('LMSCommit');
    } else if (e.kind === 'answer' && record) {
      record.answer(e, timeOfDay(now()), set);
    } else if (e.kind === 'finished' && record) {
      // Committed, so that a window closed later loses at most the drill then under way.
      if (record.finish(set)) channel.keep('LMSCommit');
    }
  }

  // The page put away: hidden (a phone may later discard the tab with no
  // further event), frozen, or kept in the back and forward cache. What
  // was set is committed, once however many of those come; the session
  // goes on if the page comes back.
  function pause() {
    if (finished || !record || away) return;
    away = true;
    if (!record.counts) return;
    record.keep(set);
    channel.keep('LMSCommit');
  }

  // The page shown again: the next time it is put away commits again.
  function resume() {
    away = false;
  }

  // The program's end (F), or the page going away: the session's time,
  // then the one finish.
  // True when the platform took it all.
  function end() {
    if (finished) return !channel.trouble;
    tried = false;
    const ready = start();
    finished = true;
    if (!ready) return false;
    if (record.close(uptime() - startedAt, set)) channel.keep('LMSCommit');
    channel.keep('LMSFinish');
    return !channel.trouble;
  }

  const reviewing = () => !!record && !record.counts;
  return {
    start, hear, pause, resume, end,
    get trouble() { return channel.trouble; },
    // The line of hints the platform asks for, '' for none.
    get line() { return channel.trouble ? TROUBLE : reviewing() && !begun ? REVIEW : ''; },
    // The line the page ends on.
    get ending() { return reviewing() ? REVIEWED : finished && !channel.trouble ? SENT : UNSENT; },
  };
}

// The platform of the page in `win`, started, and finished when the page
// goes away (a closed window may not finish a request made later than
// pagehide); null where there is no platform. A page hidden, frozen or
// kept in the back and forward cache is only committed: it may come back
// and go on, and the last event a discarded tab has is its hiding.
function connectPlatform(win, options) {
  const api = findApi(win);
  if (!api) return null;
  const scorm = createScorm(api, options);
  scorm.start();
  const doc = win.document;
  win.addEventListener('pagehide', (e) => (e && e.persisted ? scorm.pause() : scorm.end()));
  win.addEventListener('pageshow', scorm.resume);
  // A frozen tab is resumed before it shows again, and then told so.
  doc.addEventListener('visibilitychange', () => (doc.hidden ? scorm.pause() : scorm.resume()));
  doc.addEventListener('freeze', scorm.pause);
  return scorm;
}

export { createScorm, connectPlatform, findApi, TROUBLE as SCORM_TROUBLE };
