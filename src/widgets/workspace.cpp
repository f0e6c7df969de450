/*
 * Keeps one process-wide pointer to the newest Workspace, cleared by a destructor only while it
 * still points at that object. of() casts the widget's top-level window instead; the free openers
 * forward to instance(), doing nothing, or answering false, when none exists.
 */
#include "widgets/workspace.h"

#include <QWidget>

namespace calvenor {

namespace {
Workspace *g_workspace = nullptr;
}

Workspace::Workspace()
{
    g_workspace = this;
}

Workspace::~Workspace()
{
    if (g_workspace == this)
        g_workspace = nullptr;
}

Workspace *Workspace::instance()
{
    return g_workspace;
}

Workspace *Workspace::of(const QWidget *widget)
{
    return widget ? dynamic_cast<Workspace *>(widget->window()) : nullptr;
}

void openPersonRecord(Store &store, qint64 code)
{
    if (Workspace *w = Workspace::instance())
        w->openPerson(store, code);
}

bool openReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context,
                QWidget *parent)
{
    Workspace *w = Workspace::instance();
    return w && w->showReport(store, number, selection, context, parent);
}

} // namespace calvenor
