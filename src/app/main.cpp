// The desktop program: start-up in its fixed order, then the main window's
// event loop.
#include "shell/sharedvalues.h"
#include "shell/startup.h"
#include "shell/rights.h"
#include "shell/users.h"
#include "shell/views/databasedialog.h"
#include "shell/views/errorbox.h"
#include "shell/views/logindialog.h"
#include "shell/views/mainwindow.h"
#include "shell/views/splashwindow.h"
#include "store/errors.h"
#include "store/store.h"
#include "store/workstation.h"
#include "weeks/rights.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>

#include <memory>

using namespace calvenor;

namespace {

const QString kModule = QStringLiteral("Principal");

// Opens the database named by the configuration. A file that does not exist
// yet is created when `createWhenMissing` (the first start on the default
// file, or a file named on the command line). When the database cannot be
// reached, the user may choose or create another one; false ends the program.
bool connectDatabase(Store &store, const ConnectionConfig &config, bool createWhenMissing)
{
    try {
        const bool create = createWhenMissing && config.engine == Engine::SQLite && !QFileInfo::exists(config.file);
        openDatabase(store, config, create ? OpenMode::Create : OpenMode::Existing);
        return true;
    } catch (const StoreError &e) {
        QMessageBox question(QMessageBox::Critical, startupText(startup_texts::accessErrorTitle),
                             startupText(startup_texts::accessError).arg(e.message()),
                             QMessageBox::Yes | QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return false;
    }
    DatabaseDialog dialog(store, config);
    return dialog.exec() == QDialog::Accepted && store.isOpen();
}

// The schema upgrade driver: brings a database written by an older version of
// the program to the current schema, writing its progress on the splash. The
// chain of upgrade steps is not part of this version: every database it opens
// was created at the current schema.
void upgradeSchema(Store &store, SplashWindow &splash)
{
    Q_UNUSED(store);
    Q_UNUSED(splash);
}

// Test_version with its question: another workstation runs a newer program.
void checkVersion(Store &store, QWidget *window)
{
    try {
        const VersionCheck check = Test_version(store);
        if (!check.newer)
            return;
        QMessageBox question(QMessageBox::Warning, startupText(startup_texts::updateTitle),
                             startupText(startup_texts::updateQuestion), QMessageBox::Yes | QMessageBox::No, window);
        if (question.exec() != QMessageBox::Yes)
            return;
        // Updates come with the installer of the new version: the program
        // says so rather than starting an updater.
        QMessageBox::information(window, startupText(startup_texts::updateTitle),
                                 startupText(startup_texts::updateInstructions)
                                     .arg(ProgramVersion::parse(runningVersion()).text(),
                                          ProgramVersion::parse(check.storedVersion).text()));
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Test_version"), kModule);
    }
}

// The backup dialog. Until the backup view is part of the program, the user
// is told that backups are not available yet.
void showBackupDialog(QWidget *window)
{
    QMessageBox::information(window, startupText(startup_texts::backupTitle),
                             startupText(startup_texts::backupUnavailable));
}

// Test_sauvegarde: the reminder of an overdue backup. Nothing is written here.
void Test_sauvegarde(const QDateTime &lastBackup, QWidget *window)
{
    if (!backupReminderDue(lastBackup, QDateTime::currentDateTime()))
        return;
    QMessageBox question(QMessageBox::Warning, startupText(startup_texts::backupTitle),
                         startupText(startup_texts::backupQuestion), QMessageBox::Yes | QMessageBox::No, window);
    if (question.exec() == QMessageBox::Yes)
        showBackupDialog(window);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Calvenor"));
    QCoreApplication::setApplicationVersion(runningVersion());

    // Qt's own texts in French: standard buttons read "Oui", "Non", "Annuler".
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Main", "Calvenor : planification du temps de travail des personnels de l'établissement."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dbOption(
        QStringLiteral("db"),
        QCoreApplication::translate("Main",
                                    "Base de données de cette exécution, à la place de celle de la configuration : "
                                    "un fichier (créé s'il n'existe pas) ou une adresse postgresql://..."),
        QCoreApplication::translate("Main", "base"));
    parser.addOption(dbOption);
    parser.process(app);

    installMessageBoxErrorSink();

    // 1. One copy per user on the workstation.
    SingleInstance instance;
    if (!instance.acquire()) {
        QMessageBox::warning(nullptr, startupText(startup_texts::alreadyRunningTitle),
                             startupText(startup_texts::alreadyRunning));
        return 1;
    }

    Store store;
    WorkstationRegistry registry;
    std::unique_ptr<MainWindow> window;
    try {
        // 2. The shared connection.
        ConnectionConfig config;
        bool createWhenMissing = false;
        if (parser.isSet(dbOption)) {
            config = ConnectionConfig::fromLocator(parser.value(dbOption));
            if (config.engine == Engine::SQLite)
                config.file = QFileInfo(config.file).absoluteFilePath();
            createWhenMissing = true;
        } else {
            config = loadConnectionConfig();
            // The first start on this workstation: the default file is made.
            createWhenMissing = config.engine == Engine::SQLite
                && QFileInfo(config.file).absoluteFilePath() == QFileInfo(defaultDatabaseFile()).absoluteFilePath();
        }
        if (!connectDatabase(store, config, createWhenMissing))
            return 1;

        // 3. The splash, drawn at once.
        SplashWindow splash;
        splash.showNow();

        // 4. The schema brought to the current version.
        upgradeSchema(store, splash);

        // 5. The program-wide values. A failure is reported and the main
        // window still opens with the values loaded before it.
        try {
            Init_logiciel(store, shared());
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Init_logiciel"), kModule);
        }

        // This workstation is listed among those connected to the file (a
        // PostgreSQL server lists its sessions itself).
        if (store.engine() == Engine::SQLite)
            registry.join(store.config().file, QString(), shared().Code_poste);

        // 7. The main window replaces the splash.
        window = std::make_unique<MainWindow>(store);
        window->applySharedValues(shared());
        splash.close();
        // Fill the screen also where no window manager maximises windows.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        window->showMaximized();

        // 8. Another workstation may run a newer version.
        checkVersion(store, window.get());

        // 9. The login, when the database asks for one; cancelling it ends
        // the program. Without a login the user is an administrator.
        // The flag is read again here so that a failure of the shared values
        // cannot skip the login; unreadable, the login is asked.
        bool loginRequired = true;
        try {
            loginRequired = users::loginRequired(store);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Main"), kModule);
        }
        if (loginRequired) {
            LoginDialog login(store, shared(), window.get());
            if (login.exec() != QDialog::Accepted)
                return 0;
        } else {
            shared().Droit_utilisateur = rightAdministrator;
        }

        // The weekly schedules of a staff category are changed only with the
        // level "Ecriture" on it; the week templates belong to no category.
        weeks::setWriteRule([&store](std::optional<qint64> category) {
            try {
                return !category || canWrite(store, *category);
            } catch (const StoreError &e) {
                ErrorReporter::report(e, QStringLiteral("Test_droit"), kModule);
                return false;
            }
        });

        // 10. A standard user loses the administration commands.
        if (shared().Droit_utilisateur == rightStandardUser)
            window->applyStandardUserRestrictions();

        // 11. The backup reminder.
        try {
            const BackupSettings backup = readBackupSettings(store);
            if (backup.automatic)
                Test_sauvegarde(backup.lastBackup, window.get());
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Test_sauvegarde"), kModule);
        }

        // 12. The automatic entry of last week's actual hours (setting
        // Saisie_suivi_heure_automatique, for an administrator or when no
        // login is required) comes with the hours tracking.
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Main"), kModule);
        if (!window)
            return 1;
    }

    return app.exec();
}
