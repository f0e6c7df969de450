#include "support/fixtures.h"

namespace calvenor::test {

std::shared_ptr<const calendar::SchoolCalendar> schoolYear2024()
{
    calendar::SchoolYear y;
    y.debutAnnee = QDate(2024, 9, 2);
    y.debutToussaint = QDate(2024, 10, 19);
    y.finToussaint = QDate(2024, 11, 4);
    y.debutNoel = QDate(2024, 12, 21);
    y.finNoel = QDate(2025, 1, 6);
    y.debutFevrier = QDate(2025, 2, 8);
    y.finFevrier = QDate(2025, 2, 24);
    y.debutPaques = QDate(2025, 4, 5);
    y.finPaques = QDate(2025, 4, 22);
    y.finAnnee = QDate(2025, 7, 5);
    y.anneeEnCours = true;
    return std::make_shared<const calendar::SchoolCalendar>(std::vector<calendar::SchoolYear>{y});
}

} // namespace calvenor::test
