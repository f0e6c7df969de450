#include "reports/views/reportcommands.h"

#include "reports/views/reportpreview.h"
#include "shell/views/mainwindow.h"

namespace calvenor::reports {

void connectReportCommands(MainWindow &window, Store &store)
{
    // Each lists the staff of the categories the user may see.
    const struct {
        const char *command;
        int report;
    } commands[] = {
        {"M_visite_medicale", 2},
        {"M_suivi_registre_absence", 19},
        {"M_suivi_registre_autorisation", 20},
        {"M_suivi_registre_formation", 21},
    };
    MainWindow *w = &window;
    Store *s = &store;
    for (const auto &c : commands) {
        const int number = c.report;
        window.setCommand(QString::fromLatin1(c.command), [w, s, number] { showReport(*s, number, {}, {}, w); });
    }
}

} // namespace calvenor::reports
