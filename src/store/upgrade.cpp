/*
 * Upgrades a database, SQLite or PostgreSQL, from the version recorded in its Systeme table by
 * climbing a ladder of steps. buildModel replays the base operations and each step's schema
 * operations onto an in-memory Model, checking them against the description in schema. runFrom
 * checks that the live tables match the model of the database's version, makes a backup, then runs
 * each pending step through runStep in its own transaction. Within a step, schema operations only
 * change a target model. A Synchroniser then creates, rebuilds or drops tables to match it, before
 * each data operation and at the end of the step.
 */
#include "store/upgrade.h"

#include "store/errors.h"
#include "store/workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <unistd.h>

namespace calvenor::upgrade {

namespace {

using K = Op::Kind;
using schema::Column;
using schema::Table;
using schema::Type;

QString tr(const char *text)
{
    // Every user-facing text of this file is looked up under the single translation context
    // "Upgrade".
    return QCoreApplication::translate("Upgrade", text);
}

QString q(const QString &name)
{
    // Every table and column name placed in SQL in this file goes through this, never straight
    // into the statement text.
    return Store::q(name);
}

[[noreturn]] void inconsistent(const QString &what)
{
    // A ladder that contradicts itself or the description raises std::logic_error; inside a step,
    // runFrom turns it into a StepFailed Failure, while the replay made before anything is written
    // lets it propagate.
    throw std::logic_error(("échelle de mise à jour incohérente : " + what).toStdString());
}

// ---------------------------------------------------------------------------
// Types.

Type typeOf(PartType t)
{
    // Each PartType maps to the schema Type of the same name.
    switch (t) {
    case PartType::Bit: return Type::Bit;
    case PartType::Text: return Type::Text;
    case PartType::Memo: return Type::Memo;
    case PartType::Long: return Type::Long;
    case PartType::Integer: return Type::Integer;
    case PartType::Single: return Type::Single;
    case PartType::Double: return Type::Double;
    case PartType::DateTime: return Type::DateTime;
    }
    // Reached only for a value outside the enumerators; such a value falls back to Text.
    return Type::Text;
}

// Whether a column of the description is what a step's type names: the
// description refines the old engine's types (a colour is a LONG; a date, a
// date-time and a clock value are all DATETIME there).
bool compatible(PartType part, Type type)
{
    // Example: a step declaring Long accepts a described Colour column, and DateTime accepts Date
    // or Time; every other part type must match exactly.
    switch (part) {
    case PartType::Long: return type == Type::Long || type == Type::Colour;
    case PartType::DateTime: return type == Type::DateTime || type == Type::Date || type == Type::Time;
    default: return typeOf(part) == type;
    }
}

// Groups the schema types by how their values convert, for conversionSupported, asStored and
// convert.
enum class Kind { Textual, Integral, Real, Boolean, Temporal };

Kind kindOf(Type t)
{
    switch (t) {
    case Type::Text:
    case Type::Memo: return Kind::Textual;
    case Type::Counter:
    case Type::Long:
    case Type::Integer:
    case Type::Colour: return Kind::Integral;
    case Type::Single:
    case Type::Double: return Kind::Real;
    case Type::Bit: return Kind::Boolean;
    case Type::Date:
    case Type::DateTime:
    case Type::Time: return Kind::Temporal;
    }
    return Kind::Textual;
}

bool conversionSupported(Type from, Type to)
{
    // Rules, traced: Bit to Long is allowed (boolean to integral), Long to Bit is refused (only
    // Boolean converts to Boolean), Text to Date is refused (text only turns into numbers), and
    // any type may become text.
    const Kind a = kindOf(from), b = kindOf(to);
    if (a == b)
        return true;
    if (b == Kind::Textual)
        return true;
    if (a == Kind::Textual)
        return b == Kind::Integral || b == Kind::Real;
    return (a == Kind::Boolean || a == Kind::Integral || a == Kind::Real) && (b == Kind::Integral || b == Kind::Real);
}

// A value as a column of that type holds it: whole numbers are rounded half
// to even, as the old engine converted them.
QVariant asStored(Type type, const QVariant &value)
{
    // Null and invalid values stay null in every kind, so a missing default or cell is never
    // turned into 0 or an empty string.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (kindOf(type)) {
    // std::nearbyint follows the current rounding mode, which defaults to nearest-even: 2.5
    // becomes 2 and 3.5 becomes 4.
    case Kind::Integral: return QVariant(qint64(std::nearbyint(value.toDouble())));
    // A Single keeps only float precision, so 0.1 is held as the float nearest to it widened back
    // to double, matching what such a column keeps.
    case Kind::Real: return type == Type::Single ? QVariant(double(value.toFloat())) : QVariant(value.toDouble());
    case Kind::Boolean: return QVariant(value.toBool());
    case Kind::Textual: return QVariant(value.toString());
    // Dates and times are kept as given, with no conversion.
    case Kind::Temporal: return value;
    }
    return value;
}

QString valueText(const QVariant &v)
{
    // Gives a comparable text for defaults: numbers of any QVariant type print alike, so an int 1
    // and a double 1.0 both read "1", while quotes keep the string '1' apart from the number.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("(aucune)");
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("vrai") : QStringLiteral("faux");
    case QMetaType::QString: return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    default: return QString::number(v.toDouble(), 'g', 12);
    }
}

bool sameColumn(const Column &a, const Column &b)
{
    // Defaults are compared through valueText so that the same number held as int in one model and
    // as double in the other does not count as a difference.
    return a.name == b.name && a.type == b.type && a.notNull == b.notNull && valueText(a.defaultValue) == valueText(b.defaultValue);
}

bool sameIndex(const schema::Index &a, const schema::Index &b)
{
    return a.name == b.name && a.columns == b.columns && a.unique == b.unique && a.primary == b.primary;
}

QString columnText(const Column &c)
{
    // The type appears as the enum's integer value; only differences() uses this text.
    return QStringLiteral("%1 type %2%3 défaut %4")
        .arg(c.name)
        .arg(int(c.type))
        .arg(c.notNull ? QStringLiteral(" non nul") : QString(), valueText(c.defaultValue));
}

// ---------------------------------------------------------------------------
// Building the model.

// Where an op sits in the ladder: step -1 is the database before the first step.
struct Position {
    // -1 means the op is in baseOps(), otherwise the index into ladder(); op indexes that step's
    // ops or baseOps().
    int step = -1;
    int op = 0;
};

const Column *describedColumn(const QString &table, const QString &name)
{
    // Lookup in the description ignores case; nullptr when either the table or the column is not
    // described.
    const Table *t = schema::table(table);
    if (!t)
        return nullptr;
    for (const Column &c : t->columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The steps wrote names without regard to case; the description's spelling holds.
QString spelled(const QString &table, const QString &name)
{
    const Column *c = describedColumn(table, name);
    return c ? c->name : name;
}

// Calls f on every op after `pos`, in ladder order.
template <typename F>
void forLaterOps(const Position &pos, F f)
{
    const auto &steps = ladder();
    // From the base operations, the rest of baseOps() is visited first, then every step from the
    // first.
    if (pos.step < 0) {
        const auto &base = baseOps();
        for (size_t i = pos.op + 1; i < base.size(); ++i)
            f(base[i]);
    }
    // std::max starts base positions at step 0; for pos {2, 3} step 2 is resumed at op 4, and
    // steps 3 onward are visited whole.
    for (size_t s = std::max(0, pos.step); s < steps.size(); ++s) {
        const size_t first = int(s) == pos.step ? size_t(pos.op + 1) : 0;
        for (size_t i = first; i < steps[s].ops.size(); ++i)
            f(steps[s].ops[i]);
    }
}

// True when a later op adds this column, so CreateTable must leave it out of the table it creates;
// names are compared after respelling.
bool addedLater(const Position &pos, const QString &table, const QString &column)
{
    bool found = false;
    forLaterOps(pos, [&](const Op &op) {
        if ((op.kind == K::AddColumn || op.kind == K::AddColumnIfMissing) && op.table == table
            && spelled(table, op.column) == column)
            found = true;
    });
    return found;
}

// True when a later PrimaryKey op declares this index, so CreateTable must not give it to the
// table yet.
bool keyedLater(const Position &pos, const QString &table, const QString &index)
{
    bool found = false;
    forLaterOps(pos, [&](const Op &op) {
        if (op.kind == K::PrimaryKey && op.table == table && op.name == index)
            found = true;
    });
    return found;
}

// Exact-case position of the column in the description; insertInPlace uses it to keep columns in
// the description's order.
int describedPosition(const QString &table, const QString &column)
{
    const Table *t = schema::table(table);
    if (t) {
        for (size_t i = 0; i < t->columns.size(); ++i)
            if (t->columns[i].name == column)
                return int(i);
    }
    return 1 << 20; // columns the description no longer has keep their place at the end
}

// Same rule for tables: the description's order, with unknown tables sorted after all described
// ones.
int tableOrder(const QString &name)
{
    const auto &all = schema::tables();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name)
            return int(i);
    return 1 << 20;
}

Table *findTable(Model &m, const QString &name)
{
    for (Table &t : m.tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

Table &requireTable(Model &m, const QString &name, const Op &op)
{
    Table *t = findTable(m, name);
    // The message names the op's name, or its column when the op has none, to locate the failing
    // op.
    if (!t)
        inconsistent(QStringLiteral("table %1 absente (%2)").arg(name, op.name.isEmpty() ? op.column : op.name));
    return *t;
}

Column *findColumn(Table &t, const QString &name)
{
    // Exact-case match: callers pass names already respelled by spelled().
    for (Column &c : t.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

void insertInPlace(Table &t, const Column &c)
{
    // Inserts before the first column placed later in the description. Example: described A, B, C
    // and a table holding A, C; adding B gives at = 1, C has 2, so B goes between them. An
    // undescribed column goes after every other undescribed one.
    const int at = describedPosition(t.name, c.name);
    auto it = std::find_if(t.columns.begin(), t.columns.end(),
                           [&](const Column &other) { return describedPosition(t.name, other.name) > at; });
    t.columns.insert(it, c);
}

// The definition a step gives a column: the description's when the step's type
// is the description's, else the column as it was in its time.
Column columnFor(const QString &table, const QString &name, PartType part, const QVariant &declaredDefault)
{
    // A described column whose type agrees wins, taking its default, nullability and spelling; the
    // step's declared default must then read the same as the description's once stored in its
    // type, e.g. 1 against 1.0 passes.
    const Column *d = describedColumn(table, name);
    if (d && compatible(part, d->type)) {
        if (declaredDefault.isValid() && valueText(asStored(d->type, declaredDefault)) != valueText(d->defaultValue))
            inconsistent(QStringLiteral("défaut de %1.%2 différent de la description").arg(table, name));
        return *d;
    }
    // Otherwise the column is rebuilt as the step declared it: a Bit is not null and defaults to
    // false unless the step gives a default; any other type is nullable with the declared default,
    // if any.
    Column c{d ? d->name : name, typeOf(part), part == PartType::Bit, {}};
    if (part == PartType::Bit)
        c.defaultValue = declaredDefault.isValid() ? QVariant(declaredDefault.toBool()) : QVariant(false);
    else if (declaredDefault.isValid())
        c.defaultValue = asStored(c.type, declaredDefault);
    return c;
}

void sortIndexes(Table &t)
{
    // Reorders the table's indexes into the description's order; an index the description does not
    // name is left out, and a table not described is left untouched.
    const Table *d = schema::table(t.name);
    if (!d)
        return;
    std::vector<schema::Index> ordered;
    for (const schema::Index &i : d->indexes)
        for (const schema::Index &have : t.indexes)
            if (have.name == i.name)
                ordered.push_back(have);
    t.indexes = ordered;
}

void applySchemaOp(Model &m, const Op &op, const Position &pos)
{
    switch (op.kind) {
    case K::CreateTable: {
        // A table may be created only once while it exists in the model; after a DropTable it may
        // be created again.
        if (findTable(m, op.table))
            inconsistent(QStringLiteral("table %1 créée deux fois").arg(op.table));
        Table t{op.table, {}, {}};
        QSet<QString> used;
        // The table starts as the description has it, minus the columns and keys later ops add, so
        // those ops find them absent; a column the op lists as created under the same name
        // replaces the described one.
        if (const Table *d = schema::table(op.table)) {
            for (const Column &c : d->columns) {
                if (addedLater(pos, op.table, c.name))
                    continue;
                Column col = c;
                for (const Column &o : op.columnsAsCreated)
                    if (o.name == c.name) {
                        col = o;
                        used << o.name;
                    }
                t.columns.push_back(col);
            }
            for (const schema::Index &i : d->indexes)
                if (!keyedLater(pos, op.table, i.name))
                    t.indexes.push_back(i);
        }
        // Columns the op creates that the description lacks (or that matched no described name
        // exactly) go at the end.
        for (const Column &o : op.columnsAsCreated)
            if (!used.contains(o.name))
                t.columns.push_back(o);
        const int order = tableOrder(t.name);
        // The table is placed by the description's table order, so models built by different paths
        // list tables alike.
        auto it = std::find_if(m.tables.begin(), m.tables.end(), [&](const Table &x) { return tableOrder(x.name) > order; });
        m.tables.insert(it, t);
        return;
    }
    case K::DropTable: {
        requireTable(m, op.table, op);
        // A table cannot be dropped while a relation the model holds has it as parent or child;
        // the relation must go first.
        for (const QString &r : m.relations) {
            for (const schema::Relation &rel : schema::relations())
                if (rel.name == r && (rel.parent == op.table || rel.child == op.table))
                    inconsistent(QStringLiteral("table %1 supprimée malgré la relation %2").arg(op.table, r));
        }
        m.tables.erase(std::remove_if(m.tables.begin(), m.tables.end(), [&](const Table &t) { return t.name == op.table; }),
                       m.tables.end());
        return;
    }
    case K::AddColumn:
    case K::AddColumnIfMissing: {
        Table &t = requireTable(m, op.table, op);
        const QString name = spelled(op.table, op.column);
        // AddColumnIfMissing is a no-op on an existing column, whereas AddColumn on one is an
        // inconsistency.
        if (findColumn(t, name)) {
            if (op.kind == K::AddColumnIfMissing)
                return;
            inconsistent(QStringLiteral("colonne %1.%2 ajoutée deux fois").arg(op.table, name));
        }
        insertInPlace(t, columnFor(op.table, name, op.type, op.value));
        return;
    }
    case K::DropColumns: {
        Table &t = requireTable(m, op.table, op);
        // Names here are matched exactly, without respelling; each must exist at the time it is
        // dropped.
        for (const QString &name : op.columns) {
            if (!findColumn(t, name))
                inconsistent(QStringLiteral("colonne %1.%2 supprimée sans exister").arg(op.table, name));
            t.columns.erase(std::remove_if(t.columns.begin(), t.columns.end(), [&](const Column &c) { return c.name == name; }),
                            t.columns.end());
        }
        return;
    }
    case K::ChangeType: {
        Table &t = requireTable(m, op.table, op);
        const QString name = spelled(op.table, op.column);
        Column *c = findColumn(t, name);
        if (!c)
            inconsistent(QStringLiteral("type de %1.%2 changé sans colonne").arg(op.table, name));
        // No default is passed, so a type that agrees with the description takes the described
        // column whole, default included; otherwise the changed column has no default.
        const Column changed = columnFor(op.table, name, op.type, {});
        if (!conversionSupported(c->type, changed.type))
            inconsistent(QStringLiteral("conversion de %1.%2 non prévue").arg(op.table, name));
        *c = changed;
        return;
    }
    case K::DeclareDefault: {
        Table &t = requireTable(m, op.table, op);
        Column *c = findColumn(t, spelled(op.table, op.column));
        if (!c)
            inconsistent(QStringLiteral("défaut de %1.%2 sans colonne").arg(op.table, op.column));
        // The default is converted to the column's type now in the model, e.g. 2.5 on a Long
        // column stores 2.
        c->defaultValue = asStored(c->type, op.value);
        return;
    }
    case K::AcceptEmptyText: {
        Table &t = requireTable(m, op.table, op);
        const Column *c = findColumn(t, spelled(op.table, op.column));
        // Changes nothing in the model: it only asserts the column exists and is textual.
        if (!c || kindOf(c->type) != Kind::Textual)
            inconsistent(QStringLiteral("texte vide accepté par %1.%2 qui n'est pas un texte").arg(op.table, op.column));
        return;
    }
    case K::PrimaryKey: {
        Table &t = requireTable(m, op.table, op);
        // An empty name refers to the table's counter key, which the model already has; only the
        // counter's presence is checked.
        if (op.name.isEmpty()) {
            // The key of a counter column: our counters are keys from the start.
            if (t.counterColumn().isEmpty())
                inconsistent(QStringLiteral("clé primaire de %1 sans compteur").arg(op.table));
            return;
        }
        // A named key must be an index of the description, not yet in the table; after adding it,
        // sortIndexes keeps the description's order.
        const Table *d = schema::table(op.table);
        const schema::Index *index = nullptr;
        if (d)
            for (const schema::Index &i : d->indexes)
                if (i.name == op.name)
                    index = &i;
        if (!index)
            inconsistent(QStringLiteral("clé %1 de %2 inconnue").arg(op.name, op.table));
        for (const schema::Index &i : t.indexes)
            if (i.name == op.name)
                inconsistent(QStringLiteral("clé %1 déclarée deux fois").arg(op.name));
        t.indexes.push_back(*index);
        sortIndexes(t);
        return;
    }
    case K::Relation: {
        const schema::Relation *r = nullptr;
        // A relation must be described, declared once, and all its columns must already exist on
        // both sides in the model.
        for (const schema::Relation &rel : schema::relations())
            if (rel.name == op.name)
                r = &rel;
        if (!r)
            inconsistent(QStringLiteral("relation %1 inconnue").arg(op.name));
        if (m.relations.contains(op.name))
            inconsistent(QStringLiteral("relation %1 déclarée deux fois").arg(op.name));
        Table &parent = requireTable(m, r->parent, op);
        Table &child = requireTable(m, r->child, op);
        for (const QString &c : r->parentColumns)
            if (!findColumn(parent, c))
                inconsistent(QStringLiteral("relation %1 sans la colonne %2").arg(op.name, c));
        for (const QString &c : r->childColumns)
            if (!findColumn(child, c))
                inconsistent(QStringLiteral("relation %1 sans la colonne %2").arg(op.name, c));
        QStringList ordered;
        // Rebuilding the list from the description keeps relations in described order whatever
        // order the steps declare them in.
        for (const schema::Relation &rel : schema::relations())
            if (rel.name == op.name || m.relations.contains(rel.name))
                ordered << rel.name;
        m.relations = ordered;
        return;
    }
    case K::Insert:
    case K::Set:
    case K::Migrate:
        // Data operations leave the model unchanged; runStep runs them through runDataOp.
        return;
    }
}

// The relations no step declares belong to the tables of the first versions.
void addBaseRelations(Model &m)
{
    // Every relation some step declares is collected first; all remaining described relations must
    // hold from the start, so their tables must exist after the base operations.
    QSet<QString> declared;
    for (const Step &s : ladder())
        for (const Op &op : s.ops)
            if (op.kind == K::Relation)
                declared << op.name;
    for (const schema::Relation &r : schema::relations()) {
        if (declared.contains(r.name))
            continue;
        if (!findTable(m, r.parent) || !findTable(m, r.child))
            inconsistent(QStringLiteral("relation %1 sans ses tables au départ").arg(r.name));
        m.relations << r.name;
    }
}

Model buildModel(double version)
{
    Model m;
    const auto &base = baseOps();
    // Each base op gets its position so CreateTable can see which columns and keys later ops add.
    for (size_t i = 0; i < base.size(); ++i)
        applySchemaOp(m, base[i], Position{-1, int(i)});
    addBaseRelations(m);
    const auto &steps = ladder();
    for (size_t s = 0; s < steps.size(); ++s) {
        // Stops at the first step newer than the version, so later steps are skipped only if the
        // ladder is in ascending version order.
        if (isBefore(version, steps[s].version))
            break;
        for (size_t i = 0; i < steps[s].ops.size(); ++i)
            applySchemaOp(m, steps[s].ops[i], Position{int(s), int(i)});
    }
    return m;
}

// ---------------------------------------------------------------------------
// Bringing the tables of the database to a model.

QString rebuildSuffix(Engine engine)
{
    // On SQLite the new table takes a temporary name; on PostgreSQL the old table steps aside
    // under one.
    return engine == Engine::SQLite ? QStringLiteral("__nouveau") : QStringLiteral("__avant");
}

QString literalFalse(Engine engine)
{
    // Value a new yes/no column gets in copied rows, written as each engine's SQL accepts it.
    return engine == Engine::SQLite ? QStringLiteral("0") : QStringLiteral("FALSE");
}

// The expression that copies a column into its new type.
QString convert(Engine engine, const Column &from, const Column &to, const QString &name)
{
    const QString c = q(name);
    // Same type: the value is copied as it is.
    if (from.type == to.type)
        return c;
    const Kind a = kindOf(from.type), b = kindOf(to.type);
    const QString target = schema::columnType(engine, to.type);
    if (engine == Engine::SQLite) {
        // Text becomes an integer only when, once trimmed, it is digits with an optional leading
        // minus: ' 42 ' gives 42, '4.2' and 'abc' give NULL; values already stored as numbers are
        // cast directly.
        if (a == Kind::Textual && b == Kind::Integral)
            return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN CAST(%1 AS INTEGER) "
                                  "WHEN trim(%1) GLOB '[0-9]*' AND trim(%1) NOT GLOB '*[^0-9]*' THEN CAST(trim(%1) AS INTEGER) "
                                  "WHEN trim(%1) GLOB '-[0-9]*' AND substr(trim(%1), 2) NOT GLOB '*[^0-9]*' THEN CAST(trim(%1) AS INTEGER) "
                                  "ELSE NULL END")
                .arg(c);
        // Text becomes real when it holds a digit and, without commas and dots, only digits and
        // minus signs; a comma reads as the decimal point, so '3,5' gives 3.5.
        if (a == Kind::Textual && b == Kind::Real)
            return QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN CAST(%1 AS REAL) "
                                  "WHEN trim(%1) GLOB '*[0-9]*' AND replace(replace(trim(%1), ',', ''), '.', '') NOT GLOB '*[^0-9-]*' "
                                  "THEN CAST(replace(trim(%1), ',', '.') AS REAL) ELSE NULL END")
                .arg(c);
        // Reals going to an integer column are rounded before the cast rather than left to the
        // affinity.
        if (b == Kind::Integral && a == Kind::Real)
            return QStringLiteral("CAST(round(%1) AS INTEGER)").arg(c);
        return c; // the column's affinity converts the rest
    }
    // PostgreSQL applies the same rules with a regular expression; text that does not match
    // becomes NULL instead of failing the copy.
    if (a == Kind::Textual && b == Kind::Integral)
        return QStringLiteral("CASE WHEN btrim(%1) ~ '^-?[0-9]+$' THEN CAST(btrim(%1) AS %2) ELSE NULL END").arg(c, target);
    if (a == Kind::Textual && b == Kind::Real)
        return QStringLiteral("CASE WHEN btrim(%1) ~ '^-?[0-9]+([.,][0-9]+)?$' THEN CAST(replace(btrim(%1), ',', '.') AS %2) ELSE NULL END")
            .arg(c, target);
    // A boolean goes through 1 or 0, since PostgreSQL will not cast boolean straight to every
    // numeric type.
    if (a == Kind::Boolean)
        return QStringLiteral("CAST(CASE WHEN %1 THEN 1 ELSE 0 END AS %2)").arg(c, target);
    // Rounded through numeric so the cast to an integer type rounds the stored value rather than
    // truncating it.
    if (b == Kind::Integral && a == Kind::Real)
        return QStringLiteral("CAST(round(CAST(%1 AS numeric)) AS %2)").arg(c, target);
    return QStringLiteral("CAST(%1 AS %2)").arg(c, target);
}

QStringList secondaryIndexes(Engine engine, const Table &t)
{
    // The description's index statements, plus a lookup index for each lookup pair whose column
    // this table holds at this version.
    QStringList statements = schema::indexStatements(engine, t);
    for (const auto &[table, column] : schema::lookupIndexes()) {
        if (table != t.name)
            continue;
        for (const Column &c : t.columns)
            if (c.name == column)
                statements << schema::lookupIndexStatement(table, column);
    }
    return statements;
}

QStringList relationNames(const std::vector<const schema::Relation *> &rels)
{
    QStringList names;
    for (const schema::Relation *r : rels)
        names << r->name;
    return names;
}

bool sameTable(const Table &a, const Table &b)
{
    // Order matters: the same columns in another order count as a different table.
    if (a.columns.size() != b.columns.size() || a.indexes.size() != b.indexes.size())
        return false;
    for (size_t i = 0; i < a.columns.size(); ++i)
        if (!sameColumn(a.columns[i], b.columns[i]))
            return false;
    for (size_t i = 0; i < a.indexes.size(); ++i)
        if (!sameIndex(a.indexes[i], b.indexes[i]))
            return false;
    return true;
}

// Starting values of columns added by the step, written by the copy of the
// rows when their table is rebuilt anyway: table -> column -> value.
using PendingValues = QHash<QString, QHash<QString, QVariant>>;

class Synchroniser {
public:
    // The models and pending values are held by reference and must outlive run(); m_present starts
    // as the tables the live model says exist.
    Synchroniser(Store &store, const Model &live, const Model &target, const PendingValues &pending = {})
        : m_store(store), m_engine(store.engine()), m_live(live), m_target(target), m_pending(pending)
    {
        for (const Table &t : live.tables)
            m_present << t.name;
    }

    // The tables created or rebuilt.
    const QSet<QString> &changed() const { return m_changed; }

    void run()
    {
        // Tables are created or rebuilt in the target's order, then those the target lacks are
        // dropped at the end.
        for (const Table &t : m_target.tables) {
            const Table *before = m_live.table(t.name);
            if (!before) {
                create(t);
            } else if (!sameTable(*before, t)
                       || relationNames(m_live.childRelations(t.name)) != relationNames(m_target.childRelations(t.name))) {
                // Types the engine stores alike (SQLite's TEXT for a text and a
                // memo) need no rebuild: the table's statements are the same.
                if (schema::createTableStatement(m_engine, *before, m_live.childRelations(t.name))
                        != schema::createTableStatement(m_engine, t, m_target.childRelations(t.name))
                    || secondaryIndexes(m_engine, *before) != secondaryIndexes(m_engine, t))
                    rebuild(*before, t);
            }
        }
        for (const Table &t : m_live.tables) {
            if (!m_target.table(t.name)) {
                // Dropping removes the table from m_present, so rebuildPostgres will not
                // re-declare a foreign key on it.
                m_store.exec(QStringLiteral("DROP TABLE %1").arg(q(t.name)));
                m_present.remove(t.name);
            }
        }
    }

private:
    void create(const Table &t)
    {
        // Created with its child relations already in its statement; indexes follow because they
        // need the table.
        m_store.exec(schema::createTableStatement(m_engine, t, m_target.childRelations(t.name)));
        for (const QString &s : secondaryIndexes(m_engine, t))
            m_store.exec(s);
        m_present << t.name;
        m_changed << t.name;
    }

    QString copyList(const Table &before, const Table &after, QStringList &targets, QVariantList &values)
    {
        QStringList exprs;
        // Builds the insert's column list into targets and returns the matching select
        // expressions; values collects the bound parameters in the order of their placeholders.
        const QHash<QString, QVariant> pending = m_pending.value(after.name);
        for (const Column &c : after.columns) {
            targets << q(c.name);
            const Column *old = nullptr;
            for (const Column &o : before.columns)
                if (o.name == c.name)
                    old = &o;
            if (old) {
                // A column both tables have is converted from its old type; a column only the new
                // table has gets a pending value, false for a yes/no column, or NULL.
                exprs << convert(m_engine, *old, c, c.name);
            } else if (pending.contains(c.name)) {
                values << pending.value(c.name);
                // On PostgreSQL the parameter is cast to the column's type so the placeholder has
                // a known type in the select.
                exprs << (m_engine == Engine::SQLite ? QStringLiteral("?")
                                                     : QStringLiteral("CAST(? AS %1)").arg(schema::columnType(m_engine, c.type)));
            } else if (c.type == Type::Bit) {
                exprs << literalFalse(m_engine); // a yes/no column added to existing rows reads "no"
            } else {
                exprs << QStringLiteral("NULL");
            }
        }
        return exprs.join(QStringLiteral(", "));
    }

    // SQLite: a new table under a temporary name, the rows copied, the old
    // table dropped and the new one renamed, foreign keys being off for the
    // step and checked before it commits; the counter keeps its high mark.
    void rebuildSqlite(const Table &before, const Table &after)
    {
        const QString tmp = after.name + rebuildSuffix(m_engine);
        const bool counter = !after.counterColumn().isEmpty();
        // Dropping the table removes its sqlite_sequence entry, so the high mark must be read
        // before.
        qint64 highMark = 0;
        if (counter && m_store.tableExists(QStringLiteral("sqlite_sequence")))
            highMark = m_store.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {before.name}).toLongLong();
        Table renamed = after;
        renamed.name = tmp;
        m_store.exec(schema::createTableStatement(m_engine, renamed, m_target.childRelations(after.name)));
        QStringList targets;
        QVariantList values;
        const QString exprs = copyList(before, after, targets, values);
        m_store.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(q(tmp), targets.join(QStringLiteral(", ")), exprs, q(before.name)),
                     values);
        m_store.exec(QStringLiteral("DROP TABLE %1").arg(q(before.name)));
        m_store.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(tmp), q(after.name)));
        if (counter) {
            const qint64 now = m_store.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {after.name}).toLongLong();
            // After the copy the sequence holds the highest id copied; if the old mark was higher,
            // e.g. 120 against 100 once the last rows were deleted, 120 is restored so ids 101 to
            // 120 are not handed out again.
            if (highMark > now) {
                m_store.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {after.name});
                m_store.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {after.name, highMark});
            }
        }
        // Created after the rename because the old indexes, dropped with the old table, held the
        // names.
        for (const QString &s : secondaryIndexes(m_engine, after))
            m_store.exec(s);
    }

    // PostgreSQL: the old table and its indexes step aside under other names,
    // the new table is created under the final names, the rows copied, the
    // counter carried on, the old table dropped, and the relations of the
    // tables that refer to it declared again.
    void rebuildPostgres(const Table &before, const Table &after)
    {
        const QString suffix = rebuildSuffix(m_engine);
        const QString old = before.name + suffix;
        // Renaming the old table frees its name for the new one before anything else.
        m_store.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(before.name), q(old)));
        QStringList indexes;
        {
            QSqlQuery rows = m_store.select(
                QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = ?"), {old});
            while (rows.next())
                indexes << rows.value(0).toString();
        }
        // The old indexes get unique random names so the new table's indexes can take the final
        // names.
        for (int i = 0; i < indexes.size(); ++i)
            m_store.exec(QStringLiteral("ALTER INDEX %1 RENAME TO %2").arg(q(indexes.at(i)), q(QStringLiteral("avant_%1_%2").arg(i).arg(QUuid::createUuid().toString(QUuid::Id128).left(12)))));

        std::optional<qint64> next;
        const QString oldCounter = before.counterColumn();
        if (!oldCounter.isEmpty()) {
            // The next counter value is read before DROP IDENTITY, which takes the column's
            // sequence away: last_value 57 already used (is_called true) gives 58; 57 not yet used
            // gives 57.
            const QString sequence = m_store.scalar(QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"), {q(old), oldCounter}).toString();
            if (!sequence.isEmpty()) {
                // The name comes from the server's catalogue, already quoted.
                QSqlQuery s = m_store.select(QStringLiteral("SELECT last_value, is_called FROM %1").arg(sequence));
                if (s.next())
                    next = s.value(0).toLongLong() + (s.value(1).toBool() ? 1 : 0);
            }
            m_store.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP IDENTITY IF EXISTS").arg(q(old), q(oldCounter)));
        }

        m_store.exec(schema::createTableStatement(m_engine, after, m_target.childRelations(after.name)));
        QStringList targets;
        QVariantList values;
        const QString exprs = copyList(before, after, targets, values);
        m_store.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(q(after.name), targets.join(QStringLiteral(", ")), exprs, q(old)),
                     values);
        const QString counter = after.counterColumn();
        if (!counter.isEmpty()) {
            // The counter resumes at the greater of the highest copied id plus one and the old
            // next value; e.g. max 100 and next 121 give 121. The false flag makes 121 the next
            // value handed out.
            m_store.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), GREATEST(COALESCE((SELECT max(%1) FROM %2), 0) + 1, ?), false)")
                             .arg(q(counter), q(after.name)),
                         {q(after.name), counter, next.value_or(1)});
        }
        // CASCADE drops the foreign keys other tables had on the old table; the loop below
        // declares them again.
        m_store.exec(QStringLiteral("DROP TABLE %1 CASCADE").arg(q(old)));
        for (const QString &name : m_target.relations) {
            for (const schema::Relation &r : schema::relations()) {
                // Only relations with this table as parent and another table as child, when that
                // child exists already; a self relation is in the CREATE statement, and a child
                // created later brings its own key.
                if (r.name != name || r.parent != after.name || r.child == after.name || !m_present.contains(r.child))
                    continue;
                m_store.exec(QStringLiteral("ALTER TABLE %1 ADD %2").arg(q(r.child), schema::foreignKeyClause(r)));
            }
        }
        for (const QString &s : secondaryIndexes(m_engine, after))
            m_store.exec(s);
    }

    void rebuild(const Table &before, const Table &after)
    {
        if (m_engine == Engine::SQLite)
            rebuildSqlite(before, after);
        else
            rebuildPostgres(before, after);
        // Recorded so runStep checks this table's relations before the step commits.
        m_changed << after.name;
    }

    Store &m_store;
    Engine m_engine;
    const Model &m_live;
    const Model &m_target;
    // Values written into new columns by copyList during a rebuild; runStep clears them after each
    // run.
    const PendingValues &m_pending;
    // Tables existing in the database at this point of run(), updated as tables are created or
    // dropped.
    QSet<QString> m_present;
    QSet<QString> m_changed;
};

// ---------------------------------------------------------------------------
// Data operations.

const Column &requireColumn(const Model &m, const QString &table, const QString &name)
{
    // Exact-case lookup in the given model; there is no fallback, the call throws through
    // inconsistent when absent.
    const Table *t = m.table(table);
    if (t)
        for (const Column &c : t->columns)
            if (c.name == name)
                return c;
    inconsistent(QStringLiteral("colonne %1.%2 absente").arg(table, name));
}

// The value a Set op writes, as its column holds it.
QVariant setValue(const Op &op, const StepContext &ctx)
{
    const Column &c = requireColumn(ctx.model, op.table, spelled(op.table, op.column));
    // Now takes the step's clock and ProgramVersion the running program's version, then the value
    // is stored in the column's type, e.g. the version as text in a text column.
    QVariant value = op.value;
    if (op.valueKind == Op::Value::Now)
        value = ctx.now;
    else if (op.valueKind == Op::Value::ProgramVersion)
        value = ctx.programVersion;
    return asStored(c.type, value);
}

void runDataOp(const Op &op, StepContext &ctx)
{
    switch (op.kind) {
    case K::Insert: {
        QStringList columns;
        std::vector<const Column *> defs;
        for (const QString &c : op.columns) {
            // Each listed column is respelled and must exist in the step's target model; its type
            // converts each value of the row.
            columns << spelled(op.table, c);
            defs.push_back(&requireColumn(ctx.model, op.table, columns.back()));
        }
        for (const QVariantList &row : op.rows) {
            QVariantList values;
            for (int i = 0; i < row.size(); ++i)
                values << asStored(defs[i]->type, row.at(i));
            ctx.store.insertRow(op.table, columns, values);
        }
        return;
    }
    case K::Set: {
        const QString name = spelled(op.table, op.column);
        // No WHERE clause: the value is written into every row of the table.
        ctx.store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(op.table), q(name)), {setValue(op, ctx)});
        return;
    }
    case K::Migrate:
        // The op's own migration routine runs with the step's context, store and model included.
        op.migrate(ctx);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Reading the database.

QStringList liveTables(Store &store)
{
    QStringList names;
    // SQLite's internal sqlite_ tables and, on PostgreSQL, views and other schemas are left out,
    // so only the program's tables count.
    QSqlQuery rows = store.engine() == Engine::SQLite
        ? store.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))
        : store.select(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                                      "AND table_type = 'BASE TABLE'"));
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

// The tables and columns of the database must be those of its version before
// anything is rebuilt: a rebuild copies only the columns it knows.
void checkStructure(Store &store, const Model &m, double version)
{
    QStringList problems;
    const QStringList tables = liveTables(store);
    // Only names are compared, in both directions: types and order of columns are not checked
    // here.
    for (const Table &t : m.tables) {
        if (!tables.contains(t.name)) {
            problems << tr("table « %1 » absente").arg(t.name);
            continue;
        }
        QStringList expected;
        for (const Column &c : t.columns)
            expected << c.name;
        const QStringList actual = store.columnNames(t.name);
        for (const QString &c : expected)
            if (!actual.contains(c))
                problems << tr("colonne « %1 » de « %2 » absente").arg(c, t.name);
        for (const QString &c : actual)
            if (!expected.contains(c))
                problems << tr("colonne « %1 » de « %2 » inconnue").arg(c, t.name);
    }
    for (const QString &t : tables)
        if (!m.table(t))
            problems << tr("table « %1 » inconnue").arg(t);
    if (problems.isEmpty())
        return;
    // At most five problems are listed, followed by an ellipsis.
    if (problems.size() > 5)
        problems = problems.mid(0, 5) << QStringLiteral("…");
    // UnknownStructure lets run() read the version again and retry when another workstation moved
    // it meanwhile.
    throw Failure(Failure::Kind::UnknownStructure, tr("Mise à jour base de données"),
                  tr("La structure de la base de données ne correspond pas à sa version (%1) : %2.\n\n"
                     "La mise à jour n'a pas été faite et la base de données n'a pas été modifiée.")
                      .arg(versionText(version), problems.join(QStringLiteral(" ; "))),
                  version);
}

double lockedVersion(Store &store)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(q(QStringLiteral("Version de la base")), q(QStringLiteral("Systeme")));
    // Called inside the step's transaction; on PostgreSQL the row lock holds until that
    // transaction ends.
    if (store.engine() == Engine::PostgreSQL)
        sql += QStringLiteral(" FOR UPDATE"); // a second workstation upgrading at the same time waits here
    const QVariant v = store.scalar(sql);
    // An invalid value is taken as the Systeme table having no row.
    if (!v.isValid())
        throw StoreError(ErrorCode::MissingReferenceRow, QStringLiteral("la table Systeme n'a pas de ligne"));
    return v.toDouble();
}

// The relations of every table (`tables` absent), or of the tables given as children.
void foreignKeysCheck(Store &store, const std::optional<QSet<QString>> &tables = std::nullopt)
{
    if (tables) {
        for (const QString &t : *tables) {
            // Checks the rows of each given table as a child against its parents; the first
            // violation found stops the check.
            QSqlQuery rows = store.select(QStringLiteral("SELECT \"table\", rowid, parent FROM pragma_foreign_key_check(?)"), {t});
            if (rows.next()) {
                const QString detail = QStringLiteral("ligne %1 de « %2 » sans sa ligne dans « %3 »")
                                           .arg(rows.value(1).toString(), rows.value(0).toString(), rows.value(2).toString());
                // The statement is finished before throwing so it no longer holds the database.
                rows.finish();
                throw StoreError(ErrorCode::ConstraintViolation, detail);
            }
        }
        return;
    }
    // Without a list, every foreign key of the database is checked, as after a Migrate that may
    // have touched any table.
    QSqlQuery rows = store.select(QStringLiteral("PRAGMA foreign_key_check"));
    if (rows.next()) {
        const QString detail = QStringLiteral("ligne %1 de « %2 » sans sa ligne dans « %3 »")
                                   .arg(rows.value(1).toString(), rows.value(0).toString(), rows.value(2).toString());
        rows.finish();
        throw StoreError(ErrorCode::ConstraintViolation, detail);
    }
}

QString stepFailureText(const Step &s, const QString &cause, double kept, const QString &backup)
{
    QString text = cause + QStringLiteral("\n\n")
        + tr("La mise à jour de la base de données en version %1 n'a pas abouti : rien de cette étape n'a été "
             "enregistré et la base de données reste en version %2.")
              .arg(s.label.isEmpty() ? versionText(s.version) : s.label, versionText(kept));
    if (!backup.isEmpty())
        text += QLatin1Char('\n') + tr("Copie de la base de données faite avant la mise à jour : %1").arg(QDir::toNativeSeparators(backup));
    return text;
}

// The step's transaction: schema operations change the model; before each
// data operation, and at the end, the tables are brought to it.
bool runStep(Store &store, const Step &s, Model &live, const Options &options, double &version)
{
    bool applied = false;
    const bool sqlite = store.engine() == Engine::SQLite;
    if (sqlite)
        store.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        Transaction work(store);
        const double found = lockedVersion(store);
        // Versions are equal when neither is before the other, i.e. within 1e-6.
        if (!isBefore(found, version) && !isBefore(version, found)) {
            // As expected.
        } else {
            // Another workstation upgraded the database meanwhile.
            version = found;
            // The caller's version and model follow the database, so a step already applied
            // elsewhere is skipped below.
            live = modelAt(found);
        }
        // Already at or past this step: the transaction, which changed nothing, is committed.
        if (!isBefore(version, s.version)) {
            work.commit();
        } else {
            // target follows the step's schema ops; synced is what the database tables hold so
            // far.
            Model target = live;
            Model synced = live;
            const QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
            StepContext ctx{store, target, now, options.programVersion};
            // The step's index in the ladder comes from its address, so s must be an element of
            // ladder() itself.
            const int index = int(&s - ladder().data());
            PendingValues pending;
            QSet<QString> touched; // tables whose relations are checked at the end
            bool everyRelation = false;
            // Brings the tables from synced to target, remembers what it rebuilt, and spends the
            // pending values the rebuild copied in.
            auto sync = [&] {
                Synchroniser synchroniser(store, synced, target, pending);
                synchroniser.run();
                touched.unite(synchroniser.changed());
                synced = target;
                pending.clear();
            };
            for (size_t i = 0; i < s.ops.size(); ++i) {
                const Op &op = s.ops[i];
                if (op.changesSchema()) {
                    // Schema ops only change the model; the tables follow at the next sync.
                    applySchemaOp(target, op, Position{index, int(i)});
                    continue;
                }
                if (op.kind == K::Set) {
                    // A column the step adds gets its starting value from the
                    // copy of the rows that adds it; a new table has no rows.
                    const QString name = spelled(op.table, op.column);
                    const Table *was = synced.table(op.table);
                    // The column is not yet in the database: its value waits for the copy that
                    // adds it; if the whole table is new it has no rows and the op is dropped.
                    if (!was || !was->column(name)) {
                        if (was)
                            pending[op.table].insert(name, setValue(op, ctx));
                        continue;
                    }
                }
                // A data op must see tables that match the model, so the database is synchronised
                // before it.
                sync();
                runDataOp(op, ctx);
                if (op.kind == K::Migrate)
                    everyRelation = true;
                else
                    touched << op.table;
            }
            sync();
            if (sqlite)
                foreignKeysCheck(store, everyRelation ? std::nullopt : std::optional<QSet<QString>>(touched));
            QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Systeme")), q(QStringLiteral("Version de la base")));
            QVariantList values{s.version};
            const Table *systeme = target.table(QStringLiteral("Systeme"));
            // Both dates are set to now only when the target model has both columns at this
            // version.
            if (systeme && systeme->column(QStringLiteral("Date_derniere_sauvegarde")) && systeme->column(QStringLiteral("date_dernier_compactage"))) {
                sql += QStringLiteral(", %1 = ?, %2 = ?").arg(q(QStringLiteral("Date_derniere_sauvegarde")), q(QStringLiteral("date_dernier_compactage")));
                values << now << now;
            }
            store.exec(sql, values);
            work.commit();
            // The caller's model and version change only after the commit; on failure they
            // describe what the database still holds.
            live = target;
            version = s.version;
            applied = true;
        }
    } catch (...) {
        // Foreign keys are turned back on even when the step failed; an error doing so is
        // swallowed so the original exception is the one rethrown.
        if (sqlite) {
            try {
                store.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            } catch (const StoreError &) {
            }
        }
        throw;
    }
    if (sqlite)
        store.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return applied;
}

// ---------------------------------------------------------------------------
// Backups.

QString freeName(const QString &path)
{
    // A taken path gets _2, then _3 and so on after its full name, extension included: x.db
    // becomes x.db_2.
    if (!QFileInfo::exists(path))
        return path;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2").arg(path).arg(n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void verifySqliteCopy(const QString &path, double version)
{
    // A unique connection name keeps this check from reusing or disturbing another open
    // connection.
    const QString connection = QStringLiteral("calvenor-copie-") + QUuid::createUuid().toString(QUuid::Id128);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery check(db);
            // quick_check must answer a single "ok"; any other first answer counts as damage.
            if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() || check.value(0).toString() != QLatin1String("ok")) {
                problem = tr("la copie est endommagée");
            } else {
                check.finish();
                QSqlQuery v(db);
                // The copy must hold the version the database had before it was copied, within
                // 1e-6.
                if (!v.exec(QStringLiteral("SELECT %1 FROM %2").arg(q(QStringLiteral("Version de la base")), q(QStringLiteral("Systeme"))))
                    || !v.next() || isBefore(v.value(0).toDouble(), version) || isBefore(version, v.value(0).toDouble()))
                    problem = tr("la copie ne contient pas la base de données attendue");
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!problem.isEmpty()) {
        // A copy that fails the check is deleted before the error is raised.
        QFile::remove(path);
        throw StoreError(ErrorCode::FileError, problem);
    }
}

QString sqliteBackup(Store &store, const QString &suffix)
{
    const double version = schema::databaseVersion(store);
    // The file is checked before it is copied: a damaged file is not upgraded.
    QString health = store.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (health != QLatin1String("ok")) {
        health.remove(QStringLiteral("*** in database main ***"));
        throw StoreError(ErrorCode::NotCalvenorDatabase, tr("vérification de l'intégrité : %1").arg(health.simplified()));
    }
    // The copy is made under a name of its own, then given the first free
    // backup name without replacing anything: two workstations upgrading at
    // once never write into the same file.
    const QString base = backupFileName(store.config().file, suffix);
    const QString temporary = base + QStringLiteral(".%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128));
    try {
        // VACUUM INTO writes a complete copy of the database into the temporary file.
        store.exec(QStringLiteral("VACUUM INTO ?"), {temporary});
        verifySqliteCopy(temporary, version);
    } catch (const StoreError &e) {
        QFile::remove(temporary);
        // A FileError from the check already says what went wrong; other errors get the backup
        // path added.
        if (e.code() == ErrorCode::FileError)
            throw;
        throw StoreError(ErrorCode::FileError, tr("%1 : %2").arg(QDir::toNativeSeparators(base), e.detail()));
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    for (;;) {
        const QString path = freeName(base);
        // link fails with EEXIST when the name is taken, so the copy never replaces an existing
        // file; the temporary name is removed once linked.
        if (::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0) {
            QFile::remove(temporary);
            return path;
        }
        const int error = errno;
        if (error == EEXIST)
            continue; // taken meanwhile: the next free name
        // File systems without hard links: the check and the placement are
        // two steps there.
        if ((error == EPERM || error == EOPNOTSUPP || error == ENOSYS) && !QFileInfo::exists(path) && QFile::rename(temporary, path))
            return path;
        // Any other error drops the copy and reports the path with the system's message.
        QFile::remove(temporary);
        throw StoreError(ErrorCode::FileError, tr("%1 : %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
    }
}

QString findPgTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    // Failing the PATH, the versioned client directories are searched newest first: with 14 and
    // 16, 16 is tried first; names that are not numbers sort last.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

// Runs a client tool of PostgreSQL; the password goes through the environment only.
QString runPgTool(const QString &program, const QStringList &args, const ConnectionConfig &config, bool &ok)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!config.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), config.password);
    // libpq's tools take the connection's sslmode from the environment.
    for (const QString &option : config.options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (option.startsWith(QLatin1String("sslmode=")))
            env.insert(QStringLiteral("PGSSLMODE"), option.mid(8));
    process.setProcessEnvironment(env);
    process.start(program, args);
    // Success needs the tool to start, finish, exit normally and return 0; waiting has no time
    // limit.
    ok = process.waitForStarted(-1) && process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (!ok)
        return QString::fromUtf8(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
    return output;
}

QString postgresBackup(Store &store, const QString &suffix, const Options &options)
{
    const ConnectionConfig &config = store.config();
    const QString dump = findPgTool(QStringLiteral("pg_dump"));
    const QString restore = findPgTool(QStringLiteral("pg_restore"));
    if (dump.isEmpty() || restore.isEmpty())
        throw StoreError(ErrorCode::FileError,
                         tr("les outils de sauvegarde de PostgreSQL (pg_dump, pg_restore) ne sont pas installés sur ce poste ; "
                            "installez le paquet postgresql-client"));
    QString folder = options.backupFolder;
    if (folder.isEmpty())
        folder = LireINI(QStringLiteral("User"), QStringLiteral("Chemin_sauvegarde"));
    // Any folder that is empty or not an existing directory, whichever source gave it, falls back
    // to the user's Documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir().mkpath(folder))
        throw StoreError(ErrorCode::FileError, QDir::toNativeSeparators(folder));
    // A database named like calvenor gets a dot before the suffix, others the suffix stuck on: the
    // same rule backupFileName applies to files.
    const QString name = config.database.toLower().endsWith(QLatin1String("calvenor")) ? config.database + QLatin1Char('.') + suffix
                                                                                       : config.database + suffix;
    const QString path = freeName(QDir(folder).filePath(name + QStringLiteral(".dump")));
    // --no-password makes pg_dump fail rather than prompt; the password comes from PGPASSWORD set
    // by runPgTool.
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + path,
                     QStringLiteral("--dbname=") + config.database};
    if (!config.host.isEmpty())
        args << QStringLiteral("--host=") + config.host;
    args << QStringLiteral("--port=%1").arg(config.port);
    if (!config.user.isEmpty())
        args << QStringLiteral("--username=") + config.user;
    bool ok = false;
    const QString error = runPgTool(dump, args, config, ok);
    if (!ok) {
        QFile::remove(path);
        throw StoreError(ErrorCode::FileError, QStringLiteral("pg_dump : ") + error);
    }
    const QString listing = runPgTool(restore, {QStringLiteral("--list"), path}, config, ok);
    // The dump counts as readable only if pg_restore lists it and it contains table data.
    if (!ok || !listing.contains(QStringLiteral("TABLE DATA"))) {
        QFile::remove(path);
        throw StoreError(ErrorCode::FileError, tr("la copie %1 ne se relit pas").arg(QDir::toNativeSeparators(path)));
    }
    return path;
}

} // namespace

// ---------------------------------------------------------------------------

bool Op::changesSchema() const
{
    // Only Insert, Set and Migrate touch rows; every other kind changes the model.
    switch (kind) {
    case Kind::Insert:
    case Kind::Set:
    case Kind::Migrate: return false;
    default: return true;
    }
}

QString Step::versionText() const
{
    return upgrade::versionText(version);
}

QString Step::statusText() const
{
    const QString general = tr("Veuillez patienter pendant la mise à jour de la base de données.");
    // The label, when the step has one, is added after the general message.
    return label.isEmpty() ? general : general + QStringLiteral(" Version ") + label;
}

const Table *Model::table(const QString &name) const
{
    for (const Table &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

std::vector<const schema::Relation *> Model::childRelations(const QString &table) const
{
    std::vector<const schema::Relation *> out;
    // Relations in the description's order where the table is the child and the model holds the
    // relation: the foreign keys the table's CREATE statement carries.
    for (const schema::Relation &r : schema::relations())
        if (r.child == table && relations.contains(r.name))
            out.push_back(&r);
    return out;
}

Model modelAt(double version)
{
    return buildModel(version);
}

Model currentModel()
{
    Model m;
    // The description's tables with every described relation: the model a complete ladder should
    // end with.
    m.tables = schema::tables();
    for (const schema::Relation &r : schema::relations())
        m.relations << r.name;
    return m;
}

QStringList differences(const Model &expected, const Model &actual)
{
    QStringList out;
    QStringList a, b;
    for (const Table &t : expected.tables)
        a << t.name;
    for (const Table &t : actual.tables)
        b << t.name;
    // Table names are compared in order, so the same tables listed differently also count as a
    // difference.
    if (a != b)
        out << QStringLiteral("tables : attendu %1 ; obtenu %2").arg(a.join(QLatin1Char(',')), b.join(QLatin1Char(',')));
    for (const Table &t : expected.tables) {
        const Table *other = actual.table(t.name);
        if (!other)
            continue;
        const size_t n = std::max(t.columns.size(), other->columns.size());
        // Columns are compared position by position; a missing position reads "-".
        for (size_t i = 0; i < n; ++i) {
            const QString want = i < t.columns.size() ? columnText(t.columns[i]) : QStringLiteral("-");
            const QString got = i < other->columns.size() ? columnText(other->columns[i]) : QStringLiteral("-");
            if (want != got)
                out << QStringLiteral("%1 colonne %2 : attendu %3 ; obtenu %4").arg(t.name).arg(i).arg(want, got);
        }
        QStringList wi, gi;
        for (const schema::Index &i : t.indexes)
            wi << i.name + QLatin1Char('(') + i.columns.join(QLatin1Char(',')) + (i.primary ? QStringLiteral(")pk") : i.unique ? QStringLiteral(")u") : QStringLiteral(")"));
        for (const schema::Index &i : other->indexes)
            gi << i.name + QLatin1Char('(') + i.columns.join(QLatin1Char(',')) + (i.primary ? QStringLiteral(")pk") : i.unique ? QStringLiteral(")u") : QStringLiteral(")"));
        if (wi != gi)
            out << QStringLiteral("%1 index : attendu %2 ; obtenu %3").arg(t.name, wi.join(QLatin1Char(' ')), gi.join(QLatin1Char(' ')));
    }
    if (expected.relations != actual.relations)
        out << QStringLiteral("relations : attendu %1 ; obtenu %2")
                   .arg(expected.relations.join(QLatin1Char(',')), actual.relations.join(QLatin1Char(',')));
    return out;
}

QString versionText(double version)
{
    // Versions have at most three decimals; the shortest text reads back the same.
    return QString::number(std::round(version * 1e6) / 1e6, 'g', 10);
}

bool isBefore(double version, double stepVersion)
{
    // A tolerance of 1e-6 absorbs stored doubles: isBefore(2.6199999, 2.62) is false, so equal
    // versions are never before each other.
    return version < stepVersion - 1e-6;
}

Failure::Failure(Kind kind, QString title, QString text, double kept, QString backup)
    : m_kind(kind), m_title(std::move(title)), m_text(std::move(text)), m_kept(kept), m_backup(std::move(backup))
{
}

QString Failure::oneLine() const
{
    return m_text.simplified();
}

const char *Failure::what() const noexcept
{
    // The text is kept in m_what so the pointer stays valid until the next call or the Failure's
    // destruction.
    m_what = oneLine().toUtf8();
    return m_what.constData();
}

QString backupFileName(const QString &databaseFile, const QString &suffix)
{
    const QFileInfo info(databaseFile);
    const QString name = info.fileName();
    const QString ext = QStringLiteral(".db");
    // A file whose stem ends in calvenor, any case, with extension .db, loses the extension: with
    // suffix x, Calvenor.db becomes Calvenor.x; any other name gets the suffix after its full
    // name, so base.db becomes base.dbx.
    if (name.endsWith(ext, Qt::CaseInsensitive)) {
        const QString stem = name.chopped(ext.size());
        if (stem.toLower().endsWith(QLatin1String("calvenor")))
            return info.dir().filePath(stem + QLatin1Char('.') + suffix);
    }
    return info.dir().filePath(name + suffix);
}

QString Sauve_db(Store &store, const QString &suffix, const Options &options)
{
    // SQLite copies through VACUUM INTO; any other engine goes through pg_dump.
    if (store.engine() == Engine::SQLite)
        return sqliteBackup(store, suffix);
    return postgresBackup(store, suffix, options);
}

static Result runFrom(Store &store, const Options &options, double from);

Result run(Store &store, const Options &options)
{
    Q_ASSERT(store.transactionDepth() == 0);
    // Another workstation may be upgrading the same database: its steps commit
    // one by one, so the version and the tables read here can belong to two
    // different moments. A structure that does not match a version that has
    // changed meanwhile is read again; only a stable mismatch is a failure.
    // The version only grows along a finite ladder, so this ends.
    for (;;) {
        const double from = schema::databaseVersion(store);
        try {
            return runFrom(store, options, from);
        } catch (const Failure &f) {
            // A copy taken while another workstation's step commits no
            // longer holds the version it was checked against either.
            if (f.kind() != Failure::Kind::UnknownStructure && f.kind() != Failure::Kind::BackupFailed)
                throw;
            const double now = schema::databaseVersion(store);
            // A version unchanged since the attempt makes the mismatch stable, so the failure
            // stands.
            if (!isBefore(now, from) && !isBefore(from, now))
                throw;
        }
    }
}

static Result runFrom(Store &store, const Options &options, const double from)
{
    Result result;
    result.from = from;
    result.to = from;

    if (isBefore(schema::currentVersion, from)) {
        // A database newer than every version this program knows is left alone.
        throw Failure(Failure::Kind::NewerDatabase, tr("Version de la base de données"),
                      tr("La base de données est en version %1, plus récente que ce logiciel, qui connaît les versions "
                         "jusqu'à %2.\n\nElle n'a pas été modifiée. Utilisez la version de Calvenor des autres postes, "
                         "ou installez la nouvelle version de ce logiciel.")
                          .arg(versionText(from), schema::currentVersionText()),
                      from);
    }
    std::vector<const Step *> pending;
    // Pending steps lie after the database's version and up to the target: from 2.5 to 2.62, of
    // steps 2.5, 2.6, 2.62 and 2.7, only 2.6 and 2.62 run.
    for (const Step &s : ladder())
        if (isBefore(from, s.version) && !isBefore(options.target, s.version))
            pending.push_back(&s);
    if (pending.empty())
        return result;

    // The whole ladder is checked against the description before anything is written.
    modelAt(options.target);
    Model live = modelAt(from);
    checkStructure(store, live, from);

    if (options.backup) {
        const Step &first = *pending.front();
        try {
            // One backup for the whole run, named with the first pending step's suffix.
            result.backup = Sauve_db(store, first.suffix, options);
        } catch (const StoreError &e) {
            const QString title = first.titleLabel.isEmpty() ? tr("Mise à jour Calvenor")
                                                             : tr("Mise à jour Calvenor") + QLatin1Char(' ') + first.titleLabel;
            throw Failure(Failure::Kind::BackupFailed, title,
                          first.backupFailure + QStringLiteral("\n\n")
                              + tr("La copie de la base de données n'a pas pu être faite : %1 (erreur n°%2).")
                                    .arg(e.message())
                                    .arg(e.number())
                              + QStringLiteral("\n")
                              + tr("La base de données n'a pas été modifiée : elle reste en version %1.").arg(versionText(from)),
                          from);
        }
    }

    double version = from;
    for (const Step *s : pending) {
        if (options.status)
            options.status(s->statusText());
        try {
            // runStep returns false when another workstation applied the step meanwhile, so the
            // count is of steps this run applied.
            if (runStep(store, *s, live, options, version))
                ++result.steps;
        } catch (const StoreError &e) {
            const QString cause = s->errorLabel.isEmpty()
                ? QStringLiteral("Erreur %1 (%2) dans la procédure Maj_bd_262 - Module Maj_databases").arg(e.number()).arg(e.message())
                : e.message();
            const QString title = s->errorLabel.isEmpty()
                ? tr("Mise à jour base de données")
                : QStringLiteral("Mise à jour base de données %1 - Erreur n°%2").arg(s->errorLabel).arg(e.number());
            // version is the version reached before the failing step, which is what the database
            // kept.
            throw Failure(Failure::Kind::StepFailed, title, stepFailureText(*s, cause, version, result.backup), version, result.backup);
        } catch (const std::logic_error &e) {
            throw Failure(Failure::Kind::StepFailed, tr("Mise à jour base de données"),
                          stepFailureText(*s, QString::fromStdString(e.what()), version, result.backup), version, result.backup);
        }
        result.to = version;
    }
    return result;
}

void buildDatabase(Store &store, double version, const QDateTime &now)
{
    // A new database starts from the tables of the base version and then climbs the ladder like an
    // existing one.
    const Model base = modelAt(baseVersion);
    {
        Transaction work(store);
        // An empty live model makes the Synchroniser create every table of the base model.
        Synchroniser(store, Model{}, base).run();
        // Systeme must hold a row before the first step: lockedVersion reads the version from it.
        store.insertRow(QStringLiteral("Systeme"), {QStringLiteral("Version de la base"), QStringLiteral("Login")}, {baseVersion, false});
        store.insertRow(QStringLiteral("Constantes"),
                        {QStringLiteral("Duree jour ferie"), QStringLiteral("afficher formation"), QStringLiteral("afficher absence"),
                         QStringLiteral("afficher autorisation absence")},
                        {7.0, true, true, true});
        store.insertRow(QStringLiteral("Etablissement"), {QStringLiteral("Libelle")}, {QString(QLatin1String(""))});
        work.commit();
    }
    // A new database needs no backup; the given clock is used for every dated value the steps
    // write.
    Options options;
    options.backup = false;
    options.target = version;
    options.now = now;
    run(store, options);
}

QStringList catalogue(Store &store)
{
    QStringList lines;
    if (store.engine() == Engine::SQLite) {
        // Lists every schema object except SQLite's internal ones, ordered by type then name, so
        // two databases can be compared line by line.
        QSqlQuery rows = store.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                     "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name"));
        while (rows.next())
            lines << QStringLiteral("%1 %2 sur %3 : %4").arg(rows.value(0).toString(), rows.value(1).toString(),
                                                          rows.value(2).toString(), rows.value(3).toString());
        return lines;
    }
    QSqlQuery columns = store.select(QStringLiteral(
        "SELECT table_name, ordinal_position, column_name, data_type, coalesce(character_maximum_length, 0), is_nullable, "
        "coalesce(column_default, ''), is_identity, coalesce(identity_generation, '') FROM information_schema.columns "
        "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position"));
    while (columns.next()) {
        QStringList parts;
        // The nine selected fields of each column, joined by '|'.
        for (int i = 0; i < 9; ++i)
            parts << columns.value(i).toString();
        lines << QStringLiteral("colonne ") + parts.join(QLatin1Char('|'));
    }
    QSqlQuery constraints = store.select(QStringLiteral(
        "SELECT conrelid::regclass::text, conname, pg_get_constraintdef(oid) FROM pg_constraint "
        "WHERE connamespace = current_schema()::regnamespace ORDER BY 1, 2"));
    while (constraints.next())
        lines << QStringLiteral("contrainte %1 %2 %3").arg(constraints.value(0).toString(), constraints.value(1).toString(),
                                                          constraints.value(2).toString());
    QSqlQuery indexes = store.select(QStringLiteral(
        "SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() ORDER BY 1, 2"));
    while (indexes.next())
        lines << QStringLiteral("index %1 %2 %3").arg(indexes.value(0).toString(), indexes.value(1).toString(), indexes.value(2).toString());
    return lines;
}

} // namespace calvenor::upgrade
