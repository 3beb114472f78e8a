#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/access/Met.h"
#include "db/access/TypMet.h"
#include "pairing/FAMV01.h"
#include "pairing/FAMV02.h"
#include "pairing/FAMV03.h"
#include "pairing/FAMV05.h"
#include "pairing/Recette.h"
#include "pairing/richtext/Rtf.h"
#include "pairing/richtext/msEditor.h"
#include "platform/ui/Modal.h"

namespace {

const char* const kRecette = "{\\rtf1{\\b Lever} les filets, les fariner.\\par Beurre noisette.}";

class RecettesTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Sql("INSERT INTO TypMet (TMtLib, TMtMaj) VALUES ('Poisson', 'x'), ('Viande', 'x')");
        Sql("INSERT INTO Met (MetLib, TMt_Id, MetRec, MetMaj) VALUES ('Sole meunière', 1, ?, 'x'), "
            "('Bar grillé', 1, NULL, 'x'), ('Boeuf bourguignon', 2, NULL, 'x')",
            {QString::fromLatin1(kRecette)});
        zzInitvadu();
        gLangue = QStringLiteral("English");
        gModifBase = QStringLiteral("0");
        script = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        script.reset();
        BaseTest::TearDown();
    }
    QString Recette(const char* met)
    {
        return SqlValeur("SELECT MetRec FROM Met WHERE MetLib = ?", {QString::fromUtf8(met)}).toString();
    }
    int NbMets() { return SqlValeur("SELECT count(*) FROM Met").toInt(); }
    static void Tape(msEditor* e, const QString& t)
    {
        QTextCursor c = e->msEdit->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(t);
    }
    void SurLaSole()
    {
        gMet.MetLib = QStringLiteral("Sole meunière");
        Met_FindByLib(gMet);
        gTypMet.TMtLib = QStringLiteral("Poisson");
        TypMet_FindByLib(gTypMet);
    }
    std::unique_ptr<ui::ModalScript> script;
};

class FAMV03Test : public RecettesTest {};

TEST_F(FAMV03Test, DishesWindowOpensExistingRecipesAndAddsNewDishesOnce)
{
    FAMV02 w;
    w.Load();
    EXPECT_FALSE(w.Recette->isEnabled());
    w.NMet->setText(QStringLiteral("Turbot"));
    EXPECT_FALSE(w.Valider->isEnabled());  // no type chosen yet
    w.LTypM->setCurrentIndex(w.LTypM->findText(QStringLiteral("Poisson")));
    ASSERT_EQ(w.LMets->count(), 2);
    EXPECT_EQ(w.LMets->itemText(1), "Sole meunière");

    // A listed dish typed in another case: its recipe opens, nothing is added.
    w.NMet->setText(QStringLiteral(" sole MEUNIÈRE "));
    EXPECT_TRUE(w.Valider->isEnabled());
    script->window(QStringLiteral("FAMV03"), [](QWidget* f) {
        auto* e = static_cast<FAMV03*>(f);
        EXPECT_EQ(e->Label5->text(), "Sole meunière");
        EXPECT_EQ(e->Label3->text(), "Poisson");
        EXPECT_EQ(e->msEditor1->Text(), "Lever les filets, les fariner.\nBeurre noisette.");
        EXPECT_TRUE(e->msEditor1->isEnabled());
    });
    w.Valider->click();
    EXPECT_TRUE(script->done());
    EXPECT_EQ(NbMets(), 3);
    EXPECT_EQ(w.NMet->text(), " sole MEUNIÈRE ");

    // A new dish: stored once, listed last, its editor empty; then the entry is cleared.
    w.NMet->setText(QStringLiteral("Turbot au beurre blanc et aux petits légumes"));  // over 32
    script->window(QStringLiteral("FAMV03"),
                   [](QWidget* f) { EXPECT_TRUE(static_cast<FAMV03*>(f)->msEditor1->Text().isEmpty()); });
    w.Valider->click();
    EXPECT_EQ(NbMets(), 4);
    const QString coupe = QStringLiteral("Turbot au beurre blanc et aux pe");
    EXPECT_EQ(SqlValeur("SELECT TMt_Id FROM Met WHERE MetLib = ?", {coupe}).toInt(), 1);
    EXPECT_EQ(w.LMets->itemText(w.LMets->count() - 1), coupe);
    EXPECT_TRUE(w.NMet->text().isEmpty());
    EXPECT_FALSE(w.Recette->isEnabled());
    EXPECT_FALSE(w.Valider->isEnabled());
    EXPECT_EQ(gModifBase, "1");

    // The name of another type's dish: the message names that type, nothing is added.
    w.NMet->setText(QStringLiteral("boeuf bourguignon"));
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("FAMV021416mes"),
                                        {{QStringLiteral("|1"), QStringLiteral("Viande")}}));
    w.Valider->click();
    EXPECT_TRUE(script->done());
    EXPECT_EQ(NbMets(), 4);

    // A dish chosen in the list: its recipe button.
    w.LMets->setCurrentIndex(0);
    EXPECT_EQ(w.NMet->text(), "Bar grillé");
    EXPECT_TRUE(w.Recette->isEnabled());
    EXPECT_FALSE(w.Valider->isEnabled());
    w.NMet->setText(QStringLiteral("bar grillé"));  // differs by case: a new name to the buttons
    EXPECT_FALSE(w.Recette->isEnabled());
    EXPECT_TRUE(w.Valider->isEnabled());
    w.Unload();
}

TEST_F(FAMV03Test, ValidationStoresTheRecipeAtOnceAbandonLeavesIt)
{
    SurLaSole();
    const QString avant = Recette("Sole meunière");
    const struct {
        const char* comment;
        std::function<void(FAMV03*)> ferme;
        bool stocke;
    } cas[] = {
        {"abandon", [](FAMV03* e) { e->Abandon->click(); }, false},
        {"close box", [](FAMV03* e) { e->close(); }, false},
        {"validate", [](FAMV03* e) { e->Valider->click(); }, true},
    };
    for (const auto& c : cas) {
        script->window(QStringLiteral("FAMV03"), [&c](QWidget* f) {
            auto* e = static_cast<FAMV03*>(f);
            Tape(e->msEditor1, QStringLiteral(" Persil."));
            c.ferme(e);
        });
        Ouvrir_FAMV03();
        EXPECT_TRUE(script->done()) << c.comment;
        // Another connection sees the new recipe at once.
        const QString apres = Recette("Sole meunière");
        if (c.stocke) {
            QTextDocument d;
            EXPECT_TRUE(apres.contains(QStringLiteral("Persil."))) << apres.toStdString();
            EXPECT_TRUE(apres.startsWith(QStringLiteral("{\\rtf")));
            EXPECT_NE(SqlValeur("SELECT MetMaj FROM Met WHERE MetLib = 'Sole meunière'").toString(), "x");
            EXPECT_EQ(gModifBase, "1");
        } else {
            EXPECT_EQ(apres, avant) << c.comment;
            EXPECT_EQ(gModifBase, "0");
        }
    }
}

// A recipe stored with characters Windows-1252 lacks, in RTF or in plain
// text, shows whole in the editor, and validating keeps every one of them.
TEST_F(FAMV03Test, RecipesBeyondWindows1252ShowAndStayWhole)
{
    SurLaSole();
    const struct {
        QString stocke, montre;
    } cas[] = {
        {QStringLiteral("{\\rtf1\\ansi Łódź: {\\b żurek} \\u8364\\'80 🍷}"),
         QStringLiteral("Łódź: żurek € 🍷")},
        {QStringLiteral("Łódź\nΧωριάτικη σαλάτα"), QStringLiteral("Łódź\nΧωριάτικη σαλάτα")},
    };
    for (const auto& c : cas) {
        Sql("UPDATE Met SET MetRec = ? WHERE MetLib = 'Sole meunière'", {c.stocke});
        Met_Close();
        SurLaSole();
        script->window(QStringLiteral("FAMV03"), [&c](QWidget* f) {
            auto* e = static_cast<FAMV03*>(f);
            EXPECT_EQ(e->msEditor1->Text(), c.montre);
            e->Valider->click();
        });
        Ouvrir_FAMV03();
        EXPECT_TRUE(script->done());
        QTextDocument d;
        richtext::RtfVersDocument(Recette("Sole meunière").toLatin1(), d);
        EXPECT_EQ(d.toPlainText(), c.montre);
    }
}

class FAMV02Test : public RecettesTest {};

// A new dish the engine refuses: told once, nothing stored, its name kept.
TEST_F(FAMV02Test, ARefusedDishStoresNothing)
{
    FAMV02 w;
    w.Load();
    w.LTypM->setCurrentIndex(w.LTypM->findText(QStringLiteral("Poisson")));
    w.NMet->setText(QStringLiteral("Turbot"));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&w] { w.Valider->click(); },
        [&w] { EXPECT_EQ(w.NMet->text(), QStringLiteral("Turbot")); });
    EXPECT_EQ(NbMets(), 4);
    w.Unload();
}

// A save the engine refuses keeps the editor open with the typed text, and
// stores nothing; the next Valider stores it. The user reads the program's
// sentence for the cellar's condition: no error number, no work file.
TEST_F(FAMV03Test, ARefusedSaveKeepsTheEditorAndTheText)
{
    SurLaSole();
    const QString avant = Recette("Sole meunière");
    for (int code : testsupport::CodesRefus()) {
        SCOPED_TRACE(testsupport::NomRefus(code).toStdString());
        script->window(QStringLiteral("FAMV03"), [this, code](QWidget* f) {
            auto* e = static_cast<FAMV03*>(f);
            Tape(e->msEditor1, QStringLiteral(" Persil."));
            {
                testsupport::EcrituresRefusees refus(code);
                script->message(ui::vbOK, QStringLiteral("not saved"), [](const ui::ModalCall& m) {
                    EXPECT_FALSE(m.text.contains(QStringLiteral("2147467259"))) << m.text.toStdString();
                    EXPECT_FALSE(m.text.contains(QStringLiteral("recette"))) << m.text.toStdString();
                    EXPECT_EQ(m.style & 0x70, ui::vbExclamation);
                });
                e->Valider->click();
                EXPECT_GT(refus.ecritures(), 0);
            }
            EXPECT_TRUE(e->estCharge());
            EXPECT_TRUE(e->msEditor1->msEdit->toPlainText().endsWith(QStringLiteral("Persil.")));
            e->Abandon->click();
        });
        Ouvrir_FAMV03();
        EXPECT_TRUE(script->done());
        EXPECT_EQ(Recette("Sole meunière"), avant);
    }
    script->window(QStringLiteral("FAMV03"), [](QWidget* f) {
        auto* e = static_cast<FAMV03*>(f);
        Tape(e->msEditor1, QStringLiteral(" Persil."));
        e->Valider->click();
        EXPECT_FALSE(e->estCharge());
    });
    Ouvrir_FAMV03();
    EXPECT_TRUE(Recette("Sole meunière").contains(QStringLiteral("Persil.")));
}

// Another user saves the dish's recipe while it is open here: the user's
// validation does not put his text over the other's without a word. He is
// told, the other's recipe stays and his text stays in the editor; validating
// again stores his.
TEST_F(FAMV03Test, ARecipeAnotherUserSavedMeanwhileIsToldThenReplacedWhenValidatedAgain)
{
    SurLaSole();
    QString dit;
    QString apresPremiere;
    script->window(QStringLiteral("FAMV03"), [&](QWidget* f) {
        auto* e = static_cast<FAMV03*>(f);
        Sql("UPDATE Met SET MetRec = 'Recette de Marc.', MetMaj = 'other' WHERE MetLib = 'Sole meunière'");
        Tape(e->msEditor1, QStringLiteral(" Persil."));
        {
            ui::ModalScript s;
            s.message(ui::vbOK, {}, [&](const ui::ModalCall& m) { dit = m.text; });
            e->Valider->click();
            EXPECT_TRUE(s.done());
        }
        apresPremiere = Recette("Sole meunière");
        EXPECT_TRUE(e->estCharge());
        EXPECT_TRUE(e->msEditor1->msEdit->toPlainText().endsWith(QStringLiteral("Persil.")));
        if (e->estCharge())
            e->Valider->click();
        if (e->estCharge())
            e->Abandon->click();
    });
    Ouvrir_FAMV03();
    EXPECT_TRUE(script->done());
    EXPECT_TRUE(dit.contains(QStringLiteral("Recette de Marc."))) << dit.toStdString();
    EXPECT_EQ(apresPremiere, QStringLiteral("Recette de Marc."));
    EXPECT_TRUE(Recette("Sole meunière").contains(QStringLiteral("Persil.")))
        << Recette("Sole meunière").toStdString();
}

// A work file that cannot be written: the message names it and why; the
// editor stays open and nothing is stored. Abandoning then has nothing to tell.
TEST_F(FAMV03Test, AWorkFileThatCannotBeWrittenIsNamed)
{
    SurLaSole();
    const QString avant = Recette("Sole meunière");
    script->window(QStringLiteral("FAMV03"), [this](QWidget* f) {
        auto* e = static_cast<FAMV03*>(f);
        Tape(e->msEditor1, QStringLiteral(" Persil."));
        // A folder where the work file goes.
        ASSERT_TRUE(QFile::remove(gFicRecette));
        ASSERT_TRUE(QDir().mkdir(gFicRecette));
        script->message(ui::vbOK, gFicRecette, [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.startsWith(QStringLiteral("The recipe was not saved: its work file")))
                << m.text.toStdString();
        });
        e->Valider->click();
        EXPECT_TRUE(e->estCharge());
        e->Abandon->click();
        EXPECT_FALSE(e->estCharge());
    });
    Ouvrir_FAMV03();
    EXPECT_TRUE(script->done());
    EXPECT_TRUE(QDir().rmdir(gFicRecette));
    EXPECT_EQ(Recette("Sole meunière"), avant);
}

// A recipe written elsewhere with a table and a picture: the editor shows
// the table's rows as lines of cells and says the picture is left out;
// abandoning keeps the recipe as stored, validating stores what is shown.
TEST_F(FAMV03Test, ARecipeWithATableAndAPictureSaysWhatIsLeftOut)
{
    const QString stocke = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green255\\blue0;}"
        "Bigos {\\chcbpat1 longtemps}\\par "
        "\\trowd\\cellx1081\\cellx2057\\pard\\intbl Ingredient\\cell\\pard\\intbl Quantity\\cell\\row"
        "\\trowd\\cellx1081\\cellx2057\\pard\\intbl Onions\\cell\\pard\\intbl 3\\cell\\row"
        "\\trowd\\cellx1081\\cellx2057\\pard\\intbl Lardons\\cell\\pard\\intbl 200 g\\cell\\row"
        "\\pard{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}} "
        "Servir.\\par}");
    const QString montre =
        QStringLiteral("Bigos longtemps\nIngredient\tQuantity\nOnions\t3\nLardons\t200 g\n Servir.\n");
    Sql("UPDATE Met SET MetRec = ? WHERE MetLib = 'Sole meunière'", {stocke});
    Met_Close();
    for (const char* langue : {"French", "Spanish", "English"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QLatin1String(langue) + QStringLiteral(".lang"));
        gLangue = QLatin1String(langue);
        for (bool valide : {false, true}) {
            SurLaSole();
            script->window(QStringLiteral("FAMV03"), [&montre, valide](QWidget* f) {
                auto* e = static_cast<FAMV03*>(f);
                EXPECT_EQ(e->msEditor1->Text(), montre);
                EXPECT_FALSE(e->msEditor1->Avis->isHidden());
                EXPECT_EQ(e->msEditor1->Avis->text(),
                          Lire_Lang(QStringLiteral("MSEdit1462lab"),
                                    {{QStringLiteral("|1"), Lire_Lang(QStringLiteral("MSEdit1464lab"))}}));
                EXPECT_TRUE(e->msEditor1->Avis->text().contains(u'1'));
                (valide ? e->Valider : e->Abandon)->click();
            });
            Ouvrir_FAMV03();
            EXPECT_TRUE(script->done());
            const QString apres = Recette("Sole meunière");
            if (!valide) {
                EXPECT_EQ(apres, stocke);
                continue;
            }
            EXPECT_FALSE(apres.contains(QStringLiteral("\\pict")));
            QTextDocument d;
            EXPECT_TRUE(richtext::RtfVersDocument(apres.toLatin1(), d).vide());
            EXPECT_EQ(d.toPlainText(), montre);
            // The highlight stays with its words.
            QTextCursor c(&d);
            c.setPosition(d.toPlainText().indexOf(QStringLiteral("longtemps")) + 1);
            EXPECT_EQ(c.charFormat().background().color(), QColor(255, 255, 0));
            Sql("UPDATE Met SET MetRec = ? WHERE MetLib = 'Sole meunière'", {stocke});
            Met_Close();
        }
    }
}

class FAMV05Test : public RecettesTest {};

TEST_F(FAMV05Test, ViewerShowsTheRecipeLocked)
{
    SurLaSole();
    bool vu = false;
    script->window(QStringLiteral("FAMV05"), [&vu](QWidget* f) {
        vu = true;
        auto* v = static_cast<FAMV05*>(f);
        EXPECT_TRUE(v->RTBx1->isReadOnly());
        EXPECT_EQ(v->RTBx1->toPlainText(), "Lever les filets, les fariner.\nBeurre noisette.");
        EXPECT_EQ(v->RTBx1->palette().color(QPalette::Base), QColor(255, 255, 192));
        EXPECT_EQ(v->Label1->text(), Lire_Lang(QStringLiteral("FAMV051460tit")));
    });
    Ouvrir_FAMV05();
    EXPECT_TRUE(vu);
    EXPECT_EQ(gFicRecette, CheminRecette());
}

}  // namespace

namespace {

TEST_F(RecettesTest, EveryKeyReadIsInTheThreeLanguageFiles)
{
    // A missing key is reported as a message, which the script refuses.
    SurLaSole();
    for (const char* langue : {"French", "English", "Spanish"}) {
        gFicLang = folder->file(QLatin1String(langue) + QStringLiteral(".lang"));
        gLangue = QLatin1String(langue);
        gInfoBulles = true;
        script->window(QStringLiteral("FAMV01"), {})
            .window(QStringLiteral("FAMV02"), {})
            .window(QStringLiteral("FAMV03"), {})
            .window(QStringLiteral("FAMV05"), {});
        MontreModale<FAMV01>();
        MontreModale<FAMV02>();
        Ouvrir_FAMV03();
        Ouvrir_FAMV05();
        EXPECT_TRUE(script->done()) << langue;
    }
    gInfoBulles = false;
}

}  // namespace
