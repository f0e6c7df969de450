// The request for an absence authorisation, printed from the staff record
// for one authorisation: the school's heading and logo, the person, the
// period, whether the time is to be deducted from the person's annual hours,
// and the places where the school's managers give their opinion and sign.
#pragma once

#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace calvenor::staff {

struct AuthorisationForm {
    // The school (`Etablissement`).
    QString libelle, adresse, adresse2, codePostal, ville;
    QString gradeSignataire, nomSignataire, gradeChef, nomChef;
    QString logoPath; // an existing picture file, or empty: no logo

    // The person.
    QString civilite, nom, prenom;
    QString libelleEmploi; // the rank's `Libellé emploi`, " " when the person has none
    QString annualHours;   // the theoretical hours as shown by the record ("1607:00")

    // The authorisation.
    QString type;
    QString motif;
    QString statut;
    QDateTime debut;
    QDateTime fin;

    QDate today;

    // "Montreuil, le 06 octobre 2025 "
    QString placeAndDate() const;
    // "Du lundi 06 octobre 2025 08:00 au lundi 06 octobre 2025 18:00"
    QString periodText() const;
    // "sera déduite du volume des 1607:00 heures annualisées"
    QString deductedText() const;
    // "ne sera pas déduite des 1607:00 heures annualisées"
    QString notDeductedText() const;
};

// The logo of the workstation's settings (INI `Path_logo` of `Etablissement`),
// or empty when that file does not exist.
QString schoolLogoPath();

// Reads what the request shows for one authorisation; nothing when the
// authorisation no longer exists.
std::optional<AuthorisationForm> loadAuthorisationForm(Store &store, qint64 authorisation,
                                                       const QString &annualHours, const QString &logoPath,
                                                       const QDate &today = QDate::currentDate());

} // namespace calvenor::staff
