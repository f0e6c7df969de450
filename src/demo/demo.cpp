/*
 * Fills an empty database with an invented school, its calendar, reference lists, week templates
 * and staff, reproducibly for a given seed and date. generateDemoSchool builds a Generator whose
 * run() opens one transaction, refuses a database that already holds staff, and then writes, in a
 * fixed order: the school, the palette, three school years and their public holidays, the sectors,
 * places, grades, categories and permanence types, the week templates, the permanence-day models,
 * the staff with their schedules, leave, absences, trainings and on-call weekends, and last the
 * actual hours. Each step reads keys and dates that earlier steps left in Generator's members, so
 * the order cannot change. Every random choice is drawn from one Rng, in code order.
 */
#include "demo/demo.h"

#include "calendar/frenchholidays.h"
#include "calendar/publicholidays.h"
#include "calendar/schoolcalendar.h"
#include "calendar/theoretical.h"
#include "store/timevalues.h"
#include "store/palette.h"
#include "store/store.h"
#include "tracking/actualhours.h"

#include <QHash>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <map>
#include <vector>

namespace calvenor::demo {

using namespace calendar;

namespace {

// ------------------------------------------------------------------ randomness

// A small generator of our own (splitmix64), so that a seed gives the same
// school on every platform and library version.
class Rng {
public:
    // The seed is mixed into the starting state by a multiply and an add, so seed 0 does not start
    // from state 0.
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x1234567ULL) {}
    // Each call adds a fixed step to the state and scrambles the result with xor-shift and
    // multiply rounds. Unsigned 64-bit arithmetic wraps, and the mixing relies on that.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform integer in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // chance(30) is true when a draw from 1..100 is at most 30, so 30 outcomes in 100. chance(0)
    // is never true and chance(100) is always true.
    bool chance(int percent) { return range(1, 100) <= percent; }
    // The list must not be empty, since range(0, -1) would have no valid span.
    template <typename T>
    const T &pick(const std::vector<T> &list) { return list[std::size_t(range(0, int(list.size()) - 1))]; }
    // Index by weights.
    int weighted(const std::vector<int> &weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int r = range(1, total);
        for (int i = 0; i < int(weights.size()); ++i) {
            r -= weights[i];
            if (r <= 0)
                return i;
        }
        // This is only a fallback: with a positive total the loop always returns first.
        return int(weights.size()) - 1;
    }

private:
    // This is the only state. Two generators built with the same seed give the same sequence.
    quint64 m_state;
};

// ------------------------------------------------------------------ calendar

QDate nextWeekday(const QDate &from, int weekday) // on or after
{
    // Moves forward (weekday - dayOfWeek + 7) % 7 days. From a Thursday (4) to a Monday (1) that
    // is (1 - 4 + 7) % 7 = 4 days, and on the same weekday it is 0, so from itself is returned.
    return from.addDays((weekday - from.dayOfWeek() + 7) % 7);
}

// The school year of zone A beginning in September of `y`: each holiday runs
// from the Saturday classes stop to the Monday they resume.
SchoolYear schoolYearDates(int y, bool current)
{
    // For y = 2024: 1 September is a Sunday, so classes start on 2 September. 2 November is a
    // Saturday, so the autumn holiday ends Monday 4 November and starts 16 days earlier, Saturday
    // 19 October. A Monday minus 16 days is always a Saturday, and a Saturday plus 16 days is
    // always a Monday.
    SchoolYear s;
    s.zone = QStringLiteral("A");
    s.anneeEnCours = current;
    s.debutAnnee = nextWeekday(QDate(y, 9, 1), Qt::Monday);
    s.finToussaint = nextWeekday(QDate(y, 11, 2), Qt::Monday);
    s.debutToussaint = s.finToussaint.addDays(-16);
    s.finNoel = nextWeekday(QDate(y + 1, 1, 2), Qt::Monday);
    s.debutNoel = s.finNoel.addDays(-16);
    s.debutFevrier = nextWeekday(QDate(y + 1, 2, 7), Qt::Saturday);
    s.finFevrier = s.debutFevrier.addDays(16);
    s.debutPaques = nextWeekday(QDate(y + 1, 4, 4), Qt::Saturday);
    s.finPaques = s.debutPaques.addDays(16);
    s.finAnnee = nextWeekday(QDate(y + 1, 7, 1), Qt::Saturday);
    return s;
}

qint64 rgb(int r, int g, int b)
{
    // Red goes in the low byte and blue in the high byte. For example, rgb(255, 214, 130) =
    // 130*65536 + 214*256 + 255 = 8574719.
    return qint64(b) * 65536 + qint64(g) * 256 + r;
}

// ------------------------------------------------------------------ weeks

enum Sector { SRestauration, SEntretien, SMaintenance, SAccueil, SNuit, SLingerie, SPause, SectorCount };
// These enumerators index m_sectors and m_places once writeReferenceLists has filled them.
// SectorCount and PlaceCount size those vectors.
enum Place { PCuisine, PSelf, PBatA, PBatB, PInternat, PLoge, PExterieurs, PGymnase, PlaceCount };

// One line of a week template. The day field is overwritten by addDays. majoration weighs the
// duration in totals, and work = false marks a pause, which totals leave out.
struct Activity {
    int day;          // 1 = Monday ... 7 = Sunday
    QTime start;
    QTime end;
    QString description;
    Sector sector;
    Place place;
    float majoration = 1;
    bool work = true;

    // Stored duration: end - start, or across midnight for a night activity.
    float duree() const
    {
        // For a night line from 23:00 to 06:00, secsTo gives -25200 seconds, so -420 minutes, plus
        // 1440 makes 1020? No: -420 + 1440 = 1020 would be wrong; secsTo(23:00 to 06:00) is -61200
        // s, so -1020 minutes, plus 1440 gives 420 minutes, seven hours. Equal times give 0.
        int minutes = start.secsTo(end) / 60;
        if (minutes < 0)
            minutes += 24 * 60;
        return Minutes_to_decimal(minutes);
    }
};

// code stays 0 until writeTemplates stores the key of the Modele_semaine row. night marks the
// watch templates.
struct WeekTemplate {
    QString name;
    QString description;
    qint64 colour;
    bool night = false;
    std::vector<Activity> activities = {};
    qint64 code = 0;

    float total() const
    {
        // Adds majoration times duration over the working lines only. For example, maintenance's
        // one-hour round at 1.5 counts as one and a half hours, and the cleaning pause counts for
        // nothing.
        float t = 0;
        for (const Activity &a : activities)
            if (a.work)
                t += a.majoration * a.duree();
        return t;
    }
};

// Shorthand used throughout the templates; minutes default to 0.
QTime t(int h, int m = 0)
{
    return QTime(h, m);
}

// One working day repeated on the given weekdays.
void addDays(WeekTemplate &w, std::initializer_list<int> days, const std::vector<Activity> &day)
{
    // Each line is copied, so the shared day vector keeps day 0 and each weekday receives its own
    // rows.
    for (int d : days)
        for (Activity a : day) {
            a.day = d;
            w.activities.push_back(a);
        }
}

// The order must match kPosts and the vector buildTemplates returns, because writeStaff uses one
// post index for both and compares it with Cuisine, Maintenance and Veille.
enum Post { Cuisine, Entretien, Maintenance, Accueil, Veille, Lingerie, PostCount };

// The templates of a post: full-time weeks A and B (alternating), a four-day
// week for 70 to 85 % shares, a half-time week.
struct PostTemplates {
    // Full-time weeks A and B, the four-day week and the half-time week of one post.
    WeekTemplate fullA, fullB, partial, half;
};

std::vector<PostTemplates> buildTemplates()
{
    // Sized to PostCount and filled by Post index, so posts[Cuisine] matches kPosts[0].
    std::vector<PostTemplates> posts(PostCount);
    // The twenty-minute morning pause of the cleaning team is not working time (work = false) and
    // is filed under the pause sector.
    const Activity pause{0, t(10), t(10, 20), QStringLiteral("Pause"), SPause, PBatA, 1, false};

    { // Kitchen
        PostTemplates &p = posts[Cuisine];
        const std::vector<Activity> day = {
            {0, t(6, 30), t(11, 30), QStringLiteral("Préparation des repas"), SRestauration, PCuisine},
            {0, t(11, 30), t(14, 30), QStringLiteral("Service du déjeuner"), SRestauration, PSelf},
            {0, t(14, 30), t(15), QStringLiteral("Nettoyage de la cuisine"), SEntretien, PCuisine},
        };
        const std::vector<Activity> wednesday = {
            {0, t(6, 30), t(11, 30), QStringLiteral("Préparation des repas"), SRestauration, PCuisine},
            {0, t(11, 30), t(13, 30), QStringLiteral("Service du déjeuner"), SRestauration, PSelf},
        };
        p.fullA = {QStringLiteral("Cuisine - semaine A"), QStringLiteral("Restauration : semaine type"), rgb(255, 214, 130)};
        addDays(p.fullA, {1, 2, 4, 5}, day);
        addDays(p.fullA, {3}, wednesday);
        p.fullB = {QStringLiteral("Cuisine - semaine B"), QStringLiteral("Restauration : semaine avec samedi matin"), rgb(250, 190, 90)};
        addDays(p.fullB, {1, 2, 4, 5}, day);
        addDays(p.fullB, {3}, wednesday);
        addDays(p.fullB, {6}, {{0, t(7, 30), t(11, 30), QStringLiteral("Petit-déjeuner et brunch de l'internat"), SRestauration, PSelf}});
        p.partial = {QStringLiteral("Cuisine - 4 jours"), QStringLiteral("Restauration : temps partiel sur quatre jours"), rgb(255, 226, 165)};
        addDays(p.partial, {1, 2, 4, 5}, day);
        p.half = {QStringLiteral("Cuisine - mi-temps"), QStringLiteral("Restauration : service du midi"), rgb(255, 238, 195)};
        addDays(p.half, {1, 2, 3, 4, 5}, {{0, t(10), t(14), QStringLiteral("Service du déjeuner et plonge"), SRestauration, PSelf}});
    }
    { // Cleaning
        PostTemplates &p = posts[Entretien];
        const std::vector<Activity> morning = {
            {0, t(6), t(10), QStringLiteral("Entretien des salles de cours"), SEntretien, PBatA},
            pause,
            {0, t(10, 20), t(14, 50), QStringLiteral("Entretien des circulations et sanitaires"), SEntretien, PBatB},
        };
        const std::vector<Activity> evening = {
            {0, t(12), t(16), QStringLiteral("Entretien de l'internat"), SEntretien, PInternat},
            {0, t(16, 20), t(20, 20), QStringLiteral("Entretien des salles après les cours"), SEntretien, PBatA},
        };
        p.fullA = {QStringLiteral("Entretien - matin"), QStringLiteral("Entretien : équipe du matin"), rgb(170, 220, 250)};
        addDays(p.fullA, {1, 2, 3, 4, 5}, morning);
        p.fullB = {QStringLiteral("Entretien - soir"), QStringLiteral("Entretien : équipe du soir"), rgb(135, 190, 235)};
        addDays(p.fullB, {1, 2, 4, 5}, evening);
        addDays(p.fullB, {3}, {{0, t(12), t(16), QStringLiteral("Entretien du gymnase"), SEntretien, PGymnase},
                               {0, t(16, 20), t(20, 20), QStringLiteral("Entretien des salles après les cours"), SEntretien, PBatA}});
        p.partial = {QStringLiteral("Entretien - 4 jours"), QStringLiteral("Entretien : temps partiel sur quatre jours"), rgb(195, 232, 255)};
        addDays(p.partial, {1, 2, 4, 5}, morning);
        p.half = {QStringLiteral("Entretien - mi-temps"), QStringLiteral("Entretien : matinées"), rgb(215, 240, 255)};
        addDays(p.half, {1, 2, 3, 4, 5}, {{0, t(6), t(10), QStringLiteral("Entretien des salles de cours"), SEntretien, PBatA}});
    }
    { // Maintenance
        PostTemplates &p = posts[Maintenance];
        const std::vector<Activity> day = {
            {0, t(8), t(12), QStringLiteral("Maintenance courante"), SMaintenance, PBatA},
            {0, t(13), t(17, 30), QStringLiteral("Travaux et dépannages"), SMaintenance, PExterieurs},
        };
        const std::vector<Activity> friday = {
            {0, t(8), t(12), QStringLiteral("Maintenance courante"), SMaintenance, PBatB},
            {0, t(13), t(16), QStringLiteral("Espaces verts"), SMaintenance, PExterieurs},
        };
        p.fullA = {QStringLiteral("Maintenance - semaine type"), QStringLiteral("Maintenance des bâtiments"), rgb(144, 238, 144)};
        addDays(p.fullA, {1, 2, 3, 4}, day);
        addDays(p.fullA, {5}, friday);
        // fullB starts as a copy of fullA's five days and then gains a one-hour safety round from
        // Monday to Thursday at majoration 1.5, under its own name and colour.
        p.fullB = p.fullA;
        p.fullB.name = QStringLiteral("Maintenance - semaine d'astreinte");
        p.fullB.description = QStringLiteral("Maintenance : semaine avec ronde de sécurité");
        p.fullB.colour = rgb(110, 210, 110);
        addDays(p.fullB, {1, 2, 3, 4}, {{0, t(17, 30), t(18, 30), QStringLiteral("Ronde de sécurité"), SMaintenance, PExterieurs, 1.5f}});
        p.partial = {QStringLiteral("Maintenance - 4 jours"), QStringLiteral("Maintenance : temps partiel"), rgb(190, 245, 190)};
        addDays(p.partial, {1, 2, 3, 4}, day);
        p.half = {QStringLiteral("Maintenance - mi-temps"), QStringLiteral("Maintenance : matinées"), rgb(210, 250, 210)};
        addDays(p.half, {1, 2, 3, 4, 5}, {{0, t(8), t(12), QStringLiteral("Maintenance courante"), SMaintenance, PBatA}});
    }
    { // Reception
        PostTemplates &p = posts[Accueil];
        const std::vector<Activity> day = {
            {0, t(7), t(12), QStringLiteral("Accueil et standard"), SAccueil, PLoge},
            {0, t(13), t(17), QStringLiteral("Accueil, courrier et colis"), SAccueil, PLoge},
        };
        p.fullA = {QStringLiteral("Accueil - semaine type"), QStringLiteral("Loge : accueil du public"), rgb(255, 255, 153)};
        addDays(p.fullA, {1, 2, 4, 5}, day);
        addDays(p.fullA, {3}, {{0, t(7), t(12, 30), QStringLiteral("Accueil et standard"), SAccueil, PLoge}});
        // A plain copy keeps fullA's name, so writeTemplates writes it once and both weeks share
        // one code.
        p.fullB = p.fullA;
        p.partial = {QStringLiteral("Accueil - 4 jours"), QStringLiteral("Loge : temps partiel"), rgb(255, 255, 190)};
        addDays(p.partial, {1, 2, 4, 5}, day);
        p.half = {QStringLiteral("Accueil - mi-temps"), QStringLiteral("Loge : après-midi"), rgb(255, 255, 215)};
        addDays(p.half, {1, 2, 3, 4, 5}, {{0, t(13), t(17), QStringLiteral("Accueil, courrier et colis"), SAccueil, PLoge}});
    }
    { // Night watch: a night is written on the weekday it starts.
        PostTemplates &p = posts[Veille];
        // The 23:00 to 06:00 watch crosses midnight, and Activity::duree turns it into seven
        // hours. All three lines stay on the weekday the night starts.
        const std::vector<Activity> night = {
            {0, t(21), t(23), QStringLiteral("Coucher des internes et ronde"), SNuit, PInternat},
            {0, t(23), t(6), QStringLiteral("Veille de nuit"), SNuit, PInternat, 1.1f},
            {0, t(6), t(7), QStringLiteral("Lever des internes"), SNuit, PInternat},
        };
        p.fullA = {QStringLiteral("Veille de nuit - 4 nuits"), QStringLiteral("Internat : veille du dimanche au mercredi"), rgb(200, 180, 255), true};
        // Days 7, 1, 2 and 3 are the nights starting Sunday through Wednesday.
        addDays(p.fullA, {7, 1, 2, 3}, night);
        p.fullB = {QStringLiteral("Veille de nuit - 4 nuits (lundi)"), QStringLiteral("Internat : veille du lundi au jeudi"), rgb(170, 150, 240), true};
        addDays(p.fullB, {1, 2, 3, 4}, night);
        p.partial = {QStringLiteral("Veille de nuit - 3 nuits"), QStringLiteral("Internat : temps partiel"), rgb(215, 195, 255), true};
        addDays(p.partial, {7, 1, 2}, night);
        p.half = {QStringLiteral("Veille de nuit - 2 nuits"), QStringLiteral("Internat : mi-temps"), rgb(235, 225, 255), true};
        addDays(p.half, {7, 1}, night);
    }
    { // Linen room
        PostTemplates &p = posts[Lingerie];
        const std::vector<Activity> day = {
            {0, t(7, 30), t(12), QStringLiteral("Lingerie : lavage et repassage"), SLingerie, PInternat},
            {0, t(12, 45), t(16, 15), QStringLiteral("Lingerie : distribution du linge"), SLingerie, PInternat},
        };
        p.fullA = {QStringLiteral("Lingerie - semaine type"), QStringLiteral("Lingerie de l'internat"), rgb(240, 200, 245)};
        addDays(p.fullA, {1, 2, 3, 4, 5}, day);
        // As at reception, fullB is the same week under the same name, written once.
        p.fullB = p.fullA;
        p.partial = {QStringLiteral("Lingerie - 4 jours"), QStringLiteral("Lingerie : temps partiel"), rgb(245, 215, 250)};
        addDays(p.partial, {1, 2, 4, 5}, day);
        p.half = {QStringLiteral("Lingerie - mi-temps"), QStringLiteral("Lingerie : matinées"), rgb(250, 228, 252)};
        addDays(p.half, {1, 2, 3, 4, 5}, {{0, t(7, 30), t(11, 30), QStringLiteral("Lingerie : lavage et repassage"), SLingerie, PInternat}});
    }
    return posts;
}

// ------------------------------------------------------------------ staff

const std::vector<QString> kWomen = {
    QStringLiteral("Marie"), QStringLiteral("Nathalie"), QStringLiteral("Isabelle"), QStringLiteral("Sylvie"), QStringLiteral("Catherine"),
    QStringLiteral("Sandrine"), QStringLiteral("Valérie"), QStringLiteral("Christine"), QStringLiteral("Véronique"), QStringLiteral("Sophie"),
    QStringLiteral("Céline"), QStringLiteral("Stéphanie"), QStringLiteral("Karine"), QStringLiteral("Laurence"), QStringLiteral("Émilie"),
    QStringLiteral("Aurélie"), QStringLiteral("Julie"), QStringLiteral("Hélène"), QStringLiteral("Brigitte"), QStringLiteral("Martine"),
    QStringLiteral("Fatima"), QStringLiteral("Nadia"), QStringLiteral("Samia"), QStringLiteral("Léa"), QStringLiteral("Chloé"),
    QStringLiteral("Manon"), QStringLiteral("Camille"), QStringLiteral("Anne"), QStringLiteral("Florence"), QStringLiteral("Corinne")};
// pick draws uniformly from these lists, so each first name, surname and street is equally likely.
const std::vector<QString> kMen = {
    QStringLiteral("Jean"), QStringLiteral("Philippe"), QStringLiteral("Michel"), QStringLiteral("Alain"), QStringLiteral("Patrick"),
    QStringLiteral("Nicolas"), QStringLiteral("Christophe"), QStringLiteral("Pierre"), QStringLiteral("Christian"), QStringLiteral("Éric"),
    QStringLiteral("Frédéric"), QStringLiteral("Laurent"), QStringLiteral("Stéphane"), QStringLiteral("David"), QStringLiteral("Pascal"),
    QStringLiteral("Daniel"), QStringLiteral("Thierry"), QStringLiteral("Sébastien"), QStringLiteral("Julien"), QStringLiteral("Olivier"),
    QStringLiteral("Mohamed"), QStringLiteral("Karim"), QStringLiteral("Mehdi"), QStringLiteral("Thomas"), QStringLiteral("Kevin"),
    QStringLiteral("Maxime"), QStringLiteral("Lucas"), QStringLiteral("Bruno"), QStringLiteral("Didier"), QStringLiteral("Gérard")};
// Surnames are upper-cased when a person is written.
const std::vector<QString> kSurnames = {
    QStringLiteral("Martin"), QStringLiteral("Bernard"), QStringLiteral("Thomas"), QStringLiteral("Petit"), QStringLiteral("Robert"),
    QStringLiteral("Richard"), QStringLiteral("Durand"), QStringLiteral("Dubois"), QStringLiteral("Moreau"), QStringLiteral("Laurent"),
    QStringLiteral("Simon"), QStringLiteral("Michel"), QStringLiteral("Lefèvre"), QStringLiteral("Leroy"), QStringLiteral("Roux"),
    QStringLiteral("David"), QStringLiteral("Bertrand"), QStringLiteral("Morel"), QStringLiteral("Fournier"), QStringLiteral("Girard"),
    QStringLiteral("Bonnet"), QStringLiteral("Dupont"), QStringLiteral("Lambert"), QStringLiteral("Fontaine"), QStringLiteral("Rousseau"),
    QStringLiteral("Vincent"), QStringLiteral("Muller"), QStringLiteral("Lefebvre"), QStringLiteral("Faure"), QStringLiteral("André"),
    QStringLiteral("Mercier"), QStringLiteral("Blanc"), QStringLiteral("Guérin"), QStringLiteral("Boyer"), QStringLiteral("Garnier"),
    QStringLiteral("Chevalier"), QStringLiteral("François"), QStringLiteral("Legrand"), QStringLiteral("Gauthier"), QStringLiteral("Garcia"),
    QStringLiteral("Perrin"), QStringLiteral("Robin"), QStringLiteral("Clément"), QStringLiteral("Morin"), QStringLiteral("Nicolas"),
    QStringLiteral("Henry"), QStringLiteral("Roussel"), QStringLiteral("Mathieu"), QStringLiteral("Gautier"), QStringLiteral("Masson"),
    QStringLiteral("Marchand"), QStringLiteral("Duval"), QStringLiteral("Denis"), QStringLiteral("Dumont"), QStringLiteral("Marie"),
    QStringLiteral("Lemaire"), QStringLiteral("Noël"), QStringLiteral("Meyer"), QStringLiteral("Dufour"), QStringLiteral("Meunier"),
    QStringLiteral("Brun"), QStringLiteral("Blanchard"), QStringLiteral("Giraud"), QStringLiteral("Joly"), QStringLiteral("Rivière"),
    QStringLiteral("Lucas"), QStringLiteral("Brunet"), QStringLiteral("Gaillard"), QStringLiteral("Barbier"), QStringLiteral("Arnaud"),
    QStringLiteral("Martinez"), QStringLiteral("Gérard"), QStringLiteral("Roche"), QStringLiteral("Renard"), QStringLiteral("Schmitt"),
    QStringLiteral("Roy"), QStringLiteral("Leroux"), QStringLiteral("Colin"), QStringLiteral("Vidal"), QStringLiteral("Caron"),
    QStringLiteral("Picard"), QStringLiteral("Roger"), QStringLiteral("Fabre"), QStringLiteral("Aubert"), QStringLiteral("Lemoine"),
    QStringLiteral("Renaud"), QStringLiteral("Dumas"), QStringLiteral("Lacroix"), QStringLiteral("Olivier"), QStringLiteral("Philippe"),
    QStringLiteral("Bourgeois"), QStringLiteral("Pierre"), QStringLiteral("Benoît"), QStringLiteral("Rey"), QStringLiteral("Leclerc"),
    QStringLiteral("Payet"), QStringLiteral("Rolland"), QStringLiteral("Leclercq"), QStringLiteral("Guillaume"), QStringLiteral("Lecomte")};
const std::vector<QString> kStreets = {
    QStringLiteral("rue des Tilleuls"), QStringLiteral("avenue de la Gare"), QStringLiteral("rue Victor Hugo"),
    QStringLiteral("chemin des Prés"), QStringLiteral("place de l'Église"), QStringLiteral("rue Jean Jaurès"),
    QStringLiteral("allée des Érables"), QStringLiteral("rue du Moulin"), QStringLiteral("boulevard Pasteur"),
    QStringLiteral("impasse des Lilas")};
// Absence kinds, drawn uniformly for the Type column of Absences.
const std::vector<QString> kAbsenceTypes = {
    QStringLiteral("Arrêt de maladie"), QStringLiteral("Enfant malade"), QStringLiteral("Accident du travail"),
    QStringLiteral("Rendez-vous médical"), QStringLiteral("Convenance personnelle"), QStringLiteral("Décès")};
// Authorisation kinds, drawn uniformly for the Type column of Autorisation_absence.
const std::vector<QString> kAuthorisationTypes = {
    QStringLiteral("Rendez-vous médical"), QStringLiteral("Mariage ou PACS"), QStringLiteral("Déménagement"),
    QStringLiteral("Réunions syndicales"), QStringLiteral("Participation jury concours ou examen"), QStringLiteral("Naissance")};
// A training's type and description, written together into Formation.
struct TrainingKind {
    QString type;
    QString description;
};
const std::vector<TrainingKind> kTrainings = {
    {QStringLiteral("Hygiène alimentaire"), QStringLiteral("Méthode HACCP en restauration collective")},
    {QStringLiteral("Sécurité incendie"), QStringLiteral("Manipulation des extincteurs et évacuation")},
    {QStringLiteral("Habilitation électrique"), QStringLiteral("Habilitation BS - interventions simples")},
    {QStringLiteral("Gestes et postures"), QStringLiteral("Prévention des troubles musculo-squelettiques")},
    {QStringLiteral("Premiers secours"), QStringLiteral("Sauveteur secouriste du travail")},
    {QStringLiteral("Produits d'entretien"), QStringLiteral("Utilisation raisonnée des produits et dosages")}};

// weight is the post's share in the weighted draw of posts. fixedHoursPercent is the chance of a
// fixed weekly planning. onCall brings on-call weekends, and permanenceType is looked up among the
// permanence types by name.
struct PostInfo {
    QString fonction;
    QString category; // name of `Categorie_personnel`
    int weight;       // share of the staff
    int fixedHoursPercent;
    bool onCall;
    QString permanenceType; // `Nom type`
};

// The weights add up to 100 (25 + 38 + 12 + 10 + 6 + 9). The entries follow the Post enum order.
const std::vector<PostInfo> kPosts = {
    {QStringLiteral("Agent de restauration"), QStringLiteral("Restauration"), 25, 5, false, QStringLiteral("SG")},
    {QStringLiteral("Agent d'entretien"), QStringLiteral("Entretien et maintenance"), 38, 5, false, QStringLiteral("SG")},
    {QStringLiteral("Agent de maintenance"), QStringLiteral("Entretien et maintenance"), 12, 30, true, QStringLiteral("S")},
    {QStringLiteral("Agent d'accueil"), QStringLiteral("Accueil et veille"), 10, 80, true, QStringLiteral("C")},
    {QStringLiteral("Veilleur de nuit"), QStringLiteral("Accueil et veille"), 6, 0, false, QStringLiteral("S")},
    {QStringLiteral("Agent de lingerie"), QStringLiteral("Restauration"), 9, 10, false, QStringLiteral("SG")},
};

// Tenured maintenance agents draw indexes 3 to 5, other tenured staff indexes 0 to 2, and everyone
// else takes the last grade.
const std::vector<QString> kGrades = {
    QStringLiteral("Adjoint technique des établissements d'enseignement"),
    QStringLiteral("Adjoint technique principal de 2e classe"),
    QStringLiteral("Adjoint technique principal de 1re classe"),
    QStringLiteral("Agent de maîtrise"),
    QStringLiteral("Agent de maîtrise principal"),
    QStringLiteral("Technicien territorial"),
    QStringLiteral("Agent contractuel"),
};

// ------------------------------------------------------------------ the generator

class Generator {
public:
    // The options are copied and the generator is seeded from options.seed, so every later draw
    // follows from that seed.
    Generator(Store &store, const DemoOptions &options) : m_store(store), m_options(options), m_rng(options.seed) {}

    DemoSummary run()
    {
        // Checked inside the piece of work, under its lock: two generations
        // at once make one school.
        Transaction work(m_store);
        // The lock is taken before the staff count so that a second generation waits and then sees
        // the first one's staff.
        m_store.lockForCheck(QStringLiteral("Calvenor:demo"));
        // Any existing staff makes the whole run fail with DatabaseExists before anything is
        // written, and the transaction is never committed.
        const qint64 staff = m_store.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Store::q(QStringLiteral("Personnel")))).toLongLong();
        if (staff > 0)
            throw StoreError(ErrorCode::DatabaseExists, QStringLiteral("la base contient déjà du personnel"));
        // options.today lets a caller fix the date; otherwise the system date decides the school
        // year.
        const QDate today = m_options.today.isValid() ? m_options.today : QDate::currentDate();
        // The school year starts in August or later. For example, 10 March 2025 gives 2024, while
        // 1 August 2025 gives 2025.
        m_year = today.month() >= 8 ? today.year() : today.year() - 1;
        m_summary.schoolYear = m_year;
        writeSchool();
        writePalette();
        writeCalendar();
        writeReferenceLists();
        writeTemplates();
        writePermanenceModels();
        writeStaff();
        // Public holidays go through Creation_jour_ferie after the staff exists, and its return
        // value is kept as the summary's count.
        m_summary.publicHolidays = Creation_jour_ferie(m_store, 0, false);
        // Actual hours come last, because they are generated from the annual weeks and plannings
        // written just before.
        writeActualHours(today);
        // Only here is the work committed. An exception from any earlier step leaves it
        // uncommitted.
        work.commit();
        return m_summary;
    }

private:
    // Every table and column name goes through Store::q before it is placed in SQL text.
    QString q(const QString &name) const { return Store::q(name); }

    // The hours actually worked, generated for every week of the school year
    // up to the one before last, so that the year view shows them; last week
    // is left to the automatic entry, which the school has switched on, so
    // that the first start offers it.
    void writeActualHours(const QDate &today)
    {
        // Weeks run from the Monday given by mondayOf for 1 September up to, but not including,
        // the Monday of the week before today's. Early in the school year the loop may not run at
        // all.
        const QDate lastWeek = tracking::previousWeek(today).monday;
        for (QDate monday = mondayOf(QDate(m_year, 9, 1)); monday < lastWeek; monday = monday.addDays(7))
            m_summary.actualWeeks += tracking::generateWeekRecords(m_store, monday).persons;
        // The UPDATE has no WHERE, so it sets the flag on every Constantes row.
        m_store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Constantes")), q(QStringLiteral("Saisie_suivi_heure_automatique"))),
                     {true});
    }

    void writeSchool()
    {
        // A single UPDATE sets these columns on every Etablissement row. The values below must
        // keep the same order as this list.
        const QStringList columns = {QStringLiteral("Numéro"), QStringLiteral("Libelle"), QStringLiteral("Adresse"),
                                     QStringLiteral("Adresse 2"), QStringLiteral("Code postal"), QStringLiteral("Ville"),
                                     QStringLiteral("Bureau distributeur"), QStringLiteral("Grade signataire"),
                                     QStringLiteral("Nom signatiare"), QStringLiteral("Grade chef"), QStringLiteral("Nom chef")};
        QStringList sets;
        for (const QString &c : columns)
            sets << q(c) + QStringLiteral(" = ?");
        m_store.exec(QStringLiteral("UPDATE %1 SET %2").arg(q(QStringLiteral("Etablissement")), sets.join(QStringLiteral(", "))),
                     {QStringLiteral("0149999Z"), QStringLiteral("Lycée polyvalent des Tilleuls (démonstration)"),
                      QStringLiteral("12 avenue des Tilleuls"), QStringLiteral("BP 40"), QStringLiteral("14790"),
                      QStringLiteral("Valmont-sur-Orne"), QStringLiteral("Valmont-sur-Orne"), QStringLiteral("Secrétaire générale"),
                      QStringLiteral("Mme Claire Delaunay"), QStringLiteral("Proviseur"), QStringLiteral("M. Henri Castel")});
    }

    // The planning's colours of a new database, also when the demo fills a
    // database made by an older version (whose colours several layers share).
    void writePalette()
    {
        // Each planning layer writes its colour into its own Constantes column, on every row.
        for (const palette::Layer &layer : palette::planningLayers())
            m_store.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(QStringLiteral("Constantes")), q(layer.column)),
                         {qint64(layer.colour)});
    }

    void writeCalendar()
    {
        // Vacances is emptied first, so only the three years written here remain: the year before,
        // the current one (flagged as current) and the next.
        m_store.exec(QStringLiteral("DELETE FROM %1").arg(q(QStringLiteral("Vacances"))));
        std::vector<SchoolYear> years = {schoolYearDates(m_year - 1, false), schoolYearDates(m_year, true),
                                         schoolYearDates(m_year + 1, false)};
        BatchInsert insert(m_store, QStringLiteral("Vacances"),
                           {QStringLiteral("Zone"), QStringLiteral("debut annee"), QStringLiteral("debut toussaint"),
                            QStringLiteral("fin toussaint"), QStringLiteral("debut noel"), QStringLiteral("fin noel"),
                            QStringLiteral("debut fevrier"), QStringLiteral("fin fevrier"), QStringLiteral("debut paques"),
                            QStringLiteral("fin paques"), QStringLiteral("fin annee"), QStringLiteral("annee_en_cours")});
        for (const SchoolYear &y : years)
            insert.add({y.zone, y.debutAnnee, y.debutToussaint, y.finToussaint, y.debutNoel, y.finNoel, y.debutFevrier,
                        y.finFevrier, y.debutPaques, y.finPaques, y.finAnnee, y.anneeEnCours});
        // The calendar is built from the same three years that were written, so its holiday tests
        // match the table. m_current keeps the current year's dates for later steps.
        m_calendar = SchoolCalendar(years);
        m_current = schoolYearDates(m_year, true);

        // The school's public holidays: counted when they fall on a weekday of
        // school time, shown for information otherwise.
        m_store.exec(QStringLiteral("DELETE FROM %1").arg(q(QStringLiteral("Jour_ferie"))));
        BatchInsert holidays(m_store, QStringLiteral("Jour_ferie"),
                             {QStringLiteral("Date"), QStringLiteral("TRAVAIL"), QStringLiteral("Description")});
        for (const FrenchHoliday &h : frenchPublicHolidays(m_year)) {
            // A holiday is counted ("Oui") only on a Monday-to-Friday day that Test_vacance does
            // not place in a school holiday.
            const bool counted = h.date.dayOfWeek() <= 5 && !m_calendar.Test_vacance(h.date);
            holidays.add({h.date, counted ? QStringLiteral("Oui") : QStringLiteral("Non"), h.description});
            // Every holiday's Julian day is kept, counted or not, so later steps can skip holidays
            // when choosing days.
            m_publicHolidays.insert(h.date.toJulianDay());
        }
    }

    qint64 insertSector(const QString &table, const QString &name, const QString &description, qint64 colour)
    {
        // Serves both Secteur_activite and Secteur_geographique, which share these column names.
        // The colour is stored as a double, the sector is shown on the timetable, and the new key
        // comes back from the "Numero secteur" column.
        return m_store.insert(table, {QStringLiteral("Nom"), QStringLiteral("Description"), QStringLiteral("Couleur"), QStringLiteral("Affichage_edt")},
                              {name, description, double(colour), true}, QStringLiteral("Numero secteur"));
    }

    qint64 lookup(const QString &table, const QString &keyColumn, const QString &nameColumn, const QString &name)
    {
        // Callers treat the 0 that toLongLong gives for a missing row as "not found".
        return m_store.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(keyColumn), q(table), q(nameColumn)), {name})
            .toLongLong();
    }

    void writeReferenceLists()
    {
        const QString sa = QStringLiteral("Secteur_activite");
        m_sectors.resize(SectorCount);
        m_sectors[SRestauration] = insertSector(sa, QStringLiteral("Restauration"), QStringLiteral("Cuisine et service des repas"), rgb(255, 214, 130));
        m_sectors[SEntretien] = insertSector(sa, QStringLiteral("Entretien"), QStringLiteral("Entretien des locaux"), rgb(170, 220, 250));
        m_sectors[SMaintenance] = insertSector(sa, QStringLiteral("Maintenance"), QStringLiteral("Maintenance des bâtiments et espaces verts"), rgb(144, 238, 144));
        m_sectors[SAccueil] = insertSector(sa, QStringLiteral("Accueil"), QStringLiteral("Loge, standard et courrier"), rgb(255, 255, 153));
        m_sectors[SNuit] = insertSector(sa, QStringLiteral("Surveillance de nuit"), QStringLiteral("Veille de l'internat"), rgb(200, 180, 255));
        m_sectors[SLingerie] = insertSector(sa, QStringLiteral("Lingerie"), QStringLiteral("Linge de l'internat"), rgb(240, 200, 245));
        // The pause sector is not created: an existing row named " Aucun", leading space included,
        // is looked up instead.
        m_sectors[SPause] = lookup(sa, QStringLiteral("Numero secteur"), QStringLiteral("Nom"), QStringLiteral(" Aucun"));

        const QString sg = QStringLiteral("Secteur_geographique");
        m_places.resize(PlaceCount);
        m_places[PCuisine] = insertSector(sg, QStringLiteral("Cuisine"), QStringLiteral("Cuisine centrale"), rgb(255, 160, 122));
        m_places[PSelf] = insertSector(sg, QStringLiteral("Self"), QStringLiteral("Salle de restauration"), rgb(255, 225, 150));
        m_places[PBatA] = insertSector(sg, QStringLiteral("Bâtiment A"), QStringLiteral("Enseignement général"), rgb(150, 190, 230));
        m_places[PBatB] = insertSector(sg, QStringLiteral("Bâtiment B"), QStringLiteral("Ateliers et laboratoires"), rgb(200, 215, 255));
        m_places[PInternat] = insertSector(sg, QStringLiteral("Internat"), QStringLiteral("Chambres et lingerie"), rgb(221, 160, 221));
        m_places[PLoge] = insertSector(sg, QStringLiteral("Loge"), QStringLiteral("Entrée principale"), rgb(240, 230, 140));
        m_places[PExterieurs] = insertSector(sg, QStringLiteral("Extérieurs"), QStringLiteral("Cours, parkings et espaces verts"), rgb(152, 251, 152));
        m_places[PGymnase] = insertSector(sg, QStringLiteral("Gymnase"), QStringLiteral("Salle de sport"), rgb(180, 200, 255));

        // Keys are pushed in kGrades order, so the grade indexes used in writeStaff hold.
        for (const QString &g : kGrades)
            m_grades.push_back(m_store.insert(QStringLiteral("Grade"), {QStringLiteral("Libellé emploi")}, {g}, QStringLiteral("Code grade")));

        // Six posts share three categories: Restauration, Entretien et maintenance, and Accueil et
        // veille. Each category is inserted only when its first post is met.
        for (const PostInfo &p : kPosts) {
            if (m_categories.contains(p.category))
                continue;
            m_categories.insert(p.category, m_store.insert(QStringLiteral("Categorie_personnel"), {QStringLiteral("Nom"), QStringLiteral("Employeur")},
                                                           {p.category, QStringLiteral("Région")}, QStringLiteral("Id_categorie")));
        }
        // A permanence type is reused when one of that name exists; otherwise it is inserted with
        // its name as comment.
        for (const QString &type : {QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("SG")}) {
            qint64 key = lookup(QStringLiteral("Type_permanence"), QStringLiteral("Numero type"), QStringLiteral("Nom type"), type);
            if (key == 0)
                key = m_store.insert(QStringLiteral("Type_permanence"), {QStringLiteral("Nom type"), QStringLiteral("Commentaire")},
                                     {type, type}, QStringLiteral("Numero type"));
            m_permanenceTypes.insert(type, key);
        }
    }

    void writeTemplates()
    {
        // Each distinct template name becomes one Modele_semaine row. Reception and linen keep
        // fullB under fullA's name, so 24 templates yield 22 rows and templates counts 22.
        m_templates = buildTemplates();
        BatchInsert details(m_store, QStringLiteral("Detail_modele_semaine"),
                            {QStringLiteral("Code semaine"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                             QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                             QStringLiteral("Temps_travail"), QStringLiteral("Numero secteur activite"),
                             QStringLiteral("Numero secteur geographique"), QStringLiteral("Majoration")});
        QHash<QString, qint64> written;
        for (PostTemplates &p : m_templates) {
            // Pointers are used so that the code stored here lands in m_templates, where
            // writeStaff reads it.
            for (WeekTemplate *w : {&p.fullA, &p.fullB, &p.partial, &p.half}) {
                if (written.contains(w->name)) { // a post with a single full-time week
                    w->code = written.value(w->name);
                    continue;
                }
                w->code = m_store.insert(QStringLiteral("Modele_semaine"),
                                         {QStringLiteral("Nom Semaine"), QStringLiteral("Description"), QStringLiteral("Couleur"),
                                          QStringLiteral("Total_semaine"), QStringLiteral("Nuit")},
                                         {w->name, w->description, w->colour, w->total(), w->night}, QStringLiteral("Code semaine"));
                written.insert(w->name, w->code);
                for (const Activity &a : w->activities)
                    details.add({w->code, a.day, a.start, a.end, a.duree(), a.description, a.work, double(m_sectors[a.sector]),
                                 double(m_places[a.place]), a.majoration});
                ++m_summary.templates;
            }
        }
    }

    // Weekdays of school holidays that are not public holidays.
    bool freeHolidayWeekday(const QDate &d) const
    {
        // Combines three tests: a Monday-to-Friday day, inside a school holiday according to
        // Test_vacance, and not one of the public holidays recorded in writeCalendar.
        return d.dayOfWeek() <= 5 && m_calendar.Test_vacance(d) && !m_publicHolidays.contains(d.toJulianDay());
    }

    void writePermanenceModels()
    {
        // The days each category keeps the school open while the pupils are
        // away: three days of the autumn holiday, two at Christmas, two in
        // winter, three in spring, three at the start of the summer and three
        // before the next start.
        std::vector<QDate> days;
        // Walks from `from` one day at a time in the direction of step and keeps days that pass
        // freeHolidayWeekday until count days are taken, giving up 40 days away. For 2024 the
        // autumn walk starts Sunday 20 October and takes 21, 22 and 23 October.
        auto take = [&](QDate from, int count, int step) {
            for (QDate d = from; count > 0 && std::abs(from.daysTo(d)) < 40; d = d.addDays(step))
                if (freeHolidayWeekday(d)) {
                    days.push_back(d);
                    --count;
                }
        };
        take(m_current.debutToussaint.addDays(1), 3, 1);
        // The Christmas days are taken backwards from the Sunday before classes resume, so they
        // are the last days of that holiday.
        take(m_current.finNoel.addDays(-1), 2, -1);
        take(m_current.debutFevrier.addDays(1), 2, 1);
        take(m_current.debutPaques.addDays(1), 3, 1);
        // The summer start walks forward from the day after finAnnee, which is a Saturday.
        take(m_current.finAnnee.addDays(1), 3, 1);
        // The last summer days walk backwards from the day before the next year's start. That year
        // is in m_calendar, so Test_vacance can judge those dates.
        take(schoolYearDates(m_year + 1, false).debutAnnee.addDays(-1), 3, -1);
        // The six walks can interleave, so the days are sorted into date order.
        std::sort(days.begin(), days.end());

        BatchInsert models(m_store, QStringLiteral("Modele_jour_permanence"),
                           {QStringLiteral("Id_categorie_personnel"), QStringLiteral("Jour"), QStringLiteral("Nombres_heures"),
                            QStringLiteral("Commentaire"), QStringLiteral("Id_type_permanence"), QStringLiteral("Debut_matin"),
                            QStringLiteral("Fin_matin"), QStringLiteral("Debut_am"), QStringLiteral("Fin_am")});
        // One model set is written per category, taken from that category's first post. For
        // example, Entretien et maintenance gets type "SG" from the cleaning agent, not the
        // maintenance agent's "S", and Accueil et veille gets "C".
        for (const PostInfo &p : kPosts) {
            const qint64 category = m_categories.value(p.category);
            if (m_modelDays.contains(category))
                continue;
            const QString comment = p.category == QLatin1String("Restauration") ? QStringLiteral("Grand nettoyage de la cuisine")
                : p.category == QLatin1String("Accueil et veille")              ? QStringLiteral("Permanence de la loge")
                                                                                : QStringLiteral("Remise en état des locaux");
            const qint64 type = m_permanenceTypes.value(p.permanenceType);
            for (const QDate &d : days)
                models.add({category, d, 7.0f, comment, type, t(8), t(12), t(13), t(16)});
            // The days, comment and type are kept per category key, where writeStaff finds them.
            m_modelDays.insert(category, {days, comment, type});
        }
    }

    struct Contract {
        QDate debut;
        QDate fin;
    };

    // Tenured staff cover 1 September to 31 August and take no draw here. The others draw with
    // weights 40/20/20/20: the full year, September to December, the end of the autumn holiday to
    // six days after finAnnee, or the end of Christmas to 30 June.
    Contract contractFor(bool tenured)
    {
        const QDate start(m_year, 9, 1);
        const QDate end(m_year + 1, 8, 31);
        if (tenured)
            return {start, end};
        switch (m_rng.weighted({40, 20, 20, 20})) {
        case 0:
            return {start, end};
        case 1:
            return {start, QDate(m_year, 12, 31)};
        case 2:
            return {m_current.finToussaint, m_current.finAnnee.addDays(6)};
        default:
            return {m_current.finNoel, QDate(m_year + 1, 6, 30)};
        }
    }

    // A category's permanence days with the comment and type key written beside each.
    struct ModelDays {
        std::vector<QDate> days;
        QString comment;
        qint64 type = 0;
    };

    void writeStaff()
    {
        // The order must match the values list built for each person.
        const QStringList personColumns = {
            QStringLiteral("Civilité"), QStringLiteral("Prénom"), QStringLiteral("Nom"), QStringLiteral("Date de naissance"),
            QStringLiteral("Sexe"), QStringLiteral("Insee"), QStringLiteral("Adresse1"), QStringLiteral("Code postal"),
            QStringLiteral("Ville"), QStringLiteral("Téléphone"), QStringLiteral("Portable"), QStringLiteral("Situation familiale"),
            QStringLiteral("Employeur"), QStringLiteral("Fonction"), QStringLiteral("Echelon"), QStringLiteral("Date entrée ministère"),
            QStringLiteral("Date entrée etablissement"), QStringLiteral("Grade"), QStringLiteral("Numen"), QStringLiteral("Id_categorie"),
            QStringLiteral("Titulaire"), QStringLiteral("Debut"), QStringLiteral("Fin"), QStringLiteral("Quotité"),
            QStringLiteral("Total_temps_travail_annuel"), QStringLiteral("duree_jour_contractuel"), QStringLiteral("Nbre_jour_conge_mois"),
            QStringLiteral("Total_heure_theorique"), QStringLiteral("Contrat_avenir"), QStringLiteral("Horaire fixe"),
            QStringLiteral("Travaille_samedi"), QStringLiteral("Astreinte"), QStringLiteral("travail_nuit"),
            QStringLiteral("vacances_scolaires"), QStringLiteral("Heure libre"), QStringLiteral("Libelle libre"),
            QStringLiteral("Visite médicale"), QStringLiteral("Temp")};

        // The batch inserts are opened once and filled person by person inside the loop.
        BatchInsert annual(m_store, QStringLiteral("Horaire annuel"),
                           {QStringLiteral("Code personnel"), QStringLiteral("Date debut semaine"), QStringLiteral("Code semaine")});
        BatchInsert planning(m_store, QStringLiteral("Planning_hebdo"),
                             {QStringLiteral("Code personnel"), QStringLiteral("Jour semaine"), QStringLiteral("Heure debut"),
                              QStringLiteral("Heure fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                              QStringLiteral("Temps_travail"), QStringLiteral("Numero secteur activite"),
                              QStringLiteral("Numero secteur geographique"), QStringLiteral("Majoration")});
        BatchInsert modifiedDetails(m_store, QStringLiteral("Detail_semaine_modifie"),
                                    {QStringLiteral("Id_semaine_modifie"), QStringLiteral("Jour_semaine"), QStringLiteral("Heure_debut"),
                                     QStringLiteral("Heure_fin"), QStringLiteral("Duree"), QStringLiteral("Description"),
                                     QStringLiteral("Temps_travail"), QStringLiteral("Id_sa"), QStringLiteral("Id_sg"),
                                     QStringLiteral("Majoration")});
        BatchInsert permanence(m_store, QStringLiteral("Jours_travailles"),
                               {QStringLiteral("Code personnel"), QStringLiteral("Jour"), QStringLiteral("nombre heures"),
                                QStringLiteral("Commentaire"), QStringLiteral("Type permanence"), QStringLiteral("Debut_matin"),
                                QStringLiteral("Fin_matin"), QStringLiteral("Debut_am"), QStringLiteral("Fin_am")});
        BatchInsert leave(m_store, QStringLiteral("Vacance_personnel"),
                          {QStringLiteral("Id_personnel"), QStringLiteral("Jour"), QStringLiteral("Demijournee"), QStringLiteral("Duree"),
                           QStringLiteral("Notes"), QStringLiteral("Rtt")});
        BatchInsert absences(m_store, QStringLiteral("Absences"),
                             {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"), QStringLiteral("Fin"),
                              QStringLiteral("Notes"), QStringLiteral("Motif"), QStringLiteral("Statut")});
        BatchInsert authorisations(m_store, QStringLiteral("Autorisation_absence"),
                                   {QStringLiteral("Code personnel"), QStringLiteral("Type"), QStringLiteral("Debut"),
                                    QStringLiteral("Fin"), QStringLiteral("Motif"), QStringLiteral("Statut"), QStringLiteral("Notes")});
        BatchInsert trainings(m_store, QStringLiteral("Formation"),
                              {QStringLiteral("Code personnel"), QStringLiteral("Date début"), QStringLiteral("Date fin"),
                               QStringLiteral("Type de formation"), QStringLiteral("Description")});
        BatchInsert onCall(m_store, QStringLiteral("Astreintes"),
                           {QStringLiteral("Id_personnel"), QStringLiteral("Date_astreinte"), QStringLiteral("Commentaire"),
                            QStringLiteral("duree_astreinte")});

        std::vector<int> postWeights;
        for (const PostInfo &p : kPosts)
            postWeights.push_back(p.weight);

        // Each iteration writes one person and every row that depends on that person's key.
        for (int index = 0; index < m_options.persons; ++index) {
            // Every post is staffed before the shares apply.
            const int post = index < PostCount ? index : m_rng.weighted(postWeights);
            const PostInfo &info = kPosts[std::size_t(post)];
            // Women are drawn with a 20% chance for maintenance and night watch and 70% for the
            // other posts.
            const bool woman = m_rng.chance(post == Maintenance || post == Veille ? 20 : 70);
            const bool tenured = m_rng.chance(75);
            // Tenured staff can draw any share. The zero weights leave others only 1.0, 0.75 or
            // 0.5.
            static const std::vector<float> shares = {1.0f, 0.9f, 0.8f, 0.75f, 0.7f, 0.6f, 0.5f};
            const float quotite = shares[std::size_t(m_rng.weighted(tenured ? std::vector<int>{60, 5, 3, 15, 4, 3, 10}
                                                                              : std::vector<int>{70, 0, 0, 10, 0, 0, 20}))];
            // Night watchers never get fixed hours, and the && skips their draw, so they consume
            // one draw fewer than others here.
            const bool fixedHours = post != Veille && m_rng.chance(info.fixedHoursPercent);
            const bool night = post == Veille;
            const Contract contract = contractFor(tenured);
            const float annualHours = 1607;
            const float dayLength = 7;
            const float leavePerMonth = 2.5f;
            // debt.R0 is stored as Total_heure_theorique.
            const TheoreticalHours debt = Calcul_heures_annuelle_theorique(tenured, dayLength, quotite, annualHours,
                                                                           contract.debut, contract.fin, leavePerMonth);
            const QString prenom = m_rng.pick(woman ? kWomen : kMen);
            const QString nom = m_rng.pick(kSurnames).toUpper();
            // Days are capped at 28, so every month gives a valid date.
            const QDate birth = QDate(m_rng.range(1962, 2001), m_rng.range(1, 12), m_rng.range(1, 28));
            // The entry year is at least 19 years after birth. For example, with a birth in 2001,
            // m_year 2024 and a draw of 10, the entry year is max(2020, 2014) = 2020.
            const QDate entry = QDate(std::max(birth.year() + 19, m_year - m_rng.range(0, 25)), m_rng.range(1, 12), 1);
            // Tenured maintenance agents take grades 3 to 5, other tenured staff 0 to 2, and
            // everyone else the last grade.
            const qint64 grade = tenured ? m_grades[std::size_t(post == Maintenance ? m_rng.range(3, 5) : m_rng.range(0, 2))]
                                         : m_grades.back();
            // The string is built from the sex digit, the two-digit birth year and month, then 14,
            // then two zero-padded draws. For example, a woman born in March 1975 gets a form like
            // "2 75 03 14 042 517".
            const QString insee = QStringLiteral("%1 %2 %3 14 %4 %5")
                                      .arg(woman ? 2 : 1)
                                      .arg(birth.year() % 100, 2, 10, QLatin1Char('0'))
                                      .arg(birth.month(), 2, 10, QLatin1Char('0'))
                                      .arg(m_rng.range(1, 999), 3, 10, QLatin1Char('0'))
                                      .arg(m_rng.range(1, 999), 3, 10, QLatin1Char('0'));
            // A braced list evaluates its elements left to right, so the draws inside keep a fixed
            // order. Travaille_samedi is true only for kitchen staff, and the establishment entry
            // date is 1 September of the later of the entry year and m_year minus a draw.
            const QVariantList values = {
                woman ? QStringLiteral("Mme") : QStringLiteral("M."), prenom, nom, birth, woman ? QStringLiteral("F") : QStringLiteral("M"),
                insee, QStringLiteral("%1 %2").arg(m_rng.range(1, 120)).arg(m_rng.pick(kStreets)), QStringLiteral("14790"),
                QStringLiteral("Valmont-sur-Orne"), QStringLiteral("02 31 %1 %2 %3").arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99)),
                QStringLiteral("06 %1 %2 %3 %4").arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99)).arg(m_rng.range(10, 99)),
                m_rng.chance(55) ? QStringLiteral("Marié") : QStringLiteral("Célibataire"), QStringLiteral("Région"), info.fonction,
                QString::number(m_rng.range(1, 11)), entry, QDate(std::max(entry.year(), m_year - m_rng.range(0, 12)), 9, 1), grade,
                QStringLiteral(" "), m_categories.value(info.category), tenured, contract.debut, contract.fin, quotite, annualHours,
                dayLength, leavePerMonth, debt.R0, false, fixedHours, post == Cuisine, info.onCall, night, false, 0.0f,
                QString(QLatin1String("")), QDate(m_year - 1, m_rng.range(1, 12), m_rng.range(1, 28)), QStringLiteral("A")};
            // The new person's key ties together every row added below.
            const qint64 code = m_store.insert(QStringLiteral("Personnel"), personColumns, values, QStringLiteral("Code personnel"));
            ++m_summary.persons;

            const PostTemplates &templates = m_templates[std::size_t(post)];
            // A share of 0.9 or more takes full week A, 0.7 to below 0.9 the four-day week, and
            // less than that the half-time week. For example, 0.75 gives partial and 0.6 gives
            // half.
            const WeekTemplate &usual = quotite >= 0.9f ? templates.fullA : quotite >= 0.7f ? templates.partial : templates.half;

            // Weeks: the template of each week that has school days; the
            // cleaning and kitchen teams alternate their two full-time weeks.
            std::vector<std::pair<QDate, const WeekTemplate *>> weeks;
            int weekNumber = 0;
            // A week is kept when any of its five weekdays is outside the school holidays.
            // weekNumber counts every week, kept or not, and adding index makes neighbouring
            // full-time persons take opposite weeks A and B.
            for (QDate monday = mondayOf(contract.debut); monday <= contract.fin; monday = monday.addDays(7), ++weekNumber) {
                bool schoolWeek = false;
                for (int d = 0; d < 5 && !schoolWeek; ++d)
                    schoolWeek = !m_calendar.Test_vacance(monday.addDays(d));
                if (!schoolWeek)
                    continue;
                const WeekTemplate *w = &usual;
                // Only full-time persons alternate. Where fullB is a copy of fullA, both carry the
                // same code.
                if (&usual == &templates.fullA && (weekNumber + index) % 2 == 1)
                    w = &templates.fullB;
                weeks.push_back({monday, w});
            }
            // A fixed-hours person gets the usual template copied once into Planning_hebdo and no
            // annual or modified weeks.
            if (fixedHours) {
                for (const Activity &a : usual.activities)
                    planning.add({code, a.day, a.start, a.end, a.duree(), a.description, a.work, double(m_sectors[a.sector]),
                                  double(m_places[a.place]), a.majoration});
            } else {
                // Otherwise each kept week becomes an Horaire annuel row pointing at its
                // template's code.
                for (const auto &[monday, w] : weeks)
                    annual.add({code, monday, w->code});
                m_summary.annualWeeks += int(weeks.size());
                writeModifiedWeeks(code, weeks, modifiedDetails);
            }

            // Permanence days of the category within the contract, and now and
            // then one more for the person.
            QSet<qint64> taken;
            // The category's model days are the starting list, shared by everyone in that
            // category.
            const ModelDays &model = m_modelDays.value(m_categories.value(info.category));
            std::vector<QDate> days = model.days;
            // In 30% of cases one more day, 2 to 12 days after debutNoel, is added when it is a
            // free holiday weekday.
            if (m_rng.chance(30)) {
                const QDate extra = m_current.debutNoel.addDays(m_rng.range(2, 12));
                if (freeHolidayWeekday(extra))
                    days.push_back(extra);
            }
            for (const QDate &d : days) {
                // Days outside the contract are skipped, and so is an extra day that repeats a
                // model day.
                if (d < contract.debut || d > contract.fin || taken.contains(d.toJulianDay()))
                    continue;
                // A share of 0.8 or more works the full 7 hours; smaller shares work 3.5.
                permanence.add({code, d, quotite >= 0.8f ? 7.0f : 3.5f, model.comment, model.type, t(8), t(12), t(13), t(16)});
                taken.insert(d.toJulianDay());
                ++m_summary.permanenceDays;
            }

            // RTT and leave days during the school holidays.
            const int rtt = quotite >= 0.8f ? m_rng.range(3, 8) : m_rng.range(0, 2);
            const int leaveDays = m_rng.range(2, 10);
            std::vector<QDate> holidayDays;
            // The candidates are the free holiday weekdays of the contract that are not already
            // permanence days.
            for (QDate d = contract.debut; d <= contract.fin; d = d.addDays(1))
                if (freeHolidayWeekday(d) && !taken.contains(d.toJulianDay()))
                    holidayDays.push_back(d);
            // Days are drawn without replacement. The first rtt picks are RTT and the rest are
            // leave, and the loop stops early if the candidates run out.
            for (int i = 0; i < rtt + leaveDays && !holidayDays.empty(); ++i) {
                const std::size_t at = std::size_t(m_rng.range(0, int(holidayDays.size()) - 1));
                const QDate d = holidayDays[at];
                holidayDays.erase(holidayDays.begin() + std::ptrdiff_t(at));
                const bool isRtt = i < rtt;
                // Only leave days can be half days, with a 15% chance each, and a half day is
                // recorded as 3.5 hours.
                const bool half = !isRtt && m_rng.chance(15);
                leave.add({code, d, half, half ? 3.5f : 7.0f, isRtt ? QStringLiteral("RTT") : QStringLiteral("Congé annuel"), isRtt});
                taken.insert(d.toJulianDay());
                isRtt ? ++m_summary.rttDays : ++m_summary.leaveDays;
            }

            // A few absences, authorisations, training days during school time.
            auto schoolDay = [&]() {
                for (int tries = 0; tries < 50; ++tries) {
                    const QDate d = contract.debut.addDays(m_rng.range(0, int(contract.debut.daysTo(contract.fin))));
                    if (d.dayOfWeek() <= 5 && !m_calendar.Test_vacance(d) && !m_publicHolidays.contains(d.toJulianDay()))
                        return d;
                }
                return QDate();
            };
            // A person has 0, 1 or 2 absences, with weights 55, 30 and 15.
            const int absenceCount = m_rng.weighted({55, 30, 15});
            for (int i = 0; i < absenceCount; ++i) {
                const QDate d = schoolDay();
                if (!d.isValid())
                    continue;
                const bool half = m_rng.chance(20);
                // A half-day absence runs from 8:00 to 12:00. A full absence runs from midnight to
                // 23:59:59 of a day 0 to 4 days later, weighted 50, 25, 10, 10 and 5.
                const QDateTime from(d, half ? t(8) : t(0));
                const QDateTime to = half ? QDateTime(d, t(12)) : QDateTime(d.addDays(m_rng.weighted({50, 25, 10, 10, 5})), QTime(23, 59, 59));
                absences.add({code, m_rng.pick(kAbsenceTypes), from, to, QString(QLatin1String("")), QStringLiteral(" "),
                              m_rng.chance(80) ? QStringLiteral("Sans récupération") : QStringLiteral("Avec récupération")});
                ++m_summary.absences;
            }
            // One chance in four of a single authorisation, from 14:00 to 16:30, with its status
            // drawn by weight.
            if (m_rng.chance(25)) {
                const QDate d = schoolDay();
                if (d.isValid()) {
                    static const std::vector<QString> statuses = {QStringLiteral("Sans récupération"), QStringLiteral("Avec récupération"),
                                                                  QStringLiteral("Refusé"), QStringLiteral("Congés sans soldes")};
                    authorisations.add({code, m_rng.pick(kAuthorisationTypes), QDateTime(d, t(14)), QDateTime(d, t(16, 30)),
                                        QStringLiteral("Demande écrite remise au secrétariat"),
                                        statuses[std::size_t(m_rng.weighted({50, 30, 10, 10}))], QString(QLatin1String(""))});
                    ++m_summary.authorisations;
                }
            }
            // One chance in four of a training, from 9:00 on the chosen day to 17:00 on the same
            // day or up to two days later.
            if (m_rng.chance(25)) {
                const QDate d = schoolDay();
                if (d.isValid()) {
                    const TrainingKind &k = m_rng.pick(kTrainings);
                    const int length = m_rng.range(0, 2);
                    trainings.add({code, QDateTime(d, t(9)), QDateTime(d.addDays(length), t(17)), k.type, k.description});
                    ++m_summary.trainings;
                }
            }

            // On-call weekends: one in four, shifted from person to person.
            if (info.onCall) {
                // Weekends are numbered from the first Saturday on or after the contract start.
                // The one at (weekend + index) % 4 == 0 is kept, so index 2 gets weekends 2, 6, 10
                // and so on.
                int weekend = 0;
                for (QDate sat = nextWeekday(contract.debut, Qt::Saturday); sat < contract.fin; sat = sat.addDays(7), ++weekend) {
                    if ((weekend + index) % 4 != 0)
                        continue;
                    // One row per weekend, on its Saturday.
                    onCall.add({code, sat, QStringLiteral("Astreinte du week-end"), 7.0f});
                    ++m_summary.onCallDays;
                }
            }
        }
    }

    // A week or two changed for the person alone: an open day on Saturday,
    // or a Friday afternoon given back.
    void writeModifiedWeeks(qint64 code, const std::vector<std::pair<QDate, const WeekTemplate *>> &weeks,
                            BatchInsert &details)
    {
        // Fewer than four weeks skips the draw entirely, because of short-circuiting. Otherwise
        // the person has a 30% chance of one or two changed weeks.
        if (weeks.size() < 4 || !m_rng.chance(30))
            return;
        const int count = m_rng.range(1, 2);
        QSet<qint64> used;
        for (int i = 0; i < count; ++i) {
            // The pick leaves out the first and last kept weeks. Picking the same week twice skips
            // the second pick, so two draws can yield one changed week.
            const auto &[monday, w] = weeks[std::size_t(m_rng.range(1, int(weeks.size()) - 2))];
            if (used.contains(monday.toJulianDay()))
                continue;
            used.insert(monday.toJulianDay());
            std::vector<Activity> activities = w->activities;
            QString comment;
            if (m_rng.chance(50)) {
                comment = QStringLiteral("Journée portes ouvertes le samedi");
                // The open day adds a Saturday morning from 8:00 to 12:30 at reception in building
                // A.
                activities.push_back({6, t(8), t(12, 30), QStringLiteral("Journée portes ouvertes"), SAccueil, PBatA});
            } else {
                comment = QStringLiteral("Vendredi après-midi rendu (récupération)");
                // Every Friday line starting at noon or later is removed from the copied week.
                activities.erase(std::remove_if(activities.begin(), activities.end(),
                                                [](const Activity &a) { return a.day == 5 && a.start >= QTime(12, 0); }),
                                 activities.end());
            }
            // The week's total is computed like WeekTemplate::total, from the changed lines.
            float total = 0;
            for (const Activity &a : activities)
                if (a.work)
                    total += a.majoration * a.duree();
            // The week's row is inserted first, because its key links each detail line.
            const qint64 id = m_store.insert(QStringLiteral("Semaine_modifie"),
                                             {QStringLiteral("Id_personnel"), QStringLiteral("Date_debut_semaine"), QStringLiteral("Commentaire"),
                                              QStringLiteral("Total_semaine")},
                                             {code, monday, comment, total}, QStringLiteral("Id_semaine_modifie"));
            for (const Activity &a : activities)
                details.add({id, a.day, a.start, a.end, a.duree(), a.description, a.work, m_sectors[a.sector], m_places[a.place],
                             a.majoration});
            ++m_summary.modifiedWeeks;
        }
    }

    // Fixed at construction; the store must outlive the generator.
    Store &m_store;
    DemoOptions m_options;
    Rng m_rng;
    int m_year = 0;
    // Holds the three years written by writeCalendar and answers every holiday test.
    SchoolCalendar m_calendar;
    SchoolYear m_current;
    // Julian days of the year's public holidays, filled by writeCalendar.
    QSet<qint64> m_publicHolidays;
    // Sector and place keys indexed by Sector and Place, filled by writeReferenceLists.
    std::vector<qint64> m_sectors;
    std::vector<qint64> m_places;
    std::vector<qint64> m_grades;
    QHash<QString, qint64> m_categories;
    QHash<QString, qint64> m_permanenceTypes;
    // The permanence days per category key, filled by writePermanenceModels and read by
    // writeStaff.
    QHash<qint64, ModelDays> m_modelDays;
    // The templates with their stored codes, filled by writeTemplates.
    std::vector<PostTemplates> m_templates;
    DemoSummary m_summary;
};

} // namespace

DemoSummary generateDemoSchool(Store &store, const DemoOptions &options)
{
    // Each call builds a fresh Generator and runs it once, and any StoreError raised by run
    // reaches the caller.
    return Generator(store, options).run();
}

} // namespace calvenor::demo
