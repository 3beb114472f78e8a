// The report window's rows under the mouse: the line they show, and the
// commands of the row popup on it.
#include "racks/layout/Rangement.h"
#include "reports/Fvadu5.h"
#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include "base/EtatRapport.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "base/Ouvreurs.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "app/SousTitre.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Recap.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/BteAvert.h"
#include "reports/Fvadu50.h"
#include "reports/FvaduD.h"
#include "reports/ExportLignes.h"
#include "reports/Requetes.h"

// Turns a pointer position into a report row and runs the commands on that row. SuiviSouris keeps
// the list row, counted from 1, in m_ligneChaude; IndexRapport gives the matching row of
// gLignesEtat, which can differ once the list is sorted. The mouse handlers then leave the row's
// ids and record in globals, where the steps run before each window opens pick them up.
// gListeLibre is the gate: it is 0 while a command runs, which stops moves and right clicks, and
// goes back to -1 afterwards.
int32_t Fvadu5::IndexRapport(int rangee) const
{
    // Qt counts from 0 and returns null outside the list, so a bad row gives 0, which callers
    // treat as no row.
    QTreeWidgetItem* it = ListView1->topLevelItem(rangee - 1);
    return it ? static_cast<int32_t>(it->data(0, Qt::UserRole).toInt()) : 0;
}

// The abscissa is fixed at 1 because a point to the right of the last column would match no item.
// A pointer on the sixth row gives index 5, so m_ligneChaude becomes 6.
void Fvadu5::SuiviSouris(const QPoint& p)
{
    // The row at the pointer's height; beyond the rows the last one found stays.
    QTreeWidgetItem* it = ListView1->itemAt(QPoint(1, p.y()));
    if (it)
        m_ligneChaude = ListView1->indexOfTopLevelItem(it) + 1;
    // The kept row may be 0 or past the end of a shorter list; the item is then null and the
    // current row does not change.
    if (QTreeWidgetItem* chaude = ListView1->topLevelItem(m_ligneChaude - 1))
        ListView1->setCurrentItem(chaude);
}

void Fvadu5::ListView1_MouseMove(const QPoint& p)
{
    if (gListeLibre != 0)
        SuiviSouris(p);
}

// Loads a line into gSolde. If the lookup ends with Fin at -1 or brings another id, a fresh record
// holding only the id replaces the result, so values of a different line are not kept.
void Fvadu5::ChargeSolde(int32_t id)
{
    gSolde = Rec_Solde();
    gSolde.Sol_Id = id;
    Solde_FindById(gSolde);
    if (gEtatSolde.Fin == -1 || gSolde.Sol_Id != id) {
        gSolde = Rec_Solde();
        gSolde.Sol_Id = id;
    }
}

// Needs gSolde loaded first. Only the id field of each record changes; the other fields of gPays,
// gCru and the rest still describe whatever was read before.
void Fvadu5::IdsDeLaLigne()
{
    gPays.Pay_Id = gPayId = gSolde.Pay_Id;
    gTerroir.Ter_Id = gTerId = gSolde.Ter_Id;
    gCateg.Cat_Id = gCatId = gSolde.Cat_Id;
    gApp.App_Id = gAppId = gSolde.App_Id;
    gCru.Cru_Id = gCruId = gSolde.Cru_Id;
    gMill.Mil_Id = gMilId = gSolde.Mil_Id;
    gCont.Cnt_Id = gCntId = gSolde.Cnt_Id;
}

// Prepares the popup for the clicked row and shows it. The order matters: actions are first set by
// mode and quantity, then the checks on windows and rights only disable, so enabling anything
// after them would undo a refusal.
void Fvadu5::ListView1_MouseDown(Qt::MouseButton bouton, const QPoint& p)
{
    if (bouton != Qt::RightButton || !MImp->isEnabled() || !gLignesDetail || gListeLibre == 0)
        return;
    SuiviSouris(p);
    PopMnu->setEnabled(true);
    const int32_t index =
        m_ligneChaude >= 1 && m_ligneChaude <= gNbLignesEtat ? IndexRapport(m_ligneChaude) : 0;
    if (index < 1 || index > gNbLignesEtat) {
        PopMnu->setEnabled(false);
        return;
    }
    // The ids of the report row the list row stands for.
    const Rec_Etat& r = gLignesEtat(index);
    const QString m = gModeEtat;
    gSolId = r.Sol_Id;
    gFouId = m == u"C" ? 0 : r.Fou_Id;
    ChargeSolde(gSolId);
    // Actions keep their state from one popup to the next, so what an earlier row disabled is
    // enabled again before the tests.
    for (QAction* a : {MPRng, MPPrix, MPCh->menuAction(), MPSor})
        a->setEnabled(true);
    MPChFou->setEnabled(false);
    if (ModeParmi("1234AB")) {
        for (QAction* a : {MPRng, MPPrix, MPCh->menuAction()})
            a->setEnabled(false);
    }
    // In mode "1" or "A" the submenu, just disabled above, comes back with MPChFou on and the nine
    // kinds listed here off.
    const bool entrees = m == u"1" || m == u"A";
    for (QAction* a : {MPChMil, MPChCnt, MPChCru, MPChApp, MPChCat, MPChPU, MPChCla, MPChTer, MPChPays})
        a->setEnabled(!entrees);
    if (entrees) {
        MPCh->menuAction()->setEnabled(true);
        MPChFou->setEnabled(true);
    }
    LC.Clear();
    MPVad->setEnabled(gPlan);
    ListeRDtSolCli(LC);
    // A line with no bottle has none to take out, nor to store when no cell holds it.
    if (gSolde.QtéCnt == 0) {
        MPSor->setEnabled(false);
        if (LC.Count() == 0)
            MPRng->setEnabled(false);
    }
    // Compares LC's count with the line's quantity to pick the caption: 4 against 6 gives -2 and
    // FVadu51226mnu, 6 against 6 gives FVadu51594mnu, 7 against 6 gives FVadu51974mnu.
    const int d = LC.Count() - gSolde.QtéCnt;
    MPRng->setText(Lire_Lang(d == 0  ? QStringLiteral("FVadu51594mnu")
                             : d < 0 ? QStringLiteral("FVadu51226mnu")
                                     : QStringLiteral("FVadu51974mnu")));
    if (m != u"1") {
        // Set before RngSol_Open, and the previous set is closed first; Nb is read only once the
        // new one is open.
        gSolIdSel = gSolId;
        RngSol_Close();
        RngSol_Open();
        MPChRng->setEnabled(gEtatRngSol.Nb > 0);
        gIdsVin = {gSolde.Pay_Id, gSolde.Ter_Id, gSolde.Cat_Id, gSolde.App_Id,
                   gSolde.Cru_Id, gSolde.Mil_Id, gSolde.Cnt_Id};
    } else {
        // Mode "1" keeps the movement's id instead of the line's. Most row commands overwrite it,
        // but MPCol opens its window with this value.
        gSolIdSel = r.Mvt_Id;
    }
    // Criteria rows carry no entry to put on a collar.
    if (m == u"3" || m == u"A")
        MPCol->setEnabled(false);
    // A command whose window is not there yet stays disabled.
    const std::pair<QAction*, const char*> cibles[] = {
        {MPEnt, "Fvadu2"},  {MPSor, "Fvadu9"},  {MPFou, "FvaduO"},  {MPPrix, "FvaduB1"},
        {MPCon, "Fvadu41"}, {MPHis, "Fvadu40"}, {MPEti, "FvaduH"},  {MPLVadu, "FvaduM"},
        {MPNot, "FvaduB"},  {MPVad, "FvaduZ1"}, {MPCol, "Fvadu52"}, {MPRng, gPlan ? "FvaduW2" : "FvaduW3"},
    };
    // These names repeat the targets connected in creeControles; a target changed there has to
    // change here too.
    for (const auto& [action, cible] : cibles)
        if (!Ouvreur_Existe(QLatin1String(cible)))
            action->setEnabled(false);
    if (!Ouvreur_Existe(QStringLiteral("FvaduF")))
        MPCh->menuAction()->setEnabled(false);
    // What would change the cellar is not offered to whoever may not change it.
    if (!EcritureCave())
        for (QAction* a : {MPEnt, MPSor, MPRng, MPPrix, MPCh->menuAction(), MPEti})
            a->setEnabled(false);
    // Nor a movement whose tables the workgroup's rights forbid.
    if (!DroitEcriture(QStringLiteral("Solde")) || !DroitEcriture(QStringLiteral("Entree")))
        MPEnt->setEnabled(false);
    if (!DroitEcriture(QStringLiteral("Solde")) || !DroitEcriture(QStringLiteral("Sortie")))
        MPSor->setEnabled(false);
    // Chosen by mode alone, so the default entry may be one that was disabled above.
    PopMnu->setDefaultAction(m == u"7" ? MPRng : m == u"6" ? nullptr : MPSor);
    PopMnu->move(ListView1->viewport()->mapToGlobal(p) + QPoint(0, vb::twipsToPx(90)));
    ui::ShowModal(PopMnu);
}

// Opens the popup from the keyboard by passing ListView1_MouseDown a point inside the current row,
// or the first row if none is current. An empty list does nothing.
void Fvadu5::ListView1_MenuClavier()
{
    QTreeWidgetItem* ligne = ListView1->currentItem();
    if (!ligne)
        ligne = ListView1->topLevelItem(0);
    if (!ligne)
        return;
    // Scrolling comes first, because the rectangle read next is relative to the visible part of
    // the list.
    ListView1->scrollToItem(ligne);
    const QRect r = ListView1->visualItemRect(ligne);
    ListView1_MouseDown(Qt::RightButton, QPoint(r.left() + 1, r.center().y()));
}

// Whichever button is released, the row's ids and record are loaded; only the left one goes on to
// open Fvadu41, and only while the list is free. Unlike a move, the release follows the pointer
// even when gListeLibre is 0.
void Fvadu5::ListView1_MouseUp(Qt::MouseButton bouton, const QPoint& p)
{
    SuiviSouris(p);
    if (!gLignesDetail || m_ligneChaude < 1 || m_ligneChaude > gNbLignesEtat)
        return;
    const int32_t index = IndexRapport(m_ligneChaude);
    if (index < 1 || index > gNbLignesEtat)
        return;
    gSolId = gLignesEtat(index).Sol_Id;
    gSolIdSel = gSolId;
    ChargeSolde(gSolId);
    IdsDeLaLigne();
    if (bouton == Qt::LeftButton && MImp->isEnabled() && gListeLibre != 0 &&
        Ouvreur_Existe(QStringLiteral("Fvadu41")))
        OuvreFenetre(QStringLiteral("Fvadu41"), this, true);
}

// Runs avant, then opens the window only if avant went through. The list is released in both
// cases, otherwise it would stop following the mouse.
void Fvadu5::Commande(const char* cible, const std::function<void()>& avant, bool cacher)
{
    gListeLibre = 0;
    // What the row's window needs read first is part of its opening: held by
    // another past the one wait, the user is asked the opening's question.
    if (OuvertureEnUneAttente(avant))
        OuvreFenetre(QLatin1String(cible), this, cacher);
    gListeLibre = -1;
}

void Fvadu5::MPVad_Click()
{
    gListeLibre = 0;
    gFicRngmnt = CheminRngmnt();
    const bool lus = OuvertureEnUneAttente([this] {
        List1.Clear();
        ListeRngSol2(List1);
    });
    // One plan per rack, in name order, each closed before the next.
    for (int i = 0; lus && i < List1.texts.size(); ++i) {
        // The names sit in List1 because LC is emptied and refilled for each rack. If the second
        // of three racks cannot be read, the first plan has been shown, the third is not tried,
        // and the list is still released.
        const QString nomRng = List1.texts[i];
        if (!OuvertureEnUneAttente([this, &nomRng] {
                gRng.Nom = nomRng;
                Rng_FindByNom(gRng, true);
                LC.Clear();
                ListeRDtSolRng(LC);
            }))
            break;
        OuvreFenetre(QStringLiteral("FvaduZ1"), this);
    }
    gListeLibre = -1;
}

void Fvadu5::FSelcol_Click()
{
    // Zero means no particular line, whereas MPCol opens the same window with the clicked row's
    // id.
    gSolIdSel = 0;
    OuvreFenetre(QStringLiteral("Fvadu52"), this, true);
}
