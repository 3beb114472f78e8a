// A secured cellar's backup, written by the program beside it, is looked at
// under the workgroup file beside it (the cellar's), never the program
// folder's: its users log in with their passwords at the login window, nobody
// else does, and it stays read only. A backup without a workgroup file beside
// it opens as it always did.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Workgroup.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduU.h"

namespace {

const QString kMdpAdminCave = QStringLiteral("clé admin");
const QString kMdpLeaCave = QStringLiteral("clé léa");
const QString kMdpMarcCave = QStringLiteral("clé marc");
const QString kRefusLoginCave = QStringLiteral("Unknown user or wrong password");
const QString kAvisSauvegardeCave = QStringLiteral("is a backup: it is opened to be looked at only");

// A name and a password typed in the login window, then OK.
struct SaisieLoginCave {
    QString nom;
    QString motPasse;
};

// The cellar's folder: the cellar, its workgroup file (admin with a password,
// lea in a read-and-write group, marc in a read-only one) and the backup the
// program writes beside it. The program folder's workgroup file keeps its
// admin without a password and a user of its own, paul.
class FvaduUTestSauvegarde : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_FICHIER_SEUL("a backup file and the workgroup file beside it");
        m_demande = gDemandeLogin;
        gDemandeLogin = &DemandeLogin;
        dossier = folder->file(QStringLiteral("cave"));
        ASSERT_TRUE(QDir().mkpath(dossier));
        cave = dossier + QStringLiteral("/cave.mdb");
        securite = dossier + u'/' + kSecurite;
        ASSERT_TRUE(QFile::copy(fichier, cave));
        {
            adodb::Workgroup wg;
            wg.Open(securite, true);
            wg.ChangePassword(QStringLiteral("admin"), QString(), kMdpAdminCave);
            testsupport::CompteDansGroupe(wg, QStringLiteral("lea"), kMdpLeaCave, QStringLiteral("Cavistes"),
                                          kDroitsEcriture);
            testsupport::CompteDansGroupe(wg, QStringLiteral("marc"), kMdpMarcCave,
                                          QStringLiteral("Lecteurs"), kDroitsLecture);
        }
        {
            adodb::Workgroup wg;
            wg.Open(folder->file(kSecurite));
            wg.CreateUser(QStringLiteral("paul"), QStringLiteral("clé paul"));
        }
        sauvegarde = CibleSauvegardeDefaut(cave, QStringLiteral("cave.mdb"));
        ASSERT_EQ(sauvegarde, dossier + QStringLiteral("/cave.mbk"));
        CopieBase(cave, sauvegarde);
    }
    void TearDown() override
    {
        if (m_demande.has_value())
            gDemandeLogin = *m_demande;
        BaseTest::TearDown();
    }
    // Opens the backup at that path as a chosen file opens, the session's user
    // and the Login option as given, the login windows answered in turn (a
    // refusal told after each but the last); with `annule` the last login
    // window is cancelled. Whether the program ended.
    bool Ouvre(const QString& chemin, const QString& session, bool login,
               const std::vector<SaisieLoginCave>& saisies, bool annule, const QStringList& avis = {})
    {
        FermeBaseSansErreur();
        gLogin = login;
        gUtilisateur = session;
        gMotPasse = session == u"lea" ? kMdpLeaCave : session == u"marc" ? kMdpMarcCave : QString();
        ui::ModalScript script;
        for (size_t i = 0; i < saisies.size(); ++i) {
            script.window(QStringLiteral("FvaduU"), [s = saisies[i]](QWidget* w) {
                auto* u = static_cast<FvaduU*>(w);
                u->txtUserName->setText(s.nom);
                u->txtPassword->setText(s.motPasse);
                u->OK->click();
            });
            if (i + 1 < saisies.size() || annule)
                script.message(ui::vbOK, kRefusLoginCave);
        }
        if (annule)
            script.window(QStringLiteral("FvaduU"),
                          [](QWidget* w) { static_cast<FvaduU*>(w)->Fermer->click(); });
        for (const QString& a : avis)
            script.message(ui::vbOK, a);
        if (!annule)
            script.message(ui::vbOK, kAvisSauvegardeCave);
        bool fin = false;
        gFicPath = chemin;
        try {
            Ouvrir_Base();
        } catch (const ui::ProgramEnded&) {
            fin = true;
        }
        EXPECT_TRUE(script.done());
        return fin;
    }

    QString dossier, cave, securite, sauvegarde;

private:
    std::optional<bool (*)()> m_demande;
};

TEST_F(FvaduUTestSauvegarde, ItsOwnUsersLookAtItWithTheirPasswordsAndNobodyElse)
{
    const QByteArray empreinte = testsupport::fileHash(sauvegarde);
    struct Cas {
        const char* quoi;
        QString session;  // the user logged in before, on the cellar
        bool login;       // the Login option
        std::vector<SaisieLoginCave> saisies;
        const char* utilisateur;  // nullptr: the login cancelled, the program ends
        const char* niveau;
    };
    const Cas cas[] = {
        {"lea, logged in on the cellar, is not asked again", "lea", true, {}, "lea", "ECR"},
        {"nor is marc", "marc", true, {}, "marc", "LEC"},
        {"lea at the login", "", true, {{"lea", kMdpLeaCave}}, "lea", "ECR"},
        {"a wrong password is asked again",
         "",
         true,
         {{"lea", "clé marc"}, {"marc", kMdpMarcCave}},
         "marc",
         "LEC"},
        {"the cellar's admin with his password", "", true, {{"admin", kMdpAdminCave}}, "admin", "ALL"},
        // Once admin has a password the login is asked, whatever the option.
        {"Login option off", "", false, {{"lea", kMdpLeaCave}}, "lea", "ECR"},
        {"admin without password, and a user of the program folder's, are refused",
         "",
         true,
         {{"admin", ""}, {"paul", "clé paul"}, {"lea", ""}},
         nullptr,
         nullptr},
        {"so is nobody with the Login option off", "", false, {{"admin", ""}}, nullptr, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const bool fin = Ouvre(sauvegarde, c.session, c.login, c.saisies, c.utilisateur == nullptr);
        EXPECT_EQ(fin, c.utilisateur == nullptr);
        if (!c.utilisateur) {
            EXPECT_EQ(gBaseOuverte, 0);
            continue;
        }
        ASSERT_EQ(gBaseOuverte, -1);
        EXPECT_EQ(CheminARetenir(gFicOuvert), sauvegarde);
        EXPECT_EQ(gFicSyst, securite);
        EXPECT_EQ(gUtilisateur, c.utilisateur);
        EXPECT_EQ(gDroits, c.niveau);
        // Looked at only: the connection writes nothing into it.
        EXPECT_FALSE(EcritureCave());
        EXPECT_NE(testsupport::errorOf([] { gCnx->Execute(QStringLiteral("DELETE FROM Pays")); }), 0);
        FermeBaseSansErreur();
        EXPECT_EQ(testsupport::fileHash(sauvegarde), empreinte);
    }
}

// Copied away from its workgroup file, a backup is the program folder's to
// secure, as before: nobody logs in with the Login option off, and its admin
// without a password with it on.
TEST_F(FvaduUTestSauvegarde, ABackupWithoutAWorkgroupFileBesideItOpensAsBefore)
{
    ASSERT_TRUE(QDir().mkpath(folder->file(QStringLiteral("ailleurs"))));
    const QString seule = folder->file(QStringLiteral("ailleurs/cave.mbk"));
    ASSERT_TRUE(QFile::copy(sauvegarde, seule));
    struct Cas {
        bool login;
        std::vector<SaisieLoginCave> saisies;
        const char* utilisateur;
        const char* niveau;
    };
    const Cas cas[] = {
        {false, {}, "", "ALL"},
        {true, {{"lea", kMdpLeaCave}, {"admin", ""}}, "admin", "ALL"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.login ? "Login option on" : "Login option off");
        EXPECT_FALSE(Ouvre(seule, QString(), c.login, c.saisies, false));
        ASSERT_EQ(gBaseOuverte, -1);
        EXPECT_EQ(CheminARetenir(gFicOuvert), seule);
        EXPECT_EQ(gFicSyst, folder->file(kSecurite));
        EXPECT_EQ(gUtilisateur, c.utilisateur);
        EXPECT_EQ(gDroits, c.niveau);
        EXPECT_FALSE(EcritureCave());
    }
}

// The workgroup file beside a backup is held to the cellar's rules: one that
// cannot serve keeps the backup closed (the program folder's never stands in
// for it), and the administrator is told when others may write it.
TEST_F(FvaduUTestSauvegarde, ItsWorkgroupFileIsHeldToTheCellarsRules)
{
    // Others may write it: the cellar's administrator is told, naming the backup.
    ASSERT_EQ(::chmod(QFile::encodeName(securite).constData(), 0666), 0);
    const QString ouvert = "The workgroup file " + securite +
                           ", which keeps the users and rights of the cellar " + sauvegarde +
                           ", may be written by every user";
    EXPECT_FALSE(Ouvre(sauvegarde, QString(), true, {{"admin", kMdpAdminCave}}, false, {ouvert}));
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gDroits, "ALL");
    FermeBaseSansErreur();

    // Not a workgroup file: refused, nothing opens, nothing is asked.
    ASSERT_TRUE(QFile::remove(securite));
    folder->write(QStringLiteral("cave/") + kSecurite, "not a workgroup file");
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "The workgroup file " + securite + " beside the cellar cannot be used",
                       [this](const ui::ModalCall& m) { EXPECT_TRUE(m.text.contains(sauvegarde)); });
        gLogin = false;
        gUtilisateur.clear();
        gFicPath = sauvegarde;
        Ouvrir_Base();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_FALSE(gCnx);
}

}  // namespace
