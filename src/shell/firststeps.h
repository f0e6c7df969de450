// What a school sets up before its first planning, and how far it has got:
// the checklist shown after a new database is created (and from the help
// menu).
#pragma once

#include <QString>

namespace calvenor {
class Store;
}

namespace calvenor::firststeps {

struct State {
    bool identity = false; // the school's name is filled in
    bool calendar = false; // the school calendar was looked at and saved
    bool holidays = false; // the school has public holidays
    bool grades = false;   // at least one grade
    bool staff = false;    // at least one person
    bool allDone() const { return identity && calendar && holidays && grades && staff; }
};

// Reads the state from the database (and, for the calendar, from this
// workstation's record of the settings saved with the calendar reviewed).
State readState(Store &store);

// Records that the school calendar of this database was reviewed and saved
// (the settings view calls it). Nothing in the database tells a reviewed
// calendar from the outline a new database starts with.
void markCalendarReviewed(Store &store);

} // namespace calvenor::firststeps
