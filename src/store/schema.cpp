/*
 * Declares the store's schema as data (tables with typed columns, defaults and indexes, plus the
 * relations between them), turns it into SQL for SQLite or PostgreSQL, and fills a new database
 * with its first rows. buildTables and buildRelations each run once, behind the function-local
 * statics in tables() and relations(). ddl walks those lists: each CREATE TABLE carries the
 * foreign keys where that table is the child, then come its secondary indexes, and the fixed
 * lookup indexes come last. createDatabase runs that DDL and then insertReferenceRows inside one
 * Transaction. databaseVersion later reads back the version stored in Systeme.
 */
#include "store/schema.h"

#include "store/palette.h"

#include <QHash>

namespace calvenor::schema {

namespace {

using T = Type;

// Builds a Column in field order name, type, notNull, default. An omitted default stays an invalid
// QVariant, and createTableStatement then emits no DEFAULT clause. An explicit 0 or 0.0 is a valid
// QVariant, so it does produce "DEFAULT 0".
Column col(const QString &name, Type type, QVariant def = {}, bool notNull = false)
{
    return Column{name, type, notNull, std::move(def)};
}
// Shorthand for a NOT NULL column; it is otherwise identical to col with notNull set.
Column nn(const QString &name, Type type, QVariant def = {})
{
    return Column{name, type, true, std::move(def)};
}
// Booleans are never empty: a yes/no column reads false unless it says otherwise.
Column bit(const QString &name, bool def = false)
{
    // The default is always a valid bool QVariant, so every Bit column gets both NOT NULL and a
    // DEFAULT clause in the DDL.
    return Column{name, Type::Bit, true, QVariant(def)};
}
// Used as the default of several Colour columns. It is also passed as a double for the sector
// "Couleur" columns, which are typed Double.
constexpr qint64 white = 16777215;
// At 0x8000000F this exceeds the 32-bit signed range, so it needs qint64 here. It is stored in
// columns that columnType maps to BIGINT on PostgreSQL.
constexpr qint64 systemFace = 0x8000000FLL;

// The activity row shared by templates, fixed weekly plannings and actual hours.
std::vector<Column> activityColumns(const QString &key, const QString &owner, const QString &day)
{
    // The column order is fixed: key, owner, day, then times, duration, text, flags and sectors.
    // With an empty day the third column is a nullable Date named "Jour". Otherwise it is a NOT
    // NULL Integer named after day, as in "Jour semaine". "Majoration" defaults to 1.0, which
    // literal renders as "1".
    return {
        col(key, T::Counter),
        nn(owner, T::Long),
        day.isEmpty() ? col(QStringLiteral("Jour"), T::Date) : nn(day, T::Integer),
        col(QStringLiteral("Heure debut"), T::Time),
        col(QStringLiteral("Heure fin"), T::Time),
        col(QStringLiteral("Duree"), T::Single),
        col(QStringLiteral("Description"), T::Memo),
        bit(QStringLiteral("Temps_travail")),
        col(QStringLiteral("Numero secteur activite"), T::Double),
        col(QStringLiteral("Numero secteur geographique"), T::Double),
        col(QStringLiteral("Majoration"), T::Single, 1.0),
    };
}

// The order of this list is the order of the CREATE TABLE statements in ddl. Because foreign keys
// sit inside the child's CREATE TABLE, each parent here comes ahead of its children, for example
// Categorie_personnel before Personnel and Personnel before Planning_hebdo. PostgreSQL rejects a
// REFERENCES clause naming a table that does not exist yet.
std::vector<Table> buildTables()
{
    // Each entry is brace-initialised as name, columns, indexes; an empty third brace means the
    // table has no index.
    std::vector<Table> t;

    // ---- settings and reference tables
    t.push_back({QStringLiteral("Systeme"),
                 {col(QStringLiteral("Version de la base"), T::Double),
                  bit(QStringLiteral("Login")),
                  col(QStringLiteral("Last_version"), T::Text),
                  bit(QStringLiteral("Sauvegarde_automatique"), true),
                  col(QStringLiteral("Date_derniere_sauvegarde"), T::DateTime),
                  col(QStringLiteral("date_dernier_compactage"), T::DateTime),
                  col(QStringLiteral("Chemin sauvegarde"), T::Text, QStringLiteral("C:\\"))},
                 {}});

    // Holds one settings row. Only a few columns are set explicitly by insertReferenceRows; the
    // rest take these defaults. Afterwards the palette UPDATE overwrites the colour columns it
    // names.
    t.push_back({QStringLiteral("Constantes"),
                 {col(QStringLiteral("Duree_annuel"), T::Single),
                  col(QStringLiteral("Duree jour ferie"), T::Single),
                  col(QStringLiteral("Duree_temps_travail_jour_ferie"), T::Integer, 0),
                  col(QStringLiteral("Duree_jour_ferie_non_titulaire"), T::Single, 7.0),
                  col(QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire"), T::Integer, 1),
                  bit(QStringLiteral("affiche ferie")),
                  bit(QStringLiteral("afficher formation")),
                  bit(QStringLiteral("afficher absence")),
                  bit(QStringLiteral("afficher autorisation absence")),
                  bit(QStringLiteral("affiche_astreinte"), true),
                  col(QStringLiteral("couleur formation"), T::Colour, white),
                  col(QStringLiteral("couleur autorisation absence"), T::Colour, white),
                  col(QStringLiteral("Couleur absence"), T::Colour, white),
                  col(QStringLiteral("couleur ferie"), T::Colour, 65280),
                  col(QStringLiteral("couleur_jour_ferie_non_retenu"), T::Colour, systemFace),
                  col(QStringLiteral("couleur_week_end"), T::Colour, systemFace),
                  col(QStringLiteral("Couleur_vacance"), T::Colour, 12632319),
                  col(QStringLiteral("couleur_astreinte"), T::Colour, 65280),
                  col(QStringLiteral("couleur_fond_semaine"), T::Colour, 0x80FF00),
                  col(QStringLiteral("couleur_fond_semaine_ecoule"), T::Colour, 8421504),
                  col(QStringLiteral("couleur_fond_semaine_modifie"), T::Colour, 14803200),
                  col(QStringLiteral("libelle_fond_semaine"), T::Text, QStringLiteral("Travail")),
                  col(QStringLiteral("libelle_fond_semaine_ecoule"), T::Text, QString(QLatin1String(""))),
                  col(QStringLiteral("libelle_fond_semaine_modifie"), T::Text, QStringLiteral("Semaine modifiée")),
                  col(QStringLiteral("Couleur planning"), T::Text, QStringLiteral("Secteur d'activité")),
                  bit(QStringLiteral("Affiche_secteur_activite_planning_hebdo"), true),
                  bit(QStringLiteral("Samedi_travaille"), true),
                  bit(QStringLiteral("Jtl"), false),
                  col(QStringLiteral("jour_conge_defaut"), T::Integer, 32),
                  col(QStringLiteral("Heure libre"), T::Single, 0.0),
                  col(QStringLiteral("Libelle libre"), T::Text),
                  bit(QStringLiteral("Commun libre"), true),
                  col(QStringLiteral("duree_astreinte"), T::Single, 7.0),
                  col(QStringLiteral("Suite_bureautique"), T::Text, QStringLiteral("Microsoft Office")),
                  col(QStringLiteral("Collectivite_locale"), T::Text, QStringLiteral("Autres collectivités")),
                  bit(QStringLiteral("Saisie_suivi_heure_automatique"), false),
                  bit(QStringLiteral("Assistant_creation_personne"), true),
                  bit(QStringLiteral("Fiche_poste_integre"), false),
                  bit(QStringLiteral("Affiche_personne_inactive"), true),
                  bit(QStringLiteral("detail_suivi_heure_calendrier"), false),
                  bit(QStringLiteral("Impression_planning_annuel_suivi_heure"), false),
                  bit(QStringLiteral("Travail_annee_civile"), false),
                  col(QStringLiteral("Verrou_temp_liste_jour"), T::DateTime)},
                 {}});

    t.push_back({QStringLiteral("Etablissement"),
                 {col(QStringLiteral("Code établissement"), T::Counter),
                  col(QStringLiteral("Numéro"), T::Text),
                  col(QStringLiteral("Libelle"), T::Text),
                  col(QStringLiteral("Adresse"), T::Text),
                  col(QStringLiteral("Adresse 2"), T::Text),
                  col(QStringLiteral("Code postal"), T::Text),
                  col(QStringLiteral("Ville"), T::Text),
                  col(QStringLiteral("Bureau distributeur"), T::Text),
                  col(QStringLiteral("Grade signataire"), T::Text),
                  col(QStringLiteral("Nom signatiare"), T::Text),
                  col(QStringLiteral("Grade chef"), T::Text),
                  col(QStringLiteral("Nom chef"), T::Text)},
                 {}});

    t.push_back({QStringLiteral("Vacances"),
                 {col(QStringLiteral("Zone"), T::Text),
                  col(QStringLiteral("debut annee"), T::Date),
                  col(QStringLiteral("debut toussaint"), T::Date),
                  col(QStringLiteral("fin toussaint"), T::Date),
                  col(QStringLiteral("debut noel"), T::Date),
                  col(QStringLiteral("fin noel"), T::Date),
                  col(QStringLiteral("debut fevrier"), T::Date),
                  col(QStringLiteral("fin fevrier"), T::Date),
                  col(QStringLiteral("debut paques"), T::Date),
                  col(QStringLiteral("fin paques"), T::Date),
                  col(QStringLiteral("fin annee"), T::Date),
                  bit(QStringLiteral("annee_en_cours"))},
                 {}});

    // This index is marked primary, so it becomes a PRIMARY KEY constraint inside the CREATE TABLE
    // rather than a separate CREATE INDEX statement.
    t.push_back({QStringLiteral("Jour_ferie"),
                 {col(QStringLiteral("Date"), T::Date),
                  col(QStringLiteral("TRAVAIL"), T::Text),
                  col(QStringLiteral("Description"), T::Text)},
                 {{QStringLiteral("Jour_ferie_date"), {QStringLiteral("Date")}, true, false}}});

    t.push_back({QStringLiteral("Utilisateur"),
                 {col(QStringLiteral("Code"), T::Counter),
                  col(QStringLiteral("Nom"), T::Text),
                  col(QStringLiteral("Password"), T::Text),
                  col(QStringLiteral("Droit"), T::Text)},
                 {}});

    t.push_back({QStringLiteral("Categorie_personnel"),
                 {col(QStringLiteral("Id_categorie"), T::Counter),
                  col(QStringLiteral("Nom"), T::Text),
                  col(QStringLiteral("Employeur"), T::Text)},
                 {}});

    // Has no Counter column; its key is the composite primary constraint over (Id_user,
    // Id_categorie), so a user can hold one row per category.
    t.push_back({QStringLiteral("Droit"),
                 {col(QStringLiteral("Id_user"), T::Long),
                  col(QStringLiteral("Id_categorie"), T::Long),
                  col(QStringLiteral("Niveau_droit"), T::Text)},
                 {{QStringLiteral("clef_primaire"), {QStringLiteral("Id_user"), QStringLiteral("Id_categorie")}, true, false}}});

    t.push_back({QStringLiteral("Grade"),
                 {col(QStringLiteral("Code grade"), T::Counter),
                  col(QStringLiteral("Libellé emploi"), T::Text)},
                 {}});

    // Produces two tables with identical columns that differ only in name. insertReferenceRows
    // later loops over the same two names to add a starter row to each.
    for (const QString &name : {QStringLiteral("Secteur_activite"), QStringLiteral("Secteur_geographique")}) {
        t.push_back({name,
                     {col(QStringLiteral("Numero secteur"), T::Counter),
                      col(QStringLiteral("Nom"), T::Text),
                      col(QStringLiteral("Description"), T::Text),
                      col(QStringLiteral("Couleur"), T::Double),
                      bit(QStringLiteral("Affichage_edt"), true)},
                     {}});
    }

    t.push_back({QStringLiteral("Type_permanence"),
                 {col(QStringLiteral("Numero type"), T::Counter),
                  col(QStringLiteral("Nom type"), T::Text),
                  col(QStringLiteral("Commentaire"), T::Text)},
                 {}});

    {
        // Built as a named local so the generated columns can be appended before it is copied into
        // the list.
        Table fiche{QStringLiteral("Modele_fiche_poste"),
                    {col(QStringLiteral("Id_modele_fiche_poste"), T::Counter),
                     col(QStringLiteral("Nom_modele_fiche_poste"), T::Text)},
                    {}};
        // The bound is inclusive, giving 13 Memo columns FP0 through FP12. The Personnel loop
        // below starts at 1 and so gives 12.
        for (int i = 0; i <= 12; ++i)
            fiche.columns.push_back(col(QStringLiteral("FP%1").arg(i), T::Memo));
        t.push_back(fiche);
    }

    // ---- staff and planning tables
    {
        // The columns are filled through the reference c so that the FP columns and trailing
        // fields can be appended afterwards. Those appended columns end up after
        // "Commentaire_planning_annuel" in the table.
        Table p{QStringLiteral("Personnel"), {}, {}};
        auto &c = p.columns;
        c = {col(QStringLiteral("Code personnel"), T::Counter),
             col(QStringLiteral("Civilité"), T::Text),
             col(QStringLiteral("Prénom"), T::Text),
             col(QStringLiteral("Nom"), T::Text),
             col(QStringLiteral("Date de naissance"), T::Date),
             col(QStringLiteral("Sexe"), T::Text),
             col(QStringLiteral("Insee"), T::Text),
             col(QStringLiteral("Adresse1"), T::Text),
             col(QStringLiteral("Adresse2"), T::Text),
             col(QStringLiteral("Code postal"), T::Text),
             col(QStringLiteral("Ville"), T::Text),
             col(QStringLiteral("Téléphone"), T::Text),
             col(QStringLiteral("Portable"), T::Text),
             bit(QStringLiteral("Liste rouge")),
             col(QStringLiteral("Situation familiale"), T::Text),
             col(QStringLiteral("Profession du conjoint"), T::Text),
             col(QStringLiteral("Commentaire"), T::Memo),
             col(QStringLiteral("Employeur"), T::Text),
             col(QStringLiteral("Diplome"), T::Text),
             col(QStringLiteral("Fonction"), T::Text),
             col(QStringLiteral("Echelon"), T::Text),
             col(QStringLiteral("Dernière notation"), T::Text),
             col(QStringLiteral("Affectation précédente"), T::Text),
             col(QStringLiteral("Date entrée ministère"), T::Date),
             col(QStringLiteral("Date entrée etablissement"), T::Date),
             col(QStringLiteral("Grade"), T::Long),
             col(QStringLiteral("Numen"), T::Text),
             bit(QStringLiteral("Liste aptitude")),
             bit(QStringLiteral("Tableau avancement")),
             col(QStringLiteral("Id_categorie"), T::Long),
             bit(QStringLiteral("Titulaire"), true),
             col(QStringLiteral("Debut"), T::Date),
             col(QStringLiteral("Fin"), T::Date),
             col(QStringLiteral("Quotité"), T::Single),
             col(QStringLiteral("Total_temps_travail_annuel"), T::Single, 0.0),
             col(QStringLiteral("duree_jour_contractuel"), T::Single),
             col(QStringLiteral("Nbre_jour_conge_mois"), T::Single, 2.5),
             col(QStringLiteral("Total_heure_theorique"), T::Single, 0.0),
             bit(QStringLiteral("Contrat_avenir")),
             bit(QStringLiteral("Horaire fixe"), true),
             bit(QStringLiteral("Travaille_samedi")),
             bit(QStringLiteral("Astreinte"), true),
             bit(QStringLiteral("travail_nuit")),
             bit(QStringLiteral("vacances_scolaires")),
             col(QStringLiteral("Heure libre"), T::Single, 0.0),
             col(QStringLiteral("Libelle libre"), T::Text),
             col(QStringLiteral("Visite médicale"), T::Date),
             col(QStringLiteral("Personne accident"), T::Text),
             col(QStringLiteral("commentaire_planning_hebdo"), T::Memo),
             col(QStringLiteral("Commentaire_planning_annuel"), T::Memo)};
        // FP1 to FP12 follow the fixed columns; "Chemin_fiche_poste", "Temp", "Atos" and
        // "Travail_annee_civile" are appended after them in that order.
        for (int i = 1; i <= 12; ++i)
            c.push_back(col(QStringLiteral("FP%1").arg(i), T::Memo));
        c.push_back(col(QStringLiteral("Chemin_fiche_poste"), T::Text));
        c.push_back(col(QStringLiteral("Temp"), T::Text));
        c.push_back(col(QStringLiteral("Atos"), T::Text));
        c.push_back(bit(QStringLiteral("Travail_annee_civile")));
        t.push_back(p);
    }

    t.push_back({QStringLiteral("Enfants"),
                 {col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Prénom"), T::Text),
                  col(QStringLiteral("Date de naissance"), T::Date)},
                 {}});

    t.push_back({QStringLiteral("Historique"),
                 {col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Etablissement"), T::Text),
                  col(QStringLiteral("Ville"), T::Text),
                  col(QStringLiteral("Debut"), T::Date),
                  col(QStringLiteral("Fin"), T::Date),
                  col(QStringLiteral("Duree"), T::Long),
                  col(QStringLiteral("Duree_texte"), T::Text)},
                 {}});

    // This is the parent of Detail_modele_semaine and of Horaire annuel through "Code semaine"
    // (see buildRelations).
    t.push_back({QStringLiteral("Modele_semaine"),
                 {col(QStringLiteral("Code semaine"), T::Counter),
                  col(QStringLiteral("Nom Semaine"), T::Text),
                  col(QStringLiteral("Description"), T::Text),
                  col(QStringLiteral("Couleur"), T::Colour),
                  col(QStringLiteral("Total_semaine"), T::Single),
                  bit(QStringLiteral("Nuit"))},
                 {}});

    // Passing a day name makes the day column a NOT NULL Integer "Jour semaine", unlike
    // Detail_horaire_reel, whose day is a Date.
    t.push_back({QStringLiteral("Detail_modele_semaine"),
                 activityColumns(QStringLiteral("Numero detail"), QStringLiteral("Code semaine"), QStringLiteral("Jour semaine")),
                 {}});

    t.push_back({QStringLiteral("Planning_hebdo"),
                 activityColumns(QStringLiteral("Numero planning_hebdo"), QStringLiteral("Code personnel"), QStringLiteral("Jour semaine")),
                 {}});

    // The composite index spans (Code personnel, Date debut semaine). Deleting a Modele_semaine
    // still referenced here is refused, because that relation uses OnDelete::Refuse.
    t.push_back({QStringLiteral("Horaire annuel"),
                 {col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Date debut semaine"), T::Date),
                  col(QStringLiteral("Code semaine"), T::Long)},
                 {{QStringLiteral("essai_idex"), {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine")}, true, true}}});

    t.push_back({QStringLiteral("Semaine_modifie"),
                 {col(QStringLiteral("Id_semaine_modifie"), T::Counter),
                  col(QStringLiteral("Id_personnel"), T::Long),
                  col(QStringLiteral("Date_debut_semaine"), T::Date),
                  col(QStringLiteral("Commentaire"), T::Text),
                  col(QStringLiteral("Total_semaine"), T::Single)},
                 {}});

    t.push_back({QStringLiteral("Detail_semaine_modifie"),
                 {col(QStringLiteral("Id_detail_semaine_modifie"), T::Counter),
                  col(QStringLiteral("Id_semaine_modifie"), T::Long),
                  col(QStringLiteral("Jour_semaine"), T::Integer),
                  col(QStringLiteral("Heure_debut"), T::Time),
                  col(QStringLiteral("Heure_fin"), T::Time),
                  col(QStringLiteral("Duree"), T::Single),
                  col(QStringLiteral("Description"), T::Memo),
                  bit(QStringLiteral("Temps_travail")),
                  col(QStringLiteral("Id_sa"), T::Long),
                  col(QStringLiteral("Id_sg"), T::Long),
                  col(QStringLiteral("Majoration"), T::Single, 1.0)},
                 {}});

    // Mixes NOT NULL columns from nn with a nullable "Duree" whose default is 0.0. The index name
    // here is unique across tables, so constraintName leaves it unchanged on both engines.
    t.push_back({QStringLiteral("Jour_ferie_personnel"),
                 {col(QStringLiteral("Id_jour_ferie"), T::Counter),
                  nn(QStringLiteral("Id_personnel"), T::Long),
                  nn(QStringLiteral("Date_jour_ferie"), T::Date),
                  nn(QStringLiteral("Travail"), T::Text),
                  col(QStringLiteral("Duree"), T::Single, 0.0),
                  col(QStringLiteral("Notes"), T::Text)},
                 {{QStringLiteral("Jour_ferie_personnel_jour"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_jour_ferie")}, true, false}}});

    // This index name, "Index_1", is shared with Modele_jour_permanence and Astreintes. On
    // PostgreSQL constraintName turns it into "Vacance_personnel_Index_1".
    t.push_back({QStringLiteral("Vacance_personnel"),
                 {col(QStringLiteral("Id_personnel"), T::Long),
                  col(QStringLiteral("Jour"), T::Date),
                  col(QStringLiteral("Debut"), T::DateTime),
                  col(QStringLiteral("Fin"), T::DateTime),
                  bit(QStringLiteral("Demijournee")),
                  col(QStringLiteral("Duree"), T::Single),
                  col(QStringLiteral("Notes"), T::Text),
                  bit(QStringLiteral("Rtt"))},
                 {{QStringLiteral("Index_1"), {QStringLiteral("Id_personnel"), QStringLiteral("Jour")}, true, true}}});

    t.push_back({QStringLiteral("Jours_travailles"),
                 {col(QStringLiteral("Numero jour"), T::Counter),
                  col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Jour"), T::Date),
                  col(QStringLiteral("nombre heures"), T::Single),
                  col(QStringLiteral("Commentaire"), T::Text),
                  col(QStringLiteral("Type permanence"), T::Long),
                  col(QStringLiteral("Debut_matin"), T::Time),
                  col(QStringLiteral("Fin_matin"), T::Time),
                  col(QStringLiteral("Debut_am"), T::Time),
                  col(QStringLiteral("Fin_am"), T::Time)},
                 {}});

    t.push_back({QStringLiteral("Modele_jour_permanence"),
                 {col(QStringLiteral("Id_categorie_personnel"), T::Long),
                  col(QStringLiteral("Jour"), T::Date),
                  col(QStringLiteral("Nombres_heures"), T::Single),
                  col(QStringLiteral("Commentaire"), T::Text),
                  col(QStringLiteral("Id_type_permanence"), T::Long),
                  col(QStringLiteral("Debut_matin"), T::Time),
                  col(QStringLiteral("Fin_matin"), T::Time),
                  col(QStringLiteral("Debut_am"), T::Time),
                  col(QStringLiteral("Fin_am"), T::Time)},
                 {{QStringLiteral("Index_1"), {QStringLiteral("Id_categorie_personnel"), QStringLiteral("Jour")}, true, true}}});

    t.push_back({QStringLiteral("Astreintes"),
                 {col(QStringLiteral("Id_personnel"), T::Long),
                  col(QStringLiteral("Date_astreinte"), T::Date),
                  col(QStringLiteral("Commentaire"), T::Text),
                  col(QStringLiteral("duree_astreinte"), T::Single)},
                 {{QStringLiteral("Index_1"), {QStringLiteral("Id_personnel"), QStringLiteral("Date_astreinte")}, true, true}}});

    t.push_back({QStringLiteral("Absences"),
                 {col(QStringLiteral("Code absence"), T::Counter),
                  col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Type"), T::Text),
                  col(QStringLiteral("Debut"), T::DateTime),
                  col(QStringLiteral("Fin"), T::DateTime),
                  col(QStringLiteral("Notes"), T::Memo),
                  col(QStringLiteral("Motif"), T::Text),
                  col(QStringLiteral("Statut"), T::Text)},
                 {}});

    t.push_back({QStringLiteral("Autorisation_absence"),
                 {col(QStringLiteral("Code autorisation"), T::Counter),
                  col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Type"), T::Text),
                  col(QStringLiteral("Debut"), T::DateTime),
                  col(QStringLiteral("Fin"), T::DateTime),
                  col(QStringLiteral("Motif"), T::Memo),
                  col(QStringLiteral("Statut"), T::Text),
                  col(QStringLiteral("Notes"), T::Text)},
                 {}});

    t.push_back({QStringLiteral("Formation"),
                 {col(QStringLiteral("Code formation"), T::Counter),
                  col(QStringLiteral("Code personnel"), T::Long),
                  col(QStringLiteral("Date début"), T::DateTime),
                  col(QStringLiteral("Date fin"), T::DateTime),
                  col(QStringLiteral("Type de formation"), T::Text),
                  col(QStringLiteral("Description"), T::Memo)},
                 {}});

    // ---- hours-tracking tables
    t.push_back({QStringLiteral("Horaire_reel"),
                 {col(QStringLiteral("Numero horaire"), T::Counter),
                  nn(QStringLiteral("Code personnel"), T::Long),
                  nn(QStringLiteral("Numero semaine"), T::Integer),
                  col(QStringLiteral("date_debut"), T::Date),
                  col(QStringLiteral("Total semaine"), T::Single),
                  col(QStringLiteral("Total semaine theorique"), T::Single),
                  col(QStringLiteral("Commentaire"), T::Text)},
                 {}});

    {
        // Passing a null QString makes the third column the nullable Date "Jour" instead of a
        // weekday number. The table then gets two more columns beyond the shared activity layout.
        Table d{QStringLiteral("Detail_horaire_reel"),
                activityColumns(QStringLiteral("Numero detail"), QStringLiteral("Numero horaire"), QString()),
                {}};
        // Gives heure_supp an explicit integer default of 0, which emits "DEFAULT 0". The Bit
        // column after it emits the engine's false literal.
        d.columns.push_back(col(QStringLiteral("heure_supp"), T::Integer, 0));
        d.columns.push_back(bit(QStringLiteral("heure_supp_regularise"), false));
        t.push_back(d);
    }

    t.push_back({QStringLiteral("Temp_liste_jour"),
                 {col(QStringLiteral("Jour"), T::Date),
                  col(QStringLiteral("Nombre_heure"), T::Single),
                  col(QStringLiteral("Nombre_heure_realise"), T::Single),
                  col(QStringLiteral("Type_jour"), T::Text),
                  col(QStringLiteral("Commentaire"), T::Text)},
                 {}});

    t.push_back({QStringLiteral("Decompte_heure_sa"),
                 {col(QStringLiteral("Id_personnel"), T::Long),
                  col(QStringLiteral("Nom"), T::Text),
                  col(QStringLiteral("Debut"), T::Date),
                  col(QStringLiteral("Fin"), T::Date),
                  col(QStringLiteral("Duree_theorique"), T::Single),
                  col(QStringLiteral("Duree_travail"), T::Single),
                  col(QStringLiteral("Secteur_activite"), T::Text)},
                 {}});
    // Called once, through the static in tables(), so the list is never rebuilt during a run.
    return t;
}

// Wraps the single parent and child column into one-element lists. Relations default to cascading
// deletes with no cascading updates unless the call says otherwise.
Relation rel(const QString &name, const QString &parent, const QString &parentCol, const QString &child,
             const QString &childCol, OnDelete onDelete = OnDelete::Cascade, bool cascadeUpdate = false)
{
    return Relation{name, parent, {parentCol}, child, {childCol}, onDelete, cascadeUpdate};
}

// Called once, through the static in relations(). ddl groups the results by child table, and each
// becomes a CONSTRAINT clause in that child's CREATE TABLE.
std::vector<Relation> buildRelations()
{
    // The shared names keep the many Personnel relations short. Some children use the same column
    // name "Code personnel", while others use "Id_personnel".
    const QString personnel = QStringLiteral("Personnel");
    const QString code = QStringLiteral("Code personnel");
    // Only three relations pass OnDelete::Refuse; all the others cascade. Only
    // RelationCategoriePersonnel also cascades updates of Id_categorie into Personnel.
    return {
        rel(QStringLiteral("RelationPlanningHebdo"), personnel, code, QStringLiteral("Planning_hebdo"), code),
        rel(QStringLiteral("RelationModeleDetailsemaine"), QStringLiteral("Modele_semaine"), QStringLiteral("Code semaine"),
            QStringLiteral("Detail_modele_semaine"), QStringLiteral("Code semaine")),
        rel(QStringLiteral("RelationHoraireAnnuelModeleSemaine"), QStringLiteral("Modele_semaine"), QStringLiteral("Code semaine"),
            QStringLiteral("Horaire annuel"), QStringLiteral("Code semaine"), OnDelete::Refuse),
        rel(QStringLiteral("RelationPersonnelSemaineModifie"), personnel, code, QStringLiteral("Semaine_modifie"),
            QStringLiteral("Id_personnel")),
        rel(QStringLiteral("RelationSemaineModifieDetailSemaineModifie"), QStringLiteral("Semaine_modifie"),
            QStringLiteral("Id_semaine_modifie"), QStringLiteral("Detail_semaine_modifie"), QStringLiteral("Id_semaine_modifie")),
        rel(QStringLiteral("RelationJourferiePersonnel"), personnel, code, QStringLiteral("Jour_ferie_personnel"),
            QStringLiteral("Id_personnel")),
        rel(QStringLiteral("RelationVacancesPersonnel"), personnel, code, QStringLiteral("Vacance_personnel"),
            QStringLiteral("Id_personnel")),
        rel(QStringLiteral("RelationAstreintesPersonnel"), personnel, code, QStringLiteral("Astreintes"),
            QStringLiteral("Id_personnel")),
        rel(QStringLiteral("RelationTypeJourTravaille"), QStringLiteral("Type_permanence"), QStringLiteral("Numero type"),
            QStringLiteral("Jours_travailles"), QStringLiteral("Type permanence"), OnDelete::Refuse),
        rel(QStringLiteral("RelationCategoriePersonnel"), QStringLiteral("Categorie_personnel"), QStringLiteral("Id_categorie"),
            personnel, QStringLiteral("Id_categorie"), OnDelete::Refuse, true),
        rel(QStringLiteral("RelationPersonnelDroit"), QStringLiteral("Utilisateur"), QStringLiteral("Code"),
            QStringLiteral("Droit"), QStringLiteral("Id_user")),
        rel(QStringLiteral("RelationCategorie_personnelDroit"), QStringLiteral("Categorie_personnel"), QStringLiteral("Id_categorie"),
            QStringLiteral("Droit"), QStringLiteral("Id_categorie")),
        rel(QStringLiteral("RelationCategoriePersonnelModelepermanence"), QStringLiteral("Categorie_personnel"),
            QStringLiteral("Id_categorie"), QStringLiteral("Modele_jour_permanence"), QStringLiteral("Id_categorie_personnel")),
        rel(QStringLiteral("RelationHorairereel"), personnel, code, QStringLiteral("Horaire_reel"), code),
        rel(QStringLiteral("RelationDetailHoraireReel"), QStringLiteral("Horaire_reel"), QStringLiteral("Numero horaire"),
            QStringLiteral("Detail_horaire_reel"), QStringLiteral("Numero horaire")),
        // A deleted person leaves nothing behind in the other per-person tables either.
        rel(QStringLiteral("RelationHoraireAnnuelPersonnel"), personnel, code, QStringLiteral("Horaire annuel"), code),
        rel(QStringLiteral("RelationJoursTravaillesPersonnel"), personnel, code, QStringLiteral("Jours_travailles"), code),
        rel(QStringLiteral("RelationAbsencesPersonnel"), personnel, code, QStringLiteral("Absences"), code),
        rel(QStringLiteral("RelationAutorisationAbsencePersonnel"), personnel, code, QStringLiteral("Autorisation_absence"), code),
        rel(QStringLiteral("RelationFormationPersonnel"), personnel, code, QStringLiteral("Formation"), code),
        rel(QStringLiteral("RelationEnfantsPersonnel"), personnel, code, QStringLiteral("Enfants"), code),
        rel(QStringLiteral("RelationHistoriquePersonnel"), personnel, code, QStringLiteral("Historique"), code),
    };
}

// The declared names are kept; PostgreSQL names indexes per schema, so the
// name several tables share ("Index_1") is prefixed with its table there.
QString constraintName(Engine engine, const Table &t, const Index &i)
{
    // Only the exact name "Index_1" is prefixed, and only on PostgreSQL. For Astreintes this
    // yields "Astreintes_Index_1"; SQLite keeps "Index_1". The rename also applies when the index
    // is a primary constraint.
    if (engine == Engine::PostgreSQL && i.name == QLatin1String("Index_1"))
        return t.name + QLatin1Char('_') + i.name;
    return i.name;
}

// Renders a declared default as SQL text for a DEFAULT clause. The column's declared Type picks
// the form, not the QVariant's own type, so a double-typed default on an integer-typed column is
// still converted with toLongLong.
QString literal(Engine engine, Type type, const QVariant &value)
{
    switch (type) {
    case Type::Bit:
        // SQLite stores Bit columns as INTEGER (see columnType), so it gets 1 or 0. PostgreSQL's
        // BOOLEAN takes TRUE or FALSE.
        if (engine == Engine::SQLite)
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Text:
    case Type::Memo:
        return QLatin1Char('\'') + Double_apostrophe(value.toString()) + QLatin1Char('\'');
    case Type::Single:
    case Type::Double:
        // The 'g' format with 10 significant digits drops trailing zeros: 7.0 gives "7", 2.5 gives
        // "2.5" and 1.0 gives "1".
        return QString::number(value.toDouble(), 'g', 10);
    default:
        // Counter, Long, Integer, Colour and any remaining types land here as whole numbers. A
        // Colour default such as systemFace prints as its full 64-bit value.
        return QString::number(value.toLongLong());
    }
}

} // namespace

// Returned as text, separate from the numeric currentVersion that insertReferenceRows stores in
// "Version de la base".
QString currentVersionText()
{
    return QStringLiteral("2.62");
}

// A linear, case-sensitive search by exact name; it returns nullptr when nothing matches. The
// pointer refers into the static tables() list, so it stays valid for the rest of the program.
const Column *Table::column(const QString &n) const
{
    for (const Column &c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

// Returns the first Counter column in declaration order, or an empty QString for tables without
// one, such as Droit or Jour_ferie.
QString Table::counterColumn() const
{
    for (const Column &c : columns)
        if (c.type == Type::Counter)
            return c.name;
    return {};
}

// The function-local static is built on first call, with initialisation that C++ makes
// thread-safe. The same vector is returned afterwards, so references and element pointers into it
// never dangle.
const std::vector<Table> &tables()
{
    static const std::vector<Table> all = buildTables();
    return all;
}

// Linear scan over tables(), case-sensitive; it returns nullptr for an unknown name. The result,
// like column's, points into the static list.
const Table *table(const QString &name)
{
    for (const Table &t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// Built once like tables(). ddl keeps pointers to these elements, which is sound because the
// vector lives until program exit.
const std::vector<Relation> &relations()
{
    static const std::vector<Relation> all = buildRelations();
    return all;
}

// Maps each schema type to a column type for the chosen engine. SQLite mostly gets its storage
// classes, while PostgreSQL gets the specific types, for instance Date gives TEXT on SQLite and
// DATE on PostgreSQL.
QString columnType(Engine engine, Type type)
{
    const bool lite = engine == Engine::SQLite;
    switch (type) {
    case Type::Counter:
        // Because the Counter type itself carries PRIMARY KEY, a table's Counter column becomes
        // its key without any Index entry. On SQLite, AUTOINCREMENT requires exactly this INTEGER
        // PRIMARY KEY form.
        return lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case Type::Long:
    case Type::Integer:
        return QStringLiteral("INTEGER");
    case Type::Colour:
        // SQLite's INTEGER is already 64-bit, but PostgreSQL's INTEGER is 32-bit. It needs BIGINT
        // to hold values such as systemFace.
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    case Type::Single:
        return QStringLiteral("REAL");
    case Type::Double:
        return lite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    case Type::Date:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    case Type::DateTime:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP");
    case Type::Time:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("TIME");
    case Type::Bit:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("BOOLEAN");
    case Type::Text:
        // On PostgreSQL, Text is limited to 255 characters while Memo stays unbounded TEXT. On
        // SQLite both map to the same type.
        return lite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(255)");
    case Type::Memo:
        return QStringLiteral("TEXT");
    }
    // Reached only if type holds a value outside the enumerators listed in the switch.
    return QStringLiteral("TEXT");
}

// Produces the clause for one relation. Any OnDelete other than Cascade becomes RESTRICT, so
// OnDelete::Refuse maps there. For example, RelationTypeJourTravaille reads roughly "FOREIGN KEY
// (Type permanence) REFERENCES Type_permanence (Numero type) ON DELETE RESTRICT".
QString foreignKeyClause(const Relation &r)
{
    QString fk = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4) ON DELETE %5")
                     .arg(Store::q(r.name), quotedList(r.childColumns), Store::q(r.parent), quotedList(r.parentColumns),
                          r.onDelete == OnDelete::Cascade ? QStringLiteral("CASCADE") : QStringLiteral("RESTRICT"));
    // Only relations built with cascadeUpdate set get this suffix; in buildRelations that is
    // RelationCategoriePersonnel alone.
    if (r.cascadeUpdate)
        fk += QStringLiteral(" ON UPDATE CASCADE");
    return fk;
}

// Column definitions come first, in declaration order, then the primary constraints from the
// indexes, then the foreign keys passed in. The caller supplies the relations whose child is t.
// Non-primary indexes are not included here; indexStatements emits them.
QString createTableStatement(Engine engine, const Table &t, const std::vector<const Relation *> &childRelations)
{
    QStringList parts;
    for (const Column &c : t.columns) {
        // Each part is the quoted name, then the engine type, then NOT NULL if set, then DEFAULT.
        // For a Bit column with default true on PostgreSQL this yields BOOLEAN NOT NULL DEFAULT
        // TRUE.
        QString def = Store::q(c.name) + QLatin1Char(' ') + columnType(engine, c.type);
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        // An invalid QVariant, as left by col without a default, means no DEFAULT clause, so the
        // column is NULL when an insert omits it.
        if (c.defaultValue.isValid())
            def += QStringLiteral(" DEFAULT ") + literal(engine, c.type, c.defaultValue);
        parts << def;
    }
    // Only indexes flagged primary become constraints here, named through constraintName so
    // PostgreSQL gets the table-prefixed name where needed.
    for (const Index &i : t.indexes) {
        if (i.primary)
            parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(Store::q(constraintName(engine, t, i)), quotedList(i.columns));
    }
    // Relations are declared with the child table (SQLite cannot add them later).
    for (const Relation *r : childRelations)
        parts << foreignKeyClause(*r);
    // The parts are joined with a comma, a newline and an indent, giving one definition per line
    // inside the parentheses.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(Store::q(t.name), parts.join(QStringLiteral(",\n  ")));
}

// The counterpart of the primary constraints: each non-primary index becomes its own CREATE INDEX,
// with UNIQUE only when the index says so. A table with no such index yields an empty list.
QStringList indexStatements(Engine engine, const Table &t)
{
    QStringList statements;
    for (const Index &i : t.indexes) {
        // Primary indexes are already in the CREATE TABLE. Emitting them again would create a
        // second index over the same columns.
        if (i.primary)
            continue;
        // The index name goes through constraintName, so on PostgreSQL the three "Index_1" indexes
        // get distinct table-prefixed names.
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), Store::q(constraintName(engine, t, i)),
                               Store::q(t.name), quotedList(i.columns));
    }
    return statements;
}

// Pairs of table and column that each get a plain, non-unique index from lookupIndexStatement. A
// table may appear more than once with different columns, as Jours_travailles does.
const std::vector<std::pair<QString, QString>> &lookupIndexes()
{
    // Indexes on the columns every person-year read filters on.
    static const std::vector<std::pair<QString, QString>> lookups = {
        {QStringLiteral("Planning_hebdo"), QStringLiteral("Code personnel")},
        {QStringLiteral("Detail_modele_semaine"), QStringLiteral("Code semaine")},
        {QStringLiteral("Horaire annuel"), QStringLiteral("Code semaine")},
        {QStringLiteral("Semaine_modifie"), QStringLiteral("Id_personnel")},
        {QStringLiteral("Detail_semaine_modifie"), QStringLiteral("Id_semaine_modifie")},
        {QStringLiteral("Jours_travailles"), QStringLiteral("Code personnel")},
        {QStringLiteral("Absences"), QStringLiteral("Code personnel")},
        {QStringLiteral("Autorisation_absence"), QStringLiteral("Code personnel")},
        {QStringLiteral("Formation"), QStringLiteral("Code personnel")},
        {QStringLiteral("Horaire_reel"), QStringLiteral("Code personnel")},
        {QStringLiteral("Detail_horaire_reel"), QStringLiteral("Numero horaire")},
        {QStringLiteral("Personnel"), QStringLiteral("Id_categorie")},
        {QStringLiteral("Enfants"), QStringLiteral("Code personnel")},
        {QStringLiteral("Historique"), QStringLiteral("Code personnel")},
        {QStringLiteral("Jours_travailles"), QStringLiteral("Type permanence")},
    };
    return lookups;
}

// The index is named "ix_" + table + "_" + column, for example "ix_Jours_travailles_Type
// permanence". The two Jours_travailles entries therefore get different names.
QString lookupIndexStatement(const QString &tableName, const QString &column)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(Store::q(QStringLiteral("ix_") + tableName + QLatin1Char('_') + column), Store::q(tableName), Store::q(column));
}

// The full creation script for one engine, in execution order. Each table's CREATE TABLE is
// followed by its secondary indexes, in tables() order, and the lookup indexes come after every
// table exists.
QStringList ddl(Engine engine)
{
    QStringList statements;
    // Groups relations by child table name. Each foreign key has to go into the child's CREATE
    // TABLE, because SQLite cannot add one afterwards.
    QHash<QString, std::vector<const Relation *>> byChild;
    for (const Relation &r : relations())
        byChild[r.child].push_back(&r);

    // byChild.value returns an empty vector for tables that are no relation's child, so those
    // tables get no FOREIGN KEY clauses.
    for (const Table &t : tables()) {
        statements << createTableStatement(engine, t, byChild.value(t.name));
        statements << indexStatements(engine, t);
    }
    // Run last because these indexes may target any table.
    for (const auto &[tableName, column] : lookupIndexes())
        statements << lookupIndexStatement(tableName, column);
    return statements;
}

namespace {

// The Saturday on or after a day (school holidays start after Saturday's classes).
QDate saturdayFrom(const QDate &d)
{
    // Qt numbers days Monday=1 to Sunday=7. Monday gives (6-1+7)%7 = 5 days ahead; Saturday gives
    // 7%7 = 0, so the same day; Sunday gives 6%7 = 6, so the following Saturday.
    return d.addDays((6 - d.dayOfWeek() + 7) % 7);
}

} // namespace

// Writes the first rows of a new database. These are the single Systeme and Constantes rows, a
// blank Etablissement, a starter row per sector table, the staff categories, the permanence types
// and a holiday calendar for the current school year. It depends on the tables from ddl already
// existing, which is the order createDatabase follows.
void insertReferenceRows(Store &store, const QDate &today, const QString &programVersion)
{
    // Combines the caller's date with the current clock time. The same instant serves as the last
    // backup and compaction time and as the "Verrou_temp_liste_jour" value.
    const QDateTime now(today, QTime::currentTime());
    // The listed column names and the values line up by position. "Last_version" records the
    // running program's version string, while "Version de la base" gets currentVersion.
    store.insertRow(QStringLiteral("Systeme"),
                    {QStringLiteral("Version de la base"), QStringLiteral("Login"), QStringLiteral("Last_version"),
                     QStringLiteral("Sauvegarde_automatique"), QStringLiteral("Date_derniere_sauvegarde"),
                     QStringLiteral("date_dernier_compactage")},
                    {currentVersion, false, programVersion, true, now, now});

    // Every declared default applies; the few settings without one get the
    // values of a full-time post in a French school.
    store.insertRow(QStringLiteral("Constantes"),
                    {QStringLiteral("Duree_annuel"), QStringLiteral("Duree jour ferie"), QStringLiteral("affiche ferie"),
                     QStringLiteral("afficher formation"), QStringLiteral("afficher absence"),
                     QStringLiteral("afficher autorisation absence"), QStringLiteral("Libelle libre"),
                     QStringLiteral("Verrou_temp_liste_jour")},
                    {1607.0, 7.0, true, true, true, true, QString(QLatin1String("")), now});
    // The planning's colours: the declared defaults (kept for older
    // databases) make several layers white or share one green; a new
    // database starts with a palette where each layer reads apart.
    for (const palette::Layer &layer : palette::planningLayers())
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(Store::q(QStringLiteral("Constantes")), Store::q(layer.column)),
                   {qint64(layer.colour)});

    // Inserts a single establishment row so that later reads find one to show or update.
    store.insertRow(QStringLiteral("Etablissement"), {QStringLiteral("Libelle")}, {QString(QLatin1String(""))});

    // Each sector table gets the same starter row, with its colour stored as the double value of
    // white to match the Double "Couleur" column. The last argument names the table's counter
    // column.
    for (const QString &sector : {QStringLiteral("Secteur_activite"), QStringLiteral("Secteur_geographique")}) {
        store.insert(sector, {QStringLiteral("Nom"), QStringLiteral("Description"), QStringLiteral("Couleur"), QStringLiteral("Affichage_edt")},
                     {QStringLiteral(" Aucun"), QStringLiteral(" Aucun"), double(white), true}, QStringLiteral("Numero secteur"));
    }

    // Categories are inserted in this order, so " Aucune" receives the first Id_categorie the
    // counter assigns.
    for (const QString &category : {QStringLiteral(" Aucune"), QStringLiteral("TOS"), QStringLiteral("Administratif"),
                                    QStringLiteral("Vie scolaire"), QStringLiteral("Infirmier(e)")}) {
        store.insert(QStringLiteral("Categorie_personnel"), {QStringLiteral("Nom")}, {category}, QStringLiteral("Id_categorie"));
    }

    // Three permanence types are inserted as short code and comment pairs into Type_permanence,
    // which Jours_travailles refers to with RESTRICT on delete.
    const QList<QPair<QString, QString>> permanenceTypes = {
        {QStringLiteral("S"), QStringLiteral("Sécurité")},
        {QStringLiteral("C"), QStringLiteral("Conciergerie")},
        {QStringLiteral("SG"), QStringLiteral("Service général")},
    };
    for (const auto &[name, comment] : permanenceTypes)
        store.insert(QStringLiteral("Type_permanence"), {QStringLiteral("Nom type"), QStringLiteral("Commentaire")},
                     {name, comment}, QStringLiteral("Numero type"));

    // The school year in progress: from September to the next summer. Its
    // holiday dates are a plausible outline that the school corrects in the
    // settings (each period runs from the Saturday classes stop to the Monday
    // they resume; the boundary days are not holidays).
    const int year = today.month() >= 8 ? today.year() : today.year() - 1;
    // If the first of September falls on Saturday (6) or Sunday (7), the loop steps to the
    // following Monday; a Saturday takes two steps. Today's month selects year: August or later
    // keeps the current calendar year, while a March day uses the previous one.
    QDate rentree(year, 9, 1);
    while (rentree.dayOfWeek() > 5)
        rentree = rentree.addDays(1);
    // Each holiday starts on the Saturday on or after a fixed day. Because toussaint through
    // paques start on a Saturday, their addDays(16) below lands on a Monday, since 16 days is two
    // weeks plus two days.
    const QDate toussaint = saturdayFrom(QDate(year, 10, 18));
    const QDate noel = saturdayFrom(QDate(year, 12, 18));
    const QDate fevrier = saturdayFrom(QDate(year + 1, 2, 7));
    const QDate paques = saturdayFrom(QDate(year + 1, 4, 4));
    // Unlike the others, the summer start has no matching end; it fills "fin annee".
    const QDate ete = saturdayFrom(QDate(year + 1, 7, 1));
    // The values line up by position with the column names. Each holiday period is stored as a
    // start date and that date plus 16 days, and "annee_en_cours" marks this row as the current
    // year.
    store.insertRow(QStringLiteral("Vacances"),
                    {QStringLiteral("Zone"), QStringLiteral("debut annee"), QStringLiteral("debut toussaint"),
                     QStringLiteral("fin toussaint"), QStringLiteral("debut noel"), QStringLiteral("fin noel"),
                     QStringLiteral("debut fevrier"), QStringLiteral("fin fevrier"), QStringLiteral("debut paques"),
                     QStringLiteral("fin paques"), QStringLiteral("fin annee"), QStringLiteral("annee_en_cours")},
                    {QStringLiteral("A"), rentree, toussaint, toussaint.addDays(16), noel, noel.addDays(16), fevrier,
                     fevrier.addDays(16), paques, paques.addDays(16), ete, true});
}

// Runs inside one Transaction: every DDL statement for the store's engine, then the reference
// rows. commit is the final step, so it is not reached if any earlier step throws.
void createDatabase(Store &store, const QDate &today, const QString &programVersion)
{
    // The DDL is built from store.engine(), so the column types, literals and index names match
    // the connected database.
    Transaction work(store);
    for (const QString &statement : ddl(store.engine()))
        store.exec(statement);
    insertReferenceRows(store, today, programVersion);
    work.commit();
}

// Reads the numeric version stored in Systeme. It throws NotCalvenorDatabase when the table is
// missing or when the query returns no valid value.
double databaseVersion(Store &store)
{
    // Checked first so that a foreign database is reported with a clear error instead of a failing
    // SELECT.
    if (!store.tableExists(QStringLiteral("Systeme")))
        throw StoreError(ErrorCode::NotCalvenorDatabase, QStringLiteral("table Systeme absente"));
    const QVariant v = store.scalar(QStringLiteral("SELECT %1 FROM %2").arg(Store::q(QStringLiteral("Version de la base")),
                                                                          Store::q(QStringLiteral("Systeme"))));
    // An invalid QVariant from scalar is taken to mean that the table has no row, which is
    // reported as a missing Systeme row.
    if (!v.isValid())
        throw StoreError(ErrorCode::NotCalvenorDatabase, QStringLiteral("ligne Systeme absente"));
    return v.toDouble();
}

} // namespace calvenor::schema
