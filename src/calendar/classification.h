// What kind of day a date is for a person. The order of the tests is the
// precedence between the layers of a planning: contract, public holiday, RTT
// day, school holiday, permanence day, training, absence, absence
// authorisation. Every computation that turns a planning into hours asks this
// first.
#pragma once

#include "calendar/personyear.h"

#include <QDate>
#include <QString>

namespace calvenor::calendar {

// Day types.
namespace daytype {
constexpr int Echec = 0;               // the classification failed
constexpr int Ordinaire = 1;           // ordinary day of school time (also: a refused authorisation)
constexpr int Vacances = 2;            // school-holiday day
constexpr int Permanence = 3;          // permanence day
constexpr int Absence = 4;             // absence on a school-time day
constexpr int AbsenceVacances = 5;     // absence during a school holiday
constexpr int Formation = 6;           // training day
constexpr int Autorisation = 7;        // absence authorisation (not refused)
constexpr int HorsContrat = 8;         // outside the contract period
constexpr int Ferie = 9;               // public holiday on a school-time day
constexpr int FerieVacances = 10;      // public holiday during a school holiday
constexpr int Rtt = 13;                // RTT day
constexpr int AbsenceRtt = 14;         // absence on an RTT day
constexpr int FerieRtt = 15;           // public holiday on an RTT day
} // namespace daytype

// The answer of a classification: the day type with the day's hours, its
// description and its work flag (whether the hours count as time worked).
// For an ordinary day the hours are 0 and the description empty unless a
// layer of the day set them (a refused authorisation leaves its description
// and the hours of the layers beneath it).
struct DayClass {
    int type = daytype::Echec;
    float hours = 0;
    QString description;
    bool work = false;
};

// `Test_rtt`: the person has an RTT day on that date.
bool Test_rtt(const PersonYear &year, const QDate &date);

// `Recherche_type_journee`: classifies the date for the person of `year`.
DayClass Recherche_type_journee(const PersonYear &year, const QDate &date);

// The same for a single day, reading the person's days from the database
// (callers that classify many days read the year once and use the above).
// An unknown person gives type 0. Throws StoreError.
DayClass Recherche_type_journee(Store &store, const QDate &date, qint64 code);

} // namespace calvenor::calendar
