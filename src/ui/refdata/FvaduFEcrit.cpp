// The change window's writing: a change checked, then carried to the
// movements and stock lines of the old value and to the rows keyed by it.
#include "ui/refdata/FvaduF.h"
#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "app/EcritureReprise.h"
#include "app/OuvreFenetres.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Presence.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/ComboClick.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/pickers/CasesEnTrop.h"
#include "base/EtatCommandes.h"
#include "db/access/Changement.h"
#include "ui/refdata/ListesRef.h"

// Checks run from the old value to the new one, and each refusal returns before anything is
// written. The write then depends on the kind: vintage, container, cru and colour move one
// movement through DeplaceMouvement, appellation changes stock lines of a wine, region and country
// change a reference entry's parent, and the rest goes to EcritSimple. Each path has its own
// transaction and failure handling, and Fin is reached only when the write went through.
void FvaduF::Valider_Click()
{
    if (gDroits == QLatin1String("LEC"))
        return;
    const int k = gTypeEnCours;
    const char* ligne = "2174mes";
    const char* valeur = "2172mes";
    if (k == ModCategorie && mCatId == 0)
        return Refus(ligne, LCat);
    if (k == ModPays && mTerId == 0)
        return Refus(ligne, LTer);
    if (k != ModPays && mAppId == 0)
        return Refus(ligne, LApp);
    if ((k <= ModAppellation || k == ModFournisseur || k == ModPrix || k == ModClassement ||
         k == ModRangement) &&
        mCruId == 0)
        return Refus(ligne, LCru);
    // The colour moves one movement too: its container, vintage and movement are needed.
    if (k == ModMillesime || k == ModContenant || k == ModCru || k == ModCategorie || k == ModFournisseur ||
        k == ModPrix) {
        if (mCntId == 0)
            return Refus(ligne, LCnt);
        if (mMilId == 0)
            return Refus(ligne, LMil);
        if (gMvtId == 0)
            return Refus(ligne, LMvt);
    }
    // The place belongs to the stock line, so container and vintage are needed but no movement. A
    // classification link has no container in its key, so only the vintage is asked for below.
    if (k == ModRangement && mCntId == 0)
        return Refus(ligne, LCnt);
    if ((k == ModClassement || k == ModRangement) && mMilId == 0)
        return Refus(ligne, LMil);
    // Id 0 means that no new value was picked. Price and place are not in the table because they
    // are typed, and are checked separately below.
    const std::pair<int, std::pair<int32_t, QWidget*>> nouveaux[] = {
        {ModMillesime, {gMilIdNouv, LNMil}},  {ModContenant, {gCntIdNouv, LNCnt}},
        {ModCru, {gCruIdNouv, LNCru}},        {ModAppellation, {gAppIdNouv, LNApp}},
        {ModCategorie, {gCatIdNouv, LNCat}},  {ModFournisseur, {gFouIdNouv, LNFou}},
        {ModClassement, {gClaIdNouv, LNCla}}, {ModTerroir, {gTerIdNouv, LNTer}},
        {ModPays, {gPayIdNouv, LNPays}}};
    for (const auto& [kind, v] : nouveaux)
        if (k == kind && v.first == 0)
            return Refus(valeur, v.second);
    if (k == ModRangement && vb::Trim(TNRng->text()).isEmpty()) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduF0540mes")) + u' ' +
                       Lire_Lang(QStringLiteral("FvaduF") + QLatin1String(valeur)),
                   ui::vbQuestion);
        TNRng->setFocus();
        return;
    }
    double prix = 0;
    if (k == ModPrix) {
        // A price that is not a number from 0 to 999,999.99 is refused, never stored as 0.
        const NombreLu lu = LitNombre(NPUn->text(), kFormePrix, MarqueUtilisateur());
        if (!lu.ok() || lu.vide) {
            AffMessage(
                MessageNombre(MessageBorne(QStringLiteral("FvaduB11270mes"), kFormePrix), lu, NPUn->text()),
                48);
            NPUn->selectAll();
            NPUn->setFocus();
            return;
        }
        prix = lu.valeur;
    }
    if (!GenreApplique(k))
        return;
    // The moved region or appellation would clash with a namesake there.
    if (k == ModPays && NomPrisSousPays(mTerId, gPayIdNouv))
        return Refus(valeur, LNPays);
    if (k == ModTerroir && NomPrisSousRegion(mAppId, gTerIdNouv))
        return Refus(valeur, LNTer);
    gRafMenu = true;
    const int i = LMvt->currentRow();
    // Row -1 means no movement is selected, which place, classification, appellation, region and
    // country changes allow; item(i) is not touched then.
    const bool entree = i >= 0 && LMvt->item(i)->text().endsWith(u'E');
    switch (k) {
    case ModMillesime:
    case ModContenant:
    case ModCru:
    case ModCategorie:
        if (!DeplaceMouvement(k, entree))
            return;
        break;
    case ModAppellation: {
        // The handed line, or every line of the owner's chosen wine.
        const QList<int32_t> lignes = m_surLigne && gSolIdSel != 0
                                          ? QList<int32_t>{gSoldeTmp.Sol_Id}
                                          : LignesDuVin(gClient.Cli_Id, mCruId, mAppId);
        int32_t cible = 0;
        try {
            if (!EcritEnTransaction(
                    [&] { cible = ChangeAppellationVin(gClient.Cli_Id, lignes, mCruId, gAppIdNouv); })) {
                Relit();
                return;
            }
        } catch (const std::exception& e) {
            RapporteTransaction(e, QStringLiteral("Cru"), k);
            return;
        }
        if (cible == 0)
            return Refus(ligne, LCru);  // the owner holds none of that wine
        // The changed line now stands under the new appellation, so the key kept by the window
        // follows before the rows are read again; the old id would no longer match it.
        mAppId = gAppIdNouv;
        gCatId = mCatId;
        gCruId = mCruId;
        gMilId = mMilId;
        gAppId = gAppIdNouv;
        Relit();
        break;
    }
    case ModTerroir:
    case ModPays:
        try {
            if (!EcritEnTransaction([&] {
                    if (k == ModPays)
                        ChangePaysRegion(mTerId, gPayIdNouv);
                    else
                        ChangeRegionAppellation(mAppId, gTerIdNouv);
                })) {
                Relit();
                return;
            }
        } catch (const std::exception& e) {
            RapporteTransaction(e, k == ModPays ? QStringLiteral("Terroir") : QStringLiteral("Appellation"),
                                k);
            return;
        }
        Relit();
        break;
    default:
        // The plain kinds write row by row, all or none.
        try {
            // EcritSimple lets exceptions through, so a failure on one row undoes the rows before
            // it.
            if (!EcritEnTransaction([&] { EcritSimple(k, entree, i, prix); })) {
                Relit();
                return;
            }
        } catch (const std::exception& e) {
            Rapport_Erreur(e, QStringLiteral("FVaduF"), QStringLiteral("Valider_Click"), {}, {},
                           QStringLiteral("TrtErr"), 0, {});
            Relit();
            return;
        }
        break;
    }
    Fin();
}

// Runs inside the caller's transaction and neither commits nor catches. Supplier and price are
// written on entries only, so a chosen exit is left as it is.
void FvaduF::EcritSimple(int k, bool entree, int i, double prix)
{
    switch (k) {
    case ModFournisseur:
        if (entree) {
            Entree_FindById(gEntree);
            gEntree.Fou_Id = gFouIdNouv;
            Entree_Update(gEntree);
        }
        {
            const QSignalBlocker b(LNFou);
            LNFou->clear();
        }
        break;
    case ModPrix:
        if (entree) {
            Entree_FindById(gEntree);
            gEntree.PrixUn = prix;
            // The owner's currency at its rate on the purchase's date.
            ConvDevise(gEntree, Devise_CliEnVigueur(gDeviseCli, gEntree.Dat1.str()));
            Entree_Update(gEntree);
            // The stock line takes its prices from the last movement listed: with 4 movements only
            // row 3 reaches it, and an entry higher up changes alone.
            if (i == LMvt->count() - 1) {
                Rec_Solde s;
                CopieCle(gEntree, s);
                Solde_FindByKey(s);
                if (gEtatSolde.Fin == 0) {
                    s.PrixUn = gEntree.PrixUn;
                    s.PrixUE = gEntree.PrixUE;
                    Solde_Update(s);
                }
            }
        }
        break;
    case ModClassement: {
        Rec_ClaVin c;
        c.Pay_Id = mPayId;
        c.Ter_Id = mTerId;
        c.Cat_Id = mCatId;
        c.App_Id = mAppId;
        c.Cru_Id = mCruId;
        c.Mil_Id = mMilId;
        c.Cla_Id = gClaId;
        // Each pass moves one link off the old classification, then searches for the old one
        // again. With two links, the third search finds nothing and ends the loop.
        for (ClaVin_FindByKeyCla(c); gEtatClaVin.Fin == 0 && c.Cla_Id == gClaId; ClaVin_FindByKeyCla(c)) {
            c.Cla_Id = gClaIdNouv;
            ClaVin_Update(c);
            // With equal values the update leaves the link matching the search, and the loop would
            // never end.
            if (gClaIdNouv == gClaId)
                break;
            c.Cla_Id = gClaId;
        }
        break;
    }
    case ModRangement:
        Lire_Solde();
        if (gEtatSolde.Fin == 0) {
            gSolde.Empl = vb::Trim(TNRng->text());
            Solde_Update(gSolde);
        }
        break;
    default:
        break;
    }
}

// An entry carries its quantity along: 12 bottles taken from a line of 30 leave 18 there and add
// 12 to the line of the new key, created if absent. An exit works the other way: the old line gets
// its bottles back and the new one loses them. The movement, both lines, the rack cells, the
// classification links and the wine's records are written in one attempt, which may be run several
// times, so whatever must outlive an attempt is declared outside run.
bool FvaduF::DeplaceMouvement(int k, bool entree)
{
    const int32_t v = k == ModMillesime   ? gMilIdNouv
                      : k == ModContenant ? gCntIdNouv
                      : k == ModCru       ? gCruIdNouv
                                          : gCatIdNouv;
    // The changed column of any row keyed like a stock line.
    auto pose = [k, v](auto& r) {
        switch (k) {
        case ModMillesime:
            r.Mil_Id = v;
            break;
        case ModContenant:
            // The kind is known only at run time, so this branch is compiled for each record type
            // passed in; the test lets types without Cnt_Id through.
            if constexpr (requires { r.Cnt_Id; })
                r.Cnt_Id = v;
            break;
        case ModCru:
            r.Cru_Id = v;
            break;
        default:
            r.Cat_Id = v;
            break;
        }
    };
    // Both keys describe the line as chosen and stay unchanged, so each attempt starts from the
    // old value and not from what a failed one left.
    const Rec_Solde choisie = CleChoisie();
    const CleVin cle{mPayId, mTerId, mCatId, mAppId, mCruId, mMilId};
    // Set before each group of writes, so that an exception is reported with the table being
    // worked on.
    QString table = QStringLiteral("Solde");
    // The record is refilled with the stored row, which makes this a re-read as well as a test.
    auto trouve = [](Rec_Solde& r) {
        Solde_FindByKey(r);
        return gEtatSolde.Fin == 0;
    };
    bool trouvee = true;
    // The line that loses bottles and keeps its cells; its cells beyond its
    // bottles when a run stopped there; the cells the user chose to free.
    int32_t perdante = 0;
    // A value above 0 means the last attempt stopped to ask the user; liberees keeps the answer
    // for the next one.
    int32_t enTrop = 0;
    std::vector<Rec_RDt> liberees;
    bool caseChangee = false;
    try {
        // Run again when another user's save won; a lost connection is told, connected
        // again and offered again; the token keeps a retry from moving the bottles twice.
        const auto run = [&] {
            // Without this reset the count of an earlier attempt would open the cell choice again
            // after a successful write.
            enTrop = 0;
            // A return or throw before Commit gives up all writes of this attempt.
            Transaction t;
            table = QStringLiteral("Solde");
            Rec_Solde ancienne = choisie;
            trouvee = trouve(ancienne);
            if (!trouvee)
                return;
            Rec_Solde nouvelle = ancienne;
            pose(nouvelle);
            const bool existe = trouve(nouvelle);
            if (!entree) {
                Sortie_FindById(gSortie);
                const int32_t q = gSortie.QtéCnt;
                // An exit moves only to a line that exists and holds its quantity.
                if (!existe || nouvelle.QtéCnt < q)
                    throw AbandonTransaction{};
                // The search for the new line came last, so the old one is found again before its
                // update, and likewise the new one after it.
                trouve(ancienne);
                ancienne.QtéCnt += q;
                Solde_Update(ancienne);
                trouve(nouvelle);
                nouvelle.QtéCnt -= q;
                Solde_Update(nouvelle);
                perdante = nouvelle.Sol_Id;
                table = QStringLiteral("Sortie");
                Sortie_FindById(gSortie);
                pose(gSortie);
                Sortie_Update(gSortie);
            } else {
                table = QStringLiteral("Entree");
                gEntree.MvE_Id = gMvtId;
                Entree_FindById(gEntree);
                const int32_t q = gEntree.QtéCnt;
                // Bottles of this entry may already have left: an entry of 12 cannot move off a
                // line that holds 8.
                if (q > ancienne.QtéCnt)
                    throw AbandonTransaction{};
                pose(gEntree);
                Entree_Update(gEntree);
                table = QStringLiteral("Solde");
                ancienne.QtéCnt -= q;
                // Copier_Cle_Solde: is an entry of the old key left?
                Rec_Entree reste;
                CopieCle(ancienne, reste);
                Entree_FindByKey(reste);
                int32_t aVider = 0;
                if (gEtatEntree.Fin == 0) {
                    // The find refills its record, so it works on a copy; run on ancienne it would
                    // bring back the quantity before the subtraction.
                    Rec_Solde position = ancienne;
                    trouve(position);
                    Solde_Update(ancienne);
                } else {
                    aVider = ancienne.Sol_Id;
                }
                if (trouve(nouvelle)) {
                    nouvelle.QtéCnt += q;
                    Solde_Update(nouvelle);
                } else {
                    // A new line keeps the old one's prices, place and drinking window.
                    nouvelle = ancienne;
                    pose(nouvelle);
                    nouvelle.Sol_Id = 0;
                    nouvelle.QtéCnt = q;
                    nouvelle.Cnd_Id = 0;
                    Solde_AddNew(nouvelle);
                    // Read back so that nouvelle holds the stored row, whose Sol_Id the cells need
                    // next.
                    trouve(nouvelle);
                }
                gSolde = ancienne;
                RDt_ChangeSol(aVider, nouvelle.Sol_Id);
                // A line emptied gives its cells to the new one.
                perdante = aVider != 0 ? nouvelle.Sol_Id : ancienne.Sol_Id;
            }
            // Never more cells than bottles unasked (where the racks are kept, as
            // an exit): the cells chosen go, or nothing is written and the user is asked which.
            table = QStringLiteral("RDt");
            // The count left to place is negative when a line has more cells than bottles: 10
            // bottles in 12 cells give -2, so a surplus of 2.
            const int32_t surplus = gPlan ? -RDt_ResteARanger(perdante) : 0;
            // The first attempt has no chosen cells and stops at any surplus. Once two are chosen,
            // a surplus of 2 passes and they are freed below.
            if (surplus > static_cast<int32_t>(liberees.size())) {
                enTrop = surplus;
                return;
            }
            if (surplus > 0 && !LibereCases(liberees, perdante)) {
                caseChangee = true;
                throw AbandonTransaction{};
            }
            if (k != ModContenant) {
                // The classification links and the records of the wine key follow.
                table = QStringLiteral("ClaVin");
                Rec_Solde stock = ancienne;
                // For a vintage the search uses the key without its container and accepts a line
                // with no bottles too; for the cru or colour, only the old line itself with
                // bottles left counts.
                const bool resteStock =
                    k == ModMillesime ? (Solde_FindByKeyNoCnt(stock), gEtatSolde.Fin == 0)
                                      : (Solde_FindByKey(stock), gEtatSolde.Fin == 0 && stock.QtéCnt > 0);
                // The ids are gathered before the loop because it changes the very key they were
                // found by.
                for (int32_t id : ClaVin_Ids(cle)) {
                    Rec_ClaVin lien;
                    lien.CVn_Id = id;
                    ClaVin_FindById(lien);
                    if (gEtatClaVin.Fin != 0)
                        continue;
                    // A probe with the new value: finding it means that the changed link would be
                    // a duplicate.
                    Rec_ClaVin autre = lien;
                    pose(autre);
                    ClaVin_FindByKey(autre);
                    const bool double_ = gEtatClaVin.Fin == 0;
                    ClaVin_FindById(lien);
                    // Four outcomes: with no duplicate the link is changed, or copied if old stock
                    // remains; with one, the old link is deleted, or left alone if old stock
                    // remains.
                    if (!double_ && !resteStock) {
                        pose(lien);
                        ClaVin_Update(lien);
                    } else if (!double_) {
                        Rec_ClaVin copie = lien;
                        pose(copie);
                        ClaVin_AddNew(copie);
                    } else if (!resteStock) {
                        ClaVin_Delete(lien);
                    }
                }
                table = QStringLiteral("Deg");
                // Where the new key already has its own records, those of the old
                // key go only with the line they belonged to (the line handed in,
                // else the line chosen).
                const int32_t ligne = m_surLigne && gSolIdSel != 0 ? gSoldeTmp.Sol_Id : ancienne.Sol_Id;
                const bool ligneRestee =
                    ValeurPresente(QStringLiteral("Solde"), QStringLiteral("Sol_Id"), ligne);
                // The column name must agree with the one pose changes; container changes never
                // come here, so the last case is the colour.
                ReporteFichesVin(gClient.Cli_Id, cle,
                                 k == ModMillesime ? "Mil_Id"
                                 : k == ModCru     ? "Cru_Id"
                                                   : "Cat_Id",
                                 v, !ligneRestee);
            }
            t.Commit();
        };
        // True also when the attempt stopped for surplus cells, which the loop settles. Another
        // user's change in between can raise the count, hence a loop and not a single question.
        bool ecrit = EcritAvecReprise(run);
        while (ecrit && enTrop > 0) {
            Relit();
            gSolde.Sol_Id = perdante;
            Solde_FindById(gSolde);
            if (!ChoisitCasesEnTrop(enTrop, QStringLiteral("FvaduF2176mes"), QStringLiteral("FvaduF2178mes"),
                                    liberees, this))
                return false;
            ecrit = EcritAvecReprise(run);
        }
        if (!ecrit) {
            Relit();
            return false;
        }
        if (!trouvee)
            return false;
    } catch (const AbandonTransaction&) {
        AffMessage(Lire_Lang(caseChangee ? QStringLiteral("FvaduF2220mes") : QStringLiteral("FvaduF0538mes")),
                   ui::vbCritical);
        Relit();
        return false;
    } catch (const std::exception& e) {
        RapporteTransaction(e, table, k);
        return false;
    }
    Relit();
    return true;
}

void FvaduF::RapporteTransaction(const std::exception& e, const QString& table, int kind)
{
    // Indexed by TypeModif, so kind must lie from 0 to 10 and the order must follow the enum. The
    // blanks are supplier, price, classification and place, whose failures Valider_Click reports
    // itself.
    static const char* const etapes[] = {"Millésime", "Contenant", "Cru", "Appellation", "Couleur", "", "",
                                         "",          "Terroir",   "",    "Pays"};
    Rapport_Erreur(e, QStringLiteral("FVaduF"), QStringLiteral("Valider_Click"), {}, table,
                   QStringLiteral("Transaction_Erreur"), 1,
                   QStringLiteral("Changement ") + QString::fromUtf8(etapes[kind]));
    // The rolled-back rows are read again.
    Relit();
}
