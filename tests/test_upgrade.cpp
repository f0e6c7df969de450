// The schema upgrade chain: the ladder reaches the schema of a new database
// (in memory and on both engines, from every listed older version), the rows
// of older databases are migrated value by value, a failing step leaves the
// previous version intact with its backup, refusals write nothing, and the
// command line reports it all.
#include "support/testdb.h"

#include "store/errors.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/upgrade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtTest>

#include <optional>

using namespace calvenor;
using calvenor::test::TestDatabase;

namespace {

const QDateTime upgradeMoment(QDate(2025, 10, 6), QTime(9, 30));

// The PostgreSQL server locator is read from the environment on each call; Place and adminExec
// connect through it to create and drop the databases the tests use.
QString pgServer()
{
    return qEnvironmentVariable("CALVENOR_TEST_PG");
}

// Each call opens its own Store on the server locator, and that Store is local, so it is destroyed
// as soon as the statement has run and never stays attached across CREATE or DROP DATABASE.
void adminExec(const QString &sql)
{
    Store admin;
    admin.open(ConnectionConfig::fromLocator(pgServer()));
    admin.exec(sql);
}

// A database file or a PostgreSQL database of its own, created as a copy of
// another one (or empty).
struct Place {
    // The engine decides which of the fields below are filled: SQLite uses dir and locator,
    // PostgreSQL uses pgName and locator.
    Engine engine;
    // Owns the folder of a SQLite file; destroying the QTemporaryDir removes the folder, and with
    // it the database and any backup copy written next to it.
    std::unique_ptr<QTemporaryDir> dir;
    // Stays empty for SQLite, and the destructor relies on that to know whether there is a server
    // database to drop.
    QString pgName;
    // Either the file path or a server URL, in the form ConnectionConfig::fromLocator accepts.
    QString locator;

    // With copyOf null, the SQLite branch creates no file and the PostgreSQL branch creates an
    // empty database; the caller then builds the tables in it.
    Place(Engine e, const Place *copyOf) : engine(e)
    {
        if (engine == Engine::SQLite) {
            dir = std::make_unique<QTemporaryDir>();
            locator = dir->filePath(QStringLiteral("calvenor.db"));
            // The destination lies in a folder created a moment ago, so the file name is free; the
            // result of the copy is not checked.
            if (copyOf)
                QFile::copy(copyOf->locator, locator);
            return;
        }
        // Id128 gives 32 hex digits without braces or dashes, so the name is "t_" plus 16 of them:
        // 18 lower-case characters that need no quoting beyond Store::q and are distinct for each
        // Place.
        pgName = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        // TEMPLATE makes the server copy the source database whole; PostgreSQL refuses it while
        // another session is connected to the source, which is why templateAt ends its Store's
        // scope before the place is used as a template.
        adminExec(copyOf ? QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(Store::q(pgName), Store::q(copyOf->pgName))
                         : QStringLiteral("CREATE DATABASE %1").arg(Store::q(pgName)));
        // The server URL keeps its host, port, credentials and query; only the path is replaced by
        // the new database name.
        QUrl url(pgServer());
        url.setPath(QLatin1Char('/') + pgName);
        locator = url.toString();
    }
    // Errors are swallowed because an exception leaving a destructor would end the program; a
    // database that cannot be dropped is left on the server.
    ~Place()
    {
        if (!pgName.isEmpty()) {
            try {
                adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Store::q(pgName)));
            } catch (const StoreError &) {
            }
        }
    }
};

// Moves a template database up to exactly the given version, without a backup and with the fixed
// moment, so every template of the same version is built the same way.
void advance(Store &store, double version)
{
    upgrade::Options o;
    o.backup = false;
    o.target = version;
    o.now = upgradeMoment;
    upgrade::run(store, o);
}

// Databases of older versions, built by the ladder itself once per engine and
// version (each from the nearest older one already built) and copied for
// every test that needs one.
std::vector<std::pair<double, std::unique_ptr<Place>>> &templates(Engine e)
{
    // One list per engine, indexed by the enum's integer value, so the array assumes the engine
    // values 0 and 1. Being static, the templates outlive each test and are shared by all of them
    // until cleanupTestCase clears them.
    static std::vector<std::pair<double, std::unique_ptr<Place>>> lists[2];
    return lists[int(e)];
}

// Versions are matched by their text rather than by ==, so a value that went through float still
// finds its template; stepTextsAndBackupNames shows float(2.61) printing as "2.61". When no
// template matches, the highest older one is copied and only the steps above it are run: with
// 0.913 and 1.1 built, asking for 1.5 copies 1.1.
const Place &templateAt(Engine e, double version)
{
    auto &list = templates(e);
    const Place *nearest = nullptr;
    double nearestVersion = -1;
    for (const auto &[v, place] : list) {
        if (upgrade::versionText(v) == upgrade::versionText(version))
            return *place;
        if (v < version && v > nearestVersion) {
            nearest = place.get();
            nearestVersion = v;
        }
    }
    // A null nearest gives an empty database, which the next block fills from the base version.
    auto place = std::make_unique<Place>(e, nearest);
    {
        Store s;
        s.open(ConnectionConfig::fromLocator(place->locator), true);
        // Only the first template of an engine is built from nothing; every later one starts from
        // a copy and runs just the missing steps.
        if (!nearest)
            upgrade::buildDatabase(s, upgrade::baseVersion, upgradeMoment);
        advance(s, version);
    }
    // The list holds unique_ptrs, so the reference returned here and the pointers kept as
    // `nearest` stay valid when the vector grows and moves its elements.
    list.emplace_back(version, std::move(place));
    return *list.back().second;
}

// The schema of a new database as the engine reports it.
QStringList newDatabaseCatalogue(Engine e)
{
    // Built once per engine: the new database exists only long enough for its catalogue to be
    // copied into the cache.
    static QHash<int, QStringList> known;
    if (!known.contains(int(e))) {
        TestDatabase fresh(e);
        known.insert(int(e), upgrade::catalogue(fresh.store()));
    }
    return known.value(int(e));
}

// A database of an older version, to fill with rows of that version's shape.
struct OldDatabase {
    // place is declared before m_store, so it is built (copied from the template) before the
    // constructor body opens the store. Destruction runs in reverse order, so the store and the
    // dump folder are gone before the place drops its PostgreSQL database.
    OldDatabase(Engine engine, double version) : place(engine, &templateAt(engine, version))
    {
        m_store.open(ConnectionConfig::fromLocator(place.locator));
    }
    Place place;
    Store m_store;
    QTemporaryDir dumps; // PostgreSQL backups

    Store &store() { return m_store; }
    // Only the moment and the dump folder are set; backup and target keep the defaults of
    // upgrade::Options, so the tests that use these options expect a backup and a climb to the
    // current version.
    upgrade::Options options()
    {
        upgrade::Options o;
        o.now = upgradeMoment;
        o.backupFolder = dumps.path();
        return o;
    }
    // Runs the whole chain from the database's own version with options(); failures come back as
    // upgrade::Failure exceptions.
    upgrade::Result upgrade() { return upgrade::run(store(), options()); }
};

// Table and column names hold blanks, accents and apostrophes ("Code personnel", "Prénom"), so
// every name put into SQL text goes through the engine's quoting.
QString qn(const QString &n)
{
    return Store::q(n);
}

void insert(Store &s, const QString &table, const QStringList &columns, const QVariantList &values)
{
    s.insertRow(table, columns, values);
}

QVariant value(Store &s, const QString &sql, const QVariantList &args = {})
{
    return s.scalar(sql, args);
}

// The table name is quoted, so names with blanks such as "Horaire annuel" work on both engines.
int count(Store &s, const QString &table)
{
    return s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qn(table))).toInt();
}

// Builds the column names of the old weekly layouts: ("Lundi", "apres midi") gives "Lundi apres
// midi".
QString dayColumn(const QString &day, const QString &part)
{
    return day + QLatin1Char(' ') + part;
}

// A file that cannot be opened yields an empty array, which never equals a 32-byte SHA-256 digest,
// so a file that vanished between two hashes shows up as a change.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The version a backup copy holds (SQLite).
double copyVersion(const QString &path)
{
    // The copy is opened as a database of its own, which proves it is a readable database and not
    // just a file with the right name.
    Store copy;
    copy.open(ConnectionConfig::fromLocator(path));
    return schema::databaseVersion(copy);
}

// Result of one run of the command line: the JSON object printed on standard output, empty when
// the output is not a JSON object, plus the text of standard error.
struct Run {
    int exitCode = -1;
    QJsonObject json;
    QString err;
};

// The program comes from the CALVENOR_CLI environment variable; the wait is bounded at two
// minutes.
Run cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(120000);
    Run r;
    r.exitCode = p.exitCode();
    r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clearing the lists destroys every template Place, which drops the PostgreSQL databases and
    // removes the SQLite folders before the process ends.
    void cleanupTestCase()
    {
        for (Engine e : test::engines())
            templates(e).clear();
    }

    // The ladder, applied in memory to the tables of the first versions,
    // yields exactly the schema description of a new database.
    void ladderReachesTheNewSchema()
    {
        const auto &steps = upgrade::ladder();
        // 43 steps from 0.911 up to the current version; the step counts in
        // upgradedSchemaIsTheNewOne_data depend on this total.
        QCOMPARE(int(steps.size()), 43);
        QCOMPARE(steps.front().version, 0.911);
        QCOMPARE(steps.back().version, schema::currentVersion);
        // Versions must rise strictly, so no version appears twice and the order of the list is
        // the order in which the steps run; the message names the first step found out of order.
        for (size_t i = 1; i < steps.size(); ++i)
            QVERIFY2(steps[i - 1].version < steps[i].version, qPrintable(steps[i].versionText()));
        // Compares the model the code declares now with the one obtained by applying every step,
        // in memory, to the base tables; each difference is one line of the message.
        const QStringList diff = upgrade::differences(upgrade::currentModel(), upgrade::modelAt(schema::currentVersion));
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
        // The tables of the first versions still hold the old weekly layouts.
        const upgrade::Model first = upgrade::modelAt(upgrade::baseVersion);
        // The base model must still hold the old layout tables that the first migrations convert,
        // and must not yet hold the table they convert into.
        QVERIFY(first.table(QStringLiteral("Horaire")));
        QVERIFY(first.table(QStringLiteral("Modele_semaine"))->column(QStringLiteral("Samedi soir")));
        QVERIFY(!first.table(QStringLiteral("Planning_hebdo")));
    }

    void stepTextsAndBackupNames_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // Looks a step up by exact version; a version missing from the ladder gives a default
        // Step, whose texts then fail the comparison.
        auto stepAt = [](double v) {
            for (const upgrade::Step &s : upgrade::ladder())
                if (s.version == v)
                    return s;
            return upgrade::Step{};
        };
        const QString general = QStringLiteral("Veuillez patienter pendant la mise à jour de la base de données.");
        // 0.975 keeps the general text with no label, while 0.977 and later steps append it:
        // version 1 is shown as "1.0" and 2.62 as "2.62.0".
        QTest::newRow("0.975 general text") << stepAt(0.975).statusText() << general;
        QTest::newRow("0.977 labelled") << stepAt(0.977).statusText() << general + QStringLiteral(" Version 0.977");
        QTest::newRow("1 labelled 1.0") << stepAt(1).statusText() << general + QStringLiteral(" Version 1.0");
        QTest::newRow("2.62") << stepAt(2.62).statusText() << general + QStringLiteral(" Version 2.62.0");
        // The failure text of a backup names the version without its dot, "0914".
        QTest::newRow("0.914 failed backup") << stepAt(0.914).backupFailure
                                             << QStringLiteral("Impossible de mettre à jour la base de données en 0914");
        // versionText gives the shortest form: 1 prints without decimals, and float(2.61), whose
        // double value is not exactly 2.61, still prints as "2.61".
        QTest::newRow("version texts") << QStringList{upgrade::versionText(0.911), upgrade::versionText(1), upgrade::versionText(2.5),
                                                      upgrade::versionText(float(2.61))}
                                              .join(QLatin1Char(' '))
                                       << QStringLiteral("0.911 1 2.5 2.61");
        // A ".db" extension, in either case, is replaced by the suffix; any other extension keeps
        // its text and gets the suffix appended, so "calvenor.2024" with "250" becomes
        // "calvenor.2024250".
        QTest::newRow("working file") << upgrade::backupFileName(QStringLiteral("/d/calvenor.db"), QStringLiteral("250"))
                                      << QStringLiteral("/d/calvenor.250");
        QTest::newRow("working file upper case") << upgrade::backupFileName(QStringLiteral("/d/CALVENOR.DB"), QStringLiteral("0917"))
                                                 << QStringLiteral("/d/CALVENOR.0917");
        QTest::newRow("archived year") << upgrade::backupFileName(QStringLiteral("/d/calvenor.2024"), QStringLiteral("250"))
                                       << QStringLiteral("/d/calvenor.2024250");
        QTest::newRow("other name") << upgrade::backupFileName(QStringLiteral("/d/ecole.db"), QStringLiteral("261"))
                                    << QStringLiteral("/d/ecole.db261");
    }
    void stepTextsAndBackupNames()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // From each older version the database arrives at the schema of a new
    // one, as the engine itself reports it, with its rows and counters.
    void upgradedSchemaIsTheNewOne_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("suffix");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::newRow(qPrintable(n + QStringLiteral(" first versions"))) << int(e) << upgrade::baseVersion << 43 << QStringLiteral("09");
            QTest::newRow(qPrintable(n + QStringLiteral(" 0.95"))) << int(e) << 0.95 << 35 << QStringLiteral("0950");
            QTest::newRow(qPrintable(n + QStringLiteral(" 1.5"))) << int(e) << 1.5 << 21 << QStringLiteral("150");
            QTest::newRow(qPrintable(n + QStringLiteral(" 2.0"))) << int(e) << 2.0 << 10 << QStringLiteral("201");
            QTest::newRow(qPrintable(n + QStringLiteral(" 2.5"))) << int(e) << 2.5 << 4 << QStringLiteral("250");
            QTest::newRow(qPrintable(n + QStringLiteral(" 2.61"))) << int(e) << 2.61 << 1 << QStringLiteral("261");
        }
    }
    void upgradedSchemaIsTheNewOne()
    {
        QFETCH(int, engine);
        QFETCH(double, from);
        QFETCH(int, steps);
        QFETCH(QString, suffix);
        // The database is a copy of the template of that version, so inserts below use the column
        // names of that version.
        OldDatabase old(test::fetchEngine(engine), from);
        Store &s = old.store();
        // Three persons; the last one is deleted, so its key must never come back.
        const QString P = QStringLiteral("Personnel");
        const QStringList names{QStringLiteral("Lefèvre"), QStringLiteral("O'Brien"), QStringLiteral("Dernier")};
        for (const QString &n : names)
            insert(s, P, {QStringLiteral("Nom"), QStringLiteral("Prénom")}, {n, QStringLiteral("Zoé")});
        // The highest key is taken from the table itself rather than from the insert order, then
        // that row is deleted, leaving a counter that has already passed a key no row holds any
        // more.
        const qint64 last = value(s, QStringLiteral("SELECT max(%1) FROM %2").arg(qn(QStringLiteral("Code personnel")), qn(P))).toLongLong();
        s.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(qn(P), qn(QStringLiteral("Code personnel"))), {last});
        // Only databases already at 2.61 have this column; the value 3 shows that 2.62 touches
        // nothing but the value 2.
        if (from >= 2.61)
            s.exec(QStringLiteral("UPDATE %1 SET %2 = 3").arg(qn(P), qn(QStringLiteral("Nbre_jour_conge_mois"))));

        QStringList statuses;
        upgrade::Options o = old.options();
        // The callback receives one text per step that runs, so the list must be as long as the
        // step count.
        o.status = [&](const QString &t) { statuses << t; };
        const upgrade::Result r = upgrade::run(s, o);
        QCOMPARE(r.steps, steps);
        QCOMPARE(statuses.size(), steps);
        // The starting version is compared as text, because a version read back from the database
        // need not be bit-equal to the literal.
        QCOMPARE(upgrade::versionText(r.from), upgrade::versionText(from));
        QCOMPARE(r.to, schema::currentVersion);
        QCOMPARE(schema::databaseVersion(s), schema::currentVersion);
        // A backup must exist on both engines: a file copy for SQLite, a dump in the dump folder
        // for PostgreSQL.
        QVERIFY(QFile::exists(r.backup));
        if (s.engine() == Engine::SQLite) {
            // The SQLite copy lies next to the database, and it still holds the starting version,
            // so it was taken before any step ran.
            QCOMPARE(QFileInfo(r.backup).fileName(), QStringLiteral("calvenor.") + suffix);
            QCOMPARE(upgrade::versionText(copyVersion(r.backup)), upgrade::versionText(from));
        } else {
            QVERIFY(QFileInfo(r.backup).fileName().endsWith(suffix + QStringLiteral(".dump")));
        }

        // The schema as the engine reports it equals a new database's.
        QCOMPARE(upgrade::catalogue(s), newDatabaseCatalogue(s.engine()));
        // The catalogue may not show column order, so each table's columns must also come back in
        // the order schema::tables declares them; a column appended at the end by a step would
        // fail here.
        for (const schema::Table &t : schema::tables()) {
            QStringList expected;
            for (const schema::Column &c : t.columns)
                expected << c.name;
            QCOMPARE(s.columnNames(t.name), expected);
        }

        // The rows are kept, and the counter goes on above every key ever given.
        QSqlQuery rows = s.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(qn(QStringLiteral("Nom")), qn(P), qn(QStringLiteral("Code personnel"))));
        QStringList kept;
        while (rows.next())
            kept << rows.value(0).toString();
        // Only the first two names remain, in key order, with their accents and apostrophe intact.
        QCOMPARE(kept, names.mid(0, 2));
        // If the three persons got keys 1 to 3, key 3 was deleted and must not be reused; a step
        // that rebuilt the table and reset its counter to the highest remaining key would give 3
        // again.
        const qint64 next = s.insert(P, {QStringLiteral("Nom")}, {QStringLiteral("Nouveau")}, QStringLiteral("Code personnel"));
        QVERIFY(next > last);
        // New rows take the declared defaults of the current schema.
        QCOMPARE(Store::single(value(s, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(qn(QStringLiteral("Nbre_jour_conge_mois")), qn(P), qn(QStringLiteral("Code personnel"))), {next})), 2.5f);
        QVERIFY(Store::boolean(value(s, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(qn(QStringLiteral("Astreinte")), qn(P), qn(QStringLiteral("Code personnel"))), {next})));
        // 2.62 gives 2.5 back only where the whole-number column held 2.
        QCOMPARE(Store::single(value(s, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(qn(QStringLiteral("Nbre_jour_conge_mois")), qn(P), qn(QStringLiteral("Nom"))), {names.at(0)})),
                 from >= 2.61 ? 3.0f : 2.5f);
    }

    // A database of the first versions: weekly layouts, annual planning,
    // permanence days, users, calendar and settings, migrated row by row.
    void firstVersionsMigrated_data() { test::addEngineRows(); }
    // Fills a base-version database with one row of each old shape, runs every step once, then
    // checks the values each step leaves behind.
    void firstVersionsMigrated()
    {
        QFETCH(int, engine);
        OldDatabase old(test::fetchEngine(engine), upgrade::baseVersion);
        Store &s = old.store();
        qint64 person = 0, tpl = 0;
        person = s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Prénom")},
                          {QStringLiteral("Martin"), QStringLiteral("Anne")}, QStringLiteral("Code personnel"));
        // Template: Monday 8:00-12:00 and 13:30-17:15; Tuesday morning of no
        // length; Wednesday morning ending before it starts; Saturday 9:00-11:45.
        tpl = s.insert(QStringLiteral("Modele_semaine"),
                       {QStringLiteral("Nom Semaine"), dayColumn(QStringLiteral("Lundi"), QStringLiteral("matin")),
                        dayColumn(QStringLiteral("Lundi"), QStringLiteral("midi")), dayColumn(QStringLiteral("Lundi"), QStringLiteral("apres midi")),
                        dayColumn(QStringLiteral("Lundi"), QStringLiteral("soir")), dayColumn(QStringLiteral("Mardi"), QStringLiteral("matin")),
                        dayColumn(QStringLiteral("Mardi"), QStringLiteral("midi")), dayColumn(QStringLiteral("Mercredi"), QStringLiteral("matin")),
                        dayColumn(QStringLiteral("Mercredi"), QStringLiteral("midi")), dayColumn(QStringLiteral("Samedi"), QStringLiteral("matin")),
                        dayColumn(QStringLiteral("Samedi"), QStringLiteral("midi"))},
                       {QStringLiteral("Cuisine"), QTime(8, 0), QTime(12, 0), QTime(13, 30), QTime(17, 15), QTime(8, 0), QTime(8, 0),
                        QTime(10, 0), QTime(9, 0), QTime(9, 0), QTime(11, 45)},
                       QStringLiteral("Code semaine"));
        // A person's own layout (Friday afternoon), and one of a person who no longer exists.
        for (qint64 owner : {person, person + 100})
            insert(s, QStringLiteral("Horaire"),
                   {QStringLiteral("Code personnel"), dayColumn(QStringLiteral("Vendredi"), QStringLiteral("apres midi")),
                    dayColumn(QStringLiteral("Vendredi"), QStringLiteral("soir"))},
                   {owner, QTime(14, 0), QTime(16, 30)});
        // Two weeks of planning: one of the template, one of a template that is gone.
        for (qint64 code : {tpl, tpl + 100})
            insert(s, QStringLiteral("Horaire annuel"),
                   {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                   {person, code == tpl ? QDate(2004, 9, 6) : QDate(2004, 9, 13), code});
        // This permanence day must come out with type 1.
        insert(s, QStringLiteral("Jours_travailles"), {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures")},
               {person, QDate(2004, 10, 25), 7.0});
        // Two users, so the rights step must write 2 × 5 = 10 rows of "Droit".
        for (const QString &u : {QStringLiteral("admin"), QStringLiteral("secrétariat")})
            s.insert(QStringLiteral("Utilisateur"), {QStringLiteral("Nom")}, {u}, QStringLiteral("Code"));
        insert(s, QStringLiteral("Absences"), {QStringLiteral("Code personnel"), QStringLiteral("Notes")}, {person, QStringLiteral("Grippe")});
        // One calendar row; step 1.71 must turn it into three.
        insert(s, QStringLiteral("Vacances"),
               {QStringLiteral("Zone"), QStringLiteral("debut annee"), QStringLiteral("fin toussaint"), QStringLiteral("fin annee")},
               {QStringLiteral("B"), QDate(2004, 9, 2), QDate(2004, 11, 4), QDate(2005, 7, 2)});

        // From the base version all 43 steps run in one call.
        const upgrade::Result r = old.upgrade();
        QCOMPARE(r.steps, 43);

        // 0.95: one activity per half day that lasts, to be completed; the
        // layout of a person who no longer exists is not converted.
        const qint64 noSa = value(s, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(qn(QStringLiteral("Numero secteur")), qn(QStringLiteral("Secteur_activite")), qn(QStringLiteral("Nom"))), {QStringLiteral(" Aucun")}).toLongLong();
        const qint64 noSg = value(s, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(qn(QStringLiteral("Numero secteur")), qn(QStringLiteral("Secteur_geographique")), qn(QStringLiteral("Nom"))), {QStringLiteral(" Aucun")}).toLongLong();
        struct Activity {
            int day;
            QTime start, end;
            float hours;
            QString text;
            bool work;
            float factor;
            qint64 sa, sg;
        };
        auto activities = [&](const QString &table, const QString &owner, qint64 id) {
            QSqlQuery q = s.select(QStringLiteral("SELECT \"Jour semaine\", \"Heure debut\", \"Heure fin\", \"Duree\", \"Description\", "
                                                  "\"Temps_travail\", \"Majoration\", \"Numero secteur activite\", \"Numero secteur geographique\" "
                                                  "FROM %1 WHERE %2 = ? ORDER BY 1, 2").arg(qn(table), qn(owner)),
                                   {id});
            std::vector<Activity> out;
            while (q.next())
                out.push_back({q.value(0).toInt(), Store::time(q.value(1)), Store::time(q.value(2)), Store::single(q.value(3)),
                               Store::text(q.value(4)), Store::boolean(q.value(5)), Store::single(q.value(6)),
                               qint64(q.value(7).toDouble()), qint64(q.value(8).toDouble())});
            return out;
        };
        // Only day, times and hours are taken from the expected row; every converted activity must
        // have the text "A completer", count as work time, carry a factor of 1 and point at both "
        // Aucun" sectors.
        auto converted = [&](const Activity &a, const Activity &want) {
            return a.day == want.day && a.start == want.start && a.end == want.end && a.hours == want.hours
                && a.text == QStringLiteral("A completer") && a.work && a.factor == 1.0f && a.sa == noSa && a.sg == noSg;
        };
        const auto templateRows = activities(QStringLiteral("Detail_modele_semaine"), QStringLiteral("Code semaine"), tpl);
        // Monday 8:00-12:00 gives 4 h, 13:30-17:15 gives 3.75 h and Saturday (day 6) 9:00-11:45
        // gives 2.75 h. Tuesday (zero length) and Wednesday (end before start) yield no activity,
        // hence three rows and not five.
        const std::vector<Activity> expected{{1, QTime(8, 0), QTime(12, 0), 4.0f, {}, true, 1, 0, 0},
                                             {1, QTime(13, 30), QTime(17, 15), 3.75f, {}, true, 1, 0, 0},
                                             {6, QTime(9, 0), QTime(11, 45), 2.75f, {}, true, 1, 0, 0}};
        QCOMPARE(int(templateRows.size()), 3);
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(converted(templateRows[i], expected[i]), qPrintable(QString::number(i)));
        // Friday is day 5, and 14:00-16:30 gives 2.5 h.
        const auto fixed = activities(QStringLiteral("Planning_hebdo"), QStringLiteral("Code personnel"), person);
        QCOMPARE(int(fixed.size()), 1);
        QVERIFY(converted(fixed[0], {5, QTime(14, 0), QTime(16, 30), 2.5f, {}, true, 1, 0, 0}));
        // The table holds one row in all, so the layout of the missing person produced nothing.
        QCOMPARE(count(s, QStringLiteral("Planning_hebdo")), 1);

        // 0.915: the week of a missing template is gone.
        QCOMPARE(count(s, QStringLiteral("Horaire annuel")), 1);
        // 0.912: permanence types, numbered in order; every permanence day is "S".
        QCOMPARE(Store::text(value(s, QStringLiteral("SELECT \"Nom type\" FROM \"Type_permanence\" WHERE \"Numero type\" = 1"))), QStringLiteral("S"));
        // The third type is checked by its comment, which shows the types were numbered in the
        // order the step writes them.
        QCOMPARE(Store::text(value(s, QStringLiteral("SELECT \"Commentaire\" FROM \"Type_permanence\" WHERE \"Numero type\" = 3"))), QStringLiteral("Service général"));
        QCOMPARE(value(s, QStringLiteral("SELECT \"Type permanence\" FROM \"Jours_travailles\"")).toInt(), 1);

        // The person's starting values, step by step; "Astreinte" was added as
        // "no" for the persons already there (its default serves new rows).
        QSqlQuery p = s.select(QStringLiteral(
            "SELECT \"Horaire fixe\", \"Debut\", \"Fin\", \"Titulaire\", \"Total_temps_travail_annuel\", \"Total_heure_theorique\", "
            "\"Heure libre\", \"Astreinte\", \"Travaille_samedi\", \"Contrat_avenir\", \"travail_nuit\", \"duree_jour_contractuel\", "
            "\"vacances_scolaires\", \"Travail_annee_civile\", \"Nbre_jour_conge_mois\", \"Id_categorie\" FROM \"Personnel\""));
        QVERIFY(p.next());
        QVERIFY(Store::boolean(p.value(0)));
        QCOMPARE(Store::date(p.value(1)), QDate(2004, 1, 1));
        QCOMPARE(Store::date(p.value(2)), QDate(2004, 12, 31));
        QVERIFY(Store::boolean(p.value(3)));
        QCOMPARE(Store::single(p.value(4)), 1586.0f);
        QCOMPARE(Store::single(p.value(5)), 0.0f);
        // The null check comes first because it alone tells a stored 0 from an absent value,
        // whatever Store::single makes of a null.
        QVERIFY(!p.value(6).isNull());
        QCOMPARE(Store::single(p.value(6)), 0.0f);
        QVERIFY(!Store::boolean(p.value(7)));
        QVERIFY(Store::boolean(p.value(8)));
        QVERIFY(!Store::boolean(p.value(9)));
        QVERIFY(!Store::boolean(p.value(10)));
        QCOMPARE(Store::single(p.value(11)), 7.0f);
        QVERIFY(Store::boolean(p.value(12)));
        QVERIFY(!Store::boolean(p.value(13)));
        QCOMPARE(Store::single(p.value(14)), 2.5f);
        // The category key is kept before finish(), which frees the result set before the next
        // statement runs on the same connection.
        const qint64 category = p.value(15).toLongLong();
        p.finish();
        QCOMPARE(Store::text(value(s, QStringLiteral("SELECT \"Nom\" FROM \"Categorie_personnel\" WHERE \"Id_categorie\" = ?"), {category})), QStringLiteral(" Aucune"));

        // 1.5: every user an administrator with "Ecriture" on each of the five categories.
        QCOMPARE(value(s, QStringLiteral("SELECT count(*) FROM \"Utilisateur\" WHERE \"Droit\" = ?"), {QStringLiteral("Administrateur")}).toInt(), 2);
        // Two users times five categories: every right is "Ecriture", since the total count is 10
        // as well.
        QCOMPARE(value(s, QStringLiteral("SELECT count(*) FROM \"Droit\" WHERE \"Niveau_droit\" = ?"), {QStringLiteral("Ecriture")}).toInt(), 10);
        QCOMPARE(count(s, QStringLiteral("Droit")), 10);

        // 1.601 and 2.3: the absence keeps its notes and gets its reason and status.
        QSqlQuery a = s.select(QStringLiteral("SELECT \"Notes\", \"Motif\", \"Statut\" FROM \"Absences\""));
        QVERIFY(a.next());
        QCOMPARE(Store::text(a.value(0)), QStringLiteral("Grippe"));
        // The new reason column holds a single blank rather than an empty or null value.
        QCOMPARE(Store::text(a.value(1)), QStringLiteral(" "));
        QCOMPARE(Store::text(a.value(2)), QStringLiteral("Sans récupération"));
        a.finish();

        // 1.71: the one calendar row is the current year, between the years before and after.
        QSqlQuery v = s.select(QStringLiteral("SELECT \"Zone\", \"debut annee\", \"fin toussaint\", \"fin annee\", \"annee_en_cours\", \"debut noel\" FROM \"Vacances\" ORDER BY \"debut annee\""));
        // Ordered by start, the original row is the middle one; the step added the rows a year
        // before and a year after with the same zone, shifted dates and no Christmas date, and
        // only the original is marked current.
        const QList<int> years{2003, 2004, 2005};
        for (int year : years) {
            QVERIFY(v.next());
            QCOMPARE(Store::text(v.value(0)), QStringLiteral("B"));
            QCOMPARE(Store::date(v.value(1)), QDate(year, 9, 2));
            QCOMPARE(Store::date(v.value(2)), QDate(year, 11, 4));
            QCOMPARE(Store::date(v.value(3)), QDate(year + 1, 7, 2));
            QCOMPARE(Store::boolean(v.value(4)), year == 2004);
            QVERIFY(v.value(5).isNull());
        }
        v.finish();

        // The settings of every step, and the dates of the last steps.
        QSqlQuery c = s.select(QStringLiteral(
            "SELECT \"Couleur planning\", \"Couleur absence\", \"couleur ferie\", \"couleur_week_end\", \"Couleur_vacance\", "
            "\"libelle_fond_semaine\", \"libelle_fond_semaine_modifie\", \"Suite_bureautique\", \"jour_conge_defaut\", \"Jtl\", "
            "\"Duree_temps_travail_jour_ferie\", \"Collectivite_locale\", \"Commun libre\", \"Samedi_travaille\", \"Verrou_temp_liste_jour\", "
            "\"Assistant_creation_personne\", \"duree_astreinte\" FROM \"Constantes\""));
        QVERIFY(c.next());
        QCOMPARE(Store::text(c.value(0)), QStringLiteral("Secteur d'activité"));
        QCOMPARE(c.value(1).toLongLong(), 16777215LL);
        QCOMPARE(c.value(2).toLongLong(), 65280LL);
        QCOMPARE(c.value(3).toLongLong(), 0x8000000FLL);
        QCOMPARE(c.value(4).toLongLong(), 12632319LL);
        QCOMPARE(Store::text(c.value(5)), QStringLiteral("Travail"));
        QCOMPARE(Store::text(c.value(6)), QStringLiteral("Semaine modifiée"));
        QCOMPARE(Store::text(c.value(7)), QStringLiteral("Microsoft Office"));
        QCOMPARE(c.value(8).toInt(), 32);
        QVERIFY(!Store::boolean(c.value(9)));
        QCOMPARE(c.value(10).toInt(), 0);
        QCOMPARE(Store::text(c.value(11)), QStringLiteral("Autres collectivités"));
        QVERIFY(Store::boolean(c.value(12)));
        QVERIFY(Store::boolean(c.value(13)));
        QCOMPARE(Store::dateTime(c.value(14)), upgradeMoment);
        QVERIFY(Store::boolean(c.value(15)));
        QCOMPARE(Store::single(c.value(16)), 7.0f);
        c.finish();
        // "Last_version" must equal the build's CALVENOR_VERSION, and both date columns the moment
        // passed in the options.
        QSqlQuery sys = s.select(QStringLiteral("SELECT \"Chemin sauvegarde\", \"Last_version\", \"Sauvegarde_automatique\", "
                                                "\"Date_derniere_sauvegarde\", \"date_dernier_compactage\" FROM \"Systeme\""));
        QVERIFY(sys.next());
        QCOMPARE(Store::text(sys.value(0)), QStringLiteral("C:\\"));
        QCOMPARE(Store::text(sys.value(1)), QStringLiteral(CALVENOR_VERSION));
        QVERIFY(Store::boolean(sys.value(2)));
        QCOMPARE(Store::dateTime(sys.value(3)), upgradeMoment);
        QCOMPARE(Store::dateTime(sys.value(4)), upgradeMoment);
    }

    // A database of version 1.1: week records numbered one too high, activities
    // without sectors, categories still as text.
    void weekRecordsSectorsAndCategoriesMigrated_data() { test::addEngineRows(); }
    void weekRecordsSectorsAndCategoriesMigrated()
    {
        QFETCH(int, engine);
        OldDatabase old(test::fetchEngine(engine), 1.1);
        Store &s = old.store();
        QList<qint64> persons;
        // "TOS" matches a category as written, " vie scolaire " only once case and blanks are
        // ignored, and "Cuisine" matches none.
        for (const QString &atos : {QStringLiteral("TOS"), QStringLiteral(" vie scolaire "), QStringLiteral("Cuisine")})
            persons << s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Atos")}, {QStringLiteral("X"), atos},
                                QStringLiteral("Code personnel"));
        // Week numbers as stored before 1.4: 36, 2, 35 and 1 (the last two go).
        QMap<int, qint64> weeks;
        // Each week gets two detail rows, one in sector 0 and one in sector 4, so 8 detail rows go
        // in before the upgrade.
        for (int n : {36, 2, 35, 1}) {
            weeks[n] = s.insert(QStringLiteral("Horaire_reel"), {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine")},
                                {persons.at(0), n}, QStringLiteral("Numero horaire"));
            for (double sector : {0.0, 4.0})
                insert(s, QStringLiteral("Detail_horaire_reel"),
                       {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Duree"),
                        QStringLiteral("Numero secteur activite")},
                       {weeks[n], QDate(2005, 9, 5), 2.0, sector});
        }
        // Options default to the current version, so every step above 1.1 runs.
        old.upgrade();

        QSqlQuery w = s.select(QStringLiteral("SELECT \"Numero horaire\", \"Numero semaine\", \"date_debut\" FROM \"Horaire_reel\" ORDER BY 1"));
        QList<QVariantList> rows;
        while (w.next())
            rows << QVariantList{w.value(0).toLongLong(), w.value(1).toInt(), Store::date(w.value(2))};
        w.finish();
        // 36 -> 35: 1 January 2005 + 245 days is Saturday 3 September 2005, in the week of Monday 29 August;
        // 2 -> 1: Sunday 8 January 2006 gives the following Monday.
        const QList<QVariantList> expected{{weeks[36], 35, QDate(2005, 8, 29)}, {weeks[2], 1, QDate(2006, 1, 9)}};
        QCOMPARE(rows, expected);
        // The detail rows of the weeks that went, went with them; sector 0 became " Aucun".
        QCOMPARE(count(s, QStringLiteral("Detail_horaire_reel")), 4);
        const qint64 noSa = value(s, QStringLiteral("SELECT \"Numero secteur\" FROM \"Secteur_activite\" WHERE \"Nom\" = ?"), {QStringLiteral(" Aucun")}).toLongLong();
        // Of the two kept weeks, each has one row of sector 0, now the " Aucun" sector, and one of
        // sector 4, so both counts are 2.
        QCOMPARE(value(s, QStringLiteral("SELECT count(*) FROM \"Detail_horaire_reel\" WHERE \"Numero secteur activite\" = ?"), {double(noSa)}).toInt(), 2);
        QCOMPARE(value(s, QStringLiteral("SELECT count(*) FROM \"Detail_horaire_reel\" WHERE \"Numero secteur activite\" = 4")).toInt(), 2);
        // The geographic sector column, absent in 1.1, is filled in every row.
        QCOMPARE(value(s, QStringLiteral("SELECT count(*) FROM \"Detail_horaire_reel\" WHERE \"Numero secteur geographique\" IS NULL")).toInt(), 0);
        // The two overtime columns get 0 and false in all four remaining rows.
        QCOMPARE(value(s, QStringLiteral("SELECT count(*) FROM \"Detail_horaire_reel\" WHERE \"heure_supp\" = 0 AND \"heure_supp_regularise\" = ?"), {false}).toInt(), 4);

        // Categories from the old text, without regard to case or blanks; " Aucune" otherwise.
        QStringList given;
        for (qint64 id : persons)
            given << Store::text(value(s, QStringLiteral("SELECT c.\"Nom\" FROM \"Personnel\" p JOIN \"Categorie_personnel\" c "
                                                         "ON c.\"Id_categorie\" = p.\"Id_categorie\" WHERE p.\"Code personnel\" = ?"),
                                       {id}));
        QCOMPARE(given, (QStringList{QStringLiteral("TOS"), QStringLiteral("Vie scolaire"), QStringLiteral(" Aucune")}));
    }

    // 1.71 on a calendar of several rows: the rows that contain 1 January of
    // the school year in progress become current.
    void currentSchoolYearChosen_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<bool>>("current");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::newRow(qPrintable(n + QStringLiteral(" June: 1 January of this year"))) << int(e) << QDateTime(QDate(2005, 6, 15), QTime(10, 0)) << QList<bool>{true, false, false};
            QTest::newRow(qPrintable(n + QStringLiteral(" August: 1 January of next year"))) << int(e) << QDateTime(QDate(2005, 8, 1), QTime(10, 0)) << QList<bool>{false, true, false};
            QTest::newRow(qPrintable(n + QStringLiteral(" no row contains it"))) << int(e) << QDateTime(QDate(2007, 10, 1), QTime(10, 0)) << QList<bool>{false, false, false};
        }
    }
    void currentSchoolYearChosen()
    {
        QFETCH(int, engine);
        QFETCH(QDateTime, now);
        QFETCH(QList<bool>, current);
        // From 1.7 with target 1.71, only the calendar step runs, at the moment given in the row.
        OldDatabase old(test::fetchEngine(engine), 1.7);
        Store &s = old.store();
        for (int year : {2004, 2005, 2006})
            insert(s, QStringLiteral("Vacances"), {QStringLiteral("Zone"), QStringLiteral("debut annee"), QStringLiteral("fin annee")},
                   {QStringLiteral("C"), QDate(year, 9, 1), QDate(year + 1, 7, 1)});
        upgrade::Options o = old.options();
        o.now = now;
        o.target = 1.71;
        QCOMPARE(upgrade::run(s, o).steps, 1);
        QSqlQuery v = s.select(QStringLiteral("SELECT \"annee_en_cours\" FROM \"Vacances\" ORDER BY \"debut annee\""));
        QList<bool> marks;
        while (v.next())
            marks << Store::boolean(v.value(0));
        QCOMPARE(marks, current);
        // With several rows no calendar row is added, unlike the single row of
        // firstVersionsMigrated.
        QCOMPARE(count(s, QStringLiteral("Vacances")), 3);
    }

    // A step that fails is rolled back whole: the database keeps the version
    // and the schema of the step before, with every row, and the backup is there.
    void failedStepKeepsPreviousVersion_data() { test::addEngineRows(); }
    void failedStepKeepsPreviousVersion()
    {
        QFETCH(int, engine);
        // Starts at 0.913 so that one step, 0.914, succeeds before the failing one.
        OldDatabase old(test::fetchEngine(engine), 0.913);
        Store &s = old.store();
        const qint64 person = s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Martin")}, QStringLiteral("Code personnel"));
        const qint64 tpl = s.insert(QStringLiteral("Modele_semaine"), {QStringLiteral("Nom Semaine")}, {QStringLiteral("A")}, QStringLiteral("Code semaine"));
        // Two plannings of the same week: the key that 0.915 declares refuses them.
        for (int i = 0; i < 2; ++i)
            insert(s, QStringLiteral("Horaire annuel"),
                   {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")},
                   {person, QDate(2004, 9, 6), tpl});
        try {
            old.upgrade();
            QFAIL("the step 0.915 should have failed");
        } catch (const upgrade::Failure &f) {
            // 0.914 was committed before 0.915 failed, so the kept version is 0.914, and the title
            // names it without its dot.
            QCOMPARE(f.kind(), upgrade::Failure::Kind::StepFailed);
            QCOMPARE(upgrade::versionText(f.kept()), QStringLiteral("0.914"));
            QVERIFY(f.title().startsWith(QStringLiteral("Mise à jour base de données 0914 - Erreur n°")));
            QVERIFY(f.text().contains(QStringLiteral("version 0.915 n'a pas abouti")));
            QVERIFY(f.text().contains(QStringLiteral("reste en version 0.914")));
            // The message shows the backup path with the platform's separators, so the user can
            // find the copy.
            QVERIFY(f.text().contains(QDir::toNativeSeparators(f.backup())));
            QVERIFY(QFile::exists(f.backup()));
            if (s.engine() == Engine::SQLite) {
                // The copy was taken once, before the first step, so it holds 0.913 while the
                // database itself now holds 0.914.
                QCOMPARE(QFileInfo(f.backup()).fileName(), QStringLiteral("calvenor.0913"));
                QCOMPARE(upgrade::versionText(copyVersion(f.backup())), QStringLiteral("0.913"));
            }
        }
        QCOMPARE(upgrade::versionText(schema::databaseVersion(s)), QStringLiteral("0.914"));
        // Both duplicate plannings remain: the failed step's deletions and changes were undone
        // with it.
        QCOMPARE(count(s, QStringLiteral("Horaire annuel")), 2);
        QCOMPARE(count(s, QStringLiteral("Personnel")), 1);
        // Exactly the schema of a database built at 0.914, foreign keys at work again.
        OldDatabase reference(s.engine(), 0.914);
        QCOMPARE(upgrade::catalogue(s), upgrade::catalogue(reference.store()));
        // After a failed SQLite step, foreign key enforcement must be back on.
        if (s.engine() == Engine::SQLite)
            QCOMPARE(s.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    }

    // A current database, a newer one and one whose tables do not match its
    // version: nothing is written, no copy is made.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<int>("engine");
        // The other values are upgrade::Failure::Kind values cast to int.
        QTest::addColumn<int>("kind"); // -1: nothing to do
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e);
            QTest::newRow(qPrintable(n + QStringLiteral(" current"))) << int(e) << -1;
            QTest::newRow(qPrintable(n + QStringLiteral(" newer"))) << int(e) << int(upgrade::Failure::Kind::NewerDatabase);
            QTest::newRow(qPrintable(n + QStringLiteral(" unknown structure"))) << int(e) << int(upgrade::Failure::Kind::UnknownStructure);
        }
    }
    void refusalsWriteNothing()
    {
        QFETCH(int, engine);
        QFETCH(int, kind);
        // Exactly one of the two is engaged: an old database for the unknown structure, a new one
        // otherwise.
        std::optional<TestDatabase> fresh;
        std::optional<OldDatabase> old;
        double version = schema::currentVersion;
        if (kind == int(upgrade::Failure::Kind::UnknownStructure)) {
            // A 2.5 database with one table dropped no longer matches the tables of its version.
            version = 2.5;
            old.emplace(test::fetchEngine(engine), version);
            old->store().exec(QStringLiteral("DROP TABLE \"Decompte_heure_sa\""));
        } else {
            fresh.emplace(test::fetchEngine(engine));
            if (kind == int(upgrade::Failure::Kind::NewerDatabase)) {
                // 2.7 is above the current 2.62, so the database claims to come from a newer
                // program.
                version = 2.7;
                fresh->store().exec(QStringLiteral("UPDATE \"Systeme\" SET \"Version de la base\" = ?"), {version});
            }
        }
        Store &s = old ? old->store() : fresh->store();
        QTemporaryDir dumps;
        const QStringList before = upgrade::catalogue(s);
        // The file is empty on PostgreSQL, so the checks on files and hashes apply only to SQLite.
        const QString file = s.config().file;
        // The folder listing before the run must be the same after it: no copy may appear.
        const QStringList filesBefore = file.isEmpty() ? QStringList() : QDir(QFileInfo(file).path()).entryList(QDir::Files);
        const QByteArray hash = file.isEmpty() ? QByteArray() : fileHash(file);
        // Unlike OldDatabase::options(), no moment is set here, because a refusal writes nothing
        // dated.
        upgrade::Options o;
        o.backupFolder = dumps.path();
        try {
            const upgrade::Result r = upgrade::run(s, o);
            // Returning without an exception is right only for the current database, with no step
            // and no backup.
            QCOMPARE(kind, -1);
            QCOMPARE(r.steps, 0);
            QVERIFY(r.backup.isEmpty());
        } catch (const upgrade::Failure &f) {
            QCOMPARE(int(f.kind()), kind);
            // A refusal message quotes the database's own version and says that the database was
            // not changed.
            QVERIFY(f.text().contains(upgrade::versionText(version)));
            QVERIFY(f.text().contains(QStringLiteral("n'a pas été modifiée")));
        }
        QCOMPARE(upgrade::versionText(schema::databaseVersion(s)), upgrade::versionText(version));
        QCOMPARE(upgrade::catalogue(s), before);
        QVERIFY(QDir(dumps.path()).isEmpty());
        if (!file.isEmpty()) {
            QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), filesBefore);
            QCOMPARE(fileHash(file), hash);
        }
    }

    // A damaged file is neither copied nor upgraded: the check before the
    // backup stops the chain with the message of the failed backup.
    void damagedFileIsNotUpgraded()
    {
        // The index's root page is damaged rather than a table, so the version can still be read
        // before and after the attempt, while the integrity check before the backup fails.
        OldDatabase old(Engine::SQLite, 2.5);
        Store &s = old.store();
        const int page = s.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"),
                                  {QStringLiteral("ix_Historique_Code personnel")}).toInt();
        const int pageSize = s.scalar(QStringLiteral("PRAGMA page_size")).toInt();
        const QString file = s.config().file;
        // The connection is closed before the bytes are overwritten, then reopened, so it reads
        // the damaged file and not pages it already holds.
        s.close();
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1, so page n starts at (n - 1) × page size; 64 bytes of
            // 0xff destroy the page header.
            QVERIFY(f.seek(qint64(page - 1) * pageSize));
            f.write(QByteArray(64, '\xff'));
        }
        s.open(ConnectionConfig::fromLocator(file));
        try {
            old.upgrade();
            QFAIL("a damaged file should not be upgraded");
        } catch (const upgrade::Failure &f) {
            QCOMPARE(f.kind(), upgrade::Failure::Kind::BackupFailed);
            QCOMPARE(f.title(), QStringLiteral("Mise à jour Calvenor 2.5.1"));
            QVERIFY(f.text().startsWith(QStringLiteral("Impossible de mettre à jour la base de données")));
            QVERIFY(f.text().contains(QStringLiteral("vérification de l'intégrité")));
            QVERIFY(f.text().contains(QStringLiteral("reste en version 2.5")));
        }
        QCOMPARE(upgrade::versionText(schema::databaseVersion(s)), QStringLiteral("2.5"));
        // Only the database file is in the folder: no copy was written before the refusal.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QStringLiteral("calvenor.db")});
    }

    // A copy left by an earlier attempt is never replaced.
    void existingCopyIsKept()
    {
        OldDatabase old(Engine::SQLite, 2.5);
        // "calvenor.250" is the name a 2.5 backup would take, so an upgrade from 2.5 meets it
        // already there.
        const QString earlier = QFileInfo(old.store().config().file).dir().filePath(QStringLiteral("calvenor.250"));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("copie précédente");
        }
        const upgrade::Result r = old.upgrade();
        // The new copy gets "_2" appended, holds 2.5, and the earlier file keeps its bytes.
        QCOMPARE(QFileInfo(r.backup).fileName(), QStringLiteral("calvenor.250_2"));
        QCOMPARE(upgrade::versionText(copyVersion(r.backup)), QStringLiteral("2.5"));
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("copie précédente"));
    }

    void commandLine()
    {
        OldDatabase old(Engine::SQLite, 1.3);
        const qint64 person = old.store().insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Martin")}, QStringLiteral("Code personnel"));
        // Week 10 is stored as 1.3 stores it; after the upgrade it must be 9, lowered by one only
        // once.
        insert(old.store(), QStringLiteral("Horaire_reel"), {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine")}, {person, 10});
        const QString file = old.store().config().file;
        // The store is closed so that only the command-line processes use the file.
        old.store().close();

        // "version" prints the stored version as text in a one-key JSON object.
        Run v = cli({QStringLiteral("--db"), file, QStringLiteral("version")});
        QCOMPARE(v.exitCode, 0);
        QCOMPARE(v.json, (QJsonObject{{QStringLiteral("schema_version"), QStringLiteral("1.3")}}));

        // Two workstations upgrading at the same moment: the steps run once.
        QProcess first, second;
        // Both processes start before either is waited for, so they may open the database while
        // the other is upgrading.
        for (QProcess *p : {&first, &second})
            p->start(qEnvironmentVariable("CALVENOR_CLI"), {QStringLiteral("--db"), file, QStringLiteral("upgrade")});
        QList<QJsonObject> outputs;
        for (QProcess *p : {&first, &second}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            outputs << QJsonDocument::fromJson(p->readAllStandardOutput()).object();
        }
        // The steps may all fall to one process or be shared between the two; only their sum, the
        // 23 steps from 1.3 to 2.62, is checked.
        int steps = 0;
        for (const QJsonObject &o : outputs) {
            QCOMPARE(o.value(QStringLiteral("to")).toString(), QStringLiteral("2.62"));
            steps += o.value(QStringLiteral("steps")).toInt();
        }
        QCOMPARE(steps, 23);
        // The backup of the 1.3 database is named with suffix "130".
        QVERIFY(QFile::exists(QFileInfo(file).dir().filePath(QStringLiteral("calvenor.130"))));
        Store check;
        check.open(ConnectionConfig::fromLocator(file));
        QCOMPARE(check.scalar(QStringLiteral("SELECT \"Numero semaine\" FROM \"Horaire_reel\"")).toInt(), 9); // lowered once
        // Writing 3.1, above the current version, makes the next upgrade a refusal.
        check.exec(QStringLiteral("UPDATE \"Systeme\" SET \"Version de la base\" = 3.1"));
        check.close();

        // A newer database is refused, nothing written.
        Run newer = cli({QStringLiteral("--db"), file, QStringLiteral("upgrade")});
        QCOMPARE(newer.exitCode, 1);
        QVERIFY(newer.err.contains(QStringLiteral("version 3.1")));
        // The refusal fits in a single line on standard error.
        QCOMPARE(newer.err.trimmed().count(QLatin1Char('\n')), 0);
        Run bad = cli({QStringLiteral("--db"), file, QStringLiteral("version"), QStringLiteral("extra")});
        // An extra argument after "version" gives exit code 2, apart from the refusal's 1.
        QCOMPARE(bad.exitCode, 2);

        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("calvenor.db"));
        // "init" creates a database at the current version, so the upgrade that follows finds
        // nothing to do.
        QCOMPARE(cli({QStringLiteral("--db"), fresh, QStringLiteral("init")}).exitCode, 0);
        Run current = cli({QStringLiteral("--db"), fresh, QStringLiteral("upgrade")});
        QCOMPARE(current.exitCode, 0);
        // With no step run, "backup" is JSON null rather than an empty string.
        QCOMPARE(current.json, (QJsonObject{{QStringLiteral("from"), QStringLiteral("2.62")}, {QStringLiteral("to"), QStringLiteral("2.62")},
                                            {QStringLiteral("steps"), 0}, {QStringLiteral("backup"), QJsonValue::Null}}));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
