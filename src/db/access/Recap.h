#pragma once
// The summary of a stock report: bottles and value per colour, vintage and
// appellation, one element per table row from element 1 on.
#include <vector>

#include "platform/vb/TexteFixe.h"

struct Rec_Recap {
    // Element 0 and fresh elements carry null characters: they match no label.
    Rec_Recap() { Lib = QString(32, QChar(0)); }
    vb::TexteFixe Lib{32};
    int32_t Nb = 0;
    double Mnt = 0;
};

extern std::vector<Rec_Recap> gRecapCat;
extern std::vector<Rec_Recap> gRecapMil;
extern std::vector<Rec_Recap> gRecapApp;

// Each sizes its array to the rows it reads, plus element 0, and labels them
// with their totals at 0: colours with their apostrophes, vintages as stored,
// appellations with their apostrophes and capitalised.
void ChargeCat();
void ChargeMil();
void ChargeApp();

// Index of the first element whose trimmed label is lib trimmed; -1 when none.
int Recap_Cherche(const std::vector<Rec_Recap>& recap, const QString& lib);
// Adds the bottles and value to the first element of that label; nothing when none.
void Recap_Ajoute(std::vector<Rec_Recap>& recap, const QString& lib, int32_t nb, double mnt);
