// Pieces shared by the two writers of the authorities' workbooks.
#pragma once

#include "reports/workbooks.h"

#include <QByteArray>

namespace calvenor::reports {

// The name of the model sheet of the built-in form ("Modèle").
QString modelSheetName();

// Two merged ranges share a cell.
bool overlaps(const WorkbookMerge &a, const WorkbookMerge &b);

// A person sheet on the built-in form: the model's cells with its block
// repeated, the person's values over them; merges that would overlap one
// already placed are dropped (a workbook with overlapping merges is damaged).
WorkbookSheet composeSheet(const WorkbookSheet &model, const WorkbookSheet &values);

// The number of sheets of a template workbook (0 when unreadable).
int templateSheetCount(const QByteArray &templateBytes);

} // namespace calvenor::reports
