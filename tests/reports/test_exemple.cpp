// The stock and entries reports of the sample cellar, against its script.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "EtatCave.h"
#include "db/cellar/Ouverture.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"
#include "reports/Fvadu5.h"

namespace {

class Exemple : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        etat::GlobauxAuDepart();
        testsupport::CopieBaseExemple(*folder, folder->file(kBaseExemple));
        gFicPath.clear();  // no file chosen: the sample opens
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        adodb::Connection c;
        c.Open(gFicPath);
        etat::ChoisitClient(c.Scalar(QString::fromUtf8("SELECT Cli_Id FROM Client WHERE Prénom = 'Claire'")).toInt());
        ASSERT_GT(gCliId, 0);
    }
    void TearDown() override
    {
        if (f) {
            f->Unload();
            delete f;
        }
        etat::GlobauxALaFin();
        BaseTest::TearDown();
    }
    void Ouvre(const char* mode)
    {
        gModeEtat = QLatin1String(mode);
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
    }
    Fvadu5* f = nullptr;
};

// What the script leaves to Claire: 33 stock lines holding 118 bottles; in
// 2024, 13 entries of 67 bottles.
TEST_F(Exemple, ClairesStockAndHerEntriesOf2024)
{
    Ouvre("0");
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu5Tri0", "?"), "9");
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 33);
    EXPECT_EQ(gTotalBout, 118);
    EXPECT_TRUE(f->texteStatut().startsWith("Total: Containers: 118, Value: "))
        << f->texteStatut().toStdString();
    f->Unload();
    delete f;
    f = nullptr;

    gDateDebut = vb::DateSerial(2024, 1, 1);
    gDateFin = vb::DateSerial(2024, 12, 31);
    Ouvre("1");
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 13);
    EXPECT_EQ(gTotalBout, 67);
}

// The C library's numeric locales of these names; those the machine has not
// got are made from its sources into a folder of the test (all of them then,
// since the library looks only there once told to). False when one cannot be had.
bool LocalesNumeriques(const QStringList& noms, const QString& dossier)
{
    auto essaie = [](const QString& nom) {
        const bool ok = std::setlocale(LC_NUMERIC, (nom + QStringLiteral(".UTF-8")).toLatin1().constData());
        std::setlocale(LC_NUMERIC, "C");
        return ok;
    };
    if (std::all_of(noms.cbegin(), noms.cend(), essaie))
        return true;
    QDir().mkpath(dossier);
    for (const QString& nom : noms) {
        QProcess p;
        p.start(QStringLiteral("localedef"), {QStringLiteral("-i"), nom, QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                               dossier + u'/' + nom + QStringLiteral(".UTF-8")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return false;
    }
    qputenv("LOCPATH", QFile::encodeName(dossier));
    return std::all_of(noms.cbegin(), noms.cend(), essaie);
}

QByteArray Membre(const QString& classeur, const char* membre)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), classeur, QString::fromLatin1(membre)});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// A workbook's first sheet read back as XML: the cells of each row by column
// letter, texts from the shared strings, numbers as the file writes them.
struct Cellule {
    bool nombre = false;
    QString valeur;
};
QList<QHash<QString, Cellule>> Feuille(const QString& classeur)
{
    QStringList partages;
    QXmlStreamReader t(Membre(classeur, "xl/sharedStrings.xml"));
    while (t.readNextStartElement() || !t.atEnd()) {
        if (t.isStartElement() && t.name() == u"t")
            partages << t.readElementText();
        else if (!t.isStartElement())
            t.readNext();
    }
    QList<QHash<QString, Cellule>> lignes;
    QXmlStreamReader x(Membre(classeur, "xl/worksheets/sheet1.xml"));
    QString colonne;
    bool texte = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            lignes.append(QHash<QString, Cellule>());
        } else if (x.isStartElement() && x.name() == u"c") {
            colonne = x.attributes().value(QStringLiteral("r")).toString().remove(QRegularExpression(QStringLiteral("[0-9]")));
            texte = x.attributes().value(QStringLiteral("t")) == u"s";
        } else if (x.isStartElement() && x.name() == u"v") {
            const QString v = x.readElementText();
            lignes.last()[colonne] = texte ? Cellule{false, partages.value(v.toInt())} : Cellule{true, v};
        }
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return lignes;
}

// On a French, Spanish or German desktop, the workbook of the stock holds its
// numbers as numbers: each line's quantity and price, to the cent, as stored.
TEST_F(Exemple, WorkbookNumbersOnCommaDesktops)
{
    ui::setShellOpenHandler([](const QString&) { return true; });
    const QString dossier = folder->file(QStringLiteral("exports"));
    QDir().mkpath(dossier);
    adodb::Connection c;
    c.Open(gFicPath);
    // Claire's lines in stock as the report shows them: vintage, quantity, price.
    QStringList attendus;
    for (const QVariantList& l :
         c.Query(QStringLiteral("SELECT m.MilLib, s.QtéCnt, s.PrixUn FROM Solde s JOIN Mill m ON m.Mil_Id = "
                               "s.Mil_Id WHERE s.Cli_Id = ? AND s.QtéCnt <> 0"),
                {gCliId}))
        attendus << QStringLiteral("%1 %2 %3").arg(l[0].toString().trimmed().replace(u'.', QString())).arg(l[1].toLongLong()).arg(
                        QString::number(l[2].toDouble(), 'f', 2));
    attendus.sort();
    ASSERT_EQ(attendus.size(), 33);
    const QStringList locales{QStringLiteral("fr_FR"), QStringLiteral("es_ES"), QStringLiteral("de_DE")};
    if (!LocalesNumeriques(locales, folder->file(QStringLiteral("locales"))))
        GTEST_SKIP() << "the locales fr_FR, es_ES and de_DE are not on this machine, and localedef could not make "
                        "them (package locales)";
    for (const QString& nom : locales) {
        SCOPED_TRACE(nom.toStdString());
        std::setlocale(LC_NUMERIC, (nom + QStringLiteral(".UTF-8")).toLatin1().constData());
        // What the program reads through the C library keeps its point too.
        EXPECT_EQ(vb::Val(QStringLiteral("+11.5")), 11.5);
        // The program takes its marks from the desktop, as Qt reads them.
        const QLocale bureau(nom);
        vb::setSeparators(bureau.decimalPoint().front(), bureau.groupSeparator().front());
        Ouvre("0");
        gFmtExp = QStringLiteral("4");
        const QString chemin = dossier + u'/' + nom + QStringLiteral(".XLSX");
        {
            ui::ModalScript s;
            s.saveFile(chemin);
            f->MExp_Click();
        }
        std::setlocale(LC_NUMERIC, "C");
        const QList<QHash<QString, Cellule>> feuille = Feuille(chemin);
        ASSERT_EQ(feuille.size(), 34);
        // The columns by their titles.
        QHash<QString, QString> colonnes;
        for (auto it = feuille[0].cbegin(); it != feuille[0].cend(); ++it)
            colonnes[it.value().valeur] = it.key();
        const QString mil = colonnes.value(QStringLiteral("Vint.")), qte = colonnes.value(QStringLiteral("Qty")),
                      prix = colonnes.value(QStringLiteral("Unit price"));
        ASSERT_FALSE(mil.isEmpty() || qte.isEmpty() || prix.isEmpty()) << QStringList(colonnes.keys()).join(u'|').toStdString();
        const QRegularExpression nombreXml(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([Ee][-+]?[0-9]+)?$"));
        QStringList lus;
        for (qsizetype r = 1; r < feuille.size(); ++r) {
            for (const Cellule& cel : feuille[r])
                if (cel.nombre) {
                    EXPECT_TRUE(nombreXml.match(cel.valeur).hasMatch()) << cel.valeur.toStdString();
                }
            const Cellule q = feuille[r].value(qte), p = feuille[r].value(prix);
            // A price of 0 shows blank in the list, and so in the sheet.
            EXPECT_TRUE(q.nombre && (p.nombre || p.valeur.trimmed().isEmpty())) << r;
            lus << QStringLiteral("%1 %2 %3").arg(feuille[r].value(mil).valeur.trimmed()).arg(q.valeur).arg(
                       QString::number(p.valeur.toDouble(), 'f', 2));
        }
        lus.sort();
        EXPECT_EQ(lus.join(u'|').toStdString(), attendus.join(u'|').toStdString());
        f->Unload();
        delete f;
        f = nullptr;
    }
    std::setlocale(LC_NUMERIC, "C");
    qunsetenv("LOCPATH");
    vb::setSeparators(u'.', u',');
    ui::setShellOpenHandler({});
    gFmtExp.clear();
}

}  // namespace
