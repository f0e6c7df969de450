/*
 * Reads the single row of `Etablissement` that the reports print and copies its ten texts into a
 * SchoolIdentity. When the query yields no row, every text stays empty.
 */
#include "reports/school.h"

#include <QSqlQuery>

namespace calvenor::reports {

SchoolIdentity readSchool(Store &store)
{
    auto col = [](const char *name) { return Store::q(QString::fromUtf8(name)); };
    SchoolIdentity s;
    // QString::arg fills at most nine strings in one call. The first call therefore fills %1 to
    // %9, and the second fills %10 (the tenth column) and %11 (the table).
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10 FROM %11")
                                     .arg(col("Libelle"), col("Numéro"), col("Adresse"), col("Adresse 2"), col("Code postal"), col("Ville"),
                                          col("Grade signataire"), col("Nom signatiare"), col("Grade chef"))
                                     .arg(col("Nom chef"), col("Etablissement")));
    if (row.next()) {
        s.Libelle = Store::text(row.value(0));
        s.Numero = Store::text(row.value(1));
        s.Adresse = Store::text(row.value(2));
        s.Adresse_2 = Store::text(row.value(3));
        s.Code_postal = Store::text(row.value(4));
        s.ville = Store::text(row.value(5));
        s.Grade_signataire = Store::text(row.value(6));
        s.Nom_signatiare = Store::text(row.value(7));
        s.Grade_chef = Store::text(row.value(8));
        s.Nom_chef = Store::text(row.value(9));
    }
    return s;
}

} // namespace calvenor::reports
