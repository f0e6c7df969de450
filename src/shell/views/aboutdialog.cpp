/*
 * Builds the about box once, in the constructor, and shows the program, Qt and database details as
 * plain text lines. Each line is appended to m_lines. That list feeds the visible label, joined
 * with newlines, and is returned unchanged by lines(). The database lines are added only when a
 * store is given and is open. A query that throws StoreError leaves its value empty, and the line
 * still appears, so the dialog never fails to open.
 */
#include "shell/views/aboutdialog.h"

#include "shell/startup.h"
#include "widgets/viewsupport.h"
#include "store/schema.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor {

namespace {

// Asks the open engine for its own version with a query specific to that engine: sqlite_version()
// for SQLite, SHOW server_version for PostgreSQL. On StoreError it returns an empty string, so the
// about line then ends right after the colon.
QString engineVersion(Store &store)
{
    try {
        if (store.engine() == Engine::SQLite)
            return QStringLiteral("SQLite ") + Store::text(store.scalar(QStringLiteral("SELECT sqlite_version()")));
        return QStringLiteral("PostgreSQL ") + Store::text(store.scalar(QStringLiteral("SHOW server_version")));
    } catch (const StoreError &) {
        return QString();
    }
}

} // namespace

AboutDialog::AboutDialog(Store *store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("À propos de Calvenor"));

    // The build date is the executable file's last modification time. It is formatted with a
    // French locale in day/month/year hours:minutes order.
    const QLocale french(QLocale::French, QLocale::France);
    const QDateTime built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    m_lines << tr("Version : %1 compilé le %2")
                   .arg(ProgramVersion::parse(runningVersion()).text(), french.toString(built, QStringLiteral("dd/MM/yyyy HH:mm")));
    m_lines << tr("Version de Qt : %1").arg(QString::fromLatin1(qVersion()));
    if (store && store->isOpen()) {
        m_lines << tr("Moteur de base de données : %1").arg(engineVersion(*store));
        // If the schema query throws, version stays empty and the line is still added. The list
        // therefore has the same length whether or not the query fails.
        QString version;
        try {
            // Written as the upgrade ladder names its versions ("2.62").
            version = QString::number(schema::databaseVersion(*store), 'g', 6);
        } catch (const StoreError &) {
        }
        m_lines << tr("Version de la base de données : %1").arg(version);
        // A SQLite database is shown as the file's absolute path. A PostgreSQL one is shown
        // through the config's describe() text.
        m_lines << tr("Base de données : %1")
                       .arg(store->engine() == Engine::SQLite ? QFileInfo(store->config().file).absoluteFilePath()
                                                              : store->config().describe());
    }

    auto *picture = new QLabel(this);
    picture->setPixmap(programPicture(64));
    picture->setAlignment(Qt::AlignTop);
    auto *title = new QLabel(QStringLiteral("<b>Calvenor</b><br>")
                                 + tr("Planification du temps de travail des personnels de l'établissement"),
                             this);
    // The label is selectable by mouse so the user can copy the lines. Word wrap keeps long
    // database paths within the dialog's width.
    auto *text = new QLabel(m_lines.join(QLatin1Char('\n')), this);
    text->setObjectName(QStringLiteral("lblVersion"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *right = new QVBoxLayout;
    right->addWidget(title);
    right->addSpacing(8);
    right->addWidget(text);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

} // namespace calvenor
