#include "app/startupsequence.h"

#include "admin/views/databasedialogs.h"
#include "admin/workstations.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "shell/startup.h"
#include "shell/users.h"
#include "shell/views/databasedialog.h"
#include "shell/views/logindialog.h"
#include "app/mainwindow.h"
#include "shell/views/splashwindow.h"
#include "store/errors.h"
#include "store/upgrade.h"
#include "store/workstation.h"
#include "tracking/actualhours.h"
#include "tracking/views/automaticentry.h"
#include "weeks/rights.h"

#include <QCoreApplication>
#include "widgets/viewsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace calvenor {

namespace {
const QString kModule = QStringLiteral("Principal");
}

bool StartupDialogs::ask(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent,
                         const QString &details)
{
    QMessageBox question(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    if (!details.isEmpty())
        question.setDetailedText(details);
    fitTitle(question);
    return question.exec() == QMessageBox::Yes;
}

void StartupDialogs::inform(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

bool StartupDialogs::chooseDatabase(Store &store, const ConnectionConfig &current)
{
    DatabaseDialog dialog(store, current);
    return dialog.exec() == QDialog::Accepted && store.isOpen();
}

void StartupDialogs::backup(Store &store, QWidget *parent)
{
    admin::DatabaseDialogHooks hooks;
    hooks.reload = [&store] {
        try {
            Init_logiciel(store, shared());
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Init_logiciel"), kModule);
        }
    };
    admin::BackupDialog dialog(store, hooks, parent);
    dialog.exec();
}

bool StartupDialogs::login(Store &store, QWidget *parent)
{
    LoginDialog dialog(store, shared(), parent);
    return dialog.exec() == QDialog::Accepted;
}

StartupSequence::StartupSequence(StartupDialogs &dialogs, Store &store, WorkstationRegistry &registry)
    : m_dialogs(dialogs), m_store(store), m_registry(registry)
{
}

StartupSequence::~StartupSequence() = default;

// Opens the configured database. A file that does not exist yet is created
// when `createWhenMissing` (the first start on the default file, or a file
// named on the command line). When the database cannot be reached, the user
// may choose or create another one; false ends the program.
bool StartupSequence::connect(const ConnectionConfig &config, bool createWhenMissing)
{
    try {
        const bool create = createWhenMissing && config.engine == Engine::SQLite && !QFileInfo::exists(config.file);
        try {
            openDatabase(m_store, config, create ? OpenMode::Create : OpenMode::Existing);
            m_created = create;
        } catch (const StoreError &e) {
            // Made by another program in the meantime: that database is opened.
            if (!create || e.code() != ErrorCode::DatabaseExists)
                throw;
            openDatabase(m_store, config, OpenMode::Existing);
        }
        return true;
    } catch (const StoreError &e) {
        // The message in plain French; the engine's own words and the file
        // in "Détails".
        QString details = e.message();
        if (config.engine == Engine::SQLite)
            details += QLatin1Char('\n') + QDir::toNativeSeparators(config.file);
        if (!m_dialogs.ask(QMessageBox::Critical, startupText(startup_texts::accessErrorTitle),
                           startupText(startup_texts::accessError).arg(errorMessage(e.code())), nullptr, details))
            return false;
    }
    return m_dialogs.chooseDatabase(m_store, config);
}

// The schema upgrade driver: brings a database written by an older version of
// the program to the current schema, step by step, each step's label on the
// splash's status line. A database newer than the program, or a step that
// fails, ends the program with a message that says which step, at which
// version the database stays, and where the copy made before the upgrade is.
bool StartupSequence::upgradeSchema(SplashWindow *splash)
{
    m_upgradeStatuses.clear();
    upgrade::Options options;
    options.status = [this, splash](const QString &text) {
        m_upgradeStatuses << text;
        if (splash)
            splash->setStatus(text);
    };
    try {
        upgrade::run(m_store, options);
        return true;
    } catch (const upgrade::Failure &f) {
        const QMessageBox::Icon icon = f.kind() == upgrade::Failure::Kind::NewerDatabase ? QMessageBox::Warning : QMessageBox::Critical;
        m_dialogs.inform(icon, f.title(), f.text() + QStringLiteral("\n\n") + QCoreApplication::translate(startup_texts::context, "Le logiciel va s'arrêter."), splash);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Maj_base_données"), QStringLiteral("Declarations"));
    }
    return false;
}

// Test_version with its question: another workstation runs a newer program.
void StartupSequence::checkVersion(QWidget *window)
{
    try {
        const VersionCheck check = Test_version(m_store);
        if (!check.newer)
            return;
        if (!m_dialogs.ask(QMessageBox::Warning, startupText(startup_texts::updateTitle),
                           startupText(startup_texts::updateQuestion), window))
            return;
        // Updates come with the installer of the new version: the program
        // says so rather than starting an updater.
        m_dialogs.inform(QMessageBox::Information, startupText(startup_texts::updateTitle),
                         startupText(startup_texts::updateInstructions)
                             .arg(ProgramVersion::parse(runningVersion()).text(),
                                  ProgramVersion::parse(check.storedVersion).text()),
                         window);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Test_version"), kModule);
    }
}

// Test_sauvegarde: the reminder of an overdue backup. Nothing is written here.
void StartupSequence::backupReminder(QWidget *window)
{
    try {
        const BackupSettings backup = readBackupSettings(m_store);
        if (!backup.automatic || !backupReminderDue(backup.lastBackup, QDateTime::currentDateTime()))
            return;
        if (m_dialogs.ask(QMessageBox::Warning, startupText(startup_texts::backupTitle),
                          startupText(startup_texts::backupQuestion), window))
            m_dialogs.backup(m_store, window);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Test_sauvegarde"), kModule);
    }
}

StartupResult StartupSequence::run(SingleInstance &instance, const std::optional<ConnectionConfig> &commandLine)
{
    StartupResult result;
    m_steps.clear();

    // 1. One copy per user on the workstation.
    m_steps << QStringLiteral("single-instance");
    if (!instance.acquire()) {
        m_dialogs.inform(QMessageBox::Warning, startupText(startup_texts::alreadyRunningTitle),
                         startupText(startup_texts::alreadyRunning), nullptr);
        result.exitCode = 1;
        return result;
    }

    try {
        // 2. The shared connection.
        m_steps << QStringLiteral("connection");
        ConnectionConfig config;
        bool createWhenMissing = false;
        if (commandLine) {
            config = *commandLine;
            if (config.engine == Engine::SQLite) {
                config.file = QFileInfo(config.file).absoluteFilePath();
                // A new file is made only in a folder that exists: a typing
                // error in the path must not leave folders and an empty
                // database behind.
                const QFileInfo info(config.file);
                if (!info.exists() && !info.absoluteDir().exists()) {
                    m_dialogs.inform(QMessageBox::Warning, startupText(startup_texts::missingFolderTitle),
                                     startupText(startup_texts::missingFolder)
                                         .arg(QDir::toNativeSeparators(info.absolutePath()), info.fileName()),
                                     nullptr);
                    result.exitCode = 2;
                    return result;
                }
            }
            createWhenMissing = true;
        } else {
            config = loadConnectionConfig();
            // The first start on this workstation: the default file is made.
            createWhenMissing = config.engine == Engine::SQLite
                && QFileInfo(config.file).absoluteFilePath() == QFileInfo(defaultDatabaseFile()).absoluteFilePath();
        }
        if (!connect(config, createWhenMissing)) {
            result.exitCode = 1;
            return result;
        }

        // 3. The splash, drawn at once (no pause: nothing is gained by waiting).
        m_steps << QStringLiteral("splash");
        std::unique_ptr<SplashWindow> splash;
        if (m_dialogs.showSplash()) {
            splash = std::make_unique<SplashWindow>();
            splash->showNow();
        }

        // 4. The schema brought to the current version.
        m_steps << QStringLiteral("upgrade");
        if (!upgradeSchema(splash.get())) {
            result.exitCode = 1;
            return result;
        }

        // 5. The program-wide values. A failure is reported and the main
        // window still opens with the values loaded before it.
        m_steps << QStringLiteral("Init_logiciel");
        try {
            Init_logiciel(m_store, shared());
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Init_logiciel"), kModule);
        }

        // This workstation is listed among those connected to the file (a
        // PostgreSQL server lists its sessions itself).
        if (m_store.engine() == Engine::SQLite) {
            m_registry.join(m_store.config().file, QString(), shared().Code_poste);
            // The program's own registration never counts as another workstation.
            admin::setOwnRegistration(m_registry.lockFilePath());
        }

        // 7. The main window replaces the splash.
        m_steps << QStringLiteral("main-window");
        result.window = std::make_unique<MainWindow>(m_store);
        result.window->applySharedValues(shared());
        if (splash)
            splash->close();
        // Fill the screen also where no window manager maximises windows.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            result.window->setGeometry(screen->availableGeometry());
        result.window->showMaximized();

        // 8. Another workstation may run a newer version.
        m_steps << QStringLiteral("Test_version");
        checkVersion(result.window.get());

        // 9. The login, when the database asks for one; cancelling it ends
        // the program. Without a login the user is an administrator. The flag
        // is read again here so that a failure of the shared values cannot
        // skip the login; unreadable, the login is asked.
        m_steps << QStringLiteral("login");
        bool loginRequired = true;
        try {
            loginRequired = users::loginRequired(m_store);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Main"), kModule);
        }
        if (loginRequired) {
            if (!m_dialogs.login(m_store, result.window.get())) {
                result.window.reset();
                result.exitCode = 0;
                return result;
            }
        } else {
            shared().Droit_utilisateur = rightAdministrator;
        }

        // The weekly schedules of a staff category are changed only with the
        // level "Ecriture" on it; the week templates belong to no category.
        Store *store = &m_store;
        weeks::setWriteRule([store](std::optional<qint64> category) {
            try {
                return !category || canWrite(*store, *category);
            } catch (const StoreError &e) {
                ErrorReporter::report(e, QStringLiteral("Test_droit"), kModule);
                return false;
            }
        });

        // 10. A standard user loses the administration commands.
        m_steps << QStringLiteral("restrictions");
        if (shared().Droit_utilisateur == rightStandardUser)
            result.window->applyStandardUserRestrictions();

        // 11. The backup reminder.
        m_steps << QStringLiteral("Test_sauvegarde");
        backupReminder(result.window.get());

        // 12. The automatic entry of last week's actual hours (setting
        // Saisie_suivi_heure_automatique, for an administrator or when no
        // login is required).
        automaticEntry(result.window.get());
        m_steps << QStringLiteral("ready");

        // A database made by this start is empty: the checklist of what a
        // school sets up first.
        if (m_created)
            result.window->showFirstSteps();
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Main"), kModule);
        if (!result.window)
            result.exitCode = 1;
    }
    return result;
}

void StartupSequence::automaticEntry(MainWindow *window)
{
    bool wanted = false;
    try {
        wanted = tracking::automaticEntryEnabled(m_store) && isAdministrator();
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Main"), kModule);
    }
    if (!wanted)
        return;
    m_steps << QStringLiteral("Saisie_automatique_suivi_heures");
    tracking::Saisie_automatique_suivi_heures(m_store, window, [this, window](const QString &title, const QString &text) {
        return m_dialogs.ask(QMessageBox::Question, title, text, window);
    });
}

} // namespace calvenor
