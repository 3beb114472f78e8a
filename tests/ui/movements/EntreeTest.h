#pragma once
// The sample cellar opened as the program opens it, and the entry window on it.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FenetreCasier.h"
#include "racks/view/CasierVue.h"
#include "ui/movements/Fvadu2.h"

namespace entree {

// What the movement windows need set before they open.
inline void PrepareSaisie()
{
    gFmtDate = QStringLiteral("E");
    gLangue = QStringLiteral("English");
    gPlan = gCoupon = gMesCnf = gAbrege = gInfoBulles = false;
    gNivPile = 0;
    gPile[0] = QStringLiteral("1");
    gSolIdSel = 0;
    gNbCasesPlacees = 0;
    gRafMenuCar.clear();
}

class EntreeTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        testsupport::CopieBaseExemple(*folder, fichier);
        gFicPath = fichier;
        PrepareSaisie();
        m_garde = std::make_unique<ui::ModalScript>();
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
    }

    void TearDown() override
    {
        w.reset();
        m_garde.reset();
        mvt::gAvantEcriture = nullptr;
        BaseTest::TearDown();
    }

    Fvadu2& Ouvre(int32_t solId = 0)
    {
        gSolIdSel = solId;
        w = std::make_unique<Fvadu2>();
        w->Load();
        w->show();
        QApplication::processEvents();
        return *w;
    }

    static void Choisit(QComboBox* l, const QString& t)
    {
        const int i = l->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ASSERT_GE(i, 0) << t.toStdString() << " in " << l->objectName().toStdString();
        l->setCurrentIndex(i);
    }

    // Haut-Pradelles red 2016 in bottles, Claire's line of 5, down to the vintage.
    void ChoisitHautPradelles()
    {
        Choisit(w->LPays, "France");
        Choisit(w->LTer, "Bordeaux");
        Choisit(w->LApp, "Pauillac");
        Choisit(w->LCru, "Haut-Pradelles");
        Choisit(w->LCou, "Red");
        Choisit(w->LCnt, "Bottle");
        Choisit(w->LMil, "2016");
        Choisit(w->LFou, "Les Caves du Port");
    }

    long long N(const QString& sql, const QVariantList& p = {}) { return SqlValeur(sql, p).toLongLong(); }

    // Claire's Haut-Pradelles red 2016 bottle line.
    int32_t LigneHP()
    {
        return static_cast<int32_t>(
            N("SELECT Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
              "JOIN Categ k ON k.Cat_Id = s.Cat_Id JOIN Cont t ON t.Cnt_Id = s.Cnt_Id "
              "WHERE s.Cli_Id = 1 AND c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016' AND k.CatLib = 'Red' "
              "AND t.CntLib = 'Bottle'"));
    }

    // Cells of a stock line in a rack, as "A, 1", in the order stored.
    QStringList CasesLigne(int32_t ligne, const char* casier)
    {
        const QString t = SqlValeur("SELECT group_concat(c, '|') FROM (SELECT trim(d.Lig) || ', ' || trim(d.Col) AS c "
                                    "FROM RDt d JOIN Rng g ON g.Rng_Id = d.Rng_Id WHERE d.Sol_Id = ? AND g.Nom = ? "
                                    "ORDER BY d.RDt_Id)",
                                    {ligne, QString::fromLatin1(casier)})
                              .toString();
        return t.isEmpty() ? QStringList() : t.split(u'|');
    }
    // A click on a cell of the rack a picker shows.
    static void Clic(QWidget* picker, Qt::MouseButton b, const QString& position)
    {
        auto* f = static_cast<FenetreCasier*>(picker);
        int r = 0, c = 0;
        ASSERT_TRUE(TrouvePosition(gRngLignes, position, r, c)) << position.toStdString();
        f->Picture1_MouseDown(b, f->Picture1->CentreCase(r, c));
    }
    // The first n free cells of the rack a picker shows, from the top.
    static QStringList Libres(int n)
    {
        QStringList r;
        for (const Rec_RngLigne& l : gRngLignes)
            for (size_t c = 0; c < l.Cases.size() && r.size() < n; ++c)
                if (l.Cases[c].Couleur == couleur::Vert)
                    r << PositionCase(l, int(c));
        return r;
    }
    // A picker's act: these cells clicked with the left button, then Valider.
    static std::function<void(QWidget*)> Prend(const QStringList& cellules)
    {
        return [cellules](QWidget* p) {
            for (const QString& c : cellules)
                Clic(p, Qt::LeftButton, c);
            static_cast<FenetreCasier*>(p)->Valider->click();
        };
    }

    std::unique_ptr<Fvadu2> w;
    // Any modal the test did not script fails it.
    std::unique_ptr<ui::ModalScript> m_garde;
};

}  // namespace entree

// The suites named after the window they test: --gtest_filter='<window>Test*'.
class Fvadu2Test : public entree::EntreeTest {};
