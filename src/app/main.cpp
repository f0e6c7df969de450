// The desktop program: start-up in its fixed order, then the main window's
// event loop.
#include "shell/startup.h"
#include "widgets/errorbox.h"
#include "app/mainwindow.h"
#include "app/startupsequence.h"
#include "store/store.h"
#include "store/workstation.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <optional>

using namespace calvenor;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Calvenor"));
    QCoreApplication::setApplicationVersion(runningVersion());

    // Qt's own texts in French: standard buttons read "Oui", "Non", "Annuler".
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Main", "Calvenor : planification du temps de travail des personnels de l'établissement."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dbOption(
        QStringLiteral("db"),
        QCoreApplication::translate("Main",
                                    "Base de données de cette exécution, à la place de celle de la configuration : "
                                    "un fichier (créé s'il n'existe pas, dans un dossier existant) ou une adresse postgresql://..."),
        QCoreApplication::translate("Main", "base"));
    parser.addOption(dbOption);
    parser.process(app);

    installMessageBoxErrorSink();

    SingleInstance instance;
    Store store;
    WorkstationRegistry registry;
    StartupDialogs dialogs;
    StartupSequence startup(dialogs, store, registry);
    std::optional<ConnectionConfig> commandLine;
    if (parser.isSet(dbOption)) {
        // A name the system gives as bytes that are not UTF-8 would reach Qt
        // as another name; a malformed address would reach the default
        // server. Both are refused before anything is opened.
        const QString title = QCoreApplication::translate("Main", "Calvenor");
        for (int i = 1; i < argc; ++i) {
            const QByteArray raw(argv[i]);
            if (QFile::encodeName(QFile::decodeName(raw)) != raw) {
                QMessageBox::critical(nullptr, title,
                                      QCoreApplication::translate("Main", "L'argument n°%1 n'est pas un texte UTF-8 valide : "
                                                                          "un nom de fichier doit s'écrire en UTF-8.")
                                          .arg(i));
                return 2;
            }
        }
        try {
            commandLine = ConnectionConfig::fromLocator(parser.value(dbOption));
        } catch (const StoreError &e) {
            QMessageBox::critical(nullptr, title, e.detail());
            return 2;
        }
    }
    StartupResult result = startup.run(instance, commandLine);
    if (!result.window)
        return result.exitCode;

    return app.exec();
}
