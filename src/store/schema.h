// The database schema at its current version, described once as data, and
// turned into each engine's DDL. The upgrade chain of older databases adds to
// this description rather than repeating it.
#pragma once

#include "store/store.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace calvenor::schema {

// The schema version a new database is created at.
inline constexpr double currentVersion = 2.62;
QString currentVersionText(); // "2.62"

// Column kinds. Durations are decimal hours in SINGLE; clock values are TIME;
// DATE holds a calendar day; DATETIME a day with its time of day.
enum class Type { Counter, Long, Integer, Single, Double, Date, DateTime, Time, Bit, Text, Memo, Colour };

struct Column {
    QString name;
    Type type;
    bool notNull = false;
    QVariant defaultValue; // invalid: no declared default
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
    bool primary = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<Index> indexes; // the primary key (when not a counter) and unique pairs

    const Column *column(const QString &name) const;
    QString counterColumn() const; // the counter key, or empty
};

enum class OnDelete { Cascade, Refuse };

struct Relation {
    QString name;
    QString parent;
    QStringList parentColumns;
    QString child;
    QStringList childColumns;
    OnDelete onDelete = OnDelete::Cascade;
    bool cascadeUpdate = false;
};

const std::vector<Table> &tables();
const Table *table(const QString &name);
const std::vector<Relation> &relations();

// DDL statements of the whole schema for an engine, in creation order.
QStringList ddl(Engine engine);
QString columnType(Engine engine, Type type);

// The pieces ddl() is made of, for the upgrade ladder, which builds the same
// tables at earlier stages of their life:
// "CONSTRAINT ... FOREIGN KEY ... REFERENCES ... ON DELETE ..." of a relation;
QString foreignKeyClause(const Relation &relation);
// the CREATE TABLE of a table with the relations in which it is the child;
QString createTableStatement(Engine engine, const Table &table, const std::vector<const Relation *> &childRelations);
// the CREATE [UNIQUE] INDEX statements of its indexes that are not its primary key;
QStringList indexStatements(Engine engine, const Table &table);
// the lookup indexes (table, column) every new database has, and the statement of one.
const std::vector<std::pair<QString, QString>> &lookupIndexes();
QString lookupIndexStatement(const QString &table, const QString &column);

// Creates every table on an empty database and writes the reference rows a new
// database needs, as one piece of work. `today` fixes the current school year.
void createDatabase(Store &store, const QDate &today = QDate::currentDate(),
                    const QString &programVersion = QStringLiteral(CALVENOR_VERSION));

// The reference rows alone (used by createDatabase; public for repairs).
void insertReferenceRows(Store &store, const QDate &today, const QString &programVersion);

// Reads `Version de la base`; throws NotCalvenorDatabase when there is no Systeme row.
double databaseVersion(Store &store);

} // namespace calvenor::schema
