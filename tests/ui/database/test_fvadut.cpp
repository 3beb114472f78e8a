/*
 * Exercises the account window FvaduT and its name dialog FvaduV on a temporary cellar and its
 * workgroup file. A test prepares users and groups through gSecurite, works the lists, options and
 * buttons of the window, then reads the result back from gSecurite. Making or deleting an account
 * takes effect at once, whereas memberships and levels wait for Apply or OK. FvaduV hands its
 * answer over in the globals gNouvNom and gNouvMotPasse, and gGroupe tells it whether a group or a
 * user is being named.
 */
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "NouveauCompte.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduV.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Workgroup.h"
#include "platform/vb/Error.h"

namespace {

// The order shown is kept, so comparing the result with a list checks the sorting as well.
QStringList Entrees(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

QStringList Entrees(const QListWidget* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->item(i)->text();
    return l;
}

using testsupport::RepondNouveauCompte;

// The name has to match exactly, capitals included. An ASSERT leaves just this helper, so a
// missing name marks the test as failed and the caller goes on with the old choice.
void Choisit(QComboBox* c, const QString& nom)
{
    const int i = c->findText(nom);
    ASSERT_GE(i, 0) << nom.toStdString();
    c->setCurrentIndex(i);
}

class UtilisateursTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Ouvrir_Tables();
    }
    void TearDown() override
    {
        // Some tests turn gLogin on to log a user in, and the next test must start without it.
        gLogin = false;
        BaseTest::TearDown();
    }
};

class FvaduTTest : public UtilisateursTest {};

TEST_F(FvaduTTest, ListsTheAccountsAndGuardsTheBuiltInOnes)
{
    // Creator and Engine are made here so that their absence from the list means something. The
    // names are out of order and differ in capitals: the list must give admin, Bob, zoe, where a
    // plain comparison of characters would put Bob first.
    for (const char* nom : {"zoe", "Creator", "Bob", "Engine"})
        gSecurite->CreateUser(nom, "x");
    gSecurite->CreateGroup("Caviste");
    FvaduT f;
    f.Load();
    EXPECT_EQ(Entrees(f.LUsr), QStringList({"admin", "Bob", "zoe"}));
    // List1 keeps the order of the workgroup, while LGrp is sorted by name.
    EXPECT_EQ(Entrees(f.List1), gSecurite->Groups());
    EXPECT_EQ(Entrees(f.LGrp), QStringList({"Admins", "Caviste", "Users"}));
    EXPECT_EQ(f.page(), 1);
    EXPECT_FALSE(f.Fram1[0]->isHidden());
    EXPECT_TRUE(f.Fram1[1]->isHidden());
    EXPECT_FALSE(f.Apply->isEnabled());
    // The first user is chosen, with its groups.
    EXPECT_EQ(f.Label6->text(), "admin");
    EXPECT_EQ(Entrees(f.List2), QStringList({"Admins", "Users"}));
    // The user admin and the group Users cannot be deleted, so their buttons stay off; accounts
    // made by hand turn them on.
    EXPECT_FALSE(f.SUsr->isEnabled());
    Choisit(f.LUsr, "Bob");
    EXPECT_TRUE(f.SUsr->isEnabled());
    EXPECT_FALSE(f.SGrp->isEnabled());
    Choisit(f.LGrp, "Caviste");
    EXPECT_TRUE(f.SGrp->isEnabled());
    Choisit(f.LGrp, "Users");
    EXPECT_FALSE(f.SGrp->isEnabled());

    const QStringList tables = TablesDroits();
    EXPECT_TRUE(tables.contains("Client"));
    EXPECT_TRUE(tables.contains("Setting"));
    EXPECT_GE(tables.size(), 28);
    for (const QString& t : tables)
        EXPECT_FALSE(t.startsWith("MSys"));
}

TEST_F(FvaduTTest, AGroupMadeOrDeletedIsOfferedToTheUsersAtOnce)
{
    gSecurite->CreateUser("marie", "x");
    gSecurite->CreateGroup("Vieux");
    // The membership is there so that deleting Vieux has something to undo: marie must be left
    // with Users alone.
    gSecurite->AddMember("marie", "Vieux");
    FvaduT f;
    f.Load();
    f.Tab1->setCurrentIndex(1);
    {
        ui::ModalScript script;
        script.window("FvaduV", [](QWidget* w) {
            EXPECT_EQ(NomIntitule(w), "New group");
            RepondNouveauCompte("Lecteurs")(w);
        });
        f.NGrp->click();
    }
    Choisit(f.LGrp, "Vieux");
    f.SGrp->click();
    f.Tab1->setCurrentIndex(0);
    Choisit(f.LUsr, "marie");
    // The new group comes last, after the built-in ones, which is why row 2 is chosen below.
    EXPECT_EQ(Entrees(f.List1), QStringList({"Admins", "Users", "Lecteurs"}));
    EXPECT_EQ(Entrees(f.List2), QStringList({"Users"}));
    // The new group joins a user at once.
    f.List1->setCurrentRow(2);
    // Inscr changes the list in the window; the membership reaches the workgroup with Apply.
    f.Inscr->click();
    f.Apply->click();
    EXPECT_EQ(gSecurite->GroupsOf("marie"), QStringList({"Users", "Lecteurs"}));
    f.Ann_Click();
}

TEST_F(FvaduTTest, ApplyWritesTheLevelOnEveryTable)
{
    struct Cas {
        int option;
        qint32 lu;  // read back on each table
        const char* niveau;
    };
    // The reading level is compared with kDroitsLectureLus, since what is read back for it is not
    // named by the constant used to set it, kDroitsLecture.
    const Cas cas[] = {{1, kDroitsLectureLus, "LEC"}, {2, kDroitsEcriture, "ECR"}, {3, kDroitsAdmin, "ADM"}};
    for (const Cas& c : cas) {
        const QString groupe = QString("Groupe%1").arg(c.option);
        FvaduT f;
        f.Load();
        f.Tab1->setCurrentIndex(1);
        ui::ModalScript script;
        script.window("FvaduV", RepondNouveauCompte(groupe));
        f.NGrp->click();
        EXPECT_EQ(f.LGrp->currentText(), groupe);
        EXPECT_TRUE(f.Option4->isChecked());  // no right yet
        EXPECT_FALSE(f.Apply->isEnabled());
        QRadioButton* options[] = {f.Option1, f.Option2, f.Option3};
        // Options are numbered from 1 and the array from 0.
        options[c.option - 1]->click();
        EXPECT_TRUE(f.Apply->isEnabled());
        // The administrators' level is asked once, naming the group.
        if (c.option == 3)
            script.message(ui::vbYes, QString("\"%1\" administrators").arg(groupe));
        f.OK_Click();
        EXPECT_TRUE(script.done());
        EXPECT_FALSE(f.estCharge());

        // The table Setting gets the writing rights at all three levels, so even a group that may
        // only read has them there.
        for (const QString& table : TablesDroits())
            EXPECT_EQ(gSecurite->GetPermissions(groupe, table), table == "Setting" ? kDroitsEcriture : c.lu)
                << table.toStdString();

        // Chosen again, the group shows its level; a member gets it when logging in.
        FvaduT g;
        g.Load();
        g.Tab1->setCurrentIndex(1);
        Choisit(g.LGrp, groupe);
        EXPECT_TRUE(QList<QRadioButton*>({g.Option1, g.Option2, g.Option3})[c.option - 1]->isChecked());
        EXPECT_FALSE(g.Apply->isEnabled());
        g.Ann_Click();
        const QString membre = QString("membre%1").arg(c.option);
        gSecurite->CreateUser(membre, "");
        // A new account belongs to Users from the start. It is taken out so that the level found
        // at login comes from the tested group alone.
        gSecurite->RemoveMember(membre, "Users");
        gSecurite->AddMember(membre, groupe);
        gLogin = true;
        gUtilisateur = membre;
        // Works out gDroits from the user named in gUtilisateur, with gLogin on.
        SetUserRights();
        EXPECT_EQ(gDroits, c.niveau);
    }
}

// Every right each group holds on every table of the walk.
QStringList DroitsDesGroupes()
{
    // One text for each pair of group and table, in the order of the lists. Two snapshots are
    // equal when no right, group or table has changed between them.
    QStringList l;
    for (const QString& groupe : gSecurite->Groups())
        for (const QString& table : TablesDroits())
            l << QString("%1 %2 %3").arg(groupe, table).arg(gSecurite->GetPermissions(groupe, table));
    return l;
}

TEST_F(FvaduTTest, EachGroupShowsItsOwnLevelAndOkWithNothingChangedWritesNothing)
{
    gSecurite->CreateGroup("Lecteurs");
    gSecurite->CreateGroup("Bizarre");
    // The rights are set directly, without the window, so the test shows that it recognises a
    // level it did not write.
    for (const QString& table : TablesDroits())
        gSecurite->SetPermissions("Lecteurs", table, adodb::adPermObjTable, adodb::adAccessSet, kDroitsLecture);
    // Rights that make no level of the window: read and insert, on "Client".
    gSecurite->SetPermissions("Bizarre", "Client", adodb::adPermObjTable, adodb::adAccessSet,
                              adodb::adRightRead | adodb::adRightInsert);
    const QStringList avant = DroitsDesGroupes();
    const struct {
        const char* groupe;
        int option;  // 0: none shown
    } cas[] = {{"Users", 4}, {"Admins", 3}, {"Lecteurs", 1}, {"Bizarre", 0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.groupe);
        // A script with no answer in it: no dialog is expected during this turn.
        ui::ModalScript aucunMessage;
        FvaduT f;
        f.Load();
        f.Tab1->setCurrentIndex(1);
        Choisit(f.LGrp, c.groupe);
        const QRadioButton* options[] = {f.Option1, f.Option2, f.Option3, f.Option4};
        // Button i stands for option i + 1. With option 0 the comparison is false for all four, so
        // rights that fit no level must leave every button unchecked instead of showing the
        // nearest one.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(options[i]->isChecked(), i + 1 == c.option) << i + 1;
        EXPECT_FALSE(f.Apply->isEnabled());
        f.OK_Click();
        EXPECT_FALSE(f.estCharge());
        EXPECT_EQ(DroitsDesGroupes(), avant);
    }
    // The level chosen again before Apply: nothing to write either.
    ui::ModalScript aucunMessage;
    FvaduT f;
    f.Load();
    f.Tab1->setCurrentIndex(1);
    Choisit(f.LGrp, "Lecteurs");
    // Going to another level and back ends where it started, so Apply must find no difference and
    // turn itself off without writing.
    f.Option2->click();
    f.Option1->click();
    f.Apply_Click();
    EXPECT_FALSE(f.Apply->isEnabled());
    EXPECT_EQ(DroitsDesGroupes(), avant);
    // "No access" takes every right away.
    f.Option4->click();
    f.OK_Click();
    EXPECT_EQ(NiveauDeDroits(gSecurite->GetPermissions("Lecteurs", "Client")), 4);
    EXPECT_EQ(gSecurite->GetPermissions("Lecteurs", "Pays"), adodb::adRightNone);
}

TEST_F(FvaduTTest, NoAdministratorsWithoutAYesNamingTheGroup)
{
    const QStringList avant = DroitsDesGroupes();
    FvaduT f;
    f.Load();
    f.Tab1->setCurrentIndex(1);
    Choisit(f.LGrp, "Users");
    f.Option3->click();
    {
        ui::ModalScript script;
        script.message(ui::vbNo, "\"Users\" administrators");
        f.OK_Click();
        EXPECT_TRUE(script.done());
    }
    // Nothing written, the window open, the group's own level shown again.
    EXPECT_TRUE(f.estCharge());
    EXPECT_TRUE(f.Option4->isChecked());
    EXPECT_EQ(DroitsDesGroupes(), avant);
    {
        // After the refusal the window shows the group's stored level again, so this second OK has
        // nothing to ask or write and simply closes.
        ui::ModalScript aucunMessage;
        f.OK_Click();
    }
    EXPECT_FALSE(f.estCharge());
    EXPECT_EQ(DroitsDesGroupes(), avant);
}

TEST_F(FvaduTTest, NewUsersAndMemberships)
{
    gSecurite->CreateGroup("Passager");
    FvaduT f;
    f.Load();
    {
        ui::ModalScript script;
        script.window("FvaduV", RepondNouveauCompte("marie", "secret"));
        f.NUsr->click();
    }
    // The dialog alone has created the account; Apply has not been pressed yet.
    ASSERT_TRUE(gSecurite->UserExists("marie"));
    EXPECT_NO_THROW(gSecurite->Authenticate("marie", "secret"));
    EXPECT_EQ(f.LUsr->currentText(), "marie");
    EXPECT_EQ(Entrees(f.List2), QStringList{"Users"});
    // The user holds no right in its own name. What it may do comes through its groups.
    for (const QString& table : TablesDroits())
        EXPECT_EQ(gSecurite->GetPermissions("marie", table), adodb::adRightNone);

    // The row is looked up by name, since the place of a group depends on which others exist.
    f.List1->setCurrentRow(f.List1->row(f.List1->findItems("Admins", Qt::MatchExactly).first()));
    f.Inscr_Click();
    f.Inscr_Click();  // already listed: nothing more
    // The list now reads Users, Admins, so row 0 is Users and taking it out leaves Admins.
    f.List2->setCurrentRow(0);
    f.DesInscr_Click();
    EXPECT_EQ(Entrees(f.List2), QStringList{"Admins"});
    EXPECT_TRUE(f.Apply->isEnabled());
    f.Apply_Click();
    EXPECT_EQ(gSecurite->GroupsOf("marie"), QStringList{"Admins"});
    EXPECT_FALSE(f.Apply->isEnabled());

    // A group deleted meanwhile: the membership cannot be written and the user is told.
    gSecurite->DeleteGroup("Passager");
    f.List1->setCurrentRow(f.List1->row(f.List1->findItems("Passager", Qt::MatchExactly).first()));
    f.Inscr_Click();
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "memberships of marie could not be written");
        f.Apply_Click();
    }
    // Apply stays on because the change was not written, but the list goes back to the stored
    // memberships.
    EXPECT_TRUE(f.Apply->isEnabled());
    EXPECT_EQ(Entrees(f.List2), QStringList{"Admins"});  // what the file holds

    f.SUsr->click();
    EXPECT_FALSE(gSecurite->UserExists("marie"));
    EXPECT_EQ(f.LUsr->findText("marie"), -1);
    // No other user is chosen in place of the deleted one, so a second click cannot delete the
    // neighbour.
    EXPECT_EQ(f.LUsr->currentIndex(), -1);
    EXPECT_FALSE(f.SUsr->isEnabled());
}

TEST_F(FvaduTTest, PasswordChangeIsTypedTwice)
{
    gSecurite->CreateUser("paul", "ancien");
    FvaduT f;
    f.Load();
    Choisit(f.LUsr, "paul");
    f.Tab1->setCurrentIndex(2);
    EXPECT_EQ(f.Label6->text(), "paul");
    struct Cas {
        const char *ancien, *nouveau, *confirmation, *message;
    };
    // Each case has a single fault. In the first the old password is right and the two new ones
    // differ by one capital; in the second the new ones agree and the old one is wrong.
    const Cas refus[] = {{"ancien", "nouveau", "Nouveau", "new password and its confirmation differ"},
                         {"faux", "nouveau", "nouveau", "old password is not correct"}};
    for (const Cas& c : refus) {
        f.PswdA->setText(c.ancien);
        f.PswdN->setText(c.nouveau);
        f.PswdC->setText(c.confirmation);
        ui::ModalScript script;
        script.message(ui::vbOK, c.message);
        f.OK_Click();
        EXPECT_TRUE(f.estCharge());
        EXPECT_NO_THROW(gSecurite->Authenticate("paul", "ancien"));
    }
    f.PswdA->setText("ancien");
    f.PswdN->setText("nouveau");
    f.PswdC->setText("nouveau");
    f.OK_Click();
    EXPECT_FALSE(f.estCharge());

    // The file itself holds the change: a login with the new password works.
    DB_Close();
    gSecurite.reset();
    adodb::Workgroup wg;
    wg.Open(folder->file("system.mdw"));
    EXPECT_NO_THROW(wg.Authenticate("paul", "nouveau"));
    // The number of the error is checked and not just that one is thrown: a file that failed to
    // open would raise another.
    try {
        wg.Authenticate("paul", "ancien");
        ADD_FAILURE() << "the old password still works";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, vb::ErrDbAuthentication);
    }
    gLogin = true;
    gUtilisateur = "paul";
    gMotPasse = "nouveau";
    // Runs the program's own opening with the new login; gBaseOuverte is -1, the Visual Basic
    // True, when the cellar is open.
    zzInitvadu();
    EXPECT_EQ(gBaseOuverte, -1);
}

// The password captions are whole in every language, their boxes after them on the page.
TEST_F(FvaduTTest, ThePasswordCaptionsAreWhole)
{
    for (const char* langue : {"French.lang", "Spanish.lang", "English.lang"}) {
        SCOPED_TRACE(langue);
        // The language is set before Load, because the captions take their text, and so their
        // width, from this file.
        gFicLang = folder->file(langue);
        FvaduT f;
        f.Load();
        f.Tab1->setCurrentIndex(2);
        const std::pair<QLabel*, QLineEdit*> lignes[] = {
            {f.Label7, f.PswdA}, {f.Label8, f.PswdN}, {f.Label9, f.PswdC}};
        for (const auto& [etiquette, boite] : lignes) {
            // A label narrower than its size hint would cut its text. The box must then start to
            // the right of the caption and end within the page, whatever the length of the words.
            EXPECT_GE(etiquette->width(), etiquette->sizeHint().width()) << etiquette->text().toStdString();
            EXPECT_GT(boite->x(), etiquette->geometry().right());
            EXPECT_LE(boite->geometry().right(), boite->parentWidget()->width());
            EXPECT_GT(boite->width(), 0);
        }
        f.Unload();
    }
}

class FvaduVTest : public UtilisateursTest {};

TEST_F(FvaduVTest, NewNameDialogChecksItsInput)
{
    // One set of input with what must come of it. The last two fields are the values handed to the
    // caller, empty after a refusal.
    struct Cas {
        const char* groupe;
        const char *nom, *motPasse, *confirmation;
        const char* message;  // empty: accepted
        int focus;            // box that gets the focus after the message
        const char *nomRendu, *motPasseRendu;
    };
    // The name and password are trimmed, so " pw " agrees with "pw" and a confirmation of one
    // blank counts as none. Capitals matter: "Secret" and "secret" differ. A user may have no
    // password if both boxes are empty, but a confirmation without a password is refused. A group
    // needs just a name.
    const Cas cas[] = {
        {"", "   ", "", "", "Please type a name.", 1, "", ""},
        {"", "bob", "", "pw", "Please type the password.", 2, "", ""},
        {"", "bob", "pw", " ", "again to confirm", 3, "", ""},
        {"", "bob", "Secret", "secret", "confirmation differ", 2, "", ""},
        {"", " bob ", " pw ", "pw", "", 0, "bob", "pw"},
        {"", "bob", "", "", "", 0, "bob", ""},
        {"Group", "Cavistes", "", "", "", 0, "Cavistes", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Chosen before Load, which sets the title and hides the password box for a group.
        gGroupe = c.groupe;
        FvaduV v;
        v.Load();
        EXPECT_EQ(NomIntitule(&v), gGroupe == "Group" ? "New group" : "New user");
        EXPECT_EQ(v.Text2->isHidden(), gGroupe == "Group");
        v.Text1->setText(c.nom);
        v.Text2->setText(c.motPasse);
        v.Text3->setText(c.confirmation);
        ui::ModalScript script;
        if (*c.message)
            script.message(ui::vbOK, c.message);
        v.OK_Click();
        EXPECT_EQ(v.estCharge(), *c.message != 0);
        // After a refusal both globals must be empty, so that a caller reading them has nothing to
        // create.
        EXPECT_EQ(gNouvNom, c.nomRendu);
        EXPECT_EQ(gNouvMotPasse, c.motPasseRendu);
        if (*c.message) {
            QLineEdit* boites[] = {v.Text1, v.Text2, v.Text3};
            // focusWidget gives the child that last asked for the focus, which works although the
            // window is neither shown nor active.
            EXPECT_EQ(v.focusWidget(), boites[c.focus - 1]);
        }
        if (QString(c.message).contains("differ")) {
            // The confirmation is emptied and the focus goes to the password, so that both are
            // typed again.
            EXPECT_EQ(v.Text3->text(), "");
        }
    }
    // Cancelled after a success: nothing to create.
    gGroupe.clear();
    ui::ModalScript script;
    script.window("FvaduV", [](QWidget* w) { static_cast<FvaduV*>(w)->Ann_Click(); });
    FvaduV::Affiche(nullptr);
    // The last case left "Cavistes" in gNouvNom, so an empty name here shows that cancelling
    // clears it.
    EXPECT_EQ(gNouvNom, "");
}

}  // namespace
