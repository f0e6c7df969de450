#include "store/optimistic.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <algorithm>

namespace calvenor {

RecordRows::RecordRows(QString subject, QString description)
    : m_subject(std::move(subject)), m_description(std::move(description))
{
}

RecordRows &RecordRows::add(const QString &sql, const QVariantList &values)
{
    m_parts.push_back({sql, values});
    return *this;
}

RecordChanged::RecordChanged(const QString &description, bool removed)
    : StoreError(ErrorCode::RecordChanged,
                 removed ? QStringLiteral("%1 : supprimé(e) par un autre poste").arg(description) : description),
      m_description(description), m_removed(removed)
{
}

namespace {

// One value in a form that depends only on the value: a type mark and its text.
void appendValue(QByteArray &out, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        out += "N;";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        out += "F" + QByteArray::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out += "I" + QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Bool:
        out += v.toBool() ? "B1" : "B0";
        break;
    case QMetaType::QDate:
        out += "D" + v.toDate().toString(Qt::ISODate).toUtf8();
        break;
    case QMetaType::QTime:
        out += "H" + v.toTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
    case QMetaType::QDateTime:
        out += "T" + v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        out += "X" + QByteArray::number(bytes.size()) + ":" + bytes;
        break;
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        out += "S" + QByteArray::number(text.size()) + ":" + text;
        break;
    }
    }
    out += ';';
}

} // namespace

RecordVersion currentVersion(Store &store, const RecordRows &rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int index = 0;
    for (const RecordRows::Part &part : rows.parts()) {
        // Rows are fingerprinted one by one and taken in sorted order, so
        // that the order the engine returns them in does not count.
        std::vector<QByteArray> lines;
        QSqlQuery query = store.select(part.sql, part.values);
        while (query.next()) {
            QByteArray line;
            const int columns = query.record().count();
            for (int i = 0; i < columns; ++i)
                appendValue(line, query.value(i));
            lines.push_back(std::move(line));
        }
        std::sort(lines.begin(), lines.end());
        hash.addData(QByteArray("P") + QByteArray::number(index++) + ':' + QByteArray::number(qsizetype(lines.size())) + '\n');
        for (const QByteArray &line : lines) {
            hash.addData(QByteArray::number(line.size()) + ':');
            hash.addData(line);
        }
    }
    return RecordVersion(hash.result());
}

namespace {

// True when the first part of the record (its main row) has no row any more.
bool mainRowGone(Store &store, const RecordRows &rows)
{
    if (rows.parts().empty())
        return false;
    const RecordRows::Part &main = rows.parts().front();
    QSqlQuery query = store.select(main.sql, main.values);
    return !query.next();
}

} // namespace

VersionedSave::VersionedSave(Store &store, RecordRows rows, RecordVersion *version)
    : m_store(store), m_work(store), m_rows(std::move(rows)), m_version(version)
{
    // The lock first, then the check: another save of the same record either
    // committed before (and is seen here) or waits for this one to end.
    m_store.lockForCheck(QStringLiteral("record:") + m_rows.subject());
    if (m_version && !m_version->isNull() && currentVersion(m_store, m_rows) != *m_version)
        throw RecordChanged(m_rows.description(), mainRowGone(m_store, m_rows));
}

void VersionedSave::commit()
{
    const RecordVersion saved = m_version ? currentVersion(m_store, m_rows) : RecordVersion();
    m_work.commit();
    if (m_version)
        *m_version = saved;
}

} // namespace calvenor
