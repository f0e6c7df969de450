// The activity: one timed piece of work of a week, the row shape shared by
// every weekly schedule (week templates, weeks modified for one person, the
// fixed weekly planning of fixed-hours staff, the hours actually worked).
//
// An activity has a weekday (1 = Monday ... 7 = Sunday), a start and an end
// time of day, a duration in decimal hours, a comment, a flag saying whether
// it counts as working time, an activity sector, a geographic sector and a
// weighting factor. Rules that every schedule follows:
//  - the duration is stored, never derived by readers: the dialogs compute it
//    from start and end, copies carry the stored value unchanged;
//  - the end may be earlier in the day than the start only for an activity
//    that crosses midnight (night work);
//  - the weighted hours of an activity are factor x duration when it counts as
//    working time, 0 otherwise; day and week totals add weighted hours;
//  - activities of one day may overlap: nothing prevents it, totals count both.
#pragma once

#include "store/optimistic.h"
#include "store/store.h"

#include "store/palette.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace calvenor::weeks {

using calvenor::Colour;
using calvenor::white;

// Where the activities of one kind of schedule are stored: the table and the
// spelling of its columns (two spellings exist).
struct ActivityTable {
    QString table;
    QString key;              // counter
    QString owner;            // the template, the modified week or the person
    QString weekday;
    QString start;
    QString end;
    QString duration;
    QString comment;
    QString workTime;
    QString activitySector;
    QString geographicSector;
    QString factor;

    // The hours actually worked keep a date instead of a weekday: the column
    // `weekday` names then holds the date, and the date of weekday d is the
    // owner's Monday + d - 1, the Monday being read from `ownerTable`.
    QString ownerTable;
    QString ownerKey;
    QString ownerMonday;
    // Their overtime columns (empty for the weekly schedules).
    QString overtime;
    QString overtimeSettled;
    bool dated() const { return !ownerTable.isEmpty(); }

    QStringList valueColumns() const; // every column but the key, in the order above (then the overtime ones)

    static const ActivityTable &templates();     // Detail_modele_semaine, owner `Code semaine`
    static const ActivityTable &fixedWeekly();   // Planning_hebdo, owner `Code personnel`
    static const ActivityTable &modifiedWeeks(); // Detail_semaine_modifie, owner `Id_semaine_modifie`
    static const ActivityTable &actualHours();   // Detail_horaire_reel, owner `Numero horaire`, keyed by `Jour`
};

struct Activity {
    qint64 key = 0;       // row key; 0 for an activity not yet stored
    qint64 owner = 0;
    int weekday = 1;      // 1 = Monday ... 7 = Sunday
    QTime start;
    QTime end;
    float duration = 0.0f; // decimal hours, as stored
    QString comment;       // a null text when the column is Null
    bool workTime = true;
    std::optional<qint64> activitySector;   // empty when the column is Null
    std::optional<qint64> geographicSector;
    float factor = 1.0f;
    // Rows of the hours actually worked: the date of the row (its weekday is
    // `weekday`), the overtime kind (`heure_supp`: 0 "Non", 1 to be paid, 2 to
    // be made up) and whether the overtime was settled.
    QDate day;
    int overtime = 0;
    bool overtimeSettled = false;

    bool operator==(const Activity &) const = default;
};

// An activity as the weekly views list it: with the colour and name of both
// sectors joined in (a sector without colour, or a missing sector, has none).
struct ListedActivity : Activity {
    std::optional<Colour> activityColour;
    std::optional<Colour> geographicColour;
    QString activitySectorName;
    QString geographicSectorName;
};

// ---------------------------------------------------------------------------
// Rules of one activity.

// factor x duration when the activity counts as working time, otherwise 0.
float weightedHours(const Activity &a);

// The duration the activity dialogs compute from the two times.
//  - wrapAtMidnight false (day axis): end - start, whole minutes, read back as
//    decimal hours (negative when the end is earlier);
//  - wrapAtMidnight true (night axis, and the dialog of the fixed weekly
//    planning): the same when the end is not earlier than the start, otherwise
//    24 - start + end.
float activityDuration(const QTime &start, const QTime &end, bool wrapAtMidnight);
// The duration as the dialog shows it, "HH:mm" (two-digit hours below 24 h).
QString activityDurationText(const QTime &start, const QTime &end, bool wrapAtMidnight);
// Day axis: an activity must end at least one whole minute after it starts.
bool endsAfterStart(const QTime &start, const QTime &end);

// The weighting factor typed by the user: "1", "1,1", "1.5", " 2 "; the
// decimal separator may be a comma or a full stop. An empty text is 1.
// Returns nothing when the text is not a number.
std::optional<float> parseFactor(const QString &text);
// The factor as the dialog shows it: "1", "1,1", "1,5".
QString factorText(float factor, const QString &decimalSeparator = QStringLiteral(","));

// Comments: the editors use line feeds, the database keeps carriage return +
// line feed as the stored form has always had.
QString storedComment(const QString &edited);
QString editedComment(const QString &stored);
// The text a grid cell shows: a blank, then the comment with each line break
// replaced by " - ".
QString gridText(const QString &comment);

// ---------------------------------------------------------------------------
// The activity key: 17 characters, the start "hh:mm", the end "hh:mm" and the
// row key on seven digits ("08:0012:000000042"). Grids keep it in every cell
// an activity occupies and find the activity back from a click through it.

QString activityKey(const QTime &start, const QTime &end, qint64 rowKey);

struct ParsedKey {
    QString startText;  // characters 1 to 5
    QString endText;    // characters 6 to 10
    qint64 rowKey = 0;  // the rest
    QTime start() const;
    QTime end() const;
};
std::optional<ParsedKey> parseActivityKey(const QString &key);

// The grids of the fixed weekly planning and of the modified weeks keep the
// key inside the cell text: comment, 250 blanks, key.
QString cellTextWithKey(const QString &comment, const QString &key);
// Affiche_tooltip_activite: the tooltip and status text of such a cell,
// "De 08:00 à 12:00 - Ménage", "De 08:00 à 12:00" without a comment, and the
// empty text for a cell without a key.
QString Affiche_tooltip_activite(const QString &cellText);

// A time of day from decimal hours, wrapped into 0..24 (8.5 -> 08:30, 25 -> 01:00).
QTime timeFromDecimal(float hours);
// Decimal hours of a time of day, as read from its "hh:mm" text.
float decimalFromTime(const QTime &t);

// ---------------------------------------------------------------------------
// Storage. Every function takes values as bound parameters and throws
// StoreError on failure.

// The date of `weekday` in the week of a dated table's owner (nothing when
// the owner has no Monday); for the weekly schedules, nothing.
std::optional<QDate> ownerDay(Store &store, const ActivityTable &table, qint64 owner, int weekday);

// Every activity of one owner with the sectors joined in, in the order the
// grids paint them: weekday, then start (then key).
QList<ListedActivity> listActivities(Store &store, const ActivityTable &table, qint64 owner);
// With `version`, the activity's version as read, for modifyActivity().
std::optional<Activity> readActivity(Store &store, const ActivityTable &table, qint64 key, RecordVersion *version = nullptr);
// The columns of one activity that its dialog writes.
RecordRows activityRecordRows(const ActivityTable &table, qint64 key);
QList<Activity> activitiesOfDay(Store &store, const ActivityTable &table, qint64 owner, int weekday);

// A new row; returns its key (given by the engine).
qint64 insertActivity(Store &store, const ActivityTable &table, const Activity &a);
// Writes a row back under its own key (undo of a deletion).
void restoreActivity(Store &store, const ActivityTable &table, const Activity &a);
void updateActivity(Store &store, const ActivityTable &table, const Activity &a);
void deleteActivity(Store &store, const ActivityTable &table, qint64 key);

// What an editing command did: the rows it removed and the rows it added,
// each with its key. Replaying it forward redoes the command, backward undoes
// it; keys never change, so later commands stay valid.
struct ActivityChange {
    QList<Activity> removed;
    QList<Activity> added;
    bool isEmpty() const { return removed.isEmpty() && added.isEmpty(); }
};
void applyChange(Store &store, const ActivityTable &table, const ActivityChange &change, bool forward);

// The editing commands of the weekly views, each written as one transaction.
ActivityChange addActivity(Store &store, const ActivityTable &table, Activity a);
// With the `version` read by readActivity(), an activity that another
// workstation changed or deleted since is refused (RecordChanged, nothing written).
ActivityChange modifyActivity(Store &store, const ActivityTable &table, const Activity &a, RecordVersion *version = nullptr);
ActivityChange removeActivity(Store &store, const ActivityTable &table, qint64 key);

// Pastes the activity `sourceKey` (of any owner) on `weekday` of `owner`,
// starting at `start`: the end is start + stored duration (less 24 hours past
// midnight), the duration and the factor are carried unchanged, a Null
// comment becomes " " and a Null sector 0; the overtime columns take their
// defaults. cut: the source row is deleted after the copy is written.
// A source that no longer exists fails and writes nothing.
ActivityChange pasteActivity(Store &store, const ActivityTable &table, qint64 sourceKey, bool cut,
                             qint64 owner, int weekday, const QTime &start);

// Replaces every activity of `targetDay` by copies of those of `sourceDay`
// (same owner); cut: `sourceDay` is emptied afterwards. Pasting a day onto
// itself changes nothing.
ActivityChange pasteDay(Store &store, const ActivityTable &table, qint64 owner, int sourceDay, int targetDay,
                        bool cut);

// Day and week totals of weighted hours, in single precision as the totals
// have always been added (index 1 = Monday ... 7 = Sunday; index 0 unused).
struct WeekTotals {
    float day[8] = {};
    float week = 0.0f;
};
WeekTotals weekTotals(const QList<ListedActivity> &activities);
WeekTotals weekTotals(const QList<Activity> &activities);

} // namespace calvenor::weeks
