/*
 * Builds the program's main frame: an MDI area as the central widget for the child views, a status
 * bar whose single stretching label carries the status text, and the menu bar. Every menu and
 * command gets an object name, so that applyStandardUserRestrictions can find it later with
 * findChild and disable or hide it; a name that matches nothing is skipped. Quitter asks a Yes/No
 * question and then calls close(). closeEvent closes every subwindow and accepts, and a close from
 * the window frame reaches it without any question.
 */
#include "shell/views/mainwindow.h"

#include "shell/sharedvalues.h"
#include "shell/startup.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

namespace calvenor {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(tr("Calvenor"));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    m_statusPanel = new QLabel(statusBar());
    m_statusPanel->setObjectName(QStringLiteral("statusPanel"));
    // Stretch 1 lets the panel take the bar's free width. showReady then sets the idle text
    // "Prêt".
    statusBar()->addWidget(m_statusPanel, 1);
    showReady();

    buildMenus();
    resize(1024, 720);
}

// Returns the new action so that the caller can connect it. The object name set here is what the
// restriction lookups search for.
QAction *MainWindow::addCommand(QMenu *menu, const QString &objectName, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

void MainWindow::buildMenus()
{
    // "&Fichier"
    m_fileMenu = menuBar()->addMenu(tr("&Fichier"));
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    QAction *quit = addCommand(m_fileMenu, QStringLiteral("mnuFileExit"), tr("&Quitter"));
    // Menu Quitter goes through the confirmation in Quitter, unlike the window's own close
    // control.
    connect(quit, &QAction::triggered, this, &MainWindow::Quitter);
}

void MainWindow::applySharedValues(const SharedValues &values)
{
    setWindowTitle(mainWindowTitle(values));
}

void MainWindow::setStatusText(const QString &text)
{
    m_statusPanel->setText(text);
}

void MainWindow::showReady()
{
    setStatusText(tr("Prêt"));
}

QString MainWindow::statusText() const
{
    return m_statusPanel->text();
}

// These are object names of commands a standard user may not use. A name may belong to an action
// or to a submenu, so applyStandardUserRestrictions tries both kinds.
QStringList MainWindow::restrictedCommandNames()
{
    return {QStringLiteral("MnuGestDatabase"),
            QStringLiteral("mnuoutilsGestion_grade"),
            QStringLiteral("mnuoutilsGestion_categoriepersonnel"),
            QStringLiteral("M_Gestion_secteur_activite"),
            QStringLiteral("M_Gestion_secteur_geographique"),
            QStringLiteral("M_gestion_type_permanence"),
            QStringLiteral("M_Options"),
            QStringLiteral("M_gestion_utilisateurs"),
            QStringLiteral("M_bascule")};
}

QStringList MainWindow::standardUserHiddenToolNames()
{
    // Toolbar buttons 8 and 9 and the separator that follows them.
    return {QStringLiteral("tbOptions"), QStringLiteral("tbGestion_utilisateur"),
            QStringLiteral("tbSeparatorUtilisateurs")};
}

// Restricted commands are disabled, so they stay visible, while the toolbar entries are hidden.
// findChild searches recursively through the window's children. Nothing here enables a command
// again.
void MainWindow::applyStandardUserRestrictions()
{
    for (const QString &name : restrictedCommandNames()) {
        if (QAction *action = findChild<QAction *>(name))
            action->setEnabled(false);
        // A submenu is disabled through its menu action.
        if (QMenu *menu = findChild<QMenu *>(name))
            menu->menuAction()->setEnabled(false);
    }
    for (const QString &name : standardUserHiddenToolNames()) {
        if (QAction *action = findChild<QAction *>(name))
            action->setVisible(false);
    }
}

// Only Yes goes on to close. No, or dismissing the box, leaves the window open.
void MainWindow::Quitter()
{
    QMessageBox box(QMessageBox::Question, startupText(startup_texts::quitTitle),
                    startupText(startup_texts::quitQuestion), QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes)
        return;
    // Every change was written when it was made: nothing to save.
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window's own close control ends the program without a question;
    // the child views close with it.
    m_mdi->closeAllSubWindows();
    // Accepting lets the window close; the subwindows have already been closed just above.
    event->accept();
}

} // namespace calvenor
