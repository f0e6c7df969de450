// The statements about persons: the staff file (report 1), the medical
// visits (report 2) and the three registers (reports 19, 20, 21).
#include "reports/catalogue.h"

#include "store/timevalues.h"
#include "reports/school.h"
#include "shell/rights.h"
#include "staff/personnel.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>

namespace calvenor::reports {

namespace {

// Every string of these reports is translated under one shared context, so a translator finds them
// all together.
QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::reports::StaffReports", text);
}

// Quotes a column or table name through Store::q, so names with spaces or accents such as "Code
// personnel" or "Visite médicale" can go straight into the SQL text.
QString q(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

// Hours are stored as a decimal count. Decimal_to_heure turns them into hours-and-minutes text,
// which the staff module then normalises for display.
QString hoursText(float hours)
{
    return staff::normaliseHoursText(Decimal_to_heure(hours), true);
}

QString shareText(double share)
{
    // The share is a fraction rounded to a whole percentage: 1 gives "100 %", 0.8 gives "80 %" and
    // 0.333 gives "33 %".
    return QString::number(qRound(share * 100)) + QStringLiteral(" %");
}

QString joinLines(const QStringList &lines)
{
    // Each line is trimmed and blank lines are dropped. An empty second address line adds nothing,
    // and neither does a postcode-and-town line whose two parts are empty, since its lone space
    // trims to nothing.
    QStringList kept;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty())
            kept << l.trimmed();
    return kept.join(QLatin1Char('\n'));
}

// "2 ans 3 mois", "5 mois", "moins d'un mois"; empty for a date to come.
QString elapsedText(const QDate &since, const QDate &today)
{
    if (!since.isValid() || since > today)
        return QString();
    // Counts whole months elapsed. From day 15 of a month to day 10 of the month 27 months later,
    // the difference is 27, less one because the 10th comes before the 15th. That gives 26,
    // printed as "2 ans 2 mois".
    int months = (today.year() - since.year()) * 12 + today.month() - since.month();
    if (today.day() < since.day())
        --months;
    // Zero months, meaning the same month or a day short of a full month, prints "moins d'un mois"
    // rather than an empty text.
    if (months <= 0)
        return tr("moins d'un mois");
    const int years = months / 12;
    months %= 12;
    QStringList parts;
    if (years > 0)
        parts << (years == 1 ? tr("1 an") : tr("%1 ans").arg(years));
    if (months > 0)
        parts << tr("%1 mois").arg(months);
    return parts.join(QLatin1Char(' '));
}

// The persons the current user may see, by name and first name (accents
// and case aside): the condition and its values for a query on `Personnel`
// aliased `p`, and the note printed when the list is narrowed.
struct Visible {
    QString condition; // "" or " WHERE (...)"
    // Values for the condition's placeholders, in order. They are passed as the query's bound
    // values together with the condition.
    QVariantList bound;
    // Added to the report's notes only when the condition narrows the list.
    QString note;
};

Visible visibleStaff(Store &store, const SharedValues &values)
{
    Visible v;
    // categoryCondition appends its values to v.bound and returns the condition text. An empty
    // text leaves the list unrestricted, so there is neither a WHERE clause nor a note.
    const QString c = categoryCondition(store, QStringLiteral("p.") + q("Id_categorie"), v.bound, values);
    if (!c.isEmpty()) {
        v.condition = QStringLiteral(" WHERE ") + c;
        v.note = tr("Personnels des catégories que vous êtes autorisé(e) à consulter.");
    }
    return v;
}

// A person as the lists sort them: by name and first name, accents and case
// aside (folded once, not at each comparison).
struct PersonKey {
    QString nom, prenom;
    // The person's code is the last tie-breaker. Two persons whose folded names are equal still
    // sort in a fixed order and stay in separate groups.
    qint64 code = 0;
    QString foldedNom, foldedPrenom;
    PersonKey() = default;
    // The folded forms read `nom` and `prenom` after they have been moved in. This works because
    // members are initialised in declaration order, and both are declared before the folded ones.
    PersonKey(QString n, QString p, qint64 c)
        : nom(std::move(n)), prenom(std::move(p)), code(c), foldedNom(persons::foldForSearch(nom)), foldedPrenom(persons::foldForSearch(prenom))
    {
    }
};

// A strict ordering: folded name, then folded first name, then code. It returns false for the same
// person, as std::stable_sort requires.
bool before(const PersonKey &a, const PersonKey &b)
{
    if (a.foldedNom != b.foldedNom)
        return a.foldedNom < b.foldedNom;
    if (a.foldedPrenom != b.foldedPrenom)
        return a.foldedPrenom < b.foldedPrenom;
    return a.code < b.code;
}

QString personHeading(const PersonKey &p)
{
    // The second trim removes the space left when either the name or the first name is blank.
    return (p.nom.trimmed() + QLatin1Char(' ') + p.prenom.trimmed()).trimmed();
}

// A register: one group per person, the person's rows by start.
struct RegisterRow {
    PersonKey person;
    QDateTime start;
    // The record's own code. It orders two records of one person that have the same start.
    qint64 key = 0;
    // The printed cells in column order: the first text column, then the start, the end and the
    // remaining text columns.
    QStringList cells;
};

ListReport registerReport(const QString &title, const QString &tableHeading, QList<TableColumn> columns, std::vector<RegisterRow> rows,
                          const QString &emptyText, const QString &countOne, const QString &countMany, const Visible &visible)
{
    // Brings rows together by person in name order, then by start with an unknown start first,
    // then by record code. The grouping loop below relies on each person's rows being adjacent.
    std::stable_sort(rows.begin(), rows.end(), [](const RegisterRow &a, const RegisterRow &b) {
        // Codes are compared first so that two namesakes are never mixed: before() only reaches
        // the code when both folded names are equal.
        if (a.person.code != b.person.code)
            return before(a.person, b.person);
        if (a.start != b.start)
            return !a.start.isValid() || (b.start.isValid() && a.start < b.start);
        return a.key < b.key;
    });
    ListReport r;
    r.title = title;
    r.landscape = true;
    if (!visible.note.isEmpty())
        r.notes << visible.note;
    ReportSection s;
    s.heading = tableHeading;
    s.hasTable = true;
    s.table.columns = std::move(columns);
    s.table.emptyText = emptyText;
    int persons = 0;
    // One group per person, headed by the person and the count of rows.
    qint64 current = -1;
    // A new group opens whenever the code changes. This gives one group per person only because
    // the sort has already put each person's rows together.
    for (const RegisterRow &row : rows) {
        if (row.person.code != current) {
            current = row.person.code;
            ++persons;
            TableGroup g;
            g.heading = personHeading(row.person);
            s.table.groups.append(g);
        }
        s.table.groups.last().rows.append({row.cells, false});
    }
    // Counts are added once every row has been grouped. A person with 3 rows reads "name — 3
    // absences", and countOne is used for exactly one row.
    for (TableGroup &g : s.table.groups) {
        const int n = int(g.rows.size());
        g.heading += QStringLiteral(" — ") + (n == 1 ? countOne : countMany.arg(n));
    }
    // The closing total counts rows and distinct persons, so 5 rows over 2 persons print "5
    // absences pour 2 personnes". An empty register gets no total, only the table's emptyText.
    if (!rows.empty())
        s.closingFields << Field{tr("Total"), (rows.size() == 1 ? countOne : countMany.arg(rows.size())) + tr(" pour ")
                                                  + (persons == 1 ? tr("1 personne") : tr("%1 personnes").arg(persons))};
    r.sections << s;
    return r;
}

} // namespace

// ------------------------------------------------------------------ report 1

ListReport staffFileReport(Store &store, qint64 code)
{
    const std::optional<staff::PersonRecord> found = staff::readPerson(store, code);
    // An unknown code stops the report with a Refusal instead of printing an empty file.
    if (!found)
        throw Refusal(tr("Impression"), tr("La personne n°%1 n'existe pas.").arg(code));
    const staff::PersonRecord &p = *found;
    ListReport r;
    const SchoolIdentity school = readSchool(store);
    r.title = tr("Dossier individuel");
    r.subtitle = (p.civilite.trimmed() + QLatin1Char(' ') + p.prenom.trimmed() + QLatin1Char(' ') + p.nom.trimmed()).trimmed();
    // The school's name and address as a single note line: the lines kept by joinLines are joined
    // with " — " instead of line breaks.
    r.notes << joinLines({school.Libelle, school.Adresse, school.Adresse_2, school.Code_postal + QLatin1Char(' ') + school.ville})
                   .replace(QLatin1Char('\n'), QStringLiteral(" — "));

    QString grade;
    // The grade is stored as a code and its label is read from `Grade`. It stays empty when the
    // person has no grade code.
    if (p.grade) {
        const QVariant g = store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q("Libellé emploi"), q("Grade"), q("Code grade")), {*p.grade});
        grade = Store::text(g);
    }

    ReportSection identity;
    identity.heading = tr("Etat civil");
    identity.fields = {
        {tr("Civilité"), p.civilite},
        {tr("Nom"), p.nom},
        {tr("Prénom"), p.prenom},
        {tr("Date de naissance"), dateText(p.dateNaissance)},
        {tr("Sexe"), p.sexe},
        {tr("N° Insee"), p.insee},
        {tr("Adresse"), joinLines({p.adresse1, p.adresse2, p.codePostal + QLatin1Char(' ') + p.ville})},
        {tr("Téléphone"), p.telephone},
        {tr("Portable"), p.portable},
        {tr("Liste rouge"), yesNo(p.listeRouge)},
        {tr("Situation familiale"), p.situationFamiliale},
        {tr("Profession du conjoint"), p.professionConjoint},
    };
    r.sections << identity;

    ReportSection career;
    career.heading = tr("Emploi et statut");
    career.fields = {
        {tr("Employeur"), p.employeur},
        {tr("Grade"), grade},
        {tr("Fonction"), p.fonction},
        {tr("Diplôme"), p.diplome},
        {tr("Numen ou matricule"), p.numen},
        {tr("Echelon"), p.echelon},
        {tr("Dernière notation"), p.derniereNotation},
        {tr("Date de titularisation"), dateText(p.dateEntreeMinistere)},
        {tr("Entrée dans l'établissement"), dateText(p.dateEntreeEtablissement)},
        {tr("Affectation précédente"), p.affectationPrecedente},
        {tr("Liste d'aptitude"), yesNo(p.listeAptitude)},
        {tr("Tableau d'avancement"), yesNo(p.tableauAvancement)},
    };
    r.sections << career;

    ReportSection hours;
    hours.heading = tr("Temps de travail");
    QString period;
    // The calculation period is printed only when at least one of its bounds is a valid date.
    if (p.debut.isValid() || p.fin.isValid())
        period = tr("du %1 au %2").arg(dateText(p.debut), dateText(p.fin));
    hours.fields = {
        {tr("Titulaire"), yesNo(p.titulaire)},
        {tr("Période de calcul"), period},
        {tr("Quotité"), shareText(p.quotite)},
    };
    // Tenured staff show the annual full-time duration and their theoretical hours. Others show
    // the contractual day length, the monthly leave days and the hours to work.
    if (p.titulaire) {
        hours.fields << Field{tr("Durée annuelle d'un temps plein"), hoursText(p.totalTempsTravailAnnuel)};
        hours.fields << Field{tr("Nombre d'heures théoriques"), hoursText(p.totalHeureTheorique)};
    } else {
        hours.fields << Field{tr("Durée de la journée"), hoursText(p.dureeJourContractuel)};
        // French number formatting with up to 4 significant digits: 2.5 prints "2,5" and 2 prints
        // "2".
        hours.fields << Field{tr("Jours de congés par mois"), QLocale(QLocale::French).toString(double(p.nbreJourCongeMois), 'g', 4)};
        hours.fields << Field{tr("Nombre d'heures à réaliser"), hoursText(p.totalHeureTheorique)};
    }
    hours.fields << Field{tr("Horaire fixe"), yesNo(p.horaireFixe)} << Field{tr("Travail le samedi"), yesNo(p.travailleSamedi)}
                 << Field{tr("Travail de nuit"), yesNo(p.travailNuit)} << Field{tr("Soumis aux astreintes"), yesNo(p.astreinte)};
    r.sections << hours;

    ReportSection health;
    health.heading = tr("Santé et sécurité");
    health.fields = {{tr("Dernière visite médicale"), dateText(p.visiteMedicale)}, {tr("Personne à prévenir en cas d'accident"), p.personneAccident}};
    r.sections << health;

    // The comment section is left out when the comment is blank or only spaces.
    if (!p.commentaire.trimmed().isEmpty()) {
        ReportSection comment;
        comment.heading = tr("Commentaire");
        comment.text = p.commentaire.trimmed();
        r.sections << comment;
    }

    ReportSection history;
    history.heading = tr("Etablissements fréquentés");
    history.hasTable = true;
    history.table.columns = {{tr("Etablissement"), 3}, {tr("Ville"), 2}, {tr("Du"), 1.2, Align::Center}, {tr("Au"), 1.2, Align::Center}, {tr("Durée"), 1.8}};
    history.table.emptyText = tr("Aucun établissement enregistré.");
    // A single headingless group holds every history row, in the order readHistory returns them.
    TableGroup historyRows;
    for (const staff::HistoryEntry &h : staff::readHistory(store, code))
        historyRows.rows.append({{h.etablissement, h.ville, dateText(h.debut), dateText(h.fin), h.dureeTexte.trimmed()}, false});
    history.table.groups << historyRows;
    r.sections << history;

    // Builds one table section from the person's rows in `table`. The query returns start, end,
    // then the text columns, ordered by start and then by the record's key. The first text column
    // is printed before the two dates and the others after them.
    auto periods = [&](const QString &heading, const char *table, const char *key, const char *start, const char *end, QStringList textColumns,
                       QList<TableColumn> columns, const QString &empty, bool withTime) {
        ReportSection s;
        s.heading = heading;
        s.hasTable = true;
        s.table.columns = std::move(columns);
        s.table.emptyText = empty;
        QStringList select;
        for (const QString &c : textColumns)
            select << Store::q(c);
        QSqlQuery rows = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %2, %6")
                                          .arg(q(start), q(end), select.join(QStringLiteral(", ")), q(table), q("Code personnel"), q(key)),
                                      {code});
        TableGroup g;
        while (rows.next()) {
            const QDateTime from = Store::dateTime(rows.value(0));
            const QDateTime to = Store::dateTime(rows.value(1));
            QStringList cells;
            cells << Store::text(rows.value(2)).trimmed();
            // withTime picks date and time, used for absences and authorisations, or the date
            // alone, used for training.
            cells << (withTime ? dateTimeText(from) : dateText(from.date())) << (withTime ? dateTimeText(to) : dateText(to.date()));
            // Text columns after the first sit at query positions 3 onward. With three text
            // columns, those are positions 3 and 4.
            for (int i = 3; i < 2 + textColumns.size(); ++i)
                cells << Store::text(rows.value(i)).trimmed();
            g.rows.append({cells, false});
        }
        s.table.groups << g;
        r.sections << s;
    };
    periods(tr("Autorisations d'absence"), "Autorisation_absence", "Code autorisation", "Debut", "Fin",
            {QStringLiteral("Type"), QStringLiteral("Statut"), QStringLiteral("Motif")},
            {{tr("Type"), 2.1}, {tr("Du"), 1.75, Align::Center}, {tr("Au"), 1.75, Align::Center}, {tr("Statut"), 1.6}, {tr("Motif"), 2.4}},
            tr("Aucune autorisation d'absence."), true);
    periods(tr("Absences"), "Absences", "Code absence", "Debut", "Fin",
            {QStringLiteral("Type"), QStringLiteral("Statut"), QStringLiteral("Motif"), QStringLiteral("Notes")},
            {{tr("Type"), 1.9}, {tr("Du"), 1.75, Align::Center}, {tr("Au"), 1.75, Align::Center}, {tr("Statut"), 1.5}, {tr("Motif"), 1.5}, {tr("Notes"), 1.9}},
            tr("Aucune absence."), true);
    periods(tr("Formations"), "Formation", "Code formation", "Date début", "Date fin",
            {QStringLiteral("Type de formation"), QStringLiteral("Description")},
            {{tr("Type de formation"), 3}, {tr("Du"), 1.2, Align::Center}, {tr("Au"), 1.2, Align::Center}, {tr("Description"), 4}},
            tr("Aucune formation."), false);
    return r;
}

// ------------------------------------------------------------------ report 2

ListReport medicalVisitsReport(Store &store, const QDate &today, const SharedValues &values)
{
    // One visibility result drives both the query's WHERE clause and the note, so the note appears
    // exactly when the list is narrowed.
    const Visible visible = visibleStaff(store, values);
    struct Row {
        PersonKey person;
        QString fonction;
        QDate visit;
        QDate debut, fin;
    };
    std::vector<Row> rows;
    QSqlQuery query = store.select(QStringLiteral("SELECT p.%1, p.%2, p.%3, p.%4, p.%5, p.%6, p.%7 FROM %8 p%9")
                                       .arg(q("Code personnel"), q("Nom"), q("Prénom"), q("Fonction"), q("Visite médicale"), q("Debut"), q("Fin"),
                                            q("Personnel"), visible.condition),
                                   visible.bound);
    while (query.next()) {
        Row r;
        r.person = PersonKey(Store::text(query.value(1)), Store::text(query.value(2)), query.value(0).toLongLong());
        r.fonction = Store::text(query.value(3)).trimmed();
        r.visit = Store::date(query.value(4));
        r.debut = Store::date(query.value(5));
        r.fin = Store::date(query.value(6));
        rows.push_back(r);
    }
    // The persons never seen first, then the oldest visits.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        // An unknown visit sorts before every known one, whatever its person.
        if (a.visit.isValid() != b.visit.isValid())
            return !a.visit.isValid();
        if (a.visit != b.visit)
            return a.visit < b.visit;
        // Same visit date, or no visit on both sides: by name, first name and code.
        return before(a.person, b.person);
    });
    ListReport r;
    r.title = tr("Prochaines visites médicales");
    r.landscape = true;
    r.subtitle = tr("Au %1, de la visite la plus ancienne à la plus récente").arg(longDateText(today));
    if (!visible.note.isEmpty())
        r.notes << visible.note;
    ReportSection s;
    s.hasTable = true;
    s.table.columns = {{tr("Nom"), 2.2}, {tr("Prénom"), 1.8}, {tr("Fonction"), 2.4}, {tr("Contrat"), 2.2, Align::Center},
                       {tr("Dernière visite"), 1.4, Align::Center}, {tr("Depuis"), 1.5}};
    s.table.emptyText = tr("Aucune personne.");
    TableGroup g;
    int never = 0;
    for (const Row &row : rows) {
        QString contract;
        // The contract shows as "start au end" when at least one bound is a valid date, and is
        // otherwise left blank.
        if (row.debut.isValid() || row.fin.isValid())
            contract = tr("%1 au %2").arg(dateText(row.debut), dateText(row.fin));
        // elapsedText returns an empty text for a visit dated after today, so such a row has an
        // empty "Depuis" cell.
        const QString since = row.visit.isValid() ? elapsedText(row.visit, today) : tr("aucune visite enregistrée");
        never += row.visit.isValid() ? 0 : 1;
        g.rows.append({{row.person.nom.trimmed(), row.person.prenom.trimmed(), row.fonction, contract, dateText(row.visit), since}, false});
    }
    s.table.groups << g;
    // Totals appear only for a non-empty list: the number of persons listed and how many of them
    // have no visit recorded.
    if (!rows.empty()) {
        s.closingFields << Field{tr("Personnes"), QString::number(rows.size())};
        s.closingFields << Field{tr("Sans visite enregistrée"), QString::number(never)};
    }
    r.sections << s;
    return r;
}

// ------------------------------------------------------------------ reports 19, 20, 21

namespace {

std::vector<RegisterRow> readRegister(Store &store, const Visible &visible, const char *table, const char *key, const char *start,
                                      const char *end, const QStringList &textColumns, bool withTime)
{
    QStringList select;
    for (const QString &c : textColumns)
        select << QStringLiteral("t.") + Store::q(c);
    // Selects person code, name, first name, record key, start and end, then the text columns from
    // position 6. The visibility condition filters through alias p. It fills %10 in a second arg
    // call because one call takes at most nine strings.
    QSqlQuery query = store.select(QStringLiteral("SELECT p.%1, p.%2, p.%3, t.%4, t.%5, t.%6, %7 FROM %8 t JOIN %9 p ON p.%1 = t.%1%10")
                                       .arg(q("Code personnel"), q("Nom"), q("Prénom"), q(key), q(start), q(end), select.join(QStringLiteral(", ")),
                                            q(table), q("Personnel"))
                                       .arg(visible.condition),
                                   visible.bound);
    std::vector<RegisterRow> rows;
    while (query.next()) {
        RegisterRow r;
        r.person = PersonKey(Store::text(query.value(1)), Store::text(query.value(2)), query.value(0).toLongLong());
        r.key = query.value(3).toLongLong();
        r.start = Store::dateTime(query.value(4));
        const QDateTime to = Store::dateTime(query.value(5));
        r.cells << Store::text(query.value(6)).trimmed();
        r.cells << (withTime ? dateTimeText(r.start) : dateText(r.start.date())) << (withTime ? dateTimeText(to) : dateText(to.date()));
        // The first text column was placed before the dates; the remaining ones follow, read from
        // position 7 onward.
        for (int i = 1; i < textColumns.size(); ++i)
            r.cells << Store::text(query.value(6 + i)).trimmed();
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace

ListReport absenceRegister(Store &store, const SharedValues &values)
{
    // Visibility is computed once and given to both readRegister and registerReport, so the rows
    // shown and the printed note agree.
    const Visible visible = visibleStaff(store, values);
    return registerReport(tr("Registre des absences"), QString(),
                          {{tr("Type"), 2}, {tr("Du"), 1.45, Align::Center}, {tr("Au"), 1.45, Align::Center}, {tr("Statut"), 1.5},
                           {tr("Motif"), 1.6}, {tr("Notes"), 2}},
                          readRegister(store, visible, "Absences", "Code absence", "Debut", "Fin",
                                       {QStringLiteral("Type"), QStringLiteral("Statut"), QStringLiteral("Motif"), QStringLiteral("Notes")}, true),
                          tr("Aucune absence enregistrée."), tr("1 absence"), tr("%1 absences"), visible);
}

ListReport authorisationRegister(Store &store, const SharedValues &values)
{
    const Visible visible = visibleStaff(store, values);
    return registerReport(tr("Registre des autorisations d'absence"), QString(),
                          {{tr("Type"), 2}, {tr("Du"), 1.45, Align::Center}, {tr("Au"), 1.45, Align::Center}, {tr("Statut"), 1.5},
                           {tr("Motif"), 2.2}, {tr("Notes"), 1.4}},
                          readRegister(store, visible, "Autorisation_absence", "Code autorisation", "Debut", "Fin",
                                       {QStringLiteral("Type"), QStringLiteral("Statut"), QStringLiteral("Motif"), QStringLiteral("Notes")}, true),
                          tr("Aucune autorisation d'absence enregistrée."), tr("1 autorisation"), tr("%1 autorisations"), visible);
}

// Training rows have no time of day, so readRegister is asked for dates only. The four columns
// match the two text columns around the two dates.
ListReport trainingRegister(Store &store, const SharedValues &values)
{
    const Visible visible = visibleStaff(store, values);
    return registerReport(tr("Registre des formations"), QString(),
                          {{tr("Type de formation"), 3}, {tr("Du"), 1.2, Align::Center}, {tr("Au"), 1.2, Align::Center}, {tr("Description"), 4.2}},
                          readRegister(store, visible, "Formation", "Code formation", "Date début", "Date fin",
                                       {QStringLiteral("Type de formation"), QStringLiteral("Description")}, false),
                          tr("Aucune formation enregistrée."), tr("1 formation"), tr("%1 formations"), visible);
}

} // namespace calvenor::reports
