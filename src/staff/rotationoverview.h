// The overview of week rotations ("Rotation des modèles de semaine"): every
// person who does not work fixed hours against every week of the school
// year, each week painted with the colour of its template, white without a
// template, grey outside the person's contract. Built as a persons x periods
// table (office/periodtable.h): one row per person, one column per week.
#pragma once

#include "office/periodtable.h"

#include <QDate>
#include <QMap>

namespace calvenor {
class Store;
}

namespace calvenor::staff {

// Weeks outside a person's contract.
inline constexpr Colour kWeekOutsideContract = 8421504u; // grey, 0x808080

struct RotationOverview {
    // Rows: the persons, by name; each row's key is the `Code personnel`,
    // read-only when the user holds "Lecture" on the person's category.
    // Columns: the weeks, dated by their Monday, header rows "mm-yy" (merged)
    // and the week number. Cells: value = the week's template (0 = none).
    PeriodTable table;
    // The contract of each row's person (empty: no limit on that side).
    std::vector<std::pair<QDate, QDate>> contracts;
    bool outsideContract(int row, int column) const;

    // The templates by `Code semaine`: name and colour (white without one).
    struct Template {
        QString name;
        Colour colour = 0xFFFFFFu;
    };
    QMap<qint64, Template> templates;
    // The templates the table shows, by name.
    QList<qint64> templatesShown() const;
};

// The weeks shown: from the Monday of the earliest contract start to the
// Monday of the latest contract end among the persons listed, within the
// weeks of the school year that starts in September of `schoolYear` (the
// week that 1 September starts, a Sunday naming the next one, to the week
// that holds 31 August). The persons are those the user may see. One statement reads
// the persons, one the templates, one the weeks of the year.
RotationOverview buildRotationOverview(Store &store, int schoolYear);

// The same reads without building anything: the cost of fetching the rows
// (the floor the overview is measured against). Returns the number of values read.
qint64 readRotationOverviewRows(Store &store, int schoolYear);

} // namespace calvenor::staff
