/*
 * Turns ErrorReport values into message boxes. createErrorBox chooses the icon and title from the
 * report's shape. installMessageBoxErrorSink registers a sink with ErrorReporter that builds one
 * box per report, runs it modally and deletes it.
 */
#include "shell/views/errorbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

namespace calvenor {

QMessageBox *createErrorBox(const ErrorReport &report, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    if (report.shape == ErrorReport::Shape::Standard) {
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(report.title());
    } else {
        box->setIcon(QMessageBox::NoIcon);
        box->setWindowTitle(QCoreApplication::translate("ErrorBox", "Calvenor"));
    }
    // Plain text format makes report text with angle brackets show literally instead of being
    // parsed as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(report.text());
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

void installMessageBoxErrorSink()
{
    ErrorReporter::setSink([](const ErrorReport &report) {
        // A long operation may have set the hourglass: the user must see a
        // normal pointer over the box.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        // exec() blocks until the box is closed. The box is deleted right afterwards, so boxes do
        // not pile up under their parent.
        QMessageBox *box = createErrorBox(report, QApplication::activeWindow());
        box->exec();
        delete box;
        if (busy)
            QApplication::restoreOverrideCursor();
    });
}

} // namespace calvenor
