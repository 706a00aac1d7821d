#pragma once
// The Band Conditions window's settings file, "Kelvoconditions.txt": one "Name=value" line per
// setting, in the words kelvo-render takes. A line that is missing, unknown or out of range
// leaves that setting at its default, so an older or hand-edited file still loads. Whether the
// conditions are in use is not kept: they are off at every start.
#include <string>
#include <vector>

#include "conditions/band_conditions.h"

namespace kelvo {

inline constexpr const char* ConditionsFileName = "Kelvoconditions.txt";

std::vector<std::string> ConditionsFileLines(const BandConditions& conditions);
BandConditions ParseConditionsFile(const std::vector<std::string>& lines);

}  // namespace kelvo
