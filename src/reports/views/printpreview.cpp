/*
 * Adds two extras to a QPrintPreviewDialog by looking up its child widgets at run time: a toolbar
 * action that saves a PDF through the caller's callback, and a zoom that is applied once the event
 * loop runs. When the expected child widget is not found, the extra is quietly left out.
 */
#include "reports/views/printpreview.h"

#include "store/errors.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QToolBar>

namespace calvenor {

namespace {
QString trp(const char *text)
{
    return QCoreApplication::translate("PrintPreview", text);
}
} // namespace

void addSavePdfAction(QPrintPreviewDialog &preview, const QString &defaultName,
                      std::function<void(const QString &path)> save, const QString &procedure,
                      const QString &module)
{
    auto *toolbar = preview.findChild<QToolBar *>();
    // A dialog without a toolbar gets no PDF action.
    if (!toolbar)
        return;
    toolbar->addSeparator();
    QAction *pdf = toolbar->addAction(trp("Enregistrer en PDF..."));
    pdf->setObjectName(QStringLiteral("savePdf"));
    QPrintPreviewDialog *dialog = &preview;
    // Everything is captured by value and the dialog is the connection context, so the slot lives
    // only as long as the dialog.
    QObject::connect(pdf, &QAction::triggered, dialog, [dialog, defaultName, save = std::move(save), procedure, module] {
        QString path = QFileDialog::getSaveFileName(dialog, trp("Enregistrer en PDF"), defaultName.trimmed() + QStringLiteral(".pdf"),
                                                    trp("Documents PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        // The check ignores case: "rapport" becomes "rapport.pdf", while "Rapport.PDF" is kept as
        // it is.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        try {
            save(path);
        } catch (const StoreError &e) {
            ErrorReporter::report(e, procedure, module);
        }
    });
}

void openPreviewAt(QPrintPreviewDialog &preview, PreviewZoom zoom)
{
    QPrintPreviewDialog *dialog = &preview;
    // A zero-delay timer waits until the dialog is shown, after its children have been laid out.
    QTimer::singleShot(0, dialog, [dialog, zoom] {
        if (zoom == PreviewZoom::FitWidth) {
            if (auto *fit = dialog->findChild<QAction *>(QStringLiteral("fitWidthAction")))
                fit->trigger();
            return;
        }
        // Typed into the dialog's own zoom box, so that its fitting buttons
        // and the shown percentage agree.
        for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
            // Only the first editable combo box with a line edit is changed.
            if (!box->isEditable() || !box->lineEdit())
                continue;
            box->lineEdit()->setText(QStringLiteral("100%"));
            // Emitting editingFinished makes the dialog apply the typed percentage.
            Q_EMIT box->lineEdit()->editingFinished();
            break;
        }
    });
}

} // namespace calvenor
