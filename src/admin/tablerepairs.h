// The table repairs of the menu "Gestion avancée de la base de données":
// faults that older versions of the program, or hands in the database, left
// in the schedules. Each repair is one piece of work and says how much it
// changed. (The fourth, the sector reset, is resetSectorsInSchedules of the
// reference lists.)
#pragma once

#include "store/store.h"

namespace calvenor::admin {

// Permanence days entered twice: of the rows of one person on one day in
// `Jours_travailles`, the one with the smallest `Numero jour` stays. Returns
// the number of rows removed.
int removeDuplicatePermanenceDays(Store &store);

struct ScheduleRepair {
    int factors = 0;     // empty `Majoration` set to 1
    int sectors = 0;     // empty `Numero secteur activite` set to the " Aucun" sector
    int emptyRows = 0;   // rows of duration 0 removed (weekly planning only)
};
// `Planning_hebdo`: empty factors and activity sectors filled in, rows of
// duration 0 removed.
ScheduleRepair repairWeeklyPlanning(Store &store, qint64 noActivitySector);
// `Detail_modele_semaine`: empty factors and activity sectors filled in.
ScheduleRepair repairTemplateActivities(Store &store, qint64 noActivitySector);

// `Horaire_reel`: each week's `date_debut` becomes the Monday of its week
// `Numero semaine` in the week-year of the date it holds (a week 1 that starts
// in December keeps its December Monday). Rows without a date or with a week
// number outside 1-53 are left alone. Returns the number of rows changed.
int repairActualHoursWeekDates(Store &store);

} // namespace calvenor::admin
