// The import's message boxes are titled as every other box of the program:
// the window they speak for, the cellar and the program's name.
#include <QtCore/QFileInfo>

#include "ImportBase.h"
#include "base/MVadu1.h"
#include "import/LibErr.h"
#include "platform/ui/Modal.h"

using namespace importtest;

namespace {

class ImpExpTestTitres : public ImportBaseTest {};

TEST_F(ImpExpTestTitres, BoxesCarryTheProgramsTitle)
{
    Titre_Appli();
    const QString programme = vb::Trim(gTitreAppli);
    ASSERT_FALSE(programme.isEmpty());
    auto titre = [&](const ui::ModalCall& m) {
        EXPECT_TRUE(m.title.contains(programme)) << m.title.toStdString();
        EXPECT_NE(m.title, Lire_Lang(QStringLiteral("Import2006tit")));
    };
    // The closing message of an import.
    const QString csv = Csv(kTitres + Ligne("Latour"));
    QFile::remove(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
    {
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), titre);
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    // The owner's choice validated without one.
    ChoixImport choix(ChoixImport::Proprietaire);
    choix.Load();
    choix.cbb->setCurrentIndex(-1);
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2100mes")), titre);
    choix.btnVal_Click();
    EXPECT_TRUE(script.done());
    choix.Unload();
}

}  // namespace
