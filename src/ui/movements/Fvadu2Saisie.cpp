// Entry window: names typed into its lists, created at once after a question.
#include <functional>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "app/ListesSuivies.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Fvadu2.h"
#include "ui/refdata/Fvadu7.h"
#include "db/access/Vin.h"

namespace {

QString LFvadu2Saisie(const char* cle)
{
    return Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(cle));
}

// The text returned is what each handler searches for and stores. It is cut by NomCoupe to the
// column width, and the cut form is shown only when no entry is selected, so the text of a chosen
// entry is left as listed.
QString Nettoie(QComboBox* l, int largeur)
{
    const QString t = NomCoupe(mvt::Texte(l), largeur);
    if (l->currentIndex() < 0)
        mvt::SetTexte(l, t);
    return t;
}

// The gendered ending of the question, as each list's language wants it.
const char* Fin(bool feminin)
{
    return feminin ? "0172mes" : "0174mes";
}

// The short code answered, at the width of its column.
QString Code()
{
    // Meant to be read after CodeAbrege has returned true. When CodeAbrege did not ask, it emptied
    // gCodeAbrege and the record gets an empty short code.
    return vb::Left(vb::Trim(gCodeAbrege), 8);
}

bool Langue(const char* nom)
{
    return gLangue == QLatin1String(nom);
}

// A new wine of that name under the records chosen, its title and article.
Rec_Cru VinNouveau(const QString& nom, const Rec_Pays& pays, const Rec_Terroir& region, const Rec_App& app,
                   const Rec_Titre& titre, const Rec_Art& article)
{
    // Only the name and the links are filled here; Creer_Cru adds the short code and Eff_Chk
    // before the insert.
    Rec_Cru vin;
    vin.CruLib = nom;
    vin.Pay_Id = pays.Pay_Id;
    vin.Ter_Id = region.Ter_Id;
    vin.App_Id = app.App_Id;
    vin.Tit_Id = titre.Tit_Id;
    vin.Art_Id = article.Art_Id;
    return vin;
}

// The row of the text left in a list: the entry chosen when it shows that
// text (renamed by another user since it was listed, it is that row still),
// else the row parNom finds by the text. None, with disparue, when the entry
// chosen was deleted meanwhile (told).
template <class Rec, class ParNom>
std::optional<Rec> LigneDuTexte(QComboBox* l, const QString& t, int32_t Rec::*id, void (*lit)(Rec&), ParNom parNom,
                                bool& disparue)
{
    disparue = false;
    // The chosen entry counts only while the text still matches it. With "Alsace" chosen and
    // "Alsace Sud" then typed, the chosen row is ignored and the text is looked up by name.
    if (l->currentIndex() < 0 || vb::Trim(l->itemText(l->currentIndex())) != vb::Trim(t))
        return parNom();
    std::optional<Rec> r = listes::LigneChoisie(l, id, lit);
    // An empty result means a deleted entry only on this path. An empty result from parNom means
    // an unknown name, and disparue stays false, so the caller can go on to offer a creation.
    disparue = !r;
    return r;
}

// An insert that fails leaves nothing behind: the error is told and the caller stops.
bool Insere(const std::function<void()>& ajout)
{
    // Only vb::Error is turned into a message and a false result; any other exception goes through
    // to the caller.
    try {
        ajout();
        return true;
    } catch (const vb::Error& e) {
        // DejaDit keeps an error the user has already been told about from being shown a second
        // time.
        if (!DejaDit(e))
            AffMessage(TexteErreurUtilisateur(e), 16, QString());
    }
    return false;
}

}  // namespace

// Builds the question from the list's own text with the name in place of |1, the common text
// 0170mes, then the ending cleFin on a new line. Any answer but Yes counts as a refusal.
bool Fvadu2::QuestionNouveau(const QString& cleQuestion, const QString& cleFin, const QString& nom)
{
    ui::Beep();
    gMsgTexte = Lire_Lang(QStringLiteral("Fvadu2") + cleQuestion, {{QStringLiteral("|1"), vb::Trim(nom)}}) +
                u' ' + LFvadu2Saisie("0170mes") + QStringLiteral("\r\n") + Lire_Lang(QStringLiteral("Fvadu2") + cleFin);
    return ui::MsgBox(gMsgTexte, ui::vbYesNo | ui::vbQuestion, TitreMessage()) == ui::vbYes;
}

// Gets the short code for a record about to be created. True means the creation may go on, with a
// code or without one; false means the user gave up, and the callers then drop the whole creation.
bool Fvadu2::CodeAbrege(const QString& nom, bool toujours)
{
    if (!gAbrege && !toujours) {
        // Emptied so that Code() does not hand the code of an earlier record to this one.
        gCodeAbrege.clear();
        return true;
    }
    gLibSaisie = LFvadu2Saisie("0594lab") + u' ' + nom;
    m_gardeFocus = true;
    return OuvrirFvaduL();
}

// Call it after the new name has been put in the list and shown, since it searches for the text on
// display. With no row in the table the selection is emptied; when the text is not found, the
// selection stays as it was.
void Fvadu2::SelectionneNouveau(QComboBox* l, int32_t nbLignes)
{
    if (nbLignes <= 0) {
        l->setCurrentIndex(-1);
        return;
    }
    const int i = mvt::Cherche(l, mvt::Texte(l), true);
    if (i >= 0)
        l->setCurrentIndex(i);
}

// Refuses a name that already exists under another parent: the message is shown, the list emptied
// and the focus brought back. The caller must return right after, as nothing has been chosen or
// created.
void Fvadu2::RefusAutreParent(QComboBox* l, const QString& message)
{
    AffMessage(message, 16, QString());
    l->setCurrentIndex(-1);
    mvt::SetTexte(l, QString());
    l->setFocus();
}

// A country left in the list ends in one of three ways: a known row is taken, a deleted one stops
// the handler, and an unknown name is offered for creation. gPayId is set at the end, so a
// refusal, a deleted entry or a failed insert leaves it alone here.
void Fvadu2::LPays_LostFocus()
{
    const QString t = Nettoie(LPays, 32);
    if (t.isEmpty())
        return;
    bool disparue = false;
    const std::optional<Rec_Pays> connu =
        LigneDuTexte(LPays, t, &Rec_Pays::Pay_Id, Pays_LitParId, [&t] { return Pays_ParLib(t); }, disparue);
    if (disparue)
        return;
    gPays = connu.value_or(Rec_Pays{});
    if (connu) {
        // A name typed but not picked gets its entry selected; an entry already selected is not
        // chosen again.
        if (LPays->currentIndex() < 0) {
            const int i = mvt::ChercheRelue(LPays, t, false);
            if (i >= 0)
                LPays->setCurrentIndex(i);
        }
    } else {
        // The code is asked for only after a Yes, and giving up at either step cancels the
        // creation and resets the lists.
        if (!QuestionNouveau(QStringLiteral("0642mes"), QStringLiteral("0174mes"), t) || !CodeAbrege(t, false)) {
            gSolIdSel = 0;
            Init_Listes(0);
            LPays->setFocus();
            return;
        }
        Pays_Clear();
        gPays.PayLib = t;
        gPays.PayLAb = Code();
        if (!Insere([] { Pays_AddNew(gPays); }))
            return;
        // Signals are held while the entry is added and its text set, so no slot runs on a
        // half-made choice. SelectionneNouveau then selects it with signals on.
        LPays->blockSignals(true);
        LPays->addItem(t, gPays.Pay_Id);
        LPays->setEditText(t);
        LPays->blockSignals(false);
        SelectionneNouveau(LPays, gEtatPays.Nb);
    }
    gPayId = gPays.Pay_Id;
}

// Works like the country handler, within the current country. A region found without a country
// chosen (Pay_Id 0) is not accepted here and goes on to the search by name alone.
void Fvadu2::LTer_LostFocus()
{
    const QString t = Nettoie(LTer, 32);
    if (t.isEmpty())
        return;
    // Under the current country first: a twin elsewhere does not hide it.
    bool disparue = false;
    const std::optional<Rec_Terroir> connu = LigneDuTexte(
        LTer, t, &Rec_Terroir::Ter_Id, Terroir_LitParId, [&t] { return Terroir_ParLibPay(t, gPays.Pay_Id); },
        disparue);
    if (disparue)
        return;
    gTerroir = connu.value_or(Rec_Terroir{});
    if (connu && gPays.Pay_Id != 0) {
        if (LTer->currentIndex() < 0) {
            const int i = mvt::ChercheRelue(LTer, t, false);
            if (i >= 0)
                LTer->setCurrentIndex(i);
        }
        gTerId = gTerroir.Ter_Id;
        gPayId = gPays.Pay_Id;
        return;
    }
    // A region name is not created twice through this handler. With country 1 current and the
    // region stored under country 2, the first search finds nothing, this one finds the row, and
    // the refusal names country 2.
    if (const std::optional<Rec_Terroir> ailleurs = Terroir_ParLib(t)) {
        const Rec_Pays pays = Pays_ParId(ailleurs->Pay_Id).value_or(Rec_Pays{});
        RefusAutreParent(LTer, LFvadu2Saisie("2216mes") + pays.PayLib.trimmed() + u'\'');
        return;
    }
    if (!QuestionNouveau(QStringLiteral("0798mes"), QLatin1String(Fin(Langue("Spanish"))), t) ||
        !CodeAbrege(t, false)) {
        gSolIdSel = 0;
        Init_Listes(1);
        LTer->setFocus();
        return;
    }
    // A new region has no appellation or wine of its own yet, so both lists are emptied. This
    // comes before the insert, so they stay empty if it fails.
    mvt::Remplit(LApp, [] {});
    mvt::Remplit(LCru, [] {});
    Rec_Terroir region;
    region.TerLib = t;
    region.TerLab = Code();
    region.Pay_Id = gPays.Pay_Id;
    gTerroir = region;
    if (!Insere([] { Terroir_AddNew(gTerroir); }))
        return;
    // Comes after the insert because the entry carries the id that gTerroir then holds.
    mvt::InsereTrie(LTer, t, gTerroir.Ter_Id);
    mvt::SetTexte(LTer, t);
    SelectionneNouveau(LTer, gEtatTerroir.Nb);
    gTerId = gTerroir.Ter_Id;
}

// Gives up what was chosen below an appellation: title, article, vintage, container, storage place
// and cells. The wine list is not touched here.
void Fvadu2::RazSortieApp()
{
    for (QComboBox* l : {LTit, LArt, LMil, LCnt, Empl, LC})
        l->setCurrentIndex(-1);
    // Unselecting the place is not enough: the cells chosen are also in the work file and counted
    // in gNbCasesPlacees, and OublieCases resets both.
    OublieCases();
    for (QComboBox* l : {LTit, LArt, LMil, LCnt})
        mvt::SetTexte(l, QString());
    Qté->clear();
    Empl->setEnabled(false);
    LC->setEnabled(false);
    // The records are cleared with their lists, so that a wine created next does not take the
    // title or article of the previous appellation.
    Art_Clear();
    Titre_Clear();
    Mill_Clear();
    Cont_Clear();
}

void Fvadu2::LApp_LostFocus()
{
    const QString t = Nettoie(LApp, 32);
    if (t.isEmpty())
        return;
    // An empty list with nothing selected gives gAppId 0; otherwise it follows gApp. Every path
    // that accepts or declines an appellation must call this; the deleted entry, the refusal for
    // another region and the failed insert return without it.
    auto finale = [this] { gAppId = (LApp->currentIndex() < 0 && LApp->count() == 0) ? 0 : gApp.App_Id; };
    // Under the current region first, then by name alone.
    bool disparue = false;
    const std::optional<Rec_App> connue = LigneDuTexte(
        LApp, t, &Rec_App::App_Id, App_LitParId, [&t] { return App_ParLibTer(t, gTerroir.Ter_Id); }, disparue);
    if (disparue)
        return;
    gApp = connue.value_or(Rec_App{});
    if (connue && gTerroir.Ter_Id != 0) {
        if (LApp->currentIndex() < 0) {
            const int i = mvt::ChercheRelue(LApp, t, false);
            if (i >= 0)
                LApp->setCurrentIndex(i);
        }
        // Runs even if the entry was already selected, so leaving this list again clears the
        // choices below it once more.
        RazSortieApp();
        finale();
        return;
    }
    const std::optional<Rec_App> ailleurs = App_ParLib(t);
    // Only a different region leads to the refusal. A row of that name whose region equals the
    // current one goes on to the question.
    if (ailleurs && ailleurs->Ter_Id != gTerroir.Ter_Id) {
        const Rec_Terroir region = Terroir_ParId(ailleurs->Ter_Id).value_or(Rec_Terroir{});
        RefusAutreParent(LApp, LFvadu2Saisie("2214mes") + region.TerLib.trimmed() + u'\'');
        return;
    }
    // Unlike a country or a region, a new appellation is given no short code.
    if (!QuestionNouveau(QStringLiteral("0168mes"), QStringLiteral("0172mes"), t)) {
        gSolIdSel = 0;
        Init_Listes(2);
        LApp->setFocus();
        finale();
        return;
    }
    Rec_App appellation;
    appellation.AppLib = t;
    appellation.Pay_Id = gPays.Pay_Id;
    appellation.Ter_Id = gTerroir.Ter_Id;
    gApp = appellation;
    if (!Insere([] { App_AddNew(gApp); }))
        return;
    mvt::InsereTrie(LApp, t, gApp.App_Id);
    mvt::SetTexte(LApp, t);
    RazSortieApp();
    if (LApp->count() > 0) {
        const int i = mvt::Cherche(LApp, t, true);
        if (i >= 0)
            LApp->setCurrentIndex(i);
    } else {
        LApp->setCurrentIndex(-1);
    }
    // The title comes next because Creer_Cru refuses to make a wine without one.
    LTit->setFocus();
    finale();
}

// Takes the wine of that name under the current appellation, refuses one that belongs to another
// region, and otherwise hands over to Creer_Cru. LTit_LostFocus calls it too, once the title is
// known.
void Fvadu2::LCru_LostFocus()
{
    const QString t = Nettoie(LCru, 32);
    if (t.isEmpty())
        return;
    // Under the current appellation first.
    bool disparue = false;
    const std::optional<Rec_Cru> connu =
        LigneDuTexte(LCru, t, &Rec_Cru::Cru_Id, Cru_LitParId, [&t] { return Cru_ParLibApp(t, gApp.App_Id); }, disparue);
    if (disparue)
        return;
    gCru = connu.value_or(Rec_Cru{});
    if (connu && gApp.App_Id != 0) {
        if (LCru->currentIndex() < 0) {
            const int i = mvt::ChercheRelue(LCru, t, false);
            if (i >= 0)
                LCru->setCurrentIndex(i);
        }
    } else {
        const std::optional<Rec_Cru> autre = Cru_ParLib(t);
        // The regions are compared, not the appellations. If the name found is in region 4,
        // appellation 10, and the window shows region 4, appellation 11, the creation is offered.
        if (autre && autre->Ter_Id != gTerroir.Ter_Id) {
            const NomsVin ailleurs = Vin_NomsDuCru(*autre, VinPays | VinTerroir | VinApp);
            RefusAutreParent(LCru, LFvadu2Saisie("2208mes") + ailleurs.terroir.TerLib.trimmed() +
                                       QStringLiteral("'\r\n") + vb::Space(14) + LFvadu2Saisie("2210mes") +
                                       ailleurs.app.AppLib.trimmed() + QStringLiteral("'\r\n") +
                                       vb::Space(20) + LFvadu2Saisie("2212mes") +
                                       ailleurs.pays.PayLib.trimmed() + u'\'');
            return;
        }
        Creer_Cru();
    }
    // Creer_Cru reports no result, so gCruId takes the id gCru holds afterwards, whether the wine
    // was created or declined.
    gCruId = gCru.Cru_Id;
}

// Creates the wine typed in LCru under the country, region, appellation, title and article held in
// the global records, which must be set beforehand. Refusing the question or the code leaves
// before anything is inserted.
void Fvadu2::Creer_Cru()
{
    // Without a title the focus goes to LTit. Leaving that list runs LCru_LostFocus again, which
    // resumes the creation with the name still in LCru.
    if (gTitre.Tit_Id == 0) {
        AffMessage(LFvadu2Saisie("0134mes") + u' ' + LFvadu2Saisie("0680mes"), 16, QString());
        LTit->setFocus();
        return;
    }
    const QString nom = vb::Trim(mvt::Texte(LCru));
    ui::Beep();
    gMsgTexte = Lire_Lang(QStringLiteral("Fvadu20180mes"), {{QStringLiteral("|1"), nom}}) + u' ' + LFvadu2Saisie("0170mes") +
                QStringLiteral("\r\n") + LFvadu2Saisie("0174mes");
    QString titre = vb::Trim(mvt::Texte(LTit));
    // A title shown as a lone dot is left out of the name given to the short code window.
    if (titre == QLatin1String("."))
        titre.clear();
    const QString article = vb::Trim(mvt::Texte(LArt));
    // Title, article and name are joined by single spaces, skipping the empty ones: "Clos", "du"
    // and "Moulin" give "Clos du Moulin", and without an article "Clos Moulin".
    QString affiche = titre.isEmpty() ? QString() : titre + u' ';
    if (!article.isEmpty())
        affiche += article + u' ';
    affiche += nom;
    if (ui::MsgBox(gMsgTexte, ui::vbYesNo | ui::vbQuestion, TitreMessage()) != ui::vbYes ||
        !CodeAbrege(affiche, false)) {
        gSolIdSel = 0;
        Init_Listes(3);
        LCru->setFocus();
        return;
    }
    Cru_Clear();
    // The wine needs an article row to point to. With none chosen the first one stored is used,
    // and if the table is empty an article with an empty label is created first.
    if (gArt.Art_Id == 0) {
        const std::optional<Rec_Art> premier = Art_Premier();
        gArt = premier.value_or(Rec_Art{});
        if (!premier) {
            Art_Clear();
            gArt.ArtLib = QString();
            // Called before the two values are read, as ArtMaj is made of gMajDate and gMajHeure.
            SetMajStamp();
            gArt.ArtMaj = gMajDate + gMajHeure;
            if (!Insere([] { Art_AddNew(gArt); }))
                return;
        }
    }
    Rec_Cru vin = VinNouveau(nom, gPays, gTerroir, gApp, gTitre, gArt);
    vin.CruLAb = Code();
    gMsgTexte = LFvadu2Saisie("1952mes");
    // Most wines are still: Enter answers No.
    vin.Eff_Chk =
        ui::MsgBox(gMsgTexte, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, TitreMessage()) == ui::vbYes;
    // The insert works on gCru, so the id used for the new list entry is read from there and not
    // from vin.
    gCru = vin;
    if (!Insere([] { Cru_AddNew(gCru); }))
        return;
    mvt::InsereTrie(LCru, nom, gCru.Cru_Id);
    // A vintage or container whose list shows nothing must not keep the id of an earlier choice.
    if (vb::Trim(mvt::Texte(LMil)).isEmpty())
        gMilId = 0;
    if (vb::Trim(mvt::Texte(LCnt)).isEmpty())
        gCntId = 0;
    // The place emptied for the new wine: the cells chosen are given up.
    Empl->setCurrentIndex(-1);
    OublieCases();
    Empl->setEnabled(false);
    LC->setEnabled(false);
    // Selected last, once the place and cells of the previous wine are gone.
    const int i = mvt::Cherche(LCru, nom, true);
    if (i >= 0)
        LCru->setCurrentIndex(i);
}

// Settles the title, then runs the article and wine handlers itself, in that order, because a wine
// typed earlier may have been waiting for its title.
void Fvadu2::LTit_LostFocus()
{
    const QString t = Nettoie(LTit, 32);
    if (t.isEmpty())
        return;
    const int i = mvt::ChercheRelue(LTit, t, false);
    if (i >= 0) {
        // The row listed, whatever name another user gave it meanwhile.
        gTitre.Tit_Id = LTit->itemData(i).toInt();
        Titre_FindById(gTitre);
        if (LTit->currentIndex() < 0)
            LTit->setCurrentIndex(i);
    } else {
        // Refusing only brings the focus back; the other lists are not reset, and the article and
        // wine handlers do not run.
        if (!QuestionNouveau(QStringLiteral("0179mes"), QStringLiteral("0174mes"), t)) {
            LTit->setFocus();
            return;
        }
        Titre_Clear();
        gTitre.TitLib = t;
        if (!Insere([] { Titre_AddNew(gTitre); }))
            return;
        mvt::InsereTrie(LTit, t, gTitre.Tit_Id);
        mvt::SetTexte(LTit, t);
        SelectionneNouveau(LTit, gEtatTitre.Nb);
    }
    gTitId = gTitre.Tit_Id;
    LArt_LostFocus();
    LCru_LostFocus();
}

// Unlike the other lists, an empty text is a valid answer here and stands for the first article.
// Hence the text is cut to 16 characters without Nettoie and without an early return.
void Fvadu2::LArt_LostFocus()
{
    const QString t = vb::Left(mvt::Texte(LArt), 16);
    int trouve = -1;
    if (vb::Trim(t).isEmpty()) {
        Art_MoveFirst(gArt);
    } else if ((trouve = mvt::ChercheRelue(LArt, t, false)) < 0) {
        if (!QuestionNouveau(QStringLiteral("0160mes"), QStringLiteral("0174mes"), t)) {
            LArt->setFocus();
            return;
        }
        Art_Clear();
        gArt.ArtLib = vb::Trim(t);
        if (!Insere([] { Art_AddNew(gArt); }))
            return;
        mvt::InsereTrie(LArt, t, gArt.Art_Id);
        mvt::SetTexte(LArt, vb::Trim(t));
        SelectionneNouveau(LArt, gEtatArt.Nb);
    }
    // A known article typed but not picked takes its own entry; only an empty text the first.
    if (LArt->currentIndex() < 0 && LArt->count() > 0) {
        // trouve is still -1 for an article just created, so that one is searched for again. A
        // blank text, or a search that finds nothing, ends on entry 0.
        const int i = vb::Trim(t).isEmpty() ? 0 : trouve >= 0 ? trouve : mvt::Cherche(LArt, t, false);
        LArt->setCurrentIndex(i < 0 ? 0 : i);
    }
    gArtId = gArt.Art_Id;
}

// The tests are chained: a known category is selected, a refused question or code resets the
// lists, and only when both are accepted does the last branch insert. gCatId follows gCateg even
// when the text is blank; only a failed insert leaves before that.
void Fvadu2::LCou_LostFocus()
{
    const QString t = Nettoie(LCou, 32);
    if (!t.isEmpty()) {
        const int i = mvt::ChercheRelue(LCou, t, false);
        if (i >= 0) {
            LCou->setCurrentIndex(i);
        } else if (!QuestionNouveau(QStringLiteral("0176mes"),
                                    QLatin1String(Fin(Langue("French") || Langue("Spanish"))), t) ||
                   !CodeAbrege(t, false)) {
            gSolIdSel = 0;
            Init_Listes(4);
            LCou->setFocus();
        } else {
            Categ_Clear();
            gCateg.CatLib = t;
            gCateg.CatLAb = Code();
            if (!Insere([] { Categ_AddNew(gCateg); }))
                return;
            mvt::InsereTrie(LCou, t, gCateg.Cat_Id);
            mvt::SetTexte(LCou, t);
            SelectionneNouveau(LCou, gEtatCateg.Nb);
        }
    }
    gCatId = gCateg.Cat_Id;
}

// A known container is simply selected. A new one needs three accepted steps in a row, and gCont
// is filled only after the last of them.
void Fvadu2::LCnt_LostFocus()
{
    if (mvt::Texte(LCnt).isEmpty())
        return;
    const QString t = Nettoie(LCnt, 32);
    if (t.isEmpty())
        return;
    // A container known (made or renamed by another user meanwhile too) is chosen.
    if (const int i = mvt::ChercheRelue(LCnt, t, false); i >= 0) {
        if (LCnt->currentIndex() < 0)
            LCnt->setCurrentIndex(i);
        return;
    }
    // A new container always gets a short code, then its volume; giving either up gives it up.
    auto volume = [this, &t] {
        gLibContenant = LFvadu2Saisie("2170lab") + u' ' + t;
        m_gardeFocus = true;
        return OuvrirFvaduL1();
    };
    // Passing true makes CodeAbrege ask even when gAbrege is off. The tests stop at the first
    // refusal, so the volume window opens only after the name and the code are accepted.
    if (!QuestionNouveau(QStringLiteral("0178mes"), QStringLiteral("0174mes"), t) || !CodeAbrege(t, true) ||
        !volume()) {
        gSolIdSel = 0;
        Init_Listes(5);
        LCnt->setFocus();
        return;
    }
    Cont_Clear();
    gCont.CntLib = t;
    gCont.CntLAb = Code();
    double litres = 0;
    mvt::VolumeSaisi(gVolContenant, litres);
    gCont.CntVol = static_cast<float>(litres);
    if (!Insere([] { Cont_AddNew(gCont); }))
        return;
    mvt::InsereTrie(LCnt, t, gCont.Cnt_Id);
    mvt::SetTexte(LCnt, t);
    SelectionneNouveau(LCnt, gEtatCont.Nb);
    gCntId = gCont.Cnt_Id;
}

void Fvadu2::LMil_LostFocus()
{
    if (mvt::Texte(LMil).isEmpty())
        return;
    // A new vintage is a year or none; the entries of the list stay as they are.
    if (mvt::ChercheRelue(LMil, mvt::Texte(LMil), false) < 0 && !MillesimeValide(mvt::Texte(LMil))) {
        AffMessage(Lire_Lang(QStringLiteral("MVadu12006mes")), 48, QString());
        LMil->setFocus();
        return;
    }
    // Cut to 4 characters only after the check above, which saw the whole text: "20155" is judged
    // as typed and not as "2015".
    const QString t = Nettoie(LMil, 4);
    if (t.isEmpty())
        return;
    const int i = mvt::Cherche(LMil, t, false);
    if (i >= 0) {
        // Unselected first, so that the vintage's Click runs again.
        LMil->setCurrentIndex(-1);
        LMil->setCurrentIndex(i);
        return;
    }
    // The ending is 0174mes in French and 0172mes in the other languages.
    if (!QuestionNouveau(QStringLiteral("0182mes"), QLatin1String(Fin(!Langue("French"))), t)) {
        gSolIdSel = 0;
        Init_Listes(6);
        LMil->setFocus();
        return;
    }
    Mill_Clear();
    gMill.MilLib = t;
    if (!Insere([] { Mill_AddNew(gMill); }))
        return;
    mvt::InsereTrie(LMil, t, gMill.Mil_Id, true);
    mvt::SetTexte(LMil, t);
    SelectionneNouveau(LMil, gEtatMill.Nb);
    gMilId = gMill.Mil_Id;
}

// Selects a known classification or creates one after the question and the optional code. A
// refusal brings the focus back without resetting the other lists.
void Fvadu2::LCla_LostFocus()
{
    if (mvt::Texte(LCla).isEmpty())
        return;
    const QString t = Nettoie(LCla, 32);
    if (t.isEmpty())
        return;
    if (const int i = mvt::ChercheRelue(LCla, t, false); i >= 0) {
        if (LCla->currentIndex() < 0)
            LCla->setCurrentIndex(i);
        return;
    }
    if (!QuestionNouveau(QStringLiteral("0800mes"), QLatin1String(Fin(Langue("French") || Langue("Spanish"))), t) ||
        !CodeAbrege(t, false)) {
        LCla->setFocus();
        return;
    }
    Classement_Clear();
    gClassement.ClaLib = t;
    gClassement.ClaLab = Code();
    if (!Insere([] { Classement_AddNew(gClassement); }))
        return;
    mvt::InsereTrie(LCla, t, gClassement.Cla_Id);
    mvt::SetTexte(LCla, t);
    SelectionneNouveau(LCla, gEtatClassement.Nb);
    gClaId = gClassement.Cla_Id;
}

// A new supplier is not inserted here: Fvadu7 enters and saves it, then this handler finds the
// stored row and lists it.
void Fvadu2::LFou_LostFocus()
{
    if (mvt::Texte(LFou).isEmpty())
        return;
    const QString t = Nettoie(LFou, 32);
    if (t.isEmpty())
        return;
    if (const int i = mvt::ChercheRelue(LFou, t, false); i >= 0) {
        // A supplier another user made or renamed meanwhile is chosen by its name as stored now.
        if (LFou->currentIndex() != i)
            LFou->setCurrentIndex(i);
        else
            LFou_Click();
        return;
    }
    if (!QuestionNouveau(QStringLiteral("0746mes"), QStringLiteral("0174mes"), t)) {
        LFou->setFocus();
        return;
    }
    // Emptied before the window opens, so that the "1" of an earlier save is not taken for this
    // one.
    gFouEnregistre.clear();
    m_gardeFocus = true;
    const QString nom = Fvadu7::Affiche(this, t);
    // The name the window returns is shown even if nothing was saved, so the user comes back to it
    // and not to the text first typed.
    mvt::SetTexte(LFou, nom);
    if (gFouEnregistre != QLatin1String("1")) {
        LFou->setFocus();
        return;
    }
    const QString n = vb::Trim(mvt::Texte(LFou));
    Rec_Fournisseur nouveau;
    nouveau.FouNom = n;
    // The window returns only a name, so the row is read back by that name to get the Fou_Id the
    // list entry carries.
    Fournisseur_LitParNom(nouveau);
    mvt::InsereTrie(LFou, n, nouveau.Fou_Id);
    mvt::SetTexte(LFou, n);
    LFou_Click();
    if (gEtatFournisseur.Nb > 0) {
        const int i = mvt::Cherche(LFou, n, true);
        if (i >= 0)
            LFou->setCurrentIndex(i);
    }
}
