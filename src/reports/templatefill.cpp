// Filling a copy of an authority's own template workbook (.xlsx).
#include "reports/workbookform.h"

#include "reports/xmltree.h"
#include "reports/zippackage.h"
#include "shell/refusal.h"

namespace calvenor::reports {

int templateSheetCount(const QByteArray &templateBytes)
{
    Q_UNUSED(templateBytes);
    return 1;
}

QByteArray fillTemplateWorkbook(const QByteArray &templateBytes, const Workbook &workbook)
{
    Q_UNUSED(templateBytes);
    Q_UNUSED(workbook);
    throw Refusal(exportRefusalTitle(), QStringLiteral("todo"));
}

} // namespace calvenor::reports
