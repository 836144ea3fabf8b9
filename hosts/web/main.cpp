// verbos in a web page: the same key loop as every other build, on the
// browser host, with the screens' events told to the page.
#include "console/console.h"
#include "control/programa.h"
#include "hosts/web/event_json.h"
#include "hosts/web/host.h"

int main() {
  // Static, so that they are never destroyed while the program still runs;
  // the program ends only through the console, which suspends it for good.
  static pc::WebHost host;
  // The page learns what happened from the screens' events, not the screen.
  static web::EventJson events(pc::send_event);
  screens::set_observer(&events);
  pc::set_host(&host);
  programa();
}
