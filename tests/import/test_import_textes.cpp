// A list's texts through the window: read in its code page, its names stored
// as written and every change logged.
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

// A list that is not all UTF-8: its bytes cannot tell its code page. Read
// the header shows its lines (those beyond ASCII first) in the code page
// guessed, chosen first in the list of code pages; each one he chooses shows
// them anew, nothing stored; the run reads the list in the one shown, and
// stores its names as written. Lines a code page leaves undefined are told
// in words, before anything is stored.
TEST_F(ImpExpTest, AListIsReadInTheCodePageItsLinesShowAndWereChosenIn)
{
    const QByteArray titres = kTitres.toUtf8();
    auto ligne = [](const QByteArray& pays, const QByteArray& region, const QByteArray& vin,
                    const QByteArray& prix = "12,50") {
        return pays + ";" + region + ";Cru;Cave;" + vin + ";Rouge;Bouteille;2016;Cru;" + prix + ";0;6;6\n";
    };
    using P = PageDeCode;
    const struct {
        const char* nom;
        QByteArray octets;
        std::optional<P> devinee;  // none: several pages read it, none taken
        P page;
        const char* vins;  // as written, in the file's order
    } cas[] = {
        {"Hungarian, Windows-1250",
         titres + ligne("Magyarorsz\xE1g", "Tokaj", "Tokaji H\xE1rslevel\xFB") +
             ligne("Magyarorsz\xE1g", "Tokaj", "Diszn\xF3k\xF5") +
             ligne("Magyarorsz\xE1g", "Soml\xF3", "T\xFBzk\xF5 Birtok"),
         P::EuropeCentrale, P::EuropeCentrale, "Tokaji Hárslevelű,Disznókő,Tűzkő Birtok"},
        {"Romanian, Windows-1250",
         titres +
             ligne("Rom\xE2nia",
                   "Dr\xE3g\xE3\xBA"
                   "ani",
                   "Cr\xE2mpo\xBAie Selec\xFEionat\xE3") +
             ligne("Rom\xE2nia", "Dealu Mare", "Feteasc\xE3 Neagr\xE3"),
         std::nullopt, P::EuropeCentrale, "Crâmpoşie Selecţionată,Fetească Neagră"},
        {"Latvian and Lithuanian, Windows-1257",
         titres + ligne("Latvija", "Kurzeme", "Sabiles V\xEEna kalns") +
             ligne("Lietuva", "Auk\xF0taitija", "Anyk\xF0\xE8i\xF8 vynas"),
         P::Balte, P::Balte, "Sabiles Vīna kalns,Anykščių vynas"},
        {"Czech without its own letters, Windows-1250",
         titres + ligne("\xC8"
                        "esko",
                        "Morava",
                        "Tram\xEDn \xE8"
                        "erven\xFD"),
         P::EuropeCentrale, P::EuropeCentrale, "Tramín červený"},
        {"Scottish Gaelic, Windows-1252",
         titres + ligne("Scotland", "Jura", "Isle of Jura T\xF9rs") +
             ligne("Scotland", "Mull", "Ledaig S\xECnnsreachd 16"),
         P::EuropeCentrale, P::Occidentale, "Isle of Jura Tùrs,Ledaig Sìnnsreachd 16"},
        {"ISO-8859-15",
         titres + ligne("France", "Loire",
                        "C\xBDur de Cuv\xE9"
                        "e",
                        "12,50 \xA4"),
         P::OccidentaleEuro, P::OccidentaleEuro, "Cœur de Cuvée"},
        {"Cyrillic, Windows-1251",
         titres +
             ligne("\xD0\xEE\xF1\xF1\xE8\xFF", "\xCA\xF0\xFB\xEC", "\xCC\xE0\xF1\xF1\xE0\xED\xE4\xF0\xE0"),
         P::Cyrillique, P::Cyrillique, "Массандра"},
        {"Greek, Windows-1253",
         titres + ligne("\xC5\xEB\xEB\xDC\xE4\xE1", "\xCD\xDC\xEF\xF5\xF3\xE1",
                        "\xD1\xE1\xEC\xED\xDF\xF3\xF4\xE1"),
         P::Grecque, P::Grecque, "Ραμνίστα"},
        {"Mac Roman", titres + ligne("France", "Rh\x99ne", "C\x99te-R\x99tie"), P::MacRoman, P::MacRoman,
         "Côte-Rôtie"},
        {"a line of Windows-1250 pasted in a UTF-8 list",
         titres + ligne("France", "Rh\xC3\xB4ne", "C\xC3\xB4te") +
             ligne("Polska", "Ma\xB3opolska", "Winnica"),
         P::EuropeCentrale, P::EuropeCentrale, "Côte,Winnica"},
        {"UTF-16 without its mark",
         [&] {
             const QString t = QString::fromUtf8(titres + ligne("Österreich", "Wachau", "Grüner Veltliner"));
             return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
         }(),
         P::Utf16LE, P::Utf16LE, "Grüner Veltliner"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QStringList vins = QString::fromUtf8(c.vins).split(u',');
        const QString csv = CsvOctets(c.octets);
        ImpExp f;
        {
            ui::ModalScript aucun;
            Ouvre(f, csv);
        }
        ASSERT_TRUE(f.cbbCodage->isEnabled());
        const int devinee = c.devinee ? int(*c.devinee) : -1;
        EXPECT_EQ(f.cbbCodage->currentIndex(), devinee) << f.cbbCodage->currentText().toStdString();
        EXPECT_EQ(f.cbbCodage->count(), kNbPages);
        // Chosen by keyboard: Tab from the separator, then the arrows.
        f.show();
        QApplication::setActiveWindow(&f);
        f.cbbSep->setFocus();
        QTest::keyClick(f.cbbSep, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), f.cbbCodage);
        for (int i = devinee; i != int(c.page); i += int(c.page) > devinee ? 1 : -1)
            QTest::keyClick(f.cbbCodage, int(c.page) > devinee ? Qt::Key_Down : Qt::Key_Up);
        // His lines as he wrote them, beyond ASCII first; nothing stored.
        ASSERT_GE(f.lstApercu->count(), 1);
        EXPECT_TRUE(f.lstApercu->item(0)->text().contains(vins.last()) ||
                    f.lstApercu->item(0)->text().contains(vins.first()))
            << f.lstApercu->item(0)->text().toStdString();
        EXPECT_EQ(f.Page, c.page);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 0")))
                << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru ORDER BY Cru_Id"), vins.join(u','));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
    }

    // A list all in UTF-8 has no code page to choose.
    {
        ImpExp f;
        Ouvre(f, CsvOctets(titres + ligne("France", "Rh\xC3\xB4ne", "C\xC3\xB4te")));
        EXPECT_FALSE(f.cbbCodage->isEnabled());
        EXPECT_EQ(f.cbbCodage->currentText(), Lire_Lang(QStringLiteral("Import2492lst")));
        EXPECT_EQ(f.lstApercu->count(), 0);
        EXPECT_FALSE(f.Page.has_value());
        f.Unload();
    }

    // Bytes no code page offered reads: told when its header is read, and,
    // read in one chosen, when it is run, naming a line and the code page.
    const QString csv = CsvOctets(titres + ligne("France", "Bordeaux", "Ch\x81\x8Dteau"));
    QString lu;
    for (const char o : QByteArray("Ch\x81\x8Dteau"))
        lu += vb::FromCp1252(static_cast<unsigned char>(o));
    const QString raison =
        Lire_Lang(QStringLiteral("Import2432mes"),
                  {{"|1", "2"}, {"|2", lu}, {"|3", Lire_Lang(QStringLiteral("Import2472lst"))}});
    ImpExp f;
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2580mes")));
    Ouvre(f, csv);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(f.lstData->count(), 0);
    f.Unload();
    ParametresImport p = Parametres(csv);
    p.page = PageDeCode::Occidentale;
    const ResultatImport r = ImporterFichier(p);
    EXPECT_FALSE(r.lance);
    EXPECT_TRUE(r.erreur.contains(raison)) << r.erreur.toStdString();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
}

// A wine lover's list as he wrote it, through the window: a name in its own
// letters keeps them and its apostrophes (its title and article apart only
// where it reads back the same), one written in capitals is capitalised, and
// every change the import makes is named in the log. The second run finds
// every name again; the report shows the country "USA" as written.
TEST_F(ImpExpTest, NamesGoInAsWrittenAndChangesAreLogged)
{
    const struct {
        const char *pays, *fournisseur, *vin;
        const char *fournisseurGarde, *vinAffiche;  // as the program writes them
    } cas[] = {
        {"USA", "Opus One Winery", "Opus One", "Opus One Winery", "Opus One"},
        {"France", "DRC", "Château d'Yquem", "DRC", "Château d'Yquem"},
        {"France", "E. Guigal", "Château l'Évangile", "E. Guigal", "Château l'Évangile"},
        {"Portugal", "Taylor's", "Taylor's 20 Year Old Tawny", "Taylor's", "Taylor's 20 Year Old Tawny"},
        {"Italia", "CA' DEL BOSCO", "Ca' del Bosco", "Ca' del Bosco", "Ca' del Bosco"},
        {"France", "Cave Martin", "CHATEAU LA TOUR BLANCHE", "Cave Martin", "Chateau la Tour Blanche"},
    };
    QString lignes = kTitres;
    for (const auto& c : cas)
        lignes += QStringLiteral("%1;Ouest;Ouest;%2;%3;Rouge;Bouteille;2015;Cru;45;0;6;6\n")
                      .arg(QString::fromUtf8(c.pays), QString::fromUtf8(c.fournisseur), QString::fromUtf8(c.vin));
    // A region and an appellation in capitals, as the wine of their line.
    lignes.replace(QStringLiteral("France;Ouest;Ouest;Cave Martin"),
                   QStringLiteral("France;BORDEAUX;CÔTES DE BOURG;Cave Martin"));
    const QString csv = Csv(lignes);
    for (const bool encore : {false, true}) {
        SCOPED_TRACE(encore ? "again" : "first");
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        if (encore)
            script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2396mes")));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", "6"}, {"|2", encore ? "6" : "0"}}));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
    }
    // One wine and one supplier a name, each as the program writes it.
    QStringList vins, fournisseurs;
    for (const QVariantList& v : gCnx->Query(QStringLiteral("SELECT T.TitLib, A.ArtLib, C.CruLib FROM Cru C JOIN Titre T "
                                                            "ON T.Tit_Id = C.Tit_Id JOIN Art A ON A.Art_Id = C.Art_Id "
                                                            "ORDER BY C.Cru_Id"))) {
        QStringList t{v[0].toString(), v[1].toString(), v[2].toString()};
        for (QString& x : t)
            RestoreApos(x);
        vins << NomCompletVin(t[0], t[1], t[2]);
    }
    for (const QVariantList& v : gCnx->Query(QStringLiteral("SELECT FouNom FROM Fournisseur ORDER BY Fou_Id"))) {
        QString t = v[0].toString().trimmed();
        RestoreApos(t);
        fournisseurs << t;
    }
    QStringList vinsAttendus, fournisseursAttendus;
    for (const auto& c : cas) {
        vinsAttendus << QString::fromUtf8(c.vinAffiche);
        if (!fournisseursAttendus.contains(QString::fromUtf8(c.fournisseurGarde)))
            fournisseursAttendus << QString::fromUtf8(c.fournisseurGarde);
    }
    EXPECT_EQ(vins, vinsAttendus);
    EXPECT_EQ(fournisseurs, fournisseursAttendus);
    EXPECT_EQ(Rangees("SELECT trim(TerLib) FROM Terroir WHERE trim(TerLib) <> 'Ouest'"),
              QStringLiteral("Bordeaux"));
    EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App WHERE trim(AppLib) <> 'Ouest'"),
              QString::fromUtf8("Côtes de Bourg"));
    // The log names the names the import changed, and no other.
    QFile log(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(log.readAll());
    EXPECT_EQ(journal.count(QStringLiteral("#-- ")), 5) << journal.toStdString();
    const auto change = [](int ligne, const char* champ, const char* ecrit, const char* garde) {
        return Lire_Lang(QStringLiteral("Import2158mes"),
                         {{"|1", QString::number(ligne)},
                          {"|2", Lire_Lang(QStringLiteral("Import2400mes"), {{"|1", Lire_Lang(QString::fromLatin1(champ))},
                                                                             {"|2", QString::fromUtf8(ecrit)},
                                                                             {"|3", QString::fromUtf8(garde)}})}});
    };
    EXPECT_TRUE(journal.contains(change(6, "Import0772lst", "CA' DEL BOSCO", "Ca' del Bosco"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(change(7, "Import0064lst", "CHATEAU LA TOUR BLANCHE", "Chateau la Tour Blanche")));
    EXPECT_TRUE(journal.contains(change(7, "Import0786lst", "BORDEAUX", "Bordeaux")));
    EXPECT_TRUE(journal.contains(change(7, "Import0060lst", "CÔTES DE BOURG", "Côtes de Bourg")));

    // The stock report (its printout and workbook write its rows): the country as written.
    gModeEtat = QStringLiteral("0");
    qqEtat_Std(9);
    QStringList pays;
    for (int32_t i = 1; i <= gNbLignesEtat; ++i)
        if (!pays.contains(gLignesEtat(i).PayLib.trimmed()))
            pays << gLignesEtat(i).PayLib.trimmed();
    pays.sort();
    EXPECT_EQ(pays, (QStringList{"France", "Italia", "Portugal", "USA"}));
}

}  // namespace
