/*
 * Exercises the main window by sending it synthetic mouse and key events or calling its handlers,
 * then checks what they leave behind: positions in pixels, globals, settings and the stack of open
 * windows. Most tests share a fixture that resets the globals and builds a fresh window with no
 * opener wired, so a command has a visible effect only where the test has wired a stub under its
 * name. Stubs count their calls or load a small window, and commands hand over their choices in
 * globals such as gModeEtat and gPrixValeur, read once the call returns. Modal dialogs are
 * answered by a ModalScript, which has to exist before the command runs. The geometry test uses
 * the other base fixture, because it works through the stored settings.
 */
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <gtest/gtest.h>
#include <memory>

#include "DbSupport.h"
#include "base/EtatRapport.h"
#include "app/Images.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Rng.h"
#include "platform/ui/Twips.h"
#include "racks/layout/RngEntete.h"
#include "racks/layout/Rangement.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Menu.h"
#include "ui/main/Raccourcis.h"

using testsupport::BaseTest;
using testsupport::FrameTest;

namespace {

// A working window of another part of the program.
class Travail : public FormBase {
public:
    // The code is what the window stack holds while this window is on top: loading one made with
    // "5" leaves "5" in gPile[gNivPile].
    Travail(const QString& nom, const QString& code) : FormBase(nom, code) {}
};

// Wires a name for the test's life.
class Branche {
public:
    // Declare it after the variables its opener captures by reference: locals are destroyed in
    // reverse order, so the name is unwired before those variables go.
    Branche(const QString& nom, Ouvreur o) : m_nom(nom) { Fvadu1_Branche(nom, std::move(o)); }
    // Wiring an empty opener replaces the stub, so no lambda that refers to a finished test's
    // locals stays behind under this name.
    ~Branche() { Fvadu1_Branche(m_nom, {}); }

private:
    QString m_nom;
};

// Both events go through sendEvent, which returns once they are handled, so a test can check the
// result on its next line without running the event loop.
void clique(QWidget* w)
{
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent appui(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &appui);
    // The release reports no button still held, as Qt does for a real one: the button that changed
    // is the left one, and the state after it is empty.
    QMouseEvent relache(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &relache);
}

// The move is delivered straight to the widget, so the result does not depend on where the real
// pointer is. Leaving an item is played by hovering another widget; no leave event is sent.
void survole(QWidget* w)
{
    const QPointF p(3, 3);
    QMouseEvent m(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &m);
}

// Ctrl (with other modifiers) + a letter released over a control of the window.
void touche(QWidget* w, int cle, Qt::KeyboardModifiers etat = Qt::ControlModifier)
{
    // The same modifiers are given to the press and the release, so this is the case where Ctrl is
    // held to the end. Qt passes a key event the control does not accept on to its parents, which
    // is how a key sent to a button can reach the window.
    QKeyEvent appui(QEvent::KeyPress, cle, etat);
    QApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, cle, etat);
    QApplication::sendEvent(w, &relache);
}

class Fvadu1Test : public FrameTest {
protected:
    // The base fixture comes first because it provides the folder whose paths are used here. The
    // globals outlive a test, so they are given known values before Load, when the window may read
    // them. Enabling the commands comes last, after the events of the first display, so that a
    // test starts with them usable whatever loading decided.
    void SetUp() override
    {
        FrameTest::SetUp();
        // No window of the program is wired: each test wires what it opens.
        Fvadu1_Ouvreur(QString());
        Ouvreur_ToutRetirer();
        gRepAppli = folder->path();
        gFicLang = folder->file("English.lang");
        gLangue = "English";
        gFermMenu = false;
        gFinProg = false;
        gInfoBulles = true;
        gModifBase = "0";
        gDroits = "ALL";
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
        QApplication::processEvents();
        toutActiver();
    }
    // A test may have closed the window itself, as the Escape test does, hence the check before
    // Unload. The window is destroyed before the base fixture is taken down, and gFermMenu is put
    // back because the accordion test leaves it true.
    void TearDown() override
    {
        if (principale->estCharge())
            principale->Unload();
        principale.reset();
        gFermMenu = false;
        FrameTest::TearDown();
    }
    void toutActiver()
    {
        // Groups are numbered from 1 to 7, so index 0 of these arrays is not touched. A test that
        // wants a disabled command has to disable it after this call, and a recomputation of the
        // menu can undo what is done here.
        for (int g = 1; g <= 7; ++g) {
            principale->MnuI[g]->setEnabled(true);
            for (QLabel* l : principale->MnuLIt[g])
                l->setEnabled(true);
        }
        for (QPushButton* b : principale->MCde)
            b->setEnabled(true);
    }
    // Element 0 of the result is group 1, since the groups count from 1 and the vector from 0.
    std::vector<int> hauts() const
    {
        std::vector<int> h;
        for (int g = 1; g <= 7; ++g)
            h.push_back(principale->MnuP[g]->y());
        return h;
    }
    std::unique_ptr<Fvadu1> principale;
};

// The big buttons' captions read whole, in each language, at the first size,
// taller and narrower: their type follows the smaller change of the window.
TEST_F(Fvadu1Test, ButtonCaptionsReadWholeTallerOrNarrower)
{
    const QSize depart = principale->size();
    // Sizes are multiples of the starting one, in whole pixels. The second grows only in height;
    // the third and fourth grow both ways but by different factors, 3/2 against 2, so that width
    // and height each get to be the smaller change.
    const QSize tailles[] = {depart, QSize(depart.width(), depart.height() * 3 / 2),
                             QSize(depart.width() * 3 / 2, depart.height() * 2),
                             QSize(depart.width() * 2, depart.height() * 3 / 2)};
    for (const char* langue : {"English", "French", "Spanish"}) {
        gLangue = QString::fromLatin1(langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        // The captions come from the language set just above, so both globals have to be changed
        // before this call.
        principale->ChargeTextesMenu();
        for (const QSize& t : tailles) {
            SCOPED_TRACE(std::string(langue) + ' ' + std::to_string(t.width()) + 'x' + std::to_string(t.height()));
            principale->resize(t);
            QApplication::processEvents();
            for (QPushButton* b : principale->MCde) {
                // The ampersand only marks the mnemonic letter and is not drawn as such; left in,
                // it would make the measured caption wider than the one shown.
                const QString legende = QString(b->text()).remove(u'&');
                QStyleOptionButton opt;
                opt.initFrom(b);
                // The style is asked for the room inside the button's frame and margins; comparing
                // with the full button width would let a clipped caption pass.
                const QRect champ = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
                EXPECT_LE(b->fontMetrics().horizontalAdvance(legende), champ.width()) << legende.toStdString();
            }
        }
        // Back to the first size, so that each language meets the same sequence of changes.
        principale->resize(depart);
    }
}

// Positions are checked after each toggle because they depend on what was toggled before. At first
// the headers are 37 apart, 25 of height and a gap of 12. A toggle places the groups from there
// down with a gap of 16, and closing does not bring the 12 back.
TEST_F(Fvadu1Test, AccordionOpensAndClosesGroupsInPixels)
{
    EXPECT_EQ(hauts(), (std::vector<int>{12, 49, 86, 123, 160, 197, 234}));
    for (int g = 1; g <= 7; ++g) {
        EXPECT_EQ(principale->MnuP[g]->height(), 25);
        EXPECT_FALSE(principale->MnuPItems[g]->isVisible());
    }

    clique(principale->MnuI1);
    // Open height is the header's 25 plus the 283 of the items, 308. Group 2 then starts at 12 +
    // 308 + 16 = 336, written below as 49 + 287, and the closed groups after it follow every 25 +
    // 16 = 41.
    EXPECT_EQ(principale->MnuP10->height(), 308);
    EXPECT_EQ(principale->MnuPItems[1]->y(), 26);
    EXPECT_EQ(principale->MnuPItems[1]->height(), 283);
    EXPECT_TRUE(principale->GroupeOuvert[1]);
    EXPECT_EQ(principale->HelpContextID(), 1002);
    EXPECT_EQ(hauts(), (std::vector<int>{12, 49 + 287, 377, 418, 459, 500, 541}));

    clique(principale->MnuI1);
    EXPECT_EQ(hauts(), (std::vector<int>{12, 53, 94, 135, 176, 217, 258}));
    EXPECT_EQ(principale->HelpContextID(), 1001);

    // A window just loaded: group 3 opened first, at the minimum size the scroll bar is needed.
    principale->Unload();
    // A new window is needed for the first gaps of 12, which the toggles of group 1 have used up.
    // Opening group 3 moves it to 49 + 25 + 16 = 90 and group 4 to 90 + 307 + 16 = 413, while
    // groups 1 and 2 keep their places.
    principale = std::make_unique<Fvadu1>();
    principale->Load();
    principale->show();
    toutActiver();
    EXPECT_EQ(principale->HauteurClient(), 430);
    principale->BasculeGroupe(3);
    EXPECT_EQ(hauts(), (std::vector<int>{12, 49, 90, 413, 454, 495, 536}));
    EXPECT_EQ(principale->MnuP30->height(), 307);
    EXPECT_TRUE(principale->VScroll1->isEnabled());
    EXPECT_EQ(principale->VScroll1->height(), 430);
    EXPECT_EQ(principale->MnuP0->y() + principale->MnuP0->height(), 430);
    // Thumb at the bottom: group 7 ends 8 above the bottom of the client area.
    principale->VScroll1->setValue(100);
    // The content ends at 536 + 25 + 8 = 569 and the client area shows 430, so the full scroll
    // moves the panel up by 139. The bar's value is a position from 0 to 100 here, not a number of
    // pixels.
    EXPECT_EQ(principale->MnuP0->y(), -(536 + 25 + 8 - 430));
    principale->VScroll1->setValue(0);
    EXPECT_EQ(principale->MnuP0->y(), 0);

    // Closing others first: only the group opened last stays open.
    gFermMenu = true;
    // Group 3 is still open from the steps above, so this also shows that a group opened before
    // the option was set gets closed. The help context follows the open group, 1001 + 5 = 1006,
    // and is 1001 when a group has just been closed.
    principale->BasculeGroupe(2);
    principale->BasculeGroupe(5);
    for (int g = 1; g <= 7; ++g)
        EXPECT_EQ(principale->GroupeOuvert[g], g == 5) << g;
    EXPECT_EQ(principale->HelpContextID(), 1006);
    // A disabled header does nothing at all.
    principale->MnuI6->setEnabled(false);
    // The toggle is called directly, so the refusal has to come from BasculeGroupe itself and not
    // from Qt withholding clicks from a disabled widget. Group 5 must stay open: the refusal comes
    // before the others are closed.
    const std::vector<int> avant = hauts();
    principale->BasculeGroupe(6);
    EXPECT_EQ(hauts(), avant);
    EXPECT_TRUE(principale->GroupeOuvert[5]);
}

// One item at most is lit: a move over another item, or over the panel behind them, clears the
// last one. Hovering a disabled item clears too but lights nothing, which is why Shape1[0], lit
// just before, is checked along with Shape1[6].
TEST_F(Fvadu1Test, HoverHighlightsEnabledItemsOnlyAndGivesTheHelpContext)
{
    principale->BasculeGroupe(1);
    survole(principale->ZoneCommande("MFNou"));
    EXPECT_TRUE(principale->Shape1[1]->allume());
    EXPECT_TRUE(principale->MnuLIt1[1]->font().underline());
    EXPECT_EQ(principale->HelpContextID(), 1210);
    survole(principale->ZoneCommande("MFCpte"));
    EXPECT_FALSE(principale->Shape1[1]->allume());
    EXPECT_EQ(principale->HelpContextID(), 1002);

    principale->MnuLIt1[6]->setEnabled(false);
    survole(principale->ZoneCommande("MFSauv"));
    EXPECT_FALSE(principale->Shape1[6]->allume());
    EXPECT_FALSE(principale->Shape1[0]->allume());  // the others are cleared all the same
    survole(principale->ZoneCommande("MFCpte"));
    survole(principale->MnuP0);
    EXPECT_FALSE(principale->Shape1[0]->allume());
}

// A letter's meaning depends on the language and on the open group, so the order of the steps
// matters: each block has to leave the groups closed for the next one. The stubs count calls,
// which shows that a key runs its command once and not on both press and release.
TEST_F(Fvadu1Test, ShortcutsFollowTheLanguageAndTheOpenGroup)
{
    int nouvelles = 0, ouvertures = 0, listes = 0;
    Branche b1("MFNou", [&] { ++nouvelles; });
    Branche b2("MFOuv", [&] { ++ouvertures; });
    std::unique_ptr<Travail> fenetre;
    Branche b3("Fvadu3", [&] {
        ++listes;
        fenetre = std::make_unique<Travail>("Fvadu3", "3");
        fenetre->Load();
    });
    QWidget* cible = principale->MCde[0];

    gLangue = "French";
    touche(cible, Qt::Key_F);
    EXPECT_TRUE(principale->GroupeOuvert[1]);
    touche(cible, Qt::Key_N);
    EXPECT_EQ(nouvelles, 1);
    touche(cible, Qt::Key_F);
    EXPECT_FALSE(principale->GroupeOuvert[1]);

    gLangue = "English";
    // In English two letters close group 1, and only F opens it from the main table, hence the
    // reopening at each turn.
    for (int cle : {Qt::Key_A, Qt::Key_F}) {
        touche(cible, Qt::Key_F);
        ASSERT_TRUE(principale->GroupeOuvert[1]);
        touche(cible, cle);
        EXPECT_FALSE(principale->GroupeOuvert[1]) << cle;
    }

    gLangue = "Spanish";
    touche(cible, Qt::Key_A);
    ASSERT_TRUE(principale->GroupeOuvert[1]);
    // With group 1 open, the letter that opened it now means the open command: the first A toggles
    // the group, the second raises the count to 1. The group stays open, so it is closed by hand
    // afterwards.
    touche(cible, Qt::Key_A);
    EXPECT_EQ(ouvertures, 1);
    principale->BasculeGroupe(1);
    principale->BasculeGroupe(5);
    // The letters left out are those that do something while group 5 is open. The rest must not
    // fall back to the main table, where some of them would open or close another group.
    for (int cle = Qt::Key_A; cle <= Qt::Key_Z; ++cle)
        if (cle != Qt::Key_M && cle != Qt::Key_G && cle != Qt::Key_R && cle != Qt::Key_A &&
            cle != Qt::Key_S && cle != Qt::Key_P && cle != Qt::Key_D && cle != Qt::Key_C && cle != Qt::Key_U &&
            cle != Qt::Key_N)
            touche(cible, cle);
    EXPECT_TRUE(principale->GroupeOuvert[5]);
    // Its own letter closes it, as the other groups' letters do: Ctrl+M then
    // goes to the main table again.
    touche(cible, Qt::Key_N);
    EXPECT_FALSE(principale->GroupeOuvert[5]);
    principale->BasculeGroupe(5);
    touche(cible, Qt::Key_M);
    EXPECT_EQ(listes, 1);
    EXPECT_EQ(gModeLib, "M");
    fenetre->Unload();
    principale->BasculeGroupe(5);

    // Other modifiers, other languages, a disabled item: nothing.
    gLangue = "French";
    // Ctrl has to be the only modifier: with Shift or Alt added, or with none, the letter is
    // ignored. A language without a table of its own, German here, has no shortcuts at all.
    touche(cible, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    touche(cible, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    touche(cible, Qt::Key_F, Qt::NoModifier);
    gLangue = "German";
    touche(cible, Qt::Key_F);
    for (int g = 1; g <= 7; ++g)
        EXPECT_FALSE(principale->GroupeOuvert[g]);
    gLangue = "French";
    // Disabling an item of group 2 does not stop V, whose command is item 2 of group 1. Once that
    // one is disabled the count stays at 2, although the group is closed and the item is out of
    // sight.
    principale->MnuLIt2[4]->setEnabled(false);
    touche(cible, Qt::Key_V);  // open a database: main table
    EXPECT_EQ(ouvertures, 2);
    principale->MnuLIt1[2]->setEnabled(false);
    touche(cible, Qt::Key_V);
    EXPECT_EQ(ouvertures, 2);
}

// The file group's letters, each leading to its own command, the server's and the copies' included.
TEST(Raccourcis, EveryFileCommandHasItsOwnLetterTheImportAndTheServerToo)
{
    // Letter i of each string below leads to target i. In French, for instance, V is at index 9
    // and gives MFOuvSrv while group 1 is open, though the same key opens a database from the main
    // table. Adding a command means adding one letter to each string at the same place.
    const std::vector<const char*> cibles = {"MFCpte",   "MFNou",    "MFOuv",    "MFDec",
                                             "MFEtiq",   "MFNRg",    "MFSauv",   "MFQuit",
                                             "MFImpExp", "MFOuvSrv", "MFCopSrv", "MFCopFic"};
    const std::pair<const char*, const char*> lettres[] = {
        {"French", "CNODERSQIVPH"}, {"Spanish", "DNAIEMGRPVCH"}, {"English", "WNOPLTSEIVCY"}};
    for (const auto& [langue, suite] : lettres) {
        SCOPED_TRACE(langue);
        QStringList vues;
        for (size_t i = 0; i < cibles.size(); ++i) {
            const QString cible = CibleRaccourci(1, QLatin1String(langue), suite[i]);
            EXPECT_EQ(cible.toStdString(), cibles[i]) << suite[i];
            vues << cible;
        }
        // The group's own letter closes it and leads nowhere else.
        for (int l = 'A'; l <= 'Z'; ++l) {
            // A command may answer to more than one letter, so a letter outside the string passes
            // if it gives nothing, the group's header or a target already seen.
            const QString cible = CibleRaccourci(1, QLatin1String(langue), l);
            EXPECT_TRUE(cible.isEmpty() || cible == QLatin1String("MnuI1") || vues.contains(cible));
        }
    }
}

TEST_F(Fvadu1Test, ShortcutsTakenWhenCtrlIsLetGoBeforeTheLetter)
{
    int ouvertures = 0;
    Branche b("MFOuv", [&] { ++ouvertures; });
    QWidget* cible = principale->MCde[3];
    // Ctrl + letter pressed, Ctrl let go, then the letter: each runs once.
    auto rapide = [cible](int cle) {
        QKeyEvent appui(QEvent::KeyPress, cle, Qt::ControlModifier);
        QApplication::sendEvent(cible, &appui);
        QKeyEvent ctrl(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(cible, &ctrl);
        QKeyEvent relache(QEvent::KeyRelease, cle, Qt::NoModifier);
        QApplication::sendEvent(cible, &relache);
    };
    struct Cas {
        const char* langue;
        int ouvre1, ferme1, ouvrir;  // the letters that open and close group 1, and open a database
    };
    // The third letter is read from the main table, since group 1 has just been closed: that is
    // why French uses V and Spanish B, not the O and A of the open group.
    for (const Cas& c :
         {Cas{"French", Qt::Key_F, Qt::Key_F, Qt::Key_V}, Cas{"English", Qt::Key_F, Qt::Key_A, Qt::Key_O},
          Cas{"Spanish", Qt::Key_A, Qt::Key_F, Qt::Key_B}}) {
        SCOPED_TRACE(c.langue);
        gLangue = c.langue;
        rapide(c.ouvre1);
        EXPECT_TRUE(principale->GroupeOuvert[1]);
        rapide(c.ferme1);
        EXPECT_FALSE(principale->GroupeOuvert[1]);
        const int avant = ouvertures;
        rapide(c.ouvrir);
        EXPECT_EQ(ouvertures, avant + 1);
        // The letter's release with Ctrl still held runs nothing more.
        touche(cible, c.ouvrir);
        // One more for the quick sequence and one more for the ordinary one make two; a command
        // run on both press and release would give more.
        EXPECT_EQ(ouvertures, avant + 2);
    }
}

TEST_F(Fvadu1Test, WiredCommandsSetTheirValuesHideAndComeBackToTheirPlace)
{
    std::unique_ptr<Travail> fenetre;
    // The names are copied into the returned opener, but the window pointer is held by reference,
    // so each opening replaces the previous window and the test always sees the latest.
    auto ouvre = [&fenetre](const char* nom, const char* code) {
        return [&fenetre, nom, code] {
            fenetre = std::make_unique<Travail>(nom, code);
            fenetre->Load();
            fenetre->show();
        };
    };
    Branche b1("Fvadu5", ouvre("Fvadu5", "5"));
    Branche b2("FvaduA", ouvre("FvaduA", "A"));

    // A position other than 0 is needed, as the window is later moved to 0 while hidden: equal
    // positions would not tell a restored window from one left alone. The two globals are then set
    // to values the command has to change.
    ui::MoveWindowTw(principale.get(), 3000, 1500);
    gPrixValeur = true;
    gModeEtat = "9";
    clique(principale->ZoneCommande("MEStd"));
    EXPECT_EQ(gModeEtat, "0");
    EXPECT_FALSE(gPrixValeur);
    EXPECT_FALSE(principale->isVisible());
    EXPECT_EQ(principale->gaucheMemo(), ui::WindowLeftTw(principale.get()));
    EXPECT_EQ(gPile[gNivPile], "5");
    // Moved while hidden, it comes back where it was remembered, its commands
    // recomputed as the closing window asked.
    ui::MoveWindowTw(principale.get(), 0, 0);
    // Three things are prepared to be put right on return: the request to recompute the menu,
    // which must fall back to "0", an item wrongly disabled, and an entry left in the stack above
    // the current level, which must be emptied.
    gRafMenuCar = "1";
    principale->MnuLIt1[3]->setEnabled(false);
    gPile[3] = "X";
    fenetre->Unload();
    EXPECT_TRUE(principale->isVisible());
    QApplication::processEvents();
    // The position is compared only after the window has been activated and the events delivered,
    // so that a restoration done on activation has taken place.
    principale->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(ui::WindowLeftTw(principale.get()), principale->gaucheMemo());
    EXPECT_NE(principale->gaucheMemo(), 0);
    EXPECT_TRUE(principale->MnuLIt1[3]->isEnabled());
    EXPECT_EQ(gRafMenuCar, "0");
    EXPECT_TRUE(gPile[3].isEmpty());
    toutActiver();

    struct Cas {
        const char* quoi;
        std::function<void()> action;
        bool prix;
    } cas[] = {
        {"to-drink button", [&] { principale->MCde_Click(4); }, true},
        {"to-drink item", [&] { clique(principale->ZoneCommande("MEaCo")); }, false},
    };
    for (const Cas& c : cas) {
        // Starting from false, the button has to set the flag itself. The item runs next and must
        // leave it false, though both routes give the same gModeEtat.
        gPrixValeur = false;
        c.action();
        EXPECT_EQ(gPrixValeur, c.prix) << c.quoi;
        EXPECT_EQ(gModeEtat, "0") << c.quoi;
        ASSERT_TRUE(fenetre && fenetre->estCharge()) << c.quoi;
        fenetre->Unload();
    }

    // Disabled by every route, or not wired yet: nothing runs and the window stays.
    fenetre.reset();
    principale->MnuLIt3[0]->setEnabled(false);
    clique(principale->ZoneCommande("MEStd"));
    principale->MCde_Click(2);
    gLangue = "French";
    touche(principale->MCde[0], Qt::Key_T);
    EXPECT_EQ(fenetre, nullptr);
    principale->MCde_Click(0);  // entries: no window wired
    EXPECT_TRUE(principale->isVisible());
    EXPECT_EQ(gNivPile, 0);

    // The inventory sheet gives its help context even disabled.
    principale->MnuLIt3[11]->setEnabled(false);
    clique(principale->ZoneCommande("LInv"));
    EXPECT_EQ(principale->HelpContextID(), 1003);

    // A big button does nothing while the window closes.
    gFinProg = true;
    principale->MCde_Click(3);
    EXPECT_EQ(fenetre, nullptr);
    gFinProg = false;
}

// Turning the option off must erase texts already set, not merely stop new ones, so the tooltips
// are filled first and checked again after the second call.
TEST_F(Fvadu1Test, ToolTipsFollowTheOptionAndTheLanguageRebuildsTheOwnerCaption)
{
    principale->Aff_Fvadu1_ToolTips();
    EXPECT_EQ(principale->MnuI3->toolTip(), "Reports of the stock and of the movements");
    EXPECT_FALSE(principale->MCde[0]->toolTip().isEmpty());
    gInfoBulles = false;
    principale->Aff_Fvadu1_ToolTips();
    // The casts give the three pointers one common type, without which the braced list could not
    // be deduced.
    for (QWidget* w : {static_cast<QWidget*>(principale->MnuI3), static_cast<QWidget*>(principale->MCde[0]),
                       static_cast<QWidget*>(principale->Image45)})
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();

    // With Cli_Id at 0 the owner's caption is still rebuilt from the name and address, but the
    // window title must not take it. The script hides the language window as soon as it shows, so
    // that Langue_Click can go on.
    gClient.Cli_Id = 0;
    gClient.Nom = "Morel";
    gClient.Prénom = "Anne";
    gClient.Adr1 = "3 rue Haute";
    principale->setWindowTitle("before");
    ui::ModalScript script;
    script.window("FvaduP", [](QWidget* w) { w->hide(); });
    principale->Langue_Click();
    EXPECT_EQ(gTitreCli, "Owner: Morel Anne 3 rue Haute");
    EXPECT_EQ(principale->windowTitle(), "before");  // no current account
    EXPECT_EQ(principale->MnuLIt3[11]->text(), "Inventory sheet");
}

TEST_F(Fvadu1Test, EscapeQuitsAfterTheRackReminder)
{
    gPlan = gRappels = true;
    gBaseOuverte = -1;  // the reminder counts the wines of an open cellar
    int ordre = -1;
    // The stub stands in for the query: it keeps the order it was asked for and reports 3 rows. A
    // count above zero is what gives the reminder something to announce.
    gRequeteEtatStd = [&ordre](int16_t o) {
        ordre = o;
        gNbLignesEtat = 3;
    };
    ui::ModalScript script;
    script.message(ui::vbOK, "not placed in racks", [](const ui::ModalCall& c) {
        EXPECT_EQ(c.title, TitreFenetre("Reminder"));
        EXPECT_EQ(c.style, 64);
    });
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(principale->MCde[2], &esc);
    EXPECT_EQ(ordre, 4);
    EXPECT_EQ(gModeEtat, "7");
    EXPECT_FALSE(principale->estCharge());
    // The stub refers to a local variable, so it is replaced by one that does nothing before the
    // test returns. The other globals are put back by hand because SetUp does not reset them.
    gRequeteEtatStd = [](int16_t) {};
    gNbLignesEtat = 0;
    gPlan = gRappels = false;
    gBaseOuverte = 0;
}

TEST_F(Fvadu1Test, RackWizardResumesFromTheLayoutFile)
{
    const QString fichier = CheminAssistant();
    // Writes a layout file in one of three shapes: with the marker and a 4-byte number before the
    // header, without them as older files are, or cut to a given length. A length of -1 means no
    // cut.
    auto ecrit = [&](int16_t etat, bool marque, int taille = -1) {
        Rec_RngEntete e;
        RngEntete_Efface(e);
        e.Nom = "Nord";
        e.Etat = etat;
        e.NbLig = 4;
        e.Decalee = 1;
        e.TeteBeche = "1";
        QByteArray octets;
        RngEntete_Octets(e, octets);
        if (marque) {
            char l[4];
            // The bytes are laid down in little-endian order explicitly, so the file is the same
            // whatever the machine's own order.
            qToLittleEndian<int32_t>(52, l);
            octets = kMarqueRngmnt + QByteArray(l, 4) + octets;
        }
        if (taille >= 0)
            octets.truncate(taille);
        QFile f(fichier);
        f.open(QIODevice::WriteOnly);
        f.write(octets);
    };
    QString etape;
    // The three openers are globals, kept here and restored at the end, because the replacements
    // refer to the local variable etape.
    const auto w = gOuvreFvaduW, x = gOuvreFvaduX, y = gOuvreFvaduY;
    gOuvreFvaduW = [&] { etape = "W"; };
    gOuvreFvaduX = [&] { etape = "X"; };
    gOuvreFvaduY = [&] { etape = "Y"; };
    // Steps 2 and 3 ask whether to resume. Yes goes to X or Y and keeps the file; No goes back to
    // W and deletes it, though the header already read stays in memory with its name. The older
    // file holds Decalee = 1 like the others, yet must be read as 0; the one cut to 30 bytes gives
    // an empty header and is not deleted.
    struct Cas {
        const char* quoi;
        std::function<void()> prepare;
        int reponse;  // 0: no question
        const char* etape;
        bool reprise, fichierGarde;
        const char* nom;
        int16_t decalee;
    } cas[] = {
        {"no file", [&] { QFile::remove(fichier); }, 0, "W", false, false, "", 0},
        {"step 1", [&] { ecrit(1, true); }, 0, "W", false, true, "Nord", 1},
        {"step 2, resumed", [&] { ecrit(2, true); }, ui::vbYes, "X", true, true, "Nord", 1},
        {"step 3, resumed", [&] { ecrit(3, true); }, ui::vbYes, "Y", true, true, "Nord", 1},
        {"step 2, abandoned", [&] { ecrit(2, true); }, ui::vbNo, "W", false, false, "Nord", 1},
        {"older file", [&] { ecrit(1, false); }, 0, "W", false, true, "Nord", 0},
        {"damaged file", [&] { ecrit(3, true, 30); }, 0, "W", false, true, "", 0},
    };
    for (const Cas& c : cas) {
        c.prepare();
        etape.clear();
        // Set to true before each case, so that an expected false proves the command cleared it
        // and is not just left from the case before.
        gRngReprise = true;
        ui::ModalScript script;
        if (c.reponse)
            script.message(c.reponse, "left unfinished");
        principale->Commande_Click("MFNRg");
        EXPECT_EQ(etape, c.etape) << c.quoi;
        EXPECT_EQ(gRngReprise, c.reprise) << c.quoi;
        EXPECT_EQ(QFile::exists(fichier), c.fichierGarde) << c.quoi;
        EXPECT_EQ(gRngEntete.Nom.trimmed(), c.nom) << c.quoi;
        EXPECT_EQ(gRngEntete.Decalee, c.decalee) << c.quoi;
        EXPECT_EQ(gFicRngmnt, fichier) << c.quoi;
        if (c.decalee == 0) {
            EXPECT_EQ(gRngEntete.TeteBeche.str(), "0") << c.quoi;
        }
    }
    gOuvreFvaduW = w;
    gOuvreFvaduX = x;
    gOuvreFvaduY = y;
}

TEST_F(Fvadu1Test, PictureCommandRefusesWhatItCannotShow)
{
    // The width of 60 is what identifies this picture later: after a refusal or a cancel the image
    // shown must still be 60 wide.
    ASSERT_TRUE(DessineChateau(60, 83).save(folder->file("vigne.png"), "PNG"));
    // A picture's extension on a plain text file: the refusal has to come from the content, not
    // from the name.
    folder->write("texte.jpg", "not a picture");
    gBmpPath = folder->file("CHATEAU.JPG");
    struct Cas {
        const char* quoi;
        QString choisi;
        bool message;
        QString chemin;
    } cas[] = {
        {"a picture", folder->file("vigne.png"), false, folder->file("vigne.png")},
        {"not a picture", folder->file("texte.jpg"), true, folder->file("vigne.png")},
        {"cancelled", "", false, folder->file("vigne.png")},
    };
    // The cases depend on their order. The first sets the path and the image, and the next two
    // must leave both as they are, so moving the first one would break the others.
    for (const Cas& c : cas) {
        ui::ModalScript script;
        script.openFile(c.choisi);
        if (c.message)
            script.message(ui::vbOK, "cannot be shown");
        principale->Image45_DblClick();
        EXPECT_EQ(gBmpPath, c.chemin) << c.quoi;
        EXPECT_EQ(principale->Image45->pixmap().width(), 60) << c.quoi;
        EXPECT_EQ(principale->HelpContextID(), 1002) << c.quoi;
    }
    // Disabled, the double-click does nothing.
    principale->MnuLIt1[3]->setEnabled(false);
    // The script expects nothing and records what appears; an empty list shows that the file
    // dialog was not even opened.
    ui::ModalScript rien;
    principale->Image45_DblClick();
    EXPECT_TRUE(rien.shown().empty());
}

class Fvadu1TestBase : public BaseTest {};

// Follows the geometry through a whole cycle: stored values, Load, Unload, values stored again.
// The top of -120 lies off the screen, so Load has to bring it to 0, and 0 is what must be saved.
TEST_F(Fvadu1TestBase, MainWindowGeometryIsRestoredAndSaved)
{
    gFicLang = folder->file("English.lang");
    zzInitvadu();
    Setting_Save(gSetting, "Fvadu1Top", "-120");
    {
        Fvadu1 principale;
        principale.Load();
        EXPECT_EQ(Setting_Get(gSetting, "Fvadu1W", "?"), "781");
        EXPECT_EQ(Setting_Get(gSetting, "Fvadu1H", "?"), "455");
        EXPECT_EQ(principale.hautMemo(), 0);
        // The stored size reads 781 by 455 after Load while the window measures in twips, 15 to
        // the pixel: 781 × 15 = 11715. After Unload the settings hold the twips, with 455 × 15 =
        // 6825 for the height.
        EXPECT_EQ(ui::WindowWidthTw(&principale), 11715);
        principale.show();
        // Closing is what writes the geometry, so a refused Unload would make the checks below
        // meaningless; the assertion stops the test there. The inner block then destroys the
        // window before the settings are read back.
        ASSERT_TRUE(principale.Unload());
    }
    zzInitvadu();
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu1W", "?"), "11715");
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu1H", "?"), "6825");
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu1Top", "?"), "0");
}

}  // namespace
