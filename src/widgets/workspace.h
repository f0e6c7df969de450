// The program's frame as the views see it: the area of the child windows,
// the first panel of the status bar, the commands by name, the context menus
// of the planning grids, and the openings that cross subsystems (a person's
// staff record, a printed report of the catalogue).
//
// The desktop program's main window is the workspace (app/mainwindow.h); the
// views of every subsystem reach it through this interface only, so that a
// view never depends on how the program is composed. A view shown on its own
// (without a main window, as some tests do) finds no workspace: what it would
// have asked of the frame is then skipped.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QWidget;

namespace calvenor {

class Store;
struct SharedValues;
struct ReportSelection;
struct ReportContext;

class Workspace {
public:
    virtual ~Workspace();

    // The program's workspace (the last one made that still exists), or null.
    static Workspace *instance();
    // The workspace whose window holds `widget`, or null.
    static Workspace *of(const QWidget *widget);

    // The frame's window, as the parent of dialogs and progress boxes.
    virtual QWidget *frameWidget() = 0;
    virtual Store *store() const = 0;
    virtual QMdiArea *mdiArea() const = 0;

    // The first panel of the status bar ("Prêt" when idle).
    virtual void setStatusText(const QString &text) = 0;
    virtual void showReady() = 0;
    virtual QString statusText() const = 0;

    // Gives a command of the menus its action (and enables it); the command
    // by its name (`M_Options`, `Saisie_heure` ...), or null.
    virtual void setCommand(const QString &commandName, std::function<void()> action) = 0;
    virtual QAction *command(const QString &commandName) const = 0;

    // Shows a view as a child window, or brings forward the open child window
    // whose view has the object name `name` (then `create` is not called).
    virtual QWidget *showView(const QString &name, const std::function<QWidget *()> &create) = 0;
    // The open view of that name, or null.
    virtual QWidget *findView(const QString &name) const = 0;
    // A context menu by its name (`M_Planning`, `M_planning_hebdo` ...).
    virtual QMenu *contextMenu(const QString &name) const = 0;
    // Lays the child windows out one over the other.
    virtual void cascade() = 0;
    // The title and the commands that follow the program-wide values.
    virtual void applySharedValues(const SharedValues &values) = 0;

    // The staff record of a person ("Gestion du personnel" on that person).
    virtual void openPerson(Store &store, qint64 code) = 0;
    // Report `number` of the catalogue for the selection, in its preview;
    // false when it could not be made (the reason has been shown).
    virtual bool showReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context,
                            QWidget *parent) = 0;

protected:
    Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
};

// The openings across subsystems through the program's workspace; without
// one nothing opens (and openReport() answers false).
void openPersonRecord(Store &store, qint64 code);
bool openReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context,
                QWidget *parent);

} // namespace calvenor
