#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/TypMet.h"
#include "pairing/FAMV01.h"
#include "platform/ui/Modal.h"

namespace {

class FAMV01Test : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        for (const char* t : {"Viande", "Poisson"})
            Sql("INSERT INTO TypMet (TMtLib, TMtMaj) VALUES (?, 'x')", {QString::fromUtf8(t)});
        zzInitvadu();
        script = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        script.reset();
        BaseTest::TearDown();
    }
    QStringList Liste(const FAMV01& w)
    {
        QStringList l;
        for (int i = 0; i < w.LTypM->count(); ++i)
            l << w.LTypM->itemText(i);
        return l;
    }
    QStringList Table()
    {
        return SqlValeur(
                   "SELECT group_concat(trim(TMtLib), '|') FROM (SELECT TMtLib FROM TypMet ORDER BY TMt_Id)")
            .toString()
            .split(u'|');
    }
    std::unique_ptr<ui::ModalScript> script;
};

TEST_F(FAMV01Test, NewTypesAreStoredOnceCutToTheColumn)
{
    FAMV01 w;
    w.Load();
    EXPECT_EQ(Liste(w), (QStringList{"Poisson", "Viande"}));
    EXPECT_FALSE(w.Valider->isEnabled());
    w.NTypM->setText(QStringLiteral("   "));
    EXPECT_FALSE(w.Valider->isEnabled());
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("FAMV010880mes")));
    w.Valider_Click();  // a blank entry, should the button be pressed

    const QString quarante = QStringLiteral("Desserts aux fruits rouges et choco");  // 35
    const struct {
        QString entree;
        QString stocke;  // empty: refused with the message
    } cas[] = {
        {QStringLiteral(" poisson "), {}},
        {QStringLiteral("l'anguille"), QStringLiteral("l'anguille")},
        {QStringLiteral("L'ANGUILLE"), {}},
        {quarante + QStringLiteral("lat"), quarante.left(32)},  // cut to 32
        {quarante.left(32) + QStringLiteral("X"), {}},          // its first 32 are stored
        {QStringLiteral("Fromages"), QStringLiteral("Fromages")},
    };
    QStringList attendu = Table();
    for (const auto& c : cas) {
        w.NTypM->setText(c.entree);
        if (c.stocke.isEmpty())
            script->message(ui::vbOK, Lire_Lang(QStringLiteral("FAMV010898mes")));
        w.Valider->click();
        EXPECT_TRUE(script->done()) << c.entree.toStdString();
        if (!c.stocke.isEmpty()) {
            attendu << c.stocke;
            EXPECT_TRUE(w.NTypM->text().isEmpty());
            EXPECT_FALSE(w.Valider->isEnabled());
            EXPECT_TRUE(Liste(w).contains(c.stocke));
        } else {
            EXPECT_EQ(w.NTypM->text(), c.entree);
        }
    }
    attendu.replaceInStrings(u"'"_qs, u"#"_qs);
    EXPECT_EQ(Table(), attendu);
    EXPECT_EQ(gModifBase, "1");
    QStringList trie = Liste(w);
    std::sort(trie.begin(), trie.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(Liste(w), trie);
    w.Fermer->click();
    EXPECT_TRUE(
        gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = 'FAMV01W'")).isValid());
}

TEST_F(FAMV01Test, ATypeStoredMeanwhileIsRefusedWithTheMessage)
{
    FAMV01 w;
    w.Load();
    Sql("INSERT INTO TypMet (TMtLib, TMtMaj) VALUES ('Gibier', 'x')");
    w.NTypM->setText(QStringLiteral("Gibier"));
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("FAMV010898mes")));
    w.Valider->click();
    EXPECT_TRUE(script->done());
    // The window goes on.
    w.NTypM->setText(QStringLiteral("Desserts"));
    w.Valider->click();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypMet").toInt(), 4);
    w.Unload();
}

// A type the engine refuses to store is told as such, not as a name taken.
TEST_F(FAMV01Test, ARefusedTypeIsToldAndTyped)
{
    FAMV01 w;
    w.Load();
    w.NTypM->setText(QStringLiteral("Gibier"));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&w] { w.Valider->click(); },
        [&w] { EXPECT_EQ(w.NTypM->text(), QStringLiteral("Gibier")); });
    EXPECT_EQ(Table(), QStringList({"Viande", "Poisson", "Gibier"}));
    w.Unload();
}

TEST_F(FAMV01Test, OpenerShowsTheWindowModally)
{
    gSolIdSel = 4;
    bool vu = false;
    script->window(QStringLiteral("FAMV01"), [&vu](QWidget*) { vu = true; });
    Ouvrir_FAMV01();
    EXPECT_TRUE(vu);
    EXPECT_EQ(gSolIdSel, 0);
}

}  // namespace
