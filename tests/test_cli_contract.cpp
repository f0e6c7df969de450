// The command line's contract, for every command: bad arguments exit 2 with
// nothing written, a database failure exits 1, every message on standard
// error is one line; a PostgreSQL address is taken as written or refused,
// never with a password in it; a value JSON cannot hold is an error.
#include "support/clirun.h"
#include "support/testdb.h"

#include "store/upgrade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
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

QByteArray digest(const QString &path)
{
    return fileDigest(path);
}

// One line on standard error, starting with the program's name.
void checkOneLine(const Run &r)
{
    QVERIFY2(r.err.startsWith("calvenor-cli: "), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.endsWith('\n'));
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Every command that opens a database, with arguments it would accept on a
// database of the demonstration school; what it may write elsewhere goes into
// `scratch`. `answers`: the command answers about the database in its JSON
// (exit 1) instead of refusing it; `anyVersion`: it works on a database of
// any schema version.
struct DatabaseCommand {
    const char *name;
    QStringList args;
    bool answers = false;
    bool anyVersion = false;
};

QList<DatabaseCommand> databaseCommands(const QString &scratch)
{
    const QString out = QDir(scratch).filePath(QStringLiteral("sortie"));
    return {
        {"init", {"init"}},
        {"demo", {"demo", "--persons", "1"}},
        {"school-holiday", {"school-holiday", "2025-12-26"}},
        {"day", {"day", "1", "2025-12-26"}},
        {"create-public-holidays", {"create-public-holidays", "--replace"}},
        {"theoretical", {"theoretical", "1"}},
        {"hour-count", {"hour-count", "1"}},
        {"job-description", {"job-description", "1", "--out", out + ".odt"}},
        {"report", {"report", "2", "--pdf", out + ".pdf"}},
        {"backup", {"backup", scratch}, false, true},
        {"restore", {"restore", out + ".db"}},
        {"check", {"check"}, true},
        {"check --repair", {"check", "--repair"}, true},
        {"compact", {"compact"}},
        {"rollover", {"rollover", "--persons", "all"}},
        {"version", {"version"}, false, true},
        {"upgrade", {"upgrade"}, false, true},
        {"generate-week", {"generate-week", "2025-10-06"}},
        {"delete-week", {"delete-week", "2025-10-06"}},
        {"permanence-from-models", {"permanence-from-models", "1"}},
        {"on-call", {"on-call", "1", "2025-10-11"}},
        {"rotation", {"rotation", "1", "2025-10-06", "2025-10-13", "1"}},
        {"sector-count", {"sector-count", "2025-10-01", "2025-10-31"}},
        {"actual-count", {"actual-count", "1", "2025-10-01", "2025-10-31"}},
        {"recalculate-theoretical", {"recalculate-theoretical"}},
        {"workbook", {"workbook", "orvanne-theoretical", "--out", scratch}},
    };
}

} // namespace

class TestCliContract : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db; // a demonstration school every case may use

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(cliPath()), "CALVENOR_CLI must name the built calvenor-cli");
        m_db = m_dir.filePath(QStringLiteral("ecole.db"));
        QCOMPARE(cli({QStringLiteral("--db"), m_db, QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("3")}).code, 0);
    }

    // Every command refuses what it does not know, before doing anything.
    void extraArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        const auto row = [](const char *name, const QStringList &args) { QTest::newRow(name) << args; };
        row("init", {"init", "extra", "--whatever"});
        row("where", {"where", "a", "b", "c"});
        row("hours-to-decimal", {"hours-to-decimal", "7:30", "8:00"});
        row("decimal-to-hours", {"decimal-to-hours", "7.5", "--precis"});
        row("week-start", {"week-start", "1", "2025", "x"});
        row("school-holiday", {"school-holiday", "2025-12-26", "x"});
        row("day", {"day", "1", "2025-12-26", "x"});
        row("create-public-holidays", {"create-public-holidays", "--replace", "--tous"});
        row("create-public-holidays dangling", {"create-public-holidays", "--person"});
        row("theoretical", {"theoretical", "1", "2"});
        row("hour-count", {"hour-count", "1", "--json"});
        row("demo", {"demo", "--persons", "3", "--vite"});
        row("french-public-holidays", {"french-public-holidays", "2025", "2026"});
        const QString out = m_dir.filePath(QStringLiteral("sortie"));
        row("job-description", {"job-description", "1", "--out", out + ".odt", "x"});
        row("job-description --out twice", {"job-description", "1", "--out", out + ".odt", "--out", out + ".docx"});
        row("report", {"report", "2", "--pdf", out + ".pdf", "x"});
        row("report --pdf twice", {"report", "2", "--pdf", out + ".pdf", "--pdf", out + "2.pdf"});
        row("backup", {"backup", m_dir.path(), "x"});
        row("restore", {"restore", m_db, "x"});
        row("check", {"check", "--repair", "x"});
        row("compact", {"compact", "--vite"});
        row("rollover", {"rollover", "--persons", "all", "x"});
        row("rollover --persons twice", {"rollover", "--persons", "all", "--persons", "1"});
        row("version", {"version", "x"});
        row("upgrade", {"upgrade", "--backup-folder", m_dir.path(), "x"});
        row("generate-week", {"generate-week", "2025-10-06", "x"});
        row("generate-week --person twice", {"generate-week", "2025-10-06", "--person", "1", "--person", "2"});
        row("delete-week", {"delete-week", "2025-10-06", "--tout"});
        row("permanence-from-models", {"permanence-from-models", "1", "2"});
        row("on-call", {"on-call", "1", "2025-10-11", "--off", "x"});
        row("rotation", {"rotation", "1", "2025-10-06", "2025-10-13", "1", "x"});
        row("sector-count", {"sector-count", "2025-10-01", "2025-10-31", "x"});
        row("actual-count", {"actual-count", "1", "2025-10-01", "2025-10-31", "x"});
        row("recalculate-theoretical", {"recalculate-theoretical", "x"});
        row("workbook", {"workbook", "orvanne-theoretical", "--out", m_dir.path(), "x"});
        row("workbook --month twice", {"workbook", "orvanne-realised", "--month", "2025-10", "--month", "2025-11", "--out", m_dir.path()});
        row("demo --persons twice", {"demo", "--persons", "3", "--persons", "4"});
        row("create-public-holidays --person twice", {"create-public-holidays", "--person", "1", "--person", "2"});
        row("unknown option first", {"--whatever", "init"});
        row("--db twice", {"--db", "autre.db", "where"});
        row("empty --db", {"school-holiday", "2025-12-26", "--db", ""});
    }
    void extraArguments()
    {
        QFETCH(QStringList, args);
        const QByteArray before = digest(m_db);
        const QStringList entries = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const Run r = cli(QStringList{QStringLiteral("--db"), m_db} + args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        QCOMPARE(digest(m_db), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    }

    // An address is taken as written or refused before any connection; it is
    // never completed with the default server.
    void malformedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("port too large") << "postgresql://calvenor@db.example:99999/calvenor" << QByteArray("99999");
        QTest::newRow("port zero") << "postgresql://calvenor@db.example:0/calvenor" << QByteArray("1 à 65535");
        QTest::newRow("port in query") << "postgresql://calvenor@/calvenor?host=/tmp&port=70000" << QByteArray("1 à 65535");
        QTest::newRow("port not a number") << "postgresql://calvenor@/calvenor?host=/tmp&port=cinq" << QByteArray("1 à 65535");
        QTest::newRow("broken host") << "postgresql://calvenor@db example/calvenor" << QByteArray("mal formée");
        QTest::newRow("no host") << "postgresql://calvenor@/calvenor" << QByteArray("serveur absent");
        QTest::newRow("empty host parameter") << "postgresql://calvenor@/calvenor?host=" << QByteArray("host vide");
        QTest::newRow("no database") << "postgresql://calvenor@db.example:5432/" << QByteArray("nom de base");
        QTest::newRow("unknown parameter") << "postgresql://calvenor@db.example/calvenor?sslrootcert=/tmp/ca.pem" << QByteArray("sslrootcert");
        QTest::newRow("unknown sslmode") << "postgresql://calvenor@db.example/calvenor?sslmode=secure" << QByteArray("secure");
        QTest::newRow("sslmode in capitals") << "postgresql://calvenor@db.example/calvenor?sslmode=REQUIRE" << QByteArray("REQUIRE");
        QTest::newRow("empty sslmode") << "postgresql://calvenor@db.example/calvenor?sslmode=" << QByteArray("sslmode");
        QTest::newRow("fragment") << "postgresql://calvenor@db.example/calvenor#x" << QByteArray("en trop");
    }
    void malformedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, said);
        for (const QStringList &command : {QStringList{QStringLiteral("init")}, QStringList{QStringLiteral("where")},
                                           QStringList{QStringLiteral("school-holiday"), QStringLiteral("2025-12-26")}}) {
            const Run r = cli(QStringList{QStringLiteral("--db"), address} + command);
            QCOMPARE(r.code, 2);
            QVERIFY(r.out.isEmpty());
            checkOneLine(r);
            QVERIFY2(r.err.contains(said), r.err.constData());
        }
    }

    // A password written in the address would be visible to every user of
    // the computer in the list of processes: refused, with the ways to give
    // it, and never repeated in the message.
    void passwordInAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("user:password@") << "postgresql://calvenor:Secret42@db.example/calvenor";
        QTest::newRow("password parameter") << "postgresql://calvenor@db.example/calvenor?password=Secret42";
    }
    void passwordInAddress()
    {
        QFETCH(QString, address);
        const Run r = cli({QStringLiteral("--db"), address, QStringLiteral("where")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        for (const char *named : {"CALVENOR_PGPASSWORD", "PGPASSWORD", ".pgpass"})
            QVERIFY2(r.err.contains(named), r.err.constData());
        QVERIFY(!r.err.contains("Secret42"));
    }

    // Texts that would break a message into several lines are folded.
    void oneLineMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("typed value") << QStringList{"hours-to-decimal", "7\n30"} << 2;
        QTest::newRow("unknown command") << QStringList{"ex\npliquer"} << 2;
        QTest::newRow("missing file") << QStringList{"--db", "/nulle/part\nici.db", "school-holiday", "2025-12-26"} << 1;
    }
    void oneLineMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const Run r = cli(args);
        QCOMPARE(r.code, code);
        checkOneLine(r);
    }

    // A server's message spread over several lines comes out on one.
    void serverMessagesOnOneLine()
    {
        if (!engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL test server");
        TestDatabase db(Engine::PostgreSQL);
        db.store().close();
        QCOMPARE(cli({QStringLiteral("--db"), db.locator(), QStringLiteral("demo"), QStringLiteral("--persons"), QStringLiteral("1")}).code, 0);
        db.reopen();
        // A trigger whose refusal carries a detail and a hint: several lines from the server.
        db.store().exec(QStringLiteral(
            "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'refus du serveur' USING DETAIL = E'première ligne\\nseconde ligne', HINT = 'un conseil'; END $$"));
        db.store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Jour_ferie_personnel\" FOR EACH ROW EXECUTE FUNCTION refuse()"));
        const Run r = cli({QStringLiteral("--db"), db.locator(), QStringLiteral("create-public-holidays"), QStringLiteral("--replace")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        QVERIFY2(r.err.contains("refus du serveur"), r.err.constData());
    }

    // libpq's sslmode is taken as written and handed to the driver.
    void sslModes_data()
    {
        QTest::addColumn<QString>("mode");
        for (const char *mode : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
    }
    void sslModes()
    {
        QFETCH(QString, mode);
        const ConnectionConfig config =
            ConnectionConfig::fromLocator(QStringLiteral("postgresql://calvenor@db.example:5433/calvenor?sslmode=") + mode);
        QCOMPARE(config.options, QStringLiteral("sslmode=") + mode);
        QCOMPARE(config.host, QStringLiteral("db.example"));
        QCOMPARE(config.port, 5433);
        const Run r = cli({QStringLiteral("--db"), QStringLiteral("postgresql://calvenor@db.example/calvenor?sslmode=") + mode,
                           QStringLiteral("where")});
        QCOMPARE(r.code, 0);
        if (!engines().contains(Engine::PostgreSQL))
            return;
        // A local socket never uses encryption, so every mode connects there;
        // the driver is given the mode.
        TestDatabase db(Engine::PostgreSQL);
        Store store;
        store.open(ConnectionConfig::fromLocator(db.locator() + QStringLiteral("&sslmode=") + mode));
        QVERIFY2(store.database().connectOptions().contains(QStringLiteral("sslmode=") + mode),
                 qPrintable(store.database().connectOptions()));
        const Run version = cli({QStringLiteral("--db"), db.locator() + QStringLiteral("&sslmode=") + mode, QStringLiteral("version")});
        QVERIFY2(version.code == 0, version.err.constData());
    }

    // Another program's file, or no database at all in it: every command
    // that opens a database refuses it (exit 1) and leaves it byte for byte,
    // with nothing beside it; the check answers that it is not the program's.
    void foreignFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("kind");
        for (const DatabaseCommand &c : databaseCommands(QStringLiteral("@SCRATCH@")))
            for (const char *kind : {"empty", "text", "sqlite"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(kind))))
                    << c.args << c.answers << QString::fromLatin1(kind);
    }
    void foreignFile()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, answers);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("autre.db"));
        if (kind == QLatin1String("sqlite")) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes(texte TEXT); INSERT INTO notes VALUES ('à garder');", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write("Liste des courses\n");
        }
        const QByteArray before = digest(file);
        const QStringList entries = entriesOf(dir.path());
        args.replaceInStrings(QStringLiteral("@SCRATCH@"), dir.path());
        const Run r = cli(QStringList{QStringLiteral("--db"), file} + args);
        QCOMPARE(r.code, 1);
        if (answers) {
            const QJsonObject o = QJsonDocument::fromJson(r.out).object();
            QCOMPARE(o.value(QStringLiteral("ok")), QJsonValue(false));
            QVERIFY(!o.value(QStringLiteral("messages")).toArray().isEmpty());
        } else {
            QVERIFY(r.out.isEmpty());
            checkOneLine(r);
            QVERIFY2(r.err.contains("[1004]"), r.err.constData());
        }
        QCOMPARE(digest(file), before);
        QCOMPARE(entriesOf(dir.path()), entries);
    }

    // A database of an older schema version is read and written only once
    // upgraded: every other command says how, and writes nothing. A newer one
    // is refused as well.
    void olderSchemaVersion()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ancienne.db"));
        {
            Store s;
            s.open(ConnectionConfig::fromLocator(file), true);
            upgrade::buildDatabase(s, 2.61);
            s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Martin")}, QStringLiteral("Code personnel"));
        }
        const QByteArray before = digest(file);
        const QStringList entries = entriesOf(dir.path());
        QTemporaryDir scratch;
        const QByteArray upgradeCommand = QStringLiteral("calvenor-cli --db %1 upgrade").arg(file).toUtf8();
        for (const DatabaseCommand &c : databaseCommands(scratch.path())) {
            if (c.anyVersion || c.args.first() == QLatin1String("init"))
                continue;
            const Run r = cli(QStringList{QStringLiteral("--db"), file} + c.args);
            QVERIFY2(r.code == 1, c.name);
            QVERIFY2(r.out.isEmpty(), c.name);
            checkOneLine(r);
            QVERIFY2(r.err.contains("version 2.61") && r.err.contains(upgradeCommand), r.err.constData());
            QCOMPARE(digest(file), before);
            QCOMPARE(entriesOf(dir.path()), entries);
            QVERIFY2(entriesOf(scratch.path()).isEmpty(), c.name);
        }
        Run r = cli({QStringLiteral("--db"), file, QStringLiteral("version")});
        QCOMPARE(r.code, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out).object().value(QStringLiteral("schema_version")).toString(), QStringLiteral("2.61"));
        r = cli({QStringLiteral("--db"), file, QStringLiteral("backup"), scratch.path()});
        QVERIFY2(r.code == 0, r.err.constData());
        r = cli({QStringLiteral("--db"), file, QStringLiteral("upgrade")});
        QVERIFY2(r.code == 0, r.err.constData());
        r = cli({QStringLiteral("--db"), file, QStringLiteral("school-holiday"), QStringLiteral("2025-12-26")});
        QVERIFY2(r.code == 0, r.err.constData());

        // A database newer than the program.
        {
            Store s;
            s.open(ConnectionConfig::fromLocator(file));
            s.exec(QStringLiteral("UPDATE \"Systeme\" SET \"Version de la base\" = 3.1"));
        }
        const QByteArray newer = digest(file);
        r = cli({QStringLiteral("--db"), file, QStringLiteral("school-holiday"), QStringLiteral("2025-12-26")});
        QCOMPARE(r.code, 1);
        checkOneLine(r);
        QVERIFY2(r.err.contains("version 3.1") && r.err.contains("plus récente"), r.err.constData());
        QCOMPARE(digest(file), newer);
    }

    // A new database goes into an existing folder: a mistyped path creates
    // no folder.
    void newDatabaseInMissingFolder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("init") << QStringList{"init"};
        QTest::newRow("demo") << QStringList{"demo", "--persons", "1"};
    }
    void newDatabaseInMissingFolder()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const Run r = cli(QStringList{QStringLiteral("--db"), dir.filePath(QStringLiteral("ecole/annee/calvenor.db"))} + args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        QVERIFY2(r.err.contains("n'existe pas"), r.err.constData());
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }

    // A stored hours figure that JSON cannot hold is a failure, not a null.
    void valueJsonCannotHold()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ecole.db"));
        QVERIFY(QFile::copy(m_db, file));
        {
            Store s;
            s.open(ConnectionConfig::fromLocator(file));
            s.exec(QStringLiteral("UPDATE \"Personnel\" SET \"Total_temps_travail_annuel\" = 1e308 WHERE \"Code personnel\" = 1"));
        }
        const Run r = cli({QStringLiteral("--db"), file, QStringLiteral("theoretical"), QStringLiteral("1")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        QVERIFY2(r.err.contains("[1302]"), r.err.constData());
    }

    // A file name whose bytes are not UTF-8 would reach the program as
    // another name: refused, and no file of either name appears.
    void fileNameThatIsNotUtf8()
    {
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --db \"$(printf 'ecole\\377.db')\" init"), cliPath()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        const Run r{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Another workstation writing: the reader waits its turn, then says the
    // database is busy and to try again.
    void lockedDatabaseMessage()
    {
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_db).constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const Run r = cli({QStringLiteral("--db"), m_db, QStringLiteral("school-holiday"), QStringLiteral("2025-12-26")});
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        checkOneLine(r);
        QVERIFY2(r.err.contains("[1003]"), r.err.constData());
        QVERIFY(r.err.contains(QStringLiteral("Un autre poste est en train d'écrire").toUtf8()));
        QVERIFY(r.err.contains("réessayez"));
    }
};

QTEST_GUILESS_MAIN(TestCliContract)
#include "test_cli_contract.moc"
