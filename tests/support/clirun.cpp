/*
 * Runs the program named by CALVENOR_CLI with the given arguments, waiting up to the timeout, and
 * returns its exit code and both outputs; fileDigest hashes a file's whole content with SHA-256.
 */
#include "support/clirun.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace calvenor::test {

QString cliPath()
{
    return qEnvironmentVariable("CALVENOR_CLI");
}

CliRun runCli(const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(cliPath(), args);
    p.waitForFinished(timeoutMs);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace calvenor::test
