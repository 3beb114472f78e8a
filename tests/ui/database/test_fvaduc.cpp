/*
 * Drives the backup windows FvaduC and FvaduCQ, the second derived from the first, on a temporary
 * cellar and checks the copy they write and the state they leave. The fixture sets the shared
 * globals to known values; a test then loads a window, fills its target box and calls a button's
 * handler or sends a key. Modal messages and windows are answered by a ui::ModalScript, which has
 * to be prepared before the call that opens them. Results are read from the disk and from
 * gModifBase, gBackup and gRapSauv, so loops set again what an earlier turn changed.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "DbSupport.h"
#include "base/EtatRapport.h"
#include "app/Fintro.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "ui/database/FvaduC.h"
#include "ui/database/FvaduCQ.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "platform/ui/Twips.h"

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so comparing with known
// bytes also proves that the file is there.
QByteArray Contenu(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SauvegardeTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the tables are opened on what it prepares.
        BaseTest::SetUp();
        Ouvrir_Tables();
        // Some data written through the program's own connection.
        gCnx->Execute("CREATE TABLE data.Note (x)");
        // The row goes into the attached database named data. In a copy opened by itself the same
        // table is plain Note, which is how the save test reads it back.
        gCnx->Execute("INSERT INTO data.Note VALUES ('dernier ajout')");
        gTitreAppli = "Vadu";
        gBaseLib = "cave.mdb";
        gBackup.clear();
        gRapSauv = "OUI";
        gModifBase = "S";
        gClient.Prénom = "Jean";
        gClient.Nom = "Martin";
    }
    // Files of the folder whose name starts so (a copy and any leftover of it).
    QStringList Fichiers(const QString& debut) const
    {
        // QDir compares names without regard to case unless told otherwise, so a leftover spelled
        // with other capitals is found too.
        return QDir(folder->path()).entryList({debut + "*"}, QDir::Files | QDir::Hidden);
    }
};

class FvaduCTest : public SauvegardeTest {};

TEST_F(FvaduCTest, LoadProposesATarget)
{
    // cible is the path the window should propose, and actif tells whether Sauvegarder is enabled
    // with it.
    struct Cas {
        QString baseLib, backup, cible;
        bool actif;
    };
    // The default: beside the data file, the name kept in its case.
    const Cas cas[] = {{"cave.mdb", "", folder->file("cave.mbk"), true},
                       {"cave.mdb", "  /media/cle/cave.MBk ", "/media/cle/cave.MBk", true},
                       {" ", "/media/cle/cave.MBk", "", false}};
    for (const Cas& c : cas) {
        gBaseLib = c.baseLib;
        gBackup = c.backup;
        strFormTrt = "Lang";
        const int16_t pile = gNivPile;
        FvaduC f;
        f.Load();
        EXPECT_EQ(f.Text1->toPlainText(), c.cible);
        // The whole proposal is selected, so that typing replaces it.
        EXPECT_EQ(f.Text1->textCursor().selectedText(), c.cible);
        EXPECT_EQ(f.Sauvegarder->isEnabled(), c.actif);
        EXPECT_TRUE(f.Rappel->isChecked());
        // While open, the window has its own code on top of the stack. Unload must bring back both
        // the depth and strFormTrt, because the caller goes on with them.
        EXPECT_EQ(gPile[gNivPile], "C");
        f.Unload();
        EXPECT_EQ(gNivPile, pile);
        EXPECT_EQ(strFormTrt, "Lang");
    }
    gBaseLib = "Cave.mdb";
    FvaduCQ q;
    q.Load();
    EXPECT_EQ(q.windowTitle(), "Backing up the cellar 'Cave.mdb'   Jean Martin - Vadu");
    EXPECT_EQ(q.Etiq3->text(), fichier);
    EXPECT_EQ(q.Etiq2->text(), "The data of this cellar changed since the last backup.");
}

TEST_F(FvaduCTest, SaveCopiesTheDataFile)
{
    const QString cible = folder->file("copie.MBk");
    FvaduC f;
    f.Load();
    // The blanks around the path must be dropped: gBackup is compared with the bare path below.
    f.Text1->setPlainText(" " + cible + " ");
    // The box starts checked, so one click unchecks it and the saved setting becomes "NON".
    f.Rappel->click();
    f.Sauvegarder_Click();
    EXPECT_EQ(testsupport::EmpreinteDonnees(cible), testsupport::EmpreinteDonnees(fichier));
    EXPECT_FALSE(f.estCharge());
    EXPECT_EQ(gModifBase, "0");
    EXPECT_EQ(gBackup, cible);
    EXPECT_EQ(gRapSauv, "NON");
    EXPECT_EQ(Fichiers("copie"), QStringList{"copie.MBk"});
    {
        // gCnx is still open on the cellar when the copy is made. Finding its last row here proves
        // that the copy includes what that connection wrote.
        adodb::Connection c;
        c.Open(cible);
        EXPECT_EQ(c.Scalar("SELECT x FROM Note").toString(), "dernier ajout");
    }

    // An existing target: replaced after Yes only.
    folder->write("copie.MBk", "an older backup");
    // No comes first because it must leave the older backup in place, which is what makes the
    // question come up again for Yes.
    for (int reponse : {ui::vbNo, ui::vbYes}) {
        gModifBase = "S";
        FvaduC g;
        g.Load();
        g.Text1->setPlainText(cible);
        ui::ModalScript script;
        script.message(reponse, "copie.MBk already exists", [](const ui::ModalCall& c) {
            // The second button, No, is the default, so pressing Enter without reading does not
            // replace a backup.
            EXPECT_EQ(c.style, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        });
        g.Sauvegarder_Click();
        EXPECT_EQ(g.estCharge(), reponse == ui::vbNo);
        EXPECT_EQ(gModifBase, reponse == ui::vbNo ? "S" : "0");
        if (reponse == ui::vbNo)
            EXPECT_EQ(Contenu(cible), QByteArray("an older backup"));
        else
            EXPECT_EQ(testsupport::EmpreinteDonnees(cible), testsupport::EmpreinteDonnees(fichier));
    }
}

TEST_F(FvaduCTest, RefusedTargetsKeepTheWindowAndTheState)
{
    QDir(folder->path()).mkdir("dossier");
    // The link has another name but leads to the data file, so comparing the paths as text would
    // not be enough to refuse it.
    QFile::link(fichier, folder->file("lien.mdb"));
    struct Cas {
        QString cible, message;
    };
    // Each target is paired with a part of the message it must raise. Blanks and a line break
    // count as no name, a line break inside a name is refused as well, and a drive letter gives
    // the disk error instead of creating a file of that name.
    const Cas cas[] = {
        {fichier, "cannot receive its own backup"},
        {folder->file("lien.mdb"), "cannot receive its own backup"},
        {folder->file("Syst.Mda"), "cannot receive its own backup"},
        {"A:\\CAVE.MBK", "(error 71: Disk not ready)"},
        {"", "(error 52: Bad file name)"},
        {"  ", "(error 52: Bad file name)"},
        {"  \n", "(error 52: Bad file name)"},
        {folder->file("co\npie.MBk"), "(error 52: Bad file name)"},
        {"relative.mbk", "whole path from the root folder, for example /home/me/relative.mbk."},
        {folder->file("dossier"), "(error 75: "},
        {folder->file("nulle-part/copie.MBk"), "(error 76: Path not found)"},
    };
    // The bytes are kept from before the refusals, to show afterwards that none of them touched
    // the cellar.
    const QByteArray donnees = Contenu(fichier);
    FvaduC f;
    f.Load();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cible.toStdString());
        f.Text1->setPlainText(c.cible);
        ui::ModalScript script;
        script.message(ui::vbOK, c.message);
        f.Sauvegarder_Click();
        EXPECT_TRUE(f.estCharge());
        EXPECT_EQ(gModifBase, "S");
        EXPECT_EQ(gBackup, "");
    }
    EXPECT_EQ(Contenu(fichier), donnees);
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Note").toInt(), 1);
    // Nothing written, where the relative names would have gone either.
    EXPECT_FALSE(QFileInfo::exists("relative.mbk"));
    EXPECT_FALSE(QFileInfo::exists("\n"));
    EXPECT_EQ(Fichiers("co"), QStringList{});

    // The description of the error is in the user's language too.
    gFicLang = folder->file("French.lang");
    FvaduCQ q;
    q.Load();
    q.Text1->setPlainText(folder->file("nulle-part/copie.MBk"));
    ui::ModalScript script;
    script.message(ui::vbOK, "(erreur 76 : Chemin introuvable)");
    q.Sauvegarder_Click();
    EXPECT_TRUE(q.estCharge());
}

TEST_F(FvaduCTest, AFailedCopyIsReportedAndKeepsTheState)
{
    // The file exists and can be read but is no database, so the target passes its checks and the
    // failure comes from the copy itself.
    folder->write("pas-une-base.mdb", QByteArray(20000, 'x'));
    gFicPath = folder->file("pas-une-base.mdb");
    // The windows differ in type, so functions build them and return both through a pointer to the
    // base class.
    const std::function<std::unique_ptr<FvaduC>()> fenetres[] = {[] { return std::make_unique<FvaduC>(); },
                                                                 [] { return std::make_unique<FvaduCQ>(); }};
    const char* modules[] = {"FVaduC", "FvaduCQ"};
    for (int i = 0; i < 2; ++i) {
        auto f = fenetres[i]();
        f->Load();
        f->Text1->setPlainText(folder->file("copie.MBk"));
        ui::ModalScript script;
        script.window("Fvadu20", {});
        f->Sauvegarder_Click();
        // The copying is common to both windows, but the error must carry the module name of the
        // one that was open, spelled as in the list above.
        EXPECT_EQ(gErreur.Module, modules[i]);
        EXPECT_EQ(gErreur.Procedure, "CopyFile");
        EXPECT_EQ(gErreur.Comment, "Sauvegarde");
        EXPECT_TRUE(f->estCharge());
        EXPECT_EQ(gModifBase, "S");
        EXPECT_EQ(gBackup, "");
        EXPECT_TRUE(Fichiers("copie").isEmpty());
    }
}

TEST_F(FvaduCTest, WaysOutGiveTheBackupState)
{
    // etat is the value gModifBase must have once the window is gone.
    struct Cas {
        bool offre;  // FvaduCQ rather than FvaduC
        std::function<void(FvaduC*)> action;
        const char* etat;
    };
    const Cas cas[] = {
        // After the backup command, changes not backed up stay to be offered at quit.
        {false, [](FvaduC* f) { f->Annuler_Click(); }, "1"},
        {true, [](FvaduC* f) { f->Annuler_Click(); }, "a"},
        {true, [](FvaduC* f) { static_cast<FvaduCQ*>(f)->Abandonner_Click(); }, "0"},
        {true, [](FvaduC* f) { f->close(); }, "Q"},
        {false, [](FvaduC* f) { f->close(); }, "1"},
    };
    for (const Cas& c : cas) {
        // The starting value matters for closing FvaduCQ, which must leave the "Q" as it was; the
        // other ways out write a value of their own.
        gModifBase = c.offre ? "Q" : "S";
        gRapSauv = "OUI";
        gBackup = "/media/cle/cave.MBk";
        const int16_t pile = gNivPile;
        ui::ModalScript script;
        script.window(c.offre ? "FvaduCQ" : "FvaduC", [&](QWidget* w) {
            auto* f = static_cast<FvaduC*>(w);
            // The reminder is toggled before leaving, so "NON" afterwards shows that it is kept
            // whichever way the window closes. The remembered target must not change, since
            // nothing was saved.
            f->Rappel->click();
            c.action(f);
        });
        c.offre ? FvaduCQ::Affiche() : FvaduC::Affiche();
        EXPECT_EQ(gModifBase, c.etat);
        EXPECT_EQ(gRapSauv, "NON");
        EXPECT_EQ(gBackup, "/media/cle/cave.MBk");
        EXPECT_EQ(gNivPile, pile);
    }
}

// Enter is the default button, also in the target box; Escape is Cancel.
TEST_F(FvaduCTest, EnterSavesAndEscapeCancels)
{
    const QString cible = folder->file("clavier.MBk");
    struct Cas {
        bool offre;
        Qt::Key touche;
        const char* etat;
        bool copie;
    };
    // Return is the main key and Enter the one on the keypad; both must save. Escape gives the
    // same states as Annuler_Click in the test above.
    const Cas cas[] = {{true, Qt::Key_Return, "0", true},
                       {false, Qt::Key_Enter, "0", true},
                       {true, Qt::Key_Escape, "a", false},
                       {false, Qt::Key_Escape, "1", false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.touche));
        // Without this the copy of the previous turn would bring up the question about replacing
        // it, and would make the last check true for Escape.
        QFile::remove(cible);
        gModifBase = c.offre ? "Q" : "S";
        ui::ModalScript script;
        script.window(c.offre ? "FvaduCQ" : "FvaduC", [&](QWidget* w) {
            auto* f = static_cast<FvaduC*>(w);
            // Keys reach a window that is shown and active.
            f->show();
            QApplication::setActiveWindow(f);
            f->Text1->setPlainText(cible);
            f->Text1->setFocus();
            QTest::keyClick(f->Text1, c.touche);
            // A QPlainTextEdit normally takes Enter as a new line, so the window has to catch the
            // key before the box does.
            EXPECT_FALSE(f->Text1->toPlainText().contains(u'\n'));
        });
        c.offre ? FvaduCQ::Affiche() : FvaduC::Affiche();
        EXPECT_EQ(gModifBase, c.etat);
        EXPECT_EQ(QFileInfo::exists(cible), c.copie);
    }
}

class FvaduCQTest : public SauvegardeTest {};

TEST_F(FvaduCQTest, GeometryIsKeptUnderItsOwnKeys)
{
    // The position left of the screen is brought back to 0 and the width of 5000 is raised to
    // 7770, while the height of 7020 is accepted as stored. After the move, Unload writes the
    // corrected width over the one saved here.
    Setting_Save(gSetting, "FvaduCqLeft", "-200");
    Setting_Save(gSetting, "FvaduCqWidth", "5000");
    Setting_Save(gSetting, "FvaduCqHeight", "7020");
    FvaduCQ f;
    f.Load();
    EXPECT_EQ(ui::WindowLeftTw(&f), 0);
    EXPECT_EQ(ui::WindowWidthTw(&f), 7770);
    EXPECT_EQ(ui::WindowHeightTw(&f), 7020);
    ui::MoveWindowTw(&f, 300, 450);
    f.Unload();
    EXPECT_EQ(Setting_Get(gSetting, "FvaduCqLeft", ""), "300");
    EXPECT_EQ(Setting_Get(gSetting, "FvaduCqTop", ""), "450");
    EXPECT_EQ(Setting_Get(gSetting, "FvaduCqWidth", ""), "7770");
}

}  // namespace
