// The PostgreSQL side of the whole-database operations: the server's client
// tools (pg_dump, pg_restore) for backups, and the maintenance connection for
// the statements that act on a database as a whole.
#include "admin/dbfiles_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace calvenor::admin::detail {

namespace {

// Runs the PostgreSQL client tools and the server queries behind backups, restores and session
// checks. runTool finds a tool through pgTool and starts it with the environment toolEnvironment
// builds. It waits for the tool to end and turns a missing tool into a Refused refusal and a
// failed run into a StoreError that carries the tool's own error text. pgDump, pgRestore and
// pgDumpLooksValid are thin callers of runTool. Session lists, database existence and free names
// are queried on a Store that openMaintenance opened on the maintenance database.
QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

// Starts from the system environment: an empty host, user or password in the config leaves
// whatever the environment already holds, while port, database, timeout and application name are
// set every time.
QProcessEnvironment toolEnvironment(const ConnectionConfig &config, const QString &database)
{
    // The connection goes through the environment: a password never appears
    // among the arguments that every user of the computer can list.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!config.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), config.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(config.port));
    if (!config.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), config.user);
    if (!config.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), config.password);
    // libpq's tools take the connection's sslmode from the environment.
    for (const QString &option : config.options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (option.startsWith(QLatin1String("sslmode=")))
            env.insert(QStringLiteral("PGSSLMODE"), option.mid(8));
    env.insert(QStringLiteral("PGDATABASE"), database);
    // Ten seconds for the connection, so an unreachable server makes the tool fail instead of
    // holding runTool's unlimited wait.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // pgSessionNames shows this session as "Calvenor-sauvegarde (user)", as it lacks the
    // "Calvenor@" prefix; requireAlone waits for it to end after a dump.
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("Calvenor-sauvegarde"));
    return env;
}

// Runs a client tool to its end; its standard output, or StoreError with the
// tool's own message.
QByteArray runTool(const QString &name, const QStringList &arguments, const QProcessEnvironment &env)
{
    const QString program = pgTool(name);
    if (program.isEmpty())
        throw OperationRefused(RefusalKind::Refused, QStringLiteral("Sauvegarde de la base de données"),
                               tr("L'outil %1 du serveur PostgreSQL n'est pas installé sur ce poste : les sauvegardes "
                                  "et restaurations d'une base PostgreSQL en ont besoin. Installez les outils clients "
                                  "de PostgreSQL (paquet postgresql-client), ou demandez à l'administrateur du serveur "
                                  "de faire la sauvegarde.")
                                   .arg(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // Thirty seconds to start; waitForFinished(-1) below then waits without a time limit for the
    // tool to end.
    if (!process.waitForStarted(30000))
        throw StoreError(ErrorCode::FileError, name + QStringLiteral(" : ") + process.errorString());
    // The tools are never given input: a read from standard input meets end of file instead of
    // waiting.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // QProcess buffers the output while the tool runs, so it is read whole once the tool has
    // ended.
    const QByteArray out = process.readAllStandardOutput();
    // A crash fails like a nonzero exit code; the error text is joined into one line and cut to
    // 400 characters.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        message.replace(QLatin1Char('\n'), QStringLiteral(" ; "));
        throw StoreError(ErrorCode::FileError, name + QStringLiteral(" : ") + message.left(400));
    }
    return out;
}

} // namespace

ConnectionConfig maintenanceConfig(const ConnectionConfig &config)
{
    ConnectionConfig maintenance = config;
    // Only the database name changes; host, port, user, password and options stay the store's.
    maintenance.database = QStringLiteral("postgres");
    return maintenance;
}

void openMaintenance(Store &maintenance, const ConnectionConfig &config)
{
    ConnectionConfig c = maintenanceConfig(config);
    try {
        // A server where "postgres" cannot be opened is tried again on "template1"; a second
        // failure propagates to the caller.
        maintenance.open(c);
    } catch (const StoreError &) {
        c.database = QStringLiteral("template1");
        maintenance.open(c);
    }
}

QStringList pgSessionNames(Store &store, const QString &database)
{
    const QString prefix = QStringLiteral("Calvenor@");
    QStringList names;
    // pg_backend_pid() leaves out the asking session itself; sessions come oldest first, and the
    // names keep that order.
    QSqlQuery q = store.select(QStringLiteral("SELECT application_name, usename FROM pg_stat_activity "
                                              "WHERE datname = ? AND pid <> pg_backend_pid() ORDER BY backend_start"),
                               {database});
    while (q.next()) {
        const QString application = Store::text(q.value(0));
        // "Calvenor@POSTE-2" gives "POSTE-2"; "psql" of user "admin" gives "psql (admin)"; an
        // empty application name gives "session (admin)".
        const QString name = application.startsWith(prefix)
            ? application.mid(prefix.size())
            : QStringLiteral("%1 (%2)").arg(application.isEmpty() ? QStringLiteral("session") : application,
                                            Store::text(q.value(1)));
        // Several sessions from one computer appear once.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QStringList pgSessionNamesAfterClosing(Store &maintenance, const QString &database, int graceMs)
{
    QElapsedTimer waited;
    waited.start();
    QStringList names = pgSessionNames(maintenance, database);
    // Asks again every 50 ms: an empty list returns at once, and whatever remains after graceMs is
    // returned.
    while (!names.isEmpty() && waited.elapsed() < graceMs) {
        QThread::msleep(50);
        names = pgSessionNames(maintenance, database);
    }
    return names;
}

bool pgDatabaseExists(Store &maintenance, const QString &name)
{
    return maintenance.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
}

QString pgFreeDatabaseName(Store &maintenance, const QString &base, const QString &tag)
{
    // Names are at most 63 bytes on the server.
    QString stem = base + QLatin1Char('_') + tag;
    // Chops characters until the UTF-8 form fits 58 bytes, which leaves room for "_" and a counter
    // of up to four digits within 63 bytes. A 70-byte ASCII base plus "_2024" is cut to its first
    // 58 characters.
    while (stem.toUtf8().size() > 58)
        stem.chop(1);
    QString name = stem;
    // Tries stem, stem_2, stem_3… until pg_database has none of that name, with one query per
    // candidate.
    for (int n = 2; pgDatabaseExists(maintenance, name); ++n)
        name = stem + QLatin1Char('_') + QString::number(n);
    return name;
}

QString pgTool(const QString &name)
{
    // CALVENOR_PG_BINDIR names the folder of the client tools when they are
    // not where the system keeps them.
    const QString folder = qEnvironmentVariable("CALVENOR_PG_BINDIR");
    // When the variable is set, only that folder is searched, with no fallback to the PATH.
    if (!folder.isEmpty())
        return QStandardPaths::findExecutable(name, {folder});
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // Debian keeps each major version's tools in a folder of its own: the
    // newest one reads the dumps of every older server.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, highest first, so "16" comes before "9", which a text sort would put
    // first; a folder name that is not a number counts as 0.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v)});
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void pgDump(const ConnectionConfig &config, const QString &database, const QString &file)
{
    try {
        // pg_dump writes the file itself through --file; the server and the database come from the
        // environment.
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + file},
                toolEnvironment(config, database));
    } catch (...) {
        QFile::remove(file);
        throw;
    }
}

void pgRestore(const ConnectionConfig &config, const QString &database, const QString &file)
{
    // --single-transaction with --exit-on-error makes a failing restore leave none of the dump's
    // objects in the target database; --no-owner and --no-privileges leave the objects to the
    // connecting user.
    runTool(QStringLiteral("pg_restore"),
            {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
             QStringLiteral("--single-transaction"), QStringLiteral("--no-password"), QStringLiteral("--dbname=") + database,
             file},
            toolEnvironment(config, database));
}

bool pgDumpLooksValid(const ConnectionConfig &config, const QString &file, QString *problem)
{
    QByteArray list;
    try {
        // --list without a database prints the dump's table of contents; a file the tool cannot
        // read that way is reported as not being a dump.
        list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, toolEnvironment(config, config.database));
    } catch (const StoreError &) {
        *problem = tr("ce n'est pas une sauvegarde faite par les outils du serveur PostgreSQL.");
        return false;
    }
    // Matches a table-of-contents line such as "TABLE public Systeme postgres", with or without
    // quotes around the name.
    static const QRegularExpression systeme(QStringLiteral("\\bTABLE \\S+ \"?Systeme\"? "));
    if (!systeme.match(QString::fromUtf8(list)).hasMatch()) {
        *problem = tr("la sauvegarde ne contient pas la table Systeme : ce n'est pas une base de données Calvenor.");
        return false;
    }
    return true;
}

} // namespace calvenor::admin::detail
