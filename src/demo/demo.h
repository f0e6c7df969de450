// The demonstration school: a realistic French secondary school for the
// current school year, to try the program and to measure it. The same seed
// gives the same school.
#pragma once

#include <QDate>
#include <QString>

namespace calvenor {
class Store;
}

namespace calvenor::demo {

struct DemoOptions {
    int persons = 40;
    quint64 seed = 1;
    // Fixes the school year (the one in progress on that day, from August on).
    QDate today = QDate::currentDate();
};

struct DemoSummary {
    int schoolYear = 0;
    int persons = 0;
    int templates = 0;
    int annualWeeks = 0;
    int publicHolidays = 0;       // rows of `Jour_ferie_personnel`
    int rttDays = 0;
    int leaveDays = 0;
    int modifiedWeeks = 0;
    int permanenceDays = 0;
    int absences = 0;
    int authorisations = 0;
    int trainings = 0;
    int onCallDays = 0;
    int actualWeeks = 0;          // week records of actual hours (`Horaire_reel`)
};

// Fills a database created at the current schema that has no staff yet: the
// school's identity, the school calendar of the year and of the next one, the
// public holidays, sectors, ranks, week templates, permanence-day models, and
// the staff with everything their year holds. One piece of work. Throws
// StoreError (DatabaseExists when the database already has staff).
DemoSummary generateDemoSchool(Store &store, const DemoOptions &options);

} // namespace calvenor::demo
