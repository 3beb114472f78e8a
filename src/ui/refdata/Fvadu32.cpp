/*
 * Lets the user pick a kind of reference entry, then one entry of that kind, and deletes it if
 * nothing uses it. Choosing a kind fills the entry list; choosing an entry shows the Pays, Terroir
 * or App it hangs from, read through shared records such as gApp and gPays. Validation calls
 * Supprime inside a transaction, and its result decides between a refusal message, a refreshed
 * list and a window reset for the next choice. Supprime loads the shared record again by id, so it
 * does not depend on what the context labels last showed.
 */
#include "ui/refdata/Fvadu32.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Rng.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "base/EtatCommandes.h"
#include "base/Selection.h"
#include "db/access/Vin.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvadu32 = 9930;
constexpr int kHauteurFvadu32 = 4125;
constexpr int kHelpFvadu32 = 1027;

// Finds the entry by id, checks and deletes; reset: the record cleared after.
template <class Rec, class IdPtr>
int SupprimeEntree(GenreListe g, Rec& rec, IdPtr idChamp, int32_t id, void (*trouver)(Rec&), void (*supprimer)(),
                   void (*reset)() = nullptr)
{
    // The id goes into the record before the search and is compared after it. A record that comes
    // back with another id means the entry is gone, and -1 leaves before the use check and the
    // deletion.
    rec.*idChamp = id;
    trouver(rec);
    if (rec.*idChamp != id)
        return -1;
    if (EntreeUtilisee(g, id))
        return 0;
    // supprimer is given no id, so the search above must already have placed the shared record on
    // the entry to delete.
    supprimer();
    if (reset)
        reset();
    return 1;
}
}  // namespace

// The first key differs for each kind, while the second may be shared: Terroir and Categ both end
// with 0120mes, Cru and Mill with 0128mes.
std::pair<const char*, const char*> ClesRefus(GenreListe g)
{
    using G = GenreListe;
    switch (g) {
    case G::Pays: return {"0644mes", "0646mes"};
    case G::Terroir: return {"0802mes", "0120mes"};
    case G::Categ: return {"0118mes", "0120mes"};
    case G::App: return {"0122mes", "0120mes"};
    case G::Titre: return {"0810mes", "0120mes"};
    case G::Art: return {"0812mes", "0120mes"};
    case G::Cru: return {"0126mes", "0128mes"};
    case G::Mill: return {"0130mes", "0128mes"};
    case G::Cont: return {"0132mes", "0128mes"};
    case G::Fournisseur: return {"0758mes", "0760mes"};
    case G::TypFou: return {"0762mes", "0764mes"};
    case G::Met: return {"1418mes", "1420mes"};
    case G::TypMet: return {"1414mes", "1416mes"};
    case G::Classement: return {"0804mes", "0120mes"};
    case G::Rng: return {"1126mes", "1128mes"};
    // These nulls do not reach the refusal message: the kinds without a case here have none in
    // Supprime either, which then gives -1 and not 0. A kind added to Supprime therefore needs its
    // pair of keys here too.
    default: return {nullptr, nullptr};
    }
}

Fvadu32::Fvadu32(QWidget* parent)
    : FenetreListes(QStringLiteral("Fvadu32"), QStringLiteral("3"), parent, kLargeurFvadu32, kHauteurFvadu32)
{
    m_cleTop = "T";
    m_cleLeft = "L";
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    auto label = [this](QLabel*& l, const char* n, int x, int y, int w, int h) {
        l = ui::NouveauControle<QLabel>(this, n, x, y, w, h);
    };
    auto boite = [&](QLabel*& l, const char* n, int x, int y) {
        label(l, n, x, y, 2100, 315);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    };
    auto liste = [this](QListWidget*& l, const char* n, int x, int w) {
        l = ui::NouveauControle<QListWidget>(this, n, x, 900, w, 1860);
    };
    Label7 = Titre("Label7", 120, 60, 9690, 450);
    label(Etiquette1, "Etiquette1", 120, 600, 3360, 285);
    liste(Lst1, "Lst1", 120, 3360);
    label(Etiquette2, "Etiquette2", 3600, 600, 6210, 285);
    liste(Lst2, "Lst2", 3600, 6210);
    // Courier New has a fixed pitch, so entries padded with spaces line up in columns.
    Lst2->setFont(ui::Police(QStringLiteral("Courier New"), 9.75));
    CreeListeIds();
    label(Label1, "Label1", 120, 2880, 1380, 315);
    boite(Label2, "Label2", 1560, 2880);
    label(Label5, "Label5", 120, 3270, 1380, 315);
    boite(Label6, "Label6", 1560, 3270);
    label(Label3, "Label3", 3720, 2880, 1740, 315);
    boite(Label4, "Label4", 5520, 2880);
    for (QLabel* l : {Label1, Label3, Label5})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Valider = new QPushButton(this);
    Valider->setObjectName(QStringLiteral("Valider"));
    SetGeometryTw(Valider, 7740, 2880, 2070, 390);
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    SetGeometryTw(Fermer, 7740, 3300, 2070, 390);

    // Comes last, once the lists and both buttons exist.
    Relie();
}

void Fvadu32::Form_Load()
{
    TextesListes();
    Label1->setText(texte("1992lab") + DeuxPoints());
    Label3->setText(texte("0060lab") + DeuxPoints());
    Label5->setText(texte("0786lab") + DeuxPoints());
    Label7->setText(texte("0114tit"));
    setHelpContextID(kHelpFvadu32);
    DimensionneListes(Label7);
    CacheContexte();
    ListeGenres();
}

// Hides the six context labels but keeps their text; Lst1_Click empties the value labels before an
// entry of another kind is chosen. Label7, the title, stays visible.
void Fvadu32::CacheContexte()
{
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6})
        l->hide();
}

// Starts again from the kind selected: the context is hidden first, then the entries are listed
// and only the context labels that make sense for the kind come back.
void Fvadu32::Lst1_Click()
{
    LitGenre();
    CacheContexte();
    if (m_genre == GenreListe::Aucun) {
        // Beeps only when a row is selected that stands for no kind; with no row selected the
        // focus just returns to the list.
        if (Lst1->currentRow() >= 0)
            ui::Beep();
        Lst1->setFocus();
        return;
    }
    RemplitEntrees(m_genre, Lst2, Lst3);
    using G = GenreListe;
    // The context grows with the depth of the kind: Terroir shows the Pays pair alone, App adds
    // the Terroir pair, and Cru shows all three pairs.
    const bool pays = m_genre == G::Terroir || m_genre == G::App || m_genre == G::Cru;
    Label1->setVisible(pays);
    Label2->setVisible(pays);
    Label5->setVisible(m_genre == G::App || m_genre == G::Cru);
    Label6->setVisible(m_genre == G::App || m_genre == G::Cru);
    Label3->setVisible(m_genre == G::Cru);
    Label4->setVisible(m_genre == G::Cru);
    // No entry of the new kind is chosen yet, so values left from the previous kind must not stay
    // beside the captions.
    for (QLabel* l : {Label2, Label4, Label6})
        l->clear();
    Lst2->setFocus();
}

// Fills the context labels for the entry chosen. A Terroir leads straight to its Pays; App and Cru
// both end with gApp loaded and share the steps at the end; the other kinds have no context and
// return.
void Fvadu32::Lst2_Click()
{
    int ligne = 0;
    int32_t id = 0;
    if (!EntreeChoisie(ligne, id))
        return;
    using G = GenreListe;
    if (m_genre == G::Terroir) {
        CleVin region;
        region.Ter_Id = id;
        Vin_Charge(region, VinTerroir | VinPays | VinPaysDuTerroir);
        Label2->setText(gPays.PayLib.str());
        return;
    }
    if (m_genre == G::App) {
        gApp.App_Id = id;
        App_FindById(gApp);
    } else if (m_genre == G::Cru) {
        // Loading the Cru together with its App leaves gApp filled, which the shared steps below
        // need.
        CleVin vin;
        vin.Cru_Id = id;
        Vin_Charge(vin, VinCru | VinApp | VinAppDuCru);
        Label4->setText(gApp.AppLib.str());
    } else {
        return;
    }
    // gApp carries both ids, so it must be loaded before this point. Each id is copied into its
    // own shared record, then looked up to get the label.
    gPays.Pay_Id = gApp.Pay_Id;
    Pays_FindById(gPays);
    Label2->setText(gPays.PayLib.str());
    gTerroir.Ter_Id = gApp.Ter_Id;
    Terroir_FindById(gTerroir);
    Label6->setText(gTerroir.TerLib.str());
}

// Binds each kind to its shared record, id field, search and deletion, and leaves the sequence
// itself to SupprimeEntree. The kinds from Pays to Cru also pass a Clear function, so their shared
// record does not keep the deleted entry.
int Fvadu32::Supprime(GenreListe g, int32_t id)
{
    using G = GenreListe;
    // A kind without a case keeps -1 and is handled by the caller like an entry already gone.
    int r = -1;
    switch (g) {
    case G::Pays: r = SupprimeEntree(g, gPays, &Rec_Pays::Pay_Id, id, Pays_FindById, Pays_Delete, Pays_Clear); break;
    case G::Terroir:
        r = SupprimeEntree(g, gTerroir, &Rec_Terroir::Ter_Id, id, Terroir_FindById, Terroir_Delete, Terroir_Clear);
        break;
    case G::Categ:
        r = SupprimeEntree(g, gCateg, &Rec_Categ::Cat_Id, id, Categ_FindById, Categ_Delete, Categ_Clear);
        break;
    case G::App: r = SupprimeEntree(g, gApp, &Rec_App::App_Id, id, App_FindById, App_Delete, App_Clear); break;
    case G::Titre:
        r = SupprimeEntree(g, gTitre, &Rec_Titre::Tit_Id, id, Titre_FindById, Titre_Delete, Titre_Clear);
        break;
    case G::Art: r = SupprimeEntree(g, gArt, &Rec_Art::Art_Id, id, Art_FindById, Art_Delete, Art_Clear); break;
    case G::Cru: r = SupprimeEntree(g, gCru, &Rec_Cru::Cru_Id, id, Cru_FindById, Cru_Delete, Cru_Clear); break;
    case G::Mill: r = SupprimeEntree(g, gMill, &Rec_Mill::Mil_Id, id, Mill_FindById, Mill_Delete); break;
    case G::Cont: r = SupprimeEntree(g, gCont, &Rec_Cont::Cnt_Id, id, Cont_FindById, Cont_Delete); break;
    case G::Fournisseur:
        r = SupprimeEntree(g, gFournisseur, &Rec_Fournisseur::Fou_Id, id, Fournisseur_FindById, Fournisseur_Delete);
        break;
    case G::TypFou: r = SupprimeEntree(g, gTypFou, &Rec_TypFou::TFo_Id, id, TypFou_FindById, TypFou_Delete); break;
    case G::Met: r = SupprimeEntree(g, gMet, &Rec_Met::Met_Id, id, Met_FindById, Met_Delete); break;
    case G::TypMet: r = SupprimeEntree(g, gTypMet, &Rec_TypMet::TMt_Id, id, TypMet_FindById, TypMet_Delete); break;
    case G::Classement:
        r = SupprimeEntree(g, gClassement, &Rec_Classement::Cla_Id, id, Classement_FindById, Classement_Delete);
        break;
    case G::Rng:
        // Rng_FindById takes a second argument, so a lambda adapts it. The plus sign turns the
        // lambda into a plain function pointer, without which the template could not deduce Rec
        // from it.
        r = SupprimeEntree(
            g, gRng, &Rec_Rng::Rng_Id, id, +[](Rec_Rng& x) { Rng_FindById(x, false); }, Rng_Delete);
        break;
    default: break;
    }
    return r;
}

void Fvadu32::Valider_Click()
{
    int ligne = 0;
    int32_t id = 0;
    if (!EntreeChoisie(ligne, id))
        return;
    // Set before the outcome is known, so it stays true after a refusal or an error as well.
    gRafMenu = true;
    if (m_genre != GenreListe::Recette) {
        int r = 0;
        try {
            // Run again when another user's save won; a lost connection is told,
            // connected again and offered again.
            if (!EcritAvecReprise([&] {
                    // The transaction is created inside the lambda, so each new attempt gets its
                    // own, and r is assigned afresh from that attempt.
                    Transaction t;
                    r = Supprime(m_genre, id);
                    // With 0 or -1 there is nothing to keep, and the transaction ends without a
                    // commit.
                    if (r == 1)
                        t.Commit();
                }))
                return;
        } catch (const std::exception& e) {
            // Rolled back: nothing deleted, the window as it was.
            Rapport_Erreur(e, QStringLiteral("Fvadu32"), QStringLiteral("Valider_Click"), {}, TableGenre(m_genre),
                           QStringLiteral("TrtErr"), 0, {});
            return;
        }
        // A refusal leaves the lists and the selection as they are, so the user can pick another
        // entry at once.
        if (r == 0) {
            const auto [cle1, cle2] = ClesRefus(m_genre);
            QString t = texte(cle1) + QStringLiteral("\r\n") + texte(cle2);
            if (m_genre == GenreListe::Categ)
                t += QStringLiteral("\r\n");
            AffMessage(t, ui::vbCritical, TitreFenetre(texte("0114tit")));
            return;
        }
        if (r < 0) {
            // Gone meanwhile: nothing deleted, the list shows what is left.
            RelitGenre(m_genre);
            RemplitEntrees(m_genre, Lst2, Lst3);
            CacheContexte();
            return;
        }
    }
    // Reached after a deletion: the entries and their context are emptied before the window starts
    // over.
    VideEntrees();
    CacheContexte();
    Recommence();
}

Fvadu32* Fvadu32::Ouvre(QWidget* appelant)
{
    // The caller may be null, in which case there is no window to hide.
    if (appelant)
        appelant->hide();
    auto* f = OuvreFenetre<Fvadu32>();
    return f;
}
