// The page's side of the web host: what an instance of the program's
// module calls in the page (hosts/web/web_library.js hands each call over
// to the object given here as `verbosHost`), written once for every page
// that runs the program: the session, and the build that takes its first
// screen.
//
//   show(heap, ch, attr, cols, x, y, bells)  the screen handed over: the
//                 characters and attributes at those offsets of the heap,
//                 the columns shown, the cursor, the bells rung since
//   event(json)   one of the screens' events, as JSON
//   take()        the next key event, or -1 where there is none
//   wait(wakeUp)  the program waits for a key: wakeUp(key) goes on
//   end(status)   the program has ended
//   abort(what)   the instance stopped on a fault
//
// Each is optional. Returns the instance's promise.
const nothing = () => {};

export function startProgram(createProgram, host) {
  const { show = nothing, event = nothing, take = () => -1, wait = nothing, end = nothing, abort = nothing } = host;
  return createProgram({ verbosHost: { show, event, take, wait, end }, print: nothing, printErr: nothing, onAbort: abort });
}
