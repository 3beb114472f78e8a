// The import's reading of delimited files: fields, encodings, line ends,
// separators, title lines and the log of rejected records.
#include <QtCore/QStringEncoder>

#include "ImportBase.h"

using namespace importtest;

namespace {

std::vector<EnregistrementCsv> Lit(const QByteArray& octets)
{
    LecteurCsv l(octets);
    std::vector<EnregistrementCsv> v;
    EnregistrementCsv e;
    while (l.suivant(e))
        v.push_back(e);
    return v;
}

TEST(LecteurCsvTest, FieldsQuotesAndSeparators)
{
    struct Cas {
        const char* ligne;
        QStringList champs;
    } cas[] = {
        {"\"a\",\"b\",\"12,50\"", {"a", "b", "12,50"}},
        {"a;\"b, c\";d", {"a", "b, c", "d"}},
        {"a;\"say \"\"hi\"\"\";c", {"a", "say \"hi\"", "c"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a\tb\tc", {"a", "b", "c"}},
        {"a;b\"c;d", {"a", "b\"c", "d"}},
        {"a;\"two\nlines\";c", {"a", "two lines", "c"}},
        {"a;\"two\r\nlines\";c", {"a", "two lines", "c"}},
        // A semicolon between quotes does not choose the separator.
        {"\"a;b\",c", {"a;b", "c"}},
        {"\"a,b\"\tc", {"a,b", "c"}},
    };
    for (const Cas& c : cas) {
        const auto v = Lit(QByteArray(c.ligne));
        ASSERT_EQ(v.size(), 1u) << c.ligne;
        EXPECT_EQ(v[0].champs, c.champs) << c.ligne;
    }
}

// The text in Windows-1252.
QByteArray Cp1252(const QString& texte)
{
    QByteArray b;
    for (QChar c : texte)
        b += char(vb::ToCp1252(c));
    return b;
}

TEST(LecteurCsvTest, EncodingsAndLineEndsGiveTheSameRecords)
{
    const QString texte = QStringLiteral("Côte;Rosé\n\nÉchézeaux;Œuf à 5 €\nLa Tâche;x\n");
    const QStringList attendu{"Côte", "Rosé"};
    const QByteArray utf8 = texte.toUtf8();
    const QByteArray cp1252 = Cp1252(texte);
    for (const QByteArray& octets : {utf8, QByteArray("\xEF\xBB\xBF") + utf8, cp1252}) {
        for (const char* fin : {"\r\n", "\n", "\r"}) {
            QByteArray b = octets;
            b.replace("\n", fin);
            const auto v = Lit(b);
            ASSERT_EQ(v.size(), 3u) << fin;
            EXPECT_EQ(v[0].champs, attendu);
            EXPECT_EQ(v[1].champs, (QStringList{"Échézeaux", "Œuf à 5 €"}));
            // Records are named by their physical line, blank lines counted.
            EXPECT_EQ(v[0].ligne, 1);
            EXPECT_EQ(v[1].ligne, 3);
            EXPECT_EQ(v[2].ligne, 4);
        }
    }
}

TEST(LecteurCsvTest, AnUnclosedQuoteRejectsItsRecordAndReadingGoesOn)
{
    const auto v = Lit("a;b\n\"c;d\ne;f\n");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].defaut, EnregistrementCsv::Aucun);
    EXPECT_EQ(v[1].defaut, EnregistrementCsv::GuillemetOuvert);
    EXPECT_EQ(v[1].ligne, 2);
    EXPECT_EQ(v[1].brut, QByteArray("\"c;d\n"));
    EXPECT_EQ(v[2].champs, (QStringList{"e", "f"}));
    EXPECT_EQ(v[2].ligne, 3);
}

// A quote left open does not swallow the rest of the file as one field.
TEST(LecteurCsvTest, AnUnclosedQuoteSwallowsNoMoreThanItsRecord)
{
    QByteArray bonnes;
    for (int i = 0; i < 5000; ++i)
        bonnes += "France;Bordeaux;Pauillac;Cave;Vin " + QByteArray::number(i) +
                  ";Rouge;Bouteille;2015;Cru;9;0;1;1\n";
    EXPECT_EQ(Lit(bonnes).size(), 5000u);
    const auto avec = Lit("a;\"b;c\n" + bonnes);
    ASSERT_EQ(avec.size(), 5001u);
    // The open quote is cut at the record's bound; every later line is read once, as itself.
    EXPECT_EQ(avec.front().defaut, EnregistrementCsv::GuillemetOuvert);
    EXPECT_LE(avec.front().brut.size(), LecteurCsv::kMaxOctets);
    EXPECT_EQ(avec.back().champs.value(4), QStringLiteral("Vin 4999"));
}

// Each record keeps its bytes as read with its own line end; the log's notes
// are skipped; a quoted field over several lines counts them.
TEST(LecteurCsvTest, RecordsKeepTheirBytesAndLineEnds)
{
    const QByteArray octets = "#-- note\r\na;\"b\r\nc\";\xE9\r\n\r\nd;e\rf;g";
    LecteurCsv l(octets);
    std::vector<EnregistrementCsv> v;
    EnregistrementCsv e;
    while (l.suivant(e))
        v.push_back(e);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FALSE(l.utf8());
    EXPECT_EQ(l.finDeLigne(), QByteArray("\r\n"));
    EXPECT_EQ(v[0].brut, QByteArray("a;\"b\r\nc\";\xE9\r\n"));
    EXPECT_EQ(v[0].champs, (QStringList{"a", "b c", QStringLiteral("é")}));
    EXPECT_EQ(v[0].ligne, 2);
    EXPECT_EQ(v[1].brut, QByteArray("d;e\r"));
    EXPECT_EQ(v[1].ligne, 5);
    EXPECT_EQ(v[2].brut, QByteArray("f;g"));
    EXPECT_EQ(v[2].ligne, 6);
    EXPECT_EQ(l.texte(v[0].brut), QStringLiteral("a;\"b\r\nc\";é"));
    EXPECT_EQ(l.octets(QStringLiteral("é€")), QByteArray("\xE9\x80"));
}

// A quote that opens a field and closes lines later, whose lines between read
// each as a whole line of the list (a lone " for "same as above", a note's
// quote never closed), joins nothing: the line that opens it is refused
// alone, naming where the quote closes, and reading goes on at the next
// line. A quoted field over several lines of a list that holds no such line
// between is one record, which counts the lines it joined.
TEST(LecteurCsvTest, AStrayQuoteJoinsNoLinesOfTheList)
{
    struct Attendu {
        int ligne;
        EnregistrementCsv::Defaut defaut;
        QString premier;  // its first field; the line's bytes for a refused one
        int fermeture = 0, jointes = 0;
    };
    const auto bon = EnregistrementCsv::Aucun;
    const auto autreLigne = EnregistrementCsv::GuillemetAutreLigne;
    const struct {
        const char* nom;
        QByteArray octets;
        int colonnes;  // the list's, when known
        std::vector<Attendu> attendus;
    } cas[] = {
        {"a lone quote for the producer above",
         "Gloria;Cave;2016;6\nLagrange;\";2014;12\nTalbot;\";2015;3\nLatour;Cave;2010;1\n",
         0,
         {{1, bon, "Gloria"},
          {2, autreLigne, "Lagrange;\";2014;12\n", 3},
          {3, EnregistrementCsv::GuillemetOuvert, "Talbot;\";2015;3\n"},
          {4, bon, "Latour"}}},
        {"a note opening a quote that a later note closes",
         "Gloria;Cave;6;Parker 95\r\nLagrange;Cave;12;\"Decant, then\r\nTalbot;Cave;3;fine\r\n"
         "Latour;Cave;1;Called \"the best\" by him\r\n",
         4,
         {{1, bon, "Gloria"}, {2, autreLigne, "Lagrange;Cave;12;\"Decant, then\r\n", 4}, {3, bon, "Talbot"}, {4, bon, "Latour"}}},
        {"quotes in other columns, the list's count known",
         "A;b;c;\"d\nE;f;\"g;h\nI;j;k;l\n",
         4,
         {{1, autreLigne, "A;b;c;\"d\n", 2}, {2, EnregistrementCsv::GuillemetOuvert, "E;f;\"g;h\n"}, {3, bon, "I"}}},
        {"a note over two lines, as spreadsheets write it",
         "Gloria;Cave;6;\"Two\nlines; decant\"\nLatour;Cave;1;x\n",
         4,
         {{1, bon, "Gloria", 0, 1}, {3, bon, "Latour"}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        LecteurCsv l(c.octets);
        l.colonnes(c.colonnes);
        std::vector<EnregistrementCsv> v;
        EnregistrementCsv e;
        while (l.suivant(e))
            v.push_back(e);
        ASSERT_EQ(v.size(), c.attendus.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Attendu& a = c.attendus[i];
            SCOPED_TRACE(a.ligne);
            EXPECT_EQ(v[i].ligne, a.ligne);
            EXPECT_EQ(v[i].defaut, a.defaut);
            if (a.defaut == bon)
                EXPECT_EQ(v[i].champs.value(0), a.premier);
            else
                EXPECT_EQ(v[i].brut, a.premier.toUtf8());
            EXPECT_EQ(v[i].fermeture, a.fermeture);
            EXPECT_EQ(v[i].lignesJointes, a.jointes);
        }
    }
    // The note over two lines holds them as one.
    EXPECT_EQ(Lit("Gloria;Cave;6;\"Two\nlines; decant\"\n")[0].champs.value(3), QStringLiteral("Two lines; decant"));
}

// Rows whose fields are all empty (a spreadsheet's formatted rows) are
// skipped like blank lines, and counted.
TEST(LecteurCsvTest, RowsOfEmptyFieldsAreSkippedLikeBlankLines)
{
    LecteurCsv l(QByteArray("a;b;c\n;;\n  ;\t;\n\"\";\"\";\"\"\n\nd;e;f\n;;\n"));
    std::vector<EnregistrementCsv> v;
    EnregistrementCsv e;
    while (l.suivant(e))
        v.push_back(e);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].champs, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(v[1].champs, (QStringList{"d", "e", "f"}));
    EXPECT_EQ(v[1].ligne, 6);
    EXPECT_EQ(l.vides(), 4);
}

// A spreadsheet's "Unicode text" (UTF-16 with its mark, either byte order)
// reads as the same records as the text in UTF-8; one that holds what UTF-16
// cannot names its line.
TEST(LecteurCsvTest, AUtf16FileReadsAsItsText)
{
    const QString texte = QStringLiteral("Ελλάδα\tΝάουσα\t日本\r\nCôte Rôtie\tΚτήμα\t山梨\r\n");
    const auto utf8 = Lit(texte.toUtf8());
    for (const auto codage : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(int(codage));
        QStringEncoder code(codage, QStringConverter::Flag::WriteBom);
        const QByteArray octets = code.encode(texte);
        LecteurCsv l(octets);
        EXPECT_TRUE(l.utf16());
        EXPECT_EQ(l.ligneUtf16Fautive(), 0);
        std::vector<EnregistrementCsv> v;
        EnregistrementCsv e;
        while (l.suivant(e))
            v.push_back(e);
        ASSERT_EQ(v.size(), utf8.size());
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].champs, utf8[i].champs);
            EXPECT_EQ(v[i].ligne, utf8[i].ligne);
        }
        EXPECT_EQ(l.separateur(), QChar(u'\t'));
    }
    // A lone half of a pair on the second line.
    QByteArray faux("\xFF\xFE", 2);
    for (const char16_t u : {u'a', u'\n', u'b', char16_t(0xD800), u'c', u'\n'})
        faux += QByteArray(reinterpret_cast<const char*>(&u), 2);
    EXPECT_EQ(LecteurCsv(faux).ligneUtf16Fautive(), 2);
}

// Read as Windows-1252, a list written in another code page shows words no
// language writes so; those of the languages Windows-1252 serves do not.
TEST(LecteurCsvTest, AnotherCodePageReadsAsNoLanguageWrites)
{
    const struct {
        const char* nom;
        QByteArray octets;  // not UTF-8
        bool etrange;
    } cas[] = {
        {"French", Cp1252(QStringLiteral("Côte Rôtie, Échézeaux, Œuf à 5 €, Cœur, l’Évangile, N° 5, Crémant")), false},
        {"German, Spanish, Portuguese", Cp1252(QStringLiteral("Müller-Thurgau, Spätlese, Straße, ¿Añada?, Dão, Região, 1ª")), false},
        {"Nordic, Italian", Cp1252(QStringLiteral("Bjørn, Ålesund, Søren, così, più, Taylor’s")), false},
        {"Windows-1250, Polish", "Ma\xB3opolska", true},
        {"Windows-1250, Polish at a word's start", "\xA3\xF3" "d\x9F", true},
        {"Windows-1250, Czech", "Vina\xF8stv\xED", true},
        {"Windows-1250, Czech with a grave i", "M\xECln\xED" "k", true},
        {"Mac Roman", "C\x99te-R\x99tie", true},
        {"Mac Roman, an accent as a capital", "Ros\x8E", true},
        {"Windows-1253, Greek", "\xC5\xEB\xEB\xDC\xE4\xE1", true},
        {"Shift-JIS", "\x83\x8F\x83\x43\x83\x93", true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto v = Lit("x;" + c.octets + "\n");
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(!v[0].illisible.isEmpty(), c.etrange) << v[0].illisible.toStdString();
        if (c.etrange) {
            EXPECT_TRUE(v[0].champs.value(1).contains(v[0].illisible));
        }
    }
}

// The same file in each encoding and with each line end stores the same rows:
// a badly decoded name would make a second country, wine or colour.
TEST_F(ImportBaseTest, EveryEncodingAndLineEndStoresTheSameRows)
{
    const QString texte = QStringLiteral(
        "France;Rhône;Côtes du Rhône;Cave Œnologique;Château Cœur;\"Rosé, sec\";Bouteille;2019;Sélection;"
        "12,50;0;3;3\n\n");
    int n = 0;
    for (const QByteArray& octets :
         {texte.toUtf8(), QByteArray("\xEF\xBB\xBF") + texte.toUtf8(), Cp1252(texte)}) {
        for (const char* fin : {"\r\n", "\n", "\r"}) {
            QByteArray b = octets;
            b.replace("\n", fin);
            ParametresImport p = Parametres(CsvOctets(b), false);
            const ResultatImport r = ImporterFichier(p);
            ASSERT_TRUE(r.lance) << r.erreur.toStdString();
            EXPECT_EQ(r.traites, 1) << fin;
            EXPECT_EQ(r.lignes, 2) << fin;
            ++n;
        }
    }
    EXPECT_EQ(Rangees("SELECT trim(PayLib), trim(TerLib), trim(AppLib), trim(CruLib), trim(CatLib), trim(FouNom), "
                      "trim(ClaLib) FROM Pays, Terroir, App, Cru, Categ, Fournisseur, Classement",
                      QStringLiteral("/")),
              QStringLiteral("France/Rhône/Côtes du Rhône/Cœur/Rosé, sec/Cave Œnologique/Sélection"));
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 3 * n);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), n);
}

// A list with one line pasted from a file of the other encoding (a UTF-8
// list with a line of Windows-1252, with or without its byte-order mark, or
// the other way round), imported through the window: each line is read in its
// own encoding, so no name is garbled into a second region or wine; the odd
// line is named in the log and counted by the closing message.
TEST_F(ImportBaseTest, EachLineIsReadInItsOwnEncoding)
{
    const QString lignes[] = {
        QStringLiteral("France;Bordeaux;Saint-Estèphe;Cave;Château Cœur;Rouge;Bouteille;2015;Cru;12,50;0;6;6\n"),
        QStringLiteral("France;Rhône;Côte Rôtie;Cave;Château Grillet;Blanc;Bouteille;2016;Cru;30;0;6;6\n"),
        QStringLiteral("France;Bordeaux;Saint-Émilion;Cave;Château Ausone;Rouge;Bouteille;2010;Cru;300;0;1;1\n"),
    };
    const struct {
        const char* quoi;
        QByteArray debut;  // before the titles
        bool utf8;         // the file's encoding; its second line in the other
    } cas[] = {{"UTF-8, a line of Windows-1252", "", true},
               {"UTF-8 with its mark, a line of Windows-1252", "\xEF\xBB\xBF", true},
               {"Windows-1252, a line of UTF-8", "", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        QByteArray octets = c.debut + kTitres.toUtf8();
        for (int i = 0; i < 3; ++i)
            octets += (i == 1) != c.utf8 ? lignes[i].toUtf8() : Cp1252(lignes[i]);
        const QString csv = CsvOctets(octets);
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        // The same lines in another encoding: the same list, imported again.
        if (&c != &cas[0])
            script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2396mes")));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2430mes"), {{"|1", "1"}}));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Rangees("SELECT trim(TerLib) FROM Terroir ORDER BY Ter_Id"), QStringLiteral("Bordeaux,Rhône"));
        EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App ORDER BY App_Id"),
                  QStringLiteral("Saint-Estèphe,Côte Rôtie,Saint-Émilion"));
        EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru ORDER BY Cru_Id"), QStringLiteral("Cœur,Grillet,Ausone"));
        EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 13);
        QFile log(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(LecteurCsv(octets).octets(
            Lire_Lang(QStringLiteral("Import2158mes"),
                      {{"|1", "3"},
                       {"|2", Lire_Lang(QString::fromLatin1(c.utf8 ? "Import2416mes" : "Import2418mes"),
                                        {{"|1", Lire_Lang(QStringLiteral("Import2472lst"))}})}}))));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir"});
    }
}

// Ticked, the first line names the columns and is not imported; unticked, it
// is imported like any other line, and refused for its titles where numbers
// are expected.
TEST_F(ImportBaseTest, TheTitleLineIsImportedOnlyWhenNotMarkedAsTitles)
{
    for (const bool titres : {true, false}) {
        Sql("DELETE FROM Solde");
        ui::ModalScript script;
        if (!titres)
            script.message(ui::vbOK,
                           Lire_Lang(QStringLiteral("Import2316mes"),
                                     {{"|1", Lire_Lang(QStringLiteral("Import0070lst"))}, {"|2", "mil"}}) +
                               QStringLiteral("\r\n") + Lire_Lang(QStringLiteral("Import2024mes")) +
                               QStringLiteral(" 1"));
        const ResultatImport r = Importe(kTitres + Ligne("Latour"), 1, 1, titres);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r.traites, 1);
        EXPECT_EQ(r.rejets, titres ? 0 : 1);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 1);
    }
}

// Each rejected record is logged as read after a note naming its line and
// why, once, in the log beside the file; a quote left open rejects its record
// and reading goes on at the next line.
TEST_F(ImportBaseTest, RejectedRecordsAreLoggedAsReadWithTheirLine)
{
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")), [](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 4")));
        EXPECT_TRUE(m.text.contains(QStringLiteral("\"a,b\";x")));
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2162mes")));
    const QString trop = QStringLiteral("\"a,b\";x;;;;;;;;;;;;\n");  // 14 fields
    const QString ouvert = QStringLiteral("France;\"Loire;x\n");
    const ResultatImport r = Importe(kTitres + Ligne("Latour") + QStringLiteral("\n") + trop + ouvert);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 2);
    EXPECT_EQ(r.traites, 1);
    EXPECT_EQ(r.lignes, 5);
    EXPECT_EQ(QFileInfo(r.journal).absolutePath(),
              QFileInfo(folder->file(QStringLiteral("vins.csv"))).absolutePath());
    auto note = [](const QString& t) { return QStringLiteral("#-- ") + t + u'\n'; };
    const QString attendu =
        note(Titre()) + kTitres +
        note(Lire_Lang(QStringLiteral("Import2158mes"),
                       {{"|1", "4"}, {"|2", Lire_Lang(QStringLiteral("Import2018mes"))}})) +
        trop +
        note(Lire_Lang(QStringLiteral("Import2158mes"),
                       {{"|1", "5"}, {"|2", Lire_Lang(QStringLiteral("Import2162mes"))}})) +
        ouvert;
    EXPECT_EQ(Journal(r), attendu);
}

// When the folder of the file cannot take the log, it goes to the work folder.
TEST_F(ImportBaseTest, TheLogGoesToTheWorkFolderWhenTheFileFolderRefusesIt)
{
    QDir(folder->path()).mkdir(Lire_Lang(QStringLiteral("Import2014fic")));  // a folder of its name
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
    const ResultatImport r = Importe(kTitres + Ligne("Latour") + QStringLiteral("a;b\n"));
    EXPECT_TRUE(script.done());
    ASSERT_TRUE(r.lance) << r.erreur.toStdString();
    EXPECT_EQ(QFileInfo(r.journal).absolutePath(), QFileInfo(TempPath()).absolutePath());
    EXPECT_TRUE(Journal(r).startsWith(QStringLiteral("#-- ") + Lire_Lang(QStringLiteral("Import2016tit"))));
    QFile::remove(r.journal);
}

// The log holds the file's title line and the refused lines as read, in the
// file's encoding and line ends; its notes are skipped: corrected, it imports.
TEST_F(ImportBaseTest, TheRejectLogImportsAgainOnceCorrected)
{
    const QString bon =
        QStringLiteral("France;Rhône;Côtes du Rhône;Cave;Côte Rôtie;Rouge;Bouteille;2019;Cru;9;0;1;1\n");
    const QString faux = QStringLiteral("France;Rhône;Côte Rôtie;;\n");
    const struct {
        const char* nom;
        std::function<QByteArray(const QString&)> code;
        QByteArray bom;
        const char* fin;
    } cas[] = {
        {"windows-1252, CR", Cp1252, {}, "\r"},
        {"UTF-8 with its mark, CRLF", [](const QString& t) { return t.toUtf8(); }, "\xEF\xBB\xBF", "\r\n"},
        {"UTF-8, LF", [](const QString& t) { return t.toUtf8(); }, {}, "\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("DELETE FROM Solde"));
        auto octets = [&](const QString& t) {
            QByteArray b = c.code(t);
            b.replace("\n", c.fin);
            return b;
        };
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
        const ResultatImport r = ImporterFichier(Parametres(CsvOctets(c.bom + octets(kTitres + bon + faux))));
        EXPECT_TRUE(script.done());
        QFile log(r.journal);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray lu = log.readAll();
        const QString note = QStringLiteral("#-- ");
        EXPECT_EQ(
            lu, c.bom + octets(note + Titre() + u'\n' + kTitres + note +
                               Lire_Lang(QStringLiteral("Import2158mes"),
                                         {{"|1", "3"}, {"|2", Lire_Lang(QStringLiteral("Import2018mes"))}}) +
                               u'\n' + faux));
        // Corrected, the log is a file to import.
        QByteArray corrige = lu;
        corrige.replace(octets(faux), octets(bon).replace("Rouge", "Blanc"));
        const ResultatImport r2 = ImporterFichier(Parametres(CsvOctets(corrige)));
        EXPECT_EQ(r2.rejets, 0);
        EXPECT_EQ(r2.traites, 1);
        EXPECT_EQ(
            SqlValeur(
                "SELECT count(*) FROM Solde S JOIN Categ C ON C.Cat_Id = S.Cat_Id JOIN Cru V ON V.Cru_Id "
                "= S.Cru_Id WHERE trim(CatLib) = 'Blanc' AND trim(CruLib) = 'Côte Rôtie'")
                .toInt(),
            1);
    }
}

// Hostile files: each refuses what it must and stores the good lines, in
// bounded memory (import_bench prints the times).
TEST_F(ImportBaseTest, HostileFilesStayQuickAndSmall)
{
    constexpr int kBonnes = 1500;
    QByteArray bonnes;
    for (int i = 0; i < kBonnes; ++i)
        bonnes += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i))).toUtf8();
    QByteArray hasard(1 << 20, Qt::Uninitialized);
    quint32 graine = 12345;
    for (char& c : hasard) {
        graine = graine * 1103515245u + 12345u;
        c = char(graine >> 23);
    }
    QByteArray nuls = "France;Bord*eaux;Pauillac;Cave;Nul;Rouge;Bouteille;2015;Cru;9;0;1;1\n";
    nuls.replace('*', QByteArray(1, '\0'));
    nuls += QByteArray(100000, '\0') + '\n';
    const qsizetype milieu = bonnes.indexOf('\n', bonnes.size() / 2) + 1;
    const struct {
        const char* nom;
        QByteArray fichier;
        int refusMin;
    } cas[] = {
        {"without fault", bonnes, 0},
        {"unclosed quote", "France;\"Loire;x;y\n" + bonnes, 1},
        {"random bytes", bonnes + hasard + '\n', 1},
        {"one huge line", bonnes.left(milieu) + QByteArray(10 << 20, 'x') + '\n' + bonnes.mid(milieu), 1},
        {"NUL bytes", nuls + bonnes, 2},
        {"invalid UTF-8", "\xC3\x28;x\n" + bonnes, 1},
        {"100,000 fields", QByteArray(100000, ';') + '\n' + bonnes, 1},
        {"60,000 fields", QByteArray(60000, ';') + '\n' + bonnes, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("DELETE FROM Entree"));
        Sql(QStringLiteral("DELETE FROM Solde"));
        ParametresImport p = Parametres(CsvOctets(c.fichier), false);
        DialoguesImport d;
        d.demande = [](const QString&, QString&) { return false; };
        ui::ModalScript script;
        if (c.refusMin > 0)
            script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2300mes")));
        QElapsedTimer t;
        t.start();
        const ResultatImport r = ImporterFichier(p, d);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("%s: %.0f ms, %d lines refused\n", c.nom, ms, int(r.rejets));
        EXPECT_TRUE(script.done());
        EXPECT_GE(r.rejets, c.refusMin);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), kBonnes);
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        EXPECT_LT(u.ru_maxrss, 300 * 1024) << "peak of " << u.ru_maxrss / 1024 << " MB";
    }
}

// The separator is the one that cuts the first records alike, whatever the
// titles hold; a separator chosen by the user is used as given.
TEST(LecteurCsvTest, TheSeparatorIsTheOneThatCutsTheRecordsAlike)
{
    struct Cas {
        const char* nom;
        QByteArray octets;
        char choisi;
        char attendu;
        int champs;
    } cas[] = {
        {"tab, titles with ; and ,", "Size, cl\tPrice (EUR; incl. VAT)\tName\n75\t12,5\tA\n150\t20\tB\n", 0, '\t', 3},
        {"semicolon, decimal commas", "vin;prix;qte\nA;12,50;6\nB;9,90;1\n", 0, ';', 3},
        {"comma, quoted decimals", "vin,prix,qte\nA,\"12,50\",6\n\"B; C\",9.90,1\n", 0, ',', 3},
        {"vertical bar", "vin|prix|qte\nA|12,5|6\nB|9|1\n", 0, '|', 3},
        {"chosen over the guess", "a;b\tc\n1;2\t3\nx;y\tz\n", ';', ';', 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LecteurCsv l(c.octets, c.choisi);
        EnregistrementCsv e;
        int n = 0;
        while (l.suivant(e)) {
            ++n;
            EXPECT_EQ(e.nbChamps, c.champs) << e.ligne;
        }
        EXPECT_EQ(n, 3);
        EXPECT_EQ(l.separateur(), QChar(c.attendu));
    }
}

// Files shaped as other programs write them, through the import window:
// every separator, encoding, line end, with and without a title line, fields
// quoted around the other separators. Each line is stored as the file holds it.
TEST_F(ImportBaseTest, RealShapedFilesGoInWholeThroughTheWindow)
{
    const QString pays = QStringLiteral("Côte d'Œuvre; 1, 2|3");
    int cas = 0;
    for (const char sep : LecteurCsv::kSeparateurs) {
        for (const char* codage : {"UTF-8", "UTF-8 BOM", "Windows-1252"}) {
            for (const char* fin : {"\r\n", "\n"}) {
                const bool titres = ++cas % 2 == 0;
                SCOPED_TRACE(testing::Message() << "separator " << int(sep) << ", " << codage << ", line end "
                                                << (fin[1] ? "CRLF" : "LF") << (titres ? ", titles" : ""));
                QString texte = titres ? kTitres : QString();
                for (const char* vin : {"Alpha", "Beta", "Gamma"})
                    texte += QStringLiteral("\"%1\";Bordeaux;Pauillac;Cave Martin;%2;Rouge;Bouteille;2015;Cru;\"12,50\";0;6;6\n")
                                 .arg(pays, QString::fromLatin1(vin));
                // Separators outside quotes become the case's one.
                QString converti;
                bool dedans = false;
                for (QChar c : texte) {
                    if (c == u'"')
                        dedans = !dedans;
                    converti += !dedans && c == u';' ? QChar(QLatin1Char(sep)) : c;
                }
                converti.replace(QStringLiteral("\n"), QString::fromLatin1(fin));
                const QByteArray octets = std::strcmp(codage, "Windows-1252") == 0 ? Cp1252(converti)
                                          : std::strcmp(codage, "UTF-8") == 0
                                              ? converti.toUtf8()
                                              : QByteArray("\xEF\xBB\xBF") + converti.toUtf8();
                const QString chemin = CsvOctets(octets);

                ImpExp f;
                f.Load();
                f.btnImport->click();
                f.txtCSV->setText(chemin);
                f.chkTitres->setChecked(titres);
                f.btnAct->click();
                EXPECT_EQ(f.lstData->count(), 13);
                EXPECT_EQ(f.Separateur, sep);
                f.appariement = Parametres(chemin).appariement;
                ui::ModalScript script;
                // The same lines, with or without titles, as another case before: imported again.
                if (cas > 2)
                    script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2396mes")));
                // The first with titles, its fields known by them: the lines of
                // the one before, their values the same, stored again.
                else if (cas == 2)
                    script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2514mes"), {{"|1", "3"}}) +
                                                 u' ' +
                                                 Lire_Lang(QStringLiteral("Import2722mes"), {{"|1", "3"}}));
                script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
                script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
                script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", "3"}, {"|2", "0"}}),
                               [](const ui::ModalCall& m) {
                                   EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("Import2030mes"))));
                               });
                f.btnValider->click();
                EXPECT_TRUE(script.done());
                EXPECT_EQ(Rangees("SELECT DISTINCT trim(P.PayLib) FROM Solde S JOIN Pays P ON P.Pay_Id = S.Pay_Id"),
                          QString(pays).replace(u'\'', u'#'));  // apostrophes are stored so
                EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru C JOIN Solde S ON S.Cru_Id = C.Cru_Id ORDER BY CruLib"),
                          QStringLiteral("Alpha,Beta,Gamma"));
                EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt * PrixUn) FROM Solde").toDouble(), 3 * 6 * 12.5);
                f.Unload();
                Sql(QStringLiteral("DELETE FROM Solde"));
                Sql(QStringLiteral("DELETE FROM Entree"));
                Sql(QStringLiteral("DELETE FROM Sortie"));
            }
        }
    }
}

}  // namespace
