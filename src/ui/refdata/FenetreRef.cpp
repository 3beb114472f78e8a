#include "ui/refdata/FenetreRef.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "app/EtatRapport.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "db/access/Client.h"
#include "platform/ui/Twips.h"

QString refdata::texte(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

QString refdata::Legende(const QString& titre)
{
    return titre + QStringLiteral("    '") + gBaseLib.toLower() + QStringLiteral("'   ") + gClient.Prénom.trimmed() +
           u' ' + gClient.Nom.trimmed();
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

void FenetreRef::Dimensionne()
{
    ui::SetWindowSizeTw(this, m_largeur, m_hauteur);
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        m_ControlPos.AddProp(w);
    Redimensionnable(m_largeur, m_hauteur);
    TailleParDoubleClic();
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
    return true;
}

