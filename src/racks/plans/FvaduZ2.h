#pragma once
// Two racks side by side, the current one and a new one, between and within
// which bottles are moved by dragging them; when both do not fit on the
// screen, the current rack alone, whose marked bottles are taken out.
#include <QtCore/QStringList>
#include <functional>

#include "racks/layout/RngEntete.h"
#include "racks/pickers/FenetreCasier.h"
#include "racks/plans/Deplacement.h"
#include "racks/view/CasierVue.h"

class FvaduZ2 : public FenetreCasier {
    Q_OBJECT
public:
    FvaduZ2(const QString& courant, const QString& nouveau, QWidget* parent = nullptr);
    // Shows the two racks of these names (modal); the attribute-change window
    // passes its current and new rack.
    static void Affiche(const QString& courant, const QString& nouveau, QWidget* parent = nullptr);
    // Screen width in twips used to decide between one and two pictures.
    static std::function<int()> LargeurEcran;

    QPushButton* Fermer() const { return Annul; }

    // The new rack: its layout and its cells' occupation.
    Rec_RngEntete EnteteNouv;
    std::vector<Rec_RngLigne> LignesNouv;
    InfoCases InfoCasesNouv;
    int16_t NbOccCourant = 0;
    int16_t NbOccNouv = 0;

    CasierVue* Picture2 = new CasierVue(EnteteNouv, LignesNouv, this);
    CadreCasier* Cadre2;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    // One-picture mode: the marked positions and each cell's colour before.
    QStringList List2;
    QStringList List3;

    bool UneImage = false;
    bool ChargeFaite = false;

    void Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw) override;
    void Picture2_MouseDown(Qt::MouseButton bouton, QPoint tw);
    void Picture_MouseMove(CasierVue* vue, QPoint tw);
    void Picture_MouseUp(CasierVue* vue, QPoint tw);
    // The drop of the drag on the cell (ligne, indexCase) of vue; false when refused.
    bool DragDrop(CasierVue* vue, int ligne, int indexCase);
    void Valider_Click();
    bool enGlissement() const { return m_glissement.actif(); }

    void Dessiner_Casier_Courant();
    void Dessiner_Casier();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void resizeEvent(QResizeEvent* e) override;
    // Both racks read again as stored, the marks of the one-picture mode given up.
    bool RelitCasier() override;

private:
    // Reads the staged layout of the rack named nom into e and lignes; false
    // (message shown) when it is not ready.
    bool ChargeUnCasier(Rec_Rng& rng, const QString& nomCasier, Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes);
    void CompteOccupes();
    void Place();
    QLabel* Affichage(CasierVue* vue) const { return vue == Picture1 ? Label2 : Label7; }

    QString m_courant;
    QString m_nouveau;
    Glissement m_glissement{{Picture1, Picture2}};
    // The cell the drag began on, and the last cell found under the pointer.
    CasierVue* m_coteDepart = nullptr;
    int m_ligDepart = 0, m_colDepart = 0;
    CasierVue* m_vuePointee = nullptr;
    int m_ligPointee = 0, m_colPointee = 0;
    bool m_dropOk = false;
    int m_gaucheImage1 = 0;
    int m_largeurMin = 10860;
};
