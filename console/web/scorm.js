// The drill reported to a school's learning platform through the object
// `API` that a SCORM 1.2 platform puts in a window above the page. It
// listens to the program's own account of what happened (its events),
// never to the screen. No DOM here: the page hands it its window and the
// events, node's tests a recording platform.
//
// A platform that refuses or fails never stops the drill: each refusal is
// told to the page (the hint) and to the console (for the school's IT),
// and the next call that succeeds clears it.
(function (V) {
  'use strict';

  // What the pupil is told, in the line of hints and at the end.
  const TROUBLE = 'No se ha podido guardar el resultado en la plataforma.';
  const SENT = 'Fin del programa. Resultados enviados a la plataforma.';
  const UNSENT = 'Fin del programa. ' + TROUBLE;

  // A few windows up is where every platform puts its object.
  const MOST_PARENTS = 10;
  // Strings the data model holds at most (CMIString255, CMIIdentifier).
  const LONGEST = 255;

  // A window of another origin throws when read: that is nothing there.
  function peek(read) {
    try {
      return read();
    } catch (e) {
      return null;
    }
  }

  // The object `API` in `win`'s parents, then in its opener's and theirs;
  // null where there is none.
  function findApi(win) {
    for (let w of [peek(() => win.parent), peek(() => win.opener)]) {
      for (let i = 0; w && i < MOST_PARENTS; i++) {
        const api = peek(() => w.API);
        if (api && typeof api.LMSInitialize === 'function') return api;
        const up = peek(() => w.parent);
        w = up === w ? null : up;
      }
    }
    return null;
  }

  const two = (n) => String(n).padStart(2, '0');

  // CMITimespan: hours (four digits, as far as they go), minutes, seconds
  // and hundredths.
  function timespan(ms) {
    const cs = Math.min(Math.max(0, Math.round(ms / 10)), 36e8 - 1);
    const s = Math.floor(cs / 100);
    return `${String(Math.floor(s / 3600)).padStart(4, '0')}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}.${two(cs % 100)}`;
  }

  // CMITime: the pupil's local time of day.
  function timeOfDay(ms) {
    const d = new Date(ms);
    return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
  }

  // A share from 0 to 100, at most two decimals: a CMIDecimal.
  const percent = (part, whole) => (whole > 0 ? Math.round((10000 * part) / whole) / 100 : 0);

  // A CMIIdentifier: printable ASCII, no blank, at most 255.
  const identifier = (text) => text.replace(/[^\x21-\x7e]/g, '').slice(0, LONGEST);
  const interactionId = (level, drill, question, field) => identifier(`n${level}-d${drill}-q${two(question)}-${field}`);

  // A CMIString255, cut between characters rather than inside one.
  const string255 = (text) => Array.from(text).slice(0, LONGEST).join('');

  // The reports to the platform `api`. `options` has now() (the time of
  // day, as milliseconds since 1970), uptime() (milliseconds from any
  // start, never set back: for the session's length), warn(text) and
  // onTrouble(), each optional.
  function createScorm(api, options = {}) {
    const now = options.now || (() => Date.now());
    const uptime = options.uptime || (() => performance.now());
    const warn = options.warn || console.warn;
    const onTrouble = options.onTrouble || (() => {});
    let started = false;
    let startedAt = 0;
    let finished = false;
    let sent = false; // the end reached the platform whole
    let trouble = false; // the last call that writes was refused
    let mastery = null; // the platform's pass mark, where it sets one
    let next = 0; // the next interaction's index
    const objectives = []; // each objective's id, by index
    const bests = {}; // the best share of each level
    let best = 0; // the best drill's share
    let drills = 0; // begun in this sitting
    let drill = null; // the one under way: { level, number, answers, right }

    // A call that must answer "true"; any other answer, or a throw, is a
    // refusal, told with the platform's own code and text.
    function call(name, ...args) {
      const done = peek(() => String(api[name](...args))) === 'true';
      if (!done) {
        const code = peek(() => api.LMSGetLastError());
        warn(`SCORM ${name}(${args.join(', ')}): ${code} ${peek(() => api.LMSGetErrorString(code))}`);
      }
      if (trouble === done) {
        trouble = !done;
        onTrouble();
      }
      return done;
    }

    const set = (element, value) => call('LMSSetValue', element, value);
    // A value the platform holds; "" where it has none, or fails.
    const get = (element) => String(peek(() => api.LMSGetValue(element)) ?? '');

    // LMSInitialize and what the attempt already holds. Tried again before
    // the next report where the platform refused it.
    function start() {
      if (started || finished || !call('LMSInitialize', '')) return started;
      started = true;
      startedAt = uptime();
      if (get('cmi.core.lesson_status') === 'not attempted') set('cmi.core.lesson_status', 'incomplete');
      const mark = get('cmi.student_data.mastery_score');
      if (mark !== '' && !isNaN(mark)) mastery = Number(mark);
      // An attempt taken up again keeps its journal and objectives: ours go after them.
      next = Number(get('cmi.interactions._count')) || 0;
      const count = Number(get('cmi.objectives._count')) || 0;
      for (let i = 0; i < count; i++) objectives.push(get(`cmi.objectives.${i}.id`));
      return true;
    }

    function answer(e) {
      drill.answers++;
      if (e.right) drill.right++;
      if (!start()) return;
      const at = `cmi.interactions.${next}.`;
      // The array grows only by an id written; the rest needs it there.
      if (!set(at + 'id', interactionId(drill.level, drill.number, e.question, e.field))) return;
      next++;
      set(at + 'type', 'fill-in');
      set(at + 'student_response', string255(e.typed));
      set(at + 'correct_responses.0.pattern', string255(e.stored));
      set(at + 'result', e.right ? 'correct' : 'wrong');
      set(at + 'time', timeOfDay(now()));
      set(at + 'weighting', '1');
    }

    function setScore(at, share) {
      set(at + 'score.min', '0');
      set(at + 'score.max', '100');
      set(at + 'score.raw', String(share));
    }

    // The best drill of the sitting as the score, the best of each level
    // as its objective, the status; committed, so that a window closed
    // later loses at most the drill then under way.
    function finishDrill() {
      const { level, right, answers } = drill;
      const share = percent(right, answers);
      drill = null;
      best = Math.max(best, share);
      bests[level] = Math.max(bests[level] || 0, share);
      if (!start()) return;
      const id = `nivel-${level}`;
      if (!objectives.includes(id)) objectives.push(id);
      const at = `cmi.objectives.${objectives.indexOf(id)}.`;
      setScore('cmi.core.', best);
      set(at + 'id', id);
      setScore(at, bests[level]);
      set(at + 'status', 'completed');
      set('cmi.core.lesson_status', mastery === null ? 'completed' : best >= mastery ? 'passed' : 'failed');
      call('LMSCommit', '');
    }

    // F, or the page going away: the session's time, then the one finish.
    // True when the platform took it all.
    function end() {
      if (finished) return sent;
      const ready = start();
      finished = true;
      sent = ready && [
        set('cmi.core.session_time', timespan(uptime() - startedAt)),
        set('cmi.core.exit', ''),
        call('LMSCommit', ''),
        call('LMSFinish', ''),
      ].every(Boolean);
      return sent;
    }

    // One of the program's events.
    function report(e) {
      if (finished) return;
      if (e.kind === 'question' && e.question === 1) {
        drill = { level: e.level, number: ++drills, answers: 0, right: 0 };
      } else if (e.kind === 'answer' && drill) {
        answer(e);
      } else if (e.kind === 'finished' && drill) {
        finishDrill();
      } else if (e.kind === 'end') {
        end();
      }
    }

    return {
      start, report, end,
      get trouble() { return trouble; },
      // The line the page ends on.
      get ending() { return sent ? SENT : UNSENT; },
    };
  }

  // The platform of the page in `win`, started, and finished when the page
  // goes away (a closed window may not finish a request made later than
  // pagehide); null where there is no platform.
  function connectPlatform(win, options) {
    const api = findApi(win);
    if (!api) return null;
    const scorm = createScorm(api, options);
    scorm.start();
    win.addEventListener('pagehide', () => scorm.end());
    return scorm;
  }

  Object.assign(V, { createScorm, connectPlatform, findApi, timespan, timeOfDay, percent, interactionId, SCORM_TROUBLE: TROUBLE });
})(globalThis.Verbos = globalThis.Verbos || {});
