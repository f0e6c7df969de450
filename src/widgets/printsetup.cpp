/*
 * Keeps one QPrinter at screen resolution for the whole run, built on first use, and opens the
 * page set-up dialog on it.
 */
#include "widgets/printsetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace calvenor {

QPrinter &sharedPrinter()
{
    static QPrinter printer(QPrinter::ScreenResolution);
    return printer;
}

void showPrinterSetup(QWidget *parent)
{
    QPageSetupDialog dialog(&sharedPrinter(), parent);
    dialog.exec();
}

} // namespace calvenor
