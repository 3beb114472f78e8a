// Typed numbers, dates, the work file, sorted inserts, tickets' wine lines and
// the geometry of the movement windows: plain functions.
#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

#include "app/FormBase.h"
#include "base/Nombres.h"
#include "platform/vb/Vb.h"
#include "racks/pickers/Ticket.h"
#include "ui/movements/Dialogues.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Mouvements.h"

namespace {

// A quantity is accepted from 1 to 99999, and the text around the digits matters: a leading space
// passes, a word after the number does not. Decimals are refused rather than rounded, so "2.5" is
// neither 2 nor 3. "2147483648", one above the largest int32_t, and "1e300" must be refused too,
// not wrapped or cut to fit.
TEST(Mouvements, QuantitiesAreWholeNumbersFromOne)
{
    const struct {
        const char* texte;
        bool ok;
        int32_t q;
    } cas[] = {{"", false, 0},         {"0", false, 0},      {"-2", false, 0},         {"0.4", false, 0},
               {"2.5", false, 0},      {"abc", false, 0},    {"3 bottles", false, 0},   {" 12", true, 12},
               {"99999", true, 99999}, {"100000", false, 0}, {"2147483648", false, 0}, {"1e300", false, 0}};
    for (const auto& c : cas) {
        // No expected quantity is -1, so an accepted text whose result was never written fails
        // below. After a refusal the value of q is left unchecked.
        int32_t q = -1;
        EXPECT_EQ(mvt::QuantiteValide(QString::fromUtf8(c.texte), q), c.ok) << c.texte;
        if (c.ok) {
            EXPECT_EQ(q, c.q) << c.texte;
        }
    }
}

// The accepted span runs from 01/01/1800 to today, both included. "E" reads the day first and "U"
// the month first, so "12/25/2014" passes only with "U" and "25/12/2014" fails there. The
// leap-year rows hold the century rule: 29 February exists in 2000 but not in 1900.
TEST(Mouvements, MovementDatesExistAndAreNotInTheFuture)
{
    const QDate auj = QDate::currentDate();
    const QString aujE = auj.toString(QStringLiteral("dd/MM/yyyy"));
    const QString demainE = auj.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        QString texte;
        const char* fmt;
        bool ok;
    } cas[] = {{aujE, "E", true},          {demainE, "E", false},       {"29/02/2000", "E", true},
               {"29/02/2016", "E", true},  {"01/01/1800", "E", true},   {"29/02/1900", "E", false},
               {"29/02/2015", "E", false}, {"30/02/2012", "E", false},  {"31/04/2014", "E", false},
               {"31/12/1799", "E", false}, {"__/__/____", "E", false},  {"12/25/2014", "E", false},
               {"12/25/2014", "U", true},  {"25/12/2014", "U", false}};
    for (const auto& c : cas) {
        double d = 0;
        EXPECT_EQ(mvt::DateMouvementValide(c.texte, QString::fromLatin1(c.fmt), d), c.ok)
            << c.texte.toStdString() << " " << c.fmt;
    }
    // The table checks only yes or no. This checks the date itself, which would show a day and a
    // month read in the wrong order.
    double d = 0;
    ASSERT_TRUE(mvt::DateMouvementValide(QStringLiteral("12/25/2014"), QStringLiteral("U"), d));
    EXPECT_EQ(vb::FormatDate(d, QStringLiteral("yyyymmdd")), QStringLiteral("20141225"));
}

// Both the empty mask and an empty text mean no month, stored as 0. A month is stored as year
// times 100 plus month: "05/2025" gives 2025 * 100 + 5 = 202505. A mask only partly filled is
// refused, not taken as empty.
TEST(Mouvements, DrinkingMonthsAndYears)
{
    const struct {
        const char* texte;
        bool ok;
        int32_t valeur;
    } mois[] = {{"__/____", true, 0},   {"", true, 0},          {"05/2025", true, 202505}, {"13/2025", false, 0},
                {"00/2025", false, 0},  {"05/20__", false, 0},  {"ab/cdef", false, 0}};
    for (const auto& c : mois) {
        int32_t v = -1;
        EXPECT_EQ(mvt::MoisSaisi(QString::fromUtf8(c.texte), v), c.ok) << c.texte;
        if (c.ok) {
            EXPECT_EQ(v, c.valeur) << c.texte;
        }
    }
    for (const char* bon : {"", "2020", "1999"})
        EXPECT_TRUE(mvt::AnneeValide(QString::fromUtf8(bon))) << bon;
    // "20 2" has the right length, so counting characters is not enough: all four must be digits.
    for (const char* mauvais : {"98", "abcd", "20201", "20 2"})
        EXPECT_FALSE(mvt::AnneeValide(QString::fromUtf8(mauvais))) << mauvais;

    // The way back from the stored number: 201812 splits into 2018 and 12, and 0 gives the empty
    // mask that MoisSaisi reads as 0 again.
    EXPECT_EQ(mvt::MoisAffiche(201812), QStringLiteral("12/2018"));
    EXPECT_EQ(mvt::MoisAffiche(202506), QStringLiteral("06/2025"));
    EXPECT_EQ(mvt::MoisAffiche(0), QStringLiteral("__/____"));
    QString a1, a2;
    // Two years share one double: the whole part is the first, the four decimals are the second.
    // Such decimals are seldom exact in binary, so the second year has to be rounded; cutting it
    // off could give the year before.
    mvt::AnneesApogee(2018.2025, a1, a2);
    EXPECT_EQ(a1, QStringLiteral("2018"));
    EXPECT_EQ(a2, QStringLiteral("2025"));
    // a1 and a2 still hold 2018 and 2025 here, so for 0 the function must clear them, not just
    // leave them alone.
    mvt::AnneesApogee(0, a1, a2);
    EXPECT_TRUE(a1.isEmpty() && a2.isEmpty());
}

// An empty price is accepted as 0, and comma and point both serve as the decimal mark. A sign or a
// currency in front is refused.
TEST(Mouvements, PricesTypedAndShown)
{
    const struct {
        const char* texte;
        bool ok;
        double prix;
    } cas[] = {{"", true, 0},        {"12,5", true, 12.5}, {" 8.40 ", true, 8.4}, {".5", true, 0.5},
               {"-3", false, 0},     {"abc", false, 0},    {"EUR 12", false, 0}};
    for (const auto& c : cas) {
        double p = -1;
        EXPECT_EQ(mvt::PrixSaisi(QString::fromUtf8(c.texte), p), c.ok) << c.texte;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(p, c.prix) << c.texte;
        }
    }
    // The bounds of every number typed as a price or a volume.
    const struct {
        // The reader is part of each row, so both functions go through one loop. They differ on
        // empty text and on 0: a volume is required and must be above 0, up to 1000 included,
        // while a price may be left out. Exponents are read as numbers, then held to the same
        // bounds: "1e3" passes as 1000, "1e300" does not.
        bool (*lit)(const QString&, double&);
        const char* texte;
        bool ok;
        double valeur;
    } bornes[] = {{mvt::PrixSaisi, "999999.99", true, 999999.99},
                  {mvt::PrixSaisi, "999999,999", false, 0},
                  {mvt::PrixSaisi, "1000000", false, 0},
                  {mvt::PrixSaisi, "1e300", false, 0},
                  {mvt::PrixSaisi, "1e3", true, 1000},
                  {mvt::VolumeSaisi, "4,5", true, 4.5},
                  {mvt::VolumeSaisi, "0.75", true, 0.75},
                  {mvt::VolumeSaisi, "", false, 0},
                  {mvt::VolumeSaisi, "0", false, 0},
                  {mvt::VolumeSaisi, "1000", true, 1000},
                  {mvt::VolumeSaisi, "1000,5", false, 0},
                  {mvt::VolumeSaisi, "1e300", false, 0},
                  {mvt::VolumeSaisi, "-1", false, 0},
                  {mvt::VolumeSaisi, "x", false, 0}};
    for (const auto& b : bornes) {
        double v = -1;
        EXPECT_EQ(b.lit(QString::fromUtf8(b.texte), v), b.ok) << b.texte;
        if (b.ok) {
            EXPECT_DOUBLE_EQ(v, b.valeur) << b.texte;
        }
    }
    // Shown in the user's marks, as the reports show prices.
    vb::setSeparators(u',', u' ');
    EXPECT_EQ(mvt::PrixAffiche(62, true), QStringLiteral("62,00"));
    EXPECT_EQ(mvt::PrixAffiche(0, true), QStringLiteral("0,00"));
    // Without the two decimals, the thousands mark set above is not used either: 1250 stays in one
    // piece.
    EXPECT_EQ(mvt::PrixAffiche(1250, false), QStringLiteral("1250"));
    // The marks are shared by the whole process and outlast this test. The checks above are
    // EXPECT, which carry on after a failure, so this line is still reached.
    vb::setSeparators(u'.', u',');
}

TEST(Mouvements, WorkFileRecordsAreFortyBytesOfWindows1252)
{
    const QByteArray r = mvt::EncodeCaseMvt({QStringLiteral("Cave à vins"), QStringLiteral("A, 12")});
    ASSERT_EQ(r.size(), 40);
    // The name takes 32 bytes and the cell 8, padded with spaces: 11 characters and 21 spaces,
    // then "A, 12" and 3. The accented letter is one byte here; in UTF-8 it would take two and
    // shift the cell.
    EXPECT_EQ(r, QByteArray("Cave \xE0 vins") + QByteArray(21, ' ') + QByteArray("A, 12   "));
    const mvt::Rec_CaseMvt lu = mvt::DecodeCaseMvt(r);
    EXPECT_EQ(vb::Trim(lu.NomRng), QStringLiteral("Cave à vins"));
    EXPECT_EQ(vb::Trim(lu.Cellule), QStringLiteral("A, 12"));
    // The euro sign has a code in Windows-1252, Cyrillic letters have none.
    EXPECT_TRUE(mvt::Cp1252(QStringLiteral("Cave à vins €")));
    EXPECT_FALSE(mvt::Cp1252(QStringLiteral("Погреб")));

    QTemporaryDir dir;
    mvt::FichierCases f;
    f.Ouvre(dir.filePath("Entrees.tmp"));
    f.Ajoute({QStringLiteral("A"), QStringLiteral("A, 1")});
    f.Ajoute({QStringLiteral("B"), QStringLiteral("B, 2")});
    f.Ajoute({QStringLiteral("A"), QStringLiteral("C, 3")});
    f.EffaceRangement(QStringLiteral("A"));
    // Clearing a rack blanks its records in place: three records of 40 bytes remain, though
    // CasesChoisies returns only the one for B. Lit still returns the blank ones.
    EXPECT_EQ(QFile(dir.filePath("Entrees.tmp")).size(), 120);
    const auto cases = f.CasesChoisies();
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(vb::Trim(cases[0].NomRng), QStringLiteral("B"));
    EXPECT_EQ(f.Lit()[0].NomRng, QString(32, u' '));
    // Opening again starts empty.
    f.Ouvre(dir.filePath("Entrees.tmp"));
    EXPECT_TRUE(f.Lit().empty());
    // Closed with its window, it is gone.
    f.Ferme();
    EXPECT_FALSE(QFile::exists(dir.filePath("Entrees.tmp")));
}

// Capitals come before small letters in code order, so "Beta" goes ahead of "alpha" (66 against
// 97). In the descending list, 2011 lands between 2012 and 2009, at index 2.
TEST(Mouvements, SortedInsertsByCharacterCodes)
{
    const struct {
        QStringList avant;
        const char* nouveau;
        bool decroissant;
        int place;
    } cas[] = {{{"Alpha", "Gamma"}, "Beta", false, 1},
               {{"alpha"}, "Beta", false, 0},
               {{"Alpha", "Beta"}, "Zeta", false, 2},
               {{"2015", "2012", "2009"}, "2011", true, 2},
               {{"2015", "2012"}, "2020", true, 0}};
    for (const auto& c : cas) {
        QComboBox l;
        l.addItems(c.avant);
        EXPECT_EQ(mvt::InsereTrie(&l, QString::fromUtf8(c.nouveau), 0, c.decroissant), c.place) << c.nouveau;
        EXPECT_EQ(l.itemText(c.place), QString::fromUtf8(c.nouveau));
    }
}

// A "." as title or year counts as none. The name gets a capital, an article ending in an
// apostrophe is joined to it without a space, and a line with no year keeps its trailing space.
TEST(Mouvements, TicketWineLines)
{
    const struct {
        const char *titre, *article, *nom, *mil, *ligne;
    } cas[] = {{".", "", "pavie", "2005", "Pavie 2005"},
               {"Chateau", "", "Haut-Pradelles", "2016", "Chateau Haut-Pradelles 2016"},
               {"Domaine", "de l'", "Aube", "2019", "Domaine de l'Aube 2019"},
               {"", "La", "Tour", ".", "La Tour "}};
    for (const auto& c : cas)
        EXPECT_EQ(LigneVinTicket(QString::fromUtf8(c.titre), QString::fromUtf8(c.article),
                                 QString::fromUtf8(c.nom), QString::fromUtf8(c.mil)),
                  QString::fromUtf8(c.ligne));
}

// Sizes are in twips, 15 to a pixel. Maximised, the main window takes the full height of 16200 and
// a width of 23870; the 4930 left over is split into 2465 on each side.
TEST(Mouvements, WindowGeometry)
{
    // 1024 x 768 pixels: centred across, a little above the middle.
    EXPECT_EQ(Fvadu2::PlacementInitial(QSize(1024 * 15, 768 * 15)), QPoint(1965, 1778));
    // Maximised on 1920 x 1080: the largest window of the same proportions.
    EXPECT_EQ(FormBase::GeometrieMaximisee(QSize(1920 * 15, 1080 * 15), Fvadu2::kLargeurMin, Fvadu2::kHauteurMin),
              QRect(2465, 0, 23870, 16200));

    const CadreDialogue L{"FvaduL", "FvaduL", "", 3585, 7350, 7350.0 / 3585, 7350.0 / 3585, true, 0};
    const CadreDialogue L1{"FvaduL1", "FvaduL1", "", 3585, 7350, 2.2, 7350.0 / 3585, false, 0};
    const QSize ecran(1024 * 15, 768 * 15);
    // The full width divided by the first ratio gives the height: 15360 / (7350 / 3585) is about
    // 7492. For L1, 15360 / 2.2 is 6981.8, rounded to 6982.
    EXPECT_EQ(DialogueMvt::Maximisee(L, ecran), QRect(0, (11520 - 7492) / 2, 15360, 7492));
    EXPECT_EQ(DialogueMvt::Maximisee(L1, ecran).height(), 6982);
    // The numbers come in the order top, left, width, height, while QRect takes left first. L is
    // brought back to 0, 0 and raised to its smallest size; L1 keeps its negative top.
    EXPECT_EQ(DialogueMvt::GeometrieLue(L, -300, -300, 100, 100), QRect(0, 0, 7350, 3585));
    EXPECT_EQ(DialogueMvt::GeometrieLue(L1, -300, 20, 8000, 4000), QRect(20, -300, 8000, 4000));
}

}  // namespace
