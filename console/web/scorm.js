// The drill reported to a school's learning platform through the object
// `API` that a SCORM 1.2 platform puts in a window above the page. It
// listens to the program's own account of what happened (its events),
// never to the screen. No DOM here: the page hands it the windows to look
// in and the events, node's tests a recording platform.
//
// A platform that refuses or fails never stops the drill: each refusal is
// told to the page (the hint) and to the console (for the school's IT),
// and the next call that succeeds clears it.
(function (exports) {
  'use strict';

  // What the pupil is told, in the line of hints and at the end.
  const LINES = {
    trouble: 'No se ha podido guardar el resultado en la plataforma.',
    sent: 'Fin del programa. Resultados enviados a la plataforma.',
  };
  LINES.unsent = 'Fin del programa. ' + LINES.trouble;

  // A few windows up is where every platform puts its object.
  const MOST_PARENTS = 10;
  // Strings the data model holds at most (CMIString255, CMIIdentifier).
  const LONGEST = 255;

  // The object `API` in `win`'s parents, then in its opener's and theirs;
  // null where there is none. A window of another origin throws when read:
  // that is no platform either.
  function findApi(win) {
    for (const first of [peek(() => win.parent), peek(() => win.opener)]) {
      let w = first;
      for (let i = 0; w && i < MOST_PARENTS; i++) {
        const api = peek(() => w.API);
        if (api && typeof api.LMSInitialize === 'function') return api;
        const up = peek(() => w.parent);
        if (!up || up === w) break;
        w = up;
      }
    }
    return null;
  }

  function peek(read) {
    try {
      return read();
    } catch (e) {
      return null;
    }
  }

  const two = (n) => String(n).padStart(2, '0');

  // CMITimespan: hours (four digits, as far as they go), minutes, seconds
  // and hundredths.
  function timespan(ms) {
    const cs = Math.min(Math.max(0, Math.round(ms / 10)), (10000 * 3600 - 1) * 100 + 99);
    const s = Math.floor(cs / 100);
    const h = Math.floor(s / 3600);
    return `${String(h).padStart(4, '0')}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}.${two(cs % 100)}`;
  }

  // CMITime: the pupil's local time of day.
  function timeOfDay(ms) {
    const d = new Date(ms);
    return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
  }

  // A share as a CMIDecimal from 0 to 100, at most two decimals.
  function percent(part, whole) {
    return whole > 0 ? String(Math.round((10000 * part) / whole) / 100) : '0';
  }

  // A CMIIdentifier: printable ASCII, no blank, at most 255.
  const identifier = (text) => String(text).replace(/[^\x21-\x7e]/g, '').slice(0, LONGEST);

  // A CMIString255, cut between characters rather than inside one.
  const string255 = (text) => Array.from(String(text)).slice(0, LONGEST).join('');

  function interactionId(level, drill, question, field) {
    return identifier(`n${level}-d${drill}-q${two(question)}-${field}`);
  }

  const objectiveId = (level) => identifier(`nivel-${level}`);

  class Scorm {
    // `api` is the platform's object; `options` has now() (the time of
    // day, as milliseconds since 1970), uptime() (milliseconds from any
    // start, never set back: for the session's length), warn(...) and
    // onTrouble(bool), each optional.
    constructor(api, options = {}) {
      this.api = api;
      this.now = options.now || (() => Date.now());
      this.uptime = options.uptime || (typeof performance === 'object' ? () => performance.now() : this.now);
      this.warn = options.warn || ((...args) => console.warn(...args));
      this.onTrouble = options.onTrouble || (() => {});
      this.started = false;
      this.finished = false;
      this.sent = false; // the end reached the platform whole
      this.trouble = false;
      this.startedAt = 0;
      this.mastery = null; // the platform's pass mark, where it sets one
      this.interactions = 0; // the next interaction's index
      this.objectives = new Map(); // level -> { index, best }
      this.objectiveCount = 0;
      this.drills = 0; // begun in this sitting
      this.drill = null; // the one under way: { level, number, answers, right }
      this.best = null; // the best drill's share
    }

    // LMSInitialize and what the attempt already holds. Tried again before
    // the next report where the platform refused it.
    start() {
      if (this.started || this.finished) return this.started;
      if (!this.call('LMSInitialize', '')) return false;
      this.started = true;
      this.startedAt = this.uptime();
      if (this.get('cmi.core.lesson_status') === 'not attempted') {
        this.set('cmi.core.lesson_status', 'incomplete');
      }
      const mastery = this.get('cmi.student_data.mastery_score');
      if (mastery !== '' && Number.isFinite(Number(mastery))) this.mastery = Number(mastery);
      // An attempt taken up again keeps its journal: ours goes after it.
      this.interactions = this.count('cmi.interactions._count');
      this.objectiveCount = this.count('cmi.objectives._count');
      for (let i = 0; i < this.objectiveCount; i++) {
        const match = /^nivel-(\d+)$/.exec(this.get(`cmi.objectives.${i}.id`));
        if (match) this.objectives.set(Number(match[1]), { index: i, best: null });
      }
      return true;
    }

    // One of the program's events.
    report(event) {
      if (this.finished) return;
      if (event.kind === 'question' && event.question === 1) {
        this.drill = { level: event.level, number: ++this.drills, answers: 0, right: 0 };
      } else if (event.kind === 'answer' && this.drill) {
        this.answer(event);
      } else if (event.kind === 'finished' && this.drill) {
        this.finishDrill();
      } else if (event.kind === 'end') {
        this.end();
      }
    }

    answer(e) {
      const d = this.drill;
      d.answers++;
      if (e.right) d.right++;
      if (!this.start()) return;
      const n = this.interactions;
      const at = `cmi.interactions.${n}.`;
      // The array grows only by an id written; the rest needs it there.
      if (!this.set(at + 'id', interactionId(d.level, d.number, e.question, e.field))) return;
      this.interactions++;
      this.set(at + 'type', 'fill-in');
      this.set(at + 'student_response', string255(e.typed));
      this.set(at + 'correct_responses.0.pattern', string255(e.stored));
      this.set(at + 'result', e.right ? 'correct' : 'wrong');
      this.set(at + 'time', timeOfDay(this.now()));
      this.set(at + 'weighting', '1');
    }

    // The best drill of the sitting as the score, the best of each level
    // as its objective, the status; committed, so that a window closed
    // later loses at most the drill then under way.
    finishDrill() {
      const d = this.drill;
      this.drill = null;
      const share = Number(percent(d.right, d.answers));
      if (this.best === null || share > this.best) this.best = share;
      let objective = this.objectives.get(d.level);
      if (!objective) {
        objective = { index: this.objectiveCount++, best: null };
        this.objectives.set(d.level, objective);
      }
      if (objective.best === null || share > objective.best) objective.best = share;
      if (!this.start()) return;
      this.setScore('cmi.core.score', this.best);
      const at = `cmi.objectives.${objective.index}.`;
      this.set(at + 'id', objectiveId(d.level));
      this.setScore(at + 'score', objective.best);
      this.set(at + 'status', 'completed');
      this.set('cmi.core.lesson_status', this.status());
      this.call('LMSCommit', '');
    }

    status() {
      if (this.mastery === null) return 'completed';
      return this.best >= this.mastery ? 'passed' : 'failed';
    }

    setScore(at, share) {
      this.set(at + '.min', '0');
      this.set(at + '.max', '100');
      this.set(at + '.raw', String(share));
    }

    // F, or the page going away: the session's time, then the one finish.
    // True when the platform took it all.
    end() {
      if (this.finished) return this.sent;
      if (!this.start()) {
        this.finished = true;
        return false;
      }
      this.finished = true;
      this.sent = [
        this.set('cmi.core.session_time', timespan(this.uptime() - this.startedAt)),
        this.set('cmi.core.exit', ''),
        this.call('LMSCommit', ''),
        this.call('LMSFinish', ''),
      ].every(Boolean);
      return this.sent;
    }

    // The line the page ends on.
    get ending() {
      return this.sent ? LINES.sent : LINES.unsent;
    }

    set(element, value) {
      return this.call('LMSSetValue', element, value);
    }

    // A value the platform holds, "" where it has none or refuses.
    get(element) {
      const value = this.invoke('LMSGetValue', [element]);
      return value.ok ? String(value.result) : '';
    }

    count(element) {
      const n = Number(this.get(element));
      return Number.isInteger(n) && n > 0 ? n : 0;
    }

    // A call that answers "true" or "false"; any other answer, or a throw,
    // is a refusal.
    call(name, ...args) {
      const { ok, result } = this.invoke(name, args);
      const done = ok && String(result) === 'true';
      if (done) this.troubled(false);
      else this.refused(name, args, ok ? null : result);
      return done;
    }

    invoke(name, args) {
      try {
        return { ok: true, result: this.api[name](...args) };
      } catch (error) {
        return { ok: false, result: error };
      }
    }

    refused(name, args, error) {
      let code = '';
      let text = '';
      try {
        code = String(this.api.LMSGetLastError());
        text = String(this.api.LMSGetErrorString(code));
      } catch (e) {
        // A platform that throws here has told us all it will.
      }
      this.warn(`SCORM: ${name}(${args.map((a) => JSON.stringify(a)).join(', ')}) failed: ${code} ${text}`.trim(),
        ...(error ? [error] : []));
      this.troubled(true);
    }

    troubled(now) {
      if (this.trouble === now) return;
      this.trouble = now;
      this.onTrouble(now);
    }
  }

  // The platform of the page in `win`, started, and finished when the page
  // goes away (a closed window may not finish a request made later than
  // pagehide); null where there is no platform.
  function connect(win, options) {
    const api = findApi(win);
    if (!api) return null;
    const scorm = new Scorm(api, options);
    scorm.start();
    win.addEventListener('pagehide', () => scorm.end());
    return scorm;
  }

  Object.assign(exports, { connectPlatform: connect, Scorm, findApi, timespan, timeOfDay, percent, interactionId, SCORM_LINES: LINES });
})(typeof module === 'object' ? module.exports : (globalThis.Verbos = globalThis.Verbos || {}));
