// The captions of the entry and exit windows, in each language.
#include <QtWidgets/QLabel>

#include "EntreeTest.h"
#include "base/Langue.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class Fvadu2TestLibelles : public EntreeTest {
protected:
    void Langue(const char* langue)
    {
        gLangue = QString::fromLatin1(langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
    }
    void TearDown() override
    {
        Langue("English");
        EntreeTest::TearDown();
    }
};

// Every caption beside a box ends with the language's colon, the supplier's,
// its address', the classification's and the purchase date's as the others;
// the drinking window reads "À boire" in French, in the exit window too.
TEST_F(Fvadu2TestLibelles, CaptionsAgreeInEachLanguage)
{
    const struct {
        const char* langue;
        const char* boire;
    } cas[] = {{"English", "Drink after:"}, {"French", "À boire après :"}, {"Spanish", "Beber después de:"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue);
        Langue(c.langue);
        Fvadu2& f = Ouvre();
        for (QLabel* l : {f.Label8, f.Etiquette1, f.Etiquette2, f.Etiquette3, f.Etiquette13, f.Etiquette4, f.Label14,
                          f.Label16, f.Label12, f.Label7, f.Etiquette6, f.Etiquette5, f.Etiquette11, f.Etiquette8,
                          f.Etiquette7, f.Label5, f.Label3, f.Label6, f.Label4, f.Label2, f.Label1, f.Label10})
            EXPECT_TRUE(l->text().endsWith(DeuxPoints())) << l->objectName().toStdString() << ": "
                                                          << l->text().toStdString();
        EXPECT_EQ(f.Label4->text(), QString::fromUtf8(c.boire));
        f.close();
        Fvadu9 s;
        s.Load();
        QStringList textes;
        for (QLabel* l : s.Legendes)
            textes << l->text();
        EXPECT_TRUE(textes.contains(QString::fromUtf8(c.boire))) << textes.join(u'|').toStdString();
        s.Unload();
    }
}

class Fvadu9TestLibelles : public Fvadu2TestLibelles {};

// Every caption of the exit window beside a box ends with the language's
// colon, the exit date's and the classification's as the others, and reads
// whole in its room; the date's order under its box stands alone.
TEST_F(Fvadu9TestLibelles, EveryCaptionEndsWithAColonAndReadsWhole)
{
    for (const char* langue : {"English", "French", "Spanish"}) {
        SCOPED_TRACE(langue);
        Langue(langue);
        Fvadu9 s;
        s.Load();
        s.show();
        for (QLabel* l : s.Legendes) {
            const std::string nom = l->objectName().toStdString() + ": " + l->text().toStdString();
            if (l == s.Label9)
                continue;
            EXPECT_TRUE(l->text().endsWith(DeuxPoints())) << nom;
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << nom;
        }
        s.Unload();
    }
}

}  // namespace
