// What a walk past hidden boxes still has to do, subtree by subtree: the
// things it projects. Where a subtree holds none, passing it does nothing,
// and the walk skips it.
#pragma once
#include <cstdint>

#include "level/records.h"
#include "render/level_summary.h"

// Per subsector and per node: HIDDEN_THINGS when it or some subsector
// below it has things. While the summary does not fit the loaded records,
// every subtree counts as busy.
constexpr uint8_t HIDDEN_THINGS = 1;
extern level_summary<uint8_t> hidden_work;

// Once per level, after its things hang on their subsectors.
void prepare_hidden_pass();
// The level is gone (its heap released with the summary).
void hidden_pass_reset();
// At the start of a frame: the summary is used only for the records it was
// made from (tests build records of their own).
void check_hidden_pass();

// child: a node index or a subsector index with SUBSECTOR_BIT.
inline bool hidden_work_below(uint32_t child) { return !hidden_work.fits || hidden_work.of(child) != 0; }
