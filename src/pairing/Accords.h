#pragma once
// Queries of the pairing windows: bottles in stock of a wine, the dishes
// paired with a wine, the wines paired with a dish.
#include <QtCore/QString>
#include <cstdint>
#include <vector>

struct Rec_CruMet;

struct Rec_LigneMet {
    QString TMtLib, MetLib, Met_Id;
    int32_t CMt_Id = 0;
};

struct Rec_LigneVin {
    QString CatLib, AppLib, LibVin, MilLib, Cru_Id;
    int32_t CMt_Id = 0;
};

// The owner's bottles of a wine, of one vintage or (mil 0) of every vintage.
int64_t QuantiteStock(int32_t cru, int32_t cli, int32_t mil);
// The owner's pairings of a wine: of one vintage, or (mil 0) those stored
// without vintage (id 1). unParMet: each dish once, and mil 0 for every vintage.
std::vector<Rec_LigneMet> MetsDuVin(int32_t cru, int32_t cli, int32_t mil, bool unParMet);
// The owner's pairings of a dish, with the vintage label as stored.
std::vector<Rec_LigneVin> VinsDuMet(int32_t met, int32_t cli);
// The pairing of r's key as the file holds it now: another copy of the
// program may have added or deleted it since the pairings were read. Found:
// loaded into r (its CMt_Id), the pairings' current row; false when none.
bool AccordEnFichier(Rec_CruMet& r);
