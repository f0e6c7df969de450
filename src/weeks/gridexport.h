// The weekly grid written to a workbook: the grid view's content as a sheet
// of the workbook writer.
#pragma once

#include "office/gridsheet.h"
#include "weeks/weekgrid.h"

namespace calvenor::weeks {

// The weekly grid as a sheet: header row of hours over their four quarter
// columns, the day labels, the activity blocks merged with their colour and
// text, the day totals in bold, and a last row "Total de la semaine".
GridSheet weekGridSheet(const WeekGrid &grid, const QString &name, const QString &title);

} // namespace calvenor::weeks
