// The daily timetable, "Affichage des emplois du temps": what every person in
// contract is planned to do on one day, or on the five working days of a
// week, half hour by half hour. Each planned activity is a coloured band with
// its description; school holidays, permanence days and public holidays are
// bands of their own; the name takes a colour on a day of absence, training
// or absence authorisation. Only the theoretical planning is read (weekly
// plannings, week templates, modified weeks, permanence days, public
// holidays), never the hours actually worked.
//
// The timetable is a persons x periods table (office/periodtable.h): two
// header rows (the day, the time every two hours, or four in a week) over 32
// half-hour columns a day from 06:00 to 22:00.
#pragma once

#include "office/periodtable.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace calvenor {
class Store;
struct SharedValues;
}

namespace calvenor::reports {

// Half-hour columns of one day: 06:00 to 22:00.
inline constexpr int timetableColumnsPerDay = 32;

// The colours the timetable takes from the settings.
struct TimetableColours {
    Colour holiday = 12632319u;           // `Couleur_vacance`
    Colour publicHoliday = 65280u;        // `couleur ferie`
    Colour publicHolidayNotCounted = 0x8000000Fu; // `couleur_jour_ferie_non_retenu`
    Colour absence = 0xFFFFFFu;           // `Couleur absence`
    Colour training = 0xFFFFFFu;          // `couleur formation`
    Colour authorisation = 0xFFFFFFu;     // `couleur autorisation absence`
    bool geographic = true;               // bands take the geographic sector's colour (else the activity sector's)

    static TimetableColours from(const SharedValues &values);
};

// An activity sector as the sector panel shows it, with `Affichage_edt`.
struct SectorDisplay {
    qint64 number = 0;
    QString name;
    QString description;
    std::optional<Colour> colour;
    bool shown = true;
};
// Every activity sector, by name.
QList<SectorDisplay> readSectorDisplay(Store &store);
// Writes the display flags of the list (administrators only: the flags are
// shared by every user; Refusal otherwise).
void storeSectorDisplay(Store &store, const QList<SectorDisplay> &sectors);
// "Mettre tous les secteurs à oui" / "... à non" (administrators only).
void setAllSectorsDisplay(Store &store, bool shown);
// Whether the current user may change the shared flags.
bool canChangeSectorDisplay();

struct TimetableRequest {
    QDate day;                        // `Jour_edt`
    bool weekly = false;              // the five working days of the day's week
    std::optional<qint64> category;   // a staff category; nothing: "Tous"
    // The user's own display choice for this session (sector -> shown), in
    // place of the stored flags; nothing: the stored flags.
    std::optional<QHash<qint64, bool>> display;
};

struct TimetableBand {
    int day = 0;          // days after the first day shown
    QTime start;
    QTime end;
    int firstColumn = 0;  // columns of the table (0 = 06:00 of the first day)
    int lastColumn = 0;
    QString text;         // the description, line breaks as " - "
    Colour colour = 0xFFFFFFu;
    QString times() const; // "De 08:00 à 12:00"
};

struct TimetablePerson {
    qint64 code = 0;
    QString label;          // "NOM Prénom"
    std::optional<Colour> nameColour; // absence, training or authorisation
    std::vector<TimetableBand> bands; // in drawing order (a later band covers an earlier one)
};

struct Timetable {
    QDate first;         // the day shown, or the Monday of its week
    int days = 1;        // 1 or 5
    bool weekly = false;
    std::vector<TimetablePerson> persons; // by name

    QDate last() const { return first.addDays(days - 1); }
    // "Emploi du temps pour le lundi 06 octobre 2025", or "Emploi du temps du
    // lundi 06 octobre 2025 au vendredi 10 octobre 2025".
    QString title() const;
    const TimetablePerson *person(qint64 code) const;
};

// The columns of a band of a day `day` days after the first one: the half
// hour of its start (never before the day's first column) to the half hour
// before its end (never past the day's last column; an end earlier than the
// start runs to the day's end). A band shorter than half an hour covers its
// start column only. Nothing when it starts after the day's last column.
std::optional<std::pair<int, int>> bandColumns(int day, const QTime &start, const QTime &end);

// Reads the timetable. Throws StoreError.
Timetable loadTimetable(Store &store, const TimetableRequest &request, const TimetableColours &colours);

// The timetable as a table: a row per person (hidden when nothing is drawn on
// it), the name coloured when the day asks for it, merged bands, tooltips
// "De 08:00 à 12:00 Ménage"; in a week Tuesdays and Thursdays are shaded.
PeriodTable timetableTable(const Timetable &timetable);

// The categories offered by the timetable's list: those the user may see
// (every category without a login), by name.
struct CategoryChoice {
    qint64 key = 0;
    QString name;
};
QList<CategoryChoice> timetableCategories(Store &store);

} // namespace calvenor::reports
