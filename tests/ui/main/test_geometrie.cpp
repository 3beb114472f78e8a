// Window places and sizes read back from the settings: whatever is stored,
// every window opens, whole on the screen; what is no place at all gives the
// window's design size.
#include <QtCore/QRegularExpression>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DbSupport.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/access/Solde.h"
#include "labels/FvaduH.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/FvaduB.h"
#include "ui/consult/FvaduM.h"
#include "ui/main/Fvadu1.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu9.h"
#include "ui/refdata/Fvadu3.h"
#include "ui/refdata/Fvadu32.h"

namespace {

// Gives the windows an open sample cellar and a selected stock line, so that those reading the
// current line find one when they load.
class GeometrieTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExempleDe(QStringLiteral("Claire"));
        // OuvreExempleDe has to run first, since the query uses its connection and its owner in
        // gCliId. The lowest Sol_Id of that owner then goes into all three globals, so that the
        // selection and the record read into gSolde agree.
        const int32_t ligne =
            gCnx->Scalar(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE Cli_Id = ?"), {gCliId}).toInt();
        gSolIdSel = gSolId = gSolde.Sol_Id = ligne;
        Solde_FindById(gSolde);
    }
    // The main window closes the cellar as it goes: opened again.
    void Rouvre()
    {
        if (gBaseOuverte != 0)
            return;
        // Ouvrir_Base takes its path from gFicPath, so the last cellar opened is named there
        // first.
        gFicPath = gFicOuvert;
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
    }
    QStringList Cles()
    {
        // A main window just unloaded leaves no open cellar to query. The keys are trimmed because
        // they are compared and matched by their endings later.
        Rouvre();
        QStringList c;
        for (const QVariantList& r : gCnx->Query(QStringLiteral("SELECT trim(SetCle) FROM main.Setting")))
            c << r.value(0).toString();
        return c;
    }
};

TEST_F(GeometrieTest, EveryWindowOpensWholeWhateverItsStoredPlaceAndSize)
{
    // Each entry holds a factory rather than a window, since every window is built seven times:
    // once for its design size, then once for each of the six stored values.
    struct Fenetre {
        const char* nom;
        std::function<FormBase*()> ouvre;
    } fenetres[] = {
        {"Fvadu1", [] { return new Fvadu1; }},   {"Fvadu9", [] { return new Fvadu9; }},
        {"Fvadu2", [] { return new Fvadu2; }},   {"Fvadu41", [] { return new Fvadu4(true); }},
        {"FvaduM", [] { return new FvaduM; }},   {"FvaduB", [] { return new FvaduB; }},
        {"FvaduH", [] { return new FvaduH; }},   {"Fvadu3", [] { return new Fvadu3; }},
        {"Fvadu32", [] { return new Fvadu32; }},
    };
    constexpr int kCadre = 4;
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    const QString pleinL = QString::number(ui::ScreenWidthTwips());
    const QString pleinH = QString::number(ui::ScreenHeightTwips());
    static const QRegularExpression geometrie(QStringLiteral("(Top|Left|W|H|Width|Height)$"));
    for (const Fenetre& f : fenetres) {
        SCOPED_TRACE(f.nom);
        // A first opening stores the window's keys with its design place and size.
        const QStringList avant = Cles();
        QSize taille;
        {
            std::unique_ptr<FormBase> w(f.ouvre());
            w->Load();
            w->show();
            QApplication::processEvents();
            taille = w->size();
            w->Unload();
        }
        QStringList cles;
        // Only the keys added by the first opening are kept, and of those only the ones whose
        // ending names a place or a size.
        for (const QString& c : Cles())
            if (!avant.contains(c) && geometrie.match(c).hasMatch())
                cles << c;
        ASSERT_FALSE(cles.isEmpty());
        // 1e10 exceeds a 32-bit integer either way, abc and the empty string are no numbers, and
        // screen is a marker replaced below by a real extent.
        for (const QString& valeur : {QStringLiteral("1e10"), QStringLiteral("-1e10"), QStringLiteral("abc"),
                                      QString(), QStringLiteral("0"), QStringLiteral("screen")}) {
            SCOPED_TRACE(valeur.toStdString());
            Rouvre();
            for (const QString& c : cles) {
                // For the marker, a key ending in Left gets the screen's width in twips, and one
                // ending in Top its height: a place at the far edge.
                const bool horizontal = c.endsWith(u"Left") || c.endsWith(u"W") || c.endsWith(u"Width");
                Setting_Save(gSetting, c, valeur == u"screen" ? (horizontal ? pleinL : pleinH) : valeur);
            }
            ui::ModalScript aucun;  // not a word
            std::unique_ptr<FormBase> w(f.ouvre());
            ASSERT_NO_THROW(w->Load());
            w->show();
            QApplication::processEvents();
            EXPECT_GT(w->width(), 0);
            EXPECT_GT(w->height(), 0);
            // 0 and the screen's extent are usable numbers, so only the other four values must
            // give back the size noted at the first opening.
            if (valeur != u"0" && valeur != u"screen") {
                EXPECT_EQ(w->size(), taille);
            }
            // Whole on the screen, as far as its size lets it (the main window's
            // frame may stand a few pixels out).
            EXPECT_GE(w->x(), ecran.left() - kCadre);
            EXPECT_GE(w->y(), ecran.top() - kCadre);
            if (w->width() <= ecran.width()) {
                // QRect::right() is left + width - 1, hence the + 1: on a screen 1024 wide
                // starting at 0, the limit is 1023 + 1 + 4 = 1028.
                EXPECT_LE(w->x() + w->width(), ecran.right() + 1 + kCadre);
            }
            w->Unload();
        }
        // Back to sensible values for the next window.
        Rouvre();
        // Removing the keys also lets a key shared with a later window count as new again when
        // that window is first opened.
        for (const QString& c : cles)
            gCnx->Execute(QStringLiteral("DELETE FROM main.Setting WHERE trim(SetCle) = ?"), {c});
        // The rows were deleted by SQL, outside this recordset, so it is queried again to stop it
        // from holding them.
        gEtatSetting.Rs->Requery();
    }
}

}  // namespace
