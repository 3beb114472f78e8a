#pragma once
// The main window's commands, one row per menu item.
#include <QtCore/QString>
#include <cstdint>
#include <span>

class Fvadu1;

// The main window around the command.
enum class Place : uint8_t {
    Reste,       // stays visible, its place not remembered
    Garde,       // MemoPosition, stays visible
    GardeCache,  // MemoPosition, then hidden
    Cache,       // hidden without remembering its place
};

// Values set before the window opens.
enum Avant : uint8_t {
    SolIdSel0 = 1,       // gSolIdSel := 0
    EffaceSelection = 2, // Selection_Clear
    PrixUnitaire = 4,    // gPrixValeur := False
    ModeLibM = 8,        // gModeLib := "M"
};

struct Commande {
    const char* nom;   // its click area
    int8_t groupe;     // 1 to 7
    int8_t item;       // index of its caption in MnuLIt<groupe>
    const char* cle;   // caption key
    char modeEtat;     // gModeEtat before opening; 0: unchanged
    uint8_t avant;     // Avant flags
    Place place;
    // The window opened through the wiring (Fvadu1_Branche), or the name under
    // which another part runs the command; nullptr for a command of the window.
    const char* cible;
    bool modale;                 // waits for the window, then shows the main window again
    void (Fvadu1::*methode)();   // a command of the main window itself
    int16_t aideApres;           // help context after the window; 0: unchanged
    bool initApres;              // Aff_Fvadu1_Init after the window
    const char* visibles;        // controls of the opened window made visible after it opened
    int16_t aideSurvol;          // help context while the mouse is over the item
    bool survolLibre;            // highlights even while a group opens or closes
    bool aideToujours;           // help context after, even when the item is disabled
};

std::span<const Commande> Commandes();
const Commande* Commande_ParNom(const QString& nom);
const Commande* Commande_ParItem(int groupe, int item);

// Menu groups: number of items, open height (pixels), help context when open.
struct Groupe {
    int8_t nbItems;
    int16_t hauteur;
    int16_t aide;
    const char* cleLegende;
    const char* cleBulle;
};
extern const Groupe kGroupes[8];  // index 1 to 7

// One row of a group's item panel, in display order.
struct Rangee {
    int8_t item;
    int16_t haut;
    bool courte;       // 23 high instead of 25
    int8_t decalage;   // caption, icon and frame that much lower
};
std::span<const Rangee> Rangees(int groupe);
std::span<const int16_t> Separateurs(int groupe);
