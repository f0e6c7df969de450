// Commands of the permanence rules: the creation of the permanence days of a
// staff category from its models, and the on-call weekends.
#include "cli/commands.h"

#include "permanence/categories.h"
#include "permanence/oncall.h"
#include "shell/refusal.h"
#include "store/store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

using calvenor::cli::printJson;

void openExisting(Store &store, const QString &db)
{
    // Both commands open through here, using openDatabase's default for the version check.
    cli::openDatabase(store, db);
}

int permanenceFromModels(const QStringList &args, const QString &db, QTextStream &out)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("permanence-from-models attend un argument : le numéro de la catégorie (Id_categorie)")};
    // Parsed before the store is opened, so malformed input never touches the database.
    const qint64 category = cli::parseKey(args.at(0), QStringLiteral("numéro de catégorie"));
    Store store;
    openExisting(store, db);
    // An unknown category is refused before any day is created.
    if (!permanence::readCategory(store, category))
        throw UsageError{QStringLiteral("catégorie inconnue : %1").arg(category)};
    const permanence::CreationOutcome outcome = permanence::createDaysFromModels(store, category);
    // Prints the counts returned by createDaysFromModels: days created and days skipped.
    printJson(out, {{QStringLiteral("created"), outcome.created}, {QStringLiteral("skipped"), outcome.skipped}});
    return cli::Ok;
}

int onCall(const QStringList &args, const QString &db, QTextStream &out)
{
    QStringList positional;
    bool off = false;
    // --off may appear anywhere and any number of times. Any other "--" word is refused, and all
    // remaining words are positional.
    for (const QString &a : args) {
        if (a == QLatin1String("--off"))
            off = true;
        else if (a.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("on-call attend CODE SAMEDI [--off], pas « %1 »").arg(a)};
        else
            positional << a;
    }
    if (positional.size() != 2)
        throw UsageError{QStringLiteral("on-call attend CODE SAMEDI [--off]")};
    const qint64 code = cli::parseKey(positional.at(0), QStringLiteral("code de personne"));
    const QDate saturday = cli::parseDate(positional.at(1));
    // For example, 2024-06-08 is accepted while 2024-06-07, a Friday, is refused.
    if (saturday.dayOfWeek() != Qt::Saturday)
        throw UsageError{QStringLiteral("%1 n'est pas un samedi").arg(positional.at(1))};
    Store store;
    openExisting(store, db);
    // Without --off the weekend is given, and with it the weekend is taken away; the printed
    // on_call echoes which one was asked.
    permanence::setOnCall(store, code, saturday, !off);
    printJson(out, {{QStringLiteral("on_call"), !off}});
    return cli::Ok;
}

} // namespace

int runPermanenceCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                         QTextStream &err, bool &handled)
{
    Q_UNUSED(err);
    // Set to true first, so every path except the final fall-through claims the command.
    handled = true;
    try {
        if (command == QLatin1String("permanence-from-models"))
            return permanenceFromModels(args, dbLocator, out);
        if (command == QLatin1String("on-call"))
            return onCall(args, dbLocator, out);
    } catch (const Refusal &r) {
        // A rule's refusal is bad input: nothing was written.
        throw UsageError{r.message()};
    }
    handled = false;
    return cli::Ok;
}
