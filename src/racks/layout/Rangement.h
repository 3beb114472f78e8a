#pragma once
// The rack layout file: a header, then (for a whole layout) the rows and their
// cells, as stored byte for byte in a rack's Tab column.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "racks/layout/RngEntete.h"

// Cell colours of a layout (0x00BBGGRR).
inline constexpr int32_t kCaseVerte = 0x00FF00;
inline constexpr int32_t kCaseRouge = 0x0000FF;
inline constexpr int32_t kCaseCyan = 0xFFFF00;
// Row 0's NumCol of a column without any present cell.
inline constexpr int16_t kColonneAbsente = 98;

inline constexpr int kMaxLignes = 32;
inline constexpr int kMaxColonnes = 50;

// Who reads the file decides how lenient the reading is.
enum class LecteurRangement {
    Entete,      // the main window's resume: header only
    Assistant2,  // wizard step 2: a header alone gives every cell present
    Assistant3,  // wizard step 3: rows required, stage 2 or 3
    Fenetre,     // pickers and plans: rows required, stage 2 or 3, columns from 0
};

enum class EtatRangement {
    Ok,
    Inacheve,      // stage below 2: message 1194 of the window
    Inutilisable,  // missing, short, damaged or out-of-range: message 1194 too
};

// Reads the file at chemin into e and lignes (untouched unless Ok).
EtatRangement Lire_Rangement(LecteurRangement lecteur, const QString& chemin, Rec_RngEntete& e,
                             std::vector<Rec_RngLigne>& lignes);
// Reads gFicRngmnt into gRngEntete and gRngLignes.
EtatRangement Lire_Rangement(LecteurRangement lecteur);
EtatRangement Lire_Rangement(LecteurRangement lecteur, const QByteArray& octets, Rec_RngEntete& e,
                             std::vector<Rec_RngLigne>& lignes);

// The bytes of a header-alone file (etat 1) or of a whole layout (NbLig and
// NbCol taken from the rows). Empty when the name cannot be written.
QByteArray Rangement_Octets(Rec_RngEntete& e, const std::vector<Rec_RngLigne>& lignes, bool complet);
// Rewrites the file at chemin (header alone when !complet, else whole with
// etat); false when the name cannot be written. A file that cannot be
// written whole (a full disk) stays as it was and raises vb::Error.
bool Ecrire_Rangement(const QString& chemin, Rec_RngEntete& e, const std::vector<Rec_RngLigne>& lignes,
                      bool complet, int16_t etat);
// On gFicRngmnt from gRngEntete and gRngLignes.
bool Ecrire_Rangement(bool complet, int16_t etat);
// As Ecrire_Rangement on gFicRngmnt, a file that could not be written told to
// the user with its name and why.
enum class EcritureRangement { Faite, NomRefuse, EchecDit };
EcritureRangement Ecrire_RangementDit(const QString& chemin, Rec_RngEntete& e,
                                      const std::vector<Rec_RngLigne>& lignes, bool complet, int16_t etat);
EcritureRangement Ecrire_RangementDit(bool complet, int16_t etat);

// Label of the row of rank k (1-based): "1 " … "32", or "A " … "Z ", then
// "AA" … "AF" (small letters alike).
QString LibLigne(int k, int16_t numLig, bool minuscules);
// Rows of step 2: every row labelled from its own index.
void Etiqueter_Lignes(const Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes);
// nbLig rows of nbCol present cells.
std::vector<Rec_RngLigne> Lignes_Pleines(int nbLig, int nbCol);

// Whether the wizard counts a cell present.
bool CaseAssistantPresente(int32_t couleur);
// Finishing a layout before it is shown in step 3 and stored: present cells
// green, rows without one labelled "  " and the others renumbered, every
// column's mark recomputed (98 when absent, else its index), row offsets set.
// Returns the number of present cells.
int Finaliser_Rangement(const Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes);

// Row offsets of a staggered rack alternating from row 0's offset.
void Decaler_Lignes(const Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes);

// Position text of a cell: "B, 7".
QString PositionCase(const Rec_RngLigne& ligne, int indexCase);
// Finds the cell of a position text (its row label as an older version wrote
// it past "Z" included); false when the layout has none.
bool TrouvePosition(const std::vector<Rec_RngLigne>& lignes, const QString& position, int& ligne,
                    int& indexCase);
// The cell of a row at a stored column number (from 1, as a position writes it).
bool CaseDeLigne(const Rec_RngLigne& ligne, const QString& col, int& indexCase);

// Whether one of the position texts names the cell (ligne, indexCase).
bool ContientPosition(const std::vector<Rec_RngLigne>& lignes, const QStringList& positions, int ligne,
                      int indexCase);

// Whether the cell of a row label and a column number (from 1) is a present
// cell of the layout.
bool CasePresente(const std::vector<Rec_RngLigne>& lignes, const QString& lig, const QString& col);
// The layout a rack's row holds now, read as the rack windows read it; false
// when the rack is gone or its layout cannot be read.
bool Rangement_Stocke(int32_t rngId, std::vector<Rec_RngLigne>& lignes);
// Whether a cell is a present cell of the layout its rack holds now.
bool CasePresenteStockee(int32_t rngId, const QString& lig, const QString& col);
// Two layouts name the same cells: the same rows and labels, the same columns
// and the same cells present. What is drawn in them (the wines) is not compared.
bool MemeGrille(const std::vector<Rec_RngLigne>& a, const std::vector<Rec_RngLigne>& b);

// Path of the layout the rack windows stage, of this running program only,
// in the private work folder.
QString CheminRngmnt();
// Path of the rack wizard's own work, kept when it is left unfinished: one
// per program folder, in the private work folder.
QString CheminAssistant();
