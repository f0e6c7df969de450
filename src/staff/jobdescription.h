// Job descriptions ("fiche de poste"). A school keeps them in one of two ways,
// chosen for the whole school by `Fiche_poste_integre` of `Constantes`:
//  - text mode (the default): twelve free texts per person, one per section of
//    a fixed outline, in `FP1` ... `FP12` of `Personnel`; they can be copied
//    from a colleague or from a named template (`Modele_fiche_poste`) and
//    merged into a word-processing document (see jobdocument.h);
//  - document mode: one imported file per person (word-processing or PDF),
//    copied into the folder `FP` beside the database and recorded in
//    `Chemin_fiche_poste`.
//
// Every function throws StoreError when the engine refuses, and Refusal when
// the request cannot be carried out as asked (nothing is changed then).
#pragma once

#include "shell/refusal.h"
#include "store/optimistic.h"
#include "store/store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace calvenor::staff {

// ---------------------------------------------------------------- the outline

inline constexpr int kJobSections = 12;

struct JobSection {
    int number = 0;   // 1 to 12
    QString column;   // "FP1" ... "FP12", in `Personnel` and `Modele_fiche_poste`
    QString label;    // "Intitulé du poste" ...
    int group = 0;    // 0 to 3
    QString bookmark; // "I", "II", "III", "IIIa", "IV" ... "XI" in the documents
};

// The twelve sections in order.
const std::array<JobSection, kJobSections> &jobOutline();
const JobSection &jobSection(int number);
// The four groups: "1 - Présentation du poste" in the staff view,
// "I - Présentation du poste" in the template view.
QString jobGroupCaption(int group, bool templateView);
// What the read-only box of a section shows: the first 30 characters.
QString sectionPreview(const QString &text);

// ---------------------------------------------------------------- the texts

// A person's or a template's twelve texts (a text never written reads empty).
using JobTexts = std::array<QString, kJobSections>;

struct JobOwner {
    enum Kind { Person, Template };
    Kind kind = Person;
    qint64 key = 0; // `Code personnel` or `Id_modele_fiche_poste`
    static JobOwner person(qint64 code) { return {Person, code}; }
    static JobOwner jobTemplate(qint64 id) { return {Template, id}; }
};

// Nothing when the person or template does not exist.
std::optional<JobTexts> readJobTexts(Store &store, const JobOwner &owner);
// One section's text; nothing when the owner does not exist.
std::optional<QString> readJobSection(Store &store, const JobOwner &owner, int section);
// Writes one section's text as typed (an empty box stores the empty text).
// Refusal when the owner no longer exists.
// With `version` (jobSectionRows), a text another workstation changed
// meanwhile is not overwritten (RecordChanged).
void writeJobSection(Store &store, const JobOwner &owner, int section, const QString &text, RecordVersion *version = nullptr);
RecordRows jobSectionRows(const JobOwner &owner, int section);

// Replaces all twelve texts of `person` with those of `source` as they are
// (empty and never-written ones included); the document path is not copied.
// False when the source does not exist (nothing changes).
bool copyJobTexts(Store &store, qint64 person, const JobOwner &source);

// ---------------------------------------------------------------- templates

struct JobTemplateRow {
    qint64 id = 0;
    QString name;
};
// Every template, by name.
QList<JobTemplateRow> jobTemplates(Store &store);
std::optional<QString> jobTemplateName(Store &store, qint64 id);
// A new template (its texts empty); Refusal "Le nom du modèle est vide."
// (title "Attention") for an empty name. Returns its key.
qint64 createJobTemplate(Store &store, const QString &name);
// Same refusal; Refusal when the template no longer exists.
// With `version` (jobTemplateNameRows), a name another workstation changed
// meanwhile is not overwritten (RecordChanged).
void renameJobTemplate(Store &store, qint64 id, const QString &name, RecordVersion *version = nullptr);
RecordRows jobTemplateNameRows(qint64 id);
// The persons who received its texts keep them.
void deleteJobTemplate(Store &store, qint64 id);

// ---------------------------------------------------------------- settings

struct JobSettings {
    bool documentMode = false;   // `Fiche_poste_integre`
    QString suite;               // `Suite_bureautique`
    // "OpenOffice.org" exactly: OpenDocument; anything else (empty too): Word.
    bool prefersOpenDocument() const { return suite == QLatin1String("OpenOffice.org"); }
    static JobSettings load(Store &store);
};

// ---------------------------------------------------------------- document mode

// The folder that holds the open database (for a server, the program's data
// folder of this workstation).
QString databaseFolder(const Store &store);
// <database folder>/FP
QString jobDocumentFolder(const Store &store);

// The extensions a job-description document may have: odt, docx, doc, pdf.
QStringList jobDocumentExtensions();
// The extension in lower case when it is one of those, otherwise empty.
QString jobDocumentExtension(const QString &path);
// True when `path` resolves (links followed) to a file directly inside
// `folder` with one of those extensions.
bool isInJobDocumentFolder(const QString &folder, const QString &path);

struct JobDocumentState {
    QString storedPath; // `Chemin_fiche_poste` as stored (empty for none)
    bool exists = false; // the stored path names an existing file
};
// Nothing when the person does not exist.
std::optional<JobDocumentState> jobDocumentState(Store &store, qint64 person);

// Copies `source` to FP/<code>.<extension> (the folder made when missing)
// through a temporary file of that folder, which replaces the old document
// only once the copy is complete; a previous document with another
// extension is removed afterwards; the new path is stored. Importing the
// stored document onto itself changes nothing. Refusal for an extension
// other than those four, a missing source, or an unknown person; StoreError
// FileError when the copy fails (the old document and path stay). Returns
// the stored path.
QString importJobDocument(Store &store, qint64 person, const QString &source);

// The stored document, checked: its path when it is a file inside the FP
// folder with one of the extensions. Refusal otherwise (no document, a
// missing file, or a path that leads elsewhere).
QString checkedJobDocument(Store &store, qint64 person);

// Removes the stored document (only a file inside the FP folder with one of
// the extensions is removed; a stored path leading elsewhere is refused) and
// stores the empty path. A stored path whose file has gone is simply cleared.
void deleteJobDocument(Store &store, qint64 person);

} // namespace calvenor::staff
