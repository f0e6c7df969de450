/*
 * Counts a table's body rows across its groups, and turns dates, times and booleans into the fixed
 * French text that the statements print. An invalid date or time gives an empty string, so a
 * missing value prints as a blank cell.
 */
#include "reports/listreport.h"

#include <QCoreApplication>
#include <QLocale>

namespace calvenor::reports {

int Table::rowCount() const
{
    int n = 0;
    // Only the groups' body rows are counted. Headings and closing rows are not, so a table
    // holding only closing rows counts as zero.
    for (const TableGroup &g : groups)
        n += int(g.rows.size());
    return n;
}

namespace {
const QLocale &french()
{
    // Built once on first use and then kept, so month names stay French whatever the system locale
    // is.
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}
} // namespace

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString dateTimeText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QString longDateText(const QDate &date)
{
    return date.isValid() ? french().toString(date, QStringLiteral("d MMMM yyyy")) : QString();
}

QString yesNo(bool value)
{
    return value ? QCoreApplication::translate("calvenor::reports", "Oui") : QCoreApplication::translate("calvenor::reports", "Non");
}

} // namespace calvenor::reports
