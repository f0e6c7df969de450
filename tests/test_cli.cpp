// The command line's contract: one JSON document on standard output; bad
// arguments exit 2 with one "calvenor-cli: " line and nothing written; a
// database failure exits 1.
#include "support/testdb.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvenor;

namespace {
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

Run cli(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("CALVENOR_CLI"), args);
    p.waitForFinished(60000);
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(qEnvironmentVariable("CALVENOR_CLI")), "CALVENOR_CLI must name the built calvenor-cli");
    }

    void timeCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("7:30") << QStringList{"hours-to-decimal", "7:30"} << "value" << QVariant(7.5);
        QTest::newRow("-0:15") << QStringList{"hours-to-decimal", "-0:15"} << "value" << QVariant(-0.25);
        QTest::newRow("1607:00") << QStringList{"hours-to-decimal", "1607:00"} << "value" << QVariant(1607.0);
        QTest::newRow("7.5") << QStringList{"decimal-to-hours", "7.5"} << "text" << QVariant("7:30");
        QTest::newRow("-1,5") << QStringList{"decimal-to-hours", "-1,5"} << "text" << QVariant("-1:30");
        QTest::newRow("7.9999") << QStringList{"decimal-to-hours", "7.9999"} << "text" << QVariant("8:00");
        QTest::newRow("week 1 2025") << QStringList{"week-start", "1", "2025"} << "date" << QVariant("2024-12-30");
        QTest::newRow("week 53 2020") << QStringList{"week-start", "53", "2020"} << "date" << QVariant("2020-12-28");
    }
    void timeCommands()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const Run r = cli(args);
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.isEmpty());
        QCOMPARE(r.json().value(key).toVariant(), expected);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no colon") << QStringList{"hours-to-decimal", "730"};
        QTest::newRow("minutes") << QStringList{"hours-to-decimal", "7:xx"};
        QTest::newRow("not a number") << QStringList{"decimal-to-hours", "sept"};
        QTest::newRow("week 0") << QStringList{"week-start", "0", "2025"};
        QTest::newRow("missing year") << QStringList{"week-start", "12"};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("init without --db") << QStringList{"init"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        const QList<QByteArray> lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("calvenor-cli: "));
    }

    void initCreatesOnceAndNeverOverwrites()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ecole.db"));
        Run r = cli({"--db", file, "init"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value("schema_version").toString(), QStringLiteral("2.62"));

        Store s;
        s.open(ConnectionConfig::fromLocator(file));
        s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")}, {QStringLiteral("Garde")}, QStringLiteral("Code personnel"));
        s.close();

        r = cli({"--db", file, "init"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.startsWith("calvenor-cli: "));
        s.open(ConnectionConfig::fromLocator(file));
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM \"Personnel\"")).toInt(), 1);
    }

    void initOnServer()
    {
        if (!test::engines().contains(Engine::PostgreSQL))
            QSKIP("no PostgreSQL test server");
        test::TestDatabase db(Engine::PostgreSQL, false);
        db.store().close();
        Run r = cli({"--db", db.locator(), "init"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.json().value("schema_version").toString(), QStringLiteral("2.62"));
        r = cli({"--db", db.locator(), "init"});
        QCOMPARE(r.code, 1);
    }

    void unreachableServerIsADatabaseFailure()
    {
        QTemporaryDir dir;
        const Run r = cli({"--db", QStringLiteral("postgresql://calvenor@/x?host=%1&port=1").arg(dir.path()), "init"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith("calvenor-cli: "));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
