// The teacher's record of one attempt as the page keeps it: what the
// platform handed back when the sitting began (its mode, the stored score,
// status and objectives, the page's own suspend data, where the journal of
// answers goes on), the drills of this sitting, and from all of it what to
// write. It only ever makes the record better: nothing in review or browse
// mode or without credit, and never a score, a level's best or a status
// below what the attempt already holds.
//
// No platform here: every write goes through `write(element, value)`,
// which answers whether the platform took it (scorm.js talks to the
// platform; node's tests hand in a list).

// Strings the data model holds at most (CMIString255, CMIIdentifier).
const LONGEST = 255;
// From worst to best; a status not listed (not attempted, browsed) is below all.
const STATUSES = ['incomplete', 'failed', 'completed', 'passed'];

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

// What the platform holds, read as the page can use it; anything else is
// nothing, never an error.
const score = (text) => (/^\d{1,3}(\.\d+)?$/.test(text) && text <= 100 ? Number(text) : 0);
// An array's length, or null where it cannot be read: then there is no
// index to write at without risking one the attempt already holds.
const count = (text) => (/^\d{1,15}$/.test(text) ? Number(text) : null);
const rank = (status) => STATUSES.indexOf(status);

// The drills begun so far in the attempt, one count for each of the
// program's `levels`, as the page keeps them in cmi.suspend_data.
function drillsOf(suspendData, levels) {
  try {
    const drills = JSON.parse(suspendData).drills;
    if (drills.length === levels && drills.every((n) => Number.isSafeInteger(n) && n >= 0)) return drills;
  } catch (e) {
    // Not ours, or not whole: none.
  }
  return new Array(levels).fill(0);
}

const writeScore = (write, at, share) => {
  write(at + 'score.min', '0');
  write(at + 'score.max', '100');
  write(at + 'score.raw', String(share));
};

// The record of the attempt whose values `given(element)` reads (a
// string, "" where the platform has none).
class Record {
  // `levels` is how many the program has (the wiring hands it in, from
  // the program's facts).
  constructor(given, levels) {
    this.levels = levels;
    const mode = given('cmi.core.lesson_mode');
    // Whether this sitting counts for the record at all.
    this.counts = mode !== 'review' && mode !== 'browse' && given('cmi.core.credit') !== 'no-credit';
    // A new attempt starts from nothing; any other goes on.
    const resumed = given('cmi.core.entry') !== 'ab-initio';
    const stored = (element) => (resumed ? given(element) : '');
    const mark = given('cmi.student_data.mastery_score');
    this.mastery = mark !== '' && !isNaN(mark) ? Number(mark) : null; // the platform's pass mark
    this.status = given('cmi.core.lesson_status');
    this.best = score(stored('cmi.core.score.raw'));
    // An array's length the platform does not tell is known only where
    // the attempt is new: nothing in it yet. Otherwise null: the array is
    // left alone.
    const length = (array) => {
      const n = count(given(`cmi.${array}._count`));
      return n !== null ? n : resumed ? null : 0;
    };
    this.next = length('interactions'); // the journal's next index
    this.drills = drillsOf(stored('cmi.suspend_data'), levels);
    this.kept = this.suspendData; // what the platform holds
    // The objectives known: each index, id and the best it holds.
    this.objectiveCount = length('objectives');
    this.objectives = [];
    // Ours are one a level; a few more are read in case a platform adds its own.
    for (let index = 0; index < Math.min(this.objectiveCount || 0, 2 * levels); index++) {
      const at = `cmi.objectives.${index}.`;
      this.objectives.push({ index, id: given(at + 'id'), best: score(stored(at + 'score.raw')) });
    }
    this.drill = null; // the one under way: { level, number, answers, right }
  }

  get suspendData() {
    return JSON.stringify({ drills: this.drills });
  }

  // The first writes of a sitting: an attempt not yet begun is now.
  open(write) {
    if (this.counts && this.status === 'not attempted' && write('cmi.core.lesson_status', 'incomplete')) {
      this.status = 'incomplete';
    }
  }

  // A drill on `level` begins, numbered after every drill of the attempt,
  // and that number kept at once: a drill the platform stores in part by
  // itself and the browser then cuts short is never numbered again. True
  // where there is something to commit.
  begin(level, write) {
    if (level >= 1 && level <= this.levels) this.drills[level - 1]++;
    this.drill = { level, number: this.drills.reduce((a, b) => a + b), answers: 0, right: 0 };
    this.keep(write);
    return this.counts;
  }

  // An answer marked (the program's event), at `time` of day: one
  // interaction, once the platform took its id.
  answer(e, time, write) {
    const drill = this.drill;
    if (!drill) return;
    drill.answers++;
    if (e.right) drill.right++;
    if (!this.counts || this.next === null) return;
    const at = `cmi.interactions.${this.next}.`;
    // The array grows only by an id written; the rest needs it there.
    if (!write(at + 'id', interactionId(drill.level, drill.number, e.question, e.field))) return;
    this.next++;
    write(at + 'type', 'fill-in');
    write(at + 'student_response', string255(e.typed));
    write(at + 'correct_responses.0.pattern', string255(e.stored));
    write(at + 'result', e.right ? 'correct' : 'wrong');
    write(at + 'time', time);
    write(at + 'weighting', '1');
  }

  // The drill is over: the best drill as the score, the best of its
  // level as its objective, the status and what the page keeps. True
  // where there is something to commit.
  finish(write) {
    const drill = this.drill;
    this.drill = null;
    if (!drill || !this.counts) return false;
    const share = percent(drill.right, drill.answers);
    this.best = Math.max(this.best, share);
    writeScore(write, 'cmi.core.', this.best);
    this.objective(write, `nivel-${drill.level}`, share);
    const earned = this.mastery === null ? 'completed' : this.best >= this.mastery ? 'passed' : 'failed';
    if (rank(earned) >= rank(this.status) && write('cmi.core.lesson_status', earned)) this.status = earned;
    this.keep(write);
    return true;
  }

  // The objective `id` at its index, or at the next one once the
  // platform took the id; its best never lowered.
  objective(write, id, share) {
    let objective = this.objectives.find((o) => o.id === id);
    if (!objective) {
      if (this.objectiveCount === null || !write(`cmi.objectives.${this.objectiveCount}.id`, id)) return;
      objective = { index: this.objectiveCount++, id, best: 0 };
      this.objectives.push(objective);
    }
    objective.best = Math.max(objective.best, share);
    const at = `cmi.objectives.${objective.index}.`;
    writeScore(write, at, objective.best);
    write(at + 'status', 'completed');
  }

  // What the page keeps to go on in a later sitting, where it changed.
  keep(write) {
    const data = this.suspendData;
    if (this.counts && data !== this.kept && write('cmi.suspend_data', data)) this.kept = data;
  }

  // The sitting ends after `spent` milliseconds. A sitting that does not
  // count writes not even its time: the platform adds that to the
  // attempt's total whatever the mode. True where there is something to
  // commit.
  close(spent, write) {
    if (!this.counts) return false;
    write('cmi.core.session_time', timespan(spent));
    write('cmi.core.exit', '');
    this.keep(write);
    return true;
  }
}

export { Record, timespan, timeOfDay, percent, interactionId };
