// Keyboard, placement and captions of the frame windows.
#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtGui/QMouseEvent>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/Fvadu11.h"
#include "app/Fvadu20.h"
#include "app/FvaduP.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduU.h"
#include "ui/database/FvaduV.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Devise.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/PrintDialog.h"
#include "platform/print/Printer.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "ui/refdata/FvaduK.h"

using testsupport::BaseTest;
using testsupport::FrameTest;

namespace {

// A key pressed on a control, as the keyboard gives it: the control first,
// then its parents up to the window while nobody used it.
void Touche(QWidget* cible, int touche)
{
    // The window is shown and made active before the control takes the focus, as a hidden window
    // cannot hold the keyboard.
    cible->window()->show();
    QApplication::setActiveWindow(cible->window());
    cible->setFocus();
    // A press without text or release. It is sent, not posted, so its effects can be checked as
    // soon as this returns.
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QApplication::sendEvent(cible, &appui);
}

TEST(PlaceOuverture, CentredOrKeptWholeOnTheScreen)
{
    // One opening: an absent saved place stands for a window never placed, and an empty owner
    // rectangle for a window without an owner.
    struct Cas {
        const char* nom;
        QRect ecran;
        QSize taille;
        std::optional<QPoint> sauvee;
        QRect proprietaire;
        QPoint attendu;
    };
    const QRect petit(0, 0, 800, 600);
    const QRect large(0, 0, 1920, 1080);
    const QRect panneau(0, 30, 1280, 770);  // a panel along the top
    const QRect second(1920, 0, 1280, 1024);
    const Cas cas[] = {
        {"first, screen centre", large, {447, 282}, {}, {}, {736, 399}},
        {"first, small screen", petit, {447, 282}, {}, {}, {176, 159}},
        {"first, below a panel", panneau, {400, 200}, {}, {}, {440, 315}},
        {"first, on its owner", large, {400, 200}, {}, {100, 100, 800, 600}, {300, 300}},
        {"owner near the edge: kept whole", petit, {400, 300}, {}, {500, 400, 300, 200}, {400, 300}},
        {"saved and whole: kept", large, {400, 200}, QPoint(1500, 700), {}, {1500, 700}},
        {"saved beyond a smaller screen", petit, {447, 282}, QPoint(1500, 900), {}, {353, 318}},
        {"saved above and left", petit, {447, 282}, QPoint(-200, -50), {}, {0, 0}},
        {"larger than the screen: its corner shows", petit, {1000, 700}, QPoint(50, 50), {}, {0, 0}},
        {"second screen", second, {400, 200}, QPoint(100, 100), {}, {1920, 100}},
        {"second screen, first", second, {400, 200}, {}, {}, {2360, 412}},
    };
    // Centring halves the room left: (1920 - 447) / 2 gives 736 and (1080 - 282) / 2 gives 399.
    // Below the panel, y is 30 + (770 - 200) / 2 = 315. Near the edge, the owner's centre would
    // give 450, 350, but the 800 by 600 screen allows no more than 400, 300. A window of 1000 on a
    // screen of 800 would get -200, so the left edge wins with 0.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(FormBase::PlaceOuverture(c.taille, c.sauvee, c.ecran, c.proprietaire), c.attendu);
    }
}

// Fixture for windows whose place is kept in the settings: the tables are opened first, then the
// French texts are chosen.
class PlacementTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Ouvrir_Tables();
        gFicLang = folder->file("French.lang");
    }
    // The screen without its panels, the area in which the windows are placed.
    QRect Ecran() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(PlacementTest, FirstOpeningCentredAndSavedPlaceClamped)
{
    const QRect ecran = Ecran();
    {
        FvaduP f;
        f.Load();
        const QSize taille(vb::twipsToPx(ui::WindowWidthTw(&f)), vb::twipsToPx(ui::WindowHeightTw(&f)));
        EXPECT_EQ(f.pos(), FormBase::PlaceOuverture(taille, {}, ecran));
        // One pixel of play, because halving an odd number drops a half.
        EXPECT_NEAR(f.x() + taille.width() / 2, ecran.center().x(), 1);
        f.Unload();
    }
    // A place saved on a larger screen comes back whole on this one.
    Setting_Save(gSetting, "Fvadu11Left", QString::number(vb::pxToTwips(ecran.width() + 500)));
    // Settings hold text, in twips. At 15 twips to the pixel, 99000 is 6600 pixels, wider than the
    // usual screen, and -300 lies 20 pixels above its top.
    Setting_Save(gSetting, "Fvadu11Top", "-300");
    Setting_Save(gSetting, "Fvadu11Width", "99000");
    {
        Fvadu11 f;
        f.Load();
        // The size kept from a larger screen is brought within this one.
        EXPECT_LE(vb::twipsToPx(ui::WindowWidthTw(&f)), ecran.width());
        EXPECT_EQ(f.y(), ecran.top());
        // QRect's right() is the last pixel inside, hence the + 1. The larger of the two values
        // keeps the left edge in view when the window is as wide as the screen.
        EXPECT_EQ(f.x(), std::max(ecran.left(), ecran.right() + 1 - vb::twipsToPx(ui::WindowWidthTw(&f))));
        f.Unload();
    }
    // A saved place on the screen is kept.
    Setting_Save(gSetting, "FvaduKLeft", "150");
    Setting_Save(gSetting, "FvaduKTop", "300");
    FvaduK k;
    k.Load();
    // 150 and 300 twips at 15 to the pixel: a place that fits is taken as saved, without centring.
    EXPECT_EQ(k.pos(), QPoint(10, 20));
    k.Unload();
}

// The language notice.
class Fvadu11Test : public PlacementTest {};

TEST_F(Fvadu11Test, AFirstOpeningKeepsThePlaceItWasGiven)
{
    // Reading the place stores a default; a program ended without closing the
    // window must find the centred place there, not the unplaced corner.
    ASSERT_FALSE(Setting_Existe("Fvadu11Top"));
    // The check above makes sure this is a first opening, as a place left in the settings would be
    // used in place of the centre.
    Fvadu11 f;
    f.Load();
    ASSERT_NE(f.pos(), QPoint(0, 0));
    // The fallback "x" can never equal a number, so a place that was not stored fails here.
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu11Top", "x"), QString::number(ui::WindowTopTw(&f)));
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu11Left", "x"), QString::number(ui::WindowLeftTw(&f)));
    const QPoint premiere = f.pos();
    // Hidden without being unloaded, as when the program ends early: the next window must rely on
    // what the load itself stored.
    f.hide();
    Fvadu11 suivante;
    suivante.Load();
    EXPECT_EQ(suivante.pos(), premiere);
}

TEST_F(Fvadu11Test, EscapeAndEnterCloseItButEnterOnTheCheckBoxDoesNot)
{
    // A new window for each key, since the key before has unloaded the last one.
    for (int touche : {int(Qt::Key_Escape), int(Qt::Key_Enter)}) {
        Fvadu11 f;
        f.Load();
        Touche(f.btnFermer, touche);
        EXPECT_FALSE(f.estCharge()) << touche;
    }
    {
        // Enter on the check box is not the close button's.
        Fvadu11 f;
        f.Load();
        Touche(f.Check1, Qt::Key_Return);
        EXPECT_TRUE(f.estCharge());
        f.Unload();
    }
}

TEST_F(PlacementTest, EscapeAndEnterSurviveTheLanguageTexts)
{
    // Each window: the control that has the focus, the key, and what must follow.
    {
        FvaduP f;
        f.Load();
        // Shows that the language texts are in place before the key is tried: setting a caption
        // must not lose the button its key.
        EXPECT_EQ(f.Fermer->text(), "&Fermer");
        const QString avant = gFicLang;
        Touche(f.List1, Qt::Key_Escape);
        EXPECT_FALSE(f.estCharge());
        EXPECT_EQ(gFicLang, avant);
    }
    {
        FvaduP f;
        f.Load();
        // The last language is chosen, and its row carries the path of the language file, which
        // Enter must put in gFicLang.
        f.List1->setCurrentRow(f.List1->count() - 1);
        const QString choisi = f.List1->currentItem()->data(Qt::UserRole).toString();
        Touche(f.List1, Qt::Key_Return);
        EXPECT_FALSE(f.estCharge());
        EXPECT_EQ(gFicLang, choisi);
        gFicLang = folder->file("French.lang");
    }
    struct CasV {
        int touche;
        bool charge;
        const char* nom;
    };
    // The same name is typed in each case. Escape must leave gNouvNom empty, while Enter on the
    // main keys and on the keypad both hand over "bob".
    for (const CasV& c : {CasV{Qt::Key_Escape, false, ""}, CasV{Qt::Key_Return, false, "bob"},
                          CasV{Qt::Key_Enter, false, "bob"}}) {
        gGroupe = "Group";
        FvaduV v;
        v.Load();
        v.Text1->setText("bob");
        Touche(v.Text1, c.touche);
        EXPECT_EQ(v.estCharge(), c.charge);
        EXPECT_EQ(gNouvNom, c.nom);
    }
    {
        FvaduT t;
        t.Load();
        Touche(t.LUsr, Qt::Key_Escape);
        EXPECT_FALSE(t.estCharge());
    }
    {
        FvaduT t;
        t.Load();
        Touche(t.LUsr, Qt::Key_Return);  // OK: nothing to apply, closes
        EXPECT_FALSE(t.estCharge());
    }
    for (const char* bouton : {"Euro", "USD"}) {
        // Emptied before each pass, so that the code found afterwards was set by this pass.
        gDevise.DevCod = QString();
        FvaduK k;
        k.Load();
        QPushButton* b = QString(bouton) == "USD" ? k.USD : k.Euro;
        // The button that has the focus is the one Enter presses, so each of the two must give its
        // own currency.
        Touche(b, Qt::Key_Return);
        EXPECT_FALSE(k.estCharge());
        EXPECT_EQ(gDevise.DevCod, QString(bouton) == "USD" ? "USD" : "EUR");
    }
}

TEST_F(FrameTest, DialogsTakeEscapeAndEnter)
{
    gFicLang = folder->file("Spanish.lang");
    struct Cas {
        int touche;
        bool valide;
    };
    for (const Cas& c : {Cas{Qt::Key_Escape, false}, Cas{Qt::Key_Return, true}}) {
        // The load handler is called directly here. Closing is seen by the dialog being hidden,
        // and valide() tells whether it was accepted or given up.
        FvaduU u;
        u.Form_Load();
        EXPECT_TRUE(u.windowTitle().startsWith(QString::fromUtf8("Inicio de sesión")))
            << u.windowTitle().toStdString();
        EXPECT_FALSE(u.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        u.txtPassword->setText("pw");
        Touche(u.txtPassword, c.touche);
        EXPECT_EQ(u.valide(), c.valide);
        EXPECT_TRUE(u.isHidden());
    }
    for (int touche : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        // The error and the caller's name are set before the window loads. Closing it by either
        // key must leave that name as it was.
        gErreur = {};
        gErreur.Description = "x";
        strFormTrt = "Caller";
        Fvadu20 f;
        f.Form_Load();
        EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        Touche(f.Text1, touche);
        EXPECT_TRUE(f.isHidden());
        EXPECT_EQ(strFormTrt, "Caller");
    }
}

// A window with a multi-line box: Enter is the box's.
class Saisie : public FormBase {
public:
    // The button is named to the frame with setBoutonDefaut, and its clicks are counted to tell
    // whether the frame or the box used Enter.
    Saisie() : FormBase("Saisie", "")
    {
        boite = new QPlainTextEdit(this);
        ok = new QPushButton("&OK", this);
        ok->move(0, 100);
        connect(ok, &QPushButton::clicked, this, [this] { ++clics; });
        setBoutonDefaut(ok);
    }
    QPlainTextEdit* boite;
    QPushButton* ok;
    int clics = 0;
};

TEST_F(FrameTest, MultiLineBoxKeepsItsEnterAndHiddenButtonsTakeNoKey)
{
    Saisie s;
    // The box uses the first Enter for a new line and OK is not pressed. Once read-only, it lets
    // the key go up to the window, which presses OK. With OK disabled the count stays at 1.
    Touche(s.boite, Qt::Key_Return);
    EXPECT_EQ(s.clics, 0);
    EXPECT_EQ(s.boite->toPlainText(), "\n");
    s.boite->setReadOnly(true);
    Touche(s.boite, Qt::Key_Return);
    EXPECT_EQ(s.clics, 1);
    s.ok->setEnabled(false);
    Touche(s.boite, Qt::Key_Return);
    EXPECT_EQ(s.clics, 1);
}

// A window that names its buttons and sets none of them for the keys.
class SansReglage : public FormBase {
public:
    SansReglage() : FormBase("SansReglage", "")
    {
        boite = new QLineEdit(this);
        for (const char* n : {"Valider", "Annul", "Fermer"}) {
            auto* b = new QPushButton(QString("&") + n, this);
            // The object name is how the frame recognises a button here, as the window points none
            // out to it.
            b->setObjectName(n);
            connect(b, &QPushButton::clicked, this, [this, n] { clics << n; });
        }
        bouton("Valider")->setDefault(true);
        titre = new QLabel("Titre", this);
        setHelpContextID(1043);
        // The base size in twips. Both are multiples of 15, 200 by 134 pixels, so they come back
        // exact when read in twips after the double-click.
        Redimensionnable(3000, 2010);
        TailleParDoubleClic({titre});
    }
    QPushButton* bouton(const char* n) { return findChild<QPushButton*>(n); }
    QLineEdit* boite;
    QLabel* titre;
    QStringList clics;
};

TEST_F(FrameTest, TheFrameFindsTheButtonsOfEscapeAndEnterAndGivesF1ItsPage)
{
    QList<int> aide;
    // The hook writes into a local list, so it must be cleared before the test ends.
    FormBase::AfficheAide = [&aide](int c) { aide << c; };
    SansReglage f;
    f.show();
    // Escape: the cancel button shown, else the close button; Enter: the default one.
    Touche(f.boite, Qt::Key_Escape);
    // Four presses make three clicks: Escape gives Annul, Enter gives Valider, Escape gives Fermer
    // once Annul is hidden, and the last Escape gives nothing as Fermer is disabled. The helper
    // shows the window again each time, but a button hidden by itself stays hidden.
    Touche(f.boite, Qt::Key_Return);
    f.bouton("Annul")->hide();
    Touche(f.boite, Qt::Key_Escape);
    f.bouton("Fermer")->setEnabled(false);
    Touche(f.boite, Qt::Key_Escape);
    EXPECT_EQ(f.clics, (QStringList{"Annul", "Valider", "Fermer"}));
    // A closing menu command serves when no button does.
    QAction fin;
    int fins = 0;
    QObject::connect(&fin, &QAction::triggered, [&fins] { ++fins; });
    // Annul is still hidden and Fermer still disabled, so the command is what remains for Escape.
    f.setCommandeAnnuler(&fin);
    Touche(f.boite, Qt::Key_Escape);
    EXPECT_EQ(fins, 1);
    Touche(f.boite, Qt::Key_F1);
    EXPECT_EQ(aide, QList<int>{1043});
    // A dialog that is no frame: the same keys through the same rule.
    QDialog d;
    auto* non = new QPushButton("Non", &d);
    non->setObjectName("Annuler");
    int nons = 0;
    QObject::connect(non, &QPushButton::clicked, [&nons] { ++nons; });
    d.show();
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The static form of the rule takes the help page as an argument, since a plain dialog has
    // none of its own, and returns true when it used the key.
    EXPECT_TRUE(FormBase::ToucheFenetre(&d, &echap, 1066));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(FormBase::ToucheFenetre(&d, &f1, 1066));
    EXPECT_EQ(nons, 1);
    EXPECT_EQ(aide, (QList<int>{1043, 1066}));
    FormBase::AfficheAide = nullptr;
    // A double-click on the window or on its title gives the base size back.
    for (QWidget* cible : {static_cast<QWidget*>(&f), static_cast<QWidget*>(f.titre)}) {
        // Moved away from the base size before each double-click, so the first target cannot pass
        // the check for the second.
        f.resize(700, 500);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), cible->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cible, &dbl);
        EXPECT_EQ(ui::WindowWidthTw(&f), 3000);
        EXPECT_EQ(ui::WindowHeightTw(&f), 2010);
    }
}

// A window that remembers the place its load chose and goes back there on
// activation, as the windows with a saved place do.
class Memoire : public FormBase {
public:
    Memoire() : FormBase("Memoire", "") {}
    QPoint memo;
    int activations = 0;

protected:
    void Form_Load() override
    {
        // The place is noted during the load handler, before the frame centres the window, so memo
        // holds the corner and not the final place.
        resize(300, 200);
        ui::MoveWindowTw(this, 0, 0);
        memo = pos();
    }
    void Form_Activate() override
    {
        // Goes back to the outdated place on purpose: the frame has to restore its own place after
        // this handler.
        ++activations;
        move(memo);
    }
};

TEST_F(FrameTest, ActivationKeepsThePlaceGivenAtLoad)
{
    Memoire m;
    m.Load();
    const QPoint place = m.pos();
    // If the two places were equal, the last check would pass even with nothing restored.
    EXPECT_NE(place, m.memo);  // centred on the screen
    m.show();
    QApplication::setActiveWindow(&m);
    // Lets the activation be delivered. The count then shows that the handler, with its move, did
    // run once.
    QApplication::processEvents();
    EXPECT_EQ(m.activations, 1);
    EXPECT_EQ(m.pos(), place);
    m.Unload();
}

// The reference-currency window's buttons name the currencies in the
// session's language, each with its own access letter, and hold their text.
TEST_F(FrameTest, TheReferenceCurrencyButtonsSpeakTheSessionsLanguage)
{
    struct Cas {
        const char* langue;
        const char* euro;
        const char* dollar;
    } cas[] = {{"French.lang", "&Euro", "&Dollar US"}, {"Spanish.lang", "&Euro", "&Dólar EE. UU."}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.langue);
        gFicLang = folder->file(c.langue);
        FvaduK k;
        k.Load();
        EXPECT_EQ(k.Euro->text(), QString::fromUtf8(c.euro));
        EXPECT_EQ(k.USD->text(), QString::fromUtf8(c.dollar));
        // The size hint is the width the button needs for its caption, so a smaller button would
        // cut the text.
        for (const QPushButton* b : {k.Euro, k.USD})
            EXPECT_GE(b->width(), b->sizeHint().width());
        k.Unload();
    }
    gFicLang = folder->file("French.lang");
}

TEST_F(FrameTest, LongerCaptionsWidenTheirControls)
{
    for (const char* langue : {"French.lang", "Spanish.lang", "English.lang"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(langue);
        gErreur = {};
        Fvadu20 f;
        f.Form_Load();
        // In order from left to right, as each button is compared with the one before it: a button
        // that widens must push the next ones along.
        const QPushButton* rangee[] = {f.cmdOK, f.CmdPrint, f.CmdClipBrd, f.cmdDetails};
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(rangee[i]->width(), rangee[i]->sizeHint().width()) << i;
            if (i > 0) {
                // right() is the last pixel of the button before, so a larger x means that the two
                // do not overlap.
                EXPECT_GT(rangee[i]->x(), rangee[i - 1]->geometry().right()) << i;
            }
        }
        EXPECT_LE(f.cmdDetails->geometry().right(), f.width());
        // The text box and the line must keep a common right edge, whatever width the captions led
        // to.
        EXPECT_EQ(f.Text1->geometry().right(), f.Line1->geometry().right());
        f.cmdDetails_Click();
        // Measured again after the click, as the button must still hold whatever caption it has
        // then.
        EXPECT_GE(f.cmdDetails->width(), f.cmdDetails->sizeHint().width());
        f.cmdOK_Click();

        Fvadu11 n;
        n.Load();
        EXPECT_GE(n.Check1->width(), n.Check1->sizeHint().width());
        n.Unload();
    }
}

// The splash names the program and its release in one piece: "Vadu V08.04.0000".
TEST_F(FrameTest, SplashNamesTheRelease)
{
    gFicLang = folder->file("French.lang");
    // Builds the title that the splash shows, so it comes before the load.
    Titre_Appli();
    Fintro intro;
    intro.Form_Load();
    const QString premiere = intro.Label1->text().section(QStringLiteral("\r\n"), 0, 0);
    // The first line alone is compared. The revision is padded to four digits, so 7 would read
    // "0007". The title is trimmed because a space at its end would split the release before the
    // last point.
    EXPECT_EQ(premiere, vb::Trim(gTitreAppli) + u'.' + QString::number(kRevision).rightJustified(4, u'0'));
    EXPECT_FALSE(premiere.contains(u' ' + QString(u'.'))) << premiere.toStdString();
    intro.Ferme();
}

TEST_F(FrameTest, SplashShrinksBeforeItGoes)
{
    Fintro intro;
    intro.Form_Load();
    intro.show();
    // Starts from the full size, so it can only go down as the resizes come in.
    QSize plusPetite = intro.size();
    struct Espion : QObject {
        QSize* taille;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Keeps the smaller width and the smaller height apart: 300x50 then 100x80 would leave
            // 100x50. Returning false lets the splash receive its events as usual.
            if (e->type() == QEvent::Resize)
                *taille = static_cast<QResizeEvent*>(e)->size().boundedTo(*taille);
            return false;
        }
    } espion;
    espion.taille = &plusPetite;
    intro.installEventFilter(&espion);
    // Read right after this call, so the shrinking and the hiding must both be over when it
    // returns.
    intro.Ferme();
    EXPECT_TRUE(intro.isHidden());
    EXPECT_EQ(plusPetite, QSize(vb::twipsToPx(93), vb::twipsToPx(45)));
}

TEST_F(FrameTest, PrintingWithoutPrinterOffersAPdfFile)
{
    // With a real printer the program has no reason to offer a file, so the case cannot be played.
    if (!print::InstalledPrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    gFicLang = folder->file("French.lang");
    print::SetPrinter(nullptr);
    ASSERT_FALSE(print::CurrentPrinter().Ready());
    const QString pdf = folder->file("erreur.pdf");
    gErreur = {};
    // Not the number expected in the failure message below: that 76 must come from the printing,
    // not from the error being shown.
    gErreur.Number = 75;
    Fvadu20 f;
    f.Form_Load();
    {
        // The user is first told that no printer is ready, then gets the print dialog already set
        // to a PDF file.
        ui::ModalScript script;
        script.message(ui::vbOK, "Aucune imprimante n'est prête");
        script.window(print::kPrintDialogName, [&](QWidget* w) {
            auto* d = static_cast<QPrintDialog*>(w);
            EXPECT_EQ(d->printer()->outputFormat(), QPrinter::PdfFormat);
            // The proposed file is checked before it is replaced by one in the test's folder,
            // which keeps the output there.
            EXPECT_EQ(d->printer()->outputFileName(), print::DefaultPdfFile());
            d->printer()->setOutputFileName(pdf);
            d->done(QDialog::Accepted);
        });
        f.CmdPrint_Click();
    }
    // The file chosen in the dialog must have become the current printer's, and something must
    // have been written to it.
    EXPECT_EQ(print::CurrentPrinter().OutputFile(), pdf);
    EXPECT_GT(QFile(pdf).size(), 0);

    // A file that cannot be written: the message is the user's language.
    print::SetPrinter(std::make_unique<print::PdfPrinter>(folder->file("absent/x.pdf")));
    {
        ui::ModalScript script;
        // The folder "absent" is not created, so the file cannot be opened. The print dialog is
        // not expected this time, as a printer is already set.
        script.message(ui::vbOK, "L'impression a échoué (n° 76)");
        f.CmdPrint_Click();
    }
    f.cmdOK_Click();
    // The printer is shared by the whole program, so the failing one is removed before the next
    // test.
    print::SetPrinter(nullptr);
}

}  // namespace
