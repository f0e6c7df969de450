// The job-description views: the tab "Fiche de poste" of the staff view (in
// text mode the twelve sections with their previews, the copies from a
// colleague or a template and the document; in document mode the imported
// file), the section editor "Edition ", the two copy dialogs, and the
// templates' list ("Gestion des modèles de fiche de poste") and detail
// ("Détail du modèle de la fiche de poste").
#pragma once

#include "staff/jobdescription.h"

#include <QDialog>
#include <QObject>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;

namespace calvenor {
class Store;
}

namespace calvenor::staff {

class StaffHub;

// The four groups of the outline, each section a read-only box showing the
// first 30 characters of its text and a "Modifier" button.
class JobSectionsPanel : public QWidget {
    Q_OBJECT
public:
    JobSectionsPanel(bool templateCaptions, QWidget *parent = nullptr);
    void setTexts(const JobTexts &texts);
    void setEditable(bool editable);
    QLineEdit *preview(int section) const { return m_previews[std::size_t(section - 1)]; }
    QPushButton *modifyButton(int section) const { return m_buttons[std::size_t(section - 1)]; }

Q_SIGNALS:
    void editRequested(int section);

private:
    std::array<QLineEdit *, kJobSections> m_previews{};
    std::array<QPushButton *, kJobSections> m_buttons{};
};

// `tt` ("Edition "): one section's whole text, saved by "Enregistrer".
class SectionEditorDialog : public QDialog {
    Q_OBJECT
public:
    SectionEditorDialog(Store &store, const JobOwner &owner, int section, QWidget *parent = nullptr);
    QPlainTextEdit *editor() const { return m_editor; }
    // True when the text was written.
    bool saved() const { return m_saved; }

public Q_SLOTS:
    void Enregistrer();
    void reject() override;

private:
    Store &m_store;
    JobOwner m_owner;
    int m_section;
    QPlainTextEdit *m_editor = nullptr;
    QString m_loaded;
    RecordVersion m_version; // of the text as loaded
    bool m_saved = false;
};

// `Dialogue_recup_fiche` ("Choissisez une personne") and
// `Dialogue_recup_fiche_modele` ("Choissisez un modèle"): "OK" copies the
// twelve texts of the chosen source into the person; nothing chosen,
// nothing copied.
class JobCopyDialog : public QDialog {
    Q_OBJECT
public:
    enum Source { FromPerson, FromTemplate };
    JobCopyDialog(Store &store, qint64 person, Source source, QWidget *parent = nullptr);
    QComboBox *list() const { return m_list; }
    bool copied() const { return m_copied; }

public Q_SLOTS:
    void accept() override;

private:
    Store &m_store;
    qint64 m_person;
    Source m_source;
    QComboBox *m_list = nullptr;
    bool m_copied = false;
};

// The tab "Fiche de poste", filled each time it is shown and after each of
// its dialogs (`Fiche_de_poste_affiche_onglet`). The mode is read from the
// settings at each filling.
class JobDescriptionTab : public QWidget {
    Q_OBJECT
public:
    explicit JobDescriptionTab(StaffHub &hub, QWidget *parent = nullptr);

    bool isDocumentMode() const { return m_documentMode; }
    JobSectionsPanel *sections() const { return m_sections; }
    QLabel *existsLabel() const { return m_exists; }
    QLabel *pathLabel() const { return m_path; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *deleteButton() const { return m_delete; }

    // What the desktop does, replaceable by tests: the file to import (empty:
    // cancelled), the file to write a document to, opening a file with its
    // program (false when nothing opened it).
    std::function<QString()> chooseImportFile;
    std::function<QString(const QString &proposed)> chooseDocumentFile;
    std::function<bool(const QString &path)> openFile;

public Q_SLOTS:
    void Fiche_de_poste_affiche_onglet();
    void Modifier(int section);
    void Recuperer();
    void Recuperer_modele();
    void Generer_doc();
    void Bt_creer_fiche_poste_Click();
    void Bt_ouvrir_fiche_poste_Click();
    void Bt_supprimer_fiche_poste_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 person() const;
    void applyRights();

    StaffHub &m_hub;
    bool m_documentMode = false;
    JobSettings m_settings;
    QStackedWidget *m_stack = nullptr;
    JobSectionsPanel *m_sections = nullptr;
    QPushButton *m_copyPerson = nullptr;
    QPushButton *m_copyTemplate = nullptr;
    QPushButton *m_generate = nullptr;
    QLabel *m_exists = nullptr;
    QLabel *m_path = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_delete = nullptr;
};

// Tells the template list that templates were added, renamed or deleted.
class JobTemplateEvents : public QObject {
    Q_OBJECT
public:
    static JobTemplateEvents &instance();
Q_SIGNALS:
    void templatesChanged();
};

// `modele_fiche_poste` ("Gestion des modèles de fiche de poste").
class JobTemplateListView : public QWidget {
    Q_OBJECT
public:
    JobTemplateListView(Store &store, QMdiArea *area, QWidget *parent = nullptr);
    QTableView *table() const { return m_table; }
    QStandardItemModel *model() const { return m_model; }
    // `Numero_modele_fiche_poste` of the current row, 0 without one.
    qint64 selectedTemplate() const;

public Q_SLOTS:
    void requery();
    void Ajouter();
    void Afficher();

private:
    Store &m_store;
    QMdiArea *m_area;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_table = nullptr;
};

// `Detail_fiche_poste` ("Détail du modèle de la fiche de poste"). A template
// not saved yet (number 0) shows only its name.
class JobTemplateDetailView : public QWidget {
    Q_OBJECT
public:
    JobTemplateDetailView(Store &store, qint64 id, QWidget *parent = nullptr);
    qint64 templateId() const { return m_id; }
    QLineEdit *nameBox() const { return m_name; }
    JobSectionsPanel *sections() const { return m_sections; }
    // Shows another template (the detail keeps one at a time).
    void load(qint64 id);

public Q_SLOTS:
    bool Enregistrer();
    void Supprimer();
    void Modifier(int section);
    void Remplir_fiche();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Store &m_store;
    qint64 m_id = 0;
    QString m_savedName;
    RecordVersion m_nameVersion; // of the name as shown
    QLineEdit *m_name = nullptr;
    JobSectionsPanel *m_sections = nullptr;
};

// "Modèles de fiche de poste": the list as a child window of `area` (a
// window of its own without one); an open list is brought forward.
void openJobTemplates(QMdiArea *area, Store &store);
// The detail of a template (0: a new one), a single child window.
JobTemplateDetailView *openJobTemplateDetail(QMdiArea *area, Store &store, qint64 id);

} // namespace calvenor::staff
