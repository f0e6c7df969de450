/*
 * Builds the school-year rotation overview from three SQL statements that queries() prepares: the
 * persons without fixed hours, the week templates, and the weeks assigned within the year. The
 * persons' contract bounds set the range of weekly columns, and the year's weeks clip that range.
 * Each person gets one row, and weeks outside that person's contract are greyed first. Each
 * assigned week then takes its template's look, with the template code as its value.
 * templatesShown and outsideContract read the finished table, and readRotationOverviewRows runs
 * the same three statements only to count the values fetched.
 */
#include "staff/rotationoverview.h"

#include "shell/rights.h"
#include "persons/annualplanningedit.h"
#include "store/store.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>
#include <QSqlQuery>

namespace calvenor::staff {

namespace {

QString q(const QString &name)
{
    return Store::q(name);
}

// Converts a UTF-8 literal, used for the titles and tooltips that hold accented characters.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The three statements and their positional bound values, built in one place so that the build and
// the row count run identical SQL.
struct Queries {
    QString persons;
    QVariantList personValues;
    QString templates;
    QString weeks;
    QVariantList weekValues;
};

// The weeks of a school year: from the week that 1 September starts (a
// Sunday names the next week) to the week that holds 31 August.
QDate yearFirstMonday(int schoolYear)
{
    return persons::planningMonday(QDate(schoolYear, 9, 1));
}

QDate yearLastMonday(int schoolYear)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so adding 1 - dayOfWeek steps back to that
    // week's Monday. If 31 August is a Thursday (4), addDays(-3) lands on Monday 28 August; if it
    // is a Sunday (7), addDays(-6) does the same.
    const QDate end(schoolYear + 1, 8, 31);
    return end.addDays(1 - end.dayOfWeek());
}

Queries queries(Store &store, int schoolYear)
{
    Queries r;
    // categoryCondition may append its own bound values to personValues and may return an empty
    // text, in which case no AND clause is added.
    const QString condition = categoryCondition(store, q(QStringLiteral("Id_categorie")), r.personValues);
    r.persons = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ?")
                    .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")),
                         q(QStringLiteral("Debut")), q(QStringLiteral("Fin")), q(QStringLiteral("Id_categorie")),
                         q(QStringLiteral("Personnel")), q(QStringLiteral("Horaire fixe")));
    // The value for the `Horaire fixe = ?` placeholder goes first, because that placeholder comes
    // before any placeholder of the category condition in the SQL text and the values bind by
    // position.
    r.personValues.prepend(false);
    if (!condition.isEmpty())
        r.persons += QStringLiteral(" AND ") + condition;
    // The SQL order (Nom, Prénom, code) is what the later stable collator sort keeps among names
    // that collate equal, so the code breaks the last ties.
    r.persons += QStringLiteral(" ORDER BY %1, %2, %3").arg(q(QStringLiteral("Nom")), q(QStringLiteral("Prénom")), q(QStringLiteral("Code personnel")));
    r.templates = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
                      .arg(q(QStringLiteral("Code semaine")), q(QStringLiteral("Nom Semaine")), q(QStringLiteral("Description")),
                           q(QStringLiteral("Couleur")), q(QStringLiteral("Modele_semaine")));
    // QString::arg replaces every %2, so the date column is tested against both bounds. The range
    // includes both end Mondays.
    r.weeks = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 >= ? AND %2 <= ?")
                  .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Date debut semaine")), q(QStringLiteral("Code semaine")),
                       q(QStringLiteral("Horaire annuel")));
    // The two Mondays bind to the two placeholders in order: first Monday of the year, then last.
    r.weekValues = {yearFirstMonday(schoolYear), yearLastMonday(schoolYear)};
    return r;
}

} // namespace

// Collects the distinct non-zero cell values (0 means no template) and sorts them by template name
// under French collation. Equal names fall back to the code so the order is fixed. A code missing
// from templates gets QMap's default Template, with an empty name, which sorts first.
QList<qint64> RotationOverview::templatesShown() const
{
    QSet<qint64> used;
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            if (const qint64 v = table.value(r, c))
                used.insert(v);
    QList<qint64> codes(used.begin(), used.end());
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    std::sort(codes.begin(), codes.end(), [&](qint64 a, qint64 b) {
        const int order = collator.compare(templates.value(a).name, templates.value(b).name);
        return order != 0 ? order < 0 : a < b;
    });
    return codes;
}

// An invalid bound means no limit on that side, so a person with neither bound is never outside.
// Both bounds are reduced to their planning Monday, so the weeks that hold the first and last day
// count as inside. The row index must be below contracts.size(); contracts is filled in the same
// order as the rows are added.
bool RotationOverview::outsideContract(int row, int column) const
{
    const QDate monday = table.column(column).date;
    const auto &[debut, fin] = contracts[std::size_t(row)];
    return (debut.isValid() && monday < persons::planningMonday(debut)) || (fin.isValid() && monday > persons::planningMonday(fin));
}

RotationOverview buildRotationOverview(Store &store, int schoolYear)
{
    const Queries sql = queries(store, schoolYear);
    RotationOverview overview;
    PeriodTable &t = overview.table;
    t.title = s("Rotation des modèles de semaine - Année %1-%2").arg(schoolYear).arg(schoolYear + 1);
    t.corner = s("Personnel");
    // Two header rows, matching the two headers each column receives: month and week number.
    t.setHeaderRowCount(2);
    t.labelWidth = 200;
    t.columnWidth = 20;
    t.rowHeight = 18;
    t.stretchColumns = true;

    // The persons, and the span of their contracts.
    struct Person {
        qint64 code;
        QString name;
        QDate debut;
        QDate fin;
        qint64 category;
    };
    std::vector<Person> persons;
    const QDate yearStart = yearFirstMonday(schoolYear);
    const QDate yearEnd = yearLastMonday(schoolYear);
    // first and last track the earliest start and latest end among persons whose bounds are set.
    // The unbounded flags note any person missing a bound, because such a person stretches the
    // range to the year's edge.
    QDate first;
    QDate last;
    bool unboundedStart = false;
    bool unboundedEnd = false;
    {
        QSqlQuery query = store.select(sql.persons, sql.personValues);
        while (query.next()) {
            // The name is trimmed again after joining, so an empty Prénom leaves no trailing
            // space.
            Person p{query.value(0).toLongLong(),
                     (Store::text(query.value(1)).trimmed() + QLatin1Char(' ') + Store::text(query.value(2)).trimmed()).trimmed(),
                     Store::date(query.value(3)), Store::date(query.value(4)), query.value(5).toLongLong()};
            if (!p.debut.isValid())
                unboundedStart = true;
            else if (!first.isValid() || p.debut < first)
                first = p.debut;
            if (!p.fin.isValid())
                unboundedEnd = true;
            else if (!last.isValid() || p.fin > last)
                last = p.fin;
            persons.push_back(std::move(p));
        }
    }
    // With no person there is no column or row: the overview keeps only its title and header
    // settings.
    if (persons.empty())
        return overview;
    // By name as a French reader sorts them (accents and case aside).
    {
        QCollator collator(QLocale(QLocale::French, QLocale::France));
        std::stable_sort(persons.begin(), persons.end(), [&](const Person &a, const Person &b) { return collator.compare(a.name, b.name) < 0; });
    }
    // If any start is open, the columns start at the year's first Monday. Otherwise they start at
    // the Monday of the earliest start, never before the year; a first contract starting
    // mid-October starts the columns at that week.
    first = unboundedStart || !first.isValid() ? yearStart : qMax(yearStart, persons::planningMonday(first));
    last = unboundedEnd || !last.isValid() ? yearEnd : qMin(yearEnd, persons::planningMonday(last));
    // This also guarantees at least one column, since the loop below then runs exactly once.
    if (last < first)
        last = first; // contracts wholly outside the year: one week shows they are

    // One column per week.
    QVector<PeriodColumn> columns;
    for (QDate monday = first; monday <= last; monday = monday.addDays(7)) {
        PeriodColumn c;
        c.date = monday;
        // First header "MM-yy", second the ISO week number padded to two digits, for example week
        // 5 shows "05".
        c.headers = {monday.toString(QStringLiteral("MM-yy")), QStringLiteral("%1").arg(monday.weekNumber(), 2, 10, QLatin1Char('0'))};
        c.toolTip = s("Semaine %1 du %2 au %3")
                        .arg(monday.weekNumber())
                        .arg(monday.toString(QStringLiteral("dd/MM/yyyy")), monday.addDays(6).toString(QStringLiteral("dd/MM/yyyy")));
        columns.append(c);
    }
    t.setColumns(std::move(columns));
    // The column count bounds the week offsets accepted when the assignments are placed.
    const int weeks = t.columnCount();

    // Rows, read-only by the user's level on each category.
    QHash<qint64, bool> readOnlyCategory;
    QHash<qint64, int> rowOfPerson;
    overview.contracts.reserve(persons.size());
    CellLook greyLook;
    greyLook.background = kWeekOutsideContract;
    greyLook.toolTip = s("Hors contrat");
    // The grey look's id is kept because a cell still carrying it is later recognised as outside
    // the contract and refused an assignment.
    const int grey = t.lookId(greyLook);
    for (const Person &p : persons) {
        auto level = readOnlyCategory.constFind(p.category);
        if (level == readOnlyCategory.constEnd())
            level = readOnlyCategory.insert(p.category, accessLevel(store, p.category) != AccessLevel::Ecriture);
        PeriodRow row;
        row.key = p.code;
        row.label = p.name;
        row.readOnly = level.value();
        const int r = t.addRow(row);
        rowOfPerson.insert(p.code, r);
        overview.contracts.emplace_back(p.debut, p.fin);
        // Weeks before the contract's first Monday or after its last one.
        const qint64 from = p.debut.isValid() ? persons::planningMonday(p.debut).toJulianDay() : LLONG_MIN;
        const qint64 to = p.fin.isValid() ? persons::planningMonday(p.fin).toJulianDay() : LLONG_MAX;
        for (int c = 0; c < weeks; ++c) {
            // Columns step by 7 days from first, so column c's Monday is first plus 7c days;
            // column 3 is first + 21.
            const qint64 day = first.toJulianDay() + 7 * c;
            if (day < from || day > to)
                t.setLook(r, c, grey);
        }
    }

    // The templates' looks.
    QHash<qint64, int> lookOfTemplate;
    {
        QSqlQuery query = store.select(sql.templates);
        while (query.next()) {
            CellLook look;
            const QString name = Store::text(query.value(1)).trimmed();
            const QString description = Store::text(query.value(2)).trimmed();
            look.toolTip = description.isEmpty() || description == name ? name : name + QStringLiteral(" - ") + description;
            // A null colour gives white, as for weeks without a template.
            look.background = query.value(3).isNull() ? white : Colour(query.value(3).toLongLong());
            lookOfTemplate.insert(query.value(0).toLongLong(), t.lookId(look));
            overview.templates.insert(query.value(0).toLongLong(), {name, *look.background});
        }
    }
    // The weeks of the year.
    {
        QSqlQuery query = store.select(sql.weeks, sql.weekValues);
        const qint64 firstDay = first.toJulianDay();
        // A year repeats the same few Mondays: each stored text is read once.
        QHash<QString, qint64> dayOfText;
        const auto julian = [&dayOfText](const QVariant &v) {
            // Values the driver already returns as dates are converted directly; only text values
            // go through the cache.
            if (v.typeId() != QMetaType::QString)
                return Store::date(v).toJulianDay();
            const QString text = v.toString();
            auto it = dayOfText.constFind(text);
            if (it == dayOfText.constEnd())
                it = dayOfText.insert(text, Store::date(v).toJulianDay());
            return it.value();
        };
        while (query.next()) {
            // Rows of persons not listed (fixed hours, or a category filtered out) have no row and
            // are skipped.
            const auto row = rowOfPerson.constFind(query.value(0).toLongLong());
            if (row == rowOfPerson.constEnd())
                continue;
            const qint64 offset = julian(query.value(1)) - firstDay;
            // Only whole weeks from the first column, within the columns, are placed. An offset of
            // 14 days gives column 2; an offset of 10 (not a Monday), a negative one, or one past
            // the last column is dropped.
            if (offset < 0 || offset % 7 != 0 || offset / 7 >= weeks)
                continue;
            const int c = int(offset / 7);
            // A week greyed as outside the contract keeps its grey even when a template is stored
            // for it.
            if (t.lookIdAt(row.value(), c) == grey)
                continue;
            const qint64 code = query.value(2).toLongLong();
            const auto look = lookOfTemplate.constFind(code);
            // An assignment whose code has no template record is skipped, so the cell keeps its
            // look and value 0.
            if (look == lookOfTemplate.constEnd())
                continue;
            t.setLook(row.value(), c, look.value());
            t.setValue(row.value(), c, code);
        }
    }
    return overview;
}

// Runs the persons, templates and weeks statements with the same bound values and counts each
// fetched value whose QVariant is valid. The column counts 6, 4 and 3 match the three select
// lists.
qint64 readRotationOverviewRows(Store &store, int schoolYear)
{
    const Queries sql = queries(store, schoolYear);
    qint64 values = 0;
    const auto read = [&](const QString &statement, const QVariantList &bound, int columns) {
        QSqlQuery query = store.select(statement, bound);
        while (query.next())
            for (int i = 0; i < columns; ++i)
                values += query.value(i).isValid() ? 1 : 0;
    };
    read(sql.persons, sql.personValues, 6);
    read(sql.templates, {}, 4);
    read(sql.weeks, sql.weekValues, 3);
    return values;
}

} // namespace calvenor::staff
