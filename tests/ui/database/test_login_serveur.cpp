// A cellar on the run's server that keeps accounts: the login is the
// server's. The program opens it as the role of the user named at the login,
// the access level from what the server lets that role do; the accounts
// window works on the server's roles, for its administrators only.
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "../../support/Relais.h"  // bench/ holds another Relais.h
#include "CatalogueComptes.h"
#include "DbSupport.h"
#include "MotsDePasseServeur.h"
#include "ServeurPg.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Entree.h"
#include "db/access/Sortie.h"
#include "db/cellar/Copie.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduU.h"
#include "ui/database/FvaduV.h"

using testsupport::ServeurPg;

namespace {

const QString kMdpLea = QStringLiteral("Sésame 1");
const QString kMdpPaul = QStringLiteral("Paul à 2");
const QString kMdpRose = QStringLiteral("Rose 3");

// The logins the test types, in order; a login asked beyond them is a failure.
std::deque<std::pair<QString, QString>> g_logins;
QStringList g_proposes;  // the name proposed at each login asked

bool LoginScripte()
{
    g_proposes << NomLoginPropose();
    if (g_logins.empty()) {
        ADD_FAILURE() << "a login was asked";
        return false;
    }
    gUtilisateur = g_logins.front().first;
    gMotPasse = g_logins.front().second;
    g_logins.pop_front();
    return true;
}

// The login window, answered with a name and a password.
std::function<void(QWidget*)> Tape(const QString& nom, const QString& motPasse)
{
    return [=](QWidget* w) {
        auto* u = static_cast<FvaduU*>(w);
        u->txtUserName->setText(nom);
        u->txtPassword->setText(motPasse);
        u->OK_Click();
    };
}

// The sample cellar copied to the run's server with its first administrator
// Lea, then, made by the server's superuser through the cellar's accounts:
// Paul in "Cavistes" (read and write) and Rose in "Lecteurs" (read only).
class LoginServeur : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_EXIGE_POSTGRESQL();
        const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
        testsupport::CopieBaseExemple(*folder, exemple);
        base = ServeurPg::Commun().nouvelleBase(QStringLiteral("login"));
        ASSERT_FALSE(base.isEmpty()) << ServeurPg::Commun().raison().toStdString();
        adresseSu = testsupport::AdresseCave(base);
        OptionsCopie options;
        options.administrateur = QStringLiteral("Lea");
        options.motDePasse = kMdpLea;
        const ResultatCopie copie = CopieCave(exemple, adresseSu, {}, options);
        ASSERT_EQ(copie.issue, ResultatCopie::Issue::Faite) << copie.detail.toStdString();
        prefixe = adodb::pg::RolePrefix(testsupport::NomBase(base));

        su.Open(base);
        adodb::Workgroup comptes;
        comptes.Use(std::make_unique<adodb::pg::Roles>(su));
        const struct {
            const char* nom;
            const QString& motPasse;
            const char* groupe;
            qint32 niveau;
        } gens[] = {{"Paul", kMdpPaul, "Cavistes", kDroitsEcriture}, {"Rose", kMdpRose, "Lecteurs", kDroitsLecture}};
        for (const auto& g : gens)
            testsupport::CompteDansGroupe(comptes, QString::fromUtf8(g.nom), g.motPasse, QString::fromUtf8(g.groupe),
                                          g.niveau);
        g_logins.clear();
        g_proposes.clear();
        gDemandeLogin = &LoginScripte;
    }
    void TearDown() override
    {
        gDemandeLogin = nullptr;
        gRetientMotDePasse = false;
        DB_Close();
        su.Close();
        BaseTest::TearDown();
        if (!base.isEmpty())
            ServeurPg::Commun().supprimeBase(base);
    }
    // The cellar's address as a user of it writes it: his role.
    QString AdresseDe(const QString& compte) const
    {
        adodb::ServerAddress a = *adodb::ReadServerAddress(adresseSu);
        a.user = adodb::pg::RoleName(prefixe, compte);
        return adodb::WriteServerAddress(a);
    }
    // Opens the cellar at that address as a chosen cellar opens, nobody logged in before.
    void Ouvre(const QString& adr)
    {
        DB_Close();
        gUtilisateur.clear();
        gMotPasse.clear();
        gFicPath = adr;
        gErreur = {};
        Ouvrir_Base();
    }
    QString RoleConnecte() { return gCnx->Scalar(QStringLiteral("SELECT current_user")).toString(); }

    QString base;
    QString adresseSu;
    QString prefixe;
    adodb::pg::Connection su;  // the server's superuser, on the cellar's database
};

TEST_F(LoginServeur, ALoginAsAnAccountOpensTheCellarAsItsRoleWithItsGroupsLevel)
{
    const struct {
        const char* compte;
        const QString& motPasse;
        const char* droits;
        bool ecriture;
    } cas[] = {{"Lea", kMdpLea, "ADM", false}, {"Paul", kMdpPaul, "ECR", true}, {"Rose", kMdpRose, "LEC", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.compte);
        const QString compte = QString::fromUtf8(c.compte);
        g_proposes.clear();
        g_logins = {{compte, c.motPasse}};
        ui::ModalScript aucunMessage;
        Ouvre(AdresseDe(compte));
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        // The login proposes the account of the address, and is asked once.
        EXPECT_EQ(g_proposes, QStringList{compte.toLower()});
        EXPECT_EQ(RoleConnecte(), adodb::pg::RoleName(prefixe, compte));
        EXPECT_EQ(gDroits, QLatin1String(c.droits));
        EXPECT_EQ(EcritureCave(), c.ecriture);
        EXPECT_EQ(DroitEcriture(QStringLiteral("Entree")), c.ecriture);
        // The accounts are the server's; the password is in no address.
        ASSERT_TRUE(gSecurite && gSecurite->IsOpen());
        EXPECT_TRUE(gSecurite->UserExists(QStringLiteral("Rose")));
        EXPECT_EQ(gFicSyst, gFicOuvert);
        EXPECT_FALSE(gCnx->File().contains(c.motPasse));
        EXPECT_FALSE(gFicOuvert.contains(c.motPasse));
    }

    // The cellar's owner (here the server's superuser) opens it as himself, without a login.
    g_logins.clear();
    g_proposes.clear();
    Ouvre(adresseSu);
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_TRUE(g_proposes.isEmpty());
    EXPECT_EQ(gDroits, "ALL");
    EXPECT_TRUE(gUtilisateur.isEmpty());
    // Its accounts serve to change user.
    ASSERT_TRUE(gSecurite && gSecurite->IsOpen());
    EXPECT_TRUE(gSecurite->UserExists(QStringLiteral("Paul")));
}

TEST_F(LoginServeur, AWrongPasswordOrAnUnknownUserIsRefusedAndAskedAgain)
{
    const QString paul = AdresseDe(QStringLiteral("Paul"));
    testsupport::PasswordsChecked verifies(ServeurPg::Commun().connexion(), testsupport::NomBase(base));
    if (!verifies.on())
        GTEST_SKIP() << "the server's client rules cannot be written here";
    // The server reads its rules again a moment after being asked.
    for (int i = 0; i < 100 && adodb::pg::CheckLogin(paul, QStringLiteral("faux")).failure ==
                                   adodb::pg::LoginFailure::None;
         ++i)
        QThread::msleep(50);
    ASSERT_EQ(adodb::pg::CheckLogin(paul, QStringLiteral("faux")).failure, adodb::pg::LoginFailure::WrongPassword);

    gDemandeLogin = &DemandeLogin;
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduU"),
                 [](QWidget* w) {
                     auto* u = static_cast<FvaduU*>(w);
                     // The account of the address, the password to type, and the choice to keep it.
                     EXPECT_EQ(u->txtUserName->text(), "paul");
                     EXPECT_TRUE(u->txtPassword->text().isEmpty());
                     EXPECT_TRUE(u->Retenir->isVisibleTo(u));
                     EXPECT_FALSE(u->Retenir->isChecked());
                     Tape(QStringLiteral("Paul"), QStringLiteral("paul à 2"))(w);
                 })
            .message(ui::vbOK, QStringLiteral("Unknown user or wrong password"))
            .window(QStringLiteral("FvaduU"),
                    [](QWidget* w) {
                        // The name typed last is proposed again.
                        EXPECT_EQ(static_cast<FvaduU*>(w)->txtUserName->text(), "Paul");
                        Tape(QStringLiteral("Zoé"), kMdpPaul)(w);
                    })
            .message(ui::vbOK, QStringLiteral("Unknown user or wrong password"))
            .window(QStringLiteral("FvaduU"), Tape(QStringLiteral("PAUL"), kMdpPaul));
        Ouvre(paul);
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(RoleConnecte(), adodb::pg::RoleName(prefixe, QStringLiteral("Paul")));
    EXPECT_EQ(gDroits, "ECR");
    // The connection lost and made again logs in with the password of the session.
    ReconnecteCave();
    EXPECT_EQ(RoleConnecte(), adodb::pg::RoleName(prefixe, QStringLiteral("Paul")));

    // Cancelled: nothing opens, and nothing is said of it.
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduU"), [](QWidget* w) { static_cast<FvaduU*>(w)->Fermer_Click(); });
        Ouvre(paul);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_FALSE(gCnx);
}

// A role of the server that may log in but is none of the cellar's users
// (no right to connect to its database) is told so at the login, not taken
// for a wrong password; one of its users then logs in.
TEST_F(LoginServeur, ALoginWithoutTheRightToConnectIsToldSoAndAnotherUserLogsIn)
{
    const QString voisin = adodb::pg::RoleName(prefixe, QStringLiteral("Voisin"));
    su.ExecuteScript(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'voisin'").arg(voisin));
    gDemandeLogin = &DemandeLogin;
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduU"), Tape(QStringLiteral("Voisin"), QStringLiteral("voisin")))
            .message(ui::vbOK,
                     Lire_Lang(QStringLiteral("FvaduU1160mes"), {{QStringLiteral("|1"), QStringLiteral("Voisin")}}))
            .window(QStringLiteral("FvaduU"), Tape(QStringLiteral("Paul"), kMdpPaul));
        Ouvre(AdresseDe(QStringLiteral("Paul")));
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(RoleConnecte(), adodb::pg::RoleName(prefixe, QStringLiteral("Paul")));
}

// A refusal that no other login would pass (no connection free, the server's
// host rules) is told once in the program's words, for the address's user as
// for the one typed at the login, which is not asked again; nothing opens.
TEST_F(LoginServeur, ARefusalNoLoginPassesIsToldOnceAndTheLoginNotAskedAgain)
{
    const QString paul = adodb::pg::RoleName(prefixe, QStringLiteral("Paul"));
    const QString rose = adodb::pg::RoleName(prefixe, QStringLiteral("Rose"));
    const QString nomBase = testsupport::NomBase(base);
    // Over the network, encryption turned off.
    const auto reseau = [](const QString& cave) {
        adodb::ServerAddress a = *adodb::ReadServerAddress(cave);
        a.host = QStringLiteral("127.0.0.1");
        a.socketFolder.clear();
        a.sslmode = QStringLiteral("disable");
        return adodb::WriteServerAddress(a);
    };
    // Paul refused by the host rules, on the socket and over the network unencrypted.
    testsupport::ClientRules regles(
        ServeurPg::Commun().connexion(),
        QStringLiteral("local %1 \"%2\" reject\nhostnossl %1 \"%2\" 127.0.0.1/32 reject\n")
            .arg(nomBase, paul));
    if (!regles.on())
        GTEST_SKIP() << "the server's client rules cannot be written here";
    // The server reads its rules again a moment after being asked.
    const auto refuse = [&] {
        return adodb::pg::CheckLogin(AdresseDe(QStringLiteral("Paul")), {}).failure ==
                   adodb::pg::LoginFailure::HostRules &&
               adodb::pg::CheckLogin(reseau(AdresseDe(QStringLiteral("Paul"))), {}).failure ==
                   adodb::pg::LoginFailure::HostRules;
    };
    for (int i = 0; i < 100 && !refuse(); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(refuse());

    const struct {
        const char* quoi;
        QString adresse;
        std::deque<std::pair<QString, QString>> logins;  // each asked once
        const char* cle;
        bool chiffrement;      // followed by the advice to encrypt
        QString avant, apres;  // run by the superuser around the opening
    } cas[] = {
        {"no connection free for the user typed", AdresseDe(QStringLiteral("Zoé")),
         {{QStringLiteral("Rose"), kMdpRose}}, "0476lab", false,
         QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT 0").arg(rose),
         QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT -1").arg(rose)},
        {"no connection free on the database", AdresseDe(QStringLiteral("Rose")), {}, "0474lab", false,
         QStringLiteral("ALTER DATABASE \"%1\" CONNECTION LIMIT 0").arg(nomBase),
         QStringLiteral("ALTER DATABASE \"%1\" CONNECTION LIMIT -1").arg(nomBase)},
        {"host rules, the user typed, unencrypted", reseau(AdresseDe(QStringLiteral("Zoé"))),
         {{QStringLiteral("Paul"), kMdpPaul}}, "0462lab", true, {}, {}},
        {"host rules, the address's user, on the socket", AdresseDe(QStringLiteral("Paul")), {}, "0462lab",
         false, {}, {}},
    };
    const auto texte = [](const char* cle) {
        return Lire_Lang(QStringLiteral("FvaduSrv") + QLatin1String(cle));
    };
    // A sentence after its last placeholder: what tells it from the others.
    const auto fin = [&texte](const char* cle) {
        return texte(cle).section(QRegularExpression(QStringLiteral("\\|\\d")), -1);
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        if (!c.avant.isEmpty())
            su.ExecuteScript(c.avant);
        g_logins = c.logins;
        g_proposes.clear();
        QString dit;
        {
            ui::ModalScript s;
            s.message(ui::vbOK, fin(c.cle), [&dit](const ui::ModalCall& m) { dit = m.text; });
            Ouvre(c.adresse);
            EXPECT_TRUE(s.done());
        }
        if (!c.apres.isEmpty())
            su.ExecuteScript(c.apres);
        EXPECT_EQ(g_proposes.size(), c.logins.size());
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_EQ(dit.contains(texte("0464lab")), c.chiffrement) << dit.toStdString();
        // Then what the server said.
        EXPECT_TRUE(dit.contains(texte("0490lab").section(u'|', 0, 0))) << dit.toStdString();
    }
}

// Paul's program reaches the server through a relay that drops the link
// silently, more times than his connections allow: each time the program
// opens its connection again without a word, and the session the cut left
// on the server ends. Then his connection is refused for their number while
// the program would open it again: told so in words (his limit, what frees
// one), not as a server that cannot be reached, and Retry, once one is
// free, goes on. He logs in again.
TEST_F(LoginServeur, ACutLinkLeavesNoConnectionAndARefusalForTheirNumberIsTold)
{
    testsupport::Relais relais(base);
    ASSERT_TRUE(relais.pret());
    const QString paul = adodb::pg::RoleName(prefixe, QStringLiteral("Paul"));
    adodb::ServerAddress a = *adodb::ReadServerAddress(relais.adresse(testsupport::NomBase(base)));
    a.user = paul;
    const QString adressePaul = adodb::WriteServerAddress(a);
    g_logins = {{QStringLiteral("Paul"), kMdpPaul}};
    {
        ui::ModalScript aucunMessage;
        Ouvre(adressePaul);
    }
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    const int limite =
        su.Scalar(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = $1"), {paul}).toInt();
    ASSERT_GT(limite, 0);
    const auto vivante = [this](const QVariant& pid) {
        return su.Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1"), {pid}).toInt() > 0;
    };
    const QString pid = QStringLiteral("SELECT pg_backend_pid()");
    for (int coupe = 1; coupe <= limite + 1; ++coupe) {
        SCOPED_TRACE(coupe);
        const QVariant avant = gCnx->Scalar(pid);
        relais.lache();
        {
            ui::ModalScript aucunMessage;
            EXPECT_NE(gCnx->Scalar(pid), avant);
        }
        for (int i = 0; i < 1200 && vivante(avant); ++i)
            QThread::msleep(50);
        EXPECT_FALSE(vivante(avant));
    }

    // Refused for their number when the program opens its connection again.
    su.ExecuteScript(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT 0").arg(paul));
    su.Execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {gCnx->Scalar(pid)});
    const auto texte = [](const char* cle) {
        return Lire_Lang(QStringLiteral("FvaduSrv") + QLatin1String(cle));
    };
    QString dit;
    {
        ui::ModalScript s;
        s.message(ui::vbRetry, texte("0476lab").section(QRegularExpression(QStringLiteral("\\|\\d")), -1),
                  [&](const ui::ModalCall& m) {
                      dit = m.text;
                      su.ExecuteScript(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT %2").arg(paul).arg(limite));
                  });
        EXPECT_EQ(gCnx->Scalar(QStringLiteral("SELECT current_user")).toString(), paul);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(dit.startsWith(TexteProgramme(kTexteConnexionPerdueLecture))) << dit.toStdString();
    EXPECT_TRUE(dit.contains(paul)) << dit.toStdString();
    EXPECT_FALSE(dit.contains(TexteProgramme(kTexteServeurInjoignable))) << dit.toStdString();
    EXPECT_TRUE(dit.endsWith(TexteProgramme(kTexteReessayer))) << dit.toStdString();

    g_logins = {{QStringLiteral("Paul"), kMdpPaul}};
    {
        ui::ModalScript aucunMessage;
        Ouvre(adressePaul);
    }
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(RoleConnecte(), paul);
}

// An open cellar holds one connection to the server, which its accounts use
// too, also once it was made again.
TEST_F(LoginServeur, AnOpenCellarHoldsOneConnectionToTheServerWhichItsAccountsUse)
{
    ui::ModalScript aucunMessage;
    // The program's connections to the cellar's database; those the opening
    // tried end a moment after it.
    const auto connexions = [this] {
        return su
            .Scalar(QStringLiteral("SELECT string_agg(pid::text, ' ' ORDER BY pid) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND backend_type = 'client backend' "
                                   "AND pid <> pg_backend_pid()"))
            .toString()
            .toStdString();
    };
    const auto seulement = [&](const std::string& pid) {
        for (int i = 0; i < 100 && connexions() != pid; ++i)
            QThread::msleep(50);
        return connexions();
    };
    const auto principale = [] {
        return gCnx->Scalar(QStringLiteral("SELECT pg_backend_pid()")).toString().toStdString();
    };
    // An administrator at the login, and the owner without one.
    const struct {
        const char* quoi;
        QString adresse;
        std::deque<std::pair<QString, QString>> logins;
    } cas[] = {{"Lea", AdresseDe(QStringLiteral("Lea")), {{QStringLiteral("Lea"), kMdpLea}}},
               {"the owner", adresseSu, {}}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        g_logins = c.logins;
        Ouvre(c.adresse);
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        ASSERT_TRUE(gSecurite && gSecurite->IsOpen());
        const std::string avant = principale();
        EXPECT_TRUE(gSecurite->UserExists(QStringLiteral("Rose")));
        EXPECT_EQ(seulement(avant), avant);
        // Its connection ended by the server, opened again at its next use.
        su.Execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {QString::fromStdString(avant).toInt()});
        ReconnecteCave();
        const std::string apres = principale();
        EXPECT_NE(apres, avant);
        EXPECT_EQ(gSecurite->GroupsOf(QStringLiteral("Paul")), (QStringList{"Users", "Cavistes"}));
        EXPECT_EQ(seulement(apres), apres);
    }
}

TEST_F(LoginServeur, AnAdministratorMakesAUserInTheAccountsWindowWhoThenLogsIn)
{
    ui::ModalScript aucunMessage;
    g_logins = {{QStringLiteral("Lea"), kMdpLea}};
    Ouvre(AdresseDe(QStringLiteral("Lea")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    {
        FvaduT f;
        f.Load();
        EXPECT_TRUE(f.LUsr->findText(QStringLiteral("Paul")) >= 0);
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduV"), [](QWidget* w) {
            auto* v = static_cast<FvaduV*>(w);
            v->Text1->setText(QStringLiteral("Marc"));
            v->Text2->setText(QStringLiteral("Marc 4"));
            v->Text3->setText(QStringLiteral("Marc 4"));
            v->OK_Click();
        });
        f.NUsr_Click();
        ASSERT_EQ(f.LUsr->currentText(), "Marc");
        // A member of "Cavistes" from the first page.
        const auto trouves = f.List1->findItems(QStringLiteral("Cavistes"), Qt::MatchExactly);
        ASSERT_EQ(trouves.size(), 1);
        f.List1->setCurrentItem(trouves.front());
        f.Inscr_Click();
        f.Apply_Click();
        EXPECT_FALSE(f.Apply->isEnabled());
        f.Unload();
    }
    g_logins = {{QStringLiteral("Marc"), QStringLiteral("Marc 4")}};
    Ouvre(AdresseDe(QStringLiteral("Marc")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(RoleConnecte(), adodb::pg::RoleName(prefixe, QStringLiteral("Marc")));
    EXPECT_EQ(gDroits, "ECR");
}

// The server's administrator allows the cellar as many users as it has: the
// administrator's new user is refused in words and not made; allowed one
// more, it is made, every account kept.
TEST_F(LoginServeur, AUserBeyondTheNumberTheServersAdministratorAllowsIsToldInWordsAndNotMade)
{
    // The superuser's copy prepared the database itself, with the default number.
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT accounts FROM vadu_keeper.allowance")).toInt(), 10);
    ASSERT_EQ(ServeurPg::Commun().prepareBase(base, QStringLiteral("3")), QString());
    ui::ModalScript aucunMessage;
    g_logins = {{QStringLiteral("Lea"), kMdpLea}};
    Ouvre(AdresseDe(QStringLiteral("Lea")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    const auto marc = [](QWidget* w) {
        auto* v = static_cast<FvaduV*>(w);
        v->Text1->setText(QStringLiteral("Marc"));
        v->Text2->setText(QStringLiteral("Marc 4"));
        v->Text3->setText(QStringLiteral("Marc 4"));
        v->OK_Click();
    };
    FvaduT f;
    f.Load();
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduV"), marc)
            .message(ui::vbOK, QStringLiteral("lets this cellar have at most 3 user accounts"));
        f.NUsr_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_LT(f.LUsr->findText(QStringLiteral("Marc")), 0);
    ASSERT_EQ(ServeurPg::Commun().prepareBase(base, QStringLiteral("4")), QString());
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduV"), marc);
        f.NUsr_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.LUsr->currentText(), QStringLiteral("Marc"));
    f.Unload();
    EXPECT_EQ(gSecurite->Users(), (QStringList{"Lea", "Paul", "Rose", "Marc"}));
}

// The groups' page shows each group's level as the server holds it; OK on a
// group left as it was, "Users" among them, gives no one any right.
TEST_F(LoginServeur, TheGroupsLevelsAreTheServersAndOkOnOneUnchangedWritesNothing)
{
    ui::ModalScript aucunMessage;
    g_logins = {{QStringLiteral("Lea"), kMdpLea}};
    Ouvre(AdresseDe(QStringLiteral("Lea")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    const QString avant = testsupport::AccountsCatalog(su, prefixe);
    const struct {
        const char* groupe;
        int option;
    } cas[] = {{"Users", 4}, {"Admins", 3}, {"Cavistes", 2}, {"Lecteurs", 1}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.groupe);
        FvaduT f;
        f.Load();
        f.Tab1->setCurrentIndex(1);
        f.LGrp->setCurrentIndex(f.LGrp->findText(QString::fromUtf8(c.groupe)));
        const QRadioButton* options[] = {f.Option1, f.Option2, f.Option3, f.Option4};
        EXPECT_TRUE(options[c.option - 1]->isChecked());
        EXPECT_FALSE(f.Apply->isEnabled());
        f.OK_Click();
        EXPECT_FALSE(f.estCharge());
    }
    EXPECT_EQ(testsupport::AccountsCatalog(su, prefixe), avant);
    // Rose, who reads only, still changes nothing of the accounts herself.
    adodb::pg::Connection rose;
    rose.Open(QString(base).replace(QRegularExpression(QStringLiteral("user=\\S+")),
                           QStringLiteral("user='%1'").arg(adodb::pg::RoleName(prefixe, QStringLiteral("Rose")))));
    try {
        rose.Execute(QStringLiteral("SELECT vadu_roles.set_rights($1, 'pays', ARRAY['SELECT','INSERT'])"),
                     {adodb::pg::RoleName(prefixe, QStringLiteral("Rose"))});
        ADD_FAILURE() << "the server let her give herself rights";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, vb::ErrDbPermission);
    }
    EXPECT_EQ(testsupport::AccountsCatalog(su, prefixe), avant);
}

// The README's steps: the first administrator makes a group, gives it read
// and write, and a user in it, all in the accounts window; that user logs in
// and enters bottles.
TEST_F(LoginServeur, TheFirstAdministratorMakesAWriterWhoEntersBottles)
{
    ui::ModalScript aucunMessage;
    g_logins = {{QStringLiteral("Lea"), kMdpLea}};
    Ouvre(AdresseDe(QStringLiteral("Lea")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(gDroits, "ADM");
    {
        FvaduT f;
        f.Load();
        f.Tab1->setCurrentIndex(1);
        const auto nouveau = [](const char* nom, const char* motPasse) {
            return [=](QWidget* w) {
                auto* v = static_cast<FvaduV*>(w);
                v->Text1->setText(QString::fromUtf8(nom));
                v->Text2->setText(QString::fromUtf8(motPasse));
                v->Text3->setText(QString::fromUtf8(motPasse));
                v->OK_Click();
            };
        };
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduV"), nouveau("Cellar hands", ""));
            f.NGrp->click();
        }
        ASSERT_EQ(f.LGrp->currentText(), QStringLiteral("Cellar hands"));
        EXPECT_TRUE(f.Option4->isChecked());
        f.Option2->click();
        f.Apply->click();
        EXPECT_FALSE(f.Apply->isEnabled());
        f.Tab1->setCurrentIndex(0);
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduV"), nouveau("Marc", "Marc 4"));
            f.NUsr->click();
        }
        ASSERT_EQ(f.LUsr->currentText(), QStringLiteral("Marc"));
        const auto trouves = f.List1->findItems(QStringLiteral("Cellar hands"), Qt::MatchExactly);
        ASSERT_EQ(trouves.size(), 1);
        f.List1->setCurrentItem(trouves.front());
        f.Inscr->click();
        f.OK->click();
        EXPECT_FALSE(f.estCharge());
    }
    g_logins = {{QStringLiteral("Marc"), QStringLiteral("Marc 4")}};
    Ouvre(AdresseDe(QStringLiteral("Marc")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(gDroits, "ECR");
    ASSERT_TRUE(DroitEcriture(QStringLiteral("Entree")));
    const qint64 entrees = su.Scalar(QStringLiteral("SELECT count(*) FROM entree")).toLongLong();
    Rec_Entree e;
    Entree_MoveFirst(e);
    e.MvE_Id = 0;
    Entree_AddNew(e);
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM entree")).toLongLong(), entrees + 1);
}

TEST_F(LoginServeur, APlainUsersChangeOfTheAccountsIsRefusedByTheServerWithTheSentence)
{
    ui::ModalScript aucunMessage;
    g_logins = {{QStringLiteral("Paul"), kMdpPaul}};
    Ouvre(AdresseDe(QStringLiteral("Paul")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    FvaduT f;
    f.Load();
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduV"),
                 [](QWidget* w) {
                     auto* v = static_cast<FvaduV*>(w);
                     v->Text1->setText(QStringLiteral("Intrus"));
                     v->OK_Click();
                 })
            .message(ui::vbOK, QStringLiteral("Only an administrator of this cellar"));
        f.NUsr_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_LT(f.LUsr->findText(QStringLiteral("Intrus")), 0);
    {
        // Nor may he take himself out of a group.
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("Only an administrator of this cellar"));
        f.List2->setCurrentRow(f.List2->count() - 1);
        f.DesInscr_Click();
        f.Apply_Click();
        EXPECT_TRUE(s.done());
    }
    f.Unload();
    adodb::Workgroup comptes;
    comptes.Use(std::make_unique<adodb::pg::Roles>(su));
    EXPECT_FALSE(comptes.UserExists(QStringLiteral("Intrus")));
    EXPECT_EQ(comptes.GroupsOf(QStringLiteral("Paul")), (QStringList{"Users", "Cavistes"}));
}

// Rights taken away while the user has the cellar open: his next save is
// refused by the server, and told in the program's words.
TEST_F(LoginServeur, AWriteTheServerRefusesGetsTheProgramsSentence)
{
    ui::ModalScript aucunMessage;
    g_logins = {{QStringLiteral("Paul"), kMdpPaul}};
    Ouvre(AdresseDe(QStringLiteral("Paul")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    ASSERT_TRUE(DroitEcriture(QStringLiteral("Entree")));
    adodb::Workgroup comptes;
    comptes.Use(std::make_unique<adodb::pg::Roles>(su));
    comptes.SetPermissions(QStringLiteral("Cavistes"), QStringLiteral("Entree"), adodb::adPermObjTable,
                           adodb::adAccessSet, kDroitsLecture);
    const qint64 entrees = su.Scalar(QStringLiteral("SELECT count(*) FROM entree")).toLongLong();
    Rec_Entree e;
    Entree_MoveFirst(e);
    e.MvE_Id = 0;
    try {
        Entree_AddNew(e);
        FAIL() << "the server let the write through";
    } catch (const vb::Error& err) {
        EXPECT_EQ(adodb::FaultOf(err), adodb::Fault::Denied) << err.description.toStdString();
        EXPECT_EQ(err.number, vb::ErrDbPermission);
        EXPECT_TRUE(ErreurPourUtilisateur(err).description.startsWith(TexteProgramme(kTexteDroitTable)))
            << ErreurPourUtilisateur(err).description.toStdString();
    }
    EXPECT_EQ(su.Scalar(QStringLiteral("SELECT count(*) FROM entree")).toLongLong(), entrees);
}

// A cellar copied before it kept accounts (its accounts' schema gone): it
// opens as the address's user, no login, the level from what the server
// lets that user do.
TEST_F(LoginServeur, ACellarWithoutAccountsOpensAsTheAddresssUserWithTheServersRights)
{
    ui::ModalScript aucunMessage;
    const QString lecteur = testsupport::NomBase(base) + QStringLiteral("_lecteur");
    su.ExecuteScript(QStringLiteral("DROP SCHEMA vadu_roles CASCADE; CREATE ROLE %1 LOGIN; "
                                    "GRANT CONNECT ON DATABASE %2 TO %1; GRANT USAGE ON SCHEMA public TO %1; "
                                    "GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1")
                         .arg(lecteur, testsupport::NomBase(base)));
    adodb::ServerAddress a = *adodb::ReadServerAddress(adresseSu);
    a.user = lecteur;
    const struct {
        QString adresse;
        const char* droits;
    } cas[] = {{adresseSu, "ALL"}, {adodb::WriteServerAddress(a), "LEC"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.adresse.toStdString());
        gUtilisateur = QStringLiteral("Paul");  // a login of before names nobody here
        gMotPasse = kMdpPaul;
        DB_Close();
        gFicPath = c.adresse;
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        EXPECT_TRUE(g_proposes.isEmpty());
        EXPECT_EQ(gDroits, QLatin1String(c.droits));
        EXPECT_TRUE(gUtilisateur.isEmpty());
        EXPECT_FALSE(gSecurite);
    }
}

// The index of the movements' keys is the owner's to make: a user's opening
// asks the server nothing it refuses him ("must be owner"), and leaves it
// missing; the owner's opening makes it.
TEST_F(LoginServeur, OnlyTheOwnersOpeningMakesTheIndexOfTheMovementsKeys)
{
    ui::ModalScript aucunMessage;
    const QString index = QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename IN ('entree', 'sortie') "
                                         "AND lower(indexname) IN ('clemve', 'clemvs')");
    // A copy to the server leaves it to the first opening.
    ASSERT_EQ(su.Scalar(index).toInt(), 0);
    // The families that make it, read again on the program's connection.
    const auto refusees = [] {
        return testsupport::Refus(static_cast<pg_conn*>(gCnx->Driver().NativeHandle()), "42501", [] {
            Entree_Close();
            Sortie_Close();
            Entree_Open();
            Sortie_Open();
        });
    };
    g_logins = {{QStringLiteral("Paul"), kMdpPaul}};
    Ouvre(AdresseDe(QStringLiteral("Paul")));
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(refusees(), 0);
    EXPECT_EQ(su.Scalar(index).toInt(), 0);

    Ouvre(adresseSu);
    ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
    EXPECT_EQ(refusees(), 0);
    EXPECT_EQ(su.Scalar(index).toInt(), 2);
}

// Marc, a member with the right to write, holds on psql, in a transaction he
// has not ended, what the opening of the cellar may read while Paul logs in:
// each hold in each mode; those that keep the opening waiting (the stock
// lines, the countries held whole against readers), in English, French and
// Spanish. One wait, then the question naming Marc in the language's words;
// Cancel leaves the cellar closed and the login asked again, Paul's name
// proposed (closed, nothing more is said; logged in again, asked again);
// Retry once Marc has let go opens it as Paul. A hold the opening does not
// need opens it without a word.
TEST_F(LoginServeur, TheOpeningBehindAMembersHoldAsksNamingHimAndOnCancelAsksTheLoginAgain)
{
    const int attente = adodb::BusyTimeout();
    adodb::SetBusyTimeout(300);
    {
        adodb::Workgroup comptes;
        comptes.Use(std::make_unique<adodb::pg::Roles>(su));
        testsupport::CompteDansGroupe(comptes, QStringLiteral("Marc"), QStringLiteral("Marc 4"),
                                      QStringLiteral("Membres"), kDroitsEcriture);
    }
    const QString marc = base + QStringLiteral(" user=%1 password='Marc 4'")
                                    .arg(adodb::pg::RoleName(prefixe, QStringLiteral("Marc")));
    const struct {
        const char* tenue;
        bool attend;
    } cas[] = {
        {"LOCK TABLE solde IN ACCESS EXCLUSIVE MODE", true},
        {"LOCK TABLE pays IN ACCESS EXCLUSIVE MODE", true},
        {"LOCK TABLE solde IN EXCLUSIVE MODE", false},
        {"LOCK TABLE solde IN SHARE ROW EXCLUSIVE MODE", false},
        {"LOCK TABLE solde IN SHARE MODE", false},
        {"SELECT 1 FROM solde WHERE sol_id = (SELECT min(sol_id) FROM solde) FOR UPDATE", false},
        {"SELECT 1 FROM solde WHERE sol_id = (SELECT min(sol_id) FROM solde) FOR SHARE", false},
        {"UPDATE solde SET prixun = prixun WHERE sol_id = (SELECT min(sol_id) FROM solde)", false},
        {"DELETE FROM solde WHERE sol_id = (SELECT min(sol_id) FROM solde)", false},
        {"INSERT INTO pays (paylib, paylab, paymaj) VALUES ('Atlantide', 'Atl', 'x')", false},
    };
    const char* const langues[] = {"English", "French", "Spanish"};
    gDemandeLogin = &DemandeLogin;
    const QString paul = AdresseDe(QStringLiteral("Paul"));
    const auto login = [](QWidget* w) {
        EXPECT_EQ(static_cast<FvaduU*>(w)->txtUserName->text().toLower(), QStringLiteral("paul"));
        Tape(QStringLiteral("Paul"), kMdpPaul)(w);
    };
    for (const auto& c : cas) {
        for (const char* langue : langues) {
            if (!c.attend && QLatin1String(langue) != QLatin1String("English"))
                continue;
            SCOPED_TRACE(std::string(c.tenue) + ", " + langue);
            gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(langue)));
            const QString question =
                TexteProgramme(kTexteLectureTenuePar, {{QStringLiteral("|1"), QStringLiteral("Marc")}}) +
                QStringLiteral("\r\n") + TexteProgramme(kTexteOuvertureCaveOccupee);
            adodb::pg::Connection psql;
            psql.Open(marc);
            psql.Begin();
            psql.Execute(QString::fromLatin1(c.tenue));
            if (!c.attend) {
                ui::ModalScript s;
                s.window(QStringLiteral("FvaduU"), login);
                Ouvre(paul);
                EXPECT_TRUE(s.done());
                EXPECT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
                psql.Rollback();
                continue;
            }
            std::vector<QString> posees;
            const auto note = [&](const ui::ModalCall& m) { posees.push_back(m.text); };
            // Given up, then the login closed: the cellar stays closed, nothing more is said.
            {
                ui::ModalScript s;
                s.window(QStringLiteral("FvaduU"), login)
                    .message(ui::vbCancel, QString(), note)
                    .window(QStringLiteral("FvaduU"), [](QWidget* w) {
                        EXPECT_EQ(static_cast<FvaduU*>(w)->txtUserName->text(), QStringLiteral("Paul"));
                        static_cast<FvaduU*>(w)->Fermer_Click();
                    });
                Ouvre(paul);
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(gBaseOuverte, 0);
            EXPECT_FALSE(gCnx);
            // Given up, logged in again, then Retry once Marc has let go: open as Paul.
            {
                ui::ModalScript s;
                s.window(QStringLiteral("FvaduU"), login)
                    .message(ui::vbCancel, QString(), note)
                    .window(QStringLiteral("FvaduU"), login)
                    .message(ui::vbRetry, QString(), [&](const ui::ModalCall& m) {
                        note(m);
                        psql.Rollback();
                    });
                Ouvre(paul);
                EXPECT_TRUE(s.done());
            }
            ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
            EXPECT_EQ(RoleConnecte(), adodb::pg::RoleName(prefixe, QStringLiteral("Paul")));
            EXPECT_EQ(posees.size(), 3u);
            for (const QString& q : posees)
                EXPECT_EQ(q.toStdString(), question.toStdString());
        }
    }
    gFicLang = folder->file(QStringLiteral("English.lang"));
    adodb::SetBusyTimeout(attente);
}

}  // namespace
