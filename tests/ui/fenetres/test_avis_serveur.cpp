// On a server cellar, the windows that say when another user changed the
// cellar read its marks while they are open, and no more once closed,
// whatever closes them: the program left idle then sends the server nothing.
// A window left open under one that closed is still told.
#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "FenetresProgramme.h"
#include "Relais.h"
#include "ServeurPg.h"
#include "app/AvisChangements.h"
#include "app/FormBase.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/Fvadu40.h"
#include "ui/main/Demarrage.h"

namespace {

// How a window is closed.
enum class Fermeture { Bouton, Echap, Croix, Principale };

const char* Nom(Fermeture f)
{
    switch (f) {
    case Fermeture::Bouton:
        return "its close button";
    case Fermeture::Echap:
        return "Escape";
    case Fermeture::Croix:
        return "the close box";
    case Fermeture::Principale:
        return "the main window closing the others";
    }
    return "";
}

// Long enough for two of the engine's readings of the marks (one every 2 s).
constexpr int kDeuxLectures = 4500;

// The sample cellar on the run's server, the program reaching it through a
// relay that counts what it sends; the main window shown.
class AvisServeur : public fenetres::Programme {
protected:
    void SetUp() override
    {
        if (!testsupport::ServeurPg::Commun().pret())
            GTEST_SKIP() << testsupport::ServeurPg::Commun().raison().toStdString();
        prepare = true;
        surServeur = true;
        adresseProgramme = [this](const QString& base) {
            relais = std::make_unique<testsupport::Relais>(base);
            EXPECT_TRUE(relais->pret());
            return relais->adresse(testsupport::NomBase(base));
        };
        Programme::SetUp();
    }
    void TearDown() override
    {
        if (!prepare)
            return;
        Programme::TearDown();
        relais.reset();
    }

    qint64 Envoye() const { return relais->comptes().recusDuClient; }
    // Whether the program sends the server anything within ms, the event loop running.
    bool EnvoieDans(int ms) const
    {
        const qint64 avant = Envoye();
        const QDeadlineTimer limite(ms);
        while (Envoye() == avant && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return Envoye() != avant;
    }
    // The bytes the program sends the server while the event loop runs ms,
    // what closing the windows asked of it answered first.
    qint64 EnvoyePendant(int ms) const
    {
        QTest::qWait(300);
        const qint64 avant = Envoye();
        QTest::qWait(ms);
        return Envoye() - avant;
    }

    void Ferme(FormBase* f, Fermeture comment)
    {
        const QPointer<FormBase> garde(f);
        f->activateWindow();
        QApplication::setActiveWindow(f);
        switch (comment) {
        case Fermeture::Bouton:
            // The report closes by its menu's Close.
            if (auto* fin = f->findChild<QAction*>(QStringLiteral("MFin")))
                fin->trigger();
            else if (QAbstractButton* b = f->boutonAnnuler())
                b->click();
            else
                ADD_FAILURE() << "no close button";
            break;
        case Fermeture::Echap: {
            QWidget* focus = f->focusWidget();
            QTest::keyClick(focus ? focus : f, Qt::Key_Escape);
            break;
        }
        case Fermeture::Croix:
            f->close();
            break;
        case Fermeture::Principale:
            FermeFenetres();
            break;
        }
        QApplication::processEvents();
        EXPECT_TRUE(!garde || !garde->estCharge());
    }

    bool prepare = false;
    std::unique_ptr<testsupport::Relais> relais;
};

TEST_F(AvisServeur, AWindowClosedAnyWayLeavesTheIdleProgramSilent)
{
    // The main window alone asks nothing.
    EXPECT_EQ(EnvoyePendant(kDeuxLectures), 0);

    const Fermeture comments[] = {Fermeture::Bouton, Fermeture::Echap, Fermeture::Croix,
                                  Fermeture::Principale};
    const std::vector<const char*>& fenetres = fenetres::AvecAvis();
    for (size_t i = 0; i < fenetres.size(); ++i) {
        const Fermeture comment = comments[i % std::size(comments)];
        SCOPED_TRACE(std::string(fenetres[i]) + ", closed by " + Nom(comment));
        QPointer<FormBase> fenetre;
        bool vue = false;
        Ouvre(fenetres::Une(fenetres[i]), [&](QWidget* w) {
            vue = true;
            fenetre = qobject_cast<FormBase*>(w);
            ASSERT_NE(fenetre, nullptr);
            // Open, it reads the marks.
            EXPECT_TRUE(EnvoieDans(3 * kDeuxLectures));
            Ferme(fenetre, comment);
        });
        ASSERT_TRUE(vue) << "not opened";
        // Gone, not left hidden.
        EXPECT_TRUE(fenetre.isNull());
        EXPECT_EQ(EnvoyePendant(kDeuxLectures), 0);
    }
}

// Unloaded, a window kept a while (a modal one until its caller is done with
// it) reads no more.
TEST_F(AvisServeur, AWindowUnloadedButKeptReadsNoMore)
{
    Fvadu40 h;
    h.Load();
    h.show();
    EXPECT_TRUE(EnvoieDans(3 * kDeuxLectures));
    h.Fermer->click();
    ASSERT_FALSE(h.estCharge());
    EXPECT_EQ(EnvoyePendant(kDeuxLectures), 0);
}

TEST_F(AvisServeur, AWindowLeftOpenIsToldOnceTheOneOverItHasClosed)
{
    Ouvre(fenetres::Une("Fvadu41"), [&](QWidget* w) {
        auto* f = qobject_cast<Fvadu4*>(w);
        ASSERT_NE(f, nullptr);
        auto* avis = f->findChild<AvisChangements*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(avis, nullptr);
        // The line's history in its place, with a notice of its own, closed:
        // the sheet is back.
        f->Histo->click();
        QApplication::processEvents();
        auto* h = qobject_cast<Fvadu40*>(FormBase::Forme(QStringLiteral("Fvadu40")));
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(f->isVisible());
        EXPECT_NE(h->findChild<AvisChangements*>(QString(), Qt::FindDirectChildrenOnly), nullptr);
        Ferme(h, Fermeture::Bouton);
        ASSERT_TRUE(f->isVisible());

        // Another user's save reaches the sheet.
        Sql(QStringLiteral(
            "UPDATE Solde SET QtéCnt = QtéCnt + 1 WHERE Sol_Id = (SELECT min(Sol_Id) FROM Solde)"));
        const QDeadlineTimer limite(30000);
        while (!avis->isVisible() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(avis->isVisible());
        Ferme(f, Fermeture::Bouton);
    });
    EXPECT_EQ(EnvoyePendant(kDeuxLectures), 0);
}

// Every window of the program, opened and closed again: the idle program
// left with its main window sends the server nothing.
TEST_F(AvisServeur, EveryWindowOpenedThenClosedLeavesTheIdleProgramSilent)
{
    for (const fenetres::Fenetre& w : fenetres::Toutes()) {
        SCOPED_TRACE(w.nom);
        Ouvre(w, [](QWidget*) {});
        EXPECT_EQ(EnvoyePendant(kDeuxLectures), 0);
    }
}

}  // namespace
