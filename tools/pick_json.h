// A pick's answer as a JSON object, every field under its own name.
#pragma once
#include <nlohmann/json.hpp>

#include "shell/pick_answer.h"

nlohmann::ordered_json pick_json(const pick_answer& a);
