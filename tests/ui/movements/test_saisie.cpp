// Names typed into the entry window's lists, the new wine, and the small dialogs.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "base/Nombres.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Cru.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Dialogues.h"
#include "ui/refdata/Fvadu7.h"

#include <map>

using entree::EntreeTest;

namespace {

// The leave handler of a list of the entry window, by the list's name.
std::function<void()> Quitte(Fvadu2& f, const QString& liste)
{
    // The table holds pointers to member functions, so a test can pick the list by its name at run
    // time. A list added to the window needs its row here before a test can leave it by name.
    const std::map<QString, void (Fvadu2::*)()> h = {
        {"LPays", &Fvadu2::LPays_LostFocus}, {"LTer", &Fvadu2::LTer_LostFocus}, {"LApp", &Fvadu2::LApp_LostFocus},
        {"LTit", &Fvadu2::LTit_LostFocus},   {"LArt", &Fvadu2::LArt_LostFocus}, {"LCru", &Fvadu2::LCru_LostFocus},
        {"LFou", &Fvadu2::LFou_LostFocus},   {"LCou", &Fvadu2::LCou_LostFocus}, {"LCnt", &Fvadu2::LCnt_LostFocus},
        {"LMil", &Fvadu2::LMil_LostFocus},   {"LCla", &Fvadu2::LCla_LostFocus}, {"Empl", &Fvadu2::Empl_LostFocus}};
    // at() throws on a name the table lacks instead of returning a null pointer to call. The
    // pointer is copied into the closure but the window is held by reference, so the closure must
    // run while that window still exists.
    return [&f, m = h.at(liste)] { (f.*m)(); };
}

// The short-code and volume dialogs answered through the modal script.
void Repond(ui::ModalScript& s, const char* nom, const QString& texte)
{
    // The text is captured by value because the handler runs later, when the leave handler under
    // test opens the dialog.
    s.window(QString::fromLatin1(nom), [texte](QWidget* d) {
        // One handler serves both dialogs: qobject_cast gives null for the class that isn't open,
        // so just the matching field is filled. The click on Enre goes through DialogueValeur, the
        // base of both.
        if (auto* l = qobject_cast<FvaduL*>(d))
            l->Lab->setText(texte);
        if (auto* l1 = qobject_cast<FvaduL1*>(d))
            l1->Vol->setText(texte);
        static_cast<DialogueValeur*>(d)->Enre->click();
    });
}

// The names are typed with setEditText and the leave handler is called directly, so the questions
// come up inside that call. The script must therefore be filled before it.
TEST_F(Fvadu2Test, NewVintagesAndContainers)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.LMil->setCurrentIndex(-1);
    f.LMil->setEditText(QStringLiteral("1899"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("1899"));
        f.LMil_LostFocus();
    }
    EXPECT_EQ(f.LMil->currentText(), QStringLiteral("1899"));
    const int i = f.LMil->currentIndex();
    // The new year went in at its place in a list that runs from the latest down: the item above
    // it is a later year. At index 0 the item above would have no text and the comparison would
    // fail.
    EXPECT_EQ(f.LMil->itemText(i - 1) > QStringLiteral("1899"), true);
    EXPECT_EQ(N("SELECT count(*) FROM Mill WHERE MilLib = '1899'"), 1);

    // A new container always asks its short code, then its volume: a decimal
    // comma counts, and a volume that is not a number of litres within
    // bounds keeps the dialog open until it is corrected.
    const struct {
        // refuse is a first volume that the dialog must turn down. Null means no such attempt,
        // while "" is an attempt of its own, with the field left empty.
        const char *nom, *refuse, *volume;
        double attendu;
    } cas[] = {{"Jeroboam", nullptr, "3", 3},
               {"Rehoboam", nullptr, "4,5", 4.5},
               {"Clavelin", "x", "0,62", 0.62},
               {"Pot", "", "0.46", 0.46},
               {"Imperiale", "0", "1,5", 1.5},
               {"Foudre", "1e300", "1000", 1000},
               {"Fillette", "-1", "0.375", 0.375}};
    for (const auto& c : cas) {
        f.LCnt->setCurrentIndex(-1);
        f.LCnt->setEditText(QString::fromLatin1(c.nom));
        ui::ModalScript s;
        s.message(ui::vbYes, QString::fromLatin1(c.nom));
        Repond(s, "FvaduL", QStringLiteral("JERO"));
        if (c.refuse) {
            // Two clicks on Enre in one opening of the dialog: the first must leave it loaded, the
            // second closes it with the corrected volume. For "Clavelin" that is "x", then "0,62".
            s.window(QStringLiteral("FvaduL1"), [&c](QWidget* d) {
                auto* l1 = static_cast<FvaduL1*>(d);
                l1->Vol->setText(QString::fromLatin1(c.refuse));
                l1->Enre->click();
                EXPECT_TRUE(l1->estCharge()) << c.refuse;
                l1->Vol->setText(QString::fromLatin1(c.volume));
                l1->Enre->click();
            });
            // Queued after the window although it is shown while the window is open: the message
            // comes from the first click, made inside the window's handler.
            s.message(ui::vbOK, MessageBorne(QStringLiteral("FvaduL11272mes"), kFormeVolume));
        } else {
            Repond(s, "FvaduL1", QString::fromLatin1(c.volume));
        }
        f.LCnt_LostFocus();
        EXPECT_TRUE(s.done()) << c.nom;
        EXPECT_EQ(f.LCnt->currentText(), QString::fromLatin1(c.nom));
        // Compared as float, with the tolerance of EXPECT_FLOAT_EQ, because volumes such as 0.62
        // have no exact binary value.
        EXPECT_FLOAT_EQ(SqlValeur("SELECT CntVol FROM Cont WHERE CntLib = ?", {QString::fromLatin1(c.nom)})
                            .toFloat(),
                        float(c.attendu));
    }
    // The fallback "?" makes the check fail if closing the dialogs stored no such setting.
    EXPECT_EQ(Setting_Get(gSetting, "FvaduLW", "?"), QStringLiteral("7350"));

    // Giving up the short code or the volume gives the container up: nothing is stored.
    for (const QString& abandon : {QStringLiteral("FvaduL"), QStringLiteral("FvaduL1")}) {
        f.LCnt->setCurrentIndex(-1);
        f.LCnt->setEditText(QStringLiteral("Nabuchodonosor"));
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Nabuchodonosor"));
        // The volume is asked after the short code, so to give up at the volume the script must
        // first answer the short code. When the short code itself is given up, no volume dialog is
        // expected.
        if (abandon == QLatin1String("FvaduL1"))
            Repond(s, "FvaduL", QStringLiteral("NABU"));
        s.window(abandon, [](QWidget* d) { static_cast<DialogueValeur*>(d)->Abandon->click(); });
        f.LCnt_LostFocus();
        EXPECT_TRUE(s.done()) << abandon.toStdString();
        EXPECT_EQ(N("SELECT count(*) FROM Cont WHERE CntLib = 'Nabuchodonosor'"), 0);
        // The name is not left selected either, so a later save could not take it for a known
        // container.
        EXPECT_EQ(f.LCnt->currentIndex(), -1);
    }

    // No to a new colour: refilled from the colour down, the focus back.
    f.LCou->setCurrentIndex(-1);
    f.LCou->setEditText(QStringLiteral("Orange"));
    {
        ui::ModalScript s;
        s.message(ui::vbNo, QStringLiteral("Orange"));
        f.LCou_LostFocus();
    }
    // The refusal clears the colour and the container that depends on it, and leaves the country,
    // which stands above, as chosen. No stock line may stay selected for a wine whose colour is
    // gone.
    EXPECT_EQ(N("SELECT count(*) FROM Categ WHERE CatLib = 'Orange'"), 0);
    EXPECT_EQ(f.LCou->currentIndex(), -1);
    EXPECT_EQ(f.LCnt->currentIndex(), -1);
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(gSolIdSel, 0);
}

// Names are looked up among the children of the chosen parent. A name found under another parent
// is refused with a message that says where it belongs, and the box is emptied.
TEST_F(Fvadu2Test, KnownNamesUnderTheirOwnParent)
{
    // A region named like one of another country, which comes first in the table.
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Twin', ' ', "
        "(SELECT Pay_Id FROM Pays WHERE PayLib = 'Italy'), 900, 'x')");
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Twin', ' ', "
        "(SELECT Pay_Id FROM Pays WHERE PayLib = 'France'), 901, 'x')");
    // The two regions went in by direct SQL, past the Terroir access code, so its table is closed
    // before the window reads it.
    Terroir_Close();
    Fvadu2& f = Ouvre();
    Choisit(f.LPays, "France");
    f.LTer->setEditText(QStringLiteral("twin"));
    f.LTer_LostFocus();
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Twin"));
    // A search by name alone would stop at 900, the Italian row inserted first. 901 shows that the
    // country chosen in LPays counted, and that "twin" matched "Twin" whatever the case.
    EXPECT_EQ(gTerId, 901);

    // A region of another country only is refused.
    f.LTer->setCurrentIndex(-1);
    f.LTer->setEditText(QStringLiteral("Tuscany"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("Italy"));
        f.LTer_LostFocus();
    }
    EXPECT_TRUE(f.LTer->currentText().isEmpty());

    // So is a wine of another region, told with the region, appellation and
    // country it has there.
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    f.LCru->setCurrentIndex(-1);
    f.LCru->setEditText(QStringLiteral("Castelvecchio di Sant'Angelo"));
    {
        ui::ModalScript s;
        // The script matches the region, and the callback checks the other two names in the same
        // message, quotes included, so one text must hold all three.
        s.message(ui::vbOK, QStringLiteral("Tuscany"), [](const ui::ModalCall& c) {
            EXPECT_TRUE(c.text.contains(QStringLiteral("'Brunello di Montalcino'"))) << c.text.toStdString();
            EXPECT_TRUE(c.text.contains(QStringLiteral("'Italy'"))) << c.text.toStdString();
        });
        f.LCru_LostFocus();
    }
    EXPECT_TRUE(f.LCru->currentText().isEmpty());

    // An article typed but not picked is selected and reaches the wine at the save.
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    Choisit(f.LCru, "Haut-Pradelles");
    f.LArt->setCurrentIndex(-1);
    f.LArt->setEditText(QStringLiteral("LA"));
    f.LArt_LostFocus();
    EXPECT_EQ(f.LArt->currentText(), QStringLiteral("la"));
    Choisit(f.LCou, "Red");
    Choisit(f.LCnt, "Bottle");
    Choisit(f.LMil, "2016");
    Choisit(f.LFou, "Les Caves du Port");
    f.Qté->setText(QStringLiteral("1"));
    f.Enregistrer_Entree();
    // Read through the join on Art_Id, so it is the wine's own row that must have taken the
    // article, and not just the box in the window.
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT a.ArtLib FROM Cru c JOIN Art a ON a.Art_Id = c.Art_Id WHERE c.CruLib = "
                                 "'Haut-Pradelles'")
                           .toString()),
              QStringLiteral("la"));
}

// The same wine name is typed twice: first without a title, which stops the creation at a message,
// then with one, which goes through the question, the short code and the last question on the
// wine.
TEST_F(Fvadu2Test, NewWine)
{
    Fvadu2& f = Ouvre();
    Choisit(f.LPays, "France");
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    // No title chosen: told, nothing created.
    gTitre.Tit_Id = 0;
    f.LCru->setEditText(QStringLiteral("Beta"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu20134mes"));
        f.LCru_LostFocus();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Cru WHERE CruLib = 'Beta'"), 0);

    gAbrege = true;
    // The refused "Beta" is cleared before the title is picked, so that it is not still waiting in
    // the box while the lists above it change.
    f.LCru->setEditText(QString());
    Choisit(f.LTit, "Chateau");
    f.LTit_LostFocus();
    f.LCru->setCurrentIndex(-1);
    f.LCru->setEditText(QStringLiteral("Beta"));
    QString legende;
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Beta"));
        s.window(QStringLiteral("FvaduL"), [&legende](QWidget* d) {
            auto* l = static_cast<FvaduL*>(d);
            // The caption is copied out here because the dialog is gone by the time it is checked.
            // It must end with the title and the name together, "Chateau Beta".
            legende = l->Label1->text();
            l->Lab->setText(QStringLiteral("BETA"));
            static_cast<DialogueValeur*>(d)->Enre->click();
        });
        // Most wines are still: Enter answers No.
        s.message(ui::vbNo, Lire_Lang("Fvadu21952mes"), [](const ui::ModalCall& m) {
            EXPECT_EQ(m.style & ui::vbDefaultButton2, ui::vbDefaultButton2);
        });
        f.LCru_LostFocus();
    }
    EXPECT_TRUE(legende.endsWith(QStringLiteral("Chateau Beta"))) << legende.toStdString();
    EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Beta"));
    // The new wine is put at its alphabetical place in the list, not added at the end.
    EXPECT_LT(f.LCru->findText("Beta"), f.LCru->findText("Haut-Pradelles"));
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT CruLAb FROM Cru WHERE CruLib = 'Beta'").toString()),
              QStringLiteral("BETA"));
    // The creation also makes the new wine the current one, as if it had been picked.
    EXPECT_EQ(gCruId, N("SELECT Cru_Id FROM Cru WHERE CruLib = 'Beta'"));
}

// These empty fixtures give the tests of each dialog a suite name of their own; the set-up and the
// helpers are those of EntreeTest.
class FvaduB1Test : public EntreeTest {};
class FvaduW3Test : public EntreeTest {};

// The typed price goes to PrixUn as it stands and to PrixUE divided by the customer's rate: 11 at
// a rate of 1.1 gives 11 and 10. At a rate of 1 the two are equal.
TEST_F(FvaduB1Test, NewPriceDialog)
{
    const int32_t ligne = LigneHP();
    // actif is the state of the Enre button once the text is in; refuse marks a text that enables
    // the button and is turned down at the save. So "0" and "" stop at the button, while "3.456",
    // "12abc" and "1e400" reach the message.
    const struct {
        double taux;
        const char* texte;
        bool actif;
        double prixUn, prixUE;
        bool refuse = false;
    } cas[] = {{1, "12,5", true, 12.5, 12.5},       {1.1, "11", true, 11, 10},      {1, "0,50", true, 0.5, 0.5},
               {1, "1.234,56", true, 1234.56, 1234.56}, {1, "1 234.5", true, 1234.5, 1234.5},
               {1, "3.456", true, 0, 0, true},      {1, "12abc", true, 0, 0, true}, {1, "1e400", true, 0, 0, true},
               {1, "0", false, 0, 0},               {1, "", false, 0, 0}};
    for (const auto& c : cas) {
        gDeviseCli.Taux = c.taux;
        gSolId = ligne;
        gNivPile = 1;
        gPile[1] = QStringLiteral("5");
        // Lowered again for each case, or the flag raised by an earlier save would satisfy the
        // check below.
        gRafraichirEtat = false;
        FvaduB1 d;
        d.Load();
        EXPECT_EQ(d.Label5->text(), QStringLiteral("€"));
        EXPECT_TRUE(d.Label2->text().startsWith(QStringLiteral("Chateau Haut-Pradelles Pauillac Red 2016")))
            << d.Label2->text().toStdString();
        d.Text1->setText(QString::fromLatin1(c.texte));
        EXPECT_EQ(d.Enre->isEnabled(), c.actif) << c.texte;
        if (!c.actif)
            continue;
        if (c.refuse) {
            // The price to keep is read here because the accepted cases before have changed it:
            // when "3.456" is refused, the line still holds the 1234.5 of the case above.
            const double avant = SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble();
            ui::ModalScript s;
            s.message(ui::vbOK, MessageBorne("FvaduB11270mes", kFormePrix));
            d.Enregistrer_Prix();
            EXPECT_TRUE(s.done()) << c.texte;
            EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), avant);
            continue;
        }
        d.Enregistrer_Prix();
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), c.prixUn);
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUE FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), c.prixUE);
        // The label shows the sign of the currency, but the line stores its three-letter code.
        EXPECT_EQ(vb::Trim(SqlValeur("SELECT DevOri FROM Solde WHERE Sol_Id = ?", {ligne}).toString()),
                  QStringLiteral("EUR"));
        EXPECT_TRUE(gRafraichirEtat);
        EXPECT_EQ(gNivPile, 1);
    }
    // The rate is a global that would otherwise pass to whatever runs next in the same process.
    gDeviseCli.Taux = 1;
}

TEST_F(FvaduW3Test, StoragePlaceDialog)
{
    const int32_t ligne = LigneHP();
    gSolde.Sol_Id = ligne;
    Solde_FindById(gSolde);
    FvaduW3 w3;
    w3.Load();
    w3.Rng->setText(QString(70, u'y'));
    w3.Enregistrer_Empl();
    // Of the 70 characters given, 64 are stored: the dialog cuts the place instead of letting the
    // save fail.
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()), QString(64, u'y'));
}

class Fvadu7Test : public EntreeTest {};

TEST_F(Fvadu7Test, NewSupplierThroughItsWindow)
{
    Fvadu2& f = Ouvre();
    f.LFou->setEditText(QStringLiteral("Cave Neuve"));
    {
        ui::ModalScript s;
        // The two steps are chained in the order they come up: Yes to the question opens Fvadu7,
        // which must already hold the name typed in the entry window.
        s.message(ui::vbYes, QStringLiteral("Cave Neuve")).window(QStringLiteral("Fvadu7"), [](QWidget* w7) {
            auto* d = static_cast<Fvadu7*>(w7);
            EXPECT_EQ(d->Nom->text(), QStringLiteral("Cave Neuve"));
            d->LTyp->setCurrentIndex(0);
            d->OK->click();
        });
        f.LFou_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Cave Neuve'"), 1);
    // Back from the supplier's window, the list holds the new name and has it selected; an index
    // of -1 would mean that the text is just typed.
    EXPECT_EQ(f.LFou->currentText(), QStringLiteral("Cave Neuve"));
    EXPECT_GE(f.LFou->currentIndex(), 0);
    // Given up in its window: nothing stored, the name left in the box.
    f.LFou->setCurrentIndex(-1);
    f.LFou->setEditText(QStringLiteral("Autre Cave"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes).window(QStringLiteral("Fvadu7"),
                                    [](QWidget* w7) { static_cast<Fvadu7*>(w7)->Annul->click(); });
        f.LFou_LostFocus();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Autre Cave'"), 0);
    // The text may stay in the box, but the list itself must not have gained an item for a
    // supplier that was not stored.
    EXPECT_EQ(f.LFou->findText(QStringLiteral("Autre Cave")), -1);
}

}  // namespace

namespace {

// The question of a new name ends with "create it" in the gender of its list,
// in each language: the ending key chosen per list and language, and its text.
TEST_F(Fvadu2Test, NewNameQuestionsEndInTheGenderOfTheirList)
{
    // F, S and E index both langues and the three endings in fin, so the three orders must stay
    // the same.
    enum { F, S, E };
    const struct {
        const char* liste;
        const char* cle;      // first key of the question
        const char* fin[3];   // ending in French, Spanish, English
    } cas[] = {{"LPays", "0642mes", {"0174", "0174", "0174"}}, {"LTer", "0798mes", {"0174", "0172", "0174"}},
               {"LApp", "0168mes", {"0172", "0172", "0172"}},  {"LTit", "0179mes", {"0174", "0174", "0174"}},
               {"LArt", "0160mes", {"0174", "0174", "0174"}},  {"LCru", "0180mes", {"0174", "0174", "0174"}},
               {"LFou", "0746mes", {"0174", "0174", "0174"}},  {"LCou", "0176mes", {"0172", "0172", "0174"}},
               {"LCnt", "0178mes", {"0174", "0174", "0174"}},  {"LMil", "0182mes", {"0174", "0172", "0172"}},
               {"LCla", "0800mes", {"0172", "0172", "0174"}},  {"Empl", "1124mes", {"0174", "0174", "0174"}}};
    gPlan = true;
    const char* langues[] = {"French", "Spanish", "English"};
    for (int l : {F, S, E}) {
        gLangue = QString::fromLatin1(langues[l]);
        // The language and its file are set before the window opens, so the window and the
        // expected texts below read the same one.
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        Fvadu2& f = Ouvre();
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(langues[l]) + " " + c.liste);
            // Down to the wine again, so that every list has its parents.
            f.LPays->setCurrentIndex(-1);
            ChoisitHautPradelles();
            // A vintage has to be a year, so LMil gets one that is not known yet; the other lists
            // take any unknown word.
            const QString nom = c.liste == std::string("LMil") ? QStringLiteral("1901") : QStringLiteral("Zyx");
            auto* liste = f.findChild<QComboBox*>(QString::fromLatin1(c.liste));
            ASSERT_NE(liste, nullptr);
            liste->setCurrentIndex(-1);
            liste->setEditText(nom);
            // Expected text: the question with the name in place of |1, a space, the shared
            // sentence, a line break, then the ending. For LTer in Spanish the keys are 0798mes,
            // 0170mes and 0172mes.
            const QString attendu = Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(c.cle), {{"|1", nom}}) + u' ' +
                                    Lire_Lang(QStringLiteral("Fvadu20170mes")) + QStringLiteral("\r\n") +
                                    Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(c.fin[l]) + "mes");
            QString montre;
            {
                ui::ModalScript s;
                // The callback keeps the text shown so that the whole of it can be compared below,
                // not just a part.
                s.message(ui::vbNo, QString(), [&montre](const ui::ModalCall& m) { montre = m.text; });
                Quitte(f, QString::fromLatin1(c.liste))();
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(montre, attendu);
            // The focus, put back on the list, leaves it empty.
            mvt::SetTexte(liste, QString());
            // With the list empty, the focus can move on without the name being asked about again,
            // now that no script is there to answer.
            f.Comment->setFocus();
            // In Spanish the article of the name and the pronoun of the ending agree.
            if (l == S) {
                // Two truths are compared: a question that starts with "La " must go with ending
                // 0172, and any other with 0174. QByteArray compares the characters, where two
                // char pointers would compare addresses.
                EXPECT_EQ(Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(c.cle)).startsWith(QStringLiteral("La ")),
                          QByteArray(c.fin[l]) == "0172");
            }
        }
        // The window is dropped so that the next language gets a new one instead of the one filled
        // in this language.
        w.reset();
    }
}

// Each level has two rows named "Twin", 900 in Italy and 901 under Bordeaux. Getting 901 shows
// that the name was resolved under the chosen parents and not by the first row found.
TEST_F(Fvadu2Test, NamesOfTheCurrentParentWithATwinElsewhere)
{
    // Twins in Italy, written before those of Bordeaux: the first rows of their name.
    Sql("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) SELECT 'Twin', ' ', Pay_Id, Ter_Id, 900, 'x' "
        "FROM Terroir WHERE Pay_Id = (SELECT Pay_Id FROM Pays WHERE PayLib = 'Italy') LIMIT 1");
    Sql("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) SELECT 'Twin', ' ', Pay_Id, Ter_Id, 901, 'x' "
        "FROM Terroir WHERE TerLib = 'Bordeaux'");
    Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
        "SELECT 'Twin', ' ', ' ', 900, Pay_Id, Ter_Id, 900, 1, 1, 0, 'x' FROM App WHERE App_Id = 900");
    // The parents' ids are copied from the row of Pauillac, so this wine hangs from the same
    // country, region and appellation that the test picks below.
    Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj) "
        "SELECT 'Twin', ' ', ' ', 901, Pay_Id, Ter_Id, App_Id, 1, 1, 0, 'x' FROM App WHERE AppLib = 'Pauillac'");
    App_Close();
    Cru_Close();
    Fvadu2& f = Ouvre();
    Choisit(f.LPays, "France");
    Choisit(f.LTer, "Bordeaux");
    // Typed, not picked, in another case: the current region's twin is chosen.
    f.LApp->setEditText(QStringLiteral("twin"));
    f.LApp_LostFocus();
    EXPECT_EQ(f.LApp->currentText(), QStringLiteral("Twin"));
    EXPECT_EQ(gAppId, 901);
    Choisit(f.LApp, "Pauillac");
    f.LCru->setEditText(QStringLiteral("TWIN"));
    f.LCru_LostFocus();
    EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Twin"));
    EXPECT_EQ(gCruId, 901);
    // Picked from the list, the same.
    Choisit(f.LCru, "Haut-Pradelles");
    // Haut-Pradelles was picked just before, so the 901 checked below must come from this choice
    // and not from the typed name above.
    Choisit(f.LCru, "Twin");
    f.LCru_LostFocus();
    EXPECT_EQ(gCruId, 901);
}

TEST_F(Fvadu2Test, NewNamesStayWhenTheWindowClosesUnsaved)
{
    gAbrege = true;
    Fvadu2& f = Ouvre();
    // A pasted name longer than its column, and a short code longer than 8: both
    // cut, the name with a word saying what is kept.
    const QString nom = QStringLiteral("Atlantis of the far western seas beyond");
    // The name has 39 characters and its column 32, so "Atlantis of the far western seas" is kept
    // and " beyond" goes. The cut is told first, then the creation is asked, then the short code.
    f.LPays->setEditText(nom);
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang(QStringLiteral("MVadu12008mes"), {{"|1", nom}, {"|2", "32"}, {"|3", nom.left(32).trimmed()}}))
            .message(ui::vbYes, QStringLiteral("Atlantis"))
            .window(QStringLiteral("FvaduL"), [](QWidget* d) {
                // The code is trimmed before it is cut: " ATLANTIDE1 " becomes "ATLANTIDE1", then
                // "ATLANTID". Cut first, it would keep the leading space and lose the D.
                static_cast<FvaduL*>(d)->Lab->setText(QStringLiteral(" ATLANTIDE1 "));
                static_cast<DialogueValeur*>(d)->Enre->click();
            });
        f.LPays_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.LPays->currentText(), nom.left(32).trimmed());
    f.close();
    // The country was written when its list was left, not at the save of the entry, so closing the
    // window doesn't take it back.
    EXPECT_EQ(N("SELECT count(*) FROM Pays WHERE PayLib = ? AND PayLab = 'ATLANTID'", {nom.left(32)}), 1);
}

// A name must reach its list only after its row is in the table. A trigger makes the insert fail
// after the user has said Yes, and the list must come out as it was.
TEST_F(Fvadu2Test, AnInsertThatFailsLeavesNoNameInItsList)
{
    Fvadu2& f = Ouvre();
    const struct {
        const char *table, *liste, *nom;
    } cas[] = {{"Categ", "LCou", "Orange"}, {"Mill", "LMil", "1901"}, {"Titre", "LTit", "Clos"}};
    for (const auto& c : cas) {
        // A SQLite trigger that aborts the insert fails it at the engine, after the program's own
        // checks have passed.
        Sql(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'no room'); END")
                .arg(QLatin1String(c.table)));
        auto* l = f.findChild<QComboBox*>(QString::fromLatin1(c.liste));
        const int avant = l->count();
        l->setCurrentIndex(-1);
        l->setEditText(QString::fromLatin1(c.nom));
        {
            ui::ModalScript s;
            // The engine's words stay out of the message.
            s.message(ui::vbYes, QString::fromLatin1(c.nom)).message(ui::vbOK, QStringLiteral("not saved"));
            Quitte(f, QString::fromLatin1(c.liste))();
            EXPECT_TRUE(s.done()) << c.table;
        }
        EXPECT_EQ(l->count(), avant) << c.table;
        EXPECT_EQ(l->findText(QString::fromLatin1(c.nom)), -1) << c.table;
        // Dropped at each turn: the next table's trigger has the same name, and creating it would
        // fail while this one exists.
        Sql(QStringLiteral("DROP TRIGGER refus"));
    }
}

TEST_F(Fvadu2Test, NewWineCaptionsAndItsArticle)
{
    gAbrege = true;
    Fvadu2& f = Ouvre();
    Choisit(f.LPays, "France");
    Choisit(f.LTer, "Bordeaux");
    Choisit(f.LApp, "Pauillac");
    // Title "." and an article: the short code's caption holds the article and the name.
    Choisit(f.LTit, ".");
    f.LTit_LostFocus();
    Choisit(f.LArt, "la");
    f.LCru->setEditText(QStringLiteral("Gamma"));
    QString legende;
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Gamma"))
            .window(QStringLiteral("FvaduL"),
                    [&legende](QWidget* d) {
                        legende = static_cast<FvaduL*>(d)->Label1->text();
                        // Saved without touching the field, so the code proposed by the dialog
                        // must be accepted as it is.
                        static_cast<DialogueValeur*>(d)->Enre->click();
                    })
            .message(ui::vbYes, Lire_Lang("Fvadu21952mes"));
        f.LCru_LostFocus();
        EXPECT_TRUE(s.done());
    }
    // The title "." is left out of the caption, which goes straight from the label to the article
    // and the name.
    EXPECT_EQ(legende, Lire_Lang("Fvadu20594lab") + QStringLiteral(" la Gamma"));
    // Yes to the last question sets Eff_Chk on the wine.
    EXPECT_NE(N("SELECT Eff_Chk FROM Cru WHERE CruLib = 'Gamma'"), 0);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT a.ArtLib FROM Cru c JOIN Art a ON a.Art_Id = c.Art_Id WHERE c.CruLib = "
                                 "'Gamma'")
                           .toString()),
              QStringLiteral("la"));

    // No article at all in the table: a blank one is added and the wine takes it.
    f.close();
    // The first window is gone before the articles are deleted, so that no list filled from the
    // old rows is used in the second half.
    w.reset();
    Sql("DELETE FROM Art");
    Art_Close();
    Cru_Close();
    // With gAbrege off no short code is asked, so the script for "Delta" has two messages and no
    // window.
    gAbrege = false;
    Fvadu2& g = Ouvre();
    Choisit(g.LPays, "France");
    Choisit(g.LTer, "Bordeaux");
    Choisit(g.LApp, "Pauillac");
    Choisit(g.LTit, "Chateau");
    g.LTit_LostFocus();
    g.LCru->setEditText(QStringLiteral("Delta"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Delta")).message(ui::vbNo, Lire_Lang("Fvadu21952mes"));
        g.LCru_LostFocus();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Art"), 1);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT ArtLib FROM Art").toString()), QString());
    // The blank article must be a real row that the wine points to, and not an id that matches
    // nothing.
    EXPECT_EQ(N("SELECT Art_Id FROM Cru WHERE CruLib = 'Delta'"), N("SELECT Art_Id FROM Art"));
    EXPECT_EQ(g.LCru->currentText(), QStringLiteral("Delta"));
}

TEST_F(Fvadu2Test, AVintageWithoutALineShowsNothing)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    // The wine is known but has no stock line for this year, so the fields of the line must show
    // their blank values and not those of a line shown before.
    Choisit(f.LMil, "2019");
    EXPECT_TRUE(f.Solde->text().isEmpty());
    EXPECT_TRUE(f.btnCns->isHidden());
    EXPECT_EQ(f.PUA->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("__/____"));
    EXPECT_EQ(f.Avant->text(), QStringLiteral("__/____"));
    EXPECT_TRUE(f.Garde->text().isEmpty());
    EXPECT_EQ(f.LCla->currentIndex(), -1);
    // The typed quantity alone makes the balance; there is still no line to consult.
    f.Qté->setText(QStringLiteral("4"));
    f.Qté_LostFocus();
    // Nothing in stock plus the 4 typed gives 4. The balance appears, but the button to consult a
    // line stays hidden because no line exists yet.
    EXPECT_EQ(f.Solde->text(), QStringLiteral("4"));
    EXPECT_TRUE(f.btnCns->isHidden());
}

class FvaduLTest : public EntreeTest {};

TEST_F(FvaduLTest, ShortCodeTakesEightCharactersAndEditingKeys)
{
    gLibSaisie = QStringLiteral("Code");
    FvaduL d;
    d.Load();
    d.show();
    // Real key events are sent because setText would bypass the handling of keys. The text goes
    // with the event, as a line edit inserts the event's text and not its key code.
    auto tape = [&d](int cle, const QString& t = {}) {
        QKeyEvent e(QEvent::KeyPress, cle, Qt::NoModifier, t);
        QApplication::sendEvent(d.Lab, &e);
    };
    for (QChar c : QStringLiteral("ABCDEFGHI"))
        tape(Qt::Key_A + (c.unicode() - 'A'), c);
    // The ninth letter, I, is refused and the first eight stay.
    EXPECT_EQ(d.Lab->text(), QStringLiteral("ABCDEFGH"));
    // At 8 characters Backspace, the arrows and Delete still work.
    tape(Qt::Key_Backspace);
    EXPECT_EQ(d.Lab->text(), QStringLiteral("ABCDEFG"));
    tape(Qt::Key_Z, QStringLiteral("Z"));
    tape(Qt::Key_Home);
    tape(Qt::Key_Delete);
    // Z made the text "ABCDEFGZ", eight characters again. Home and Delete still get through at
    // that length and take the A away.
    EXPECT_EQ(d.Lab->text(), QStringLiteral("BCDEFGZ"));
    d.Enre->click();
    // The dialog hands its result back through this global.
    EXPECT_EQ(gCodeAbrege, QStringLiteral("BCDEFGZ"));
}

TEST_F(FvaduB1Test, WritesNothingWhenGivenUpRefusedOrItsLineIsGone)
{
    const int32_t ligne = LigneHP();
    gNivPile = 1;
    gPile[1] = QStringLiteral("5");
    gSolId = ligne;
    // Price and modification stamp are read once, before the loop, because no case here may change
    // them. The stamp would show a write that put the same price back.
    const double prix = SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble();
    const QString maj = SqlValeur("SELECT SolMaj FROM Solde WHERE Sol_Id = ?", {ligne}).toString();
    // Given up, a negative price or one beyond bounds, a rate of 0, a line gone meanwhile: told, nothing
    // written.
    const struct {
        const char* texte;
        double taux;
        bool supprime;
        const char* message;  // empty: Abandon
    } cas[] = {{"12", 1, false, ""},
               {"-5", 1, false, "FvaduB11270mes"},
               {"1e300", 1, false, "FvaduB11270mes"},
               {"1000000", 1, false, "FvaduB11270mes"},
               {"12", 0, false, "Fvadu21994mes"},
               {"12", 1, true, "FvaduB11268mes"}};
    // The case that deletes the line has to stay last, since the cases before it compare the
    // line's price and stamp.
    for (const auto& c : cas) {
        gRafraichirEtat = false;
        gDeviseCli.Taux = c.taux;
        FvaduB1 d;
        d.Load();
        d.Text1->setText(QString::fromLatin1(c.texte));
        if (c.supprime)
            Sql("DELETE FROM Solde WHERE Sol_Id = ?", {ligne});
        if (*c.message) {
            ui::ModalScript s;
            // The same form serves the refused prices, the rate of 0 and the missing line; the key
            // in the table tells them apart.
            s.message(ui::vbOK, MessageBorne(QString::fromLatin1(c.message), kFormePrix));
            d.Enre->click();
            EXPECT_TRUE(s.done()) << c.message;
        } else {
            d.Abandon->click();
        }
        EXPECT_FALSE(gRafraichirEtat) << c.message;
        if (!c.supprime) {
            EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), prix);
            EXPECT_EQ(SqlValeur("SELECT SolMaj FROM Solde WHERE Sol_Id = ?", {ligne}).toString(), maj);
        }
    }
    gDeviseCli.Taux = 1;
    // The refused save must not have put the deleted line back.
    EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {ligne}), 0);
}

// Closed, or its line gone meanwhile: told, nothing written.
TEST_F(FvaduW3Test, WritesNothingWhenClosedOrItsLineIsGone)
{
    const int32_t autre = static_cast<int32_t>(N("SELECT min(Sol_Id) FROM Solde"));
    // The place is stored with trailing spaces, so the trimming checked below has something to
    // remove.
    Sql("UPDATE Solde SET Empl = 'Shelf 2   ' WHERE Sol_Id = ?", {autre});
    Solde_Close();
    gSolde.Sol_Id = autre;
    Solde_FindById(gSolde);
    {
        FvaduW3 d;
        d.Load();
        // Shown trimmed and selected, so that typing replaces it.
        EXPECT_EQ(d.Rng->text(), QStringLiteral("Shelf 2"));
        EXPECT_EQ(d.Rng->selectedText(), QStringLiteral("Shelf 2"));
        gRafraichirEtat = false;
        d.Fermer->click();
        EXPECT_FALSE(gRafraichirEtat);
    }
    {
        FvaduW3 d;
        d.Load();
        d.Rng->clear();
        // Deleted after Load, so the dialog is already open on a line that exists no more when
        // Valider is clicked.
        Sql("DELETE FROM Solde WHERE Sol_Id = ?", {autre});
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("FvaduB11268mes"));
        d.Valider->click();
        EXPECT_FALSE(gRafraichirEtat);
    }
}

}  // namespace

namespace {

TEST_F(Fvadu2Test, TwoNewNamesAnsweredNoNeverAlternate)
{
    Fvadu2& f = Ouvre();
    f.activateWindow();
    // The window must be active and its pending events handled, or setFocus would not move the
    // focus and no leave handler would run.
    QApplication::processEvents();
    ChoisitHautPradelles();
    f.LArt->setCurrentIndex(-1);
    f.LArt->setEditText(QStringLiteral("Zyx2"));
    f.LTit->setFocus();
    f.LTit->setCurrentIndex(-1);
    f.LTit->setEditText(QStringLiteral("Zyx1"));
    {
        // Leaving the title for the article: one question, the focus back on the title.
        ui::ModalScript s;
        s.message(ui::vbNo, QStringLiteral("Zyx1"));
        // Leaving the title asks about "Zyx1", and No sends the focus back. The article then loses
        // the focus with "Zyx2" still unknown in its box; if it asked too, the two lists would
        // send the focus to each other without end.
        f.LArt->setFocus();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.shown().size(), 1u);
    }
    EXPECT_EQ(QApplication::focusWidget(), f.LTit);
    // The refused title stays in its box to be corrected.
    EXPECT_EQ(f.LTit->currentText(), QStringLiteral("Zyx1"));
}

}  // namespace

namespace {

TEST_F(Fvadu2Test, BackFromTheNewNameDialogsTheFocusStays)
{
    Fvadu2& f = Ouvre();
    f.activateWindow();
    QApplication::processEvents();
    ChoisitHautPradelles();
    f.LCnt->setCurrentIndex(-1);
    f.LCnt->setEditText(QStringLiteral("Jeroboam"));
    // Tab from the container to the vintage: the container is created meanwhile.
    f.LMil->setFocus();
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Jeroboam"));
        Repond(s, "FvaduL", QStringLiteral("JERO"));
        Repond(s, "FvaduL1", QStringLiteral("4.5"));
        // Called by hand with the focus already on the vintage, the state in which the dialogs
        // come up when the user tabs out of the container.
        f.LCnt_LostFocus();
    }
    // The window is active again after the dialogs.
    FormBase autre(QStringLiteral("Autre"), QString());
    QEvent active(QEvent::WindowActivate);
    // Another form is activated first, so that the window sees a return from elsewhere and does
    // what it does on coming back. That must not pull the focus back to the container.
    QApplication::sendEvent(&autre, &active);
    QApplication::sendEvent(&f, &active);
    EXPECT_EQ(f.LCnt->currentText(), QStringLiteral("Jeroboam"));
    EXPECT_EQ(QApplication::focusWidget(), f.LMil);
}

}  // namespace

namespace {

class FvaduL1Test : public EntreeTest {};

TEST_F(FvaduL1Test, VolumeDialogKeepsItsStateAndPlace)
{
    // Left minimised at a place off the screen's top: it opens there, in its normal state.
    Setting_Save(gSetting, QStringLiteral("FvaduL1S"), QStringLiteral("1"));
    Setting_Save(gSetting, QStringLiteral("FvaduL1Top"), QStringLiteral("-300"));
    gLibContenant = QStringLiteral("Volume");
    {
        // The stored state and place are read when the dialog loads, so the settings are written
        // before it is built.
        FvaduL1 d;
        d.Load();
        d.show();
        EXPECT_EQ(d.windowState() & Qt::WindowMinimized, 0);
        d.close();
    }
    // Closing stores the state again, and the 1 left by the minimised window has become 0.
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("FvaduL1S"), QStringLiteral("?")), QStringLiteral("0"));
    // The short code's dialog brings a top above the screen back to 0.
    Setting_Save(gSetting, QStringLiteral("FvaduLTop"), QStringLiteral("-300"));
    gLibSaisie = QStringLiteral("Code");
    FvaduL l;
    l.Load();
    l.close();
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("FvaduLTop"), QStringLiteral("?")).toInt() >= 0, true);
}

}  // namespace
