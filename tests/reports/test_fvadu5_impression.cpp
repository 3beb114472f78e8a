// The report window's printouts.
#include "Fvadu5Fenetre.h"

using namespace etat;

namespace {

// The room a printed cell keeps beside its text, both sides together (twips).
constexpr double kMargesCellule = 90;

class BteAvertTest : public Fenetre {
protected:
    void TearDown() override
    {
        print::SetPrinter(nullptr);
        Fenetre::TearDown();
    }
    // Two hundred stock lines stored at "Rang 001" to "Rang 200", in layout 1
    // (vintages 1801 to 2000, Sol_Id 1 to 200).
    void DeuxCentsLignes()
    {
        for (int i = 1; i <= 200; ++i) {
            // A vintage a line: one stock line each.
            cnx.Execute("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES (?, ?, 'x')",
                        {QString::number(1800 + i), 100 + i});
            Stock({.mil = 100 + i, .empl = QStringLiteral("Rang %1").arg(i, 3, 10, QChar(u'0')).toUtf8().constData()});
        }
        EtatCave::Ouvre();
        Setting_Save(gSetting, "Fvadu5Tri0", "0");
    }
    print::RecordingPrinter* Enregistreur(const QSizeF& page = QSizeF(11906, 16838))
    {
        auto p = std::make_unique<print::RecordingPrinter>(page);
        auto* r = p.get();
        print::SetPrinter(std::move(p));
        return r;
    }
    // Stock lines whose texts are as long as a large cellar's: a country and
    // a region of three words, a wine with a title, a jeroboam, a
    // classification of three words, a place in a rack.
    void TextesLongs()
    {
        cnx.Execute("UPDATE Pays SET PayLib = 'Afrique du Sud' WHERE Pay_Id = ?", {kItalie});
        cnx.Execute("UPDATE Terroir SET TerLib = 'Ribera del Duero' WHERE Ter_Id = 2");
        cnx.Execute("UPDATE App SET AppLib = 'Ribera del Duero 1' WHERE App_Id = ?", {kChianti});
        cnx.Execute("UPDATE Titre SET TitLib = ? WHERE Tit_Id = 2", {QString::fromUtf8("Château")});
        cnx.Execute("UPDATE Cru SET CruLib = 'Puygueraud 10001' WHERE Cru_Id = ?", {kVignes});
        cnx.Execute("UPDATE Cont SET CntLib = ? WHERE Cnt_Id = ?", {QString::fromUtf8("Jéroboam"), kMagnum});
        cnx.Execute("UPDATE Classement SET ClaLib = ? WHERE Cla_Id = ?",
                    {QString::fromUtf8("Grand cru classé"), kGrandCru});
        Stock({.cru = kVignes, .cnt = kMagnum, .qte = 43, .prix = 16.05, .empl = "Botellero A"});
        Stock({.cru = kClassico, .mil = k2018, .qte = 120, .prix = 1234.5, .cat = kBlanc});
        Stock({.mil = k2018, .cla = kSansClasse});
        EtatCave::Ouvre();
    }
    // What every printout of the report holds to: the columns side by side
    // from the page's left to its right; on every page, each title and cell
    // of the table in the rows' print, whole between its column's rules.
    // The texts drawn in each column, for the caller to weigh.
    static std::vector<QStringList> TableauDansSesColonnes(const BteAvert& b,
                                                           const print::RecordedDocument& d)
    {
        const Rec_MiseEnPage& m = gMiseEnPage;
        const std::vector<ColonneImprimee>& c = b.colonnes();
        std::vector<QStringList> textes(c.size());
        if (c.empty()) {
            ADD_FAILURE() << "no column";
            return textes;
        }
        EXPECT_EQ(c.front().debut, m.Gauche);
        for (size_t i = 1; i < c.size(); ++i)
            EXPECT_EQ(c[i].debut, c[i - 1].debut + c[i - 1].largeur) << c[i].titre.toStdString();
        EXPECT_EQ(c.back().debut + c.back().largeur, m.DroiteImpr);
        // Each page's table: from the titles' band to the foot of its rules.
        std::map<int, std::pair<double, double>> tableaux;
        for (const print::Drawn& x : d.items)
            if (x.kind == print::Drawn::Line && x.x == x.x2 && x.y2 > x.y)
                tableaux[x.page] = {x.y, x.y2};
        EXPECT_EQ(int(tableaux.size()), d.pages);
        for (const print::Drawn& x : d.items) {
            const auto t = tableaux.find(x.page);
            if (x.kind != print::Drawn::Text || t == tableaux.end() || x.y < t->second.first ||
                x.y >= t->second.second)
                continue;
            EXPECT_EQ(x.fontSize, b.tailleLignes()) << x.text.toStdString();
            size_t i = 0;
            while (i < c.size() && x.x >= c[i].debut + c[i].largeur)
                ++i;
            if (i == c.size()) {
                ADD_FAILURE() << "past the table: " << x.text.toStdString();
                continue;
            }
            EXPECT_GT(x.x, c[i].debut) << x.text.toStdString();
            EXPECT_LT(x.x + largeur(x), c[i].debut + c[i].largeur) << x.text.toStdString();
            textes[i] << x.text;
        }
        return textes;
    }
};

TEST_F(BteAvertTest, RowsRulesAndHeader)
{
    Stock({.prix = 12.5});
    Stock({.cru = kOrme, .mil = k2018, .qte = 0, .prix = 0});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    // Without the classification's column the levels keep their widths.
    Setting_Save(gSetting, "Fvad5Cla", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    cnx.Execute("UPDATE Solde SET QtéCnt = 0 WHERE Cru_Id = ?", {kOrme});
    for (int disposition : {0, 1}) {
        f->MEtat_Click(int16_t(disposition));
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
        const Rec_MiseEnPage& m = gMiseEnPage;
        // A rule at the page's left and at each column's end, the last at the page's right.
        const print::RecordedDocument& d = r->documents().back();
        QSet<int> regles;
        for (const print::Drawn& x : d.items)
            if (x.kind == print::Drawn::Line && x.x == x.x2)
                regles.insert(int(x.x));
        QSet<int> attendues{m.Gauche};
        for (const ColonneImprimee& c : b.colonnes())
            attendues.insert(c.debut + c.largeur);
        EXPECT_EQ(regles, attendues) << disposition;
        EXPECT_EQ(b.colonnes().back().debut + b.colonnes().back().largeur, m.DroiteImpr);
        for (const print::Drawn& x : d.items) {
            if (x.kind == print::Drawn::Text && x.text == QStringLiteral("Bouteille")) {
                EXPECT_EQ(x.fontSize, 10) << disposition;
            }
        }
        const QStringList t = d.texts();
        EXPECT_TRUE(gTitreEtat.contains(QString("(layout %1)").arg(disposition + 1))) << gTitreEtat.toStdString();
        EXPECT_TRUE(gTitreEtat.endsWith("Claire Martin   EUR"));
        EXPECT_TRUE(t.contains("12.50"));
        EXPECT_TRUE(t.contains("Cave"));
        bool bande = false;
        for (const print::Drawn& x : d.items)
            bande |= x.kind == print::Drawn::Box && x.filled && x.color == print::RGB(192, 192, 192) &&
                     x.x == m.Gauche && x.x2 == m.DroiteImpr && x.y2 - x.y == 360;
        EXPECT_TRUE(bande);
        EXPECT_EQ(d.pages, 1);
    }
}

// A report sorted by a column header comes out in that order on paper, in
// CSV and in XML, as the spreadsheet export reads it from the list.
TEST_F(BteAvertTest, EveryOutputFollowsTheOrderShown)
{
    Stock({.cru = kVignes});
    Stock({.cru = kOrme, .mil = k2018});
    Stock({.cru = kLatour, .qte = 2});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    f->ListView1_ColumnClick(4);
    f->ListView1_ColumnClick(4);  // the wines from Z to A
    QStringList montre;
    for (int i = 0; i < f->ListView1->topLevelItemCount(); ++i)
        montre << f->ListView1->topLevelItem(i)->text(4).replace(QChar(0xA0), u' ');
    ASSERT_EQ(montre.size(), 3);
    ASSERT_NE(montre.first(), QStringLiteral("D'Orme"));
    // Where each wine comes in a text, in the order of the list.
    auto ordre = [&montre](const QString& texte) {
        QList<qsizetype> places;
        for (const QString& vin : montre)
            places << texte.indexOf(vin.split(QRegularExpression(QStringLiteral("[ ']"))).last());
        return places;
    };
    auto croissant = [](const QList<qsizetype>& places) {
        for (qsizetype i = 0; i < places.size(); ++i)
            if (places[i] < 0 || (i > 0 && places[i] <= places[i - 1]))
                return false;
        return true;
    };
    // The exports join a wine's title and name by a plain space, which a search finds.
    const QString csv = QString::fromUtf8(f->LignesExport(";", "."));
    EXPECT_TRUE(croissant(ordre(csv))) << csv.toStdString();
    const QString xml = QString::fromLatin1(TexteXml(*f, QString()));
    EXPECT_TRUE(croissant(ordre(xml))) << xml.toStdString();
    for (const QString& vin : montre) {
        EXPECT_TRUE(csv.contains(vin)) << vin.toStdString();
        EXPECT_TRUE(xml.contains(vin)) << vin.toStdString();
    }
    BteAvert b(f);
    b.Load();
    ASSERT_TRUE(b.ImprimerEtat());
    const QString imprime = r->documents().back().texts().join(u'\n').replace(QChar(0xA0), u' ');
    EXPECT_TRUE(croissant(ordre(imprime))) << imprime.toStdString();
}

// In every language: a long header stops short of the page number, in its
// size; every title and cell stays between its rules, a location whole.
TEST_F(BteAvertTest, HeaderTitlesAndLocationKeepToTheirPlaces)
{
    Stock({.qte = 12, .prix = 12.5, .empl = "Cellar, shelf 3"});
    cnx.Execute("UPDATE Client SET Nom = 'de la Tour-Saint-Aubin-sur-Mer', Prénom = 'Marie-Claire-Eugenie' "
                "WHERE Cli_Id = 1");
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        Ouvre("0");
        {
            BteAvert b(f);
            b.Load();
            ASSERT_TRUE(b.ImprimerEtat());
            TableauDansSesColonnes(b, r->documents().back());
        }
        f->Unload();
        delete f;
        f = nullptr;
        const print::RecordedDocument& d = r->documents().back();
        const QString page = Lire_Lang(QStringLiteral("BteAvert0402tit"));
        const print::Drawn *entete = nullptr, *numero = nullptr, *empl = nullptr;
        for (const print::Drawn& x : d.items) {
            if (x.kind != print::Drawn::Text)
                continue;
            if (x.text.startsWith(page))
                numero = &x;
            else if (!entete && x.text.contains(QStringLiteral("Marie")))
                entete = &x;
            else if (x.text.startsWith(QStringLiteral("Cellar")))
                empl = &x;
        }
        ASSERT_TRUE(entete && numero && empl);
        EXPECT_LT(entete->x + largeur(*entete), numero->x);
        EXPECT_EQ(entete->fontSize, numero->fontSize);
        EXPECT_EQ(empl->text, QStringLiteral("Cellar, shelf 3"));
    }
}

// Merged rows whose value goes past the largest number print as unknown, the
// others as they are; the report by criteria in its columns as the others.
TEST_F(BteAvertTest, AValuePastTheLargestNumberPrintsAsUnknown)
{
    Stock({.cru = kLatour, .qte = 1, .prix = 1e308});
    Stock({.cru = kLatour, .cnt = kMagnum, .qte = 1, .prix = 1e308});
    Stock({.cru = kVignes, .qte = 6, .prix = 12});
    EtatCave::Ouvre();
    print::RecordingPrinter* r = Enregistreur();
    gModeEtat = "5";
    gCriteres[0] = vb::Fixed("Wine", 14) + ": ";
    gNbCriteres = 1;
    qqEtat_Sp();
    Ouvrir();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_TRUE(f->texteStatut().endsWith(". 1 value(s) that cannot be shown, taken as none"))
        << f->texteStatut().toStdString();
    BteAvert b(f);
    b.Load();
    ASSERT_TRUE(b.ImprimerEtat());
    TableauDansSesColonnes(b, r->documents().back());
    const QStringList t = r->documents().back().texts();
    EXPECT_TRUE(t.contains("?????.??")) << t.join(u'|').toStdString();
    EXPECT_TRUE(t.contains("72.00")) << t.join(u'|').toStdString();
}

// The cells of a row: a blank vintage ".", a blank quantity 0, a price typed
// with a comma; the date level of the entries takes no column.
TEST_F(BteAvertTest, CellsAndTheDateLevel)
{
    cnx.Execute("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('.', 3, 'x')");
    Stock({.mil = 3, .prix = 12.5});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    ASSERT_EQ(gNbLignesEtat, 1);
    gLignesEtat(1).PrixUn = "12,5";
    gLignesEtat(1).QtéCnt = "0";
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    const print::RecordedDocument& d = r->documents().back();
    const Rec_MiseEnPage& m = gMiseEnPage;
    const double yLigne = m.Haut + 1020;  // the first row
    QStringList ligne;
    for (const print::Drawn& x : d.items)
        if (x.kind == print::Drawn::Text && std::abs(x.y - yLigne) < 1)
            ligne << x.text;
    // Container, vintage, colour, appellation, wine, classification, location, quantity, price.
    EXPECT_EQ(ligne, (QStringList{"Bouteille", " ", "Rouge", QString::fromUtf8("Médoc"), "Latour",
                                  "Grand cru", "Cave", " ", "12.50"}));
    f->Unload();
    delete f;
    f = nullptr;

    // Entries ordered by date: the date level first, with no column.
    const etat::Ligne l{.mil = 3};
    Mouvement(true, l, 42000);
    Setting_Save(gSetting, "intTriDate", "1");
    Setting_Save(gSetting, "Fvadu5Tri1", "0");
    gDateDebut = 41000;
    gDateFin = 43000;
    Ouvre("1");
    ASSERT_EQ(gNiveau1, "Date");
    BteAvert b(f);
    b.Load();
    ASSERT_TRUE(b.ImprimerEtat());
    // The container's column first, at the page's left.
    ASSERT_FALSE(b.colonnes().empty());
    EXPECT_EQ(b.colonnes()[0].titre, QStringLiteral("Container"));
    EXPECT_EQ(b.colonnes()[0].debut, m.Gauche);
    for (const QString& t : r->documents().back().texts())
        EXPECT_FALSE(t.contains("27/12/2014")) << t.toStdString();  // the day 42000
}

// Page breaks: every row printed once, the heading on every page, the last
// row never opening a page of its own: it comes with the totals' line.
TEST_F(BteAvertTest, LongReportBreaksPages)
{
    DeuxCentsLignes();
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    ASSERT_EQ(gNbLignesEtat, 200);
    auto rangs = [](const QStringList& textes) {
        QStringList l;
        for (const QString& t : textes)
            if (t.startsWith("Rang "))
                l << t;
        return l;
    };
    auto imprime = [&] {
        BteAvert b(f);
        b.Load();
        EXPECT_TRUE(b.ImprimerEtat());
        return r->documents().back();
    };
    const print::RecordedDocument d = imprime();
    ASSERT_GE(d.pages, 3);
    const int parPage = int(rangs(d.texts(1)).size());
    QStringList tous;
    for (int page = 1; page <= d.pages; ++page) {
        const QStringList t = d.texts(page);
        if (page < d.pages) {
            EXPECT_EQ(rangs(t).size(), parPage) << page;
        }
        EXPECT_TRUE(t.join(u'|').contains(QRegularExpression(QString("Page +%1(\\||$)").arg(page)))) << page;
        EXPECT_TRUE(t.contains("Location")) << page;
        tous << rangs(t);
    }
    EXPECT_EQ(tous.size(), 200);
    EXPECT_EQ(QSet<QString>(tous.begin(), tous.end()).size(), 200);
    // No row below the bottom limit.
    for (const print::Drawn& x : d.items)
        if (x.kind == print::Drawn::Text && x.text.startsWith("Rang ")) {
            EXPECT_LE(x.y + 200, gMiseEnPage.BasImpr) << x.text.toStdString();
        }

    // One row more than two pages hold opens a third; so do two pages of
    // rows, which leave no room for the totals' line: the last row goes over
    // with it. The totals come once, under the last row.
    const QString total = QStringLiteral("Total: ");
    for (int n : {2 * parPage + 1, 2 * parPage}) {
        SCOPED_TRACE(n);
        f->Unload();
        delete f;
        f = nullptr;
        cnx.Execute("DELETE FROM Solde WHERE Sol_Id > ?", {n});
        Ouvre("0");
        ASSERT_EQ(gNbLignesEtat, n);
        const print::RecordedDocument e = imprime();
        EXPECT_EQ(e.pages, 3);
        EXPECT_EQ(rangs(e.texts(2)).size(), n == 2 * parPage ? parPage - 1 : parPage);
        EXPECT_EQ(rangs(e.texts(3)).size(), 1);
        std::vector<const print::Drawn*> totaux;
        double yRang = 0;
        for (const print::Drawn& x : e.items) {
            if (x.kind != print::Drawn::Text)
                continue;
            if (x.text.startsWith(total))
                totaux.push_back(&x);
            if (x.page == 3 && x.text.startsWith("Rang "))
                yRang = x.y;
        }
        ASSERT_EQ(totaux.size(), 1u) << e.texts(3).join(u'|').toStdString();
        EXPECT_EQ(totaux[0]->page, 3);
        EXPECT_GT(totaux[0]->y, yRang);
        EXPECT_LE(totaux[0]->y + 200, gMiseEnPage.BasImpr);
        EXPECT_TRUE(totaux[0]->text.contains(QStringLiteral(": ") +
                                             vb::Format(qint64(n) * 6, QStringLiteral("##,###,##0")) +
                                             QStringLiteral(", ")))
            << totaux[0]->text.toStdString();
    }
}

// The printout shows what the report shows: names whole, the columns sharing
// the room by what they hold; the classification in a column of its own, between its
// rules, in either layout (the levels narrowing to make room where they fill
// the width); the totals' line under the table.
TEST_F(BteAvertTest, NamesClassificationAndTotalsAsTheReportShowsThem)
{
    const QString vin = QStringLiteral("Tenuta Castelvecchio di Sant'Angelo");
    const QString appellation = QString::fromUtf8("Bordeaux supérieur");
    cnx.Execute("UPDATE Titre SET TitLib = 'Tenuta' WHERE Tit_Id = 2");
    cnx.Execute("UPDATE Cru SET CruLib = ?, Tit_Id = 2 WHERE Cru_Id = ?",
                {QStringLiteral("Castelvecchio di Sant'Angelo"), kLatour});
    cnx.Execute("UPDATE App SET AppLib = ? WHERE App_Id = ?", {appellation, kMedoc});
    Stock({.qte = 7, .prix = 12.5});
    Stock({.cru = kOrme, .mil = k2018, .cla = kSansClasse});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    ASSERT_TRUE(f->colonneClassement());
    const QString statut = vb::Trim(f->texteStatut());
    ASSERT_FALSE(statut.isEmpty());
    for (int disposition : {0, 1}) {
        SCOPED_TRACE(disposition);
        f->MEtat_Click(int16_t(disposition));
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
        const auto cla = std::find_if(b.colonnes().begin(), b.colonnes().end(),
                                      [](const ColonneImprimee& c) { return c.titre == gTitCla; });
        ASSERT_NE(cla, b.colonnes().end());
        const int debut = cla->debut;
        const int fin = debut + cla->largeur;
        const print::RecordedDocument& d = r->documents().back();
        const print::Drawn *nom = nullptr, *app = nullptr, *titre = nullptr, *total = nullptr;
        int classes = 0;
        bool regleDebut = false, regleFin = false;
        for (const print::Drawn& x : d.items) {
            if (x.kind == print::Drawn::Line && x.x == x.x2) {
                regleDebut |= x.x == debut;
                regleFin |= x.x == fin;
            }
            if (x.kind != print::Drawn::Text)
                continue;
            if (x.text == vin)
                nom = &x;
            else if (x.text == appellation)
                app = &x;
            else if (x.text == gTitCla)
                titre = &x;
            else if (x.text == statut)
                total = &x;
            else if (x.text == QStringLiteral("Grand cru")) {
                ++classes;
                EXPECT_GT(x.x, debut);
                EXPECT_LT(x.x + largeur(x), fin);
            }
            EXPECT_FALSE(x.text.contains(QChar(0x2026))) << x.text.toStdString();
        }
        ASSERT_TRUE(nom && app && titre && total);
        // Whole, in the rows' print.
        EXPECT_EQ(nom->fontSize, b.tailleLignes());
        EXPECT_GT(titre->x, debut);
        EXPECT_LT(titre->x + largeur(*titre), fin);
        EXPECT_EQ(classes, 1);  // the wine without a class prints none
        EXPECT_TRUE(regleDebut && regleFin);
        EXPECT_GT(total->y, nom->y);
        EXPECT_TRUE(statut.startsWith(QStringLiteral("Total: ")) && statut.contains(QStringLiteral(": 13, ")))
            << statut.toStdString();
    }
}

// While it prints, the window tells each page it reaches; Continue does not
// start it again; Stop ends the printout there, nothing drawn after it.
TEST_F(BteAvertTest, TellsThePageReachedAndStopsAtOnce)
{
    DeuxCentsLignes();
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    auto texte = [](int page) {
        return Lire_Lang(QStringLiteral("BteAvert0324mes"), {{QStringLiteral("|1"), QString::number(page)}});
    };
    {
        BteAvert b(f);
        b.Load();
        // What the window shows each time it answers.
        QStringList vus;
        QTimer regard;
        QObject::connect(&regard, &QTimer::timeout, [&] {
            if (vus.isEmpty() || vus.last() != b.Etiquette1->text())
                vus << b.Etiquette1->text();
        });
        regard.start(0);
        ASSERT_TRUE(b.ImprimerEtat());
        const int pages = r->documents().back().pages;
        ASSERT_GE(pages, 3);
        QStringList attendus;
        for (int page = 1; page <= pages; ++page)
            attendus << texte(page);
        EXPECT_EQ(vus.mid(vus.indexOf(texte(1))), attendus);
    }
    // Continue pressed again while it prints (Enter on its default button) starts no second printout.
    {
        const size_t avant = r->documents().size();
        BteAvert b(f);
        b.Load();
        QTimer::singleShot(0, &b, [&] {
            EXPECT_FALSE(b.Continuer->isEnabled());
            b.Continuer->click();
            b.Continuer_Click();
        });
        ASSERT_TRUE(b.ImprimerEtat());
        ASSERT_EQ(r->documents().size(), avant + 1);
        EXPECT_EQ(r->documents().back().texts().filter(QStringLiteral("Rang ")).size(), 200);
        EXPECT_TRUE(b.Continuer->isEnabled());
    }
    BteAvert b(f);
    b.Load();
    QTimer arret;
    QObject::connect(&arret, &QTimer::timeout, [&] {
        if (b.Etiquette1->text() == texte(2))
            b.Annul_Click();
    });
    arret.start(0);
    EXPECT_FALSE(b.ImprimerEtat());
    const print::RecordedDocument& d = r->documents().back();
    EXPECT_TRUE(d.killed);
    EXPECT_EQ(d.pages, 2);
    EXPECT_FALSE(d.texts(2).join(u'|').contains(QStringLiteral("Rang ")))
        << d.texts(2).join(u'|').toStdString();
    EXPECT_TRUE(d.texts(2).contains(QStringLiteral("Location")));
}

// The same report to a PDF file, read back as text.
TEST_F(BteAvertTest, LongReportAsPdf)
{
    DeuxCentsLignes();
    const QString pdf = folder->file("etat.pdf");
    auto p = std::make_unique<print::PdfPrinter>(pdf);
    p->SetPaperSize(print::vbPRPSA4);
    print::SetPrinter(std::move(p));
    Ouvre("0");
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    QProcess texte;
    texte.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texte.waitForFinished(20000));
    const QStringList pages = QString::fromUtf8(texte.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    // Rows of a page on the recorder, for the same page.
    auto r = std::make_unique<print::RecordingPrinter>();
    print::RecordingPrinter* enr = r.get();
    print::SetPrinter(std::move(r));
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    ASSERT_EQ(pages.size(), enr->documents().back().pages);
    QStringList tous;
    const QRegularExpression rang("Rang \\d{3}");
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QString("Page +%1\\b").arg(i + 1)))) << i;
        EXPECT_TRUE(pages[i].contains("Claire Martin")) << i;
        EXPECT_TRUE(pages[i].contains("Location")) << i;
        for (auto it = rang.globalMatch(pages[i]); it.hasNext();)
            tous << it.next().captured();
    }
    tous.sort();
    EXPECT_EQ(tous.size(), 200);
    EXPECT_EQ(tous.first(), "Rang 001");
    EXPECT_EQ(tous.last(), "Rang 200");
    EXPECT_EQ(tous.removeDuplicates(), 0);
}

TEST_F(BteAvertTest, CancelAndFailure)
{
    Stock({});
    Ouvre("0");
    print::RecordingPrinter* r = Enregistreur();
    {
        BteAvert b(f);
        b.Load();
        bool annule = false;
        QTimer::singleShot(0, &b, [&] {
            annule = true;
            b.Annul_Click();
        });
        const bool fait = b.ImprimerEtat();
        EXPECT_TRUE(annule);
        EXPECT_FALSE(fait);
        ASSERT_FALSE(r->documents().empty());
        EXPECT_TRUE(r->documents().back().killed);
    }
    // A printer failing half-way: reported, the job dropped, the program goes on.
    auto panne = std::make_unique<ImprimanteEnPanne>(3);
    auto* p = panne.get();
    print::SetPrinter(std::move(panne));
    p->SetDuplex(print::vbPRDPSimplex);
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget* w) { w->hide(); });
    BteAvert b(f);
    b.Load();
    b.R_V->setChecked(true);
    EXPECT_FALSE(b.ImprimerEtat());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(p->abandons, 1);
    EXPECT_EQ(p->Duplex(), print::vbPRDPSimplex);
}

// Two-sided printing asks 2 on a wide page and 3 on a high one, and gives the
// printer its setting back; a wide page exchanges the margins.
TEST_F(BteAvertTest, DuplexAndOrientation)
{
    Stock({});
    Ouvre("0");
    struct Cas {
        QSizeF page;
        int duplex;
    };
    for (const Cas& c : {Cas{QSizeF(16838, 11906), print::vbPRDPLongEdge}, Cas{QSizeF(11906, 16838), print::vbPRDPShortEdge}}) {
        SCOPED_TRACE(c.duplex);
        print::RecordingPrinter* r = Enregistreur(c.page);
        r->SetDuplex(print::vbPRDPSimplex);
        BteAvert b(f);
        b.Load();
        const Rec_MiseEnPage avant = gMiseEnPage;
        b.R_V->setChecked(true);
        int duplexPendant = 0;
        QTimer::singleShot(0, &b, [&] {
            QTimer::singleShot(0, &b, [&] { duplexPendant = print::CurrentPrinter().Duplex(); });
        });
        ASSERT_TRUE(b.ImprimerEtat());
        EXPECT_EQ(duplexPendant, c.duplex);
        EXPECT_EQ(r->Duplex(), print::vbPRDPSimplex);
        const bool large = c.page.width() > c.page.height();
        EXPECT_EQ(gMiseEnPage.Gauche, large ? avant.Haut : avant.Gauche);
        EXPECT_EQ(gMiseEnPage.Bas, large ? avant.Droite : avant.Bas);
    }
}

// The header of the printout: the subtitle, the filter's words, the layout
// number (none for the reports by criteria, merged or not), today, the mode's
// title (none for the wines to take out), the owner and the currency.
TEST_F(BteAvertTest, HeaderPieces)
{
    vb::setToday(QDate(2024, 6, 15));
    const int id = Stock({.qte = 2, .avant = 202312});
    Cellules(id, Casier("Alpha"), 3);
    EtatCave::Ouvre();
    Enregistreur();
    struct Cas {
        const char* mode;
        const char* filtre;
        int refFin;
        QStringList presents;
        QStringList absents;
    };
    const Cas cas[] = {
        {"0", "2", 202405, {"' to drink before 05/2024 (layout 3)      15/06/2024    Stock of the cellar   Claire Martin   EUR"}, {}},
        {"9", "0", 0, {"' (layout 3)      15/06/2024   Claire Martin"}, {"Wines to take out"}},
        {"5", "0", 0, {"15/06/2024    Stock by criteria"}, {"(layout"}},
        {"C", "0", 0, {"15/06/2024    Stock by criteria"}, {"(layout"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.mode);
        gFiltreBoire = c.filtre;
        gRefFin = c.refFin;
        if (EstModeCriteres(c.mode)) {
            gModeEtat = c.mode;
            gCliId = kClaire;
            for (int i = 0; i < 7; ++i)
                gCriteres[i] = vb::Fixed(QStringList{"Country", "Region", "Colour", "Appellation", "Wine", "Vintage",
                                                     "Container"}[i], 14) + ": ";
            gNbCriteres = 7;
            qqEtat_Sp();
            Ouvrir();
        } else {
            Setting_Save(gSetting, QStringLiteral("Fvadu5Tri") + c.mode, "2");
            Ouvre(c.mode);
        }
        const int16_t nbCriteres = gNbCriteres;
        ui::ModalScript script;
        script.window("BteAvert", [](QWidget* w) { static_cast<BteAvert*>(w)->Continuer_Click(); });
        f->MImp->trigger();
        EXPECT_TRUE(script.done());
        for (const QString& t : c.presents)
            EXPECT_TRUE(gTitreEtat.contains(t)) << gTitreEtat.toStdString() << " / " << t.toStdString();
        for (const QString& t : c.absents)
            EXPECT_FALSE(gTitreEtat.contains(t)) << gTitreEtat.toStdString() << " / " << t.toStdString();
        if (EstModeCriteres(c.mode)) {
            EXPECT_EQ(gCodeImpr, 11);
            EXPECT_EQ(gNbCriteres, nbCriteres);
        } else {
            EXPECT_EQ(gNbCriteres, 5);
        }
        f->Unload();
        delete f;
        f = nullptr;
    }
    gFiltreBoire = "0";
    vb::setToday(QDate());
}

// Every row of the table in one print, the titles' as the cells', in the
// three languages, in a layout without the country and the region and in
// one with them (the vintage before the container), on a high page and a
// wide one: each column as wide as its widest text in that print and no
// more, but the wine's, which takes the room left; the largest print, by
// half points, in which the page holds every column whole.
TEST_F(BteAvertTest, EveryRowInOnePrintEachColumnAsWideAsItsTexts)
{
    TextesLongs();
    struct Cas {
        const char* langue;
        int disposition;
        QSizeF page;
    };
    const QSizeF haute(11906, 16838), large(16838, 11906);
    const Cas cas[] = {{"English", 0, haute}, {"English", 1, haute}, {"English", 9, haute},
                       {"English", 9, large}, {"French", 0, haute},  {"French", 9, haute},
                       {"French", 1, large},  {"Spanish", 0, haute}, {"Spanish", 1, haute},
                       {"Spanish", 9, haute}, {"Spanish", 9, large}};
    int plusPetites = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1, layout %2, %3")
                         .arg(c.langue)
                         .arg(c.disposition + 1)
                         .arg(c.page == haute ? "high" : "wide")
                         .toStdString());
        gFicLang = folder->file(QString::fromLatin1(c.langue) + QStringLiteral(".lang"));
        print::RecordingPrinter* r = Enregistreur(c.page);
        Ouvre("0");
        f->MEtat_Click(int16_t(c.disposition));
        {
            BteAvert b(f);
            b.Load();
            ASSERT_TRUE(b.ImprimerEtat());
            const std::vector<QStringList> textes = TableauDansSesColonnes(b, r->documents().back());
            const std::vector<ColonneImprimee>& colonnes = b.colonnes();
            print::RecordingPrinter mesure;
            mesure.SetFontName(QStringLiteral("Times New Roman"));
            auto plusLarge = [&mesure](const QStringList& l, double taille) {
                mesure.SetFontSize(taille);
                double w = 0;
                for (const QString& t : l)
                    w = std::max(w, mesure.TextWidth(t));
                return w;
            };
            double besoinsPlusGrands = 0;
            int vins = 0;
            for (size_t i = 0; i < colonnes.size(); ++i) {
                SCOPED_TRACE(colonnes[i].titre.toStdString());
                ASSERT_TRUE(textes[i].contains(colonnes[i].titre));
                const double w = plusLarge(textes[i], b.tailleLignes()) + kMargesCellule;
                EXPECT_GE(colonnes[i].largeur, w);
                if (colonnes[i].titre == gTitCru)
                    ++vins;
                else
                    EXPECT_LE(colonnes[i].largeur, w + 2);
                besoinsPlusGrands += std::ceil(plusLarge(textes[i], b.tailleLignes() + 0.5)) + kMargesCellule;
            }
            EXPECT_EQ(vins, 1);
            QStringList entiers{QString::fromUtf8("Grand cru classé"), QString::fromUtf8("Jéroboam"),
                                QStringLiteral("Botellero A"), QStringLiteral("1234.50")};
            if (c.disposition > 0)
                entiers << QStringLiteral("Afrique du Sud");
            for (const QString& texte : entiers)
                EXPECT_TRUE(r->documents().back().texts().contains(texte)) << texte.toStdString();
            if (b.tailleLignes() < 10) {
                ++plusPetites;
                EXPECT_GT(besoinsPlusGrands, gMiseEnPage.DroiteImpr - gMiseEnPage.Gauche);
            } else {
                EXPECT_EQ(b.tailleLignes(), 10);
            }
        }
        f->Unload();
        delete f;
        f = nullptr;
    }
    // The layouts with the country and the region need a smaller print on a high page.
    EXPECT_GE(plusPetites, 4);
}

// The same through a PDF file, as pdftotext reads it, in the three
// languages: every line's words in one size, none cut; no vintage runs into
// the next column's text.
TEST_F(BteAvertTest, AsPdfEveryLineInOneSizeNoVintageRunsOn)
{
    TextesLongs();
    const QString pdf = folder->file("etat.pdf");
    auto lit = [&pdf](const char* option) {
        QProcess texte;
        texte.start("pdftotext", {QString::fromLatin1(option), pdf, "-"});
        EXPECT_TRUE(texte.waitForFinished(20000));
        return QString::fromUtf8(texte.readAllStandardOutput());
    };
    const QRegularExpression mot(
        R"x(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)x");
    for (const char* langue : {"English", "French", "Spanish"}) {
        for (const int disposition : {0, 9}) {
            SCOPED_TRACE(QStringLiteral("%1, layout %2").arg(langue).arg(disposition + 1).toStdString());
            gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
            auto p = std::make_unique<print::PdfPrinter>(pdf);
            p->SetPaperSize(print::vbPRPSA4);
            print::SetPrinter(std::move(p));
            Ouvre("0");
            f->MEtat_Click(int16_t(disposition));
            {
                BteAvert b(f);
                b.Load();
                ASSERT_TRUE(b.ImprimerEtat());
            }
            f->Unload();
            delete f;
            f = nullptr;
            // A line: the words whose middle lies within its first word's height.
            struct Ligne {
                double haut, bas;
                QStringList mots;
                QList<double> hauteurs;
            };
            std::vector<Ligne> lignes;
            for (auto it = mot.globalMatch(lit("-bbox")); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const double haut = m.captured(2).toDouble(), bas = m.captured(4).toDouble();
                const double milieu = (haut + bas) / 2;
                auto l = std::find_if(lignes.begin(), lignes.end(), [milieu](const Ligne& k) {
                    return k.haut <= milieu && milieu <= k.bas;
                });
                if (l == lignes.end())
                    l = lignes.insert(lignes.end(), Ligne{haut, bas, {}, {}});
                l->mots << m.captured(5);
                l->hauteurs << bas - haut;
            }
            ASSERT_GE(lignes.size(), 5u);
            for (const Ligne& l : lignes)
                for (const double h : l.hauteurs)
                    EXPECT_NEAR(h, l.hauteurs.first(), 0.05) << l.mots.join(u' ').toStdString();
            const QString texte = lit("-layout");
            EXPECT_FALSE(texte.contains(QRegularExpression(QStringLiteral("(19|20)\\d\\d\\p{L}"))))
                << texte.toStdString();
            EXPECT_FALSE(texte.contains(QChar(0x2026))) << texte.toStdString();
            for (const char* entier : {"Grand cru classé", "Jéroboam", "Botellero A", "2018"})
                EXPECT_TRUE(texte.contains(QString::fromUtf8(entier))) << entier;
        }
    }
}

// A long place widens its column: whole, in the rows' print, before the
// quantity. On a page too narrow for every column even in the smallest print,
// the widest are cut alike, with an ellipsis: here the place alone.
TEST_F(BteAvertTest, LongPlaceWidensItsColumnOrIsCut)
{
    const QString longue = "Cellar, bottom shelf of the north wall";
    Stock({.qte = 12, .empl = "Cellar, bottom shelf of the north wall"});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    for (const char* largeurPage : {"", "4800"}) {
        SCOPED_TRACE(largeurPage);
        if (*largeurPage)
            Setting_Save(gSetting, "PrinterWidth", largeurPage);
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
        QStringList tous;
        for (const QStringList& t : TableauDansSesColonnes(b, r->documents().back()))
            tous << t;
        const auto place =
            std::find_if(tous.begin(), tous.end(), [](const QString& t) { return t.startsWith("Cellar"); });
        ASSERT_NE(place, tous.end()) << tous.join(u'|').toStdString();
        EXPECT_EQ(tous.filter(QChar(0x2026)).size(), *largeurPage ? 1 : 0) << tous.join(u'|').toStdString();
        for (const char* entier : {"Latour", "2015", "Bouteille", "Grand cru", "12", "10.00", "Location"})
            EXPECT_TRUE(tous.contains(QString::fromLatin1(entier))) << entier;
        if (!*largeurPage) {
            EXPECT_EQ(*place, longue);
            EXPECT_EQ(b.tailleLignes(), 10);
        } else {
            ASSERT_TRUE(place->endsWith(QChar(0x2026))) << place->toStdString();
            EXPECT_TRUE(longue.startsWith(place->chopped(1)));
            EXPECT_EQ(b.tailleLignes(), kTailleMinImpr);
        }
    }
}

// A row without a wine name prints none; a printable width so small that
// nothing fits prints in the smallest print; no printer: an error report, no page.
TEST_F(BteAvertTest, BlankNameTinyPageAndNoPrinter)
{
    Stock({.cru = kLatour});
    Stock({.cru = kOrme, .mil = k2018});
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");
    print::RecordingPrinter* r = Enregistreur();
    Ouvre("0");
    gLignesEtat(2).CruLib.clear();
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    EXPECT_EQ(r->documents().back().texts().count("Latour"), 1);

    Setting_Save(gSetting, "PrinterWidth", "60");
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    double plusPetite = 100;
    for (const print::Drawn& x : r->documents().back().items)
        if (x.kind == print::Drawn::Text)
            plusPetite = std::min(plusPetite, x.fontSize);
    EXPECT_EQ(plusPetite, kTailleMinImpr);

    print::SetPrinter(std::make_unique<print::SystemPrinter>("No such printer"));
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget* w) { w->hide(); });
    BteAvert b(f);
    b.Load();
    EXPECT_FALSE(b.ImprimerEtat());
    EXPECT_TRUE(script.done());
    // The print command offers the printer choice first, as every printout does.
    script.message(ui::vbOK, Lire_Lang("Mvadu10058mes")).window("PrintDialog", [](QWidget* w) { w->hide(); });
    f->MImp->trigger();
    EXPECT_TRUE(script.done());
}

}  // namespace
