// Commands of the application shell: the French public holidays proposed for
// a school year.
#include "cli/commands.h"

#include "calendar/frenchholidays.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

// Takes exactly one argument, the year classes start. It prints every holiday that
// calendar::frenchPublicHolidays returns for that year as an object with an ISO date (yyyy-MM-dd)
// and a description, all in one "holidays" array.
int frenchPublicHolidays(const QStringList &args, QTextStream &out)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("french-public-holidays attend un argument : l'année de la rentrée")};
    bool ok = false;
    const int year = args.at(0).toInt(&ok);
    // toInt clears ok for text that is not a whole number, such as "2024a", so that case and a
    // year outside 1900..9998 give the same message, which quotes the argument as typed.
    if (!ok || year < 1900 || year > 9998)
        throw UsageError{QStringLiteral("année illisible « %1 » (1900 à 9998)").arg(args.at(0))};
    QJsonArray holidays;
    for (const calendar::FrenchHoliday &h : calendar::frenchPublicHolidays(year))
        holidays.append(QJsonObject{{QStringLiteral("date"), h.date.toString(QStringLiteral("yyyy-MM-dd"))},
                                    {QStringLiteral("description"), h.description}});
    cli::printJson(out, {{QStringLiteral("holidays"), holidays}});
    return cli::Ok;
}

} // namespace

// handled is set to true first and put back to false when the command is not
// "french-public-holidays", so the caller can offer the command to the next group. The database
// locator and the error stream take no part here.
int runShellCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                    QTextStream &err, bool &handled)
{
    Q_UNUSED(dbLocator);
    Q_UNUSED(err);
    handled = true;
    if (command == QLatin1String("french-public-holidays"))
        return frenchPublicHolidays(args, out);
    handled = false;
    return cli::Ok;
}
