// The command-line program run as a script would run it: its exit code and
// both outputs; and a file's bytes summed up, to show a refused command left
// it as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvenor::test {

struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The program under test (CALVENOR_CLI, set by the test runner).
QString cliPath();
// Runs it with `args`.
CliRun runCli(const QStringList &args, int timeoutMs = 120000);
// SHA-256 of the file's bytes (empty when it cannot be read).
QByteArray fileDigest(const QString &path);

} // namespace calvenor::test
