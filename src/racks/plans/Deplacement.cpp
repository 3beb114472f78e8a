/*
 * Moves a bottle's placement from one cell to another in the database, and keeps the state of the
 * mouse drag between rack views. Deplacer_Placement checks both cells against the stored racks,
 * then replaces the row inside one transaction; it returns the id of the moved stock line, or a
 * code for a refusal, a change made elsewhere or a failure. Glissement remembers the source view,
 * cell and colour, finds the view under the mouse and sets the cursor to match.
 */
#include "racks/plans/Deplacement.h"

#include <QtGui/QPainter>

#include "app/EcritureReprise.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

bool PeutDeplacer()
{
    return gDroits == QLatin1String("ALL") || gDroits == QLatin1String("ECR");
}

bool CaseLibre(int32_t couleur)
{
    return couleur == couleur::Vert || couleur == 0x007F00;
}

QCursor IconeGlissement(int32_t couleurCase)
{
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1.5));
    // A negative value is not a colour: Montre passes -1 to get the refusal sign.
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

QString TexteOccupation(const QString& section, int occupees, int presentes)
{
    return QString::number(occupees) + QStringLiteral(" / ") + QString::number(presentes) + u' ' +
           PlurielCasier(TexteCasier(section + QStringLiteral("0580lab")), false);
}

int32_t Deplacer_Placement(const CaseCasier& de, const CaseCasier& vers, int32_t solId, const QString& nomEmpl,
                           Rec_RDt* nouvelle)
{
    const bool memeCase = de.Rng_Id == vers.Rng_Id && de.Lig == vers.Lig && de.Col == vers.Col;
    // What a window showed and the file no longer holds is a change made elsewhere.
    const int32_t refus = de.lignes || vers.lignes ? kCasierChange : kDeplacementRefuse;
    // Run again when another user's save won; a lost connection is told,
    // connected again and offered again.
    int32_t resultat = kDeplacementEchec;
    const auto deplace = [&]() -> int32_t {
        Transaction t;
        std::vector<Rec_RngLigne> stockees;
        for (const CaseCasier* k : {&de, &vers})
            if (k->lignes && (!Rangement_Stocke(k->Rng_Id, stockees) || !MemeGrille(*k->lignes, stockees)))
                return kCasierChange;
        if (!Rangement_Stocke(vers.Rng_Id, stockees) || !CasePresente(stockees, vers.Lig, vers.Col))
            return refus;
        Rec_RDt cible;
        cible.Lig = vers.Lig;
        cible.Col = vers.Col;
        cible.Rng_Id = vers.Rng_Id;
        // Dropped on itself, the cell is occupied by the very row being moved, so only a different
        // target has to be empty.
        if (!memeCase) {
            RDt_FindByCell(cible);
            if (gEtatRDt.Fin == 0)
                return refus;
        }
        Rec_RDt source;
        source.Lig = de.Lig;
        source.Col = de.Col;
        source.Rng_Id = de.Rng_Id;
        // Has to be the last search before RDt_Delete, which acts on the current row; looking up
        // the target after it would change that row.
        RDt_FindByCell(source);
        // With solId 0 no particular line was expected, so an empty source is a plain refusal
        // rather than a change made elsewhere.
        if (gEtatRDt.Fin != 0)
            return solId != 0 ? refus : kDeplacementRefuse;
        if (solId != 0 && source.Sol_Id != solId)
            return refus;
        const int32_t sol = source.Sol_Id;
        RDt_Delete();
        Rec_RDt n;
        n.Lig = vers.Lig;
        n.Col = vers.Col;
        n.Sol_Id = sol;
        n.Rng_Id = vers.Rng_Id;
        RDt_AddNew(n);
        if (!nomEmpl.isEmpty()) {
            gSolde.Sol_Id = sol;
            Solde_FindById(gSolde);
            // The row has already been replaced at this point, but leaving without Commit undoes
            // it.
            if (gEtatSolde.Fin != 0)
                return kDeplacementRefuse;
            gSolde.Empl = nomEmpl;
            Solde_Update(gSolde);
            gEtatSolde.Rs->Requery();
        }
        // Known before the COMMIT: a commit whose answer was lost may still have gone through.
        resultat = sol;
        // Filled ahead of the COMMIT, so it counts for the caller only when a line id is returned.
        if (nouvelle)
            *nouvelle = n;
        t.Commit();
        return sol;
    };
    try {
        if (!EcritAvecReprise([&] { resultat = deplace(); }))
            return kDeplacementEchec;
        return resultat;
    } catch (const std::exception& e) {
        // The guard has rolled back: nothing moved, told as it is.
        AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
        return kDeplacementEchec;
    }
}

void Glissement::NoteCouleur(int32_t c)
{
    // Each dark shade is brought back to its plain colour, so 0x00007F gives Rouge; a colour
    // outside the list leaves the previous m_im0 in place.
    switch (c) {
    case couleur::Rouge:
    case 0x00007F:
        m_im0 = couleur::Rouge;
        break;
    case couleur::Jaune:
    case 0x007F7F:
        m_im0 = couleur::Jaune;
        break;
    case couleur::Magenta:
    case 0x7F007F:
        m_im0 = couleur::Magenta;
        break;
    case couleur::Gris:
    case 0x404040:
        m_im0 = couleur::Gris;
        break;
    case couleur::Bleu:
    case 0x7F0000:
        m_im0 = couleur::Bleu;
        break;
    default:
        break;
    }
}

void Glissement::Demarre(CasierVue* vue, int ligne, int indexCase)
{
    m_source = vue;
    m_ligneDe = ligne;
    m_caseDe = indexCase;
    // The cursor is drawn with m_im0, so NoteCouleur has to be called before the drag starts.
    Montre(true);
}

CasierVue* Glissement::VueSous(CasierVue* emetteur, QPoint tw, QPoint& twVue) const
{
    // tw is in the sender's own coordinates, so it goes through screen coordinates to be tested
    // against each visible view. The first match in m_vues wins, and twVue is left as it was when
    // none contains the point.
    const QPoint global = emetteur->mapToGlobal(emetteur->PixelDe(tw));
    for (CasierVue* v : m_vues) {
        if (v->isHidden())
            continue;
        const QPoint local = v->mapFromGlobal(global);
        if (v->rect().contains(local)) {
            twVue = v->TwipsDe(local);
            return v;
        }
    }
    return nullptr;
}

void Glissement::Montre(bool ok)
{
    if (m_source)
        m_source->setCursor(IconeGlissement(ok ? m_im0 : -1));
}

void Glissement::Termine()
{
    if (m_source)
        m_source->unsetCursor();
    // From here on Montre does nothing, until Demarre sets a source again.
    m_source = nullptr;
}
