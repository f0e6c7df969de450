/*
 * Shows the users and their rights in two panes that share one area, with only one visible at a
 * time through showDetail: the list of users, and the detail of one user. m_code follows the user
 * selected in the list or edited in the detail, where 0 means a new user. Ajouter and Modifier
 * fill the detail, Enregistrer writes it through the users functions with m_version as the guard,
 * and RevenirListe refills the list and reselects that user. Each category level is written as
 * soon as its combo changes. m_filling mutes these reactions while the code itself fills the
 * controls.
 */
#include "shell/views/usersview.h"

#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "shell/users.h"
#include "widgets/viewsupport.h"
#include "store/store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace calvenor {

namespace {

// The module name passed to ErrorReporter, together with the name of the step that failed.
const QString kModule = QStringLiteral("Gestion_utilisateur");

// Each button gets an object name so it can be found by name.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

UsersView::UsersView(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setWindowTitle(tr("Gestion des utilisateurs et des droits"));

    // The list.
    m_list = new QWidget(this);
    // Column 0 holds the user code and stays hidden; selectRow reads it back into m_code.
    m_table = new QTableWidget(0, 3, m_list);
    m_table->setObjectName(QStringLiteral("Tableau"));
    m_table->setHorizontalHeaderLabels({tr("Code"), tr("Nom"), tr("Type d'utilisateur")});
    m_table->setColumnHidden(0, true);
    m_table->setColumnWidth(1, 300);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is read-only: users are edited through the detail pane.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_add = button(tr("Ajouter"), QStringLiteral("Bt_ajouter"), m_list);
    m_modify = button(tr("Modifier"), QStringLiteral("Bt_modifier"), m_list);
    m_delete = button(tr("Supprimer"), QStringLiteral("Bt_supprimer"), m_list);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(m_add);
    listButtons->addWidget(m_modify);
    listButtons->addWidget(m_delete);
    listButtons->addStretch(1);
    auto *listLayout = new QHBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_table, 1);
    listLayout->addLayout(listButtons);

    // The detail.
    m_detail = new QGroupBox(tr("Détail de l'utilisateur"), this);
    m_name = new QLineEdit(m_detail);
    m_name->setObjectName(QStringLiteral("Nom_utilisateur"));
    m_name->setMaxLength(255);
    m_password = new QLineEdit(m_detail);
    m_password->setObjectName(QStringLiteral("password_user"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(255);
    m_confirmation = new QLineEdit(m_detail);
    m_confirmation->setObjectName(QStringLiteral("password_confirmation"));
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_confirmation->setMaxLength(255);
    m_kind = new QComboBox(m_detail);
    m_kind->setObjectName(QStringLiteral("type_user"));
    // Only these two texts are offered; Modifier shows any other stored text as the administrator
    // one.
    m_kind->addItems({rightAdministrator, rightStandardUser});
    // One row per staff category; fillRights puts a level combo into column 1 of each row.
    m_rights = new QTableWidget(0, 2, m_detail);
    m_rights->setObjectName(QStringLiteral("DataGrid1"));
    m_rights->setHorizontalHeaderLabels({tr("Catégorie de personnel"), tr("Type de droit")});
    m_rights->setColumnWidth(0, 260);
    m_rights->horizontalHeader()->setStretchLastSection(true);
    m_rights->verticalHeader()->setVisible(false);
    m_rights->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rights->setSelectionMode(QAbstractItemView::NoSelection);
    auto *save = button(tr("Enregistrer"), QStringLiteral("Bt_enregistrer"), m_detail);
    auto *back = button(tr("Revenir à la liste"), QStringLiteral("Bt_revenir"), m_detail);
    auto *form = new QFormLayout;
    form->addRow(tr("Nom:"), m_name);
    form->addRow(tr("Mot de passe:"), m_password);
    form->addRow(tr("Confirmation:"), m_confirmation);
    form->addRow(tr("Type d'utilisateur:"), m_kind);
    auto *detailButtons = new QHBoxLayout;
    detailButtons->addStretch(1);
    detailButtons->addWidget(save);
    detailButtons->addWidget(back);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->addLayout(form);
    detailLayout->addWidget(m_rights, 1);
    detailLayout->addLayout(detailButtons);

    // Under both.
    m_login = new QCheckBox(tr("Demander le nom et le mot de passe au démarrage du logiciel"), this);
    m_login->setObjectName(QStringLiteral("Check_login"));
    auto *close = button(tr("Fermer"), QStringLiteral("Bt_fermer"), this);
    setCancelButton(this, close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_login, 1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_detail, 1);
    layout->addLayout(bottom);
    // The size is fixed because the list and the detail take turns in the same space.
    setFixedSize(640, 460);

    connect(m_add, &QPushButton::clicked, this, &UsersView::Ajouter);
    connect(m_modify, &QPushButton::clicked, this, &UsersView::Modifier);
    connect(m_delete, &QPushButton::clicked, this, &UsersView::Supprimer);
    connect(save, &QPushButton::clicked, this, &UsersView::Enregistrer);
    connect(back, &QPushButton::clicked, this, &UsersView::RevenirListe);
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    // cellClicked and currentCellChanged both update m_code, so keyboard moves count as well; a
    // current row of -1 gives m_code 0.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int) { selectRow(row); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        selectRow(row);
        Modifier();
    });
    connect(m_login, &QCheckBox::clicked, this, &UsersView::loginClicked);

    // m_filling is also reset in the catch, so a failed read doesn't leave the view ignoring every
    // later click on the box.
    try {
        m_filling = true;
        m_login->setChecked(users::loginRequired(m_store));
        m_filling = false;
    } catch (const StoreError &e) {
        m_filling = false;
        ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
    }
    fillList();
    showDetail(false);
}

bool UsersView::detailShown() const
{
    // isHidden rather than isVisible, so the answer holds even before the view itself is shown.
    return !m_detail->isHidden();
}

void UsersView::showDetail(bool detail)
{
    m_list->setVisible(!detail);
    m_detail->setVisible(detail);
}

// When the read fails, the table and m_code are left as they were.
void UsersView::fillList()
{
    QList<users::User> list;
    try {
        list = users::listUsers(m_store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Remplir_tableau"), kModule);
        return;
    }
    m_table->setRowCount(0);
    for (const users::User &u : list) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(QString::number(u.code)));
        m_table->setItem(row, 1, new QTableWidgetItem(u.nom));
        m_table->setItem(row, 2, new QTableWidgetItem(u.droit));
    }
    // After a refill, m_code names the first user, or is 0 when the list is empty.
    selectRow(m_table->rowCount() > 0 ? 0 : -1);
}

void UsersView::selectRow(int row)
{
    // An out-of-range row, -1 included, clears m_code, so Modifier and Supprimer then do nothing.
    if (row < 0 || row >= m_table->rowCount()) {
        m_code = 0;
        return;
    }
    m_table->selectRow(row);
    m_code = m_table->item(row, 0)->text().toLongLong();
}

void UsersView::Ajouter()
{
    // Resetting the code and the version makes Enregistrer create a user instead of updating one.
    m_code = 0;
    m_version = RecordVersion();
    m_name->clear();
    m_password->clear();
    m_confirmation->clear();
    m_password->setPlaceholderText(QString());
    m_kind->setCurrentText(rightAdministrator);
    m_rights->setRowCount(0);
    // The rights stay hidden because a user not yet stored has no levels; Enregistrer shows them
    // once the user exists.
    m_rights->hide();
    showDetail(true);
    m_name->setFocus();
}

void UsersView::Modifier()
{
    if (m_code <= 0)
        return;
    std::optional<users::User> user;
    try {
        // findUser also fills m_version with the version read, which updateUser later checks; when
        // no user comes back, the detail stays hidden.
        user = users::findUser(m_store, m_code, &m_version);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_modifier_Click"), kModule);
        return;
    }
    if (!user)
        return;
    m_name->setText(user->nom);
    // The password fields never show the stored password.
    m_password->clear();
    m_confirmation->clear();
    m_password->setPlaceholderText(tr("(inchangé)"));
    m_kind->setCurrentText(user->droit == rightStandardUser ? rightStandardUser : rightAdministrator);
    fillRights();
    m_rights->show();
    showDetail(true);
}

void UsersView::fillRights()
{
    QList<users::CategoryRight> rights;
    try {
        rights = users::userRights(m_store, m_code);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Remplir_droits"), kModule);
        return;
    }
    // m_filling keeps the setCurrentText calls below from writing levels through rightChanged.
    m_filling = true;
    m_rights->setRowCount(0);
    for (const users::CategoryRight &r : rights) {
        const int row = m_rights->rowCount();
        m_rights->insertRow(row);
        auto *category = new QTableWidgetItem(r.categoryName.trimmed());
        category->setData(Qt::UserRole, r.categoryId);
        m_rights->setItem(row, 0, category);
        auto *level = new QComboBox(m_rights);
        level->setObjectName(QStringLiteral("Liste_niveau_droit"));
        level->addItems(accessLevelTexts());
        level->setCurrentText(r.level);
        level->setProperty("shownLevel", r.level); // the level as read, for the check on writing
        m_rights->setCellWidget(row, 1, level);
        // The row is captured by value; this holds because the grid is rebuilt on every fill.
        connect(level, &QComboBox::currentTextChanged, this, [this, row] { rightChanged(row); });
    }
    m_filling = false;
}

void UsersView::rightChanged(int row)
{
    // No write happens while the grid is being filled, or for a user that isn't stored yet.
    if (m_filling || m_code <= 0)
        return;
    auto *level = qobject_cast<QComboBox *>(m_rights->cellWidget(row, 1));
    const qint64 category = m_rights->item(row, 0)->data(Qt::UserRole).toLongLong();
    const QString shown = level->property("shownLevel").toString();
    try {
        // The level last read or written is sent as the expected old value; once the write
        // succeeds it becomes the new reference. For example, shown "A" and picked "B" sends "B"
        // with "A", then stores "B" in shownLevel.
        users::setUserRight(m_store, m_code, category, level->currentText(), &shown);
        level->setProperty("shownLevel", level->currentText());
    } catch (const Refusal &r) {
        showRefusal(this, r);
    } catch (const RecordChanged &e) {
        // Another workstation changed this level meanwhile: "Oui" shows the
        // levels as stored now.
        if (offerReload(this, e))
            QMetaObject::invokeMethod(this, [this] { fillRights(); }, Qt::QueuedConnection);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("DataGrid1_AfterColUpdate"), kModule);
    }
}

void UsersView::Enregistrer()
{
    // The confirmation is checked before any store call; on a mismatch nothing is written and the
    // confirmation is selected for retyping.
    if (m_password->text() != m_confirmation->text()) {
        showRefusal(this, Refusal(tr("Gestion des utilisateurs"),
                                  tr("La confirmation ne correspond pas au mot de passe.")));
        m_confirmation->setFocus();
        m_confirmation->selectAll();
        return;
    }
    try {
        if (m_code > 0) {
            users::updateUser(m_store, m_code, m_name->text(), m_password->text(), m_kind->currentText(), &m_version);
        } else {
            // createUser returns the new code and fills m_version, so a later Enregistrer updates
            // this user instead of creating another.
            m_code = users::createUser(m_store, m_name->text(), m_password->text(), m_kind->currentText(), &m_version);
            // The levels can be set at once.
            fillRights();
            m_rights->show();
        }
    } catch (const Refusal &r) {
        showRefusal(this, r);
        return;
    } catch (const RecordChanged &e) {
        // Modifier rereads the user and its version, which drops what was typed; a removed user
        // gives false and leaves the detail as it is.
        if (offerReload(this, e))
            Modifier();
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_enregistrer_Click"), kModule);
        return;
    }
    // Only after a successful write are the password fields emptied.
    m_password->clear();
    m_confirmation->clear();
    m_password->setPlaceholderText(tr("(inchangé)"));
}

void UsersView::RevenirListe()
{
    // The code is kept first because fillList's selectRow moves m_code to the first row.
    const qint64 code = m_code;
    showDetail(false);
    fillList();
    // If the user is no longer listed, the first row stays selected.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->item(row, 0)->text().toLongLong() == code)
            selectRow(row);
    }
}

void UsersView::Supprimer()
{
    if (m_code <= 0)
        return;
    if (!askYesNo(this, tr("Suppression d'un utilisateur"), tr("Etes vous certain de vouloir supprimer cet utilisateur ?")))
        return;
    try {
        // WaitCursor is scoped inside the try, so the cursor is restored even when deleteUser
        // throws.
        WaitCursor wait;
        users::deleteUser(m_store, m_code);
    } catch (const Refusal &r) {
        showRefusal(this, r);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Bt_supprimer_Click"), kModule);
        return;
    }
    fillList();
}

void UsersView::loginClicked(bool checked)
{
    if (m_filling)
        return;
    try {
        // Turning the login on with no administrator first asks for one; cancelling unticks the
        // box and writes nothing.
        if (checked && users::administratorCount(m_store) == 0) {
            FirstAdministratorDialog dialog(this);
            if (dialog.exec() != QDialog::Accepted) {
                m_login->setChecked(false);
                return;
            }
            users::enableLogin(m_store, dialog.name(), dialog.password());
            // The list is refilled so it shows the users as stored after enableLogin.
            fillList();
        } else {
            users::setLoginRequired(m_store, checked);
        }
    } catch (const Refusal &r) {
        showRefusal(this, r);
        // After a refusal or a failure, the box goes back to the state it had before the click.
        m_login->setChecked(!checked);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Check_login_Click"), kModule);
        m_login->setChecked(!checked);
    }
}

FirstAdministratorDialog::FirstAdministratorDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Premier_administrateur"));
    setWindowTitle(tr("Premier administrateur"));
    auto *text = new QLabel(tr("Pour demander le nom et le mot de passe au démarrage du logiciel, il faut un "
                               "administrateur. Indiquez son nom et son mot de passe :"),
                            this);
    text->setWordWrap(true);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Nom_utilisateur"));
    m_name->setMaxLength(255);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password_user"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("password_confirmation"));
    m_confirmation->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(tr("Nom:"), m_name);
    form->addRow(tr("Mot de passe:"), m_password);
    form->addRow(tr("Confirmation:"), m_confirmation);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    // accepted goes to the overridden accept so its checks run; rejection closes at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstAdministratorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(400);
}

QString FirstAdministratorDialog::name() const
{
    return m_name->text();
}

QString FirstAdministratorDialog::password() const
{
    return m_password->text();
}

void FirstAdministratorDialog::accept()
{
    QString problem;
    // Checks run in this order and only the first problem is shown. The name is trimmed, so a name
    // of only blanks is refused, but the password is not trimmed.
    if (m_name->text().trimmed().isEmpty())
        problem = tr("Le nom de l'utilisateur est obligatoire.");
    else if (m_password->text().isEmpty())
        problem = tr("Le mot de passe d'un nouvel utilisateur est obligatoire.");
    else if (m_password->text() != m_confirmation->text())
        problem = tr("La confirmation ne correspond pas au mot de passe.");
    if (!problem.isEmpty()) {
        // After a refusal the dialog stays open with what was typed; only QDialog::accept closes
        // it as Accepted.
        showRefusal(this, Refusal(windowTitle(), problem));
        return;
    }
    QDialog::accept();
}

} // namespace calvenor
