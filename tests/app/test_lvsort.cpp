/*
 * Sorts a three-column QTreeWidget through LVSort and reads the rows back from the widget to check
 * their order. A test fills the list with remplit, binds it with SetUp, which already sorts by the
 * first column, then calls Sort or Init_LV and compares the rows with the order wanted. Whether
 * Sort goes up or down depends on the calls before it, so the steps inside a test cannot be
 * reordered. The fixture pins the separators and the date format, which are program-wide, and puts
 * them back afterwards.
 */
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include "app/LVSort.h"
#include "base/MVadu1.h"
#include "platform/adodb/Collation.h"
#include "platform/vb/Vb.h"

namespace {

// A list of name, value and hidden key columns.
class LVSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old values must be read before the lines below replace them, since TearDown can
        // restore only what was saved here.
        m_dec = vb::decimalSeparator();
        m_grp = vb::groupSeparator();
        m_fmtDate = gFmtDate;
        // The typed keys rely on these settings: "1,250.00" has to read as 1250, and with "E" the
        // day comes first, so 05/03/2021 is 5 March.
        vb::setSeparators(u'.', u',');
        gFmtDate = QStringLiteral("E");
        lv.setColumnCount(3);
    }
    void TearDown() override
    {
        vb::setSeparators(m_dec, m_grp);
        gFmtDate = m_fmtDate;
    }

    // When valeurs is shorter than noms, the remaining values stay empty. A new item is appended
    // to lv and owned by it, so clear() deletes the items and pointers kept from an earlier fill
    // are dead.
    void remplit(const QStringList& noms, const QStringList& valeurs = {})
    {
        lv.clear();
        for (qsizetype i = 0; i < noms.size(); ++i)
            new QTreeWidgetItem(&lv, {noms[i], i < valeurs.size() ? valeurs[i] : QString()});
    }
    // c counts from 0 as in Qt, whereas Sort counts columns from 1: colonne(1) shows what
    // Sort(true, 2, ...) has ordered.
    QStringList colonne(int c) const
    {
        QStringList l;
        for (int i = 0; i < lv.topLevelItemCount(); ++i)
            l << lv.topLevelItem(i)->text(c);
        return l;
    }

    QTreeWidget lv;
    LVSort tri;

private:
    QChar m_dec, m_grp;
    QString m_fmtDate;
};

TEST_F(LVSortTest, SetUpSortsByTheFirstColumnWithTheProgramsCollation)
{
    remplit({"margaux", "Échézeaux", "Ausone", "Fixin", "eguisheim"});
    tri.SetUp(&lv);
    // Accents and case do not separate É from e here, so the second letters decide: c before g
    // puts Échézeaux ahead of eguisheim.
    EXPECT_EQ(colonne(0), QStringList({"Ausone", "Échézeaux", "eguisheim", "Fixin", "margaux"}));
    EXPECT_EQ(tri.colonneCourante(), 1);
    // Column 1 is already current after SetUp, so this first call acts as a second click: the
    // order turns to descending, which ordreCourant reports as 1.
    tri.Sort(true, 1, 0);
    EXPECT_EQ(tri.ordreCourant(), 1);
    EXPECT_EQ(colonne(0), QStringList({"margaux", "Fixin", "eguisheim", "Échézeaux", "Ausone"}));

    // An empty list keeps no current column: the same call sorts ascending.
    remplit({});
    tri.SetUp(&lv);
    EXPECT_EQ(tri.colonneCourante(), 0);
    tri.Sort(true, 1, 2);
    EXPECT_EQ(tri.ordreCourant(), 0);
    EXPECT_EQ(tri.colonneCourante(), 0);
}

TEST_F(LVSortTest, RepeatedClicksAlternateAndAnotherColumnRestarts)
{
    remplit({"a", "b", "c"}, {"2", "-1", "10"});
    tri.SetUp(&lv);
    const QStringList asc{"-1", "2", "10"}, desc{"10", "2", "-1"};
    tri.Sort(true, 2, 2);
    EXPECT_EQ(colonne(1), asc);
    tri.Sort(true, 2, 2);
    EXPECT_EQ(colonne(1), desc);
    tri.Sort(true, 2, 2);
    EXPECT_EQ(colonne(1), asc);
    // Leaves column 2 descending before column 1 is sorted. A switch that ignored the column would
    // then go ascending for column 1 and descending for column 2, so the ascending result below
    // shows that changing column restarts the order.
    tri.Sort(true, 2, 2);
    tri.Sort(true, 1, 0);
    tri.Sort(true, 2, 2);
    EXPECT_EQ(colonne(1), asc);
    // -1: the current column again, keys rebuilt, ascending.
    tri.Sort(true, 2, 2);
    // The 0 passed as type does not turn the keys into text: the order expected is still numeric,
    // whereas as text 10 would come before 2.
    tri.Sort(true, -1, 0);
    EXPECT_EQ(colonne(1), asc);
    EXPECT_EQ(tri.ordreCourant(), 0);
}

struct CasType {
    int type;
    QStringList melanges;
    QStringList croissants;
};

TEST_F(LVSortTest, TypedKeysOrderAsTheirValues)
{
    const QString nbsp(QChar(0xA0));
    // Each entry has a trap for plain text order. In type 2, -12 comes before -3 and "n/a" goes
    // after the numbers; in type 4 a blank ranks where zero would; in type 5 "9/3/2021" falls
    // after 5 March; in type 6 "9:30" comes before "14:05:00".
    const CasType cas[] = {
        {2,
         {"12", "-12", "0", "-3", "100000", "n/a", "7", "-100000"},
         {"-100000", "-12", "-3", "0", "7", "12", "100000", "n/a"}},
        {3, {"1234567890", "-9876543210", "5", "-5"}, {"-9876543210", "-5", "5", "1234567890"}},
        {4,
         {"3.5", "-3.5", " ", "-10.25", "2", "-0.01", "1,250.00"},
         {"-10.25", "-3.5", "-0.01", " ", "2", "3.5", "1,250.00"}},
        {5,
         {"05/03/2021", "31/12/1999", "01/01/2000", "15/06/2021 10:30", "9/3/2021"},
         {"31/12/1999", "01/01/2000", "05/03/2021", "9/3/2021", "15/06/2021 10:30"}},
        {6, {"14:05:00", "9:30", "23:59:59", "00:00:01"}, {"00:00:01", "9:30", "14:05:00", "23:59:59"}},
        {1,
         {"Château" + nbsp + "Margaux", "Le" + nbsp + "Pin" + nbsp + "Zèbre", "d'Yquem", "Ausone"},
         {"Ausone", "Château" + nbsp + "Margaux", "d'Yquem", "Le" + nbsp + "Pin" + nbsp + "Zèbre"}},
    };
    for (const CasType& c : cas) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // The first column holds the same "x" in each row, so the sort made by SetUp finds only
        // ties and the second column reaches Sort still mixed.
        remplit(QStringList(c.melanges.size(), QStringLiteral("x")), c.melanges);
        tri.SetUp(&lv);
        tri.Sort(true, 2, c.type);
        EXPECT_EQ(colonne(1), c.croissants);
        EXPECT_EQ(tri.SortKey(), 2);
        tri.Sort(true, 2, c.type);
        QStringList decroissants = c.croissants;
        // A plain reversal is right only because no two values of a case have equal keys; tied
        // rows would keep their order instead.
        std::reverse(decroissants.begin(), decroissants.end());
        EXPECT_EQ(colonne(1), decroissants);
    }
}

TEST_F(LVSortTest, InitLVTakesTheTypeFromTheFirstHeader)
{
    remplit({"10", "9", "-2"});
    lv.headerItem()->setData(0, LVSort::RoleTag, QStringLiteral("2"));
    tri.SetUp(&lv);
    EXPECT_EQ(colonne(0), QStringList({"-2", "10", "9"}));  // as text
    // Unlike SetUp, Init_LV reads the tag of the header, so 9 now comes before 10. It also sorts
    // ascending although column 1 is already current, where Sort would have switched to
    // descending.
    tri.Init_LV();
    EXPECT_EQ(colonne(0), QStringList({"-2", "9", "10"}));
    EXPECT_EQ(tri.typeCourant(), 2);
    EXPECT_EQ(tri.ordreCourant(), 0);
}

// Rows whose keys tie under the collation (case, trailing blanks) keep their
// order in both directions, whatever order the list held before: a list
// already in order, in the reverse order (reversed without a full sort), or mixed.
TEST_F(LVSortTest, TiesKeepTheirOrderFromAnyStartingOrder)
{
    // Name, value and a tag telling the rows apart.
    struct Rangee {
        QString nom, valeur;
    };
    // The three spellings of Médoc tie, and so do the two of Pomerol; the values tie as well. Name
    // and value together are still unique, which lets etiquettes tell each row apart.
    const std::vector<Rangee> croissant{{"Ausone", "3"},  {"médoc", "1"},   {"MÉDOC  ", "1"}, {"Médoc", "2"},
                                        {"Pomerol", "2"}, {"pomerol", "3"}, {"Tavel", "1"}};
    const std::vector<Rangee> decroissant(croissant.rbegin(), croissant.rend());
    const std::vector<Rangee> melange{croissant[3], croissant[0], croissant[6], croissant[1],
                                      croissant[5], croissant[2], croissant[4]};
    // What a stable sort of the rows as they stand gives.
    auto attendu = [](std::vector<std::pair<QString, QString>> lignes, bool descendant) {
        // Descending swaps the operands instead of reversing an ascending result, because a
        // reversal would also turn the tied rows around.
        std::stable_sort(lignes.begin(), lignes.end(), [descendant](const auto& a, const auto& b) {
            return descendant ? adodb::jetCompare(b.first, a.first) < 0
                              : adodb::jetCompare(a.first, b.first) < 0;
        });
        QStringList l;
        for (const auto& [cle, etiquette] : lignes)
            l << etiquette;
        return l;
    };
    auto etiquettes = [this] {
        QStringList l;
        for (int i = 0; i < lv.topLevelItemCount(); ++i)
            l << lv.topLevelItem(i)->text(0) + u'/' + lv.topLevelItem(i)->text(1);
        return l;
    };
    // Pairs the sort key of each row with its label, in the order the list has now. It must
    // therefore run before the sort it predicts.
    auto cles = [this](int c, int type) {
        std::vector<std::pair<QString, QString>> l;
        for (int i = 0; i < lv.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = lv.topLevelItem(i);
            l.emplace_back(LVSort::CleTri(it->text(c), type), it->text(0) + u'/' + it->text(1));
        }
        return l;
    };
    for (const std::vector<Rangee>* depart : {&croissant, &decroissant, &melange}) {
        SCOPED_TRACE(testing::Message() << "start "
                                        << (depart == &croissant     ? "ascending"
                                            : depart == &decroissant ? "descending"
                                                                     : "mixed"));
        QStringList noms, valeurs;
        for (const Rangee& r : *depart)
            noms << r.nom, valeurs << r.valeur;
        remplit(noms, valeurs);
        // The same item must still be current after all the sorts, which holds only if they move
        // the items rather than rebuild them. The pointer lives until the next remplit.
        lv.setCurrentItem(lv.topLevelItem(2));
        QTreeWidgetItem* courant = lv.currentItem();
        // The names, ascending then descending twice.
        QStringList voulu = attendu(cles(0, 0), false);
        tri.SetUp(&lv);
        EXPECT_EQ(etiquettes(), voulu);
        // SetUp has just sorted this column ascending, so the first Sort goes descending.
        for (bool descendant : {true, false, true}) {
            voulu = attendu(cles(0, 0), descendant);
            tri.Sort(true, 1, 0);
            EXPECT_EQ(etiquettes(), voulu);
        }
        // The values as numbers, from the names' order, then reversed twice.
        for (bool descendant : {false, true, false}) {
            voulu = attendu(cles(1, 2), descendant);
            tri.Sort(true, 2, 2);
            EXPECT_EQ(etiquettes(), voulu);
        }
        EXPECT_EQ(lv.currentItem(), courant);
    }
}

}  // namespace
