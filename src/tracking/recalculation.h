// The recalculation of the totals of every week record of actual hours, a
// maintenance command ("Recalcul des heures théoriques dans la saisie des
// heures"):
//
//  1. a record without a Monday (`date_debut` empty) gets the Monday of its
//     week number in the school year: weeks above 34 in the year the school
//     year begins, the others in the next one;
//  2. `Total semaine` is written again from the record's detail rows (Duree x
//     Majoration of the rows that count as working time, added as the week
//     view adds them); a record that has neither a total nor any detail row
//     is an empty leftover and is deleted; a record is never deleted because
//     its total is empty;
//  3. `Total semaine theorique` is computed again from the planning, exactly
//     as the generation of the week computes it, so that a week nobody
//     touched stays "without modification".
//
// Everything is computed first, then written as one piece of work, and only
// the values that change are written.
#pragma once

#include <QString>

#include <functional>

namespace calvenor {
class Store;
}

namespace calvenor::tracking {

struct RecalculationResult {
    int records = 0;     // week records looked at
    int dated = 0;       // records given their Monday
    int deleted = 0;     // empty records deleted
    int totals = 0;      // `Total semaine` written
    int theoretical = 0; // `Total semaine theorique` written
    bool cancelled = false;
};

// Progress while the weeks are computed: done, to do, and the text of the
// status bar ("Recalcul de : Prénom Nom - Date : dd/MM/yyyy - N°
// Enregistrement : n"). Returning false stops before anything is written.
using RecalculationProgress = std::function<bool(int done, int count, const QString &text)>;

// `Recalcul_heure_theorique`. `schoolYear`: the calendar year in which the
// current school year begins. Throws StoreError (nothing written then).
RecalculationResult Recalcul_heure_theorique(Store &store, int schoolYear, const RecalculationProgress &progress = {});

} // namespace calvenor::tracking
