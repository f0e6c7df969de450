// Commands of calvenor-cli, grouped by subsystem. Each group's runner returns
// the exit code and sets `handled` when it knows the command.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace calvenor::cli {

// Exit codes: 0 done; 1 the database failed; 2 bad arguments or input.
enum Exit { Ok = 0, DatabaseFailure = 1, BadArguments = 2 };

// A bad argument: main prints "calvenor-cli: <message>" and exits with 2.
struct UsageError {
    QString message;
};

} // namespace calvenor::cli

// Calendar rules commands (school-holiday, day, create-public-holidays,
// theoretical, hour-count, demo).
int runCalendarCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                       QTextStream &out, QTextStream &err, bool &handled);

// Application shell commands (french-public-holidays).
int runShellCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);

// Permanence commands (permanence-from-models, on-call).
int runPermanenceCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                         QTextStream &out, QTextStream &err, bool &handled);
// Weekly schedule commands (rotation).
int runWeeksCommand(const QString &command, const QStringList &args, const QString &dbLocator,
                    QTextStream &out, QTextStream &err, bool &handled);
