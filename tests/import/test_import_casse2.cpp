// Lists coming back otherwise, a second round: a newcomer wholly by keyboard,
// his list edited line by line, month lists of corrections only, a household
// upgrading from 8.6.3 on two computers, short lists in the Far East's pages
// and in Western ones.
#include <QtCore/QBuffer>
#include <QtTest/QTest>

#include "Casse.h"
#include "import/Vraisemblance.h"

using namespace importtest;

namespace {

class ImpExpCasse2 : public ImpExpCasse {
protected:
    // Tab from the widget that has the focus until `cible` has it.
    static void TabJusqua(QWidget* cible)
    {
        QStringList vus;
        for (int i = 0; i < 40 && QApplication::focusWidget() != cible; ++i) {
            vus << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : cible->window(), Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), cible) << vus.join(u' ').toStdString();
    }
    // Alt and a letter, where the focus is: the button shows itself down a
    // moment, then clicks.
    static void Alt(QWidget* f, char lettre)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : f, lettre, Qt::AltModifier);
        const auto enfonce = [f] {
            const auto boutons = f->findChildren<QAbstractButton*>();
            return std::any_of(boutons.cbegin(), boutons.cend(), [](QAbstractButton* b) { return b->isDown(); });
        };
        for (int n = 0; n < 100 && enfonce(); ++n)
            QTest::qWait(10);
    }
    // The entry starting so chosen by its arrows, then Tab to the button and Space.
    static void ChoisitAuClavier(QWidget* w, const char* debut)
    {
        auto* c = static_cast<ChoixImport*>(w);
        c->show();
        QApplication::setActiveWindow(c);
        c->cbb->setFocus();
        QTest::keyClick(c->cbb, Qt::Key_Home);
        for (int i = 0; i < c->cbb->count() && !c->cbb->currentText().startsWith(QString::fromUtf8(debut)); ++i)
            QTest::keyClick(c->cbb, Qt::Key_Down);
        EXPECT_TRUE(c->cbb->currentText().startsWith(QString::fromUtf8(debut))) << c->cbb->currentText().toStdString();
        TabJusqua(c->btnVal);
        QTest::keyClick(c->btnVal, Qt::Key_Space);
    }
    // The window by keyboard alone: Alt+I, Tab to the file's field and its
    // path typed, Alt+R, each field paired with its column by the arrows, Tab
    // and Space, then Alt+O.
    static void AuClavier(ImpExp& f, const QString& csv, ui::ModalScript& script)
    {
        f.Load();
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        Alt(&f, 'i');
        TabJusqua(f.txtCSV);
        QTest::keyClicks(f.txtCSV, csv);
        Alt(&f, 'r');
        ASSERT_EQ(f.lstData->count(), 13);
        for (int i = 0; i < 13; ++i) {
            TabJusqua(f.lstNom);
            QTest::keyClick(f.lstNom, Qt::Key_Home);
            const QString champ = QStringLiteral("%1 ").arg(kChamps[i], 2, 10, QChar(u'0'));
            for (int n = 0; n < 17 && !f.lstNom->currentItem()->text().startsWith(champ); ++n)
                QTest::keyClick(f.lstNom, Qt::Key_Down);
            ASSERT_TRUE(f.lstNom->currentItem()->text().startsWith(champ));
            QTest::keyClick(f.lstNom, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.lstData);
            QTest::keyClick(f.lstData, Qt::Key_Home);
            for (int n = 0; n < i; ++n)
                QTest::keyClick(f.lstData, Qt::Key_Down);
            QTest::keyClick(f.lstData, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.btnIn);
            QTest::keyClick(f.btnIn, Qt::Key_Space);
        }
        for (int i = 0; i < 13; ++i)
            ASSERT_EQ(f.appariement.colonne[kChamps[i]], i) << kChamps[i];
        Alt(&f, 'o');
        EXPECT_TRUE(script.done());
    }
    // The owner and the currency, each chosen by keyboard.
    static void ChoixAuClavier(ui::ModalScript& script)
    {
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { ChoisitAuClavier(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { ChoisitAuClavier(w, "EUR"); });
    }
};

// A newcomer's lists, the whole import by keyboard: his list with a byte
// order mark, with a blank last line, of titles only, of one line. The
// header reads its titles as written; every wine comes in once; the same
// lines brought back (the mark or blank line gone, or a line added to the
// titles) are asked about, or imported unasked where none is stored.
TEST_F(ImpExpCasse2, ANewcomerByKeyboardImportsHisListOnceAndIsAskedTheSecondTime)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const struct Cas {
        const char* nom;
        QByteArray premiere;  // the list he imports by keyboard
        QString ensuite;      // the list he brings back
        bool demande;         // asked about as the same list
        const char* stock1;   // stock lines, bottles, entries, wines after each
        const char* stock2;
    } cas[] = {
        {"a byte order mark", bom + Mois(3).toUtf8(), Mois(3), true, "3 18 3 3", "3 18 3 3"},
        {"a blank last line", (Mois(3) + u'\n').toUtf8(), Mois(3), true, "3 18 3 3", "3 18 3 3"},
        {"blank lines and rows of empty fields at the end", (Mois(3) + "\n;;;;;;;;;;;;\n\n").toUtf8(), Mois(3), true,
         "3 18 3 3", "3 18 3 3"},
        {"titles only, then a wine under them", kTitres.toUtf8(), Mois(1), false, "0 0 0 0", "1 6 1 1"},
        {"one line", Mois(1).toUtf8(), Mois(1), true, "1 6 1 1", "1 6 1 1"},
        {"one line with a mark and no line end", bom + Mois(1).chopped(1).toUtf8(), Mois(1), true, "1 6 1 1",
         "1 6 1 1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = CsvOctets(c.premiere);
        {
            ImpExp f;
            ui::ModalScript script;
            ChoixAuClavier(script);
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
            AuClavier(f, csv, script);
            EXPECT_EQ(f.lstData->item(0)->text(), QStringLiteral("pays"));
            f.Unload();
        }
        EXPECT_EQ(Stock(), QLatin1String(c.stock1));
        Csv(c.ensuite);
        Passe(csv, c.demande ? Deja() : QString(), ui::vbNo, !c.demande);
        EXPECT_EQ(Stock(), QLatin1String(c.stock2));
        Efface();
    }
}

// His list edited step by step, each step imported with Yes ("only the new
// lines"): a price edited, two columns swapped in the file and in the pairs,
// a wine renamed (a new wine), a name typed in capitals or with another
// apostrophe (the same wine to the cellar), half the lines deleted, a line
// added at the end. The question says how many are new; the stock is what
// the lists say, every wine once.
TEST_F(ImpExpCasse2, AListEditedStepByStepBringsInOnlyItsNewWines)
{
    QStringList lignes;
    for (int i = 1; i <= 10; ++i)
        lignes << Vin(i);
    lignes << Ligne("Vin d’Alsace", "Pauillac", "Bordeaux", 6, 0, 6);
    Passe(Csv(kTitres + lignes.join(QString())), {}, 0, true);
    ASSERT_EQ(Stock(), QStringLiteral("11 66 11 11"));
    // The columns out (10) and in (12) swapped.
    const auto permute = [](const QString& ligne) {
        QStringList c = ligne.split(u';');
        std::swap(c[10], c[12]);
        return c.join(u';').replace(u'\n', QString()) + u'\n';
    };
    const struct Etape {
        const char* nom;
        std::function<void(QStringList&)> edite;  // on the list the step before left
        bool permutee;
        int nouvelles;
        const char* stock;  // stock lines, bottles, entries, wines
    } etapes[] = {
        {"a price edited", [](QStringList& l) { l[3] = Ligne("Vin 04", "Pauillac", "Bordeaux", 6, 0, 6, "14,00"); },
         false, 0, "11 66 11 11"},
        {"out and in swapped in the file and in the pairs", {}, true, 0, "11 66 11 11"},
        {"a wine renamed", [](QStringList& l) { l[4] = Ligne("Vin 05 Réserve", "Pauillac", "Bordeaux", 6, 0, 6); },
         false, 1, "12 72 12 12"},
        {"a name typed in capitals", [](QStringList& l) { l[5] = Ligne("VIN 06", "Pauillac", "Bordeaux", 6, 0, 6); },
         false, 0, "12 72 12 12"},
        {"an apostrophe typed otherwise",
         [](QStringList& l) { l[10] = Ligne("Vin d´Alsace", "Pauillac", "Bordeaux", 6, 0, 6); }, false, 0,
         "12 72 12 12"},
        {"half the lines deleted", [](QStringList& l) { l = l.mid(0, 5) + l.mid(10); }, false, 0, "12 72 12 12"},
        {"a line added at the end", [](QStringList& l) { l << Vin(12); }, false, 1, "13 78 13 13"},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.nom);
        if (e.edite)
            e.edite(lignes);
        QString texte = kTitres + lignes.join(QString());
        if (e.permutee) {
            QString t;
            for (const QString& l : texte.split(u'\n', Qt::SkipEmptyParts))
                t += permute(l);
            texte = t;
        }
        const QString question = Lire_Lang(e.nouvelles == 0 ? QStringLiteral("Import2710mes")
                                                             : QStringLiteral("Import2708mes"));
        Passe(Csv(texte), question, ui::vbYes, true, [&e](ImpExp& f) {
            if (e.permutee)
                std::swap(f.appariement.colonne[13], f.appariement.colonne[15]);
        });
        EXPECT_EQ(Stock(), QLatin1String(e.stock));
        EXPECT_EQ(Rangees("SELECT DISTINCT QtéCnt FROM Solde"), QStringLiteral("6"));
    }
}

// Month lists: one holding only corrected lines (6 to 4), answered Yes or
// No, then one bringing them back to their first numbers; one where a wine
// comes twice with other quantities (two purchases, the stock what the list
// says), then again with a wine added.
TEST_F(ImpExpCasse2, MonthListsOfCorrectionsOnlyOrOfAWineTwice)
{
    struct UnMois {
        QString liste;
        QString question;  // empty: none
        int reponse;
        int bouteilles;  // in the cellar after it
    };
    const struct Cas {
        const char* nom;
        std::vector<UnMois> mois;
    } cas[] = {
        {"corrections only, Yes, then back to 6",
         {{Mois(4), {}, 0, 24},
          {kTitres + Vin(2, 4) + Vin(3, 4), Question(0, 2, 0), ui::vbYes, 24},
          {kTitres + Vin(2) + Vin(3), Question(2, 0, 0), ui::vbYes, 24}}},
        {"corrections only, No, then back to 6",
         {{Mois(4), {}, 0, 24},
          {kTitres + Vin(2, 4) + Vin(3, 4), Question(0, 2, 0), ui::vbNo, 32},
          {kTitres + Vin(2) + Vin(3), Question(2, 0, 0), ui::vbYes, 32}}},
        // The line of 6 is the one stored: the line of 4 is a second purchase.
        {"a wine twice, 6 and 4, then a wine added",
         {{Mois(3), {}, 0, 18},
          {Mois(3) + Vin(1, 4), Question(3, 0, 1), ui::vbYes, 22},
          {Mois(3) + Vin(1, 4) + Vin(4), Question(4, 0, 1), ui::vbYes, 28}}},
    };
    for (const Cas& c : cas) {
        for (size_t m = 0; m < c.mois.size(); ++m) {
            SCOPED_TRACE(testing::Message() << c.nom << ", month " << m + 1);
            const UnMois& x = c.mois[m];
            Passe(Csv(x.liste), x.question, x.reponse, x.question.isEmpty() || x.reponse != ui::vbCancel);
            EXPECT_EQ(SqlValeur("SELECT coalesce(sum(QtéCnt), 0) FROM Solde").toInt(), x.bouteilles);
        }
        Efface();
    }
}

// A list 8.6.3 stopped at line 302, resumed after the upgrade, stopped again
// by the window's Stop, then resumed again: every line once, the second stop
// told and offered.
TEST_F(ImpExpCasse2, AStopAnEarlierReleaseLeftResumedThenStoppedAgainStoresEveryLineOnce)
{
    const QString csv = Csv(Liste(1601));
    Arret863(csv, 302);
    // The second block of 500 lines stops the run.
    ImpExp f;
    ArretAuSecondBloc arret(f);
    Ouvre(f, csv);
    f.show();
    const struct {
        int reprise, stockees;  // offered
        QString fin;
    } passes[] = {
        {302, 300, Texte("Import2328mes", 1300, 1302)},
        {1302, 1300, Lire_Lang(QStringLiteral("Import2030mes"))},
    };
    for (const auto& p : passes) {
        SCOPED_TRACE(p.reprise);
        arret.encore();
        ui::ModalScript script;
        script.message(ui::vbYes, Texte("Import2320mes", p.reprise, p.stockees));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, p.fin.section(u'(', 0, 0).section(u'.', 0, 0));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    f.Unload();
    EXPECT_EQ(Stock(), QStringLiteral("1600 6400 1600 1600"));
    EXPECT_EQ(RepriseImport(csv), 0);
}

// Two computers after the upgrade: the first, its settings as 8.6.3 left
// them, resumes the list 8.6.3 stopped there at line 8 (a line of the wrong
// shape above the stop refused, or none); the second, which never imported
// it, then opens the same list: every line stored is known, none offered
// as new but the refused one.
TEST_F(ImpExpCasse2, AListAnEarlierReleaseStoppedAndTheFirstComputerFinishedIsKnownOnTheSecond)
{
    const struct {
        const char* nom;
        QString liste;
        int stockees;        // by 8.6.3, before line 8
        const char* stock;   // stock lines, bottles, entries, wines
    } cas[] = {
        {"every line above the stop stored", Mois(12), 6, "12 72 12 12"},
        // The refused line alone is new: it was never stored.
        {"line 4 refused", Liste(14, 4), 5, "12 48 12 12"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(c.liste);
        {
            // The line of the wrong shape told by 8.6.3's run.
            ui::ModalScript refus;
            if (c.stockees < 6)
                refus.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
            Arret863(csv, 8);
            EXPECT_TRUE(refus.done());
        }
        Passe(csv, N("Import2320mes", 8, c.stockees), ui::vbYes, true);
        ASSERT_EQ(Stock(), QLatin1String(c.stock));
        SansNotes();
        if (c.stockees == 6) {
            RienDeNouveau(csv);
        } else {
            Passe(csv, Question(12, 0, 1), ui::vbCancel, false);
            EXPECT_EQ(Stock(), QLatin1String(c.stock));
        }
        Efface();
    }
}

// Lists of one line: a Far East name beside or against a Latin word is
// read, never refused; a Western one with an accent inside a word (which a
// multi-byte page reads as a character of its own) is never taken for the
// Far East's.
TEST(DevinePageCourte, OneLineListsAreReadInTheirPageOrAskedNeverTakenInAnother)
{
    using P = PageDeCode;
    const struct {
        P page;
        const char* ligne;
    } cas[] = {
        {P::Occidentale, "France;Champagne;Crémant Rosé"},
        {P::Occidentale, "France;Bordeaux;Pétrus"},
        {P::Occidentale, "France;Bourgogne;Bâtard-Montrachet"},
        {P::Occidentale, "France;Rhône;Côte Rôtie"},
        {P::Occidentale, "France;Bergerac;Pécharmant"},
        {P::Occidentale, "Österreich;Burgenland;Blaufränkisch"},
        {P::Occidentale, "France;Alsace;Gewürztraminer"},
        {P::Occidentale, "España;Rioja;Viña Tondonia"},
        {P::Occidentale, "Portugal;Dão;Touriga Nacional"},
        {P::OccidentaleEuro, "France;Neuchâtel;Œil de Perdrix"},
        {P::OccidentaleEuro, "France;Loire;Cœur de Sèvre"},
        {P::Japonais, "日本;山梨;Chateau Mercian 甲州"},
        {P::Japonais, "日本;北海道;Kernerケルナー"},
        {P::JaponaisEuc, "日本;長野;Merlot メルロー"},
        {P::ChinoisSimplifie, "中国;宁夏;Silver Heights 银色高地"},
        {P::ChinoisSimplifie, "中国;山东;Cabernet长城"},
        {P::ChinoisTraditionnel, "台灣;台中;Omar 樹生酒莊"},
        {P::Coreen, "대한민국;영동;Chateau Mani 샤토마니"},
        {P::Coreen, "대한민국;경산;Campbell캠벨"},
    };
    for (const auto& c : cas) {
        const QString texte = QStringLiteral("Country;Region;Wine\n") + QString::fromUtf8(c.ligne) + u'\n';
        SCOPED_TRACE(c.ligne);
        QByteArray octets = EncodePage(c.page, texte);
        ASSERT_EQ(DecodePage(c.page, octets.constData(), octets.size()), texte);
        QBuffer f(&octets);
        f.open(QIODevice::ReadOnly);
        const Devinette d = DevinePage(f);
        const auto juste = [&](P p) { return DecodePage(p, octets.constData(), octets.size()) == texte; };
        ASSERT_FALSE(d.candidats.empty()) << "refused";
        if (d.page)
            EXPECT_TRUE(juste(*d.page)) << ClePage(*d.page);
        else
            EXPECT_TRUE(std::any_of(d.candidats.cbegin(), d.candidats.cend(), juste));
    }
}

// Western lists of one to three lines with accents inside their words, in
// Windows-1252 and ISO-8859-15, through the window: read in their page (or
// it is asked, and he takes it by keyboard), never in the Far East's; their
// names stored as written.
TEST_F(ImpExpCasse2, ShortWesternListsWithAccentsAreStoredAsWritten)
{
    const struct {
        PageDeCode page;
        std::vector<const char*> vins;
    } cas[] = {
        {PageDeCode::Occidentale, {"Crémant Rosé"}},
        {PageDeCode::Occidentale, {"Pécharmant", "Blaufränkisch", "Bâtard-Montrachet"}},
        {PageDeCode::OccidentaleEuro, {"Œil de Perdrix"}},
        {PageDeCode::OccidentaleEuro, {"Cœur de Sèvre", "Mâcon Pérrière", "Lœuvre Réserve"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.vins.front());
        QString t = kTitres;
        QStringList attendus;
        for (const char* v : c.vins) {
            t += Ligne(v, "Appellation", "Région", 6, 0, 6);
            attendus << QString::fromUtf8(v);
        }
        const QString csv = CsvOctets(EncodePage(c.page, t));
        ImpExp f;
        {
            ui::ModalScript aucun;
            Ouvre(f, csv);
        }
        if (!f.Page)
            PageAuClavier(f, c.page);
        ASSERT_TRUE(f.Page.has_value());
        EXPECT_EQ(DecodePage(*f.Page, EncodePage(c.page, t).constData(), EncodePage(c.page, t).size()), t)
            << ClePage(*f.Page);
        OkJusquAuBout(f);
        EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru ORDER BY Cru_Id", u","_qs), attendus.join(u','));
        EXPECT_EQ(Rangees("SELECT DISTINCT trim(TerLib) FROM Terroir"), QStringLiteral("Région"));
        Efface();
    }
}

// A collector's list of 30,000 wines: brought back, it is asked about; one
// line added at its end is its only new line, stored alone.
TEST_F(ImpExpCasse2, ACollectorsListOf30000LinesIsKnownAndALineAddedIsItsOnlyNewOne)
{
    constexpr int kVins = 30000;
    QString t = kTitres;
    for (int i = 1; i <= kVins; ++i)
        t += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)), "Pauillac", "Bordeaux", 6, 0, 6);
    const QString csv = Csv(t);
    Passe(csv, {}, 0, true);
    ASSERT_EQ(Stock(), QStringLiteral("%1 %2 %1 %1").arg(kVins).arg(6 * kVins));
    Passe(csv, Deja(), ui::vbNo, false);
    Csv(t + Ligne(qPrintable(QStringLiteral("Vin %1").arg(kVins + 1)), "Pauillac", "Bordeaux", 6, 0, 6));
    Passe(csv, Question(kVins, 0, 1), ui::vbYes, true, {}, [](const QString& fin) {
        EXPECT_TRUE(fin.contains(N("Import2500mes", kVins))) << fin.toStdString();
    });
    EXPECT_EQ(Stock(), QStringLiteral("%1 %2 %1 %1").arg(kVins + 1).arg(6 * (kVins + 1)));
}

// A month's list holding only corrected lines: its question in each
// language, each sentence saying whose bottles it speaks of.
TEST_F(ImpExpCasse2, TheQuestionAboutCorrectionsOnlySaysWhoseBottlesWouldBeAdded)
{
    const char* textes[] = {
        "No line of this list is stored in this cellar yet. 2 lines name a wine, container and vintage imported "
        "from this list already, with other values: they correct those lines. No line is new.\n"
        "Yes: import no line, none being new. The 2 corrected lines are not imported: the stock keeps what was "
        "imported first.\n"
        "No: import all 2 lines. The bottles of the 2 corrected lines would be added to those imported first.\n"
        "Cancel: import nothing.",
        "Aucune ligne de cette liste n'est encore enregistrée dans cette cave. 2 lignes nomment un vin, un "
        "contenant et un millésime déjà importés de cette liste, avec d'autres valeurs : elles corrigent ces "
        "lignes. Aucune ligne n'est nouvelle.\n"
        "Oui : n'importer aucune ligne, aucune n'étant nouvelle. Les 2 lignes corrigées ne sont pas importées : "
        "le stock garde ce qui a été importé la première fois.\n"
        "Non : importer les 2 lignes. Les bouteilles des 2 lignes corrigées s'ajouteraient à celles importées la "
        "première fois.\n"
        "Annuler : ne rien importer.",
        "Ninguna línea de esta lista está guardada aún en esta bodega. 2 líneas nombran un vino, un envase y una "
        "añada ya importados de esta lista, con otros valores: corrigen esas líneas. Ninguna línea es nueva.\n"
        "Sí: no importar ninguna línea, al no ser nueva ninguna. Las 2 líneas corregidas no se importan: las "
        "existencias conservan lo importado la primera vez.\n"
        "No: importar las 2 líneas. Las botellas de las 2 líneas corregidas se sumarían a las importadas la "
        "primera vez.\n"
        "Cancelar: no importar nada.",
    };
    Passe(Csv(Mois(4)), {}, 0, true);
    QuestionEnChaqueLangue(Csv(kTitres + Vin(2, 4) + Vin(3, 4)), [&textes](int l, const QString& texte) {
        EXPECT_EQ(texte.toStdString(), std::string(textes[l]));
    });
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 24);
}

// Enter on each question about a list brought back takes the answer that
// stores no bottle twice: No to the list imported already, the new lines
// only where some are known, the resume of a stop, the new lines only of a
// list changed since its stop.
TEST_F(ImpExpCasse2, EnterOnEachQuestionAboutAListBroughtBackStoresNoBottleTwice)
{
    const struct {
        const char* nom;
        std::function<void(const QString&)> prepare;  // the cellar and the list in vins.csv
        QString question;
        int defaut;  // its default button's flag
    } cas[] = {
        {"the list imported already", [](const QString& csv) { Passe(csv, {}, 0, true); }, Deja(),
         ui::vbDefaultButton2},
        {"some lines known",
         [this](const QString&) {
             Passe(Csv(Mois(3)), {}, 0, true);
             Csv(Mois(5));
         },
         Question(3, 0, 2), 0},
        {"a stop", [](const QString& csv) { ArreteALaLigne8(csv); }, N("Import2320mes", 8, 6), 0},
        {"a stop, a line above it deleted since",
         [this](const QString& csv) {
             ArreteALaLigne8(csv);
             Csv(Mois(12).remove(Vin(1)));
         },
         N("Import2502mes", 8, 6), 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(Mois(12));
        c.prepare(csv);
        const QString avant = Stock();
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        script.message(ui::vbCancel, c.question, [&c](const ui::ModalCall& m) {
            EXPECT_EQ(m.style & (ui::vbDefaultButton2 | ui::vbDefaultButton3), c.defaut) << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Stock(), avant);
        Efface();
    }
}

}  // namespace
