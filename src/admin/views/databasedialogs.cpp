/*
 * Dialogs for backing up, restoring and managing the database. BackupDialog and RestoreDialog each
 * take a path and call the dbfiles operations under a wait cursor. They show OperationRefused as a
 * refusal and send StoreError to an error report; on success they call the reload hook and close
 * as accepted. RestoreDialog also calls closeViews before the data is replaced. ToolboxDialog runs
 * compaction and repair itself, but for backup or restore it only records the choice and closes,
 * and runToolbox then opens the matching dialog once the toolbox is gone.
 */
#include "admin/views/databasedialogs.h"

#include "admin/dbfiles.h"
#include "widgets/viewsupport.h"
#include "store/errors.h"
#include "store/workstation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace calvenor::admin {

namespace {

// A frame holding a path box and its "Parcourir..." button.
QGroupBox *pathFrame(QWidget *parent, const QString &title, QLineEdit *&edit, QPushButton *&browse)
{
    // Both widgets come back through the reference parameters, so callers can connect the button
    // and keep the box; the frame is parented to parent.
    auto *frame = new QGroupBox(title, parent);
    edit = new QLineEdit(frame);
    edit->setObjectName(QStringLiteral("Lbldir"));
    edit->setMinimumWidth(420);
    browse = new QPushButton(QDialog::tr("Parcourir..."), frame);
    browse->setObjectName(QStringLiteral("Parcourir"));
    auto *row = new QHBoxLayout(frame);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return frame;
}

void reload(const DatabaseDialogHooks &hooks)
{
    // An empty reload hook is skipped rather than called.
    if (hooks.reload)
        hooks.reload();
}

} // namespace

QString proposedBackupFolder()
{
    // The folder saved by the last successful backup wins. Otherwise the documents folder is used,
    // or the home folder when the platform gives no documents location.
    const QString saved = LireINI(QStringLiteral("User"), QStringLiteral("Chemin_sauvegarde")).trimmed();
    if (!saved.isEmpty())
        return saved;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators(documents.isEmpty() ? QDir::homePath() : documents);
}

// ---------------------------------------------------------------- backup

BackupDialog::BackupDialog(Store &store, DatabaseDialogHooks hooks, QWidget *parent)
    : QDialog(parent), m_store(store), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("Sauvegarde"));
    setWindowTitle(tr("Sauvegarde de la base de données"));
    QPushButton *browse = nullptr;
    QGroupBox *frame = pathFrame(this, tr("Dossier de destination de la sauvegarde"), m_folder, browse);
    m_folder->setText(proposedBackupFolder());

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("Lancer la sauvegarde"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(browse, &QPushButton::clicked, this, &BackupDialog::Parcourir);
    connect(ok, &QPushButton::clicked, this, &BackupDialog::Lancer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
}

void BackupDialog::Parcourir()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Dossier de destination de la sauvegarde:"),
                                                             m_folder->text(), QFileDialog::ShowDirsOnly);
    // A cancelled folder dialog returns an empty string, which leaves the box unchanged.
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}

void BackupDialog::Lancer()
{
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    bool overwrite = false;
    // The loop runs at most twice. The first attempt never overwrites, and an Exists refusal asks
    // the user; a yes retries with overwrite set. An Exists refusal on that second attempt goes to
    // showRefusal instead of asking again.
    for (;;) {
        try {
            WaitCursor wait;
            m_file = backupDatabase(m_store, folder, overwrite);
            break;
        } catch (const OperationRefused &e) {
            if (e.kind() == RefusalKind::Exists && !overwrite) {
                if (!askYesNo(this, windowTitle(), e.message() + QLatin1Char('\n') + tr("Voulez-vous le remplacer ?")))
                    return;
                overwrite = true;
                continue;
            }
            showRefusal(this, e);
            return;
        } catch (const StoreError &e) {
            ErrorReporter::report(e, QStringLiteral("OKButton_Click"), QStringLiteral("Sauvegarde"));
            return;
        }
    }
    // The folder is remembered only after a successful backup. If writing it fails, the dialog
    // stays open without the reload or the confirmation, even though the backup has been made.
    if (!EcrireINI(QStringLiteral("User"), QStringLiteral("Chemin_sauvegarde"), QDir::toNativeSeparators(folder)))
        return;
    reload(m_hooks);
    inform(this, tr("Informations"),
           tr("La sauvegarde a bien été effectuée.") + QStringLiteral("\n\n") + QDir::toNativeSeparators(m_file));
    accept();
}

// ---------------------------------------------------------------- restore

RestoreDialog::RestoreDialog(Store &store, DatabaseDialogHooks hooks, QWidget *parent)
    : QDialog(parent), m_store(store), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("Restauration"));
    setWindowTitle(tr("Restauration de la base de données"));
    QPushButton *browse = nullptr;
    QGroupBox *frame = pathFrame(this, tr("Sélectionner le fichier à restaurer"), m_file, browse);
    // The box starts with the backup folder. This text is set before the textChanged connection
    // exists, and a folder would fail the check anyway, so the button stays disabled until a file
    // is typed or browsed.
    m_file->setText(proposedBackupFolder());

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(tr("Lancer la restauration"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setEnabled(false);
    QPushButton *cancel = buttons->addButton(tr("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // The restore starts only once a file is chosen.
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QFileInfo info(QDir::fromNativeSeparators(text.trimmed()));
        // A path counts only when it exists and is not a folder. The check runs on every change of
        // the text, including text set by Parcourir.
        m_ok->setEnabled(info.exists() && !info.isDir());
    });
    connect(browse, &QPushButton::clicked, this, &RestoreDialog::Parcourir);
    connect(m_ok, &QPushButton::clicked, this, &RestoreDialog::Lancer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
}

void RestoreDialog::Parcourir()
{
    const QString start = QDir::fromNativeSeparators(m_file->text().trimmed());
    const QString file = QFileDialog::getOpenFileName(this, tr("Sélectionner le fichier à restaurer"),
                                                      QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath(),
                                                      tr("Tous les fichiers (*)"));
    if (!file.isEmpty())
        m_file->setText(QDir::toNativeSeparators(file));
}

void RestoreDialog::Lancer()
{
    const QString file = QDir::fromNativeSeparators(m_file->text().trimmed());
    try {
        // The file is checked before anything is asked or closed.
        validateBackup(m_store, file);
    } catch (const OperationRefused &e) {
        showRefusal(this, e);
        return;
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("OKButton_Click"), QStringLiteral("Restauration"));
        return;
    }
    if (!askYesNo(this, windowTitle(),
                  tr("Les données actuelles vont être remplacées par celles de la sauvegarde « %1 ». Une copie de la "
                     "base de données actuelle est faite avant.\nVoulez-vous continuer ?")
                      .arg(QDir::toNativeSeparators(file))))
        return;
    // The confirmation comes only after validation, and closeViews only after a yes. If any view
    // stays open, the restore is abandoned before restoreDatabase runs.
    if (m_hooks.closeViews && !m_hooks.closeViews())
        return;
    try {
        WaitCursor wait;
        // Only the safety-copy path of the result is kept, for the final message.
        m_safetyCopy = restoreDatabase(m_store, file).safetyCopy;
    } catch (const OperationRefused &e) {
        showRefusal(this, e);
        return;
    } catch (const StoreError &e) {
        // A failed restore may leave the store closed. Reopening with its own configuration is
        // tried quietly before the error is reported, so that the connection is back when the
        // reopen succeeds.
        if (!m_store.isOpen()) {
            try {
                m_store.open(m_store.config());
            } catch (const StoreError &) {
            }
        }
        ErrorReporter::report(e, QStringLiteral("OKButton_Click"), QStringLiteral("Restauration"));
        return;
    }
    reload(m_hooks);
    inform(this, tr("Informations"),
           tr("La restauration a bien été effectuée.") + QStringLiteral("\n\n")
               + tr("La base de données telle qu'elle était avant a été copiée dans : %1").arg(QDir::toNativeSeparators(m_safetyCopy)));
    accept();
}

// ---------------------------------------------------------------- advanced dialog

ToolboxDialog::ToolboxDialog(Store &store, DatabaseDialogHooks hooks, QWidget *parent)
    : QDialog(parent), m_store(store), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("Toolbox"));
    setWindowTitle(tr("Gestion avancée de la base de données"));

    auto *info = new QGroupBox(tr("Informations sur la base de données"), this);
    m_path = new QLabel(info);
    m_path->setObjectName(QStringLiteral("Label3"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setWordWrap(true);
    m_size = new QLabel(info);
    m_size->setObjectName(QStringLiteral("Label2"));
    m_version = new QLabel(info);
    m_version->setObjectName(QStringLiteral("Label4"));
    m_lastBackup = new QLabel(info);
    m_lastBackup->setObjectName(QStringLiteral("Label5"));
    auto *infoLayout = new QVBoxLayout(info);
    for (QLabel *l : {m_path, m_size, m_version, m_lastBackup})
        infoLayout->addWidget(l);

    auto *operations = new QGroupBox(tr("Opération désirée"), this);
    auto *opLayout = new QVBoxLayout(operations);
    const QString captions[] = {tr("Sauvegarde de la base de données"), tr("Compactage de la base de données"),
                                tr("Réparation de la base de données"), tr("Restauration de la base de données")};
    // choose and Lancer cast each option's index to and from Operation, so the caption order must
    // match that enum.
    for (int i = 0; i < 4; ++i) {
        m_options[i] = new QRadioButton(captions[i], operations);
        m_options[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        opLayout->addWidget(m_options[i]);
    }
    m_options[0]->setChecked(true);
    // On a server engine, compaction and repair are disabled and the text of serverBusinessText is
    // shown beneath the options.
    if (store.engine() != Engine::SQLite) {
        m_options[1]->setEnabled(false);
        m_options[2]->setEnabled(false);
        auto *note = new QLabel(serverBusinessText(), operations);
        note->setObjectName(QStringLiteral("Note_serveur"));
        note->setWordWrap(true);
        opLayout->addWidget(note);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *run = buttons->addButton(tr("Lancer l'opération"), QDialogButtonBox::AcceptRole);
    run->setObjectName(QStringLiteral("lancer"));
    run->setDefault(true);
    QPushButton *close = buttons->addButton(tr("Fermer"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("sortir"));
    connect(run, &QPushButton::clicked, this, &ToolboxDialog::Lancer);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(operations);
    layout->addWidget(buttons);
    setMinimumWidth(520);
    // refresh fills the information labels before the dialog is first shown.
    refresh();
}

void ToolboxDialog::refresh()
{
    try {
        const DatabaseInfo d = databaseInfo(m_store);
        m_path->setText(d.location);
        m_path->setToolTip(d.location);
        m_size->setText(tr("- Taille de la base de données : ") + sizeText(d.bytes));
        m_version->setText(tr("- Version de la base de données : ") + versionText(d.version));
        m_lastBackup->setText(tr("- Dernière sauvegarde effectuée le : ")
                              + (d.lastBackup.isValid() ? d.lastBackup.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
    } catch (const StoreError &e) {
        // On error the labels keep their previous text, which is empty at construction, and the
        // failure is reported.
        ErrorReporter::report(e, QStringLiteral("Form_Load"), QStringLiteral("Toolbox"));
    }
}

void ToolboxDialog::choose(Operation operation)
{
    m_options[int(operation)]->setChecked(true);
}

void ToolboxDialog::Lancer()
{
    Operation chosen = Operation::Backup;
    // Radio buttons sharing the operations box are exclusive, so at most one is checked; with none
    // checked, Backup is used.
    for (int i = 0; i < 4; ++i)
        if (m_options[i]->isChecked())
            chosen = Operation(i);
    if (chosen == Operation::Backup || chosen == Operation::Restore) {
        // Backup and restore are not run here. The choice is kept in m_follow and the dialog is
        // accepted, so that runToolbox opens the matching dialog after this one is destroyed.
        m_follow = chosen;
        accept();
        return;
    }
    try {
        if (chosen == Operation::Compaction) {
            CompactResult r;
            {
                // The wait cursor covers only the compaction itself. refresh then updates the size
                // shown before the before and after sizes are reported.
                WaitCursor wait;
                r = compactDatabase(m_store);
            }
            refresh();
            inform(this, tr("Information"),
                   tr("Compactage réussi.") + QStringLiteral("\n\n")
                       + tr("Taille avant : %1 — après : %2").arg(sizeText(r.bytesBefore), sizeText(r.bytesAfter)));
            return;
        }
        CheckResult r;
        {
            WaitCursor wait;
            r = checkDatabase(m_store, true);
        }
        // There are three outcomes: no defect found, defects repaired with their messages listed,
        // or defects left, which are shown as a refusal.
        if (r.ok && !r.repaired) {
            inform(this, tr("Information"),
                   tr("Réparation réussie.") + QStringLiteral("\n\n") + tr("La vérification n'a trouvé aucun défaut dans la base de données."));
        } else if (r.ok) {
            inform(this, tr("Information"), tr("Réparation réussie.") + QStringLiteral("\n\n") + r.messages.join(QLatin1Char('\n')));
        } else {
            // At most 20 defects are listed. With 27 messages, the list shows 20 lines and then "…
            // et 7 autres défauts."
            QStringList lines = r.messages.mid(0, 20);
            if (r.messages.size() > 20)
                lines << tr("… et %1 autres défauts.").arg(r.messages.size() - 20);
            showRefusal(this, Refusal(tr("Réparation de la base de données"),
                                      tr("La vérification a trouvé des défauts dans la base de données :") + QLatin1Char('\n')
                                          + lines.join(QLatin1Char('\n'))));
        }
    } catch (const OperationRefused &e) {
        showRefusal(this, e);
    } catch (const StoreError &e) {
        ErrorReporter::report(e, QStringLiteral("lancer_Click"), QStringLiteral("Toolbox"));
    }
}

void runToolbox(Store &store, const DatabaseDialogHooks &hooks, QWidget *parent)
{
    std::optional<ToolboxDialog::Operation> follow;
    {
        // The toolbox lives only in this block, so it is destroyed before any follow-up dialog
        // opens and only one of these dialogs is on screen at a time.
        ToolboxDialog toolbox(store, hooks, parent);
        toolbox.exec();
        follow = toolbox.follow();
    }
    // With no follow-up recorded, for example after Fermer or after a compaction, neither dialog
    // opens.
    if (follow == ToolboxDialog::Operation::Backup) {
        BackupDialog dialog(store, hooks, parent);
        dialog.exec();
    } else if (follow == ToolboxDialog::Operation::Restore) {
        RestoreDialog dialog(store, hooks, parent);
        dialog.exec();
    }
}

} // namespace calvenor::admin
