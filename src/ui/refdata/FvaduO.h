#pragma once
// A supplier's card and the current owner's purchases from it; FvaduO1
// describes one purchase in words.
#include <QtCore/QStringList>
#include <vector>

#include "ui/refdata/FenetreRef.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class FvaduO : public FenetreRef {
    Q_OBJECT
public:
    explicit FvaduO(QWidget* parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    QComboBox* LFou = nullptr;
    QLineEdit *Nom = nullptr, *Adr = nullptr, *CPo = nullptr, *Vil = nullptr, *Tel = nullptr, *Fax = nullptr,
              *Obs = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Annul = nullptr;

    void LFou_Click();
    void ListView1_Click();
    void ImpLV1Ent();
    void Remplir_Achats();

    // Hides the caller and shows the window on the supplier fouId (0: none).
    static FvaduO* Ouvre(QWidget* appelant, int32_t fouId);

protected:
    void Form_Load() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QStringList m_lignes;        // purchase lines, newest first
    std::vector<double> m_prix;  // their whole unit prices
    int32_t m_fouId = 0;
};

class FvaduO1 : public FenetreRef {
    Q_OBJECT
public:
    explicit FvaduO1(QWidget* parent = nullptr);
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QPushButton* Fermer = nullptr;

protected:
    void Form_Load() override;
};
