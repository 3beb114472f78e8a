// The keyboard and the help of the movement windows and their dialogs:
// Enter and Escape press their buttons, F1 opens each one's page in every language.
#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "base/Nombres.h"
#include "db/access/Solde.h"
#include "platform/ui/Fin.h"
#include "ui/main/Aide.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Fvadu31.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class ClavierTest : public EntreeTest {
protected:
    void SetUp() override
    {
        EntreeTest::SetUp();
        FormBase::AfficheAide = [this](int c) { contextes << c; };
    }
    void TearDown() override
    {
        FormBase::AfficheAide = nullptr;
        EntreeTest::TearDown();
    }
    static void Touche(QWidget* w, int cle, const QString& texte = {})
    {
        QKeyEvent e(QEvent::KeyPress, cle, Qt::NoModifier, texte);
        QApplication::sendEvent(w, &e);
    }
    QList<int> contextes;
};

TEST_F(ClavierTest, EachWindowHasItsHelpPageInEveryLanguage)
{
    for (int c : {kAideFvadu2, kAideFvaduL, kAideFvaduL1, kAideFvaduB1, kAideFvaduW3, kAideFvadu9, kAideFvadu31})
        for (const char* l : {"fr", "en", "es"}) {
            gFichierAide = folder->file(QStringLiteral("help/%1/index.html").arg(QLatin1String(l)));
            const QString page = PageAide(c);
            EXPECT_EQ(page, folder->file(QStringLiteral("help/%1/%2.html").arg(QLatin1String(l)).arg(c)));
            QFile f(page);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
            const QString html = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(html.contains(QStringLiteral("<h1>"))) << page.toStdString();
            // Its links lead to pages that exist.
            for (qsizetype i = html.indexOf(QStringLiteral("href=\"")); i >= 0;
                 i = html.indexOf(QStringLiteral("href=\""), i + 1)) {
                const QString cible = html.mid(i + 6, html.indexOf(u'"', i + 6) - i - 6);
                EXPECT_TRUE(QFile::exists(folder->file(QStringLiteral("help/%1/").arg(QLatin1String(l)) + cible)))
                    << page.toStdString() << " -> " << cible.toStdString();
            }
        }
}

TEST_F(ClavierTest, WorkingWindowsF1EnterAndEscape)
{
    const int32_t ligne = LigneHP();
    // F1 asks for the window's page; Escape clicks Fermer, which unloads the window.
    Fvadu2& f = Ouvre();
    Touche(&f, Qt::Key_F1);
    // Enter with nothing to save does nothing.
    Touche(&f, Qt::Key_Return);
    EXPECT_TRUE(f.estCharge());
    Touche(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.estCharge());
    EXPECT_EQ(gNivPile, 0);

    gSolIdSel = ligne;
    Fvadu9 s;
    s.Load();
    s.show();
    Touche(&s, Qt::Key_F1);
    // Enter saves: the exit is refused for its quantity, so the check's message shows.
    s.Qté->setText(QStringLiteral("0"));
    ASSERT_TRUE(s.Enre->isEnabled());
    {
        ui::ModalScript m;
        m.message(ui::vbOK, MessageBorne(QStringLiteral("MVadu10388mes"), kFormeQuantite));
        Touche(&s, Qt::Key_Enter);
        EXPECT_TRUE(m.done());
    }
    Touche(&s, Qt::Key_Escape);
    EXPECT_FALSE(s.estCharge());

    Fvadu31 d;
    d.Load();
    d.show();
    Touche(&d, Qt::Key_F1);
    {
        // Enter deletes: with no movement chosen, the window says so.
        ui::ModalScript m;
        m.message(ui::vbOK, Lire_Lang("Fvadu310540mes"));
        d.Valider->setEnabled(true);
        Touche(&d, Qt::Key_Return);
    }
    Touche(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.estCharge());
    EXPECT_EQ(contextes, (QList<int>{kAideFvadu2, kAideFvadu9, kAideFvadu31}));
}

TEST_F(ClavierTest, DialogsF1EnterAndEscape)
{
    // The short code and the volume: Enter hands the text back, Escape gives the new entry up.
    gLibSaisie = QStringLiteral("Code");
    for (const int touche : {Qt::Key_Return, Qt::Key_Escape}) {
        ui::ModalScript m;
        m.window(QStringLiteral("FvaduL"), [this, touche](QWidget* d) {
            auto* l = static_cast<FvaduL*>(d);
            l->show();
            Touche(l, Qt::Key_F1);
            l->Lab->setText(QStringLiteral("ABC"));
            Touche(l, touche);
        });
        EXPECT_EQ(OuvrirFvaduL(), touche == Qt::Key_Return);
        EXPECT_TRUE(m.done());
        EXPECT_EQ(gCodeAbrege, touche == Qt::Key_Return ? QStringLiteral("ABC") : QString());
    }
    {
        ui::ModalScript m;
        m.window(QStringLiteral("FvaduL1"), [this](QWidget* d) {
            auto* l = static_cast<FvaduL1*>(d);
            l->show();
            Touche(l, Qt::Key_F1);
            l->Vol->setText(QStringLiteral("0.75"));
            Touche(l, Qt::Key_Return);
        });
        OuvrirFvaduL1();
    }
    EXPECT_EQ(gVolContenant, QStringLiteral("0.75"));

    // The new price: Escape is Abandon, Enter saves once a price is typed.
    gNivPile = 1;
    gPile[1] = QStringLiteral("5");
    gSolId = LigneHP();
    {
        FvaduB1 b;
        b.Load();
        b.show();
        Touche(&b, Qt::Key_F1);
        Touche(&b, Qt::Key_Escape);
        EXPECT_FALSE(b.estCharge());
    }
    {
        FvaduB1 b;
        b.Load();
        b.show();
        b.Text1->setText(QStringLiteral("70"));
        Touche(&b, Qt::Key_Return);
        EXPECT_FALSE(b.estCharge());
        EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {gSolId}).toDouble(), 70);
    }
    // The storage place has no default button; Escape is its close button.
    gSolde.Sol_Id = gSolId;
    Solde_FindById(gSolde);
    FvaduW3 w3;
    w3.Load();
    w3.show();
    Touche(&w3, Qt::Key_F1);
    Touche(&w3, Qt::Key_Return);
    EXPECT_TRUE(w3.estCharge());
    Touche(&w3, Qt::Key_Escape);
    EXPECT_FALSE(w3.estCharge());
    EXPECT_EQ(contextes, (QList<int>{kAideFvaduL, kAideFvaduL, kAideFvaduL1, kAideFvaduB1, kAideFvaduW3}));
}

}  // namespace

namespace {

class Fvadu2TestClavier : public ClavierTest {};

TEST_F(Fvadu2TestClavier, EnterAndEscapeFromAListThatTakesTypedText)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    const long long entrees = N("SELECT count(*) FROM Entree");
    // The key reaches the list's text box first, as when the user types in it.
    Touche(f.LCla->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    Touche(f.LPays->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(f.estCharge());
}

}  // namespace
