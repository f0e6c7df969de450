#include "store/store.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>

namespace calvenor {

// ---------------------------------------------------------------- configuration

namespace {

[[noreturn]] void badLocator(const QString &why)
{
    throw StoreError(ErrorCode::BadInput, QStringLiteral("adresse PostgreSQL refusée : %1").arg(why));
}

// A port number written in an address: 1 to 65535, digits only.
int locatorPort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535 || text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-')))
        badLocator(QStringLiteral("port « %1 » hors de 1 à 65535").arg(text));
    return port;
}

} // namespace

ConnectionConfig ConnectionConfig::fromLocator(const QString &locator)
{
    ConnectionConfig c;
    const bool isUri = locator.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || locator.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (!isUri) {
        c.engine = Engine::SQLite;
        c.file = locator;
        return c;
    }
    c.engine = Engine::PostgreSQL;
    // Every part is checked: a malformed address is refused, never read as
    // the default server.
    const QString shape = QStringLiteral("attendu postgresql://utilisateur@serveur:port/base "
                                         "ou postgresql://utilisateur@/base?host=/dossier/du/socket");
    // The authority read by hand first: a password in it is refused before
    // anything else (and never repeated), a bad port named.
    static const QRegularExpression authority(
        QStringLiteral("^[a-z]+://(?:([^@/?#]*)@)?(\\[[^\\]]*\\]|[^:/?#@]*)(?::([^/?#@]*))?(?=[/?#]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch parts = authority.match(locator);
    const QUrl url(locator, QUrl::StrictMode);
    if (parts.captured(1).contains(QLatin1Char(':')) || !url.password().isEmpty()
        || QUrlQuery(url).hasQueryItem(QStringLiteral("password")))
        badLocator(QStringLiteral("le mot de passe ne doit pas figurer dans l'adresse, où tout utilisateur du poste "
                                  "peut le lire dans la liste des processus ; donnez-le par la variable "
                                  "d'environnement CALVENOR_PGPASSWORD (ou PGPASSWORD) ou par le fichier de mots "
                                  "de passe de PostgreSQL (~/.pgpass)"));
    if (parts.hasMatch() && !parts.captured(3).isEmpty())
        locatorPort(parts.captured(3));
    if (!parts.hasMatch() || !url.isValid())
        badLocator(QStringLiteral("adresse mal formée (%1)").arg(shape));
    if (url.hasFragment())
        badLocator(QStringLiteral("« #%1 » en trop (%2)").arg(url.fragment(), shape));
    c.host = url.host(QUrl::FullyDecoded);
    if (url.port() == 0)
        badLocator(QStringLiteral("port « 0 » hors de 1 à 65535"));
    c.port = url.port(5432);
    c.user = url.userName(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    c.database = path.mid(1);
    if (!path.startsWith(QLatin1Char('/')) || c.database.isEmpty() || c.database.contains(QLatin1Char('/')))
        badLocator(QStringLiteral("nom de base absent ou invalide (%1)").arg(shape));
    // A local socket folder is given as ?host=/path (libpq's own convention).
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            if (value.trimmed().isEmpty())
                badLocator(QStringLiteral("paramètre host vide (%1)").arg(shape));
            c.host = value;
        } else if (key == QLatin1String("port")) {
            c.port = locatorPort(value);
        } else if (key == QLatin1String("user")) {
            c.user = value;
        } else if (key == QLatin1String("sslmode")) {
            // How the connection is encrypted and the server verified, in
            // libpq's own words; anything else would be passed on unchecked.
            static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                           QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
            if (!modes.contains(value))
                badLocator(QStringLiteral("sslmode « %1 » inconnu (attendu %2)").arg(value, modes.join(QStringLiteral(", "))));
            c.options = QStringLiteral("sslmode=") + value;
        } else {
            badLocator(QStringLiteral("paramètre inconnu « %1 » (seuls host, port, user et sslmode sont acceptés)").arg(key));
        }
    }
    if (c.host.isEmpty())
        badLocator(QStringLiteral("serveur absent (%1)").arg(shape));
    c.password = qEnvironmentVariable("CALVENOR_PGPASSWORD");
    if (c.password.isEmpty())
        c.password = qEnvironmentVariable("PGPASSWORD");
    return c;
}

QString ConnectionConfig::describe() const
{
    if (engine == Engine::SQLite)
        return QDir::toNativeSeparators(file);
    return QStringLiteral("%1@%2:%3/%4").arg(user, host.isEmpty() ? QStringLiteral("localhost") : host)
        .arg(port).arg(database);
}

// ---------------------------------------------------------------- helpers

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &n : names)
        quoted << Store::q(n);
    return quoted.join(QStringLiteral(", "));
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString Double_apostrophe(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

namespace {

ErrorCode classify(Engine engine, const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    if (engine == Engine::SQLite) {
        bool ok = false;
        const int code = native.toInt(&ok) & 0xff;
        if (ok) {
            switch (code) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return ErrorCode::DatabaseLocked;
            case SQLITE_CONSTRAINT:
                return ErrorCode::ConstraintViolation;
            case SQLITE_READONLY:
                return ErrorCode::DatabaseReadOnly;
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
                return ErrorCode::NotCalvenorDatabase;
            case SQLITE_CANTOPEN:
            case SQLITE_IOERR:
            case SQLITE_FULL:
            case SQLITE_PERM:
                // A local file: never "the server does not answer".
                return ErrorCode::FileError;
            default:
                break;
            }
        }
        return ErrorCode::SqlError;
    }
    if (native.startsWith(QLatin1String("23")))
        return ErrorCode::ConstraintViolation;
    if (native.startsWith(QLatin1String("08")) || native == QLatin1String("57P01")
        || native == QLatin1String("57P03") || native.startsWith(QLatin1String("28")))
        return ErrorCode::DatabaseUnreachable;
    if (native == QLatin1String("55P03") || native == QLatin1String("40P01") || native == QLatin1String("40001"))
        return ErrorCode::DatabaseLocked;
    if (native == QLatin1String("25006"))
        return ErrorCode::DatabaseReadOnly;
    if (error.type() == QSqlError::ConnectionError)
        return ErrorCode::DatabaseUnreachable;
    return ErrorCode::SqlError;
}

QString errorDetail(const QSqlError &error)
{
    QString d = error.databaseText();
    if (d.isEmpty())
        d = error.driverText();
    return d.trimmed();
}

QString connectionHostName()
{
    // Becomes part of the PostgreSQL application_name: keep it to plain characters.
    QString host = QSysInfo::machineHostName();
    QString clean;
    for (const QChar ch : host)
        if (ch.isLetterOrNumber() || ch == QLatin1Char('-') || ch == QLatin1Char('.') || ch == QLatin1Char('_'))
            clean += ch;
    return clean.isEmpty() ? QStringLiteral("poste") : clean.left(40);
}

} // namespace

// ---------------------------------------------------------------- Store

Store::Store() : m_connectionName(QStringLiteral("calvenor-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Store::~Store()
{
    close();
}

QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Store::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void Store::open(const ConnectionConfig &config, bool create)
{
    close();
    m_config = config;
    m_depth = 0;
    m_rollbackOnly = false;
    if (config.engine == Engine::SQLite) {
        const QFileInfo info(config.file);
        if (config.file.isEmpty())
            throw StoreError(ErrorCode::DatabaseMissing, QStringLiteral("aucun fichier indiqué"));
        if (info.isDir())
            throw StoreError(ErrorCode::FileError,
                             QStringLiteral("%1 est un dossier, pas un fichier").arg(QDir::toNativeSeparators(config.file)));
        const bool creating = !info.exists();
        if (creating) {
            if (!create)
                throw StoreError(ErrorCode::DatabaseMissing, QDir::toNativeSeparators(config.file));
            if (!QDir().mkpath(info.absolutePath()))
                throw StoreError(ErrorCode::FileError, QDir::toNativeSeparators(info.absolutePath()));
        }
        QSqlError failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(config.busyTimeoutMs);
            if (create) {
                db.setDatabaseName(config.file);
            } else {
                // An existing database is opened without the right to create
                // one: a file removed meanwhile is reported, never replaced by
                // an empty one.
                db.setDatabaseName(QStringLiteral("file:")
                                   + QString::fromLatin1(QUrl::toPercentEncoding(info.absoluteFilePath(), "/"))
                                   + QStringLiteral("?mode=rw"));
                options += QStringLiteral(";QSQLITE_OPEN_URI");
            }
            db.setConnectOptions(options);
            if (!db.open())
                failure = db.lastError();
        }
        if (failure.isValid()) {
            QSqlDatabase::removeDatabase(m_connectionName);
            ErrorCode code = classify(Engine::SQLite, failure);
            if (code == ErrorCode::SqlError || code == ErrorCode::DatabaseUnreachable)
                code = QFileInfo::exists(config.file) ? ErrorCode::FileError : ErrorCode::DatabaseMissing;
            throw StoreError(code, QDir::toNativeSeparators(config.file) + QStringLiteral(" : ") + errorDetail(failure));
        }
        configureSqlite();
        // The journal mode is a property of the file: chosen once, when the
        // file is made (the classic rollback journal keeps the database in a
        // single file that can be copied as it is), never switched on opening.
        if (creating)
            exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        return;
    }

    QSqlError failure;
    {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(ErrorCode::DatabaseUnreachable, QStringLiteral("pilote PostgreSQL absent"));
    }
    db.setHostName(config.host);
    db.setPort(config.port);
    db.setDatabaseName(config.database);
    db.setUserName(config.user);
    db.setPassword(config.password);
    QString options = QStringLiteral("connect_timeout=10;application_name=Calvenor@") + connectionHostName();
    if (!config.options.isEmpty())
        options += QLatin1Char(';') + config.options;
    db.setConnectOptions(options);
    if (!db.open())
        failure = db.lastError();
    }
    if (failure.isValid()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(ErrorCode::DatabaseUnreachable, errorDetail(failure));
    }
    exec(QStringLiteral("SET client_min_messages TO WARNING"));
}

void Store::configureSqlite()
{
    const QVariant handle = database().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
        if (h) {
            // A misspelt double-quoted name must fail, never read as a text literal.
            sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        }
    }
    try {
        // Rejects a file that is not an SQLite database at all. A database
        // that another workstation is writing is busy, not damaged.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const StoreError &e) {
        close();
        if (e.code() == ErrorCode::DatabaseLocked)
            throw;
        throw StoreError(ErrorCode::NotCalvenorDatabase, e.detail());
    }
    // Both are settings of this connection only: nothing is written to the file.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

void Store::close()
{
    // A batch insert belongs to a piece of work on this connection: rows it
    // still holds are not sent on a connection being closed.
    discardBatches();
    m_batchFailure = nullptr;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_depth = 0;
}

QString Store::q(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QVariant Store::toStorage(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    }
    case QMetaType::Bool:
        if (m_config.engine == Engine::SQLite)
            return QVariant(value.toBool() ? 1 : 0);
        return value;
    case QMetaType::Float:
        return QVariant(static_cast<double>(value.toFloat()));
    default:
        return value;
    }
}

void Store::fail(const QSqlQuery &query, const QString &sql)
{
    const QSqlError err = query.lastError();
    const ErrorCode code = classify(m_config.engine, err);
    if (m_depth > 0)
        m_rollbackOnly = true;
    QString detail = errorDetail(err);
    if (code == ErrorCode::SqlError)
        detail += QStringLiteral(" — ") + sql.left(200);
    throw StoreError(code, detail);
}

QSqlQuery Store::exec(const QString &sql, const QVariantList &values)
{
    if (!isOpen())
        throw StoreError(ErrorCode::DatabaseUnreachable, QStringLiteral("connexion fermée"));
    // Every statement of the Store passes here (reads, inserts, locks, BEGIN,
    // COMMIT): the rows batch inserts hold back reach the server first, so
    // nothing ever runs without them.
    if (!m_batches.empty() || m_batchFailure)
        flushBatches();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!query.exec(sql))
            fail(query, sql);
        return query;
    }
    if (!query.prepare(sql))
        fail(query, sql);
    for (const QVariant &v : values)
        query.addBindValue(toStorage(v));
    if (!query.exec())
        fail(query, sql);
    return query;
}

QSqlQuery Store::select(const QString &sql, const QVariantList &values)
{
    return exec(sql, values);
}

QVariant Store::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (query.next())
        return query.value(0);
    return QVariant();
}

qint64 Store::insert(const QString &table, const QStringList &columns, const QVariantList &values,
                     const QString &keyColumn)
{
    Q_ASSERT(columns.size() == values.size());
    QString sql;
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(table));
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(table), quotedList(columns), placeholders(int(columns.size())));
    if (m_config.engine == Engine::PostgreSQL) {
        sql += QStringLiteral(" RETURNING ") + q(keyColumn);
        QSqlQuery query = exec(sql, values);
        if (!query.next())
            throw StoreError(ErrorCode::SqlError, QStringLiteral("clé de la nouvelle ligne non renvoyée"));
        return query.value(0).toLongLong();
    }
    QSqlQuery query = exec(sql, values);
    const QVariant id = query.lastInsertId();
    if (!id.isValid())
        throw StoreError(ErrorCode::SqlError, QStringLiteral("clé de la nouvelle ligne non renvoyée"));
    return id.toLongLong();
}

void Store::insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    Q_ASSERT(columns.size() == values.size());
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(table), quotedList(columns), placeholders(int(columns.size()))),
         values);
}

bool Store::tableExists(const QString &table)
{
    if (m_config.engine == Engine::SQLite)
        return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?"),
                  {table}).toInt() > 0;
}

QStringList Store::columnNames(const QString &table)
{
    QStringList names;
    QSqlQuery query = m_config.engine == Engine::SQLite
        ? exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table})
        : exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                              "AND table_name = ? ORDER BY ordinal_position"),
               {table});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

namespace {

// PostgreSQL takes at most 65,535 parameters in one statement: a statement
// stays well below, and a few hundred rows already spare nearly every round
// trip to the server.
constexpr int kMaxRowsPerStatement = 500;
constexpr int kMaxValuesPerStatement = 30000;
// Statements for fewer rows are kept prepared by number of rows: the same
// counts come back (the few rows of one person, sent before the next
// person's record is written).
constexpr std::size_t kKeptStatements = 32;

} // namespace

BatchInsert::BatchInsert(Store &store, const QString &table, const QStringList &columns)
    : m_store(store), m_query(store.database()), m_unwinding(std::uncaught_exceptions())
{
    if (store.engine() == Engine::PostgreSQL && !columns.isEmpty()) {
        m_columns = int(columns.size());
        m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Store::q(table), quotedList(columns));
        m_rowMarks = QLatin1Char('(') + placeholders(m_columns) + QLatin1Char(')');
        m_rowsPerStatement = std::max(1, std::min(kMaxRowsPerStatement, kMaxValuesPerStatement / m_columns));
        m_held.reserve(qsizetype(m_rowsPerStatement) * m_columns);
        m_store.m_batches.push_back(this);
        return;
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Store::q(table), quotedList(columns), placeholders(int(columns.size())));
    if (!m_query.prepare(m_sql))
        m_store.fail(m_query, m_sql);
}

BatchInsert::~BatchInsert()
{
    if (m_rowsPerStatement == 0)
        return;
    if (!m_held.isEmpty()) {
        if (std::uncaught_exceptions() > m_unwinding) {
            // The work is being abandoned: its transaction rolls back.
            m_held.clear();
        } else {
            // The last rows, with those of the batches made before this one.
            // A refusal cannot leave a destructor: the Store reports it at
            // its next call (at the latest the commit, which then fails).
            try {
                m_store.flushBatches();
            } catch (...) {
                m_store.m_batchFailure = std::current_exception();
            }
        }
    }
    std::erase(m_store.m_batches, this);
}

void BatchInsert::add(const QVariantList &values)
{
    if (m_rowsPerStatement == 0) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, m_store.toStorage(values.at(i)));
        if (!m_query.exec())
            m_store.fail(m_query, m_sql);
        ++m_count;
        return;
    }
    Q_ASSERT(values.size() == m_columns);
    for (int i = 0; i < m_columns; ++i)
        m_held.append(i < values.size() ? m_store.toStorage(values.at(i)) : QVariant());
    ++m_count;
    if (m_held.size() >= qsizetype(m_rowsPerStatement) * m_columns)
        m_store.flushBatches();
}

QSqlQuery &BatchInsert::statement(int rows, QString &sql)
{
    // For messages: the statement's start is enough.
    sql = m_head + m_rowMarks + (rows > 1 ? QStringLiteral(", ... (%1 lignes)").arg(rows) : QString());
    for (auto &[count, query] : m_statements)
        if (count == rows)
            return query;
    QString text = m_head;
    text.reserve(m_head.size() + rows * (m_rowMarks.size() + 2));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            text += QStringLiteral(", ");
        text += m_rowMarks;
    }
    QSqlQuery query(m_store.database());
    if (!query.prepare(text))
        m_store.fail(query, sql);
    if (m_statements.size() < kKeptStatements) {
        m_statements.emplace_back(rows, std::move(query));
        return m_statements.back().second;
    }
    // Too many different counts: the latest partial statement gives way (the
    // one of full size stays).
    auto last = std::find_if(m_statements.rbegin(), m_statements.rend(),
                             [&](const auto &s) { return s.first != m_rowsPerStatement; });
    *last = {rows, std::move(query)};
    return last->second;
}

void BatchInsert::send()
{
    if (m_held.isEmpty())
        return;
    // The rows leave the buffer whatever the outcome: refused, they are not
    // sent again.
    QVariantList values;
    values.swap(m_held);
    m_held.reserve(qsizetype(m_rowsPerStatement) * m_columns);
    const qsizetype total = values.size() / m_columns;
    for (qsizetype first = 0; first < total; first += m_rowsPerStatement) {
        const int rows = int(std::min<qsizetype>(m_rowsPerStatement, total - first));
        QString sql;
        QSqlQuery &query = statement(rows, sql);
        const qsizetype offset = first * m_columns;
        for (int i = 0; i < rows * m_columns; ++i)
            query.bindValue(i, values.at(offset + i));
        if (!query.exec())
            m_store.fail(query, sql);
    }
}

void Store::flushBatches()
{
    if (m_batchFailure) {
        const std::exception_ptr failure = std::exchange(m_batchFailure, nullptr);
        if (m_depth > 0)
            discardBatches();
        std::rethrow_exception(failure);
    }
    try {
        for (BatchInsert *batch : m_batches)
            batch->send();
    } catch (...) {
        // Inside a transaction the server refuses everything after a failed
        // statement until the rollback: the other rows are not sent.
        if (m_depth > 0)
            discardBatches();
        throw;
    }
}

void Store::discardBatches()
{
    for (BatchInsert *batch : m_batches)
        batch->m_held.clear();
}

// ---------------------------------------------------------------- readers

namespace {

// Digits at [pos, pos + n) of the text, or -1. The storage forms are fixed
// width, so reading them by hand spares a format parser on every row.
int digitsAt(const QString &s, int pos, int n)
{
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = pos; i < pos + n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "YYYY-MM-DD" at the start of the text.
QDate isoDate(const QString &s)
{
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return {};
    const int y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

// "HH:MM:SS" or "HH:MM" at position pos.
QTime isoTime(const QString &s, int pos)
{
    const int h = digitsAt(s, pos, 2), m = digitsAt(s, pos + 3, 2);
    if (h < 0 || m < 0 || s.at(pos + 2) != QLatin1Char(':'))
        return {};
    int sec = 0;
    if (s.size() >= pos + 8 && s.at(pos + 5) == QLatin1Char(':')) {
        sec = digitsAt(s, pos + 6, 2);
        if (sec < 0)
            return {};
    }
    return QTime(h, m, sec);
}

} // namespace

QDate Store::date(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        break;
    }
    return isoDate(v.toString().trimmed());
}

QDateTime Store::dateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    const QDate d = isoDate(s);
    if (!d.isValid())
        return {};
    if (s.size() < 16)
        return QDateTime(d, QTime(0, 0));
    const QTime t = isoTime(s, 11);
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

QTime Store::time(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime();
    case QMetaType::QDateTime:
        return v.toDateTime().time();
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (s.size() >= 16 && s.at(4) == QLatin1Char('-')) // a full date-time: keep its time of day
        return isoTime(s, 11);
    if (s.size() < 5)
        return {};
    return isoTime(s, 0);
}

bool Store::boolean(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("-1") || s == QLatin1String("true")
            || s == QLatin1String("t") || s == QLatin1String("oui");
    }
    return v.toBool();
}

QString Store::text(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString(QLatin1String(""));
    return v.toString();
}

float Store::single(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0f;
    return static_cast<float>(v.toDouble());
}

double Store::number(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    return v.toDouble();
}

// ---------------------------------------------------------------- transactions

void Store::begin(bool forReading)
{
    if (m_depth == 0) {
        m_rollbackOnly = false;
        // A write takes SQLite's write lock at once, before anything is read:
        // a check made inside the transaction holds until it commits.
        if (m_config.engine == Engine::SQLite)
            exec(forReading ? QStringLiteral("BEGIN DEFERRED") : QStringLiteral("BEGIN IMMEDIATE"));
        else
            exec(forReading ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ") : QStringLiteral("BEGIN"));
    }
    ++m_depth;
}

void Store::lockForCheck(const QString &subject)
{
    if (m_depth == 0)
        throw StoreError(ErrorCode::SqlError, QStringLiteral("verrou demandé hors d'une transaction : %1").arg(subject));
    if (m_config.engine == Engine::SQLite)
        return;
    // The advisory lock's key: 64 bits of a digest of the subject.
    const QByteArray digest = QCryptographicHash::hash(subject.toUtf8(), QCryptographicHash::Sha1);
    qint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | quint8(digest.at(i));
    exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {key});
}

void Store::commitWork()
{
    Q_ASSERT(m_depth > 0);
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    if (m_batchFailure) {
        // The last rows of a batch were refused: that is the failure to report.
        const std::exception_ptr failure = std::exchange(m_batchFailure, nullptr);
        rollbackWork();
        std::rethrow_exception(failure);
    }
    if (m_rollbackOnly) {
        rollbackWork();
        throw StoreError(ErrorCode::SqlError, QStringLiteral("une partie de l'opération a échoué : rien n'a été enregistré"));
    }
    try {
        // exec() sends the rows batch inserts still hold before the COMMIT.
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackWork();
        throw;
    }
    m_depth = 0;
}

void Store::rollbackWork()
{
    if (m_depth == 0)
        return;
    // Rows held back by batch inserts would be rolled back: never sent.
    discardBatches();
    if (m_depth > 1) {
        // An inner piece failed: the whole work will be rolled back by the outermost scope.
        m_rollbackOnly = true;
        --m_depth;
        return;
    }
    m_depth = 0;
    m_rollbackOnly = false;
    m_batchFailure = nullptr;
    if (isOpen()) {
        QSqlQuery query(database());
        query.exec(QStringLiteral("ROLLBACK"));
    }
}

ReadSnapshot::ReadSnapshot(Store &store) : m_store(store)
{
    m_store.begin(true);
}

ReadSnapshot::~ReadSnapshot()
{
    // Nothing to keep: a read transaction ends without writing. A failed
    // statement inside has spoiled it: roll it back.
    if (m_store.m_depth == 1 && !m_store.m_rollbackOnly) {
        try {
            m_store.commitWork();
            return;
        } catch (const StoreError &) {
        }
    } else if (m_store.m_depth > 1) {
        --m_store.m_depth;
        return;
    }
    m_store.rollbackWork();
}

Transaction::Transaction(Store &store) : m_store(store)
{
    m_outer = store.transactionDepth() == 0;
    m_store.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_store.rollbackWork();
}

void Transaction::commit()
{
    m_done = true;
    m_store.commitWork();
}

} // namespace calvenor
