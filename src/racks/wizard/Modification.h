#pragma once
// Changing a stored rack: its placements follow their cells into the changed
// layout; those whose cell is gone are taken out of the rack.
#include <QtCore/QString>
#include <set>
#include <vector>

#include "db/access/RDt.h"
#include "racks/layout/RngEntete.h"

// A placement of a stored rack and its cell in the rack's stored layout
// (ligne -1 when its row label and column name no cell there).
struct PlacementStocke {
    Rec_RDt rdt;
    int ligne = -1;
    int indexCase = -1;
};

// A rack as the database holds it now: its layout and its placements.
struct CasierStocke {
    int32_t Rng_Id = 0;
    QString Nom;
    Rec_RngEntete entete;
    std::vector<Rec_RngLigne> lignes;
    std::vector<PlacementStocke> placements;
};

// False when there is no rack of that id or its layout cannot be read.
bool Casier_LitStocke(int32_t rngId, CasierStocke& c);

// The position text ("B, 7") of a placement's cell in a finished layout of the
// same grid, or empty when that cell is gone.
QString NouvellePosition(const PlacementStocke& p, const std::vector<Rec_RngLigne>& nouvelles);
// The placements of the rack (their RDt_Id) that lose their cell in the finished layout.
std::set<int32_t> Casier_Retirees(const CasierStocke& c, const std::vector<Rec_RngLigne>& nouvelles);

// In one transaction: the rack's row takes the name nom and the layout staged
// at fichier (its id stays); every placement follows its cell, and is taken out
// when its cell is gone; the stock lines naming the rack take its new name, and
// those left without a bottle in it take another rack holding their bottles,
// or no place. False, nothing written, when it would take out a placement that
// avant did not hold (a bottle placed meanwhile in a removed cell). Raises on
// a database error (nothing written then).
bool Casier_EnregistreModification(const CasierStocke& avant, const QString& nom,
                                   const std::vector<Rec_RngLigne>& nouvelles, const QString& fichier);
