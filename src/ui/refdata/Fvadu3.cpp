/*
 * Lets the user rename an entry of a reference list and change its short code, with more fields
 * for a wine. Choosing a kind fills the entries; choosing an entry loads its record into the
 * shared globals and remembers what was shown in m_libChoisi, m_abrLu and m_vinLu. Valider_Click
 * compares those remembered values with the input and with the row as stored now, so they must be
 * set before a save. Wines are written by EcritVin, the other kinds by one generic lambda.
 * Suppliers, recipes and racks open windows of their own instead.
 */
#include "racks/layout/Rangement.h"
#include "ui/refdata/Fvadu3.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <type_traits>
#include <vector>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Saisie.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/OuvreFenetres.h"
#include "db/LongFields.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Champs.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "base/EtatCommandes.h"
#include "base/Selection.h"
#include "ui/refdata/Fvadu7.h"
#include "db/access/Vin.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvadu3 = 11940;
constexpr int kHauteurFvadu3 = 5700;
constexpr int kHelpFvadu3 = 1016;

void Requery(Rec_EtatTable& e)
{
    if (e.Rs && e.Ouvert)
        e.Rs->Requery();
}

// The first line whose trimmed text is the trimmed label, or none.
void ChoisitTexte(QComboBox* c, const QString& libelle)
{
    // The comparison is case-sensitive, and without a match the index stays -1, which leaves the
    // box with no choice.
    int trouve = -1;
    for (int i = 0; i < c->count() && trouve < 0; ++i)
        if (vb::Trim(c->itemText(i)) == vb::Trim(libelle))
            trouve = i;
    c->setCurrentIndex(trouve);
}
}  // namespace

Fvadu3::Fvadu3(QWidget* parent)
    : FenetreListes(QStringLiteral("Fvadu3"), QStringLiteral("3"), parent, kLargeurFvadu3, kHauteurFvadu3)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    auto label = [this](QLabel*& l, const char* n, int x, int y, int w, int h, bool droite = false) {
        l = ui::NouveauControle<QLabel>(this, n, x, y, w, h);
        if (droite)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    // Read-only values are framed labels in the column of the input boxes; they show the parents
    // of the entry.
    auto valeur = [&](QLabel*& l, const char* n, int y) {
        label(l, n, 9120, y, 2700, 315);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    };
    auto liste = [this](QListWidget*& l, const char* n, int x, int w) {
        l = ui::NouveauControle<QListWidget>(this, n, x, 960, w, 4080);
        l->setFont(ui::Police(QStringLiteral("Courier New"), 9.75));
    };
    Label12 = Titre("Label12", 120, 60, 11700, 480);
    label(Etiquette1, "Etiquette1", 120, 660, 3000, 285);
    liste(Lst1, "Lst1", 120, 2940);
    // Replaces the fixed-width font that the helper gives to the lists by the window's own.
    Lst1->setFont(font());
    label(Etiquette2, "Etiquette2", 3240, 660, 4320, 285);
    liste(Lst2, "Lst2", 3240, 4320);
    CreeListeIds();

    label(Etiquette3, "Etiquette3", 7680, 660, 4140, 285);
    NLib = new QLineEdit(this);
    NLib->setObjectName(QStringLiteral("NLib"));
    SetGeometryTw(NLib, 7680, 960, 4140, 315);
    label(Label2, "Label2", 7680, 1380, 1380, 315, true);
    LAbr = new QLineEdit(this);
    LAbr->setObjectName(QStringLiteral("LAbr"));
    // The same limit of 8 is applied again when the entry is saved. NLib has no limit: its text is
    // cut at the save, where the width depends on the kind.
    LAbr->setMaxLength(8);
    SetGeometryTw(LAbr, 9120, 1380, 1320, 315);
    label(Etiquette6, "Etiquette6", 7680, 1770, 1380, 315, true);
    LTit = new QComboBox(this);
    LTit->setObjectName(QStringLiteral("LTit"));
    SetGeometryTw(LTit, 9120, 1770, 2700, 315);
    label(Etiquette4, "Etiquette4", 7680, 2160, 1380, 315, true);
    NArt = new QComboBox(this);
    NArt->setObjectName(QStringLiteral("NArt"));
    SetGeometryTw(NArt, 9120, 2160, 2700, 315);
    label(Label1, "Label1", 7680, 2550, 1380, 315, true);
    Comm1 = new QLineEdit(this);
    Comm1->setObjectName(QStringLiteral("Comm1"));
    Comm1->setMaxLength(64);
    SetGeometryTw(Comm1, 9120, 2550, 2700, 315);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    SetGeometryTw(Check1, 9120, 2940, 2700, 315);
    label(Label6, "Label6", 7680, 3360, 1380, 315, true);
    valeur(Label7, "Label7", 3360);
    label(Label10, "Label10", 7680, 3750, 1380, 315, true);
    valeur(Label11, "Label11", 3750);
    label(Label8, "Label8", 7680, 4140, 1380, 315, true);
    valeur(Label9, "Label9", 4140);

    Valider = new QPushButton(this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Valider->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Valider, 7680, 4620, 1980, 450);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    SetGeometryTw(Fermer, 9840, 4620, 1980, 450);

    // Relie connects the lists and both buttons, so it must come after they are created.
    Relie();
    // Qt reports focus through events and not signals, hence the filter on these two boxes.
    NLib->installEventFilter(this);
    Comm1->installEventFilter(this);
}

void Fvadu3::Form_Load()
{
    // The texts are set before DimensionneListes, which widens captions to the text they hold at
    // that moment.
    TextesListes();
    Label12->setText(texte("0116tit"));
    Etiquette6->setText(texte("0144lab"));
    Etiquette4->setText(texte("0146lab"));
    Etiquette3->setText(texte("0148lab"));
    Label2->setText(texte("0678lab") + DeuxPoints());
    Label1->setText(texte("0676lab") + DeuxPoints());
    Check1->setText(texte("1956lab"));
    Label6->setText(texte("1992lab") + DeuxPoints());
    Label8->setText(texte("0060lab") + DeuxPoints());
    Label10->setText(texte("0786lab") + DeuxPoints());
    if (gInfoBulles) {
        const std::pair<QWidget*, const char*> bulles[] = {
            {LTit, "0922tip"}, {NArt, "0924tip"}, {LAbr, "0926tip"}, {Comm1, "0908tip"}, {Check1, "1958tip"}};
        for (const auto& [w, k] : bulles)
            w->setToolTip(texte(k));
    }
    // Without gAbrege the short code stays visible for the kinds that have one, but cannot be
    // typed in.
    Label2->setEnabled(gAbrege);
    LAbr->setEnabled(gAbrege);
    setHelpContextID(kHelpFvadu3);
    CacheChamps();
    {
        ui::ComboSink titres(LTit), articles(NArt);
        LTit->clear();
        NArt->clear();
        ListeTit(titres);
        ListeArt(articles);
        LTit->model()->sort(0);
        NArt->model()->sort(0);
        // A combo box selects a line by itself when it is filled, so the choice is removed after
        // the fill and the sort.
        LTit->setCurrentIndex(-1);
        NArt->setCurrentIndex(-1);
    }
    DimensionneListes(Label12);
    ListeGenres();
}

void Fvadu3::CacheChamps()
{
    // Etiquette3 and NLib are not in this list: their visibility depends on gModeLib and is set in
    // Lst1_Click.
    for (QWidget* w : std::initializer_list<QWidget*>{Etiquette6, LTit, Etiquette4, NArt, Label1, Comm1, Check1, Label2,
                                                      LAbr, Label6, Label7, Label8, Label9, Label10, Label11})
        w->hide();
}

void Fvadu3::Lst1_Click()
{
    LitGenre();
    // Dropped with the former entries, so that NLib cannot take up a name from another kind.
    m_libChoisi.clear();
    NLib->clear();
    LAbr->clear();
    CacheChamps();
    // Enabled again here because a former choice of supplier, recipe or rack may have disabled it.
    Valider->setEnabled(true);
    // The name box is shown in mode "M" alone; in another mode it stays hidden but is still filled
    // by Lst2_Click.
    const bool modif = gModeLib == QLatin1String("M");
    Etiquette3->setVisible(modif);
    NLib->setVisible(modif);
    if (m_genre == GenreListe::Aucun) {
        Lst1->setFocus();
        return;
    }
    RemplitEntrees(m_genre, Lst2, Lst3);
    using G = GenreListe;
    const G g = m_genre;
    // The kinds with a short code are the ones whose save passes a second field to the generic
    // lambda, plus the wine. The two lists must agree.
    const bool abrege = g == G::Pays || g == G::Terroir || g == G::Categ || g == G::App || g == G::Cru ||
                        g == G::Cont || g == G::Classement;
    Label2->setVisible(abrege);
    LAbr->setVisible(abrege);
    for (QLabel* l : {Label7, Label9, Label11})
        l->clear();
    // Kinds that have a country to show; of these, the appellation and the wine show a region as
    // well.
    const bool pays = g == G::Terroir || g == G::App || g == G::Cru;
    Label6->setVisible(pays);
    Label7->setVisible(pays);
    Label10->setVisible(g == G::App || g == G::Cru);
    Label11->setVisible(g == G::App || g == G::Cru);
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, Label9, Etiquette6, LTit, Etiquette4, NArt, Label1, Comm1})
        w->setVisible(g == G::Cru);
    if (g == G::Cru) {
        Check1->setChecked(false);
        Check1->show();
    }
    // These kinds are edited in windows opened by Lst2_Click, so there is no name to type and
    // nothing to validate here.
    if (g == G::Fournisseur || g == G::Recette || g == G::Rng) {
        Etiquette3->hide();
        NLib->hide();
        Valider->setEnabled(false);
    }
    Lst2->setFocus();
}

void Fvadu3::Lst2_Click()
{
    int ligne = 0;
    int32_t id = 0;
    if (!EntreeChoisie(ligne, id))
        return;
    // Kept as the name the user saw; the save takes it as the starting point to decide whether the
    // name was changed.
    m_libChoisi = vb::Trim(Lst2->item(ligne)->text());
    using G = GenreListe;
    CleVin cle;
    switch (m_genre) {
    case G::Pays:
        gPays.Pay_Id = id;
        Pays_FindById(gPays);
        LAbr->setText(gPays.PayLAb.str());
        break;
    case G::Terroir:
        cle.Ter_Id = id;
        Vin_Charge(cle, VinTerroir | VinPays | VinPaysDuTerroir);
        LAbr->setText(gTerroir.TerLab.str());
        Label7->setText(gPays.PayLib.str());
        break;
    case G::Categ:
        gCateg.Cat_Id = id;
        Categ_FindById(gCateg);
        LAbr->setText(gCateg.CatLAb.trimmed());
        break;
    case G::App:
        gApp.App_Id = id;
        App_FindById(gApp);
        LAbr->setText(gApp.AppLab.trimmed());
        // The country and region are read from the appellation's own keys, so gPays and gTerroir
        // change along with gApp.
        gPays.Pay_Id = gApp.Pay_Id;
        Pays_FindById(gPays);
        Label7->setText(gPays.PayLib.str());
        gTerroir.Ter_Id = gApp.Ter_Id;
        Terroir_FindById(gTerroir);
        Label11->setText(gTerroir.TerLib.str());
        break;
    case G::Cru:
        // The wine's own country, region and appellation.
        cle.Cru_Id = id;
        // The wine is loaded first, because the second call takes the parents' keys from gCru.
        Vin_Charge(cle, VinNom);
        Vin_ChargeDuCru(gCru, VinPays | VinTerroir | VinApp);
        Check1->setChecked(gCru.Eff_Chk);
        ChoisitTexte(NArt, gArt.ArtLib.trimmed());
        ChoisitTexte(LTit, gTitre.TitLib.trimmed());
        Comm1->setText(gCru.CruCom.trimmed());
        LAbr->setText(gCru.CruLAb.trimmed());
        Label7->setText(gPays.PayLib.str());
        Label11->setText(gTerroir.TerLib.str());
        Label9->setText(gApp.AppLib.str());
        break;
    case G::Cont:
        gCont.Cnt_Id = id;
        Cont_FindById(gCont);
        LAbr->setText(gCont.CntLAb.trimmed());
        break;
    case G::Classement:
        gClassement.Cla_Id = id;
        Classement_FindById(gClassement);
        LAbr->setText(gClassement.ClaLab.trimmed());
        break;
    case G::Fournisseur:
        // The supplier window takes over from here; returning skips the remembered values, which
        // serve the save of this window.
        RetablitPlace();
        Fvadu71::Affiche(this, m_libChoisi);
        return;
    case G::Recette: {
        gMet.Met_Id = id;
        Met_FindById(gMet);
        // No record found means no field to extract, so the recipe window is not opened.
        if (gEtatMet.Fin != 0)
            return;
        // The work file lives in the private work folder: the program folder may be read only.
        gFicRecette = CheminRecette();
        // An earlier recipe's file is removed first, so it cannot be shown if this extraction
        // fails.
        QFile::remove(gFicRecette);
        try {
            // The field is read from the current row of the recordset, which Met_FindById has just
            // placed on the chosen entry.
            adodb::Field& f = gEtatMet.Rs->Fields(QStringLiteral("MetRec"));
            Field_SaveToFile(f, gFicRecette, int32_t(f.ActualSize()), 1048576);
        } catch (const std::exception& e) {
            Rapport_Erreur(e, nom(), QStringLiteral("Lst2_Click"), gFicRecette, QStringLiteral("Met"), {}, 0,
                           {});
            return;
        }
        OuvreFenetre(QStringLiteral("FAMV03"), this);
        return;
    }
    case G::Rng: {
        // The change of that stored rack; a new name shows in the list at once.
        gRng.Nom = m_libChoisi;
        // The name in gRng.Nom tells the window which rack to change, and the same field is read
        // back afterwards to find the row again.
        OuvreFenetre(QStringLiteral("FvaduX"), this);
        VideEntrees();
        // Blocked during the refill: selecting the row would otherwise run Lst2_Click and open the
        // rack window again.
        const QSignalBlocker b(Lst2);
        RemplitEntrees(m_genre, Lst2, Lst3);
        for (int i = 0; i < Lst2->count(); ++i)
            if (vb::Trim(Lst2->item(i)->text()) == gRng.Nom.trimmed())
                Lst2->setCurrentRow(i);
        // If no row bears the name any more, no row is current and the remembered name becomes
        // empty.
        m_libChoisi = Lst2->currentRow() < 0 ? QString() : vb::Trim(Lst2->currentItem()->text());
        return;
    }
    default:
        break;
    }
    // What the entry shows, as its save compares it.
    m_abrLu = LAbr->text();
    m_vinLu = gCru;
    if (NLib->isVisible())
        NLib->setFocus();
    // Called directly as well, because setFocus sends no focus event when the box already has the
    // focus, and a hidden box gets none.
    NLib_GotFocus();
}

void Fvadu3::NLib_GotFocus()
{
    // Taking the focus puts the chosen entry's remembered name back in the box, or empties it when
    // no row is current.
    NLib->setText(Lst2->currentRow() >= 0 ? m_libChoisi : QString());
    NLib->selectAll();
}

bool Fvadu3::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == NLib)
            NLib_GotFocus();
        else if (o == Comm1)
            Comm1->selectAll();
    }
    // The event is passed on, so the box still handles its own focus.
    return FormBase::eventFilter(o, e);
}

void Fvadu3::Reinitialise()
{
    VideEntrees();
    LTit->setCurrentIndex(-1);
    NArt->setCurrentIndex(-1);
    NLib->clear();
    LAbr->clear();
    Comm1->clear();
    Check1->setChecked(false);
    CacheChamps();
    m_libChoisi.clear();
    // Comes last: it marks the base changed and moves the focus to the kind list once the fields
    // are empty and hidden.
    Recommence();
}

// Saves the chosen wine. True lets the caller reset the window, when the wine was written or no
// longer exists; false keeps the input, after a refusal, a save given up or a conflict with
// another user.
bool Fvadu3::EcritVin()
{
    const QString nouveau = NomCoupe(NLib->text(), 32);
    const QString comm = vb::Trim(Comm1->text()).left(64);
    Rec_Art art;
    art.ArtLib = vb::Trim(NArt->currentText());
    // The lookup turns the label shown in the box into the id that the wine stores; the title
    // below is found the same way.
    Art_FindByLib(art);
    Rec_Titre tit;
    tit.TitLib = LTit->currentIndex() >= 0 ? vb::Trim(LTit->currentText()) : QString();
    Titre_FindByLib(tit);
    auto refuse = [](const QString& t) {
        ui::Beep();
        ui::MsgBox(t, ui::vbOKOnly | ui::vbExclamation, TitreMessage());
        return false;
    };
    if (gCru.CruLib.trimmed() == nouveau && gCru.Art_Id == art.Art_Id && gCru.Tit_Id == tit.Tit_Id &&
        gCru.CruCom.trimmed() == comm)
        return refuse(texte("2184mes"));
    Recompte(gEtatCru);
    Rec_Cru vin = gCru;
    Cru_FindById(vin);
    // The wine was deleted in the meantime: nothing to write, and the window resets.
    if (gEtatCru.Fin != 0)
        return true;
    if (!nouveau.isEmpty()) {
        Rec_Cru autre;
        autre.CruLib = nouveau;
        // The appellation is the one that Lst2_Click loaded for this wine; the same name under
        // another appellation is not a match here.
        autre.App_Id = gApp.App_Id;
        Cru_FindByLibApp(autre);
        if (gEtatCru.Fin == 0 && autre.Tit_Id == tit.Tit_Id && autre.Art_Id == art.Art_Id &&
            comm == vin.CruCom.trimmed())
            return refuse(texte("2180mes") + u'\n' + texte("2182mes"));
        if (LibelleDejaPris(GenreListe::Cru, vin.Cru_Id, nouveau))
            return refuse(texte("2188mes"));
    }
    // What the user changed is written over the wine as stored now, read
    // again and written in one transaction (run again when another user's
    // save beat it); a value another user changed too since is told, nothing
    // written.
    bool absent = false;
    QStringList changees;
    Rec_Cru stocke;
    // The body may run more than once, so it reads the row again and sets absent, stocke and
    // changees anew before relying on them.
    const bool fini = EcritAvecReprise([&] {
        Transaction t;
        Recompte(gEtatCru);
        Rec_Cru ligne = vin;
        Cru_FindById(ligne);
        absent = gEtatCru.Fin != 0;
        if (absent)
            return;
        // Copied before the merge changes ligne, so that the messages below can quote what the
        // other user stored.
        stocke = ligne;
        // Three states meet here: lu as shown, saisi as typed, ligne as stored now. If the user
        // changed the name and someone else the comment, both changes survive; if both changed the
        // name, CruLib ends up in changees.
        Rec_Cru lu = m_vinLu.Cru_Id == ligne.Cru_Id ? m_vinLu : ligne;
        Rec_Cru saisi = lu;
        // With an empty name box the name, short code and comment keep the values read; the check
        // box, article and title are still taken from the window.
        if (!nouveau.isEmpty()) {
            saisi.CruLib = nouveau;
            saisi.CruLAb = vb::Trim(LAbr->text());
            saisi.CruCom = comm;
        }
        saisi.Eff_Chk = Check1->isChecked();
        saisi.Art_Id = art.Art_Id;
        saisi.Tit_Id = tit.Tit_Id;
        changees = Cru_Fusionne(lu, saisi, ligne);
        if (!changees.isEmpty()) {
            // The merged reading becomes the reference for the next save, so a second Valider
            // starts from what this one found.
            m_vinLu = lu;
            return;
        }
        Cru_Update(ligne);
        t.Commit();
        // The shared record is replaced after the commit, so it does not show a wine that was not
        // written.
        gCru = ligne;
    });
    if (!fini)
        return false;
    // A wine gone meanwhile is not written.
    if (absent)
        return true;
    if (!changees.isEmpty()) {
        std::vector<std::pair<QString, QString>> valeurs;
        // The caption is read through the "text" property, which labels and check boxes both have,
        // so one lambda serves both.
        auto dit = [&](const char* colonne, const QWidget* legende, const QString& valeur) {
            if (changees.contains(QLatin1String(colonne)))
                valeurs.emplace_back(legende->property("text").toString(), valeur);
        };
        dit("CruLib", Etiquette3, stocke.CruLib.trimmed());
        dit("CruLAb", Label2, stocke.CruLAb.trimmed());
        dit("CruCom", Label1, stocke.CruCom.trimmed());
        // An id without a row gives an empty record, and so an empty text in the message.
        dit("Tit_Id", Etiquette6, Titre_ParId(stocke.Tit_Id).value_or(Rec_Titre{}).TitLib.trimmed());
        dit("Art_Id", Etiquette4, Art_ParId(stocke.Art_Id).value_or(Rec_Art{}).ArtLib.trimmed());
        dit("Eff_Chk", Check1, stocke.Eff_Chk ? Check1->text() : QString());
        DitChangeesAilleurs(valeurs);
        return false;
    }
    Requery(gEtatCru);
    Requery(gEtatRngVin);
    return true;
}

void Fvadu3::Valider_Click()
{
    // Set before the checks, so it holds even when the validation stops below.
    gRafMenu = true;
    if (Lst1->currentRow() < 0 || m_genre == GenreListe::Aucun) {
        AffMessage(texte("0134mes") + u' ' + texte("0136mes"));
        Lst1->setFocus();
        return;
    }
    int ligne = 0;
    int32_t id = 0;
    if (!EntreeChoisie(ligne, id)) {
        AffMessage(texte("0134mes") + u' ' + texte("0138mes"));
        Lst2->setFocus();
        return;
    }
    using G = GenreListe;
    const G g = m_genre;
    try {
        // A wine has several fields and its own checks, so the rest of this method concerns the
        // other kinds.
        if (g == G::Cru) {
            if (EcritVin())
                Reinitialise();
            return;
        }
        // A vintage is a year or none, never cut; a longer label is cut, the user told.
        const int largeur = g == G::Art ? 16 : g == G::Mill ? 4 : 32;
        if (g == G::Mill && !MillesimeValide(NLib->text())) {
            AffMessage(Lire_Lang(QStringLiteral("MVadu12006mes")), ui::vbExclamation);
            NLib->setFocus();
            return;
        }
        const QString nouveau = NomCoupe(NLib->text(), largeur);
        const QString abr = LAbr->text().left(8);
        // For these kinds an empty name is refused, whereas EcritVin accepts one and leaves the
        // wine's name alone.
        if (nouveau.isEmpty()) {
            AffMessage(texte("2186mes"), ui::vbExclamation);
            NLib->setFocus();
            return;
        }
        if (LibelleDejaPris(g, id, nouveau)) {
            AffMessage(texte("2188mes"), ui::vbExclamation);
            NLib->setFocus();
            return;
        }
        // Each entry is found again by its id; one gone meanwhile is not written.
        // Its name and short code are written as the user changed them, over
        // the entry as stored now, read again and written in one transaction
        // (run again when another user's save beat it); one another user
        // changed too since is told.
        bool trouve = true, fini = true;
        QStringList changees;
        std::vector<std::pair<QString, QString>> stockees;
        // One save for the different record types: the caller passes the id, name and short-code
        // fields as member pointers, with the functions that find and update the row. A kind
        // without a short code passes nullptr for lab.
        auto ecrit = [&](Rec_EtatTable& etat, auto& rec, auto idChamp, auto trouver, auto maj, auto lib,
                         auto lab) {
            using Rec = std::remove_reference_t<decltype(rec)>;
            fini = EcritAvecReprise([&] {
                Transaction t;
                // Emptied at the start because the body can run again, and a conflict from an
                // earlier attempt must not be reported.
                changees.clear();
                stockees.clear();
                Recompte(etat);
                rec.*idChamp = id;
                trouver(rec);
                // The id was set just before the search, so a different id afterwards means that
                // the row no longer exists.
                trouve = rec.*idChamp == id;
                if (!trouve)
                    return;
                Champs<Rec> champs = {{"Lib", lib}};
                // lu is the stored row with the name and short code the user was shown put back,
                // so no other field can appear as changed by the user.
                Rec lu = rec;
                lu.*lib = m_libChoisi;
                Rec saisi = lu;
                saisi.*lib = nouveau;
                // Decided at compile time: with nullptr this block must not be compiled, since
                // there is no field to dereference.
                if constexpr (!std::is_same_v<decltype(lab), std::nullptr_t>) {
                    champs.push_back({"LAb", lab});
                    lu.*lab = m_abrLu;
                    saisi.*lab = abr;
                }
                // Kept because the merge writes into rec, while the message needs the value the
                // other user stored.
                const Rec avant = rec;
                changees = famille::Fusionne(lu, saisi, rec, champs);
                if (!changees.isEmpty()) {
                    // What is stored now counts as read: a save again writes what was typed.
                    m_libChoisi = (lu.*lib).trimmed();
                    // The texts added here are the field names given in champs; a different
                    // spelling would leave the conflict without its line in the message.
                    if (changees.contains(QStringLiteral("Lib")))
                        stockees.emplace_back(Etiquette3->text(), (avant.*lib).trimmed());
                    if constexpr (!std::is_same_v<decltype(lab), std::nullptr_t>) {
                        m_abrLu = (lu.*lab).trimmed();
                        if (changees.contains(QStringLiteral("LAb")))
                            stockees.emplace_back(Label2->text(), (avant.*lab).trimmed());
                    }
                    return;
                }
                // Reached when no field is in conflict; rec then holds the stored row with the
                // user's changes laid over it.
                maj(rec);
                t.Commit();
            });
        };
        // Each case names the record, its id and its text fields; the recordset that lists the
        // kind is requeried here for some of them.
        switch (g) {
        case G::Pays:
            ecrit(gEtatPays, gPays, &Rec_Pays::Pay_Id, Pays_FindById, Pays_Update, &Rec_Pays::PayLib, &Rec_Pays::PayLAb);
            Requery(gEtatPays);
            break;
        case G::Terroir:
            ecrit(gEtatTerroir, gTerroir, &Rec_Terroir::Ter_Id, Terroir_FindById, Terroir_Update, &Rec_Terroir::TerLib,
                  &Rec_Terroir::TerLab);
            Requery(gEtatTerroir);
            break;
        case G::Categ:
            ecrit(gEtatCateg, gCateg, &Rec_Categ::Cat_Id, Categ_FindById, Categ_Update, &Rec_Categ::CatLib, &Rec_Categ::CatLAb);
            break;
        case G::App:
            ecrit(gEtatApp, gApp, &Rec_App::App_Id, App_FindById, App_Update, &Rec_App::AppLib, &Rec_App::AppLab);
            Requery(gEtatApp);
            break;
        case G::Titre:
            ecrit(gEtatTitre, gTitre, &Rec_Titre::Tit_Id, Titre_FindById, Titre_Update, &Rec_Titre::TitLib, nullptr);
            break;
        case G::Art:
            ecrit(gEtatArt, gArt, &Rec_Art::Art_Id, Art_FindById, Art_Update, &Rec_Art::ArtLib, nullptr);
            break;
        case G::Mill:
            ecrit(gEtatMill, gMill, &Rec_Mill::Mil_Id, Mill_FindById, Mill_Update, &Rec_Mill::MilLib, nullptr);
            break;
        case G::Cont:
            ecrit(gEtatCont, gCont, &Rec_Cont::Cnt_Id, Cont_FindById, Cont_Update, &Rec_Cont::CntLib, &Rec_Cont::CntLAb);
            Requery(gEtatCont);
            break;
        case G::TypFou:
            ecrit(gEtatTypFou, gTypFou, &Rec_TypFou::TFo_Id, TypFou_FindById, TypFou_Update, &Rec_TypFou::TFoLib, nullptr);
            break;
        case G::Met:
            ecrit(gEtatMet, gMet, &Rec_Met::Met_Id, Met_FindById, Met_Update, &Rec_Met::MetLib, nullptr);
            break;
        case G::TypMet:
            ecrit(gEtatTypMet, gTypMet, &Rec_TypMet::TMt_Id, TypMet_FindById, TypMet_Update, &Rec_TypMet::TMtLib, nullptr);
            break;
        case G::Classement:
            ecrit(gEtatClassement, gClassement, &Rec_Classement::Cla_Id, Classement_FindById, Classement_Update,
                  &Rec_Classement::ClaLib, &Rec_Classement::ClaLab);
            break;
        // A kind without a case is left without a write, and the window is not reset.
        default:
            return;
        }
        // Given up at a question: the input stays.
        if (!fini)
            return;
        // The input stays in place after the message, and the remembered values now match the
        // stored ones, so validating again writes what was typed.
        if (!changees.isEmpty()) {
            DitChangeesAilleurs(stockees);
            return;
        }
        // The shared rack recordset is refreshed after a change to one of these kinds; EcritVin
        // does the same for a wine.
        if (g == G::Categ || g == G::Titre || g == G::Art || g == G::Mill || g == G::Cont)
            Requery(gEtatRngVin);
    } catch (const std::exception& e) {
        // A name the data layer refuses (a "#"): its description is the user's message;
        // the engine's refusals get the program's words.
        AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
        NLib->setFocus();
        return;
    }
    // Also reached when the entry had disappeared: nothing was written, and the window starts
    // over.
    Reinitialise();
}

Fvadu3* Fvadu3::Ouvre(QWidget* appelant)
{
    // The caller is hidden, not closed, and may be null.
    if (appelant)
        appelant->hide();
    auto* f = OuvreFenetre<Fvadu3>();
    // gModeLib must be set before this call: it decides whether the name box is offered, here and
    // again at each choice of a kind.
    if (gModeLib == QLatin1String("M")) {
        f->Etiquette3->show();
        f->NLib->show();
    }
    return f;
}
