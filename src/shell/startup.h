// The start-up rules of the desktop program that do not need a window: the
// version check against the other workstations, the backup reminder, the
// single-copy guard, and the texts of the questions asked at start and at exit.
#pragma once

#include "store/filelock.h"
#include "store/store.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace calvenor {

// ---------------------------------------------------------------------------
// Texts of the start-up and exit questions. Views show them through
// QCoreApplication::translate(startup_texts::context, ...) (or startupText()).
namespace startup_texts {
inline constexpr const char *context = "Startup";

inline constexpr const char *alreadyRunningTitle = QT_TRANSLATE_NOOP("Startup", "Erreur");
inline constexpr const char *alreadyRunning = QT_TRANSLATE_NOOP("Startup", "Calvenor est déjà lancé.");

inline constexpr const char *accessErrorTitle = QT_TRANSLATE_NOOP("Startup", "Erreur d'accès au données");
// %1: the message of the failure.
inline constexpr const char *accessError = QT_TRANSLATE_NOOP(
    "Startup", "Impossible d'accéder à la base de données : \n%1\n\nSouhaitez vous choisir ou créer une base de données ?");

inline constexpr const char *missingFolderTitle = QT_TRANSLATE_NOOP("Startup", "Dossier introuvable");
// %1: the folder, %2: the file name.
inline constexpr const char *missingFolder = QT_TRANSLATE_NOOP(
    "Startup", "Le dossier « %1 » n'existe pas : la base de données « %2 » ne peut pas y être créée.\n\n"
               "Vérifiez le chemin donné après --db, ou créez d'abord le dossier, puis relancez Calvenor.");

inline constexpr const char *updateTitle = QT_TRANSLATE_NOOP("Startup", "Mise à jour nécessaire");
inline constexpr const char *updateQuestion = QT_TRANSLATE_NOOP(
    "Startup",
    "Un autre utilisateur d'Calvenor utilise une version plus récente du logiciel. Il est fortement recommandé "
    "d'effectuer une mise à jour d'Calvenor.\nSouhaitez vous lancer la mise à jour maintenant ?");
// %1: the running version, %2: the version recorded by another workstation.
inline constexpr const char *updateInstructions = QT_TRANSLATE_NOOP(
    "Startup",
    "Vous utilisez la version %1 de Calvenor ; un autre poste utilise la version %2.\n"
    "La mise à jour se fait en installant la nouvelle version avec son programme d'installation.");

inline constexpr const char *backupTitle = QT_TRANSLATE_NOOP("Startup", "Sauvegarde des données");
inline constexpr const char *backupQuestion = QT_TRANSLATE_NOOP(
    "Startup",
    "La dernière sauvegarde du logiciel date de plus de 7 jours.\nIl est fortement recommandé d'effectuer une "
    "sauvegarde.\nSouhaitez vous la faire maintenant ?");

inline constexpr const char *quitTitle = QT_TRANSLATE_NOOP("Startup", "Sortie du logiciel");
inline constexpr const char *quitQuestion = QT_TRANSLATE_NOOP(
    "Startup", "N'oubliez pas les sauvegardes...\n\nEtes vous sûr de vouloir quitter le logiciel ?");

} // namespace startup_texts

// A start-up text in the user's language.
QString startupText(const char *sourceText);

// ---------------------------------------------------------------------------
// Opening the database.

enum class OpenMode {
    Existing, // a Calvenor database that already exists
    Create,   // a new database at the current schema, with its reference rows
};

// Opens `store` on `config`. Existing: the database must hold the program's
// tables (NotCalvenorDatabase otherwise). Create: the database is made by
// createNewDatabase() (built whole, then put in place only if nothing is
// there), then opened; anything already there is refused (DatabaseExists, or
// NotCalvenorDatabase for another file or another program's tables) and left
// untouched. Throws StoreError; the store is closed on failure.
void openDatabase(Store &store, const ConnectionConfig &config, OpenMode mode);

// ---------------------------------------------------------------------------
// Program versions: major, minor and revision joined by points ("3.0.0").

// The version of this program.
QString runningVersion();

struct ProgramVersion {
    int majeur = 0;
    int mineur = 0;
    int revision = 0;

    // Splits at the points; a missing or unreadable part counts as 0.
    static ProgramVersion parse(const QString &text);
    QString text() const;
};

// True when `stored` is newer than `running`: a greater major number; or the
// same major and a greater minor; or both equal and a greater revision.
bool isNewerVersion(const ProgramVersion &stored, const ProgramVersion &running);
bool isNewerVersion(const QString &stored, const QString &running);

struct VersionCheck {
    bool newer = false;      // another workstation recorded a newer version
    QString storedVersion;   // `Last_version` as read
};

// Test_version's database side. Reads `Last_version` of the Systeme row; when
// it is not newer than `running`, writes `running` there (also when equal).
// When it is newer, nothing is written and the caller asks the question.
VersionCheck Test_version(Store &store, const QString &running = runningVersion());

// ---------------------------------------------------------------------------
// Backup reminder.

// The Systeme settings read by the reminder.
struct BackupSettings {
    bool automatic = true;   // `Sauvegarde_automatique`
    QDateTime lastBackup;    // `Date_derniere_sauvegarde`; null when never made
};
BackupSettings readBackupSettings(Store &store);

// Test_sauvegarde's rule: the reminder is due when the last backup plus seven
// days is earlier than now. Exactly seven days is not yet due; a backup that
// was never recorded (null date) does not remind.
bool backupReminderDue(const QDateTime &lastBackup, const QDateTime &now);

// ---------------------------------------------------------------------------
// Single copy per user on this workstation: a lock held on a file of the
// user's runtime (or temporary) folder. The system gives the lock up when the
// copy that held it ends, however it ends, so a copy that crashed never keeps
// the next one out, whatever process id either gets; the file itself stays
// and only says which process holds it.
class SingleInstance {
public:
    // `key` names the lock; the default is the program's own.
    explicit SingleInstance(const QString &key = QStringLiteral("calvenor"));
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this copy is now the only one; false when another holds it.
    bool acquire();
    void release();
    bool isHeld() const;
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    FileLock m_lock;
};

} // namespace calvenor
