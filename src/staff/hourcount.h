// What the staff view shows of a person's hours: the results of the frame
// "Calcul des heures théoriques" (the debt of the contract period) and the
// labels of the hour count under the annual planning (what the planning
// yields against that debt, the day counts, the figures of particular local
// authorities). The computations themselves are the calendar rules'; this is
// which of them is shown where, and in which words.
#pragma once

#include "calendar/personyear.h"
#include "calendar/theoretical.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace calvenor::staff {

// ------------------------------------------------ "Calcul des heures théoriques"

// The contract parameters the frame computes from.
struct DurationInputs {
    bool titulaire = true;
    float dureeJour = 7;          // length of the contractual day (non-tenured staff)
    float quotite = 1;            // working-time share
    float heuresPleinTemps = 0;   // annual hours of a full-time post
    QDate debut;                  // the period of the computation
    QDate fin;
    float congesParMois = 2.5f;   // days of leave per month (non-tenured staff)
    float totalHeureTheorique = 0; // the saved `Total_heure_theorique`
};
// The inputs of a stored person.
DurationInputs durationInputs(const calendar::StaffMember &person);

// What the frame shows.
struct DurationDisplay {
    bool tenured = true;
    // The caption beside the tenure's own input: "Heures théorique annuelle
    // pour un plein temps:" (tenured) or "Durée de la journée:".
    QString inputCaption;
    // "Nombre d'heure théorique:": R0 (or the saved hours) for tenured staff,
    // R1 for the others.
    QString theoretical;
    // Non-tenured staff only: "Nombre d'heure de congés:" R2 and "Nombre
    // d'heure à réaliser:" R0 (or the saved hours).
    bool showLeave = false;
    QString leave;
    QString toWork;
    calendar::TheoreticalHours values;
    // What "Enregistrer" stores as `Total_heure_theorique`: the theoretical
    // hours (tenured) or the hours to work (other staff), as shown.
    QString savedText() const { return tenured ? theoretical : toWork; }
};

// `Affiche_duree`(recompute): without recomputing the saved hours are shown
// where the hours to work would be; the other results are always computed.
DurationDisplay Affiche_duree(const DurationInputs &in, bool recompute);

// ------------------------------------------------ the count under the planning

struct CountLine {
    QString caption;
    QString value;
    bool visible = true;
};

struct HourCountLabels {
    CountLine eleve;       // "Heures en présence des éléves : "
    CountLine sansEleve;   // "Heures effectuées pendant les vacances scolaires :"
    CountLine feries;      // "Jours fériés retenus :" (background `couleur ferie`)
    CountLine libre;       // the free label and hours
    CountLine total;       // "Heures totales effectuées dans l'année :"
    CountLine dus;         // "Nombre d'heures théoriques dûs:"
    QString difference;    // "Reste à faire : 12:30" or "Dépassement : 130:15"
    bool showDifference = true;
    QString joursVacance;     // "Nombre de jours de vacances : 50"
    QString joursPermanence;  // "Nombre de jours de permanences : 4"
    QString joursRtt;         // "Nombre de jours de RTT : 2"
    QString estimate;         // the RTT estimate (Ambrevale, Vaudrin) or the authorised leave days (Essaulme)
    bool showEstimate = false;
    bool essaulme = false;
};

// The labels of a count. `libelleLibre`: the person's free label.
HourCountLabels hourCountLabels(const calendar::HourCount &count, const QString &libelleLibre, const QString &authority);

// ------------------------------------------------ hours texts

// Rewrites a typed hours text as hours + ":" + minutes: two-digit minutes
// ("00" when missing or 60 and more), hours on at least two digits ("00" when
// empty); a leading minus sign is kept when `allowMinus` (-0:30 stays
// -00:30). "7" -> "07:00", "7:5" -> "07:05", "7:75" -> "07:00", ":30" -> "00:30".
QString normaliseHoursText(const QString &text, bool allowMinus);

} // namespace calvenor::staff
