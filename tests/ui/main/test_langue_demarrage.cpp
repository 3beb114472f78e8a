/*
 * Drives the program's start, its choice of language and the closing of its main window, with the
 * modal windows answered by a script. The start tests store a language and a cellar path in the
 * settings, run Main(), then read the outcome from globals such as gFicOuvert and gBaseOuverte and
 * from the main window found by name. The other tests build the main window themselves and call
 * its handlers. Script entries have to be queued before the call that opens the window or message
 * they answer. Each started program is released and closed before the next start.
 */
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/Fvadu11.h"
#include "app/FvaduP.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Exemple.h"
#include "base/FichiersProgramme.h"
#include "base/Selection.h"
#include "db/access/Client.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Instance.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Demarrage.h"

using testsupport::BaseTest;

namespace {

class FvaduPTest : public BaseTest {};

TEST_F(FvaduPTest, ChooserListsTheLanguageFilesAndSwitchesTheMainWindow)
{
    // 0410boo=True is what makes this language give a notice. The keys 0650, 0652 and 0688 are the
    // three lines of its message and 0718 its title, as checked further down.
    folder->write("Dutch.Lang", "[Lang]\n0194lab=Dutch\n0410boo=True\n"
                                "[FvaduP]\n0650mes=Vertaald\n0652mes=door\n0688mes=iemand\n0718tit=Taal\n");
    gFicLang = folder->file("French.lang");
    strFormTrt = "Lang";
    Titre_Appli();
    Fvadu1 principale;
    principale.Load();
    EXPECT_EQ(principale.MCde[7]->text(), "&Quitter");

    // One script serves the whole test: each answer is added just before the Langue_Click that
    // needs it, as the click returns only once the chooser is closed.
    ui::ModalScript script;
    script.window("FvaduP", [](QWidget* w) {
        auto* liste = w->findChild<QListWidget*>("List1");
        QStringList noms;
        for (int i = 0; i < liste->count(); ++i)
            noms << liste->item(i)->text();
        // Sorted so that the check does not depend on the order in which the files are listed; for
        // the same reason the rows below are found by their text.
        noms.sort();
        EXPECT_EQ(noms, QStringList({"Dutch", "English", "French", "Spanish"}));
        for (int i = 0; i < liste->count(); ++i)
            if (liste->item(i)->text() == "English")
                liste->setCurrentRow(i);
        w->findChild<QPushButton*>("Valider")->click();
    });
    principale.Langue_Click();
    EXPECT_EQ(gLangueChoix, "English");
    EXPECT_EQ(gFicLang, folder->file("English.lang"));
    EXPECT_EQ(principale.MCde[7]->text(), "&Quit");
    EXPECT_EQ(settings::Get("Language"), "English");

    // A file with a notice warns at once (its missing keys left unreported here).
    gRapportCleManquante = false;
    script.window("FvaduP", [](QWidget* w) {
        auto* liste = w->findChild<QListWidget*>("List1");
        for (int i = 0; i < liste->count(); ++i)
            if (liste->item(i)->text() == "Dutch")
                liste->setCurrentRow(i);
        w->findChild<QPushButton*>("Valider")->click();
    });
    // The message is the three texts of the new language joined by line ends, so it also shows
    // that Dutch is already in force when the notice appears.
    script.message(ui::vbOK, "Vertaald\r\ndoor\r\niemand", [](const ui::ModalCall& c) {
        EXPECT_EQ(c.title, "Taal");
        EXPECT_EQ(c.style, 48);
    });
    principale.Langue_Click();
    EXPECT_EQ(gFicLang, folder->file("Dutch.Lang"));

    // Closing without a choice changes nothing.

    script.window("FvaduP", [](QWidget* w) { w->findChild<QPushButton*>("Fermer")->click(); });
    const QString avant = gFicLang;
    principale.Langue_Click();
    EXPECT_EQ(gFicLang, avant);
    principale.Unload();
}

// A start with quick splash steps on a cellar of one owner, named by the settings.
class Demarrage : public BaseTest {
protected:
    void DemarrageSurLaCave()
    {
        Fintro::intervalles() = {5, 10, 10};
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0','x')");
        // The only owner. The caption shows Prénom before Nom, so this row gives the "Anne Morel"
        // expected after the start.
        Sql("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) VALUES ('Morel', 'Anne', ' ', 1, 'x')");
        // Main() opens the cellar named here.
        settings::Save("FicPath", fichier);
    }
};

TEST_F(Demarrage, StartGoesThroughTheSplashToTheMainWindowOnItsDatabase)
{
    DemarrageSurLaCave();
    settings::Save("Language", "English");
    // A language file with a notice: shown once, then stopped by its box.
    QFile::remove(folder->file("English.lang"));
    // QFile::copy does not overwrite an existing file, which is why the old one is removed first.
    QFile::copy(testsupport::dataDir() + "/English.lang", folder->file("English.lang"));
    {
        // The inner scope closes the file, and so writes it out, before Main() reads it.
        QFile f(folder->file("English.lang"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray t = f.readAll().replace("0410boo=False", "0410boo=True");
        // The new text is one byte shorter for each replacement, False becoming True, so without
        // this truncation old bytes would remain at the end.
        f.resize(0);
        f.write(t);
    }
    ui::ModalScript script;
    script.window("Fvadu11", [](QWidget* w) {
        EXPECT_TRUE(w->findChild<QLabel*>("Label1")->text().contains("translated by a user"));
        w->findChild<QCheckBox*>("Check1")->setChecked(true);
        w->findChild<QPushButton*>("btnFermer")->click();
    });
    // Main() returns with the splash finished and the main window shown, so the state can be
    // checked at once.
    ASSERT_TRUE(Main());
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
    ASSERT_NE(principale, nullptr);
    EXPECT_TRUE(principale->isVisible());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicOuvert, fichier);
    EXPECT_EQ(gRapSauv, "OUI");
    // The caption names the database and its owner.
    EXPECT_EQ(principale->windowTitle(), gTitreAppli + " 'cave.mdb'   Anne Morel");
    // The box ticked in Fvadu11 ends up as MLang 1 in the cellar's own settings, not in the
    // program's.
    EXPECT_EQ(Setting_Get(gSetting, "MLang", "0"), "1");
    ui::ReleaseInstance();
    principale->close();
    QApplication::processEvents();
    EXPECT_EQ(gBaseOuverte, 0);  // closed with the main window
}

// The sample cellar speaks the language of the session: a Spanish session
// opens the Spanish sample, even when the English one was the last cellar; a
// language without a sample of its own opens the script's, and a cellar of
// the user's stays his.
TEST_F(Demarrage, TheSampleOpenedSpeaksTheLanguageOfTheSession)
{
    DemarrageSurLaCave();
    const QString anglais = folder->file(kBaseExemple);
    testsupport::CopieBaseExemple(*folder, anglais);
    // The sample's file name comes from the language file: vaduejemplo.mdb for Spanish,
    // vaduexemple.mdb for French. Only the Spanish one is created here, beside the English copy.
    const QString espagnol = folder->file(NomBaseExemple(folder->file("Spanish.lang")));
    ASSERT_EQ(QFileInfo(espagnol).fileName(), "vaduejemplo.mdb");
    ASSERT_EQ(NomBaseExemple(folder->file("French.lang")), "vaduexemple.mdb");
    CreeBaseExemple(folder->file("vadutest.txt"), espagnol, {}, folder->file("Spanish.lang"));
    // In the French row, vaduexemple.mdb does not exist in the folder, so the English sample is
    // opened although the Spanish one was the last cellar. In the last row, the user's own file
    // wins over the session's language.
    const struct {
        const char* langue;
        QString derniere;  // the last cellar opened
        QString ouverte;
    } cas[] = {
        {"Spanish", anglais, espagnol},
        {"Spanish", "", espagnol},
        {"English", espagnol, anglais},
        {"French", espagnol, anglais},  // no French sample in this folder
        {"Spanish", fichier, fichier},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue + (" after " + c.derniere).toStdString());
        // Both settings are stored again on each pass, because closing the main window writes
        // FicPath.
        settings::Save("Language", c.langue);
        settings::Save("FicPath", c.derniere);
        ASSERT_TRUE(Main());
        auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
        ASSERT_NE(principale, nullptr);
        EXPECT_EQ(gFicOuvert, c.ouverte);
        EXPECT_TRUE(principale->windowTitle().contains("'" + QFileInfo(c.ouverte).fileName().toLower() + "'"))
            << principale->windowTitle().toStdString();
        ui::ReleaseInstance();
        principale->close();
        QApplication::processEvents();
    }
    // A connection of its own reads the Spanish sample, to show that its contents are translated
    // and not just its name.
    adodb::Connection cave;
    cave.Open(espagnol);
    EXPECT_EQ(cave.Scalar("SELECT trim(Nom) FROM Rng").toString(), "Botellero principal");
}

// A language file that gives no text is said once: the start goes on in
// another installed language, or, with none, with blank texts and no report
// for each of them.
TEST_F(Demarrage, AnEmptyLanguageFileIsToldOnce)
{
    DemarrageSurLaCave();
    struct Cas {
        QStringList vides;  // language files emptied
        QString message;
        QString quitter;  // the main window's last command
    };
    // With only French emptied, the start falls back on English and the button reads "&Quit". With
    // all three emptied no texts are left, so the button is blank and the message comes from the
    // program itself.
    const Cas cas[] = {
        {{"French.lang"},
         "The language file " + folder->file("French.lang") +
             " is missing or gives no text: the program uses " + folder->file("English.lang") + " instead.",
         "&Quit"},
        // The French words of the program's own table; without texts the help is not found either.
        {{"French.lang", "English.lang", "Spanish.lang"},
         "Erreur : logiciel mal installé ou fichiers manquants",
         " "},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.vides.join(' ').toStdString());
        for (const QString& l : c.vides)
            folder->write(l, QByteArray());
        settings::Save("Language", "French");
        {
            // An answer left unused makes done() false, so the message must really appear. It is
            // scripted once because a single telling is expected.
            ui::ModalScript script;
            script.message(ui::vbOK, c.message);
            // Three emptied files means no language is left, the one case where Fvadu10 opens as
            // well.
            if (c.vides.size() == 3)
                script.window("Fvadu10", [](QWidget* w) { w->close(); });
            ASSERT_TRUE(Main());
            EXPECT_TRUE(script.done());
        }
        auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
        ASSERT_NE(principale, nullptr);
        EXPECT_EQ(principale->MCde[7]->text(), c.quitter);
        ui::ReleaseInstance();
        principale->close();
        QApplication::processEvents();
        // The real files are put back for the next case. They are copied under another name first,
        // then swapped in after a removal, since neither QFile::copy nor QFile::rename replaces an
        // existing file.
        for (const QString& l : c.vides)
            QFile::copy(testsupport::dataDir() + "/" + l, folder->file(l + ".neuf"));
        for (const QString& l : c.vides) {
            QFile::remove(folder->file(l));
            QFile::rename(folder->file(l + ".neuf"), folder->file(l));
        }
    }
}

}  // namespace

#include "ui/database/FvaduCQ.h"

namespace {

class FvaduCQTest : public BaseTest {};

// Unload() returns false when the backup window is cancelled, and the main window must then stay
// loaded with nothing stored. Abandonner gives up the backup but lets the close go through.
TEST_F(FvaduCQTest, ClosingOffersABackupThatCanCancelTheClose)
{
    gFicLang = folder->file("English.lang");
    zzInitvadu();
    Fvadu1 principale;
    principale.Load();
    principale.show();
    // A cellar marked as changed, with gRapSauv at OUI, is the state in which Unload() offers the
    // backup here.
    gModifBase = "1";
    gRapSauv = "OUI";
    // A marker value: it is still there after the cancelled close, and replaced by the open
    // cellar's path after the completed one.
    settings::Save("FicPath", "before");
    {
        ui::ModalScript script;
        script.window("FvaduCQ", [](QWidget* w) { static_cast<FvaduCQ*>(w)->Annuler_Click(); });
        EXPECT_FALSE(principale.Unload());
    }
    EXPECT_TRUE(principale.estCharge());
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(settings::Get("FicPath"), "before");  // nothing saved

    ui::ModalScript script;
    script.window("FvaduCQ", [](QWidget* w) { static_cast<FvaduCQ*>(w)->Abandonner_Click(); });
    EXPECT_TRUE(principale.Unload());
    EXPECT_EQ(settings::Get("FicPath"), fichier);
    EXPECT_EQ(gBaseOuverte, 0);
}

}  // namespace
