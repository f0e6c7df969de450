/*
 * Wires the main window's count and follow-up commands to their views. It also holds the
 * theoretical-hours recalculation and the manual's section on these features. connectCountCommands
 * registers named commands whose lambdas open the sector counts, the overtime view or the absence
 * view, or run the recalculation. The recalculation asks for confirmation, shows its progress as a
 * percentage and ends with a summary of the corrections.
 */
#include "tracking/views/countcommands.h"

#include "widgets/manualsections.h"

#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "tracking/recalculation.h"
#include "tracking/views/countsupport.h"
#include "tracking/views/followupviews.h"
#include "tracking/views/sectorcountview.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>

namespace calvenor::tracking {

namespace {
// The optional `n` feeds Qt's %n plural handling; -1 means no plural form is chosen.
QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("CountCommands", text, nullptr, n);
}
} // namespace

void recalculateTheoreticalHours(Store &store, QWidget *parent)
{
    // Declining the confirmation returns before any progress dialog is made.
    if (!askYesNo(parent, tr("Recalcul des heures théoriques"),
                  tr("Etes vous certain de vouloir lancer le calcul, ce dernier peut prendre du temps ?")))
        return;
    QProgressDialog progress(tr("Recalcul des heures théoriques en cours..."), tr("Annuler"), 0, 100, parent);
    progress.setWindowTitle(tr("Recalcul des heures théoriques"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the recalculation looks like it will last longer than 400 ms.
    progress.setMinimumDuration(400);
    RecalculationResult result;
    try {
        WaitCursor wait;
        // Without a configured school year, the year of the date eight months back is used. From
        // September to December that is the current year, and from January to August the previous
        // one.
        const int year = shared().Annee_scolaire > 0 ? shared().Annee_scolaire : QDate::currentDate().addMonths(-8).year();
        result = Recalcul_heure_theorique(store, year, [&](int done, int count, const QString &text) {
            showStatus(text);
            // Turns done/count into a percentage: 3 of 12 gives 25, and a zero count shows 100.
            // Returning false after Cancel asks the recalculation to stop.
            progress.setValue(count > 0 ? done * 100 / count : 100);
            return !progress.wasCanceled();
        });
    } catch (const StoreError &e) {
        // The dialog is reset before the error report, so it does not stay on screen over the
        // message.
        progress.reset();
        showStatus(tr("Prêt"));
        ErrorReporter::report(e, QStringLiteral("Recalcul_heure_theorique"), QStringLiteral("Suivi_heure"));
        return;
    }
    progress.reset();
    showStatus(tr("Prêt"));
    // A cancelled run clears the status but shows no summary.
    if (result.cancelled)
        return;
    QMessageBox box(QMessageBox::Information, tr("Recalcul terminé"), tr("Le calcul a été effectué avec succès."),
                    QMessageBox::Ok, parent);
    // %n takes the record count for the plural forms, then %1 to %3 receive the totals, the
    // theoretical totals and the deleted weeks, in that order.
    box.setInformativeText(tr("%n semaine(s) vérifiée(s), %1 total(aux) réalisé(s) et %2 total(aux) théorique(s) corrigé(s), "
                              "%3 semaine(s) vide(s) supprimée(s).",
                              result.records)
                               .arg(result.totals)
                               .arg(result.theoretical)
                               .arg(result.deleted));
    fitTitle(box);
    box.exec();
}

void connectCountCommands(Workspace *window, Store &store)
{
    // Each lambda captures the window pointer and the store by reference, so the store must
    // outlive the window's commands.
    window->setCommand(QStringLiteral("M_suivi_decompte_heure_sa"),
                       [window, &store] { openSectorCount(window, store, SectorGrouping::Activity); });
    window->setCommand(QStringLiteral("M_suivi_decompte_heure_sg"),
                       [window, &store] { openSectorCount(window, store, SectorGrouping::Geographic); });
    window->setCommand(QStringLiteral("M_suivi_heures_supp"), [window, &store] { openOvertimeView(window, store); });
    // The absence follow-up is a modal dialog that lives on the stack only for the duration of
    // exec.
    window->setCommand(QStringLiteral("M_suivi_suivi_absence"), [window, &store] {
        AbsenceFollowUpView view(store, window->frameWidget());
        view.exec();
    });
    window->setCommand(QStringLiteral("MnuGestDatabase_recalcul_heure_theorique"),
                       [window, &store] { recalculateTheoreticalHours(store, window->frameWidget()); });
}

QString countsManualHtml()
{
    // The whole HTML block is a single translation entry.
    return tr(R"HTML(
<ul>
<li><b>Suivi &gt; Décompte des heures par secteur d'activité</b> (ou <b>par secteurs géographiques</b>) compte les
heures prévues de chaque agent sur la période choisie (l'année scolaire à l'ouverture) : une ligne par agent, une
colonne par secteur, par type de permanence, pour les jours fériés et l'ajustement particulier, avec les totaux.
Une activité sans secteur compte dans « Aucun ». Le tableau s'exporte dans un classeur et s'imprime.</li>
<li>Dans la fiche d'un agent, <b>Voir le détail</b> sous le planning annuel affiche le décompte des heures ; si le
paramètre du suivi « en calendrier » est coché, un calendrier des mois du contrat montre chaque jour les heures
prévues, ou les heures réalisées jusqu'à la dernière semaine saisie, avec des sous-totaux par mois.</li>
<li><b>Suivi &gt; Suivi des heures supplémentaires</b> met en regard les heures supplémentaires saisies et les
absences « Avec récupération » d'un agent ; <b>Suivi des absences</b> liste les absences et autorisations par
agent, motif et type (un clic sur un en-tête trie la colonne).</li>
<li><b>Suivi &gt; Planning journalier</b> affiche l'emploi du temps de tous les agents pour un jour ou une semaine.
<b>Choisir les secteurs à afficher</b> règle les secteurs montrés : un administrateur les règle pour tous les
postes, un autre utilisateur pour lui seul, jusqu'à la fermeture du programme.</li>
<li><b>Fichier &gt; Gestion avancée de la base de données &gt; Recalcul des heures théoriques</b> réécrit les
totaux de toutes les semaines saisies ; une semaine vide (sans total ni activité) est supprimée.</li>
</ul>
)HTML");
}

} // namespace calvenor::tracking

namespace calvenor {

std::vector<ManualSection> countsManualSections()
{
    // tracking::tr is reachable here because its anonymous namespace is in this same file, so the
    // section title shares the CountCommands translation context.
    return {{170, QStringLiteral("decomptes"), tracking::tr("Décomptes, suivis et emplois du temps"), tracking::countsManualHtml()}};
}

} // namespace calvenor
