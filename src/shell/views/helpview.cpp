/*
 * Holds the shell's part of the user manual as a list of HTML sections, plus a window that
 * displays a ready HTML string. shellManualSections builds a new vector on every call. Each
 * element is made from an integer, a short lowercase key, a French title and an HTML body.
 * HelpView takes no sections itself: it shows whatever HTML its caller passes in a QTextBrowser,
 * with a Fermer button below. The two parts share no state, so the caller decides which sections
 * end up in the text shown.
 */
#include "shell/views/helpview.h"

#include "widgets/manualsections.h"
#include "widgets/viewsupport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace calvenor {

// Returns the sections in the order written, with the integers rising from 10 to 210 in uneven
// steps. Nothing here sorts, checks or deduplicates the entries. QStringLiteral builds each
// string's UTF-16 data at compile time, so creating the vector only wraps existing data.
std::vector<ManualSection> shellManualSections()
{
    // Each body is a raw string closed by )HTML", so quotes, apostrophes and parentheses in the
    // French text need no escaping. A ) directly followed by HTML" would end the body early.
    // Reserved HTML characters still need entities: menu paths are written as Fichier &gt; ...
    // because a bare > would be read as markup. The demarrage section names the data-access dialog
    // that DatabaseDialog provides and the Détails part of error messages. The fenetre table lists
    // the about box under the ? menu.
    return {
        {10, QStringLiteral("demarrage"), QStringLiteral("Démarrage et base de données"), QStringLiteral(R"HTML(
<p>Au premier démarrage sur un poste, Calvenor crée la base de données de l'établissement dans le dossier de
données de l'utilisateur. Une base partagée par plusieurs postes se place sur un serveur PostgreSQL : choisissez-la
par <b>Fichier &gt; Configuration de l'accés aux données</b>. Le choix est enregistré pour le poste et pris en
compte au démarrage suivant.</p>
<p>Au démarrage, Calvenor vérifie qu'il n'est pas déjà lancé, ouvre la base, charge les paramètres, puis, si
l'établissement l'a demandé, affiche la fenêtre <b>Ouverture de session</b>. Il rappelle enfin une sauvegarde
datant de plus de 7 jours, lorsque ce rappel est activé dans les paramètres.</p>
<p>Lancé avec <code>--db fichier</code>, Calvenor travaille sur ce fichier, et le crée s'il n'existe pas encore.
Le dossier doit exister : un chemin dont le dossier est introuvable est refusé avec un message, sans rien
créer.</p>
<p>Lorsqu'une erreur survient, le message dit ce qui s'est passé et ce que vous pouvez faire. Les informations
techniques (numéro d'erreur, procédure, texte du moteur de base de données) sont dans la partie
<b>Détails</b> du message : transmettez-les au service informatique si l'erreur se répète.</p>
)HTML")},
        {30, QStringLiteral("fenetre"), QStringLiteral("La fenêtre principale"), QStringLiteral(R"HTML(
<p>Toutes les vues s'ouvrent dans la fenêtre principale. Une vue n'a qu'une fenêtre : choisir à nouveau sa
commande la ramène au premier plan. La première case de la barre d'état affiche « Prêt » lorsque rien n'est en
cours. <b>Echap</b> ferme la fenêtre active comme son bouton <b>Fermer</b>, sauf si une liste déroulante,
un calendrier ou une cellule en cours de modification est ouvert : Echap ferme alors seulement celui-ci.</p>
<p>Les aperçus avant impression s'ouvrent en grand, à la largeur de la page ; le bouton <b>Enregistrer en
PDF…</b> enregistre le même document dans un fichier PDF.</p>
<table border="1" cellspacing="0">
<tr><th>Menu</th><th>Contenu</th></tr>
<tr><td>Fichier</td><td>imprimante, gestion avancée de la base de données, accès aux données, changement d'année,
ordinateurs connectés, sauvegarde, sortie du logiciel</td></tr>
<tr><td>Edition</td><td>couper (Ctrl+X), copier (Ctrl+C), coller (Ctrl+V) dans la zone de texte active</td></tr>
<tr><td>Personnel</td><td>gestion du personnel, des permanences, des astreintes et des rotations de semaine</td></tr>
<tr><td>Suivi</td><td>planning journalier, saisie et relevés des heures, heures supplémentaires, absences,
décomptes par secteur, registres</td></tr>
<tr><td>Outils</td><td>modèles de semaine et de fiche de poste, grades, catégories de personnel, secteurs,
types de permanence, paramètres, utilisateurs, bascule annuelle</td></tr>
<tr><td>Affichage</td><td>afficher ou masquer la barre d'outils et la barre d'état</td></tr>
<tr><td>Fenêtre</td><td>disposer les fenêtres en cascade ou en mosaïque, aller à une fenêtre ouverte</td></tr>
<tr><td>?</td><td>ce manuel, les premiers pas, les informations de version (« À propos de »)</td></tr>
</table>
<p>Une commande grisée n'est pas disponible : soit elle est réservée aux administrateurs, soit la fonction
n'est pas encore disponible dans cette version du logiciel.</p>
<p>Calvenor ne lance aucun programme extérieur et ne consulte pas internet : la calculatrice, l'assistance à
distance et les mises à jour relèvent des outils de votre poste et de votre service informatique.</p>
)HTML")},
        {40, QStringLiteral("utilisateurs"), QStringLiteral("Utilisateurs et droits"), QStringLiteral(R"HTML(
<p>Par défaut, Calvenor ne demande ni nom ni mot de passe et chacun dispose de toutes les commandes. Pour
protéger l'accès, ouvrez <b>Outils &gt; Gestion des utilisateurs</b> et cochez <b>Demander le nom et le mot de
passe au démarrage du logiciel</b>. S'il n'existe encore aucun administrateur, Calvenor demande le nom et le mot
de passe du premier administrateur. La demande prend effet au démarrage suivant.</p>
<h3>Types d'utilisateur</h3>
<ul>
<li><b>Administrateur</b> : toutes les commandes.</li>
<li><b>Utilisateur standard</b> : n'a pas accès à la gestion avancée de la base de données, aux grades,
catégories, secteurs, types de permanence, paramètres, utilisateurs ni à la bascule annuelle.</li>
</ul>
<h3>Droits par catégorie de personnel</h3>
<p>Pour chaque catégorie de personnel, un utilisateur a le droit <b>Aucun</b> (il ne voit pas ces agents),
<b>Lecture</b> (il les voit sans pouvoir modifier leurs plannings) ou <b>Ecriture</b>. Un nouvel utilisateur a
« Aucun » partout : donnez-lui ses droits dans le tableau du détail, juste après l'avoir enregistré. Un
utilisateur qui n'a aucun droit ne peut pas ouvrir les vues du personnel.</p>
<h3>Mots de passe</h3>
<p>Les mots de passe ne sont jamais affichés et sont conservés sous une forme protégée. Dans le détail d'un
utilisateur, laissez la case du mot de passe vide pour le conserver. Tant que l'identification est demandée, le
dernier administrateur ne peut être ni supprimé ni devenir utilisateur standard.</p>
)HTML")},
        {50, QStringLiteral("parametres"), QStringLiteral("Paramètres du logiciel"), QStringLiteral(R"HTML(
<p><b>Outils &gt; Paramètres du logiciel</b> regroupe quatre onglets : l'établissement (identité, logo, suite
bureautique), les paramètres des horaires (durées par défaut, collectivité, couleurs des activités), le calendrier
scolaire et les jours fériés, et l'affichage de l'horaire annuel (couleurs et libellés, fonctionnement du
logiciel). Rien n'est enregistré avant <b>Enregistrer</b> ; <b>Fermer</b> abandonne les modifications.</p>
<p>Les durées se tapent en heures et minutes, par exemple <code>1607:00</code> ; en quittant la case,
<code>1607</code> devient <code>1607:00</code> et <code>7:5</code> devient <code>07:05</code>.</p>
<p>Lorsque la case <b>Ajustement modifiable pour chaque personne</b> est décochée, l'enregistrement donne
l'ajustement à toutes les personnes, y compris celles qui en avaient un autre.</p>
)HTML")},
        {60, QStringLiteral("calendrier"), QStringLiteral("Calendrier scolaire et jours fériés"), QStringLiteral(R"HTML(
<p>Le calendrier scolaire compte une ligne par année scolaire : rentrée, début et fin de chaque période de
vacances, début des vacances d'été. Une seule année est l'<b>année en cours</b> ; c'est celle sur laquelle
travaille le logiciel. Les dates de début et de fin d'une période sont des jours de classe.</p>
<p>La liste des jours fériés indique pour chaque date s'il est <b>décompté</b> : seuls les jours décomptés
entrent dans le calcul des heures ; les autres sont seulement affichés (un jour férié tombant un dimanche ou
pendant les vacances, par exemple).</p>
<p>Le bouton <b>Proposer les jours fériés…</b> calcule les jours fériés français de l'année scolaire (dates
fixes, lundi de Pâques, Ascension, lundi de Pentecôte) ; vous cochez ceux à ajouter avant qu'ils rejoignent la
liste. Pensez ensuite à <b>Enregistrer</b>.</p>
<p>Les jours fériés de chaque agent sont des copies de cette liste :</p>
<ul>
<li><b>Mettre à jour les jours fériés pour le personnel</b> crée les jours fériés manquants de tous les agents,
sans toucher à ceux qui existent ;</li>
<li><b>Suppression des jours fériés existants</b> supprime les jours fériés de tous les agents (la liste de
l'établissement reste).</li>
</ul>
<p class="note">Après un changement de la liste ou du mode de calcul, supprimez les jours fériés existants puis
mettez-les à jour pour que chaque agent reçoive les nouvelles valeurs.</p>
)HTML")},
        {70, QStringLiteral("listes"), QStringLiteral("Secteurs et grades"), QStringLiteral(R"HTML(
<p>Les secteurs d'activités et les secteurs géographiques donnent leur couleur aux activités des plannings
hebdomadaires et servent aux décomptes d'heures par secteur. Les grades sont un champ de la fiche du
personnel.</p>
<ul>
<li>Le secteur « Aucun » est celui des activités sans secteur : il ne peut être ni modifié ni supprimé.</li>
<li>Un secteur utilisé par une activité (modèle de semaine, semaine modifiée, planning hebdomadaire, heures
réalisées) ne peut pas être supprimé ; un grade attribué à une personne non plus.</li>
<li><b>Dupliquer</b> crée un secteur de même description et de même couleur sous un autre nom.</li>
<li><b>Imprimer</b> affiche l'aperçu de la liste avant impression.</li>
</ul>
<p><b>Fichier &gt; Gestion avancée de la base de données &gt; Suppression des secteurs d'activités dans les
horaires</b> remet le secteur « Aucun » sur toutes les activités des modèles, des plannings hebdomadaires et
des heures réalisées.</p>
)HTML")},
        {130, QStringLiteral("fiches"), QStringLiteral("Fiches de poste"), QStringLiteral(R"HTML(
<p>L'onglet <b>Fiche de poste</b> de la fiche d'un agent présente sa fiche de poste de l'une de deux façons, choisie
pour tout l'établissement par la case <b>Fiche de poste intégrée au logiciel</b> des paramètres :</p>
<ul>
<li><b>Douze rubriques</b> (case décochée) : chaque rubrique montre ses 30 premiers caractères ; <b>Modifier</b>
ouvre l'éditeur, <b>Enregistrer</b> y garde le texte. <b>Récupérer la fiche d'une autre personne</b> et
<b>Affecter un modèle de fiche de poste</b> remplacent les douze rubriques par celles d'un collègue ou d'un modèle
(<b>Outils &gt; Modèles de fiche de poste</b>). <b>Créer le document...</b> écrit la fiche en texte OpenDocument
(.odt) ou en document Word (.docx), puis l'ouvre avec le traitement de texte du poste.</li>
<li><b>Un document</b> (case cochée) : <b>Importer la fiche de poste</b> copie un fichier .odt, .docx, .doc ou .pdf
dans le dossier <code>FP</code> à côté de la base ; <b>Ouvrir</b>, <b>Remplacer</b> et <b>Supprimer</b> agissent
sur cette copie.</li>
</ul>
<p class="note">Pour mettre la fiche en page à l'image de l'établissement, placez à côté de la base un modèle
<code>fp.odt</code> ou <code>fp.docx</code> contenant les signets NOM, I, II, III, IIIa, IV à XI : un document
créé par Calvenor les contient déjà et peut servir de point de départ.</p>
)HTML")},
        {140, QStringLiteral("editions"), QStringLiteral("Éditions"), QStringLiteral(R"HTML(
<p>Les éditions s'ouvrent dans la fenêtre <b>Apercu avant impression du dossier</b>, à la largeur de la page :
imprimez-les, enregistrez-les en PDF (<b>Enregistrer en PDF...</b>) ou choisissez l'imprimante et le papier par
<b>Paramétrer l'imprimante</b>. Elles montrent la base telle qu'elle était à leur ouverture.</p>
<table border="1" cellspacing="0">
<tr><th>Édition</th><th>Commande</th></tr>
<tr><td>Dossier individuel</td><td>fiche de l'agent, <b>Imprimer le dossier</b></td></tr>
<tr><td>Planning annuel</td><td>onglet Horaire annuel, menu du planning, <b>Imprimer le planning</b></td></tr>
<tr><td>Demande d'autorisation d'absence</td><td>onglet Absence, <b>Imprimer une autorisation</b></td></tr>
<tr><td>Planning hebdomadaire (horaire fixe)</td><td>onglet Horaire hebdomadaire, <b>Imprimer le planning</b></td></tr>
<tr><td>Semaine modifiée</td><td>fenêtre de la semaine modifiée, <b>Imprimer</b></td></tr>
<tr><td>Liste des heures de la journée par mois ou par semaine</td><td>menu du planning annuel, <b>Imprimer le
décompte des heures</b> et <b>… par semaine</b> (affichage détaillé ou non) ; le décompte est toujours calculé sur
la base du moment</td></tr>
<tr><td>Relevé d'heures</td><td>menu <b>Suivi</b>, <b>Relevé des heures détaillées</b> : une personne ou tout le
monde, un mois ou toute l'année</td></tr>
<tr><td>Prochaines visites médicales, registres des absences, des autorisations d'absence et des
formations</td><td>menu <b>Suivi</b> ; lorsque les utilisateurs ouvrent une session, seuls les agents des
catégories qu'ils peuvent consulter y figurent</td></tr>
</table>
)HTML")},
        {150, QStringLiteral("heures"), QStringLiteral("Suivi des heures réalisées"), QStringLiteral(R"HTML(
<p><b>Suivi &gt; Saisie des heures</b> (ou le bouton <b>Suivi des heures</b>) affiche une ligne par agent et une
colonne par semaine de l'année scolaire. Une semaine grise est hors contrat, blanche n'est pas saisie, verte est
saisie sans modification (son total égale le total théorique), orange est saisie avec modification.</p>
<ul>
<li>Un double clic (ou <b>Afficher la semaine</b>) ouvre la semaine de l'agent ; une semaine non saisie est
d'abord remplie d'après son planning : activités du modèle, de la semaine modifiée ou de l'horaire fixe,
découpées par les absences, autorisations d'absence et formations, jours de vacances, de permanence et jours
fériés.</li>
<li>Dans la semaine, le clic droit coupe, copie et colle une activité ou une journée, ajoute, modifie ou
supprime une activité ; <b>Annuler</b> (Ctrl+Z) revient sur la dernière commande. <b>Enregistrer</b> garde le
commentaire de la semaine.</li>
<li><b>Saisie hebdomadaire automatique</b> remplit la semaine choisie pour tous les agents qui ne l'ont pas ;
<b>Effacement hebdomadaire</b> et <b>Effacer une journée</b> suppriment les heures saisies des agents que vous
pouvez modifier.</li>
</ul>
<p>Lorsque <b>Activer la saisie automatique du suivi des heures</b> est cochée dans les paramètres, le logiciel
propose au démarrage de remplir la semaine précédente pour les agents qui ne l'ont pas encore.</p>
)HTML")},
        {160, QStringLiteral("permanences"), QStringLiteral("Permanences et astreintes"), QStringLiteral(R"HTML(
<p>Une journée de permanence est un jour travaillé pendant que les élèves sont absents. Chaque
<b>catégorie de personnel</b> (<b>Outils &gt; Gestion des catégories de personnel</b>) décrit ses journées
types : ouvrez la catégorie, ajoutez ses jours (matin, après-midi, type de permanence), puis
<b>Mettre à jour pour l'ensemble des personnes de la catégorie</b> crée ces journées pour chaque agent, dans
les dates de son contrat ; une journée qu'un agent a déjà n'est jamais remplacée, et la commande peut être
relancée sans doublon. Les types se gèrent dans <b>Outils &gt; Gestion des types de permanence</b> ; un type
utilisé ne peut pas être supprimé.</p>
<p><b>Personnel &gt; Gestion des permanences</b> présente les agents face aux jours d'une période (vacances,
juillet, août, l'année scolaire ou deux dates). Double-cliquez sur une case pour ajouter ou modifier une
journée ; le menu du clic droit et les touches Ctrl+C, Ctrl+X, Ctrl+V et Suppr copient, coupent, collent ou
suppriment une journée ou un bloc de journées sélectionnées ; Ctrl+Z annule. Le tableau s'imprime et
s'exporte vers un classeur. Les mêmes journées apparaissent dans le planning annuel de chaque agent.</p>
<p><b>Personnel &gt; Gestion des astreintes</b> liste les agents qui font des astreintes (case « Astreinte »
de leur fiche) face aux week-ends de l'année scolaire : un double-clic donne ou retire le week-end, la dernière
colonne compte les week-ends de chacun.</p>
</body></html>
)HTML")},
        {200, QStringLiteral("annees"), QStringLiteral("Travailler sur une autre année"), QStringLiteral(R"HTML(
<p>La bascule annuelle archive chaque année scolaire dans un fichier nommé <code>calvenor.AAAA</code> à côté de
la base. <b>Fichier &gt; Travailler sur une année différente</b> liste ces archives puis la base de l'année en
cours ; après votre choix, redémarrez le logiciel pour travailler sur l'année choisie. Sur un serveur
PostgreSQL, chaque année archivée est une base nommée comme la base de travail suivie de l'année.</p>
<p><b>Outils &gt; Bascule annuelle</b> : choisissez les personnes, cochez « Préparer le nouveau calendrier
scolaire » si besoin, puis lancez la bascule. L'année qui se termine est d'abord archivée et vérifiée ; les
lignes annuelles des personnes choisies sont ensuite vidées et leurs contrats avancés d'un an, en une seule
opération : en cas d'échec, rien n'est modifié. La seconde étape permet de corriger les dates de la nouvelle
année et ses jours fériés. Aucun autre poste ne doit être connecté pendant la bascule.</p>
<p><b>Fichier &gt; Sauvegarde</b> copie la base (nom <code>calvenor.hhmm.jjmmaaaa</code>) dans le dossier choisi,
qui est retenu sur le poste. <b>Fichier &gt; Gestion avancée de la base de données &gt; Maintenance de la base
de données</b> montre l'état de la base et propose la sauvegarde, le compactage, la réparation (vérification
d'intégrité) et la restauration. Une restauration vérifie d'abord le fichier choisi, puis conserve une copie de
la base actuelle (« calvenor avant restauration du… ») à côté de la base.</p>
)HTML")},
        {210, QStringLiteral("conseils"), QStringLiteral("Conseils"), QStringLiteral(R"HTML(
<ul>
<li>Faites une sauvegarde au moins chaque semaine.</li>
<li><b>Fichier &gt; Utilisateurs connectés</b> indique les ordinateurs qui utilisent la base en ce moment.</li>
<li>Une base SQLite ne doit pas être placée sur un partage réseau : plusieurs postes partagent une base
PostgreSQL.</li>
</ul>
)HTML")},
    };
}

// Everything is built in the constructor, and the text is set once. html goes straight to the
// browser, so what appears, and how well its markup renders, depends entirely on the caller's
// string.
HelpView::HelpView(const QString &html, QWidget *parent)
    : QWidget(parent)
{
    // The title comes from tr(), so a translation can replace it, as it can the button caption.
    setWindowTitle(tr("Manuel de Calvenor"));
    // The browser is a child of the view, so Qt deletes it with the view. QTextBrowser is
    // read-only by default, so the manual cannot be edited in place.
    m_browser = new QTextBrowser(this);
    // Object names such as Texte_manuel and Bt_fermer let findChild find these widgets by a name
    // that does not change with translation.
    m_browser->setObjectName(QStringLiteral("Texte_manuel"));
    // With external links off, a clicked link is not handed to the desktop's web browser;
    // QTextBrowser handles it inside its own view instead. This matches the manual's statement
    // that Calvenor starts no outside program and does not go online.
    m_browser->setOpenExternalLinks(false);
    // The string is parsed here into the browser's document. Later changes to the caller's string
    // do not reach the view, which keeps no copy of its own.
    m_browser->setHtml(html);

    // Fermer is parented to the view, so it is destroyed with it.
    auto *close = new QPushButton(tr("Fermer"), this);
    close->setObjectName(QStringLiteral("Bt_fermer"));
    // The lambda captures this, and this is also the connection's context object, so the
    // connection ends when the view is destroyed. A click hands the view to closeView.
    connect(close, &QPushButton::clicked, this, [this] { closeView(this); });
    // The same button is passed to setCancelButton. The manual's fenetre section says Echap closes
    // the active window like its Fermer button, unless a drop-down list, calendar or cell editor
    // is open.
    setCancelButton(this, close);
    // In the button row, the stretch placed before the button pushes Fermer to the right edge.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    // Passing this installs the layout on the view. The nested button row gets its parent when it
    // is added below.
    auto *layout = new QVBoxLayout(this);
    // The browser is the only widget that expands, so it takes any extra height when the view
    // grows, and the button row keeps its natural height.
    layout->addWidget(m_browser);
    layout->addLayout(buttons);
    // This sets only a starting size, not a minimum; the user can still shrink or enlarge the
    // view.
    resize(760, 560);
}

} // namespace calvenor
