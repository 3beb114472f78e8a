// The report's texts in the three languages, and what it keeps of its window.
#include "Fvadu5Fenetre.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include "platform/ui/Modal.h"
#include "reports/Fvadu50.h"

using namespace etat;

namespace {

class Fvadu50TestTextes : public EtatCave {
protected:
    void TearDown() override
    {
        gLangue = QStringLiteral("English");
        gFicLang = folder->file(QStringLiteral("English.lang"));
        gNbSansPrix = 0;
        EtatCave::TearDown();
    }
};

// The rows without a price agree with their count as each language counts:
// zero takes the plural in English and Spanish, the singular in French.
TEST_F(Fvadu50TestTextes, RowsWithoutAPriceAgreeWithTheirCount)
{
    Ouvre();
    struct Cas {
        const char* langue;
        int n;
        const char* ligne;
    } cas[] = {
        {"English", 0, "0 rows without a unit price."},  {"English", 1, "1 row without a unit price."},
        {"English", 2, "2 rows without a unit price."},  {"Spanish", 0, "0 filas sin precio unitario."},
        {"Spanish", 1, "1 fila sin precio unitario."},   {"Spanish", 3, "3 filas sin precio unitario."},
        {"French", 0, "0 ligne sans prix unitaire."},    {"French", 1, "1 ligne sans prix unitaire."},
        {"French", 2, "2 lignes sans prix unitaire."},
    };
    for (const Cas& c : cas) {
        gLangue = QString::fromLatin1(c.langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        gNbSansPrix = c.n;
        Fvadu50 f;
        f.Load();
        EXPECT_EQ(f.Label2->text(), QString::fromUtf8(c.ligne)) << c.langue << ' ' << c.n;
        f.Unload();
    }
}

class Fvadu5TestTextes : public Fenetre {
protected:
    void TearDown() override
    {
        gLangue = QStringLiteral("English");
        gFicLang = folder->file(QStringLiteral("English.lang"));
        gFmtExp = QStringLiteral("1");
        Fenetre::TearDown();
    }
};

// Without an export format chosen, the export says where to choose one: the
// menu, the window, its tab and the option, as each names them.
TEST_F(Fvadu5TestTextes, AnExportWithoutAFormatNamesWhereToChooseOne)
{
    Stock({});
    struct Cas {
        const char* langue;
        const char* texte;
    } cas[] = {
        {"English", "No export format is chosen yet: choose one in Preferences > Options, on the Export tab, "
                    "under \"Export format\"."},
        {"French", "Aucun format d'export n'est encore choisi : choisissez-en un dans Préférences > Options, "
                   "onglet Export, sous « Format d'export »."},
        {"Spanish", "Todavía no se ha elegido ningún formato de exportación: elija uno en Preferencias > "
                    "Opciones, pestaña Exportación, en «Formato de exportación»."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.langue);
        gLangue = QString::fromLatin1(c.langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        Ouvre("0");
        gFmtExp.clear();
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QString::fromUtf8(c.texte));
            f->MExp_Click();
            EXPECT_TRUE(s.done());
        }
        f->Unload();
        delete f;
        f = nullptr;
    }
}

// A first opening sizes the window to its report and keeps that size once
// shown; the size the user gives it is kept a moment later, without closing
// (a session ended with the window open finds it so).
TEST_F(Fvadu5TestTextes, TheSizeGivenIsKeptWithoutClosing)
{
    for (int cru : {kLatour, kVignes, kOrme})
        for (int mil : {k2015, k2018})
            Stock({.cru = cru, .mil = mil, .empl = "Cellier du fond, rangée du haut"});
    Ouvre("0");
    QCoreApplication::processEvents();
    ASSERT_NE(ui::WindowWidthTw(f), 9600);
    EXPECT_EQ(Setting("Fvadu5W"), QString::number(ui::WindowWidthTw(f)));
    EXPECT_EQ(Setting("Fvadu5H"), QString::number(ui::WindowHeightTw(f)));

    ASSERT_GT(ui::WindowWidthTw(f), 9600 + 300);
    f->resize(f->width() - 20, f->height() + 40);
    const int largeur = ui::WindowWidthTw(f), hauteur = ui::WindowHeightTw(f);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Setting("Fvadu5W") == QString::number(largeur); }, 5000));
    EXPECT_EQ(Setting("Fvadu5H"), QString::number(hauteur));
    // Not closed: opened again as another session would, at that size.
    delete f;
    f = nullptr;
    Ouvre("0");
    EXPECT_EQ(ui::WindowWidthTw(f), largeur);
    EXPECT_EQ(ui::WindowHeightTw(f), hauteur);
}

}  // namespace
