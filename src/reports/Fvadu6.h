#pragma once
// The criteria window: the criteria of a report by criteria, one at a time,
// each with all its values or one; their order is the report's order.
#include "reports/FenetreEtat.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class Fvadu6 : public FenetreEtat {
    Q_OBJECT
public:
    explicit Fvadu6(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* Crit1 = nullptr;
    QGroupBox* Frame3D2 = nullptr;
    QWidget* Picture1 = nullptr;
    QListWidget* Lst1 = nullptr;
    QRadioButton* OV1 = nullptr;
    QRadioButton* OT1 = nullptr;
    QPushButton* ValSel = nullptr;
    QPushButton* Reinit = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;

    void Crit1_Click();
    void OT1_Click();
    void OV1_Click();
    void Lst1_Click();
    void ValSel_Click();
    void List1_DblClick();
    // PageUp or PageDown on the chosen list: true when the key was used.
    bool List1_KeyDown(int touche);
    void Reinit_Click();
    void OK_Click();
    void Fermer_Click();
    void Form_Activate() override;

    QString critereSel() const { return m_critereSel; }
    // What OK opens next (tests replace it): the report window.
    static void (*gSuite)();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void creeControles();
    void RemplirCriteres();
    void RemplirValeursCrit();
    // Index of a criterion name in the table of criteria, -1 for none.
    int Critere(const QString& nom) const;
    int32_t* IdCritere(int critere) const;
    bool EstChoisi(const QString& critereSel) const;
    void Message(const char* cle);

    QStringList m_noms;
    QString m_critereSel;
    int m_nbChoisis = 0;
};

// Opens the criteria window of the report mode set in gModeEtat ("3", "4" or "5").
void OuvrirFvadu6(QWidget* parent = nullptr);
