// The manual's section on the weekly schedules: the fixed weekly planning,
// the modified weeks and the rotations of week templates.
#include "staff/views/staffmanual.h"

namespace calvenor {

// Builds the one manual section on weekly schedules, numbered 115 and keyed "hebdomadaire", as a
// raw HTML string with three h3 parts. Its captions match the weekly planning view's own: Copier
// le planning depuis..., Copier le planning depuis un modèle de semaine, Voir le détail, Imprimer
// and Exporter (.xlsx). A caption renamed in that view must be changed here by hand.
std::vector<ManualSection> weeklySchedulesManualSections()
{
    // The last paragraph describes the conflict path of WeeklyPlanningView::saveComment. When
    // another workstation has changed the comment, RecordChanged is caught and offerReload asks
    // the user. Oui reloads the stored comment, and Non keeps the typed text on screen without
    // saving it. Keep this wording in step with that code.
    return {
        {115, QStringLiteral("hebdomadaire"), QStringLiteral("Horaires hebdomadaires, semaines modifiées et rotations"),
         QStringLiteral(R"HTML(
<h3>L'horaire hebdomadaire (horaire fixe)</h3>
<p>Une personne à horaire fixe travaille chaque semaine de l'année la même semaine, saisie dans l'onglet
<b>Horaire hebdomadaire</b> de sa fiche. La grille se remplit comme celle d'un modèle de semaine : faites glisser
la souris pour créer une activité, double-cliquez pour la modifier ; le clic droit propose couper, copier, coller
une activité ou une journée, <b>Copier le planning depuis...</b> (l'horaire d'une autre personne) et
<b>Copier le planning depuis un modèle de semaine</b>. Chaque modification s'annule par <b>Annuler</b>
(Ctrl+Z) et le planning annuel est recalculé. Sous la grille : le total de la semaine, le décompte des heures
de l'année et <b>Voir le détail</b>, qui ouvre le détail du décompte comme dans le planning annuel. Le
commentaire s'enregistre avec la fiche.</p>
<h3>Les semaines modifiées</h3>
<p>Dans le planning annuel, le clic droit sur une semaine puis <b>Modifier une semaine</b> ouvre cette semaine
pour la seule personne choisie : à la première ouverture, elle reprend le modèle de la semaine (ou l'horaire
hebdomadaire d'une personne à horaire fixe). Modifiez la grille comme un modèle ; <b>Copier le planning
depuis...</b> reprend l'horaire hebdomadaire d'une autre personne. <b>Enregistrer</b> garde le commentaire et
ferme la fenêtre ; <b>Supprimer</b> rend la semaine à son modèle. La semaine apparaît dans la couleur des
semaines modifiées du planning annuel. <b>Copier un semaine modifiée depuis...</b> (planning annuel) reprend une
semaine modifiée d'une autre personne.</p>
<h3>Les rotations de modèles de semaine</h3>
<p><b>Créer une rotation de semaine</b> (clic droit dans le planning annuel) affecte à tour de rôle jusqu'à
dix modèles aux semaines d'une période : choisissez les modèles dans l'ordre, la période, puis
<b>Affecter</b>. <b>Suppression des modèles de semaines affectés</b> retire les modèles de la période.</p>
<p><b>Personnel &gt; Gestion des rotations de semaine</b> montre toutes les personnes qui ne sont pas à horaire
fixe, semaine par semaine, dans la couleur du modèle de chaque semaine (blanc : aucun modèle ; gris : hors
contrat). Le clic droit sur une case crée une rotation pour la personne ou donne un modèle à la semaine.
<b>Imprimer</b> ouvre l'aperçu (avec « Enregistrer en PDF… ») et <b>Exporter</b> enregistre le tableau dans un
classeur <code>.xlsx</code>.</p>
<p>Si un autre poste a enregistré la même semaine ou le même commentaire depuis que vous l'avez ouvert, vos
modifications ne sont pas enregistrées : le logiciel propose de recharger les données telles qu'elles sont
enregistrées (<b>Oui</b>) ou de garder votre saisie à l'écran (<b>Non</b>).</p>
)HTML")},
    };
}

} // namespace calvenor
