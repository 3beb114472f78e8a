// Opening a cellar on a server from the main window: a refusal is told in
// the program's words, and the cellar open before stays open.
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "ServeurPg.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/settings/Settings.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduSrv.h"

using testsupport::BaseTest;

namespace {

class OuvertureServeurTest : public BaseTest {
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
    }
    void TearDown() override
    {
        if (principale->estCharge())
            principale->Unload();
        principale.reset();
        BaseTest::TearDown();
    }
    // The sentence of a key of the server window up to its first placeholder.
    static QString Debut(const char* cle)
    {
        return Lire_Lang(QStringLiteral("FvaduSrv") + QLatin1String(cle)).section(QStringLiteral("|"), 0, 0);
    }
    // The file cellar of the fixture is the one open, its path the one of the next start.
    void FichierToujoursOuvert(const std::string& quoi)
    {
        EXPECT_EQ(gBaseOuverte, -1) << quoi;
        EXPECT_EQ(gFicOuvert, fichier) << quoi;
        EXPECT_EQ(gFicPath, fichier) << quoi;
        EXPECT_EQ(settings::Get("FicPath", QString()), fichier) << quoi;
        EXPECT_TRUE(principale->MnuLIt1[0]->isEnabled()) << quoi;  // a command that needs a cellar
    }
    std::unique_ptr<Fvadu1> principale;
};

// The three ways in: the File menu's window, a second start's hand-over, and
// the open command's file dialog for a file that is no cellar.
TEST_F(OuvertureServeurTest, ARefusedOpeningSaysWhyAndKeepsTheCellarOpenBefore)
{
    const QString personne = "postgresql://lea@/cave?host=/nonexistent-vadu/sock&port=5433";
    QString absente;
    if (testsupport::ServeurPg::Commun().pret()) {
        auto a = LitAdresseServeur(
            testsupport::AdresseCave(testsupport::ServeurPg::Commun().nouvelleBase("ouvsrv")));
        ASSERT_TRUE(a);
        a->base = "absente";
        absente = EcritAdresseServeur(*a);
    }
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
        FichierToujoursOuvert(c.quoi);
    }
}

}  // namespace
