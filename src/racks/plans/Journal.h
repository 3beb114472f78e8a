#pragma once
// The moves of bottles made in a plan window, kept until it closes.
#include <QtCore/QString>
#include <vector>

#include "platform/vb/TexteFixe.h"
#include "racks/layout/RngEntete.h"

struct Rec_Mouvement {
    vb::TexteFixe RngDe{32};
    vb::TexteFixe LigDe{2};
    vb::TexteFixe ColDe{2};
    vb::TexteFixe RngVers{32};
    vb::TexteFixe LigVers{2};
    vb::TexteFixe ColVers{2};
    int32_t Sol_Id = 0;
    // A ticket of a cycle of moves when no cell is free: the bottle leaves its
    // cell to be held aside (VersCote), or comes from aside to its cell (DeCote).
    bool VersCote = false;
    bool DeCote = false;
    bool estVide() const { return LigDe.estVide() && !DeCote; }
};

// A cell of a rack (trimmed texts), free when the plan window closes.
struct CaseJournal {
    QString rng;
    QString lig;
    QString col;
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
// The free cells (green) of a rack's layout in memory.
std::vector<CaseJournal> CasesLibres(const QString& rack, const std::vector<Rec_RngLigne>& lignes);
// The moves of a condensed journal as tickets that can be followed in their
// order: the target of each is free when it is reached. A cycle of moves starts
// by taking one of its bottles to a free cell (one of libres, in its own rack
// first) and ends by putting it in its place; with no free cell, the bottle is
// held aside. A cycle that only swaps bottles of one stock line is dropped.
std::vector<Rec_Mouvement> Ordonner_Journal(const std::vector<Rec_Mouvement>& journal,
                                            const std::vector<CaseJournal>& libres);
// Closing step of a plan window: condenses gJournal, then with the option
// "Coupon" offers the printed list (keys 1524/1526 of the section); libres
// are the cells free when the window closes.
void Condenser_Journal(const QString& section, bool avecCasiers, const std::vector<CaseJournal>& libres = {});
// The list of moves of gJournal, in the order of Ordonner_Journal: tickets
// with the old place struck through; deuxLignes shows the rack names on two
// lines (two-rack window).
void Imprimer_Mouvements(const QString& section, bool deuxLignes,
                         const std::vector<CaseJournal>& libres = {});
