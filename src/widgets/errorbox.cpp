/*
 * Turns failures into message boxes. errorAdvice maps an error code to one sentence of advice.
 * createErrorBox builds a box that is not yet shown: its text is the report's summary (or its
 * message), then that advice, and its detailed text holds the title and the technical text.
 * installMessageBoxErrorSink gives ErrorReporter a sink that builds such a box for each report,
 * runs it modally and deletes it. showError is a separate path for an error whose wording the
 * caller supplies. Every user-facing string goes through the "ErrorBox" translation context.
 */
#include "widgets/errorbox.h"

#include "widgets/viewsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace calvenor {

namespace {
// Looks the text up in the "ErrorBox" context, so translation files key these strings by that
// context; with no translation loaded the French source text comes back unchanged.
QString tre(const char *text)
{
    return QCoreApplication::translate("ErrorBox", text);
}
} // namespace

QString errorAdvice(ErrorCode code)
{
    switch (code) {
    case ErrorCode::DatabaseUnreachable:
        return tre("Vérifiez que le serveur est démarré et que ce poste est relié au réseau, puis réessayez.");
    case ErrorCode::DatabaseMissing:
        return tre("Vérifiez l'emplacement du fichier, ou choisissez la base de données par « Configuration de "
                   "l'accés aux données » (menu Fichier).");
    case ErrorCode::DatabaseLocked:
        return tre("Un autre poste enregistre peut-être en ce moment : rien n'a été perdu.");
    case ErrorCode::NotCalvenorDatabase:
        return tre("Choisissez le fichier de la base de données de l'établissement, ou restaurez une sauvegarde.");
    case ErrorCode::DatabaseExists:
        return tre("Choisissez un autre nom de fichier, ou ouvrez la base existante.");
    case ErrorCode::DatabaseReadOnly:
        return tre("Vérifiez que vous avez le droit d'écrire dans ce fichier (ou sur ce serveur), puis recommencez.");
    // These two codes give an empty advice, so createErrorBox shows the summary alone, without the
    // blank line.
    case ErrorCode::NoCurrentSchoolYear:
    case ErrorCode::BadInput:
        return {};
    case ErrorCode::MissingReferenceRow:
        return tre("Restaurez une sauvegarde, ou faites appel au service informatique de l'établissement.");
    case ErrorCode::SqlError:
    case ErrorCode::ConstraintViolation:
        return tre("Rien n'a été enregistré. Si l'erreur se répète, transmettez les détails de ce message au "
                   "service informatique.");
    case ErrorCode::FileError:
    case ErrorCode::IniError:
        return tre("Vérifiez que le dossier existe, que le fichier n'est pas ouvert dans un autre programme et que "
                   "vous avez le droit d'y écrire.");
    case ErrorCode::LockFolderMissing:
        return tre("La liste des postes connectés n'est pas disponible pour le moment.");
    // Unknown leaves the switch for the generic sentence after it; a number cast from the report
    // that matches no enumerator ends up there too.
    case ErrorCode::Unknown:
        break;
    }
    return tre("Si l'erreur se répète, transmettez les détails de ce message au service informatique.");
}

QMessageBox *createErrorBox(const ErrorReport &report, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    // The Standard shape gets the warning icon and the report's own title; any other shape gets no
    // icon and the program's name as its title.
    if (report.shape == ErrorReport::Shape::Standard) {
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(report.title());
    } else {
        box->setIcon(QMessageBox::NoIcon);
        box->setWindowTitle(tre("Calvenor"));
    }
    // Plain text makes angle brackets or ampersands in an engine's message show as written instead
    // of being read as rich text.
    box->setTextFormat(Qt::PlainText);
    // The plain message and what to do; the technical lines in "Détails".
    const QString summary = report.summary.isEmpty() ? report.message : report.summary;
    const QString advice = errorAdvice(ErrorCode(report.number));
    box->setText(advice.isEmpty() ? summary : summary + QStringLiteral("\n\n") + advice);
    box->setDetailedText(report.title() + QLatin1Char('\n') + report.text());
    box->setStandardButtons(QMessageBox::Ok);
    fitTitle(*box);
    // The caller owns the returned box and must delete it; the sink does so right after exec.
    return box;
}

void showError(QWidget *parent, const QString &title, const QString &message, const QString &details, QMessageBox::Icon icon)
{
    // The box lives on the stack and exec blocks until Ok is pressed, so nothing is left to
    // delete.
    QMessageBox box(icon, title, message, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setDetailedText(details);
    fitTitle(box);
    box.exec();
}

void installMessageBoxErrorSink()
{
    ErrorReporter::setSink([](const ErrorReport &report) {
        // A long operation may have set the hourglass: the user must see a
        // normal pointer over the box.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        // The active window may be null (no window of the program active); the box is then a
        // top-level window.
        QMessageBox *box = createErrorBox(report, QApplication::activeWindow());
        box->exec();
        delete box;
        if (busy)
            QApplication::restoreOverrideCursor();
    });
}

} // namespace calvenor
