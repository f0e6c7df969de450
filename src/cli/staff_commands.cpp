// Commands of the staff records: a person's job description written as a
// word-processing document.
#include "cli/commands.h"

#include "staff/jobdocument.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace calvenor;
using calvenor::cli::UsageError;

namespace {

// job-description CODE --out FILE.odt|FILE.docx
int jobDescription(const QStringList &args, const QString &db, QTextStream &out)
{
    // Arguments may come in any order. The first one that does not start with "--" is the person's
    // code, and "--out" takes the next argument as the output path. A second code, a second --out
    // or any other "--" word is refused.
    QString code;
    QString path;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--out")) {
            if (!path.isEmpty())
                throw UsageError{QStringLiteral("--out est donné deux fois")};
            // A trailing "--out" has no file after it to take.
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("--out attend un fichier .odt ou .docx")};
            path = args.at(++i);
        } else if (code.isEmpty() && !args.at(i).startsWith(QLatin1String("--"))) {
            code = args.at(i);
        } else {
            throw UsageError{QStringLiteral("argument inattendu « %1 » (job-description CODE --out FICHIER.odt|FICHIER.docx)").arg(args.at(i))};
        }
    }
    if (code.isEmpty() || path.isEmpty())
        throw UsageError{QStringLiteral("job-description attend CODE --out FICHIER.odt|FICHIER.docx")};
    bool ok = false;
    // toLongLong clears ok for text that is not a number, and zero or negative codes are refused
    // as well. For example, "12" gives person 12, while "0" and "abc" are both rejected.
    const qint64 person = code.toLongLong(&ok);
    if (!ok || person <= 0)
        throw UsageError{QStringLiteral("code de personne invalide « %1 » : attendu un nombre entier positif").arg(code)};
    // The format comes from the path's extension alone and is checked before the database is
    // opened, so a wrong extension costs no database work.
    const std::optional<staff::DocumentFormat> format = staff::documentFormatOf(path);
    if (!format)
        throw UsageError{QStringLiteral("extension non prise en charge « %1 » : attendu .odt ou .docx").arg(path)};
    const QFileInfo target(path);
    // Only the parent folder's existence is checked: nothing here creates it. A path naming an
    // existing folder is refused next.
    if (!target.absoluteDir().exists())
        throw UsageError{QStringLiteral("dossier inexistant : %1").arg(target.absolutePath())};
    if (target.isDir())
        throw UsageError{QStringLiteral("« %1 » est un dossier").arg(path)};
    Store store;
    cli::openDatabase(store, db);
    // An empty result from jobDocumentValues is taken as an unknown person, and it is reported
    // before any file is touched.
    if (!staff::jobDocumentValues(store, person))
        throw UsageError{QStringLiteral("personne inconnue : %1").arg(person)};
    // A Refusal's message becomes a usage error. A StoreError of kind FileError becomes a message
    // naming the absolute target path. Any other StoreError is rethrown unchanged.
    try {
        staff::writeJobDescriptionDocument(store, person, target.absoluteFilePath());
    } catch (const Refusal &r) {
        throw UsageError{r.message()};
    } catch (const StoreError &e) {
        if (e.code() != ErrorCode::FileError)
            throw;
        throw UsageError{QStringLiteral("impossible d'écrire « %1 »").arg(target.absoluteFilePath())};
    }
    // The printed path is the absolute one actually written, together with the extension of the
    // chosen format.
    cli::printJson(out, {{QStringLiteral("file"), target.absoluteFilePath()},
                         {QStringLiteral("format"), staff::documentExtension(*format)}});
    return cli::Ok;
}

} // namespace

// Only "job-description" belongs to this group. handled goes back to false for any other command
// so the caller keeps looking.
int runStaffCommand(const QString &command, const QStringList &args, const QString &dbLocator, QTextStream &out,
                    QTextStream &err, bool &handled)
{
    Q_UNUSED(err);
    handled = true;
    if (command == QLatin1String("job-description"))
        return jobDescription(args, dbLocator, out);
    handled = false;
    return cli::Ok;
}
