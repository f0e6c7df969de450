/*
 * Builds the printed absence-authorisation request. loadAuthorisationForm reads one authorisation
 * together with its person and that person's rank, then the school's heading row, and fills an
 * AuthorisationForm. The text methods then turn those fields into the form's sentences. Dates are
 * always formatted with a fixed French locale, so the print reads the same on any workstation. The
 * caller supplies the annual hours text, the logo path and today's date; loading formats none of
 * them.
 */
#include "staff/authorisationform.h"

#include "store/workstation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>

namespace calvenor::staff {

namespace {

QString col(const char *name)
{
    return Store::q(QString::fromUtf8(name));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("calvenor::staff::AuthorisationForm", text);
}

const QLocale &french()
{
    // Built once, on the first call, and shared by every formatting call after that.
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

// "lundi 06 octobre 2025 08:00", in French whatever the workstation's language.
QString longDateTime(const QDateTime &dt)
{
    // A missing stored date gives an empty text rather than a formatted invalid date, so the
    // period sentence keeps only its fixed words.
    if (!dt.isValid())
        return QString();
    return french().toString(dt, QStringLiteral("dddd dd MMMM yyyy HH:mm"));
}

} // namespace

QString AuthorisationForm::placeAndDate() const
{
    // The format ends in a space, which gives "Montreuil, le 06 octobre 2025 " exactly as the
    // header shows it.
    return ville + tr(", le ") + french().toString(today, QStringLiteral("dd MMMM yyyy "));
}

QString AuthorisationForm::periodText() const
{
    return tr("Du ") + longDateTime(debut) + tr(" au ") + longDateTime(fin);
}

QString AuthorisationForm::deductedText() const
{
    return tr("sera déduite du volume des ") + annualHours + tr(" heures annualisées");
}

QString AuthorisationForm::notDeductedText() const
{
    return tr("ne sera pas déduite des ") + annualHours + tr(" heures annualisées");
}

QString schoolLogoPath()
{
    const QString path = LireINI(QStringLiteral("Etablissement"), QStringLiteral("Path_logo")).trimmed();
    // A blank setting and a path to a file that does not exist both give an empty path, which the
    // form reads as "no logo".
    return !path.isEmpty() && Fichier_existe(path) ? path : QString();
}

std::optional<AuthorisationForm> loadAuthorisationForm(Store &store, qint64 authorisation,
                                                       const QString &annualHours, const QString &logoPath,
                                                       const QDate &today)
{
    // The person join is inner, so an authorisation whose person row is gone finds no row and the
    // function returns nothing. The rank join is a left join, so a person without a rank still
    // loads.
    QSqlQuery a = store.select(QStringLiteral("SELECT a.%1, a.%2, a.%3, a.%4, a.%5, p.%6, p.%7, p.%8, g.%9 "
                                              "FROM %10 a JOIN %11 p ON p.%12 = a.%12 LEFT JOIN %13 g ON g.%14 = p.%13 "
                                              "WHERE a.%15 = ?")
                                   .arg(col("Type"), col("Motif"), col("Statut"), col("Debut"), col("Fin"),
                                        col("Civilité"), col("Nom"), col("Prénom"), col("Libellé emploi"),
                                        col("Autorisation_absence"), col("Personnel"), col("Code personnel"),
                                        col("Grade"), col("Code grade"), col("Code autorisation")),
                               {authorisation});
    if (!a.next())
        return std::nullopt;
    AuthorisationForm f;
    f.type = Store::text(a.value(0));
    f.motif = Store::text(a.value(1));
    f.statut = Store::text(a.value(2));
    f.debut = Store::dateTime(a.value(3));
    f.fin = Store::dateTime(a.value(4));
    f.civilite = Store::text(a.value(5));
    f.nom = Store::text(a.value(6));
    f.prenom = Store::text(a.value(7));
    // A person with no rank gets a single space here rather than an empty text.
    f.libelleEmploi = a.value(8).isNull() ? QStringLiteral(" ") : Store::text(a.value(8));
    f.annualHours = annualHours;
    f.logoPath = logoPath;
    f.today = today;

    // There is no WHERE clause and only the first row is read. With no school row, the school
    // fields stay empty and the form is still returned.
    QSqlQuery s = store.select(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10")
                                   .arg(col("Libelle"), col("Adresse"), col("Adresse 2"), col("Code postal"),
                                        col("Ville"), col("Grade signataire"), col("Nom signatiare"), col("Grade chef"),
                                        col("Nom chef"), col("Etablissement")));
    if (s.next()) {
        f.libelle = Store::text(s.value(0));
        f.adresse = Store::text(s.value(1));
        f.adresse2 = Store::text(s.value(2));
        f.codePostal = Store::text(s.value(3));
        f.ville = Store::text(s.value(4));
        f.gradeSignataire = Store::text(s.value(5));
        f.nomSignataire = Store::text(s.value(6));
        f.gradeChef = Store::text(s.value(7));
        f.nomChef = Store::text(s.value(8));
    }
    return f;
}

} // namespace calvenor::staff
