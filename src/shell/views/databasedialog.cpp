/*
 * Lets the user choose one of three database sources with radio buttons, fills the fields from the
 * current ConnectionConfig, and on OK checks the fields, opens the store and saves the choice. The
 * radio buttons drive updateState, which enables either the file group or the server group, never
 * both. config() reads only the group that the current choice selects, and accept() builds on
 * config() and choice(). m_options comes from the current configuration and is copied unchanged
 * into a server config. The dialog closes only after openDatabase returns without throwing.
 */
#include "shell/views/databasedialog.h"

#include "widgets/viewsupport.h"

#include "shell/startup.h"
#include "store/workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace calvenor {

// m_store is held by reference, so the Store must outlive the dialog. It is opened only in
// accept().
DatabaseDialog::DatabaseDialog(Store &store, const ConnectionConfig &current, QWidget *parent)
    : QDialog(parent), m_store(store), m_options(current.options)
{
    setObjectName(QStringLiteral("Acces_donnees"));
    setWindowTitle(tr("Accès aux données"));

    auto *intro = new QLabel(tr("Choisissez la base de données de l'établissement :"), this);

    m_existing = new QRadioButton(tr("Ouvrir un fichier de base de données existant"), this);
    m_new = new QRadioButton(tr("Créer un nouveau fichier de base de données"), this);
    m_server = new QRadioButton(tr("Utiliser une base de données sur un serveur PostgreSQL"), this);

    // The file.
    m_fileGroup = new QGroupBox(tr("Fichier"), this);
    m_file = new QLineEdit(m_fileGroup);
    m_file->setObjectName(QStringLiteral("Text_fichier"));
    m_browse = new QPushButton(tr("Parcourir..."), m_fileGroup);
    auto *fileRow = new QHBoxLayout(m_fileGroup);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);

    // The server.
    m_serverGroup = new QGroupBox(tr("Serveur PostgreSQL"), this);
    m_host = new QLineEdit(m_serverGroup);
    m_host->setObjectName(QStringLiteral("Text_serveur"));
    m_port = new QSpinBox(m_serverGroup);
    // The spin box accepts the full TCP port range. 5432, the PostgreSQL default, stays in place
    // when the current config carries no positive port.
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_database = new QLineEdit(m_serverGroup);
    m_user = new QLineEdit(m_serverGroup);
    m_password = new QLineEdit(m_serverGroup);
    m_password->setEchoMode(QLineEdit::Password);
    m_createTables = new QCheckBox(tr("Créer les tables du logiciel dans cette base vide"), m_serverGroup);
    auto *form = new QFormLayout(m_serverGroup);
    form->addRow(tr("Serveur :"), m_host);
    form->addRow(tr("Port :"), m_port);
    form->addRow(tr("Base de données :"), m_database);
    form->addRow(tr("Utilisateur :"), m_user);
    form->addRow(tr("Mot de passe :"), m_password);
    form->addRow(QString(), m_createTables);
    // setEnabled(false) only draws the note greyed out; the label takes no input.
    auto *passwordNote = new QLabel(tr("Le mot de passe n'est jamais enregistré."), m_serverGroup);
    passwordNote->setEnabled(false);
    form->addRow(QString(), passwordNote);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_existing);
    layout->addWidget(m_new);
    layout->addWidget(m_server);
    layout->addWidget(m_fileGroup);
    layout->addWidget(m_serverGroup);
    layout->addStretch();
    layout->addWidget(buttons);

    // Fill from the current configuration.
    if (current.engine == Engine::PostgreSQL) {
        m_host->setText(current.host);
        m_port->setValue(current.port > 0 ? current.port : 5432);
        m_database->setText(current.database);
        m_user->setText(current.user);
        m_password->setText(current.password);
        m_file->setText(QDir::toNativeSeparators(defaultDatabaseFile()));
        setChoice(Choice::Server);
    } else {
        m_file->setText(QDir::toNativeSeparators(current.file.isEmpty() ? defaultDatabaseFile() : current.file));
        // A configured file that does not exist selects NewFile. An existing file, or no file at
        // all, selects ExistingFile. For example, an empty current.file shows
        // defaultDatabaseFile() with ExistingFile checked, while a missing C:/x.db shows that path
        // with NewFile checked.
        setChoice(QFileInfo::exists(current.file) || current.file.isEmpty() ? Choice::ExistingFile : Choice::NewFile);
    }

    // Toggling fires for both the button losing the check and the one gaining it, so updateState
    // runs twice per switch. This does no harm, because it only reads the current state.
    connect(m_existing, &QRadioButton::toggled, this, &DatabaseDialog::updateState);
    connect(m_new, &QRadioButton::toggled, this, &DatabaseDialog::updateState);
    connect(m_server, &QRadioButton::toggled, this, &DatabaseDialog::updateState);
    connect(m_browse, &QPushButton::clicked, this, &DatabaseDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &DatabaseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DatabaseDialog::reject);
    updateState();
    // The width is fixed at 520, and the height is taken from the layout's size hint so no row is
    // clipped.
    resize(520, sizeHint().height());
}

// The choice comes from the radio buttons alone. ExistingFile is the fallback when neither of the
// other two is checked.
DatabaseDialog::Choice DatabaseDialog::choice() const
{
    if (m_server->isChecked())
        return Choice::Server;
    if (m_new->isChecked())
        return Choice::NewFile;
    return Choice::ExistingFile;
}

void DatabaseDialog::setChoice(Choice choice)
{
    switch (choice) {
    case Choice::ExistingFile:
        m_existing->setChecked(true);
        break;
    case Choice::NewFile:
        m_new->setChecked(true);
        break;
    case Choice::Server:
        m_server->setChecked(true);
        break;
    }
    // setChoice updates the enabled groups itself, so it works before the toggled signals are
    // connected, as in the constructor.
    updateState();
}

void DatabaseDialog::updateState()
{
    const bool server = m_server->isChecked();
    m_fileGroup->setEnabled(!server);
    m_serverGroup->setEnabled(server);
}

// Only the chosen group's fields are copied; the other engine's fields keep their defaults. Host,
// database and user are trimmed, but the password is taken exactly as typed. A non-empty file is
// made absolute against the working directory, so data/x.db becomes <cwd>/data/x.db, and an empty
// one stays empty.
ConnectionConfig DatabaseDialog::config() const
{
    ConnectionConfig c;
    if (choice() == Choice::Server) {
        c.engine = Engine::PostgreSQL;
        c.host = m_host->text().trimmed();
        c.port = m_port->value();
        c.database = m_database->text().trimmed();
        c.user = m_user->text().trimmed();
        c.password = m_password->text();
        c.options = m_options;
    } else {
        c.engine = Engine::SQLite;
        c.file = QDir::fromNativeSeparators(m_file->text().trimmed());
        if (!c.file.isEmpty())
            c.file = QFileInfo(c.file).absoluteFilePath();
    }
    return c;
}

void DatabaseDialog::browse()
{
    const QString filter = tr("Base de données Calvenor (*.db);;Tous les fichiers (*)");
    const QString start = m_file->text().trimmed();
    QString path;
    if (m_new->isChecked()) {
        // An existing file is refused when the dialog is confirmed: never
        // offer to overwrite one.
        path = QFileDialog::getSaveFileName(this, tr("Nouveau fichier de base de données"), start, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
        // A name typed without an extension gets .db, so ecole becomes ecole.db. A name with any
        // suffix is kept as it is.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".db");
    } else {
        path = QFileDialog::getOpenFileName(this, tr("Ouvrir une base de données"), start, filter);
    }
    if (!path.isEmpty())
        m_file->setText(QDir::toNativeSeparators(path));
}

void DatabaseDialog::accept()
{
    // Checks run on the output of config(), so the file check sees the trimmed, absolute path.
    const ConnectionConfig c = config();
    const Choice chosen = choice();

    // Missing fields are said before anything is tried.
    QString missing;
    // A file choice needs only a path. A server needs host, database and user, but the password
    // may be empty.
    if (chosen != Choice::Server && c.file.isEmpty())
        missing = tr("Indiquez le fichier de la base de données.");
    else if (chosen == Choice::Server && (c.host.isEmpty() || c.database.isEmpty() || c.user.isEmpty()))
        missing = tr("Indiquez le serveur, la base de données et l'utilisateur.");
    if (!missing.isEmpty()) {
        warn(this, windowTitle(), missing);
        return;
    }

    // Create mode is used for a new file, or for a server when the create-tables box is ticked.
    // Every other case opens an existing database.
    const OpenMode mode = chosen == Choice::NewFile || (chosen == Choice::Server && m_createTables->isChecked())
        ? OpenMode::Create
        : OpenMode::Existing;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        openDatabase(m_store, c, mode);
    } catch (const StoreError &e) {
        // The wait cursor is restored before the report is made, on the failure path as well as
        // after success, so each setOverrideCursor is matched by exactly one restore.
        QApplication::restoreOverrideCursor();
        // The report names OKButton_Click and this dialog's object name. The dialog then stays
        // open so the user can correct the entry.
        ErrorReporter::report(e, QStringLiteral("OKButton_Click"), objectName());
        return;
    }
    QApplication::restoreOverrideCursor();
    // The choice is kept for the next start (saveConnectionConfig reports its
    // own failure; the database stays open for this run either way).
    saveConnectionConfig(c);
    // Reached only after openDatabase succeeded.
    QDialog::accept();
}

} // namespace calvenor
