// Making and opening databases. A new database appears whole or not at all,
// and never in place of a file the program did not make; two creators of one
// file leave one database; opening a database changes nothing in it; another
// program's file is refused and left byte for byte as it was; a database that
// another workstation is writing is reported as busy.
#include "store/database.h"
#include "store/schema.h"
#include "support/clirun.h"
#include "support/testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace calvenor;
using namespace calvenor::test;

namespace {

using Run = CliRun;

Run cli(const QStringList &args)
{
    return runCli(args);
}

QByteArray contents(const QString &path)
{
    return fileDigest(path);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Another program's SQLite database.
void writeForeignDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, texte TEXT); INSERT INTO notes (texte) VALUES ('garder');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
}

// The files a creation keeps beside its target while it runs.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".*.creation*")}, QDir::Files | QDir::Hidden);
}

// A database of the program, whole: the engine finds it sound and every
// reference row is there.
void checkWholeDatabase(const QString &file, int persons)
{
    Store s;
    openCalvenorDatabase(s, ConnectionConfig::fromLocator(file));
    QCOMPARE(s.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(schema::databaseVersion(s), schema::currentVersion);
    for (const char *table : {"Systeme", "Constantes", "Etablissement"})
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(QString::fromLatin1(table)))).toInt(), 1);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM \"Personnel\"")).toInt(), persons);
}

} // namespace

class TestCreation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(cliPath()), "CALVENOR_CLI must name the built calvenor-cli");
    }

    // Two commands creating the same new file at the same moment: one
    // database, complete; the other command is refused; nothing else is left.
    void twoCreatorsOfOneFile_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("persons");
        QTest::newRow("init") << QStringList{QStringLiteral("init")} << 0;
        QTest::newRow("demo") << QStringList{QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("3")} << 3;
    }
    void twoCreatorsOfOneFile()
    {
        QFETCH(QStringList, command);
        QFETCH(int, persons);
        for (int round = 0; round < 3; ++round) {
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("ecole.db"));
            QProcess first, second;
            first.start(cliPath(), QStringList{QStringLiteral("--db"), file} + command);
            second.start(cliPath(), QStringList{QStringLiteral("--db"), file} + command);
            QVERIFY(first.waitForFinished(120000));
            QVERIFY(second.waitForFinished(120000));
            const QList<int> codes{first.exitCode(), second.exitCode()};
            QCOMPARE(codes.count(0), 1);
            QVERIFY(!codes.contains(-1));
            checkWholeDatabase(file, persons);
            QCOMPARE(temporaries(dir.path()), QStringList());
        }
    }

    // A creation that fails part-way leaves nothing behind: no file at the
    // target, no temporary file, no table on the server.
    void failedCreationLeavesNothing_data() { addEngineRows(); }
    void failedCreationLeavesNothing()
    {
        QFETCH(int, engine);
        TestDatabase db(fetchEngine(engine), false);
        db.store().close();
        QTemporaryDir dir;
        ConnectionConfig config = ConnectionConfig::fromLocator(db.locator());
        if (config.engine == Engine::SQLite)
            config.file = dir.filePath(QStringLiteral("neuve.db"));
        QVERIFY_THROWS_EXCEPTION(StoreError, createNewDatabase(config, [](Store &s) {
                                     schema::createDatabase(s);
                                     throw StoreError(ErrorCode::SqlError, QStringLiteral("panne au milieu de la création"));
                                 }));
        if (config.engine == Engine::SQLite) {
            QVERIFY(!QFile::exists(config.file));
            QCOMPARE(temporaries(dir.path()), QStringList());
        } else {
            db.store().open(config);
            QCOMPARE(db.store().scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")).toInt(), 0);
        }
        // The next creation goes through.
        createNewDatabase(config, [](Store &s) { schema::createDatabase(s); });
        Store s;
        openCalvenorDatabase(s, config);
        QCOMPARE(schema::databaseVersion(s), schema::currentVersion);
    }

    // A command killed while it builds a new database leaves no file at the
    // target; the next creation clears what it left and succeeds.
    void killedCreationLeavesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ecole.db"));
        QProcess demo;
        demo.start(cliPath(), {QStringLiteral("--db"), file, QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("5000")});
        QVERIFY(demo.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!temporaries(dir.path()).isEmpty() || demo.state() == QProcess::NotRunning, 30000);
        QVERIFY2(demo.state() == QProcess::Running, "the demonstration ended before it could be killed");
        QThread::msleep(300);
        demo.kill(); // SIGKILL: nothing of the program runs after it
        QVERIFY(demo.waitForFinished());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!abandonedCreations(file).isEmpty());

        const Run init = cli({QStringLiteral("--db"), file, QStringLiteral("init")});
        QCOMPARE(init.code, 0);
        checkWholeDatabase(file, 0);
        QCOMPARE(temporaries(dir.path()), QStringList());
    }

    // Another program's file, an empty file, a text, a folder: every command
    // that would write (and those that read) refuses it with exit 1 and
    // leaves it byte for byte as it was; none says a database exists there.
    void foreignFilesUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("number");
        const QList<QStringList> commands = {
            {QStringLiteral("init")},
            {QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("2")},
            {QStringLiteral("create-public-holidays")},
            {QStringLiteral("school-holiday"), QStringLiteral("2025-12-26")},
        };
        const QList<std::pair<QString, int>> kinds = {{QStringLiteral("empty"), 1004},
                                                     {QStringLiteral("text"), 1004},
                                                     {QStringLiteral("foreign sqlite"), 1004},
                                                     {QStringLiteral("folder"), 1201}};
        for (const auto &[kind, number] : kinds)
            for (const QStringList &command : commands)
                QTest::addRow("%s %s", qPrintable(kind), qPrintable(command.first())) << kind << command << number;
    }
    void foreignFilesUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, command);
        QFETCH(int, number);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("base.db"));
        if (kind == QLatin1String("empty"))
            writeFile(file, {});
        else if (kind == QLatin1String("text"))
            writeFile(file, "Liste des courses\nbeurre\n");
        else if (kind == QLatin1String("foreign sqlite"))
            writeForeignDatabase(file);
        else
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("base.db/dedans"))));
        const QByteArray before = contents(file);
        const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const Run r = cli(QStringList{QStringLiteral("--db"), file} + command);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QStringLiteral("[%1]").arg(number).toUtf8()), r.err.constData());
        QVERIFY(!r.err.contains("existe déjà à cet emplacement"));
        QCOMPARE(r.err.count('\n'), 1);
        QCOMPARE(contents(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
    }

    // On a server, init and demo refuse a database that holds another
    // program's tables, and leave it as it was.
    void serverDatabaseOfAnotherProgram()
    {
        if (!engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL test server");
        TestDatabase db(Engine::PostgreSQL, false);
        db.store().exec(QStringLiteral("CREATE TABLE notes (id serial PRIMARY KEY, texte text)"));
        db.store().exec(QStringLiteral("INSERT INTO notes (texte) VALUES ('garder')"));
        for (const QStringList &command : {QStringList{QStringLiteral("init")},
                                           QStringList{QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("2")}}) {
            const Run r = cli(QStringList{QStringLiteral("--db"), db.locator()} + command);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("[1004]"), r.err.constData());
        }
        QCOMPARE(db.store().scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()")).toInt(), 1);
        QCOMPARE(db.store().scalar(QStringLiteral("SELECT texte FROM notes")).toString(), QStringLiteral("garder"));
    }

    // A command that only reads leaves the file as it was, whatever its
    // journal mode, even while another connection holds it open.
    void openingChangesNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("rollback journal") << QStringLiteral("delete");
        QTest::newRow("write-ahead log") << QStringLiteral("wal");
    }
    void openingChangesNothing()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ecole.db"));
        QCOMPARE(cli({QStringLiteral("--db"), file, QStringLiteral("init")}).code, 0);
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
        const auto closeHolder = qScopeGuard([&holder] { sqlite3_close(holder); });
        const QByteArray pragma = "PRAGMA journal_mode = " + mode.toLatin1();
        QCOMPARE(sqlite3_exec(holder, pragma.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        const QByteArray before = contents(file);

        const Run r = cli({QStringLiteral("--db"), file, QStringLiteral("school-holiday"), QStringLiteral("2025-12-26")});
        QCOMPARE(r.code, 0);
        QCOMPARE(contents(file), before);
        sqlite3_stmt *statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(holder, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))), mode);
        sqlite3_finalize(statement);
    }

    // A reader kept waiting by another workstation's long write is told the
    // database is busy (1003), not that the file is damaged.
    void busyDatabaseIsReportedAsBusy()
    {
        TestDatabase db(Engine::SQLite);
        db.store().close();
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(db.locator()).constData(), &writer), SQLITE_OK);
        const auto closeWriter = qScopeGuard([&writer] {
            sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(writer);
        });
        QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        ConnectionConfig config = ConnectionConfig::fromLocator(db.locator());
        config.busyTimeoutMs = 100;
        Store reader;
        try {
            openCalvenorDatabase(reader, config);
            QFAIL("the database was read while another connection wrote it");
        } catch (const StoreError &e) {
            QCOMPARE(e.code(), ErrorCode::DatabaseLocked);
            QVERIFY(e.message().startsWith(QStringLiteral("Un autre poste est en train d'écrire")));
        }
    }
};

QTEST_GUILESS_MAIN(TestCreation)
#include "test_creation.moc"
