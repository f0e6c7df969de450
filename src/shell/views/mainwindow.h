// The main window (frmMain): the frame of the whole program. Its child
// windows are the views; its status bar's first panel shows progress ("Prêt"
// when idle); its menus open the views.
#pragma once

#include <QMainWindow>
#include <QStringList>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace calvenor {

struct SharedValues;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Sets the title from the program-wide values ("Calvenor - Année ...").
    void applySharedValues(const SharedValues &values);

    QMdiArea *mdiArea() const { return m_mdi; }

    // The first panel of the status bar.
    void setStatusText(const QString &text);
    void showReady();
    QString statusText() const;

    // A standard user loses the administration commands. The commands are
    // found by their object names; those that do not exist are skipped.
    void applyStandardUserRestrictions();
    static QStringList restrictedCommandNames();
    static QStringList standardUserHiddenToolNames();

public Q_SLOTS:
    // "Quitter": asks for confirmation, then closes every view and the window.
    void Quitter();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Builds the whole menu bar; every menu and command is created here.
    void buildMenus();
    QAction *addCommand(QMenu *menu, const QString &objectName, const QString &caption);

    QMdiArea *m_mdi = nullptr;
    QLabel *m_statusPanel = nullptr;
    QMenu *m_fileMenu = nullptr;
};

} // namespace calvenor
