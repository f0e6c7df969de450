/*
 * Reads and writes a job description: twelve numbered text sections, held as columns of either a
 * person's row or a template's row, as chosen by JobOwner. Saving one section goes through
 * VersionedSave on that section's single column. copyJobTexts copies all twelve sections from a
 * person or a template onto a person. The file also manages the named templates. In document mode
 * it keeps one file per person in an "FP" folder beside the database, with its path stored in
 * `Chemin_fiche_poste`. checkedJobDocument and the replacement step of importJobDocument act only
 * on a stored path that resolves to a document of that folder.
 */
#include "staff/jobdescription.h"

#include "store/workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

namespace calvenor::staff {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::staff::JobDescription", text);
}

QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// A text that is stored as the empty text, never as NULL (Qt binds a null
// string as NULL).
QVariant storedText(const QString &text)
{
    // A null QString would be bound as NULL, so it is swapped for a non-null empty string; a
    // cleared section therefore reads back as empty, not NULL.
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

QString ownerTable(const JobOwner &owner)
{
    // Any owner kind other than Person selects the template table and its key.
    return owner.kind == JobOwner::Person ? q("Personnel") : q("Modele_fiche_poste");
}

QString ownerKey(const JobOwner &owner)
{
    return owner.kind == JobOwner::Person ? q("Code personnel") : q("Id_modele_fiche_poste");
}

QString sectionColumns()
{
    // The columns come in outline order, so column i of a select is section i+1. readJobTexts and
    // copyJobTexts index their results by that order.
    QStringList columns;
    for (const JobSection &s : jobOutline())
        columns << Store::q(s.column);
    return columns.join(QStringLiteral(", "));
}

void checkSection(int section)
{
    // Sections are numbered from 1 to kJobSections. A number outside that range throws BadInput,
    // so jobSection can index the outline at number-1 without a range check.
    if (section < 1 || section > kJobSections)
        throw StoreError(ErrorCode::BadInput, QStringLiteral("section %1").arg(section));
}

QString checkedName(const QString &name)
{
    // The trimmed name is both the one tested and the one stored; a name of spaces only is
    // refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw Refusal(tr("Attention"), tr("Le nom du modèle est vide."));
    return trimmed;
}

Refusal documentRefusal(const QString &message)
{
    return Refusal(tr("Fiche de poste"), message);
}

} // namespace

// ---------------------------------------------------------------- the outline

const std::array<JobSection, kJobSections> &jobOutline()
{
    // Each entry holds the section number, its column, its caption, a group from 0 to 3 (the range
    // jobGroupCaption accepts) and its printed label.
    static const std::array<JobSection, kJobSections> outline = {{
        {1, QStringLiteral("FP1"), QStringLiteral("Intitulé du poste"), 0, QStringLiteral("I")},
        {2, QStringLiteral("FP2"), QStringLiteral("Positionnement du poste dans l'organisation, la structure"), 0, QStringLiteral("II")},
        {3, QStringLiteral("FP3"), QStringLiteral("Le corps"), 0, QStringLiteral("III")},
        {4, QStringLiteral("FP4"), QStringLiteral("Le grade"), 0, QStringLiteral("IIIa")},
        {5, QStringLiteral("FP5"), QStringLiteral("Mission principale, raison d'être ou finalité du poste"), 1, QStringLiteral("IV")},
        {6, QStringLiteral("FP6"), QStringLiteral("Mission du poste"), 1, QStringLiteral("V")},
        {7, QStringLiteral("FP7"), QStringLiteral("Activités et tâches"), 1, QStringLiteral("VI")},
        {8, QStringLiteral("FP8"), QStringLiteral("Champ des relations et fréquence"), 2, QStringLiteral("VII")},
        {9, QStringLiteral("FP9"), QStringLiteral("Champ d'autonomie et de responsabilité"), 2, QStringLiteral("VIII")},
        {10, QStringLiteral("FP10"), QStringLiteral("Difficultés, spécificités et contraintes du poste"), 2, QStringLiteral("IX")},
        {11, QStringLiteral("FP11"), QStringLiteral("Profil de poste"), 3, QStringLiteral("X")},
        {12, QStringLiteral("FP12"), QStringLiteral("Objectif du poste"), 3, QStringLiteral("XI")},
    }};
    return outline;
}

const JobSection &jobSection(int number)
{
    checkSection(number);
    return jobOutline()[std::size_t(number - 1)];
}

QString jobGroupCaption(int group, bool templateView)
{
    static const char *names[4] = {"Présentation du poste", "Architecture du poste", "Le contexte et la situation de travail",
                                   "Les exigences du poste"};
    static const char *roman[4] = {"I", "II", "III", "IV"};
    if (group < 0 || group > 3)
        return QString();
    // Group 2 gives "III - Le contexte et la situation de travail" in the template view and "3 -
    // Le contexte et la situation de travail" otherwise; any group outside 0 to 3 gives an empty
    // text.
    const QString number = templateView ? QString::fromLatin1(roman[group]) : QString::number(group + 1);
    return number + QStringLiteral(" - ") + QString::fromUtf8(names[group]);
}

QString sectionPreview(const QString &text)
{
    // The first 30 characters of the text, or the whole text when it is shorter.
    return text.left(30);
}

// ---------------------------------------------------------------- the texts

std::optional<JobTexts> readJobTexts(Store &store, const JobOwner &owner)
{
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(sectionColumns(), ownerTable(owner), ownerKey(owner)),
                                 {owner.key});
    // A missing owner row gives nothing, as opposed to twelve empty texts.
    if (!row.next())
        return std::nullopt;
    JobTexts texts;
    for (int i = 0; i < kJobSections; ++i)
        texts[std::size_t(i)] = Store::text(row.value(i));
    return texts;
}

std::optional<QString> readJobSection(Store &store, const JobOwner &owner, int section)
{
    const JobSection &s = jobSection(section);
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(Store::q(s.column), ownerTable(owner), ownerKey(owner)),
                                 {owner.key});
    if (!row.next())
        return std::nullopt;
    return Store::text(row.value(0));
}

RecordRows jobSectionRows(const JobOwner &owner, int section)
{
    const JobSection &s = jobSection(section);
    // The record key joins the owner's table, the owner's key and the section number, so each
    // section of each owner is versioned apart. Two sections of one person can therefore be edited
    // side by side.
    return RecordRows(QStringLiteral("%1/%2/%3").arg(ownerTable(owner)).arg(owner.key).arg(section), tr("le texte de la fiche de poste"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(Store::q(s.column), ownerTable(owner), ownerKey(owner)), {owner.key});
}

void writeJobSection(Store &store, const JobOwner &owner, int section, const QString &text, RecordVersion *version)
{
    const JobSection &s = jobSection(section);
    // The save guard is set up before the update, and commit is reached only once the update has
    // found its row.
    VersionedSave save(store, jobSectionRows(owner, section), version);
    QSqlQuery done = store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(ownerTable(owner), Store::q(s.column), ownerKey(owner)),
                                {storedText(text), owner.key});
    // Zero rows affected means the owner was deleted in the meantime; the save is refused and is
    // not committed.
    if (done.numRowsAffected() == 0)
        throw Refusal(tr("Fiche de poste"), owner.kind == JobOwner::Person ? tr("Cette personne n'existe plus : le texte n'a pas été enregistré.")
                                                                          : tr("Ce modèle n'existe plus : le texte n'a pas été enregistré."));
    save.commit();
}

bool copyJobTexts(Store &store, qint64 person, const JobOwner &source)
{
    QSqlQuery from = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(sectionColumns(), ownerTable(source), ownerKey(source)),
                                  {source.key});
    // A missing source returns false, and the person is left untouched.
    if (!from.next())
        return false;
    QVariantList values;
    QStringList assignments;
    for (int i = 0; i < kJobSections; ++i) {
        // As they are: a text never written stays so.
        values << (from.value(i).isNull() ? QVariant() : QVariant(from.value(i).toString()));
        assignments << Store::q(jobOutline()[std::size_t(i)].column) + QStringLiteral(" = ?");
    }
    // Releases the select's result before the update runs on the same store.
    from.finish();
    // The person's key is appended last, to match the final "?" of the WHERE clause.
    values << person;
    store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(q("Personnel"), assignments.join(QStringLiteral(", ")), q("Code personnel")),
               values);
    return true;
}

// ---------------------------------------------------------------- templates

QList<JobTemplateRow> jobTemplates(Store &store)
{
    QList<JobTemplateRow> rows;
    // Ordered by name, then by id, so templates with the same name still keep a fixed order.
    QSqlQuery q1 = store.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                                    .arg(q("Id_modele_fiche_poste"), q("Nom_modele_fiche_poste"), q("Modele_fiche_poste")));
    while (q1.next())
        rows.append({q1.value(0).toLongLong(), Store::text(q1.value(1))});
    return rows;
}

std::optional<QString> jobTemplateName(Store &store, qint64 id)
{
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Nom_modele_fiche_poste"), q("Modele_fiche_poste"), q("Id_modele_fiche_poste")),
                                 {id});
    if (!row.next())
        return std::nullopt;
    return Store::text(row.value(0));
}

qint64 createJobTemplate(Store &store, const QString &name)
{
    // The name is checked and trimmed before insertion; the generated id is returned.
    return store.insert(QStringLiteral("Modele_fiche_poste"), {QStringLiteral("Nom_modele_fiche_poste")}, {checkedName(name)},
                        QStringLiteral("Id_modele_fiche_poste"));
}

RecordRows jobTemplateNameRows(qint64 id)
{
    return RecordRows(QStringLiteral("Modele_fiche_poste/%1").arg(id), tr("le modèle de fiche de poste"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Nom_modele_fiche_poste"), q("Modele_fiche_poste"), q("Id_modele_fiche_poste")),
             {id});
}

void renameJobTemplate(Store &store, qint64 id, const QString &name, RecordVersion *version)
{
    // The name is checked before the save guard is set up, so an empty name is refused before any
    // version check.
    const QString checked = checkedName(name);
    VersionedSave save(store, jobTemplateNameRows(id), version);
    QSqlQuery done = store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Modele_fiche_poste"), q("Nom_modele_fiche_poste"), q("Id_modele_fiche_poste")),
                                {checked, id});
    if (done.numRowsAffected() == 0)
        throw Refusal(tr("Attention"), tr("Ce modèle n'existe plus : il a sans doute été supprimé depuis un autre poste."));
    save.commit();
}

void deleteJobTemplate(Store &store, qint64 id)
{
    // Persons whose texts were copied from this template keep them, because copyJobTexts copies
    // values and not a reference.
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q("Modele_fiche_poste"), q("Id_modele_fiche_poste")), {id});
}

// ---------------------------------------------------------------- settings

JobSettings JobSettings::load(Store &store)
{
    JobSettings s;
    QSqlQuery row = store.select(QStringLiteral("SELECT %1, %2 FROM %3").arg(q("Fiche_poste_integre"), q("Suite_bureautique"), q("Constantes")));
    // Without a `Constantes` row, the JobSettings defaults are returned.
    if (row.next()) {
        s.documentMode = Store::boolean(row.value(0));
        s.suite = Store::text(row.value(1));
    }
    return s;
}

// ---------------------------------------------------------------- document mode

QString databaseFolder(const Store &store)
{
    // For SQLite the folder is that of the open database file; for other engines it is the folder
    // of defaultDatabaseFile.
    const QString file = store.engine() == Engine::SQLite ? store.config().file : defaultDatabaseFile();
    return QFileInfo(file).absolutePath();
}

QString jobDocumentFolder(const Store &store)
{
    return QDir(databaseFolder(store)).filePath(QStringLiteral("FP"));
}

QStringList jobDocumentExtensions()
{
    return {QStringLiteral("odt"), QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("pdf")};
}

QString jobDocumentExtension(const QString &path)
{
    // The suffix is lowercased, so "Fiche.DOCX" is accepted as "docx". That lowercase form is what
    // importJobDocument uses for the target name.
    const QString ext = QFileInfo(path).suffix().toLower();
    return jobDocumentExtensions().contains(ext) ? ext : QString();
}

bool isInJobDocumentFolder(const QString &folder, const QString &path)
{
    if (path.isEmpty() || jobDocumentExtension(path).isEmpty())
        return false;
    const QFileInfo file(path);
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. It also resolves links and "..",
    // so "FP/../autre.odt", or a link inside FP pointing elsewhere, fails the folder test below.
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty() || !QFileInfo(canonicalFile).isFile())
        return false;
    // The link's target must itself be a document of the folder.
    return QFileInfo(canonicalFile).absolutePath() == canonicalFolder && !jobDocumentExtension(canonicalFile).isEmpty();
}

std::optional<JobDocumentState> jobDocumentState(Store &store, qint64 person)
{
    QSqlQuery row = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Chemin_fiche_poste"), q("Personnel"), q("Code personnel")),
                                 {person});
    if (!row.next())
        return std::nullopt;
    JobDocumentState state;
    state.storedPath = Store::text(row.value(0));
    // Counts as existing only when the stored path is non-blank and the file is present on disk.
    state.exists = !state.storedPath.trimmed().isEmpty() && Fichier_existe(state.storedPath);
    return state;
}

QString importJobDocument(Store &store, qint64 person, const QString &source)
{
    const QString extension = jobDocumentExtension(source);
    if (extension.isEmpty())
        throw documentRefusal(tr("Seuls les fichiers au format .odt, .docx, .doc ou .pdf peuvent être importés comme fiche de poste."));
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        throw documentRefusal(tr("Le fichier « %1 » est introuvable.").arg(QDir::toNativeSeparators(source)));
    const std::optional<JobDocumentState> state = jobDocumentState(store, person);
    if (!state)
        throw documentRefusal(tr("Cette personne n'existe plus."));

    const QString folder = jobDocumentFolder(store);
    // mkpath also succeeds when the FP folder is already there, and it creates any missing parent
    // folders.
    if (!QDir().mkpath(folder))
        throw StoreError(ErrorCode::FileError, folder);
    // The target is named after the person's code: person 42 importing "Fiche.DOCX" gives
    // "FP/42.docx".
    const QString target = QDir(folder).filePath(QString::number(person) + QLatin1Char('.') + extension);
    const QString canonicalSource = sourceInfo.canonicalFilePath();

    // The stored document chosen again: nothing to copy.
    if (state->exists && QFileInfo(state->storedPath).canonicalFilePath() == canonicalSource)
        return state->storedPath;

    // The copy is skipped when the source already is the target file, so the file is never
    // truncated while it is being read. The path is still stored below.
    if (QFileInfo(target).canonicalFilePath() != canonicalSource) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw StoreError(ErrorCode::FileError, source);
        // A temporary file of the FP folder, put in place of the old
        // document only once the whole copy is written.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            throw StoreError(ErrorCode::FileError, target);
        while (!in.atEnd()) {
            // Reads in chunks of 64 KiB; a short write or a read error stops the loop, and the
            // error is dealt with just after it.
            const QByteArray chunk = in.read(1 << 16);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                break;
            if (out.write(chunk) != chunk.size())
                break;
        }
        // On any failure the temporary file is dropped, and a previous document at the target
        // stays as it was.
        if (in.error() != QFileDevice::NoError || !out.commit()) {
            out.cancelWriting();
            throw StoreError(ErrorCode::FileError, target);
        }
    }

    // The previous document under another name (another extension) goes,
    // once the new one is in place.
    if (state->exists && QFileInfo(state->storedPath).canonicalFilePath() != QFileInfo(target).canonicalFilePath()
        && isInJobDocumentFolder(folder, state->storedPath))
        QFile::remove(state->storedPath);

    // The column is set to the target path even when no copy was needed.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")),
               {target, person});
    return target;
}

QString checkedJobDocument(Store &store, qint64 person)
{
    const std::optional<JobDocumentState> state = jobDocumentState(store, person);
    // A missing person and a blank stored path give the same refusal.
    if (!state || state->storedPath.trimmed().isEmpty())
        throw documentRefusal(tr("La fiche de poste n'existe pas pour cette personne."));
    if (!state->exists)
        throw documentRefusal(tr("Le fichier de la fiche de poste est introuvable :\n%1").arg(QDir::toNativeSeparators(state->storedPath)));
    // A path that points outside the FP folder is refused, so it is neither opened, replaced nor
    // deleted.
    if (!isInJobDocumentFolder(jobDocumentFolder(store), state->storedPath))
        throw documentRefusal(tr("Le chemin enregistré pour la fiche de poste ne désigne pas un document du dossier FP de la base "
                                 "(%1) : il n'est ni ouvert, ni remplacé, ni supprimé.\n%2")
                                  .arg(QDir::toNativeSeparators(jobDocumentFolder(store)), QDir::toNativeSeparators(state->storedPath)));
    return state->storedPath;
}

void deleteJobDocument(Store &store, qint64 person)
{
    const std::optional<JobDocumentState> state = jobDocumentState(store, person);
    if (!state)
        throw documentRefusal(tr("Cette personne n'existe plus."));
    // An existing file is removed only after checkedJobDocument has accepted it, so a path outside
    // the folder throws and the column keeps its value. A file already gone only clears the
    // column.
    if (state->exists) {
        const QString path = checkedJobDocument(store, person);
        if (!QFile::remove(path))
            throw StoreError(ErrorCode::FileError, path);
    }
    // The path is cleared to an empty text, not to NULL, so jobDocumentState reads it back as a
    // blank path.
    store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Personnel"), q("Chemin_fiche_poste"), q("Code personnel")),
               {storedText(QString()), person});
}

} // namespace calvenor::staff
