// Start-up on an older database: the upgrade runs between the splash and the
// shared values, step by step on the splash's status line; a database newer
// than the program, or a step that fails, ends the program with its message.
#include "shell/startup.h"
#include "app/mainwindow.h"
#include "app/startupsequence.h"
#include "store/schema.h"
#include "store/upgrade.h"
#include "store/workstation.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace calvenor;

namespace {

// Runs the start-up sequence against SQLite files left at an older schema version, checking that
// it either upgrades them and opens or stops the program. oldFile builds each file by running the
// upgrade ladder with backups off, then lets a test add rows in that version's shape. Each test
// hands a StartupSequence a ScriptedDialogs, which records every title and informed text and
// answers every question "no". The success case checks the window, the step-by-step status lines,
// the final schema version and the backup file beside the database. The refusal cases check exit
// code 1, that the sequence stops at "upgrade", that exactly one message is shown, and which
// version is left on disk.
class ScriptedDialogs : public StartupDialogs {
public:
    // Collects the titles of both questions and notices, so a test can check that the first one it
    // meets has a title.
    QStringList titles;
    // Holds only the texts of notices; the refusal tests expect exactly one entry and the success
    // test expects none.
    QStringList informed;
    bool ask(QMessageBox::Icon, const QString &title, const QString &, QWidget *, const QString &) override
    {
        titles << title;
        // Declines every question the sequence asks, so only the sequence's own default path is
        // exercised.
        return false;
    }
    void inform(QMessageBox::Icon, const QString &title, const QString &text, QWidget *) override
    {
        titles << title;
        informed << text;
    }
    bool login(Store &, QWidget *) override { return true; }
    // No splash is shown, but the sequence still records the upgrade status lines, which the
    // success test reads through upgradeStatuses().
    bool showSplash() const override { return false; }
};

// An SQLite file of an older version, built by the ladder, with the school
// year in progress in its calendar; `fill` adds rows in that version's shape.
QString oldFile(const QTemporaryDir &dir, double version, const std::function<void(Store &)> &fill = {})
{
    // The fixed name matters: the backup named in the failure message and the one checked after
    // the upgrade are built beside this file.
    const QString file = dir.filePath(QStringLiteral("calvenor.db"));
    Store s;
    s.open(ConnectionConfig::fromLocator(file), true);
    // The ladder starts from its base version; the holiday row below is added at that version's
    // shape, before any later step runs.
    upgrade::buildDatabase(s, upgrade::baseVersion);
    // Sets the school year from 2025-09-01 to 2026-07-04, which the success test expects to find
    // as "Année 2025-2026" in the window title.
    s.insertRow(QStringLiteral("Vacances"), {QStringLiteral("Zone"), QStringLiteral("debut annee"), QStringLiteral("fin annee")},
                {QStringLiteral("A"), QDate(2025, 9, 1), QDate(2026, 7, 4)});
    upgrade::Options o;
    // With backups off while the fixture is built, any backup file found later comes from the
    // start-up's own upgrade.
    o.backup = false;
    o.target = version;
    upgrade::run(s, o);
    // Runs after the ladder has reached `version`, so the rows it adds use that version's tables
    // and columns.
    if (fill)
        fill(s);
    return file;
}

QString uniqueKey()
{
    // A new random key for each SingleInstance keeps the instances of different tests apart.
    return QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

class TestViewUpgrade : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Points both directories at the class's temporary folder for the whole run, before any
        // test starts.
        qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
        qputenv("CALVENOR_DATA_DIR", m_config.path().toUtf8());
    }

    void olderDatabaseIsUpgradedThenOpens()
    {
        QTemporaryDir dir;
        // From 2.5, start-up must climb every later step; each step shows one status line, from
        // 2.5.1 up to 2.62.0.
        const QString file = oldFile(dir, 2.5);
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
        QVERIFY(r.window);
        QCOMPARE(startup.steps().last(), QStringLiteral("ready"));
        QVERIFY(dialogs.informed.isEmpty());
        const QString wait = QStringLiteral("Veuillez patienter pendant la mise à jour de la base de données. Version ");
        QCOMPARE(startup.upgradeStatuses(), (QStringList{wait + QStringLiteral("2.5.1"), wait + QStringLiteral("2.6.0"),
                                                         wait + QStringLiteral("2.61.0"), wait + QStringLiteral("2.62.0")}));
        QCOMPARE(schema::databaseVersion(store), schema::currentVersion);
        // Upgrading an existing file leaves a copy of it beside the database.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("calvenor.250"))));
        QVERIFY(r.window->windowTitle().startsWith(QStringLiteral("Calvenor - Année 2025-2026")));
    }

    void refusedDatabaseEndsTheProgram_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QStringList>("said");
        // The fixture stops at 0.913: the 0.914 step succeeds and the 0.915 step fails. The
        // message must name the failed version, the version reached, and the earlier copy of the
        // file.
        QTest::newRow("failed step") << false
                                     << QStringList{QStringLiteral("version 0.915 n'a pas abouti"), QStringLiteral("reste en version 0.914"),
                                                    QStringLiteral("calvenor.0913"), QStringLiteral("Le logiciel va s'arrêter.")};
        // A 2.62 file whose stored version is raised to 2.7, above what the program knows, must be
        // left unmodified.
        QTest::newRow("newer database") << true
                                        << QStringList{QStringLiteral("version 2.7, plus récente que ce logiciel"),
                                                       QStringLiteral("n'a pas été modifiée"), QStringLiteral("Le logiciel va s'arrêter.")};
    }
    void refusedDatabaseEndsTheProgram()
    {
        QFETCH(bool, newer);
        QFETCH(QStringList, said);
        QTemporaryDir dir;
        const QString file = newer ? oldFile(dir, 2.62, [](Store &s) {
            s.exec(QStringLiteral("UPDATE \"Systeme\" SET \"Version de la base\" = 2.7"));
        })
                                   : oldFile(dir, 0.913, [](Store &s) {
                                         // Two plannings of one week: the key declared by 0.915 refuses them.
                                         const qint64 person = s.insert(QStringLiteral("Personnel"), {QStringLiteral("Nom")},
                                                                        {QStringLiteral("Martin")}, QStringLiteral("Code personnel"));
                                         // Two planning rows for the same person and the same week
                                         // start (2004-09-06) break the key declared in the 0.915
                                         // step.
                                         for (int i = 0; i < 2; ++i)
                                             s.insertRow(QStringLiteral("Horaire annuel"),
                                                         {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine")},
                                                         {person, QDate(2004, 9, 6)});
                                     });
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
        QVERIFY(!r.window);
        QCOMPARE(r.exitCode, 1);
        // The sequence stops at the upgrade step; no window is built after it.
        QCOMPARE(startup.steps().last(), QStringLiteral("upgrade"));
        QCOMPARE(dialogs.informed.size(), 1);
        for (const QString &part : said)
            QVERIFY2(dialogs.informed.first().contains(part), qPrintable(dialogs.informed.first()));
        QVERIFY(!dialogs.titles.first().isEmpty());
        // The start-up store is closed first, so the fresh store reads what was left on disk.
        store.close();
        Store check;
        check.open(ConnectionConfig::fromLocator(file));
        // A failed step keeps the steps committed before it: the file reads 0.914, one step above
        // the fixture. A newer file keeps 2.7.
        QCOMPARE(upgrade::versionText(schema::databaseVersion(check)), newer ? QStringLiteral("2.7") : QStringLiteral("0.914"));
    }
};

QTEST_MAIN(TestViewUpgrade)
#include "test_view_upgrade.moc"
