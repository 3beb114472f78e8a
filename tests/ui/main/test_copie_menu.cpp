// The copy of the open cellar from the File menu: offered to administrators
// only, the address asked in the server window, the first administrator in
// the copy's window, the progress and the outcome; a failed copy leaves
// nothing on the server and the cellar in use as it was.
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "ServeurPg.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Copie.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"
#include "ui/main/Activation.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduCop.h"
#include "ui/main/FvaduSrv.h"

namespace {

TEST(CopieMenu, OfferedToAdministratorsTheFileCopyFromAServerCellarOnly)
{
    DonneesActivation d;
    d.cliId = 1;
    d.nb.Client = d.nb.Solde = 1;
    for (const char* cave : {"postgresql://lea@h/cave", "cave.mdb", "cave.mbk"}) {
        for (const char* droits : {"ALL", "ADM", "ECR", "LEC"}) {
            SCOPED_TRACE(std::string(cave) + " " + droits);
            d.ficPath = d.nomBase = QString::fromLatin1(cave);
            d.droits = QString::fromLatin1(droits);
            const bool administrateur = d.droits == u"ALL" || d.droits == u"ADM";
            const EtatsFvadu1 e = EtatsActivation(d, EtatsFvadu1::Tous());
            EXPECT_EQ(e.item[1][10], administrateur);  // to a server, a backup too
            EXPECT_EQ(e.item[1][11], administrateur && adodb::IsServerAddress(d.ficPath));
        }
    }
    d.droits = "ALL";
    d.ouverte = false;
    const EtatsFvadu1 e = EtatsActivation(d, EtatsFvadu1::Tous());
    EXPECT_FALSE(e.item[1][10] || e.item[1][11]);
}

class CopieMenuTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_EXIGE_POSTGRESQL();
        OuvreExempleDe(QStringLiteral("Claire"));
        gDroits = QStringLiteral("ALL");
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
        base =
            testsupport::AdresseCave(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("menu")));
        ASSERT_TRUE(adodb::IsServerAddress(base)) << testsupport::ServeurPg::Commun().raison().toStdString();
        serveur.Open(base);
    }
    void TearDown() override
    {
        if (principale && principale->estCharge())
            principale->Unload();
        principale.reset();
        BaseTest::TearDown();
    }
    // SQL straight on the open cellar's file, beside the program's connection.
    static QVariant SurLaCave(const QString& sql, const QVariantList& valeurs = {})
    {
        adodb::Connection c;
        c.Open(gFicOuvert);
        if (sql.startsWith(QLatin1String("SELECT")))
            return c.Scalar(sql, valeurs);
        return c.Execute(sql, valeurs);
    }
    static QString Texte(const char* cle)
    {
        return Lire_Lang(QStringLiteral("FvaduCop") + QLatin1String(cle));
    }
    // The server window answered with the test's database.
    void Adresse(ui::ModalScript& s)
    {
        s.window(QStringLiteral("FvaduSrv"), [this](QWidget* w) {
            auto* f = qobject_cast<FvaduSrv*>(w);
            f->Remplit(base);
            f->OK->click();
        });
    }
    std::unique_ptr<Fvadu1> principale;
    QString base;
    adodb::pg::Connection serveur;
};

// The copy's window, reached from the menu.
class FvaduCopTest : public CopieMenuTest {};

TEST_F(FvaduCopTest, ACopyToAServerAsksItsAdministratorShowsItsProgressAndLeavesTheCellarOpen)
{
    principale->Aff_Fvadu1_Init();
    ASSERT_TRUE(principale->MnuLIt1[10]->isEnabled());
    EXPECT_FALSE(principale->MnuLIt1[11]->isEnabled());  // a file cellar is copied to a file by its backup
    const QString ouverte = gFicOuvert;

    // A row the server refuses, met half-way: said, nothing left on the server.
    ASSERT_EQ(
        SurLaCave(QStringLiteral("UPDATE Met SET MetLib = ? WHERE Met_Id = (SELECT max(Met_Id) FROM Met)"),
                  {QStringLiteral("Pot-au-feu") + QChar(0)})
            .toLongLong(),
        1);
    ui::ModalScript s;
    Adresse(s);
    s.window(QStringLiteral("FvaduCop"), [this](QWidget* w) {
        auto* f = qobject_cast<FvaduCop*>(w);
        w->show();
        EXPECT_EQ(f->Cible->text(), LieuAffiche(base));
        EXPECT_TRUE(f->CadreAdmin->isVisible());
        // The owner of the database is offered as the first administrator.
        EXPECT_EQ(f->Admin->text(), adodb::ReadServerAddress(base)->user);
        f->Admin->setText(QStringLiteral("Léa"));
        f->MotDePasse->setText(QStringLiteral("Sésame"));
        f->Confirme->setText(QStringLiteral("Sesame"));
        f->Copier->click();
        EXPECT_EQ(f->Etat->text(), Texte("0320mes"));
        EXPECT_EQ(f->focusWidget(), f->Confirme);
        f->Confirme->setText(QStringLiteral("Sésame"));
        f->Copier->click();
        // Refused: the window stays for another try, the reason in it.
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->Etat->text().contains(Lire_Lang(QStringLiteral("Copie0190mes"))))
            << f->Etat->text().toStdString();
        f->Annuler->click();
    });
    s.message(ui::vbOK, Lire_Lang(QStringLiteral("Copie0190mes")));
    principale->Commande_Click(QStringLiteral("MFCopSrv"));
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(adodb::pg::Tables(serveur).isEmpty());
    EXPECT_NE(gBaseOuverte, 0);
    EXPECT_EQ(gFicOuvert, ouverte);

    // Mended, the copy goes through: the progress reaches its end, the outcome is said.
    SurLaCave(
        QStringLiteral("UPDATE Met SET MetLib = 'Pot-au-feu' WHERE Met_Id = (SELECT max(Met_Id) FROM Met)"));
    const qint64 entrees = SurLaCave(QStringLiteral("SELECT count(*) FROM Entree")).toLongLong();
    ui::ModalScript s2;
    Adresse(s2);
    QList<int> progres;
    s2.window(QStringLiteral("FvaduCop"), [&progres](QWidget* w) {
        auto* f = qobject_cast<FvaduCop*>(w);
        QObject::connect(f->Progress, &QProgressBar::valueChanged, [&progres](int v) { progres << v; });
        f->Admin->setText(QStringLiteral("Léa"));
        f->MotDePasse->setText(QStringLiteral("Sésame"));
        f->Confirme->setText(QStringLiteral("Sésame"));
        f->Copier->click();
    });
    const QString role =
        adodb::pg::RoleName(adodb::pg::RolePrefix(adodb::ReadServerAddress(base)->database), QStringLiteral("Léa"));
    s2.message(ui::vbOK, QString(), [&](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("Copie0100mes")).section(u'|', 0, 0)))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(role)) << m.text.toStdString();
    });
    principale->Commande_Click(QStringLiteral("MFCopSrv"));
    EXPECT_TRUE(s2.done());
    ASSERT_FALSE(progres.isEmpty());
    EXPECT_EQ(progres.back(), 100);
    EXPECT_TRUE(std::is_sorted(progres.begin(), progres.end()));
    EXPECT_EQ(serveur.Scalar(QStringLiteral("SELECT count(*) FROM entree")).toLongLong(), entrees);
    // Its administrator's role is on the server, the cellar in use still open and working.
    EXPECT_EQ(
        serveur.Scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = $1"), {role}).toInt(),
        1);
    EXPECT_NE(gBaseOuverte, 0);
    EXPECT_EQ(gFicOuvert, ouverte);
    EXPECT_EQ(gCnx->Scalar(QStringLiteral("SELECT count(*) FROM Entree")).toLongLong(), entrees);
}

TEST_F(FvaduCopTest, AServerCellarIsCopiedToTheNewFileTheSaveDialogGives)
{
    OptionsCopie ouverteIci;
    ouverteIci.sourceOuverteIci = true;
    ASSERT_EQ(CopieCave(gFicOuvert, base, {}, ouverteIci).issue, ResultatCopie::Issue::Faite);
    const qint64 entrees = SurLaCave(QStringLiteral("SELECT count(*) FROM Entree")).toLongLong();
    // The command reads the server cellar the program has open.
    const QString ouverte = gFicOuvert;
    gFicOuvert = base;
    const QString cible = folder->file(QStringLiteral("depuis-le-serveur"));
    ui::ModalScript s;
    s.saveFile(ouverte);  // taken: asked again
    s.message(ui::vbOK);
    s.saveFile(cible);
    s.window(QStringLiteral("FvaduCop"), [](QWidget* w) {
        auto* f = qobject_cast<FvaduCop*>(w);
        EXPECT_FALSE(f->CadreAdmin->isVisibleTo(f));  // no accounts in a file
        f->Copier->click();
    });
    s.message(ui::vbOK, Lire_Lang(QStringLiteral("Copie0100mes")).section(u'|', 0, 0));
    principale->MFCopFic_Click();
    gFicOuvert = ouverte;
    EXPECT_TRUE(s.done());
    adodb::Connection copie;
    copie.Open(cible + QStringLiteral(".mdb"));
    EXPECT_EQ(copie.Scalar(QStringLiteral("SELECT count(*) FROM Entree")).toLongLong(), entrees);
}

TEST_F(CopieMenuTest, NotOfferedToAUserWhoIsNoAdministrator)
{
    gDroits = QStringLiteral("ECR");
    principale->Aff_Fvadu1_Init();
    EXPECT_FALSE(principale->MnuLIt1[10]->isEnabled());
    EXPECT_FALSE(principale->MnuLIt1[11]->isEnabled());
    // Nothing opens when it is asked all the same (a shortcut, a route).
    ui::ModalScript s;
    principale->Commande_Click(QStringLiteral("MFCopSrv"));
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(s.shown().empty());
}

}  // namespace
