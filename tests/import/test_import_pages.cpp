// The code page of a list that is not all UTF-8: guessed as a reader of its
// languages would, asked where several pages read it, told where none does;
// never stored garbled without his choice.
#include <QtCore/QBuffer>
#include <QtTest/QTest>
#include <iconv.h>

#include "ImportBase.h"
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

std::vector<CasPage> Cas()
{
    using P = PageDeCode;
    return {
        {"French", "CP1252",
         Liste({"France;Rhône;Côtes du Rhône Villages", "France;Bourgogne;Mâcon-Villages", "France;Alsace;Crémant d'Alsace",
                "France;Bordeaux;Château Cœur de Pessac-Léognan", "France;Jura;Vin de paille à l'ancienne"}),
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
    };
}

}  // namespace

// Each list written in each page offered: guessed right, or its page asked
// with the right one among the candidates; never a wrong page taken alone.
// The lists of the languages Windows-1252 serves, and those whose letters
// tell their page, are guessed without a question.
TEST(PagesTest, AListIsGuessedInItsPageOrAskedNeverTakenInAnother)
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
