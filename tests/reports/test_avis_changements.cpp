// The report tells that another user changed what it shows, and reads it
// again only when asked: by its button or its access key.
#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "Fvadu5Fenetre.h"
#include "app/AvisChangements.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"

using namespace etat;

namespace {

class Fvadu5TestAvis : public Fenetre {
protected:
    AvisChangements* avis() const { return f->findChild<AvisChangements*>(); }
};

TEST_F(Fvadu5TestAvis, ShownWhenATableItReadsChangedAndGoneOnceRefreshed)
{
    Stock({});
    Ouvre("0");
    ASSERT_NE(avis(), nullptr);
    EXPECT_FALSE(avis()->isVisible());
    EXPECT_EQ(avis()->Rafraichir->text(), u"Re&fresh");

    // Another user adds a stock line: told, the list left as it was.
    Stock({.cru = kOrme});
    AvisChangements::Changees({QStringLiteral("deg")});
    EXPECT_FALSE(avis()->isVisible());
    AvisChangements::Changees({QStringLiteral("solde")});
    EXPECT_TRUE(avis()->isVisible());
    EXPECT_TRUE(avis()->Texte->text().contains(u"Another user")) << avis()->Texte->text().toStdString();
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);

    // The access key reads the rows again.
    f->activateWindow();
    QApplication::setActiveWindow(f);
    f->ListView1->setFocus();
    QTest::keyClick(f->ListView1, Qt::Key_F, Qt::AltModifier);
    for (int n = 0; n < 100 && avis()->Rafraichir->isDown(); ++n)
        QTest::qWait(10);
    EXPECT_FALSE(avis()->isVisible());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);

    // And the button.
    Stock({.cru = kVignes});
    AvisChangements::Changees({QStringLiteral("SOLDE")});
    ASSERT_TRUE(avis()->isVisible());
    avis()->Rafraichir->click();
    EXPECT_FALSE(avis()->isVisible());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 3);
}

TEST_F(Fvadu5TestAvis, ToldOnceTheModalOpenMeanwhileHasClosed)
{
    Stock({});
    Ouvre("0");
    ui::ModalScript script;
    script.message(ui::vbOK, {}, [&](const ui::ModalCall&) {
        AvisChangements::Changees({QStringLiteral("Entree")});
        EXPECT_FALSE(avis()->isVisible());
    });
    ui::MsgBox(QStringLiteral("Bonjour"));
    const QDeadlineTimer limite(30000);
    while (!avis()->isVisible() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(avis()->isVisible());
}

// The sample cellar on the server, the report open on it.
class Fvadu5TestAvisServeur : public testsupport::BaseTest {
protected:
    void TearDown() override
    {
        if (f) {
            f->Unload();
            delete f;
        }
        GlobauxALaFin();
        BaseTest::TearDown();
    }
    Fvadu5* f = nullptr;
};

TEST_F(Fvadu5TestAvisServeur, AnotherUsersSaveIsToldAndReadOnlyWhenAsked)
{
    surServeur = true;
    OuvreExempleDe(QStringLiteral("Claire"));
    if (IsSkipped() || HasFailure())
        return;
    GlobauxAuDepart();
    f = new Fvadu5;
    f->Load();
    f->show();
    f->Form_Activate();
    auto* avis = f->findChild<AvisChangements*>();
    ASSERT_NE(avis, nullptr);
    const QString avant = f->texteStatut();

    // Another user's save reaches the window through the server.
    Sql(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 12 WHERE Sol_Id = (SELECT min(Sol_Id) FROM Solde "
                       "WHERE Cli_Id = ? AND QtéCnt > 0)"),
        {gCliId});
    const QDeadlineTimer limite(30000);
    while (!avis->isVisible() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(avis->isVisible());
    EXPECT_EQ(f->texteStatut(), avant);

    avis->Rafraichir->click();
    EXPECT_FALSE(avis->isVisible());
    EXPECT_NE(f->texteStatut(), avant) << avant.toStdString();

    // The cellar closed and opened again, as undoing an entry does: still
    // told, once the window is in front again.
    DB_Close();
    Ouvrir_Tables();
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(f, &activation);
    Sql(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 1 WHERE Sol_Id = (SELECT min(Sol_Id) FROM Solde "
                       "WHERE Cli_Id = ? AND QtéCnt > 0)"),
        {gCliId});
    const QDeadlineTimer encore(30000);
    while (!avis->isVisible() && !encore.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(avis->isVisible());
}

}  // namespace
