// A currency's row in effect on a date, among rows of several dates of effect.
#include <gtest/gtest.h>

#include "db/access/Devise.h"

namespace {

Rec_Devise Ligne(int32_t id, const char* code, double taux, const char* date)
{
    Rec_Devise r;
    r.Dev_Id = id;
    r.DevCod = QString::fromLatin1(code);
    r.Taux = taux;
    r.DatEff = QString::fromLatin1(date);
    return r;
}

// Rows of a code are not all in date order: GBP has 2030 before 2025, so neither the first nor the
// last row can be taken blindly. For USD on 20251231, only 20240101 is not later, which gives row
// 2; on 20260101 the row dated that same day already applies, which gives row 3. Codes match
// whatever their case and trailing blanks: "USD" reaches row 4, written "usd".
TEST(Devise, TheRowInEffectIsTheLatestOnOrBeforeTheDateElseTheEarliest)
{
    // A date never written ("0", blank, "00000000") is in effect since always.
    const std::vector<Rec_Devise> lignes = {
        Ligne(1, "EUR", 1, "00000000"),      Ligne(2, "USD", 1.08, "20240101"),
        Ligne(3, "USD", 1.0837, "20260101"), Ligne(4, "usd", 1.2, "20270101"),
        Ligne(5, "CHF", 1.5, "0"),           Ligne(6, "CHF", 1.6, "20250601"),
        Ligne(7, "GBP", 0.9, "20300101"),    Ligne(8, "GBP", 0.8, "20250101"),
        Ligne(9, "JPY", 160, "        "),
    };
    const struct {
        const char *code, *date;
        int32_t attendu;  // 0: none
    } cas[] = {
        {"USD", "20260202", 3},  {"USD", "20251231", 2}, {"USD", "20260101", 3}, {"USD", "20270101", 4},
        {"USD", "20230101", 2},  // every row after the date: the earliest
        {"usd ", "20260310", 3}, {"CHF", "20100101", 5}, {"CHF", "20250601", 6}, {"GBP", "20240101", 8},
        {"GBP", "20310101", 7},  {"JPY", "20260101", 9}, {"EUR", "20260101", 1}, {"CAD", "20260101", 0},
    };
    for (const auto& c : cas) {
        const std::optional<Rec_Devise> r = Devise_EnVigueur(lignes, QString::fromLatin1(c.code), c.date);
        // An empty result counts as 0, which no row uses as its id; CAD, absent from the rows,
        // takes this path.
        EXPECT_EQ(r ? r->Dev_Id : 0, c.attendu) << c.code << ' ' << c.date;
    }
}

TEST(Devise, ADateOfEffectShowsInTheUsersOrderAndSinceAlwaysAsZeros)
{
    EXPECT_EQ(Devise_DateAffichee("20260102", "E"), "02/01/2026");
    // Day and month differ, so a swapped order would show: "E" puts the day first, "U" the month.
    EXPECT_EQ(Devise_DateAffichee("20260102", "U"), "01/02/2026");
    for (const char* jamais : {"0", "", "00000000", "        "})
        EXPECT_EQ(Devise_DateAffichee(jamais, "E"), "00/00/0000") << '"' << jamais << '"';
}

}  // namespace
