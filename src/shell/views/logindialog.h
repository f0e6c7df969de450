// The login dialog (frmLogin, "Ouverture de session"): the user's name and
// password, checked against the users of the database. Accepted, it opens the
// user's session in the program-wide values and remembers the name typed as
// the workstation's last user.
#pragma once

#include "shell/sharedvalues.h"
#include "shell/users.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace calvenor {

class Store;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(Store &store, SharedValues &values, QWidget *parent = nullptr);

    QLineEdit *userNameEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    const users::LoginResult &loginResult() const { return m_result; }

public Q_SLOTS:
    // "OK": checks the name and password; stays open on a refusal.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Store &m_store;
    SharedValues &m_values;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    users::LoginResult m_result;
};

// Opens the session of an accepted user: current right, code and name.
void openSession(SharedValues &values, const users::LoginResult &result);

} // namespace calvenor
