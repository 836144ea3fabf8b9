// Linked into the emitted script before its runtime (--pre-js): the
// program's module, inlined in the script (make_program.js puts its bytes
// where the mark stands, one character each, moved by the first), is
// compiled as soon as the page starts the program, while the page's own
// script still runs, and started as soon as that script is done, before
// the page's first frame, so that the first frame can show the program's
// first screen. Left to itself the runtime would first fetch the module
// and compile it in the background, a frame or two later.
Module['instantiateWasm'] = function (imports, receive) {
  var text = '@VERBOS_MODULE@';
  var bytes = new Uint8Array(text.length - 1);
  for (var i = 0; i < bytes.length; i++) bytes[i] = text.charCodeAt(i + 1) - text.charCodeAt(0);
  var started;
  try {
    var module = new WebAssembly.Module(bytes);
    started = WebAssembly.instantiate(module, imports).then(function (instance) {
      return { instance: instance, module: module };
    });
  } catch (e) {
    // An engine that compiles large modules only in the background on the
    // page's thread (older Chromium) still starts it, a little later.
    started = WebAssembly.instantiate(bytes, imports);
  }
  started.then(function (result) {
    receive(result.instance, result.module);
  }, readyPromiseReject);
  return {};
};
