// The sample of a list and its code page: checked, or guessed, before anything is stored.
#include <QtCore/QFile>

#include "import/Course.h"
#include "import/LecteurCsv.h"
#include "import/Vraisemblance.h"

namespace import_run {

QString CodageFautif(const QString& fichier, char separateur, int colonnes, std::optional<PageDeCode> page)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    LecteurCsv lecteur(f, separateur, page);
    if (const int ligne = lecteur.ligneUtf16Fautive(); ligne > 0)
        return Lire_Lang(QStringLiteral("Import2434mes"), {{QStringLiteral("|1"), QString::number(ligne)}});
    if (lecteur.toutUtf8())
        return {};
    lecteur.colonnes(colonnes);
    EnregistrementCsv e;
    while (lecteur.suivant(e))
        if (!e.illisible.isEmpty() && e.nbChamps == colonnes)
            return Lire_Lang(QStringLiteral("Import2432mes"),
                             {{QStringLiteral("|1"), QString::number(e.ligne)},
                              {QStringLiteral("|2"), e.illisible},
                              {QStringLiteral("|3"), texte(ClePage(lecteur.page()))}});
    return {};
}

QString PageSansChoix(const QString& fichier, char separateur, int colonnes, std::optional<PageDeCode>& page)
{
    if (page)
        return {};
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    {
        LecteurCsv essai(f);
        if (essai.toutUtf8() || (essai.utf16() && essai.marqueOrdre()))
            return {};
    }
    const Devinette d = DevinePage(f);
    if (d.page) {
        page = d.page;
        return {};
    }
    // None reads it: read in Western, whose lines of the list that read as no
    // language writes are told before anything is stored, the others refused.
    if (d.candidats.empty())
        return {};
    // The lines of the list read alike in every candidate: any of them will do.
    f.seek(0);
    if (LignesQuiDifferent(f, separateur, d.candidats, 1, colonnes).isEmpty()) {
        page = d.candidats.front();
        return {};
    }
    QStringList noms;
    for (const PageDeCode p : d.candidats)
        noms << texte(ClePage(p));
    return Lire_Lang(QStringLiteral("Import2586mes"), {{QStringLiteral("|1"), noms.join(QStringLiteral(", "))}});
}

}  // namespace import_run

using namespace import_run;

bool LireEchantillon(const QString& fichier, QStringList& champs, QString& erreur, char* separateur,
                     Apercu* apercu)
{
    champs.clear();
    QFile f(fichier);
    if (fichier.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        erreur = fichier.trimmed().isEmpty() ? texte("Import2446mes") : f.errorString();
        return false;
    }
    std::optional<PageDeCode> page;
    // Several pages read it: its header read in the likeliest, none taken.
    std::optional<PageDeCode> lecture;
    if (apercu) {
        page = apercu->page;
        apercu->lignes.clear();
        apercu->candidats.clear();
        apercu->differences.clear();
        if (!page) {
            // A list all in UTF-8 (or UTF-16 with its mark) has no code page to choose.
            LecteurCsv essai(f, separateur ? *separateur : 0);
            if (!essai.toutUtf8() || (essai.utf16() && !essai.marqueOrdre())) {
                const Devinette d = DevinePage(f);
                page = d.page;
                apercu->candidats = d.candidats;
                if (d.candidats.empty()) {
                    erreur = texte("Import2580mes");
                    return false;
                }
                if (!page)
                    lecture = d.candidats.front();
            }
            f.seek(0);
        }
        apercu->page = page;
    }
    if (!lecture)
        lecture = page;
    LecteurCsv lecteur(f, separateur ? *separateur : 0, lecture);
    EnregistrementCsv e;
    const bool lu = lecteur.suivant(e);
    if (separateur)
        *separateur = char(lecteur.separateur().unicode());
    if (!lu) {
        erreur = texte("Import2160mes");
        return false;
    }
    if (e.defaut != EnregistrementCsv::Aucun) {
        erreur = RaisonDefaut(e);
        return false;
    }
    if (apercu)
        apercu->utf16 = lecteur.utf16();
    if (apercu && apercu->aChoisir()) {
        // Only lines that are not the list's differ: nothing to choose.
        QFile g(fichier);
        if (g.open(QIODevice::ReadOnly) &&
            LignesQuiDifferent(g, char(lecteur.separateur().unicode()), apercu->candidats, 1, e.nbChamps).isEmpty()) {
            page = apercu->page = lecture;
            apercu->candidats = {*lecture};
        }
    }
    if (apercu && lecture) {
        QFile g(fichier);
        if (g.open(QIODevice::ReadOnly)) {
            const char sep = char(lecteur.separateur().unicode());
            if (apercu->aChoisir())
                apercu->differences = LignesQuiDifferent(g, sep, apercu->candidats, kLignesApercu, e.nbChamps);
            else
                apercu->lignes = LignesApercu(g, sep, *page, kLignesApercu);
        }
    }
    erreur = CodageFautif(fichier, char(lecteur.separateur().unicode()), e.nbChamps, lecture);
    if (!erreur.isEmpty())
        return false;
    for (const QString& c : e.champs)
        champs << vb::Trim(c);
    return true;
}
