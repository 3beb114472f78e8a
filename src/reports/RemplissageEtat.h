#pragma once
// What the report window made of its rows to show them: the list's texts,
// each held once, each row's cells as indexes into them, the sums the rows
// add to, and the room each text takes in a cell. Kept with the rows read
// (RemplissageGarde, Requetes.h): the report opened again on the same rows
// shows them as they were made, measured once.
#include <QtCore/QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/access/Recap.h"

struct RemplissageEtat {
    // A cell holding kNombre | n shows the number n (a row's ids).
    static constexpr uint32_t kNombre = 0x80000000u;
    // What it was made for: the report's columns, levels and formats.
    QString cle;
    std::vector<QString> textes;     // each once; 0: the empty text
    std::vector<uint32_t> cellules;  // row after row, nbCellules each
    uint16_t nbCellules = 0;
    // By row of the fill: its row in gLignesEtat (from 1), that row's line and movement.
    std::vector<int32_t> index;
    std::vector<std::pair<int32_t, int32_t>> ids;
    quint64 droites = 0;  // the right-aligned columns, a bit each
    // What the rows add up to.
    int32_t totalBout = 0, horsSommes = 0, nbSansPrix = 0;
    double totalValeur = 0;
    std::vector<Rec_Recap> recapCat, recapMil, recapApp;
    int idxCat = 0, idxMil = 0, idxApp = 0;
    // By text, the width its cell needs in the list, and by column, the
    // widest of its texts (-1: not measured yet), for the font, style and
    // resolution named by mesure.
    QString mesure;
    std::vector<int> largeurs;
    std::vector<int> besoins;

    // The cell of a fill's row in a column (0: none).
    uint32_t cellule(size_t rangee, int colonne) const
    {
        return colonne >= 0 && colonne < nbCellules ? cellules[rangee * nbCellules + size_t(colonne)] : 0;
    }
};
