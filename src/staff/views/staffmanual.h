// The manual's sections of the staff subsystem.
#pragma once

#include "widgets/manualsections.h"

namespace calvenor {

// The staff record and the annual planning (staffmanual.cpp).
std::vector<ManualSection> staffManualSections();
// The weekly schedules: the fixed weekly planning, the modified weeks and the
// rotations of week templates (weeklymanual.cpp).
std::vector<ManualSection> weeklySchedulesManualSections();

} // namespace calvenor
