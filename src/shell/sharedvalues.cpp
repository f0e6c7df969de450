/*
 * Fills a SharedValues from the store. Init_logiciel reads the school calendar, then the Systeme,
 * Vacances, Constantes and Etablissement rows and the two sector tables, in a fixed sequence. Any
 * missing row ends the load through missing(), which throws a StoreError, so the steps already
 * done keep their new values. The reason lists and the leave label use the Collectivite_locale
 * read from Constantes, so they must come after that read. shared() holds the single process-wide
 * instance, and mainWindowTitle builds the caption from the school year and authority that were
 * loaded.
 */
#include "shell/sharedvalues.h"

#include "store/timevalues.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QLocale>

namespace calvenor {

namespace {

// Every StoreError thrown by missing() carries these two names, so a failure can be traced to this
// loader.
const QString kProcedure = QStringLiteral("Init_logiciel");
const QString kModule = QStringLiteral("Principal");

// The authority whose agents' annual leave is written "CA" in the holiday
// weeks of the annual planning.
const QString kAuthorityWithLeaveLabel = QStringLiteral("Conseil régional Corvelle");
// The authority that has reasons of its own.
const QString kAuthorityWithOwnReasons = QStringLiteral("Conseil général de l'Ambrevale");

// Each list is held as one text, items separated by commas. The apostrophes
// are typographic (U+2019) and the dash of the training item an en dash
// (U+2013): the reasons are stored with these exact characters.
const QString kOwnAuthorisationReasons = QStringLiteral(
    "Autres,Garde d\u2019enfant malade,Mariage ou PACS,Naissance ou adoption,Décès ou maladie très grave,"
    "Don du sang,Intempéries,Déménagement,Concours ou examen,CA Mutuelle,Réunion d\u2019information syndicale");
const QString kOwnAbsenceReasons = QStringLiteral(
    "Garde d\u2019enfant malade,Mariage ou PACS,Naissance ou adoption,Décès ou maladie très grave,Don du sang,"
    "Intempéries,Déménagement,Concours ou examen,CA Mutuelle,Réunion d\u2019information syndicale,Maladie");
const QString kGeneralReasons = QStringLiteral(
    "Absence injustifiée,Accident du travail,Adoption,Arrêt de maladie,Congé garde enfant,Congé maternité,"
    "Congé paternité,Convenance personnelle,Décès,Déménagement,Enfant malade,Fêtes religieuses,"
    "Formation \u2013 concours et examens,Maladie grave,Mariage ou PACS,Mission,Naissance,"
    "Participation jury concours ou examen,Préparation aux concours et examens,Rendez-vous médical,"
    "Réunions syndicales,Stages,Autre");

// Ten blanks before "Page" and ten between "&N" and "&D".
const QString kFooterTail = QStringLiteral("          Page &P de &N          &D");

// Every failed read in this file ends here. It never returns, so the code after a failed check
// does not run.
[[noreturn]] void missing(ErrorCode code, const QString &detail)
{
    throw StoreError(code, detail, kProcedure, kModule);
}

// Going through qint64 makes the narrowing to 32 bits a modular wrap. For example, -2147483633 and
// 2147483663 both become 0x8000000F.
ColourValue colour(const QVariant &v)
{
    // A system colour may be held as a negative 32-bit number or as its
    // unsigned value: both give the same 32 bits.
    return static_cast<ColourValue>(static_cast<qint64>(Store::number(v)));
}

// Quoting is needed because most column names contain blanks or accents, such as "Numero secteur"
// or "Numéro".
QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Looks up the sector named " Aucun" with a bound parameter, so the leading blank is matched
// exactly.
qint64 noSectorNumber(Store &store, const QString &table)
{
    const QVariant number = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                             .arg(col("Numero secteur"), Store::q(table), col("Nom")),
                                         {QStringLiteral(" Aucun")});
    // An invalid result and a null result are handled the same way: either one throws
    // MissingReferenceRow with the table's name.
    if (!number.isValid() || number.isNull())
        missing(ErrorCode::MissingReferenceRow,
                QStringLiteral("aucun secteur « Aucun » dans la table %1").arg(table));
    return number.toLongLong();
}

} // namespace

// The name tables are filled here so they can be used before Init_logiciel has run. Step 9 fills
// them again on each load.
SharedValues::SharedValues()
    : Abreviations_mois(monthAbbreviations()),
      Noms_mois(monthNames()),
      Abreviations_jours(dayAbbreviations()),
      Noms_jours(dayNames())
{
}

// Before the calendar is loaded, this returns nullptr rather than dereferencing a null pointer.
const calendar::SchoolYear *SharedValues::currentSchoolYear() const
{
    return Calendrier_scolaire ? Calendrier_scolaire->current() : nullptr;
}

// A function-local static is built on the first call and lives until the program exits. Every
// caller gets the same object.
SharedValues &shared()
{
    static SharedValues values;
    return values;
}

// The match is on the exact authority text. Any other value, including an empty one, gets the
// general list whatever `authorisation` is.
QStringList reasonList(const QString &collectiviteLocale, bool authorisation)
{
    if (collectiviteLocale == kAuthorityWithOwnReasons)
        return (authorisation ? kOwnAuthorisationReasons : kOwnAbsenceReasons).split(QLatin1Char(','));
    return kGeneralReasons.split(QLatin1Char(','));
}

void Init_logiciel(Store &store, SharedValues &values)
{
    // 1. The school calendar, every school year in order.
    values.Calendrier_scolaire = calendar::SchoolCalendar::load(store);

    // 2. The workstation's decimal separator.
    values.Separateur_decimal = QLocale::system().decimalPoint();

    // 3. Whether the login dialog is shown.
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2").arg(col("Login"), col("Systeme")));
        // Only the first row of Systeme is read.
        if (!row.next())
            missing(ErrorCode::MissingReferenceRow, QStringLiteral("la table Systeme n'a pas de ligne"));
        values.Login_requis = Store::boolean(row.value(0));
    }

    // 4. The school year: the calendar year in which the current one begins.
    {
        // Binds true to annee_en_cours and uses only the first matching row. A missing row and an
        // unreadable date both throw NoCurrentSchoolYear.
        QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                         .arg(col("debut annee"), col("Vacances"), col("annee_en_cours")),
                                     {true});
        QDate start;
        if (row.next())
            start = Store::date(row.value(0));
        if (!start.isValid())
            missing(ErrorCode::NoCurrentSchoolYear,
                    QStringLiteral("aucune ligne du calendrier scolaire n'est l'année en cours"));
        // For example, a school year starting on 1 September 2025 stores 2025, which
        // mainWindowTitle shows as "2025-2026".
        values.Annee_scolaire = start.year();
    }

    // 5. Copies of the settings.
    {
        // The first arg call fills %1 to %9 and the second fills the lowest placeholders left, %10
        // to %18. So "Couleur planning" becomes value 0, "Collectivite_locale" becomes value 16,
        // and the table name goes last. The row.value indexes below must follow this order.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, %17 FROM %18")
                .arg(col("Couleur planning"), col("Samedi_travaille"), col("Couleur_vacance"), col("couleur_week_end"),
                     col("Couleur absence"), col("couleur autorisation absence"), col("couleur formation"),
                     col("couleur_jour_ferie_non_retenu"), col("couleur ferie"))
                .arg(col("couleur_astreinte"), col("couleur_fond_semaine_modifie"), col("libelle_fond_semaine_modifie"),
                     col("Affiche_secteur_activite_planning_hebdo"), col("Jtl"), col("Affiche_personne_inactive"),
                     col("Suite_bureautique"), col("Collectivite_locale"), col("Constantes")));
        if (!row.next())
            missing(ErrorCode::MissingReferenceRow, QStringLiteral("la table Constantes n'a pas de ligne"));
        values.Couleur_planning = Store::text(row.value(0));
        values.Samedi_travaille = Store::boolean(row.value(1));
        values.Couleur_vacance = colour(row.value(2));
        values.couleur_week_end = colour(row.value(3));
        values.Couleur_absence = colour(row.value(4));
        values.couleur_autorisation_absence = colour(row.value(5));
        values.couleur_formation = colour(row.value(6));
        values.couleur_jour_ferie_non_retenu = colour(row.value(7));
        values.couleur_ferie = colour(row.value(8));
        values.couleur_astreinte = colour(row.value(9));
        values.couleur_fond_semaine_modifie = colour(row.value(10));
        values.libelle_fond_semaine_modifie = Store::text(row.value(11));
        values.Affiche_secteur_activite_planning_hebdo = Store::boolean(row.value(12));
        values.Jtl = Store::boolean(row.value(13));
        values.Affiche_personne_inactive = Store::boolean(row.value(14));
        values.Suite_bureautique = Store::text(row.value(15));
        values.Collectivite_locale = Store::text(row.value(16));
    }

    // 6. The school's identity.
    {
        // The same two-step filling applies here: %1 to %9 come first, then "Nom chef" as %10 and
        // the table as %11.
        QSqlQuery row = store.select(
            QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 FROM %11")
                .arg(col("Libelle"), col("Numéro"), col("Adresse"), col("Adresse 2"), col("Code postal"), col("Ville"),
                     col("Grade signataire"), col("Nom signatiare"), col("Grade chef"))
                .arg(col("Nom chef"), col("Etablissement")));
        if (!row.next())
            missing(ErrorCode::MissingReferenceRow, QStringLiteral("la table Etablissement n'a pas de ligne"));
        SchoolIdentity &s = values.Etablissement;
        s.Libelle = Store::text(row.value(0));
        s.Numero = Store::text(row.value(1));
        s.Adresse = Store::text(row.value(2));
        s.Adresse_2 = Store::text(row.value(3));
        s.Code_postal = Store::text(row.value(4));
        s.ville = Store::text(row.value(5));
        s.Grade_signataire = Store::text(row.value(6));
        s.Nom_signatiare = Store::text(row.value(7));
        s.Grade_chef = Store::text(row.value(8));
        s.Nom_chef = Store::text(row.value(9));
    }

    // 7. The " Aucun" sectors (the leading blank is part of the name).
    values.Secteur_activite_aucun = noSectorNumber(store, QStringLiteral("Secteur_activite"));
    // The activity sector is looked up first. If only the geographic " Aucun" row is missing, the
    // activity number has already been replaced.
    values.Secteur_geographique_aucun = noSectorNumber(store, QStringLiteral("Secteur_geographique"));

    // 8. The workstation marker.
    values.Code_poste = Adresse_carte_reseau();

    // 9. The name tables.
    values.Abreviations_mois = monthAbbreviations();
    values.Noms_mois = monthNames();
    values.Abreviations_jours = dayAbbreviations();
    values.Noms_jours = dayNames();

    // 10. The reason lists and the leave label, which depend on the authority.
    values.Motifs_autorisation_absence = reasonList(values.Collectivite_locale, true);
    values.Motifs_absence = reasonList(values.Collectivite_locale, false);
    // Any other authority gets an empty string. That clears a "CA" left over from an earlier load.
    values.Libelle_conge_annuel =
        values.Collectivite_locale == kAuthorityWithLeaveLabel ? QStringLiteral("CA") : QString();

    // 11. Both lists are shown sorted.
    BubbleSort(values.Motifs_autorisation_absence);
    BubbleSort(values.Motifs_absence);

    // 12. The footer of printed grids.
    values.Pied_de_page = values.Etablissement.Libelle + kFooterTail;
}

QString mainWindowTitle(const SharedValues &values)
{
    QString title;
    // An Annee_scolaire of 0 means no school year has been loaded yet. 2025 gives "Calvenor -
    // Année 2025-2026".
    if (values.Annee_scolaire > 0) {
        title = QCoreApplication::translate("SharedValues", "Calvenor - Année %1-%2")
                    .arg(values.Annee_scolaire)
                    .arg(values.Annee_scolaire + 1);
    } else {
        title = QCoreApplication::translate("SharedValues", "Calvenor");
    }
    // An empty authority is left out just like "Autres collectivités". "Conseil régional Corvelle"
    // would append " - Conseil régional Corvelle".
    if (values.Collectivite_locale != authorityOthers && !values.Collectivite_locale.isEmpty())
        title += QStringLiteral(" - ") + values.Collectivite_locale;
    return title;
}

} // namespace calvenor
