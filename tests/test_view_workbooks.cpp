// The workbook extractions from the main window: the commands offered to the
// matching authority only; the theoretical workbook written into
// "Extraction" beside the database and opened; the overwrite question
// answered "Non" leaves the copy alone; the month dialog, cancelled or
// answered with a month without differences.
#include "reports/views/workbookexportview.h"
#include "shell/sharedvalues.h"
#include "app/mainwindow.h"
#include "support/countschool.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace calvenor;
using calvenor::test::School;

namespace {

// Passes each table or column name through Store::q before arg() places it into the raw SQL text
// of setAuthority.
QString q(const QString &name)
{
    return Store::q(name);
}

// Answers message boxes with `answer` (remembering their titles) and hands
// the month dialog to `month` (rejected when it is not set).
class Answerer : public QObject {
public:
    // Polling starts at construction, every 15 ms, so an Answerer must exist before a command is
    // triggered; the modal loop opened by the command keeps the event loop running and lets the
    // timer fire. Each Answerer is scoped to one block, so its timer stops when the block ends and
    // the next block starts with empty lists.
    explicit Answerer(QMessageBox::StandardButton answer = QMessageBox::Yes, std::function<void(reports::MonthDialog *)> month = {})
        : m_answer(answer), m_month(std::move(month))
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::poll);
        m_timer.start(15);
    }
    QStringList titles;
    QStringList texts;

private:
    // Nothing is done while no modal widget is visible, or while it is a progress dialog, so only
    // the questions and the month dialog are answered. A message box has its title and text
    // recorded. A month dialog has only its title recorded, which is why `texts` can be shorter
    // than `titles`.
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog *>(modal))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            titles << box->windowTitle();
            texts << box->text();
            QAbstractButton *b = box->button(m_answer);
            (b ? b : box->buttons().value(0))->click();
            return;
        }
        if (auto *dialog = qobject_cast<reports::MonthDialog *>(modal)) {
            titles << dialog->windowTitle();
            // Without a callback the dialog is rejected, which is the cancelled case; with one,
            // the callback decides whether to accept.
            if (m_month)
                m_month(dialog);
            else
                dialog->reject();
        }
    }
    QMessageBox::StandardButton m_answer;
    std::function<void(reports::MonthDialog *)> m_month;
    QTimer m_timer;
};

// Both UPDATE statements have no WHERE clause, so every row of Constantes and of Personnel takes
// the value. Init_logiciel is called only after both writes, with the store and shared(), so it
// reads the new values.
void setAuthority(Store &s, const QString &authority)
{
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Constantes")), q(QStringLiteral("Collectivite_locale"))), {authority});
    s.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Personnel")), q(QStringLiteral("Employeur"))),
           {QStringLiteral("Département")});
    Init_logiciel(s, shared());
}

} // namespace

class TestViewWorkbooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The realised extraction is offered only to the Orvanne authority, the theoretical one to
    // Orvanne and Ambrevale, and neither to any other value.
    void commandsByAuthority_data()
    {
        QTest::addColumn<QString>("authority");
        QTest::addColumn<bool>("theoretical");
        QTest::addColumn<bool>("realised");
        QTest::newRow("Orvanne") << "Conseil général de l'Orvanne" << true << true;
        QTest::newRow("Ambrevale") << "Conseil général de l'Ambrevale" << true << false;
        QTest::newRow("others") << "Autres collectivités" << false << false;
    }
    void commandsByAuthority()
    {
        QFETCH(QString, authority);
        QFETCH(bool, theoretical);
        QFETCH(bool, realised);
        School school(Engine::SQLite);
        setAuthority(school.s, authority);
        MainWindow w(school.s);
        w.applySharedValues(shared());
        QAction *t = w.command(QStringLiteral("M_suivi_extraction_edt_theorique"));
        QAction *r = w.command(QStringLiteral("M_suivi_extraction_edt_realise"));
        // A command counts as offered only when it is both visible and enabled; a hidden but
        // enabled action fails the row.
        QCOMPARE(t->isVisible() && t->isEnabled(), theoretical);
        QCOMPARE(r->isVisible() && r->isEnabled(), realised);
    }

    void exportFromTheMainWindow()
    {
        School school(Engine::SQLite);
        setAuthority(school.s, QStringLiteral("Conseil général de l'Orvanne"));
        QStringList opened;
        // Replacing the opener records each path and reports success without starting any external
        // program. It is reset to an empty function at the end of the test.
        reports::setWorkbookOpener([&](const QString &path) {
            opened << path;
            return true;
        });
        MainWindow w(school.s);
        w.applySharedValues(shared());
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The folder is derived from the database's own location. Checking that it does not exist
        // yet proves that the first export creates it.
        const QString folder = QFileInfo(school.db.locator()).absolutePath() + QStringLiteral("/Extraction");
        QVERIFY(!QFileInfo::exists(folder));
        {
            Answerer answerer;
            w.command(QStringLiteral("M_suivi_extraction_edt_theorique"))->trigger();
            QCOMPARE(answerer.titles, QStringList{QStringLiteral("Extraction des emplois du temps théoriques")});
            // The only message expected is the final one, and its text has to show the folder with
            // the platform's native separators.
            QVERIFY(answerer.texts.first().contains(QDir::toNativeSeparators(folder)));
        }
        QCOMPARE(opened.size(), 1);
        // The opened workbook lies directly in the Extraction folder, not in a subfolder.
        QCOMPARE(QFileInfo(opened.first()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        // The modification time is kept so the second run can be shown to leave the file
        // untouched.
        const QDateTime written = QFileInfo(opened.first()).lastModified();
        {
            // Run again, "Non" to the overwrite question: nothing replaced, nothing opened.
            Answerer answerer(QMessageBox::No);
            w.command(QStringLiteral("M_suivi_extraction_edt_theorique"))->trigger();
            // Only the overwrite question appears. After "Non", no final message follows.
            QCOMPARE(answerer.titles, QStringList{QStringLiteral("Ecrasement de fichier")});
            QCOMPARE(answerer.texts, QStringList{QStringLiteral("Le fichier d'extraction existe déjà, souhaitez vous l'écraser ?")});
        }
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QFileInfo(opened.first()).lastModified(), written);

        // The month dialog cancelled: nothing.
        {
            // With no month callback, the Answerer rejects the month dialog, so cancelling must
            // leave `opened` and the folder as they were.
            Answerer answerer;
            w.command(QStringLiteral("M_suivi_extraction_edt_realise"))->trigger();
            QCOMPARE(answerer.titles, QStringList{QStringLiteral("Choisissez un mois et une année")});
        }
        // December 2025: no week differs.
        {
            // The callback checks the dialog's defaults: twelve months, January first and
            // selected. It then picks index 11, December, for 2025 and accepts. The Ok answer
            // closes the message that follows.
            Answerer answerer(QMessageBox::Ok, [](reports::MonthDialog *d) {
                QCOMPARE(d->Lst_mois->count(), 12);
                QCOMPARE(d->Lst_mois->currentIndex(), 0);
                QCOMPARE(d->Lst_mois->itemText(0), QStringLiteral("Janvier"));
                d->Lst_mois->setCurrentIndex(11);
                d->Dtp_annee->setValue(2025);
                d->accept();
            });
            w.command(QStringLiteral("M_suivi_extraction_edt_realise"))->trigger();
            // The month dialog comes first and the single information message second, in that
            // order.
            QCOMPARE(answerer.titles, (QStringList{QStringLiteral("Choisissez un mois et une année"), QStringLiteral("Extraction des données")}));
            QCOMPARE(answerer.texts.last(), QStringLiteral("Aucun emploi du temps à extraire pour cette période."));
        }
        // The folder still holds only the theoretical workbook: a month without differences writes
        // no file.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        reports::setWorkbookOpener({});
    }
};

// QTEST_MAIN creates the QApplication that MainWindow and the modal dialogs need.
QTEST_MAIN(TestViewWorkbooks)
#include "test_view_workbooks.moc"
