// The annual roll-over: the school year that ends is kept whole in an archive
// (a file beside the database, or a database of its own on a PostgreSQL
// server), the chosen persons' yearly rows are emptied in the working
// database, their contracts move one year on, and, when asked, the next
// school calendar is prepared and the public holidays carried forward.
//
// It runs as one piece of work: the archive is written and verified first,
// then the emptying, the contracts and the calendar are written in one
// transaction; a failure leaves the working database as it was and removes the
// archive it had just made (an archive it was replacing is put back).
#pragma once

#include "admin/dbfiles.h"
#include "calendar/publicholidays.h"
#include "calendar/schoolcalendar.h"
#include "store/store.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace calvenor::admin {

// A row of the person chooser, in the order of the names.
struct RolloverPerson {
    qint64 code = 0;
    QString civilite, nom, prenom;
    QString grade;      // `Libellé emploi`, empty without a grade
    QString categorie;  // the category's name, empty without one
    QDate debut, fin;

    // "M. Martin Paul"
    QString label() const;
};
// Every person, with or without a category or a grade, ordered by name.
QList<RolloverPerson> rolloverCandidates(Store &store);

// The per-person tables the roll-over empties, each with the column naming
// the person. The detail rows of the actual-hours weeks and modified weeks go
// with their weeks.
struct PersonTable {
    QString table;
    QString personColumn;
};
const std::vector<PersonTable> &yearlyPersonTables();

struct RolloverOptions {
    QList<qint64> persons;          // in the order they are processed
    bool prepareCalendar = false;   // "Préparer le nouveau calendrier scolaire"
    bool overwriteArchive = false;  // replace an archive of that year
};

// One line of the roll-over's log.
struct RolloverEvent {
    enum class State { InProgress, Done };
    State state = State::InProgress;
    QString text;
    int step = 0;    // steps done so far
    int steps = 1;   // persons + 2 (work table, calendar)
};
using RolloverProgress = std::function<void(const RolloverEvent &)>;

struct RolloverResult {
    int archivedYear = 0;   // the school year that was archived
    QString archive;        // its file's path (SQLite) or its database's name (PostgreSQL)
    bool archiveOnServer = false;
    int persons = 0;
    int newYear = 0;        // the current school year afterwards
    bool compacted = false; // SQLite: the working file was compacted afterwards
};

// The checks of the open database alone: not an archived year (Refused, with
// the message "Impossible d'effectuer la bascule annuelle…"), a current
// school year (Refused).
void checkRolloverDatabase(Store &store);

// The checks made before anything is written, in this order; each throws
// OperationRefused: the open database is an archived year (Refused), no
// person chosen or an unknown code (BadInput), no current school year
// (Refused), other workstations connected (Busy), the archive of the year
// exists and overwriteArchive is false (Exists).
void checkRollover(Store &store, const RolloverOptions &options);

// Runs the roll-over after checkRollover. `progress` is told of every step
// (it may throw to abandon: the work is then rolled back like a failure).
RolloverResult runRollover(Store &store, const RolloverOptions &options, const RolloverProgress &progress = {});

// The message shown when the roll-over is done.
QString rolloverDoneText(const RolloverResult &result);

// The second step: the current school year's dates and the public holidays
// as the user corrected them. The holidays replace those of `Jour_ferie`
// (rows without a valid date are dropped, a date given twice is kept once).
// Refused (Refusal): a start of classes missing, a holiday period ending before
// it starts, the summer before the start.
void finishRollover(Store &store, const calendar::SchoolYear &currentYear,
                    const std::vector<calendar::SchoolHoliday> &holidays);

} // namespace calvenor::admin
