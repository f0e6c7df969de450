// The manual's sections on the staff record and the annual planning.
#include "staff/views/staffmanual.h"

namespace calvenor {

// Builds the staff record and annual planning sections of the manual. Each entry gives four
// values: a number, a short key ("personnel", "planning"), a French title and an HTML body.
// Because each body is a raw string R"HTML(...)HTML", quotes and line breaks need no escaping.
// Only a literal `)HTML"` would end a body early. Characters that HTML reserves are still written
// as entities, such as `&gt;` in the menu paths. The accented letters sit directly in the
// literals, so the file's encoding affects what is shown.
std::vector<ManualSection> staffManualSections()
{
    // The vector keeps the written order: the record section (100) first, then the annual planning
    // section (110). The bodies name menus, tabs and buttons by their French on-screen captions,
    // such as Personnel > Gestion du personnel, Enregistrer, Annuler (Ctrl+Z) and Rétablir
    // (Ctrl+Y). A caption renamed in the views is not updated here and must be changed by hand in
    // this text.
    return {
        {100, QStringLiteral("personnel"), QStringLiteral("La fiche du personnel"), QStringLiteral(R"HTML(
<p><b>Personnel &gt; Gestion du personnel</b> ouvre la recherche : tapez le début d'un nom (les accents et les
majuscules ne comptent pas) puis <b>Recherche</b> ; un double clic ou <b>Afficher</b> ouvre la fiche. Lorsqu'une
seule personne correspond, sa fiche s'ouvre directement. Les personnes dont le contrat est terminé ne sont
listées que si les paramètres le demandent.</p>
<p><b>Ajouter une personne</b> passe par l'assistant (nom, prénom, grade, catégorie, période de calcul et
quotité) ; la personne est créée avec ses jours fériés et les jours de permanence de sa catégorie.</p>
<p>La fiche compte plusieurs onglets : état civil et famille, emploi et statut (avec le calcul des heures
théoriques), absences et autorisations d'absence, formations, horaire annuel et permanences, santé et
sécurité. Rien n'est enregistré avant <b>Enregistrer</b> ; en fermant une fiche modifiée, Calvenor demande s'il
faut abandonner les modifications. Les heures se tapent en heures et minutes (<code>1607:00</code>).</p>
<p>La suppression d'une personne demande deux confirmations et supprime aussi tout son planning. La dernière
personne du logiciel ne peut pas être supprimée.</p>
<p>Avec l'identification des utilisateurs, une personne d'une catégorie en « Lecture » s'ouvre en lecture
seule (« Lecture seule » dans le titre) ; une catégorie en « Aucun » n'est pas listée.</p>
)HTML")},
        {110, QStringLiteral("planning"), QStringLiteral("Le planning annuel"), QStringLiteral(R"HTML(
<p>L'onglet <b>Horaire annuel et permanences</b> montre la période de contrat, un mois par ligne et un jour par
colonne. La couleur d'un jour dit ce qu'il est ; la légende au-dessus du planning reprend chaque marque telle
qu'elle est dessinée :</p>
<ul>
<li>le nom et la couleur du <b>modèle de semaine</b> de la semaine, ou la couleur des semaines travaillées
quand aucun modèle n'est affecté ; une <b>semaine modifiée</b> pour la personne a sa propre couleur ;</li>
<li>les <b>vacances scolaires</b>, les <b>week-ends</b> et les jours <b>hors contrat</b> (gris) ;</li>
<li>les <b>formations</b>, <b>autorisations d'absence</b> et <b>absences</b>, par-dessus la semaine ;</li>
<li>les <b>jours fériés</b> (« Fer »), retenus ou non, les <b>jours de permanence</b> et les jours de
<b>R.T.T.</b> (« Rtt ») ;</li>
<li>un <b>week-end d'astreinte</b> porte un triangle dans le coin supérieur droit.</li>
</ul>
<p>Chaque couche a sa couleur dans une nouvelle base ; vous pouvez les changer dans <b>Paramètres du logiciel
&gt; Paramètres de l'horaire annuel</b>. Calvenor vous prévient si une couleur choisie se confond avec celle
d'une autre couche ou d'un secteur.</p>
<p>Un clic droit sur un jour ouvre le menu du planning : affecter un modèle de semaine, copier le planning
d'une autre personne, couper, copier et coller une semaine modifiée, ajouter ou supprimer un jour férié ou un
jour de R.T.T., imprimer… Les commandes proposées dépendent du jour cliqué. Chaque modification s'annule par
<b>Annuler</b> (Ctrl+Z) et se rétablit par <b>Rétablir</b> (Ctrl+Y). Dans les listes de personnes, deux
homonymes se distinguent par leur catégorie, leur grade ou leurs dates de contrat.</p>
<p>Sous le planning, le décompte compare les heures théoriques de l'année avec la durée annuelle à réaliser
(« Reste à faire » ou « Dépassement »).</p>
)HTML")},
    };
}

} // namespace calvenor
