// The stock report kept in memory while the user goes through other windows:
// what they write of their own place and size is no change of the cellar,
// another program's change is.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "FenetresProgramme.h"
#include "app/FormBase.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "reports/Fvadu5.h"
#include "ui/main/Fvadu1.h"

namespace {

class ListesGardees : public fenetres::Programme {
protected:
    // The rows of main.Setting, to tell that a window wrote there.
    static std::vector<QVariantList> Reglages()
    {
        return gCnx->Query(QStringLiteral("SELECT SetCle, SetLib FROM main.Setting ORDER BY SetCle"));
    }
    // Opens the stock report from the main window, hands it over, closes it.
    void Rapport(const std::function<void(Fvadu5*)>& controle)
    {
        gModeEtat = QStringLiteral("0");
        fenetres::Une("Fvadu5").ouvre(principale.get());
        auto* f = static_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
        ASSERT_NE(f, nullptr);
        controle(f);
        ui::ModalScript aucune;
        f->MFin->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The quantity of a line in the rows the report holds, -1 when absent.
int Quantite(int32_t sol)
{
    for (int i = 1; i <= gNbLignesEtat; ++i)
        if (gLignesEtat(i).Sol_Id == sol)
            return gLignesEtat(i).QtéCnt.trimmed().toInt();
    return -1;
}

TEST_F(ListesGardees, TheStockReportStaysReadWhileOtherWindowsComeAndGo)
{
    Langue("English");
    ASSERT_NE(gCnx->Handle(), nullptr);
    // The readings of the report's rows (its query reads the stock lines' ids first).
    int lectures = 0;
    sqlite3_trace_v2(
        gCnx->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* n, void* st, void*) {
            if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(st))).startsWith("SELECT Solde.Pay_Id"))
                ++*static_cast<int*>(n);
            return 0;
        },
        &lectures);
    int32_t ligne = 0;
    int lignes = 0;
    Rapport([&](Fvadu5* f) {
        lignes = f->ListView1->topLevelItemCount();
        ligne = gLignesEtat(1).Sol_Id;
    });
    ASSERT_EQ(lectures, 1);
    ASSERT_GT(lignes, 0);
    const int quantite = Quantite(ligne);

    for (const char* nom : {"Fvadu2", "FvaduZ1", "FvaduM"}) {
        SCOPED_TRACE(nom);
        const std::vector<QVariantList> avant = Reglages();
        OublieGeometrie(QLatin1String(nom));
        Ouvre(fenetres::Une(nom), [](QWidget* f) {
            f->show();
            QApplication::processEvents();
            f->move(f->pos() + QPoint(13, 7));
            QApplication::processEvents();
        });
        EXPECT_NE(Reglages(), avant);  // the window wrote its place and size
        lectures = 0;
        Rapport([&](Fvadu5* f) { EXPECT_EQ(f->ListView1->topLevelItemCount(), lignes); });
        EXPECT_EQ(lectures, 0);
    }

    // Another program changes a line: the report is read anew and shows it.
    {
        adodb::Connection autre;
        autre.Open(gFicPath);
        autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 1 WHERE Sol_Id = ?"), {ligne});
    }
    lectures = 0;
    Rapport([&](Fvadu5*) { EXPECT_EQ(Quantite(ligne), quantite + 1); });
    EXPECT_EQ(lectures, 1);
    sqlite3_trace_v2(gCnx->Handle(), 0, nullptr, nullptr);
}

}  // namespace
