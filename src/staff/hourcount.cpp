/*
 * Turns the calendar's hour computations into what the staff view shows. durationInputs copies a
 * stored person's contract fields. Affiche_duree runs the theoretical-hours computation and places
 * its results according to tenure. hourCountLabels maps the planning's hour count onto captioned
 * lines, and for one authority it swaps the hour lines for day counts. normaliseHoursText rewrites
 * a typed hours entry into the "hh:mm" form. Every hours figure is shown through
 * durationAsClockText.
 */
#include "staff/hourcount.h"

#include "calendar/schoolcalendar.h"
#include "store/timevalues.h"

#include <cmath>

namespace calvenor::staff {

DurationInputs durationInputs(const calendar::StaffMember &p)
{
    DurationInputs in;
    in.titulaire = p.titulaire;
    in.dureeJour = p.dureeJourContractuel;
    in.quotite = p.quotite;
    in.heuresPleinTemps = p.totalTempsTravailAnnuel;
    in.debut = p.debut;
    in.fin = p.fin;
    in.congesParMois = p.nbreJourCongeMois;
    in.totalHeureTheorique = p.totalHeureTheorique;
    return in;
}

DurationDisplay Affiche_duree(const DurationInputs &in, bool recompute)
{
    DurationDisplay d;
    // The computation always runs, whatever `recompute` says; that flag only chooses which figure
    // stands for the debt.
    d.values = calendar::Calcul_heures_annuelle_theorique(in.titulaire, in.dureeJour, in.quotite, in.heuresPleinTemps, in.debut,
                                                          in.fin, in.congesParMois);
    d.tenured = in.titulaire;
    // With recompute the debt is the freshly computed R0; without it, the saved total, so opening
    // a record does not overwrite what was stored.
    const QString debt = durationAsClockText(recompute ? d.values.R0 : in.totalHeureTheorique);
    // Tenured staff see the debt as their theoretical hours and no leave lines. The others see R1
    // as theoretical, R2 as leave and the debt as the hours to work.
    if (in.titulaire) {
        d.inputCaption = QStringLiteral("Heures théorique annuelle pour un plein temps:");
        d.theoretical = debt;
        d.showLeave = false;
    } else {
        d.inputCaption = QStringLiteral("Durée de la journée:");
        d.theoretical = durationAsClockText(d.values.R1);
        d.leave = durationAsClockText(d.values.R2);
        d.toWork = debt;
        d.showLeave = true;
    }
    return d;
}

HourCountLabels hourCountLabels(const calendar::HourCount &c, const QString &libelleLibre, const QString &authority)
{
    HourCountLabels l;
    auto hours = [](float v) { return durationAsClockText(v); };
    l.eleve = {QStringLiteral("Heures en présence des éléves : "), hours(c.Compteur_heure_en_presence_eleve)};
    l.sansEleve = {QStringLiteral("Heures effectuées pendant les vacances scolaires :"), hours(c.Compteur_heure_permanence)};
    l.feries = {QStringLiteral("Jours fériés retenus :"), hours(c.Compteur_jour_ferie)};
    l.libre = {libelleLibre, hours(c.Compteur_ajustement_particulier)};
    l.total = {QStringLiteral("Heures totales effectuées dans l'année :"), hours(c.Compteur_total_heure)};
    l.dus = {QStringLiteral("Nombre d'heures théoriques dûs:"), hours(c.Compteur_total_theorique)};
    l.difference = c.differenceText();
    // The three day texts are taken only when all three are present; otherwise they stay empty.
    if (c.dayCountTexts.size() >= 3) {
        l.joursVacance = c.dayCountTexts.at(0);
        l.joursPermanence = c.dayCountTexts.at(1);
        l.joursRtt = c.dayCountTexts.at(2);
    }
    // For this authority, the two first lines are rewritten from hours to day counts and every
    // other hour line is hidden. Its estimate is the leave-days text, shown only when that text is
    // non-empty.
    if (authority == calendar::authority::essaulme) {
        // Days instead of hours: working days and public holidays in the
        // places of the two first hour figures; no holiday hours, no free
        // hours, no debt.
        l.essaulme = true;
        l.eleve = {QStringLiteral("Nombre de jours de travail :"), QString::number(c.days.workingDays)};
        l.sansEleve = {QStringLiteral("Nombre de jours de ferie :"), QString::number(c.days.publicHolidayDays)};
        l.feries.visible = false;
        l.libre.visible = false;
        l.total.visible = false;
        l.dus.visible = false;
        l.showDifference = false;
        l.estimate = c.leaveDaysText;
        l.showEstimate = !c.leaveDaysText.isEmpty();
    } else if (!c.rttEstimateText.isEmpty()) {
        l.estimate = c.rttEstimateText;
        l.showEstimate = true;
    }
    return l;
}

QString normaliseHoursText(const QString &text, bool allowMinus)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign is always stripped from the text, and it comes back only when `allowMinus` is set.
    if (t.startsWith(QLatin1Char('-'))) {
        negative = allowMinus;
        t.remove(0, 1);
    }
    QString hoursPart = t;
    QString minutesPart;
    const int colon = int(t.indexOf(QLatin1Char(':')));
    if (colon >= 0) {
        hoursPart = t.left(colon);
        minutesPart = t.mid(colon + 1);
    }
    // Keeps digits only, so "7h30" with no colon becomes hours "730" and gives "730:00".
    auto digits = [](const QString &s) {
        QString d;
        for (QChar ch : s)
            if (ch.isDigit())
                d += ch;
        return d;
    };
    hoursPart = digits(hoursPart);
    minutesPart = digits(minutesPart);
    // At most nine digits are read, which always fits in a qint64. Minutes of 60 or more give
    // "00": "7:75" -> "07:00".
    const qint64 minutes = minutesPart.isEmpty() ? 0 : minutesPart.left(9).toLongLong();
    const QString mm = minutes >= 60 ? QStringLiteral("00") : QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    // The numeric round trip drops leading zeros ("007" -> "7"); the loop below pads back to two
    // digits, so "7" -> "07".
    QString hh = hoursPart.isEmpty() ? QStringLiteral("0") : QString::number(hoursPart.left(9).toLongLong());
    while (hh.size() < 2)
        hh.prepend(QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + hh + QLatin1Char(':') + mm;
}

} // namespace calvenor::staff
