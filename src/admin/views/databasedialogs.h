// The dialogs of the database as a whole: backup (Sauvegarde), restore
// (Restauration) and the advanced dialog (Toolbox) that shows the database's
// state and offers backup, compaction, repair and restore. Each is modal and
// works on the program's own connection.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calvenor {
class Store;
}

namespace calvenor::admin {

// What the dialogs need of the program around them.
struct DatabaseDialogHooks {
    // Closes the open views before the database's content is replaced; false
    // when one of them stays open (the operation is then abandoned).
    std::function<bool()> closeViews;
    // Reloads the program-wide values after the database changed.
    std::function<void()> reload;
};

// The folder proposed for backups: the one saved on this workstation, else
// the user's documents folder.
QString proposedBackupFolder();

class BackupDialog : public QDialog {
    Q_OBJECT
public:
    BackupDialog(Store &store, DatabaseDialogHooks hooks, QWidget *parent = nullptr);

    QLineEdit *folderEdit() const { return m_folder; }
    // The backup made, once the dialog was accepted.
    QString backupFile() const { return m_file; }

public Q_SLOTS:
    void Parcourir();
    void Lancer();

private:
    Store &m_store;
    DatabaseDialogHooks m_hooks;
    QLineEdit *m_folder = nullptr;
    QString m_file;
};

class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    RestoreDialog(Store &store, DatabaseDialogHooks hooks, QWidget *parent = nullptr);

    QLineEdit *fileEdit() const { return m_file; }
    QPushButton *okButton() const { return m_ok; }
    QString safetyCopy() const { return m_safetyCopy; }

public Q_SLOTS:
    void Parcourir();
    void Lancer();

private:
    Store &m_store;
    DatabaseDialogHooks m_hooks;
    QLineEdit *m_file = nullptr;
    QPushButton *m_ok = nullptr;
    QString m_safetyCopy;
};

class ToolboxDialog : public QDialog {
    Q_OBJECT
public:
    enum class Operation { Backup, Compaction, Repair, Restore };

    ToolboxDialog(Store &store, DatabaseDialogHooks hooks, QWidget *parent = nullptr);

    void choose(Operation operation);
    // The dialog to open after this one closed (backup or restore), if any.
    std::optional<Operation> follow() const { return m_follow; }
    QLabel *sizeLabel() const { return m_size; }

public Q_SLOTS:
    void Lancer();

private:
    void refresh();

    Store &m_store;
    DatabaseDialogHooks m_hooks;
    QLabel *m_path = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_lastBackup = nullptr;
    QRadioButton *m_options[4] = {};
    std::optional<Operation> m_follow;
};

// Runs "Maintenance de la base de données": the advanced dialog, then the
// backup or restore dialog it hands over to.
void runToolbox(Store &store, const DatabaseDialogHooks &hooks, QWidget *parent);

} // namespace calvenor::admin
