// Small fixtures shared by the rules' tests.
#pragma once

#include "calendar/schoolcalendar.h"

#include <memory>

namespace calvenor::test {

// School year 2024-2025, current: classes from 02/09/2024; autumn holiday
// 19/10 -> 04/11, Christmas 21/12 -> 06/01, winter 08/02 -> 24/02, spring
// 05/04 -> 22/04; classes end 05/07/2025 (boundary days are school days).
std::shared_ptr<const calendar::SchoolCalendar> schoolYear2024();

} // namespace calvenor::test
