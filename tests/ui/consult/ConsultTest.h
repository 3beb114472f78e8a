#pragma once
// The consultation windows' fixture on the sample cellar.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "ImprimanteEnPanne.h"
#include "DbSupport.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "app/OuvreFenetres.h"
#include <QtCore/QRegularExpression>
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Devise.h"
#include "db/access/ListesMvt.h"
#include "db/access/Setting.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Mill.h"
#include "db/access/RDt.h"
#include "db/access/Cru.h"
#include "db/access/Requete.h"
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <map>
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/print/PaintPrinter.h"
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/Fvadu40.h"
#include "ui/consult/FvaduB.h"
#include "ui/consult/FvaduM.h"
#include "base/Saisie.h"
#include "app/MiseEnPage.h"
#include <QtWidgets/QTreeWidget>

namespace consultation {

class ConsultTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExempleDe(QStringLiteral("Claire"));
    }
    QVariant Valeur(const QString& sql, const QVariantList& p = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, p);
    }
    // A stock line handed to the next window, as its callers hand it.
    static void Selectionne(int32_t sol)
    {
        gSolIdSel = sol;
        gSolde.Sol_Id = sol;
        Solde_FindById(gSolde);
    }
    // The stock line of a wine of the current owner, by wine name and vintage.
    int32_t Ligne(const QString& vin, const QString& mil, const QString& cat = {})
    {
        return Valeur(
                   "SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                   "s.Mil_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND "
                   "m.MilLib = ? AND (? = '' OR k.CatLib = ?)",
                   {gCliId, vin, mil, cat, cat})
            .toInt();
    }
};

// The suites named after the window they test: --gtest_filter='<window>Test*'.
class Fvadu40Test : public ConsultTest {};
class Fvadu4Test : public ConsultTest {};
// The sheet opened on a stock line.
class Fvadu41Test : public ConsultTest {};
class FvaduMTest : public ConsultTest {
protected:
    // The seven cells of a row of the cellar book's list, trimmed.
    static QStringList Cellules(const QTreeWidget* liste, int i)
    {
        QStringList t;
        for (int c = 0; c < 7; ++c)
            t << liste->topLevelItem(i)->text(c).trimmed();
        return t;
    }
};

}  // namespace consultation
