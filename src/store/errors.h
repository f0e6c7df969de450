// Failures and how they reach the user.
//
// Every failure kind has a stable number and a French message. The desktop
// program shows a failure in the standard error box (title "Erreur n°" and the
// number; text: the message, "Procédure : ..." and "Module : ...") or in the
// short box; the command line prints the same text on standard error.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace calvenor {

enum class ErrorCode : int {
    // Database reachability and identity.
    DatabaseUnreachable = 1001,   // server down, wrong host, bad credentials
    DatabaseMissing = 1002,       // the database file does not exist
    DatabaseLocked = 1003,        // another program holds a lock too long
    NotCalvenorDatabase = 1004,   // a foreign or damaged file
    DatabaseExists = 1005,        // refusing to create over an existing database
    DatabaseReadOnly = 1006,      // the file or server refuses writes
    NoCurrentSchoolYear = 1007,   // no Vacances row marked current
    MissingReferenceRow = 1008,   // no Constantes / Etablissement / " Aucun" row
    // Statements.
    SqlError = 1101,              // the engine refused a statement
    ConstraintViolation = 1102,   // a key, uniqueness or relation refused a write
    RecordChanged = 1103,         // another workstation changed the record since it was read
    // Files and workstation services.
    FileError = 1201,             // a file could not be read or written
    IniError = 1202,              // the INI file could not be written
    LockFolderMissing = 1203,     // the folder of connected workstations is unreachable
    // Input.
    BadInput = 1301,              // a typed value cannot be read
    ValueOutOfRange = 1302,       // a stored value that cannot be written out (infinite, not a number)
    Unknown = 1999,
};

// French text of a failure kind, for the first line of the error box.
QString errorMessage(ErrorCode code);

class StoreError : public std::exception {
public:
    StoreError(ErrorCode code, QString detail = {}, QString procedure = {}, QString module = {});

    ErrorCode code() const { return m_code; }
    int number() const { return static_cast<int>(m_code); }
    // The French message, followed by the engine's own detail when there is one.
    QString message() const;
    const QString &detail() const { return m_detail; }
    const QString &procedure() const { return m_procedure; }
    const QString &module() const { return m_module; }
    StoreError &at(const QString &procedure, const QString &module);
    const char *what() const noexcept override;

private:
    ErrorCode m_code;
    QString m_detail;
    QString m_procedure;
    QString m_module;
    mutable QByteArray m_what;
};

// One report of a failure, in either of the two shapes.
struct ErrorReport {
    enum class Shape { Standard, Short };
    Shape shape = Shape::Standard;
    int number = 0;
    QString message;     // first line of the standard box / the description of the short box
    QString procedure;
    QString module;      // the view or module holding the procedure
    QString holderKind;  // short box: "Feuille", "Module" or "Concepteur"
    // For the desktop boxes: the French message of the failure kind alone,
    // and the engine's or the file system's own text, shown apart ("Détails").
    QString summary;
    QString detail;

    QString title() const;  // "Erreur n°1101" (standard box)
    QString text() const;   // the box's text, lines separated by line feeds
};

ErrorReport standardReport(const StoreError &e, const QString &procedure, const QString &module);
ErrorReport shortReport(const StoreError &e, const QString &procedure,
                        const QString &holderKind, const QString &holder);

// Where reports go: the desktop program installs a message-box sink, the
// command line a standard-error sink; tests install a recorder.
class ErrorReporter {
public:
    using Sink = std::function<void(const ErrorReport &)>;
    static void setSink(Sink sink);
    static void report(const ErrorReport &report);
    static void report(const StoreError &e, const QString &procedure, const QString &module);
};

} // namespace calvenor
