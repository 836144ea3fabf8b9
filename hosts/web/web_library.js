// The page's side of the browser host (host.cpp), linked into the
// emitted script. Each import hands over to the object the page puts on
// the module as `verbosHost` (session.js), so the program's instance knows
// nothing of the page around it.
mergeInto(LibraryManager.library, {
  verbos_show: function (ch, attr, cols, x, y, bells) {
    Module['verbosHost'].show(HEAPU8, ch, attr, cols, x, y, bells);
  },
  verbos_event: function (json) {
    Module['verbosHost'].event(UTF8ToString(json));
  },
  verbos_take_key: function () {
    return Module['verbosHost'].take();
  },
  verbos_wait_key__deps: ['$Asyncify'],
  verbos_wait_key: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['verbosHost'].wait(wakeUp);
    });
  },
  // Never woken: the stack stays unwound, and the page drops this instance.
  verbos_end__deps: ['$Asyncify'],
  verbos_end: function (status) {
    return Asyncify.handleSleep(function () {
      Module['verbosHost'].end(status);
    });
  },
});
