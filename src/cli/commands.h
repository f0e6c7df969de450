// Commands of calvenor-cli, grouped by subsystem. Each group's runner returns
// the exit code and sets `handled` when it knows the command.
#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace calvenor {
class Store;
}

namespace calvenor::cli {

// Exit codes: 0 done; 1 the database failed; 2 bad arguments or input.
enum Exit { Ok = 0, DatabaseFailure = 1, BadArguments = 2 };

// A bad argument: main prints "calvenor-cli: <message>" and exits with 2.
struct UsageError {
    QString message;
};

// The application object: a graphical one (never showing a window, no
// display needed) for the commands that draw pages, a plain one otherwise.
QCoreApplication *createApplication(int &argc, char **argv);
// Writes the command's JSON document on one line. A number JSON cannot hold
// (infinite, not a number: a stored value out of range) is refused with
// StoreError ValueOutOfRange (exit 1) and nothing is written.
void printJson(QTextStream &out, const QJsonObject &object);
// Refuses (UsageError) any argument given to a command that takes none.
void requireNoArguments(const QString &command, const QStringList &args);
// A date given as YYYY-MM-DD (UsageError otherwise).
QDate parseDate(const QString &text);
// A key (a person's code, a category…) given as a positive whole number;
// `what` names it in the message (UsageError otherwise).
qint64 parseKey(const QString &text, const QString &what);
// The text on one line: line breaks and tabulations become blanks (every
// message on standard error is one line).
QString oneLine(const QString &text);

// A database that cannot be used as it is (another schema version): main
// prints the message and exits with 1; nothing has been written.
struct DatabaseRefused {
    QString message;
};
// Which schema versions a command works on.
enum class Versions { CurrentOnly, Any };
// Opens the database named by --db for `command`: UsageError when none is
// named; a file or server database that is not the program's is refused
// (NotCalvenorDatabase) before anything is read or written; a database of an
// older or newer schema version is refused with DatabaseRefused, which says
// how to upgrade it, unless the command works on any version.
void openDatabase(Store &store, const QString &db, Versions versions = Versions::CurrentOnly);
// The version check of openDatabase alone, on an open store.
void requireCurrentVersion(Store &store, const QString &db);
// A new SQLite database goes into an existing folder only: a mistyped path
// never creates folders (UsageError).
void requireExistingFolder(const QString &db);

} // namespace calvenor::cli

// Calendar rules commands (school-holiday, day, create-public-holidays,
// theoretical, hour-count, demo).
int runCalendarCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                       QTextStream &out, QTextStream &err, bool &handled);

// Application shell commands (french-public-holidays).
int runShellCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);

// Staff commands (job-description).
int runStaffCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);

// Printed reports (report).
int runReportCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                     QTextStream &out, QTextStream &err, bool &handled);
// Administration commands (backup, restore, check, compact, rollover).
int runAdminCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);

// Data store commands (version, upgrade).
int runStoreCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);
// Hours actually worked (generate-week, delete-week).
int runTrackingCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                       QTextStream &out, QTextStream &err, bool &handled);
// Permanence commands (permanence-from-models, on-call).
int runPermanenceCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                         QTextStream &out, QTextStream &err, bool &handled);
// Weekly schedule commands (rotation).
int runWeeksCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);
// Hours counts (sector-count, actual-count, recalculate-theoretical).
int runCountCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);
// Local authorities' workbooks (workbook).
int runWorkbookCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                       QTextStream &out, QTextStream &err, bool &handled);
