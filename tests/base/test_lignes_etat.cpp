#include <gtest/gtest.h>

#include "base/EtatRapport.h"
#include "platform/vb/Error.h"

namespace {

// Rows kept, emptied and moved across the blocks that hold them (a long list
// spans several).
TEST(LignesEtat, RowsKeptEmptiedAndMovedAcrossBlocks)
{
    constexpr int32_t n = 12000;
    LignesEtat l;
    for (int32_t i = 1; i <= n; ++i) {
        l.ReDimPreserve(i);
        l(i).Sol_Id = i;
        l(i).CruLib = QString::number(i);
    }
    ASSERT_EQ(l.UBound(), n);
    for (int32_t i : {1, 5000, 5100, 10500, n}) {
        EXPECT_EQ(l(i).Sol_Id, i);
        EXPECT_EQ(l(i).CruLib, QString::number(i));
    }
    // Rows let go come back empty; those kept stay.
    l.ReDimPreserve(3);
    l.ReDimPreserve(n);
    EXPECT_EQ(l(3).Sol_Id, 3);
    EXPECT_EQ(l(4), Rec_Etat());
    EXPECT_EQ(l(n), Rec_Etat());
    l.ReDim(2);
    EXPECT_EQ(l(1), Rec_Etat());
    EXPECT_THROW(l(3), vb::Error);
    EXPECT_THROW(l(0), vb::Error);

    l(2).AppLib = QStringLiteral("Médoc");
    LignesEtat m(std::move(l));
    EXPECT_EQ(l.UBound(), 0);
    EXPECT_EQ(m(2).AppLib, QStringLiteral("Médoc"));
    l = std::move(m);
    EXPECT_EQ(m.UBound(), 0);
    EXPECT_EQ(l(2).AppLib, QStringLiteral("Médoc"));
    // Rows added to one moved from.
    m.ReDimPreserve(1);
    m(1).Mvt_Id = 7;
    EXPECT_EQ(m(1).Mvt_Id, 7);
}

}  // namespace
