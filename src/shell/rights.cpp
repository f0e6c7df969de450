/*
 * Answers the rights questions of the staff views. When the login set no user code, every answer
 * is unrestricted; otherwise each question reads the user's rows in Droit again. accessLevel backs
 * canRead and canWrite. readableCategories backs both the gate and the SQL condition built for
 * staff queries.
 */
#include "shell/rights.h"

#include <QSqlQuery>

namespace calvenor {

namespace {

QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

} // namespace

QStringList accessLevelTexts()
{
    return {QStringLiteral("Aucun"), QStringLiteral("Lecture"), QStringLiteral("Ecriture")};
}

QString accessLevelText(AccessLevel level)
{
    // The enum's values 0, 1 and 2 index this list, so the enum and accessLevelTexts must keep the
    // same order.
    return accessLevelTexts().at(int(level));
}

AccessLevel accessLevelFromText(const QString &text)
{
    const QString t = text.trimmed();
    // Surrounding blanks and case are ignored, so " lecture " reads as Lecture.
    if (t.compare(QLatin1String("Ecriture"), Qt::CaseInsensitive) == 0)
        return AccessLevel::Ecriture;
    if (t.compare(QLatin1String("Lecture"), Qt::CaseInsensitive) == 0)
        return AccessLevel::Lecture;
    return AccessLevel::Aucun;
}

bool rightsApply(const SharedValues &values)
{
    // The login sets the user's code; it happens only when the database asked
    // for one at start-up, and holds for the whole run.
    return values.Code_utilisateur.has_value();
}

bool isAdministrator(const SharedValues &values)
{
    return !rightsApply(values) || values.Droit_utilisateur == rightAdministrator;
}

AccessLevel accessLevel(Store &store, qint64 categoryId, const SharedValues &values)
{
    if (!rightsApply(values))
        return AccessLevel::Ecriture;
    const QVariant level = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                            .arg(col("Niveau_droit"), col("Droit"), col("Id_user"), col("Id_categorie")),
                                        {*values.Code_utilisateur, categoryId});
    return accessLevelFromText(Store::text(level));
}

bool canRead(Store &store, qint64 categoryId, const SharedValues &values)
{
    return accessLevel(store, categoryId, values) != AccessLevel::Aucun;
}

bool canWrite(Store &store, qint64 categoryId, const SharedValues &values)
{
    return accessLevel(store, categoryId, values) == AccessLevel::Ecriture;
}

std::optional<QList<qint64>> readableCategories(Store &store, const SharedValues &values)
{
    if (!rightsApply(values))
        return std::nullopt;
    QSqlQuery rows = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                                      .arg(col("Id_categorie"), col("Niveau_droit"), col("Droit"), col("Id_user")),
                                  {*values.Code_utilisateur});
    QList<qint64> categories;
    while (rows.next()) {
        // Categories at Aucun are dropped. Rows come sorted by key, so rows 3:Lecture, 5:Aucun,
        // 7:Ecriture give [3, 7].
        if (accessLevelFromText(Store::text(rows.value(1))) != AccessLevel::Aucun)
            categories.append(rows.value(0).toLongLong());
    }
    return categories;
}

bool hasAnyCategoryRight(Store &store, const SharedValues &values)
{
    const std::optional<QList<qint64>> categories = readableCategories(store, values);
    // No list means no restriction, so it passes the gate like a non-empty list.
    return !categories || !categories->isEmpty();
}

QString categoryCondition(Store &store, const QString &quotedColumn, QVariantList &bound,
                          const SharedValues &values)
{
    const std::optional<QList<qint64>> categories = readableCategories(store, values);
    if (!categories)
        return QString();
    // A condition that is always false returns no staff and keeps the query valid, where an empty
    // IN list would not be valid SQL.
    if (categories->isEmpty())
        return QStringLiteral("(1 = 0)");
    // The keys go after whatever the caller has already bound, so the condition must take its
    // parameters at that point of the statement. For [3, 7] this gives one placeholder per key,
    // with 3 and then 7 appended.
    for (qint64 c : *categories)
        bound.append(c);
    return QStringLiteral("(%1 IN (%2))").arg(quotedColumn, placeholders(int(categories->size())));
}

} // namespace calvenor
