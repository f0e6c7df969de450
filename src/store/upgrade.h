// The schema upgrade chain: every change ever made to the schema, from the
// first versions of the program to the current one, written as data (the
// ladder of steps, store/ladder.cpp), and the driver that brings an older
// database to the current version at start-up.
//
// The ladder is written against the schema description (store/schema.h): a
// step names the tables and columns it adds in the words of its time (the
// engine type then used, the declared default), and the column takes its
// final form from the description wherever the two agree. The schema reached
// from the oldest version through the ladder is therefore exactly the one a
// new database is created with; modelAt() computes it without a database and
// the tests compare the two, in memory and on both engines.
//
// Every step runs in one transaction after a verified backup of the database:
// a failed backup or a failed step stops the chain, the step leaves nothing
// behind and the database keeps the version of the last step that completed.
#pragma once

#include "store/schema.h"
#include "store/store.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <vector>

namespace calvenor::upgrade {

// Column types as the steps name them.
enum class PartType { Bit, Text, Memo, Long, Integer, Single, Double, DateTime };

struct StepContext;

// One operation of a step. Schema operations change the tables; the others
// write starting values and convert data.
struct Op {
    enum class Kind {
        CreateTable,        // table; columnsAsCreated: columns whose type a later step changes, old columns
        DropTable,          // table
        AddColumn,          // table, column, type, value = the declared default (or invalid)
        AddColumnIfMissing, // same, only when the table has no column of that exact name
        DropColumns,        // table, columns
        ChangeType,         // table, column, type
        DeclareDefault,     // table, column, value
        AcceptEmptyText,    // table, column: both engines accept empty texts; kept for the record
        PrimaryKey,         // table, name: the description's key of that name (empty: the counter key)
        Relation,           // name of a relation of the description
        Insert,             // table, columns, rows
        Set,                // table, column := value in every row
        Migrate,            // name, migrate
    };
    enum class Value { Literal, Now, ProgramVersion };

    Kind kind = Kind::Migrate;
    QString table;
    QString column;
    PartType type = PartType::Text;
    QVariant value;
    Value valueKind = Value::Literal;
    QStringList columns;
    QList<QVariantList> rows;
    std::vector<schema::Column> columnsAsCreated;
    QString name;
    std::function<void(StepContext &)> migrate;

    bool changesSchema() const;
};

struct Step {
    double version = 0;    // `Version de la base` once the step is applied
    QString suffix;        // of its backup copy: calvenor.db -> calvenor.<suffix>
    QString label;         // splash label; empty: the general text
    QString titleLabel;    // added to the title of the failed-backup message; empty: none
    QString backupFailure; // text of the failed-backup message
    QString errorLabel;    // added to the title of the failed-step message; empty: the short form
    std::vector<Op> ops;

    QString versionText() const;
    // The splash's status line while the step runs.
    QString statusText() const;
};

// The database before the first step (the tables the first versions had),
// and the 43 steps from 0.911 to 2.62, in order.
const std::vector<Op> &baseOps();
const std::vector<Step> &ladder();
inline constexpr double baseVersion = 0.91;

// ---------------------------------------------------------------------------
// The schema at a version, computed from the description and the ladder.

struct Model {
    std::vector<schema::Table> tables; // the description's order, then tables the description no longer has
    QStringList relations;             // names of the relations declared

    const schema::Table *table(const QString &name) const;
    std::vector<const schema::Relation *> childRelations(const QString &table) const;
};

// What a step's data migrations work with.
struct StepContext {
    Store &store;
    const Model &model; // the schema at this point of the step
    QDateTime now;
    QString programVersion;
};

// The schema of a database at `version` (any number: the steps up to it).
// Throws std::logic_error when the ladder contradicts itself or the description.
Model modelAt(double version);
// The schema a new database is created with.
Model currentModel();
// What differs between two schemas, one line per difference (empty: equal).
QStringList differences(const Model &expected, const Model &actual);

// ---------------------------------------------------------------------------
// Running the chain.

struct Options {
    // Receives the splash's status line before each step.
    std::function<void(const QString &)> status;
    QDateTime now;                 // invalid: the present moment
    QString programVersion = QStringLiteral(CALVENOR_VERSION);
    QString backupFolder;          // PostgreSQL: the folder of the dump (empty: the workstation's backup folder)
    double target = schema::currentVersion;
    bool backup = true;            // false only for databases built here from scratch
};

struct Result {
    double from = 0;
    double to = 0;
    int steps = 0;
    QString backup; // the copy made before the first step; empty when none was needed
};

// Why the chain stopped. The database is left at `kept`, with its data intact.
class Failure : public std::exception {
public:
    enum class Kind {
        NewerDatabase,    // the database is newer than the program: nothing is done
        UnknownStructure, // the tables do not match the database's version: nothing is done
        BackupFailed,     // the copy before the first step could not be made: nothing is done
        StepFailed,       // a step failed and was rolled back
    };
    Failure(Kind kind, QString title, QString text, double kept, QString backup = {});

    Kind kind() const { return m_kind; }
    const QString &title() const { return m_title; }
    const QString &text() const { return m_text; }
    double kept() const { return m_kept; }
    const QString &backup() const { return m_backup; }
    QString oneLine() const; // the text on one line, for the command line
    const char *what() const noexcept override;

private:
    Kind m_kind;
    QString m_title;
    QString m_text;
    double m_kept;
    QString m_backup;
    mutable QByteArray m_what;
};

// Brings the database to options.target (the current version), step by step.
// Throws Failure, or StoreError when the database cannot be read at all.
Result run(Store &store, const Options &options = {});

// The version as the ladder writes it: 0.911, 1, 2.5, 2.62.
QString versionText(double version);
// True when `version` is lower than the step's (versions are compared to the
// sixth decimal, so a version written in single precision reads the same).
bool isBefore(double version, double stepVersion);

// Builds a database of an older version from scratch on an empty connection:
// the tables of the first versions with their one-row settings, then the
// steps up to `version`. For tests and for bringing in files of the first
// versions.
void buildDatabase(Store &store, double version, const QDateTime &now = {});

// ---------------------------------------------------------------------------
// The backup before the first step.

// The copy's name beside an SQLite file: calvenor.db -> calvenor.<suffix>;
// any other name (an archived year calvenor.2024, ecole.db) -> the full name
// followed by the suffix.
QString backupFileName(const QString &databaseFile, const QString &suffix);

// Sauve_db: writes a consistent copy of the database named after the suffix
// (SQLite: VACUUM INTO beside the file after an integrity check; PostgreSQL:
// pg_dump in custom format into options.backupFolder), verifies it and returns
// its path. An existing file is never replaced: the name takes "_2", "_3"...
// Throws StoreError (FileError) when the copy cannot be made or verified.
QString Sauve_db(Store &store, const QString &suffix, const Options &options = {});

// ---------------------------------------------------------------------------
// The schema as the engine reports it: one line per table, column, key,
// index and relation, sorted. Two databases with the same lines have the
// same schema.
QStringList catalogue(Store &store);

} // namespace calvenor::upgrade
