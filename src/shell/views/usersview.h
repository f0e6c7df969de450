// The users view (Gestion_utilisateur, "Gestion des utilisateurs et des
// droits"): the list of the users, the detail of one user with its level on
// each staff category, and whether the login is asked at start-up.
#pragma once

#include "store/optimistic.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace calvenor {

class Store;

class UsersView : public QWidget {
    Q_OBJECT
public:
    explicit UsersView(Store &store, QWidget *parent = nullptr);

    // The controls, for the tests.
    QTableWidget *usersTable() const { return m_table; }
    QTableWidget *rightsTable() const { return m_rights; }
    QCheckBox *loginBox() const { return m_login; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *confirmationEdit() const { return m_confirmation; }
    QComboBox *kindList() const { return m_kind; }
    bool detailShown() const;
    qint64 currentCode() const { return m_code; }

public Q_SLOTS:
    void Ajouter();
    void Modifier();
    void Supprimer();
    void Enregistrer();
    void RevenirListe();

private:
    void fillList();
    void fillRights();
    void showDetail(bool detail);
    void loginClicked(bool checked);
    void rightChanged(int row);
    void selectRow(int row);

    Store &m_store;
    qint64 m_code = 0;       // the user of the detail or the selected row; 0: a new user
    RecordVersion m_version; // of the user shown in the detail: guards "Enregistrer"
    bool m_filling = false;
    QWidget *m_list = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_delete = nullptr;
    QCheckBox *m_login = nullptr;
    QGroupBox *m_detail = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QComboBox *m_kind = nullptr;
    QTableWidget *m_rights = nullptr;
};

// Asks the name and password of the first administrator (when the login is
// switched on and no administrator exists).
class FirstAdministratorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstAdministratorDialog(QWidget *parent = nullptr);
    QString name() const;
    QString password() const;
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *confirmationEdit() const { return m_confirmation; }

public Q_SLOTS:
    void accept() override;

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirmation = nullptr;
};

} // namespace calvenor
