/*
 * Implements the shared person helpers: one function folds names for comparison, and two functions
 * each read one row of `Personnel` by `Code personnel` through the store. The folding takes a fast
 * path for plain ASCII text and a Unicode path for everything else.
 */
#include "persons/persons.h"

#include "store/store.h"

#include <QSqlQuery>

namespace calvenor::persons {

// A single scan looks for any code point at or above 0x80, and the ASCII path is taken only when
// there is none.
QString foldForSearch(const QString &text)
{
    // Plain ASCII (most names) needs no decomposition: lower case, and the
    // grave accent read as the apostrophe.
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        QString out = text.toLower();
        out.replace(QLatin1Char('`'), QLatin1Char('\''));
        return out;
    }
    // Compatibility decomposition splits an accented letter into its base and a combining mark.
    // For example, "è" becomes "e" plus a grave mark, and the mark is skipped below, which leaves
    // "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            break;
        }
        // The characters Œ, Æ and ß do not decompose into separate letters, so they are spelled
        // out here. The apostrophe variants are mapped to the plain apostrophe, as in the ASCII
        // path.
        switch (c.unicode()) {
        case 0x0152: // Œ
        case 0x0153: // œ
            out += QStringLiteral("oe");
            continue;
        case 0x00C6: // Æ
        case 0x00E6: // æ
            out += QStringLiteral("ae");
            continue;
        case 0x00DF: // ß
            out += QStringLiteral("ss");
            continue;
        case 0x2019: // ’
        case 0x2018: // ‘
        case 0x02BC: // ʼ
        case 0x00B4: // ´
        case 0x0060: // `
            out += QLatin1Char('\'');
            continue;
        default:
            break;
        }
        // Case folding is used here instead of toLower because it also handles non-ASCII letters;
        // for ASCII both give the same result.
        out += c.toCaseFolded();
    }
    return out;
}

std::optional<qint64> personCategory(Store &store, qint64 code)
{
    const QVariant category = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                               .arg(Store::q(QStringLiteral("Id_categorie")), Store::q(QStringLiteral("Personnel")),
                                                    Store::q(QStringLiteral("Code personnel"))),
                                           {code});
    // An invalid value and a NULL both give an empty result. This means a missing person and a
    // person without a category are not told apart.
    if (!category.isValid() || category.isNull())
        return std::nullopt;
    return category.toLongLong();
}

std::optional<ContractPeriod> contractPeriod(Store &store, qint64 code)
{
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                   .arg(Store::q(QStringLiteral("Debut")), Store::q(QStringLiteral("Fin")),
                                        Store::q(QStringLiteral("Personnel")), Store::q(QStringLiteral("Code personnel"))),
                               {code});
    // Only the first row is read. When the query returns no row, the code is treated as an unknown
    // person.
    if (!q.next())
        return std::nullopt;
    return ContractPeriod{Store::date(q.value(0)), Store::date(q.value(1))};
}

} // namespace calvenor::persons
