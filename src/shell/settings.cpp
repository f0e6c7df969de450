/*
 * Loads, checks and saves the program's settings. They are held in the Etablissement, Systeme and
 * Constantes rows, in the Vacances and Jour_ferie tables, and in the workstation's logo path.
 * Arrays pairing a column name with a member pointer drive reading, checking and writing, so the
 * SELECT list, the bound values and the UPDATE's SET list all follow the array order. Saving runs
 * every check before anything is written, then writes inside a versioned save built on the same
 * queries that loadSettings versions. The file also supplies the choice lists the checks accept,
 * holiday proposals and a tidier for hour texts.
 */
#include "shell/settings.h"

#include "calendar/frenchholidays.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace calvenor {

namespace {

const char *kContext = "Settings";

QString col(const QString &name)
{
    return Store::q(name);
}

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// Every refusal carries the settings title. Refusals come only from the checks, which all run
// before the save begins.
[[noreturn]] void refuse(const QString &message)
{
    throw Refusal(tr("Gestion des paramètres"), message);
}

// A direct cast of a negative double to an unsigned type is undefined. Going through qint64 first
// makes the conversion wrap instead, so -16777216 and 4278190080 give the same bits, 0xFF000000.
ColourValue colour(const QVariant &v)
{
    // A system colour may be held as a negative 32-bit number or as its
    // unsigned value: both give the same 32 bits.
    return static_cast<ColourValue>(static_cast<qint64>(Store::number(v)));
}

// The columns of the Etablissement row edited here, with the member each fills.
struct TextColumn {
    // Pairs a column with the member it fills, so one loop can read or bind every column of an
    // array.
    const char *column;
    QString SoftwareSettings::*member;
};
// This order is the order of the SELECT and the UPDATE. checkSettings pairs each entry with the
// label of the same index, so a column added here needs its label added there at the same place,
// or at() will fail.
const TextColumn kSchoolColumns[] = {
    {"Numéro", &SoftwareSettings::numero},
    {"Libelle", &SoftwareSettings::libelle},
    {"Adresse", &SoftwareSettings::adresse},
    {"Adresse 2", &SoftwareSettings::adresse2},
    {"Code postal", &SoftwareSettings::codePostal},
    {"Ville", &SoftwareSettings::ville},
    {"Bureau distributeur", &SoftwareSettings::bureauDistributeur},
    {"Grade signataire", &SoftwareSettings::gradeSignataire},
    {"Nom signatiare", &SoftwareSettings::nomSignataire},
    {"Grade chef", &SoftwareSettings::gradeChef},
    {"Nom chef", &SoftwareSettings::nomChef},
};

// The Constantes columns, by kind.
struct FloatColumn {
    const char *column;
    float SoftwareSettings::*member;
};
// Hour durations, read as single-precision floats and bound back as doubles.
const FloatColumn kHourColumns[] = {
    {"duree_astreinte", &SoftwareSettings::dureeAstreinte},
    {"Duree_annuel", &SoftwareSettings::dureeAnnuel},
    {"Heure libre", &SoftwareSettings::heureLibre},
    {"Duree jour ferie", &SoftwareSettings::dureeJourFerie},
    {"Duree_jour_ferie_non_titulaire", &SoftwareSettings::dureeJourFerieNonTitulaire},
};

struct BoolColumn {
    const char *column;
    bool SoftwareSettings::*member;
};
// Yes/no columns, read through Store::boolean.
const BoolColumn kFlagColumns[] = {
    {"Affiche_secteur_activite_planning_hebdo", &SoftwareSettings::afficheSecteurActivitePlanningHebdo},
    {"Commun libre", &SoftwareSettings::communLibre},
    {"detail_suivi_heure_calendrier", &SoftwareSettings::detailSuiviHeureCalendrier},
    {"afficher formation", &SoftwareSettings::afficherFormation},
    {"afficher autorisation absence", &SoftwareSettings::afficherAutorisationAbsence},
    {"afficher absence", &SoftwareSettings::afficherAbsence},
    {"affiche ferie", &SoftwareSettings::afficheFerie},
    {"affiche_astreinte", &SoftwareSettings::afficheAstreinte},
    {"Samedi_travaille", &SoftwareSettings::samediTravaille},
    {"Affiche_personne_inactive", &SoftwareSettings::affichePersonneInactive},
    {"Saisie_suivi_heure_automatique", &SoftwareSettings::saisieSuiviHeureAutomatique},
    {"Assistant_creation_personne", &SoftwareSettings::assistantCreationPersonne},
    {"Fiche_poste_integre", &SoftwareSettings::fichePosteIntegre},
};

struct ColourColumn {
    const char *column;
    ColourValue SoftwareSettings::*member;
};
// Colours, read through colour() and bound back widened to qint64.
const ColourColumn kColourColumns[] = {
    {"couleur_fond_semaine", &SoftwareSettings::couleurFondSemaine},
    {"couleur_fond_semaine_ecoule", &SoftwareSettings::couleurFondSemaineEcoule},
    {"couleur formation", &SoftwareSettings::couleurFormation},
    {"couleur autorisation absence", &SoftwareSettings::couleurAutorisationAbsence},
    {"Couleur absence", &SoftwareSettings::couleurAbsence},
    {"couleur ferie", &SoftwareSettings::couleurFerie},
    {"couleur_astreinte", &SoftwareSettings::couleurAstreinte},
    {"Couleur_vacance", &SoftwareSettings::couleurVacance},
    {"couleur_jour_ferie_non_retenu", &SoftwareSettings::couleurJourFerieNonRetenu},
    {"couleur_week_end", &SoftwareSettings::couleurWeekEnd},
    {"couleur_fond_semaine_modifie", &SoftwareSettings::couleurFondSemaineModifie},
};

// Texts of the Constantes row. Collectivite_locale, Suite_bureautique and Couleur planning must
// match one of the fixed lists below exactly.
const TextColumn kConstantTextColumns[] = {
    {"Couleur planning", &SoftwareSettings::couleurPlanning},
    {"Libelle libre", &SoftwareSettings::libelleLibre},
    {"Collectivite_locale", &SoftwareSettings::collectiviteLocale},
    {"Suite_bureautique", &SoftwareSettings::suiteBureautique},
    {"libelle_fond_semaine", &SoftwareSettings::libelleFondSemaine},
    {"libelle_fond_semaine_ecoule", &SoftwareSettings::libelleFondSemaineEcoule},
    {"libelle_fond_semaine_modifie", &SoftwareSettings::libelleFondSemaineModifie},
};

struct IntColumn {
    const char *column;
    int SoftwareSettings::*member;
};
// Whole numbers. checkSettings accepts 0 to 366 for the holiday days and only 0, 1 or 2 for the
// two modes.
const IntColumn kIntColumns[] = {
    {"jour_conge_defaut", &SoftwareSettings::jourCongeDefaut},
    {"Duree_temps_travail_jour_ferie", &SoftwareSettings::modeJourFerie},
    {"Duree_temps_travail_jour_ferie_non_titulaire", &SoftwareSettings::modeJourFerieNonTitulaire},
};

// The calendar columns in the order of the settings grid.
const char *kCalendarColumns[] = {"Zone",          "debut annee",   "debut toussaint", "fin toussaint",
                                  "debut noel",    "fin noel",      "debut fevrier",   "fin fevrier",
                                  "debut paques",  "fin paques",    "fin annee",       "annee_en_cours"};

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Works for any of the column arrays, since each element has a column member; names come back in
// array order.
QStringList names(const auto &columns)
{
    QStringList list;
    for (const auto &c : columns)
        list << u(c.column);
    return list;
}

// Each name is quoted by Store::q, since several contain spaces or accents, such as "Adresse 2" or
// "Numéro".
QString selectList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Store::q(c);
    return quoted.join(QStringLiteral(", "));
}

// One placeholder per column in list order, so the values bound must follow exactly the same
// order.
QString setList(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << Store::q(c) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(", "));
}

// An invalid date is bound as a null value of date type, so an unset end of a period is stored as
// null.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// QString::size counts UTF-16 code units, so a character outside the basic plane counts as two
// against the limit.
void checkText(const QString &value, int max, const QString &label)
{
    if (value.size() > max)
        refuse(tr("« %1 » ne peut pas dépasser %2 caractères.").arg(label).arg(max));
}

// The negated range test also refuses NaN, which fails every comparison. Both bounds are
// inclusive, so 24 passes when the maximum is 24.
void checkHours(float value, float min, float max, const QString &label)
{
    if (!(value >= min && value <= max))
        refuse(tr("La durée « %1 » est hors des limites permises.").arg(label));
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// checkSettings refuses a Collectivite_locale that is not in this list, matched exactly with case.
QStringList localAuthorities()
{
    return {authorityOthers,
            QStringLiteral("Conseil général de l'Ambrevale"),
            QStringLiteral("Conseil général de l'Essaulme"),
            QStringLiteral("Conseil général de l'Orvanne"),
            QStringLiteral("Conseil général des Trévanne"),
            QStringLiteral("Conseil général de la Pelmont"),
            QStringLiteral("Conseil régional de Dorsange"),
            QStringLiteral("Conseil régional Lirmont"),
            QStringLiteral("Conseil régional Vaudrin"),
            QStringLiteral("Conseil régional Corvelle"),
            QStringLiteral("Conseil régional Galvère")};
}

// Compared exactly with the stored Suite_bureautique, so these texts are not translated.
QStringList officeSuites()
{
    return {QStringLiteral("Microsoft Office"), QStringLiteral("OpenOffice.org")};
}

// Compared exactly with the stored Couleur planning, so these texts are not translated.
QStringList planningColourSources()
{
    return {QStringLiteral("Secteur d'activité"), QStringLiteral("Secteur géographique")};
}

// Translated, unlike the lists above: a mode is stored as its number, not as its text.
QStringList holidayModes()
{
    return {tr("Durée forfaitaire"), tr("Durée réelle de la journée"), tr("Aucune heure décomptée")};
}

// The five queries that make up the settings record for versioning. The school and Constantes
// queries reuse the same array concatenations as loading and saving, so a column added to an array
// is covered here too.
RecordRows settingsRecordRows()
{
    const QStringList constants = names(kHourColumns) + names(kFlagColumns) + names(kColourColumns)
        + names(kConstantTextColumns) + names(kIntColumns);
    QStringList calendar;
    for (const char *c : kCalendarColumns)
        calendar << u(c);
    return RecordRows(QStringLiteral("Parametres"), tr("les paramètres du logiciel"))
        .add(QStringLiteral("SELECT %1 FROM %2").arg(selectList(names(kSchoolColumns)), col(u("Etablissement"))))
        .add(QStringLiteral("SELECT %1 FROM %2").arg(col(u("Sauvegarde_automatique")), col(u("Systeme"))))
        .add(QStringLiteral("SELECT %1 FROM %2").arg(selectList(constants), col(u("Constantes"))))
        .add(QStringLiteral("SELECT %1 FROM %2").arg(selectList(calendar), col(u("Vacances"))))
        .add(QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(col(u("Date")), col(u("TRAVAIL")), col(u("Description")), col(u("Jour_ferie"))));
}

QList<SectorColour> sectorColours(Store &store)
{
    QList<SectorColour> list;
    // Activity sectors come first, then geographic ones, each sorted by name and then sector
    // number; the boolean in each entry tells which table it came from.
    for (const bool activity : {true, false}) {
        const QString table = activity ? QStringLiteral("Secteur_activite") : QStringLiteral("Secteur_geographique");
        QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1, %4")
                                       .arg(col(QStringLiteral("Nom")), col(QStringLiteral("Couleur")), Store::q(table), col(QStringLiteral("Numero secteur"))));
        while (q.next())
            list.append({activity, Store::text(q.value(0)), colour(q.value(1))});
    }
    return list;
}

SoftwareSettings loadSettings(Store &store, RecordVersion *version)
{
    // With a version wanted, the same load runs again without one inside readVersioned, which
    // fills s through the callback and returns the version.
    if (version) {
        SoftwareSettings s;
        *version = readVersioned(store, settingsRecordRows(), [&] { s = loadSettings(store); });
        return s;
    }
    SoftwareSettings s;
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2").arg(selectList(names(kSchoolColumns)), col(u("Etablissement"))));
        // A missing row in one of these tables is a store error, not a refusal shown to the user.
        if (!row.next())
            throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("la table Etablissement n'a pas de ligne"));
        int i = 0;
        // Values come in SELECT order, which is the array order, so i pairs each member with its
        // own column.
        for (const TextColumn &c : kSchoolColumns)
            s.*c.member = Store::text(row.value(i++));
    }
    {
        QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2").arg(col(u("Sauvegarde_automatique")), col(u("Systeme"))));
        if (!row.next())
            throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("la table Systeme n'a pas de ligne"));
        s.sauvegardeAutomatique = Store::boolean(row.value(0));
    }
    {
        // The same concatenation as in settingsRecordRows and saveSettings. The loops below
        // consume the values in that order (hours, flags, colours, texts, ints), so reordering one
        // means reordering the other.
        QStringList columns = names(kHourColumns) + names(kFlagColumns) + names(kColourColumns)
            + names(kConstantTextColumns) + names(kIntColumns);
        QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2").arg(selectList(columns), col(u("Constantes"))));
        if (!row.next())
            throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("la table Constantes n'a pas de ligne"));
        int i = 0;
        for (const FloatColumn &c : kHourColumns)
            s.*c.member = Store::single(row.value(i++));
        for (const BoolColumn &c : kFlagColumns)
            s.*c.member = Store::boolean(row.value(i++));
        for (const ColourColumn &c : kColourColumns)
            s.*c.member = colour(row.value(i++));
        for (const TextColumn &c : kConstantTextColumns)
            s.*c.member = Store::text(row.value(i++));
        for (const IntColumn &c : kIntColumns)
            s.*c.member = row.value(i++).toInt();
    }
    {
        QStringList columns;
        for (const char *c : kCalendarColumns)
            columns << u(c);
        // Years come sorted by their start date. The value indexes 0 to 11 follow
        // kCalendarColumns.
        QSqlQuery rows = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                          .arg(selectList(columns), col(u("Vacances")), col(u("debut annee"))));
        while (rows.next()) {
            calendar::SchoolYear y;
            y.zone = Store::text(rows.value(0));
            y.debutAnnee = Store::date(rows.value(1));
            y.debutToussaint = Store::date(rows.value(2));
            y.finToussaint = Store::date(rows.value(3));
            y.debutNoel = Store::date(rows.value(4));
            y.finNoel = Store::date(rows.value(5));
            y.debutFevrier = Store::date(rows.value(6));
            y.finFevrier = Store::date(rows.value(7));
            y.debutPaques = Store::date(rows.value(8));
            y.finPaques = Store::date(rows.value(9));
            y.finAnnee = Store::date(rows.value(10));
            y.anneeEnCours = Store::boolean(rows.value(11));
            s.calendrier.push_back(y);
        }
    }
    // Holidays come from the calendar module and the logo path from the workstation setting, not
    // from the database rows above.
    s.joursFeries = calendar::loadSchoolHolidays(store);
    s.pathLogo = LireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo"));
    return s;
}

void checkSettings(const SoftwareSettings &s)
{
    const QStringList schoolLabels = {tr("Code R N E"), tr("Nom de l'établissement"), tr("Adresse"), tr("Adresse 2"),
                                      tr("Code postal"), tr("Ville"), tr("Bureau distributeur"), tr("Grade du signataire"),
                                      tr("Nom du signataire"), tr("Grade du chef d'étab."), tr("Nom du chef d'étab.")};
    int i = 0;
    for (const TextColumn &c : kSchoolColumns)
        checkText(s.*c.member, 50, schoolLabels.at(i++));
    checkText(s.libelleLibre, 255, tr("Libellé"));
    checkText(s.libelleFondSemaine, 255, tr("Texte pour les semaines travaillées"));
    checkText(s.libelleFondSemaineEcoule, 255, tr("Texte pour les semaines écoulées"));
    checkText(s.libelleFondSemaineModifie, 255, tr("Texte pour les semaines modifiées"));
    // The logo path is held to the same limit as the texts, although it is saved to the
    // workstation.
    checkText(s.pathLogo, 255, tr("Logo de l'établissement"));

    checkHours(s.dureeAstreinte, 0, 24, tr("Jour d'astreinte"));
    checkHours(s.dureeJourFerie, 0, 24, tr("Durée forfaitaire"));
    checkHours(s.dureeJourFerieNonTitulaire, 0, 24, tr("Durée forfaitaire"));
    checkHours(s.dureeAnnuel, 0, 32767, tr("Durée annuelle du temps de travail"));
    // The extra hours may be negative, since they add or remove hours, from -32767 to 32767.
    checkHours(s.heureLibre, -32767, 32767, tr("Nombre d'heures à rajouter ou supprimer"));
    if (s.jourCongeDefaut < 0 || s.jourCongeDefaut > 366)
        refuse(tr("Le nombre de jours de vacances annuelles doit être compris entre 0 et 366."));
    if (!localAuthorities().contains(s.collectiviteLocale))
        refuse(tr("La collectivité « %1 » est inconnue.").arg(s.collectiviteLocale));
    if (!officeSuites().contains(s.suiteBureautique))
        refuse(tr("La suite bureautique « %1 » est inconnue.").arg(s.suiteBureautique));
    if (!planningColourSources().contains(s.couleurPlanning))
        refuse(tr("Le choix des couleurs « %1 » est inconnu.").arg(s.couleurPlanning));
    // Both modes, for tenured and non-tenured staff, must be 0, 1 or 2.
    for (int mode : {s.modeJourFerie, s.modeJourFerieNonTitulaire}) {
        if (mode < 0 || mode > 2)
            refuse(tr("Le mode de calcul des jours fériés est inconnu."));
    }

    // The school calendar.
    int current = 0;
    // Each year needs a start date. A period with both ends set must not end before it starts;
    // equal ends pass, and a period with a missing end is not checked.
    for (const calendar::SchoolYear &y : s.calendrier) {
        if (!y.debutAnnee.isValid())
            refuse(tr("Chaque année du calendrier scolaire doit avoir sa date de rentrée."));
        // The year is named from its start: a start in year Y gives "Y-(Y+1)".
        const QString year = QStringLiteral("%1-%2").arg(y.debutAnnee.year()).arg(y.debutAnnee.year() + 1);
        const std::pair<QDate, QDate> periods[] = {{y.debutToussaint, y.finToussaint},
                                                   {y.debutNoel, y.finNoel},
                                                   {y.debutFevrier, y.finFevrier},
                                                   {y.debutPaques, y.finPaques},
                                                   {y.debutAnnee, y.finAnnee}};
        for (const auto &[from, to] : periods) {
            if (from.isValid() && to.isValid() && to < from)
                refuse(tr("Année scolaire %1 : une période se termine (%2) avant de commencer (%3).")
                           .arg(year, dateText(to), dateText(from)));
        }
        checkText(y.zone, 255, tr("Zone"));
        if (y.anneeEnCours)
            ++current;
    }
    // Exactly one current year is required, so an empty calendar is refused as well.
    if (current != 1)
        refuse(tr("Une et une seule année du calendrier scolaire doit être l'année en cours."));

    // The public holidays.
    QSet<qint64> days;
    for (const calendar::SchoolHoliday &h : s.joursFeries) {
        if (!h.date.isValid())
            refuse(tr("Chaque jour férié doit avoir une date."));
        // Dates are compared by Julian day, so a second holiday on the same day is refused and the
        // message names that date.
        if (days.contains(h.date.toJulianDay()))
            refuse(tr("Le jour férié du %1 figure deux fois dans la liste.").arg(dateText(h.date)));
        days.insert(h.date.toJulianDay());
        // The comparison is exact and case-sensitive, so "oui" is refused.
        if (h.travail != QLatin1String("Oui") && h.travail != QLatin1String("Non"))
            refuse(tr("La colonne « Décompté » du jour férié du %1 doit valoir « Oui » ou « Non ».").arg(dateText(h.date)));
        checkText(h.description, 255, tr("Description"));
    }
}

void saveSettings(Store &store, const SoftwareSettings &s, RecordVersion *version)
{
    // Every check runs before the versioned save opens, so a refusal leaves the database
    // untouched.
    checkSettings(s);
    VersionedSave work(store, settingsRecordRows(), version);

    // 1. The school and the Systeme row.
    {
        QVariantList values;
        for (const TextColumn &c : kSchoolColumns)
            values << s.*c.member;
        // With no WHERE clause, every row of the table takes these values, while loadSettings
        // reads only the first one.
        store.exec(QStringLiteral("UPDATE %1 SET %2").arg(col(u("Etablissement")), setList(names(kSchoolColumns))), values);
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(col(u("Systeme")), col(u("Sauvegarde_automatique"))),
                   {s.sauvegardeAutomatique});
    }

    // 2. The Constantes row.
    {
        const QStringList columns = names(kHourColumns) + names(kFlagColumns) + names(kColourColumns)
            + names(kConstantTextColumns) + names(kIntColumns);
        QVariantList values;
        for (const FloatColumn &c : kHourColumns)
            values << double(s.*c.member);
        for (const BoolColumn &c : kFlagColumns)
            values << s.*c.member;
        for (const ColourColumn &c : kColourColumns)
            values << qint64(s.*c.member);
        for (const TextColumn &c : kConstantTextColumns)
            values << s.*c.member;
        for (const IntColumn &c : kIntColumns)
            values << s.*c.member;
        store.exec(QStringLiteral("UPDATE %1 SET %2").arg(col(u("Constantes")), setList(columns)), values);
    }

    // 3. The school calendar and the public holidays, replaced as a whole:
    // nothing refers to their rows.
    {
        // Delete-then-insert keeps neither row order nor any column outside kCalendarColumns.
        // Loading orders years by start date again.
        store.exec(QStringLiteral("DELETE FROM %1").arg(col(u("Vacances"))));
        QStringList columns;
        for (const char *c : kCalendarColumns)
            columns << u(c);
        for (const calendar::SchoolYear &y : s.calendrier) {
            store.insertRow(u("Vacances"), columns,
                            {y.zone, dateValue(y.debutAnnee), dateValue(y.debutToussaint), dateValue(y.finToussaint),
                             dateValue(y.debutNoel), dateValue(y.finNoel), dateValue(y.debutFevrier),
                             dateValue(y.finFevrier), dateValue(y.debutPaques), dateValue(y.finPaques),
                             dateValue(y.finAnnee), y.anneeEnCours});
        }
        store.exec(QStringLiteral("DELETE FROM %1").arg(col(u("Jour_ferie"))));
        for (const calendar::SchoolHoliday &h : s.joursFeries)
            store.insertRow(u("Jour_ferie"), {u("Date"), u("TRAVAIL"), u("Description")}, {h.date, h.travail, h.description});
    }

    // 4. An adjustment common to all is every person's adjustment.
    if (!s.communLibre)
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?").arg(col(u("Personnel")), col(u("Heure libre")), col(u("Libelle libre"))),
                   {double(s.heureLibre), s.libelleLibre});

    // The workstation setting is written only after the commit, so a failing save throws before
    // the logo path changes.
    work.commit();

    // 5. The logo's path belongs to the workstation.
    EcrireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo"), s.pathLogo);
}

// A holiday counts ("Oui") only on Monday to Friday (dayOfWeek 1 to 5) and outside the calendar's
// school holidays; every other one is proposed as "Non".
std::vector<calendar::SchoolHoliday> proposeFrenchHolidays(int year, const calendar::SchoolCalendar &calendar)
{
    std::vector<calendar::SchoolHoliday> list;
    for (const calendar::FrenchHoliday &h : calendar::frenchPublicHolidays(year)) {
        const bool counted = h.date.dayOfWeek() <= 5 && !calendar.Test_vacance(h.date);
        list.push_back({h.date, counted ? QStringLiteral("Oui") : QStringLiteral("Non"), h.description});
    }
    return list;
}

// Tidies typed hours into "[-]HH:MM". For example " -7:5 " gives "-07:05", "0012:75" gives "12:00"
// because minutes of 60 or more become 00, "1607" gives "1607:00", and "-0" gives "00:00".
QString normaliseHoursText(const QString &text)
{
    QString t = text.trimmed();
    QString sign;
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        t.remove(0, 1);
    }
    const int colon = t.indexOf(QLatin1Char(':'));
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    // Anything but digits is dropped from each part, so "1 607:3O" gives hours "1607" and minutes
    // "3".
    const QString hoursPart = QString(colon < 0 ? t : t.left(colon)).remove(notDigit);
    const QString minutesPart = colon < 0 ? QString() : t.mid(colon + 1).remove(notDigit);

    QString minutes = QStringLiteral("00");
    bool ok = false;
    const int m = minutesPart.toInt(&ok);
    // Missing or unreadable minutes, or minutes of 60 or more, become "00" rather than being
    // carried into the hours.
    if (ok && m < 60)
        minutes = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));

    QString hours = hoursPart;
    // Leading zeros are stripped while more than two digits remain, so hours keep at least two
    // digits ("007" becomes "07").
    while (hours.size() > 2 && hours.startsWith(QLatin1Char('0')))
        hours.remove(0, 1);
    if (hours.isEmpty())
        hours = QStringLiteral("00");
    if (hours.size() < 2)
        hours.prepend(QLatin1Char('0'));
    // A zero duration drops its sign, so "-00:00" is never produced.
    if (hours == QLatin1String("00") && minutes == QLatin1String("00"))
        sign.clear();
    return sign + hours + QLatin1Char(':') + minutes;
}

} // namespace calvenor
