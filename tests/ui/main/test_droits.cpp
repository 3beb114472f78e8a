// The rights of the users-and-groups window, on the sample cellar: what each
// user is offered, route by route, and what the data connection lets through
// when a save is called past the windows; a backup opened to be looked at; the
// README's recipe for a cellar's own users on a local disk.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>
#include <array>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "CaveExemple.h"
#include "NouveauCompte.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/Messages.h"
#include "base/MVadu1.h"
#include "app/OuvreFenetres.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduU.h"
#include "db/cellar/Ouverture.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "pairing/FAMV01.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "reports/Fvadu5.h"
#include "ui/consult/Consultation.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/FvaduM.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduQ.h"
#include "ui/main/Menu.h"
#include "ui/main/TableCommandes.h"
#include "RangeeRapport.h"
#include "ui/main/Demarrage.h"

namespace {

// Main-window commands that change the open cellar.
const char* const kCommandesEcriture[] = {"MFEtiq", "MFNRg",  "MFImpExp", "MSEnt", "MSSor",
                                          "MSSup",  "MTypMet", "MMets",   "MAccVM", "MFDeg",
                                          "MMLib",  "MMSElm", "MMDep",    "MFDev"};

struct Utilisateur {
    const char* nom;
    const char* niveau;
    bool ecrit;
    const char* acces;  // what the current-user command says
};
const Utilisateur kUtilisateurs[] = {
    {"lea", "LEC", false, "Access: read only"},
    {"paul", "ECR", true, "Access: read and write"},
    {"admin", "ALL", true, "Access: full access"},
};

// The sample cellar in the main window, every route of the program wired.
class FenetreDroits : public CaveExemple {
protected:
    void SetUp() override
    {
        CaveExemple::SetUp();
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gPlan = true;
        gInfoBulles = gCoupon = gMesCnf = gAbrege = false;
        m_delaiVersion = FvaduQ::Delai;
        FvaduQ::Delai = 600000;
        m_garde = std::make_unique<ui::ModalScript>();
        Ouvreur_ToutRetirer();
        Fvadu1_BrancheTout();
    }
    void TearDown() override
    {
        FermeFenetres();
        gFinProg = true;
        gModifBase = QStringLiteral("0");
        if (principale) {
            principale->Unload();
            delete principale;
            principale = nullptr;
        }
        QApplication::processEvents();
        gFinProg = false;
        gModeEtat.clear();
        Selection_Clear();
        gSolIdSel = 0;
        gDemandeLogin = DemandeLogin;
        m_garde.reset();
        FvaduQ::Delai = m_delaiVersion;
        CaveExemple::TearDown();
    }
    void FermeFenetres()
    {
        for (FormBase* f : FormBase::Formes())
            if (f != principale) {
                f->Unload();
                if (f->testAttribute(Qt::WA_DeleteOnClose))
                    delete f;
            }
        QApplication::processEvents();
    }
    // The file opened again by a user ("" : nobody logs in), Claire's lines on show,
    // in the main window as it comes up.
    void OuvreComme(const QString& utilisateur, const QString& chemin)
    {
        Rouvre(chemin, [&] {
            gLogin = !utilisateur.isEmpty();
            gUtilisateur = utilisateur;
            gMotPasse = utilisateur == u"admin" ? QString() : QStringLiteral("pw");
        });
    }
    // The file opened again, the identity set by `identite` first.
    void Rouvre(const QString& chemin, const std::function<void()>& identite)
    {
        FermeFenetres();
        if (principale) {
            gFinProg = true;
            gModifBase = QStringLiteral("0");  // no backup offered
            principale->Unload();
            delete principale;
            principale = nullptr;
            gFinProg = false;
        }
        DB_Close();
        identite();
        gFicPath = chemin;
        gCliId = 0;
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        Proprietaire("Claire");
        gCliId = gClient.Cli_Id;
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
        Solde_Close();
        Solde_Open();
        principale = new Fvadu1;
        principale->Load();
        principale->show();
        QApplication::processEvents();
    }
    bool Offerte(const char* nom) const
    {
        const Commande* c = Commande_ParNom(QLatin1String(nom));
        return c && principale->MnuLIt[c->groupe][c->item]->isEnabled() && principale->MnuI[c->groupe]->isEnabled();
    }
    int32_t Ligne(const QString& vin, const QString& mil)
    {
        return Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                      "s.Mil_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND m.MilLib = ?",
                      {gCliId, vin, mil})
            .toInt();
    }
    Fvadu5* Rapport()
    {
        gModeEtat = QStringLiteral("0");
        principale->hide();
        Ouvreur_Ouvre(QStringLiteral("Fvadu5"));
        QApplication::processEvents();
        return qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    }
    static int Rangee(Fvadu5* r, int32_t solId) { return RangeeRapport(r, solId); }
    // Every route of the user's: the main window, the report row popup, the
    // stock sheet, the cellar book and a pairing window.
    void VerifieRoutes(bool ecrit, const std::string& qui)
    {
        SCOPED_TRACE(qui);
        // Main window: the writing commands, the big buttons and what a forced command does.
        for (const char* nom : kCommandesEcriture) {
            if (!ecrit) {
                EXPECT_FALSE(Offerte(nom)) << nom;
                const int avant = int(FormBase::Formes().size());
                principale->Commande_Click(QLatin1String(nom));
                QApplication::processEvents();
                EXPECT_EQ(int(FormBase::Formes().size()), avant) << nom << " opened a window";
            } else if (QByteArray(nom) != "MAccVM" && QByteArray(nom) != "MMets") {
                EXPECT_TRUE(Offerte(nom)) << nom;
            }
        }
        for (int i = 0; i < 7; ++i) {
            const Commande* c = Commande_ParNom(QLatin1String(std::array{"MSEnt", "MSSor", "MEStd", "MESp", "MEaCo",
                                                                         "MECo", "MFOuv"}[size_t(i)]));
            if (principale->MCde[i]->isEnabled()) {
                EXPECT_TRUE(Offerte(c->nom)) << "button " << i << " offered without its command";
            }
        }
        EXPECT_EQ(principale->MCde[0]->isEnabled(), ecrit);
        EXPECT_EQ(principale->MCde[1]->isEnabled(), ecrit);
        EXPECT_FALSE(!ecrit && Offerte("MMCompDB") && !EstFichierDonnees(gNomBase));

        // The report row popup.
        const int32_t haut = Ligne("Haut-Pradelles", "2016");
        ASSERT_NE(haut, 0);
        Fvadu5* r = Rapport();
        ASSERT_NE(r, nullptr);
        const int rangee = Rangee(r, haut);
        ASSERT_GE(rangee, 0);
        const QPoint p = r->ListView1->visualItemRect(r->ListView1->topLevelItem(rangee)).center();
        r->ListView1_MouseMove(p);
        {
            ui::ModalScript popup;
            popup.window("PopMnu", [&](QWidget*) {
                for (QAction* a : {r->MPEnt, r->MPSor, r->MPRng, r->MPPrix, r->MPCh->menuAction(), r->MPEti})
                    EXPECT_EQ(a->isEnabled(), ecrit) << a->objectName().toStdString();
                for (QAction* a : {r->MPCon, r->MPHis, r->MPLVadu, r->MPNot})
                    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
            });
            r->ListView1_MouseDown(Qt::RightButton, p);
            EXPECT_TRUE(popup.done());
        }

        // The stock sheet of the row and its cellar book.
        r->ListView1_MouseUp(Qt::LeftButton, p);
        QApplication::processEvents();
        auto* fiche = qobject_cast<Fvadu4*>(FormBase::Forme(QStringLiteral("Fvadu41")));
        ASSERT_NE(fiche, nullptr);
        for (QLineEdit* b : {fiche->Apres, fiche->Avant, fiche->Apo1, fiche->Apo2, fiche->Garde})
            EXPECT_EQ(b->isEnabled() && !b->isReadOnly(), ecrit) << b->objectName().toStdString();
        if (!ecrit) {
            // Typed past the window: nothing asked, nothing written.
            fiche->Garde->setText(QStringLiteral("2035"));
            fiche->Champ_LostFocus(fiche->Garde);
        }
        fiche->findChild<QAbstractButton*>(QStringLiteral("LdVadu"))->click();
        QApplication::processEvents();
        auto* livre = qobject_cast<FvaduM*>(FormBase::Forme(QStringLiteral("FvaduM")));
        ASSERT_NE(livre, nullptr);
        EXPECT_EQ(livre->Txt->isReadOnly(), !ecrit);
        FermeFenetres();

        // A pairing window opened past the main window.
        {
            ui::ModalScript script;
            script.window("FAMV01", [&](QWidget* w) {
                auto* types = static_cast<FAMV01*>(w);
                types->NTypM->setText(QStringLiteral("Gibier"));
                EXPECT_EQ(types->Valider->isEnabled(), ecrit);
                types->Fermer->click();
            });
            Ouvreur_Ouvre(QStringLiteral("FAMV01"));
            QApplication::processEvents();
            EXPECT_TRUE(script.done());
        }
        FermeFenetres();
        principale->show();
    }
    // The save routines called straight, as a window would: the connection refuses them.
    void VerifieEcrituresRefusees(int cleTexte)
    {
        const int32_t ligne = Ligne("Haut-Pradelles", "2016");
        const std::function<void()> ecritures[] = {
            [&] {
                Rec_Solde lue;
                lue.Sol_Id = ligne;
                Solde_FindById(lue);
                Solde_MajColonne(lue, QStringLiteral("QtéCnd"), 7);
            },
            [&] {
                gSolde.Sol_Id = ligne;
                Solde_FindById(gSolde);
                gSolde.PrixUn = 99;
                Solde_Update(gSolde);
            },
            [&] { gCnx->Execute(QStringLiteral("DELETE FROM Sortie")); },
            [&] { gCnx->Execute(QStringLiteral("CREATE INDEX data.Essai ON Solde (PrixUn)")); },
        };
        for (const auto& ecrit : ecritures) {
            try {
                ecrit();
                ADD_FAILURE() << "a write went through";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.number, vb::ErrDbPermission) << e.description.toStdString();
                EXPECT_EQ(TexteErreurUtilisateur(e), TexteProgramme(cleTexte)) << e.source.toStdString();
            }
        }
    }

    // Every route offers what the user may do; a write he may not make leaves
    // the file as it was, one he may goes through.
    void VerifieAcces(bool ecrit, const std::string& qui, const QString& cave)
    {
        const QByteArray empreinte = testsupport::fileHash(cave);
        VerifieRoutes(ecrit, qui);
        if (!ecrit) {
            VerifieEcrituresRefusees(kTexteDroitLecture);
            EXPECT_EQ(testsupport::fileHash(cave), empreinte);
            return;
        }
        // The same routine writes for whoever may.
        const int32_t ligne = Ligne("Haut-Pradelles", "2016");
        const int avant = Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}).toInt();
        Rec_Solde lue;
        lue.Sol_Id = ligne;
        Solde_FindById(lue);
        EXPECT_TRUE(Solde_MajColonne(lue, QStringLiteral("QtéCnd"), avant + 1));
        EXPECT_EQ(Valeur("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), avant + 1);
    }

    Fvadu1* principale = nullptr;
    std::unique_ptr<ui::ModalScript> m_garde;
    int m_delaiVersion = 0;
};

// Readers and writers in the workgroup file of the program folder, beside the sample.
class Droits : public FenetreDroits {
protected:
    void SetUp() override
    {
        FenetreDroits::SetUp();
        // The accounts as the users-and-groups window makes them.
        adodb::Workgroup& wg = *gSecurite;
        const std::pair<const char*, qint32> groupes[] = {{"Lecteurs", kDroitsLecture},
                                                          {"Cavistes", kDroitsEcriture}};
        const std::pair<const char*, const char*> membres[] = {{"lea", "Lecteurs"}, {"paul", "Cavistes"}};
        for (const auto& [groupe, masque] : groupes) {
            wg.CreateGroup(groupe);
            for (const QString& table : TablesDroits())
                wg.SetPermissions(groupe, table, adodb::adPermObjTable, adodb::adAccessSet,
                                  table == u"Setting" ? kDroitsEcriture : masque);
        }
        for (const auto& [nom, groupe] : membres) {
            wg.CreateUser(nom, "pw");
            wg.RemoveMember(nom, "Users");
            wg.AddMember(nom, groupe);
        }
    }
};

TEST_F(Droits, EachUserIsOfferedWhatHisRightsAllowAndTheConnectionRefusesTheRest)
{
    const QString cave = gFicPath;
    for (const Utilisateur& u : kUtilisateurs) {
        SCOPED_TRACE(u.nom);
        OuvreComme(QLatin1String(u.nom), cave);
        EXPECT_EQ(gDroits, u.niveau);
        EXPECT_EQ(EcritureCave(), u.ecrit);
        EXPECT_TRUE(TexteUtilisateur().endsWith(QLatin1String(u.acces))) << TexteUtilisateur().toStdString();
        // Who is there and a change of user for each; users and groups for the administrator.
        EXPECT_EQ(Offerte("MMUID"), QByteArray(u.nom) == "admin");
        EXPECT_TRUE(Offerte("MMUser"));
        EXPECT_TRUE(Offerte("MMChUser"));
        VerifieAcces(u.ecrit, u.nom, cave);
    }
}

TEST_F(Droits, ABackupOpenedIsOnlyLookedAt)
{
    const QString sauvegarde = folder->file("mine.mbk");
    ASSERT_TRUE(QFile::copy(gFicPath, sauvegarde));
    const QByteArray empreinte = testsupport::fileHash(sauvegarde);
    // Nobody logged in (every right), then a read-and-write user: the file decides.
    for (const char* utilisateur : {"", "paul"}) {
        SCOPED_TRACE(utilisateur);
        m_garde->message(ui::vbOK, "is a backup: it is opened to be looked at only");
        OuvreComme(QLatin1String(utilisateur), sauvegarde);
        EXPECT_FALSE(EcritureCave());
        EXPECT_TRUE(principale->windowTitle().endsWith("(backup, read only)"))
            << principale->windowTitle().toStdString();
        EXPECT_TRUE(TexteUtilisateur().endsWith("read only: this file is a backup"));
        EXPECT_FALSE(Offerte("MMCompDB"));
        EXPECT_FALSE(Offerte("MFSauv"));
        for (int i = 0; i < 8; ++i) {
            const Commande* c = Commande_ParNom(QLatin1String(std::array{"MSEnt", "MSSor", "MEStd", "MESp", "MEaCo",
                                                                         "MECo", "MFOuv", "MFQuit"}[size_t(i)]));
            if (principale->MCde[i]->isEnabled()) {
                EXPECT_TRUE(Offerte(c->nom)) << "button " << i << " offered without its command";
            }
        }
        if (QByteArray(utilisateur) == "paul")
            VerifieRoutes(false, "paul on the backup");
        VerifieEcrituresRefusees(kTexteSauvegardeLecture);
        EXPECT_EQ(testsupport::fileHash(sauvegarde), empreinte);
    }
}

TEST_F(Droits, ChangeOfUserTellsARefusalAndCancelKeepsTheCurrentUser)
{
    const QString cave = gFicPath;
    OuvreComme(QStringLiteral("lea"), cave);
    // Cancel: lea stays, the cellar open.
    gDemandeLogin = [] { return false; };
    principale->MMChUser_Click();
    EXPECT_EQ(gUtilisateur, "lea");
    EXPECT_EQ(gDroits, "LEC");
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_TRUE(gCnx->HasWriteGuard());
    // A wrong password is told and asked again; then paul writes.
    static int demandes = 0;
    demandes = 0;
    gDemandeLogin = [] {
        gUtilisateur = QStringLiteral("paul");
        gMotPasse = demandes++ == 0 ? QStringLiteral("faux") : QStringLiteral("pw");
        return true;
    };
    m_garde->message(ui::vbOK, "Unknown user or wrong password.");
    principale->MMChUser_Click();
    EXPECT_EQ(demandes, 2);
    EXPECT_EQ(gUtilisateur, "paul");
    EXPECT_EQ(gDroits, "ECR");
    EXPECT_TRUE(Offerte("MSEnt"));
    EXPECT_TRUE(m_garde->done());
}

class FvaduUTest : public Droits {};

TEST_F(FvaduUTest, LoginDialogSpeaksTheUsersLanguage)
{
    struct Cas {
        const char* fichier;
        const char* titre;
        const char* annuler;
    };
    for (const Cas& c : {Cas{"French.lang", "Connexion", "&Annuler"},
                         Cas{"Spanish.lang", "Inicio de sesión", "&Cancelar"}}) {
        gFicLang = folder->file(c.fichier);
        FvaduU u;
        u.Form_Load();
        EXPECT_TRUE(u.windowTitle().startsWith(QString::fromUtf8(c.titre))) << u.windowTitle().toStdString();
        EXPECT_EQ(u.lblTitle->text(), QString::fromUtf8(c.titre));
        EXPECT_EQ(u.Fermer->text(), QString::fromUtf8(c.annuler));
        u.Form_Unload();
    }
}

// The rights follow who was named at a login, whatever the Login option of the
// user's own settings: where the built-in account has a password, the login is
// asked with the option off too, and the user named gets his groups' rights;
// only a workgroup file whose built-in account has none lets nobody in, with
// every right. What a user may not write leaves the file as it was.
TEST_F(Droits, TheWorkgroupDecidesTheRightsWhateverTheLoginOption)
{
    struct Cas {
        bool login;       // the option of the user's settings
        bool admin;       // the built-in account has a password
        const char* nom;  // who answers the login; "" when none may be asked
        const char* niveau;
        bool ecrit;
    };
    const Cas cas[] = {
        {false, false, "", "ALL", true},    {false, true, "lea", "LEC", false},
        {false, true, "paul", "ECR", true}, {false, true, "admin", "ALL", true},
        {true, true, "lea", "LEC", false},  {true, false, "lea", "LEC", false},
        {true, true, "paul", "ECR", true},  {true, false, "admin", "ALL", true},
    };
    const QString cave = gFicPath;
    static QString nom;
    static QString motPasse;
    static int demandes = 0;
    gDemandeLogin = [] {
        ++demandes;
        gUtilisateur = nom;
        gMotPasse = motPasse;
        return !nom.isEmpty();
    };
    bool adminProtege = false;
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.login ? "Login on" : "Login off") + (c.admin ? ", admin's password" : "") +
                     ", " + c.nom);
        if (c.admin != adminProtege) {
            adodb::Workgroup wg;
            wg.Open(gFicSyst);
            wg.ChangePassword("admin", adminProtege ? "secret" : "", c.admin ? "secret" : "");
            adminProtege = c.admin;
        }
        nom = QString::fromUtf8(c.nom);
        motPasse = nom != u"admin" ? QStringLiteral("pw") : c.admin ? QStringLiteral("secret") : QString();
        demandes = 0;
        Rouvre(cave, [&] {
            gLogin = c.login;
            gUtilisateur.clear();
            gMotPasse.clear();
        });
        EXPECT_EQ(demandes, nom.isEmpty() ? 0 : 1);
        EXPECT_EQ(gUtilisateur, nom);
        EXPECT_EQ(gDroits, c.niveau);
        EXPECT_EQ(EcritureCave(), c.ecrit);
        VerifieAcces(c.ecrit, c.nom, cave);
    }
}

// A user who may write the cellar but not its exits is not offered what would
// save one, and an exit saved past the windows is refused with a sentence that
// says so; the file stays as it was.
TEST_F(Droits, ACommandWhoseTableTheRightsForbidIsNotOffered)
{
    const QString cave = gFicPath;
    gSecurite->SetPermissions("Cavistes", "Sortie", adodb::adPermObjTable, adodb::adAccessSet,
                              kDroitsLecture);
    OuvreComme(QStringLiteral("paul"), cave);
    ASSERT_EQ(gDroits, "ECR");
    EXPECT_TRUE(Offerte("MSEnt"));
    EXPECT_TRUE(principale->MCde[0]->isEnabled());
    EXPECT_FALSE(Offerte("MSSor"));
    EXPECT_FALSE(principale->MCde[1]->isEnabled());
    EXPECT_TRUE(Offerte("MFDeg"));

    // The report row popup offers an entry, not an exit.
    Fvadu5* r = Rapport();
    ASSERT_NE(r, nullptr);
    const int rangee = Rangee(r, Ligne("Haut-Pradelles", "2016"));
    ASSERT_GE(rangee, 0);
    const QPoint p = r->ListView1->visualItemRect(r->ListView1->topLevelItem(rangee)).center();
    r->ListView1_MouseMove(p);
    {
        ui::ModalScript popup;
        popup.window("PopMnu", [&](QWidget*) {
            EXPECT_TRUE(r->MPEnt->isEnabled());
            EXPECT_FALSE(r->MPSor->isEnabled());
        });
        r->ListView1_MouseDown(Qt::RightButton, p);
        EXPECT_TRUE(popup.done());
    }
    FermeFenetres();

    const QByteArray empreinte = testsupport::fileHash(cave);
    try {
        gCnx->Execute(QStringLiteral("DELETE FROM Sortie"));
        ADD_FAILURE() << "an exit was deleted";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, vb::ErrDbPermission);
        EXPECT_EQ(TexteErreurUtilisateur(e), TexteProgramme(kTexteDroitTable));
    }
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);
}

// The README's recipe on a local disk: the cellar in a folder of its own, the
// workgroup file of the owner's program folder copied beside it.
class RecetteComptes : public FenetreDroits {
protected:
    void SetUp() override
    {
        FenetreDroits::SetUp();
        m_langue = std::exchange(gLangue, QStringLiteral("English"));  // the keys of the English texts
    }
    void TearDown() override
    {
        gLangue = m_langue;
        FenetreDroits::TearDown();
    }
    QString m_langue;
    // Who answers the logins, in turn; how many were asked.
    static inline std::vector<std::pair<QString, QString>> reponses;
    static inline int demandes = 0;
    static bool Repondre()
    {
        ++demandes;
        if (reponses.empty())
            return false;
        std::tie(gUtilisateur, gMotPasse) = reponses.front();
        reponses.erase(reponses.begin());
        return true;
    }
    // The next start: nobody named, the Login option of the user's settings off.
    void Demarre(const QString& cave, std::vector<std::pair<QString, QString>> logins)
    {
        reponses = std::move(logins);
        demandes = 0;
        gDemandeLogin = Repondre;
        Rouvre(cave, [] {
            gLogin = false;
            gUtilisateur.clear();
            gMotPasse.clear();
        });
    }
};

// Reopened, the cellar asks nobody to log in and its owner, admin with every
// right, reaches the users-and-groups window from the main window's keys; he
// makes a group of each level and a user in each, and gives admin a password,
// all written beside the cellar. From then on each logs in with his rights: the
// reader is refused a write in words, the writer and the owner keep the
// owner's commands; the program folder's own workgroup file, where admin has
// no password, lets nobody past the login.
TEST_F(RecetteComptes, TheOwnerOfALocalCellarMakesItsUsersAndEachLogsInWithHisRights)
{
    VADU_FICHIER_SEUL("a cellar file and the workgroup file beside it");
    ASSERT_TRUE(QDir(folder->path()).mkdir("partage"));
    const QString cave = folder->file("partage/cave.mdb");
    const QString securite = folder->file("partage/system.mdw");
    testsupport::CopieBaseExemple(*folder, cave);
    ASSERT_TRUE(QFile::copy(folder->file("system.mdw"), securite));
    ASSERT_TRUE(QFile::setPermissions(securite, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_FALSE(EstCheminReseau(cave));

    Demarre(cave, {});
    EXPECT_EQ(demandes, 0);
    EXPECT_EQ(gFicSyst, securite);
    EXPECT_TRUE(CaveSecurisee());
    EXPECT_EQ(gDroits, "ALL");
    for (const char* nom : {"MMUID", "MMUser", "MMChUser", "MSEnt", "MSSor", "MEStd", "MECo", "MMCompDB"})
        EXPECT_TRUE(Offerte(nom)) << nom;
    EXPECT_EQ(TexteUtilisateur(), "User: admin\r\nAccess: full access");

    // Ctrl+M, Ctrl+G: Maintenance, then users and groups.
    principale->Form_KeyUp(Qt::Key_M, Qt::ControlModifier);
    principale->Form_KeyUp(Qt::Key_G, Qt::ControlModifier);
    QApplication::processEvents();
    auto* t = qobject_cast<FvaduT*>(FormBase::Forme(QStringLiteral("FvaduT")));
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(principale->isVisible());

    const struct {
        const char* groupe;
        QRadioButton* niveau;
        const char* utilisateur;
        const char* motPasse;
    } comptes[] = {{"Cavistes", t->Option2, "paul", "pw1"}, {"Lecteurs", t->Option1, "marc", "pw2"}};
    t->Tab1->setCurrentIndex(1);
    for (const auto& c : comptes) {
        ui::ModalScript s;
        s.window("FvaduV", testsupport::RepondNouveauCompte(c.groupe));
        t->NGrp->click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(t->LGrp->currentText(), c.groupe);
        c.niveau->click();
        t->Apply->click();
        EXPECT_FALSE(t->Apply->isEnabled()) << c.groupe;
    }
    t->Tab1->setCurrentIndex(0);
    for (const auto& c : comptes) {
        ui::ModalScript s;
        s.window("FvaduV", testsupport::RepondNouveauCompte(c.utilisateur, c.motPasse));
        t->NUsr->click();
        EXPECT_TRUE(s.done());
        EXPECT_EQ(t->LUsr->currentText(), c.utilisateur);
        const QList<QListWidgetItem*> groupe = t->List1->findItems(c.groupe, Qt::MatchExactly);
        ASSERT_EQ(groupe.size(), 1);
        t->List1->setCurrentItem(groupe.front());
        t->Inscr->click();
        t->Apply->click();
        EXPECT_FALSE(t->Apply->isEnabled()) << c.utilisateur;
    }
    t->LUsr->setCurrentIndex(t->LUsr->findText("admin"));
    t->Tab1->setCurrentIndex(2);
    EXPECT_EQ(t->Label6->text(), "admin");
    t->PswdN->setText("secret");
    t->PswdC->setText("secret");
    t->OK->click();
    QApplication::processEvents();
    EXPECT_EQ(FormBase::Forme(QStringLiteral("FvaduT")), nullptr);
    EXPECT_TRUE(principale->isVisible());

    // Written beside the cellar; the program folder's file is as it was.
    {
        adodb::Workgroup aCote;
        aCote.Open(securite);
        EXPECT_TRUE(aCote.GroupsOf("paul").contains("Cavistes"));
        EXPECT_TRUE(aCote.GroupsOf("marc").contains("Lecteurs"));
        EXPECT_NO_THROW(aCote.Authenticate("admin", "secret"));
        adodb::Workgroup programme;
        programme.Open(folder->file("system.mdw"));
        EXPECT_FALSE(programme.UserExists("paul"));
        EXPECT_NO_THROW(programme.Authenticate("admin", ""));
    }
    // The session goes on as admin: the compaction opens the cellar again without a login.
    {
        ui::ModalScript s;
        s.message(ui::vbOK, "cave.mdb").message(ui::vbOK, "Syst.Mda");
        ASSERT_NO_THROW(principale->Commande_Click(QStringLiteral("MMCompDB")));
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(demandes, 0);
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gUtilisateur, "admin");
    EXPECT_EQ(gDroits, "ALL");

    struct Cas {
        const char* nom;
        const char* motPasse;
        const char* niveau;
        bool ecrit;
        const char* acces;
    };
    for (const Cas& c :
         {Cas{"marc", "pw2", "LEC", false, "read only"}, Cas{"paul", "pw1", "ECR", true, "read and write"},
          Cas{"admin", "secret", "ALL", true, "full access"}}) {
        SCOPED_TRACE(c.nom);
        // admin without a password, as the program folder's file has him, is refused first.
        ui::ModalScript s;
        s.message(ui::vbOK, "Unknown user or wrong password.");
        Demarre(cave, {{"admin", ""}, {c.nom, c.motPasse}});
        EXPECT_TRUE(s.done());
        EXPECT_EQ(demandes, 2);
        EXPECT_EQ(gUtilisateur, c.nom);
        EXPECT_EQ(gDroits, c.niveau);
        EXPECT_EQ(TexteUtilisateur(), QStringLiteral("User: %1\r\nAccess: %2").arg(c.nom, c.acces));
        EXPECT_EQ(Offerte("MMUID"), QByteArray(c.nom) == "admin");
        EXPECT_TRUE(Offerte("MMUser"));
        EXPECT_TRUE(Offerte("MMChUser"));
        for (const char* nom : {"MEStd", "MECo"})
            EXPECT_TRUE(Offerte(nom)) << nom;
        VerifieAcces(c.ecrit, c.nom, cave);
    }
}

}  // namespace
