// The ladder: the tables of the first versions and every step since, as data.
//
// Each step lists, in the order they run, the tables and columns it creates,
// changes or drops (in the types of their time), the defaults and relations
// it declares, the starting values it writes into the rows already there and
// the conversions of old data. Column names are written as the steps wrote
// them; the driver spells them as the schema description does.
#include "store/upgrade.h"

#include "store/timevalues.h"
#include "store/errors.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace calvenor::upgrade {

namespace {

using K = Op::Kind;
using PT = PartType;

// Shared builder for every Op kind that names a table. It fills kind, table, column, type and
// value; the other Op fields keep their defaults. Text is only the default type, for kinds that
// carry no type of their own.
Op schemaOp(K kind, const QString &table, const QString &column = {}, PT type = PT::Text, QVariant value = {})
{
    Op op;
    op.kind = kind;
    op.table = table;
    op.column = column;
    op.type = type;
    op.value = std::move(value);
    return op;
}

// A column added with the engine type of its time and, when the step declares
// one, its default.
Op add(const QString &table, const QString &column, PT type, QVariant declaredDefault = {})
{
    return schemaOp(K::AddColumn, table, column, type, std::move(declaredDefault));
}

// Used at 2.51 for Chemin_fiche_poste, which 2.5 already adds, so the column is added only where
// the table lacks it. No default is declared.
Op addIfMissing(const QString &table, const QString &column, PT type)
{
    return schemaOp(K::AddColumnIfMissing, table, column, type);
}

// A table created with the columns of the description that no later step
// adds; `asCreated` gives the columns whose type a later step changes, as
// they were created, and columns the description no longer has.
Op create(const QString &table, std::vector<schema::Column> asCreated = {})
{
    Op op = schemaOp(K::CreateTable, table);
    op.columnsAsCreated = std::move(asCreated);
    return op;
}

Op dropTable(const QString &table)
{
    return schemaOp(K::DropTable, table);
}

// All the listed columns go in one op; 0.95 uses this for the 24 and 28 weekday columns.
Op dropColumns(const QString &table, const QStringList &columns)
{
    Op op = schemaOp(K::DropColumns, table);
    op.columns = columns;
    return op;
}

Op changeType(const QString &table, const QString &column, PT type)
{
    return schemaOp(K::ChangeType, table, column, type);
}

// Only value carries the default here; the type stays at the builder's Text default.
Op declareDefault(const QString &table, const QString &column, QVariant value)
{
    return schemaOp(K::DeclareDefault, table, column, PT::Text, std::move(value));
}

Op acceptEmpty(const QString &table, const QString &column)
{
    return schemaOp(K::AcceptEmptyText, table, column);
}

// The name is optional; 0.915 gives "essai_idex" for Horaire annuel and leaves Modele_semaine's
// unnamed.
Op primaryKey(const QString &table, const QString &name = {})
{
    Op op = schemaOp(K::PrimaryKey, table);
    op.name = name;
    return op;
}

// A relation names no table or column, only the relation itself.
Op relation(const QString &name)
{
    Op op;
    op.kind = K::Relation;
    op.name = name;
    return op;
}

// Each row is a QVariantList whose entries follow the order of columns, as in the three
// Type_permanence rows of 0.912.
Op insert(const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    Op op = schemaOp(K::Insert, table);
    op.columns = columns;
    op.rows = rows;
    return op;
}

// With Op::Value::Now or Op::Value::ProgramVersion the value is left empty, as at 1.55 and 1.5;
// Literal writes value itself into the rows already there.
Op set(const QString &table, const QString &column, QVariant value, Op::Value kind = Op::Value::Literal)
{
    Op op = schemaOp(K::Set, table, column, PT::Text, std::move(value));
    op.valueKind = kind;
    return op;
}

// The name labels the conversion; fn receives the StepContext, whose store and clock the
// migrations below use.
Op migrate(const QString &name, std::function<void(StepContext &)> fn)
{
    Op op;
    op.kind = K::Migrate;
    op.name = name;
    op.migrate = std::move(fn);
    return op;
}

// The two trailing Column fields are always false and empty here; only the name and type vary.
schema::Column asType(const QString &name, schema::Type type)
{
    return schema::Column{name, type, false, {}};
}

// The default backup-failure text of a step. Steps 0.914 to 0.917 append " en 09xx" to it instead.
const QString impossible = QStringLiteral("Impossible de mettre à jour la base de données");

// The arguments follow the order of the Step fields except that backupFailure comes last here, so
// that it can default; the Step itself is built with backupFailure before errorLabel.
Step step(double version, const QString &suffix, const QString &label, const QString &titleLabel,
          const QString &errorLabel, std::vector<Op> ops, const QString &backupFailure = impossible)
{
    return Step{version, suffix, label, titleLabel, backupFailure, errorLabel, std::move(ops)};
}

// ---------------------------------------------------------------------------
// The weekly layouts of the first versions: four times per weekday, in
// columns named by the weekday and the part of the day.

const QStringList weekdayNames = {QStringLiteral("Lundi"), QStringLiteral("Mardi"), QStringLiteral("Mercredi"),
                                  QStringLiteral("Jeudi"), QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                                  QStringLiteral("Dimanche")};
// convertLayouts relies on this order: for each day, matin and midi bound the morning and apres
// midi and soir bound the afternoon.
const QStringList dayParts = {QStringLiteral("matin"), QStringLiteral("midi"), QStringLiteral("apres midi"),
                              QStringLiteral("soir")};

// Builds days × 4 names, weekday first, then part of the day. dayColumns(1) gives "Lundi matin",
// "Lundi midi", "Lundi apres midi", "Lundi soir"; 6 gives the 24 Monday-to-Saturday columns and 7
// the 28 with Sunday. days must not exceed 7.
QStringList dayColumns(int days)
{
    QStringList names;
    for (int d = 0; d < days; ++d)
        for (const QString &part : dayParts)
            names << weekdayNames.at(d) + QLatin1Char(' ') + part;
    return names;
}

// Each name becomes a Time column; used to describe the day columns as created, since they are
// later dropped.
std::vector<schema::Column> timeColumns(const QStringList &names)
{
    std::vector<schema::Column> columns;
    for (const QString &n : names)
        columns.push_back(asType(n, schema::Type::Time));
    return columns;
}

// ---------------------------------------------------------------------------
// Data migrations.

QString q(const QString &name)
{
    // Quotes through Store::q, so names with blanks such as "Code semaine" work in the SQL built
    // below.
    return Store::q(name);
}

// 0.915: weeks of an annual planning that name a template that does not
// exist go, so that the relation to the templates can be declared.
void deleteWeeksWithoutTemplate(StepContext &ctx)
{
    // The correlated subquery keeps any week whose code is found in Modele_semaine, and rows with
    // a null code are never deleted.
    ctx.store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IS NOT NULL AND NOT EXISTS "
                                  "(SELECT 1 FROM %3 m WHERE m.%2 = %1.%2)")
                       .arg(q(QStringLiteral("Horaire annuel")), q(QStringLiteral("Code semaine")),
                            q(QStringLiteral("Modele_semaine"))));
}

// 0.95: each half day of an old weekly layout whose end is later than its
// start becomes one activity row (morning: "matin" to "midi"; afternoon:
// "apres midi" to "soir"), Monday to Saturday, to be completed by the user.
void convertLayouts(StepContext &ctx, const QString &from, const QString &key, const QString &to, const QString &owner,
                    const QString &condition)
{
    // Only Monday to Saturday are read: 24 columns after the key.
    const QStringList days = dayColumns(6);
    QStringList selected{QStringLiteral("o.") + q(key)};
    for (const QString &c : days)
        selected << QStringLiteral("o.") + q(c);
    // condition is inserted verbatim after the alias o, so it must refer to o; the template call
    // passes an empty string and keeps every row.
    QSqlQuery rows = ctx.store.select(QStringLiteral("SELECT %1 FROM %2 o %3 ORDER BY o.%4")
                                          .arg(selected.join(QStringLiteral(", ")), q(from), condition, q(key)));
    // One pending output row, kept until the source query is finished.
    struct Activity {
        QVariant owner;
        int day;
        QTime start, end;
        int minutes;
    };
    std::vector<Activity> activities;
    // Every source row is read and the query finished before BatchInsert starts writing to the
    // store.
    while (rows.next()) {
        for (int day = 0; day < 6; ++day) {
            for (int half = 0; half < 2; ++half) {
                // Column 0 is the key. Day 0 (Monday): half 0 reads columns 1 and 2 (matin, midi),
                // half 1 reads 3 and 4 (apres midi, soir). Day 5 (Saturday), half 1 reads 23 and
                // 24.
                const int column = 1 + day * 4 + half * 2;
                const QTime start = Store::time(rows.value(column));
                const QTime end = Store::time(rows.value(column + 1));
                // A half day missing either bound produces no activity.
                if (!start.isValid() || !end.isValid())
                    continue;
                // Minutes counted as whole minutes of the clock, seconds ignored.
                const int minutes = end.msecsSinceStartOfDay() / 60000 - start.msecsSinceStartOfDay() / 60000;
                // Zero or negative spans, such as an end before the start, are dropped. day + 1
                // numbers Monday 1 to Saturday 6.
                if (minutes > 0)
                    activities.push_back({rows.value(0), day + 1, start, end, minutes});
            }
        }
    }
    rows.finish();
    // Duree receives the minutes as converted by Minutes_to_decimal. Every row gets the
    // description "A completer" and Temps_travail true.
    BatchInsert out(ctx.store, to,
                    {owner, QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"), QStringLiteral("Heure fin"),
                     QStringLiteral("Duree"), QStringLiteral("Description"), QStringLiteral("Temps_travail")});
    for (const Activity &a : activities)
        out.add({a.owner, a.day, a.start, a.end, Minutes_to_decimal(a.minutes), QStringLiteral("A completer"), true});
}

void convertWeeklyLayouts(StepContext &ctx)
{
    // Templates: Modele_semaine rows, keyed by Code semaine, become Detail_modele_semaine rows; no
    // filter is applied.
    convertLayouts(ctx, QStringLiteral("Modele_semaine"), QStringLiteral("Code semaine"),
                   QStringLiteral("Detail_modele_semaine"), QStringLiteral("Code semaine"), QString());
    // A layout kept for a person who no longer exists has nobody to belong to.
    convertLayouts(ctx, QStringLiteral("Horaire"), QStringLiteral("Code personnel"), QStringLiteral("Planning_hebdo"),
                   QStringLiteral("Code personnel"),
                   QStringLiteral("WHERE EXISTS (SELECT 1 FROM %1 p WHERE p.%2 = o.%2)")
                       .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Code personnel"))));
}

// 1.2: the " Aucun" sectors, given to every activity without a sector.
void addNoSectorRows(StepContext &ctx)
{
    constexpr double white = 16777215;
    // Index i pairs each sector table with the activity column that refers to it: 0 for activity
    // sectors, 1 for geographic sectors.
    const QStringList sectorTables{QStringLiteral("Secteur_activite"), QStringLiteral("Secteur_geographique")};
    const QStringList sectorColumns{QStringLiteral("Numero secteur activite"), QStringLiteral("Numero secteur geographique")};
    for (int i = 0; i < 2; ++i) {
        // The value returned is the new row's id, written below into the activity rows that have
        // no sector.
        const qint64 none = ctx.store.insert(sectorTables.at(i),
                                             {QStringLiteral("Nom"), QStringLiteral("Description"), QStringLiteral("Couleur")},
                                             {QStringLiteral(" Aucun"), QStringLiteral(" Aucun"), white},
                                             QStringLiteral("Numero secteur"));
        for (const QString &t : {QStringLiteral("Detail_horaire_reel"), QStringLiteral("Detail_modele_semaine"),
                                 QStringLiteral("Planning_hebdo")}) {
            // Both null and 0 count as having no sector, in each of the three activity tables.
            ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL OR %2 = 0").arg(q(t), q(sectorColumns.at(i))),
                           {double(none)});
        }
    }
}

// 1.4: the week records were numbered one too high; the weeks 34 and 0 (after
// renumbering) go with their detail rows; each remaining week gets the date of
// its Monday in the school year 2005-2006.
void renumberWeekRecords(StepContext &ctx)
{
    const QString weeks = q(QStringLiteral("Horaire_reel"));
    const QString number = q(QStringLiteral("Numero semaine"));
    const QString key = q(QStringLiteral("Numero horaire"));
    // The shift runs first, so the records numbered 35 and 1 become the 34 and 0 that are deleted
    // next.
    ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = %2 - 1").arg(weeks, number));
    for (int gone : {34, 0}) {
        // The detail rows go with their week, as the relation's cascade does.
        ctx.store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4 = ?)")
                           .arg(q(QStringLiteral("Detail_horaire_reel")), key, weeks, number),
                       {gone});
        // A week is deleted only after its detail rows, because the detail delete finds them
        // through the week's number.
        ctx.store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(weeks, number), {gone});
    }
    // The ids and dates are collected first and the query finished before any update runs.
    QSqlQuery rows = ctx.store.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(key, number, weeks));
    std::vector<std::pair<qint64, QDate>> dates;
    while (rows.next()) {
        const int n = rows.value(1).toInt();
        // Numbers above 34 count 7-day steps from the start of 2005, the others from the start of
        // 2006, so the weeks run through one school year.
        const QDate d = (n > 34 ? QDate(2005, 1, 1) : QDate(2006, 1, 1)).addDays(7 * n);
        // d − weekday(d) + 2 with weekdays counted from Sunday = 1: the Monday
        // of d's week, a Sunday giving the following Monday.
        const int fromSunday = d.dayOfWeek() % 7 + 1;
        // Worked values with Qt's Monday = 1: a Saturday (6) gives fromSunday 7 and moves back 5
        // days; a Sunday (7) gives 1 and moves forward 1 day to the next Monday; a Monday (1)
        // gives 2 and stays put.
        dates.emplace_back(rows.value(0).toLongLong(), d.addDays(2 - fromSunday));
    }
    rows.finish();
    for (const auto &[id, monday] : dates)
        ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(weeks, q(QStringLiteral("date_debut")), key),
                       {monday, id});
}

// 1.5: the staff categories, each person's taken from the old text `Atos`
// (compared without regard to case or surrounding blanks; " Aucune" when none
// matches); every user gets "Ecriture" on every category and becomes an
// administrator, as every user was before rights existed.
void createCategoriesAndRights(StepContext &ctx)
{
    // The first entry is the fallback; its leading blank is trimmed away when names are compared.
    const QStringList names{QStringLiteral(" Aucune"), QStringLiteral("TOS"), QStringLiteral("Administratif"),
                            QStringLiteral("Vie scolaire"), QStringLiteral("Infirmier(e)")};
    std::vector<std::pair<QString, qint64>> categories;
    for (const QString &n : names)
        categories.emplace_back(n, ctx.store.insert(QStringLiteral("Categorie_personnel"), {QStringLiteral("Nom")}, {n},
                                                    QStringLiteral("Id_categorie")));
    // Taken from the front entry, which is " Aucune".
    const qint64 none = categories.front().second;

    QSqlQuery persons = ctx.store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                             .arg(q(QStringLiteral("Code personnel")), q(QStringLiteral("Atos")),
                                                  q(QStringLiteral("Personnel"))));
    std::vector<std::pair<qint64, qint64>> given;
    while (persons.next()) {
        // Only surrounding blanks are trimmed. An Atos of "tos " therefore matches "TOS", and
        // "aucune" matches " Aucune", which is the same result as no match.
        const QString atos = Store::text(persons.value(1)).trimmed();
        // The loop does not stop at the first match; the five names are distinct after trimming,
        // so at most one can match.
        qint64 category = none;
        for (const auto &[name, id] : categories)
            if (name.trimmed().compare(atos, Qt::CaseInsensitive) == 0)
                category = id;
        given.emplace_back(persons.value(0).toLongLong(), category);
    }
    // As with the other migrations, reading finishes before the updates run.
    persons.finish();
    for (const auto &[person, category] : given)
        ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                           .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Id_categorie")),
                                q(QStringLiteral("Code personnel"))),
                       {category, person});

    // Every user gets one right per category, so 3 users and 5 categories insert 15 Droit rows, in
    // user-code order.
    QSqlQuery users = ctx.store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                           .arg(q(QStringLiteral("Code")), q(QStringLiteral("Utilisateur"))));
    QList<qint64> userIds;
    while (users.next())
        userIds << users.value(0).toLongLong();
    users.finish();
    BatchInsert rights(ctx.store, QStringLiteral("Droit"),
                       {QStringLiteral("Id_user"), QStringLiteral("Id_categorie"), QStringLiteral("Niveau_droit")});
    for (qint64 user : userIds)
        for (const auto &category : categories)
            rights.add({user, category.second, QStringLiteral("Ecriture")});
    // No WHERE clause: every user row becomes Administrateur.
    ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Utilisateur")), q(QStringLiteral("Droit"))),
                   {QStringLiteral("Administrateur")});
}

// 1.71: the school year in use. A calendar of one row becomes the current year
// and gets the years before and after it (each date one year earlier or
// later, same zone); otherwise the rows that contain 1 January of the school
// year in progress become current.
void markCurrentSchoolYear(StepContext &ctx)
{
    const QString vacances = q(QStringLiteral("Vacances"));
    const QString current = q(QStringLiteral("annee_en_cours"));
    const QStringList dates{QStringLiteral("debut annee"),    QStringLiteral("debut toussaint"), QStringLiteral("fin toussaint"),
                            QStringLiteral("debut noel"),     QStringLiteral("fin noel"),        QStringLiteral("debut fevrier"),
                            QStringLiteral("fin fevrier"),    QStringLiteral("debut paques"),    QStringLiteral("fin paques"),
                            QStringLiteral("fin annee")};
    // Exactly one calendar row selects the copy branch; zero or several rows fall through to the
    // date test below.
    if (ctx.store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(vacances)).toInt() == 1) {
        ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(vacances, current), {true});
        // Zone plus the ten dates gives eleven columns, read from the single row and copied into
        // values.
        QStringList columns{QStringLiteral("Zone")};
        columns << dates;
        QSqlQuery row = ctx.store.select(QStringLiteral("SELECT %1 FROM %2").arg(quotedList(columns), vacances));
        // If the counted row cannot be read, the marking above stays and no neighbouring years are
        // added.
        if (!row.next())
            return;
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i)
            values << row.value(i);
        row.finish();
        // annee_en_cours joins the column list after the read, so each inserted row has twelve
        // values: the zone, ten shifted dates and false.
        columns << QStringLiteral("annee_en_cours");
        // One pass per shift: -1 inserts the year before, +1 the year after; both are marked as
        // not current.
        for (int shift : {-1, 1}) {
            QVariantList shifted{values.at(0)};
            for (int i = 1; i < values.size(); ++i) {
                const QDate d = Store::date(values.at(i));
                // A date that is missing or unreadable stays null in the copy instead of being
                // shifted.
                shifted << (d.isValid() ? QVariant(d.addYears(shift)) : QVariant());
            }
            shifted << false;
            ctx.store.insertRow(QStringLiteral("Vacances"), columns, shifted);
        }
        return;
    }
    const QDate today = ctx.now.date();
    // Months before August point to 1 January of this year, later months to 1 January of next
    // year. In March the reference falls in this calendar year; in September it falls in the next
    // one, inside the school year that has just begun.
    const QDate reference = today.month() < 8 ? QDate(today.year(), 1, 1) : QDate(today.year() + 1, 1, 1);
    // Any number of rows may match, including none; rows that do not contain the reference are not
    // updated.
    ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 <= ? AND %4 >= ?")
                       .arg(vacances, current, q(QStringLiteral("debut annee")), q(QStringLiteral("fin annee"))),
                   {true, reference, reference});
}

// 2.62: the 2.5 days of leave per month that the whole-number column of 2.61
// held as 2 are given back.
void restoreLeaveDaysPerMonth(StepContext &ctx)
{
    // Only values of exactly 2 change; every other value is left as it is.
    ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                       .arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Nbre_jour_conge_mois"))),
                   {2.5, 2.0});
}

// ---------------------------------------------------------------------------

std::vector<Op> buildBase()
{
    const auto text = [](const QString &n) { return asType(n, schema::Type::Text); };
    // The first tables. Colour, Notes, Motif and Description columns are listed as their early
    // Text form, which 1.4 or 2.3 later changes. The weekday columns of Modele_semaine are listed
    // because 0.95 drops them.
    std::vector<Op> base = {
        create(QStringLiteral("Systeme")),
        create(QStringLiteral("Constantes"),
               {text(QStringLiteral("couleur formation")), text(QStringLiteral("couleur autorisation absence")),
                text(QStringLiteral("Couleur absence"))}),
        create(QStringLiteral("Etablissement")),
        create(QStringLiteral("Vacances")),
        create(QStringLiteral("Jour_ferie")),
        create(QStringLiteral("Utilisateur")),
        create(QStringLiteral("Grade")),
        create(QStringLiteral("Personnel")),
        create(QStringLiteral("Enfants")),
        create(QStringLiteral("Historique")),
        create(QStringLiteral("Modele_semaine"), timeColumns(dayColumns(6))),
        create(QStringLiteral("Horaire annuel")),
        create(QStringLiteral("Jours_travailles")),
        create(QStringLiteral("Absences"), {text(QStringLiteral("Notes"))}),
        create(QStringLiteral("Autorisation_absence"), {text(QStringLiteral("Motif"))}),
        create(QStringLiteral("Formation"), {text(QStringLiteral("Description"))}),
    };
    // Horaire is dropped whole at 0.95, so all its columns are given as created: the person code
    // and the 24 time columns.
    std::vector<schema::Column> horaire{asType(QStringLiteral("Code personnel"), schema::Type::Long)};
    for (const schema::Column &c : timeColumns(dayColumns(6)))
        horaire.push_back(c);
    base.push_back(create(QStringLiteral("Horaire"), horaire));
    return base;
}

std::vector<Step> buildLadder()
{
    const QString P = QStringLiteral("Personnel");
    const QString C = QStringLiteral("Constantes");
    const QString S = QStringLiteral("Systeme");
    const QString description = QStringLiteral("Description");
    // Description is first created as Text; 1.71 turns it into Memo on these tables.
    const auto textDescription = [&] { return std::vector<schema::Column>{asType(description, schema::Type::Text)}; };
    // The three activity tables that 0.96 gives sector columns, 0.967 Majoration and 1.2 the "
    // Aucun" sectors.
    const QStringList activities{QStringLiteral("Detail_horaire_reel"), QStringLiteral("Detail_modele_semaine"),
                                 QStringLiteral("Planning_hebdo")};
    constexpr qint64 white = 16777215;

    std::vector<Step> l;
    // As in most steps, add declares the default that new rows get, and set writes the same value
    // into the rows already there.
    l.push_back(step(0.911, QStringLiteral("09"), {}, {}, QStringLiteral("0910"),
                     {add(P, QStringLiteral("Horaire fixe"), PT::Bit, true), set(P, QStringLiteral("Horaire fixe"), true)}));

    {
        // Horaire_reel's 28 weekday columns, created here and dropped again at 0.95.
        std::vector<schema::Column> horaireReel = timeColumns(dayColumns(7));
        l.push_back(step(0.912, QStringLiteral("0911"), {}, {}, QStringLiteral("0912"),
                         {add(QStringLiteral("Jours_travailles"), QStringLiteral("Type permanence"), PT::Long),
                          add(P, QStringLiteral("Debut"), PT::DateTime), add(P, QStringLiteral("Fin"), PT::DateTime),
                          add(QStringLiteral("Utilisateur"), QStringLiteral("Droit"), PT::Text),
                          create(QStringLiteral("Horaire_reel"), horaireReel), create(QStringLiteral("Type_permanence")),
                          insert(QStringLiteral("Type_permanence"), {QStringLiteral("Nom type"), QStringLiteral("Commentaire")},
                                 {{QStringLiteral("S"), QStringLiteral("Sécurité")},
                                  {QStringLiteral("C"), QStringLiteral("Conciergerie")},
                                  {QStringLiteral("SG"), QStringLiteral("Service général")}}),
                          set(QStringLiteral("Jours_travailles"), QStringLiteral("Type permanence"), 1),
                          set(P, QStringLiteral("Horaire fixe"), true), set(P, QStringLiteral("Debut"), QDate(2004, 1, 1)),
                          set(P, QStringLiteral("Fin"), QDate(2004, 12, 31)), declareDefault(P, QStringLiteral("Horaire fixe"), true),
                          relation(QStringLiteral("RelationHorairereel")), relation(QStringLiteral("RelationTypeJourTravaille"))}));
    }

    l.push_back(step(0.913, QStringLiteral("0912"), {}, {}, QStringLiteral("0912"),
                     {add(C, QStringLiteral("Duree_annuel"), PT::Single),
                      add(QStringLiteral("Horaire_reel"), QStringLiteral("Commentaire"), PT::Text)}));

    l.push_back(step(0.914, QStringLiteral("0913"), {}, {}, QStringLiteral("0914"),
                     {add(C, QStringLiteral("affiche ferie"), PT::Bit), add(C, QStringLiteral("couleur ferie"), PT::Text)},
                     impossible + QStringLiteral(" en 0914")));

    // Order matters: the primary keys first, then the weeks without a template are deleted, so
    // that every remaining week satisfies the relation declared last.
    l.push_back(step(0.915, QStringLiteral("0914"), {}, {}, QStringLiteral("0914"),
                     {primaryKey(QStringLiteral("Modele_semaine")), primaryKey(QStringLiteral("Horaire annuel"), QStringLiteral("essai_idex")),
                      migrate(QStringLiteral("Semaines sans modèle"), deleteWeeksWithoutTemplate),
                      relation(QStringLiteral("RelationHoraireAnnuelModeleSemaine"))},
                     impossible + QStringLiteral(" en 0914")));

    l.push_back(step(0.916, QStringLiteral("0915"), {}, {}, QStringLiteral("0914"),
                     {add(S, QStringLiteral("Chemin sauvegarde"), PT::Text), set(S, QStringLiteral("Chemin sauvegarde"), QStringLiteral("C:\\"))},
                     impossible + QStringLiteral(" en 0915")));

    l.push_back(step(0.917, QStringLiteral("0916"), {}, {}, QStringLiteral("0914"),
                     {add(C, QStringLiteral("Commun libre"), PT::Bit, true), add(C, QStringLiteral("Heure libre"), PT::Single, 0.0),
                      add(C, QStringLiteral("Libelle libre"), PT::Text), add(P, QStringLiteral("Heure libre"), PT::Single, 0.0),
                      add(P, QStringLiteral("Libelle libre"), PT::Text), set(C, QStringLiteral("Commun libre"), true),
                      set(C, QStringLiteral("Heure libre"), 0.0), set(P, QStringLiteral("Heure libre"), 0.0)},
                     impossible + QStringLiteral(" en 0916")));

    // The detail tables are created before the conversion fills them. The old weekday columns and
    // Horaire are dropped only after the conversion has read them.
    l.push_back(step(0.95, QStringLiteral("0917"), {}, {}, QStringLiteral("0950"),
                     {create(QStringLiteral("Planning_hebdo"), textDescription()),
                      create(QStringLiteral("Detail_modele_semaine"), textDescription()),
                      create(QStringLiteral("Detail_horaire_reel"), textDescription()),
                      migrate(QStringLiteral("Anciens horaires hebdomadaires"), convertWeeklyLayouts),
                      dropColumns(QStringLiteral("Modele_semaine"), dayColumns(6)),
                      dropColumns(QStringLiteral("Horaire_reel"), dayColumns(7)), dropTable(QStringLiteral("Horaire")),
                      relation(QStringLiteral("RelationPlanningHebdo")), relation(QStringLiteral("RelationModeleDetailsemaine")),
                      relation(QStringLiteral("RelationDetailHoraireReel"))}));

    {
        // Two Double sector columns on each of the three activity tables, then the two sector
        // tables they point to.
        std::vector<Op> ops{add(C, QStringLiteral("Couleur planning"), PT::Text)};
        for (const QString &t : activities) {
            ops.push_back(add(t, QStringLiteral("Numero secteur activite"), PT::Double));
            ops.push_back(add(t, QStringLiteral("Numero secteur geographique"), PT::Double));
        }
        ops.push_back(create(QStringLiteral("Secteur_activite")));
        ops.push_back(create(QStringLiteral("Secteur_geographique")));
        ops.push_back(set(C, QStringLiteral("Couleur planning"), QStringLiteral("Secteur d'activité")));
        l.push_back(step(0.96, QStringLiteral("0950"), {}, {}, QStringLiteral("0960"), std::move(ops)));
    }

    {
        std::vector<Op> ops;
        for (const QString &t : activities)
            ops.push_back(add(t, QStringLiteral("Majoration"), PT::Single, 1.0));
        ops.push_back(add(P, QStringLiteral("Numen"), PT::Text));
        for (const QString &t : activities)
            ops.push_back(set(t, QStringLiteral("Majoration"), 1.0));
        // Numen is added earlier in this same step and then made to accept empty text.
        ops.push_back(acceptEmpty(P, QStringLiteral("Numen")));
        l.push_back(step(0.967, QStringLiteral("0960"), {}, {}, QStringLiteral("0960"), std::move(ops)));
    }

    l.push_back(step(0.968, QStringLiteral("0967"), {}, {}, QStringLiteral("0960"),
                     {add(P, QStringLiteral("Total_heure_theorique"), PT::Single, 0.0), set(P, QStringLiteral("Total_heure_theorique"), 0.0)}));

    // The Duree column comes from the table's creation; this step only declares its default.
    l.push_back(step(0.969, QStringLiteral("0968"), {}, {}, QStringLiteral("0969"),
                     {create(QStringLiteral("Jour_ferie_personnel")),
                      declareDefault(QStringLiteral("Jour_ferie_personnel"), QStringLiteral("Duree"), 0.0),
                      relation(QStringLiteral("RelationJourferiePersonnel"))}));

    // New rows default to 0 for Total_temps_travail_annuel, while every existing person is set to
    // 1586.
    l.push_back(step(0.97, QStringLiteral("0969"), {}, {}, QStringLiteral("0970"),
                     {add(P, QStringLiteral("Titulaire"), PT::Bit, true), add(P, QStringLiteral("Total_temps_travail_annuel"), PT::Single, 0.0),
                      set(P, QStringLiteral("Titulaire"), true), set(P, QStringLiteral("Total_temps_travail_annuel"), 1586.0)}));

    l.push_back(step(0.972, QStringLiteral("0970"), {}, {}, QStringLiteral("0972"),
                     {add(QStringLiteral("Jours_travailles"), QStringLiteral("Debut_am"), PT::DateTime),
                      add(QStringLiteral("Jours_travailles"), QStringLiteral("Debut_matin"), PT::DateTime),
                      add(QStringLiteral("Jours_travailles"), QStringLiteral("Fin_am"), PT::DateTime),
                      add(QStringLiteral("Jours_travailles"), QStringLiteral("Fin_matin"), PT::DateTime),
                      add(P, QStringLiteral("Atos"), PT::Text)}));

    {
        std::vector<Op> ops;
        // Twelve Memo columns, FP1 to FP12.
        for (int i = 1; i <= 12; ++i)
            ops.push_back(add(P, QStringLiteral("FP%1").arg(i), PT::Memo));
        l.push_back(step(0.975, QStringLiteral("0972"), {}, {}, QStringLiteral("0975"), std::move(ops)));
    }

    l.push_back(step(0.977, QStringLiteral("0975"), QStringLiteral("0.977"), {}, QStringLiteral("0977"),
                     {create(QStringLiteral("Modele_fiche_poste"))}));

    // A step with no operations: only the version and its labels move on.
    l.push_back(step(1, QStringLiteral("0977"), QStringLiteral("1.0"), {}, QStringLiteral("1.00"), {}));

    l.push_back(step(1.1, QStringLiteral("100"), QStringLiteral("1.1"), {}, QStringLiteral("1.10"),
                     {add(C, QStringLiteral("couleur_fond_semaine"), PT::Long), add(C, QStringLiteral("couleur_fond_semaine_ecoule"), PT::Long),
                      add(C, QStringLiteral("libelle_fond_semaine"), PT::Text), add(C, QStringLiteral("libelle_fond_semaine_ecoule"), PT::Text),
                      set(C, QStringLiteral("couleur_fond_semaine"), 0x80FF00), set(C, QStringLiteral("couleur_fond_semaine_ecoule"), 8421504),
                      set(C, QStringLiteral("libelle_fond_semaine"), QStringLiteral("Travail")),
                      set(C, QStringLiteral("libelle_fond_semaine_ecoule"), QString(QLatin1String("")))}));

    // The sector tables and columns exist since 0.96, so the migration can give every activity
    // without a sector the new " Aucun" rows.
    l.push_back(step(1.2, QStringLiteral("110"), QStringLiteral("1.2"), {}, QStringLiteral("1.20"),
                     {add(C, QStringLiteral("Samedi_travaille"), PT::Bit), add(P, QStringLiteral("Astreinte"), PT::Bit, true),
                      create(QStringLiteral("Astreintes")), set(C, QStringLiteral("Samedi_travaille"), true),
                      relation(QStringLiteral("RelationAstreintesPersonnel")),
                      migrate(QStringLiteral("Secteurs « Aucun »"), addNoSectorRows)}));

    l.push_back(step(1.3, QStringLiteral("120"), QStringLiteral("1.3"), QStringLiteral("1.3"), QStringLiteral("1.30"),
                     {add(QStringLiteral("Jour_ferie"), description, PT::Text),
                      add(QStringLiteral("Secteur_activite"), QStringLiteral("Affichage_edt"), PT::Bit, true),
                      add(QStringLiteral("Secteur_geographique"), QStringLiteral("Affichage_edt"), PT::Bit, true),
                      set(QStringLiteral("Secteur_activite"), QStringLiteral("Affichage_edt"), true),
                      set(QStringLiteral("Secteur_geographique"), QStringLiteral("Affichage_edt"), true)}));

    // The four colour columns change to Long before numbers are written into them. date_debut is
    // added before the week renumbering fills it in.
    l.push_back(step(1.4, QStringLiteral("130"), QStringLiteral("1.4"), QStringLiteral("1.4"), QStringLiteral("1.40"),
                     {add(QStringLiteral("Astreintes"), QStringLiteral("duree_astreinte"), PT::Single),
                      add(C, QStringLiteral("affiche_astreinte"), PT::Bit), add(C, QStringLiteral("couleur_astreinte"), PT::Long),
                      add(C, QStringLiteral("couleur_jour_ferie_non_retenu"), PT::Long), add(C, QStringLiteral("couleur_vacance"), PT::Long),
                      add(C, QStringLiteral("couleur_week_end"), PT::Long), add(C, QStringLiteral("duree_astreinte"), PT::Single),
                      changeType(C, QStringLiteral("Couleur absence"), PT::Long),
                      changeType(C, QStringLiteral("couleur autorisation absence"), PT::Long),
                      changeType(C, QStringLiteral("couleur ferie"), PT::Long), changeType(C, QStringLiteral("couleur formation"), PT::Long),
                      add(QStringLiteral("Horaire_reel"), QStringLiteral("date_debut"), PT::DateTime),
                      set(QStringLiteral("Astreintes"), QStringLiteral("duree_astreinte"), 0.0),
                      set(C, QStringLiteral("affiche_astreinte"), true), set(C, QStringLiteral("couleur_astreinte"), 65280),
                      set(C, QStringLiteral("couleur_jour_ferie_non_retenu"), 0x8000000FLL),
                      set(C, QStringLiteral("couleur_week_end"), 0x8000000FLL), set(C, QStringLiteral("Couleur_vacance"), 12632319),
                      set(C, QStringLiteral("Couleur absence"), white), set(C, QStringLiteral("couleur autorisation absence"), white),
                      set(C, QStringLiteral("couleur formation"), white), set(C, QStringLiteral("couleur ferie"), 65280),
                      set(C, QStringLiteral("duree_astreinte"), 7.0),
                      migrate(QStringLiteral("Semaines d'horaires réels"), renumberWeekRecords)}));

    // Id_categorie, Categorie_personnel and Droit must exist before the migration fills them. The
    // relations come after, once every person has a category.
    l.push_back(step(1.5, QStringLiteral("140"), QStringLiteral("1.5"), QStringLiteral("1.4"), QStringLiteral("1.50"),
                     {add(S, QStringLiteral("Last_version"), PT::Text), create(QStringLiteral("Categorie_personnel")),
                      create(QStringLiteral("Droit")), add(P, QStringLiteral("Id_categorie"), PT::Long),
                      migrate(QStringLiteral("Catégories et droits"), createCategoriesAndRights),
                      set(S, QStringLiteral("Last_version"), {}, Op::Value::ProgramVersion),
                      relation(QStringLiteral("RelationCategoriePersonnel")), relation(QStringLiteral("RelationPersonnelDroit")),
                      relation(QStringLiteral("RelationCategorie_personnelDroit"))}));

    l.push_back(step(1.51, QStringLiteral("150"), QStringLiteral("1.51"), QStringLiteral("1.51"), QStringLiteral("1.51"),
                     {add(C, QStringLiteral("couleur_fond_semaine_modifie"), PT::Long),
                      add(C, QStringLiteral("libelle_fond_semaine_modifie"), PT::Text), create(QStringLiteral("Semaine_modifie")),
                      create(QStringLiteral("Detail_semaine_modifie"), textDescription()),
                      set(C, QStringLiteral("couleur_fond_semaine_modifie"), 14803200),
                      set(C, QStringLiteral("libelle_fond_semaine_modifie"), QStringLiteral("Semaine modifiée")),
                      declareDefault(QStringLiteral("Detail_semaine_modifie"), QStringLiteral("Majoration"), 1.0),
                      relation(QStringLiteral("RelationSemaineModifieDetailSemaineModifie")),
                      relation(QStringLiteral("RelationPersonnelSemaineModifie"))}));

    // The lock column is filled with the time of the upgrade.
    l.push_back(step(1.55, QStringLiteral("151"), QStringLiteral("1.55"), QStringLiteral("1.55"), QStringLiteral("1.55"),
                     {add(C, QStringLiteral("Verrou_temp_liste_jour"), PT::DateTime), create(QStringLiteral("Temp_liste_jour")),
                      set(C, QStringLiteral("Verrou_temp_liste_jour"), {}, Op::Value::Now)}));

    l.push_back(step(1.551, QStringLiteral("155"), QStringLiteral("1.551"), QStringLiteral("1.551"), QStringLiteral("1.551"),
                     {add(C, QStringLiteral("Affiche_secteur_activite_planning_hebdo"), PT::Bit),
                      add(C, QStringLiteral("Duree_temps_travail_jour_ferie"), PT::Bit),
                      set(C, QStringLiteral("Affiche_secteur_activite_planning_hebdo"), true),
                      set(C, QStringLiteral("Duree_temps_travail_jour_ferie"), true)}));

    l.push_back(step(1.6, QStringLiteral("1551"), QStringLiteral("1.6"), QStringLiteral("1.60"), QStringLiteral("1.60"),
                     {add(P, QStringLiteral("Travaille_samedi"), PT::Bit), create(QStringLiteral("Decompte_heure_sa")),
                      set(P, QStringLiteral("Travaille_samedi"), true)}));

    l.push_back(step(1.601, QStringLiteral("160"), QStringLiteral("1.6.1"), QStringLiteral("1.61"), QStringLiteral("1.61"),
                     {add(QStringLiteral("Absences"), QStringLiteral("Motif"), PT::Text),
                      add(QStringLiteral("Absences"), QStringLiteral("Statut"), PT::Text), add(P, QStringLiteral("Contrat_avenir"), PT::Bit),
                      set(QStringLiteral("Absences"), QStringLiteral("Motif"), QStringLiteral(" ")),
                      set(QStringLiteral("Absences"), QStringLiteral("Statut"), QStringLiteral("Sans récupération")),
                      set(P, QStringLiteral("Contrat_avenir"), false)}));

    l.push_back(step(1.62, QStringLiteral("1601"), QStringLiteral("1.6.2"), QStringLiteral("1.6.2"), QStringLiteral("1.62"),
                     {add(QStringLiteral("Temp_liste_jour"), QStringLiteral("Nombre_heure_realise"), PT::Single)}));

    l.push_back(step(1.7, QStringLiteral("162"), QStringLiteral("1.7"), QStringLiteral("1.7"), QStringLiteral("1.7"),
                     {add(C, QStringLiteral("Suite_bureautique"), PT::Text),
                      set(C, QStringLiteral("Suite_bureautique"), QStringLiteral("Microsoft Office"))}));

    {
        // annee_en_cours is added in the same step, before the migration that marks it.
        std::vector<Op> ops{add(QStringLiteral("Vacances"), QStringLiteral("annee_en_cours"), PT::Bit),
                            add(S, QStringLiteral("date_derniere_sauvegarde"), PT::DateTime),
                            add(S, QStringLiteral("date_dernier_compactage"), PT::DateTime),
                            add(P, QStringLiteral("commentaire_planning_hebdo"), PT::Memo)};
        // The four activity tables, including Detail_semaine_modifie created at 1.51, get Memo
        // descriptions.
        for (const QString &t : {QStringLiteral("Detail_horaire_reel"), QStringLiteral("Detail_modele_semaine"),
                                 QStringLiteral("Detail_semaine_modifie"), QStringLiteral("Planning_hebdo")})
            ops.push_back(changeType(t, description, PT::Memo));
        ops.push_back(migrate(QStringLiteral("Année scolaire en cours"), markCurrentSchoolYear));
        l.push_back(step(1.71, QStringLiteral("170"), QStringLiteral("1.71"), QStringLiteral("1.71"), QStringLiteral("1.71"), std::move(ops)));
    }

    l.push_back(step(1.8, QStringLiteral("171"), QStringLiteral("1.8"), QStringLiteral("1.8"), QStringLiteral("1.80"),
                     {add(P, QStringLiteral("travail_nuit"), PT::Bit), set(P, QStringLiteral("travail_nuit"), false)}));

    l.push_back(step(1.81, QStringLiteral("181"), QStringLiteral("1.81"), QStringLiteral("1.81"), QStringLiteral("1.81"),
                     {add(C, QStringLiteral("jour_conge_defaut"), PT::Integer), add(C, QStringLiteral("jtl"), PT::Bit),
                      set(C, QStringLiteral("jour_conge_defaut"), 32), set(C, QStringLiteral("jtl"), false)}));

    // The suffix, label and title are written in the three-part form from here on.
    l.push_back(step(2, QStringLiteral("200"), QStringLiteral("2.00"), QStringLiteral("2.00"), QStringLiteral("2.0.0"),
                     {add(QStringLiteral("Modele_semaine"), QStringLiteral("Nuit"), PT::Bit),
                      set(QStringLiteral("Modele_semaine"), QStringLiteral("Nuit"), false)}));

    l.push_back(step(2.01, QStringLiteral("201"), QStringLiteral("2.0.1"), QStringLiteral("2.01"), QStringLiteral("2.0.1"),
                     {add(C, QStringLiteral("Affiche_personne_inactive"), PT::Bit), set(C, QStringLiteral("Affiche_personne_inactive"), true),
                      acceptEmpty(P, QStringLiteral("Commentaire"))}));

    // The two DOUBLE columns this step added to Systeme had no use and no
    // name the program ever read: they are not created.
    l.push_back(step(2.1, QStringLiteral("210"), QStringLiteral("2.1.0"), QStringLiteral("2.1.0"), QStringLiteral("2.1.0"),
                     {add(C, QStringLiteral("detail_suivi_heure_calendrier"), PT::Bit),
                      add(P, QStringLiteral("duree_jour_contractuel"), PT::Single),
                      set(C, QStringLiteral("detail_suivi_heure_calendrier"), false),
                      set(P, QStringLiteral("duree_jour_contractuel"), 7.0)}));

    l.push_back(step(2.2, QStringLiteral("211"), QStringLiteral("2.2.0"), QStringLiteral("2.2.0"), QStringLiteral("2.2.0"),
                     {add(P, QStringLiteral("vacances_scolaires"), PT::Bit), create(QStringLiteral("Vacance_personnel")),
                      set(P, QStringLiteral("vacances_scolaires"), true), relation(QStringLiteral("RelationVacancesPersonnel"))}));

    // Duree_temps_travail_jour_ferie changes from Bit to Integer before 0 is written into it.
    l.push_back(step(2.3, QStringLiteral("220"), QStringLiteral("2.3.0"), QStringLiteral("2.3.0"), QStringLiteral("2.3.0"),
                     {changeType(QStringLiteral("Absences"), QStringLiteral("Notes"), PT::Memo),
                      changeType(QStringLiteral("Autorisation_absence"), QStringLiteral("Motif"), PT::Memo),
                      changeType(QStringLiteral("Formation"), description, PT::Memo),
                      add(C, QStringLiteral("Impression_planning_annuel_suivi_heure"), PT::Bit),
                      changeType(C, QStringLiteral("Duree_temps_travail_jour_ferie"), PT::Integer),
                      add(P, QStringLiteral("Commentaire_planning_annuel"), PT::Memo),
                      add(S, QStringLiteral("Sauvegarde_automatique"), PT::Bit),
                      set(C, QStringLiteral("Duree_temps_travail_jour_ferie"), 0),
                      set(C, QStringLiteral("Impression_planning_annuel_suivi_heure"), false),
                      set(S, QStringLiteral("Sauvegarde_automatique"), true)}));

    l.push_back(step(2.35, QStringLiteral("230"), QStringLiteral("2.3.5"), QStringLiteral("2.3.5"), QStringLiteral("2.3.5"),
                     {add(QStringLiteral("Vacance_personnel"), QStringLiteral("Rtt"), PT::Bit),
                      set(QStringLiteral("Vacance_personnel"), QStringLiteral("Rtt"), false)}));

    // Chemin_fiche_poste is added to Personnel here; 2.51 repeats it only where the column is
    // missing.
    l.push_back(step(2.5, QStringLiteral("235"), QStringLiteral("2.5.0"), QStringLiteral("2.5.0"), QStringLiteral("2.5.0"),
                     {add(C, QStringLiteral("Assistant_creation_personne"), PT::Bit), add(C, QStringLiteral("Fiche_poste_integre"), PT::Bit),
                      add(C, QStringLiteral("Saisie_suivi_heure_automatique"), PT::Bit),
                      add(C, QStringLiteral("Travail_annee_civile"), PT::Bit), add(P, QStringLiteral("Chemin_fiche_poste"), PT::Text),
                      add(P, QStringLiteral("Travail_annee_civile"), PT::Bit), create(QStringLiteral("Modele_jour_permanence")),
                      set(C, QStringLiteral("Assistant_creation_personne"), true), set(C, QStringLiteral("Fiche_poste_integre"), false),
                      set(C, QStringLiteral("Saisie_suivi_heure_automatique"), false),
                      set(C, QStringLiteral("Travail_annee_civile"), false), set(P, QStringLiteral("Travail_annee_civile"), false),
                      acceptEmpty(QStringLiteral("Formation"), description),
                      relation(QStringLiteral("RelationCategoriePersonnelModelepermanence"))}));

    l.push_back(step(2.51, QStringLiteral("250"), QStringLiteral("2.5.1"), QStringLiteral("2.5.1"), QStringLiteral("2.5.1"),
                     {addIfMissing(P, QStringLiteral("Chemin_fiche_poste"), PT::Text)}));

    // heure_supp and heure_supp_regularise declare defaults of 0 and false, and existing rows get
    // the same values.
    l.push_back(step(2.6, QStringLiteral("251"), QStringLiteral("2.6.0"), QStringLiteral("2.5.1"), QStringLiteral("2.6.0"),
                     {add(C, QStringLiteral("Duree_jour_ferie_non_titulaire"), PT::Single),
                      add(C, QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire"), PT::Integer),
                      add(C, QStringLiteral("collectivite_locale"), PT::Text),
                      add(QStringLiteral("Detail_horaire_reel"), QStringLiteral("heure_supp"), PT::Integer, 0),
                      add(QStringLiteral("Detail_horaire_reel"), QStringLiteral("heure_supp_regularise"), PT::Bit, false),
                      set(C, QStringLiteral("Duree_jour_ferie_non_titulaire"), 7.0),
                      set(C, QStringLiteral("Duree_temps_travail_jour_ferie_non_titulaire"), 1),
                      set(C, QStringLiteral("collectivite_locale"), QStringLiteral("Autres collectivités")),
                      set(QStringLiteral("Detail_horaire_reel"), QStringLiteral("heure_supp"), 0),
                      set(QStringLiteral("Detail_horaire_reel"), QStringLiteral("heure_supp_regularise"), false)}));

    // 2.5 written into a whole-number column holds 2 (rounded to even); 2.62 gives it back.
    l.push_back(step(2.61, QStringLiteral("260"), QStringLiteral("2.61.0"), QStringLiteral("2.61.0"), QStringLiteral("2.61.0"),
                     {add(QStringLiteral("Categorie_personnel"), QStringLiteral("Employeur"), PT::Text),
                      add(P, QStringLiteral("Employeur"), PT::Text), add(P, QStringLiteral("Nbre_jour_conge_mois"), PT::Integer, 2.5),
                      set(P, QStringLiteral("Nbre_jour_conge_mois"), 2.5)}));

    // The type change must come before the migration, so the column can hold 2.5 when it is
    // written back.
    l.push_back(step(2.62, QStringLiteral("261"), QStringLiteral("2.62.0"), QStringLiteral("2.62.0"), QString(),
                     {changeType(P, QStringLiteral("Nbre_jour_conge_mois"), PT::Single),
                      declareDefault(P, QStringLiteral("Nbre_jour_conge_mois"), 2.5),
                      migrate(QStringLiteral("Jours de congé par mois"), restoreLeaveDaysPerMonth)}));
    // Steps are pushed in ascending version order, and this is the order the ladder returns.
    return l;
}

} // namespace

const std::vector<Op> &baseOps()
{
    // A function-local static: built on the first call, with initialization the language makes
    // thread-safe, and returned by reference for the rest of the program.
    static const std::vector<Op> base = buildBase();
    return base;
}

const std::vector<Step> &ladder()
{
    // Built once like baseOps; the vector keeps the ascending version order of buildLadder.
    static const std::vector<Step> steps = buildLadder();
    return steps;
}

} // namespace calvenor::upgrade
