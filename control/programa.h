#pragma once

// The program from its first screen to its end: the menu, then a drill, and
// between drills M (menu), C (another drill on the same level) or F (end).
// Never returns: F ends the program through the console.
[[noreturn]] void programa();
