// The printer of the program: one for the whole run, set up by "Configuration
// de l'imprimante" and used by every print preview.
#pragma once

class QPrinter;
class QWidget;

namespace calvenor {

QPrinter &sharedPrinter();

// The printer set-up dialog (paper, orientation, margins) on the shared printer.
void showPrinterSetup(QWidget *parent);

} // namespace calvenor
