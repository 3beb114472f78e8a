/*
 * Sets up what tests of FvaduF share: known values for the globals the window depends on, helpers
 * that find or add sample rows by label, and a walk down the window's lists. A test either loads
 * the window itself and calls Descend to reach a wine or stock line, or calls SurLigne to open it
 * on a line found by LigneDe. The line and the kind of change travel through gSolIdSel and
 * gTypeModif, which is why they are cleared both before and after a test.
 */
#pragma once
// The attribute-change window on the sample cellar, with the cascade down to a
// stock line.
#include <memory>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

#include "CaveExemple.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/Schema.h"
#include "db/access/Cru.h"
#include "base/Ouvreurs.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Entree.h"
#include "base/Messages.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Terroir.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/main/Commandes.h"
#include "db/access/Changement.h"
#include "ui/refdata/FvaduF.h"

namespace changement {

class ChangementTest : public CaveExemple {
protected:
    // The base set-up has to come first, because the steps after it read gClient and look up a
    // currency row.
    void SetUp() override
    {
        CaveExemple::SetUp();
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gPlan = false;
        gSolIdSel = 0;
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
    }
    // MatchFixedString compares whole labels without regard to case, and the trim drops any
    // padding of a stored label. A failed ASSERT leaves this helper alone: the caller carries on
    // with its next step.
    static void Choisit(QComboBox* c, const QString& texte)
    {
        const int i = c->findText(texte.trimmed(), Qt::MatchFixedString);
        ASSERT_GE(i, 0) << texte.toStdString();
        c->setCurrentIndex(i);
    }
    // Opened from a report row on Claire's stock line of that wine, with a kind.
    static std::unique_ptr<FvaduF> SurLigne(int32_t ligne, int kind)
    {
        // OuvreSurLigne is handed no more than a parent, so both globals must be set before the
        // call. The caller owns the window and can still question it after it has closed itself.
        gSolIdSel = ligne;
        gTypeModif = int16_t(kind);
        return std::unique_ptr<FvaduF>(FvaduF::OuvreSurLigne(nullptr));
    }
    int32_t LigneDe(const char* vin)
    {
        // Matches the bare wine name, without title or article, and is limited to the current
        // owner's stock.
        return Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = ? AND "
                      "s.Cli_Id = ?",
                      {QString::fromUtf8(vin), gClient.Cli_Id})
            .toInt();
    }
    void TearDown() override
    {
        gSolIdSel = 0;
        gTypeModif = ModAucun;
        CaveExemple::TearDown();
    }
    // A wine under an appellation (its country and region with it), title and article by label.
    void AjouteVin(const char* nom, const char* appellation, const char* titre, const char* article)
    {
        Rec_Cru v;
        v.CruLib = QString::fromUtf8(nom);
        // Country and region are read from the appellation's own row, so the new wine can be
        // reached through the cascade.
        v.App_Id =
            Valeur("SELECT App_Id FROM App WHERE AppLib = ?", {QString::fromUtf8(appellation)}).toInt();
        v.Pay_Id = Valeur("SELECT Pay_Id FROM App WHERE App_Id = ?", {v.App_Id}).toInt();
        v.Ter_Id = Valeur("SELECT Ter_Id FROM App WHERE App_Id = ?", {v.App_Id}).toInt();
        v.Tit_Id = Valeur("SELECT Tit_Id FROM Titre WHERE TitLib = ?", {QString::fromUtf8(titre)}).toInt();
        v.Art_Id =
            Valeur("SELECT Art_Id FROM Art WHERE trim(ArtLib) = ?", {QString::fromUtf8(article)}).toInt();
        Cru_AddNew(v);
    }
    // Goes down the cascade to the stock line of that wine and vintage (to the wine: no vintage).
    void Descend(FvaduF& f, const char* vin, const char* millesime, const char* contenant = nullptr)
    {
        const QString cle =
            Valeur(QStringLiteral("SELECT p.PayLib || '|' || t.TerLib || '|' || a.AppLib FROM Cru c "
                                  "JOIN Pays p ON p.Pay_Id = c.Pay_Id JOIN Terroir t ON t.Ter_Id = c.Ter_Id "
                                  "JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = ?"),
                   {QString::fromUtf8(vin)})
                .toString();
        // Anything but three labels, as for an unknown wine, stops the walk before a list is
        // touched.
        const QStringList p = cle.split(u'|');
        ASSERT_EQ(p.size(), 3);
        Choisit(f.LPays, p[0]);
        Choisit(f.LTer, p[1]);
        Choisit(f.LApp, p[2]);
        // SLCru holds bare names at the same indexes as LCru, whose own texts carry title and
        // article ("Maison Ravenot" for "Ravenot").
        const int i = f.SLCru.indexOf(QString::fromUtf8(vin));
        ASSERT_GE(i, 0);
        f.LCru->setCurrentIndex(i);
        if (!millesime)
            return;
        if (contenant) {
            Choisit(f.LCnt, QString::fromUtf8(contenant));
        } else {
            // With no container named, the wine must have exactly one, so a test cannot land on an
            // arbitrary line.
            ASSERT_EQ(f.LCnt->count(), 1);
            f.LCnt->setCurrentIndex(0);
        }
        // The window may have chosen the vintage already; the check below holds for either path.
        if (f.LMil->currentIndex() < 0)
            Choisit(f.LMil, QString::fromUtf8(millesime));
        EXPECT_EQ(f.LMil->currentText().trimmed(), QString::fromUtf8(millesime));
    }
};

// The suites named after the window they test: --gtest_filter='<window>Test*'.
class FvaduFTest : public ChangementTest {};

}  // namespace changement
