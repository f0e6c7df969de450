#include "reports/views/reportpreview.h"

#include "reports/print/reportprint.h"
#include "widgets/printpreview.h"
#include "widgets/workspace.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/store.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

namespace calvenor::reports {

namespace {

const QString kModule = QStringLiteral("apercu");

// The printer belongs to the preview: released with the window, after the
// widgets that draw on it.
class PrinterOwner : public QObject {
public:
    PrinterOwner(QPrinter *printer, QObject *parent) : QObject(parent), m_printer(printer) {}
    ~PrinterOwner() override { delete m_printer; }

private:
    QPrinter *m_printer;
};

QPrinter *newPrinter(const Report &report)
{
    // The preview draws at screen resolution (fast); the drawing is vectors,
    // so printed and saved pages stay sharp.
    auto *printer = new QPrinter(QPrinter::ScreenResolution);
    printer->setDocName(report.documentTitle);
    printer->setCreator(QStringLiteral("Calvenor"));
    printer->setPageLayout(reportPageLayout(report));
    return printer;
}

} // namespace

ReportPreview *ReportPreview::create(Report report, QWidget *parent)
{
    QPrinter *printer = newPrinter(report);
    return new ReportPreview(std::move(report), printer, parent);
}

ReportPreview::ReportPreview(Report report, QPrinter *printer, QWidget *parent)
    : QPrintPreviewDialog(printer, parent), m_report(std::move(report))
{
    new PrinterOwner(printer, this);
    setObjectName(kModule);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_report.windowTitle);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { paintReport(m_report, *p); });

    addSavePdfAction(
        *this, m_report.documentTitle, [this](const QString &path) { savePdf(path); }, QStringLiteral("Enregistrer_PDF"), kModule);

    m_setup = new QPushButton(tr("Paramétrer l'imprimante"), this);
    m_setup->setObjectName(QStringLiteral("Parametrer_imprimante"));
    m_setup->setAutoDefault(false);
    m_close = new QPushButton(tr("Fermer"), this);
    m_close->setObjectName(QStringLiteral("Fermer"));
    m_close->setAutoDefault(false);
    connect(m_setup, &QPushButton::clicked, this, &ReportPreview::setUpPrinter);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(m_setup);
    buttons->addSpacing(6);
    buttons->addWidget(m_close);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->addLayout(buttons);
    // Sized as every preview of the program: a landscape page maximised at its
    // width, an upright one whole and as tall as the area.
    openPreviewAt(*this, openPreviewForPage(*this, printer->pageLayout().fullRectPoints().size()));
}

int ReportPreview::savePdf(const QString &path) const
{
    return writeReportPdf(m_report, path);
}

void ReportPreview::setUpPrinter()
{
    QPrintDialog dialog(printer(), this);
    dialog.setWindowTitle(tr("Paramétrer l'imprimante"));
    // The settings are kept; nothing is printed from here.
    if (auto *box = dialog.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(tr("OK"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (auto *pages = findChild<QPrintPreviewWidget *>())
        pages->updatePreview();
}

ReportPreview *showReport(Store &store, int number, const ReportSelection &selection, const ReportContext &context, QWidget *parent)
{
    Report report;
    {
        WaitCursor wait;
        try {
            report = loadReport(store, number, selection, context);
        } catch (const Refusal &r) {
            showRefusal(parent, r, QMessageBox::Information);
            return nullptr;
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("Form_Load"), kModule);
            return nullptr;
        }
    }
    // A window of its own beside the main window, so that it outlives the
    // view it was printed from.
    Workspace *workspace = Workspace::instance();
    QWidget *owner = workspace ? workspace->frameWidget() : nullptr;
    ReportPreview *preview = ReportPreview::create(std::move(report), owner);
    preview->setWindowModality(Qt::NonModal);
    preview->showMaximized();
    return preview;
}

} // namespace calvenor::reports
