/*
 * Pins the byte form of a rack header by building records by hand and comparing them with what
 * RngEntete_Lire and RngEntete_Octets do. The record is 52 bytes: a 32-byte name, nine
 * little-endian 16-bit numbers and two characters. Current files put a marker and the length 52
 * before it, while older ones start with the record's first byte.
 */
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include "racks/layout/RngEntete.h"

namespace {

// A header record as the wizard writes it.
QByteArray entete(const QByteArray& nom, std::initializer_list<int16_t> nombres, const char* fin)
{
    // leftJustified pads but does not cut, so a name over 32 bytes would push every later field
    // out of place.
    QByteArray b = nom.leftJustified(32, ' ');
    for (int16_t v : nombres) {
        char o[2];
        qToLittleEndian<int16_t>(v, o);
        b.append(o, 2);
    }
    return b.append(fin, 2);
}

QByteArray avecMarque(const QByteArray& rec)
{
    char l[4];
    qToLittleEndian<int32_t>(52, l);
    return kMarqueRngmnt + QByteArray(l, 4) + rec;
}

TEST(RngEntete, ReadsCurrentAndOlderFilesAndRefusesShortOnes)
{
    const QByteArray rec = entete("Cave C\xe9sar", {2, 1, 1, 3, 2, 1, 10, 12, 1}, "10");
    struct Cas {
        const char* quoi;
        QByteArray octets;
        bool lu;
        int16_t decalee;
        const char* teteBeche;
    } cas[] = {
        {"marker, header", avecMarque(rec), true, 1, "1"},
        {"marker, header and rows", avecMarque(rec) + QByteArray(4 + 2 * 110, '\x01'), true, 1, "1"},
        {"older file: header from the first byte", rec + QByteArray(30, '\x07'), true, 0, "0"},
        {"marker, header cut short", avecMarque(rec).left(59), false, 0, ""},
        {"older file cut short", rec.left(51), false, 0, ""},
        {"empty", QByteArray(), false, 0, ""},
    };
    for (const Cas& c : cas) {
        Rec_RngEntete e;
        RngEntete_Efface(e);
        // A value no case contains, which shows that a refused read leaves the caller's header as
        // it was.
        e.Etat = 77;
        ASSERT_EQ(RngEntete_Lire(c.octets, e), c.lu) << c.quoi;
        if (!c.lu) {
            EXPECT_EQ(e.Etat, 77) << c.quoi;  // untouched
            continue;
        }
        EXPECT_EQ(e.Nom.trimmed(), QString::fromUtf8("Cave César")) << c.quoi;
        EXPECT_EQ(e.Etat, 2) << c.quoi;
        EXPECT_EQ(e.Format, 3) << c.quoi;
        EXPECT_EQ(e.NbLig, 10) << c.quoi;
        EXPECT_EQ(e.NbCol, 12) << c.quoi;
        // The older file reads as 0 although the same record holds 1 there: its header ends after
        // 48 bytes, so the last four are not taken as Decalee, TeteBeche and Reserve.
        EXPECT_EQ(e.Decalee, c.decalee) << c.quoi;
        EXPECT_EQ(e.TeteBeche.str(), c.teteBeche) << c.quoi;
        EXPECT_EQ(e.Reserve.str(), "0") << c.quoi;
    }
}

TEST(RngEntete, WritesTheBytesItReadsAndRefusesNamesOutsideTheCodePage)
{
    Rec_RngEntete e;
    RngEntete_Efface(e);
    e.Nom = QString::fromUtf8("Entrée nord");
    e.Etat = 3;
    e.NbLig = 32;
    e.NbCol = 50;
    e.Decalee = 1;
    e.TeteBeche = "1";
    QByteArray octets;
    ASSERT_TRUE(RngEntete_Octets(e, octets));
    // The literal is split because the hex escape would otherwise take in the "e" that follows it.
    EXPECT_EQ(octets, entete("Entr\xe9" "e nord", {3, 0, 0, 0, 0, 0, 32, 50, 1}, "10"));

    QTemporaryDir dir;
    const QString chemin = dir.filePath("rngmnt.tmp");
    Rec_RngEntete lu;
    EXPECT_FALSE(RngEntete_LireFichier(chemin, lu));  // no file
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(avecMarque(octets));
    // Closing flushes the buffered bytes; the read below opens the file by its path.
    f.close();
    ASSERT_TRUE(RngEntete_LireFichier(chemin, lu));
    EXPECT_EQ(lu.Nom.str(), e.Nom.str());
    EXPECT_EQ(lu.NbCol, 50);
    EXPECT_EQ(lu.Decalee, 1);

    e.Nom = QString::fromUtf8("Cave 東");
    EXPECT_FALSE(RngEntete_Octets(e, octets));
}

}  // namespace
