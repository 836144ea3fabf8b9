// Linked into the emitted script before its runtime (--pre-js): the
// program's module, inlined in the script (make_program.js puts its bytes
// where the mark stands, one character each, moved by the first), is
// compiled in the background once the page starts the program, which it
// does after its first frame has shown the program's first screen. Left
// to itself the runtime would first fetch the module, which a page opened
// from disk may not.
Module['instantiateWasm'] = function (imports, receive) {
  var text = '@VERBOS_MODULE@';
  var bytes = new Uint8Array(text.length - 1);
  for (var i = 0; i < bytes.length; i++) bytes[i] = text.charCodeAt(i + 1) - text.charCodeAt(0);
  WebAssembly.instantiate(bytes, imports).then(function (result) {
    receive(result.instance, result.module);
  }, readyPromiseReject);
  return {};
};
