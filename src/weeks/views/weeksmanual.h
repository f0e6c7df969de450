// The manual's section on the week templates.
#pragma once

#include "widgets/manualsections.h"

namespace calvenor {

std::vector<ManualSection> weeksManualSections();

} // namespace calvenor
