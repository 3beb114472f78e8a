/*
 * Tests the start of the program and the window frame: choice of language, version and title
 * texts, the window stack, the main window's opening and closing, the background picture and the
 * maximised size. The window tests share global state, mainly gFicLang, strFormTrt, gNivPile and
 * gPile, and set what they need before a window loads. Loading a window puts its code on the
 * stack, and unloading takes it off and shows the window below. The windows are therefore unloaded
 * in the reverse order of their loading where the stack itself is checked.
 */
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/Images.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Instance.h"
#include "platform/vb/Vb.h"
#include "ui/main/Fvadu1.h"

using testsupport::FrameTest;

namespace {

TEST(ChoixLangue, FromTheValueOrTheUserLanguage)
{
    struct Cas {
        QString valeur;
        uint16_t id;
        QString attendu;
    };
    // A native name becomes the English one, while an empty, blank or numeric value falls back to
    // the language id. In the third fallback case 0x0C0A gives Spanish; the id 0x0409 beside a
    // known name has no effect.
    const Cas cas[] = {
        {"Français", 0x0409, "French"},
        {" Français", 0x0409, " Français"},  // compared without trimming
        {"Castellano", 0x0409, "Spanish"},
        {"German", 0x040C, "German"},
        {"", 0x040C, "French"},
        {"   ", 0x0C0A, "Spanish"},
        {"1036", 0x0409, "English"},  // numeric: the user's language
        {"", 0x0417, ""},             // unknown id
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ChoixLangue(c.valeur, c.id), c.attendu) << c.valeur.toStdString();
}

TEST(OrdreDate, FromTheShortDateFormat)
{
    // The pattern is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const QString avant = vb::shortDatePattern();
    // Only a pattern that starts with the month gives "U"; a leading day or year gives "E",
    // whatever the separator or the number of letters.
    const std::pair<const char*, const char*> cas[] = {
        {"dd/MM/yyyy", "E"}, {"MM/dd/yyyy", "U"}, {"yyyy-MM-dd", "E"}, {"M/d/yy", "U"}, {"d.M.yyyy", "E"}};
    for (auto [motif, ordre] : cas) {
        vb::setShortDatePattern(motif);
        EXPECT_EQ(OrdreDate(), ordre) << motif;
    }
    vb::setShortDatePattern(avant);
}

TEST_F(FrameTest, VersionAndTitle)
{
    // Major and minor are padded to two digits and the revision to four, followed by two blanks:
    // 8, 3, 120 becomes "08.03.0120  ".
    EXPECT_EQ(FormatVersion(8, 3, 120), "08.03.0120  ");
    EXPECT_EQ(FormatVersion(12, 10, 9999), "12.10.9999  ");
    gFicLang = folder->file("French.lang");
    strFormTrt = "Fvadu1";
    Titre_Appli();
    EXPECT_EQ(gTitreAppli, QStringLiteral("Vadu V%1.%2 ")
                               .arg(kVersionMajeure, 2, 10, QChar('0'))
                               .arg(kVersionMineure, 2, 10, QChar('0')));
    // Titre_Appli leaves the section at "Lang" and does not bring back the "Fvadu1" set above, so
    // a caller must set its own section again.
    EXPECT_EQ(strFormTrt, "Lang");
}

// A working window with a stack code, as the later windows will be.
class Travail : public FormBase {
public:
    Travail(const QString& nom, const QString& code) : FormBase(nom, code) {}
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
};

// Follows the level from 0 to 2 and back: codes "1", "2" and "6" go on as the windows load, and
// each Unload lowers gNivPile by one and makes the window below current again.
TEST_F(FrameTest, WindowStackProtocol)
{
    gFicLang = folder->file("English.lang");
    strFormTrt = "Lang";
    Fvadu1 principale;
    principale.Load();
    principale.show();
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(gPile[0], "1");
    EXPECT_EQ(strFormTrt, "Fvadu1");

    // Hidden by hand, so that its being visible at the end can only come from the unloading of the
    // window above it.
    principale.hide();
    Travail entree("Fvadu2", "2");
    entree.Load();
    EXPECT_EQ(gNivPile, 1);
    EXPECT_EQ(gPile[1], "2");
    EXPECT_EQ(strFormTrt, "Fvadu2");

    Travail fiche("Fvadu6", "6");
    fiche.Load();
    EXPECT_EQ(gNivPile, 2);
    EXPECT_EQ(gPile[2], "6");

    entree.hide();
    ASSERT_TRUE(fiche.Unload());  // shows the window below: Fvadu2
    EXPECT_EQ(gNivPile, 1);
    EXPECT_EQ(gPile[2], "6");  // the entry above the top is not cleared
    EXPECT_EQ(strFormTrt, "Fvadu2");
    EXPECT_TRUE(entree.isVisible());

    ASSERT_TRUE(entree.Unload());
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(strFormTrt, "Fvadu1");
    EXPECT_TRUE(principale.isVisible());
    // Unloaded windows have left the register of forms, although the objects entree and fiche
    // still exist in this scope.
    EXPECT_EQ(FormBase::Formes().size(), 1);
    ASSERT_TRUE(principale.Unload());
}

TEST_F(FrameTest, FermeFenetresUnloadsAllButTheMainWindow)
{
    gFicLang = folder->file("English.lang");
    // Loaded like the others, so the test shows that it is spared by what it is and not for want
    // of being loaded.
    Fvadu1 principale;
    principale.Load();
    Travail a("Fvadu4", "4");
    Travail b("FvaduJ", "J");
    a.Load();
    b.Load();
    FermeFenetres();
    EXPECT_FALSE(a.estCharge());
    EXPECT_FALSE(b.estCharge());
    EXPECT_TRUE(principale.estCharge());
    principale.Unload();
}

TEST_F(FrameTest, StartShowsTheMainWindowAndClosingWritesTheRegistry)
{
    Fintro::intervalles() = {5, 10, 10};
    // The native name is stored on purpose: the start must translate it and write "French" back,
    // as checked below.
    settings::Save("Language", "Français");
    ASSERT_TRUE(Main());
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
    ASSERT_NE(principale, nullptr);
    EXPECT_TRUE(principale->isVisible());
    EXPECT_EQ(gLangueChoix, "French");
    EXPECT_EQ(gFicLang, folder->file("French.lang"));
    EXPECT_EQ(settings::Get("Language"), "French");
    EXPECT_EQ(settings::Get("FermMenu"), "1");  // first start: "3" becomes "1"
    EXPECT_TRUE(gFermMenu);
    EXPECT_EQ(principale->windowTitle(), gTitreAppli);
    EXPECT_EQ(principale->MCde[7]->text(), "&Quitter");
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(gPile[0], "1");
    EXPECT_TRUE(gInfoBulles);  // defaults without a database
    EXPECT_FALSE(gCoupon);

    // A second start hands over and ends.
    EXPECT_TRUE(ui::AnotherInstanceRunning("vadu8-" + QString::number(qHash(DossierProgramme()), 16), {}));

    // Set only after the start, so the FicPath read below must have been written by the closing.
    gFicPath = folder->file("cave.mdb");
    principale->MCde_Click(7);
    // Lets pending events run before the settings and the register of forms are looked at.
    QApplication::processEvents();
    EXPECT_EQ(settings::Get("FicPath"), folder->file("cave.mdb"));
    EXPECT_EQ(settings::Get("Language"), "French");
    EXPECT_EQ(FormBase::Forme("Fvadu1"), nullptr);
    // Gives up the single-instance claim taken by Main(), which would otherwise still hold for a
    // later start in this process.
    ui::ReleaseInstance();
    gFicPath.clear();
}

// The path is passed in and may be changed. An unreadable picture yields the program folder's one
// and its path, a missing file yields that picture but keeps the path, and without a fallback the
// result is null.
TEST_F(FrameTest, BackgroundPictureFallsBackToTheProgramFolder)
{
    gRepAppli = folder->path();
    ASSERT_TRUE(DessineChateau(60, 83).save(folder->file(kImageFond), "JPG"));
    folder->write("notapicture.jpg", "hello");

    QString chemin = folder->file("notapicture.jpg");
    EXPECT_FALSE(ImageFond(chemin).isNull());
    EXPECT_EQ(chemin, folder->file(kImageFond));

    chemin = folder->file("missing.jpg");
    EXPECT_FALSE(ImageFond(chemin).isNull());
    EXPECT_EQ(chemin, folder->file("missing.jpg"));  // kept when the file is missing

    QFile::remove(folder->file(kImageFond));
    chemin = folder->file("notapicture.jpg");
    EXPECT_TRUE(ImageFond(chemin).isNull());
}

TEST(GeometrieMaximisee, KeepsTheProportionsOnTheScreen)
{
    struct Cas {
        QSize ecran;
        bool centre;
        QRect attendu;
    };
    // The base is 11715 x 6825. On 15360 x 11520 the width decides: 6825 * 15360 / 11715 gives
    // 8949. On 28800 x 16200 that would give a height of 16779, too much, so the height decides:
    // 11715 * 16200 / 6825 gives 27807.
    const Cas cas[] = {
        // 4:3: the full width, the height of the proportion, centred vertically.
        {{15360, 11520}, false, {0, (11520 - 8949) / 2, 15360, 8949}},
        // 16:9: the full height; the main window stays at the left edge, others are centred.
        {{28800, 16200}, false, {0, 0, 27807, 16200}},
        {{28800, 16200}, true, {(28800 - 27807) / 2, 0, 27807, 16200}},
        // A screen narrower than the base: the base size still applies.
        {{9600, 7200}, false, {0, (7200 - 5593) / 2, 11715, 6825}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(FormBase::GeometrieMaximisee(c.ecran, 11715, 6825, c.centre), c.attendu)
            << c.ecran.width() << "x" << c.ecran.height();
}

TEST(Echange, SwapsValues)
{
    int16_t a = 3, b = -7;
    Echange(a, b);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, 3);
}

TEST(TempPath, PrivateFolderEndingInSlash)
{
    const QString t = TempPath();
    ASSERT_TRUE(t.endsWith('/'));
    // Checks that neither the group nor others may read the folder; the closing slash lets a file
    // name be appended directly.
    EXPECT_EQ(QFile::permissions(t) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

}  // namespace
