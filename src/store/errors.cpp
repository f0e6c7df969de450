/*
 * Turns failure kinds into their French messages, carries a failure with its detail and location
 * as StoreError, builds the standard or short report from it and hands reports to one process-wide
 * sink. The sink is swapped and read under a mutex but called outside it, so a sink may itself
 * report or replace the sink; with no sink installed, reports go to standard error.
 */
#include "store/errors.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTextStream>

namespace calvenor {

QString errorMessage(ErrorCode code)
{
    // Unknown, and any value outside the enum, fall through to "Erreur inattendue." after the
    // switch.
    switch (code) {
    case ErrorCode::DatabaseUnreachable:
        return QStringLiteral("La base de données est inaccessible : le serveur ne répond pas ou refuse la connexion.");
    case ErrorCode::DatabaseMissing:
        return QStringLiteral("Le fichier de la base de données est introuvable.");
    case ErrorCode::DatabaseLocked:
        return QStringLiteral("Un autre poste est en train d'écrire dans la base de données : réessayez dans un instant.");
    case ErrorCode::NotCalvenorDatabase:
        return QStringLiteral("Ce fichier n'est pas une base de données Calvenor, ou il est endommagé.");
    case ErrorCode::DatabaseExists:
        return QStringLiteral("Une base de données existe déjà à cet emplacement ; elle n'a pas été modifiée.");
    case ErrorCode::DatabaseReadOnly:
        return QStringLiteral("La base de données est en lecture seule : aucune modification n'a pu être enregistrée.");
    case ErrorCode::NoCurrentSchoolYear:
        return QStringLiteral("Aucune année scolaire n'est marquée comme année en cours : renseignez le calendrier scolaire dans les paramètres du logiciel.");
    case ErrorCode::MissingReferenceRow:
        return QStringLiteral("Une donnée de référence manque dans la base de données (paramètres, établissement ou secteur « Aucun »).");
    case ErrorCode::SqlError:
        return QStringLiteral("La base de données a refusé l'opération.");
    case ErrorCode::ConstraintViolation:
        return QStringLiteral("L'opération a été refusée : elle contredit une règle de la base de données (doublon ou donnée encore utilisée).");
    case ErrorCode::RecordChanged:
        return QStringLiteral("Un autre poste a modifié ces données depuis que vous les avez ouvertes : vos modifications n'ont pas été enregistrées.");
    case ErrorCode::FileError:
        return QStringLiteral("Le fichier n'a pas pu être lu ou écrit.");
    case ErrorCode::IniError:
        return QStringLiteral("Le fichier de configuration du poste n'a pas pu être écrit.");
    case ErrorCode::LockFolderMissing:
        return QStringLiteral("Fichier LDB introuvable");
    case ErrorCode::BadInput:
        return QStringLiteral("La valeur saisie n'est pas valide.");
    case ErrorCode::ValueOutOfRange:
        return QStringLiteral("Une valeur enregistrée dans la base de données est hors des limites permises.");
    case ErrorCode::Unknown:
        break;
    }
    return QStringLiteral("Erreur inattendue.");
}

StoreError::StoreError(ErrorCode code, QString detail, QString procedure, QString module)
    : m_code(code), m_detail(std::move(detail)), m_procedure(std::move(procedure)), m_module(std::move(module))
{
}

QString StoreError::message() const
{
    const QString base = errorMessage(m_code);
    if (m_detail.isEmpty())
        return base;
    // With detail: FileError and "/x est un dossier, pas un fichier" give "Le fichier n'a pas pu
    // être lu ou écrit. (/x est un dossier, pas un fichier)".
    return base + QStringLiteral(" (") + m_detail + QLatin1Char(')');
}

StoreError &StoreError::at(const QString &procedure, const QString &module)
{
    // Returns the error itself so the location can be set on a fresh error or one caught and
    // rethrown.
    m_procedure = procedure;
    m_module = module;
    return *this;
}

const char *StoreError::what() const noexcept
{
    // The text lives in the mutable member, so the returned pointer stays valid until the next
    // call to what() or the error's destruction.
    m_what = message().toUtf8();
    return m_what.constData();
}

QString ErrorReport::title() const
{
    // The number is the enum value: SqlError gives "Erreur n°1101".
    return QStringLiteral("Erreur n°") + QString::number(number);
}

QString ErrorReport::text() const
{
    if (shape == Shape::Short) {
        // For example, number 1201, procedure P, holder kind "Feuille" and holder M give
        // "Erreur1201 (message) dans la procédure P - Feuille M".
        return QStringLiteral("Erreur") + QString::number(number) + QStringLiteral(" (") + message
            + QStringLiteral(") dans la procédure ") + procedure + QStringLiteral(" - ") + holderKind
            + QLatin1Char(' ') + module;
    }
    // Three lines: the message, "Procédure : ..." and "Module : ...".
    return message + QLatin1Char('\n') + QStringLiteral("Procédure : ") + procedure + QLatin1Char('\n')
        + QStringLiteral("Module : ") + module;
}

ErrorReport standardReport(const StoreError &e, const QString &procedure, const QString &module)
{
    ErrorReport r;
    r.shape = ErrorReport::Shape::Standard;
    r.number = e.number();
    r.message = e.message();
    r.summary = errorMessage(e.code());
    r.detail = e.detail();
    // An empty argument falls back to the location stored in the error by at().
    r.procedure = procedure.isEmpty() ? e.procedure() : procedure;
    r.module = module.isEmpty() ? e.module() : module;
    return r;
}

ErrorReport shortReport(const StoreError &e, const QString &procedure, const QString &holderKind,
                        const QString &holder)
{
    ErrorReport r;
    r.shape = ErrorReport::Shape::Short;
    r.number = e.number();
    r.message = e.message();
    r.summary = errorMessage(e.code());
    r.detail = e.detail();
    // The short shape takes its location only from the arguments; the holder goes in module and
    // holderKind names its kind.
    r.procedure = procedure;
    r.module = holder;
    r.holderKind = holderKind;
    return r;
}

namespace {
QMutex sinkMutex;
ErrorReporter::Sink &sinkRef()
{
    // A function-local static is built on first use, so the sink exists whenever setSink or report
    // first runs.
    static ErrorReporter::Sink sink;
    return sink;
}
} // namespace

void ErrorReporter::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    sinkRef() = std::move(sink);
}

void ErrorReporter::report(const ErrorReport &report)
{
    Sink sink;
    {
        QMutexLocker lock(&sinkMutex);
        // Copied under the lock and called after releasing it, since the mutex is not recursive
        // and a sink that reported again would otherwise deadlock.
        sink = sinkRef();
    }
    if (sink) {
        sink(report);
        return;
    }
    // No sink installed: standard error, so that nothing is ever swallowed.
    QTextStream err(stderr);
    // Line feeds become " — " so each report takes one line of standard error.
    err << report.title() << ": " << QString(report.text()).replace(QLatin1Char('\n'), QStringLiteral(" — "))
        << Qt::endl;
}

void ErrorReporter::report(const StoreError &e, const QString &procedure, const QString &module)
{
    report(standardReport(e, procedure, module));
}

} // namespace calvenor
