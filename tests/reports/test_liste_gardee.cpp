// A report opened again on the rows it keeps shows them as it showed them
// (texts, order, widths, totals, summary, printout, workbook) without making
// them again; what it shows is made again where that changed, and read again
// where another program committed meanwhile.
#include <QtWidgets/QStyle>
#include <sqlite3.h>

#include "Fvadu5Fenetre.h"

namespace {

using namespace etat;

// The statements of the program's connection that read the cellar, its
// settings left out (none are seen on a server).
class LecturesCave {
public:
    LecturesCave()
    {
        if (gCnx->Handle())
            sqlite3_trace_v2(gCnx->Handle(), SQLITE_TRACE_STMT, &LecturesCave::trace, this);
    }
    ~LecturesCave()
    {
        if (gCnx->Handle())
            sqlite3_trace_v2(gCnx->Handle(), 0, nullptr, nullptr);
    }
    LecturesCave(const LecturesCave&) = delete;
    LecturesCave& operator=(const LecturesCave&) = delete;
    static bool vues() { return gCnx->Handle() != nullptr; }
    QStringList sql;

private:
    static int trace(unsigned, void* moi, void* p, void*)
    {
        const QString t = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
        if (t.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) && !t.contains(QStringLiteral("Setting")))
            static_cast<LecturesCave*>(moi)->sql << t;
        return 0;
    }
};

class Fvadu5TestGardee : public Fenetre {
protected:
    void SetUp() override
    {
        Fenetre::SetUp();
        Stock({.qte = 7, .prix = 12.5});
        Stock({.cru = kVignes, .mil = k2018, .prix = 0, .cla = kSansClasse});
        Stock({.cru = kOrme, .cnt = kMagnum, .qte = 2, .prix = 31.4, .empl = "Garage"});
        Stock({.cru = kClassico, .qte = 12, .prix = 8.99, .cat = kBlanc});
        const double jour = vb::DateSerial(2024, 3, 9);
        Mouvement(true, {}, jour, 7, 12.5);
        Mouvement(true, {.cru = kOrme, .cnt = kMagnum}, jour + 40, 2, 31.4);
        Mouvement(true, {.cru = kClassico, .cat = kBlanc}, jour + 400, 12, 8.99);
        Mouvement(false, {.cru = kClassico, .cat = kBlanc}, jour + 500, 1, 8.99);
    }
    void Ferme()
    {
        f->Unload();
        delete f;
        f = nullptr;
    }
    // What the window shows: the titles and widths of the columns shown, the
    // rows in their order (the cells shown and the report row), the status
    // line, the totals and the summary.
    QString Vue() const
    {
        const QTreeWidget* l = f->ListView1;
        QStringList v, t;
        std::vector<int> montrees;
        for (int c = 0; c < l->columnCount(); ++c)
            if (l->header()->sectionSize(c) > 0) {
                montrees.push_back(c);
                t << l->headerItem()->text(c) + u'/' + QString::number(l->header()->sectionSize(c));
            }
        v << t.join(u'|');
        for (int r = 0; r < l->topLevelItemCount(); ++r) {
            QStringList cellules;
            for (int c : montrees)
                cellules << l->topLevelItem(r)->text(c);
            v << cellules.join(u'|') + QStringLiteral(" #") + l->topLevelItem(r)->data(0, Qt::UserRole).toString();
        }
        v << f->texteStatut() << QStringLiteral("%1 %2 %3").arg(gTotalBout).arg(gTotalValeur, 0, 'f', 2).arg(gNbSansPrix);
        for (const auto* recap : {&gRecapCat, &gRecapMil, &gRecapApp})
            for (const Rec_Recap& e : *recap)
                if (e.Nb || e.Mnt)
                    v << QStringLiteral("%1 %2 %3").arg(e.Lib.trimmed()).arg(e.Nb).arg(e.Mnt, 0, 'f', 2);
        return v.join(u'\n');
    }
};

// Closed and opened again on an unchanged cellar: the same window as one
// made anew, made of the rows and texts kept, the cellar not read (the stock
// report, the entries and the exits of the period).
TEST_F(Fvadu5TestGardee, OpenedAgainItShowsWhatItShowedWithoutReading)
{
    for (const char* mode : {"0", "1", "2"}) {
        SCOPED_TRACE(mode);
        gTypeMvt = *mode == '2' ? 8 : 7;
        gDateDebut = vb::DateSerial(2020, 1, 1);
        gDateFin = vb::DateSerial(2026, 1, 1);
        // A first opening stores the window's place and widths.
        Ouvre(mode);
        Ferme();
        OublieChargement();
        Ouvre(mode);
        ASSERT_GT(f->ListView1->topLevelItemCount(), 0);
        const QString neuve = Vue();
        Ferme();
        for (int fois = 0; fois < 2; ++fois) {
            LecturesCave lectures;
            Ouvrir();
            EXPECT_EQ(Vue().toStdString(), neuve.toStdString());
            EXPECT_EQ(lectures.sql.join(u'\n').toStdString(), "");
            Ferme();
        }
    }
}

// Where what the list shows changes (a layout, a column shown or not, values
// for prices, the number and date formats, the order by date), the rows kept
// give what new rows would: the window shows what it would show made anew.
TEST_F(Fvadu5TestGardee, WhatChangedIsMadeAgain)
{
    struct Cas {
        const char* quoi;
        const char* mode;
        std::function<void(Fvadu5*)> change;
    };
    const Cas cas[] = {
        {"another layout", "0", [](Fvadu5*) { Setting_Save(gSetting, "Fvadu5Tri0", "3"); }},
        {"no classification column", "0",
         [](Fvadu5* w) {
             w->MACla->setChecked(false);
             w->MACla_Click();
         }},
        {"no place column", "0",
         [](Fvadu5* w) {
             w->MAEmp->setChecked(false);
             w->MAEmp_Click();
         }},
        {"values for prices", "0", [](Fvadu5*) { gAffValeur = true; }},
        {"a currency without cents", "0", [](Fvadu5*) { gDeviseCli.Decim = 0; }},
        {"decimal comma", "0", [](Fvadu5*) { vb::setSeparators(u',', u'.'); }},
        {"another layout", "1", [](Fvadu5*) { Setting_Save(gSetting, "Fvadu5Tri1", "0"); }},
        {"dates month first", "1", [](Fvadu5*) { gFmtDate = QStringLiteral("U"); }},
        {"by date", "1", [](Fvadu5*) { gTriDate = 1; }},
        {"by month", "2", [](Fvadu5*) { gTriDate = 2; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        SCOPED_TRACE(c.mode);
        GlobauxAuDepart();
        gModeEtat = c.mode;
        gTypeMvt = *c.mode == '2' ? 8 : 7;
        gDateDebut = vb::DateSerial(2020, 1, 1);
        gDateFin = vb::DateSerial(2026, 1, 1);
        Setting_Save(gSetting, "Fvadu5Tri0", "9");
        Setting_Save(gSetting, "Fvadu5Tri1", "9");
        Setting_Save(gSetting, "Fvadu5Tri2", "9");
        Setting_Save(gSetting, "Fvad5Cla", "1");
        Setting_Save(gSetting, "Fvad5Emp", "1");
        Ouvre(c.mode);
        const QString avant = Vue();
        c.change(f);
        const int16_t disposition =
            int16_t(vb::Val(Setting_Get(gSetting, QStringLiteral("Fvadu5Tri") + gModeEtat, QStringLiteral("9"))));
        f->MEtat_Click(disposition);
        const QString gardee = Vue();
        EXPECT_NE(gardee, avant);
        // Made anew from the same rows.
        GardeRemplissage(nullptr);
        f->MEtat_Click(disposition);
        EXPECT_EQ(gardee.toStdString(), Vue().toStdString());
        Ferme();
        ChoisitClient(kClaire);
    }
}

// Another program's commit meanwhile: the report opened again reads its rows
// and shows what is stored now, its totals the plain sums.
TEST_F(Fvadu5TestGardee, AnotherProgramsCommitIsShown)
{
    Ouvre("0");
    const QString avant = Vue();
    Ferme();
    // The fixture's connection is another program's.
    cnx.Execute(QString::fromUtf8("UPDATE Solde SET QtéCnt = 9 WHERE Cru_Id = ?"), {kOrme});
    cnx.Execute(QString::fromUtf8("UPDATE App SET AppLib = 'Haut-Médoc' WHERE App_Id = ?"), {kMedoc});
    LecturesCave lectures;
    Ouvre("0");
    EXPECT_NE(Vue(), avant);
    if (LecturesCave::vues()) {
        EXPECT_FALSE(lectures.sql.filter(QStringLiteral("FROM Solde")).isEmpty());
    }
    QStringList apps;
    for (int r = 0; r < f->ListView1->topLevelItemCount(); ++r)
        for (int c = 0; c < f->ListView1->columnCount(); ++c)
            apps << f->ListView1->topLevelItem(r)->text(c).trimmed();
    EXPECT_TRUE(apps.contains(QString::fromUtf8("Haut-Médoc")));
    EXPECT_FALSE(apps.contains(QString::fromUtf8("Médoc")));
    EXPECT_EQ(gTotalBout, cnx.Scalar("SELECT sum(QtéCnt) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {kClaire}).toInt());
    EXPECT_NEAR(gTotalValeur,
                cnx.Scalar("SELECT sum(QtéCnt * PrixUn) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {kClaire}).toDouble(),
                0.005);
}

// The report opened again on its rows prints and exports what SQL sums: the
// printout's totals line, the workbook's quantities and values.
TEST_F(Fvadu5TestGardee, OpenedAgainItPrintsAndExportsWhatSqlSums)
{
    Ouvre("0");
    Ferme();
    Ouvre("0");
    const int bouteilles =
        cnx.Scalar("SELECT sum(QtéCnt) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {kClaire}).toInt();
    const double valeur =
        cnx.Scalar("SELECT sum(QtéCnt * PrixUn) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {kClaire}).toDouble();
    EXPECT_EQ(gTotalBout, bouteilles);
    EXPECT_NEAR(gTotalValeur, valeur, 0.005);

    auto imprimante = std::make_unique<print::RecordingPrinter>(QSizeF(11906, 16838));
    print::RecordingPrinter* r = imprimante.get();
    print::SetPrinter(std::move(imprimante));
    {
        BteAvert b(f);
        b.Load();
        ASSERT_TRUE(b.ImprimerEtat());
    }
    EXPECT_TRUE(r->documents().back().texts().contains(vb::Trim(f->texteStatut()))) << f->texteStatut().toStdString();
    EXPECT_TRUE(f->texteStatut().contains(QStringLiteral(": %1, ").arg(bouteilles)));
    print::SetPrinter(nullptr);

    // The workbook: one row a line, under its titles; the quantities and the values summed.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("stock.xlsx"));
    QString erreur;
    ASSERT_TRUE(ClasseurXlsx(f->ListView1, chemin, erreur)) << erreur.toStdString();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), chemin, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished();
    const QString feuille = QString::fromUtf8(unzip.readAllStandardOutput());
    int qte = -1, prix = -1;
    for (int c = 0; c < f->ListView1->columnCount(); ++c) {
        if (f->ListView1->headerItem()->text(c) == gTitQte)
            qte = c;
        if (f->ListView1->headerItem()->text(c) == gTitPU)
            prix = c;
    }
    ASSERT_TRUE(qte >= 0 && prix >= 0);
    // A column's numbers by row (a blank price is none).
    auto colonne = [&feuille](int c) {
        QHash<int, double> v;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("r=\"%1([0-9]+)\"(?: s=\"[0-9]+\")?><v>([^<]*)</v>").arg(QChar(u'A' + c)))
                .globalMatch(feuille);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1).toInt() > 1)
                v[m.captured(1).toInt()] = m.captured(2).toDouble();
        }
        return v;
    };
    const QHash<int, double> quantites = colonne(qte), prixUnitaires = colonne(prix);
    EXPECT_EQ(int(quantites.size()), f->ListView1->topLevelItemCount());
    double somme = 0, montant = 0;
    for (auto it = quantites.cbegin(); it != quantites.cend(); ++it) {
        somme += it.value();
        montant += it.value() * prixUnitaires.value(it.key(), 0);
    }
    EXPECT_EQ(somme, bouteilles);
    EXPECT_NEAR(montant, valeur, 0.005);
}

// The period window's first choice, confirmed again on an unchanged cellar,
// reads nothing; after another program's earlier movement, the new period.
TEST_F(Fvadu5TestGardee, ThePeriodKeptUntilTheCellarChanges)
{
    EtatCave::Ouvre();
    Fvadu8::gSuite = [](bool) {};
    for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(mode);
        const bool entrees = *mode == '1';
        gModeEtat = mode;
        Fvadu8 p;
        p.Load();
        p.Option1->setChecked(true);
        p.OK_Click();
        const double debut = gDateDebut;
        EXPECT_EQ(debut, vb::DateSerial(2024, 3, 9) + (entrees ? 0 : 500));
        {
            LecturesCave lectures;
            p.OK_Click();
            EXPECT_EQ(gDateDebut, debut);
            EXPECT_EQ(lectures.sql.join(u'\n').toStdString(), "");
        }
        // Another program's commit.
        cnx.Execute(QStringLiteral("UPDATE %1 SET Date = Date - 1000").arg(entrees ? "Entree" : "Sortie"));
        p.OK_Click();
        EXPECT_EQ(gDateDebut, debut - 1000);
        p.Unload();
    }
}

// Every text of a long list reads whole in its column, down to its last row
// (below the rows the view measures itself), by the view's own measure and
// by the text's advance; a text ending in blanks too.
TEST_F(Fvadu5TestGardee, EveryTextReadsWholeDownToTheLastRow)
{
    // The wine that sorts last (a magnum) takes a name whose width is no
    // whole number of pixels, rounded down by an advance: the longest name.
    const QFont police = [] {
        Fvadu5 essai;
        return essai.font();
    }();
    const QFontMetricsF fm(police);
    QString nom = QString::fromUtf8("Domaine de la Grande Cuvée");
    for (int i = 0; i < 60; ++i) {
        const QString essai = nom + QString(QChar(char16_t(u'a' + i % 26))) + QStringLiteral("ef");
        const double w = fm.horizontalAdvance(essai);
        if (w - std::floor(w) > 0.05 && w - std::floor(w) < 0.45) {
            nom = essai;
            break;
        }
    }
    cnx.Execute("BEGIN");
    for (int i = 0; i < 1100; ++i) {
        cnx.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk,"
                    " CruMaj) VALUES (?,' ',' ',?,1,1,1,1,1,0,'x')",
                    {QStringLiteral("Vin %1").arg(i, 4, 10, QChar(u'0')), 100 + i});
        Stock({.cru = 100 + i, .prix = i % 7 ? 10.0 + i : 0});
    }
    cnx.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk,"
                " CruMaj) VALUES (?,' ',' ',9999,1,1,1,1,1,0,'x')",
                {nom});
    Stock({.cru = 9999, .mil = k2018, .cnt = kMagnum});
    cnx.Execute("COMMIT");
    EtatCave::Ouvre();
    Setting_Save(gSetting, "Fvadu5Tri0", "0");  // container first: the magnum last
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        Ouvre("0");
        QTreeWidget* l = f->ListView1;
        const int n = l->topLevelItemCount();
        ASSERT_GT(n, 1100);
        const QFontMetrics entiers(l->font());
        const int marge = 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1);
        bool dernier = false;
        for (int c = 0; c < l->columnCount(); ++c) {
            const int largeur = l->header()->sectionSize(c);
            if (largeur <= 0)
                continue;
            for (int r = 0; r < n; ++r) {
                const QString t = l->topLevelItem(r)->text(c);
                dernier |= r == n - 1 && t.contains(nom);
                ASSERT_LE(l->sizeHintForIndex(l->model()->index(r, c)).width(), largeur) << r << ' ' << t.toStdString();
                ASSERT_LE(entiers.horizontalAdvance(t) + marge, largeur) << r << ' ' << t.toStdString();
            }
        }
        EXPECT_TRUE(dernier);
        Ferme();
    }
}

}  // namespace
