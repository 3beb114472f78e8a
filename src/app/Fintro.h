#pragma once
// The splash window of the start: checks the database layer, opens the data
// file, reads the start-up settings, shows the language notice, then closes.
#include <QtWidgets/QDialog>

class QLabel;
class QTimer;
class ProgressBar;

class Fintro : public QDialog {
    Q_OBJECT
public:
    explicit Fintro(QWidget* parent = nullptr);
    ~Fintro() override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    ProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    void Form_Load();
    void Form_Unload();
    // The end of the second tick: unloads (shrinking) and hides.
    void Ferme();
    void Timer1_Timer();
    void Timer2_Timer();
    void Ouvrir_BaseInitiale();

    // Timer intervals in milliseconds (tests shorten them).
    struct Intervalles {
        int progression = 47;
        int premier = 2000;
        int second = 2500;
    };
    static Intervalles& intervalles();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void creeControles();
    QString m_sectionSauvee;
    bool m_premier = true;
    bool m_charge = false;
};

// Version of the database engine; "Not installed" when it is missing or too old.
QString VersionADO();
// Shows the splash window modally until it closes itself.
void MontreIntro();

// Backup reminder ("OUI") and backup target.
extern QString gRapSauv;
extern QString gBackup;
