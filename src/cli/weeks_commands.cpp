// Commands of the weekly schedules: the rotation of week templates over a
// period of a person's annual planning, and its removal.
#include "cli/commands.h"

#include "shell/refusal.h"
#include "staff/rotation.h"
#include "store/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

// cli::parseDate does the parsing. A valid date whose dayOfWeek is not 1 (Monday) is refused with
// the text as typed.
QDate parseMonday(const QString &text)
{
    const QDate d = cli::parseDate(text);
    if (d.dayOfWeek() != 1)
        throw UsageError{QStringLiteral("le %1 n'est pas un lundi").arg(text)};
    return d;
}

// rotation CODE FIRST_MONDAY LAST_MONDAY TEMPLATE[,TEMPLATE...] | --clear
int rotation(const QStringList &args, const QString &db, QTextStream &out)
{
    // Exactly four arguments are needed: the person's code, the first Monday, the last Monday, and
    // then either a comma list of week-template codes or "--clear".
    if (args.size() != 4)
        throw UsageError{QStringLiteral("rotation attend CODE PREMIER_LUNDI DERNIER_LUNDI MODELE[,MODELE...] ou --clear")};
    const qint64 person = cli::parseKey(args.at(0), QStringLiteral("code de personne"));
    const QDate first = parseMonday(args.at(1));
    const QDate last = parseMonday(args.at(2));
    // first equal to last is allowed, which covers a range of one week.
    if (last < first)
        throw UsageError{QStringLiteral("le dernier lundi précède le premier")};
    const bool clear = args.at(3) == QLatin1String("--clear");
    QList<qint64> templates;
    if (!clear) {
        // Each comma-separated part must parse as a key. With --clear no template list is read at
        // all.
        for (const QString &part : args.at(3).split(QLatin1Char(',')))
            templates << cli::parseKey(part, QStringLiteral("code de modèle de semaine"));
        // The list may hold at most staff::kRotationPositions templates. A longer list is refused
        // before the database is opened.
        if (templates.size() > staff::kRotationPositions)
            throw UsageError{QStringLiteral("une rotation compte au plus %1 modèles de semaine").arg(staff::kRotationPositions)};
    }
    Store store;
    cli::openDatabase(store, db);
    // The person's code is looked up in Personnel, and an invalid result is taken as no such
    // person.
    if (!store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(Store::q(QStringLiteral("Code personnel")), Store::q(QStringLiteral("Personnel"))),
                      {person})
             .isValid())
        throw UsageError{QStringLiteral("personne inconnue : %1").arg(person)};
    int weeks = 0;
    try {
        // With --clear, weeks is the number of annual-week rows removed. Otherwise assignRotation
        // writes its own count through the pointer.
        if (clear)
            weeks = staff::clearAssignments(store, person, first, last).removedCount(persons::RowTable::annualWeeks());
        else
            staff::assignRotation(store, person, first, last, templates, &weeks);
    } catch (const Refusal &r) {
        // A Refusal raised while clearing or assigning becomes a usage error with the same
        // message.
        throw UsageError{r.message()};
    }
    cli::printJson(out, {{QStringLiteral("weeks"), weeks}});
    return cli::Ok;
}

} // namespace

// Only "rotation" belongs to this group; handled is reset to false for anything else.
int runWeeksCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                    QTextStream &err, bool &handled)
{
    Q_UNUSED(err);
    handled = true;
    if (command == QLatin1String("rotation"))
        return rotation(args, dbLocator, out);
    handled = false;
    return cli::Ok;
}
