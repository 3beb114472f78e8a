#pragma once
// The pairings window: the current owner's pairings of wines with dishes,
// added and deleted.
#include <exception>

#include "pairing/AccordsVins.h"

struct Rec_CruMet;

class FAMV04 : public AccordsVins {
    Q_OBJECT
public:
    explicit FAMV04(QWidget* parent = nullptr);

    QPushButton* Ajout = nullptr;
    QPushButton* Supp = nullptr;

    void Ajouter_Accord();
    void Supprimer_Accord();

protected:
    void Form_Load() override;
    // Ajout when the chosen wine, vintage entry and dish are not paired yet,
    // Supp when they are.
    void EtatBoutons() override;
    void ReinitPropre() override;

private:
    // The pairing of the chosen wine, vintage entry and dish; false when one is missing.
    bool AccordChoisi(Rec_CruMet& r) const;
    void Reconstruit();
    // A write the cellar refused: told in the user's words, nothing changed.
    void Refuse(const std::exception& e);
};

// The main window's pairings command: the window shown modally.
void Ouvrir_FAMV04(QWidget* parent = nullptr);
