#include "racks/plans/FvaduZ1.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/Connexion.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/vb/Error.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/plans/Journal.h"
#include "racks/view/CasierVue.h"

namespace {

bool peutEcrire()
{
    return gDroits == QLatin1String("ALL") || gDroits == QLatin1String("ECR");
}

bool estLibre(int32_t c)
{
    return c == couleur::Vert || c == 0x007F00;
}

}  // namespace

FvaduZ1::FvaduZ1(ListePositions* liste, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ1"), QString(), parent), m_liste(liste)
{
    setHelpContextID(1240);
    Picture1->setReferenceColonne(QStringLiteral("AInt"));
    Picture1->setSurBleu([this](int r, int c) {
        return m_liste && m_liste->Positions().contains(PositionCase(gRngLignes[size_t(r)], c));
    });
    Annul->setObjectName(QStringLiteral("Fermer"));
    Valider->hide();
    for (int i = 0; i < 6; ++i)
        Lab[i]->setObjectName(QStringLiteral("Label%1").arg(5 + i));
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
    connect(Picture1, &CasierVue::sourisDeplacee, this, &FvaduZ1::Picture1_MouseMove);
    connect(Picture1, &CasierVue::sourisRelachee, this, &FvaduZ1::Picture1_MouseUp);
}

void FvaduZ1::ChargeOccupation()
{
    Charger_Occupation(gRng, gRngLignes, gInfoCases, [](const QString& c) { return CouleurCategoriePlan(c); }, true);
}

void FvaduZ1::Form_Load()
{
    Journal_Demarre(QString());
    if (!ChargeCasier(gTitreAppli, 3000))
        return;
    Annul->setText(TexteCasier(QStringLiteral("FvaduZ10090btn")));
    Picture1->Dessiner_Casier();
    MajCompte();
    Journal_Demarre(gRng.Nom.str());
}

void FvaduZ1::MajCompte()
{
    Label2->clear();
    RngVin_FindByRngId(gRng);
    Label4->setText(QString::number(gEtatRngVin.Nb) + QStringLiteral(" / ") +
                    QString::number(Picture1->nbPresentes()) + u' ' +
                    PlurielCasier(TexteCasier(QStringLiteral("FvaduZ10580lab")), false));
}

QCursor FvaduZ1::Icone(int32_t couleurCase)
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1.5));
    if (couleurCase < 0) {
        // Drop refused.
        g.setPen(QPen(Qt::red, 3));
        g.drawEllipse(QRectF(3, 3, 18, 18));
        g.drawLine(QPointF(7, 7), QPointF(17, 17));
    } else {
        // A bottle in the wine's colour.
        g.setBrush(CouleurBgr(couleurCase));
        g.drawRoundedRect(QRectF(8, 8, 8, 15), 2, 2);
        g.drawRect(QRectF(10.5, 1, 3, 7));
    }
    return QCursor(p, 12, 12);
}

void FvaduZ1::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (bouton != Qt::LeftButton || !peutEcrire() || !Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    m_glisse = true;
    m_ligneDe = Picture1->ligneTouchee();
    m_caseDe = Picture1->caseTouchee();
    m_cibleOk = true;
    m_ligneVers = m_ligneDe;
    m_caseVers = m_caseDe;
    Picture1->setCursor(Icone(m_im0));
}

void FvaduZ1::Picture1_MouseMove(Qt::MouseButtons, QPoint tw)
{
    const bool surCase = Picture1->Trouver_Case(tw.x(), tw.y());
    Label2->setText(Picture1->position());
    const int32_t c = surCase ? Picture1->CouleurA(tw.x(), tw.y()) : 0;
    if (!m_glisse) {
        // The drag picture follows the bottle pointed at.
        if (surCase && !estLibre(c))
            m_im0 = c == 0x00007F || c == 0x007F7F || c == 0x7F007F || c == 0x404040 || c == 0x7F0000
                        ? gRngLignes[size_t(Picture1->ligneTouchee())].Cases[size_t(Picture1->caseTouchee())].Couleur
                        : c;
        return;
    }
    m_cibleOk = false;
    if (surCase) {
        m_ligneVers = Picture1->ligneTouchee();
        m_caseVers = Picture1->caseTouchee();
        m_cibleOk = estLibre(c) || (m_ligneVers == m_ligneDe && m_caseVers == m_caseDe);
    }
    Picture1->setCursor(m_cibleOk ? Icone(m_im0) : Icone(-1));
}

void FvaduZ1::Picture1_MouseUp(Qt::MouseButton bouton, QPoint tw)
{
    if (bouton != Qt::LeftButton || !m_glisse)
        return;
    Picture1_MouseMove(Qt::NoButton, tw);
    m_glisse = false;
    Picture1->unsetCursor();
    if (m_cibleOk && !Picture1->position().isEmpty())
        Deplacer_Bouteille(m_ligneVers, m_caseVers);
}

bool FvaduZ1::Deplacer_Bouteille(int ligneCible, int caseCible)
{
    if (!peutEcrire())
        return false;
    const Rec_RngLigne& de = gRngLignes[size_t(m_ligneDe)];
    const Rec_RngLigne& vers = gRngLignes[size_t(ligneCible)];
    const QString ligDe = de.Lib.trimmed();
    const QString colDe = QString::number(de.Cases[size_t(m_caseDe)].NumCol + 1);
    const QString ligVers = vers.Lib.trimmed();
    // Row 0 may carry a column mark: the column is the cell's index.
    const QString colVers = QString::number(caseCible + 1);
    const auto echec = [this] { AffMessage(TexteCasier(QStringLiteral("FvaduZ11202mes"))); };
    int32_t solId = 0;
    try {
        gRDt = Rec_RDt{};
        gRDt.Lig = ligDe;
        gRDt.Col = colDe;
        Solde_FindByCell();
        if (gEtatSolde.Fin != 0) {
            echec();
            return false;
        }
        solId = gSolde.Sol_Id;
        Transaction t;
        // The source still holds this bottle and the target none.
        Rec_RDt cible;
        cible.Lig = ligVers;
        cible.Col = colVers;
        cible.Rng_Id = gRng.Rng_Id;
        const bool memeCase = ligVers == ligDe && colVers == colDe;
        int32_t solSource = 0;
        if ((!memeCase && CompteCellule(gRng.Rng_Id, ligVers, colVers) != 0) ||
            CompteCellule(gRng.Rng_Id, ligDe, colDe, &solSource) != 1 || solSource != solId) {
            echec();
            return false;
        }
        Rec_RDt source;
        source.Lig = ligDe;
        source.Col = colDe;
        source.Rng_Id = gRng.Rng_Id;
        RDt_FindByCell(source);
        if (gEtatRDt.Fin != 0 || source.Sol_Id != solId) {
            echec();
            return false;
        }
        RDt_Delete();
        Rec_RDt nouvelle;
        nouvelle.Lig = ligVers;
        nouvelle.Col = colVers;
        nouvelle.Sol_Id = solId;
        nouvelle.Rng_Id = gRng.Rng_Id;
        RDt_AddNew(nouvelle);
        t.Commit();
    } catch (const std::exception&) {
        Trans_Rollback();
        echec();
        return false;
    }
    const QString rack = gRng.Nom.str();
    Noter_Mouvement(rack, ligDe, colDe, rack, ligVers, colVers, solId);
    Rafraichir_Listes(m_ligneDe, m_caseDe, ligneCible, caseCible);
    gRngLignes[size_t(m_ligneDe)].Cases[size_t(m_caseDe)].Couleur = couleur::Vert;
    gInfoCases.at(m_ligneDe, m_caseDe) = Rec_InfoCase{};
    ChargeOccupation();
    Picture1->Dessiner_Casier();
    MajCompte();
    return true;
}

void FvaduZ1::Rafraichir_Listes(int ligneDe, int caseDe, int ligneVers, int caseVers)
{
    if (!m_liste)
        return;
    QStringList l = m_liste->Positions();
    for (int i = 0; i < l.size(); ++i) {
        int r = 0, c = 0;
        if (TrouvePosition(gRngLignes, l[i], r, c) && r == ligneDe && c == caseDe) {
            l.removeAt(i);
            l << PositionCase(gRngLignes[size_t(ligneVers)], caseVers);
            m_liste->SetPositions(l);
            return;
        }
    }
}

bool FvaduZ1::Form_QueryUnload()
{
    try {
        SauveGeometrie();
        Setting_Save(gSetting, QStringLiteral("FvaduZ1S"), QString::number(int(windowState())));
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    Condenser_Journal(QStringLiteral("FvaduZ1"), false);
    return true;
}

void FvaduZ1::Affiche(ListePositions* liste, QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ1 f(liste, parent);
    Execute(f);
}

bool FvaduZ1::AfficheCasier(const QString& nom, ListePositions* liste, QWidget* parent)
{
    gFicRngmnt = CheminRngmnt();
    gRng.Nom = nom;
    Rng_FindByNom(gRng, true);
    gFicRngmnt = CheminRngmnt();
    if (gEtatRng.Fin != 0)
        return false;
    Affiche(liste, parent);
    return true;
}
