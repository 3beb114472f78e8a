#pragma once
// Lists brought back otherwise: OK in the window on them, the question
// about their lines as a person says it, each wine's bottles.
#include "Avant863.h"

namespace importtest {

class ImpExpCasse : public ImpExpAvant {
protected:
    // "Vin 01": `q` bottles bought and in stock.
    static QString Vin(int i, int q = 6, const char* app = "Pauillac", const char* region = "Bordeaux")
    {
        return Ligne(qPrintable(QStringLiteral("Vin %1").arg(i, 2, 10, QChar(u'0'))), app, region, q, 0, q);
    }
    // Titles, then wines 1 to n, 6 bottles each but those of `q`.
    static QString Mois(int n, const std::map<int, int>& q = {})
    {
        QString t = kTitres;
        for (int i = 1; i <= n; ++i)
            t += Vin(i, q.count(i) ? q.at(i) : 6);
        return t;
    }
    static QString N(const char* cle, int n, int autre = 0)
    {
        return Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(n)}, {"|2", QString::number(autre)}});
    }
    // The question about a list some of whose lines are stored, as a person
    // says it; `anciennes`: those found in the stock as 8.6.3 stored them.
    static QString Question(int connues, int corrigees, int nouvelles, int anciennes = 0)
    {
        const int n = connues + corrigees + nouvelles + anciennes;
        QString t = N(connues == 0 ? "Import2730mes" : connues == 1 ? "Import2700mes" : "Import2510mes", connues) + u' ';
        if (anciennes > 0)
            t += N(anciennes == 1 ? "Import2772mes" : "Import2770mes", anciennes) + u' ';
        if (corrigees > 0)
            t += N(corrigees == 1 ? "Import2704mes" : "Import2702mes", corrigees) + u' ';
        t += N(nouvelles == 0 ? "Import2710mes" : nouvelles == 1 ? "Import2708mes" : "Import2706mes", nouvelles) + u'\n';
        t += N(nouvelles == 0 ? "Import2714mes" : nouvelles == 1 ? "Import2712mes" : "Import2512mes", nouvelles);
        if (corrigees > 0)
            t += u' ' + N(corrigees == 1 ? "Import2718mes" : "Import2716mes", corrigees);
        t += u'\n' + N(n == 1 ? "Import2720mes" : "Import2514mes", n);
        if (connues > 0)
            t += u' ' + N(connues == 1 ? "Import2724mes" : "Import2722mes", connues);
        if (anciennes > 0)
            t += u' ' + N(anciennes == 1 ? "Import2776mes" : "Import2774mes", anciennes);
        if (corrigees > 0 && connues > 0)
            t += u' ' + N(corrigees == 1 ? "Import2728mes" : "Import2726mes", corrigees);
        else if (corrigees > 0)
            t += u' ' + N(corrigees == 1 ? "Import2742mes" : "Import2740mes", corrigees);
        return t + u'\n' + Lire_Lang(QStringLiteral("Import2516mes"));
    }
    // The first words of the question about a file imported to its end.
    static QString Deja() { return Lire_Lang(QStringLiteral("Import2394mes"), {{"|1", "@"}}).section(u'@', 0, 0); }

    // Each wine's bottles in stock, by name.
    QString Bouteilles()
    {
        return Rangees("SELECT trim(C.CruLib), sum(S.QtéCnt) FROM Solde S JOIN Cru C ON C.Cru_Id = S.Cru_Id "
                       "GROUP BY C.CruLib ORDER BY C.CruLib",
                       QStringLiteral(":"));
    }
    void Efface()
    {
        VideStock();
        SansNotes();
    }
    // OK on the list stored whole: asked, no line of it new (or the list
    // imported already); Cancel leaves the stock as it was.
    void RienDeNouveau(const QString& csv)
    {
        const QString avant = Stock();
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        script.message(ui::vbCancel, {}, [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(N("Import2710mes", 0)) || m.text.startsWith(Deja())) << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        EXPECT_EQ(Stock(), avant);
    }
    // OK on the list in English, French and Spanish: its question told to
    // `verifie` with the language's rank, answered Cancel; English after.
    void QuestionEnChaqueLangue(const QString& csv, const std::function<void(int, const QString&)>& verifie)
    {
        QuestionEnLangues(csv, "", verifie);
    }
    // Line 8 reached, lines 2 to 7 stored: the run stopped there.
    static void ArreteALaLigne8(const QString& csv) { ArreteA(csv, 8); }
};

// Columns as Parametres pairs them: the field of each column.
constexpr int kChamps[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};

}  // namespace importtest
