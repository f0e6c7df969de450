// Start-up as the user meets it: the steps in their order, the single copy,
// an unreachable database, the version question before the backup reminder,
// and a cancelled login.
#include "support/testdb.h"

#include "shell/sharedvalues.h"
#include "shell/startup.h"
#include "shell/users.h"
#include "app/mainwindow.h"
#include "app/startupsequence.h"
#include "store/workstation.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace calvenor;

namespace {

// Answers start-up's questions from a script and records what was asked.
class ScriptedDialogs : public StartupDialogs {
public:
    QList<bool> answers;          // consumed in order by ask(); missing: "Non"
    QStringList asked;            // titles of the questions, in order
    QStringList informed;         // texts of the information boxes
    // When no handler is set, chooseDatabase reports failure, so a test that reaches the database
    // dialog without setting one sees the choice refused.
    std::function<bool(Store &)> onChooseDatabase;
    // Decides the outcome of login(); on success login() also writes "Administrateur" into the
    // shared user right, a global that outlives the test.
    bool loginAnswer = true;
    int logins = 0;

    bool ask(QMessageBox::Icon, const QString &title, const QString &, QWidget *, const QString &) override
    {
        // The title is recorded before the answer is taken, so a question asked after the script
        // has run out still shows up in the list.
        asked << title;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Only the text is kept; icon and title are dropped, and tests compare the exact texts.
    void inform(QMessageBox::Icon, const QString &, const QString &text, QWidget *) override { informed << text; }
    bool chooseDatabase(Store &store, const ConnectionConfig &) override
    {
        return onChooseDatabase ? onChooseDatabase(store) : false;
    }
    bool login(Store &, QWidget *) override
    {
        // Every call is counted whatever the answer, so a test can tell whether start-up reached
        // the login prompt at all; a fresh database leaves it at 0.
        ++logins;
        if (loginAnswer)
            shared().Droit_utilisateur = QStringLiteral("Administrateur");
        return loginAnswer;
    }
    // Counts the calls only; no backup file is written.
    void backup(Store &, QWidget *) override { ++backups; }
    // Even with the splash turned off, run() still records a "splash" step, as allSteps shows.
    bool showSplash() const override { return false; }
    int backups = 0;
};

// The full ordered list steps() returns when start-up runs to the end; a test whose start-up stops
// early compares steps() with a prefix of it instead.
const QStringList allSteps{"single-instance", "connection", "splash", "upgrade", "Init_logiciel", "main-window",
                           "Test_version", "login", "restrictions", "Test_sauvegarde", "ready"};

QString uniqueKey()
{
    // Each test gets its own key, so SingleInstance objects from different tests or from parallel
    // runs do not block one another; Id128 gives 32 hex digits without braces, and the first 12
    // are kept.
    return QStringLiteral("calvenor-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

class TestViewStartupSequence : public QObject {
    Q_OBJECT
private:
    // Lives for the whole test case; the environment variables set in initTestCase point at it, so
    // configuration and data written during start-up disappear with it.
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any test runs, so that whatever start-up reads from these variables resolves
        // to the temporary directory and not to the user's own.
        qputenv("CALVENOR_CONFIG_DIR", m_config.path().toUtf8());
        qputenv("CALVENOR_DATA_DIR", m_config.path().toUtf8());
    }

    // A file that does not exist yet: run() creates it, has nothing to upgrade or remind about,
    // and never prompts for a login.
    void freshFileRunsEveryStepInOrder()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("calvenor.db"));
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(file));
        QVERIFY(r.window);
        QCOMPARE(startup.steps(), allSteps);
        QVERIFY(QFile::exists(file));
        QVERIFY(dialogs.asked.isEmpty()); // a new database: nothing to ask
        QCOMPARE(dialogs.logins, 0);
        QVERIFY(r.window->windowTitle().startsWith(QStringLiteral("Calvenor - Année ")));
        QCOMPARE(r.window->statusText(), QStringLiteral("Prêt"));
        // This workstation is listed among those connected.
        QCOMPARE(WorkstationRegistry::connectedHosts(file).size(), 1);
    }

    void secondCopyEndsAtOnce()
    {
        const QString key = uniqueKey();
        SingleInstance first(key);
        // The first copy must hold the key before the second one runs; otherwise the second would
        // acquire it and start normally.
        QVERIFY(first.acquire());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("calvenor.db"));
        Store store;
        WorkstationRegistry registry;
        SingleInstance second(key);
        ScriptedDialogs dialogs;
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(second, ConnectionConfig::fromLocator(file));
        // A second copy ends with exit code 1 and no window, after telling the user, and it stops
        // before the connection step.
        QVERIFY(!r.window);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(startup.steps(), QStringList{"single-instance"});
        QCOMPARE(dialogs.informed, QStringList{"Calvenor est déjà lancé."});
        QVERIFY(!QFile::exists(file)); // nothing was opened or created
        // The refused copy must not release a key it never held.
        QVERIFY(first.isHeld());
    }

    // One row per answer to the access-error question.
    void unreachableDatabase_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("Non ends the program") << false;
        QTest::newRow("Oui opens the database dialog") << true;
    }
    void unreachableDatabase()
    {
        QFETCH(bool, choose);
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("autre.db"));
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        dialogs.answers = {choose};
        // Answering "Oui" opens and creates a local file instead of the server, so the run then
        // continues on that file through every step.
        dialogs.onChooseDatabase = [&](Store &s) {
            openDatabase(s, ConnectionConfig::fromLocator(other), OpenMode::Create);
            return true;
        };
        StartupSequence startup(dialogs, store, registry);
        // A PostgreSQL locator whose host is a directory: libpq takes it as a Unix socket
        // directory, and with nothing listening there on port 1 the connection fails at once.
        const ConnectionConfig server = ConnectionConfig::fromLocator(
            QStringLiteral("postgresql://calvenor@/calvenor?host=%1&port=1").arg(dir.path()));
        StartupResult r = startup.run(instance, server);
        // Exactly one question is asked, whichever answer is given.
        QCOMPARE(dialogs.asked, QStringList{"Erreur d'accès au données"});
        if (!choose) {
            QVERIFY(!r.window);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(startup.steps(), (QStringList{"single-instance", "connection"}));
        } else {
            QVERIFY(r.window);
            QCOMPARE(startup.steps(), allSteps);
            // After the dialog, the store works on the chosen file, not on the server it was first
            // given.
            QCOMPARE(store.config().file, other);
        }
    }

    void versionQuestionComesBeforeBackupReminder()
    {
        test::TestDatabase db(Engine::SQLite);
        // "99.0.0" is higher than the program's own version, and a last backup eight days back is
        // old enough for the reminder, so both questions come up on one start.
        db.store().exec(QStringLiteral("UPDATE \"Systeme\" SET \"Last_version\" = ?, \"Date_derniere_sauvegarde\" = ?"),
                        {QStringLiteral("99.0.0"), QDateTime::currentDateTime().addDays(-8)});
        db.store().close();
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        // Both questions are refused, and start-up still ends with a window.
        dialogs.answers = {false, false};
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(db.locator()));
        QVERIFY(r.window);
        QCOMPARE(dialogs.asked, (QStringList{"Mise à jour nécessaire", "Sauvegarde des données"}));
        // A newer version's mark is kept: this older program does not lower it.
        QCOMPARE(store.scalar(QStringLiteral("SELECT \"Last_version\" FROM \"Systeme\"")).toString(), QStringLiteral("99.0.0"));
    }

    void backupReminderOpensTheBackup()
    {
        test::TestDatabase db(Engine::SQLite);
        db.store().exec(QStringLiteral("UPDATE \"Systeme\" SET \"Date_derniere_sauvegarde\" = ?"), {QDateTime::currentDateTime().addDays(-8)});
        db.store().close();
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        // "Oui" to the reminder must call backup() exactly once.
        dialogs.answers = {true};
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(db.locator()));
        QVERIFY(r.window);
        QCOMPARE(dialogs.asked, QStringList{"Sauvegarde des données"});
        QCOMPARE(dialogs.backups, 1);
    }

    void cancelledLoginEndsTheProgram()
    {
        test::TestDatabase db(Engine::SQLite);
        // The user is created before login is made compulsory, on the same store, which is closed
        // before start-up reopens the file.
        users::createUser(db.store(), QStringLiteral("admin"), QStringLiteral("secret"), QStringLiteral("Administrateur"));
        users::setLoginRequired(db.store(), true);
        db.store().close();
        Store store;
        WorkstationRegistry registry;
        SingleInstance instance(uniqueKey());
        ScriptedDialogs dialogs;
        // Cancelling the login prompt.
        dialogs.loginAnswer = false;
        StartupSequence startup(dialogs, store, registry);
        StartupResult r = startup.run(instance, ConnectionConfig::fromLocator(db.locator()));
        QCOMPARE(dialogs.logins, 1);
        QVERIFY(!r.window);
        // A cancelled login ends with exit code 0, unlike a second copy or a refused database,
        // which end with 1.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(startup.steps().last(), QStringLiteral("login"));
    }
};

QTEST_MAIN(TestViewStartupSequence)
#include "test_view_startupsequence.moc"
