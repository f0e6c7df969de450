// Commands of the hours actually worked: generating one week of actual hours
// for the staff or one person, and deleting it.
#include "cli/commands.h"

#include "shell/refusal.h"
#include "store/store.h"
#include "tracking/actualhours.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace calvenor;
using calvenor::cli::UsageError;

using calvenor::cli::printJson;

namespace {


// Holds what generate-week and delete-week both parse: the Monday of the week and, only when
// --person was given, one person's code.
struct WeekArguments {
    QDate monday;
    std::optional<qint64> person;
};

// command is used only in messages. "--person" may stand anywhere, once, followed by a positive
// whole number. Every other argument is collected as positional, and exactly one must remain: the
// Monday.
WeekArguments parseWeekArguments(const QString &command, const QStringList &args)
{
    WeekArguments a;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--person")) {
            if (a.person)
                throw UsageError{QStringLiteral("%1 : --person est donné deux fois").arg(command)};
            // A trailing "--person" has no code after it to take.
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("--person attend un code de personne")};
            bool ok = false;
            const qint64 code = args.at(++i).toLongLong(&ok);
            if (!ok || code <= 0)
                throw UsageError{QStringLiteral("code de personne invalide « %1 » : attendu un nombre entier positif").arg(args.at(i))};
            a.person = code;
        } else {
            positional << args.at(i);
        }
    }
    if (positional.size() != 1)
        throw UsageError{QStringLiteral("%1 attend LUNDI (AAAA-MM-JJ) [--person CODE]").arg(command)};
    // The pattern fixes the shape to four, two and two digits before QDate parses the text. Text
    // of any other shape becomes an invalid date and gets the same message as an impossible date
    // such as 2024-02-30.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = positional.at(0);
    a.monday = shape.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!a.monday.isValid())
        throw UsageError{QStringLiteral("date invalide « %1 » : attendu AAAA-MM-JJ").arg(text)};
    // A real date that is not a Monday is refused with tracking's own message. For example,
    // 2024-09-03 is a Tuesday, while 2024-09-02 passes.
    if (a.monday.dayOfWeek() != Qt::Monday)
        throw UsageError{tracking::notMondayMessage(a.monday)};
    return a;
}

void openExisting(Store &store, const QString &db)
{
    cli::openDatabase(store, db);
}

// Without a person there is nothing to check. Otherwise the Personnel rows with that code are
// counted, and zero means an unknown person, refused before any week is generated or deleted.
void requirePerson(Store &store, const std::optional<qint64> &person)
{
    if (!person)
        return;
    const qint64 n = store.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                      .arg(Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Code personnel"))),
                                  {*person})
                         .toLongLong();
    if (n == 0)
        throw UsageError{tracking::unknownPersonMessage(*person)};
}

// No person gives nullopt, which is passed on as the filter covering the whole staff. A code gives
// a set holding that one code.
tracking::PersonFilter filterOf(const std::optional<qint64> &person)
{
    if (!person)
        return std::nullopt;
    return QSet<qint64>{*person};
}

int generateWeek(const QStringList &args, const QString &db, QTextStream &out)
{
    const WeekArguments a = parseWeekArguments(QStringLiteral("generate-week"), args);
    Store store;
    openExisting(store, db);
    requirePerson(store, a.person);
    // The counts of persons and rows come from generateWeekRecords and are printed as they are.
    const tracking::GenerationCount count = tracking::generateWeekRecords(store, a.monday, filterOf(a.person));
    printJson(out, {{QStringLiteral("persons"), count.persons}, {QStringLiteral("rows"), count.rows}});
    return cli::Ok;
}

int deleteWeek(const QStringList &args, const QString &db, QTextStream &out)
{
    const WeekArguments a = parseWeekArguments(QStringLiteral("delete-week"), args);
    Store store;
    openExisting(store, db);
    requirePerson(store, a.person);
    // deleteWeekRecords returns the number of weeks removed, which is printed under "weeks".
    const int weeks = tracking::deleteWeekRecords(store, a.monday, filterOf(a.person));
    printJson(out, {{QStringLiteral("weeks"), weeks}});
    return cli::Ok;
}

} // namespace

int runTrackingCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                       QTextStream &err, bool &handled)
{
    Q_UNUSED(err);
    handled = true;
    // A Refusal from either command becomes a usage error carrying its message. A command matching
    // neither name reaches the end with handled reset to false.
    try {
        if (command == QLatin1String("generate-week"))
            return generateWeek(args, dbLocator, out);
        if (command == QLatin1String("delete-week"))
            return deleteWeek(args, dbLocator, out);
    } catch (const Refusal &r) {
        throw UsageError{r.message()};
    }
    handled = false;
    return cli::Ok;
}
