// A SCORM 1.2 platform's object `API` for node's tests: it records every
// call, holds the values as a strict runtime does, and refuses what SCORM
// 1.2's data model refuses (read-only and write-only elements, values of
// the wrong type, arrays that skip an index, calls before LMSInitialize or
// after LMSFinish). Its rules are written here from the data model, not
// from the page's module. What it has stored is what the last commit took
// (its own, as with a platform's auto-commit, or the page's): what a later
// sitting finds after the browser died.
'use strict';

const decimal = (min, max) => (v) => /^-?[0-9]{0,3}(\.[0-9]*)?$/.test(v) && v !== '' && v !== '-' &&
  Number(v) >= min && Number(v) <= max;
const among = (...words) => (v) => words.includes(v);
const STATUS = ['passed', 'completed', 'failed', 'incomplete', 'browsed'];
const TYPES = {
  score: decimal(0, 100),
  status: among(...STATUS),
  objectiveStatus: among(...STATUS, 'not attempted'),
  timespan: (v) => /^[0-9]{2,4}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,2})?$/.test(v),
  time: (v) => /^[0-2][0-9]:[0-5][0-9]:[0-5][0-9](\.[0-9]{1,2})?$/.test(v),
  identifier: (v) => /^[\x21-\x7e]{1,255}$/.test(v),
  string255: (v) => [...v].length <= 255,
  string4096: (v) => [...v].length <= 4096,
  exit: among('time-out', 'suspend', 'logout', ''),
  interactionType: among('true-false', 'choice', 'fill-in', 'matching', 'performance', 'sequencing', 'likert', 'numeric'),
  result: (v) => among('correct', 'wrong', 'unanticipated', 'neutral')(v) || decimal(-Infinity, Infinity)(v),
  weighting: decimal(-100, 100),
};

// Each element by a pattern (N an array's index), its access and its type.
const ELEMENTS = [
  ['cmi.core.lesson_status', 'rw', TYPES.status],
  ['cmi.core.score.(raw|min|max)', 'rw', TYPES.score],
  ['cmi.core.session_time', 'w', TYPES.timespan],
  ['cmi.core.exit', 'w', TYPES.exit],
  ['cmi.suspend_data', 'rw', TYPES.string4096],
  ['cmi.core.(lesson_mode|credit|entry|student_id|student_name|total_time)', 'r'],
  ['cmi.student_data.mastery_score', 'r'],
  ['cmi.interactions._count', 'r'],
  ['cmi.interactions.N.id', 'w', TYPES.identifier],
  ['cmi.interactions.N.type', 'w', TYPES.interactionType],
  ['cmi.interactions.N.student_response', 'w', TYPES.string255],
  ['cmi.interactions.N.correct_responses.N.pattern', 'w', TYPES.string255],
  ['cmi.interactions.N.result', 'w', TYPES.result],
  ['cmi.interactions.N.time', 'w', TYPES.time],
  ['cmi.interactions.N.weighting', 'w', TYPES.weighting],
  ['cmi.interactions.N.latency', 'w', TYPES.timespan],
  ['cmi.objectives._count', 'r'],
  ['cmi.objectives.N.id', 'rw', TYPES.identifier],
  ['cmi.objectives.N.score.(raw|min|max)', 'rw', TYPES.score],
  ['cmi.objectives.N.status', 'rw', TYPES.objectiveStatus],
].map(([pattern, access, type]) => ({
  re: new RegExp('^' + pattern.replace(/\./g, '\\.').replace(/N/g, '(0|[1-9][0-9]*)') + '$'),
  access,
  type,
}));

class FakePlatform {
  // `held` is what the attempt holds at launch (mastery, status, earlier
  // interactions; an array's `_count` there is what the platform says,
  // whatever it holds); `refuse(name, args)` and `fail(name, args)` make a
  // call answer "false" or throw; `unreadable` maps an element to the
  // error its reading answers, with ""; the arrays in `notKept`
  // ('interactions', 'objectives') are ones the platform does not
  // implement, as SCORM 1.2 lets it.
  constructor(held = {}, { unreadable = {}, notKept = [] } = {}) {
    this.values = {
      'cmi.core.lesson_status': 'not attempted', 'cmi.core.lesson_mode': 'normal', 'cmi.core.credit': 'credit',
      'cmi.core.entry': 'ab-initio', 'cmi.student_data.mastery_score': '', 'cmi.core.score.raw': '',
      ...held,
    };
    this.unreadable = unreadable;
    this.notKept = notKept;
    this.stored = { ...this.values }; // as of the last commit
    this.calls = []; // [name, ...args]
    this.errors = []; // calls the data model refuses, with the code
    this.commits = 0;
    this.finishes = 0;
    this.state = 'new';
    this.lastError = '0';
    this.refuse = () => false;
    this.fail = () => false;
  }

  count(array) {
    const prefix = `${array}.`;
    const indices = Object.keys(this.values).filter((k) => k.startsWith(prefix))
      .map((k) => Number(k.slice(prefix.length).split('.')[0])).filter(Number.isInteger);
    return indices.length ? Math.max(...indices) + 1 : 0;
  }

  answer(name, args, code, value) {
    if (code !== '0') this.errors.push([name, ...args, code]);
    this.lastError = code;
    return value;
  }

  // The common path of every call: recorded, thrown or refused as told,
  // never once the session is over.
  enter(name, args) {
    this.calls.push([name, ...args]);
    if (this.fail(name, args)) throw new Error(`${name} broke`);
    if (this.state === 'finished') return '101';
    if (this.refuse(name, args)) return '101';
    return null;
  }

  LMSInitialize(arg) {
    const refused = this.enter('LMSInitialize', [arg]);
    if (refused) return this.answer('LMSInitialize', [arg], refused, 'false');
    if (arg !== '' || this.state !== 'new') return this.answer('LMSInitialize', [arg], '101', 'false');
    this.state = 'running';
    return this.answer('LMSInitialize', [arg], '0', 'true');
  }

  LMSFinish(arg) {
    const refused = this.enter('LMSFinish', [arg]) || (this.state !== 'running' ? '301' : null);
    if (refused) return this.answer('LMSFinish', [arg], refused, 'false');
    this.state = 'finished';
    this.finishes++;
    return this.answer('LMSFinish', [arg], '0', 'true');
  }

  LMSCommit(arg) {
    const refused = this.enter('LMSCommit', [arg]) || (this.state !== 'running' ? '301' : null);
    if (refused) return this.answer('LMSCommit', [arg], refused, 'false');
    this.commits++;
    this.store();
    return this.answer('LMSCommit', [arg], '0', 'true');
  }

  // What was set, stored: at a commit, or by the platform itself.
  store() {
    this.stored = { ...this.values };
  }

  // The attempt as the next sitting finds it, once this one ended without
  // a finish (the browser died): what was stored, resumed with credit.
  nextSitting() {
    const held = { ...this.stored, 'cmi.core.entry': '' };
    for (const k of Object.keys(held)) if (k.endsWith('._count')) delete held[k];
    return new FakePlatform(held, { unreadable: this.unreadable, notKept: this.notKept });
  }

  LMSGetValue(element) {
    const refused = this.enter('LMSGetValue', [element]) || (this.state !== 'running' ? '301' : null);
    if (refused) return this.answer('LMSGetValue', [element], refused, '');
    if (element in this.unreadable) return this.answer('LMSGetValue', [element], this.unreadable[element], '');
    if (this.isNotKept(element)) return this.answer('LMSGetValue', [element], '401', '');
    const rule = ELEMENTS.find((e) => e.re.test(element));
    if (!rule) return this.answer('LMSGetValue', [element], '201', '');
    if (!rule.access.includes('r')) return this.answer('LMSGetValue', [element], '404', '');
    if (element.endsWith('._count')) {
      const said = this.values[element] ?? String(this.count(element.slice(0, -'._count'.length)));
      return this.answer('LMSGetValue', [element], '0', said);
    }
    return this.answer('LMSGetValue', [element], '0', this.values[element] ?? '');
  }

  LMSSetValue(element, value) {
    const args = [element, value];
    const refused = this.enter('LMSSetValue', args) || (this.state !== 'running' ? '301' : null);
    if (refused) return this.answer('LMSSetValue', args, refused, 'false');
    if (this.isNotKept(element)) return this.answer('LMSSetValue', args, '401', 'false');
    const rule = ELEMENTS.find((e) => e.re.test(element));
    if (!rule) return this.answer('LMSSetValue', args, '201', 'false');
    if (!rule.access.includes('w')) return this.answer('LMSSetValue', args, '403', 'false');
    if (typeof value !== 'string' || !rule.type(value)) return this.answer('LMSSetValue', args, '405', 'false');
    // Arrays grow one at a time, and an interaction begins with its id.
    const m = /^cmi\.(interactions|objectives)\.(\d+)\.(.*)$/.exec(element);
    if (m) {
      const n = Number(m[2]);
      const have = this.count(`cmi.${m[1]}`);
      if (n > have || (n === have && m[3] !== 'id')) return this.answer('LMSSetValue', args, '201', 'false');
      const c = /^correct_responses\.(\d+)\./.exec(m[3]);
      if (c && Number(c[1]) > this.count(`cmi.interactions.${n}.correct_responses`)) {
        return this.answer('LMSSetValue', args, '201', 'false');
      }
    }
    this.values[element] = value;
    return this.answer('LMSSetValue', args, '0', 'true');
  }

  isNotKept(element) {
    return this.notKept.some((array) => element.startsWith(`cmi.${array}.`));
  }

  LMSGetLastError() { return this.lastError; }

  LMSGetErrorString(code) {
    return { 0: 'No error', 101: 'General exception', 201: 'Invalid argument error', 301: 'Not initialized',
      401: 'Not implemented error',
      403: 'Element is read only', 404: 'Element is write only', 405: 'Incorrect data type' }[code] || '';
  }

  LMSGetDiagnostic(code) { return this.LMSGetErrorString(code); }

  // The interactions as the platform's report lists them.
  interactions() {
    const out = [];
    for (let n = 0; n < this.count('cmi.interactions'); n++) {
      const at = (name) => this.values[`cmi.interactions.${n}.${name}`];
      out.push({
        id: at('id'), type: at('type'), typed: at('student_response'), pattern: at('correct_responses.0.pattern'),
        result: at('result'), time: at('time'), weighting: at('weighting'),
      });
    }
    return out;
  }

  objectives() {
    const out = {};
    for (let n = 0; n < this.count('cmi.objectives'); n++) {
      const at = (name) => this.values[`cmi.objectives.${n}.${name}`];
      out[at('id')] = { raw: at('score.raw'), min: at('score.min'), max: at('score.max'), status: at('status') };
    }
    return out;
  }
}

module.exports = { FakePlatform, TYPES };
