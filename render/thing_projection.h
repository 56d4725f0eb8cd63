// The things of a subsector reached by the walk become tobj events.
#pragma once
#include <cstdint>

void project_things(uint32_t subsector);
