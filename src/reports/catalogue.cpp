/*
 * Holds the table of printable reports and turns a report number plus a selection into a Report
 * read from the store. loadReport() finds the entry with findReport() and refuses an unknown or
 * unavailable number. It then fills the header fields that every report shares and dispatches on
 * the number to the builder of that report's body. The require* helpers check the selection and
 * throw a Refusal titled "Impression" before any body is read. planningReport() builds report 5
 * from the staff planning data and the school's signatories.
 */
#include "reports/catalogue.h"

#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "reports/school.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace calvenor::reports {

namespace {

// Free functions have no QObject translation context, so the catalogue's context string is given
// explicitly.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::Catalogue", text);
}

// Quotes a table or column name through Store::q from a UTF-8 literal, since several names here
// contain spaces.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

Refusal refusal(const QString &message)
{
    return Refusal(tr("Impression"), message);
}

// Existence is judged by whether scalar() returned a valid value for SELECT 1 on that code.
bool personExists(Store &store, qint64 code)
{
    return store.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(q("Personnel"), q("Code personnel")), {code}).isValid();
}

// An absent person is refused before any query runs; an unknown one is refused after the lookup.
// The code is returned unchanged.
qint64 requirePerson(Store &store, const ReportSelection &selection, const ReportInfo &info)
{
    if (!selection.person)
        throw refusal(tr("Le relevé « %1 » est imprimé pour une personne : indiquez laquelle.").arg(info.documentTitle));
    if (!personExists(store, *selection.person))
        throw refusal(tr("La personne n°%1 n'existe pas.").arg(*selection.person));
    return *selection.person;
}

// The period of a statement: both dates, in order. Report 4 also takes a
// week alone (its seven days).
std::pair<QDate, QDate> requirePeriod(const ReportSelection &selection, const ReportInfo &info)
{
    // Only report 4 accepts a week alone, and only when neither date is set: a week starting on
    // day D gives the period D to D+6. A single date without the other is refused for every
    // report, and reversed dates are refused with both dates in the message.
    if (!selection.from.isValid() && !selection.to.isValid() && selection.week.isValid() && info.number == 4)
        return {selection.week, selection.week.addDays(6)};
    if (!selection.from.isValid() || !selection.to.isValid())
        throw refusal(tr("Le relevé « %1 » est imprimé pour une période : indiquez son début et sa fin.").arg(info.documentTitle));
    if (selection.to < selection.from)
        throw refusal(tr("La période du %1 au %2 se termine avant de commencer.").arg(dateText(selection.from), dateText(selection.to)));
    return {selection.from, selection.to};
}

// The authorisation of report 9: the one chosen, or the person's latest.
qint64 requireAuthorisation(Store &store, const ReportSelection &selection)
{
    // A given authorisation wins over the person. It must exist and, when a person is also given,
    // belong to that person.
    if (selection.authorisation) {
        const QVariant owner = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                .arg(q("Code personnel"), q("Autorisation_absence"), q("Code autorisation")),
                                            {*selection.authorisation});
        if (!owner.isValid())
            throw refusal(tr("L'autorisation d'absence n°%1 n'existe pas.").arg(*selection.authorisation));
        if (selection.person && owner.toLongLong() != *selection.person)
            throw refusal(tr("L'autorisation d'absence n°%1 n'est pas celle de la personne n°%2.").arg(*selection.authorisation).arg(*selection.person));
        return *selection.authorisation;
    }
    if (!selection.person)
        throw refusal(tr("La demande d'autorisation d'absence est imprimée pour une autorisation : indiquez laquelle, ou la personne "
                         "(sa dernière autorisation est alors imprimée)."));
    if (!personExists(store, *selection.person))
        throw refusal(tr("La personne n°%1 n'existe pas.").arg(*selection.person));
    // "Latest" means the greatest Debut, and ties go to the highest authorisation code, so the
    // same selection always picks the same authorisation.
    QSqlQuery latest = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 DESC, %1 DESC")
                                        .arg(q("Code autorisation"), q("Autorisation_absence"), q("Code personnel"), q("Debut")),
                                    {*selection.person});
    if (!latest.next())
        throw refusal(tr("Il n'y a pas d'autorisation d'absence à imprimer."));
    return latest.value(0).toLongLong();
}

QString storedAnnualHours(Store &store, qint64 person)
{
    const QVariant v = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Total_heure_theorique"), q("Personnel"), q("Code personnel")),
                                    {person});
    // The stored decimal total is converted to hours text and then normalised.
    return staff::normaliseHoursText(Decimal_to_heure(Store::single(v)), true);
}

} // namespace

// Built once on the first call and returned by reference. The pointers that findReport() hands out
// therefore stay valid for the program's whole run.
const std::vector<ReportInfo> &catalogue()
{
    // Each entry holds the number, the preview window title, the printed title, the needs flags,
    // availability and the command that prints it. Every entry here is marked available.
    static const std::vector<ReportInfo> reports = {
        {1, QStringLiteral("Apercu avant impression du dossier"), QStringLiteral("Dossier individuel"), NeedsPerson, true,
         QStringLiteral("Gestion du personnel, « Imprimer le dossier »")},
        {2, QStringLiteral("Visite médicale"), QStringLiteral("Prochaines visites médicales"), NeedsNothing, true,
         QStringLiteral("Suivi, « Prochaines visites médicales »")},
        {4, QStringLiteral("Relevé d'heures"), QStringLiteral("Relevé d'heures"), NeedsPeriod, true,
         QStringLiteral("Suivi, « Relevé des heures détaillées »")},
        {5, QStringLiteral("Planning"), QStringLiteral("Planning"), NeedsPerson, true,
         QStringLiteral("Planning annuel, « Imprimer le planning »")},
        {6, QStringLiteral("Planning hebdomadaire"), QStringLiteral("Planning hebdomadaire"), NeedsPerson, true,
         QStringLiteral("Horaire hebdomadaire, « Imprimer le planning »")},
        {9, QStringLiteral("Demande d'autorisation d'absence"), QStringLiteral("Demande d'autorisation d'absence"), NeedsAuthorisation, true,
         QStringLiteral("Gestion du personnel, « Imprimer une autorisation »")},
        {17, QStringLiteral("Semaine modifié"), QStringLiteral("Semaine modifiée"), NeedsPerson | NeedsWeek, true,
         QStringLiteral("Semaine modifiée, « Imprimer »")},
        {18, QStringLiteral("liste des heures de la journée par mois"), QStringLiteral("Liste des heures de la journée par mois"),
         NeedsPerson | NeedsPeriod, true, QStringLiteral("Planning annuel, « Imprimer le décompte des heures »")},
        {19, QStringLiteral("Registre des absences"), QStringLiteral("Registre des absences"), NeedsNothing, true,
         QStringLiteral("Suivi, « Registre des absences »")},
        {20, QStringLiteral("Registre des autorisations absences"), QStringLiteral("Registre des autorisations d'absence"), NeedsNothing, true,
         QStringLiteral("Suivi, « Registre des autorisations d'absences »")},
        {21, QStringLiteral("Registre des formations"), QStringLiteral("Registre des formations"), NeedsNothing, true,
         QStringLiteral("Suivi, « Registre des formations »")},
        {23, QStringLiteral("liste des heures de la journée par semaine"), QStringLiteral("Liste des heures de la journée par semaine"),
         NeedsPerson | NeedsPeriod, true, QStringLiteral("Planning annuel, « Imprimer le décompte des heures par semaine »")},
    };
    return reports;
}

// Linear search over the twelve entries. Returns a pointer into the static table, or null.
const ReportInfo *findReport(int number)
{
    for (const ReportInfo &r : catalogue())
        if (r.number == number)
            return &r;
    return nullptr;
}

// The comparison is exact and case-sensitive on the whole name, so a variant spelling or a
// trailing space does not match.
bool printsRttDays(const QString &authority)
{
    static const QStringList list = {
        QStringLiteral("Conseil général de l'Ambrevale"), QStringLiteral("Conseil général de l'Essaulme"),
        QStringLiteral("Conseil général des Trévanne"),   QStringLiteral("Conseil général de la Pelmont"),
        QStringLiteral("Conseil régional de Dorsange"),   QStringLiteral("Conseil régional Lirmont"),
        QStringLiteral("Conseil régional Vaudrin"),       QStringLiteral("Conseil régional Corvelle"),
        QStringLiteral("Conseil régional Galvère"),
    };
    return list.contains(authority);
}

// Loads the person's planning data once and derives everything from it. The layout gets today's
// date and the elapsed flag from the context, and the count labels come from the calendar count.
// The title uses the layout's first and last days. An unknown person is refused.
PlanningReport planningReport(Store &store, qint64 person, const ReportContext &context)
{
    const std::optional<staff::PlanningData> data = staff::loadPlanningData(store, person);
    if (!data)
        throw refusal(tr("La personne n°%1 n'existe pas.").arg(person));
    staff::LayoutOptions options;
    options.today = context.today;
    options.showElapsed = context.showElapsed;
    PlanningReport r;
    r.layout = staff::Horaire_annuel_mise_en_forme_planning(data->year, data->extras, data->settings, options);
    r.settings = data->settings;
    const calendar::HourCount count = calendar::Horaire_annuel_decompte_heure(data->year, data->calendarSettings);
    r.labels = staff::hourCountLabels(count, data->year.person.libelleLibre, data->settings.Collectivite_locale);
    r.showElapsed = context.showElapsed;
    r.printsRttDays = printsRttDays(data->settings.Collectivite_locale);
    const calendar::StaffMember &p = data->year.person;
    // The outer trim drops the joining space when the first name or the name is empty.
    const QString name = (p.prenom.trimmed() + QLatin1Char(' ') + p.nom.trimmed()).trimmed();
    r.title = name + QStringLiteral(" - Planning du ") + dateText(r.layout.debut) + QStringLiteral(" au ") + dateText(r.layout.fin);
    const SchoolIdentity school = readSchool(store);
    // Three boxes, in order: the signatory's grade and name, the head's grade and name, then the
    // person concerned.
    r.signatures = {school.Grade_signataire + QStringLiteral(":\n") + school.Nom_signatiare,
                    school.Grade_chef + QStringLiteral(":\n") + school.Nom_chef,
                    QStringLiteral("Signature de l'interessé(e):\n") + name};
    return r;
}

// The lookup and availability checks run before any reading, so a bad number costs no query. Each
// case then checks its own part of the selection before building its body.
Report loadReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context, const SharedValues &values)
{
    const ReportInfo *info = findReport(number);
    if (!info)
        throw refusal(tr("Il n'y a pas de relevé n°%1.").arg(number));
    if (!info->available)
        throw refusal(tr("Le relevé « %1 » n'est pas encore disponible dans cette version du programme.").arg(info->documentTitle));

    Report report;
    report.number = number;
    report.windowTitle = info->windowTitle;
    report.documentTitle = info->documentTitle;
    report.printed = context.today;
    // The school's label is read for every report, including report 9, whose hasFooter is turned
    // off below.
    report.footer = readSchool(store).Libelle;

    switch (number) {
    case 1:
        report.body = staffFileReport(store, requirePerson(store, selection, *info));
        break;
    case 2:
        report.body = medicalVisitsReport(store, context.today, values);
        break;
    case 5:
        report.body = planningReport(store, requirePerson(store, selection, *info), context);
        break;
    case 9: {
        report.hasFooter = false;
        // requireAuthorisation resolves the key first. The owner is then read from that key to
        // know whose annual hours to print, and it is 0 when no row comes back.
        const qint64 key = requireAuthorisation(store, selection);
        QSqlQuery owner = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Code personnel"), q("Autorisation_absence"), q("Code autorisation")),
                                       {key});
        const qint64 person = owner.next() ? owner.value(0).toLongLong() : 0;
        // finish() releases the owner query before the form runs its own reads.
        owner.finish();
        // The context may supply the hours text and the logo path; otherwise they come from the
        // owner's staff record and the default logo.
        const QString hours = context.annualHoursText ? *context.annualHoursText : storedAnnualHours(store, person);
        const QString logo = context.logoPath ? *context.logoPath : staff::schoolLogoPath();
        std::optional<staff::AuthorisationForm> form = staff::loadAuthorisationForm(store, key, hours, logo, context.today);
        if (!form)
            throw refusal(tr("L'autorisation d'absence n°%1 n'existe pas.").arg(key));
        report.body = *form;
        break;
    }
    // For report 4 the person is optional: none means every person the statement covers, and a
    // given one must exist.
    case 4: {
        const auto [from, to] = requirePeriod(selection, *info);
        std::optional<qint64> person;
        if (selection.person) {
            if (!personExists(store, *selection.person))
                throw refusal(tr("La personne n°%1 n'existe pas.").arg(*selection.person));
            person = selection.person;
        }
        report.body = hoursStatementReport(store, person, from, to, values);
        break;
    }
    case 6:
        report.body = weeklyPlanningReport(store, requirePerson(store, selection, *info), values);
        break;
    case 17: {
        const qint64 person = requirePerson(store, selection, *info);
        // The modified week is identified by its Monday: dayOfWeek() is 1 only on Monday, and an
        // unset week is refused with the same message.
        if (!selection.week.isValid() || selection.week.dayOfWeek() != 1)
            throw refusal(tr("La semaine modifiée est désignée par la date de son lundi."));
        report.body = modifiedWeekReport(store, person, selection.week, values);
        break;
    }
    case 18:
    case 23: {
        const qint64 person = requirePerson(store, selection, *info);
        const auto [from, to] = requirePeriod(selection, *info);
        // Reports 18 and 23 share one builder. Report 23 groups by week, and only it honours the
        // detail flag, which is given as the text "1".
        report.body = dayListReport(store, person, from, to, number == 23, number == 23 && context.detailFlag == QStringLiteral("1"));
        break;
    }
    case 19:
        report.body = absenceRegister(store, values);
        break;
    case 20:
        report.body = authorisationRegister(store, values);
        break;
    case 21:
        report.body = trainingRegister(store, values);
        break;
    // A catalogued number with no case here is refused like an unavailable report.
    default:
        throw refusal(tr("Le relevé « %1 » n'est pas encore disponible dans cette version du programme.").arg(info->documentTitle));
    }
    return report;
}

} // namespace calvenor::reports
