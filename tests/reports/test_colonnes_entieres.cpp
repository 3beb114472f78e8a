// Every column of the stock report reads whole, on paper and on screen: the
// columns share their room by what they hold.
#include "Fvadu5Fenetre.h"

#include <QtTest/QTest>
#include <QtWidgets/QStyle>
#include <map>
#include <set>

#include "reports/PartageColonnes.h"

using namespace etat;

namespace {

// Each case gives the present widths, the widths the texts need and the room, all in one unit,
// then the widths expected. A column is short when its need passes its width, and spare when its
// width passes its need.
TEST(PartageColonnes, ColumnsShareTheirRoomByWhatTheyHold)
{
    struct Cas {
        const char* quoi;
        std::vector<double> largeurs, besoins;
        double place;
        std::vector<double> attendu;
    } cas[] = {
        {"every text fits: the widths stay", {100, 200, 300}, {50, 150, 300}, 600, {100, 200, 300}},
        {"room left unused is taken first", {100, 100}, {100, 150}, 300, {100, 150}},
        {"the spare room gives what a short column needs", {100, 300, 200}, {100, 200, 300}, 600, {100, 200, 300}},
        {"two short columns, two spare ones",
         {100, 100, 300, 100},
         {150, 150, 100, 50},
         600,
         {150, 150, 220, 80}},
        {"no column below its need", {300, 100}, {250, 300}, 550, {250, 300}},
        {"the needs pass the room: they come back", {200, 200}, {150, 400}, 500, {150, 400}},
        {"wider than the room: the spare room gives alike", {400, 400}, {100, 100}, 500, {250, 250}},
        {"too wide already and one short: squeezed to the room", {400, 100}, {100, 200}, 500, {300, 200}},
    };
    // Spare columns give in proportion to what they can spare. With two short and two spare, 100
    // is lacking and 200 + 50 can be spared, so each gives 40%: 300 - 80 = 220 and 100 - 20 = 80.
    // When the needs alone pass the room, as 150 + 400 against 500, the result is the needs, wider
    // than the room, and the caller has to deal with that.
    for (const Cas& c : cas) {
        const std::vector<double> w = PartageColonnes(c.largeurs, c.besoins, c.place);
        // Asserted, not expected, because the loop indexes attendu by the size of w.
        ASSERT_EQ(w.size(), c.attendu.size()) << c.quoi;
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.attendu[i], 1e-9) << c.quoi << ", column " << i;
    }
}

// The texts cut before: a long classification, region and country, and the
// rows repeating them.
const char* const kClasse = "Grand cru classé en 1855";
const char* const kRegion = "Bordeaux et Entre-deux-Mers";
const char* const kPays = "Espagne et Portugal";

class ColonnesEntieres : public Fenetre {
protected:
    void SetUp() override
    {
        Fenetre::SetUp();
        cnx.Execute("INSERT INTO Classement (ClaLib, ClaLab, Cla_Id, ClaMaj) VALUES (?, ' ', 3, 'x')",
                    {QString::fromUtf8(kClasse)});
        cnx.Execute("UPDATE Terroir SET TerLib = ? WHERE Ter_Id = 1", {QString::fromUtf8(kRegion)});
        cnx.Execute("UPDATE Pays SET PayLib = ? WHERE Pay_Id = 1", {QString::fromUtf8(kPays)});
        // Four stock lines, three of them in the long classification 3 and the last in kGrandCru.
        // The printing tests count on this: 3 long classifications, 4 regions and 4 countries. A
        // line added here changes those counts.
        Stock({.cru = kLatour, .cla = 3});
        Stock({.cru = kVignes, .cla = 3});
        Stock({.cru = kOrme, .mil = k2018, .cla = 3});
        Stock({.cru = kLatour, .mil = k2018, .cla = kGrandCru});
        // Qualified because Fenetre's own Ouvre hides it. This opens the cellar without a report
        // window, so the widths below are stored before any window loads them.
        EtatCave::Ouvre();
        // Not a first opening: the widths stored rule, the classification's,
        // the region's and the country's too narrow for their texts.
        Setting_Save(gSetting, "Fvadu5W", "9600");
        Setting_Save(gSetting, "LV17", "400");
        Setting_Save(gSetting, "LV16", "400");
        Setting_Save(gSetting, "LV111", "400");
    }
    // Sets the language and its text file together. The tests call it before opening the window.
    void Langue(const char* langue)
    {
        gLangue = QString::fromLatin1(langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
    }
    void TearDown() override
    {
        // The printer and the language are globals that outlive the test, so both are put back for
        // the next one.
        print::SetPrinter(nullptr);
        Langue("English");
        Fenetre::TearDown();
    }
    void Ferme()
    {
        f->Unload();
        delete f;
        // Nulled so that Fenetre::TearDown does not unload and delete the window a second time.
        // When an assertion ends a test early, f is still set and TearDown does the closing.
        f = nullptr;
    }
    static QStringList Textes() { return {QString::fromUtf8(kClasse), QString::fromUtf8(kRegion), QString::fromUtf8(kPays)}; }
};

class Fvadu5TestColonnes : public ColonnesEntieres {};

// Every cell of the list shows whole, its title too, in each language and
// layout, after the widths stored cut them.
TEST_F(Fvadu5TestColonnes, EveryCellShowsWhole)
{
    for (const char* langue : {"English", "French", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        Ouvre("0");
        for (int disposition : {9, 0, 11}) {
            SCOPED_TRACE(disposition);
            f->MEtat_Click(int16_t(disposition));
            QTreeWidget* l = f->ListView1;
            const QFontMetrics fm(l->font());
            // Qt's common style keeps the focus frame margin plus one pixel on each side of an
            // item's text; a margin of 2 makes 6 pixels in all.
            const int marge = 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1);
            // Gathers the texts of visible columns only. Without it the width checks would also
            // pass if the columns holding the long texts were hidden.
            QSet<QString> vus;
            for (int c = 0; c < l->columnCount(); ++c) {
                const int largeur = l->header()->sectionSize(c);
                if (largeur <= 0 || l->header()->isSectionHidden(c))
                    continue;
                // The header's hint covers the title. The check after it covers the cells, and
                // goes through QAbstractItemView because QTreeView makes sizeHintForColumn
                // protected.
                EXPECT_GE(largeur, l->header()->sectionSizeHint(c)) << l->headerItem()->text(c).toStdString();
                // What the view's style draws its cells in.
                EXPECT_GE(largeur, static_cast<const QAbstractItemView*>(l)->sizeHintForColumn(c))
                    << l->headerItem()->text(c).toStdString();
                for (int r = 0; r < l->topLevelItemCount(); ++r) {
                    const QString t = l->topLevelItem(r)->text(c);
                    vus.insert(t.trimmed());
                    EXPECT_LE(fm.horizontalAdvance(t) + marge, largeur) << t.toStdString();
                }
            }
            // The first layout shows no country nor region.
            for (const QString& t : Textes())
                EXPECT_EQ(vus.contains(t), disposition != 0 || t == QString::fromUtf8(kClasse)) << t.toStdString();
        }
        // Closed and opened again, with the widths it stored.
        Ferme();
        Ouvre("0");
        // SetUp stored 400, too narrow for the text, so the width kept on closing must not have
        // fallen below it. A missing setting reads as "?", which Val turns into 0, and fails.
        EXPECT_GE(vb::Val(Setting("LV17")), 400);
        Ferme();
    }
}

class BteAvertTestColonnes : public ColonnesEntieres {
protected:
    // The report of layout disposition printed on the recorder, on A4 paper.
    const print::RecordedDocument& Imprime(int disposition, bool paysage)
    {
        // A4 in twips, 1440 to the inch: 11906 by 16838, the sides exchanged for landscape.
        auto p = std::make_unique<print::RecordingPrinter>(paysage ? QSizeF(16838, 11906) : QSizeF(11906, 16838));
        // Kept because SetPrinter takes the recorder over. The document returned by reference
        // belongs to that recorder, so it must be read before the next Imprime replaces the
        // printer.
        enregistreur = p.get();
        print::SetPrinter(std::move(p));
        f->MEtat_Click(int16_t(disposition));
        BteAvert b(f);
        b.Load();
        EXPECT_TRUE(b.ImprimerEtat());
        return enregistreur->documents().back();
    }
    print::RecordingPrinter* enregistreur = nullptr;
};

// On paper each row's texts print whole within their column's rules: in the
// rows' print where the page holds them, in one smaller print, every column
// alike, where it cannot (seven levels and the classification across a
// portrait page).
TEST_F(BteAvertTestColonnes, EveryCellPrintsWholeBetweenItsRules)
{
    for (const char* langue : {"English", "French", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        Ouvre("0");
        struct Cas {
            int disposition;
            bool paysage;
            bool tailleLignes;  // the rows' print, 10 points
        } cas[] = {{0, false, true}, {9, true, true}, {1, true, true}, {9, false, false}};
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.disposition);
            SCOPED_TRACE(c.paysage);
            const print::RecordedDocument& d = Imprime(c.disposition, c.paysage);
            // The positions of the vertical lines, those whose two ends share the same x. They are
            // sorted because upper_bound needs it.
            std::vector<double> regles;
            for (const print::Drawn& x : d.items)
                if (x.kind == print::Drawn::Line && x.x == x.x2)
                    regles.push_back(x.x);
            std::sort(regles.begin(), regles.end());
            std::map<QString, int> imprimes;
            std::set<double> tailles;
            for (const print::Drawn& x : d.items) {
                if (x.kind != print::Drawn::Text)
                    continue;
                // Checked on every text drawn, before the filter on the long ones: an ellipsis
                // anywhere on the report means a text was cut.
                EXPECT_FALSE(x.text.contains(QChar(0x2026))) << x.text.toStdString();
                if (!Textes().contains(x.text))
                    continue;
                ++imprimes[x.text];
                tailles.insert(x.fontSize);
                // The first rule strictly right of where the text starts, which is its column's
                // right edge. A text starting exactly on a rule is measured against the following
                // one.
                const auto regle = std::upper_bound(regles.begin(), regles.end(), x.x);
                ASSERT_NE(regle, regles.end());
                EXPECT_LT(x.x + largeur(x), *regle) << x.text.toStdString();
            }
            // Guards the reading of the first size below, and fails if none of the long texts was
            // printed.
            ASSERT_FALSE(tailles.empty());
            if (c.tailleLignes) {
                EXPECT_EQ(tailles, std::set<double>{10});
            } else {
                // A single size in the set means the long texts all shrank alike, and it may not
                // go below 7 points.
                EXPECT_EQ(tailles.size(), 1u);
                EXPECT_GE(*tailles.begin(), 7);
            }
            // A text never printed counts as 0 through the map's operator[], which is what layout
            // 0 expects of the country and region.
            EXPECT_EQ(imprimes[QString::fromUtf8(kClasse)], 3);
            EXPECT_EQ(imprimes[QString::fromUtf8(kPays)], c.disposition == 0 ? 0 : 4);
            EXPECT_EQ(imprimes[QString::fromUtf8(kRegion)], c.disposition == 0 ? 0 : 4);
        }
        Ferme();
    }
}

// Read back from a PDF file, each row holds its classification, region and
// country whole.
TEST_F(BteAvertTestColonnes, ThePdfReadsEveryTextWhole)
{
    for (const char* langue : {"French", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        Ouvre("0");
        f->MEtat_Click(9);
        const QString pdf = folder->file(QStringLiteral("colonnes-%1.pdf").arg(QLatin1String(langue)));
        auto p = std::make_unique<print::PdfPrinter>(pdf);
        p->SetPaperSize(print::vbPRPSA4);
        print::SetPrinter(std::move(p));
        {
            BteAvert b(f);
            b.Load();
            ASSERT_TRUE(b.ImprimerEtat());
        }
        QProcess texte;
        // The -layout option keeps the texts of a printed row on one line, and the last "-" sends
        // the result to standard output. The tool has to be on the path: if it cannot start, the
        // wait returns false and the test fails.
        texte.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(texte.waitForFinished(20000));
        const QStringList lignes = QString::fromUtf8(texte.readAllStandardOutput()).split(u'\n');
        int rangees = 0;
        for (const QString& l : lignes) {
            // Rows are recognised by the wine's name, which leaves out titles and headings. Latour
            // is in stock twice, hence four rows for three names.
            if (!l.contains(QStringLiteral("Latour")) && !l.contains(QStringLiteral("Vignes")) &&
                !l.contains(QStringLiteral("Orme")))
                continue;
            ++rangees;
            EXPECT_TRUE(l.contains(QString::fromUtf8(kRegion))) << l.toStdString();
            EXPECT_TRUE(l.contains(QString::fromUtf8(kPays))) << l.toStdString();
            EXPECT_TRUE(l.contains(QString::fromUtf8(kClasse)) || l.contains(QStringLiteral("Grand cru")))
                << l.toStdString();
        }
        EXPECT_EQ(rangees, 4);
        // The long classification itself begins with "Grand cru", so the check in the loop accepts
        // either. This count makes sure that three rows hold it whole.
        EXPECT_EQ(lignes.join(u'\n').count(QString::fromUtf8(kClasse)), 3);
        Ferme();
    }
}

}  // namespace
