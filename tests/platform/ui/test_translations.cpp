#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include "platform/ui/Translations.h"

namespace {
QString oui()
{
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}
}  // namespace

// The standard buttons follow the program's language, and a change of
// language replaces the former translation instead of stacking on it.
TEST(QtTranslations, FollowTheLanguageAndReplaceEachOther)
{
    ASSERT_TRUE(ui::InstallQtTranslations(QStringLiteral("fr")));
    EXPECT_EQ(oui(), QStringLiteral("&Oui"));
    ASSERT_TRUE(ui::InstallQtTranslations(QStringLiteral("es")));
    EXPECT_EQ(oui(), QStringLiteral("&Sí"));
    EXPECT_FALSE(ui::InstallQtTranslations(QStringLiteral("en")));
    EXPECT_EQ(oui(), QStringLiteral("&Yes"));
    EXPECT_FALSE(ui::InstallQtTranslations(QStringLiteral("xx")));
    EXPECT_EQ(oui(), QStringLiteral("&Yes"));
}
