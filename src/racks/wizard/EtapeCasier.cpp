/*
 * Shared base of the wizard windows that show the rack's picture: it builds the controls, fills
 * their texts, sizes the window and maps a point to a cell. ChargeEtape reads the layout first,
 * because PlaceFenetre sizes the window from the picture. From then on each resize goes through
 * CentreImage, which places the picture and everything under it, with Dessous giving the height to
 * keep free there.
 */
#include "racks/wizard/EtapeCasier.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Client.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/Commun.h"
#include "racks/view/CadreCasier.h"
#include "racks/view/CasierVue.h"

using ui::SetGeometryTw;

EtapeCasier::EtapeCasier(const QString& nom, const char* boutonSuivant, QWidget* parent)
    : FormBase(nom, QString(), parent)
{
    setHelpContextID(kAideAssistantCasier);
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SetGeometryTw(Label1, 240, 150, 6900, 330);
    Picture1 = new CasierVue(gRngEntete, gRngLignes, this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    m_cadre = new CadreCasier(Picture1, this);
    m_cadre->move(16, 40);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetGeometryTw(Label3, 240, 7560, 2400, 300);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    SetGeometryTw(Label2, 2760, 7560, 1500, 300);
    auto bouton = [this](QPushButton*& b, const char* n, int x) {
        b = ui::NouveauControle<QPushButton>(this, n, x, 8160, 1680, 450);
    };
    bouton(Precedent, "Precedent", 840);
    bouton(Suivant, boutonSuivant, 2880);
    Suivant->setDefault(true);
    bouton(Annul, "Annul", 4920);
    setBoutonDefaut(Suivant);
    setBoutonAnnuler(Annul);
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
}

void EtapeCasier::PlaceFenetre()
{
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    Redimensionnable(kLargeur, kHauteur);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteur, kLargeur);
    // Room for the picture and the controls below it, and no more: a size
    // saved for a larger rack is not kept, and a small rack leaves no empty
    // band above the buttons.
    const QSize image = Picture1->sizeHint();
    const int largeur = std::max(minimumWidth(), image.width() + 32);
    const QSize voulue(largeur, HautImage() + image.height() + Dessous(largeur));
    // The minimum height comes down for a small rack; left at kHauteur it would bring the empty
    // band back. The frame is added because voulue covers only the inside of the window.
    Redimensionnable(kLargeur, std::min(kHauteur, vb::pxToTwips(voulue.height()) + ui::kCadreHauteurTw));
    const bool redim = gRedimActif;
    gRedimActif = false;
    resize(TailleOuverture(voulue, minimumSize(), ZoneEcran(this)));
    gRedimActif = redim;
    // Set just before the first layout, so that the resize events caused by the set-up above do
    // not run it.
    m_charge = true;
    CentreImage();
    // Enter goes on to the next step, not back.
    Picture1->setFocus();
}

int EtapeCasier::HautImage() const
{
    return Label1->geometry().bottom() + 8;
}

int EtapeCasier::Dessous(int largeur) const
{
    // The position's line, the note, then the buttons.
    const int note = m_note ? m_note->heightForWidth(largeur - 32) + 8 : 0;
    // These gaps must match those CentreImage leaves: 8 above the position's line, 8 above the
    // note, 12 above the buttons and 16 below them. Otherwise the picture gets too much or too
    // little height.
    return 8 + Label3->height() + note + 12 + Annul->height() + 16;
}

void EtapeCasier::CentreImage()
{
    const int haut = HautImage();
    const QSize taille = m_cadre->Taille(width() - 16, height() - haut - Dessous(width()));
    m_cadre->Place(std::max(0, (width() - taille.width()) / 2), haut, taille);
    // The position and the buttons follow the picture and the window's bottom.
    const int yPos = m_cadre->geometry().bottom() + 8;
    Label3->move(Label3->x(), yPos);
    Label2->move(Label2->x(), yPos);
    if (m_compte)
        m_compte->move(Label2->x() + Label2->width() + 16, yPos);
    int yNote = yPos + Label3->height();
    if (m_note) {
        m_note->setGeometry(16, yNote + 8, width() - 32, m_note->heightForWidth(width() - 32));
        yNote = m_note->geometry().bottom();
    }
    // The buttons keep to the bottom edge but do not rise over the note; in a window too short
    // they run past the edge instead.
    const int yBoutons = std::max(yNote + 12, height() - Annul->height() - 16);
    const int ecart = 16;
    const int total = Precedent->width() + Suivant->width() + Annul->width() + 2 * ecart;
    // Three buttons of 112 pixels make a total of 368, so a window 600 wide puts them at 116, 244
    // and 372.
    int x = std::max(8, (width() - total) / 2);
    for (QPushButton* b : {Precedent, Suivant, Annul}) {
        b->move(x, yBoutons);
        x += b->width() + ecart;
    }
}

void EtapeCasier::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    if (m_charge)
        CentreImage();
}

bool EtapeCasier::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

bool EtapeCasier::ChargeEtape(LecteurRangement lecteur, const char* cleSuivant)
{
    const auto texte = [this](const char* cle) { return TexteCasier(nom() + QLatin1String(cle)); };
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label3->setText(texte("1182lab") + DeuxPoints());
    Precedent->setText(texte("1174btn"));
    Suivant->setText(texte(cleSuivant));
    Annul->setText(texte("0302btn"));
    if (Lire_Rangement(lecteur) != EtatRangement::Ok) {
        MessageRangementIllisible(nom());
        m_illisible = true;
        return false;
    }
    Label1->setText(texte("0078lab") + DeuxPoints() + u' ' + gRngEntete.Nom.trimmed());
    return true;
}

// Works from the layout alone and does not check that the cell is present. The outputs count only
// when true is returned: ligne may already be written when the column is refused.
bool EtapeCasier::CaseSous(QPoint tw, int& ligne, int& indexCase) const
{
    if (gRngLignes.empty() || tw.y() <= 150)
        return false;
    // A point below the last row counts as in it. Staggered rows are 285 twips apart instead of
    // 300, so y = 1010 gives 860 / 285, row 3, where a straight rack gives row 2.
    ligne = std::min((tw.y() - 150) / Picture1->pas(), int(gRngLignes.size()) - 1);
    const Rec_RngLigne& lg = gRngLignes[size_t(ligne)];
    if (tw.x() <= lg.Decal + 150 || lg.Cases.empty())
        return false;
    // With a Decal of 150, x = 1000 gives 700 / 300, cell 2; a point past the row's end gives its
    // last cell.
    indexCase = std::min((tw.x() - 150 - lg.Decal) / 300, int(lg.Cases.size()) - 1);
    return true;
}
