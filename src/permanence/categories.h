// Staff categories, permanence types and the permanence-day models of each
// category.
//
// The school usually knows in advance which days each group of staff keeps
// the school open while the pupils are away: those days are described once
// per staff category as models (`Modele_jour_permanence`, one per category
// and date), then created in one command as permanence days of every person
// of the category, each within the person's contract. The creation is a
// one-shot copy: later changes of the models do not reach the days already
// created, and a day a person already has on a date is never overwritten.
//
// A new category gives every user the level "Aucun" on it. The category
// " Aucune" (leading blank) and the categories a person belongs to cannot be
// deleted; a permanence type used by a model or a person's day cannot be
// deleted either. Only administrators, or users with "Ecriture" on the
// category when logins are in force, change a category's models and create
// its persons' days.
#pragma once

#include "permanence/permanencedays.h"
#include "shell/sharedvalues.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace calvenor {
class Store;
}

namespace calvenor::permanence {

// ---------------------------------------------------------------- categories

inline const QString noCategoryName = QStringLiteral(" Aucune");

struct Category {
    qint64 id = 0; // `Id_categorie`
    QString nom;
};

// Every category, by name (" Aucune" first).
QList<Category> listCategories(Store &store);
// The categories whose staff the user may see, by name; all of them without
// a login.
QList<Category> visibleCategories(Store &store, const SharedValues &values = shared());
std::optional<Category> readCategory(Store &store, qint64 id);

// "Enregistrer": a new category (id 0) is inserted, with one right "Aucun"
// per user, as one piece of work; an existing one is renamed. Returns the key.
// Refusals: an empty name, changing " Aucune" or naming another category so.
// With `version` (categoryRecordRows), a category renamed or deleted meanwhile
// by another workstation is not written (RecordChanged).
qint64 saveCategory(Store &store, qint64 id, const QString &name, RecordVersion *version = nullptr);
RecordRows categoryRecordRows(qint64 id);

// " Aucune" cannot be deleted (title "Opération non autorisée").
bool isProtectedCategory(Store &store, qint64 id);
// The number of persons of the category.
int categoryPersonCount(Store &store, qint64 id);
// Deletes the category with its rights and models. Refusals: " Aucune"
// ("Vous ne pouvez pas modifier ou supprimer cette catégorie !"), a category
// a person belongs to ("Vous ne pouvez pas supprimer cette catégorie, car elle
// a déjà été affecté.").
void deleteCategory(Store &store, qint64 id);

// ---------------------------------------------------------- permanence types

struct PermanenceType {
    qint64 id = 0; // `Numero type`
    QString nom;   // `Nom type`
    QString commentaire;
};

// Every type, by name.
QList<PermanenceType> listPermanenceTypes(Store &store);
std::optional<PermanenceType> readPermanenceType(Store &store, qint64 id);
// Inserts (id 0; the description is stored followed by one blank, as the
// program always did) or updates a type; returns its key. Refusal: an empty name.
// With `version` (typeRecordRows), a type changed or deleted meanwhile by
// another workstation is not written (RecordChanged).
qint64 savePermanenceType(Store &store, const PermanenceType &type, RecordVersion *version = nullptr);
RecordRows typeRecordRows(qint64 id);

// Where a type is used.
struct TypeUse {
    int models = 0; // model days of categories
    int days = 0;   // persons' permanence days
    bool any() const { return models > 0 || days > 0; }
};
TypeUse permanenceTypeUse(Store &store, qint64 id);
// Deletes a type no model and no day uses. Refusal (title "Impossible de
// supprimer") saying where it is used.
void deletePermanenceType(Store &store, qint64 id);

// ------------------------------------------------------------------- models

// True when the user may change the category's models and create its days:
// an administrator, or "Ecriture" on the category (always without a login).
bool mayChangeCategoryDays(Store &store, qint64 category, const SharedValues &values = shared());

// The category's model days by date, with their types' names (a day whose
// type was deleted in an older database shows an empty name).
QList<DayRecord> listModelDays(Store &store, qint64 category);
std::optional<DayRecord> readModelDay(Store &store, qint64 category, const QDate &day);

// "Enregistrer" of the model-day dialog: a new model day (`original` invalid)
// or the model day of `original` changed (its date may change). Refusals: no
// type, an unknown type, a category not saved yet, another model day of the
// category on that date, no right.
// With `version` (modelDayRecordRows of `original`), a model day changed or
// deleted meanwhile by another workstation is not written (RecordChanged).
void saveModelDay(Store &store, qint64 category, const QDate &original, const DayRecord &day, RecordVersion *version = nullptr);
RecordRows modelDayRecordRows(qint64 category, const QDate &day);
// Deletes the category's model day of that date.
void deleteModelDay(Store &store, qint64 category, const QDate &day);

struct CopyOutcome {
    int copied = 0;
    int skipped = 0; // dates the category already had
};
// "Récuperer les jours d'une autre catégorie": the model days of `source`
// become model days of `target`, except on the dates `target` already has;
// one piece of work.
CopyOutcome copyModelDays(Store &store, qint64 source, qint64 target);

struct CreationOutcome {
    int persons = 0; // persons of the category
    int created = 0; // days written
    int skipped = 0; // model dates inside a contract where the person already had a day
};
// "Mettre à jour pour l'ensemble des personnes de la catégorie": for each
// person of the category, each model day inside the person's contract (an
// empty bound sets no limit) becomes a permanence day of the person, unless
// the person already has one on that date. One piece of work; `progress`
// (persons done, persons in all) is called as the persons are processed.
// Refusals: an unknown category, a model day without an existing type, no
// right.
CreationOutcome createDaysFromModels(Store &store, qint64 category,
                                     const std::function<void(int done, int total)> &progress = {});
// The same for the listed persons only (a person just created), without the
// rights check (the caller has made it); nothing when they have no category.
CreationOutcome createDaysFromModelsFor(Store &store, const QList<qint64> &persons);

} // namespace calvenor::permanence
