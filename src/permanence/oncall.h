// On-call weekends ("astreintes"): some staff take turns being on call for a
// weekend. A weekend is one row of `Astreintes` for the person and the
// Saturday; only persons whose record carries `Astreinte` may be on call.
// The planning of a school year lists those persons against the Saturdays
// from the first one after 1 September (1 September itself never counts) to
// the last one on or before 1 September of the next year.
#pragma once

#include "shell/rights.h"
#include "shell/sharedvalues.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <vector>

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

// The Saturdays of the on-call planning of the school year that begins in
// September of `year`.
std::vector<QDate> onCallSaturdays(int year);

struct OnCallPerson {
    qint64 code = 0;
    QString name; // `Nom` + " " + `Prénom`
    QString toolTip; // name, category and contract, which tell namesakes apart
    AccessLevel level = AccessLevel::Ecriture;
    int count = 0; // on-call weekends among the planning's Saturdays
};

struct OnCallTable {
    int year = 0;
    std::vector<QDate> saturdays;
    std::vector<OnCallPerson> persons; // by name
    // The on-call weekends of each row, as indexes into `saturdays`.
    std::vector<QSet<int>> marks;

    bool isOnCall(int row, int column) const;
    int rowOf(qint64 person) const;
    int columnOf(const QDate &saturday) const;
};

// The persons who may be on call (`Astreinte`) in the categories the user may
// see, by name, with their weekends of the school year.
OnCallTable loadOnCallTable(Store &store, int year, const SharedValues &values = shared());

// True when the person is on call the weekend of that Saturday.
bool isOnCall(Store &store, qint64 person, const QDate &saturday);

// Gives (on) or takes away (off) the weekend of a Saturday, deciding from the
// stored rows: giving a weekend the person already has, or taking away one
// the person does not have, changes nothing. Returns whether a row was added
// or removed. Refusals: a date that is not a Saturday, an unknown person, a
// person who may not be on call (`Astreinte` false), a user without "Ecriture" on
// the person's category.
bool setOnCall(Store &store, qint64 person, const QDate &saturday, bool on, const SharedValues &values = shared());
// The double-click: gives the weekend when the person does not have it,
// takes it away otherwise. Returns the new state.
bool toggleOnCall(Store &store, qint64 person, const QDate &saturday, const SharedValues &values = shared());

} // namespace calvenor::permanence
