// The four level lists and the globals of the loaded level.
//
// All texts are code page 437 byte strings that live for the whole run; the
// working table only points at them and owns nothing.
#pragma once

#include <cstdint>

// The working table of the loaded level: cell 4 * verb + column, columns
// 0 infinitive, 1 simple past, 2 past participle, 3 meaning. Cells from
// 4 * filas on are null.
extern const char* ingles[200];

// Verb count of the loaded level; 0 until a level is loaded.
extern int16_t filas;

// Label of the loaded level. Only the menu writes it, just before calling
// the loader; the loaders never touch it.
extern char nivel[50];

// The levels, 1 to kLevels.
inline constexpr int kLevels = 4;

// The level labels, levels 1 to kLevels in order (0xA7 is "º").
extern const char* const etiquetas[kLevels];

// Each loader copies all 200 cells of its list into ingles, so nothing of a
// level loaded before survives, and sets filas.
void verbos1();
void verbos2();
void verbos3();
void verbos4();

// Runs the loader of `level`, 1 to kLevels.
void load_level(int level);

// The level, 1 to 4, whose label `label` is; 0 for any other text.
int level_of(const char* label);
