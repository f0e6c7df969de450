/*
 * Builds and runs the modal login dialog. The constructor lays out a picture, a user and password
 * form and the OK and Annuler buttons, pre-fills the name from the stored "User"/"Last_user" value
 * and puts focus on the password. An event filter on both edits makes entering a box select its
 * whole text. OK runs accept(), which asks users::Login to check the pair. On a store error, an
 * unknown user or a wrong password the dialog stays open. Otherwise it copies the user's code,
 * name and right into the shared values through openSession, stores the typed name and closes as
 * Accepted.
 */
#include "shell/views/logindialog.h"

#include "widgets/viewsupport.h"
#include "store/workstation.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace calvenor {

// Sets only the three user fields and leaves the rest of the shared values as they were. accept()
// calls it only after an Accepted outcome.
void openSession(SharedValues &values, const users::LoginResult &result)
{
    values.Code_utilisateur = result.code;
    values.Nom_utilisateur = result.nom;
    values.Droit_utilisateur = result.droit;
}

LoginDialog::LoginDialog(Store &store, SharedValues &values, QWidget *parent)
    : QDialog(parent), m_store(store), m_values(values)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(tr("Ouverture de session"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setPixmap(programPicture(72));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("txtUserName"));
    m_user->setMaxLength(255);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(255);
    auto *userLabel = new QLabel(tr("&Utilisateur:"), this);
    userLabel->setBuddy(m_user);
    auto *passwordLabel = new QLabel(tr("&Mot de passe:"), this);
    passwordLabel->setBuddy(m_password);
    auto *form = new QFormLayout;
    form->addRow(userLabel, m_user);
    form->addRow(passwordLabel, m_password);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(8);
    top->addLayout(form, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    // Entering either box selects its whole text.
    m_user->installEventFilter(this);
    m_password->installEventFilter(this);

    // Pre-fills the name that accept() writes under the same section and key after a successful
    // login, so focus can go straight to the password.
    m_user->setText(LireINI(QStringLiteral("User"), QStringLiteral("Last_user")));
    m_password->setFocus();

    // Centred on the screen.
    adjustSize();
    // adjustSize() runs first so that rect() already has the final size when centring.
    // primaryScreen can be null, and then the dialog keeps the position the window system gives
    // it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The selection is deferred to the next event-loop turn, so it survives the mouse click
        // that gave focus and would otherwise place the cursor afterwards.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    // The event is never consumed, so the edits still receive focus as usual.
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::accept()
{
    const QString name = m_user->text();
    // On a StoreError the dialog stays open and m_result keeps its previous value, because the
    // assignment never happens.
    try {
        m_result = users::Login(m_store, name, m_password->text());
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("cmdOK_Click"), QStringLiteral("frmLogin"));
        return;
    }
    switch (m_result.outcome) {
    case users::LoginOutcome::UnknownUser: {
        QMessageBox box(QMessageBox::NoIcon, tr("Login"), tr("L'utilisateur n'existe pas !"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // A wrong password keeps the name and puts focus back on the password with its text selected,
    // so typing again replaces it.
    case users::LoginOutcome::WrongPassword: {
        QMessageBox box(QMessageBox::NoIcon, tr("Login"), tr("Mot de passe incorrect, essayez encore !"), QMessageBox::Ok, this);
        box.exec();
        m_password->setFocus();
        m_password->selectAll();
        return;
    }
    case users::LoginOutcome::Accepted:
        break;
    }
    openSession(m_values, m_result);
    // The name saved is the text as typed, not result.nom, so the next login pre-fills it exactly
    // as the user entered it.
    EcrireINI(QStringLiteral("User"), QStringLiteral("Last_user"), name);
    QDialog::accept();
}

} // namespace calvenor
