/*
 * Keeps staff categories, permanence types and each category's model days, and turns a category's
 * model days into worked days for its staff. Every query names tables and columns through q and
 * binds values with '?'. Each change runs inside a Transaction or VersionedSave that commits only
 * at its end, so a thrown Refusal skips the commit. Model rows and worked-day rows are written
 * from the same nine-value list, in the parallel orders of modelColumns and dayColumns. readModels
 * feeds both the model-day functions and createForCategory, which the two public creation
 * functions call after their own checks.
 */
#include "permanence/categories.h"

#include "shell/refusal.h"
#include "shell/rights.h"
#include "store/errors.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include <unordered_set>
#include <vector>

namespace calvenor::permanence {

namespace {

// Quotes an identifier through Store::q, which names with spaces such as "Numero type" need.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString u(const char *name)
{
    return QString::fromUtf8(name);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::permanence::Categories", text);
}

// An invalid time is stored as a null value rather than as an invalid QTime.
QVariant timeValue(const QTime &t)
{
    return t.isValid() ? QVariant(t) : QVariant();
}

// Column order for Modele_jour_permanence rows. It matches dayColumns position by position, so a
// model's value list can serve as a worked-day row once its first value is replaced.
const QStringList &modelColumns()
{
    static const QStringList c{u("Id_categorie_personnel"), u("Jour"),     u("Nombres_heures"), u("Commentaire"), u("Id_type_permanence"),
                               u("Debut_matin"),            u("Fin_matin"), u("Debut_am"),       u("Fin_am")};
    return c;
}

const QStringList &dayColumns()
{
    static const QStringList c{u("Code personnel"), u("Jour"),     u("nombre heures"), u("Commentaire"), u("Type permanence"),
                               u("Debut_matin"),    u("Fin_matin"), u("Debut_am"),      u("Fin_am")};
    return c;
}

// where is appended verbatim, and bound must hold one value per '?' in it. Results are ordered by
// name, then by id for equal names.
QList<Category> readCategories(Store &store, const QString &where, const QVariantList &bound)
{
    QList<Category> list;
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(q("Id_categorie"), q("Nom"), q("Categorie_personnel"));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY %1, %2").arg(q("Nom"), q("Id_categorie"));
    QSqlQuery r = store.select(sql, bound);
    while (r.next())
        list << Category{r.value(0).toLongLong(), Store::text(r.value(1))};
    return list;
}

// A model day with whether its type still exists.
struct Model {
    DayRecord day;
    bool typeExists = false;
};

// The LEFT JOIN keeps models whose type row is gone: the joined type number then reads null and
// typeExists is false. Rows are ordered by date, which createForCategory relies on for its first
// and last dates. A valid day narrows the result to that one date.
std::vector<Model> readModels(Store &store, qint64 category, const QDate &day = {})
{
    // The second arg call fills %10 to %13, because a multi-argument arg replaces the
    // lowest-numbered placeholders still left.
    QString sql = QStringLiteral("SELECT m.%1, m.%2, m.%3, m.%4, m.%5, m.%6, m.%7, m.%8, t.%9, t.%10 FROM %11 m LEFT JOIN %12 t "
                                 "ON t.%10 = m.%4 WHERE m.%13 = ?")
                      .arg(q("Jour"), q("Nombres_heures"), q("Commentaire"), q("Id_type_permanence"), q("Debut_matin"), q("Fin_matin"),
                           q("Debut_am"), q("Fin_am"), q("Nom type"))
                      .arg(q("Numero type"), q("Modele_jour_permanence"), q("Type_permanence"), q("Id_categorie_personnel"));
    QVariantList bound{category};
    if (day.isValid()) {
        sql += QStringLiteral(" AND m.%1 = ?").arg(q("Jour"));
        bound << day;
    }
    sql += QStringLiteral(" ORDER BY m.%1").arg(q("Jour"));
    std::vector<Model> models;
    QSqlQuery r = store.select(sql, bound);
    while (r.next()) {
        Model m;
        m.day.jour = Store::date(r.value(0));
        m.day.heures = Store::single(r.value(1));
        m.day.commentaire = Store::text(r.value(2));
        // A null type leaves the optional empty.
        if (!r.value(3).isNull())
            m.day.type = r.value(3).toLongLong();
        m.day.times.debutMatin = Store::time(r.value(4));
        m.day.times.finMatin = Store::time(r.value(5));
        m.day.times.debutAm = Store::time(r.value(6));
        m.day.times.finAm = Store::time(r.value(7));
        m.day.typeName = Store::text(r.value(8));
        m.typeExists = !r.value(9).isNull();
        models.push_back(std::move(m));
    }
    return models;
}

// A non-positive id, such as one for an unsaved category, counts as missing without any query.
bool categoryExists(Store &store, qint64 id)
{
    return id > 0 && store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(q("Id_categorie"), q("Categorie_personnel")), {id}).isValid();
}

bool typeExists(Store &store, qint64 type)
{
    return store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(q("Numero type"), q("Type_permanence")), {type}).isValid();
}

// Throws when mayChangeCategoryDays denies, so callers stop before writing anything.
void ensureMayChangeCategory(Store &store, qint64 category)
{
    if (!mayChangeCategoryDays(store, category))
        throw Refusal(tr("Pas d'autorisation"),
                      tr("Vous n'avez pas le droit de modifier les jours de permanence de cette catégorie."));
}

QString creationTitle()
{
    return tr("Création des journées de permanences");
}

// The creation for the persons of one category (all of them, or those of
// `only`). With `strictTypes` a model day whose type no longer exists refuses
// the whole creation; otherwise it is left out.
CreationOutcome createForCategory(Store &store, qint64 category, const QSet<qint64> *only, bool strictTypes,
                                  const std::function<void(int, int)> &progress)
{
    CreationOutcome outcome;
    Transaction work(store);
    // Model days with an invalid date are ignored. With strictTypes, the first model day lacking
    // an existing type throws before any write.
    std::vector<Model> models = readModels(store, category);
    std::vector<DayRecord> usable;
    for (const Model &m : models) {
        if (!m.day.jour.isValid())
            continue;
        if (!m.typeExists) {
            if (strictTypes)
                throw Refusal(creationTitle(), tr("Le jour modèle du %1 n'a pas de type de permanence existant : choisissez-lui un type "
                                                  "avant de créer les journées.")
                                                   .arg(m.day.jour.toString(QStringLiteral("dd/MM/yyyy"))));
            continue;
        }
        usable.push_back(m.day);
    }

    struct Person {
        qint64 code;
        QDate debut;
        QDate fin;
    };
    std::vector<Person> persons;
    {
        QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %1")
                                       .arg(q("Code personnel"), q("Debut"), q("Fin"), q("Personnel"), q("Id_categorie")),
                                   {category});
        while (r.next()) {
            const qint64 code = r.value(0).toLongLong();
            // Persons outside `only` are left out and not counted in outcome.persons.
            if (only && !only->contains(code))
                continue;
            persons.push_back({code, Store::date(r.value(1)), Store::date(r.value(2))});
        }
    }
    outcome.persons = int(persons.size());
    // Even with nothing to create, progress reports completion, for example 7 of 7, so a caller's
    // display can finish.
    if (usable.empty() || persons.empty()) {
        if (progress)
            progress(outcome.persons, outcome.persons);
        work.commit();
        return outcome;
    }

    // The days the persons already have on the model dates, read at once.
    const QDate first = usable.front().jour;
    // usable keeps readModels' date order, so its front and back bound every model date for the
    // range query.
    const QDate last = usable.back().jour;
    // Packs person and date into one number: code 12 on Julian day 2460000 gives 122460000. Keys
    // stay distinct while Julian days are below 10000000.
    auto key = [](qint64 code, const QDate &d) { return quint64(code) * 10000000ULL + quint64(d.toJulianDay()); };
    std::unordered_set<quint64> existing;
    {
        QSqlQuery r = store.select(QStringLiteral("SELECT j.%1, j.%2 FROM %3 j JOIN %4 p ON p.%1 = j.%1 WHERE p.%5 = ? AND j.%2 >= ? AND j.%2 <= ?")
                                       .arg(q("Code personnel"), q("Jour"), q("Jours_travailles"), q("Personnel"), q("Id_categorie")),
                                   {category, first, last});
        while (r.next())
            existing.insert(key(r.value(0).toLongLong(), Store::date(r.value(1))));
    }

    std::vector<QVariantList> values;
    values.reserve(usable.size());
    // *m.type holds a value here: a model reaches usable only when the join matched, and the join
    // needs a non-null type. The leading 0 is a placeholder for the person's code.
    for (const DayRecord &m : usable)
        values.push_back({0, m.jour, m.heures, m.commentaire, *m.type, timeValue(m.times.debutMatin), timeValue(m.times.finMatin),
                          timeValue(m.times.debutAm), timeValue(m.times.finAm)});

    BatchInsert insert(store, u("Jours_travailles"), dayColumns());
    int done = 0;
    for (const Person &p : persons) {
        for (std::size_t i = 0; i < usable.size(); ++i) {
            const QDate &d = usable[i].jour;
            // Days before a person's start or after their end are passed over and not counted as
            // skipped; an invalid start or end leaves that side open.
            if ((p.debut.isValid() && d < p.debut) || (p.fin.isValid() && d > p.fin))
                continue;
            // Days the person already has are counted as skipped and not written again.
            if (existing.count(key(p.code, d))) {
                ++outcome.skipped;
                continue;
            }
            // The row built for this model day is reused with only its first value, the person's
            // code, replaced.
            QVariantList &row = values[i];
            row[0] = p.code;
            insert.add(row);
            ++outcome.created;
        }
        ++done;
        // Reports after every 50 persons and after the last one: 120 persons report at 50, 100 and
        // 120.
        if (progress && (done % 50 == 0 || done == int(persons.size())))
            progress(done, int(persons.size()));
    }
    work.commit();
    return outcome;
}

} // namespace

// ---------------------------------------------------------------- categories

QList<Category> listCategories(Store &store)
{
    return readCategories(store, QString(), {});
}

QList<Category> visibleCategories(Store &store, const SharedValues &values)
{
    QVariantList bound;
    // categoryCondition fills bound with the values its condition needs.
    const QString condition = categoryCondition(store, q("Id_categorie"), bound, values);
    return readCategories(store, condition, bound);
}

std::optional<Category> readCategory(Store &store, qint64 id)
{
    const QList<Category> list = readCategories(store, q("Id_categorie") + QStringLiteral(" = ?"), {id});
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

// Names the record "Categorie_personnel/<id>" and the query reading its name, which saveCategory
// passes to VersionedSave.
RecordRows categoryRecordRows(qint64 id)
{
    return RecordRows(QStringLiteral("Categorie_personnel/%1").arg(id), tr("la catégorie de personnel"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Nom"), q("Categorie_personnel"), q("Id_categorie")), {id});
}

qint64 saveCategory(Store &store, qint64 id, const QString &name, RecordVersion *version)
{
    const QString title = tr("Gestion des catégories de personnel");
    // Both limits are checked before the store is touched; the length is counted in QString code
    // units.
    if (name.trimmed().isEmpty())
        throw Refusal(title, tr("Le nom de la catégorie ne peut pas être vide."));
    if (name.size() > 255)
        throw Refusal(title, tr("Le nom de la catégorie ne peut pas dépasser 255 caractères."));
    // A version applies only to an existing category, since a new one has no stored row to compare
    // against.
    VersionedSave work(store, categoryRecordRows(id), id > 0 ? version : nullptr);
    if (id > 0) {
        const std::optional<Category> current = readCategory(store, id);
        if (!current)
            throw Refusal(title, tr("Cette catégorie n'existe plus."));
        // The category named noCategoryName cannot be renamed, and no other category can take that
        // name. Saving it under its own name passes.
        if ((current->nom == noCategoryName || name == noCategoryName) && current->nom != name)
            throw Refusal(tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer cette catégorie !"));
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q("Categorie_personnel"), q("Nom"), q("Id_categorie")), {name, id});
    } else {
        if (name == noCategoryName)
            throw Refusal(tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer cette catégorie !"));
        id = store.insert(u("Categorie_personnel"), {u("Nom")}, {name}, u("Id_categorie"));
        // Nobody sees the new category's staff until an administrator says so.
        std::vector<qint64> users;
        // Users are read into a vector and the query finished before the inserts, so no select
        // stays open while rows are added.
        QSqlQuery r = store.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(q("Code"), q("Utilisateur")));
        while (r.next())
            users.push_back(r.value(0).toLongLong());
        r.finish();
        // Each existing user gets a Droit row at level Aucun for the new category.
        for (qint64 user : users)
            store.insertRow(u("Droit"), {u("Id_user"), u("Id_categorie"), u("Niveau_droit")},
                            {user, id, accessLevelText(AccessLevel::Aucun)});
    }
    work.commit();
    return id;
}

bool isProtectedCategory(Store &store, qint64 id)
{
    const std::optional<Category> c = readCategory(store, id);
    return c && c->nom == noCategoryName;
}

int categoryPersonCount(Store &store, qint64 id)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q("Personnel"), q("Id_categorie")), {id}).toInt();
}

void deleteCategory(Store &store, qint64 id)
{
    Transaction work(store);
    // The protected category is refused first, then any category that still holds staff.
    if (isProtectedCategory(store, id))
        throw Refusal(tr("Opération non autorisée"), tr("Vous ne pouvez pas modifier ou supprimer cette catégorie !"));
    if (categoryPersonCount(store, id) > 0)
        throw Refusal(tr("Impossible de supprimer"), tr("Vous ne pouvez pas supprimer cette catégorie, car elle a déjà été affecté."));
    // Its rights and its models go with it (cascading relations).
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q("Categorie_personnel"), q("Id_categorie")), {id});
    work.commit();
}

// ---------------------------------------------------------- permanence types

QList<PermanenceType> listPermanenceTypes(Store &store)
{
    QList<PermanenceType> list;
    // Ordered by name, then by number.
    QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
                                   .arg(q("Numero type"), q("Nom type"), q("Commentaire"), q("Type_permanence")));
    while (r.next())
        list << PermanenceType{r.value(0).toLongLong(), Store::text(r.value(1)), Store::text(r.value(2))};
    return list;
}

std::optional<PermanenceType> readPermanenceType(Store &store, qint64 id)
{
    QSqlQuery r = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = ?")
                                   .arg(q("Numero type"), q("Nom type"), q("Commentaire"), q("Type_permanence")),
                               {id});
    if (!r.next())
        return std::nullopt;
    return PermanenceType{r.value(0).toLongLong(), Store::text(r.value(1)), Store::text(r.value(2))};
}

RecordRows typeRecordRows(qint64 id)
{
    return RecordRows(QStringLiteral("Type_permanence/%1").arg(id), tr("le type de permanence"))
        .add(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?").arg(q("Nom type"), q("Commentaire"), q("Type_permanence"), q("Numero type")),
             {id});
}

// Limits are checked before anything is read. An existing type is saved under VersionedSave and
// must still exist; a new type is inserted directly and its new number returned.
qint64 savePermanenceType(Store &store, const PermanenceType &type, RecordVersion *version)
{
    const QString title = tr("Gestion des types de permanence");
    if (type.nom.trimmed().isEmpty())
        throw Refusal(title, tr("Le nom du type de permanence ne peut pas être vide."));
    if (type.nom.size() > 255 || type.commentaire.size() > 254)
        throw Refusal(title, tr("Le nom et la description ne peuvent pas dépasser 255 caractères."));
    if (type.id > 0) {
        VersionedSave work(store, typeRecordRows(type.id), version);
        if (!readPermanenceType(store, type.id))
            throw Refusal(title, tr("Ce type de permanence n'existe plus."));
        store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(q("Type_permanence"), q("Nom type"), q("Commentaire"), q("Numero type")),
                   {type.nom, type.commentaire, type.id});
        work.commit();
        return type.id;
    }
    return store.insert(u("Type_permanence"), {u("Nom type"), u("Commentaire")}, {type.nom, type.commentaire + QLatin1Char(' ')},
                        u("Numero type"));
}

TypeUse permanenceTypeUse(Store &store, qint64 id)
{
    TypeUse use;
    use.models = store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q("Modele_jour_permanence"), q("Id_type_permanence")), {id})
                     .toInt();
    use.days = store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(q("Jours_travailles"), q("Type permanence")), {id}).toInt();
    return use;
}

void deletePermanenceType(Store &store, qint64 id)
{
    Transaction work(store);
    const TypeUse use = permanenceTypeUse(store, id);
    // Example: one model day and three worked days give "...utilisé par 1 jour modèle d'une
    // catégorie et 3 journées de permanence du personnel.".
    if (use.any()) {
        QStringList where;
        if (use.models > 0)
            where << (use.models == 1 ? tr("1 jour modèle d'une catégorie") : tr("%1 jours modèles des catégories").arg(use.models));
        if (use.days > 0)
            where << (use.days == 1 ? tr("1 journée de permanence du personnel") : tr("%1 journées de permanence du personnel").arg(use.days));
        throw Refusal(tr("Impossible de supprimer"),
                      tr("Vous ne pouvez pas supprimer ce type de permanence, car il est utilisé par %1.").arg(where.join(tr(" et "))));
    }
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q("Type_permanence"), q("Numero type")), {id});
    work.commit();
}

// ------------------------------------------------------------------- models

bool mayChangeCategoryDays(Store &store, qint64 category, const SharedValues &values)
{
    // Administrators may always change model days; other users need the write right on that
    // category.
    return isAdministrator(values) || canWrite(store, category, values);
}

QList<DayRecord> listModelDays(Store &store, qint64 category)
{
    QList<DayRecord> days;
    // typeExists is dropped, so model days whose type is gone are listed too.
    for (Model &m : readModels(store, category))
        days << std::move(m.day);
    return days;
}

std::optional<DayRecord> readModelDay(Store &store, qint64 category, const QDate &day)
{
    std::vector<Model> models = readModels(store, category, day);
    if (models.empty())
        return std::nullopt;
    return std::move(models.front().day);
}

RecordRows modelDayRecordRows(qint64 category, const QDate &day)
{
    // The key carries the date in ISO form, and the query reads the model's columns in
    // modelColumns order.
    return RecordRows(QStringLiteral("Modele_jour_permanence/%1/%2").arg(category).arg(day.toString(Qt::ISODate)),
                      tr("le jour de permanence modèle"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                 .arg(quotedList(modelColumns()), q("Modele_jour_permanence"), q("Id_categorie_personnel"), q("Jour")),
             {category, day});
}

void saveModelDay(Store &store, qint64 category, const QDate &original, const DayRecord &day, RecordVersion *version)
{
    // Checks that need no store come first: a missing type or an invalid date is refused before
    // any query.
    if (!day.type)
        throw Refusal(noTypeTitle(), noTypeMessage());
    if (!day.jour.isValid())
        throw Refusal(noTypeTitle(), tr("La date de la journée n'est pas valide."));
    // version is checked only when editing an existing model day, which original identifies.
    VersionedSave work(store, modelDayRecordRows(category, original), original.isValid() ? version : nullptr);
    if (!categoryExists(store, category))
        throw Refusal(noTypeTitle(), tr("Enregistrez d'abord la catégorie."));
    ensureMayChangeCategory(store, category);
    if (!typeExists(store, *day.type))
        throw Refusal(noTypeTitle(), tr("Ce type de permanence n'existe plus : choisissez-en un autre."));
    // Refuses a date the category already uses, unless it is the date of the day being edited.
    if ((!original.isValid() || original != day.jour) && readModelDay(store, category, day.jour))
        throw Refusal(noTypeTitle(), tr("La catégorie a déjà un jour de permanence le %1.").arg(day.jour.toString(QStringLiteral("dd/MM/yyyy"))));
    const QVariantList values{category,
                              day.jour,
                              day.heures,
                              day.commentaire,
                              *day.type,
                              timeValue(day.times.debutMatin),
                              timeValue(day.times.finMatin),
                              timeValue(day.times.debutAm),
                              timeValue(day.times.finAm)};
    // Editing deletes the old row and inserts a new one, so a changed date moves the model day
    // instead of copying it.
    if (original.isValid()) {
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q("Modele_jour_permanence"), q("Id_categorie_personnel"), q("Jour")),
                   {category, original});
    }
    store.insertRow(u("Modele_jour_permanence"), modelColumns(), values);
    work.commit();
}

void deleteModelDay(Store &store, qint64 category, const QDate &day)
{
    Transaction work(store);
    // Deleting a date that has no model day changes nothing and raises no error.
    ensureMayChangeCategory(store, category);
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q("Modele_jour_permanence"), q("Id_categorie_personnel"), q("Jour")),
               {category, day});
    work.commit();
}

CopyOutcome copyModelDays(Store &store, qint64 source, qint64 target)
{
    CopyOutcome outcome;
    Transaction work(store);
    // Only the target must exist and be writable; the source is read as it is. Copying a category
    // onto itself returns zero counts.
    if (!categoryExists(store, target))
        throw Refusal(tr("Récupération des jours de permanence"), tr("Enregistrez d'abord la catégorie."));
    ensureMayChangeCategory(store, target);
    if (source == target)
        return outcome;
    // Dates are compared as Julian day numbers. A source date the target already has is skipped
    // and counted.
    QSet<qint64> taken;
    for (const Model &m : readModels(store, target))
        taken.insert(m.day.jour.toJulianDay());
    for (const Model &m : readModels(store, source)) {
        if (!m.day.jour.isValid())
            continue;
        if (taken.contains(m.day.jour.toJulianDay())) {
            ++outcome.skipped;
            continue;
        }
        // A model without a type is copied with a null type.
        store.insertRow(u("Modele_jour_permanence"), modelColumns(),
                        {target, m.day.jour, m.day.heures, m.day.commentaire, m.day.type ? QVariant(*m.day.type) : QVariant(),
                         timeValue(m.day.times.debutMatin), timeValue(m.day.times.finMatin), timeValue(m.day.times.debutAm),
                         timeValue(m.day.times.finAm)});
        // Marks the date as taken.
        taken.insert(m.day.jour.toJulianDay());
        ++outcome.copied;
    }
    work.commit();
    return outcome;
}

CreationOutcome createDaysFromModels(Store &store, qint64 category, const std::function<void(int, int)> &progress)
{
    // Strict mode: creation is refused when any dated model lacks an existing type.
    if (!categoryExists(store, category))
        throw Refusal(creationTitle(), tr("Cette catégorie de personnel n'existe pas."));
    ensureMayChangeCategory(store, category);
    return createForCategory(store, category, nullptr, true, progress);
}

// Groups the persons by category and runs the non-strict creation once per category, with no
// rights check and no progress, then sums the counts.
CreationOutcome createDaysFromModelsFor(Store &store, const QList<qint64> &persons)
{
    CreationOutcome outcome;
    if (persons.isEmpty())
        return outcome;
    Transaction work(store);
    QHash<qint64, QSet<qint64>> byCategory;
    for (qint64 code : persons) {
        const QVariant category =
            store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Id_categorie"), q("Personnel"), q("Code personnel")), {code});
        // A person with no matching row or a null category is left out.
        if (category.isValid() && !category.isNull())
            byCategory[category.toLongLong()].insert(code);
    }
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it) {
        const CreationOutcome one = createForCategory(store, it.key(), &it.value(), false, {});
        outcome.persons += one.persons;
        outcome.created += one.created;
        outcome.skipped += one.skipped;
    }
    work.commit();
    return outcome;
}

} // namespace calvenor::permanence
