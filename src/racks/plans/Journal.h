#pragma once
// The moves of bottles made in a plan window, kept until it closes.
#include <QtCore/QString>
#include <vector>

#include "platform/vb/TexteFixe.h"

struct Rec_Mouvement {
    vb::TexteFixe RngDe{32};
    vb::TexteFixe LigDe{2};
    vb::TexteFixe ColDe{2};
    vb::TexteFixe RngVers{32};
    vb::TexteFixe LigVers{2};
    vb::TexteFixe ColVers{2};
    int32_t Sol_Id = 0;
    bool estVide() const { return LigDe.estVide(); }
};

// Records 1 … gNbJournal are gJournal[0 … gNbJournal - 1]; the last is the
// record in progress.
extern std::vector<Rec_Mouvement> gJournal;
extern int16_t gNbJournal;
extern int16_t gIdxJournal;

// A new journal: one empty record in progress, from the rack named nomCasier.
void Journal_Demarre(const QString& nomCasier);
// The record in progress takes the move and a new one opens.
void Noter_Mouvement(const QString& rngDe, const QString& ligDe, const QString& colDe, const QString& rngVers,
                     const QString& ligVers, const QString& colVers, int32_t solId);
// Chains of moves of one stock line become one move; a move back to its
// start disappears. With avecCasiers the racks count as part of a cell.
void Condenser_Journal(std::vector<Rec_Mouvement>& journal, bool avecCasiers);
// Whether a move is left to print.
bool Journal_AMouvements(const std::vector<Rec_Mouvement>& journal);
// Closing step of a plan window: condenses gJournal, then with the option
// "Coupon" offers the printed list (keys 1524/1526 of the section).
void Condenser_Journal(const QString& section, bool avecCasiers);
// The list of moves of gJournal: tickets with the old place struck through;
// deuxLignes shows the rack names on two lines (two-rack window).
void Imprimer_Mouvements(const QString& section, bool deuxLignes);
