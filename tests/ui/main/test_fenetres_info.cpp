// The options window, the about and contact boxes, the version check, the
// web page box and the help.
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextBrowser>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/Fintro.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "platform/net/Net.h"
#include "platform/vb/Error.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Twips.h"
#include "ui/main/Aide.h"
#include "ui/main/BteAprop.h"
#include "ui/main/BteHotLin.h"
#include "ui/main/Fvadu10.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduE.h"
#include "ui/main/FvaduI.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/FvaduS.h"
#include "ui/main/Lien.h"
#include "ui/main/Menu.h"
#include "ui/main/Systeme.h"

using testsupport::BaseTest;

namespace {

// Addresses handed to the desktop while it lives.
struct Shell {
    QStringList ouvertes;
    Shell()
    {
        // The handler keeps this, so the object must stay where it was built until its destructor
        // clears the handler. Copying or moving it would fill the list of the wrong instance.
        ui::setShellOpenHandler([this](const QString& a) {
            ouvertes << a;
            return true;
        });
    }
    ~Shell() { ui::setShellOpenHandler({}); }
};

// Documents of the web site, by name under gSiteWeb; a missing one fails.
struct Site {
    std::map<QString, QString> documents;
    // Filled before the lookup, so an address that fails is listed too, and an empty list proves
    // that no request was made.
    QStringList lus;
    Site()
    {
        net::SetReadHandler([this](const QString& a, int delai) {
            EXPECT_EQ(delai, 60000);
            lus << a;
            const auto it = documents.find(a.mid(gSiteWeb.size()));
            // A missing document throws, while one stored as "" is returned as an empty answer, so
            // a test can tell an unreachable address from an empty file.
            if (it == documents.end())
                throw std::runtime_error("no answer");
            return it->second;
        });
    }
    ~Site() { net::SetReadHandler({}); }
};

class InfoTest : public BaseTest {
protected:
    // The globals are set after zzInitvadu, so the tests see these values whatever the
    // initialisation put there. Tests that need another address, language or tips setting change
    // it after this point.
    void SetUp() override
    {
        BaseTest::SetUp();
        zzInitvadu();
        gSiteWeb = "https://site.test/";
        gInfoBulles = true;
        Titre_Appli();
    }
};

// Adds nothing to InfoTest. TEST_F names the suite after the fixture class, so an empty subclass
// gives each window its own suite with the same set-up; the other empty fixtures below serve the
// same end.
class FvaduETest : public InfoTest {};

TEST_F(FvaduETest, OptionsOkStoresEveryOptionAndCloseOnlyTheGeometry)
{
    // Known values for the first half: "0" means no export format, and Fermer must leave these
    // keys as they are although the controls are changed meanwhile.
    Setting_Save(gSetting, "FmtExp", "0");
    Setting_Save(gSetting, "QHelp", "1");
    Setting_Save(gSetting, "CarSepar", "|");
    settings::Save("Login", "0");
    gRafMenuCar = "0";
    {
        FvaduE f;
        f.Load();
        EXPECT_FALSE(f.Option3->isChecked());  // no format chosen
        EXPECT_FALSE(f.Separ->isEnabled());
        EXPECT_FALSE(f.Check10->isChecked());
        EXPECT_TRUE(f.Check7->isChecked());  // "FermMenu" absent
        // The separator field follows Option3 alone: choosing it enables Separ, and moving to
        // Option5 disables it again.
        f.Option3->click();
        EXPECT_TRUE(f.Separ->isEnabled());
        f.Option5->click();
        EXPECT_FALSE(f.Separ->isEnabled());
        f.Option3->click();
        f.Check4->click();
        // Compared with the box's own state because nothing here fixes how Check4 starts; the
        // click may tick or untick it, and Option1 has to follow either way.
        EXPECT_EQ(f.Option1->isEnabled(), f.Check4->isChecked());
        f.Tab1_Click(3);
        // isHidden rather than isVisible: the window is never shown, so isVisible would be false
        // for both frames, whereas isHidden tells which one was hidden explicitly.
        EXPECT_FALSE(f.Fram1[3]->isHidden());
        EXPECT_TRUE(f.Fram1[0]->isHidden());
        // Option3 is left chosen on purpose: if Fermer stored the options, FmtExp would no longer
        // be "0" below.
        f.Fermer->click();
    }
    EXPECT_EQ(gRafMenuCar, "0");
    EXPECT_EQ(Setting_Get(gSetting, "FmtExp", "?"), "0");
    EXPECT_EQ(Setting_Get(gSetting, "FvaduEWidth", "?"), "8595");
    EXPECT_EQ(Setting_Get(gSetting, "FvaduEHeight", "?"), "5340");

    // OK: every key, the two registry values and the flags; separators from their first character.
    struct Cas {
        QString separ;
        QString stocke;
    };
    // Leading blanks are skipped and one character is kept, so "  ;x" gives ";". Text made only of
    // blanks ends with ";" stored as well, never with an empty separator.
    for (const Cas& c : {Cas{"  ;x", ";"}, Cas{"   ", ";"}}) {
        FvaduE f;
        f.Load();
        f.Check2->setChecked(true);
        f.Check10->setChecked(true);
        f.Separ->setText(c.separ);
        f.OK->click();
        EXPECT_EQ(Setting_Get(gSetting, "CarSepar", "?"), c.stocke) << c.separ.toStdString();
    }
    EXPECT_EQ(gRafMenuCar, "1");
    // Still "0": no format was chosen in this window, so OK leaves the stored value alone.
    EXPECT_EQ(Setting_Get(gSetting, "FmtExp", "?"), "0");
    // QHelp runs opposite to its box: ticking stores "0", so the "1" written at the start of the
    // test has turned over.
    EXPECT_EQ(Setting_Get(gSetting, "QHelp", "?"), "0");
    EXPECT_EQ(settings::Get("Login"), "1");
    EXPECT_EQ(settings::Get("FermMenu"), "1");
    EXPECT_TRUE(gLogin);
    // Checks only that the keys exist, "?" being the answer for an absent one. Their values are
    // checked control by control in OptionsEachControlReachesItsKey.
    for (const char* cle : {"InfoBulles", "Abrégé", "Plan", "Rappels", "MesCnf", "intTriDate", "TriMois", "OrdTri",
                            "Coupon", "DecSepar", "MLang"})
        EXPECT_NE(Setting_Get(gSetting, cle, "?"), "?") << cle;
}

// The export format shown is the one stored, none when none is: OK stores
// what is chosen, and nothing when nothing is.
TEST_F(FvaduETest, TheExportFormatShownIsTheOneStored)
{
    // The first case is about an absent key, which holds only if the starting database has none.
    ASSERT_FALSE(Setting_Existe("FmtExp"));
    struct Cas {
        const char* stocke;  // nullptr: no key
        int choisi;          // 1 to 4: Option3, Option4, Option5, Option8; 0: none
    } cas[] = {{nullptr, 0}, {"0", 0}, {"x", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
    // The nullptr case must stay first: the others save FmtExp and nothing removes it afterwards.
    // "x" stands for a stored value outside 1 to 4, which chooses no button.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.stocke ? c.stocke : "no key");
        if (c.stocke)
            Setting_Save(gSetting, "FmtExp", c.stocke);
        // A value no case expects, so the check after OK proves that the flag was really set
        // again.
        gFmtExp = "?";
        FvaduE f;
        f.Load();
        // Ordered so that index i goes with stored value i + 1: "3" must check formats[2],
        // Option5, and no other.
        const QRadioButton* formats[] = {f.Option3, f.Option4, f.Option5, f.Option8};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(formats[i]->isChecked(), i + 1 == c.choisi) << i;
        EXPECT_EQ(f.Separ->isEnabled(), c.choisi == 1);
        f.OK->click();
        // Reading a missing key adds it, empty.
        EXPECT_EQ(Setting_Get(gSetting, "FmtExp", "?"), c.stocke ? c.stocke : "");
        // With no choice the flag becomes "0" even where the key keeps something else: for "x",
        // the key stays "x" and gFmtExp is "0".
        EXPECT_EQ(gFmtExp, c.choisi ? QString::number(c.choisi) : "0");
    }

    // Chosen from none, stored.
    Setting_Save(gSetting, "FmtExp", "0");
    FvaduE f;
    f.Load();
    f.Option5->click();
    f.OK->click();
    EXPECT_EQ(Setting_Get(gSetting, "FmtExp", "?"), "3");
    EXPECT_EQ(gFmtExp, "3");
}

// Every control reaches its own key, both ways; Fermer leaves every option as
// it was, however the controls were changed.
TEST_F(FvaduETest, OptionsEachControlReachesItsKey)
{
    // One string holding every setting plus the two values kept outside the table, so a single
    // comparison shows any change. The FvaduE keys are left out because Fermer rewrites the
    // window's geometry there. The inner ORDER BY keeps the order of the pairs steady between two
    // calls.
    auto options = [] {
        return gCnx->Scalar(
                       "SELECT group_concat(SetCle || '=' || trim(SetLib), '|') FROM "
                       "(SELECT SetCle, SetLib FROM Setting WHERE SetCle NOT LIKE 'FvaduE%' ORDER BY SetCle)")
                   .toString() +
               settings::Get("Login") + settings::Get("FermMenu");
    };
    // Both passes are needed: a key that ignored its control could match one of them by chance,
    // but not the two opposite values.
    for (const bool coche : {true, false}) {
        FvaduE f;
        f.Load();
        // The boxes are set directly instead of clicked, since their starting state differs
        // between passes. For the option buttons below, the one wanted is checked and its group
        // unchecks the others.
        for (QCheckBox* c : {f.Check1, f.Check2, f.Check3, f.Check4, f.Check5, f.Check6, f.Check7, f.Check8,
                             f.Check9, f.Check10, f.Check11})
            c->setChecked(coche);
        (coche ? f.Option1 : f.Option2)->setChecked(true);
        (coche ? f.Option6 : f.Option7)->setChecked(true);
        (coche ? f.Option8 : f.Option4)->setChecked(true);
        // Separ is filled while Option8 or Option4 is chosen, so the field is disabled; OK stores
        // its separator all the same. " |" gives "|" and " ;x" gives ";".
        f.Separ->setText(coche ? " |" : " ;x");
        f.SepDec->setText(coche ? "," : ".");
        f.OK->click();
        const QString un = coche ? "1" : "0";
        // Most keys follow their box as "1" or "0". FmtExp is the rank of the chosen button
        // (Option8 gives 4, Option4 gives 2), OrdTri is 1 or 2, and QHelp is the inverse of its
        // box.
        const std::pair<const char*, QString> attendu[] = {{"InfoBulles", un},
                                                           {"Abrégé", un},
                                                           {"Plan", un},
                                                           {"Rappels", un},
                                                           {"MesCnf", un},
                                                           {"intTriDate", un},
                                                           {"TriMois", un},
                                                           {"FmtExp", coche ? "4" : "2"},
                                                           {"OrdTri", coche ? "1" : "2"},
                                                           {"Coupon", un},
                                                           {"CarSepar", coche ? "|" : ";"},
                                                           {"DecSepar", coche ? "," : "."},
                                                           {"QHelp", coche ? "0" : "1"},
                                                           {"MLang", un}};
        for (const auto& [cle, valeur] : attendu)
            EXPECT_EQ(Setting_Get(gSetting, cle, "?"), valeur) << cle << " " << coche;
        EXPECT_EQ(settings::Get("Login"), un);
        EXPECT_EQ(settings::Get("FermMenu"), un);
        // The flags in memory must agree with the stored keys as soon as OK returns, without the
        // settings being read again.
        for (bool drapeau : {gInfoBulles, gLogin, gAbrege, gPlan, gFermMenu, gRappels, gMesCnf, gCoupon})
            EXPECT_EQ(drapeau, coche);
        EXPECT_EQ(gFmtExp, coche ? "4" : "2");

        // Taken before the second window loads, so a write made by Load would show up as well as
        // one made by Fermer.
        const QString avant = options();
        FvaduE g;
        g.Load();
        for (QCheckBox* c : {g.Check1, g.Check2, g.Check3, g.Check9, g.Check10})
            c->setChecked(!coche);
        // Option3 and "#" differ from what either pass stored, so saving them by mistake could not
        // go unnoticed.
        g.Option3->setChecked(true);
        g.Separ->setText("#");
        g.Fermer->click();
        EXPECT_EQ(options(), avant);
    }
}

// A plain TEST: these functions work on the text they are given and need neither the database nor
// the globals of InfoTest.
TEST(Systeme, SpeedNameAndProcessor)
{
    struct Cas {
        const char* cpuinfo;
        int vitesse;
    };
    // Text without a speed line gives 1000. The other results agree with the nearest multiple of
    // 200: 2440.1 is 40.1 above 2400, so it gives 2400, while 2540 is 60 below 2600 and 140 above
    // 2400, so it gives 2600.
    const Cas cas[] = {{"", 1000},
                       {"vendor_id\t: GenuineIntel\ncpu MHz\t\t: 2394.000\n", 2400},
                       {"cpu MHz\t: 2440.1\n", 2400},
                       {"cpu MHz\t: 2540\n", 2600}};
    for (const Cas& c : cas)
        EXPECT_EQ(CPU_Vitesse(LitProcesseur(c.cpuinfo).mhz), c.vitesse) << c.cpuinfo;
    // Two processors: the values must come from the first, so the name "other" is ignored. "model"
    // and "model name" share a beginning and must not be confused, or the 49 in the identification
    // would be lost.
    const InfoProcesseur p = LitProcesseur("processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 23\n"
                                           "model\t\t: 49\nmodel name\t: AMD EPYC 7B12\nstepping\t: 0\n\n"
                                           "processor\t: 1\nmodel name\t: other\n");
    EXPECT_EQ(p.nom, "AMD EPYC 7B12");
    EXPECT_EQ(p.vendeur, "AuthenticAMD");
    EXPECT_EQ(p.ident, "Family 23 Model 49 Stepping 0");
    // The name ends where the version part begins, trailing blank included; a title with no
    // version comes back whole.
    EXPECT_EQ(NomProgramme("Vadu V08.03 "), "Vadu");
    EXPECT_EQ(NomProgramme("Vadu"), "Vadu");
}

class BteApropTest : public InfoTest {};

TEST_F(BteApropTest, AboutGrowsToItsSize)
{
    // With no pause, a single round of events is enough for the box to reach its final size before
    // it is measured.
    BteAprop::Pause = 0;
    BteAprop::Affiche();
    QApplication::processEvents();
    // Open windows are found by name, so the cast holds only as long as "BteAprop" names this
    // class. After OK the same lookup must give nullptr.
    auto* a = static_cast<BteAprop*>(FormBase::Forme("BteAprop"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ui::WindowWidthTw(a), 9660);
    EXPECT_EQ(ui::WindowHeightTw(a), 5040);
    EXPECT_EQ(a->Eti_App->text(), "Vadu");
    EXPECT_FALSE(a->Version->isVisible());
    EXPECT_TRUE(a->Eti_ValeursInfo->toPlainText().contains("MDAC : " + VersionADO()));
    a->OK->click();
    EXPECT_EQ(FormBase::Forme("BteAprop"), nullptr);
    QApplication::processEvents();
    // processEvents called outside an event loop does not carry out deferred deletions, so they
    // are flushed by hand; otherwise the closed box could live on into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class BteHotLinTest : public InfoTest {};

TEST_F(BteHotLinTest, ContactMailsTheMaker)
{
    Shell shell;
    ui::ModalScript script;
    // Registered before Affiche because the box is modal: the callback runs while Affiche waits,
    // and its click on OK is what lets Affiche return.
    script.window("BteHotLin", [](QWidget* w) {
        auto* b = static_cast<BteHotLin*>(w);
        EXPECT_EQ(b->Eti_App->text(), "Vadu");
        EXPECT_TRUE(b->Etiquette1->text().endsWith("we answer in French, English and Spanish."));
        b->Label2_Click();
        b->OK->click();
    });
    BteHotLin::Affiche();
    // The whole list is compared, so OK must not open anything beyond the one mail address.
    EXPECT_EQ(shell.ouvertes, QStringList{"MailTo:" + AdresseContact()});
}

class FvaduQTest : public InfoTest {};

TEST_F(FvaduQTest, VersionCheckComparesThreeNumbers)
{
    // The installed version every answer is compared with: 1.02.0003.
    gVersionCourante = {1, 2, 3};
    FvaduQ::Delai = 0;
    Shell shell;
    struct Cas {
        QString reponse;
        const char* resultat;  // "latest", "newer", "failure"
        QString affichee;
    };
    // An equal or older version is "latest". A trailing line end is accepted, and the version is
    // shown padded, "1.01.0000" becoming "01.01.0000". An empty answer, one with fewer than three
    // numbers, or one with a part that is not a number counts as a failure.
    const Cas cas[] = {{"01.02.0003", "latest", "01.02.0003"}, {"01.02.0002", "latest", "01.02.0002"},
                       {"01.02.0003\r\n", "latest", "01.02.0003"}, {"1.01.0000", "latest", "01.01.0000"},
                       {"01.02.0004", "newer", "01.02.0004"},     {"", "failure", ""},
                       {"01.02", "failure", ""},                   {"01.x2.0004", "failure", ""}};
    for (const Cas& c : cas) {
        // A new Site for each case, so that its first recorded address belongs to this check and
        // not to an earlier one.
        Site site;
        site.documents["vadu.ver"] = c.reponse;
        site.documents["changes-en.txt"] = "Version 1.02.0004\nnew\nVersion 1.02.0003\nold\n";
        ui::ModalScript script;
        const QString resultat = c.resultat;
        if (resultat == "newer")
            script.window("FvaduQ1", [](QWidget* w) {
                auto* l = static_cast<FvaduQ1*>(w);
                // The list stops before the heading of the installed version, 1.02.0003, and
                // "\n..." marks the cut. Clicking Selection then brings back the full text, down
                // to "old".
                EXPECT_EQ(l->Text1->toPlainText(), "Version 1.02.0004\nnew\n\n...");
                EXPECT_FALSE(l->Selection->isHidden());
                l->Selection->click();
                EXPECT_TRUE(l->Text1->toPlainText().endsWith("old\n"));
                l->Fermer->click();
            });
        if (resultat == "failure")
            script.message(ui::vbOK, "could not be read", [](const ui::ModalCall& m) { EXPECT_EQ(m.style, 16); });
        FvaduQ f;
        f.Load();
        EXPECT_TRUE(f.Label5->isHidden());
        // Called directly, so the check runs at once without waiting for the timer.
        f.Timer1_Timer();
        EXPECT_EQ(site.lus.value(0), gSiteWeb + "vadu.ver");
        EXPECT_EQ(f.Label2->text(), resultat == "latest" ? "You have the latest version." : "")
            << c.reponse.toStdString();
        // The download link appears after any readable answer, "latest" included, and stays hidden
        // only after a failure.
        EXPECT_EQ(f.Label5->isHidden(), resultat == "failure") << c.reponse.toStdString();
        if (!c.affichee.isEmpty()) {
            EXPECT_EQ(f.lblNewVers->text(), c.affichee);
        }
        f.Label5_Click();
        f.Fermer->click();
    }
    // shell outlives the loop, so this is the address opened by the first case. value(0) gives an
    // empty string on an empty list, which makes the check fail instead of stopping the program.
    EXPECT_EQ(shell.ouvertes.value(0), gSiteWeb + "download/vaduko.zip");

    // Closed before its wait is over: no request.
    FvaduQ::Delai = 2000;
    Site site;
    {
        FvaduQ f;
        f.Load();
        f.Fermer->click();
        // Gives a timer still pending a chance to fire, so the empty list below means that closing
        // cancelled the wait.
        QApplication::processEvents();
    }
    EXPECT_TRUE(site.lus.isEmpty());
}

// The real reader on a folder of the site's files: a newer version opens the
// list read from the same folder; a missing version file is the failure; a
// window closed while its request runs says nothing.
TEST_F(FvaduQTest, VersionCheckReadsTheSiteFolder)
{
    gVersionCourante = {1, 2, 3};
    FvaduQ::Delai = 0;
    QTemporaryDir site;
    // The slash is needed because file names are appended to gSiteWeb as they are.
    gSiteWeb = QUrl::fromLocalFile(site.path()).toString() + "/";
    auto ecrit = [&](const QString& nom, const QByteArray& texte) {
        QFile f(site.filePath(nom));
        // Inside a lambda the ASSERT leaves only the lambda; the test itself goes on, with the
        // failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
    };
    // Lines end in "\r\n" here, while the text expected from the window has "\n" alone.
    ecrit("changes-en.txt", "Version 1.02.0004\r\nnew\r\nVersion 1.02.0003\r\nold\r\n");
    struct Cas {
        const char* version;  // nullptr: no version file
        const char* attendu;  // "list", "failure"
    };
    for (const Cas& c : {Cas{"01.02.0004", "list"}, Cas{nullptr, "failure"}}) {
        // Removes the file left by the previous case, so that nullptr really means no version
        // file.
        QFile::remove(site.filePath("vadu.ver"));
        if (c.version)
            ecrit("vadu.ver", c.version);
        ui::ModalScript script;
        QString liste;
        if (QString(c.attendu) == "list")
            script.window("FvaduQ1",
                          [&](QWidget* w) { liste = static_cast<FvaduQ1*>(w)->Text1->toPlainText(); });
        else
            script.message(ui::vbOK, "could not be read");
        FvaduQ f;
        f.Load();
        f.Timer1_Timer();
        // Proves that the scripted window or message did come. In the failure case nothing else
        // would notice a missing message.
        EXPECT_TRUE(script.done()) << c.attendu;
        if (c.version) {
            EXPECT_EQ(liste, "Version 1.02.0004\nnew\n\n...");
        }
        f.Fermer->click();
    }

    // Closed during its request: the request ends, no message.
    net::SetReadHandler([](const QString&, int) -> QString {
        // Unloads the window from inside its own request, then throws the error of a cancelled
        // one. Timer1_Timer thus resumes on a window already closed and must neither report the
        // error nor load the window again.
        FormBase::Forme("FvaduQ")->Unload();
        throw vb::Error(35761, "Operation canceled", "Inet");
    });
    {
        // Nothing is scripted, because no window or message is expected.
        ui::ModalScript script;
        FvaduQ f;
        f.Load();
        f.Timer1_Timer();
        EXPECT_FALSE(f.estCharge());
    }
    // This handler was set without a Site, so no destructor clears it; left in place, it would
    // serve later tests.
    net::SetReadHandler({});
}

class FvaduQ1Test : public InfoTest {};

TEST_F(FvaduQ1Test, ListOfChangesIsCutBeforeTheInstalledMark)
{
    gVersionCourante = {1, 2, 3};
    struct Cas {
        QString liste;
        QString courte;
        bool bouton;
    };
    // The cut falls eight characters before "1.02.0003", the length of "Version ". With "new " in
    // front, the mark is at position 12 and the first four characters stay. At position 8 nothing
    // stays but the "\n...". In the last case only seven characters come before the mark, so the
    // list is shown whole and without the button.
    const Cas cas[] = {{"123456781.02.0003 old", "\n...", true},
                       {"new 123456781.02.0003 old", "new \n...", true},
                       {"no mark here", "no mark here", false},
                       {"12345671.02.0003", "12345671.02.0003", false}};
    for (const Cas& c : cas) {
        FvaduQ1 l;
        l.Load();
        l.Montre(c.liste);
        EXPECT_EQ(l.Text1->toPlainText(), c.courte) << c.liste.toStdString();
        EXPECT_EQ(!l.Selection->isHidden(), c.bouton);
        l.Unload();
    }
}

class FvaduITest : public InfoTest {};

TEST_F(FvaduITest, WebBoxShowsAndOpensItsAddressEvenWithoutTips)
{
    // Undoes the value from SetUp. The address on Label2 is information and not a tip, so it must
    // remain while Fermer's tip is gone.
    gInfoBulles = false;
    Shell shell;
    FvaduI f;
    f.Load();
    EXPECT_EQ(f.Label2->toolTip(), gSiteWeb + "en/index.html");
    EXPECT_TRUE(f.Fermer->toolTip().isEmpty());
    EXPECT_TRUE(f.Label2->estSouligne());
    // The mouse over the background takes the underline off; over the link, puts it back.
    for (const bool surLien : {false, true, false}) {
        // The link starts underlined, so the first pass proves the removal, the second the return
        // and the third that it can be removed again.
        QWidget* sous = surLien ? static_cast<QWidget*>(f.Label2) : &f;
        // Built by hand and sent straight to the widget, so neither a shown window nor a real
        // pointer is needed. The position is local to the receiver, hence the mapping for the
        // global one.
        QMouseEvent m(QEvent::MouseMove, QPointF(2, 2), sous->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sous, &m);
        EXPECT_EQ(f.Label2->estSouligne(), surLien);
    }
    f.Label2_Click();
    EXPECT_EQ(shell.ouvertes, QStringList{gSiteWeb + "en/index.html"});
    f.Fermer->click();
}

class Fvadu10Test : public InfoTest {};

TEST_F(Fvadu10Test, MissingHelpIsOfferedAndF1ShowsTheContextPage)
{
    Shell shell;
    // Fills gFichierAide and gLienAide from the language in effect; the checks and the offer below
    // read them.
    ChargeAide();
    EXPECT_EQ(gFichierAide, folder->file("help/en/index.html"));
    EXPECT_EQ(gLienAide[3], gSiteWeb + "help/vaduen.zip");

    // Present: no offer whatever "QHelp" holds.
    VerifieAide();
    // Missing, "QHelp" absent: "0" stored and the offer shown; its answer and box go to "QHelp".
    ASSERT_NO_FATAL_FAILURE(folder->detache("help"));
    // The presence of this one file decides whether the help counts as installed.
    QFile::remove(gFichierAide);
    AfficheAide(0);  // the help window says what is missing
    EXPECT_TRUE(FenetreAide::Instance()->Texte->toPlainText().startsWith("The help file is not installed."));
    // Drops the single shared window, so that later steps do not find this message still in it.
    delete FenetreAide::Instance();
    {
        ui::ModalScript script;
        script.window("Fvadu10", [](QWidget* w) { w->findChild<QPushButton*>("btnOUI")->click(); });
        // The link offered depends on the language at the time of the call: French opens entry 1.
        // The language is put back to English straight after.
        gFicLang = folder->file("French.lang");  // "Lang0308lab" French
        VerifieAide();
        gFicLang = folder->file("English.lang");
        ChargeAide();
    }
    EXPECT_EQ(Setting_Get(gSetting, "QHelp", "?"), "0");
    EXPECT_EQ(shell.ouvertes, QStringList{gLienAide[1]});
    {
        ui::ModalScript script;
        script.window("Fvadu10", [](QWidget* w) {
            // The box is ticked but no button is clicked: the "1" must be stored even when the
            // window is merely closed.
            w->findChild<QCheckBox*>("Check1")->setChecked(true);
            w->hide();  // its close box
        });
        VerifieAide();
    }
    EXPECT_EQ(Setting_Get(gSetting, "QHelp", "?"), "1");
    VerifieAide();  // "1": nothing opens

    struct Cas {
        const char* langue;
        int entree;
    };
    // Names are matched with their exact case: "French" gives 1, but "french" falls back to 3, as
    // the empty name does.
    for (const Cas& c : {Cas{"Catalan", 8}, Cas{"english", 3}, Cas{"", 3}, Cas{"French", 1}, Cas{"french", 3},
                         Cas{"Spanish", 2}})
        EXPECT_EQ(EntreeAide(c.langue), c.entree) << c.langue;

    // F1 with the reports group open: its page, in the language in effect.
    InstalleAide();
    gFicLang = folder->file("French.lang");
    Fvadu1 principale;
    principale.Load();
    principale.show();
    gFermMenu = false;
    // The group has to be enabled before it is opened, since it is the open group that gives F1
    // its context.
    principale.MnuI[3]->setEnabled(true);
    principale.BasculeGroupe(3);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&principale, &f1);
    ASSERT_NE(FenetreAide::Instance(), nullptr);
    // The expected page is computed from the window's own context; the next check ties context
    // 1003 to its actual file.
    EXPECT_EQ(FenetreAide::Instance()->PageCourante(), PageAide(principale.HelpContextID()));
    EXPECT_EQ(PageAide(1003), folder->file("help/fr/1003.html"));
    AfficheAide(1003);
    EXPECT_TRUE(FenetreAide::Instance()->Texte->toPlainText().contains("États"));
    EXPECT_EQ(PageAide(4242), folder->file("help/fr/index.html"));  // no page: the index
    principale.Commande_Click("MAHlp");
    EXPECT_EQ(FenetreAide::Instance()->PageCourante(), folder->file("help/fr/index.html"));
    // The help goes with the main window.
    QPointer<FenetreAide> aide = FenetreAide::Instance();
    // Unloading may either hide or destroy the help window. QPointer becomes null if it is
    // destroyed, so both outcomes pass and the delete that follows is harmless on null.
    principale.Unload();
    EXPECT_TRUE(!aide || !aide->isVisible());
    delete aide;
    // The hooks set by InstalleAide are global; they are made idle again so that later tests do
    // not open the help.
    gChargeAide = [] {};
    gVerifieAide = [] {};
    FormBase::AfficheAide = nullptr;
}

class FvaduSTest : public InfoTest {};

// The download window: Label2 the English archive, Label3 the Spanish one.
TEST_F(FvaduSTest, LabelsOpenTheirArchives)
{
    Shell shell;
    // Must come before Load, as the labels take their addresses from gLienAide.
    ChargeAide();
    {
        FvaduS s;
        s.Load();
        EXPECT_EQ(s.Label[2]->toolTip(), gLienAide[3]);
        s.Label[2]->Click();
        s.Label[3]->Click();
        // Label 5 is not a link: it is disabled, is not drawn in the blue of one and adds no
        // address to the list below.
        s.Label[5]->Click();
        EXPECT_FALSE(s.Label[5]->isEnabled());
        EXPECT_NE(s.Label[5]->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::blue));
        s.Fermer->click();
    }
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma between the braces.
    EXPECT_EQ(shell.ouvertes, (QStringList{gLienAide[3], gLienAide[2]}));
}

// F1 in the windows of the help group and the options shows their own page;
// shown over a modal window the help stays usable, and stays open after it.
TEST_F(InfoTest, F1ShowsEachWindowsPageAndTheHelpOutlivesAModalWindow)
{
    InstalleAide();
    ChargeAide();
    gVersionCourante = {1, 2, 3};
    // Holds no documents: a version check started by FvaduQ would fail here without reaching the
    // network.
    Site site;
    struct Cas {
        // A function instead of a window, so that each one is built only when its turn comes and
        // no two are open together.
        std::function<FormBase*()> fenetre;
        int contexte;
    };
    const Cas cas[] = {
        {[] { return new FvaduE; }, 1012},
        {[] { return new FvaduS; }, 1010},
        {[] { return new FvaduI; }, 1007},
        {[] { return new FvaduQ; }, 1014},
    };
    for (const Cas& c : cas) {
        std::unique_ptr<FormBase> f(c.fenetre());
        f->Load();
        f->show();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(f.get(), &f1);
        ASSERT_NE(FenetreAide::Instance(), nullptr);
        EXPECT_EQ(FenetreAide::Instance()->PageCourante(),
                  folder->file(QString("help/en/%1.html").arg(c.contexte)))
            << f->objectName().toStdString();
        // Unload closes the window but does not destroy it; the unique_ptr still owns it and
        // deletes it at the end of the pass.
        f->Unload();
    }

    // Shown with show and not exec, which would block the test; the explicit modality is what
    // makes Qt treat it as the active modal window.
    QDialog modale;
    modale.setWindowModality(Qt::ApplicationModal);
    modale.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modale);
    AfficheAide(1012);
    FenetreAide* aide = FenetreAide::Instance();
    EXPECT_EQ(aide->parentWidget(), &modale);  // a window of the modal one is not blocked by it
    EXPECT_TRUE(aide->isVisible());
    EXPECT_TRUE(aide->windowTitle().startsWith("Options ")) << aide->windowTitle().toStdString();
    modale.hide();
    // The help must let go of its parent when the modal window hides: a child window would be
    // destroyed along with modale at the end of the test.
    EXPECT_EQ(aide->parentWidget(), nullptr);
    EXPECT_TRUE(aide->isVisible());
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(aide, &echap);
    // Escape only hides the window; the instance still exists and has to be deleted by hand.
    EXPECT_FALSE(aide->isVisible());
    delete FenetreAide::Instance();
    gChargeAide = [] {};
    gVerifieAide = [] {};
    FormBase::AfficheAide = nullptr;
}

// In each language every text of these windows is seen whole: a control's
// text fits it, and every control lies inside the window or frame holding it.
TEST_F(InfoTest, TextsFitTheirControlsInEachLanguage)
{
    gVersionCourante = {1, 2, 3};
    // Collects the faults as text instead of failing at the first, so one run names every control
    // to correct in a language.
    auto controle = [](QWidget* fenetre, const char* langue) {
        QStringList fautes;
        for (QWidget* w : fenetre->findChildren<QWidget*>()) {
            const QString nom = w->objectName();
            // Skips unnamed widgets, Qt's internal ones and separate windows. isHidden is true
            // only for controls hidden explicitly, so those of a window never shown are still
            // measured.
            if (nom.isEmpty() || nom.startsWith("qt_") || w->isWindow() || w->isHidden())
                continue;
            const QString ou = QString("%1 %2 %3: ").arg(langue, fenetre->objectName(), nom);
            // A widget's geometry is in its parent's coordinates, so it is compared with the
            // parent's own rectangle, which starts at 0,0.
            if (!w->parentWidget()->rect().contains(w->geometry()))
                fautes << ou + "outside its parent";
            QString texte;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                texte = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w))
                texte = l->text();
            if (texte.trimmed().isEmpty())
                continue;
            // The "&" marks the shortcut letter and is not drawn, so it must not count in the
            // width.
            texte.remove('&');
            const QFontMetrics fm(w->font());
            // A wrapped label may use several lines, so its height at the present width is what
            // matters, not the width of its text.
            if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    fautes << ou + "text taller than the label";
            } else if (qobject_cast<QPushButton*>(w)) {
                // Leaves 8 pixels for the border: a text 92 pixels wide needs a button of at least
                // 100.
                if (fm.horizontalAdvance(texte) + 8 > w->width())
                    fautes << ou + "text wider than the button";
            } else if (w->sizeHint().width() > w->width()) {
                fautes << ou + "text wider than the control";
            }
        }
        return fautes;
    };
    for (const char* langue : {"French", "English", "Spanish"}) {
        // Set before the windows are built, since they take their texts from this file when they
        // load.
        gFicLang = folder->file(QString(langue) + ".lang");
        Titre_Appli();
        QStringList fautes;
        {
            FvaduE f;
            f.Load();
            fautes << controle(&f, langue);
            f.Unload();
        }
        {
            FvaduQ f;
            f.Load();
            // No check runs here, and Label2 is empty without one; the text is put in by hand so
            // that it gets measured.
            f.Label2->setText(Lire_Lang("FvaduQ0700lab"));
            fautes << controle(&f, langue);
            f.Unload();
        }
        for (int fois = 0; fois < 2; ++fois) {
            FvaduQ1 l;
            l.Load();
            // The list contains the installed version's heading, so that it is cut and Selection
            // is shown; a hidden button would be skipped.
            l.Montre("Version 1.02.0004\nnew\nVersion 1.02.0003\nold\n");
            if (fois == 1)
                l.Selection->click();  // the other text of the toggle
            fautes << controle(&l, langue);
            l.Unload();
        }
        {
            FvaduI f;
            f.Load();
            fautes << controle(&f, langue);
            f.Unload();
        }
        {
            FvaduS f;
            f.Load();
            fautes << controle(&f, langue);
            f.Unload();
        }
        {
            Fvadu10 f;
            f.Load();
            fautes << controle(&f, langue);
            f.Unload();
        }
        {
            BteHotLin b;
            b.Load();
            fautes << controle(&b, langue);
            b.Unload();
        }
        {
            BteAprop a;
            a.Load();
            // Load alone does not bring the box to its final size; Affiche does that. The same
            // final size is set here, since the controls are laid out for it.
            ui::SetWindowSizeTw(&a, 9660, 5040);
            fautes << controle(&a, langue);
            a.Unload();
        }
        EXPECT_TRUE(fautes.isEmpty()) << fautes.join("\n").toStdString();
    }
}

}  // namespace
