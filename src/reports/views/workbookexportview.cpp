/*
 * Runs the workbook extractions from the main window's commands. connectWorkbookCommands maps the
 * shared Collectivite_locale value to a workbook kind. runWorkbookExport then asks for a month
 * when the kind needs one, creates the extraction folder, and calls exportWorkbook with an
 * overwrite question and a progress callback that can cancel. Afterwards it shows any notices and
 * the outcome, and for a written file passes the path to the replaceable opener before showing
 * that path.
 */
#include "reports/views/workbookexportview.h"

#include "shell/refusal.h"
#include "shell/rights.h"
#include "shell/sharedvalues.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace calvenor::reports {

namespace {

// The free functions here have no class of their own, so they translate under this fixed context.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::WorkbookExport", text);
}

bool openWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A single function object that lasts for the whole program. setWorkbookOpener replaces it, and
// every export uses it to open the written file.
std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> open = openWithDesktop;
    return open;
}

void status(const QString &text)
{
    if (Workspace *main = Workspace::instance())
        main->setStatusText(text);
}

} // namespace

MonthDialog::MonthDialog(QWidget *parent, const QDate &initial) : QDialog(parent)
{
    setObjectName(QStringLiteral("CGORVANNE_Suivi_extraction"));
    setWindowTitle(tr("Choisissez un mois et une année"));
    auto *form = new QFormLayout;
    Lst_mois = new QComboBox(this);
    Lst_mois->setObjectName(QStringLiteral("Lst_mois"));
    // The month names are always French, whatever the system locale, and their first letter is
    // capitalised (for example "janvier" becomes "Janvier").
    const QLocale french(QLocale::French, QLocale::France);
    for (int m = 1; m <= 12; ++m) {
        QString name = french.standaloneMonthName(m);
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        Lst_mois->addItem(name);
    }
    Lst_mois->setCurrentIndex(0);
    Dtp_annee = new QSpinBox(this);
    Dtp_annee->setObjectName(QStringLiteral("Dtp_annee"));
    Dtp_annee->setRange(1990, 2100);
    Dtp_annee->setValue(initial.year());
    form->addRow(tr("Mois:"), Lst_mois);
    form->addRow(tr("Année:"), Dtp_annee);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *run = buttons->addButton(tr("Lancer l'extraction"), QDialogButtonBox::AcceptRole);
    run->setDefault(true);
    buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QDate MonthDialog::month() const
{
    // List index 0 to 11 maps to month 1 to 12. For example, index 2 with the year spin box at Y
    // gives the first day of March of Y.
    return QDate(Dtp_annee->value(), Lst_mois->currentIndex() + 1, 1);
}

std::optional<WorkbookKind> theoreticalKindFor(const QString &authority)
{
    // Only these two exact strings match. For any other authority both menu commands do nothing.
    if (authority == QStringLiteral("Conseil général de l'Orvanne"))
        return WorkbookKind::OrvanneTheoretical;
    if (authority == QStringLiteral("Conseil général de l'Ambrevale"))
        return WorkbookKind::AmbrevaleTheoretical;
    return std::nullopt;
}

void setWorkbookOpener(std::function<bool(const QString &)> open)
{
    // An empty function restores the desktop default.
    opener() = open ? std::move(open) : std::function<bool(const QString &)>(openWithDesktop);
}

ExportResult runWorkbookExport(QWidget *parent, Store &store, WorkbookKind kind)
{
    ExportResult cancelled;
    cancelled.status = ExportResult::Cancelled;
    ExportRequest request;
    request.workbook.kind = kind;
    // Only the realised kind asks for a month; closing the dialog without accepting ends the
    // export.
    if (kind == WorkbookKind::OrvanneRealised) {
        MonthDialog dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return cancelled;
        request.workbook.month = dialog.month();
    }
    const QString folder = extractionFolder(store);
    request.outputFolder = folder;
    request.templateFolder = folder;
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(folder)) {
        warn(parent, tr("Erreur"), tr("Le dossier d'extraction ne peut pas être créé :") + QLatin1Char('\n') + QDir::toNativeSeparators(folder));
        return cancelled;
    }
    request.overwrite = [parent](const QString &) {
        return askYesNo(parent, tr("Ecrasement de fichier"), tr("Le fichier d'extraction existe déjà, souhaitez vous l'écraser ?"));
    };

    QProgressDialog progress(tr("Extraction des données..."), tr("Annuler"), 0, 100, parent);
    progress.setWindowTitle(workbookTitle(kind));
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only if the export lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    ExportResult result;
    try {
        request.workbook.categories = readableCategories(store);
        WaitCursor wait;
        result = exportWorkbook(store, request, [&](int done, int count, const QString &name) {
            if (!name.isEmpty()) {
                const QString text = tr("Extraction des données pour : ") + name;
                progress.setLabelText(text);
                status(text);
            }
            // The maximum is kept at 1 or more, and the value is clamped to it; with a count of 0,
            // the range becomes 0 to 1 and the value 0. Returning false tells exportWorkbook to
            // stop once "Annuler" has been clicked.
            progress.setMaximum(std::max(count, 1));
            progress.setValue(std::min(done, std::max(count, 1)));
            return !progress.wasCanceled();
        });
    } catch (const Refusal &r) {
        // The progress window is closed and the status reset before the refusal is shown.
        progress.reset();
        status(tr("Prêt"));
        showRefusal(parent, r);
        return cancelled;
    } catch (const StoreError &e) {
        progress.reset();
        status(tr("Prêt"));
        ErrorReporter::report(e, QStringLiteral("Extraction_edt"), QStringLiteral("Extraction"));
        return cancelled;
    }
    progress.reset();
    status(tr("Prêt"));
    // Each notice gets its own box, whatever the final status.
    for (const QString &notice : result.notices) {
        QMessageBox box(QMessageBox::Information, tr("Extraction Impossible"), notice, QMessageBox::Ok, parent);
        box.exec();
    }
    switch (result.status) {
    case ExportResult::Cancelled:
    // Cancelled and declined overwrites return without any further message.
    case ExportResult::NotOverwritten:
        return result;
    case ExportResult::NothingToExport:
        inform(parent, tr("Extraction des données"), nothingToExportText());
        return result;
    case ExportResult::Written:
        break;
    }
    // If the opener returns false, the box adds a hint to open the file by hand. The path itself
    // is selectable so it can be copied.
    const bool opened = opener()(result.file);
    QMessageBox box(QMessageBox::Information, workbookTitle(kind),
                    tr("Le classeur a été enregistré :") + QLatin1Char('\n') + QDir::toNativeSeparators(result.file), QMessageBox::Ok,
                    parent);
    if (!opened)
        box.setInformativeText(tr("Aucun programme n'a pu l'ouvrir : ouvrez-le depuis son dossier avec votre tableur."));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    return result;
}

void connectWorkbookCommands(Workspace *window, Store &store)
{
    window->setCommand(QStringLiteral("M_suivi_extraction_edt_theorique"), [window, &store] {
        if (const auto kind = theoreticalKindFor(shared().Collectivite_locale))
            runWorkbookExport(window->frameWidget(), store, *kind);
    });
    // The realised command runs only when the authority maps to the Orvanne theoretical kind.
    window->setCommand(QStringLiteral("M_suivi_extraction_edt_realise"), [window, &store] {
        if (theoreticalKindFor(shared().Collectivite_locale) == WorkbookKind::OrvanneTheoretical)
            runWorkbookExport(window->frameWidget(), store, WorkbookKind::OrvanneRealised);
    });
}

} // namespace calvenor::reports
