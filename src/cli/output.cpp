// What every command shares in its output: the JSON document on standard
// output and the one-line messages on standard error.
#include "cli/commands.h"

#include "store/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace calvenor::cli {

namespace {

// The first key whose number JSON cannot hold, or empty.
QString unwritableNumber(const QJsonValue &value, const QString &where)
{
    // A top-level non-finite number would return the empty path; printJson only ever passes an
    // object.
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        return where;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Object keys are joined with "." and array items take "[i]": {"a":{"b":[1, inf]}}
            // yields "a.b[1]". The first one found in iteration order is returned.
            const QString found = unwritableNumber(it.value(), where.isEmpty() ? it.key() : where + QLatin1Char('.') + it.key());
            if (!found.isEmpty())
                return found;
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString found = unwritableNumber(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i));
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

} // namespace

void printJson(QTextStream &out, const QJsonObject &object)
{
    // Checked before anything is written, so a refused document never leaves partial output on
    // standard output.
    const QString bad = unwritableNumber(object, QString());
    if (!bad.isEmpty())
        throw StoreError(ErrorCode::ValueOutOfRange, QStringLiteral("valeur infinie ou indéterminée pour « %1 »").arg(bad));
    // Compact form keeps the whole document on one line, followed by one newline.
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
}

void requireNoArguments(const QString &command, const QStringList &args)
{
    // Every extra word is quoted back in the message, joined by spaces.
    if (!args.isEmpty())
        throw UsageError{QStringLiteral("%1 n'attend aucun argument, pas « %2 »").arg(command, args.join(QLatin1Char(' ')))};
}

QDate parseDate(const QString &text)
{
    // The pattern demands the exact 4-2-2 digit shape, so "2024-6-5" is refused. fromString then
    // rejects impossible dates such as 2024-02-30.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate d = shape.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!d.isValid())
        throw UsageError{QStringLiteral("date invalide « %1 » : attendu AAAA-MM-JJ").arg(text)};
    return d;
}

qint64 parseKey(const QString &text, const QString &what)
{
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 12 " gives 12. Zero, negative numbers and
    // non-numbers are refused.
    const qint64 key = text.trimmed().toLongLong(&ok);
    if (!ok || key <= 0)
        throw UsageError{QStringLiteral("%1 invalide « %2 » : attendu un nombre entier positif").arg(what, text)};
    return key;
}

QString oneLine(const QString &text)
{
    // Collapses each run of line breaks, tabs and Unicode line or paragraph separators into one
    // space, then trims the ends: "a\r\nb\n" becomes "a b".
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\v\\f\\x{2028}\\x{2029}]+"));
    QString line = text;
    line.replace(breaks, QStringLiteral(" "));
    return line.trimmed();
}

} // namespace calvenor::cli
