// The program's screens. Each draws itself whole, in colours it sets itself.
#pragma once

#include <cstdint>

#include "verbs/levels.h"

// A double-line frame from column x1, row y1 to row y2; its right side stands
// in column x2 + 1. Only the border is drawn, in the current attribute.
void marco(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The 40-column main menu. Returns once a level is loaded; F ends the program.
void menu();

// One drill of ten questions on the loaded level. Returns with the finished
// drill on the screen and no key read after the last answer.
void verbos();

namespace screens {
// The drill's four form columns, left to right.
inline constexpr int kColumns = 4;
// The questions of one drill.
inline constexpr int kQuestions = 10;
// The one form column in Spanish, the meaning; the other three are English.
inline constexpr int kMeaningColumn = kColumns - 1;
// The levels the menu offers, 1 to kLevels: one for each verb list.
inline constexpr int kLevels = ::kLevels;

// The heading of form column 0 to 3, as the drill's header line shows it
// without its padding ("SIMPLE PAST").
const char* heading(int column);
}  // namespace screens
