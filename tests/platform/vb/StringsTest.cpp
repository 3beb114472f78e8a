/*
 * Checks cutting, padding, searching and trimming of strings. Positions count from 1 and a search
 * answers 0 for not found, so a start of 0 is an error. The last test covers cuts that would fall
 * inside a character.
 */
#include "VbTest.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, FixedCutsOrPads)
{
    EXPECT_EQ(vb::Fixed("abc", 5), "abc  ");
    EXPECT_EQ(vb::Fixed("abcdef", 3), "abc");
    EXPECT_EQ(vb::Fixed("abc", 3), "abc");
    EXPECT_EQ(vb::Fixed("abc", 0), "");
    // A negative width gives an empty text here, whereas Left raises an error.
    EXPECT_EQ(vb::Fixed("abc", -1), "");
    EXPECT_EQ(vb::Fixed("", 2), "  ");
}

TEST(Strings, MidIsOneBased)
{
    EXPECT_EQ(vb::Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(vb::Mid("abc", 2), "bc");
    EXPECT_EQ(vb::Mid("abc", 3, 10), "c");
    EXPECT_EQ(vb::Mid("abc", 4), "");
    EXPECT_EQ(vb::Mid("abc", 2, 0), "");
    EXPECT_THROW(vb::Mid("abc", 0), vb::Error);
}

TEST(Strings, InStrPositions)
{
    EXPECT_EQ(vb::InStr("abcabc", "c"), 3);
    // The result counts from the start of the text, not from the position where the search began.
    EXPECT_EQ(vb::InStr("abcabc", "c", 4), 6);
    EXPECT_EQ(vb::InStr("abc", "x"), 0);
    EXPECT_EQ(vb::InStr("abc", "a", 5), 0);
    // An empty text is found where the search starts, up to one place past the end: 4 for "abc",
    // but not 5.
    EXPECT_EQ(vb::InStr("abc", "", 2), 2);
    EXPECT_EQ(vb::InStr("abc", "", 4), 4);
    EXPECT_EQ(vb::InStr("abc", "", 5), 0);
    EXPECT_THROW(vb::InStr("abc", "a", 0), vb::Error);
    EXPECT_EQ(vb::InStrRev("abcabc", "b"), 5);
    EXPECT_EQ(vb::InStrRev("abc", "x"), 0);
}

TEST(Strings, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(vb::Trim("  \ta b\t  "), "\ta b\t");
    EXPECT_EQ(vb::LTrim("  a "), "a ");
    EXPECT_EQ(vb::RTrim("  a "), "  a");
    EXPECT_THROW(vb::Left("abc", -1), vb::Error);
    EXPECT_EQ(vb::Right("abc", 5), "abc");
}

}  // namespace

// A text cut to a width never splits a character: a surrogate pair (an
// emoji) or a letter with its combining marks stays whole or goes whole.
TEST(Strings, CutsFallBetweenCharacters)
{
    const QString vin = QString::fromUtf8("\xF0\x9F\x8D\xB7");  // two units
    const QString a = QString::fromUtf8("a\xCC\x82");           // "a" and its circumflex
    struct Cas {
        QString texte;
        int largeur;
        QString coupe;
    };
    // Widths count UTF-16 units. The emoji takes two, so "ab" and the emoji cut to 3 leaves "ab".
    const Cas cas[] = {
        {"Latour", 3, "Lat"},
        {"ab" + vin, 3, "ab"},
        {"ab" + vin, 4, "ab" + vin},
        {"Ch" + a + "teau", 3, "Ch"},
        {"Ch" + a + "teau", 4, "Ch" + a},
        {QString(31, u'x') + vin, 32, QString(31, u'x')},
        {vin, 1, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte.toStdString());
        EXPECT_EQ(vb::LeftChars(c.texte, c.largeur), c.coupe);
        EXPECT_EQ(vb::Left(c.texte, c.largeur), c.coupe);
        const QString fixe = vb::Fixed(c.texte, c.largeur);
        // The size stays exact even when a character is dropped, because a blank fills each unit
        // it would have taken.
        EXPECT_EQ(fixe.size(), c.largeur);
        EXPECT_EQ(fixe, c.coupe + QString(c.largeur - c.coupe.size(), u' '));
    }
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // would swallow the "a".
    EXPECT_EQ(vb::StripControls("Fr\x01"
                                "an\tce\n"),
              "France");
    EXPECT_EQ(vb::StripControls("Médoc"), "Médoc");
}
