// The main window (frmMain): the frame of the whole program. Its child
// windows are the views (one window per view: opening an open view brings it
// forward); its menu bar and toolbar open them; its status bar's first panel
// shows progress ("Prêt" when idle); it owns the context menus that the
// planning grids pop up.
//
// Every command is a QAction named after the command (`M_Options`,
// `mnuPersonnelGestion_personnel` ...). A command whose view is not part of
// the program yet stays in its place, disabled; setCommand() gives it its
// action and enables it. The commands opened on staff pass the rights gate
// first, from the menu and from the toolbar alike.
#pragma once

#include "widgets/workspace.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace calvenor {

class Store;
struct SharedValues;

class MainWindow : public QMainWindow, public Workspace {
    Q_OBJECT
public:
    // A window without a database: the commands that need one do nothing.
    explicit MainWindow(QWidget *parent = nullptr);
    // The program's window on the shared connection.
    explicit MainWindow(Store &store, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The program's main window (the last one made), or null.
    static MainWindow *instance();

    Store *store() const override { return m_store; }
    QWidget *frameWidget() override { return this; }

    // Sets the title from the program-wide values ("Calvenor - Année ...") and
    // shows the commands that depend on the local authority.
    void applySharedValues(const SharedValues &values) override;

    QMdiArea *mdiArea() const override { return m_mdi; }
    QToolBar *toolBar() const { return m_toolBar; }

    // The first panel of the status bar.
    void setStatusText(const QString &text) override;
    void showReady() override;
    QString statusText() const override;

    // A standard user loses the administration commands. The commands are
    // found by their object names; those that do not exist are skipped.
    void applyStandardUserRestrictions();
    static QStringList restrictedCommandNames();
    static QStringList standardUserHiddenToolNames();
    // The commands that pass the rights gate before they open their view.
    static QStringList gatedCommandNames();

    // Gives a command its action and enables it (unless the standard user's
    // restrictions disable it). For a gated command the gate runs first.
    void setCommand(const QString &commandName, std::function<void()> action) override;
    QAction *command(const QString &commandName) const override;

    // Shows a view as a child window, or brings forward the open child
    // window whose view has the object name `name` (then `create` is not
    // called). Returns the view.
    QWidget *showView(const QString &name, const std::function<QWidget *()> &create) override;
    // The open view of that name, or null.
    QWidget *findView(const QString &name) const override;

    // A context menu by its name (`M_Planning`, `M_planning_hebdo` ...).
    QMenu *contextMenu(const QString &name) const override;

    // The openings across subsystems: the staff record of a person, a report
    // of the catalogue.
    void openPerson(Store &store, qint64 code) override;
    bool showReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context,
                    QWidget *parent) override;

public Q_SLOTS:
    // The first-steps checklist ("Premiers pas", help menu; shown by itself
    // after a start that created the database).
    void showFirstSteps();

    // "Quitter": asks for confirmation, then closes every view and the window.
    void Quitter();

    // The four arrangements of the child windows.
    void cascade() override;
    void tileHorizontally();
    void tileVertically();
    void arrangeIcons();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    // Lays the visible child windows out one after the other along `direction`,
    // sharing the area equally.
    void tile(Qt::Orientation direction);
    // Builds the whole menu bar; every menu and command is created here.
    void buildMenus();
    void buildToolBar();
    void buildContextMenus();
    void connectCommands();
    QAction *addCommand(QMenu *menu, const QString &objectName, const QString &caption);
    QAction *addToolButton(const QString &key, const QString &tooltip, const QIcon &icon, const QString &command);
    void fillWindowMenu();
    // Cut (0), copy (1) or paste (2) in the text control that has the focus.
    void editCommand(int operation);

    // Commands of this window.
    void openSettings();
    void openUsers();
    void openSectors(bool activity);
    void openGrades();
    void openManual();
    void chooseYear();
    void showConnectedUsers();
    void configureDataAccess();
    void configurePrinter();
    void resetSectors();
    void showAbout();
    void explainOutsideProgram(const QString &text);

    Store *m_store = nullptr;
    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_statusPanel = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QList<QMenu *> m_contextMenus;
    bool m_standardUser = false;
};

} // namespace calvenor
