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
#include <cmath>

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
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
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

void Fvadu2::EcrireEntree(double prixUn, double prixUE, const QString& devOri, bool majCru, QString& table,
                          QString& etape, bool& caseOccupee, bool& caseAbsente, mvt::Rec_CaseMvt& caseRefusee)
{
    int32_t quantite = 0;
    mvt::QuantiteValide(Qté->text(), quantite);
    Transaction tr;
    // Read again under the write lock: what other users wrote since counts.
    mvt::RelitLignes();
    table = QStringLiteral("Cru");
    etape = QStringLiteral("Update Cru");
    if (majCru) {
        Ecriture(etape);
        Cru_Update(gCru);
        gEtatCru.Rs->Requery();
    }
    table = QStringLiteral("Entrée");
    Entree_Clear();
    IdsSelection(gEntree);
    gEntree.Fou_Id = gFouId;
    gEntree.QtéCnt = quantite;
    gEntree.QtéCnd = 0;
    gEntree.PrixUn = prixUn;
    gEntree.PrixUE = prixUE;
    gEntree.DevOri = devOri;
    gEntree.MntOri = 0;
    gEntree.Date = gDateDebut;
    gEntree.Dat1 = vb::FormatDate(gDateDebut, QStringLiteral("yyyymmdd"));
    gEntree.Dat2 = vb::FormatDate(gDateDebut, QStringLiteral("yyyymm"));
    etape = QStringLiteral("Save Entrée");
    Ecriture(etape);
    Entree_AddNew(gEntree);
    gRafMenuCar = QStringLiteral("1");

    table = QStringLiteral("Solde");
    Solde_FindCurrent(gSolde);
    const bool trouve = gEtatSolde.Fin == 0;
    int32_t apres = 0, avant = 0;
    mvt::MoisSaisi(Apres->text(), apres);
    mvt::MoisSaisi(Avant->text(), avant);
    int32_t total = 0;
    if (!mvt::Entier32(double(gSolde.QtéCnt) + quantite, total))
        throw vb::Error(vb::ErrOverflow, QStringLiteral("Overflow"), QStringLiteral("Enre_Click"));
    gSolde.Cli_Id = gClient.Cli_Id;
    gSolde.Pay_Id = gPays.Pay_Id;
    gSolde.Ter_Id = gTerroir.Ter_Id;
    gSolde.Cat_Id = gCateg.Cat_Id;
    gSolde.App_Id = gApp.App_Id;
    gSolde.Cru_Id = gCru.Cru_Id;
    gSolde.Mil_Id = gMill.Mil_Id;
    gSolde.Cnt_Id = gCont.Cnt_Id;
    gSolde.Cnd_Id = 0;
    gSolde.QtéCnt = total;
    // A purchase prices the line; a gift leaves the bottles already there at their price.
    if (prixUn != 0 || !trouve) {
        gSolde.PrixUn = prixUn;
        gSolde.PrixUE = prixUE;
        gSolde.DevOri = devOri;
    }
    int32_t a1 = 0, a2 = 0, garde = 0;
    AnneeSaisie(Apo1->text(), a1);
    AnneeSaisie(Apo2->text(), a2);
    AnneeSaisie(Garde->text(), garde);
    gSolde.MntOri = a1 + a2 / 10000.0;
    // An entry that names no place keeps the line's own.
    if (!trouve || !vb::Trim(Empl->currentText()).isEmpty())
        gSolde.Empl = Empl->currentText();
    gSolde.Apres = apres;
    gSolde.Avant = avant;
    gSolde.QtéCnd = garde;
    if (!trouve) {
        etape = QStringLiteral("Save Solde");
        Ecriture(etape);
        Solde_AddNew(gSolde);
    } else {
        etape = QStringLiteral("Update Solde");
        Ecriture(etape);
        Solde_Update(gSolde);
        gEtatSolde.Rs->Requery();
    }

    table = QStringLiteral("Classement-Vin");
    CleClaVinCourante();
    ClaVin_FindByKeyCla(gClaVin);
    if (gEtatClaVin.Fin != 0) {
        CleClaVinCourante();
        gClaVin.Cla_Id = gClassement.Cla_Id;
        etape = QStringLiteral("Save ClaVin");
        Ecriture(etape);
        ClaVin_AddNew(gClaVin);
    } else {
        gClaVin.Cla_Id = gClassement.Cla_Id;
        etape = QStringLiteral("Update ClaVin");
        Ecriture(etape);
        ClaVin_Update(gClaVin);
    }
    if (gEtatClaVin.Ouvert != 0)
        gEtatClaVin.Rs->Requery();

    table = QStringLiteral("Rangement");
    if (gPlan) {
        for (const mvt::Rec_CaseMvt& c : m_fichier.CasesChoisies()) {
            if (CaseOccupee(c)) {
                // Another user placed a bottle there since it was chosen.
                caseOccupee = true;
                caseRefusee = c;
                return;  // the guard rolls back
            }
            // A cell the rack no longer has (changed elsewhere since it was chosen).
            if (!CasePresenteStockee(gRDt.Rng_Id, gRDt.Lig.trimmed(), gRDt.Col.trimmed())) {
                caseAbsente = true;
                return;
            }
            gRDt.Sol_Id = gSolde.Sol_Id;
            etape = QStringLiteral("Save RDt");
            Ecriture(etape);
            RDt_AddNew(gRDt);
        }
        // The rack-content query is read again when next used.
        RngVin_Close();
    }
    tr.Commit();
}

bool Fvadu2::ChoixAffiches()
{
    // Each entry shown looked up as its list's Click does, under the parent
    // shown: the row read straight, the families left as they are.
    auto montre = [](const QComboBox* l) { return vb::Trim(mvt::TexteChoisi(l)); };
    Rec_Pays pays;
    pays.PayLib = montre(LPays);
    Pays_LitParLib(pays);
    Rec_Terroir region;
    region.TerLib = montre(LTer);
    region.Pay_Id = pays.Pay_Id;
    Terroir_LitParLibPay(region);
    Rec_App app;
    app.AppLib = montre(LApp);
    app.Pay_Id = pays.Pay_Id;
    app.Ter_Id = region.Ter_Id;
    App_LitParLibTer(app);
    Rec_Cru vin;
    vin.CruLib = montre(LCru);
    vin.App_Id = app.App_Id;
    Cru_TrouveLibApp(vin);
    Rec_Fournisseur fournisseur;
    fournisseur.FouNom = montre(LFou);
    Fournisseur_LitParNom(fournisseur);
    Rec_Categ couleur;
    couleur.CatLib = montre(LCou);
    Categ_LitParLib(couleur);
    Rec_Cont contenant;
    contenant.CntLib = montre(LCnt);
    Cont_LitParLib(contenant);
    Rec_Mill millesime;
    millesime.MilLib = montre(LMil);
    Mill_LitParLib(millesime);

    struct Choix {
        QComboBox* liste;
        const char* legende;
        int32_t lu;        // the row of the entry shown
        int32_t courant;   // the row the window holds, which the stock line takes
        int32_t& selection;
    };
    const Choix choix[] = {
        {LPays, "1992lab", pays.Pay_Id, gPays.Pay_Id, gPayId},
        {LTer, "0786lab", region.Ter_Id, gTerroir.Ter_Id, gTerId},
        {LApp, "0060lab", app.App_Id, gApp.App_Id, gAppId},
        {LCru, "0064lab", vin.Cru_Id, gCru.Cru_Id, gCruId},
        {LFou, "0730lab", fournisseur.Fou_Id, gFournisseur.Fou_Id, gFouId},
        {LCou, "0058lab", couleur.Cat_Id, gCateg.Cat_Id, gCatId},
        {LCnt, "0068lab", contenant.Cnt_Id, gCont.Cnt_Id, gCntId},
        {LMil, "0070lab", millesime.Mil_Id, gMill.Mil_Id, gMilId},
    };
    for (const Choix& c : choix) {
        if (c.lu == 0 || c.lu != c.courant) {
            AffMessage(Lire_Lang(QStringLiteral("Fvadu22240mes"), {{QStringLiteral("|1"), LFvadu2Enre(c.legende)}}), 48,
                       QString());
            c.liste->setFocus();
            return false;
        }
    }
    for (const Choix& c : choix)
        c.selection = c.lu;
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
    // The currency is found and the price converted before anything is written.
    const QString code = LDev->currentText();
    Devise_MoveFirst(gDevise);
    while (gEtatDevise.Fin == 0 && gDevise.DevCod.trimmed() != code)
        Devise_MoveNext(gDevise);
    if (gEtatDevise.Fin != 0 || !TauxUtilisable(gDevise.Taux) || !TauxUtilisable(gDeviseCli.Taux)) {
        AffMessage(LFvadu2Enre("1994mes"), 48, QString());
        LDev->setFocus();
        return;
    }

    Rng_Open();
    // Asked only when the storage list offers one of the owner's racks to place them in.
    if (gPlan && Empl->count() > 0 && gNbCasesPlacees != quantite) {
        const int r = ui::MsgBox(LFvadu2Enre("1318mes"), ui::vbYesNoCancel | ui::vbQuestion, TitreMessage());
        if (r == ui::vbCancel)
            return;
        if (r == ui::vbNo) {
            PlacementFait = false;
        } else if (Empl->count() == 1) {
            if (Empl->currentIndex() == 0)
                Empl_Click();
            else
                Empl->setCurrentIndex(0);
        } else {
            AffMessage(LFvadu2Enre("1320mes"), 48, QString());
            Empl->setFocus();
            return;
        }
    }

    double prixUn = prixSaisi, prixUE = prixSaisi;
    QString devOri = gDevise.DevCod.trimmed();
    if (gDevise.Taux != 1)
        prixUE = ArrondiDeuxDecimales(prixUn / gDevise.Taux);
    if (devOri != gDeviseCli.DevCod.trimmed()) {
        devOri = gDeviseCli.DevCod.trimmed();
        const double p = prixUE * gDeviseCli.Taux;
        prixUn = vb::RoundAway(p, gDeviseCli.Decim ? 2 : 0);
        AffMessage(LFvadu2Enre("0666mes") + u' ' + vb::Format(prixSaisi, QStringLiteral("#####0.00")) + u' ' + code +
                       QStringLiteral("\r\n") + LFvadu2Enre("0668mes") + u' ' +
                       vb::Format(prixUn, QStringLiteral("#####0.00")) + u' ' + devOri,
                   64, QString());
    }

    // Compared with the stored wine: the article list copies its choice into gCru at once,
    // so comparing the two records would never see a new article.
    Rec_Cru stocke;
    stocke.Cru_Id = gCru.Cru_Id;
    Cru_FindById(stocke);
    const bool majCru = stocke.Cru_Id != 0 && (vb::Trim(Comment->text()) != stocke.CruCom.trimmed() ||
                                               stocke.Art_Id != gArt.Art_Id);
    gCru.CruCom = vb::Trim(Comment->text());
    gCru.Art_Id = gArt.Art_Id;

    // B. One transaction; a busy or changed row is tried once more from the input.
    const int32_t claTrouve = gClaVin.Cla_Id;
    RapportEcriture rapport{QStringLiteral("FVadu2"), QStringLiteral("Fvadu2"), {}, {},
                            QStringLiteral("Transaction_Error"), false};
    bool caseOccupee = false, caseAbsente = false;
    mvt::Rec_CaseMvt caseRefusee;
    const bool ecrit = EcritAvecReprise(
        [&] {
            gClaVin.Cla_Id = claTrouve;
            caseOccupee = caseAbsente = false;
            EcrireEntree(prixUn, prixUE, devOri, majCru, rapport.table, rapport.etape, caseOccupee,
                         caseAbsente, caseRefusee);
        },
        [] {
            Entree_Close();
            Solde_Close();
            ClaVin_Close();
        },
        rapport);
    const bool enregistre = ecrit && !caseOccupee && !caseAbsente;
    if (caseOccupee || caseAbsente) {
        AffMessage(caseOccupee ? MessageCase("Fvadu21148mes", caseRefusee) : LFvadu2Enre("1146mes"), 64, QString());
        Empl->setFocus();
        return;
    }
    // Not saved (reported): the window keeps the user's input for another try.
    if (!ecrit)
        return;

    // C. After the commit.
    if (enregistre) {
        if (gMesCnf)
            AffMessage(LFvadu2Enre("0158mes"), 64, QString());
        if (gCoupon && gPlan && PlacementFait &&
            ui::MsgBox(LFvadu2Enre("1516mes"), ui::vbYesNo | ui::vbQuestion, TitreMessage()) == ui::vbYes) {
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
    mvt::Remplit(LC, [] {});
    Empl->setEnabled(false);
    LC->setEnabled(false);
    VinChoisi = false;
    PlacementFait = false;
    Raz_SelectionSaisie();
    LPays->setFocus();
    Notes->setEnabled(false);
    Etiq->setEnabled(false);
    LFou->setCurrentIndex(-1);
    mvt::SetTexte(LFou, QString());
    AdrFouTxt->clear();
    gRafraichirEtat = true;
    gNbCasesPlacees = 0;
    Art_Clear();
    Cru_Clear();
    Titre_Clear();
    Mill_Clear();
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
    m_fichier.Ouvre(m_fichier.chemin());
    Activer_Enregistrer();
}

// ---- storage place ----------------------------------------------------------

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
    Rng_FindByNom(gRng, true);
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
    // The picker names the bottles by the container of gSolde and loads it into
    // gCont: a wine without a stock line yet must keep the container chosen.
    gSolde.Cnt_Id = gCont.Cnt_Id;
    const Rec_Cont contenant = gCont;
    FvaduZ::Choisit(cellules, quantite, gNbCasesPlacees, Empl->count(), this);
    gCont = contenant;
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
    do {
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, TitreMessage()) != ui::vbYes) {
            // No rack of that name: the text stays as the line's place.
            m_placeSansCasier = nom;
            gRngSaisie = false;
            return;
        }
        m_gardeFocus = true;
    } while (!Assistant_CasierSaisi(nom, this));
    int i = 0;
    for (; i < Empl->count(); ++i)
        if (vb::Trim(Empl->itemText(i)).toLower().compare(nom.toLower(), Qt::CaseSensitive) > 0)
            break;
    Empl->blockSignals(true);
    Empl->insertItem(i, nom);
    Empl->blockSignals(false);
    Empl->setCurrentIndex(i);
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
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

