/*
 * Keeps a window's place from one opening to the next. Derived windows call Geometrie from
 * Form_Load once their controls exist, and Form_QueryUnload saves the place on closing.
 */
#include "pairing/FenetreAccord.h"

#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "db/access/Client.h"
#include "platform/ui/Twips.h"

FenetreAccord::FenetreAccord(const QString& nom, int largeur, int hauteur, QWidget* parent)
    : FormBase(nom, QString(), parent), m_largeur(largeur), m_hauteur(hauteur)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    TailleParDoubleClic();
}

void FenetreAccord::Titre()
{
    Intitule(this, NomFenetre(nom()), Client_Noms());
}

void FenetreAccord::Geometrie(const std::vector<QWidget*>& controles)
{
    ui::SetWindowSizeTw(this, m_largeur, m_hauteur);
    m_ControlPos.Init(this);
    for (QWidget* w : controles)
        m_ControlPos.AddProp(w);
    Redimensionnable(m_largeur, m_hauteur);
    ChargeGeometrie(m_hauteur, m_largeur);
    // Read back after ChargeGeometrie, because Form_Activate returns the window to these
    // coordinates.
    m_haut = ui::WindowTopTw(this);
    m_gauche = ui::WindowLeftTw(this);
}

bool FenetreAccord::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

// A maximized or minimized window is left as it is.
void FenetreAccord::Form_Activate()
{
    // The window comes back to the place it opened at.
    if (windowState() == Qt::WindowNoState)
        ui::MoveWindowTw(this, m_gauche, m_haut);
}
