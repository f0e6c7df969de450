/*
 * Builds a dialog that lists database files (or any labelled values) with one preselected, and
 * hands back the chosen value once the dialog is accepted. The file-based constructor gets its
 * entries from choices() and labels each one by its school year. The other constructor takes
 * ready-made entries. Both go through build(), which stores each entry's value in the item's
 * Qt::UserRole. chosenFile() reads that role from the current item.
 */
#include "shell/views/yearchoicedialog.h"

#include "store/workstation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvenor {

// Order of the result: whatever otherYearFiles returns, then the working file, which is appended
// only when it is not already listed and exists on disk.
QStringList YearChoiceDialog::choices(const QString &currentFile)
{
    const QFileInfo current(currentFile);
    QStringList files = otherYearFiles(current.absoluteFilePath());
    // The working file: the open one, or, when an archive is open, the file
    // of the school's database in the same folder.
    QString working = current.absoluteFilePath();
    // yearOfArchive gives a year of zero or more for an archive. In that case the working file is
    // the default database file's name placed in the archive's own folder, not the archive itself.
    if (yearOfArchive(working) >= 0)
        working = current.absoluteDir().filePath(QFileInfo(defaultDatabaseFile()).fileName());
    if (!files.contains(working) && QFileInfo::exists(working))
        files.append(working);
    return files;
}

YearChoiceDialog::YearChoiceDialog(const QString &currentFile, QWidget *parent)
    : QDialog(parent)
{
    QList<Choice> list;
    for (const QString &file : choices(currentFile)) {
        const int year = yearOfArchive(file);
        // For example, an archive of year 2021 is labelled "Année 2021-2022 : <path>". Any file
        // without an archive year is labelled as the current year.
        list.append({year >= 0 ? tr("Année %1-%2 : %3").arg(year).arg(year + 1).arg(file) : tr("Année en cours : %1").arg(file),
                     file});
    }
    // The open file is passed as an absolute path, so it can equal the absolute working path that
    // choices() appends.
    build(list, QFileInfo(currentFile).absoluteFilePath());
}

YearChoiceDialog::YearChoiceDialog(const QList<Choice> &choices, const QString &current, QWidget *parent)
    : QDialog(parent)
{
    build(choices, current);
}

void YearChoiceDialog::build(const QList<Choice> &choices, const QString &current)
{
    setObjectName(QStringLiteral("Choix_annee"));
    setWindowTitle(tr("Choissisez l'année sur laquelle vous voulez travailler"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Liste_annee"));
    for (const Choice &choice : choices) {
        auto *item = new QListWidgetItem(choice.label, m_list);
        item->setData(Qt::UserRole, choice.value);
        // The match is by exact string equality. With duplicate values, the last matching item
        // becomes current.
        if (choice.value == current)
            m_list->setCurrentItem(item);
    }
    // When nothing matches, the last row is selected, which for the file-based list is the working
    // file when it was appended. An empty list leaves no current item.
    if (!m_list->currentItem() && m_list->count() > 0)
        m_list->setCurrentRow(m_list->count() - 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Bt_ok"));
    QPushButton *cancel = buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Bt_annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts at once, so chosenFile() returns the current item's value.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Fichiers de base de données de l'établissement :"), this));
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(620, 300);
}

QString YearChoiceDialog::chosenFile() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // Empty when the list has no current item, for example when it was built empty.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace calvenor
