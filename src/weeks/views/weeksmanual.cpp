// The manual's section on the week templates.
#include "weeks/views/weeksmanual.h"

namespace calvenor {

// Returns the manual sections for the week templates; here there is a single entry.
std::vector<ManualSection> weeksManualSections()
{
    // The entry is brace-initialised from a number, an identifier, the heading and a French HTML
    // body. The raw string literal lets the body span lines and hold quotes, while HTML still
    // needs &gt; for the ">" in menu paths.
    return {
        {120, QStringLiteral("modeles"), QStringLiteral("Les modèles de semaine"), QStringLiteral(R"HTML(
<p>Un modèle de semaine est une semaine de travail type, réutilisable : pour chaque jour, des activités avec
une heure de début et de fin, un commentaire, un secteur d'activité, un secteur géographique et une majoration.
Le planning annuel donne un modèle à chaque semaine.</p>
<p><b>Outils &gt; Modèles de semaine</b> liste les modèles ; un double clic ou <b>Afficher</b> ouvre le détail,
<b>Ajouter</b> en crée un, <b>Dupliquer la semaine</b> en fait une copie sous un autre nom. Un nouveau modèle
s'enregistre d'abord (nom, description, couleur) : la grille, l'impression, l'export et la suppression sont
disponibles ensuite.</p>
<p>Dans la grille, une ligne par jour et une colonne par quart d'heure (de 6 h à 21 h, ou de 18 h à 8 h pour un
modèle de nuit). Faites glisser la souris pour créer une activité, double-cliquez pour la modifier ; le clic droit
propose couper, copier, coller une activité ou une journée entière. Le total de chaque jour et de la semaine
tient compte des majorations. Chaque modification s'annule par <b>Annuler</b> (Ctrl+Z).</p>
<p><b>Imprimer</b> propose l'impression simple ou détaillée (liste des activités jour par jour) ; l'aperçu
permet d'enregistrer en PDF. <b>Exporter</b> enregistre la grille dans un classeur <code>.xlsx</code>.</p>
<p>Un modèle utilisé par le planning d'une personne ne peut pas être supprimé : le message indique combien de
semaines l'utilisent ; affectez-leur d'abord un autre modèle.</p>
)HTML")},
    };
}

} // namespace calvenor
