// Lists through the window: the same file again, a list saved again by a
// spreadsheet, every line of a list stored, refused or named.
#include <QtCore/QStringEncoder>
#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <functional>

#include "ImportBase.h"
#include "base/EtatRapport.h"
#include "base/Saisie.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Requetes.h"

using namespace importtest;

namespace {

// The same file a second time into the same cellar: asked first, naming when
// it was imported and the lines stored then; No adds nothing, Yes adds the
// bottles again. The same list saved again otherwise (other line ends, as a
// spreadsheet's Unicode text, separated by tabs) is the same file.
TEST_F(ImpExpTest, TheSameFileImportedAgainIsAskedFirst)
{
    const QString lignes = kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 9, 0, 9) +
                           Ligne("Margaux", "Margaux", "Bordeaux", 12, 0, 12);
    const QString csv = Csv(lignes);
    const QString jour = QDate::currentDate().toString(
        gFmtDate == QLatin1String("U") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
    // The date and time of the first run, and its two lines.
    const QStringList deja =
        Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", QStringLiteral("@")}, {"|2", "2"}}).split(u'@');
    struct Cas {
        const char* quoi;
        int reponse;  // to the question; 0: none asked
        const char* stock;
        int entrees;
        bool copie = false;  // saved again as Unicode text, tabs and CRLF
    } cas[] = {{"first", 0, "9,12", 2},
               {"again, No", ui::vbNo, "9,12", 2},
               {"again, Yes", ui::vbYes, "18,24", 4},
               {"saved again otherwise, No", ui::vbNo, "18,24", 4, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        if (c.copie)
            CsvOctets(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                          .encode(QString(lignes).replace(u';', u'\t').replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        if (c.reponse != 0)
            script.message(c.reponse, deja[0], [&](const ui::ModalCall& m) {
                EXPECT_TRUE(m.text.startsWith(deja[0] + jour)) << m.text.toStdString();
                EXPECT_TRUE(m.text.contains(deja[1])) << m.text.toStdString();
            });
        if (c.reponse != ui::vbNo) {
            script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(Rangees("SELECT QtéCnt FROM Solde ORDER BY Sol_Id"), QString::fromLatin1(c.stock));
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), c.entrees);
    }
}

// A list imported, then saved again by a spreadsheet: its prices written as
// it writes them ("385", "385.00"), another separator, quotes, a byte-order
// mark, another encoding. Its lines hold the same values: asked about, and No
// stores nothing. A list whose lines hold other values is another list.
TEST_F(ImpExpTest, AListSavedAgainByASpreadsheetIsAskedAbout)
{
    struct Ecrite {
        const char* quoi;
        const char* prix[2];
        char separateur = ';';
        bool guillemets = false;  // every text between quotes
        QStringConverter::Encoding codage = QStringConverter::Utf8;
        bool marque = false;  // a byte-order mark
        const char* fin = "\n";
        int stock = 9;  // of its first line
        bool demande = true;
    } cas[] = {
        {"as imported", {"385,00", "1.250,50"}, ';', false, QStringConverter::Utf8, false, "\n", 9, false},
        {"prices as a spreadsheet writes them", {"385", "1250,5"}},
        {"an English spreadsheet's", {"385.00", "1250.50"}, ',', true},
        {"a byte-order mark and CRLF",
         {"385,00", "1.250,50"},
         ';',
         false,
         QStringConverter::Utf8,
         true,
         "\r\n"},
        {"in Windows-1252", {"385", "1250,5"}, ';', true, QStringConverter::Latin1},
        {"as Unicode text", {"385.00", "1250.50"}, '\t', false, QStringConverter::Utf16LE, true, "\r\n"},
        {"a bottle more: another list",
         {"385,00", "1.250,50"},
         ';',
         false,
         QStringConverter::Utf8,
         false,
         "\n",
         10,
         false},
    };
    auto octets = [](const Ecrite& e) {
        const QString stock = QString::number(e.stock);
        const QList<QStringList> lignes = {
            kTitres.trimmed().split(u';'),
            {"France", "Bordeaux", "Pauillac", "Cave Martin", "Château Latour", "Rouge", "Bouteille", "2015",
             "Grand cru", e.prix[0], "0", stock, stock},
            {"France", "Bordeaux", "Margaux", "Cave Martin", "Margaux", "Rouge", "Bouteille", "2015",
             "Grand cru", e.prix[1], "0", "12", "12"},
        };
        QString texte;
        for (QStringList l : lignes) {
            for (QString& champ : l)
                if (e.guillemets && !champ.front().isDigit())
                    champ = u'"' + champ + u'"';
            texte += l.join(QLatin1Char(e.separateur)) + QLatin1String(e.fin);
        }
        return QByteArray(QStringEncoder(e.codage, e.marque ? QStringConverter::Flag::WriteBom
                                                            : QStringConverter::Flag::Default)
                              .encode(texte));
    };
    const QString deja =
        Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", QStringLiteral("@")}, {"|2", "2"}})
            .section(u'@', 0, 0);
    for (const Ecrite& e : cas) {
        SCOPED_TRACE(e.quoi);
        ImpExp f;
        Ouvre(f, CsvOctets(octets(e)));
        ui::ModalScript script;
        if (e.demande) {
            script.message(ui::vbNo, deja);
        } else {
            // Another list holding one line of the first, the other one
            // corrected: all of it imported.
            if (e.stock != 9)
                script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2700mes")) + u' ' +
                                             Lire_Lang(QStringLiteral("Import2704mes")) + u' ' +
                                             Lire_Lang(QStringLiteral("Import2710mes")));
            script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(Rangees("SELECT QtéCnt FROM Solde ORDER BY Sol_Id"), e.stock == 9 ? "9,12" : "19,24");
    }
}

// Lists as hands and other programs write them, through the window: every
// line is stored as written, refused in words, or named in the closing
// message, whose counts add up to the lines of the file. A stray quote joins
// no lines; rows of empty fields are skipped; names ending in a no-break
// space or written in decomposed accents make no second entry and keep their
// letters; a spreadsheet's "Unicode text" goes in as written.
TEST_F(ImpExpTest, EveryLineOfAListIsStoredRefusedOrNamed)
{
    // The columns the window pairs, then a note the import does not take.
    auto ligne = [](const QString& pays, const QString& region, const char* fou, const QString& vin, int stock,
                    const char* note) {
        return QStringLiteral("%1;%2;Cru;%3;%4;Rouge;Bouteille;2016;Cru;29,00;0;%5;%5;%6\n")
            .arg(pays, region, QString::fromUtf8(fou), vin)
            .arg(stock)
            .arg(QString::fromUtf8(note));
    };
    auto france = [&](const char* fou, const char* vin, int stock, const char* note = "") {
        return ligne(QStringLiteral("France"), QStringLiteral("Bordeaux"), fou, QString::fromUtf8(vin), stock, note);
    };
    const QString titres = QStringLiteral("pays;region;app;fou;vin;coul;cont;mil;cla;prix;s;st;e;notes\n");
    const QString nbsp(QChar(0xA0));
    // 32 letters as written, 35 characters in decomposed accents.
    const QString longNom = QStringLiteral("Ürziger Würzgarten Spätlese Gold");
    const QString nfd = longNom.normalized(QString::NormalizationForm_D);
    const QString rhone = QStringLiteral("Rhône");
    QString unicode = ligne(QStringLiteral("Ελλάδα"), QStringLiteral("Νάουσα"), "Κτήμα Κυρ-Γιάννη",
                            QStringLiteral("Ράμνιστα"), 6, "") +
                      ligne(QStringLiteral("日本"), QStringLiteral("山梨"), "Cave", QStringLiteral("甲州"), 2, "");
    unicode = QString(titres + unicode).replace(u';', u'\t').replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const struct {
        const char* nom;
        QByteArray octets;
        int stockees, fusionnees, refusees, jointes, vides;
        QString raison;  // the first refusal's
        const char* requete;
        QString rangees;
    } cas[] = {
        {"a lone quote for the producer above",
         (titres + france("Cave Martin", "Gloria", 6) + france("\"", "Lagrange", 12) + france("\"", "Talbot", 3) +
          france("Cave Martin", "Latour", 1))
             .toUtf8(),
         2, 0, 2, 0, 0, Lire_Lang(QStringLiteral("Import2438mes"), {{"|1", "4"}}),
         "SELECT trim(c.CruLib), s.QtéCnt, s.PrixUn, trim(f.FouNom) FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
         "JOIN Entree e ON e.Cru_Id = c.Cru_Id JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6|29|Cave Martin,Latour|1|29|Cave Martin")},
        {"a note opening a quote never closed",
         (titres + france("Cave", "Gloria", 6, "Parker 95") + france("Cave", "Lagrange", 12, "\"Decant two hours, then") +
          france("Cave", "Talbot", 3, "fine") + france("Cave", "Latour", 4, "called \"the best\" by him"))
             .toUtf8(),
         3, 0, 1, 0, 0, Lire_Lang(QStringLiteral("Import2438mes"), {{"|1", "5"}}),
         "SELECT trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6,Talbot|3,Latour|4")},
        {"a note over two lines, as spreadsheets write it",
         (titres + france("Cave", "Gloria", 6, "\"Two\nlines\"") + france("Cave", "Latour", 1)).toUtf8(), 2, 0, 0, 1, 0,
         {}, "SELECT trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6,Latour|1")},
        {"rows of empty fields at the end",
         (titres + france("Cave", "Gloria", 6) + france("Cave", "Lagrange", 1) + QString(13, u';') + u'\n' +
          QString(13, u';') + u'\n' + QStringLiteral(";;;\n"))
             .toUtf8(),
         2, 0, 0, 0, 3, {}, "SELECT trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id ORDER BY s.Sol_Id",
         QStringLiteral("Gloria|6,Lagrange|1")},
        {"names ending in a no-break space, and in decomposed accents",
         (titres + ligne(QStringLiteral("France") + nbsp, rhone.normalized(QString::NormalizationForm_D), "Cave",
                         QStringLiteral("Gloria"), 6, "") +
          ligne(QStringLiteral("France"), rhone, "Cave", QStringLiteral("Latour"), 1, "") +
          ligne(QStringLiteral("Germany") + nbsp, QStringLiteral("Mosel"), "Cave" "\u00A0", nfd, 3, "") +
          ligne(QStringLiteral("Germany"), QStringLiteral("Mosel"), "Cave", longNom, 2, ""))
             .toUtf8(),
         4, 1, 0, 0, 0, {},
         "SELECT trim(p.PayLib), trim(t.TerLib), trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c ON c.Cru_Id = "
         "s.Cru_Id JOIN Pays p ON p.Pay_Id = s.Pay_Id JOIN Terroir t ON t.Ter_Id = s.Ter_Id ORDER BY s.Sol_Id",
         QStringLiteral("France|Rhône|Gloria|6,France|Rhône|Latour|1,Germany|Mosel|%1|5").arg(longNom)},
        {"a spreadsheet's Unicode text (UTF-16)",
         QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(unicode), 2, 0, 0, 0, 0, {},
         "SELECT trim(p.PayLib), trim(t.TerLib), trim(f.FouNom), trim(c.CruLib), s.QtéCnt FROM Solde s JOIN Cru c "
         "ON c.Cru_Id = s.Cru_Id JOIN Pays p ON p.Pay_Id = s.Pay_Id JOIN Terroir t ON t.Ter_Id = s.Ter_Id "
         "JOIN Entree e ON e.Cru_Id = c.Cru_Id JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id ORDER BY s.Sol_Id",
         QStringLiteral("Ελλάδα|Νάουσα|Κτήμα Κυρ-Γιάννη|Ράμνιστα|6,日本|山梨|Cave|甲州|2")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = CsvOctets(c.octets);
        // Each line, the titles' too, is counted once by the closing message.
        const int lignes = int(c.nom == cas[5].nom ? unicode.count(u'\n') : c.octets.count('\n'));
        EXPECT_EQ(1 + c.stockees + c.refusees + c.jointes + c.vides, lignes);
        ImpExp f;
        Ouvre(f, csv);
        ASSERT_EQ(f.lstData->count(), 14);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        if (c.refusees > 0)
            script.message(ui::vbNo, c.raison);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [&](const ui::ModalCall& m) {
            const auto compte = [&m](const char* cle, int n) {
                return m.text.contains(Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(n)}}));
            };
            EXPECT_TRUE(m.text.contains(
                Lire_Lang(QStringLiteral("Import2386mes"),
                          {{"|1", QString::number(c.stockees)}, {"|2", QString::number(c.fusionnees)}})))
                << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + u' ' + QString::number(c.refusees)));
            EXPECT_EQ(compte("Import2442mes", c.jointes), c.jointes > 0) << m.text.toStdString();
            EXPECT_EQ(compte("Import2444mes", c.vides), c.vides > 0) << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Rangees(QString::fromUtf8(c.requete)), c.rangees);
        EXPECT_EQ(Rangees("SELECT count(*) FROM Pays"), Rangees("SELECT count(DISTINCT Pay_Id) FROM Solde"));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
        OublieLignesStockees();
    }
}

}  // namespace
