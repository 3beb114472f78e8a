// The main window's groups after a compaction and a reopen: the keys act on
// the groups as they are drawn.
#include <QtCore/QFileInfo>

#include "RoutesTest.h"

namespace {

using namespace routes;

class Fvadu1TestCompactage : public Routes {
protected:
    void SetUp() override
    {
        Routes::SetUp();
        m_langue = std::exchange(gLangue, QStringLiteral("English"));
    }
    void TearDown() override
    {
        gLangue = m_langue;
        Routes::TearDown();
    }
    // Ctrl and a letter pressed and released over a control of the window.
    void Touche(int cle)
    {
        QWidget* cible = principale->MCde[7];
        QKeyEvent appui(QEvent::KeyPress, cle, Qt::ControlModifier);
        QApplication::sendEvent(cible, &appui);
        QKeyEvent relache(QEvent::KeyRelease, cle, Qt::ControlModifier);
        QApplication::sendEvent(cible, &relache);
        QApplication::processEvents();
    }
    // The compaction's two messages, answered.
    static void Messages(ui::ModalScript& s)
    {
        s.message(ui::vbOK, QFileInfo(gFicOuvert).fileName()).message(ui::vbOK, QStringLiteral("Syst.Mda"));
    }
    // A group drawn open: its items shown and its arrow the open one.
    bool Dessine(int g) const
    {
        const bool items = principale->MnuPItems[g]->isVisible() && principale->MnuPItems[g]->height() > 2;
        const bool fleche =
            principale->MnuIFleche[g]->pixmap().cacheKey() == principale->Image2->pixmap().cacheKey();
        EXPECT_EQ(items, fleche) << "group " << g;
        return items;
    }
    // What is drawn is what the window holds open: only group ouvert (0: none).
    void SeulOuvert(int ouvert)
    {
        for (int g = 1; g <= 7; ++g) {
            EXPECT_EQ(Dessine(g), g == ouvert) << "group " << g;
            EXPECT_EQ(principale->GroupeOuvert[g], g == ouvert) << "group " << g;
        }
    }
    // Ctrl+T: the stock report opens (not the maintenance's update check).
    void RapportParCtrlT()
    {
        Touche(Qt::Key_T);
        FormBase* f = FormBase::Forme(QStringLiteral("Fvadu5"));
        ASSERT_TRUE(f && f->isVisible());
        EXPECT_EQ(FormBase::Forme(QStringLiteral("FvaduQ")), nullptr);
        Ferme(f, Fermeture::Croix);
        ASSERT_TRUE(principale->isVisible());
    }
    QString m_langue;
};

// Maintenance opened by Ctrl+M, the cellar compacted by its Ctrl+P: the
// groups come back closed as drawn; Ctrl+M opens and closes Maintenance, its
// Ctrl+P compacts again, and with it closed Ctrl+T reaches the stock report.
TEST_F(Fvadu1TestCompactage, TheKeysFollowTheGroupsDrawn)
{
    Touche(Qt::Key_M);
    SeulOuvert(5);
    {
        ui::ModalScript s;
        Messages(s);
        Touche(Qt::Key_P);
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(gBaseOuverte, -1);
    SeulOuvert(0);
    Touche(Qt::Key_M);
    SeulOuvert(5);
    {
        ui::ModalScript s;
        Messages(s);
        Touche(Qt::Key_P);
        EXPECT_TRUE(s.done());
    }
    SeulOuvert(0);
    Touche(Qt::Key_M);
    Touche(Qt::Key_M);
    SeulOuvert(0);
    RapportParCtrlT();
}

// A group greyed while it is drawn open (the rights changed under it) is
// closed by the next reopen all the same: nothing stays drawn open for the
// keys to miss.
TEST_F(Fvadu1TestCompactage, AGroupGreyedWhileOpenClosesAtTheReopen)
{
    Touche(Qt::Key_M);
    SeulOuvert(5);
    principale->MnuI[5]->setEnabled(false);
    {
        ui::ModalScript s;
        Messages(s);
        principale->MMCompDB_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(principale->MnuI[5]->isEnabled());
    SeulOuvert(0);
    RapportParCtrlT();
    // A greyed group does not open by its key.
    principale->MnuI[5]->setEnabled(false);
    Touche(Qt::Key_M);
    SeulOuvert(0);
}

}  // namespace
