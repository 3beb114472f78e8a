/*
 * Tests the cellar summary window Fvadu50 in three ways: the rows and captions it shows, the page
 * it prints, and what happens when the printer fails. Each test puts its figures straight into the
 * global recap lists and totals, then builds the window, which turns them into text as it loads.
 * Globals therefore have to be set before Charge is called. Printing goes to a substitute printer
 * installed for each test, whose recorded pages or counters are then checked.
 */
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyle>

#include "EtatCave.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Recap.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/Modal.h"
#include "reports/Fvadu50.h"

using namespace etat;

namespace {

// Owns the window under test through f, but merely watches the printer: imprimante is a plain
// pointer to an object handed over to print::SetPrinter.
class Fvadu50Test : public EtatCave {
protected:
    void SetUp() override
    {
        EtatCave::SetUp();
        Ouvre();
        auto p = std::make_unique<print::RecordingPrinter>();
        // The pointer has to be taken before the move, which leaves p empty.
        imprimante = p.get();
        print::SetPrinter(std::move(p));
        // A global outlives each test: ListsAndLines ends with 3 here, while the printout test
        // expects "0 rows without a unit price."
        gNbSansPrix = 0;
    }
    void TearDown() override
    {
        // A test that has already deleted its window sets f to null, which makes this delete
        // harmless.
        delete f;
        print::SetPrinter(nullptr);
        gRecapCat.clear();
        gRecapMil.clear();
        gRecapApp.clear();
        EtatCave::TearDown();
    }
    static void Remplit(std::vector<Rec_Recap>& r, std::initializer_list<std::tuple<const char*, int, double>> l)
    {
        // Element 0 is an empty placeholder and real rows start at index 1, so two entries give a
        // vector of three.
        r.assign(1, Rec_Recap());
        for (const auto& [lib, nb, mnt] : l) {
            Rec_Recap e;
            e.Lib = QString::fromUtf8(lib);
            e.Nb = nb;
            e.Mnt = mnt;
            r.push_back(e);
        }
    }
    QStringList Lignes(QListWidget* l) const
    {
        QStringList t;
        for (int i = 0; i < l->count(); ++i)
            t << l->item(i)->text();
        return t;
    }
    // Builds a new window from the current globals. It does not free a previous one, so a test
    // that calls it again must first unload and delete f.
    void Charge()
    {
        f = new Fvadu50;
        f->Load();
    }
    print::RecordingPrinter* imprimante = nullptr;
    Fvadu50* f = nullptr;
};

TEST_F(Fvadu50Test, ListsAndLines)
{
    // Covers three cases: a label too long for its column is cut to 12 characters ("Rouge de
    // lon"), a row with a count of 0 is left out even though it has a value, and a value of 0
    // shows as blanks.
    Remplit(gRecapCat, {{"Rouge de longue garde", 6, 75}, {"Blanc", 0, 12}, {"Rosé", 2, 0}});
    Remplit(gRecapMil, {{".", 3, 30}, {"2015", 5, 45}});
    Remplit(gRecapApp, {{"Côtes du Rhône Villages Plan de Dieu", 8, 75}});
    // The totals are set by hand because Remplit fills the rows alone.
    gTotalBout = 8;
    gTotalValeur = 75;
    struct Cas {
        int sansPrix;
        const char* devise;
        const char* ligne;
        const char* fin;
    };
    // The counts cover the singular, used for 1, and the plural, used for 0 as well. The last
    // column is the currency text that must end the caption: a sign, a word or the code itself.
    const Cas cas[] = {
        {1, "USD", "1 row without a unit price.", " $"},
        {2, "CHF", "2 rows without a unit price.", " CHF"},
        {0, "EUR", "0 rows without a unit price.", " euros"},
        {3, "GBP", "3 rows without a unit price.", " £"},
    };
    for (const Cas& c : cas) {
        gNbSansPrix = c.sansPrix;
        gDeviseCli.DevCod = c.devise;
        Charge();
        EXPECT_EQ(Lignes(f->List1), (QStringList{"Rouge de lon      6        75.00", QString::fromUtf8("Rosé              2             ")}));
        EXPECT_EQ(Lignes(f->List2), (QStringList{"           3        30.00", "2015       5        45.00"}));
        EXPECT_EQ(Lignes(f->List3), QStringList{QString::fromUtf8("Côtes du Rhône Villages      8        75.00")});
        // The whole row shows (a short list has no scroll bar).
        EXPECT_LE(QFontMetrics(f->List3->font()).horizontalAdvance(f->List3->item(0)->text()),
                  f->List3->width() - 2 * f->List3->frameWidth());
        EXPECT_EQ(f->Label2->text(), c.ligne);
        EXPECT_TRUE(f->Label1->text().startsWith("Owner: Martin Claire      Total: Containers: 8, Value: 75.00"))
            << f->Label1->text().toStdString();
        EXPECT_TRUE(f->Label1->text().endsWith(QString::fromUtf8(c.fin)));
        f->Unload();
        delete f;
        f = nullptr;
    }
    // Loading blanks the label in the global list itself, not just on screen. The lists are not
    // refilled between passes, so later passes start from the blanked label and must still give
    // the same row.
    EXPECT_EQ(gRecapMil[1].Lib.trimmed(), "");  // "." stays blank

    // A long list: the rows still show whole beside its scroll bar.
    gRecapApp.assign(1, Rec_Recap());
    // Forty rows are meant to overflow the list, and the four-digit counts and seven-digit amounts
    // make each row wide.
    for (int i = 0; i < 40; ++i) {
        Rec_Recap e;
        e.Lib = QString::fromUtf8("Côtes du Rhône Villages %1").arg(i);
        e.Nb = 1000 + i;
        e.Mnt = 1234567.89;
        gRecapApp.push_back(e);
    }
    Charge();
    // The usable width is now smaller by the scroll bar as well as by the frame on both sides.
    EXPECT_LE(QFontMetrics(f->List3->font()).horizontalAdvance(f->List3->item(0)->text()),
              f->List3->width() - 2 * f->List3->frameWidth() -
                  f->List3->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The caption names the report's owner in the language of the session, whatever
// language the cellar was opened in, like the window's other texts, with the
// language's colons.
TEST_F(Fvadu50Test, TheOwnerCaptionFollowsTheLanguage)
{
    Remplit(gRecapCat, {{"Rouge", 6, 75}});
    Remplit(gRecapMil, {{"2015", 6, 75}});
    Remplit(gRecapApp, {{"Médoc", 6, 75}});
    gTotalBout = 6;
    gTotalValeur = 75;
    gTitreCli = "Owner: Martin Claire ";  // as the opening in English left it
    // gTitreCli stays in English throughout, so the French and Spanish captions cannot pass by
    // copying it. English comes last because the check after the loop expects English text.
    const struct {
        const char* langue;
        const char* legende;
        const char* cadre;
    } cas[] = {
        {"French", "Propriétaire : Martin Claire      Total : Contenants : 6, Valeur : 75", "Couleurs"},
        {"Spanish", "Propietario: Martin Claire      Total: Envases: 6, Valor: 75", "Colores"},
        {"English", "Owner: Martin Claire      Total: Containers: 6, Value: 75", "Colours"},
    };
    for (const auto& c : cas) {
        // Both the language name and its text file change before Charge, since a new window takes
        // its texts while loading.
        gLangue = QString::fromLatin1(c.langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        Charge();
        EXPECT_TRUE(f->Label1->text().startsWith(QString::fromUtf8(c.legende)))
            << c.langue << ": " << f->Label1->text().toStdString();
        EXPECT_EQ(f->Frame1->title(), QString::fromUtf8(c.cadre));
        f->Unload();
        delete f;
        f = nullptr;
    }
    // No owner, no name.
    gCliId = 0;
    // gTitreCli still holds a name, so it is the zero gCliId that removes it, leaving five spaces
    // before the total.
    Charge();
    EXPECT_TRUE(f->Label1->text().startsWith("     Total: ")) << f->Label1->text().toStdString();
}

TEST_F(Fvadu50Test, PrintoutOnLandscapePages)
{
    Remplit(gRecapCat, {{"Rouge", 6, 75}, {"Blanc", 2, 20}, {"Rosé", 1, 8}});
    std::vector<std::tuple<const char*, int, double>> mil;
    Remplit(gRecapMil, {{"2001", 1, 1}, {"2002", 1, 1}, {"2003", 1, 1}, {"2004", 1, 1}, {"2005", 1, 1},
                        {"2006", 1, 1}, {"2007", 1, 1}, {"2008", 1, 1}, {"2009", 1, 1}, {"2010", 1, 1},
                        {"2011", 1, 1}, {"2012", 1, 1}});
    Remplit(gRecapApp, {{"Médoc", 1, 1}, {"Pauillac", 1, 1}, {"Margaux", 1, 1}, {"Graves", 1, 1}, {"Chablis", 1, 0}});
    Charge();
    f->ImprimerRecap();
    // No calibration stored: the defaults are, and the category column starts at 660.
    EXPECT_EQ(Setting_Get(gSetting, "PrinterTop", "?"), "630");
    EXPECT_EQ(Setting_Get(gSetting, "PrinterHeight", "?"), "16200");
    EXPECT_EQ(f->marges().catX, 660);
    ASSERT_EQ(imprimante->documents().size(), 1u);
    const print::RecordedDocument& d = imprimante->documents().front();
    EXPECT_EQ(d.pages, 1);
    const QStringList t = d.texts();
    EXPECT_TRUE(t.contains("2012 "));
    EXPECT_TRUE(t.contains("Vintages"));
    EXPECT_TRUE(t.contains("0 rows without a unit price."));
    // Twelve lines: the vintages'.
    int lignes = 0;
    // Trimming and asking for four characters starting with "20" picks out the vintage labels, so
    // a vintage printed twice or dropped would change the count.
    for (const print::Drawn& x : d.items)
        if (x.kind == print::Drawn::Text && x.text.trimmed().size() == 4 && x.text.startsWith("20"))
            ++lignes;
    EXPECT_EQ(lignes, 12);
    // The grey band under the heading.
    bool bande = false;
    for (const print::Drawn& x : d.items)
        bande |= x.kind == print::Drawn::Box && x.filled && x.color == print::RGB(192, 192, 192);
    EXPECT_TRUE(bande);
    EXPECT_EQ(imprimante->Orientation(), print::vbPRORPortrait);

    // A short page: the heading comes again on page 2.
    Setting_Save(gSetting, "PrinterWidth", "3000");
    f->ImprimerRecap();
    const print::RecordedDocument& d2 = imprimante->documents().back();
    EXPECT_GE(d2.pages, 2);
    // The page number may be drawn in one piece with padding or as separate texts, so the second
    // form joins the texts before searching.
    EXPECT_TRUE(d2.texts(2).contains("Page   2") || d2.texts(2).join(" ").contains("Page 2"));
}

// A printer failing half-way: reported, the job dropped, the orientation given back.
TEST_F(Fvadu50Test, FailedPrintoutIsReported)
{
    Remplit(gRecapCat, {{"Rouge", 6, 75}});
    Remplit(gRecapMil, {{"2015", 6, 75}});
    Remplit(gRecapApp, {{"Médoc", 6, 75}});
    auto panne = std::make_unique<ImprimanteEnPanne>(2);
    // Kept to read the counters after ownership has moved to print::SetPrinter; it is valid while
    // this printer stays installed.
    auto* p = panne.get();
    print::SetPrinter(std::move(panne));
    imprimante = nullptr;
    Charge();
    ui::ModalScript script;
    // The reply is prepared before printing because a modal window would hold ImprimerRecap until
    // something closes it. script.done() then confirms that the window did appear.
    script.window("Fvadu20", [](QWidget* w) { w->hide(); });
    f->ImprimerRecap();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(p->abandons, 1);
    EXPECT_EQ(p->Orientation(), print::vbPRORPortrait);
}

}  // namespace
