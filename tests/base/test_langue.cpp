#include <QtCore/QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/profile/Profile.h"

using testsupport::FrameTest;

namespace {

// A section of the main window holding n texts.
QByteArray ClesPrincipale(int n)
{
    QByteArray s = "[Fvadu1]\n";
    for (int i = 1; i <= n; ++i)
        s += QByteArray::number(i).rightJustified(4, '0') + "lab=Text\n";
    return s;
}

class LangueTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        const QByteArray long254(254, 'x');
        const QByteArray long300(300, 'y');
        const QByteArray long400(400, 'z');
        folder->write("Test.lang", "[Lang]\n0468tit=Vadu\n"
                                   "[Fvadu11]\n0650mes=Delete |1 bottles of |2? (|1)\n0652mes=Second\n"
                                   "0654mes=\n0656lab=|1\n"
                                   "[fvadu21]\n0100LAB=  Trimmed value  \n"
                                   "[Long]\n0001lab=" +
                                       long254 + "\n0002lab=" + long300 + "\n0003mes=\"" + long400 +
                                       " then: sudo chmod +t |1\"\n"
                                       "[Mdb2]\n0001boo=True\n" + ClesPrincipale(1000));
        gFicLang = folder->file("Test.lang");
        strFormTrt = "Lang";
        gRapportCleManquante = true;
        gModeDev = false;  // a development build words the report otherwise
    }
    void TearDown() override
    {
        gRapportCleManquante = false;
        FrameTest::TearDown();
    }
};

TEST_F(LangueTest, SectionsAndCurrentSection)
{
    struct Cas {
        const char* cle;
        const char* avant;
        const char* attendu;
        const char* apres;
    };
    const Cas cas[] = {
        {"Fvadu110652mes", "Lang", "Second", "Fvadu11"},  // long key sets the section
        {"0652mes", "Fvadu11", "Second", "Fvadu11"},      // short key reuses it
        {"Lang0468tit", "Fvadu11", "Vadu", "Lang"},
        {"FVadu210100lab", "Lang", "Trimmed value", "FVadu21"},  // sections and keys ignore case
        {"0468tit", "Lang", "Vadu", "Lang"},                     // seven characters: current section
    };
    for (const Cas& c : cas) {
        strFormTrt = c.avant;
        EXPECT_EQ(Lire_Lang(c.cle), c.attendu) << c.cle;
        EXPECT_EQ(strFormTrt, c.apres) << c.cle;
    }
}

TEST_F(LangueTest, Placeholders)
{
    EXPECT_EQ(Lire_Lang("Fvadu110650mes", {{"|1", "12"}, {"|2", "Margaux"}}),
              "Delete 12 bottles of Margaux? (12)");
    // A value holding its own placeholder is inserted once, as it stands.
    EXPECT_EQ(Lire_Lang("Fvadu110656lab", {{"|1", "a|1b"}}), "a|1b");
    // A later pair applies to values inserted by an earlier one.
    EXPECT_EQ(Lire_Lang("Fvadu110656lab", {{"|1", "x|2"}, {"|2", "y"}}), "xy");
}

TEST_F(LangueTest, MissingKeysGiveABlankAndAreReported)
{
    ui::ModalScript script;
    script
        .message(ui::vbOK, "Missing 0654mes in LANG file\r\nForm = Fvadu11. Please send it to Author.\r\n"
                           "You can modify LANG file.")
        .message(ui::vbOK, "Param Error strFormTrt = \"");
    EXPECT_EQ(Lire_Lang("Fvadu110654mes"), " ");  // empty value counts as missing
    EXPECT_EQ(Lire_Lang("Fvadu119999mes"), " ");  // the next ones are logged, not shown
    EXPECT_EQ(Lire_Lang("   0650mes"), "");  // blank section
    EXPECT_EQ(strFormTrt, "   ");

    gRapportCleManquante = false;
    strFormTrt = "Lang";
    EXPECT_EQ(Lire_Lang("Nowhere0001lab"), " ");  // no report before the splash window
    gFicLang = folder->file("Absent.lang");
    EXPECT_EQ(Lire_Lang("Lang0468tit"), " ");
}

TEST_F(LangueTest, LongValuesAreReadWhole)
{
    EXPECT_EQ(Lire_Lang("Long0001lab"), QString(254, 'x'));
    EXPECT_EQ(Lire_Lang("Long0002lab"), QString(300, 'y'));
    // Its quotes dropped, its placeholder far past the 254th character replaced.
    EXPECT_EQ(Lire_Lang("LONG0003MES", {{"|1", "/srv/caves"}}).toStdString(),
              std::string(400, 'z') + " then: sudo chmod +t /srv/caves");
}

// Every text of the shipped files reads through the program's reader as the
// file holds it (after "=", trimmed, without its quotes), in each language.
TEST_F(LangueTest, EveryShippedTextReadsAsTheFileHoldsIt)
{
    for (const char* langue : {"English", "French", "Spanish"}) {
        gFicLang = testsupport::dataDir() + "/" + langue + ".lang";
        QFile f(gFicLang);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << langue;
        QString section;
        int textes = 0;
        for (const QString& ligne : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString t = ligne.trimmed();
            if (t.startsWith(u'[')) {
                section = t.mid(1, t.indexOf(u']') - 1);
                continue;
            }
            const qsizetype egal = t.indexOf(u'=');
            if (t.startsWith(u';') || egal <= 0)
                continue;
            const QString cle = t.left(egal).trimmed();
            QString attendu = t.mid(egal + 1).trimmed();
            if (attendu.size() >= 2 && (attendu.front() == u'"' || attendu.front() == u'\'') &&
                attendu.back() == attendu.front())
                attendu = attendu.mid(1, attendu.size() - 2);
            // Keys of four digits and a kind go through Lire_Lang; the window
            // names and the sample's texts through the reader it stands on.
            const QString lu = cle.size() == 7 ? Lire_Lang(section + cle)
                                               : profile::GetPrivateProfileString(section, cle, {}, gFicLang);
            EXPECT_EQ(lu.toStdString(), attendu.toStdString()) << langue << " [" << section.toStdString() << "] " << cle.toStdString();
            ++textes;
        }
        EXPECT_GT(textes, 0) << langue;
    }
}

TEST(LangBool, TrueFalseAndNumbers)
{
    const std::pair<const char*, bool> cas[] = {
        {"True", true},   {"TRUE", true}, {"true", true}, {"-1", true},   {"2", true}, {"0.5", true},
        {"False", false}, {"0", false},   {" ", false},   {"yes", false}, {"", false},
    };
    for (auto [texte, attendu] : cas)
        EXPECT_EQ(LangBool(texte), attendu) << texte;
}

TEST(LireRes, IdsAndPairs)
{
    EXPECT_EQ(LireRes(33), "Access Error : bad install or files deleted");
    EXPECT_EQ(LireRes(31), "Erreur : logiciel mal installé ou fichiers manquants");
    EXPECT_EQ(LireRes(38), "Error: programari mal instal.lat o arxius que falten");
    EXPECT_EQ(LireRes(39), " ");
    EXPECT_TRUE(LireRes(1).endsWith("vaduko.zip"));
    EXPECT_TRUE(LireRes(2).startsWith("MDAC : "));
    EXPECT_TRUE(LireRes(2).endsWith(" "));
    const char* aides[] = {"vadufr.zip", "vadusp.zip", "vaduen.zip", "vaduen.zip",
                           "vadufr.zip", "vadufr.zip", "vaduen.zip", "vadusp.zip"};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(LireRes(int16_t(321 + i)).endsWith(aides[i])) << 321 + i;
}

TEST(LireRes, LanguageIndexAndCode)
{
    const struct {
        const char* langue;
        int indice;
        const char* code;
    } cas[] = {{"French", 1, "fr"},     {"Spanish", 2, "es"},    {"English", 3, "en"}, {"German", 4, "de"},
               {"Portuguese", 5, "pt"}, {"Italian", 6, "it"},    {"Dutch", 7, "nl"},   {"Catalan", 8, "ca"},
               {"Polish", 3, "en"},     {"", 3, "en"}};
    const QString avant = gLangue;
    for (const auto& c : cas) {
        gLangueChoix = gLangue = c.langue;
        EXPECT_EQ(IndiceLangueRes(), c.indice) << c.langue;
        EXPECT_EQ(CodeLangue(), c.code) << c.langue;
        // A label's colon: French sets it off with a space, the others do not.
        EXPECT_EQ(DeuxPoints(), QLatin1String(c.indice == 1 ? " :" : ":")) << c.langue;
    }
    gLangue = avant;
}

TEST(NomLangue, Table)
{
    const std::pair<int, const char*> cas[] = {
        {0x040C, "French"},
        {0x140C, "French"},
        {0x180C, ""},
        {0x0C0A, "Spanish"},
        {0x4C0A, "Spanish"},
        {0x500A, ""},
        {0x0409, "English"},
        {0x2C09, "English"},
        {0x3009, ""},
        {0x0401, "Araabic"},
        {0x4001, "Araabic"},
        {0x0417, ""},
        {0x0420, ""},
        {0x0428, ""},
        {0x1404, ""},
        {0x1004, "Chinese"},
        {0x0000, "Language_Neutral"},
        {0x0400, "Default Language"},
        {0x0816, "Portuguese"},
        {0x0C1A, "Serbian"},
        {0x0438, "Faeroese"},
        {0x0407, "German"},
        {0x1407, "German"},
    };
    for (auto [id, nom] : cas)
        EXPECT_EQ(NomLangue(int16_t(id)), nom) << std::hex << id;
    EXPECT_EQ(NomLangue(int16_t(-1)), "");
    EXPECT_EQ(NomLangue(static_cast<int16_t>(0x8409)), "");
}

TEST_F(LangueTest, AFileLackingMostTextsOfTheMainWindowIsNotUsable)
{
    // Measured against the fullest file of the folder (the program's own, 1000 texts here).
    struct Cas {
        QByteArray contenu;
        bool utilisable;
    };
    const Cas cas[] = {
        {"", false},
        {"[Fvadu1]\n0100lab=Entries\n", false},  // a single key
        {ClesPrincipale(499), false},
        {ClesPrincipale(500), true},
        {"[Autre]\n" + ClesPrincipale(1000).mid(9), false},  // texts of other windows only
    };
    for (const Cas& c : cas) {
        folder->write("Essai.lang", c.contenu);
        EXPECT_EQ(FichierLangueUtilisable(folder->file("Essai.lang")), c.utilisable) << c.contenu.left(40).constData();
        QFile::remove(folder->file("Essai.lang"));
    }
    // A single-key file in use: one notice for the file, no report per key.
    folder->write("Un.lang", "[Fvadu1]\n0100lab=Entries\n");
    gFicLang = folder->file("Un.lang");
    ui::ModalScript script;
    script.message(ui::vbOK, folder->file("Un.lang"));
    for (const char* cle : {"Fvadu10200lab", "Fvadu10300lab", "Fvadu110650mes"})
        EXPECT_EQ(Lire_Lang(cle), " ");
    EXPECT_EQ(Lire_Lang("Fvadu10100lab"), "Entries");
    EXPECT_TRUE(script.done());
}

// A title: the window's name, the cellar as named, what the window adds,
// the program last; what is missing leaves no blank behind.
TEST(TitreFenetre, NameCellarAdditionsThenTheProgram)
{
    const QString avant = gTitreAppli;
    struct Cas {
        const char *programme, *nom, *cave, *suite, *titre;
    } cas[] = {
        {"Vadu V08.04 ", "Monnaies", "MaCave.Mdb", "Jean Dupont",
         "Monnaies 'MaCave.Mdb'   Jean Dupont - Vadu V08.04"},
        {"Vadu V08.04 ", " Options ", "", "", "Options - Vadu V08.04"},
        {"Vadu V08.04 ", "", "cave.mdb", "", "'cave.mdb' - Vadu V08.04"},
        {"Vadu V08.04 ", "", "", "", "Vadu V08.04"},
        {"", "Import", "cave.mdb", "  ", "Import 'cave.mdb'"},
    };
    for (const Cas& c : cas) {
        gTitreAppli = QString::fromUtf8(c.programme);
        EXPECT_EQ(
            TitreFenetreCave(QString::fromUtf8(c.nom), QString::fromUtf8(c.cave), QString::fromUtf8(c.suite)),
            QString::fromUtf8(c.titre));
    }
    gTitreAppli = avant;
}

}  // namespace
