// The report window's exports: delimited text, XML and workbooks.
#include "Fvadu5Fenetre.h"

using namespace etat;

namespace {

// Fixture for the export tests. Each test starts with one stock line whose location is hard to
// export, an empty list of opened files and an exports folder, and the shell-open handler is
// replaced so that nothing is launched on the desktop. A test then sets gFmtExp, queues the
// answers to the dialogs in a ModalScript, runs MExp_Click and reads the written file back with
// Lit.
class Fvadu5TestExport : public Fenetre {
protected:
    void SetUp() override
    {
        Fenetre::SetUp();
        Stock({.prix = 12.5, .empl = kEmpl});
        EtatCave::Ouvre();
        Setting_Save(gSetting, "Fvadu5Tri0", "0");
        dossier = folder->file("exports/");
        QDir().mkpath(dossier);
        // Stands in for the desktop: it notes the path it is given, and returning true reports
        // that the file was opened. WorkbookOpenedByTheDesktop swaps in a handler returning false
        // for the opposite case.
        ui::setShellOpenHandler([](const QString& c) {
            ouverts << c;
            return true;
        });
        // The list is static and so outlives each fixture object; without this a test would see
        // the paths opened by the one before.
        ouverts.clear();
    }
    void TearDown() override
    {
        // The handler and the export format are global, so they are put back before the next test,
        // whichever suite it belongs to.
        ui::setShellOpenHandler({});
        gFmtExp.clear();
        Fenetre::TearDown();
    }
    static QByteArray Lit(const QString& chemin)
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // One delimited line back into its fields.
    static QStringList Champs(const QString& ligne, QChar sep)
    {
        QStringList l;
        QString c;
        // True while the scan is between quotes, where a separator is ordinary text.
        bool dans = false;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            const QChar ch = ligne[i];
            // A doubled quote inside a field stands for one quote, and ++i skips its second half.
            // This must be tested before the single quote below, which would otherwise close the
            // field. With ';' as separator, "x ""y""";"6" gives the two fields x "y" and 6: of the
            // three quotes after y, the first two add one quote and the third closes.
            if (dans && ch == u'"' && i + 1 < ligne.size() && ligne[i + 1] == u'"') {
                c += u'"';
                ++i;
            } else if (ch == u'"') {
                dans = !dans;
            } else if (!dans && ch == sep) {
                l << c;
                c.clear();
            } else {
                c += ch;
            }
        }
        // No separator follows the last field, so it is added after the loop. An empty line
        // therefore gives one empty field, not none.
        l << c;
        return l;
    }
    // Each part strains one format: the quotes must be doubled in delimited text, the semicolon
    // and comma are possible separators, & and < need escaping in XML, and ű and ő do not exist in
    // ISO-8859-1 while á does.
    static inline const char* kEmpl = "Hárslevelű \"Öreg\" tőke; 1er, cuvée & <b>";
    // Static so that the handler's lambda, which captures nothing, can reach it.
    static inline QStringList ouverts;
    QString dossier;
};

TEST_F(Fvadu5TestExport, DelimitedTextWithTheSettingsSeparators)
{
    Ouvre("0");
    gFmtExp = "1";
    struct Cas {
        const char* car;
        const char* dec;
        QChar sep;
        const char* fichier;  // after the byte-order mark
    };
    // Quantity and price are padded to 8 and 10 characters, inside their quotes. An empty CarSepar
    // gives a space, and "|;" gives '|', its first character. With a comma as both separator and
    // decimal mark, 12,5 is still one field because it is quoted.
    const Cas cas[] = {
        {";", ".", u';',
         "\"Container\";\"Vint.\";\"Colour\";\"Appellation\";\"Wine\";\"Class\";\"Location\";\"Qty\";\"Unit price\"\r\n"
         "\"Bouteille\";\"2015\";\"Rouge\";\"Médoc\";\"Latour\";\"Grand cru\";"
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\";\"6       \";\"12.5      \"\r\n"},
        {";", ",", u';',
         "\"Container\";\"Vint.\";\"Colour\";\"Appellation\";\"Wine\";\"Class\";\"Location\";\"Qty\";\"Unit price\"\r\n"
         "\"Bouteille\";\"2015\";\"Rouge\";\"Médoc\";\"Latour\";\"Grand cru\";"
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\";\"6       \";\"12,5      \"\r\n"},
        {",", ",", u',',
         "\"Container\",\"Vint.\",\"Colour\",\"Appellation\",\"Wine\",\"Class\",\"Location\",\"Qty\",\"Unit price\"\r\n"
         "\"Bouteille\",\"2015\",\"Rouge\",\"Médoc\",\"Latour\",\"Grand cru\","
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\",\"6       \",\"12,5      \"\r\n"},
        {"", ".", u' ',
         "\"Container\" \"Vint.\" \"Colour\" \"Appellation\" \"Wine\" \"Class\" \"Location\" \"Qty\" \"Unit price\"\r\n"
         "\"Bouteille\" \"2015\" \"Rouge\" \"Médoc\" \"Latour\" \"Grand cru\" "
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\" \"6       \" \"12.5      \"\r\n"},
        {"|;", ".", u'|',
         "\"Container\"|\"Vint.\"|\"Colour\"|\"Appellation\"|\"Wine\"|\"Class\"|\"Location\"|\"Qty\"|\"Unit price\"\r\n"
         "\"Bouteille\"|\"2015\"|\"Rouge\"|\"Médoc\"|\"Latour\"|\"Grand cru\"|"
         "\"Hárslevelű \"\"Öreg\"\" tőke; 1er, cuvée & <b>\"|\"6       \"|\"12.5      \"\r\n"},
    };
    int i = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "'" << c.car << "' '" << c.dec << "'");
        // The window stays open from one case to the next, so both separators have to be read
        // afresh at each export.
        Setting_Save(gSetting, "CarSepar", c.car);
        Setting_Save(gSetting, "DecSepar", c.dec);
        // A new name for each case, e0.CSV to e4.CSV, keeps the question about an existing file
        // from coming up.
        const QString chemin = dossier + QString("e%1.CSV").arg(i++);
        ui::ModalScript script;
        script.saveFile(chemin);
        f->MExp_Click();
        const QByteArray octets = Lit(chemin);
        // Compared as bytes, so the byte-order mark, the line ends and the padding all count.
        EXPECT_EQ(octets, QByteArray("\xEF\xBB\xBF") + c.fichier);
        // Read back, the texts are whole and every row has the title's fields.
        const QStringList lignes = QString::fromUtf8(octets.mid(3)).split("\r\n");
        ASSERT_EQ(lignes.size(), 3);  // title, row, and the end of the last line
        const QStringList titres = Champs(lignes[0], c.sep);
        const QStringList ligne = Champs(lignes[1], c.sep);
        EXPECT_EQ(titres.size(), ligne.size());
        // Field 6 is the location. It comes back whole although it holds the separator itself in
        // several of the cases.
        EXPECT_EQ(ligne.at(6), QString::fromUtf8(kEmpl));
    }
}

TEST_F(Fvadu5TestExport, FileNamesAndBadSettings)
{
    Ouvre("0");
    gFmtExp = "1";
    {
        // The dialog opens in the cellar's folder.
        const QString ficPath = gFicPath;
        // The dialog's starting folder is taken from the path of the cellar's file. The file need
        // not exist, and the path is put back right after the export.
        gFicPath = dossier + "cave.mdb";
        ui::ModalScript script;
        // A name typed without an extension is completed to stock.CSV.
        script.saveFile(dossier + "stock");
        f->MExp_Click();
        gFicPath = ficPath;
        EXPECT_TRUE(QFile::exists(dossier + "stock.CSV"));
        ASSERT_EQ(script.shown().size(), 1u);
        // The dialog's folder has no final slash while dossier ends with one, hence the added '/'.
        EXPECT_EQ(script.shown()[0].defaultText + u'/', dossier);
    }
    {
        ui::ModalScript script;
        // The extension is accepted in any mix of capitals, and the name is kept as typed.
        script.saveFile(dossier + "Stock.Csv");
        f->MExp_Click();
        EXPECT_TRUE(QFile::exists(dossier + "Stock.Csv"));
    }
    {
        // Another extension: a message and the dialog again; an existing file: asked first.
        ui::ModalScript script;
        // The answers are used in order: a wrong extension brings the message and the dialog
        // again, No to overwriting brings the dialog a third time, and the empty name cancels.
        script.saveFile(dossier + "stock.txt")
            .message(ui::vbOK, "must end with .CSV")
            .saveFile(dossier + "stock.CSV")
            .message(ui::vbNo, "already exists")
            .saveFile(QString());
        QFile::remove(dossier + "stock.CSV");
        // The temporary QFile closes at the end of the statement and leaves an empty file behind.
        // Its size still being 0 after the export shows that No left it alone.
        QFile(dossier + "stock.CSV").open(QIODevice::WriteOnly);
        f->MExp_Click();
        EXPECT_TRUE(script.done());
        EXPECT_FALSE(QFile::exists(dossier + "stock.txt"));
        EXPECT_EQ(QFileInfo(dossier + "stock.CSV").size(), 0);
    }
    {
        ui::ModalScript script;
        // A quote as separator could not be told from the quotes round the fields, so the export
        // stops after the file name is chosen, with a message naming the setting.
        Setting_Save(gSetting, "CarSepar", "\"");
        script.saveFile(dossier + "guillemet.CSV").message(ui::vbOK, "CarSepar");
        f->MExp_Click();
        EXPECT_FALSE(QFile::exists(dossier + "guillemet.CSV"));
    }
    {
        // A separator that would cut the lines.
        ui::ModalScript script;
        Setting_Save(gSetting, "CarSepar", "\n");
        // The settings store may not give a lone line feed back unchanged. The refusal is expected
        // just when it does; otherwise the case is passed over.
        if (Setting_Get(gSetting, "CarSepar", ";") == "\n") {
            script.saveFile(dossier + "ligne.CSV").message(ui::vbOK, "CarSepar");
            f->MExp_Click();
            EXPECT_FALSE(QFile::exists(dossier + "ligne.CSV"));
        }
        // Back to a valid separator, or the exports below would stop at this setting before
        // reaching the folder's error.
        Setting_Save(gSetting, "CarSepar", ";");
    }
    {
        // A folder that cannot be written: the file and the reason, and no file.
        for (const char* format : {"1", "2", "3"}) {
            gFmtExp = format;
            // The subfolder "absent" is never made beforehand, so writing fails. The export must
            // not create it to get round that, as the last check of the loop confirms.
            const QString chemin = dossier + (gFmtExp == "1" ? "absent/stock.CSV" : "absent/stock.XML");
            ui::ModalScript script;
            script.saveFile(chemin).message(ui::vbOK, "could not be written", [&chemin](const ui::ModalCall& c) {
                EXPECT_TRUE(c.text.contains(chemin)) << c.text.toStdString();
            });
            f->MExp_Click();
            EXPECT_TRUE(script.done()) << format;
            EXPECT_FALSE(QFile::exists(chemin)) << format;
            EXPECT_FALSE(QDir(dossier + "absent").exists()) << format;
        }
    }
    {
        ui::ModalScript script;
        // With this format no file dialog is scripted: the message has to come first and end the
        // command.
        gFmtExp = "0";
        script.message(ui::vbOK, "export format");
        f->MExp_Click();
        EXPECT_TRUE(script.done());
    }
}

// A report of twelve columns keeps every field in its XML: twelve titles and
// twelve fields a row.
TEST_F(Fvadu5TestExport, XmlOfTwelveColumns)
{
    // Day 42000 lies between the bounds 41000 and 43000 set below, so the report has this one row.
    Mouvement(true, {}, 42000);
    gModeEtat = "A";
    gTypeMvt = 7;
    gRefDebut = 41000;
    gRefFin = 43000;
    gCliId = kClaire;
    int i = 0;
    for (const char* k : {"Mdbvadu0772lab", "Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab", "Mdbvadu0060lab",
                          "Mdbvadu0064lab", "Mdbvadu0070lab", "Mdbvadu0068lab", "Mdbvadu0788lab"})
        gCriteres[i++] = vb::Fixed(Lire_Lang(QLatin1String(k)), 14) + ": ";
    // Has to equal the number of labels the loop has just put in gCriteres.
    gNbCriteres = 9;
    // Builds the rows from the globals set above, so it comes after all of them and before the
    // window is opened.
    qqEtat_Sp();
    ASSERT_EQ(gNbLignesEtat, 1);
    Ouvrir();
    // An empty style sheet name asks for the XML alone, without the line that links a sheet.
    QXmlStreamReader r(TexteXml(*f, QString()));
    QStringList titres;
    // One counter for each Lignes element, raised by each field found inside it.
    std::vector<int> champs;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString n = r.name().toString();
        // "Lignes" begins with "Lig" like the fields it holds, so it is tested before them; in the
        // same way "Titres" has to be kept out of the titles.
        if (n == "Lignes")
            champs.push_back(0);
        else if (n.startsWith("Tit") && n != "Titres")
            titres << n;
        else if (n.startsWith("Lig"))
            ++champs.back();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(titres, (QStringList{"TitFou", "TitPays", "TitTer", "TitCat", "TitApp", "TitCru", "TitMil", "TitCnt",
                                   "TitCla", "TitDat", "TitQte", "TitPUA"}));
    EXPECT_EQ(champs, std::vector<int>{12});
}

TEST_F(Fvadu5TestExport, XmlWithItsStyleSheet)
{
    Ouvre("0");
    // Format "3" writes two files: the XML, and beside it a style sheet with the same base name,
    // stock.CSS, which the XML refers to.
    gFmtExp = "3";
    ui::ModalScript script;
    script.saveFile(dossier + "stock.XML");
    f->MExp_Click();
    const QByteArray xml = Lit(dossier + "stock.XML");
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                               "<?xml-stylesheet href=\"stock.CSS\" type=\"Text/css\"?>\r\n"));
    // The ő is U+0151, 337 in decimal, so it is written as a numeric reference; á is byte E1 in
    // ISO-8859-1 and is written as itself. The '>' needs no escaping and is left.
    EXPECT_TRUE(xml.contains("&#337;ke"));  // not in ISO-8859-1
    EXPECT_TRUE(xml.contains("&amp; &lt;b>"));
    EXPECT_TRUE(xml.contains("\xE1rslevel"));  // in it, one byte
    QXmlStreamReader r(xml);
    QStringList titres, champs;
    // Overwritten at each field of the row, so after the loop it holds the last one, the price.
    QString prix;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString n = r.name().toString();
        if (n.startsWith("Tit") && n != "Titres")
            titres << r.readElementText();
        else if (n.startsWith("Lig") && n != "Lignes")
            champs << n, prix = r.readElementText();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(titres.size(), 9);
    EXPECT_EQ(champs.size(), 9);
    EXPECT_EQ(prix, "12.50");
    EXPECT_EQ(Lit(dossier + "stock.CSS").count(" {\r\n"), 34);
    // The time of day by the date format; the price in the user's decimals.
    const QRegularExpression heureE("<TIME>\\d\\d:\\d\\d:\\d\\d [AP]M</TIME>");
    const QRegularExpression heureU("<TIME>\\d\\d:\\d\\d:\\d\\d</TIME>");
    EXPECT_TRUE(QString::fromLatin1(xml).contains(heureE));
    // The date format and the separators are changed while the window is open, and TexteXml has to
    // follow them. They are global, so they are restored as soon as the text is made.
    gFmtDate = "U";
    vb::setSeparators(u',', u' ');
    const QString u = QString::fromLatin1(TexteXml(*f, QString()));
    gFmtDate = "E";
    vb::setSeparators(u'.', u',');
    EXPECT_TRUE(u.contains(heureU)) << u.toStdString();
    EXPECT_TRUE(u.contains(">12,50</")) << u.toStdString();
    EXPECT_FALSE(u.contains("xml-stylesheet"));
    // The argument changes the column widths, though not in strict proportion: 50 at 1024 would
    // make 62.5 at 1280, where the sheet has 60.
    EXPECT_TRUE(FeuilleStyle(1024).contains("TitDat {\r\ndisplay:inline;\r\nwidth:50;"));
    EXPECT_TRUE(FeuilleStyle(1280).contains("TitDat {\r\ndisplay:inline;\r\nwidth:60;"));
    EXPECT_TRUE(FeuilleStyle(1280).contains("Titres {\r\n"));
}

// The fields of the other modes: title line and rows always of one count.
TEST_F(Fvadu5TestExport, DelimitedFieldsOfTheModes)
{
    const etat::Ligne l{};
    Stock({.cru = kOrme, .qte = 0});
    // The movement's date falls inside the period set by the next two lines, so the entries of
    // mode "1" include it.
    Mouvement(true, l, vb::DateSerial(2024, 12, 14));
    gDateDebut = vb::DateSerial(2024, 1, 1);
    gDateFin = vb::DateSerial(2024, 12, 31);
    struct Cas {
        const char* mode;
        const char* triDate;
        const char* triMois;
        const char* present;  // a title (or a field) the export holds
        const char* absent;   // a title it does not
    };
    const Cas cas[] = {
        {"6", "0", "0", "Unit price", "Qty"},
        {"1", "0", "0", "Supplier", "Location"},
        // By month: the date level shows the month.
        {"1", "1", "1", "12/2024", "14/12/2024"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.triDate << c.triMois);
        Setting_Save(gSetting, "intTriDate", c.triDate);
        Setting_Save(gSetting, "TriMois", c.triMois);
        // Each mode keeps its own sort setting, under a key that ends with the mode's letter or
        // digit.
        Setting_Save(gSetting, QString("Fvadu5Tri") + c.mode, "0");
        Ouvre(c.mode);
        // LignesExport gives the bytes without a file or a dialog. The first three are the
        // byte-order mark, and SkipEmptyParts drops the empty piece after the last line end.
        const QStringList lignes = QString::fromUtf8(f->LignesExport(";", ".").mid(3)).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_GE(lignes.size(), 2);
        const QStringList titres = Champs(lignes[0], u';');
        // Titles and cells go into one list, because the text looked for may be either: "Supplier"
        // is a title, "12/2024" a cell.
        QStringList tous = titres;
        for (const QString& ligne : lignes.mid(1)) {
            EXPECT_EQ(Champs(ligne, u';').size(), titres.size()) << ligne.toStdString();
            tous << Champs(ligne, u';');
        }
        EXPECT_TRUE(tous.contains(c.present)) << lignes.join("\n").toStdString();
        EXPECT_FALSE(tous.contains(c.absent)) << lignes.join("\n").toStdString();
        // Making a QString compares the characters; two const char* would compare their addresses.
        if (c.mode == QString("1")) {
            EXPECT_TRUE(tous.contains("Nicolas"));
        }
        // The next turn needs a window opened under its own mode and settings. Clearing f leaves
        // no pointer to the deleted one.
        f->Unload();
        delete f;
        f = nullptr;
    }
}

TEST_F(Fvadu5TestExport, WorkbookOpenedByTheDesktop)
{
    Ouvre("0");
    gFmtExp = "4";
    ui::ModalScript script;
    // The name has no extension here either; for this format .XLSX is added.
    script.saveFile(dossier + "stock");
    f->MExp_Click();
    const QString chemin = dossier + "stock.XLSX";
    ASSERT_TRUE(QFile::exists(chemin));
    // Equality with a list of one also shows that the file was opened once.
    EXPECT_EQ(ouverts, QStringList{chemin});
    QProcess unzip;
    // A workbook is a zip archive, and "unzip -p" prints one of its parts to standard output
    // without writing a file.
    unzip.start("unzip", {"-p", chemin, "xl/worksheets/sheet1.xml"});
    unzip.waitForFinished();
    const QByteArray feuille = unzip.readAllStandardOutput();
    // H2 is the eighth column, the quantity, in the first row under the titles. It must be the
    // bare number 6, without the padding of the delimited text; its style may be given or not.
    EXPECT_TRUE(feuille.contains("<c r=\"H2\" s=\"2\"><v>6</v></c>") || feuille.contains("r=\"H2\"><v>6</v>"))
        << feuille.toStdString();
    // No other cell selected: A1 is the active cell.
    EXPECT_FALSE(feuille.contains("<selection"));
    unzip.start("unzip", {"-p", chemin, "xl/styles.xml"});
    unzip.waitForFinished();
    // A bold font must be among the workbook's styles.
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("<b/>"));

    // No application for workbooks: the saved file is named.
    ui::setShellOpenHandler([](const QString&) { return false; });
    {
        ui::ModalScript sansApplication;
        sansApplication.saveFile(dossier + "autre")
            .message(ui::vbOK, dossier + "autre.XLSX");
        f->MExp_Click();
        EXPECT_TRUE(sansApplication.done());
        EXPECT_TRUE(QFile::exists(dossier + "autre.XLSX"));
    }

    // A folder that cannot be written: a message, no file.
    ui::ModalScript refus;
    refus.saveFile(dossier + "absent/stock.XLSX").message(ui::vbOK, "could not be written");
    f->MExp_Click();
    EXPECT_TRUE(refus.done());
    EXPECT_FALSE(QFile::exists(dossier + "absent/stock.XLSX"));
}

// Texts stored before their control characters were refused still give a
// well-formed document: what XML 1.0 forbids is left out, the rest kept.
TEST_F(Fvadu5TestExport, XmlLeavesOutWhatXmlForbids)
{
    // The four bytes F0 9F 8D B7 are one character, U+1F377, or 127863 in decimal. A QString holds
    // it as two code units, which must come out as a single reference, not two.
    const QString empl = QString::fromUtf8("Cave\x01 \xF0\x9F\x8D\xB7 \x1f\tB");
    const int sol = Stock({.cru = kVignes});
    // Written straight into the table, in place of the location that Stock stored for this line.
    cnx.Execute("UPDATE Solde SET Empl = ? WHERE Sol_Id = ?", {empl, sol});
    Ouvre("0");
    const QByteArray xml = TexteXml(*f, QStringLiteral("a\"b.CSS"));
    EXPECT_TRUE(xml.contains("<LigRng>Cave &#127863; \tB</LigRng>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("href=\"a&quot;b.CSS\""));
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
}

// The export's columns are the report's: its visible titles (mode "8", which
// shows no price, exports none), its rows' texts, and under the "Value" title
// the values the list shows, summing to its total; under "Unit price" the prices.
TEST_F(Fvadu5TestExport, ColumnsOfEveryModeAreTheReportsColumns)
{
    // The same wine and price serve for the stock line and both movements.
    const etat::Ligne tokaji{.cru = kVignes, .qte = 2, .prix = 36, .empl = "Cave"};
    Stock(tokaji);                                                 // the fixture's line: 6 at 12.5
    const int orme = Stock({.cru = kOrme, .qte = 0, .prix = 8});   // no bottle left, two cells
    Stock({.cru = kClassico, .mil = k2018, .qte = 3, .prix = 0});  // no price
    Cellules(orme, Casier("Alpha"), 2);
    Mouvement(true, tokaji, vb::DateSerial(2024, 3, 2), 2, 36);
    Mouvement(false, tokaji, vb::DateSerial(2024, 5, 6), 1, 36);
    gDateDebut = vb::DateSerial(2024, 1, 1);
    gDateFin = vb::DateSerial(2024, 12, 31);
    // Turns a shown or exported number into a value whichever decimal mark it uses, so the last
    // column is compared by amount and not by its spacing.
    auto nombre = [](const QString& t) { return vb::Val(VirguleEnPoint(t.trimmed())); };
    for (const char* mode : {"0", "6", "7", "8", "9", "1", "2"}) {
        for (bool valeur : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (valeur ? ", values" : ", prices"));
            gAffValeur = valeur;
            Setting_Save(gSetting, QString("Fvadu5Tri") + mode, "0");
            Ouvre(mode);
            // The first record holds the titles and the others the rows in the list's order, so
            // row r of the list is record r + 1.
            const QList<QStringList> export_ = f->EnregistrementsExport();
            ASSERT_FALSE(export_.isEmpty());
            // Mode "8" has no price column, so its last title is neither "Value" nor "Unit price"
            // and there is no total to compare.
            const bool prixListe = QString(mode) != "8";
            EXPECT_EQ(export_.first(), Entetes());
            if (prixListe) {
                EXPECT_EQ(export_.first().last(), valeur ? "Value" : "Unit price");
            }
            ASSERT_EQ(export_.size() - 1, f->ListView1->topLevelItemCount());
            double somme = 0;
            for (int r = 0; r < f->ListView1->topLevelItemCount(); ++r) {
                const QStringList ligne = Ligne(r);
                const QStringList champs = export_[r + 1];
                const int n = int(Entetes().size());
                ASSERT_EQ(champs.size(), n) << "row " << r;
                // The screen's no-break spaces are plain ones in the export.
                for (int c = 0; c + 1 < n; ++c)
                    EXPECT_EQ(champs[c].trimmed(), QString(ligne[c]).replace(QChar(0xA0), u' ').trimmed())
                        << "row " << r << ", column " << c;
                const double exporte = nombre(champs.last());
                EXPECT_DOUBLE_EQ(exporte, nombre(ligne[n - 1])) << "row " << r;
                somme += exporte;
            }
            if (valeur && prixListe) {
                // Half a cent of tolerance covers the rounding of the amounts summed from their
                // texts.
                EXPECT_NEAR(somme, gTotalValeur, 0.005);
            }
            f->Unload();
            delete f;
            f = nullptr;
        }
    }
    // Global, and left true by the last turn of the loop.
    gAffValeur = false;
}

// A line whose value goes past the largest number is exported as unknown,
// the others as they are, in text and in XML.
TEST_F(Fvadu5TestExport, AValuePastTheLargestNumberIsExportedAsUnknown)
{
    // 6 × 1e308 is 6e308, beyond the largest double, about 1.8e308, so the product is infinite.
    // The fixture's own line gives 6 × 12.5 = 75.00.
    Stock({.cru = kVignes, .qte = 6, .prix = 1e308});
    gAffValeur = true;
    Ouvre("0");
    const QList<QStringList> lignes = f->EnregistrementsExport();
    ASSERT_EQ(lignes.size(), 3);
    QStringList valeurs;
    for (qsizetype i = 1; i < lignes.size(); ++i)
        valeurs << lignes[i].last().trimmed();
    // Sorting frees the test from the order of the rows; digits come before '?', hence 75.00
    // first.
    valeurs.sort();
    EXPECT_EQ(valeurs, (QStringList{"75.00", "?????.??"}));
    QXmlStreamReader r(TexteXml(*f, QString()));
    QStringList xml;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("LigPUA"))
            xml << r.readElementText();
    gAffValeur = false;
    xml.sort();
    EXPECT_EQ(xml, valeurs);
}

// On a full disk every export is refused whole: a message naming the file
// and saying why, the file that was there before unchanged, nothing left.
TEST_F(Fvadu5TestExport, AFullDiskLeavesNoFileAndSaysSo)
{
    // Where the small file system is mounted; the second argument sets how much room it starts
    // with, here none.
    const QString plein = dossier + "plein";
    testsupport::DisquePlein disque(plein, 0);
    // Mounting depends on the machine and its rights, so the test is skipped, not failed, where it
    // cannot be done.
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    Ouvre("0");
    struct Cas {
        const char* format;
        const char* fichier;
    };
    // Format "3" has a base name of its own because it also writes feuille.CSS, which the checks
    // below have to recognise.
    for (const Cas& c :
         {Cas{"1", "stock.CSV"}, Cas{"2", "stock.XML"}, Cas{"3", "feuille.XML"}, Cas{"4", "stock.XLSX"}}) {
        SCOPED_TRACE(c.format);
        gFmtExp = c.format;
        const QString chemin = plein + "/" + c.fichier;
        {
            ui::ModalScript script;
            script.saveFile(chemin).message(ui::vbOK,
                                            "The file " + chemin + " could not be written: Disk full");
            f->MExp_Click();
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(disque.restes(), QStringList{});
        // Written once there was room, the file stays as it was.
        disque.remplit(1 << 20);
        {
            ui::ModalScript script;
            script.saveFile(chemin);
            f->MExp_Click();
        }
        const QByteArray avant = Lit(chemin);
        ASSERT_GT(avant.size(), 100);
        disque.remplit(0);
        {
            ui::ModalScript script;
            // Yes allows the overwriting, and then the write fails for want of room: the old
            // content must survive that.
            script.saveFile(chemin).message(ui::vbYes, "already exists").message(ui::vbOK, "Disk full");
            f->MExp_Click();
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(Lit(chemin), avant);
        QStringList restes = disque.restes();
        // Set aside the file itself and its style sheet, and whatever remains is a leftover of the
        // failed write.
        restes.removeAll(c.fichier);
        restes.removeAll("feuille.CSS");
        EXPECT_EQ(restes, QStringList{});
        // The files go first and the disk is filled afterwards, since removing them frees room.
        // The next format then starts as the first did, on a full disk with nothing on it.
        QFile::remove(chemin);
        QFile::remove(plein + "/feuille.CSS");
        disque.remplit(0);
    }
}

// A list written as a workbook: its sheet and its shared texts.
struct Parties {
    QString feuille, textes;
};
Parties EcritClasseur(const QTreeWidget& lv)
{
    // The folder is deleted when the function returns, so both parts are read before then and
    // handed back as texts.
    QTemporaryDir dir;
    const QString chemin = dir.filePath("liste.xlsx");
    QString erreur;
    EXPECT_TRUE(ClasseurXlsx(&lv, chemin, erreur)) << erreur.toStdString();
    auto partie = [&](const char* nom) {
        QProcess unzip;
        unzip.start("unzip", {"-p", chemin, nom});
        unzip.waitForFinished();
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    return {partie("xl/worksheets/sheet1.xml"), partie("xl/sharedStrings.xml")};
}

// The workbook of a list: a column hidden by its width stays empty, numbers
// are numbers, texts stay texts.
TEST(Classeur, HiddenColumnsAndNumbers)
{
    QTreeWidget lv;
    lv.setColumnCount(3);
    lv.setHeaderLabels({"Wine", "Hidden", "Qty"});
    // Lets the header accept a width of zero. The column is not marked hidden: its width alone has
    // to keep it out of the workbook.
    lv.header()->setMinimumSectionSize(0);
    lv.header()->resizeSection(1, 0);
    // The spaces round a text are dropped, giving "Latour", and "6       " becomes the number 6.
    // "1er cru" in the next row starts with a digit but is a text.
    lv.addTopLevelItem(new QTreeWidgetItem(QStringList{"  Latour", "secret", "6       "}));
    lv.addTopLevelItem(new QTreeWidgetItem(QStringList{"1er cru", "secret", "12"}));
    // A wine's title and name, joined on the screen by a no-break space.
    lv.addTopLevelItem(
        new QTreeWidgetItem(QStringList{QString::fromUtf8("Château\u00A0Pontet-Canet"), "secret", "1"}));
    const Parties p = EcritClasseur(lv);
    EXPECT_FALSE(p.feuille.contains("r=\"B1\"")) << p.feuille.toStdString();
    EXPECT_FALSE(p.feuille.contains("r=\"B2\""));
    EXPECT_TRUE(p.feuille.contains(QRegularExpression("r=\"C2\"[^>]*><v>6</v>"))) << p.feuille.toStdString();
    // In a sheet, t="s" marks a cell whose value is an index into the shared texts. A3 is the
    // second wine, since row 1 holds the titles.
    EXPECT_TRUE(p.feuille.contains(QRegularExpression("r=\"A3\"[^>]*t=\"s\"")));
    // The hidden column must leave nothing in the shared texts either, where it could still be
    // read.
    EXPECT_FALSE(p.textes.contains("secret"));
    EXPECT_TRUE(p.textes.contains("<t>Latour</t>"));
    EXPECT_TRUE(p.textes.contains(QString::fromUtf8("<t>Château Pontet-Canet</t>")))
        << p.textes.toStdString();
}

// A cell is a number in the workbook when the session writes numbers so,
// written as the list shows it (9,95 is 9.95, never 9.949999999999999): the
// other texts (a place "3.2" where points group thousands) stay texts.
TEST(Classeur, NumbersInTheSessionsMarksOtherTextsStayTexts)
{
    // Grouping marks count when they cut the digits by threes: "1,299,996" is a number, while
    // "12,34,567" and "1,5" are texts where the comma groups thousands. Zeros at the end of the
    // decimals go, so "62,00" is stored as 62 and "0,30" as 0.3.
    const struct {
        char16_t decimale, milliers;
        const char* cellule;
        const char* valeur;  // nullptr: a text
    } cas[] = {
        {u',', u'.', "1.234,50", "1234.5"},
        {u',', u'.', "9,95", "9.95"},
        {u',', u'.', "0,30", "0.3"},
        {u',', u'.', "266.414.938,01", "266414938.01"},
        {u'.', u',', "1,299,996", "1299996"},
        {u',', u'.', "62,00", "62"},
        {u',', u'.', "-12", "-12"},
        {u',', u'.', "3.2", nullptr},
        {u',', u'.', "1.5 L", nullptr},
        {u',', u'.', "12,3,4", nullptr},
        {u',', u'\u202F', "3\u202F854,52", "3854.52"},
        {u',', u'\u202F', "3.2", nullptr},
        {u'.', u',', "3,854.52", "3854.52"},
        {u'.', u',', "3.2", "3.2"},
        {u'.', u',', "1,5", nullptr},
        {u'.', u',', "12,34,567", nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cellule);
        // Set before the workbook is written, since the marks in force at that moment decide what
        // is a number.
        vb::setSeparators(QChar(c.decimale), QChar(c.milliers));
        QTreeWidget lv;
        lv.setColumnCount(1);
        lv.setHeaderLabels({"Place"});
        lv.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(c.cellule)}));
        const QString feuille = EcritClasseur(lv).feuille;
        // Captures the stored value of the cell under the title. The pattern does not exclude a
        // text cell by itself, but the values expected here differ from an index into the shared
        // texts.
        const QRegularExpressionMatch nombre =
            QRegularExpression("r=\"A2\"[^>]*><v>([^<]*)</v>").match(feuille);
        if (c.valeur) {
            ASSERT_TRUE(nombre.hasMatch()) << feuille.toStdString();
            EXPECT_EQ(nombre.captured(1), QString::fromLatin1(c.valeur));
        } else {
            EXPECT_TRUE(feuille.contains(QRegularExpression("r=\"A2\"[^>]*t=\"s\"")))
                << feuille.toStdString();
        }
    }
    // Back to the point and comma the other tests count on; the marks are global.
    vb::setSeparators(u'.', u',');
}

}  // namespace
