/*
 * Holds what the reference windows have in common: creating captions and boxes, fixing the base
 * size, and keeping the geometry between openings. The constructor just remembers the base size. A
 * derived window creates its controls and then calls Dimensionne once, because controls added
 * later would miss the resizing.
 */
#include "ui/refdata/FenetreRef.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <algorithm>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Client.h"
#include "db/access/Fournisseur.h"
#include "db/access/TypFou.h"
#include "platform/ui/Twips.h"

QString refdata::texte(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

void refdata::MontreFournisseur(QLineEdit* adr, QLineEdit* cpo, QLineEdit* vil, QLineEdit* tel,
                                QLineEdit* fax, QLineEdit* obs)
{
    // The caller must have loaded gFournisseur first; the boxes show whatever record it holds.
    adr->setText(gFournisseur.FouAdr.trimmed());
    cpo->setText(gFournisseur.FouCPo.trimmed());
    vil->setText(gFournisseur.FouVil.trimmed());
    tel->setText(gFournisseur.FouTel.trimmed());
    fax->setText(gFournisseur.FouFax.trimmed());
    obs->setText(gFournisseur.FouObs.trimmed());
    gTypFou.TFo_Id = gFournisseur.TFo_Id;
    TypFou_FindById(gTypFou);
}

FenetreRef::FenetreRef(const QString& nom, const QString& codePile, QWidget* parent, int largeur, int hauteur)
    : FormBase(nom, codePile, parent), m_largeur(largeur), m_hauteur(hauteur)
{
}

QLabel* FenetreRef::Etiquette(const char* nom, int gauche, int haut, int largeur, int hauteur)
{
    auto* l = ui::NouveauControle<QLabel>(this, nom, gauche, haut, largeur, hauteur);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* FenetreRef::Boite(const char* nom, int gauche, int haut, int largeur, int hauteur)
{
    return ui::NouveauControle<QLineEdit>(this, nom, gauche, haut, largeur, hauteur);
}

void FenetreRef::Dimensionne(std::initializer_list<QWidget*> horsTaille,
                             std::initializer_list<QWidget*> clicTaille, bool elargit)
{
    ui::SetWindowSizeTw(this, m_largeur, m_hauteur);
    m_ControlPos.Init(this);
    // Direct children alone are registered; a widget nested in another control is not visited.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (std::find(horsTaille.begin(), horsTaille.end(), w) != horsTaille.end())
            continue;
        // Widening comes before AddProp, so the control is registered with its final width. Lists
        // have no caption to measure and are skipped.
        if (elargit && !qobject_cast<QListWidget*>(w))
            ElargitSelonTexte(w);
        m_ControlPos.AddProp(w);
    }
    Redimensionnable(m_largeur, m_hauteur);
    TailleParDoubleClic(clicTaille);
    // The window returns to its normal state before the kept geometry is applied, and that
    // geometry comes last so that it prevails over the base size.
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(m_hauteur, m_largeur);
}

bool FenetreRef::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    // Closing is never refused here, whether or not the save succeeded.
    return true;
}
