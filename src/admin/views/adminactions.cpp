/*
 * Binds the main window's administration menu commands to actions on the Store. Each repair
 * handler runs its repair under a wait cursor. It sends any StoreError to ErrorReporter under a
 * routine name and the frmMain module, and otherwise shows a message. Backup, the toolbox and the
 * roll-over receive hooks built by mainWindowHooks, so they can close the window's views and
 * reload the shared values.
 */
#include "admin/views/adminactions.h"

#include "admin/dbfiles.h"
#include "admin/tablerepairs.h"
#include "admin/views/rolloverdialogs.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "shell/views/yearchoicedialog.h"
#include "store/errors.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QMdiArea>

namespace calvenor::admin {

namespace {

const QString kModule = QStringLiteral("frmMain");

QString tr(const char *text)
{
    return QCoreApplication::translate("AdminCommands", text);
}

void removeDuplicatePermanences(Workspace &window, Store &store)
{
    int removed = 0;
    window.setStatusText(tr("Veuillez patienter, recherche des doublons..."));
    try {
        // WaitCursor is scoped inside the try, so the cursor is back to normal before an error
        // report or the final message appears.
        WaitCursor wait;
        removed = removeDuplicatePermanenceDays(store);
    } catch (const StoreError &e) {
        // showReady runs on both the error path and the success path, so the waiting status text
        // never stays on screen.
        window.showReady();
        ErrorReporter::report(e, QStringLiteral("Maintenance_supprime_doublon_permanence"), kModule);
        return;
    }
    window.showReady();
    inform(window.frameWidget(), tr("Informations"),
           tr("Le nettoyage de la table des permanences a bien été effectué.") + QStringLiteral("\n\n")
               + (removed == 0 ? tr("Aucun doublon n'a été trouvé.") : tr("Jours de permanence en double supprimés : %1").arg(removed)));
}

void repairWeeklyTables(Workspace &window, Store &store)
{
    const qint64 noSector = shared().Secteur_activite_aucun;
    // The two repairs run as separate pieces of work, and the counts they return are discarded.
    // The planning's success message appears before the template repair starts, and a failure of
    // the first repair skips the second.
    try {
        WaitCursor wait;
        repairWeeklyPlanning(store, noSector);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Repare_table_planning_hebdo"), kModule);
        return;
    }
    inform(window.frameWidget(), tr("Réparation de la base de données"), tr("La réparation de la table planning_hebdo s'est déroulée avec succès."));
    try {
        WaitCursor wait;
        repairTemplateActivities(store, noSector);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("repare_table_detail_modele_semaine"), kModule);
        return;
    }
    inform(window.frameWidget(), tr("Réparation de la base de données"),
           tr("La réparation de la table Detail_modele_semaine s'est déroulée avec succès."));
}

void repairActualHours(Workspace &window, Store &store)
{
    try {
        WaitCursor wait;
        repairActualHoursWeekDates(store);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("Repare_table_horaire_reel"), kModule);
        return;
    }
    inform(window.frameWidget(), tr("Maintenance de la base de données"), tr("Maintenance de la table Horaire réel terminée."));
}

} // namespace

DatabaseDialogHooks mainWindowHooks(Workspace &window, Store &store)
{
    DatabaseDialogHooks hooks;
    // The lambdas keep references to the window and the store, which must outlive the hooks.
    // closeViews reports success only when no subwindow remains, because a subwindow can refuse to
    // close during closeAllSubWindows.
    hooks.closeViews = [&window] {
        window.mdiArea()->closeAllSubWindows();
        return window.mdiArea()->subWindowList().isEmpty();
    };
    hooks.reload = [&window, &store] {
        try {
            Init_logiciel(store, shared());
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Init_logiciel"), QStringLiteral("Principal"));
        }
        // A failed reload is reported, yet the window still gets applySharedValues with whatever
        // shared() holds at that point.
        window.applySharedValues(shared());
    };
    return hooks;
}

bool chooseServerYear(Store &store, QWidget *parent)
{
    QList<YearChoiceDialog::Choice> choices;
    try {
        const QStringList databases = serverYearDatabases(store);
        for (const QString &name : databases) {
            // The last database listed is taken as the working year and every earlier one as an
            // archive. An archive whose name ends in 2023 reads "Année 2023-2024".
            const QString year = name.right(4);
            const bool archive = name != databases.last();
            choices.append({archive ? YearChoiceDialog::tr("Année %1-%2 : %3").arg(year).arg(year.toInt() + 1).arg(name)
                                    : YearChoiceDialog::tr("Année en cours : %1").arg(name),
                            name});
        }
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("OKButton_Click"), QStringLiteral("Choix_annee"));
        return false;
    }
    YearChoiceDialog dialog(choices, store.config().database, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty())
        return false;
    // Only the database name changes, in a copy of the current configuration; the result is
    // whether saving that copy succeeded.
    ConnectionConfig config = store.config();
    config.database = dialog.chosenFile();
    return saveConnectionConfig(config);
}

void connectAdminCommands(Workspace &window, Store &store)
{
    // The commands capture raw pointers, so the window and the store must outlive them. The hooks
    // are built afresh on each run.
    Workspace *w = &window;
    Store *s = &store;
    window.setCommand(QStringLiteral("M_fichier_sauvegarde"), [w, s] {
        BackupDialog dialog(*s, mainWindowHooks(*w, *s), w->frameWidget());
        dialog.exec();
    });
    window.setCommand(QStringLiteral("MnuGestDatabase_maintenance"), [w, s] { runToolbox(*s, mainWindowHooks(*w, *s), w->frameWidget()); });
    window.setCommand(QStringLiteral("MnuGestDatabase_suppression_doublon_permanence"), [w, s] { removeDuplicatePermanences(*w, *s); });
    window.setCommand(QStringLiteral("MnuGestDatabase_reparation_planning_hebdo"), [w, s] { repairWeeklyTables(*w, *s); });
    window.setCommand(QStringLiteral("MnuGestDatabase_reparation_horaire_reel"), [w, s] { repairActualHours(*w, *s); });
    window.setCommand(QStringLiteral("M_bascule"), [w, s] { startRollover(*s, mainWindowHooks(*w, *s), w->frameWidget()); });
}

} // namespace calvenor::admin
