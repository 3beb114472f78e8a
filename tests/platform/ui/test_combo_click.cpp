// The Click of a list: once per change of its choice, by code or by the user,
// and once more when the user picks the entry already chosen.
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/ui/ComboClick.h"

TEST(ComboClick, RunsOncePerChoiceAndForTheEntryPickedAgain)
{
    QComboBox l;
    l.addItems({"a", "b", "c"});
    l.setCurrentIndex(-1);
    int clics = 0;
    ui::ConnectClick(&l, &l, [&clics] { ++clics; });
    l.setCurrentIndex(1);  // by code
    EXPECT_EQ(clics, 1);
    l.setCurrentIndex(1);  // by code, no change
    EXPECT_EQ(clics, 1);
    testsupport::ChoixUtilisateur(&l, 2);  // the user, another entry
    EXPECT_EQ(clics, 2);
    testsupport::ChoixUtilisateur(&l, 2);  // the user, the same entry
    EXPECT_EQ(clics, 3);
}
