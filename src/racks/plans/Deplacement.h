#pragma once
// What the plan windows share to move a bottle: the drag with the pointer
// (press, move, release inside the rack pictures) and the move itself in one
// transaction.
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QCursor>
#include <vector>

#include "racks/layout/RngEntete.h"

class CasierVue;
struct Rec_RDt;

// The user may move bottles ("ALL" or "ECR").
bool PeutDeplacer();
// A free cell, in either shade.
bool CaseLibre(int32_t couleur);
// The drag picture: a bottle of the cell colour; the no-drop sign when negative.
QCursor IconeGlissement(int32_t couleurCase);

// Count label of a plan: "58 / 94 places" (key 0580lab of the section made plural).
QString TexteOccupation(const QString& section, int occupees, int presentes);

// A cell's placement key: the rack, the row's trimmed label, the column number.
struct CaseCasier {
    int32_t Rng_Id = 0;
    QString Lig;
    QString Col;
    // The rack's rows as the window shows them: a move is refused when the
    // stored layout is no longer this one. nullptr: not compared.
    const std::vector<Rec_RngLigne>* lignes = nullptr;
};

// What Deplacer_Placement gives besides the stock line moved.
inline constexpr int32_t kDeplacementRefuse = 0;  // nothing to move, or no free cell to take it
inline constexpr int32_t kDeplacementEchec = -1;  // the database failed (told, rolled back)
inline constexpr int32_t kCasierChange = -2;      // the racks shown are no longer as stored

// In one transaction, as the database holds them now: the target is a present
// cell of its rack's stored layout and holds no placement, and the source holds
// one (of the stock line solId when not 0); the placement is deleted and one of
// the same stock line added at the target. With nomEmpl, the line's location
// text becomes nomEmpl in the same transaction. Returns the stock line moved.
// Given the layouts a window shows (lignes) and the line it shows in the
// source, any difference from the stored racks (another layout, the target
// taken or gone, the bottle gone or another one there) gives kCasierChange, so
// that the window draws the racks again. nouvelle receives the added placement.
int32_t Deplacer_Placement(const CaseCasier& de, const CaseCasier& vers, int32_t solId, const QString& nomEmpl,
                           Rec_RDt* nouvelle = nullptr);

// A drag between one or more rack pictures. No QDrag: the pointer stays with
// the picture pressed, and the picture under it is found from the position.
class Glissement {
public:
    explicit Glissement(std::vector<CasierVue*> vues) : m_vues(std::move(vues)) {}

    bool actif() const { return m_source != nullptr; }
    CasierVue* source() const { return m_source; }
    int ligneDe() const { return m_ligneDe; }
    int caseDe() const { return m_caseDe; }
    // Outside a drag, the family of the last occupied cell pointed at gives the bottle's colour.
    void NoteCouleur(int32_t couleurSousPointeur);
    int32_t couleurIcone() const { return m_im0; }

    void Demarre(CasierVue* vue, int ligne, int indexCase);
    // The picture under the pointer of an event of emetteur at tw (twips of
    // emetteur), and the point in its own twips; nullptr when none.
    CasierVue* VueSous(CasierVue* emetteur, QPoint tw, QPoint& twVue) const;
    // The pointer shows the bottle when ok, else the no-drop sign.
    void Montre(bool ok);
    void Termine();

private:
    std::vector<CasierVue*> m_vues;
    CasierVue* m_source = nullptr;
    int m_ligneDe = 0;
    int m_caseDe = 0;
    int32_t m_im0 = 0x00FF00;
};
