// The database as a whole: backup and restore (with the files a restore must
// refuse), the annual roll-over (whole, or not at all), the check and the
// compaction, the table repairs, another workstation blocking the operations
// that replace the data, and the command line's commands — on both engines.
#include "admin/dbfiles.h"
#include "admin/rollover.h"
#include "admin/tablerepairs.h"
#include "admin/workstations.h"
#include "demo/demo.h"
#include "store/schema.h"
#include "store/upgrade.h"
#include "store/workstation.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>

using namespace calvenor;
using namespace calvenor::admin;

namespace {

// The fixed "today" handed to the demo generator and to every TestDatabase. 2025-10-06 is the
// Monday of ISO week 41, which is why seed stores week 41 with that date as its start.
const QDate kToday(2025, 10, 6);
// The fixed moment of the backups and restores. The names slot shows how it turns into a file-name
// suffix: hour and minute "1530", then day, month and year "12122026".
const QDateTime kWhen(QDate(2026, 12, 12), QTime(15, 30));

// Shorthand that quotes a table or column name written as a UTF-8 literal, for building the SQL
// below.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// The where text is spliced in as written, so callers pass a whole "WHERE ..." clause whose
// placeholders are bound from values. An empty where counts the whole table.
qint64 count(Store &store, const QString &table, const QString &where = {}, const QVariantList &values = {})
{
    return store.scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(Store::q(table), where), values).toLongLong();
}

// A demo school of a few persons, with actual hours and the work tables
// filled too, so that every yearly table has rows.
void seed(Store &store, int persons = 6)
{
    // Persons and today are the only options set here, so the rest of the demo follows the
    // generator's own defaults.
    demo::DemoOptions options;
    options.persons = persons;
    options.today = kToday;
    demo::generateDemoSchool(store, options);
    // Every person code is read into a list first, so the select is fully walked before the loop
    // below starts inserting.
    QSqlQuery codes = store.select(QStringLiteral("SELECT %1 FROM %2").arg(q("Code personnel"), q("Personnel")));
    QList<qint64> all;
    while (codes.next())
        all << codes.value(0).toLongLong();
    for (qint64 code : all) {
        // One actual-hours week per person, week 41 starting on kToday. The generated key "Numero
        // horaire" comes back so the detail row can point to it.
        const qint64 week = store.insert(QStringLiteral("Horaire_reel"),
                                         {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                         {code, 41, QDate(2025, 10, 6)}, QStringLiteral("Numero horaire"));
        // A single 7-hour day inside that week, so Detail_horaire_reel has rows for the roll-over
        // to empty.
        store.insertRow(QStringLiteral("Detail_horaire_reel"),
                        {QStringLiteral("Numero horaire"), QStringLiteral("Jour"), QStringLiteral("Duree")}, {week, QDate(2025, 10, 6), 7.0});
        // The name is a placeholder; only the row's existence for each person matters.
        store.insertRow(QStringLiteral("Decompte_heure_sa"), {QStringLiteral("Id_personnel"), QStringLiteral("Nom")}, {code, QStringLiteral("x")});
    }
    // One row in Temp_liste_jour, so the roll-over has something to delete there and logs that
    // step (checked in rolloverAllPersons).
    store.insertRow(QStringLiteral("Temp_liste_jour"), {QStringLiteral("Jour")}, {QDate(2025, 10, 6)});
}

// The codes in the order rolloverCandidates gives them; callers take first(), last() or a slice of
// this order.
QList<qint64> personCodes(Store &store)
{
    QList<qint64> codes;
    for (const RolloverPerson &p : rolloverCandidates(store))
        codes << p.code;
    return codes;
}

// Every table's row count, the contracts and the calendar: what a failed
// operation must leave exactly as it was.
QStringList snapshot(Store &store)
{
    // Table counts come in schema::tables() order, so two snapshots compare line by line as long
    // as both use the same schema list.
    QStringList lines;
    for (const schema::Table &t : schema::tables())
        lines << QStringLiteral("%1=%2").arg(t.name).arg(count(store, t.name));
    // Contracts are ordered by person code, one line "code start end". A missing date gives an
    // empty text after the space.
    QSqlQuery p = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1").arg(q("Code personnel"), q("Debut"), q("Fin"), q("Personnel")));
    while (p.next())
        lines << QStringLiteral("%1 %2 %3").arg(p.value(0).toLongLong()).arg(Store::date(p.value(1)).toString(Qt::ISODate), Store::date(p.value(2)).toString(Qt::ISODate));
    // Calendar years are ordered by start date; the current one is marked with " *", so a change
    // of current year shows even when the dates stay the same.
    QSqlQuery v = store.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(q("debut annee"), q("annee_en_cours"), q("Vacances")));
    while (v.next())
        lines << Store::date(v.value(0)).toString(Qt::ISODate) + (Store::boolean(v.value(1)) ? QStringLiteral(" *") : QString());
    // Holiday and calendar lines start with an ISO date. rolloverSomePersonsWithoutCalendar relies
    // on this to filter them out with a date regex.
    QSqlQuery h = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(q("Date"), q("Jour_ferie")));
    while (h.next())
        lines << Store::date(h.value(0)).toString(Qt::ISODate);
    return lines;
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The locator of another database on the same PostgreSQL server.
QString otherDatabase(const QString &locator, const QString &name)
{
    // Only the path is replaced; scheme, host, port, user and query of the locator are kept, so
    // the result reaches a sibling database on the same server.
    QUrl url(locator);
    url.setPath(QLatin1Char('/') + name);
    return url.toString();
}

// The drop goes through the server's "postgres" database, because PostgreSQL does not drop the
// database a session is connected to. StoreError is swallowed so one failed drop does not stop the
// others in cleanupTestCase.
void dropServerDatabase(const QString &locator, const QString &name)
{
    try {
        Store admin;
        admin.open(ConnectionConfig::fromLocator(otherDatabase(locator, QStringLiteral("postgres"))));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Store::q(name)));
    } catch (const StoreError &) {
    }
}

// Opens the archive a roll-over made.
void openArchive(Store &archive, test::TestDatabase &db, const RolloverResult &r)
{
    // On SQLite the result's archive is already a file locator. On PostgreSQL it is a database
    // name, turned into a locator on the server of the working database.
    if (db.engine() == Engine::SQLite)
        archive.open(ConnectionConfig::fromLocator(r.archive));
    else
        archive.open(ConnectionConfig::fromLocator(otherDatabase(db.locator(), r.archive)));
}

// Makes the emptying of one person's modified weeks fail inside the engine.
void failOnPerson(Store &store, qint64 code)
{
    // Only deletes of that one person's rows raise, so the roll-over gets part-way through the
    // other persons before it fails. SQLite aborts inside the trigger body; PostgreSQL needs a
    // trigger function, created first, under the same name.
    if (store.engine() == Engine::SQLite) {
        store.exec(QStringLiteral("CREATE TRIGGER panne BEFORE DELETE ON \"Semaine_modifie\" WHEN OLD.\"Id_personnel\" = %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'panne simulée'); END").arg(code));
    } else {
        store.exec(QStringLiteral("CREATE FUNCTION panne() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$ BEGIN RAISE EXCEPTION 'panne simulée'; END $$"));
        store.exec(QStringLiteral("CREATE TRIGGER panne BEFORE DELETE ON \"Semaine_modifie\" FOR EACH ROW "
                                  "WHEN (OLD.\"Id_personnel\" = %1) EXECUTE FUNCTION panne()").arg(code));
    }
}

// The exit code starts at -1.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
    // The whole of stdout is parsed as one JSON object. Empty or non-object output yields an empty
    // object, so every value() on it is undefined.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// The program is the one named by the CALVENOR_CLI environment variable. Each call waits at most
// 180000 ms, three minutes, and then returns what it has.
Run cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(180000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

// Slots whose name ends in _data feed the slot of the same name one row per engine from
// test::addEngineRows, so those checks run on SQLite and, when a server is configured, PostgreSQL.
class TestAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The configuration directory points into m_config for the whole run. The program's own
    // registration starts cleared, the state otherWorkstationBlocks restores after changing it.
    void initTestCase()
    {
        qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
        setOwnRegistration(QString());
    }

    // With an archived year, the year goes right after "calvenor." (2014 here). 12345678 bytes
    // gives 12.35 Mo, so the size is divided by a million and rounded to two places. A version is
    // shown with three decimals.
    void names()
    {
        QCOMPARE(backupFileName(kWhen), QStringLiteral("calvenor.1530.12122026"));
        QCOMPARE(backupFileName(kWhen, 2014), QStringLiteral("calvenor.2014.1530.12122026"));
        QCOMPARE(safetyCopyName(kWhen), QStringLiteral("calvenor avant restauration du.1530.12122026"));
        QCOMPARE(sizeText(12345678), QStringLiteral("12.35 Mo."));
        QCOMPARE(versionText(2.62), QStringLiteral("2.620"));
    }

    // Back up, change, restore: the earlier data is back and the changed
    // database is kept in the safety copy.
    void backupThenRestore_data() { test::addEngineRows(); }
    // The restore runs ten minutes after the backup, so the safety copy's name differs from the
    // backup's in its minute.
    void backupThenRestore()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine), true, kToday);
        Store &store = db.store();
        seed(store, 3);
        const qint64 code = personCodes(store).first();
        QTemporaryDir folder;

        // The third argument false means an existing file of that name is not replaced. The
        // returned path is absolute within the folder.
        const QString backup = backupDatabase(store, folder.path(), false, kWhen);
        QCOMPARE(backup, QDir(folder.path()).absoluteFilePath(QStringLiteral("calvenor.1530.12122026")));
        QVERIFY(QFileInfo(backup).size() > 0);
        // A successful backup records its moment as the last backup date in Systeme.
        QCOMPARE(Store::dateTime(store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q("Date_derniere_sauvegarde"), q("Systeme")))), kWhen);
        // Exactly one file, hidden ones included, so no temporary file stays behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("calvenor.1530.12122026")});

        // Same minute: refused unless replacing is asked for.
        try {
            // Same folder and same kWhen give the same name as the backup just made.
            backupDatabase(store, folder.path(), false, kWhen);
            QFAIL("a second backup in the same minute must ask first");
        } catch (const OperationRefused &e) {
            QCOMPARE(e.kind(), RefusalKind::Exists);
        }
        // With replacing allowed, the same path comes back.
        QCOMPARE(backupDatabase(store, folder.path(), true, kWhen), backup);

        // Both changes come after the backup, so "before" holds the changed state, the one the
        // safety copy must keep.
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Nom"), q("Code personnel")),
                   {QStringLiteral("Changé"), code});
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Absences")));
        const QStringList before = snapshot(store);

        // 15:30 plus 600 seconds is 15:40, hence the "1540" in the safety copy's name.
        const RestoreResult r = restoreDatabase(store, backup, kWhen.addSecs(600));
        QVERIFY(store.isOpen());
        QCOMPARE(r.restored, backup);
        QCOMPARE(QFileInfo(r.safetyCopy).fileName(), QStringLiteral("calvenor avant restauration du.1540.12122026"));
        // On SQLite the safety copy is written beside the database file. On PostgreSQL it goes
        // into the folder of the restored backup.
        const QString expectedFolder = db.engine() == Engine::SQLite ? QFileInfo(db.locator()).absolutePath() : folder.path();
        QCOMPARE(QFileInfo(r.safetyCopy).absolutePath(), QFileInfo(expectedFolder).absoluteFilePath());
        // The backup predates the delete of Absences, so its rows being back shows the old data
        // replaced the current data.
        QVERIFY(count(store, QStringLiteral("Absences")) > 0);
        QVERIFY(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Nom"), q("Personnel"), q("Code personnel")), {code})
                    .toString() != QStringLiteral("Changé"));
        // Writing still works on the restored database.
        store.exec(QStringLiteral("UPDATE %1 SET %2 = %2").arg(q("Personnel"), q("Nom")));

        // Restoring the safety copy brings the changed data back.
        if (db.engine() == Engine::SQLite) {
            // The SQLite safety copy is a database file, opened here on its own. On PostgreSQL it
            // can only be read back by restoring it, done twenty minutes after the backup so it
            // gets yet another name.
            Store safety;
            safety.open(ConnectionConfig::fromLocator(r.safetyCopy));
            QCOMPARE(snapshot(safety), before);
        } else {
            restoreDatabase(store, r.safetyCopy, kWhen.addSecs(1200));
            QCOMPARE(snapshot(store), before);
        }
    }

    // Files a restore must refuse before anything is touched.
    void restoreRefusesBadFiles_data()
    {
        // "accepted" is true only for the older schema: a restore brings that file up to date
        // instead of refusing it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("truncated") << "truncated" << false;
        QTest::newRow("foreign SQLite") << "foreign" << false;
        QTest::newRow("newer schema") << "newer" << false;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("the database itself") << "itself" << false;
        QTest::newRow("older schema") << "older" << true;
    }
    // Runs on SQLite only, since every candidate except "missing" is a file on disk.
    void restoreRefusesBadFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        seed(store, 2);
        QTemporaryDir folder;
        // A real backup is the source for the truncated and the newer candidates.
        const QString good = backupDatabase(store, folder.path(), false, kWhen);
        QString file = folder.filePath(QStringLiteral("candidat"));
        if (kind == QLatin1String("truncated")) {
            const QByteArray bytes = fileBytes(good);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Half the bytes of a valid backup.
            f.write(bytes.left(bytes.size() / 2));
        } else if (kind == QLatin1String("foreign")) {
            Store other;
            // A valid SQLite file whose only table is clients, so it is readable but holds none of
            // this program's tables.
            other.open(ConnectionConfig::fromLocator(file), true);
            other.exec(QStringLiteral("CREATE TABLE clients (id INTEGER, nom TEXT)"));
        } else if (kind == QLatin1String("newer")) {
            QVERIFY(QFile::copy(good, file));
            Store other;
            other.open(ConnectionConfig::fromLocator(file));
            // Marks an otherwise valid backup as schema 2.7, which counts as newer than the
            // program's.
            other.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q("Systeme"), q("Version de la base")), {2.7});
        } else if (kind == QLatin1String("older")) {
            // A real database of schema 2.5 with one person in it.
            Store other;
            other.open(ConnectionConfig::fromLocator(file), true);
            // Built at schema 2.5, then one person inserted, so after an accepted restore the
            // person count is exactly 1.
            upgrade::buildDatabase(other, 2.5);
            other.insertRow(QStringLiteral("Personnel"), {QStringLiteral("Nom"), QStringLiteral("Prénom")},
                            {QStringLiteral("Ancienne"), QStringLiteral("Base")});
        } else if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Nom;Prénom\nMartin;Paul\n");
        } else if (kind == QLatin1String("empty")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("itself")) {
            // The database's own file, currently open, offered as its own backup.
            file = db.locator();
        }
        // Emptying Absences makes the current state differ from any backup, so a restore that went
        // through would show in the snapshot.
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Absences")));
        const QStringList before = snapshot(store);
        // The folder listing taken before the restore is what proves no safety copy was made on
        // refusal.
        const QStringList filesBefore = QDir(QFileInfo(db.locator()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        try {
            restoreDatabase(store, file, kWhen);
            // Getting here means the restore returned normally, which only the "older" row allows.
            QVERIFY2(accepted, "the file should have been refused");
            // The older backup is in place and brought to the current schema.
            QCOMPARE(count(store, QStringLiteral("Personnel")), 1);
            QCOMPARE(schema::databaseVersion(store), schema::currentVersion);
        } catch (const OperationRefused &e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QCOMPARE(e.kind(), RefusalKind::BadInput);
            // Each refusal message except the one for the database itself must say that the
            // database was not changed.
            QVERIFY(e.message().contains(QStringLiteral("n'a pas été modifiée")) || kind == QLatin1String("itself"));
            QCOMPARE(snapshot(store), before);
            // Not even a safety copy.
            QCOMPARE(QDir(QFileInfo(db.locator()).absolutePath()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        }
    }

    // A copy that cannot be written whole (here: a file size limit below the
    // database's size, as a full disk would do) fails the backup: nothing is
    // left in the folder and the last backup date stays as it was. A copy
    // written whole is the database page for page.
    void backupThatCannotBeWrittenWhole()
    {
        // Twenty persons make the file large enough for the 256 KiB check below.
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        seed(store, 20);
        const QVariant lastBefore = store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q("Date_derniere_sauvegarde"), q("Systeme")));
        const qint64 size = QFileInfo(db.locator()).size();
        QVERIFY2(size > 256 * 1024, "the database must span several blocks of the copy");
        QTemporaryDir folder;

        // The current file-size limit is kept so it can be put back unchanged.
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        // By default a write past the file-size limit raises SIGXFSZ, which ends the process. With
        // the signal ignored, the write fails instead and the backup can report it.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // For example, a 300 KiB database gets a 296 KiB limit, so the copy fails only on its last
        // 4096 bytes.
        limited.rlim_cur = rlim_t(size - 4096); // only the last page cannot be written
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
        bool failed = false;
        try {
            backupDatabase(store, folder.path(), false, kWhen);
        } catch (const StoreError &) {
            failed = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY2(failed, "a copy cut short must not be reported as a backup");
        // The copy cut short is removed: the folder holds no file at all.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QCOMPARE(store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(q("Date_derniere_sauvegarde"), q("Systeme"))), lastBefore);

        // The folder is empty again, so the same name is accepted without replacing.
        const QString backup = backupDatabase(store, folder.path(), false, kWhen);
        Store copy;
        copy.open(ConnectionConfig::fromLocator(backup));
        QCOMPARE(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(snapshot(copy), snapshot(store));
    }

    void backupRefusesMissingFolder_data() { test::addEngineRows(); }
    // Both a folder that does not exist and an empty path are refused.
    void backupRefusesMissingFolder()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine), true, kToday);
        QTemporaryDir folder;
        for (const QString &target : {folder.filePath(QStringLiteral("absent")), QString()}) {
            try {
                backupDatabase(db.store(), target, false, kWhen);
                QFAIL("a missing folder must be refused");
            } catch (const OperationRefused &e) {
                QCOMPARE(e.kind(), RefusalKind::BadInput);
            }
        }
        // The refusal does not create the missing folder either.
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("absent"))));
    }

    // Another workstation connected: what replaces the data is refused and
    // names it; this program's own registration does not count.
    void otherWorkstationBlocks_data() { test::addEngineRows(); }
    // On SQLite a workstation counts once it has joined through a WorkstationRegistry on the
    // database locator. On PostgreSQL a second open session on the server is enough.
    void otherWorkstationBlocks()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine), true, kToday);
        Store &store = db.store();
        seed(store, 2);
        QTemporaryDir folder;
        const QString backup = backupDatabase(store, folder.path(), false, kWhen);

        WorkstationRegistry other;
        Store otherSession;
        if (db.engine() == Engine::SQLite)
            QVERIFY(other.join(db.locator(), QStringLiteral("POSTE-SECRETARIAT"), QStringLiteral("AA BB")));
        else
            otherSession.open(ConnectionConfig::fromLocator(db.locator()));
        // The expected name is checked only on SQLite, in the loop below.
        const QString expected = db.engine() == Engine::SQLite ? QStringLiteral("POSTE-SECRETARIAT") : QStringLiteral("Calvenor@");
        // Precondition: the other workstation must be seen before the refusals mean anything.
        QVERIFY(!otherWorkstations(store).isEmpty());

        const QStringList before = snapshot(store);
        // The roll-over options are person codes, the calendar change (switched off in
        // rolloverSomePersonsWithoutCalendar) and the replacing of an existing archive (see
        // rolloverRefusals).
        QList<std::function<void()>> operations = {
            [&] { restoreDatabase(store, backup, kWhen); },
            [&] { runRollover(store, {personCodes(store), true, false}); },
        };
        // Compaction joins the list only on SQLite, since on PostgreSQL it is refused whatever
        // else is connected (postgresTools).
        if (db.engine() == Engine::SQLite)
            operations << [&] { compactDatabase(store); };
        for (const auto &operation : operations) {
            try {
                operation();
                QFAIL("refused while another workstation is connected");
            } catch (const OperationRefused &e) {
                // Every operation must be refused as Busy, not fail in some other way.
                QCOMPARE(e.kind(), RefusalKind::Busy);
                if (db.engine() == Engine::SQLite)
                    QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            }
        }
        // Whatever the operations did before refusing, the data is unchanged and no 2025 archive
        // was made.
        QCOMPARE(snapshot(store), before);
        QVERIFY(!archiveExists(store, 2025));

        // A backup is a consistent copy: it goes on while others work.
        QVERIFY(QFileInfo::exists(backupDatabase(store, folder.path(), false, kWhen.addSecs(60))));

        if (db.engine() == Engine::SQLite) {
            // The program's own registration is not "another workstation".
            setOwnRegistration(other.lockFilePath());
            QVERIFY(otherWorkstations(store).isEmpty());
            QCOMPARE(compactDatabase(store).bytesAfter > 0, true);
            // Cleared again so later slots start without an own registration.
            setOwnRegistration(QString());
            // A registration whose program died does not count either.
            other.leave();
            QVERIFY(otherWorkstations(store).isEmpty());
        } else {
            otherSession.close();
            // The server lists a session until its process has ended.
            QTRY_VERIFY(otherWorkstations(store).isEmpty());
        }
    }

    // The roll-over of every person: the archive holds the old year, the
    // working database starts the new one.
    void rolloverAllPersons_data() { test::addEngineRows(); }
    // Six persons with every yearly table filled, on both engines.
    void rolloverAllPersons()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine), true, kToday);
        Store &store = db.store();
        seed(store, 6);
        const QList<qint64> codes = personCodes(store);
        // The first person's contract starts on 2024-02-29 with no end date. A year on, that date
        // does not exist, and the check below expects 2025-02-28.
        const qint64 leapPerson = codes.first();
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = NULL WHERE %4 = ?").arg(q("Personnel"), q("Debut"), q("Fin"), q("Code personnel")),
                   {QDate(2024, 2, 29), leapPerson});
        // Weekly planning and personal leave are not yearly data; their counts must be the same
        // after the roll-over.
        const qint64 fixedPlanning = count(store, QStringLiteral("Planning_hebdo"));
        const qint64 leave = count(store, QStringLiteral("Vacance_personnel"));
        const QStringList before = snapshot(store);
        const qint64 calendarRows = count(store, QStringLiteral("Vacances"));
        // The demo's calendar already holds the next school year.
        QDate nextStart;
        // Scans the loaded calendar for the year starting in 2026, the one the roll-over should
        // make current.
        for (const calendar::SchoolYear &y : calendar::SchoolCalendar::load(store)->years())
            if (y.debutAnnee.year() == 2026)
                nextStart = y.debutAnnee;
        QVERIFY(nextStart.isValid());
        QList<int> steps;
        QStringList log;

        // Each event carries the total number of steps: one per person plus two, so 8 for six
        // persons. The steps must never go backwards and must end on that total.
        const RolloverResult r = runRollover(store, {codes, true, false}, [&](const RolloverEvent &e) {
            steps << e.step;
            log << e.text;
            QCOMPARE(e.steps, int(codes.size()) + 2);
        });
        // On PostgreSQL the archive is a separate database, recorded so cleanupTestCase drops it
        // at the end of the run.
        if (db.engine() == Engine::PostgreSQL)
            m_dropAfter << qMakePair(db.locator(), r.archive);

        QCOMPARE(r.archivedYear, 2025);
        QCOMPARE(r.persons, int(codes.size()));
        QCOMPARE(r.newYear, 2026);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        QCOMPARE(steps.last(), int(codes.size()) + 2);
        QVERIFY(log.contains(QStringLiteral("Suppression des enregistrements dans la table [Temp_liste_jour]")));
        QCOMPARE(log.last(), QStringLiteral("La Bascule est terminée."));
        if (db.engine() == Engine::SQLite) {
            // On SQLite the archive is the file calvenor.2025 beside the database, and the only
            // other year file found for it.
            QCOMPARE(QFileInfo(r.archive).fileName(), QStringLiteral("calvenor.2025"));
            QCOMPARE(otherYearFiles(db.locator()), QStringList{r.archive});
            QVERIFY(rolloverDoneText(r).startsWith(QStringLiteral(
                "Le changement d'année s'est bien effectuée, les données pour l'année 2025 ont été stockées dans le fichier calvenor.2025\n")));
        } else {
            // On the server the year databases are listed with the archive first, then the working
            // database.
            QCOMPARE(serverYearDatabases(store), (QStringList{r.archive, db.store().config().database}));
        }

        // The archive is the year as it was.
        {
            Store archive;
            openArchive(archive, db, r);
            // The archive matches the snapshot taken before the roll-over, contracts and calendar
            // included.
            QCOMPARE(snapshot(archive), before);
            QCOMPARE(archiveYearOf(archive), 2025);
        }

        // The working database: yearly rows gone, the rest kept, contracts a year on.
        for (const PersonTable &t : yearlyPersonTables())
            QCOMPARE(count(store, t.table), 0);
        for (const char *t : {"Detail_horaire_reel", "Detail_semaine_modifie", "Temp_liste_jour"})
            QCOMPARE(count(store, QString::fromUtf8(t)), 0);
        QCOMPARE(count(store, QStringLiteral("Planning_hebdo")), fixedPlanning);
        QCOMPARE(count(store, QStringLiteral("Vacance_personnel")), leave);
        QCOMPARE(count(store, QStringLiteral("Personnel")), qint64(codes.size()));
        // 2024-02-29 moved one year becomes 2025-02-28. The missing end date stays NULL.
        QCOMPARE(Store::date(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Debut"), q("Personnel"), q("Code personnel")), {leapPerson})),
                 QDate(2025, 2, 28));
        QVERIFY(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Fin"), q("Personnel"), q("Code personnel")), {leapPerson}).isNull());

        // The next year (already in the demo's calendar) became current; the
        // year after it was added once.
        QCOMPARE(count(store, QStringLiteral("Vacances")), calendarRows + 1);
        QCOMPARE(Store::date(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("debut annee"), q("Vacances"), q("annee_en_cours")), {true})),
                 nextStart);
        // Exactly one year is marked current after the switch.
        QCOMPARE(count(store, QStringLiteral("Vacances"), QStringLiteral("WHERE %1 = ?").arg(q("annee_en_cours")), {true}), 1);
        // Christmas 2026 falls in the new current year and is present once.
        QCOMPARE(count(store, QStringLiteral("Jour_ferie"), QStringLiteral("WHERE %1 = ?").arg(q("Date")), {QDate(2026, 12, 25)}), 1);

        // The second step: the corrected dates and holidays.
        calendar::SchoolYear y = *calendar::SchoolCalendar::load(store)->current();
        y.debutToussaint = QDate(2026, 10, 17);
        y.finToussaint = QDate(2026, 11, 2);
        // The four rows give a holiday, a row without a date, a second row for the same day and an
        // upper-case "NON". Only two holidays are stored, the first being the Armistice as
        // entered.
        finishRollover(store, y, {{QDate(2026, 11, 11), QStringLiteral("Oui"), QStringLiteral("Armistice")},
                                  {QDate(), QStringLiteral("Oui"), QStringLiteral("pas une date")},
                                  {QDate(2026, 11, 11), QStringLiteral("Non"), QStringLiteral("deux fois")},
                                  {QDate(2027, 5, 1), QStringLiteral("NON"), QString()}});
        QCOMPARE(calendar::SchoolCalendar::load(store)->current()->debutToussaint, QDate(2026, 10, 17));
        const std::vector<calendar::SchoolHoliday> holidays = calendar::loadSchoolHolidays(store);
        QCOMPARE(int(holidays.size()), 2);
        QCOMPARE(holidays[0].travail, QStringLiteral("Oui"));
        QCOMPARE(holidays[0].description, QStringLiteral("Armistice"));
        QCOMPARE(holidays[1].travail, QStringLiteral("Non"));
        // An end of Toussaint on 2026-10-01, before its start on 2026-10-17, makes finishRollover
        // throw a Refusal.
        y.finToussaint = QDate(2026, 10, 1);
        QVERIFY_THROWS_EXCEPTION(Refusal, finishRollover(store, y, {}));
    }

    // Without the calendar box, the calendar and the school year stay; and a
    // roll-over of some persons leaves the others alone.
    void rolloverSomePersonsWithoutCalendar()
    {
        // SQLite only: three of the four persons are rolled over, the calendar box is off.
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        seed(store, 4);
        const QList<qint64> codes = personCodes(store);
        // The last person is left out of the roll-over, and all of their rows must stay.
        const qint64 kept = codes.last();
        // Counted beforehand so the check after the roll-over can compare whole-table totals.
        const qint64 keptRows = count(store, QStringLiteral("Horaire annuel"), QStringLiteral("WHERE %1 = ?").arg(q("Code personnel")), {kept});
        QVERIFY(keptRows > 0);
        // The regex keeps only the lines that begin with a date: calendar years and holidays.
        const QStringList calendarBefore = snapshot(store).filter(QRegularExpression(QStringLiteral("^\\d{4}-")));
        const qint64 keptWeeks = count(store, QStringLiteral("Horaire_reel"), QStringLiteral("WHERE %1 = ?").arg(q("Code personnel")), {kept});
        // With the calendar box off, the school year stays 2025.
        const RolloverResult r = runRollover(store, {codes.mid(0, 3), false, false});
        QCOMPARE(r.newYear, 2025);
        QCOMPARE(snapshot(store).filter(QRegularExpression(QStringLiteral("^\\d{4}-"))), calendarBefore);
        // The whole table now holds exactly the kept person's rows, so the three rolled persons'
        // rows are gone.
        QCOMPARE(count(store, QStringLiteral("Horaire annuel")), keptRows);
        QCOMPARE(count(store, QStringLiteral("Horaire_reel"), QStringLiteral("WHERE %1 = ?").arg(q("Code personnel")), {kept}), keptWeeks);
    }

    // A failure part-way: the working database as it was, no archive left;
    // an archive that was being replaced comes back.
    void rolloverFailureChangesNothing_data() { test::addEngineRows(); }
    void rolloverFailureChangesNothing()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine), true, kToday);
        Store &store = db.store();
        seed(store, 6);
        // The smallest person id that has modified weeks. It must be above zero, so the demo must
        // have produced some.
        const qint64 failing = store.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(q("Id_personnel"), q("Semaine_modifie"))).toLongLong();
        QVERIFY(failing > 0);
        QList<qint64> codes = personCodes(store);
        codes.removeOne(failing);
        // The trigger fires after the other persons' rows are already deleted, so the snapshot
        // comparison shows those deletions were undone.
        codes.append(failing); // the others are emptied first
        // The trigger stays for the rest of the slot, so every later run on these codes fails at
        // the same person.
        failOnPerson(store, failing);
        const QStringList before = snapshot(store);

        // The engine's error reaches the caller as a StoreError, and the store is still open
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(StoreError, runRollover(store, {codes, true, false}));
        QVERIFY(store.isOpen());
        QCOMPARE(snapshot(store), before);
        QVERIFY(!archiveExists(store, 2025));

        // A progress callback that gives up is a failure like any other.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runRollover(store, {codes.mid(0, 2), true, false}, [](const RolloverEvent &e) {
                                     if (e.text.startsWith(QStringLiteral("Suppression")))
                                         throw std::runtime_error("abandon");
                                 }));
        // The callback's own exception comes out unchanged and the roll-over leaves nothing
        // behind, same as a failure in the engine.
        QCOMPARE(snapshot(store), before);
        QVERIFY(!archiveExists(store, 2025));

        if (db.engine() == Engine::SQLite) {
            // An older archive of that year, replaced on request, survives a failure.
            const QString archive = archiveName(store, 2025);
            {
                QFile f(archive);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("ancienne archive");
            }
            // The third option allows replacing that archive. The run still fails at the trigger,
            // and the old bytes must be back.
            QVERIFY_THROWS_EXCEPTION(StoreError, runRollover(store, {codes, true, true}));
            QCOMPARE(fileBytes(archive), QByteArray("ancienne archive"));
            // The name filter matches names that start with a dot and end in "tmp", so no such
            // temporary file is left beside the archive.
            QCOMPARE(QDir(QFileInfo(archive).absolutePath()).entryList({QStringLiteral(".*tmp")}, QDir::Files | QDir::Hidden), QStringList());
            QCOMPARE(snapshot(store), before);
        }
    }

    // SQLite only: checks the refusals checkRollover raises before any work starts.
    void rolloverRefusals()
    {
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        seed(store, 2);
        const QList<qint64> codes = personCodes(store);
        // Gives the refusal's kind as an int, or -1 when the check passes. Exceptions of other
        // types go straight through.
        auto kindOf = [&](const RolloverOptions &options) {
            try {
                checkRollover(store, options);
            } catch (const OperationRefused &e) {
                return int(e.kind());
            }
            return -1;
        };
        // An empty person list and an unknown person code are both bad input.
        QCOMPARE(kindOf({{}, false, false}), int(RefusalKind::BadInput));
        QCOMPARE(kindOf({{999999}, false, false}), int(RefusalKind::BadInput));
        QCOMPARE(kindOf({codes, false, false}), -1);
        // An empty file at the archive's path is enough for the archive to count as existing.
        // Allowing replacement then lets the check pass.
        QFile(archiveName(store, 2025)).open(QIODevice::WriteOnly);
        QCOMPARE(kindOf({codes, false, false}), int(RefusalKind::Exists));
        QCOMPARE(kindOf({codes, false, true}), -1);

        // Working on an archived year: refused, naming the file.
        QTemporaryDir other;
        // A copy of the working file named like a 2024 archive; checking a roll-over on it is
        // refused.
        const QString archived = other.filePath(QStringLiteral("calvenor.2024"));
        QVERIFY(QFile::copy(db.locator(), archived));
        Store archive;
        archive.open(ConnectionConfig::fromLocator(archived));
        try {
            checkRollover(archive, {codes, false, false});
            QFAIL("an archived year cannot be rolled over");
        } catch (const OperationRefused &e) {
            QCOMPARE(e.kind(), RefusalKind::Refused);
            QCOMPARE(e.title(), QStringLiteral("Erreur : Bascule annuelle"));
            QVERIFY(e.message().startsWith(QStringLiteral("Impossible d'effectuer la bascule annuelle. Vous ne travaillez pas sur la bonne année.\n"
                                                          "Le chemin de la base de données est : ")));
        }
    }

    // Each table repair on seeded faults; a second run finds nothing to do.
    void tableRepairs_data() { test::addEngineRows(); }
    // Each repair is run twice: the first run reports what it fixed, the second must find nothing.
    void tableRepairs()
    {
        QFETCH(int, engine);
        test::TestDatabase db(test::fetchEngine(engine), true, kToday);
        Store &store = db.store();
        seed(store, 2);
        const QList<qint64> codes = personCodes(store);
        // The sector named " Aucun", with its leading space; its number is what the repairs put
        // into empty sectors.
        const qint64 aucun = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Numero secteur"), q("Secteur_activite"), q("Nom")),
                                          {QStringLiteral(" Aucun")}).toLongLong();

        // Permanence days: the same person and day three times, another day once.
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Jours_travailles")));
        // Inserts one permanence day and returns its generated "Numero jour".
        auto permanence = [&](qint64 code, const QDate &day, const QString &comment) {
            return store.insert(QStringLiteral("Jours_travailles"), {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("Commentaire")},
                                {code, day, comment}, QStringLiteral("Numero jour"));
        };
        const qint64 first = permanence(codes[0], QDate(2025, 10, 20), QStringLiteral("premier"));
        permanence(codes[0], QDate(2025, 10, 20), QStringLiteral("double"));
        permanence(codes[0], QDate(2025, 10, 20), QStringLiteral("triple"));
        permanence(codes[1], QDate(2025, 10, 20), QStringLiteral("autre personne"));
        permanence(codes[0], QDate(2025, 10, 21), QStringLiteral("autre jour"));
        // Three rows share person and day, so two are removed. The other person's row and the
        // other day's row stay: five rows become three.
        QCOMPARE(removeDuplicatePermanenceDays(store), 2);
        QCOMPARE(count(store, QStringLiteral("Jours_travailles")), 3);
        // The first row inserted, the lowest key, is the one kept.
        QCOMPARE(count(store, QStringLiteral("Jours_travailles"), QStringLiteral("WHERE %1 = ?").arg(q("Numero jour")), {first}), 1);
        QCOMPARE(removeDuplicatePermanenceDays(store), 0);

        // Weekly planning and templates: empty factors and sectors, rows of duration 0.
        const qint64 templateCode = store.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(q("Code semaine"), q("Modele_semaine"))).toLongLong();
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Planning_hebdo")));
        const QStringList cols{QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"),
                               QStringLiteral("Majoration"), QStringLiteral("Numero secteur activite")};
        // Three rows: one with empty factor and sector, one of duration 0, one already complete.
        store.insertRow(QStringLiteral("Planning_hebdo"), cols, {codes[0], 1, 7.0, QVariant(), QVariant()});
        store.insertRow(QStringLiteral("Planning_hebdo"), cols, {codes[0], 2, 0.0, 1.0, 5.0});
        store.insertRow(QStringLiteral("Planning_hebdo"), cols, {codes[0], 3, 3.5, 1.5, 7.0});
        store.insertRow(QStringLiteral("Detail_modele_semaine"), {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Duree"),
                                                                   QStringLiteral("Majoration"), QStringLiteral("Numero secteur activite")},
                        {templateCode, 1, 0.0, QVariant(), QVariant()});
        // The empty factor and sector are filled on one row, the duration-0 row is deleted, and
        // two of the three rows remain.
        const ScheduleRepair weekly = repairWeeklyPlanning(store, aucun);
        QCOMPARE(weekly.factors, 1);
        QCOMPARE(weekly.sectors, 1);
        QCOMPARE(weekly.emptyRows, 1);
        QCOMPARE(count(store, QStringLiteral("Planning_hebdo")), 2);
        // The sector is bound as a double, the way the rows above store sectors.
        QCOMPARE(count(store, QStringLiteral("Planning_hebdo"), QStringLiteral("WHERE %1 = 1 AND %2 = ?").arg(q("Majoration"), q("Numero secteur activite")), {double(aucun)}), 1);
        // The template row gets its factor and sector filled but, unlike in the weekly planning,
        // its duration-0 row stays.
        const ScheduleRepair templates = repairTemplateActivities(store, aucun);
        QCOMPARE(templates.factors, 1);
        QCOMPARE(templates.sectors, 1);
        QCOMPARE(count(store, QStringLiteral("Detail_modele_semaine"), QStringLiteral("WHERE %1 = 0").arg(q("Duree"))), 1); // kept in templates
        QCOMPARE(repairWeeklyPlanning(store, aucun).factors + repairTemplateActivities(store, aucun).sectors, 0);

        // Actual-hours weeks: the Monday of the stored date's own week-year.
        store.exec(QStringLiteral("DELETE FROM %1").arg(q("Horaire_reel")));
        struct Week {
            int number;
            QDate stored;
            QDate expected;
        };
        const QList<Week> weeks = {
            {1, QDate(2024, 12, 31), QDate(2024, 12, 30)},  // week 1 of 2025 begins in December
            {41, QDate(2025, 10, 8), QDate(2025, 10, 6)},   // a day in the week: its Monday
            {41, QDate(2025, 10, 6), QDate(2025, 10, 6)},   // already right: untouched
            {53, QDate(2021, 1, 2), QDate(2020, 12, 28)},   // week 53 of 2020
            {12, QDate(), QDate()},                          // no date: left alone
        };
        QList<qint64> keys;
        for (const Week &w : weeks)
            keys << store.insert(QStringLiteral("Horaire_reel"), {QStringLiteral("Code personnel"), QStringLiteral("Numero semaine"), QStringLiteral("date_debut")},
                                 {codes[0], w.number, w.stored.isValid() ? QVariant(w.stored) : QVariant()}, QStringLiteral("Numero horaire"));
        // Three rows change: the first, second and fourth. The third is already on its Monday and
        // the fifth has no date.
        QCOMPARE(repairActualHoursWeekDates(store), 3);
        for (int i = 0; i < weeks.size(); ++i)
            QCOMPARE(Store::date(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("date_debut"), q("Horaire_reel"), q("Numero horaire")), {keys[i]})),
                     weeks[i].expected);
        // A second pass changes nothing.
        QCOMPARE(repairActualHoursWeekDates(store), 0);
    }

    // The check finds a healthy file healthy; damaged indexes are found and
    // rebuilt; compaction gives the space back.
    void checkRepairAndCompact()
    {
        test::TestDatabase db(Engine::SQLite, true, kToday);
        Store &store = db.store();
        seed(store, 8);
        // A healthy file passes with repair allowed, and nothing is reported or repaired.
        CheckResult healthy = checkDatabase(store, true);
        QVERIFY(healthy.ok);
        QVERIFY(!healthy.repaired);
        QVERIFY(healthy.messages.isEmpty());

        // An index whose stored order no longer matches its definition.
        store.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        store.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX \"ix_Absences_Code personnel\" ON \"Absences\" (\"Code personnel\" DESC)' "
                                  "WHERE name = 'ix_Absences_Code personnel'"));
        store.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
        // The file is reopened so the connection reads the changed schema.
        db.reopen();
        // With the second argument false the check only reports. With true it rebuilds, and the
        // file then checks clean.
        const CheckResult found = checkDatabase(db.store(), false);
        QVERIFY(!found.ok);
        QVERIFY(!found.messages.isEmpty());
        const CheckResult repaired = checkDatabase(db.store(), true);
        QVERIFY(repaired.ok);
        QVERIFY(repaired.repaired);
        QVERIFY(checkDatabase(db.store(), false).ok);

        // The hours worked are the largest table of the small demo school.
        db.store().exec(QStringLiteral("DELETE FROM %1").arg(q("Detail_horaire_reel")));
        db.store().exec(QStringLiteral("DELETE FROM %1").arg(q("Horaire annuel")));
        const CompactResult c = compactDatabase(db.store());
        QVERIFY2(c.bytesAfter < c.bytesBefore, qPrintable(QStringLiteral("%1 -> %2").arg(c.bytesBefore).arg(c.bytesAfter)));
        // The size after compaction is the file's actual size on disk.
        QCOMPARE(c.bytesAfter, QFileInfo(db.locator()).size());
        QVERIFY(checkDatabase(db.store(), false).ok);
    }

    // PostgreSQL: a backup needs the server's pg_dump, and says so without it;
    // a restore refuses a file that is not its dump; compaction is the server's.
    void postgresTools()
    {
        if (!test::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL test server");
        test::TestDatabase db(Engine::PostgreSQL, true, kToday);
        QTemporaryDir folder;
        QTemporaryDir noTools;
        // The tools folder points at an empty directory, so pg_dump cannot be found. The refusal
        // must name it and leave no file in the folder.
        qputenv("CALVENOR_PG_BINDIR", noTools.path().toUtf8());
        try {
            backupDatabase(db.store(), folder.path(), false, kWhen);
            QFAIL("without pg_dump a backup is refused");
        } catch (const OperationRefused &e) {
            QCOMPARE(e.kind(), RefusalKind::Refused);
            QVERIFY(e.message().contains(QStringLiteral("pg_dump")));
        }
        qunsetenv("CALVENOR_PG_BINDIR");
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // A valid SQLite backup, offered to the PostgreSQL database as if it were a dump.
        test::TestDatabase lite(Engine::SQLite, true, kToday);
        const QString sqliteBackup = backupDatabase(lite.store(), folder.path(), false, kWhen);
        const QStringList before = snapshot(db.store());
        try {
            restoreDatabase(db.store(), sqliteBackup, kWhen);
            QFAIL("an SQLite file is no dump of the server");
        } catch (const OperationRefused &e) {
            QCOMPARE(e.kind(), RefusalKind::BadInput);
        }
        QCOMPARE(snapshot(db.store()), before);
        // Compaction is refused on the server, while the check with its default argument passes.
        QVERIFY_THROWS_EXCEPTION(OperationRefused, compactDatabase(db.store()));
        QVERIFY(checkDatabase(db.store()).ok);
    }

    // The command line: results, exit codes, nothing written on refusal.
    void commandLine()
    {
        // SQLite only: the command-line program named by CALVENOR_CLI works on the file after this
        // store is closed.
        test::TestDatabase db(Engine::SQLite, true, kToday);
        seed(db.store(), 3);
        db.store().close();
        const QString file = db.locator();
        QTemporaryDir folder;

        // Each successful command prints one JSON object; for a backup its "file" is the new
        // backup's path.
        Run r = cli({QStringLiteral("--db"), file, QStringLiteral("backup"), folder.path()});
        QCOMPARE(r.code, 0);
        const QString backup = r.json().value(QStringLiteral("file")).toString();
        QVERIFY(QFileInfo(backup).fileName().startsWith(QStringLiteral("calvenor.")));

        r = cli({QStringLiteral("--db"), file, QStringLiteral("check")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(r.json().value(QStringLiteral("messages")).toArray().size(), 0);

        r = cli({QStringLiteral("--db"), file, QStringLiteral("compact")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.json().value(QStringLiteral("bytes_after")).toInteger() > 0);

        // The restore reports the file it restored and the path of its safety copy, which must
        // exist.
        r = cli({QStringLiteral("--db"), file, QStringLiteral("restore"), backup});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value(QStringLiteral("restored")).toString(), backup);
        QVERIFY(QFileInfo::exists(r.json().value(QStringLiteral("safety_copy")).toString()));

        // Refusals: the database file stays byte for byte what it was.
        const QByteArray bytes = fileBytes(file);
        QFile foreign(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("pas une base");
        foreign.close();
        struct Refusal {
            QStringList args;
            int code;
        };
        // Exit code 2 covers each of these: a missing folder or no folder, a file that is not a
        // database, a missing file, no person list, a list with a non-number, an unknown code, an
        // unknown option and an extra argument.
        const QList<Refusal> refusals = {
            {{QStringLiteral("backup"), folder.filePath(QStringLiteral("absent"))}, 2},
            {{QStringLiteral("backup")}, 2},
            {{QStringLiteral("restore"), foreign.fileName()}, 2},
            {{QStringLiteral("restore"), folder.filePath(QStringLiteral("absent"))}, 2},
            {{QStringLiteral("rollover")}, 2},
            {{QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("1,abc")}, 2},
            {{QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("999999")}, 2},
            {{QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all"), QStringLiteral("--vite")}, 2},
            {{QStringLiteral("compact"), QStringLiteral("extra")}, 2},
        };
        // On each refusal nothing goes to stdout, and stderr is a single line starting with the
        // program's name.
        for (const Refusal &refusal : refusals) {
            r = cli(QStringList{QStringLiteral("--db"), file} + refusal.args);
            QVERIFY2(r.code == refusal.code, qPrintable(refusal.args.join(' ') + QStringLiteral(" -> %1 ").arg(r.code) + QString::fromUtf8(r.err)));
            QVERIFY(r.out.isEmpty());
            QVERIFY(r.err.startsWith("calvenor-cli: "));
            QCOMPARE(r.err.count('\n'), 1);
        }

        // Another workstation: the roll-over and the restore are refused (1).
        {
            WorkstationRegistry other;
            QVERIFY(other.join(file, QStringLiteral("POSTE-2"), QStringLiteral("CC DD")));
            for (const QStringList &args : {QStringList{QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all")},
                                            QStringList{QStringLiteral("restore"), backup}}) {
                r = cli(QStringList{QStringLiteral("--db"), file} + args);
                QCOMPARE(r.code, 1);
                QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("POSTE-2")));
            }
        }
        QCOMPARE(fileBytes(file), bytes);

        // All three persons rolled over without --calendar, so the school year stays 2025 and the
        // archive is calvenor.2025.
        r = cli({QStringLiteral("--db"), file, QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all")});
        QCOMPARE(r.code, 0);
        QCOMPARE(QFileInfo(r.json().value(QStringLiteral("archive")).toString()).fileName(), QStringLiteral("calvenor.2025"));
        QCOMPARE(r.json().value(QStringLiteral("persons")).toInt(), 3);
        QCOMPARE(r.json().value(QStringLiteral("school_year")).toInt(), 2025);
        // The school year stayed (no --calendar): its archive exists, so a
        // second roll-over is refused unless it may replace it.
        r = cli({QStringLiteral("--db"), file, QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all")});
        QCOMPARE(r.code, 2);
        // --overwrite lets the 2025 archive be replaced, and --calendar moves the school year on
        // to 2026.
        r = cli({QStringLiteral("--db"), file, QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all"),
                 QStringLiteral("--calendar"), QStringLiteral("--overwrite")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value(QStringLiteral("school_year")).toInt(), 2026);
        const QString archive = QFileInfo(file).absoluteDir().filePath(QStringLiteral("calvenor.2025"));
        // Working on the archive is refused with exit 1, while a backup of it is allowed and
        // carries the archive's year in its name.
        r = cli({QStringLiteral("--db"), archive, QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all")});
        QCOMPARE(r.code, 1);
        QVERIFY(QString::fromUtf8(r.err).contains(QStringLiteral("Vous ne travaillez pas sur la bonne année")));
        r = cli({QStringLiteral("--db"), archive, QStringLiteral("backup"), folder.path()});
        QCOMPARE(r.code, 0);
        QVERIFY(QFileInfo(r.json().value(QStringLiteral("file")).toString()).fileName().startsWith(QStringLiteral("calvenor.2025.")));

        // A damaged file: check says so and exits 1.
        const QString damaged = folder.filePath(QStringLiteral("abime.db"));
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray whole = fileBytes(file);
            f.write(whole.left(whole.size() - 8192));
        }
        r = cli({QStringLiteral("--db"), damaged, QStringLiteral("check")});
        QCOMPARE(r.code, 1);
        // The fallback is true, so a missing "ok" key also fails this comparison.
        QCOMPARE(r.json().value(QStringLiteral("ok")).toBool(true), false);
        QVERIFY(!r.json().value(QStringLiteral("messages")).toArray().isEmpty());
    }

    void commandLinePostgres()
    {
        // Skipped when no PostgreSQL server is configured.
        if (!test::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL test server");
        test::TestDatabase db(Engine::PostgreSQL, true, kToday);
        seed(db.store(), 2);
        db.store().close();
        QTemporaryDir folder;
        Run r = cli({QStringLiteral("--db"), db.locator(), QStringLiteral("backup"), folder.path()});
        QCOMPARE(r.code, 0);
        QVERIFY(QFileInfo(r.json().value(QStringLiteral("file")).toString()).size() > 0);
        // On PostgreSQL the command line ends compaction with exit code 2.
        r = cli({QStringLiteral("--db"), db.locator(), QStringLiteral("compact")});
        QCOMPARE(r.code, 2);
        r = cli({QStringLiteral("--db"), db.locator(), QStringLiteral("rollover"), QStringLiteral("--persons"), QStringLiteral("all")});
        QCOMPARE(r.code, 0);
        const QString archive = r.json().value(QStringLiteral("archive")).toString();
        // The archive database is recorded so cleanupTestCase drops it.
        m_dropAfter << qMakePair(db.locator(), archive);
        QVERIFY(archive.endsWith(QStringLiteral("_2025")));
        // The store was closed before the command-line program ran; it is reopened to read the
        // working database.
        db.reopen();
        QCOMPARE(count(db.store(), QStringLiteral("Horaire annuel")), 0);
    }

    // Drops each archive database recorded by the PostgreSQL roll-overs. Errors are ignored, one
    // database at a time.
    void cleanupTestCase()
    {
        for (const auto &[locator, name] : m_dropAfter)
            dropServerDatabase(locator, name);
    }

private:
    // Holds the configuration directory for the whole run; QTemporaryDir removes it when the
    // object is destroyed.
    QTemporaryDir m_config;
    // Pairs of the working database's locator and the name of an archive database on the same
    // server.
    QList<QPair<QString, QString>> m_dropAfter;
};

// Builds a main with a QCoreApplication and no GUI, then runs every private slot in order.
QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
