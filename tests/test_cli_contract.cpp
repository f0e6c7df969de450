// The command line's contract, for every command: bad arguments exit 2 with
// nothing written, a database failure exits 1, every message on standard
// error is one line; a PostgreSQL address is taken as written or refused,
// never with a password in it; a value JSON cannot hold is an error.
#include "support/testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace calvenor;
using namespace calvenor::test;

namespace {

QString cliPath()
{
    return qEnvironmentVariable("CALVENOR_CLI");
}

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run cli(const QStringList &args)
{
    QProcess p;
    p.start(cliPath(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One line on standard error, starting with the program's name.
void checkOneLine(const Run &r)
{
    QVERIFY2(r.err.startsWith("calvenor-cli: "), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.endsWith('\n'));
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
        QTest::newRow("unknown parameter") << "postgresql://calvenor@db.example/calvenor?sslmode=disable" << QByteArray("sslmode");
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
