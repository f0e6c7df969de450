// "Accès aux données": where the program finds its database. The user opens
// an existing database file, creates a new one, or names a PostgreSQL server
// shared by the school's workstations. The choice is written to the
// workstation's configuration (never the password).
#pragma once

#include "store/store.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QGroupBox;

namespace calvenor {

class DatabaseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { ExistingFile, NewFile, Server };

    // `store` is opened on the chosen database when the dialog is accepted;
    // `current` fills the fields.
    DatabaseDialog(Store &store, const ConnectionConfig &current, QWidget *parent = nullptr);

    // The configuration accepted (or being typed).
    ConnectionConfig config() const;
    Choice choice() const;
    void setChoice(Choice choice);

    // Field access for tests and for callers that preset a choice.
    QLineEdit *fileEdit() const { return m_file; }
    QLineEdit *hostEdit() const { return m_host; }
    QSpinBox *portEdit() const { return m_port; }
    QLineEdit *databaseEdit() const { return m_database; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *createTablesBox() const { return m_createTables; }

public Q_SLOTS:
    // Opens (or creates) the chosen database; the dialog closes only when that
    // succeeded. A failure is shown and the dialog stays open.
    void accept() override;

private Q_SLOTS:
    void browse();
    void updateState();

private:
    Store &m_store;
    QRadioButton *m_existing = nullptr;
    QRadioButton *m_new = nullptr;
    QRadioButton *m_server = nullptr;
    QGroupBox *m_fileGroup = nullptr;
    QGroupBox *m_serverGroup = nullptr;
    QLineEdit *m_file = nullptr;
    QPushButton *m_browse = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_database = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_createTables = nullptr;
    QString m_options;
};

} // namespace calvenor
