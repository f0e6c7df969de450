/*
 * Describes four activity tables through one ActivityTable record of table and column names, and
 * reads, writes, lists and totals activity rows through that description, so the same code serves
 * week templates, fixed weekly plans, modified weeks and actual hours. The helpers in between
 * convert clock times, decimal hours, factors, comments and the key text hidden in a grid cell.
 * Each editing function runs in one transaction and returns an ActivityChange of the rows it
 * removed and added. applyChange replays that change forward or backward, which makes it the undo
 * and redo of every edit.
 */
#include "weeks/activity.h"

#include "store/timevalues.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace calvenor::weeks {

namespace {

// Only the day, start and end column names differ between spaced and underscored spelling. The
// overtime names stay empty here, so valueColumns, rowValues and readRow leave those columns out
// unless a table sets them afterwards.
ActivityTable makeTable(const QString &table, const QString &key, const QString &owner, bool underscores,
                        const QString &activitySector, const QString &geographicSector)
{
    ActivityTable t;
    t.table = table;
    t.key = key;
    t.owner = owner;
    t.weekday = underscores ? QStringLiteral("Jour_semaine") : QStringLiteral("Jour semaine");
    t.start = underscores ? QStringLiteral("Heure_debut") : QStringLiteral("Heure debut");
    t.end = underscores ? QStringLiteral("Heure_fin") : QStringLiteral("Heure fin");
    t.duration = QStringLiteral("Duree");
    t.comment = QStringLiteral("Description");
    t.workTime = QStringLiteral("Temps_travail");
    t.activitySector = activitySector;
    t.geographicSector = geographicSector;
    t.factor = QStringLiteral("Majoration");
    return t;
}

// Every table and column name passes through this before going into SQL; several names, such as
// "Numero detail", contain spaces.
QString q(const QString &name) { return Store::q(name); }

// A null or missing column gives nullopt; a numeric value is rounded to the nearest whole key.
std::optional<qint64> optionalKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return qint64(std::llround(Store::number(v)));
}

// Keeps only the low 32 bits of the rounded value, so a colour read as a wider or negative number
// still fits.
std::optional<Colour> optionalColour(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Colour(qint64(std::llround(Store::number(v))) & 0xFFFFFFFF);
}

// Sector keys are written as doubles, and an absent key is written as NULL.
QVariant keyValue(const std::optional<qint64> &k)
{
    return k ? QVariant(double(*k)) : QVariant();
}

// Columns are read by name, so their order in the SELECT does not matter. A null factor reads as
// 1.0, so weightedHours counts the plain duration. In a dated table the day column holds a date,
// and the weekday comes from it with Monday as 1; an invalid date gives 0, which totalsOf leaves
// out of every day.
Activity readRow(const QSqlQuery &row, const ActivityTable &t)
{
    Activity a;
    a.key = row.value(t.key).toLongLong();
    a.owner = row.value(t.owner).toLongLong();
    a.weekday = row.value(t.weekday).toInt();
    a.start = Store::time(row.value(t.start));
    a.end = Store::time(row.value(t.end));
    a.duration = Store::single(row.value(t.duration));
    const QVariant comment = row.value(t.comment);
    a.comment = comment.isNull() ? QString() : Store::text(comment);
    a.workTime = Store::boolean(row.value(t.workTime));
    a.activitySector = optionalKey(row.value(t.activitySector));
    a.geographicSector = optionalKey(row.value(t.geographicSector));
    const QVariant factor = row.value(t.factor);
    a.factor = factor.isNull() ? 1.0f : Store::single(factor);
    if (t.dated()) {
        a.day = Store::date(row.value(t.weekday));
        a.weekday = a.day.isValid() ? a.day.dayOfWeek() : 0;
    }
    if (!t.overtime.isEmpty()) {
        a.overtime = row.value(t.overtime).toInt();
        a.overtimeSettled = Store::boolean(row.value(t.overtimeSettled));
    }
    return a;
}

// The order must match valueColumns exactly, because insert and update bind these values by
// position. A dated table gets the date in the day column, or NULL when the date is invalid.
QVariantList rowValues(const ActivityTable &t, const Activity &a)
{
    QVariantList values{a.owner,
            t.dated() ? (a.day.isValid() ? QVariant(a.day) : QVariant()) : QVariant(a.weekday),
            a.start.isValid() ? QVariant(a.start) : QVariant(),
            a.end.isValid() ? QVariant(a.end) : QVariant(),
            a.duration,
            a.comment.isNull() ? QVariant() : QVariant(a.comment),
            a.workTime,
            keyValue(a.activitySector),
            keyValue(a.geographicSector),
            a.factor};
    if (!t.overtime.isEmpty())
        values << a.overtime << a.overtimeSettled;
    return values;
}

// Gives the key first and then the value columns, each prefixed with the alias ("d." for the join
// in listActivities).
QString selectColumns(const ActivityTable &t, const QString &alias)
{
    QStringList cols;
    cols << alias + q(t.key);
    for (const QString &c : t.valueColumns())
        cols << alias + q(c);
    return cols.join(QStringLiteral(", "));
}

// Thrown inside pasteActivity before its commit, so the transaction is never committed.
[[noreturn]] void missingSource()
{
    throw StoreError(ErrorCode::SqlError, QStringLiteral("l'activité copiée n'existe plus"));
}

} // namespace

// Holds every column except the key. The overtime pair is appended only when the table names it;
// of the four descriptions here, only actualHours does.
QStringList ActivityTable::valueColumns() const
{
    QStringList columns{owner, weekday, start, end, duration, comment, workTime, activitySector, geographicSector, factor};
    if (!overtime.isEmpty())
        columns << overtime << overtimeSettled;
    return columns;
}

// Each description is built once, on its first call, and shared by every caller afterwards.
const ActivityTable &ActivityTable::templates()
{
    static const ActivityTable t = makeTable(QStringLiteral("Detail_modele_semaine"), QStringLiteral("Numero detail"),
                                             QStringLiteral("Code semaine"), false,
                                             QStringLiteral("Numero secteur activite"),
                                             QStringLiteral("Numero secteur geographique"));
    return t;
}

const ActivityTable &ActivityTable::fixedWeekly()
{
    static const ActivityTable t = makeTable(QStringLiteral("Planning_hebdo"), QStringLiteral("Numero planning_hebdo"),
                                             QStringLiteral("Code personnel"), false,
                                             QStringLiteral("Numero secteur activite"),
                                             QStringLiteral("Numero secteur geographique"));
    return t;
}

const ActivityTable &ActivityTable::modifiedWeeks()
{
    static const ActivityTable t = makeTable(QStringLiteral("Detail_semaine_modifie"),
                                             QStringLiteral("Id_detail_semaine_modifie"),
                                             QStringLiteral("Id_semaine_modifie"), true, QStringLiteral("Id_sa"),
                                             QStringLiteral("Id_sg"));
    return t;
}

// Uses "Jour" as the day column and fills the owner table, owner key and Monday column that
// ownerDay reads. It also fills the two overtime columns.
const ActivityTable &ActivityTable::actualHours()
{
    static const ActivityTable t = [] {
        ActivityTable a = makeTable(QStringLiteral("Detail_horaire_reel"), QStringLiteral("Numero detail"),
                                    QStringLiteral("Numero horaire"), false, QStringLiteral("Numero secteur activite"),
                                    QStringLiteral("Numero secteur geographique"));
        a.weekday = QStringLiteral("Jour");
        a.ownerTable = QStringLiteral("Horaire_reel");
        a.ownerKey = QStringLiteral("Numero horaire");
        a.ownerMonday = QStringLiteral("date_debut");
        a.overtime = QStringLiteral("heure_supp");
        a.overtimeSettled = QStringLiteral("heure_supp_regularise");
        return a;
    }();
    return t;
}

// ---------------------------------------------------------------------------

float weightedHours(const Activity &a)
{
    // Only work time counts. For example, a duration of 2.0 with a factor of 1.5 gives 3.0, while
    // a non-work activity gives 0.
    return a.workTime ? a.factor * a.duration : 0.0f;
}

// Goes through "HH:mm" text, so seconds are dropped; an invalid time gives 0.
float decimalFromTime(const QTime &t)
{
    if (!t.isValid())
        return 0.0f;
    return Heure_to_decimal(t.toString(QStringLiteral("HH:mm")));
}

// A non-finite value gives midnight. If the text round trip gives 25.5, that is 1530 minutes,
// modulo 1440 gives 90, and the result is 01:30. A value of -0.5 gives -30 minutes, plus 1440
// gives 1410, and the result is 23:30.
QTime timeFromDecimal(float hours)
{
    if (!std::isfinite(hours))
        return QTime(0, 0);
    // Whole minutes, as the hours text gives them, then wrapped into the day.
    const QString text = Decimal_to_heure(hours);
    const float rounded = Heure_to_decimal(text);
    int minutes = int(std::lround(double(rounded) * 60.0));
    minutes %= 24 * 60;
    if (minutes < 0)
        minutes += 24 * 60;
    return QTime(minutes / 60, minutes % 60);
}

namespace {
int minutesBetween(const QTime &start, const QTime &end)
{
    // Whole minutes of the two clock readings (seconds are not shown anywhere).
    const int s = start.hour() * 60 + start.minute();
    const int e = end.hour() * 60 + end.minute();
    // The result is negative when the end is earlier in the day than the start.
    return e - s;
}
} // namespace

// If either time is invalid the duration is 0, and equal times also give 0, not 24. Only a
// negative difference with wrapAtMidnight goes past midnight: 22:00 to 02:00 gives 24 - 22 + 2 =
// 4. Without the wrap, the negative minutes are converted as they are.
float activityDuration(const QTime &start, const QTime &end, bool wrapAtMidnight)
{
    if (!start.isValid() || !end.isValid())
        return 0.0f;
    const int minutes = minutesBetween(start, end);
    if (minutes >= 0 || !wrapAtMidnight)
        return Minutes_to_decimal(minutes);
    const float s = decimalFromTime(start);
    const float e = decimalFromTime(end);
    return 24.0f - s + e;
}

QString activityDurationText(const QTime &start, const QTime &end, bool wrapAtMidnight)
{
    return durationAsClockText(activityDuration(start, end, wrapAtMidnight));
}

// True only when the end is strictly later on the same day; equal times and a span past midnight
// both give false.
bool endsAfterStart(const QTime &start, const QTime &end)
{
    return start.isValid() && end.isValid() && minutesBetween(start, end) > 0;
}

// Blank text means a factor of 1, and a decimal comma is accepted. The pattern rejects exponents,
// inner blanks and letters, so "1,5" gives 1.5, ".5" and "5." are accepted, and "1e3" gives
// nullopt.
std::optional<float> parseFactor(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 1.0f;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const float value = t.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Uses up to six significant digits; 1.5 with "," as the separator gives "1,5".
QString factorText(float factor, const QString &decimalSeparator)
{
    QString text = QString::number(double(factor), 'g', 6);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

// Collapses existing CRLF pairs first so they do not become CR CR LF. For example, "a\r\nb\nc"
// becomes "a\r\nb\r\nc", and a lone CR is left as it is.
QString storedComment(const QString &edited)
{
    QString s = edited;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString editedComment(const QString &stored)
{
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// Line breaks become " - " behind a leading blank, so "a\nb" gives " a - b".
QString gridText(const QString &comment)
{
    QString s = comment;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
    s.replace(QLatin1Char('\n'), QStringLiteral(" - "));
    return QLatin1Char(' ') + s;
}

// ---------------------------------------------------------------------------

QString activityKey(const QTime &start, const QTime &end, qint64 rowKey)
{
    const QString s = start.isValid() ? start.toString(QStringLiteral("HH:mm")) : QStringLiteral("00:00");
    const QString e = end.isValid() ? end.toString(QStringLiteral("HH:mm")) : QStringLiteral("00:00");
    return s + e + QStringLiteral("%1").arg(rowKey, 7, 10, QLatin1Char('0'));
}

QTime ParsedKey::start() const { return QTime::fromString(startText, QStringLiteral("HH:mm")); }
QTime ParsedKey::end() const { return QTime::fromString(endText, QStringLiteral("HH:mm")); }

// Only the length and the row key are checked. A time part that is not "HH:mm" makes start() or
// end() return an invalid QTime. A row key carrying a minus sign is rejected.
std::optional<ParsedKey> parseActivityKey(const QString &key)
{
    if (key.size() < 17)
        return std::nullopt;
    ParsedKey k;
    k.startText = key.left(5);
    k.endText = key.mid(5, 5);
    bool ok = false;
    // Seven digits; a key beyond 9 999 999 simply runs longer.
    k.rowKey = key.mid(10).toLongLong(&ok);
    if (!ok || k.rowKey < 0)
        return std::nullopt;
    return k;
}

// The run of 250 blanks is the marker that Affiche_tooltip_activite searches for to find the key.
QString cellTextWithKey(const QString &comment, const QString &key)
{
    return comment + QString(250, QLatin1Char(' ')) + key;
}

// Looks for the first run of 250 blanks; empty text, or text without that run, gives an empty
// tooltip. The start is the first 5 of the 10 characters kept after the run, and the end is the
// last 5. For example, "Réunion" followed by the blanks and "08:0010:300000042" gives "De 08:00 à
// 10:30 - Réunion".
QString Affiche_tooltip_activite(const QString &cellText)
{
    const QString run(250, QLatin1Char(' '));
    const qsizetype p = cellText.indexOf(run);
    if (cellText.isEmpty() || p < 0)
        return QString();
    // The key follows the run of blanks; longer comments may add blanks of
    // their own before it, hence the left trim.
    QString k = cellText.mid(p + 250, 100);
    qsizetype i = 0;
    while (i < k.size() && k.at(i).isSpace())
        ++i;
    k = k.mid(i).left(10);
    const QString s = k.left(5);
    const QString e = k.right(5);
    const QString c = cellText.left(p).trimmed();
    QString result = QStringLiteral("De ") + s + QStringLiteral(" à ") + e;
    if (!c.isEmpty())
        result += QStringLiteral(" - ") + c;
    return result;
}

// ---------------------------------------------------------------------------

QList<ListedActivity> listActivities(Store &store, const ActivityTable &t, qint64 owner)
{
    const QString sa = QStringLiteral("Secteur_activite");
    const QString sg = QStringLiteral("Secteur_geographique");
    const QString sql =
        QStringLiteral("SELECT %1, sa.%2 AS %3, sg.%2 AS %4, sa.%5 AS %6, sg.%5 AS %7 "
                       "FROM (%8 d LEFT JOIN %9 sa ON d.%10 = sa.%11) LEFT JOIN %12 sg ON d.%13 = sg.%11 "
                       "WHERE d.%14 = ? ORDER BY d.%15, d.%16, d.%17")
            .arg(selectColumns(t, QStringLiteral("d.")), q(QStringLiteral("Couleur")), q(QStringLiteral("Couleur_SA")),
                 q(QStringLiteral("Couleur_SG")), q(QStringLiteral("Nom")), q(QStringLiteral("Texte_SA")),
                 q(QStringLiteral("Texte_SG")), q(t.table), q(sa))
            .arg(q(t.activitySector), q(QStringLiteral("Numero secteur")), q(sg), q(t.geographicSector), q(t.owner),
                 q(t.weekday), q(t.start), q(t.key));
    QSqlQuery row = store.select(sql, {owner});
    QList<ListedActivity> result;
    while (row.next()) {
        ListedActivity a;
        // Assigns only the Activity part of the listed row; the colours and names are set below.
        static_cast<Activity &>(a) = readRow(row, t);
        a.activityColour = optionalColour(row.value(QStringLiteral("Couleur_SA")));
        a.geographicColour = optionalColour(row.value(QStringLiteral("Couleur_SG")));
        a.activitySectorName = Store::text(row.value(QStringLiteral("Texte_SA")));
        a.geographicSectorName = Store::text(row.value(QStringLiteral("Texte_SG")));
        result.append(a);
    }
    return result;
}

// Names the activity as "table/key" together with the query of its value columns; readActivity and
// modifyActivity hand this to the versioning helpers.
RecordRows activityRecordRows(const ActivityTable &t, qint64 key)
{
    return RecordRows(QStringLiteral("%1/%2").arg(t.table).arg(key), QStringLiteral("l'activité"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(quotedList(t.valueColumns()), q(t.table), q(t.key)), {key});
}

// With a version pointer, the call repeats itself without one inside readVersioned, so the same
// read fills both the activity and its version. A missing row gives nullopt.
std::optional<Activity> readActivity(Store &store, const ActivityTable &t, qint64 key, RecordVersion *version)
{
    if (version) {
        std::optional<Activity> a;
        *version = readVersioned(store, activityRecordRows(t, key), [&] { a = readActivity(store, t, key); });
        return a;
    }
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(selectColumns(t, QString()), q(t.table), q(t.key)),
                                 {key});
    if (!row.next())
        return std::nullopt;
    return readRow(row, t);
}

// Only dated tables give a day: the owner's Monday plus weekday - 1 days, so weekday 3 is the
// Monday plus two days. A missing owner or an invalid Monday gives nullopt.
std::optional<QDate> ownerDay(Store &store, const ActivityTable &t, qint64 owner, int weekday)
{
    if (!t.dated())
        return std::nullopt;
    const QDate monday = Store::date(store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                      .arg(q(t.ownerMonday), q(t.ownerTable), q(t.ownerKey)),
                                                  {owner}));
    if (!monday.isValid())
        return std::nullopt;
    return monday.addDays(weekday - 1);
}

namespace {
// The value of the day column for a weekday of the owner's week.
QVariant dayValue(Store &store, const ActivityTable &t, qint64 owner, int weekday)
{
    if (!t.dated())
        return weekday;
    // Throws when the owner row has gone, so a paste into a deleted week stops before it writes
    // anything.
    const std::optional<QDate> day = ownerDay(store, t, owner, weekday);
    if (!day)
        throw StoreError(ErrorCode::SqlError, QStringLiteral("la semaine n'existe plus"));
    return *day;
}
} // namespace

QList<Activity> activitiesOfDay(Store &store, const ActivityTable &t, qint64 owner, int weekday)
{
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %5, %6")
                                     .arg(selectColumns(t, QString()), q(t.table), q(t.owner), q(t.weekday),
                                          q(t.start), q(t.key)),
                                 {owner, dayValue(store, t, owner, weekday)});
    QList<Activity> result;
    while (row.next())
        result.append(readRow(row, t));
    return result;
}

qint64 insertActivity(Store &store, const ActivityTable &t, const Activity &a)
{
    return store.insert(t.table, t.valueColumns(), rowValues(t, a), t.key);
}

// Inserts the row again under its original key, so the keys kept in ActivityChange lists still
// match after an undo or redo.
void restoreActivity(Store &store, const ActivityTable &t, const Activity &a)
{
    QStringList columns = t.valueColumns();
    columns.prepend(t.key);
    QVariantList values = rowValues(t, a);
    values.prepend(a.key);
    store.insertRow(t.table, columns, values);
}

void updateActivity(Store &store, const ActivityTable &t, const Activity &a)
{
    QStringList sets;
    for (const QString &c : t.valueColumns())
        sets << q(c) + QStringLiteral(" = ?");
    QVariantList values = rowValues(t, a);
    // The key goes last, to bind the WHERE placeholder after the SET values.
    values << a.key;
    store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(q(t.table), sets.join(QStringLiteral(", ")), q(t.key)),
               values);
}

void deleteActivity(Store &store, const ActivityTable &t, qint64 key)
{
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(t.table), q(t.key)), {key});
}

// Going forward deletes the removed rows and restores the added ones; going back does the
// opposite. The deletes must come first, because a modification lists the same key in both lists
// and restoring it first would collide with the row still there.
void applyChange(Store &store, const ActivityTable &t, const ActivityChange &change, bool forward)
{
    const QList<Activity> &gone = forward ? change.removed : change.added;
    const QList<Activity> &back = forward ? change.added : change.removed;
    Transaction work(store);
    for (const Activity &a : gone)
        deleteActivity(store, t, a.key);
    for (const Activity &a : back)
        restoreActivity(store, t, a);
    work.commit();
}

// The returned change carries the new key, so undoing it deletes exactly that row.
ActivityChange addActivity(Store &store, const ActivityTable &t, Activity a)
{
    Transaction work(store);
    a.key = insertActivity(store, t, a);
    work.commit();
    return {{}, {a}};
}

// The previous content is read inside the versioned save, and a vanished row throws. The change
// pairs the before and after rows under the same key.
ActivityChange modifyActivity(Store &store, const ActivityTable &t, const Activity &a, RecordVersion *version)
{
    VersionedSave work(store, activityRecordRows(t, a.key), version);
    const std::optional<Activity> before = readActivity(store, t, a.key);
    if (!before)
        throw StoreError(ErrorCode::SqlError, QStringLiteral("l'activité n'existe plus"));
    updateActivity(store, t, a);
    work.commit();
    return {{*before}, {a}};
}

// A row that is already gone gives an empty change and nothing is committed.
ActivityChange removeActivity(Store &store, const ActivityTable &t, qint64 key)
{
    Transaction work(store);
    const std::optional<Activity> before = readActivity(store, t, key);
    if (!before)
        return {};
    deleteActivity(store, t, key);
    work.commit();
    return {{*before}, {}};
}

// The copy gets a new key, the target day, and cleared overtime fields. Its end comes from the
// source duration: starting at 23:00 with 2.0 hours gives 25.0, less 24 gives 1.0, so the end is
// 01:00. A null comment becomes " " and an absent sector becomes 0. With a cut, the source is
// deleted after the insert in the same transaction.
ActivityChange pasteActivity(Store &store, const ActivityTable &t, qint64 sourceKey, bool cut, qint64 owner,
                             int weekday, const QTime &start)
{
    Transaction work(store);
    const std::optional<Activity> source = readActivity(store, t, sourceKey);
    if (!source)
        missingSource();
    Activity copy = *source;
    copy.key = 0;
    copy.owner = owner;
    copy.weekday = weekday;
    if (t.dated())
        copy.day = dayValue(store, t, owner, weekday).toDate();
    copy.overtime = 0;
    copy.overtimeSettled = false;
    copy.start = start;
    // The end follows from the stored duration; past midnight it wraps.
    float endHours = decimalFromTime(start) + source->duration;
    if (endHours >= 24.0f)
        endHours -= 24.0f;
    copy.end = timeFromDecimal(endHours);
    if (copy.comment.isNull())
        copy.comment = QStringLiteral(" ");
    if (!copy.activitySector)
        copy.activitySector = 0;
    if (!copy.geographicSector)
        copy.geographicSector = 0;
    copy.key = insertActivity(store, t, copy);
    ActivityChange change{{}, {copy}};
    if (cut) {
        deleteActivity(store, t, sourceKey);
        change.removed.append(*source);
    }
    work.commit();
    return change;
}

// The same day, or a day outside 1 to 7, gives an empty change. The target's former rows, plus the
// sources when cut, go into removed, and the copies with their new keys go into added; applyChange
// backward deletes the copies and restores both sets.
ActivityChange pasteDay(Store &store, const ActivityTable &t, qint64 owner, int sourceDay, int targetDay, bool cut)
{
    if (sourceDay == targetDay || sourceDay < 1 || sourceDay > 7 || targetDay < 1 || targetDay > 7)
        return {};
    Transaction work(store);
    ActivityChange change;
    const QVariant target = dayValue(store, t, owner, targetDay);
    const QVariant sourceValue = dayValue(store, t, owner, sourceDay);
    // The source is read before the target is emptied.
    const QList<Activity> sources = activitiesOfDay(store, t, owner, sourceDay);
    change.removed = activitiesOfDay(store, t, owner, targetDay);
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q(t.table), q(t.owner), q(t.weekday)),
               {owner, target});
    for (const Activity &source : sources) {
        Activity copy = source;
        copy.weekday = targetDay;
        if (t.dated())
            copy.day = target.toDate();
        copy.key = insertActivity(store, t, copy);
        change.added.append(copy);
    }
    if (cut) {
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q(t.table), q(t.owner), q(t.weekday)),
                   {owner, sourceValue});
        change.removed.append(sources);
    }
    work.commit();
    return change;
}

namespace {
// Non-work activities are skipped. An activity whose weekday is 0, from an invalid date, still
// counts in the week total but in no day.
template<typename List>
WeekTotals totalsOf(const List &activities)
{
    WeekTotals totals;
    for (const auto &a : activities) {
        if (!a.workTime)
            continue;
        const float w = weightedHours(a);
        if (a.weekday >= 1 && a.weekday <= 7)
            totals.day[a.weekday] += w;
        totals.week += w;
    }
    return totals;
}
} // namespace

WeekTotals weekTotals(const QList<ListedActivity> &activities) { return totalsOf(activities); }
WeekTotals weekTotals(const QList<Activity> &activities) { return totalsOf(activities); }

} // namespace calvenor::weeks
