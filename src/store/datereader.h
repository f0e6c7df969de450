// Dates, date-times and clock values read through the store, each distinct
// text once: a year's rows repeat the same few hundred dates (every Monday of
// the annual planning, every public holiday of the staff), and turning a text
// into a date costs far more than finding it again.
#pragma once

#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>

namespace calvenor {

class DateReader {
public:
    QDate date(const QVariant &v) { return read(v, m_dates, &Store::date); }
    QDateTime dateTime(const QVariant &v) { return read(v, m_dateTimes, &Store::dateTime); }
    QTime time(const QVariant &v) { return read(v, m_times, &Store::time); }

private:
    template <typename T>
    static T read(const QVariant &v, QHash<QString, T> &seen, T (*convert)(const QVariant &))
    {
        if (v.typeId() != QMetaType::QString)
            return convert(v);
        const QString text = v.toString();
        const auto it = seen.constFind(text);
        if (it != seen.cend())
            return *it;
        const T value = convert(v);
        seen.insert(text, value);
        return value;
    }

    QHash<QString, QDate> m_dates;
    QHash<QString, QDateTime> m_dateTimes;
    QHash<QString, QTime> m_times;
};

} // namespace calvenor
