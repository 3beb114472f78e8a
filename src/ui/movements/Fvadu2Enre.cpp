// Entry window: the save of a purchase, the storage place, the background picture.
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

#include "app/EcritureReprise.h"
#include "app/ListesSuivies.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "app/MiseEnPage.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Champs.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Famille.h"
#include "db/access/Fournisseur.h"
#include "db/access/Requete.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/print/Printer.h"
#include "platform/ui/Fin.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/wizard/Assistant.h"
#include "ui/movements/Fvadu2.h"

namespace {

QString LFvadu2Enre(const char* cle)
{
    return Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(cle));
}

void Ecriture(const QString& etape)
{
    if (mvt::gAvantEcriture)
        mvt::gAvantEcriture(etape);
}

}  // namespace

// ---- save -------------------------------------------------------------------

void Fvadu2::EcrireEntree(double prixUn, double prixUE, const QString& devOri, int32_t claTrouve, QString& table,
                          QString& etape, bool& caseOccupee, bool& caseAbsente, mvt::Rec_CaseMvt& caseRefusee,
                          Changees& changees)
{
    int32_t quantite = 0;
    mvt::QuantiteValide(Qté->text(), quantite);
    Transaction tr;
    // Read again under the write lock: what other users wrote since counts.
    mvt::RelitLignes();
    // The rows the entries shown name, as this transaction sees them.
    if (!EntreesStockees(changees))
        return;  // the guard rolls back
    // The wine, its stock line and its classification are written with the
    // values the user changed in the window alone, over the rows as stored
    // now; when another user changed the same ones since the window read
    // them, nothing is written and the user is told.
    table = QStringLiteral("Cru");
    Rec_Cru vinLu = m_cruLu.Cru_Id == gCru.Cru_Id ? m_cruLu : gCru;
    Rec_Cru vinSaisi = vinLu;
    vinSaisi.CruCom = vb::Trim(Comment->text());
    vinSaisi.Art_Id = gArt.Art_Id;
    Rec_Cru vin;
    const bool majCru = vinSaisi.CruCom.trimmed() != vinLu.CruCom.trimmed() || vinSaisi.Art_Id != vinLu.Art_Id;
    if (majCru) {
        Recompte(gEtatCru);
        vin = Cru_ParId(gCru.Cru_Id).value_or(Rec_Cru{});
        if (vin.Cru_Id != 0)
            changees.vin = Cru_Fusionne(vinLu, vinSaisi, vin);
    }

    table = QStringLiteral("Solde");
    const std::optional<Rec_Solde> courante = Solde_Courante();
    const bool trouve = courante.has_value();
    Rec_Solde ligne = courante.value_or(Rec_Solde{});
    changees.ligneStockee = ligne;
    Rec_Solde lue = trouve ? LigneLue(ligne) : m_ligneLue;
    Rec_Solde saisie = LigneSaisie(Dates(), lue);
    // A purchase prices the line (the bottles of the last one give its price),
    // unless its price is the one shown and another user priced the line
    // since; a gift leaves the bottles already there at their price.
    const bool prix =
        !trouve || (prixUn != 0 && (!famille::MemeReel(prixUn, lue.PrixUn) || devOri != lue.DevOri.trimmed() ||
                                    (famille::MemeReel(ligne.PrixUn, lue.PrixUn) &&
                                     famille::MemeReel(ligne.PrixUE, lue.PrixUE) &&
                                     ligne.DevOri.trimmed() == lue.DevOri.trimmed())));
    // So does the place it names; an entry that names none keeps the line's own.
    const bool place = !trouve || !vb::Trim(Empl->currentText()).isEmpty();
    if (trouve) {
        changees.ligne = Solde_Fusionne(lue, saisie, ligne);
    } else {
        ligne = saisie;
        static_cast<CleVin&>(ligne) = CleVinCourante();
        ligne.Cli_Id = gClient.Cli_Id;
        ligne.Cnt_Id = gCont.Cnt_Id;
        ligne.Cnd_Id = 0;
        ligne.QtéCnt = 0;
    }

    table = QStringLiteral("Classement-Vin");
    const CleVin cle = CleVinCourante();
    const std::optional<Rec_ClaVin> classe = ClaVin_ParCle(cle);
    Rec_ClaVin lien = classe.value_or(Rec_ClaVin{});
    changees.classement = lien.Cla_Id;
    Rec_ClaVin lienLu = lien;
    lienLu.Cla_Id = claTrouve;
    Rec_ClaVin lienSaisi = lienLu;
    lienSaisi.Cla_Id = gClassement.Cla_Id;
    const bool majCla = !classe || lienSaisi.Cla_Id != claTrouve;
    if (classe)
        changees.cla = ClaVin_Fusionne(lienLu, lienSaisi, lien);

    if (!changees.vin.isEmpty() || !changees.ligne.isEmpty() || !changees.cla.isEmpty()) {
        // What is stored now counts as read: a save again writes what was typed.
        if (!changees.vin.isEmpty())
            m_cruLu = vinLu;
        if (!changees.ligne.isEmpty())
            m_ligneLue = lue;
        if (!changees.cla.isEmpty())
            gClaVin.Cla_Id = lienLu.Cla_Id;
        changees.vinStocke = vin;
        return;  // the guard rolls back
    }

    table = QStringLiteral("Cru");
    etape = QStringLiteral("Update Cru");
    if (majCru && vin.Cru_Id != 0) {
        Ecriture(etape);
        Cru_Enregistre(vin);
        gCru = vin;
    }
    table = QStringLiteral("Entrée");
    Rec_Entree entree;
    IdsSelection(entree);
    entree.Fou_Id = gFouId;
    entree.QtéCnt = quantite;
    entree.PrixUn = prixUn;
    entree.PrixUE = prixUE;
    entree.DevOri = devOri;
    entree.Date = gDateDebut;
    entree.Dat1 = vb::FormatDate(gDateDebut, QStringLiteral("yyyymmdd"));
    entree.Dat2 = vb::FormatDate(gDateDebut, QStringLiteral("yyyymm"));
    gEntree = entree;
    etape = QStringLiteral("Save Entrée");
    Ecriture(etape);
    Entree_AddNew(gEntree);
    gRafMenuCar = QStringLiteral("1");

    table = QStringLiteral("Solde");
    int32_t total = 0;
    if (!mvt::Entier32(double(ligne.QtéCnt) + quantite, total))
        throw vb::Error(vb::ErrOverflow, QStringLiteral("Overflow"), QStringLiteral("Enre_Click"));
    ligne.QtéCnt = total;
    if (prix) {
        ligne.PrixUn = prixUn;
        ligne.PrixUE = prixUE;
        ligne.DevOri = devOri;
    }
    if (place)
        ligne.Empl = Empl->currentText();
    gSolde = ligne;
    etape = trouve ? QStringLiteral("Update Solde") : QStringLiteral("Save Solde");
    Ecriture(etape);
    if (trouve)
        Solde_Enregistre(gSolde);
    else
        Solde_AddNew(gSolde);
    RDt_LigneEcrite(gSolde.Sol_Id);

    table = QStringLiteral("Classement-Vin");
    if (majCla) {
        static_cast<CleVin&>(lien) = cle;
        if (!classe)
            lien.Cla_Id = gClassement.Cla_Id;
        gClaVin = lien;
        etape = classe ? QStringLiteral("Update ClaVin") : QStringLiteral("Save ClaVin");
        Ecriture(etape);
        ClaVin_Enregistre(gClaVin);
    }

    table = QStringLiteral("Rangement");
    if (gPlan) {
        int32_t placees = 0;
        // The rack of the cells before, and its layout, as read in this transaction.
        QString casier;
        std::vector<Rec_RngLigne> grille;
        bool grilleLue = false;
        for (const mvt::Rec_CaseMvt& c : m_fichier.CasesChoisies()) {
            const bool memeCasier = !casier.isNull() && vb::Trim(c.NomRng) == casier;
            if (CaseOccupee(c, memeCasier)) {
                // Another user placed a bottle there since it was chosen.
                caseOccupee = true;
                caseRefusee = c;
                return;  // the guard rolls back
            }
            if (!memeCasier) {
                casier = vb::Trim(c.NomRng);
                grilleLue = Rangement_Stocke(gRDt.Rng_Id, grille);
            }
            // A cell the rack no longer has (changed elsewhere since it was chosen).
            if (!grilleLue || !CasePresente(grille, gRDt.Lig.trimmed(), gRDt.Col.trimmed())) {
                caseAbsente = true;
                caseRefusee = c;
                return;
            }
            Rec_RDt cellule = gRDt;
            cellule.Sol_Id = gSolde.Sol_Id;
            etape = QStringLiteral("Save RDt");
            Ecriture(etape);
            RDt_AddNew(cellule);
            gRDt = cellule;
            ++placees;
        }
        // Never more cells than the line's bottles, whoever placed some meanwhile.
        if (placees > 0) {
            const int32_t reste = RDt_ResteARanger(gSolde.Sol_Id);
            if (reste < 0) {
                m_resteARanger = std::max(reste + placees, 0);
                return;
            }
        }
        // The rack-content query is read again when next used.
        RngVin_Close();
    }
    tr.Commit();
}

void Fvadu2::DitChangees(const Changees& c)
{
    std::vector<std::pair<QString, QString>> valeurs;
    if (c.vin.contains(QStringLiteral("CruCom")))
        valeurs.emplace_back(Label12->text(), c.vinStocke.CruCom.trimmed());
    if (c.vin.contains(QStringLiteral("Art_Id")))
        valeurs.emplace_back(Etiquette13->text(),
                             Art_ParId(c.vinStocke.Art_Id).value_or(Rec_Art{}).ArtLib.trimmed());
    for (auto& v : ValeursLigne(c.ligne, c.ligneStockee, {Label4, Label2, Label1, Label10}))
        valeurs.push_back(std::move(v));
    if (!c.cla.isEmpty())
        valeurs.emplace_back(Label3->text(),
                             Classement_ParId(c.classement).value_or(Rec_Classement{}).ClaLib.trimmed());
    DitChangeesAilleurs(valeurs);
}

bool Fvadu2::ChoixAffiches()
{
    // Each list read again: an entry another user renamed meanwhile shows
    // under its name as stored now and is saved as the row it is; one he
    // deleted is told, nothing saved.
    if (!listes::RelitChoix({LPays, LTer, LApp, LCru, LFou, LCou, LCnt, LMil, LCla}))
        return false;
    // The window's records are the rows of the entries shown, whatever other
    // windows did with them meanwhile: the eight read together.
    Rec_Pays pays;
    Rec_Terroir region;
    Rec_App app;
    Rec_Cru vin;
    Rec_Fournisseur fournisseur;
    Rec_Categ couleur;
    Rec_Cont contenant;
    Rec_Mill millesime;
    famille::LitEnsemble([&] {
        auto lit = [](auto& r, auto id, const QComboBox* l, auto lire) {
            r = {};
            r.*id = listes::IdChoisi(l);
            lire(r);
        };
        lit(pays, &Rec_Pays::Pay_Id, LPays, Pays_LitParId);
        lit(region, &Rec_Terroir::Ter_Id, LTer, Terroir_LitParId);
        lit(app, &Rec_App::App_Id, LApp, App_LitParId);
        lit(vin, &Rec_Cru::Cru_Id, LCru, Cru_LitParId);
        lit(fournisseur, &Rec_Fournisseur::Fou_Id, LFou, Fournisseur_LitParId);
        lit(couleur, &Rec_Categ::Cat_Id, LCou, Categ_LitParId);
        lit(contenant, &Rec_Cont::Cnt_Id, LCnt, Cont_LitParId);
        lit(millesime, &Rec_Mill::Mil_Id, LMil, Mill_LitParId);
    });
    const std::optional<Rec_Classement> classement = Classement_ParId(listes::IdChoisi(LCla));
    const std::pair<QComboBox*, int32_t> lues[] = {
        {LPays, pays.Pay_Id},       {LTer, region.Ter_Id},        {LApp, app.App_Id},
        {LCru, vin.Cru_Id},         {LFou, fournisseur.Fou_Id},   {LCou, couleur.Cat_Id},
        {LCnt, contenant.Cnt_Id},   {LMil, millesime.Mil_Id},     {LCla, classement ? classement->Cla_Id : 0}};
    for (const auto& [l, id] : lues) {
        if (id == 0) {
            listes::DitDisparue(l, listes::TexteChoisi(l), true);
            return false;
        }
    }
    gPays = pays;
    gTerroir = region;
    gApp = app;
    gCru = vin;
    gFournisseur = fournisseur;
    gCateg = couleur;
    gCont = contenant;
    gMill = millesime;
    gClassement = *classement;
    gPayId = pays.Pay_Id;
    gTerId = region.Ter_Id;
    gAppId = app.App_Id;
    gCruId = vin.Cru_Id;
    gFouId = fournisseur.Fou_Id;
    gCatId = couleur.Cat_Id;
    gCntId = contenant.Cnt_Id;
    gMilId = millesime.Mil_Id;
    return true;
}

bool Fvadu2::EntreesStockees(Changees& changees)
{
    const std::pair<QComboBox*, famille::LigneVisee> lignes[] = {
        {LPays, {"Pays", "Pay_Id", gPays.Pay_Id}},
        {LTer, {"Terroir", "Ter_Id", gTerroir.Ter_Id}},
        {LApp, {"App", "App_Id", gApp.App_Id}},
        {LCru, {"Cru", "Cru_Id", gCru.Cru_Id}},
        {LFou, {"Fournisseur", "Fou_Id", gFouId}},
        {LCou, {"Categ", "Cat_Id", gCateg.Cat_Id}},
        {LCnt, {"Cont", "Cnt_Id", gCont.Cnt_Id}},
        {LMil, {"Mill", "Mil_Id", gMill.Mil_Id}},
        {LCla, {"Classement", "Cla_Id", gClassement.Cla_Id}},
    };
    std::vector<famille::LigneVisee> visees;
    for (const auto& l : lignes)
        visees.push_back(l.second);
    const std::vector<bool> stockees = famille::LignesStockees(visees);
    for (size_t i = 0; i < stockees.size(); ++i) {
        if (!stockees[i]) {
            changees.disparue = lignes[i].first;
            return false;
        }
    }
    return true;
}

void Fvadu2::Enregistrer_Entree()
{
    // A. Checks: nothing is written before all have passed.
    Controle_Saisie(Controles(), true);
    if (gSaisieInvalide != 0)
        return;
    if (!ChoixAffiches())
        return;
    int32_t quantite = 0;
    mvt::QuantiteValide(Qté->text(), quantite);
    if (!ControleDates(Dates()))
        return;

    double prixSaisi = 0;
    if (!PrixValide(PUA, prixSaisi))
        return;
    // The currency is found and the price converted before anything is written: the
    // row chosen, or the code's row in effect on the purchase date; the owner's
    // currency at that date too.
    const std::vector<Rec_Devise> devises = Devise_Toutes();
    const QString jour = vb::FormatDate(gDateDebut, QStringLiteral("yyyymmdd"));
    std::optional<Rec_Devise> choisie;
    if (const int i = LDev->currentIndex(); i >= 0) {
        const int32_t id = LDev->itemData(i).toInt();
        if (id == 0) {
            choisie = Devise_EnVigueur(devises, LDev->itemText(i), jour);
        } else if (const auto d = std::find_if(devises.begin(), devises.end(),
                                               [id](const Rec_Devise& x) { return x.Dev_Id == id; });
                   d != devises.end()) {
            choisie = *d;
        } else {
            // The row chosen, deleted meanwhile by another user.
            listes::DitDisparue(LDev, LDev->itemText(i), true);
            return;
        }
    }
    gDevise = choisie.value_or(Rec_Devise{});
    const Rec_Devise cli = Devise_CliEnVigueur(devises, gDeviseCli, jour);
    if (!choisie || !TauxUtilisable(gDevise.Taux) || !TauxUtilisable(cli.Taux)) {
        AffMessage(LFvadu2Enre("1994mes"), 48, QString());
        // The list offers the currencies as stored now, for another choice.
        listes::Relit(LDev);
        LDev->setFocus();
        return;
    }

    Rng_Open();
    // Asked only when the storage list offers one of the owner's racks to place them in.
    if (gPlan && Empl->count() > 0 && gNbCasesPlacees != quantite) {
        const int r = ui::MsgBox(LFvadu2Enre("1318mes"), ui::vbYesNoCancel | ui::vbQuestion, TitreMessage(this));
        if (r == ui::vbCancel)
            return;
        if (r == ui::vbNo) {
            PlacementFait = false;
        } else if (Empl->count() == 1) {
            if (Empl->currentIndex() == 0)
                Empl_Click();
            else
                Empl->setCurrentIndex(0);
            // The rack gone meanwhile (told, and out of the list): nothing is saved.
            if (Empl->currentIndex() < 0)
                return;
        } else {
            AffMessage(LFvadu2Enre("1320mes"), 48, QString());
            Empl->setFocus();
            return;
        }
    }

    double prixUn = prixSaisi, prixUE = prixSaisi;
    const QString code = gDevise.DevCod.trimmed();
    QString devOri = code;
    if (gDevise.Taux != 1)
        prixUE = ArrondiDeuxDecimales(prixUn / gDevise.Taux);
    if (devOri != cli.DevCod.trimmed()) {
        devOri = cli.DevCod.trimmed();
        const double p = prixUE * cli.Taux;
        prixUn = vb::RoundAway(p, cli.Decim ? 2 : 0);
        AffMessage(LFvadu2Enre("0666mes") + u' ' + vb::Format(prixSaisi, QStringLiteral("#####0.00")) + u' ' + code +
                       QStringLiteral("\r\n") + LFvadu2Enre("0668mes") + u' ' +
                       vb::Format(prixUn, QStringLiteral("#####0.00")) + u' ' + devOri,
                   64, QString());
    }

    // B. One transaction; a busy or changed row is tried once more from the input.
    const int32_t claTrouve = gClaVin.Cla_Id;
    RapportEcriture rapport{QStringLiteral("FVadu2"), QStringLiteral("Fvadu2"), {}, {},
                            QStringLiteral("Transaction_Error"), false};
    bool caseOccupee = false, caseAbsente = false;
    mvt::Rec_CaseMvt caseRefusee;
    Changees changees;
    // The cells chosen are the place list's items.
    rapport.saisie = SaisieDe(this);
    for (int i = 0; i < LC->count(); ++i)
        rapport.saisie += u'\x1f' + LC->itemText(i);
    const bool ecrit = EcritAvecReprise(
        [&] {
            caseOccupee = caseAbsente = false;
            m_resteARanger.reset();
            changees = {};
            EcrireEntree(prixUn, prixUE, devOri, claTrouve, rapport.table, rapport.etape, caseOccupee, caseAbsente,
                         caseRefusee, changees);
        },
        [] {
            Entree_Close();
            Solde_Close();
            ClaVin_Close();
        },
        rapport);
    if (m_resteARanger) {
        AffMessage(Lire_Lang(QStringLiteral("MVadu10392mes"),
                             {{QStringLiteral("|1"), QString::number(*m_resteARanger)}}),
                   64, QString());
        // Nothing stored: the cells are chosen again, within what is left.
        OublieCases();
        Empl->setEnabled(true);
        Empl->setFocus();
        return;
    }
    if (ecrit && changees.disparue) {
        listes::DitDisparue(changees.disparue, listes::TexteChoisi(changees.disparue), true);
        return;
    }
    if (ecrit && changees.refusee()) {
        DitChangees(changees);
        return;
    }
    const bool enregistre = ecrit && !caseOccupee && !caseAbsente;
    if (caseOccupee || caseAbsente) {
        AffMessage(caseOccupee ? MessageCase("Fvadu21148mes", caseRefusee) : LFvadu2Enre("1146mes"), 64, QString());
        RechoisitCases(caseRefusee.NomRng);
        return;
    }
    // Not saved (reported): the window keeps the user's input for another try.
    if (!ecrit)
        return;

    // C. After the commit.
    if (enregistre) {
        if (gMesCnf)
            AffMessage(LFvadu2Enre("0158mes"), 64, TitreMessage(this));
        if (gCoupon && gPlan && PlacementFait &&
            ui::MsgBox(LFvadu2Enre("1516mes"), ui::vbYesNo | ui::vbQuestion, TitreMessage(this)) == ui::vbYes) {
            // A printer fault is told; the purchase is recorded and the window goes on.
            if (ImprimantePrete(this)) {
                try {
                    Imprimer_Coupon(Qté->text(), Achat->text(), m_fichier.CasesChoisies());
                } catch (const std::exception& e) {
                    AbandonImpression(e, true);
                }
            }
        }
    }
    Effacement();
}

void Fvadu2::Effacement()
{
    const int d = mvt::Cherche(LDev, gDeviseCli.DevCod, true);
    if (d >= 0)
        LDev->setCurrentIndex(d);
    LMil->setCurrentIndex(-1);
    mvt::SetTexte(LMil, QString());
    Qté->clear();
    PUA->clear();
    Solde->clear();
    btnCns->hide();
    LArt->setCurrentIndex(-1);
    mvt::SetTexte(LArt, QStringLiteral("    "));
    LCru->setCurrentIndex(-1);
    mvt::SetTexte(LCru, QString());
    Comment->clear();
    for (QComboBox* l : {LTit, LCou, LCnt, LCla}) {
        l->setCurrentIndex(-1);
        mvt::SetTexte(l, QString());
    }
    VideDates(Dates());
    // The owner's racks stay listed for the next purchase.
    mvt::Remplit(Empl, [this] {
        if (gPlan) {
            ui::ComboSink s(Empl);
            ListeRngCli(s);
        }
    });
    OublieCases();
    Empl->setEnabled(false);
    LC->setEnabled(false);
    VinChoisi = false;
    Raz_SelectionSaisie();
    LPays->setFocus();
    Notes->setEnabled(false);
    Etiq->setEnabled(false);
    LFou->setCurrentIndex(-1);
    mvt::SetTexte(LFou, QString());
    AdrFouTxt->clear();
    gRafraichirEtat = true;
    Art_Clear();
    Cru_Clear();
    Titre_Clear();
    Mill_Clear();
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
    Activer_Enregistrer();
}

// ---- storage place ----------------------------------------------------------

void Fvadu2::OublieCases()
{
    if (m_fichier.estOuvert())
        m_fichier.Ouvre(m_fichier.chemin());
    gNbCasesPlacees = 0;
    PlacementFait = false;
    mvt::Remplit(LC, [] {});
}

void Fvadu2::RechoisitCases(const QString& casier)
{
    PlacementFait = false;
    Empl->setEnabled(true);
    const int i = mvt::Cherche(Empl, casier, true);
    if (i < 0) {
        Empl->setFocus();
        return;
    }
    // The rack as it is stored now, not as this window last read it.
    Recompte(gEtatRng);
    Empl->blockSignals(true);
    Empl->setCurrentIndex(i);
    Empl->blockSignals(false);
    Empl_Click();
}

void Fvadu2::Empl_Click()
{
    if (Empl->currentIndex() < 0 || !VinChoisi || !gPlan)
        return;
    const QString nom = Empl->itemText(Empl->currentIndex());
    if (!mvt::Cp1252(nom)) {
        AffMessage(LFvadu2Enre("1998mes"), 48, QString());
        return;
    }
    gRng.Nom = nom;
    gFicRngmnt = CheminRngmnt();
    if (!Rng_FindByNom(gRng, true)) {
        CasierIntrouvable(nom);
        return;
    }
    LC->setEnabled(true);
    mvt::Remplit(LC, [] {});
    // The cells already chosen in this rack show as being placed.
    const std::vector<mvt::Rec_CaseMvt> avant = m_fichier.CasesChoisies();
    QStringList cellules;
    for (const mvt::Rec_CaseMvt& c : avant)
        if (vb::Trim(c.NomRng) == vb::Trim(nom))
            cellules << vb::Trim(c.Cellule);
    const int32_t quantite = mvt::QuantiteSaisie(Qté->text());
    // Every rack's cells count: the picker allows only the bottles left.
    gNbCasesPlacees = static_cast<int32_t>(avant.size());
    // The bottles are counted in the container chosen, a wine without a stock line yet too.
    FvaduZ::Choisit(cellules, quantite, gNbCasesPlacees, Empl->count(), this, gCont.Cnt_Id);
    m_fichier.EffaceRangement(nom);
    gNbCasesPlacees = static_cast<int32_t>(m_fichier.CasesChoisies().size());
    mvt::Remplit(LC, [this, &cellules] { LC->addItems(cellules); });
    for (const QString& c : cellules) {
        m_fichier.Ajoute({nom, c});
        ++gNbCasesPlacees;
    }
    if (LC->count() > 0)
        LC->setCurrentIndex(0);
    if (quantite == gNbCasesPlacees) {
        Empl->setEnabled(false);
        LC->setEnabled(false);
        PlacementFait = true;
    }
}

void Fvadu2::Empl_LostFocus()
{
    if (mvt::Texte(Empl).isEmpty())
        return;
    const QString nom = vb::Left(vb::Trim(mvt::Texte(Empl)), 64);
    if (Empl->currentIndex() < 0)
        mvt::SetTexte(Empl, nom);
    if (!gPlan || mvt::Cherche(Empl, nom, false) >= 0)
        return;
    // A place the user already kept as it is, not as a rack, is not asked about again.
    if (!m_placeSansCasier.isEmpty() && vb::Trim(m_placeSansCasier).compare(nom, Qt::CaseInsensitive) == 0)
        return;
    if (!mvt::Cp1252(nom)) {
        AffMessage(LFvadu2Enre("1998mes"), 48, QString());
        Empl->lineEdit()->selectAll();
        Empl->setFocus();
        return;
    }
    ui::Beep();
    const QString question = Lire_Lang(QStringLiteral("Fvadu21124mes"), {{QStringLiteral("|1"), nom}}) +
                             u' ' + LFvadu2Enre("0170mes") + QStringLiteral("\r\n") + LFvadu2Enre("0174mes");
    // Asked again as long as the wizard is left before the rack is stored.
    QString casier;
    do {
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, TitreMessage(this)) != ui::vbYes) {
            // No rack of that name: the text stays as the line's place.
            m_placeSansCasier = nom;
            gRngSaisie = false;
            return;
        }
        m_gardeFocus = true;
        casier = Assistant_CasierSaisi(nom, this);
    } while (casier.isEmpty());
    // The wizard's work file is spent.
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
    // The rack drawn is the place chosen, under the name it was stored with
    // (changed in the wizard, maybe): its cells are chosen at once.
    int i = mvt::Cherche(Empl, casier, false);
    if (i < 0) {
        for (i = 0; i < Empl->count(); ++i)
            if (vb::Trim(Empl->itemText(i)).toLower().compare(casier.toLower(), Qt::CaseSensitive) > 0)
                break;
        Empl->blockSignals(true);
        Empl->insertItem(i, casier);
        Empl->blockSignals(false);
    }
    Empl->blockSignals(true);
    Empl->setCurrentIndex(i);
    Empl->blockSignals(false);
    Empl_Click();
}

void Fvadu2::CasierIntrouvable(const QString& nom)
{
    // Deleted meanwhile by another user: it leaves the list.
    AffMessage(Lire_Lang(QStringLiteral("Fvadu22242mes"), {{QStringLiteral("|1"), vb::Trim(nom)}}), 48, QString());
    m_fichier.EffaceRangement(nom);
    gNbCasesPlacees = static_cast<int32_t>(m_fichier.CasesChoisies().size());
    PlacementFait = false;
    mvt::Remplit(LC, [] {});
    Empl->blockSignals(true);
    if (const int i = mvt::Cherche(Empl, nom, true); i >= 0)
        Empl->removeItem(i);
    Empl->setCurrentIndex(-1);
    mvt::SetTexte(Empl, QString());
    Empl->blockSignals(false);
    Empl->setFocus();
}

// ---- picture and caption colours ----------------------------------------------

QPixmap Fvadu2::ImageInterne(const QSize& taille)
{
    QPixmap px(taille);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fond(0, 0, 0, taille.height());
    fond.setColorAt(0, QColor(250, 243, 226));
    fond.setColorAt(1, QColor(222, 200, 160));
    p.fillRect(px.rect(), fond);
    // Vaulted cellar arches along the bottom, with racks of bottle ends.
    const int n = 5;
    const double w = double(taille.width()) / n;
    const double h = taille.height() * 0.3;
    for (int k = 0; k < n; ++k) {
        const double x = k * w;
        QPainterPath arche;
        arche.moveTo(x + w * 0.08, taille.height());
        arche.lineTo(x + w * 0.08, taille.height() - h * 0.6);
        arche.arcTo(QRectF(x + w * 0.08, taille.height() - h, w * 0.84, h * 0.8), 180, -180);
        arche.lineTo(x + w * 0.92, taille.height());
        arche.closeSubpath();
        p.fillPath(arche, QColor(236, 222, 195));
        p.setPen(QPen(QColor(214, 196, 160), 2));
        p.drawPath(arche);
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                const QPointF centre(x + w * (0.24 + 0.17 * c), taille.height() - h * (0.12 + 0.2 * r));
                p.setBrush(QColor(150, 60, 70, 45));
                p.drawEllipse(centre, w * 0.055, w * 0.055);
            }
    }
    return px;
}

QList<QLabel*> Fvadu2::TitresImage() const
{
    return {Etiquette1, Etiquette2, Etiquette3, Etiquette4, Etiquette5, Etiquette6, Etiquette7, Etiquette8,
            Etiquette10, Etiquette11, Etiquette13, Label1, Label2, Label3, Label4, Label5, Label6, Label7,
            Label9, Label12, Label13, Label14, Label16};
}

