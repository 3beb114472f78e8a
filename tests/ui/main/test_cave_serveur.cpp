// A cellar on a server: its address, the window that asks for it, the try of
// the login against the run's server, and the address taken by the command
// line and handed over by a second start.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DbSupport.h"
#include "MotsDePasseServeur.h"
#include "ServeurPg.h"
#include "ServeurRefusant.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/Workgroup.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/settings/Settings.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduU.h"
#include "ui/main/Activation.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduSrv.h"

using testsupport::BaseTest;

namespace {

struct CasCaveServeur {
    const char* texte;
    const char* ecrite;  // nullptr: not a well-written address
    adodb::ServerAddress parties;
};

TEST(AdresseCave, ReadWrittenAndReadAgain)
{
    const CasCaveServeur cas[] = {
        {"postgresql://lea@cave.example.org:5433/cave?sslmode=verify-full&sslrootcert=/home/lea/ca.crt",
         "postgresql://lea@cave.example.org:5433/cave?sslmode=verify-full&sslrootcert=/home/lea/ca.crt",
         {"lea", "cave.example.org", "", 5433, "cave", "verify-full", "/home/lea/ca.crt", {}}},
        // The other scheme, any case; a password in the address is dropped.
        {"POSTGRES://lea:secret@cave.example.org/cave",
         "postgresql://lea@cave.example.org/cave",
         {"lea", "cave.example.org", "", 0, "cave", "", "", {}}},
        // A socket folder, and its port, go in the parameters.
        {"postgresql://lea@/cave?host=/tmp/vadu%20pg/sock&port=5433&connect_timeout=4",
         "postgresql://lea@/cave?host=/tmp/vadu%20pg/sock&port=5433&connect_timeout=4",
         {"lea", "", "/tmp/vadu pg/sock", 5433, "cave", "", "", {{"connect_timeout", "4"}}}},
        {"postgresql://%2Frun%2Fpostgresql/cave",
         "postgresql:///cave?host=/run/postgresql",
         {"", "", "/run/postgresql", 0, "cave", "", "", {}}},
        // IPv6 between brackets, a zone's % encoded.
        {"postgresql://lea@[::1]:5432/cave",
         "postgresql://lea@[::1]:5432/cave",
         {"lea", "::1", "", 5432, "cave", "", "", {}}},
        {"postgresql://lea@[fe80::1%25eth0]/cave",
         "postgresql://lea@[fe80::1%25eth0]/cave",
         {"lea", "fe80::1%eth0", "", 0, "cave", "", "", {}}},
        // Every part percent-encoded, UTF-8 included.
        {"postgresql://l%C3%A9a%40maison@cave.example.org/ma%20cave%2F2",
         nullptr,
         {"léa@maison", "cave.example.org", "", 0, "ma cave/2", "", "", {}}},
        {"postgresql://lea@h:99999/cave", nullptr, {}},
        {"postgresql://lea@h:54a/cave", nullptr, {}},
        {"postgresql://lea@h/cave%zz", nullptr, {}},
        {"postgresql://lea@h/cave%00", nullptr, {}},
        {"postgresql://lea@h1,h2/cave", nullptr, {}},
        {"postgresql://lea@[::1/cave", nullptr, {}},
        {"postgresql://lea@h/cave?sslmode", nullptr, {}},
    };
    for (const CasCaveServeur& c : cas) {
        SCOPED_TRACE(c.texte);
        const QString texte = QString::fromUtf8(c.texte);
        EXPECT_TRUE(adodb::IsServerAddress(texte));
        const auto lue = adodb::ReadServerAddress(texte);
        const bool bonne = c.ecrite || !c.parties.database.isEmpty();
        ASSERT_EQ(lue.has_value(), bonne);
        if (!lue)
            continue;
        EXPECT_EQ(*lue, c.parties);
        const QString ecrite = adodb::WriteServerAddress(*lue);
        if (c.ecrite) {
            EXPECT_EQ(ecrite.toStdString(), c.ecrite);
        }
        EXPECT_FALSE(ecrite.contains(QLatin1String("secret")));
        EXPECT_EQ(adodb::ReadServerAddress(ecrite), lue) << ecrite.toStdString();
        EXPECT_EQ(adodb::NormalizeCellar(ecrite), ecrite);
    }
    // Parts written from the window's fields come back the same.
    const adodb::ServerAddress a{"a b:c", "h", "", 0, "c/d?e", "verify-full", "/p/a b&c.crt", {}};
    EXPECT_EQ(adodb::WriteServerAddress(a).toStdString(),
              "postgresql://a%20b%3Ac@h/c%2Fd%3Fe?sslmode=verify-full&sslrootcert=/p/a%20b%26c.crt");
    EXPECT_EQ(adodb::ReadServerAddress(adodb::WriteServerAddress(a)), a);

    // Files stay files, whatever their names.
    for (const char* f : {"postgresql-notes.mdb", "/home/lea/postgresql/cave.mdb", "postgresql:cave.mdb",
                          "./postgresql://cave.mdb", "file:///home/lea/cave.mdb"}) {
        EXPECT_FALSE(adodb::IsServerAddress(QString::fromLatin1(f))) << f;
        EXPECT_EQ(adodb::NormalizeCellar(QString::fromLatin1(f)), QString::fromLatin1(f));
    }
}

TEST(AdresseCave, ThisMachineOrAnother)
{
    auto mode = [](const char* hote) {
        adodb::ServerAddress a;
        (hote[0] == '/' ? a.socketFolder : a.host) = QString::fromLatin1(hote);
        return adodb::DefaultSslMode(a).toStdString();
    };
    for (const char* h :
         {"", "localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1", "0:0:0:0:0:0:0:1", "/run/pg"})
        EXPECT_EQ(mode(h), "prefer") << h;
    for (const char* h : {"cave.example.org", "10.0.0.1", "127.0.0.1.example.org", "::10", "fe80::1", "1::1"})
        EXPECT_EQ(mode(h), "verify-full") << h;
}

// A cellar on a server is written, backed up and compacted as a file is.
TEST(AdresseCave, TheMenuOfAServerCellar)
{
    DonneesActivation d;
    d.droits = "ALL";
    d.cliId = 1;
    d.nb.Client = d.nb.Solde = 1;
    for (const char* cave : {"postgresql://lea@h/cave", "cave.mdb"}) {
        SCOPED_TRACE(cave);
        d.ficPath = d.nomBase = QString::fromLatin1(cave);
        const EtatsFvadu1 e = EtatsActivation(d, EtatsFvadu1::Tous());
        EXPECT_TRUE(e.item[2][0] && e.item[2][1] && e.bouton[0]);  // entries and exits
        EXPECT_TRUE(e.item[1][2] && e.item[1][9]);                 // either kind of cellar opens
        EXPECT_TRUE(e.item[1][6]);                                 // backup
        EXPECT_TRUE(e.item[5][7]);                                 // compaction
    }
}

class CaveServeurTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        zzInitvadu();
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
        settings::Save("FicPath", fichier);
        gModifBase = "0";
        // The user's home, where the password file goes.
        qputenv("HOME", maison.path().toLocal8Bit());
        qunsetenv("PGPASSFILE");
    }
    void TearDown() override
    {
        if (principale->estCharge())
            principale->Unload();
        principale.reset();
        qputenv("HOME", home);
        BaseTest::TearDown();
    }
    // The window as its command opens it, handed to remplit; `apres`: the modals that follow it.
    void Fenetre(const std::function<void(FvaduSrv*)>& remplit, ui::ModalScript& s,
                 const std::function<void(ui::ModalScript&)>& apres = {})
    {
        s.window("FvaduSrv", [remplit](QWidget* w) {
            // Shown, as the keys reach only a window on the screen.
            w->show();
            remplit(qobject_cast<FvaduSrv*>(w));
        });
        if (apres)
            apres(s);
        principale->Commande_Click("MFOuvSrv");
    }
    static QString Texte(const char* cle)
    {
        return Lire_Lang(QStringLiteral("FvaduSrv") + QLatin1String(cle));
    }
    // The sentence of a key up to its first placeholder.
    static QString Debut(const char* cle) { return Texte(cle).section(QStringLiteral("|"), 0, 0); }
    static QString Ini()
    {
        QFile f(QSettings(QSettings::IniFormat, QSettings::UserScope, "Vadu8", "Vadu8").fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir maison;
    QByteArray home = qgetenv("HOME");
    std::unique_ptr<Fvadu1> principale;
};

void Saisit(QLineEdit* e, const QString& texte)
{
    e->setText(texte);
    emit e->textEdited(texte);
}

class FvaduSrvTest : public CaveServeurTest {};

TEST_F(FvaduSrvTest, FieldsGiveTheAddressAndTheEncryptionFollowsTheHost)
{
    ui::ModalScript s;
    Fenetre(
        [](FvaduSrv* f) {
            auto mode = [f] { return f->Ssl->currentData().toString().toStdString(); };
            Saisit(f->Hote, "cave.example.org");
            EXPECT_EQ(mode(), "verify-full");
            EXPECT_TRUE(f->Ca->isEnabled());
            Saisit(f->Hote, "localhost");
            EXPECT_EQ(mode(), "prefer");
            EXPECT_FALSE(f->Ca->isEnabled());
            // A socket folder: nothing to encrypt.
            Saisit(f->Hote, "/run/postgresql");
            EXPECT_FALSE(f->Ssl->isEnabled());
            Saisit(f->Hote, "cave.example.org");
            Saisit(f->Port, "5433");
            Saisit(f->Base, "ma cave");
            Saisit(f->Utilisateur, "léa");
            Saisit(f->Ca, "/home/léa/ca.crt");
            f->MotDePasse->setText("s3cr:t");
            EXPECT_EQ(
                f->Adresse->text().toStdString(),
                "postgresql://l%C3%A9a@cave.example.org:5433/ma%20cave?sslmode=verify-full&sslrootcert=/home/"
                "l%C3%A9a/ca.crt");
            // The user's own choice stays when the host changes.
            testsupport::ChoixUtilisateur(f->Ssl, f->Ssl->findData("require"));
            Saisit(f->Hote, "127.0.0.1");
            EXPECT_EQ(mode(), "require");
            EXPECT_FALSE(f->Adresse->text().contains("sslrootcert"));
            // A port that is no port is refused, in the window's words.
            Saisit(f->Port, "5433x");
            f->Tester->click();
            EXPECT_EQ(f->Resultat->text(), Texte("0330mes"));
            EXPECT_EQ(f->focusWidget(), f->Port);
            // Enter with a field missing: said in the window, which stays.
            Saisit(f->Port, "");
            Saisit(f->Base, "");
            testsupport::Touche(f->Port, Qt::Key_Return);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->Resultat->text(), Texte("0310mes"));
            EXPECT_EQ(f->focusWidget(), f->Base);
            testsupport::Touche(f->Port, Qt::Key_Escape);
            EXPECT_FALSE(f->isVisible());
        },
        s);
    EXPECT_TRUE(s.done());
    // Cancel: the cellar in use stays open, nothing kept.
    EXPECT_NE(gBaseOuverte, 0);
    EXPECT_FALSE(QFile::exists(maison.filePath(".pgpass")));
}

TEST_F(FvaduSrvTest, OkKeepsThePasswordOutOfTheAddressAndTheSettingsAndInPgpassOnlyWhenAsked)
{
    const QString adresseSaisie = "postgresql://l%C3%A9a@/cave?host=/nonexistent-vadu/sock&port=5433";
    for (const bool retenir : {false, true}) {
        SCOPED_TRACE(retenir);
        ui::ModalScript s;
        Fenetre(
            [retenir](FvaduSrv* f) {
                Saisit(f->Hote, "/nonexistent-vadu/sock");
                Saisit(f->Port, "5433");
                Saisit(f->Base, "cave");
                Saisit(f->Utilisateur, "léa");
                f->MotDePasse->setText("pa:ss\\wörd");
                f->Retenir->setChecked(retenir);
                testsupport::Touche(f->MotDePasse, Qt::Key_Return);
                EXPECT_FALSE(f->isVisible());
            },
            s,
            // No server there: said in the program's words.
            [](ui::ModalScript& suite) { suite.message(ui::vbOK, Debut("0410lab")); });
        EXPECT_TRUE(s.done());
        EXPECT_EQ(adodb::pg::SessionPassword(adresseSaisie), "pa:ss\\wörd");
        EXPECT_FALSE(Ini().contains("wörd"));
        EXPECT_FALSE(Ini().contains("pa:ss"));
        EXPECT_EQ(settings::Get("FicPath", QString()), fichier);
        QFile pgpass(maison.filePath(".pgpass"));
        ASSERT_EQ(pgpass.exists(), retenir);
        if (retenir) {
            ASSERT_TRUE(pgpass.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(pgpass.readAll()),
                      "/nonexistent-vadu/sock:5433:cave:léa:pa\\:ss\\\\wörd\n");
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(pgpass.fileName()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        adodb::pg::SetSessionPassword(adresseSaisie, {});
    }
}

TEST(AdresseCave, PgpassKeepsTheOtherLinesAndReplacesItsOwn)
{
    QTemporaryDir d;
    const QString f = d.filePath("pgpass");
    qputenv("PGPASSFILE", QFile::encodeName(f));
    QFile ancien(f);
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("# mine\nautre:5432:cave:lea:x\ncave.example.org:5432:cave:lea:old\n");
    ancien.close();
    ancien.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    adodb::KeepPassword(*adodb::ReadServerAddress("postgresql://lea@cave.example.org/cave"), "new");
    qunsetenv("PGPASSFILE");
    ASSERT_TRUE(ancien.open(QIODevice::ReadOnly));
    EXPECT_EQ(ancien.readAll(), "# mine\nautre:5432:cave:lea:x\ncave.example.org:5432:cave:lea:new\n");
    EXPECT_EQ(ancien.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// The run's server: host=FOLDER port=N user=U dbname=D.
struct Serveur {
    QString dossier, port, utilisateur, base;
};
Serveur LitConninfo(const QString& c)
{
    auto valeur = [&c](const char* cle) {
        return QRegularExpression(QLatin1String(cle) + QStringLiteral("=(\\S+)")).match(c).captured(1);
    };
    return {valeur("host"), valeur("port"), valeur("user"), valeur("dbname")};
}

TEST_F(FvaduSrvTest, TestSaysInTheProgramsWordsWhetherTheLoginWorks)
{
    VADU_EXIGE_POSTGRESQL();
    const Serveur srv = LitConninfo(testsupport::ServeurPg::Commun().nouvelleBase("srv"));
    ASSERT_FALSE(srv.base.isEmpty());
    ui::ModalScript s;
    Fenetre(
        [&srv](FvaduSrv* f) {
            auto essai = [f](const char* hote, const QString& port, const QString& base,
                             const char* mode = nullptr) {
                Saisit(f->Hote, QString::fromLatin1(hote));
                Saisit(f->Port, port);
                Saisit(f->Base, base);
                if (mode)
                    testsupport::ChoixUtilisateur(f->Ssl, f->Ssl->findData(QLatin1String(mode)));
                f->Tester->click();
                return f->Resultat->text();
            };
            Saisit(f->Utilisateur, srv.utilisateur);
            EXPECT_TRUE(essai(qPrintable(srv.dossier), srv.port, srv.base).startsWith(Debut("0400lab")));
            // The program's sentence first, then what the server said.
            const QString absente = essai(qPrintable(srv.dossier), srv.port, "absente");
            EXPECT_TRUE(absente.startsWith(Debut("0450lab"))) << absente.toStdString();
            EXPECT_TRUE(absente.contains(Debut("0490lab"))) << absente.toStdString();
            EXPECT_TRUE(absente.contains("absente"));
            // Over TCP: encryption the server does not offer, then a port where nobody listens.
            EXPECT_TRUE(essai("127.0.0.1", srv.port, srv.base).startsWith(Debut("0400lab")));
            const QString tls = essai("127.0.0.1", srv.port, srv.base, "require");
            EXPECT_TRUE(tls.startsWith(Debut("0420lab"))) << tls.toStdString();
            const QString personne = essai("127.0.0.1", "1", srv.base, "prefer");
            EXPECT_TRUE(personne.startsWith(Debut("0410lab"))) << personne.toStdString();
            const QString aucun = essai("/nonexistent-vadu/sock", srv.port, srv.base);
            EXPECT_TRUE(aucun.startsWith(Debut("0410lab"))) << aucun.toStdString();
            f->Annuler->click();
        },
        s);
    EXPECT_TRUE(s.done());
}

TEST_F(CaveServeurTest, CommandLineAndSecondStartKeepTheAddress)
{
    const QString adresseServeur = "postgresql://lea@/cave?host=/nonexistent-vadu/sock&port=5433";
    EXPECT_EQ(FichierDemande({"vadu", "POSTGRES://lea@/cave?host=%2Fnonexistent-vadu%2Fsock&port=5433"}),
              adresseServeur);
    EXPECT_EQ(FichierDemande({"vadu", "--", "postgresql-notes.mdb"}),
              QDir::current().absoluteFilePath("postgresql-notes.mdb"));

    // Handed over by a second start: opened as the open command opens it,
    // the address reaching the data layer whole (its socket folder and port named).
    QString rapporte;
    ui::ModalScript s;
    s.message(ui::vbOK, Debut("0410lab"), [&rapporte](const ui::ModalCall& m) { rapporte = m.text; });
    EXPECT_EQ(principale->OuvreDemande(adresseServeur), QString());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(rapporte.contains("/nonexistent-vadu/sock (5433)")) << rapporte.toStdString();
    EXPECT_FALSE(rapporte.contains(QDir::currentPath() + "/postgresql:"));
}

// A refused opening is told in the program's words and the cellar open
// before stays open, whichever way in: the File menu's window, a second
// start's hand-over, and the open command's file dialog for a file that is no cellar.
TEST_F(FvaduSrvTest, ARefusedOpeningSaysWhyAndKeepsTheCellarOpenBefore)
{
    const QString personne = "postgresql://lea@/cave?host=/nonexistent-vadu/sock&port=5433";
    QString absente;
    if (testsupport::ServeurPg::Commun().pret()) {
        auto a = adodb::ReadServerAddress(
            testsupport::AdresseCave(testsupport::ServeurPg::Commun().nouvelleBase("ouvsrv")));
        ASSERT_TRUE(a);
        a->database = "absente";
        absente = adodb::WriteServerAddress(*a);
    }
    // A server starting, which takes no login yet.
    testsupport::ServeurRefusant demarre("57P03", "the database system is starting up",
                                         "ProcessStartupPacket");
    ASSERT_NE(demarre.port(), 0);
    QFile pasUneCave(folder->file("x.mdb"));
    ASSERT_TRUE(pasUneCave.open(QIODevice::WriteOnly));
    pasUneCave.write("not a cellar\n");
    pasUneCave.close();

    struct Cas {
        std::string quoi;
        QString cave;
        QString phrase;  // the start of the message shown
        // The answers before that message, and the opening.
        std::function<void(ui::ModalScript&, const QString&)> avant;
        std::function<void()> ouvre;
    };
    auto fenetre = [](ui::ModalScript& s, const QString& cave) {
        s.window("FvaduSrv", [cave](QWidget* w) {
            auto* f = qobject_cast<FvaduSrv*>(w);
            f->Remplit(cave);
            f->OK->click();
        });
    };
    auto menu = [this] { principale->Commande_Click("MFOuvSrv"); };
    const Cas cas[] = {
        {"no server", personne, Debut("0410lab"), fenetre, menu},
        {"no such database", absente, Debut("0450lab"), fenetre, menu},
        {"server starting", demarre.adresse(),
         Lire_Lang("FvaduSrv0470lab", {{"|1", QStringLiteral("127.0.0.1:%1").arg(demarre.port())}}), fenetre,
         menu},
        {"handed over", personne, Debut("0410lab"), {},
         [this, personne] {
             EXPECT_EQ(principale->OuvreDemande(personne), QString());
             QApplication::processEvents();
             QApplication::processEvents();
         }},
        {"not a cellar file", folder->file("x.mdb"), QString(),
         [](ui::ModalScript& s, const QString& cave) { s.openFile(cave); },
         [this] { principale->MFOuv_Click(); }},
    };
    for (const Cas& c : cas) {
        if (c.cave.isEmpty())
            continue;  // no server in this run
        ui::ModalScript s;
        if (c.avant)
            c.avant(s, c.cave);
        QString dit;
        s.message(ui::vbOK, c.phrase, [&dit](const ui::ModalCall& m) { dit = m.text; });
        c.ouvre();
        EXPECT_TRUE(s.done()) << c.quoi;
        if (!c.phrase.isEmpty()) {
            EXPECT_TRUE(dit.startsWith(c.phrase)) << c.quoi << ": " << dit.toStdString();
            EXPECT_TRUE(dit.contains(Debut("0490lab"))) << c.quoi;  // then what the server said
        }
        EXPECT_EQ(gBaseOuverte, -1) << c.quoi;
        EXPECT_EQ(gFicOuvert, fichier) << c.quoi;
        EXPECT_EQ(gFicPath, fichier) << c.quoi;
        EXPECT_EQ(settings::Get("FicPath", QString()), fichier) << c.quoi;
        EXPECT_TRUE(principale->MnuLIt1[0]->isEnabled()) << c.quoi;  // a command that needs a cellar
    }
}


// A cellar with accounts opened by an address that names no user: the user
// logs in by name at the login window, his password in no ~/.pgpass. The
// backups the program then makes, by File > Backup and the one offered at
// Quit, log in as he did: both are written and hold the cellar's rows. The
// cellar closed, its address logs in as it says again.
TEST_F(CaveServeurTest, TheBackupsAfterALoginByNameLogInAsTheUserWhoLoggedIn)
{
    VADU_EXIGE_POSTGRESQL();
    testsupport::ServeurPg& serveur = testsupport::ServeurPg::Commun();
    const QString base = serveur.nouvelleBase(QStringLiteral("sauvelogin"));
    ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
    const QString exemple = folder->file(QStringLiteral("exemple.mdb"));
    testsupport::CopieBaseExemple(*folder, exemple);
    adodb::ServerAddress a = *adodb::ReadServerAddress(testsupport::AdresseCave(base));
    const QString adresseSu = adodb::WriteServerAddress(a);
    OptionsCopie options;
    options.administrateur = QStringLiteral("Lea");
    options.motDePasse = QStringLiteral("Sésame 1");
    ASSERT_EQ(CopieCave(exemple, adresseSu, {}, options).issue, ResultatCopie::Issue::Faite);
    const QString motDePasse = QStringLiteral("Paul à 2");
    {
        adodb::pg::Connection su;
        su.Open(base);
        adodb::Workgroup comptes;
        comptes.Use(std::make_unique<adodb::pg::Roles>(su));
        testsupport::CompteDansGroupe(comptes, QStringLiteral("Paul"), motDePasse, QStringLiteral("Cavistes"),
                                      kDroitsEcriture);
    }
    const QString avantLaSession = testsupport::ContenuDonnees(adresseSu);
    const QString paul = adodb::pg::RoleName(adodb::pg::RolePrefix(testsupport::NomBase(base)), QStringLiteral("Paul"));
    a.user.clear();
    const QString sansUtilisateur = adodb::WriteServerAddress(a);
    adodb::ServerAddress p = a;
    p.user = paul;

    const QString parMenu = folder->file(QStringLiteral("menu.mbk"));
    const QString aLaFin = folder->file(QStringLiteral("fin.mbk"));
    const auto sauvegarde = [](const QString& cible) {
        return [cible](QWidget* w) {
            w->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->setPlainText(cible);
            w->findChild<QPushButton*>(QStringLiteral("Sauvegarder"))->click();
        };
    };
    {
        auto regles = std::make_unique<testsupport::PasswordsChecked>(serveur.connexion(), testsupport::NomBase(base));
        if (!regles->on())
            GTEST_SKIP() << "the server's client rules cannot be written here";
        // The server reads its rules again a moment after being asked.
        const auto demandeMotDePasse = [&p] {
            return adodb::pg::CheckLogin(adodb::WriteServerAddress(p), {}).failure ==
                   adodb::pg::LoginFailure::PasswordNeeded;
        };
        for (int i = 0; i < 100 && !demandeMotDePasse(); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(demandeMotDePasse());

        const auto demandeAvant = gDemandeLogin;
        gDemandeLogin = &DemandeLogin;
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduU"), [&motDePasse](QWidget* w) {
                auto* u = static_cast<FvaduU*>(w);
                u->txtUserName->setText(QStringLiteral("Paul"));
                u->txtPassword->setText(motDePasse);
                u->OK_Click();
            });
            EXPECT_EQ(principale->OuvreDemande(sansUtilisateur), QString());
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(s.done());
        }
        gDemandeLogin = demandeAvant;
        ASSERT_EQ(gBaseOuverte, -1) << gErreur.Description.toStdString();
        EXPECT_EQ(gCnx->Scalar(QStringLiteral("SELECT current_user")).toString(), paul);

        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduC"), sauvegarde(parMenu));
            principale->MFSauv_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(gModifBase, "0");
        // Paul enters bottles: Quit offers the backup.
        testsupport::EntreeDeBouteilles(17);
        ASSERT_EQ(gModifBase, "1");
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduCQ"), sauvegarde(aLaFin));
            principale->MFQuit_Click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_FALSE(principale->estCharge());
        EXPECT_EQ(adodb::pg::SessionLogin(sansUtilisateur), sansUtilisateur);
        gUtilisateur.clear();
        gMotPasse.clear();
    }
    // The rules taken away, the server read as its superuser.
    for (int i = 0; i < 100 && adodb::pg::CheckLogin(adresseSu, {}).failure != adodb::pg::LoginFailure::None; ++i)
        QThread::msleep(50);
    EXPECT_EQ(testsupport::ContenuDonnees(parMenu), avantLaSession);
    const QString apres = testsupport::ContenuDonnees(adresseSu);
    EXPECT_NE(apres, avantLaSession);
    EXPECT_EQ(testsupport::ContenuDonnees(aLaFin), apres);
    serveur.supprimeBase(base);
}

}  // namespace
