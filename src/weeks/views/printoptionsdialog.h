// `Option_impression_planning_hebdo`: how a weekly grid is printed, the grid
// alone or with the detailed listing of its activities, and at which zoom.
#pragma once

#include <QDialog>

class QComboBox;

namespace calvenor::weeks {

class PrintOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintOptionsDialog(QWidget *parent = nullptr);

    // True after "OK", false after "Annuler".
    bool Envoyer_impression() const { return m_send; }
    // "Impresion détaillée" or "Impression du planning seul".
    QString printType() const;
    bool detailed() const;
    // 100, 110, 120, 130, 150 or 200.
    int zoom() const;

    static QString detailedText();
    static QString gridOnlyText();

private:
    QComboBox *m_type = nullptr;
    QComboBox *m_zoom = nullptr;
    bool m_send = false;
};

} // namespace calvenor::weeks
