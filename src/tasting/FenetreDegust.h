#pragma once
// What the tasting-sheet editor and viewer share: the six lists that choose a
// wine identity, the grid of marks, printing, size and closing.
#include <QtCore/QHash>
#include <functional>

#include "app/FormBase.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class GrilleDegust;

namespace ui {
class ListSink;
}

class FenetreDegust : public FormBase {
    Q_OBJECT
public:
    static constexpr int kLargeur = 14370;
    static constexpr int kHauteur = 10995;

    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label21 = nullptr;
    QComboBox* LPays = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* LTer = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* LApp = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* LCru = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* LCou = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* LMil = nullptr;
    QGroupBox* Frame2 = nullptr;
    GrilleDegust* Grille = nullptr;
    QPushButton* Imprim = nullptr;
    QPushButton* Fermer = nullptr;
    QListWidget* List1 = nullptr;  // wine ids, parallel to LCru
    QListWidget* List2 = nullptr;  // sparkling flags, parallel to LCru
    QLabel* FormName = nullptr;

    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void Nuances_Couleur();  // LCou
    void Lire_Degust();      // LMil
    void Imprim_Click();
    void Fermer_Click();

    // Chooses entry index of a list and runs its handler, as a user's choice does.
    void Choisit(QComboBox* liste, int index);

protected:
    FenetreDegust(const QString& nom, const QString& code, bool editeur, QWidget* parent);

    // Clears the grid (each window adds its own button or enabled rules).
    virtual void Init_Examens() = 0;
    // A country was chosen.
    virtual void PaysChoisi() {}
    // The sheet of the chosen vintage (or a blank one) is in gDeg and on the grid.
    virtual void FicheAffichee() = 0;
    // Window-specific captions and buttons, registered for resizing.
    virtual void LegendesBoutons() = 0;
    virtual QList<QWidget*> BoutonsPropres() const = 0;

    // The common load; the window's own last step follows.
    void ChargeFenetre();
    // Runs a handler; a failure of the database is reported and the window stays.
    void Protege(const char* procedure, const std::function<void()>& f);
    // Empties a list, or fills it, without running its handler.
    void Vide(QComboBox* liste);
    void Remplit(QComboBox* liste, const std::function<void(ui::ListSink&)>& remplissage);

private:
    void creeControles(bool editeur);
    void VideVins();
    QHash<QComboBox*, std::function<void()>> m_handlers;
    // The wine list came from the sheets: colours and vintages come from them too.
    bool m_vinsDesFiches = false;
};
