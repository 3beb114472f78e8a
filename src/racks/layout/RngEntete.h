#pragma once
// The rack layout in use: its header, read from or written to the layout work
// file, and its rows in memory.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vb/TexteFixe.h"

struct Rec_RngEntete {
    vb::TexteFixe Nom{32};
    int16_t Etat = 0;  // wizard step reached: 1, 2 or 3
    int16_t Minuscules = 0;
    int16_t Quinconce = 0;
    int16_t Format = 0;
    int16_t NumLig = 0;
    int16_t NumCol = 0;
    int16_t NbLig = 0;
    int16_t NbCol = 0;
    int16_t Decalee = 0;
    vb::TexteFixe TeteBeche{1};
    vb::TexteFixe Reserve{1};
};

struct Rec_RngCase {
    int16_t Marque = 0;
    int16_t NumCol = 0;
    int32_t Couleur = 0;
};

struct Rec_RngLigne {
    vb::TexteFixe Lib{2};
    int16_t Decal = 0;
    std::vector<Rec_RngCase> Cases;
};

extern Rec_RngEntete gRngEntete;
// Rows from index 0 (the top row).
extern std::vector<Rec_RngLigne> gRngLignes;
// An unfinished wizard is being resumed.
extern bool gRngReprise;
// A wizard started from the entry window's storage place is running.
extern bool gRngSaisie;

// The layout file starts with this marker, then the header's length.
inline const QByteArray kMarqueRngmnt = QByteArray("\x23\x26\xE9\xE7", 4);
// Size of the header record in the file.
inline constexpr int kTailleRngEntete = 52;

// Empty name, numbers 0, TeteBeche and Reserve "0".
void RngEntete_Efface(Rec_RngEntete& e);
// The header of a layout file's bytes: after the marker and its length, or
// from the first byte in older files (whose Decalee, TeteBeche and Reserve are
// reset). False, with e untouched, when the bytes are too short for a header.
bool RngEntete_Lire(const QByteArray& octets, Rec_RngEntete& e);
// Reads the header of the file; false when it is missing, unreadable or too short.
bool RngEntete_LireFichier(const QString& chemin, Rec_RngEntete& e);
// The 52 bytes of the header. False when the name holds a character that the
// file's code page (Windows-1252) cannot hold.
bool RngEntete_Octets(const Rec_RngEntete& e, QByteArray& octets);

// The rack wizard from step 1, 2 or 3 (Assistant_Lance). Replaceable.
extern std::function<void()> gOuvreFvaduW;
extern std::function<void()> gOuvreFvaduX;
extern std::function<void()> gOuvreFvaduY;
