// Times the schema upgrade of a large older database against the floor of
// the same work: one consistent copy of every row of the file (the copy the
// upgrade itself makes before its first step, alone).
//
// The older databases are built by the ladder and filled with the rows of a
// demonstration school (and a school year of actual hours) in the columns
// their version has. SQLite files in a temporary folder.
#include "demo/demo.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/upgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace calvenor;

namespace {

// Shared standard-output stream for the result lines; main flushes it after each version's line so
// each result shows as soon as that version is done.
QTextStream out(stdout);

// Runs the work `runs` times, sorts the returned times and takes the middle one, so one slow or
// fast run doesn't move the result: with 3 runs it is index 1 after sorting, with 4 runs index 2.
// runs must be at least 1 for an element to exist.
double medianMillis(int runs, const std::function<double()> &work)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(work());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A school year of actual hours for every person: one week record per week
// and two slots per working day.
int addActualHours(Store &s)
{
    // The person codes are read and the query finished before the transaction opens, so the read
    // statement is released before the writes begin.
    QList<qint64> persons;
    QSqlQuery q = s.select(QStringLiteral("SELECT \"Code personnel\" FROM \"Personnel\""));
    while (q.next())
        persons << q.value(0).toLongLong();
    q.finish();
    Transaction work(s);
    // The slot rows go through one batch inserter; its column list fixes the order of the values
    // in each add() call below.
    BatchInsert details(s, QStringLiteral("Detail_horaire_reel"),
                        {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Heure debut"), QStringLiteral("Heure fin"),
                         QStringLiteral("Duree"), QStringLiteral("Description"), QStringLiteral("Temps_travail"),
                         QStringLiteral("Numero secteur activite"), QStringLiteral("Numero secteur geographique"), QStringLiteral("Majoration")});
    // Week w starts 7*w days after this Monday, so the 36th and last week starts 245 days later.
    const QDate first(2025, 9, 1);
    for (qint64 p : persons) {
        for (int w = 0; w < 36; ++w) {
            const QDate monday = first.addDays(7 * w);
            // Week records are inserted one by one because the value insert returns is used as the
            // week key of that week's slots.
            const qint64 week = s.insert(QStringLiteral("Horaire_reel"),
                                         {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut"),
                                          QStringLiteral("Total semaine")},
                                         {p, monday.weekNumber(), monday, 37.5}, QStringLiteral("Numero horaire"));
            // Ten slots a week (4 h and 3.75 h on five days) make 360 per person; 2000 persons
            // give 720 000 slot rows.
            for (int d = 0; d < 5; ++d) {
                details.add({week, monday.addDays(d), QTime(8, 0), QTime(12, 0), 4.0, QStringLiteral("Cuisine"), true, 1.0, 1.0, 1.0});
                details.add({week, monday.addDays(d), QTime(13, 0), QTime(16, 45), 3.75, QString(), true, 1.0, 1.0, 1.0});
            }
        }
    }
    work.commit();
    // The number of slot rows added, which main prints with the file size.
    return details.count();
}

// An SQLite file of `version` holding the demo's rows in the columns it has.
void buildOldFile(const QString &file, double version, const QString &demoFile)
{
    Store s;
    s.open(ConnectionConfig::fromLocator(file), true);
    // The ladder builds an empty database at that version; modelAt gives the tables and columns
    // that version has.
    upgrade::buildDatabase(s, version);
    const upgrade::Model m = upgrade::modelAt(version);
    // With foreign keys off, tables can be emptied and refilled in model order without their
    // referenced rows being present yet.
    s.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Attaching the demo file lets each table be copied by one INSERT … SELECT in the same
    // connection.
    s.exec(QStringLiteral("ATTACH DATABASE ? AS demo"), {demoFile});
    {
        Transaction work(s);
        for (const schema::Table &t : m.tables) {
            const schema::Table *now = schema::table(t.name);
            // Skipped are tables the current schema no longer has (the demo has no rows for them)
            // and Systeme, Constantes and Etablissement, which are left as buildDatabase made
            // them.
            if (!now || t.name == QLatin1String("Systeme") || t.name == QLatin1String("Constantes") || t.name == QLatin1String("Etablissement"))
                continue;
            // Only columns both in the old version and in the current table are copied: columns
            // that exist only today are left behind, and old-only columns stay unfilled.
            QStringList common;
            for (const schema::Column &c : t.columns)
                if (now->column(c.name))
                    common << c.name;
            // The old table is emptied first so the copied rows don't collide with rows already
            // there.
            s.exec(QStringLiteral("DELETE FROM main.%1").arg(Store::q(t.name)));
            s.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM demo.%1").arg(Store::q(t.name), quotedList(common)));
        }
        work.commit();
    }
    // Detached after the transaction has committed, since SQLite refuses to detach a database
    // inside an open transaction.
    s.exec(QStringLiteral("DETACH DATABASE demo"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int persons = 2000;
    const QStringList args = app.arguments();
    // Index 0 is the program path, hence at > 0; a missing value leaves 2000 persons, and a
    // non-number gives 0.
    const int at = int(args.indexOf(QStringLiteral("--persons")));
    if (at > 0 && at + 1 < args.size())
        persons = args.at(at + 1).toInt();

    // Every file of the run lives here and is removed when main returns.
    QTemporaryDir dir;
    const QString demoFile = dir.filePath(QStringLiteral("demo.db"));
    int details = 0;
    {
        // The scoped block closes the demo connection before the file is measured and later
        // attached by buildOldFile.
        Store demo;
        demo.open(ConnectionConfig::fromLocator(demoFile), true);
        schema::createDatabase(demo, QDate(2025, 10, 6));
        demo::DemoOptions o;
        o.persons = persons;
        o.today = QDate(2025, 10, 6);
        demo::generateDemoSchool(demo, o);
        details = addActualHours(demo);
    }
    out << "Demonstration school of " << persons << " persons, " << details << " actual-hours slots ("
        << QFile(demoFile).size() / (1024 * 1024) << " MB), SQLite\n";

    // Each older version gets its own file and its own pair of measurements.
    for (double version : {2.5, 1.5}) {
        const QString source = dir.filePath(QStringLiteral("old-%1.db").arg(version));
        buildOldFile(source, version, demoFile);
        // Each floor copy gets its own name and is removed after its run, since VACUUM INTO needs
        // a target that doesn't exist yet.
        int run = 0;
        // Only the VACUUM INTO statement is timed; opening, closing and removing the copy are
        // outside the timer.
        const double floor = medianMillis(3, [&] {
            const QString copy = dir.filePath(QStringLiteral("floor-%1.db").arg(run++));
            Store s;
            s.open(ConnectionConfig::fromLocator(source));
            QElapsedTimer t;
            t.start();
            s.exec(QStringLiteral("VACUUM INTO ?"), {copy});
            const double ms = double(t.nsecsElapsed()) / 1e6;
            s.close();
            QFile::remove(copy);
            return ms;
        });
        int steps = 0;
        // Each run upgrades a fresh copy in its own temporary folder, because the upgrade changes
        // the file it works on; the copy and the open are not timed. steps holds the count from
        // the last run.
        const double upgradeMs = medianMillis(3, [&] {
            QTemporaryDir runDir;
            const QString file = runDir.filePath(QStringLiteral("calvenor.db"));
            QFile::copy(source, file);
            Store s;
            s.open(ConnectionConfig::fromLocator(file));
            QElapsedTimer t;
            t.start();
            steps = upgrade::run(s).steps;
            return double(t.nsecsElapsed()) / 1e6;
        });
        // The ratio line, e.g. an upgrade of 900 ms over a floor of 300 ms prints "3.0 × floor".
        out << "from " << upgrade::versionText(version) << " (" << steps << " steps): copy of the file (floor) "
            << QString::number(floor, 'f', 0) << " ms; upgrade with its backup " << QString::number(upgradeMs, 'f', 0) << " ms ("
            << QString::number(upgradeMs / floor, 'f', 1) << " × floor)\n";
        out.flush();
    }
    return 0;
}
