// The code page of a list that is not all UTF-8: guessed as a reader of its
// languages would, asked where several pages read it, told where none does;
// never stored garbled without his choice.
#include <QtCore/QBuffer>
#include <QtCore/QStringEncoder>
#include <QtTest/QTest>
#include <iconv.h>

#include "ImportBase.h"
#include "ListeLue.h"
#include "import/Vraisemblance.h"

using namespace importtest;

namespace {

// The text in a code page, through the system's converter (not the program's).
QByteArray Ecrit(const char* page, const QString& texte)
{
    iconv_t cd = iconv_open(page, "UTF-8");
    EXPECT_NE(cd, iconv_t(-1)) << page;
    QByteArray entree = texte.toUtf8();
    QByteArray sortie(entree.size() * 4 + 16, '\0');
    char* e = entree.data();
    char* s = sortie.data();
    size_t ne = size_t(entree.size()), ns = size_t(sortie.size());
    EXPECT_NE(iconv(cd, &e, &ne, &s, &ns), size_t(-1)) << page << " " << texte.toStdString();
    iconv_close(cd);
    sortie.resize(sortie.size() - qsizetype(ns));
    return sortie;
}

QString Lu(PageDeCode page, const QByteArray& b)
{
    return DecodePage(page, b.constData(), b.size());
}

Devinette Devine(const QByteArray& octets)
{
    QByteArray b = octets;
    QBuffer f(&b);
    f.open(QIODevice::ReadOnly);
    return DevinePage(f);
}

// Lines of a list: country, region, wine (a name each); the titles in ASCII.
QString Liste(std::initializer_list<const char*> vins)
{
    QString t = QStringLiteral("Country;Region;Wine\n");
    for (const char* v : vins)
        t += QString::fromUtf8(v) + u'\n';
    return t;
}

struct CasPage {
    const char* nom;
    const char* iconv;  // the page it is written in
    QString texte;
    PageDeCode page;  // that page in the program's list
    bool sur;         // guessed without a question
};

// Names of the Far East holding Latin letters or digits, ASCII or full-width,
// in a word with the page's own writing.
std::vector<CasPage> CasLatinsExtremeOrient()
{
    using P = PageDeCode;
    return {
        {"Japanese, a name with a Latin letter, Shift-JIS", "CP932",
         Liste({"日本;山梨;マスカット・ベーリーA", "日本;山梨;甲州ワイン"}), P::Japonais, false},
        {"Japanese, a name with a Latin letter, EUC-JP", "EUC-JP",
         Liste({"日本;山形;ベーリーA樽熟成", "日本;長野;信州ワイン"}), P::JaponaisEuc, false},
        {"Japanese, full-width Latin letters and digits", "CP932",
         Liste({"日本;山梨;シャトーＡ２号", "日本;長野;ＮＡＧＡＮＯメルロー２０１８"}), P::Japonais, false},
        {"Chinese, a name with a Latin letter, GB18030", "GB18030",
         Liste({"中国;北京;张裕爱斐堡A级", "中国;山东;长城干白"}), P::ChinoisSimplifie, false},
        {"Chinese, full-width Latin letters and digits, GB18030", "GB18030",
         Liste({"中国;宁夏;贺兰山ＸＯ１号", "中国;河北;长城桑干酒庄"}), P::ChinoisSimplifie, false},
        {"Chinese, a name with Latin letters, Big5", "CP950", Liste({"台灣;台中;樹生酒莊VIP級", "中國;山東;長城干白"}),
         P::ChinoisTraditionnel, false},
        {"Korean, Hangul with a Latin letter", "CP949", Liste({"대한민국;영동;샤토마니A급", "대한민국;경산;포도주"}),
         P::Coreen, false},
    };
}

std::vector<CasPage> Cas()
{
    using P = PageDeCode;
    std::vector<CasPage> cas = {
        {"French", "CP1252",
         Liste({"France;Rhône;Côtes du Rhône Villages", "France;Bourgogne;Mâcon-Villages", "France;Loire;Crémant de Loire",
                "France;Bordeaux;Château Cœur de Pessac-Léognan", "France;Jura;Vin de paille à la ferme"}),
         P::Occidentale, true},
        {"French, a single Château and a Médoc", "CP1252", Liste({"France;Bordeaux;Château Lafite", "France;Médoc;Rouge"}),
         P::Occidentale, true},
        {"Spanish", "CP1252",
         Liste({"España;Rioja;Añada 2015", "España;Ribera del Duero;Reserva Pesquera", "España;Jerez;Fino Tío Pepe",
                "España;Galicia;Albariño Rías Baixas"}),
         P::Occidentale, true},
        {"German", "CP1252",
         Liste({"Deutschland;Württemberg;Trollinger Spätlese", "Österreich;Wachau;Grüner Veltliner",
                "Deutschland;Franken;Müller-Thurgau Großes Gewächs"}),
         P::Occidentale, true},
        {"Portuguese", "CP1252",
         Liste({"Portugal;Dão;Touriga Nacional", "Portugal;Alentejo;Vinho Regional Alentejano",
                "Portugal;Lisboa;Região de Colares", "Portugal;Douro;Quinta do Crasto Reserva"}),
         P::Occidentale, true},
        {"German and one Portuguese word", "CP1252",
         Liste({"Deutschland;Württemberg;Trollinger Spätlese", "Österreich;Wachau;Grüner Veltliner",
                "Portugal;Dão;Touriga Nacional"}),
         P::Occidentale, false},
        {"Hungarian", "CP1250",
         Liste({"Magyarország;Tokaj;Tokaji Hárslevelű", "Magyarország;Tokaj;Disznókő",
                "Magyarország;Eger;Kékfrankos Ősi", "Magyarország;Somló;Tűzkő Birtok"}),
         P::EuropeCentrale, false},
        {"Hungarian, its two long letters only", "CP1250", Liste({"Magyarország;Tokaj;Disznókő", "Magyarország;Eger;Kékfrankos Ősi"}),
         P::EuropeCentrale, false},
        {"Romanian", "CP1250",
         Liste({"România;Dealu Mare;Fetească Neagră", "România;Drăgăşani;Crâmpoşie Selecţionată",
                "România;Murfatlar;Roşu de Murfatlar"}),
         P::EuropeCentrale, false},
        {"Romanian, its a-breve alone", "CP1250", Liste({"România;Dealu Mare;Fetească Neagră", "România;Cotnari;Tămâioasă"}),
         P::EuropeCentrale, false},
        {"Turkish", "CP1254",
         Liste({"Türkiye;Kapadokya;Kavaklıdere Öküzgözü", "Türkiye;İzmir;Şişe Çankaya", "Türkiye;Trakya;Doluca Boğazkere"}),
         P::Turque, false},
        {"Turkish, dotless i and s-cedilla only", "CP1254", Liste({"Türkiye;İzmir;Kavaklıdere", "Türkiye;Ege;Şişe"}),
         P::Turque, false},
        {"Czech", "CP1250",
         Liste({"Česko;Morava;Ryzlink vlašský", "Česko;Mikulov;Pálava pozdní sběr", "Česko;Znojmo;Veltlínské zelené"}),
         P::EuropeCentrale, true},
        {"Slovak", "CP1250", Liste({"Slovensko;Malokarpatská;Frankovka modrá", "Slovensko;Tokaj;Ďurková Lipovina"}),
         P::EuropeCentrale, true},
        {"Polish", "CP1250", Liste({"Polska;Małopolska;Winnica Srebrna Góra", "Polska;Lubuskie;Białe półwytrawne"}),
         P::EuropeCentrale, true},
        {"Czech and Polish, ISO-8859-2", "ISO-8859-2",
         Liste({"Česko;Morava;Ryzlink vlašský", "Polska;Małopolska;Białe półwytrawne", "Slovensko;Nitra;Svätovavrinecké"}),
         P::EuropeCentraleIso, true},
        {"Romanian, ISO-8859-16", "ISO-8859-16", Liste({"România;Drăgășani;Crâmpoșie Selecționată"}), P::EuropeSudEst,
         false},
        {"Baltic", "CP1257", Liste({"Latvija;Kurzeme;Sabiles Vīna kalns", "Lietuva;Aukštaitija;Anykščių vynas"}),
         P::Balte, true},
        {"Russian", "CP1251", Liste({"Россия;Крым;Массандра", "Россия;Кубань;Фанагория Шардоне"}), P::Cyrillique, true},
        {"Russian, KOI8-R", "KOI8-R", Liste({"Россия;Крым;Массандра", "Россия;Кубань;Фанагория Шардоне"}), P::Koi8R,
         true},
        {"Ukrainian, KOI8-U", "KOI8-U", Liste({"Україна;Одеса;Шабо Ґрунт", "Україна;Крим;Інкерман Їжак"}), P::Koi8U,
         true},
        {"Russian, ISO-8859-5", "ISO-8859-5", Liste({"Россия;Крым;Массандра", "Россия;Кубань;Фанагория Шардоне"}),
         P::CyrilliqueIso, true},
        {"Greek", "CP1253", Liste({"Ελλάδα;Νάουσα;Ραμνίστα", "Ελλάδα;Σαντορίνη;Ασύρτικο Κτήμα"}), P::Grecque, true},
        {"Greek, ISO-8859-7", "ISO-8859-7", Liste({"Ελλάδα;Νάουσα;Κτήμα Άλφα", "Ελλάδα;Αμύνταιο;Ξινόμαυρο"}),
         P::GrecqueIso, true},
        {"Hebrew", "CP1255", Liste({"ישראל;גליל;יקב רמת הגולן", "ישראל;יהודה;יקב קסטל"}), P::Hebreu, true},
        {"Arabic", "CP1256", Liste({"لبنان;البقاع;شاتو كسارة", "لبنان;البقاع;شاتو موزار"}), P::Arabe, true},
        {"Thai", "CP874", Liste({"ประเทศไทย;เขาใหญ่;ไวน์แดง", "ประเทศไทย;หัวหิน;ไวน์ขาว"}), P::Thai, true},
        {"Chinese, GB18030", "GB18030", Liste({"中国;宁夏;贺兰山干红葡萄酒", "中国;山东;长城干白"}), P::ChinoisSimplifie,
         false},
        {"Chinese, Big5", "CP950", Liste({"台灣;台中;樹生酒莊葡萄酒", "中國;山東;長城干白"}), P::ChinoisTraditionnel,
         false},
        {"Japanese, Shift-JIS", "CP932", Liste({"日本;山梨;甲州ワイン", "日本;長野;シャトー・メルシャン"}), P::Japonais,
         false},
        {"Japanese, EUC-JP", "EUC-JP", Liste({"日本;山梨;甲州ワイン", "日本;長野;シャトー・メルシャン"}),
         P::JaponaisEuc, false},
        {"Korean", "CP949", Liste({"대한민국;영동;와인코리아 샤토마니", "대한민국;경산;포도주"}), P::Coreen, false},
        // Accents that a multi-byte page reads as a character of the Far East against a Latin word.
        {"French, accents starting words", "CP1252",
         Liste({"France;Bourgogne;Élise", "España;Castilla;Ávila", "Österreich;Wien;Ölberg"}), P::Occidentale, true},
        {"Spanish, accents before a word's last letter", "CP1252",
         Liste({"España;Toro;Bodegas Martín", "España;Galicia;Albariño", "España;Jerez;Tío Pepe"}), P::Occidentale,
         true},
    };
    for (CasPage& c : CasLatinsExtremeOrient())
        cas.push_back(std::move(c));
    return cas;
}

}  // namespace

// Each list written in each page offered: guessed right, or its page asked
// with the right one among the candidates; never a wrong page taken alone.
// The lists of the languages Windows-1252 serves, and those whose letters
// tell their page, are guessed without a question.
TEST(DevinePageTest, AListIsGuessedInItsPageOrAskedNeverTakenInAnother)
{
    for (const CasPage& c : Cas()) {
        SCOPED_TRACE(c.nom);
        const QByteArray octets = Ecrit(c.iconv, c.texte);
        ASSERT_EQ(Lu(c.page, octets), c.texte);
        const Devinette d = Devine(octets);
        ASSERT_FALSE(d.candidats.empty());
        // A page that reads the list as its own does (the same text) is as good.
        auto juste = [&](PageDeCode p) { return Lu(p, octets) == c.texte; };
        if (d.page) {
            EXPECT_TRUE(juste(*d.page)) << ClePage(*d.page) << ": " << Lu(*d.page, octets).toStdString();
            EXPECT_EQ(d.candidats.size(), 1u);
        } else {
            EXPECT_GT(d.candidats.size(), 1u);
            EXPECT_TRUE(std::any_of(d.candidats.cbegin(), d.candidats.cend(), juste));
        }
        if (c.sur) {
            EXPECT_TRUE(d.page.has_value()) << ClePage(d.candidats.front()) << " among " << d.candidats.size();
        }
    }
}

// A word of the Far East's writing with Latin letters beside it is a name;
// Latin letters around it, or a small one after a lone character of it, are a
// Latin word whose accents a multi-byte page read with the letter after them.
TEST(DevinePageTest, LatinLettersBesideTheFarEastsWritingMakeANameNotInsideALatinWord)
{
    using P = PageDeCode;
    const struct {
        P page;
        QString texte;  // read in the page
        bool vraisemblable;
    } cas[] = {
        {P::Japonais, QStringLiteral("マスカット・ベーリーA"), true},
        {P::Japonais, QStringLiteral("ワインBOX"), true},
        {P::Japonais, QStringLiteral("シャトーＡ２号"), true},
        {P::Japonais, QStringLiteral("ﾜｲﾝBOX"), true},
        {P::ChinoisSimplifie, QStringLiteral("张裕爱斐堡A级"), true},
        {P::ChinoisSimplifie, QStringLiteral("XO级"), true},
        {P::ChinoisSimplifie, QStringLiteral("贺兰山ＸＯ１号"), true},
        {P::ChinoisTraditionnel, QStringLiteral("樹生酒莊VIP級"), true},
        {P::Coreen, QStringLiteral("샤토마니A급"), true},
        {P::Coreen, QStringLiteral("DRC로마네콩티"), true},
        // Windows-1252 read in a multi-byte page.
        {P::ChinoisSimplifie, Lu(P::ChinoisSimplifie, Ecrit("CP1252", QStringLiteral("Château"))), false},
        {P::ChinoisSimplifie, Lu(P::ChinoisSimplifie, Ecrit("CP1252", QStringLiteral("CHÂTEAU"))), false},
        {P::ChinoisSimplifie, Lu(P::ChinoisSimplifie, Ecrit("CP1252", QStringLiteral("Élise"))), false},
        {P::ChinoisTraditionnel, Lu(P::ChinoisTraditionnel, Ecrit("CP1252", QStringLiteral("Médoc"))), false},
        {P::Japonais, Lu(P::Japonais, Ecrit("CP1252", QStringLiteral("Crémant"))), false},
        {P::Japonais, Lu(P::Japonais, Ecrit("CP1252", QStringLiteral("CÔTE"))), false},
        {P::Japonais, Lu(P::Japonais, Ecrit("CP1252", QStringLiteral("Ölberg"))), false},
        {P::Coreen, Lu(P::Coreen, Ecrit("CP1252", QStringLiteral("Ávila"))), false},
        {P::Coreen, Lu(P::Coreen, Ecrit("CP1252", QStringLiteral("CÂVA"))), false},
        // Another script against a Latin letter stays no language's.
        {P::Cyrillique, QStringLiteral("Chвteau"), false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << ClePage(c.page) << " " << c.texte.toStdString());
        ASSERT_FALSE(c.texte.contains(QChar(0xFFFD)));
        EXPECT_EQ(LectureVraisemblable(c.page, {QStringLiteral("Wine;") + c.texte}), c.vraisemblable);
    }
}

class ImpExpTestPages : public ImportBaseTest {
protected:
    // A list of the import's thirteen columns, a line per country;region;name:
    // the name is the appellation's (stored as written; a wine's loses its "Château").
    static QString Liste13(const QString& liste)
    {
        QString t = kTitres;
        int n = 0;
        for (const QString& l : liste.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList c = l.split(u';');
            t += c[0] + u';' + c[1] + u';' + c[2] + QStringLiteral(";Cave;Vin %1").arg(++n) +
                 QStringLiteral(";Rouge;Bouteille;2016;Cru;12,50;0;6;6\n");
        }
        return t;
    }
    static QString Vins(const QString& liste)
    {
        QStringList v;
        for (const QString& l : liste.split(u'\n', Qt::SkipEmptyParts).mid(1))
            v << l.section(u';', 2);
        return v.join(u',');
    }
};

// Run with no page chosen, every list stores its names as written, or nothing:
// the pages its lines show beyond doubt are read, several are asked about in
// words, and lists in pages not offered (or a line pasted from one) are told
// before anything is stored.
TEST_F(ImpExpTestPages, ARunStoresTheNamesAsWrittenOrNothing)
{
    struct Fichier {
        const char* nom;
        QByteArray octets;
        QString vins;
        bool stockee;  // stored without a question
    };
    std::vector<Fichier> listes;
    for (const CasPage& c : Cas()) {
        const QString t = Liste13(c.texte);
        listes.push_back({c.nom, Ecrit(c.iconv, t), Vins(c.texte), c.sur});
    }
    // Pages not offered: Vietnamese, Baltic and Nordic ISO pages.
    const QString vietnamien = Liste({"Việt Nam;Đà Lạt;Vang Đà Lạt", "Việt Nam;Ninh Thuận;Rượu vang đỏ"});
    listes.push_back({"Vietnamese, Windows-1258", Ecrit("CP1258", Liste13(vietnamien)), Vins(vietnamien), false});
    const QString balte = Liste({"Latvija;Kurzeme;Sabiles Vīna kalns", "Lietuva;Aukštaitija;Anykščių vynas"});
    listes.push_back({"Baltic, ISO-8859-13", Ecrit("ISO-8859-13", Liste13(balte)), Vins(balte), false});
    // Czech pasted in Windows-1250 into a UTF-8 list.
    const QString tcheque = Liste({"Česko;Morava;Ryzlink vlašský"});
    listes.push_back({"Windows-1250 lines in a UTF-8 list",
                      Liste13(Liste({"France;Rhône;Côte Rôtie"})).toUtf8() +
                          Ecrit("CP1250", Liste13(tcheque).section(u'\n', 1)),
                      QStringLiteral("Côte Rôtie,") + Vins(tcheque), true});
    const QString plusieurs = Lire_Lang(QStringLiteral("Import2586mes"), {{"|1", "@"}}).section(u'@', 0, 0);
    for (const Fichier& l : listes) {
        SCOPED_TRACE(l.nom);
        const ResultatImport r = ImporterFichier(Parametres(CsvOctets(l.octets)));
        if (r.lance) {
            EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App ORDER BY App_Id", u","_qs), l.vins)
                << Rangees("SELECT trim(AppLib) FROM App ORDER BY App_Id", u","_qs).toStdString();
            EXPECT_EQ(r.rejets, 0);
        } else {
            EXPECT_FALSE(l.stockee) << r.erreur.toStdString();
            EXPECT_FALSE(r.erreur.isEmpty());
            EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
            // Asked in words when several of the pages offered read it.
            const Devinette d = Devine(l.octets);
            if (!d.page && d.candidats.size() > 1) {
                EXPECT_TRUE(r.erreur.contains(plusieurs)) << r.erreur.toStdString();
            }
        }
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
    }
}

// A list of the Far East whose names hold Latin letters or digits goes
// through the window: its page taken, or chosen among those offered, and
// OK stores every name as written.
TEST_F(ImpExpTestPages, NamesOfTheFarEastWithLatinLettersAreStoredAsWritten)
{
    for (const CasPage& c : CasLatinsExtremeOrient()) {
        SCOPED_TRACE(c.nom);
        const QByteArray octets = Ecrit(c.iconv, Liste13(c.texte));
        ImpExp f;
        {
            ui::ModalScript aucun;
            Ouvre(f, CsvOctets(octets));
        }
        // Several pages read it: he takes its own, by keyboard.
        if (!f.Page)
            PageAuClavier(f, c.page);
        ASSERT_TRUE(f.Page.has_value());
        EXPECT_EQ(Lu(*f.Page, octets), Liste13(c.texte)) << ClePage(*f.Page);
        ASSERT_TRUE(f.btnValider->isEnabled());
        ValideFenetre(f);
        f.Unload();
        QStringList pays, regions;
        for (const QString& l : c.texte.split(u'\n', Qt::SkipEmptyParts).mid(1)) {
            if (!pays.contains(l.section(u';', 0, 0)))
                pays << l.section(u';', 0, 0);
            if (!regions.contains(l.section(u';', 1, 1)))
                regions << l.section(u';', 1, 1);
        }
        EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App ORDER BY App_Id", u","_qs), Vins(c.texte));
        EXPECT_EQ(Rangees("SELECT trim(TerLib) FROM Terroir ORDER BY Ter_Id", u","_qs), regions.join(u','));
        EXPECT_EQ(Rangees("SELECT trim(PayLib) FROM Pays WHERE Pay_Id IN (SELECT Pay_Id FROM Solde) ORDER BY Pay_Id",
                          u","_qs),
                  pays.join(u','));
        EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 6 * int(c.texte.count(u'\n') - 1));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
    }
}

// A list several pages read: Read the header takes none and shows the lines
// that differ as each candidate reads them, in a font that tells ş from ș;
// OK waits until he chooses (here by keyboard); the run then stores the
// names as written.
TEST_F(ImpExpTestPages, SeveralPagesReadingAListAreShownAndOneIsChosenByKeyboard)
{
    const QString texte = Liste13(Liste({"România;Drăgăşani;Crâmpoşie Selecţionată", "România;Dealu Mare;Fetească Neagră"}));
    const QString csv = CsvOctets(Ecrit("CP1250", texte));
    ImpExp f;
    {
        ui::ModalScript aucun;
        Ouvre(f, csv);
    }
    EXPECT_FALSE(f.Page.has_value());
    EXPECT_EQ(f.cbbCodage->currentIndex(), -1);
    EXPECT_EQ(f.cbbCodage->placeholderText(), Lire_Lang(QStringLiteral("Import2582lst")));
    EXPECT_EQ(f.lblApercu->text(), Lire_Lang(QStringLiteral("Import2584lab")));
    EXPECT_FALSE(f.btnValider->isEnabled());
    EXPECT_GE(f.lstApercu->font().pointSizeF(), 12.0);
    const auto comme = [](PageDeCode p, const char* region, const char* vin) {
        return Lire_Lang(QStringLiteral("Import2588lab"),
                         {{"|1", Lire_Lang(QString::fromLatin1(ClePage(p)))},
                          {"|2", QStringLiteral("România;%1;%2;Cave;Vin 1;Rouge;Bouteille;2016;Cru;12,50;0;6;6")
                                     .arg(QString::fromUtf8(region), QString::fromUtf8(vin))}});
    };
    QStringList montrees;
    for (int i = 0; i < f.lstApercu->count(); ++i)
        montrees << f.lstApercu->item(i)->text();
    EXPECT_TRUE(montrees.contains(comme(PageDeCode::EuropeCentrale, "Drăgăşani", "Crâmpoşie Selecţionată")))
        << montrees.join(u'\n').toStdString();
    EXPECT_TRUE(montrees.contains(comme(PageDeCode::EuropeSudEst, "Drăgășani", "Crâmpoșie Selecționată")))
        << montrees.join(u'\n').toStdString();
    // OK does nothing while none is chosen (no message either).
    {
        ui::ModalScript aucun;
        f.btnValider_Click();
        EXPECT_TRUE(aucun.done());
    }
    // Tab from the separator, then the arrows down to Central European.
    f.show();
    QApplication::setActiveWindow(&f);
    f.cbbSep->setFocus();
    QTest::keyClick(f.cbbSep, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.cbbCodage);
    for (int i = -1; i < int(PageDeCode::EuropeCentrale); ++i)
        QTest::keyClick(f.cbbCodage, Qt::Key_Down);
    ASSERT_EQ(f.Page, PageDeCode::EuropeCentrale);
    EXPECT_TRUE(f.btnValider->isEnabled());
    EXPECT_EQ(f.lblApercu->text(), Lire_Lang(QStringLiteral("Import2496lab")));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
    ValideFenetre(f);
    f.Unload();
    EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App ORDER BY App_Id", u","_qs),
              QStringLiteral("Crâmpoşie Selecţionată,Fetească Neagră"));
    EXPECT_EQ(Rangees("SELECT trim(TerLib) FROM Terroir ORDER BY Ter_Id", u","_qs),
              QStringLiteral("Drăgăşani,Dealu Mare"));
}

// A list in Unicode read after one several pages read, its page chosen or
// not: the code-page box shows what reads it, greyed, with the preview's
// words and OK as when it is read first, in each language; never the
// question of the list before.
TEST_F(ImpExpTestPages, AUnicodeListReadAfterOneAskedAboutShowsWhatReadsIt)
{
    const struct {
        const char* nom;
        QByteArray octets;
    } demandees[] = {
        {"Windows-1250, Romanian", Ecrit("CP1250", Liste13(Liste({"România;Drăgăşani;Crâmpoşie Selecţionată",
                                                                  "România;Dealu Mare;Fetească Neagră"})))},
        {"ISO-8859-16, Romanian",
         Ecrit("ISO-8859-16", Liste13(Liste({"România;Drăgășani;Crâmpoșie Selecționată"})))},
    };
    const QString unicode = Liste13(Liste({"France;Rhône;Côte Rôtie", "España;Rioja;Añada"}));
    const struct {
        const char* nom;
        QByteArray octets;
        const char* montre;  // the box's text
    } suivantes[] = {
        {"UTF-8", unicode.toUtf8(), "Unicode (UTF-8)"},
        {"UTF-16 with its mark",
         QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(unicode),
         "Unicode (UTF-16)"},
    };
    // What the window shows of the code page once a list's header is read.
    struct Vu {
        QString boite;
        bool active;
        QImage image;
        QString apercu;
        int lignes;
        bool ok;
        bool operator==(const Vu&) const = default;
    };
    const auto vu = [](ImpExp& w) {
        return Vu{testsupport::TexteFermee(w.cbbCodage),
                  w.cbbCodage->isEnabled(),
                  w.cbbCodage->grab().toImage(),
                  w.lblApercu->text(),
                  int(w.lstApercu->count()),
                  w.btnValider->isEnabled()};
    };
    const QString suivante = folder->file(QStringLiteral("unicode.csv"));
    for (const char* langue : kLangues) {
        EnLangue(langue);
        const QString question = Lire_Lang(QStringLiteral("Import2582lst"));
        for (const auto& s : suivantes) {
            QFile f(suivante);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(s.octets);
            f.close();
            // Read first: what the window shows of it.
            Vu seule;
            {
                ImpExp w;
                ui::ModalScript aucun;
                Ouvre(w, suivante);
                EXPECT_TRUE(aucun.done());
                seule = vu(w);
                w.Unload();
            }
            EXPECT_EQ(seule.boite.toStdString(), s.montre);
            EXPECT_FALSE(seule.active);
            EXPECT_EQ(seule.apercu, Lire_Lang(QStringLiteral("Import2496lab")));
            EXPECT_TRUE(seule.ok);
            for (const auto& d : demandees) {
                for (const bool choisie : {false, true}) {
                    SCOPED_TRACE(testing::Message() << langue << ", " << d.nom << (choisie ? ", chosen" : "")
                                                    << ", then " << s.nom);
                    ImpExp w;
                    ui::ModalScript aucun;
                    Ouvre(w, CsvOctets(d.octets));
                    ASSERT_FALSE(w.Page.has_value()) << "not asked";
                    ASSERT_TRUE(w.cbbCodage->isEnabled());
                    ASSERT_EQ(testsupport::TexteFermee(w.cbbCodage), question);
                    if (choisie) {
                        testsupport::ChoixUtilisateur(w.cbbCodage, 0);
                        ASSERT_TRUE(w.Page.has_value());
                    }
                    // The next list named, its header read.
                    w.txtCSV->setText(suivante);
                    w.btnAct->click();
                    EXPECT_TRUE(aucun.done());
                    const Vu ensuite = vu(w);
                    EXPECT_EQ(ensuite.boite.toStdString(), seule.boite.toStdString());
                    EXPECT_EQ(ensuite.active, seule.active);
                    EXPECT_TRUE(ensuite == seule) << "drawn or told otherwise";
                    EXPECT_FALSE(w.Page.has_value());
                    w.Unload();
                }
            }
        }
    }
}

// Windows-1250 lists whose Hungarian names read in Western too (ő as õ, ű as
// û): OK is offered only once the page is Central European or chosen.
TEST_F(ImpExpTestPages, AHungarianListIsNeverStoredInWestern)
{
    const auto ligne = [](const char* vin) {
        return QStringLiteral("France;Bordeaux;App;Fou;%1;Rouge;Bouteille;2015;Grand cru;12,50;0;6;6\n")
            .arg(QString::fromUtf8(vin));
    };
    QString francais;
    for (int i = 0; i < 600; ++i)
        francais += ligne(qPrintable(QStringLiteral("Château Pétrus %1").arg(i)));
    struct Cas {
        const char* nom;
        QString lignes;
    } cas[] = {
        {"French wines first, one Hungarian", ligne("Château Margaux") + ligne("Côte Rôtie") + ligne("Pouilly-Fumé") +
                                                   ligne("Crémant d'Alsace") + ligne("Mâcon") + ligne("Disznókő Tokaji")},
        {"600 French wines, then Hungarian ones", francais + ligne("Tokaji Hárslevelű") + ligne("Kékfrankos Ősi")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = CsvOctets(EncodePage(PageDeCode::EuropeCentrale, kTitres + c.lignes));
        ImpExp f;
        Ouvre(f, csv);
        EXPECT_TRUE(f.Page == PageDeCode::EuropeCentrale || !f.btnValider->isEnabled())
            << "shown in " << (f.Page ? ClePage(*f.Page) : "UTF-8") << ", OK offered";
        f.Unload();
    }
}


// A page whose characters take two or four bytes may end one with the byte
// of '|': a list separated by it keeps such names whole in their fields.
TEST_F(ImpExpTestPages, ABarSeparatedListInAMultiBytePageKeepsItsNamesWhole)
{
    const struct {
        const char* iconv;
        PageDeCode page;
        const char* noms[2];  // each ends a character with the byte 0x7C
    } cas[] = {{"CP932", PageDeCode::Japonais, {"弓削ワイナリー", "倒木の赤"}},
               {"CP950", PageDeCode::ChinoisTraditionnel, {"四季酒莊", "嚐鮮紅酒"}},
               {"GB18030", PageDeCode::ChinoisSimplifie, {"億利干红", "亅山酒庄"}}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.iconv);
        QString t = QString(kTitres).replace(u';', u'|');
        for (const char* nom : c.noms)
            t += QStringLiteral("日本|山梨|%1|Cave|Vin|Rouge|Bouteille|2016|Cru|12,50|0|6|6\n").arg(QString::fromUtf8(nom));
        const QByteArray octets = Ecrit(c.iconv, t);
        // More bars than the columns' separators: some end a name's characters.
        ASSERT_GT(octets.count('|'), 3 * 12);
        ParametresImport p = Parametres(CsvOctets(octets));
        p.separateur = '|';
        p.page = c.page;
        // A name cut in two leaves the fields after it shifted: nothing is asked of a whole line.
        DialoguesImport d;
        d.demande = [](const QString& libelle, QString&) {
            ADD_FAILURE() << "asked " << libelle.toStdString();
            return false;
        };
        ui::ModalScript script;
        const ResultatImport r = ImporterFichier(p, d);
        ASSERT_TRUE(r.lance) << r.erreur.toStdString();
        EXPECT_EQ(r.rejets, 0);
        EXPECT_EQ(Rangees("SELECT trim(AppLib) FROM App ORDER BY App_Id", u","_qs),
                  QString::fromUtf8(c.noms[0]) + u',' + QString::fromUtf8(c.noms[1]));
        Vide({"Entree", "Solde", "ClaVin", "Cru", "App", "Terroir", "Pays", "Fournisseur"});
    }
}
