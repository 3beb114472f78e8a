#pragma once
// The import window: the file, its sample line and the pairing of its columns
// with the seventeen import fields, then the run over the whole file.
#include "app/FormBase.h"
#include "import/Import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ImpExp : public FormBase {
    Q_OBJECT
public:
    explicit ImpExp(QWidget* parent = nullptr);

    QPushButton *btnImport = nullptr, *btnExport = nullptr, *btnCSV = nullptr, *btnXML = nullptr,
                *btnMDB = nullptr, *btnCSVXML = nullptr, *btnAct = nullptr, *btnIn = nullptr, *btnOut = nullptr,
                *btnValider = nullptr, *btnFermer = nullptr;
    QPushButton* btnArret = nullptr;  // in the place of btnValider while a run goes on: stops it
    QLabel *lblChoix = nullptr, *lblMDB = nullptr, *lblCSVXML = nullptr, *lblLus = nullptr, *lblNbL = nullptr,
           *lblTrt = nullptr, *lblNbT = nullptr;
    QLineEdit *txtMDB = nullptr, *txtCSV = nullptr;
    QCheckBox* chkTitres = nullptr;
    QLabel* lblSep = nullptr;
    QComboBox* cbbSep = nullptr;  // automatic, then each separator a file may use
    // The code page of a list that is not all UTF-8, its guess first, and
    // its lines as they read in it.
    QLabel *lblCodage = nullptr, *lblApercu = nullptr;
    QComboBox* cbbCodage = nullptr;
    QListWidget* lstApercu = nullptr;
    QListWidget *lstNom = nullptr, *lstData = nullptr, *lstRes = nullptr;

    bool ModeImport = false;
    int NbColonnes = 0;
    char Separateur = 0;  // the separator of the sample read
    std::optional<PageDeCode> Page;  // the code page the sample was shown in; none: UTF-8
    Appariement appariement;

    void btnImport_Click();
    void btnExport_Click();
    void btnCSVXML_Click();
    void btnAct_Click();
    void btnIn_Click();
    void btnOut_Click();
    void btnValider_Click();
    void btnArret_Click();
    void RemplirChamps();
    void AffNbLignes(int n);
    void AffNbTraites(int n);

    // Shows the window modally over parent.
    static void Affiche(QWidget* parent);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void activeTout(bool actif);
    QStringList NombresDesTitres() const;
    void afficheCodage(const Apercu& a);
    bool LignesAImporter(ParametresImport& p);
    bool Lance(ParametresImport& p);
    bool m_enCours = false;  // a run is going on
    bool m_pageChoisie = false;  // the user chose the code page for this file
    bool m_aChoisir = false;     // several pages read the list: none taken until he chooses
    bool m_arret = false;    // the user stopped it: it ends before its next line
};
