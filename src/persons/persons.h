// The staff as every subsystem sees a person: names compared as a French
// reader does, and the few facts of a person's record that counts, tables
// and permanence days need (category, contract period). The staff record
// itself, with its saving, is the staff subsystem's (staff/personnel.h).
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace calvenor {
class Store;
}

namespace calvenor::persons {

// A text for comparing names: accents, case and ligatures dropped, the
// typographic apostrophe read as the plain one ("Lefèvre" -> "lefevre").
QString foldForSearch(const QString &text);

// The person's staff category (`Id_categorie`); empty for none or an unknown person.
std::optional<qint64> personCategory(Store &store, qint64 code);

// The person's contract period (`Debut`, `Fin`; a date not known is
// invalid, that side unbounded); empty for an unknown person.
struct ContractPeriod {
    QDate debut;
    QDate fin;
};
std::optional<ContractPeriod> contractPeriod(Store &store, qint64 code);

} // namespace calvenor::persons
