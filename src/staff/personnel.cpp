/*
 * Reads, checks, creates, saves and deletes the persons of the Personnel table, with their
 * children (Enfants) and the establishments they attended (Historique), and lists them for the
 * view. recordFields is the one column-to-value list: readPerson selects in its order and reads
 * back by position, savePerson builds its UPDATE from it, createPerson its INSERT, and
 * personRecordRows its version queries. Every save runs checkPerson before any write, then works
 * inside a VersionedSave or Transaction and rewrites both lists by deleting and reinserting them.
 * listPersons filters on category rights and contract dates in SQL, but filters and sorts by
 * folded name in the program.
 */
#include "staff/personnel.h"

#include "calendar/publicholidays.h"
#include "calendar/schoolcalendar.h"
#include "permanence/categories.h"
#include "shell/rights.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace calvenor::staff {

namespace {

// Passes a UTF-8 table or column name through Store::q; every name placed in SQL text here goes
// through it, since many hold spaces or accents.
QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Decodes as UTF-8, so accented column names such as "Prénom" match the schema.
QString u(const char *name)
{
    return QString::fromUtf8(name);
}

// All messages of these free functions share the one context "calvenor::staff::Personnel" for
// translation.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::staff::Personnel", text);
}

// An invalid date is bound as a null QVariant, so the column receives NULL rather than an invalid
// date.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// No key is bound as NULL, for the optional grade and category columns.
QVariant keyValue(const std::optional<qint64> &key)
{
    return key ? QVariant(*key) : QVariant();
}

// NULL, invalid or non-numeric values all give no key, so a row with no grade reads back as an
// empty optional.
std::optional<qint64> optionalKey(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 key = v.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return key;
}

// The columns "Enregistrer" writes, with their values, in one list so that
// the insertion of a new person and the update of an existing one agree.
std::vector<std::pair<QString, QVariant>> recordFields(const PersonRecord &p)
{
    // The order of this list is a contract: readPerson reads the selected columns back by position
    // in exactly this order. "Code personnel" and "Contrat_avenir" are not in it; createPerson
    // adds Contrat_avenir itself, and savePerson never writes it. "Temp" is always written as "A".
    return {
        {u("Civilité"), p.civilite},
        {u("Prénom"), p.prenom},
        {u("Nom"), p.nom},
        {u("Date de naissance"), dateValue(p.dateNaissance)},
        {u("Sexe"), p.sexe},
        {u("Insee"), p.insee},
        {u("Adresse1"), p.adresse1},
        {u("Adresse2"), p.adresse2},
        {u("Code postal"), p.codePostal},
        {u("Ville"), p.ville},
        {u("Téléphone"), p.telephone},
        {u("Portable"), p.portable},
        {u("Liste rouge"), p.listeRouge},
        {u("Situation familiale"), p.situationFamiliale},
        {u("Profession du conjoint"), p.professionConjoint},
        {u("Commentaire"), p.commentaire},
        {u("Employeur"), p.employeur},
        {u("Diplome"), p.diplome},
        {u("Fonction"), p.fonction},
        {u("Echelon"), p.echelon},
        {u("Dernière notation"), p.derniereNotation},
        {u("Affectation précédente"), p.affectationPrecedente},
        {u("Date entrée ministère"), dateValue(p.dateEntreeMinistere)},
        {u("Date entrée etablissement"), dateValue(p.dateEntreeEtablissement)},
        {u("Grade"), keyValue(p.grade)},
        {u("Numen"), p.numen},
        {u("Liste aptitude"), p.listeAptitude},
        {u("Tableau avancement"), p.tableauAvancement},
        {u("Id_categorie"), keyValue(p.categorie)},
        {u("Titulaire"), p.titulaire},
        {u("Debut"), dateValue(p.debut)},
        {u("Fin"), dateValue(p.fin)},
        {u("Quotité"), p.quotite},
        {u("Total_temps_travail_annuel"), p.totalTempsTravailAnnuel},
        {u("duree_jour_contractuel"), p.dureeJourContractuel},
        {u("Nbre_jour_conge_mois"), p.nbreJourCongeMois},
        {u("Total_heure_theorique"), p.totalHeureTheorique},
        {u("Horaire fixe"), p.horaireFixe},
        {u("Travaille_samedi"), p.travailleSamedi},
        {u("Astreinte"), p.astreinte},
        {u("travail_nuit"), p.travailNuit},
        {u("Heure libre"), p.heureLibre},
        {u("Libelle libre"), p.libelleLibre},
        {u("Visite médicale"), dateValue(p.visiteMedicale)},
        {u("Personne accident"), p.personneAccident},
        {u("Temp"), QStringLiteral("A")},
    };
}

// Replaces the person's children and history wholesale: all their rows are deleted, then each
// entry is reinserted, so the store ends up holding exactly the given lists, and an empty list
// clears them. It runs inside the caller's transaction.
void writeLists(Store &store, qint64 code, const QList<Child> &children, const QList<HistoryEntry> &history)
{
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(col("Enfants"), col("Code personnel")), {code});
    for (const Child &c : children)
        store.insertRow(u("Enfants"), {u("Code personnel"), u("Prénom"), u("Date de naissance")},
                        {code, c.prenom, dateValue(c.dateNaissance)});
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(col("Historique"), col("Code personnel")), {code});
    for (const HistoryEntry &h : history) {
        QVariant days;
        QString text = h.dureeTexte;
        // With both dates valid, the length is recomputed from them and overrides the entry's day
        // count and text; otherwise the given text is kept, with the stored day count when there
        // is one.
        if (const auto length = stayLength(h.debut, h.fin)) {
            days = length->days;
            text = length->text;
        } else if (h.duree) {
            days = *h.duree;
        }
        store.insertRow(u("Historique"),
                        {u("Code personnel"), u("Etablissement"), u("Ville"), u("Debut"), u("Fin"), u("Duree"),
                         u("Duree_texte")},
                        {code, h.etablissement, h.ville, dateValue(h.debut), dateValue(h.fin), days, text});
    }
}

// The key comes from the first selected column and the label from the second, in the query's
// order.
QList<Choice> choices(Store &store, const QString &sql)
{
    QList<Choice> list;
    QSqlQuery q = store.select(sql);
    while (q.next())
        list.append({q.value(0).toLongLong(), Store::text(q.value(1))});
    return list;
}

} // namespace

// ---------------------------------------------------------------------------

QStringList civilities()
{
    return {QStringLiteral("Mlle"), QStringLiteral("Mme"), QStringLiteral("M.")};
}

// Only "Mme" and "Mlle" give "F"; every other text, including the empty one, gives "M".
QString sexOfCivility(const QString &civility)
{
    return civility == QLatin1String("Mme") || civility == QLatin1String("Mlle") ? QStringLiteral("F")
                                                                                  : QStringLiteral("M");
}

QStringList familySituations()
{
    return {u("Célibataire"), u("Marié"), u("Divorcé"), u("Concubin(e)"), u("Veuf(ve)"), u("Pacsé(e)")};
}

QStringList employers()
{
    return {u("Etat"), u("Région"), u("Département")};
}

// Texts with a decimal comma, in the form shareText produces and readShare accepts.
QStringList workingTimeShares()
{
    return {QStringLiteral("0,5"), QStringLiteral("0,6"), QStringLiteral("0,7"), QStringLiteral("0,75"),
            QStringLiteral("0,8"), QStringLiteral("0,9"), QStringLiteral("1")};
}

// Rounds to four decimals, then prints at most six significant digits with a comma:
// 0.800000011920929 gives 0.8 and then "0,8", and 1.0 gives "1".
QString shareText(double share)
{
    // Stored in single precision: 0.8 reads back 0.800000011920929.
    const double rounded = std::round(share * 10000.0) / 10000.0;
    return QString::number(rounded, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Trims, accepts a comma or a dot, and refuses text that is not a number as well as infinity and
// NaN. There is no range check here; checkPerson enforces 0.5 to 1.
std::optional<double> readShare(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives nothing unless both dates are valid. The days are split into 365-day years and 30-day
// months, and zero parts are left out: 2020-09-01 to 2021-10-06 is 400 days, giving "1 ans 1 mois
// 5 jours " with a trailing space. Equal dates give 0 days and an empty text.
std::optional<StayLength> stayLength(const QDate &debut, const QDate &fin)
{
    if (!debut.isValid() || !fin.isValid())
        return std::nullopt;
    StayLength length;
    length.days = int(debut.daysTo(fin));
    const int years = int(std::floor(length.days / 365.0));
    const int months = int(std::floor((length.days - 365.0 * years) / 30.0));
    const int days = int(std::floor(length.days - 365.0 * years - 30.0 * months));
    if (years > 0)
        length.text += QString::number(years) + QStringLiteral(" ans ");
    if (months > 0)
        length.text += QString::number(months) + QStringLiteral(" mois ");
    if (days > 0)
        length.text += QString::number(days) + QStringLiteral(" jours ");
    return length;
}

// The column list is taken from an empty record's fields, so it follows recordFields' order,
// followed by the code and Contrat_avenir. Gives nothing when no row has that code.
std::optional<PersonRecord> readPerson(Store &store, qint64 code)
{
    const auto fields = recordFields(PersonRecord{});
    QStringList names;
    for (const auto &[name, value] : fields) {
        Q_UNUSED(value);
        names << Store::q(name);
    }
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 = ?")
                                   .arg(names.join(QStringLiteral(", ")), col("Code personnel"), col("Contrat_avenir"),
                                        col("Personnel")),
                               {code});
    if (!q.next())
        return std::nullopt;
    int i = 0;
    // Each call yields the next column and advances the index, so the assignments below must
    // mirror recordFields one for one; adding a column means changing both places.
    auto next = [&q, &i] { return q.value(i++); };
    PersonRecord p;
    p.civilite = Store::text(next());
    p.prenom = Store::text(next());
    p.nom = Store::text(next());
    p.dateNaissance = Store::date(next());
    p.sexe = Store::text(next());
    p.insee = Store::text(next());
    p.adresse1 = Store::text(next());
    p.adresse2 = Store::text(next());
    p.codePostal = Store::text(next());
    p.ville = Store::text(next());
    p.telephone = Store::text(next());
    p.portable = Store::text(next());
    p.listeRouge = Store::boolean(next());
    p.situationFamiliale = Store::text(next());
    p.professionConjoint = Store::text(next());
    p.commentaire = Store::text(next());
    p.employeur = Store::text(next());
    p.diplome = Store::text(next());
    p.fonction = Store::text(next());
    p.echelon = Store::text(next());
    p.derniereNotation = Store::text(next());
    p.affectationPrecedente = Store::text(next());
    p.dateEntreeMinistere = Store::date(next());
    p.dateEntreeEtablissement = Store::date(next());
    p.grade = optionalKey(next());
    p.numen = Store::text(next());
    p.listeAptitude = Store::boolean(next());
    p.tableauAvancement = Store::boolean(next());
    p.categorie = optionalKey(next());
    p.titulaire = Store::boolean(next());
    p.debut = Store::date(next());
    p.fin = Store::date(next());
    {
        const QVariant share = next();
        // A NULL share reads as 1.0.
        p.quotite = share.isNull() ? 1.0 : Store::number(share);
    }
    p.totalTempsTravailAnnuel = Store::single(next());
    p.dureeJourContractuel = Store::single(next());
    {
        const QVariant leave = next();
        // A NULL monthly leave count reads as 2.5 days.
        p.nbreJourCongeMois = leave.isNull() ? 2.5f : Store::single(leave);
    }
    p.totalHeureTheorique = Store::single(next());
    p.horaireFixe = Store::boolean(next());
    p.travailleSamedi = Store::boolean(next());
    p.astreinte = Store::boolean(next());
    p.travailNuit = Store::boolean(next());
    p.heureLibre = Store::single(next());
    p.libelleLibre = Store::text(next());
    p.visiteMedicale = Store::date(next());
    p.personneAccident = Store::text(next());
    // The value is dropped, but the call is still needed to keep the following positions aligned.
    next(); // Temp
    p.code = next().toLongLong();
    p.contratAvenir = Store::boolean(next());
    // An older row may hold no employer: the view shows "Etat".
    if (p.employeur.trimmed().isEmpty())
        p.employeur = QStringLiteral("Etat");
    return p;
}

// Ordered by birth date, with undated children last.
QList<Child> readChildren(Store &store, qint64 code)
{
    QList<Child> list;
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY CASE WHEN %2 IS NULL THEN 1 ELSE 0 END, %2")
                                   .arg(col("Prénom"), col("Date de naissance"), col("Enfants"), col("Code personnel")),
                               {code});
    while (q.next())
        list.append({Store::text(q.value(0)), Store::date(q.value(1))});
    return list;
}

// Ordered by start date, with undated stays last; the day count stays empty when the column is
// NULL.
QList<HistoryEntry> readHistory(Store &store, qint64 code)
{
    QList<HistoryEntry> list;
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? ORDER BY CASE WHEN %3 IS NULL THEN 1 ELSE 0 END, %3")
                                   .arg(col("Etablissement"), col("Ville"), col("Debut"), col("Fin"), col("Duree"),
                                        col("Duree_texte"), col("Historique"), col("Code personnel")),
                               {code});
    while (q.next()) {
        HistoryEntry h;
        h.etablissement = Store::text(q.value(0));
        h.ville = Store::text(q.value(1));
        h.debut = Store::date(q.value(2));
        h.fin = Store::date(q.value(3));
        if (!q.value(4).isNull())
            h.duree = q.value(4).toInt();
        h.dureeTexte = Store::text(q.value(5));
        list.append(h);
    }
    return list;
}

// Throws a Refusal at the first failing rule, checked in this order: name, first name, share,
// leave, contract dates, then each history entry.
void checkPerson(const PersonRecord &p, const QList<HistoryEntry> &history)
{
    const QString title = tr("Attention");
    if (p.nom.trimmed().isEmpty())
        throw Refusal(title, tr("Le nom ne peut pas être vide !"));
    if (p.prenom.trimmed().isEmpty())
        throw Refusal(title, tr("Le prénom ne peut pas être vide !"));
    // The negated range makes NaN fail as well; the 1e-6 margin lets values just beside 0.5 or 1
    // pass.
    if (!(p.quotite >= 0.5 - 1e-6 && p.quotite <= 1.0 + 1e-6))
        throw Refusal(title, tr("La quotité doit être comprise entre 0,5 et 1."));
    // Zero is allowed; a negative value or NaN is refused.
    if (!(p.nbreJourCongeMois >= 0))
        throw Refusal(title, tr("Le nombre de jours de congé par mois doit être un nombre positif ou nul."));
    // Dates are compared only when both are set, so an open-ended period always passes.
    if (p.debut.isValid() && p.fin.isValid() && p.fin < p.debut)
        throw Refusal(title, tr("La date de fin de la période de calcul ne peut pas être antérieure à la date de début !"));
    for (const HistoryEntry &h : history) {
        if (h.debut.isValid() && h.fin.isValid() && h.fin < h.debut)
            throw Refusal(title, tr("Dans les établissements fréquentés, une date de fin ne peut pas être antérieure à la date de début !"));
    }
}

// Three queries, over the person row, the children and the history, under the key
// "Personnel/<code>". The same set is handed to readVersioned and to VersionedSave, so the version
// that is read and the one checked at save cover the same rows.
RecordRows personRecordRows(qint64 code)
{
    QStringList names;
    for (const auto &[name, value] : recordFields(PersonRecord{})) {
        Q_UNUSED(value);
        names << Store::q(name);
    }
    return RecordRows(QStringLiteral("Personnel/%1").arg(code), tr("la fiche de la personne"))
        .add(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(names.join(QStringLiteral(", ")), col("Personnel"), col("Code personnel")),
             {code})
        .add(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?").arg(col("Prénom"), col("Date de naissance"), col("Enfants"), col("Code personnel")),
             {code})
        .add(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                 .arg(col("Etablissement"), col("Ville"), col("Debut"), col("Fin"), col("Historique"), col("Code personnel")),
             {code});
}

// Fills the three outputs inside readVersioned's callback and returns its version; for an unknown
// code the person becomes empty while the lists come back empty.
RecordVersion readPersonRecord(Store &store, qint64 code, std::optional<PersonRecord> &person, QList<Child> &children,
                               QList<HistoryEntry> &history)
{
    return readVersioned(store, personRecordRows(code), [&] {
        person = readPerson(store, code);
        children = readChildren(store, code);
        history = readHistory(store, code);
    });
}

// Checks the record before anything is written, so a refusal leaves the store as it was. The
// UPDATE takes its SET clause from recordFields, with the code bound last for the WHERE clause.
// Commit is reached only when every step has gone through.
void savePerson(Store &store, const PersonRecord &person, const QList<Child> &children,
                const QList<HistoryEntry> &history, RecordVersion *version)
{
    checkPerson(person, history);
    VersionedSave work(store, personRecordRows(person.code), version);
    QStringList sets;
    QVariantList values;
    for (const auto &[name, value] : recordFields(person)) {
        sets << Store::q(name) + QStringLiteral(" = ?");
        values << value;
    }
    values << person.code;
    store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                   .arg(col("Personnel"), sets.join(QStringLiteral(", ")), col("Code personnel")),
               values);
    writeLists(store, person.code, children, history);
    // A person who no longer works Saturdays loses their weekly planning rows for day 6.
    if (!person.travailleSamedi)
        store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = 6")
                       .arg(col("Planning_hebdo"), col("Code personnel"), col("Jour semaine")),
                   {person.code});
    work.commit();
}

// Inserts the row with Contrat_avenir added, stores the generated "Code personnel" in `person` so
// the caller sees it, then writes the lists, the public holidays and the permanence days, all in
// one transaction.
qint64 createPerson(Store &store, PersonRecord &person, const QList<Child> &children,
                    const QList<HistoryEntry> &history)
{
    checkPerson(person, history);
    Transaction work(store);
    QStringList columns;
    QVariantList values;
    for (const auto &[name, value] : recordFields(person)) {
        columns << name;
        values << value;
    }
    columns << u("Contrat_avenir");
    values << person.contratAvenir;
    const qint64 code = store.insert(u("Personnel"), columns, values, u("Code personnel"));
    person.code = code;
    writeLists(store, code, children, history);

    // Public holidays: not when they count the real length of the person's
    // day (mode 1), which the planning does not give yet.
    const calendar::CalendarSettings settings = calendar::CalendarSettings::load(store);
    // The holiday mode is taken from the settings for tenured or non-tenured staff, according to
    // the person.
    const int mode = person.titulaire ? settings.modeJourFerie : settings.modeJourFerieNonTitulaire;
    if (mode != int(calendar::HolidayMode::RealDuration))
        calendar::Creation_jour_ferie(store, code, false);

    // The permanence days of the category's models within the contract.
    permanence::createDaysFromModelsFor(store, {code});
    work.commit();
    return code;
}

int personCount(Store &store)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(col("Personnel"))).toInt();
}

// Refuses to delete when one person or fewer remains, so the store always keeps at least one
// person. The lock is taken before counting so that the count and the deletion see the same state.
void deletePerson(Store &store, qint64 code)
{
    Transaction work(store);
    // Two workstations deleting the last two persons: one of them is refused.
    store.lockForCheck(QStringLiteral("Calvenor:Personnel"));
    if (personCount(store) <= 1)
        throw Refusal(tr("Suppression de personne"),
                      tr("Vous ne pouvez pas supprimer cette personne, car c'est la dernière personne du logiciel. "
                         "Pour la supprimer, créer d'abord une autre personne."));
    // The relations of the schema carry the deletion to every row of the
    // person (plannings, days, absences, lists, actual hours).
    store.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(col("Personnel"), col("Code personnel")), {code});
    work.commit();
}

// ---------------------------------------------------------------------------

StaffSettings StaffSettings::load(Store &store)
{
    // Reads the first row of Constantes and raises MissingReferenceRow when the table is empty.
    QSqlQuery q = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8")
                                   .arg(col("Duree_annuel"), col("Samedi_travaille"), col("Heure libre"),
                                        col("Libelle libre"), col("Commun libre"), col("Assistant_creation_personne"),
                                        col("Affiche_personne_inactive"), col("Constantes")));
    if (!q.next())
        throw StoreError(ErrorCode::MissingReferenceRow, u("Constantes"));
    StaffSettings s;
    s.dureeAnnuel = Store::single(q.value(0));
    s.samediTravaille = Store::boolean(q.value(1));
    s.heureLibre = Store::single(q.value(2));
    s.libelleLibre = Store::text(q.value(3));
    // A NULL "Commun libre" counts as true.
    s.communLibre = q.value(4).isNull() ? true : Store::boolean(q.value(4));
    s.assistantCreationPersonne = Store::boolean(q.value(5));
    s.affichePersonneInactive = Store::boolean(q.value(6));
    return s;
}

// Ordered by job label, then by code, so that ties have a fixed order.
QList<Choice> grades(Store &store)
{
    return choices(store, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                              .arg(col("Code grade"), col("Libellé emploi"), col("Grade")));
}

QList<Choice> categories(Store &store)
{
    return choices(store, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2, %1")
                              .arg(col("Id_categorie"), col("Nom"), col("Categorie_personnel")));
}

// Gives every category when rights do not apply; otherwise only those canWrite accepts, in the
// same order.
QList<Choice> writableCategories(Store &store, const SharedValues &values)
{
    QList<Choice> all = categories(store);
    if (!rightsApply(values))
        return all;
    QList<Choice> writable;
    for (const Choice &c : all)
        if (canWrite(store, c.key, values))
            writable.append(c);
    return writable;
}

// The contract runs from 1 September of the school year to 31 August of the next: 2023 gives
// 2023-09-01 to 2024-08-31. The annual working time and the theoretical hours both start at the
// annual length from the settings. Grade and category default to the first in label order and stay
// empty when there is none.
CreationValues directCreationValues(Store &store, int schoolYear, const SharedValues &values)
{
    const StaffSettings settings = StaffSettings::load(store);
    CreationValues c;
    c.totalTempsTravailAnnuel = settings.dureeAnnuel;
    c.totalHeureTheorique = settings.dureeAnnuel;
    c.debut = QDate(schoolYear, 9, 1);
    c.fin = QDate(schoolYear + 1, 8, 31);
    const QList<Choice> g = grades(store);
    if (!g.isEmpty())
        c.grade = g.first().key;
    const QList<Choice> cats = writableCategories(store, values);
    if (!cats.isEmpty())
        c.categorie = cats.first().key;
    return c;
}

// The name, contract and time values come from the creation values, while Saturday work and the
// free hour with its label come from the settings. The sex is derived from the civility, and the
// employer is set to "Etat".
PersonRecord blankPerson(const CreationValues &creation, const StaffSettings &settings)
{
    PersonRecord p;
    p.civilite = creation.civilite;
    p.sexe = sexOfCivility(creation.civilite);
    p.nom = creation.nom;
    p.prenom = creation.prenom;
    p.titulaire = creation.titulaire;
    p.totalTempsTravailAnnuel = creation.totalTempsTravailAnnuel;
    p.totalHeureTheorique = creation.totalHeureTheorique;
    p.dureeJourContractuel = creation.dureeJourContractuel;
    p.nbreJourCongeMois = creation.nbreJourCongeMois;
    p.quotite = creation.quotite;
    p.debut = creation.debut;
    p.fin = creation.fin;
    p.grade = creation.grade;
    p.categorie = creation.categorie;
    p.travailleSamedi = settings.samediTravaille;
    p.contratAvenir = false;
    p.astreinte = false;
    p.horaireFixe = true; // the declared default of the column
    p.heureLibre = settings.heureLibre;
    p.libelleLibre = settings.libelleLibre;
    p.employeur = QStringLiteral("Etat");
    return p;
}

// ---------------------------------------------------------------------------


QList<PersonListRow> listPersons(Store &store, const PersonListOptions &options, const SharedValues &values)
{
    // The bound values follow the placeholders in order: first those of the rights condition, then
    // today's date twice.
    QVariantList bound;
    QStringList conditions;
    const QString rights = categoryCondition(store, QStringLiteral("p.") + col("Id_categorie"), bound, values);
    if (!rights.isEmpty())
        conditions << rights;
    // A person is active when the start is NULL or not after today and the end is NULL or not
    // before today.
    if (!options.showInactive) {
        conditions << QStringLiteral("(p.%1 IS NULL OR p.%1 <= ?) AND (p.%2 IS NULL OR p.%2 >= ?)")
                          .arg(col("Debut"), col("Fin"));
        bound << options.today << options.today;
    }
    // The left join keeps persons who have no grade, with an empty job label.
    QString sql = QStringLiteral("SELECT p.%1, p.%2, p.%3, p.%4, p.%5, p.%6, p.%7, g.%8 FROM %9 p LEFT JOIN %10 g ON g.%11 = p.%12")
                      .arg(col("Code personnel"), col("Civilité"), col("Nom"), col("Prénom"), col("Debut"), col("Fin"),
                           col("Employeur"), col("Libellé emploi"), col("Personnel"), col("Grade"), col("Code grade"),
                           col("Grade"));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // The typed text never reaches the engine: the engines fold case and
    // accents differently (SQLite only for ASCII), so names are compared here.
    const QString start = persons::foldForSearch(options.startOfName.trimmed());
    // Holds the folded name and first name as sort keys next to the row.
    struct Sorted {
        QString nom;
        QString prenom;
        PersonListRow row;
    };
    std::vector<Sorted> rows;
    QSqlQuery q = store.select(sql, bound);
    while (q.next()) {
        PersonListRow r;
        r.code = q.value(0).toLongLong();
        r.civilite = Store::text(q.value(1));
        r.nom = Store::text(q.value(2));
        r.prenom = Store::text(q.value(3));
        r.debut = Store::date(q.value(4));
        r.fin = Store::date(q.value(5));
        r.employeur = Store::text(q.value(6));
        r.libelleEmploi = Store::text(q.value(7));
        const QString nom = persons::foldForSearch(r.nom.trimmed());
        // A prefix match on the folded, trimmed name; an empty prefix keeps every row.
        if (!start.isEmpty() && !nom.startsWith(start))
            continue;
        rows.push_back({nom, persons::foldForSearch(r.prenom.trimmed()), r});
    }
    // Sorts by folded name, then first name, then code, which gives a fixed order even for
    // namesakes.
    std::stable_sort(rows.begin(), rows.end(), [](const Sorted &a, const Sorted &b) {
        if (a.nom != b.nom)
            return a.nom < b.nom;
        if (a.prenom != b.prenom)
            return a.prenom < b.prenom;
        return a.row.code < b.row.code;
    });
    QList<PersonListRow> list;
    list.reserve(qsizetype(rows.size()));
    for (const Sorted &s : rows)
        list.append(s.row);
    return list;
}

// Includes inactive persons; only the rights condition restricts the list.
QList<PersonListRow> visiblePersons(Store &store, const SharedValues &values)
{
    PersonListOptions options;
    options.showInactive = true;
    return listPersons(store, options, values);
}


} // namespace calvenor::staff
