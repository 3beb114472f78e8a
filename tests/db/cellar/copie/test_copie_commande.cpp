// The copy from the command line: both ways, a server's password asked or
// said where it goes, the language of the user's settings.
#include "CopieBase.h"

using namespace copietest;

namespace {

// The program started to copy, without a window: its status, what it prints, the file it writes.
TEST_F(Copie, TheCommandLineCopiesBothWays)
{
    QString sortie;
    QString erreur;
    // To a server, the first administrator's password is read, never taken from the arguments.
    EXPECT_EQ(LanceCopie({exemple, base, QStringLiteral("--admin")}, &sortie, &erreur), 2);
    EXPECT_EQ(LanceCopie({exemple, base, QStringLiteral("--admin=Léa")}, &sortie, &erreur), 1);
    EXPECT_TRUE(erreur.contains(QStringLiteral("needs a password"))) << erreur.toStdString();
    EXPECT_TRUE(TablesServeur().isEmpty());
    EXPECT_EQ(LanceCopie({QStringLiteral("--admin"), QStringLiteral("Léa"), exemple, base}, &sortie, &erreur,
                         "S\xc3\xa9same 1\n"),
              0)
        << erreur.toStdString();
    EXPECT_TRUE(sortie.contains(QStringLiteral("  Entree: "))) << sortie.toStdString();
    const QString fin = sortie.trimmed().section(u'\n', -1);
    EXPECT_TRUE(fin.startsWith(QStringLiteral("Copied 27 tables"))) << sortie.toStdString();
    const QString role =
        adodb::pg::RoleName(adodb::pg::RolePrefix(adodb::ReadServerAddress(base)->database), QStringLiteral("Léa"));
    EXPECT_TRUE(fin.endsWith(QStringLiteral("logs in to the server as %1.").arg(role))) << fin.toStdString();
    EXPECT_EQ(
        serveur.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"), {role}).toInt(),
        1);

    const QString retour = folder->file(QStringLiteral("retour.mdb"));
    EXPECT_EQ(LanceCopie({base, retour}, &sortie, &erreur), 0) << erreur.toStdString();
    EXPECT_EQ(Contenu(retour), Contenu(exemple));

    // Refused: the file is there; nothing written, said on the error output.
    EXPECT_EQ(LanceCopie({base, retour}, &sortie, &erreur), 1);
    EXPECT_TRUE(erreur.contains(QStringLiteral("already exists"))) << erreur.toStdString();
    EXPECT_EQ(LanceCopie({exemple}), 2);
    // Refused once begun, before any row: the refusal alone.
    folder->write(QStringLiteral("pas-une-cave.mdb"), "not a cellar");
    EXPECT_EQ(
        LanceCopie({folder->file(QStringLiteral("pas-une-cave.mdb")), folder->file(QStringLiteral("x.mdb"))},
                   &sortie, &erreur),
        1);
    EXPECT_EQ(sortie, QString());
    EXPECT_TRUE(erreur.contains(QStringLiteral("is not a cellar of this program"))) << erreur.toStdString();

    // What refuses a copy is said before any password is asked.
    const struct {
        QString de;
        QString vers;
        const char* dit;
    } refus[] = {
        {folder->file(QStringLiteral("absente.mdb")), Adresse(testsupport::ServeurPg::Commun().nouvelleBase(
                                                          QStringLiteral("copie"))),
         "File not found"},
        {exemple, base, "already holds tables of a cellar"},
    };
    for (const auto& c : refus) {
        SCOPED_TRACE(c.dit);
        EXPECT_EQ(LanceCopie({c.de, c.vers, QStringLiteral("--admin=Léa")}, &sortie, &erreur), 1);
        EXPECT_TRUE(erreur.contains(QLatin1String(c.dit))) << erreur.toStdString();
        EXPECT_FALSE(erreur.contains(QStringLiteral("Password"))) << erreur.toStdString();
        EXPECT_FALSE(erreur.contains(QStringLiteral("needs a password"))) << erreur.toStdString();
    }
}

// The password of a server address that ~/.pgpass does not give: asked on
// the terminal without echo once nothing else refuses the copy, before the
// first administrator's; read on standard input from the line after his; not
// asked when the line the refusal names is in ~/.pgpass.
TEST_F(Copie, AServersPasswordNotInPgpassIsAskedOrSaidWhereItGoes)
{
    const QString proprietaire = adodb::ReadServerAddress(base)->database + QStringLiteral("_lea");
    const QByteArray motDePasse = "P\xc3\xa9trus 82";
    serveur.ExecuteScript(
        serveur
            .Scalar(QStringLiteral(
                        "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', $1::text, $2::text)"),
                    {proprietaire, QString::fromUtf8(motDePasse)})
            .toString());
    const QByteArray admin = "S\xc3\xa9same 1";
    const QList<std::pair<QString, QByteArray>> auTerminal{
        {QStringLiteral("Password of %1 for ").arg(proprietaire), motDePasse},
        {QStringLiteral("Password of Léa, the cellar's first administrator: "), admin},
        {QStringLiteral("The same password again: "), admin},
    };
    const struct {
        const char* nom;
        bool terminal;
        bool sourceAbsente;
        QByteArray entree;  // standard input, when no terminal
        bool pgpass;        // the line the refusal before named, in ~/.pgpass, on the same database
        int statut;
    } cas[] = {
        {"terminal", true, false, {}, false, 0},
        {"terminal, the source missing", true, true, {}, false, 1},
        {"standard input", false, false, admin + '\n' + motDePasse + '\n', false, 0},
        {"standard input without it", false, false, admin + '\n', false, 1},
        {"~/.pgpass", false, false, admin + '\n', true, 0},
    };
    QString ligneDite;
    QString db;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // A database owned by lea, whose logins give a password.
        if (!c.pgpass) {
            db = testsupport::NomBase(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
            serveur.ExecuteScript(
                QStringLiteral("ALTER DATABASE \"%1\" OWNER TO \"%2\"").arg(db, proprietaire));
            ASSERT_EQ(testsupport::ServeurPg::Commun().prepareBase(testsupport::ServeurPg::Commun().connexion(db)),
                      QString());
        }
        const QString cible = En(Adresse(testsupport::ServeurPg::Commun().connexion(db)), proprietaire);
        testsupport::PasswordsChecked verifies(testsupport::ServeurPg::Commun().connexion(), db);
        if (!verifies.on())
            GTEST_SKIP() << "the server's client rules cannot be written here";
        for (int i = 0; i < 100 && adodb::pg::CheckLogin(cible, {}).failure == adodb::pg::LoginFailure::None;
             ++i)
            QThread::msleep(50);
        ASSERT_EQ(adodb::pg::CheckLogin(cible, {}).failure, adodb::pg::LoginFailure::PasswordNeeded);
        if (c.pgpass) {
            QFile f(maison() + QStringLiteral("/.pgpass"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QString(ligneDite)
                        .replace(QStringLiteral(":PASSWORD"), u':' + QString::fromUtf8(motDePasse))
                        .toUtf8() +
                    '\n');
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }

        const QString de = c.sourceAbsente ? folder->file(QStringLiteral("absente.mdb")) : exemple;
        const QStringList arguments{de, cible, QStringLiteral("--admin=Léa")};
        QString sortie;
        QString erreur;
        QByteArray ecran;
        const int statut = c.terminal ? LanceCopieAuTerminal(arguments, auTerminal, &erreur, &ecran)
                                      : LanceCopie(arguments, &sortie, &erreur, c.entree);
        EXPECT_EQ(statut, c.statut) << erreur.toStdString();
        // Typed, never shown.
        EXPECT_FALSE(ecran.contains(motDePasse)) << ecran.toStdString();
        EXPECT_FALSE(ecran.contains(admin)) << ecran.toStdString();
        if (c.terminal && !c.sourceAbsente) {
            qsizetype depuis = 0;
            for (const auto& [question, reponse] : auTerminal) {
                depuis = erreur.indexOf(question, depuis);
                EXPECT_GE(depuis, 0) << question.toStdString() << "\n" << erreur.toStdString();
            }
        }
        if (c.sourceAbsente) {
            EXPECT_TRUE(erreur.contains(QStringLiteral("File not found"))) << erreur.toStdString();
            EXPECT_FALSE(erreur.contains(QStringLiteral("Password"))) << erreur.toStdString();
        }
        if (!c.terminal && c.statut != 0) {
            // Where to put it: the line of ~/.pgpass, the password left to write.
            ligneDite = adodb::PasswordLine(*adodb::ReadServerAddress(cible), QStringLiteral("PASSWORD"));
            EXPECT_TRUE(
                erreur.contains(QStringLiteral("the server asks for the password of %1, and none was given")
                                    .arg(proprietaire)))
                << erreur.toStdString();
            EXPECT_TRUE(
                erreur.contains(QStringLiteral("put the line %1 in %2/.pgpass").arg(ligneDite, maison())))
                << erreur.toStdString();
        }
        adodb::pg::Connection c2;
        c2.Open(adodb::pg::WithPassword(cible, QString::fromUtf8(motDePasse)));
        EXPECT_EQ(adodb::pg::SchemaVersion(c2), c.statut == 0 ? adodb::pg::kSchemaVersion : 0);
        EXPECT_EQ(c2.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"),
                            {adodb::pg::RoleName(adodb::pg::RolePrefix(db), QStringLiteral("Léa"))})
                      .toInt(),
                  c.statut == 0 ? 1 : 0);
    }
}

// The copy speaks the language of the user's settings, as the windows do;
// English when the program folder has no language file.
TEST_F(Copie, TheCommandLineSpeaksTheLanguageOfTheSettings)
{
    const QString vide = folder->file(QStringLiteral("sans-langues"));
    QDir().mkpath(vide);
    const struct {
        const char* langue;
        bool sansFichiers;
        const char* debut;  // the first line
        const char* table;  // a table's line
        const char* fin;    // the last line
        const char* refus;  // the target taken
    } cas[] = {
        {"French", false, "Copie de ", "  Entree : ", "27 tables et ",
         "existe déjà ; choisissez un nouveau nom"},
        {"Spanish", false, "Copiando ", "  Entree: ", "Copiadas 27 tablas y ",
         "ya existe; elija un nuevo nombre"},
        {"English", false, "Copying ", "  Entree: ", "Copied 27 tables, ",
         "already exists; choose a new file name"},
        {"French", true, "Copying ", "  Entree: ", "Copied 27 tables, ",
         "already exists; choose a new file name"},
    };
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.langue) + (c.sansFichiers ? ", no language file" : ""));
        langue = QLatin1String(c.langue);
        dossierProgramme = c.sansFichiers ? vide : QString();
        const QString cible = folder->file(QStringLiteral("langue-%1.mdb").arg(++n));
        QString sortie;
        QString erreur;
        ASSERT_EQ(LanceCopie({exemple, cible}, &sortie, &erreur), 0) << erreur.toStdString();
        const QStringList lignes = sortie.trimmed().split(u'\n');
        EXPECT_TRUE(lignes.first().startsWith(QString::fromUtf8(c.debut))) << sortie.toStdString();
        EXPECT_TRUE(sortie.contains(QString::fromUtf8(c.table))) << sortie.toStdString();
        EXPECT_TRUE(lignes.last().startsWith(QString::fromUtf8(c.fin))) << sortie.toStdString();
        EXPECT_EQ(LanceCopie({exemple, cible}, &sortie, &erreur), 1);
        EXPECT_TRUE(erreur.contains(QString::fromUtf8(c.refus))) << erreur.toStdString();
    }
}

// A section of a language file, key by key.
std::map<QString, QString> Section(const QString& fichier, const QString& nom)
{
    QFile f(fichier);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fichier.toStdString();
    std::map<QString, QString> cles;
    bool dedans = false;
    for (const QString& ligne : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (ligne.startsWith(u'['))
            dedans = ligne.trimmed() == u'[' + nom + u']';
        else if (dedans && ligne.contains(u'='))
            cles[ligne.section(u'=', 0, 0)] = ligne.section(u'=', 1);
    }
    return cles;
}

// What is said without a window has its texts in the three languages, and,
// without a language file, the English file's words.
TEST(TextesCopie, EachLanguageHasThemAndEnglishStandsInForAMissingFile)
{
    const QString anglais = testsupport::dataDir() + QStringLiteral("/English.lang");
    for (const char* section : {"Copie", "LigneCommande"}) {
        const auto cles = Section(anglais, QLatin1String(section));
        EXPECT_FALSE(cles.empty()) << section;
        for (const char* langue : {"French", "Spanish"}) {
            const auto autres =
                Section(testsupport::dataDir() + u'/' + QLatin1String(langue) + QStringLiteral(".lang"),
                        QLatin1String(section));
            EXPECT_EQ(autres.size(), cles.size()) << section << " " << langue;
            for (const auto& [cle, texte] : cles)
                EXPECT_TRUE(autres.count(cle) && !autres.at(cle).trimmed().isEmpty())
                    << section << " " << langue << " " << cle.toStdString();
        }
    }
    const QString avant = gFicLang;
    gFicLang = testsupport::dataDir() + QStringLiteral("/absent.lang");
    for (const auto& [cle, texte] : Section(anglais, QStringLiteral("Copie"))) {
        // But the compaction's, said in a window.
        if (cle != QLatin1String("0300mes")) {
            EXPECT_EQ(TexteCopieProgramme(cle), texte) << cle.toStdString();
        }
    }
    gFicLang = avant;
}

}  // namespace
