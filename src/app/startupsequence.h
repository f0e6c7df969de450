// Start-up of the desktop program, in its fixed order: single copy, shared
// connection, splash, schema upgrade, program-wide values, main window,
// version check, login, standard user's restrictions, backup reminder.
//
// The questions and dialogs go through StartupDialogs, which the program
// shows as message boxes and which tests replace by scripted answers.
#pragma once

#include "store/store.h"

#include <QMessageBox>
#include <QStringList>

#include <memory>
#include <optional>

namespace calvenor {

class MainWindow;
class SingleInstance;
class SplashWindow;
class WorkstationRegistry;

class StartupDialogs {
public:
    virtual ~StartupDialogs() = default;
    // A Yes/No question; true for "Oui". `details`: technical text shown
    // apart ("Détails"), none when empty.
    virtual bool ask(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent,
                     const QString &details = {});
    virtual void inform(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent);
    // The database dialog ("Accès aux données"); true when `store` is open on
    // the chosen database.
    virtual bool chooseDatabase(Store &store, const ConnectionConfig &current);
    // The login dialog; true when a user was accepted (it sets the right).
    virtual bool login(Store &store, QWidget *parent);
    // The backup dialog, offered by the backup reminder.
    virtual void backup(Store &store, QWidget *parent);
    // Whether to show the splash (tests run without one).
    virtual bool showSplash() const { return true; }
};

struct StartupResult {
    int exitCode = 0;                    // when no window: the program ends with it
    std::unique_ptr<MainWindow> window;  // the main window, shown
};

class StartupSequence {
public:
    StartupSequence(StartupDialogs &dialogs, Store &store, WorkstationRegistry &registry);
    ~StartupSequence();

    // Runs the steps. `commandLine` is the database named with --db (a file
    // that does not exist yet is created); without it the workstation's
    // configuration is used.
    StartupResult run(SingleInstance &instance, const std::optional<ConnectionConfig> &commandLine);

    // The steps reached, in order (for the program's own checks and tests):
    // "single-instance", "connection", "splash", "upgrade", "Init_logiciel",
    // "main-window", "Test_version", "login", "restrictions", "Test_sauvegarde",
    // "Saisie_automatique_suivi_heures" (only when the setting asks for it), "ready".
    const QStringList &steps() const { return m_steps; }
    // The splash's status lines written by the schema upgrade, in order.
    const QStringList &upgradeStatuses() const { return m_upgradeStatuses; }
    // Whether this start created the database (then the main window shows the
    // first-steps checklist).
    bool createdDatabase() const { return m_created; }

private:
    bool connect(const ConnectionConfig &config, bool createWhenMissing);
    bool upgradeSchema(SplashWindow *splash);
    void checkVersion(QWidget *window);
    void backupReminder(QWidget *window);
    void automaticEntry(MainWindow *window);

    StartupDialogs &m_dialogs;
    Store &m_store;
    WorkstationRegistry &m_registry;
    QStringList m_steps;
    QStringList m_upgradeStatuses;
    bool m_created = false;
};

} // namespace calvenor
