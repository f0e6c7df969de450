/*
 * Decides whether a staff view may open. hasAnyCategoryRight answers yes or no. A store error is
 * reported under "Test_droit" and counts as no. A plain no shows a modal warning, parented to the
 * caller, before false is returned.
 */
#include "shell/views/rightsgate.h"

#include "shell/rights.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace calvenor {

bool passRightsGate(Store &store, QWidget *parent)
{
    bool allowed = false;
    try {
        allowed = hasAnyCategoryRight(store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Test_droit"), QStringLiteral("frmMain"));
        return false;
    }
    if (!allowed) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("RightsGate", "Pas d'autorisation"),
                        QCoreApplication::translate("RightsGate", "Vous n'avez aucun droit pour les catégories de personnel."),
                        QMessageBox::Ok, parent);
        box.exec();
    }
    return allowed;
}

} // namespace calvenor
