#pragma once
// The builder of the sample cellar, shared by the files that make its rows
// (Exemple*.cpp): one record of the script at a time.
#include <QtCore/QDate>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

#include "db/access/Met.h"
#include "platform/profile/Profile.h"
#include "platform/vb/Error.h"

namespace exemple {

inline const QString kSourceErreur = QStringLiteral("CreeBaseExemple");

// A fault of the script itself: it already names its line.
struct ErreurScript : vb::Error {
    using vb::Error::Error;
};

struct Region {
    int32_t Ter_Id = 0;
    int32_t Pay_Id = 0;
};

// The identity of a wine as the stock lines and movements repeat it.
struct Vin {
    int32_t Pay_Id = 0;
    int32_t Ter_Id = 0;
    int32_t App_Id = 0;
    int32_t Cru_Id = 0;
};

struct Casier {
    int32_t Rng_Id = 0;
    int32_t Cli_Id = 0;
    QString nom;
    int lignes = 0;
    int colonnes = 0;
    std::vector<bool> present;  // lignes x colonnes, row by row
    bool estPresente(int ligne, int colonne) const { return present[size_t(ligne * colonnes + colonne)]; }
};

// A cell as the rack-cell rows name it: row label and column counted from 1.
struct Cellule {
    QString lig;
    QString col;
};

// --- The builder ----------------------------------------------------------

class Constructeur {
public:
    Constructeur(const QString& script, const QString& fichierPlan,
                 const std::function<QByteArray(const QString&)>& recette, const QString& langue)
        : m_nomScript(QFileInfo(script).fileName()), m_dossier(QFileInfo(script).absolutePath() + u'/'),
          m_fichierPlan(fichierPlan), m_langue(langue), m_recette(recette)
    {
    }

    void Ligne(int numero, const QString& texte);
    void Termine();

private:
    [[noreturn]] void Erreur(const QString& texte) const
    {
        throw ErreurScript(vb::ErrInvalidCall,
                           QStringLiteral("%1, line %2: %3").arg(m_nomScript).arg(m_ligne).arg(texte),
                           kSourceErreur);
    }

    void Nombre(const QStringList& c, int n, const char* format) const
    {
        if (c.size() != n)
            Erreur(QStringLiteral("%1 fields expected: %2").arg(n).arg(QLatin1String(format)));
    }
    QString Texte(const QString& t, int largeur, const char* quoi) const
    {
        if (t.size() > largeur)
            Erreur(QStringLiteral("%1 longer than %2 characters: \"%3\"")
                       .arg(QLatin1String(quoi))
                       .arg(largeur)
                       .arg(t));
        return t;
    }
    // A text of the script in the sample's language.
    QString Tr(const QString& t) const
    {
        if (!m_traduit || t.isEmpty())
            return t;
        return profile::GetPrivateProfileString(QStringLiteral("Exemple"), t, t, m_langue);
    }
    template <class T>
    const T& Cherche(const QHash<QString, T>& table, const QString& cle, const char* quoi) const
    {
        const auto it = table.constFind(cle);
        if (it == table.constEnd())
            Erreur(QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(quoi), cle));
        return it.value();
    }
    template <class T>
    void Nouvelle(const QHash<QString, T>& table, const QString& cle, const char* quoi) const
    {
        if (cle.isEmpty() || cle.contains(u' '))
            Erreur(QStringLiteral("a %1 key is one word").arg(QLatin1String(quoi)));
        if (table.contains(cle))
            Erreur(QStringLiteral("%1 \"%2\" given twice").arg(QLatin1String(quoi), cle));
    }

    QDate Date(const QString& t) const;
    int32_t Quantite(const QString& t) const;
    int32_t Mois(const QString& t) const;
    int32_t Annee(const QString& t) const;
    int32_t Millesime(const QString& t);
    // The wine identity of a record keyed on wine, colour and vintage.
    template <class R>
    void Identite(R& r, const QString& vin, const QString& couleur, const QString& millesime)
    {
        const Vin v = Cherche(m_vins, vin, "wine");
        r.Pay_Id = v.Pay_Id;
        r.Ter_Id = v.Ter_Id;
        r.Cat_Id = Cherche(m_couleurs, couleur, "colour");
        r.App_Id = v.App_Id;
        r.Cru_Id = v.Cru_Id;
        r.Mil_Id = Millesime(millesime);
    }
    std::vector<Cellule> Cellules(const Casier& c, const QString& t) const;
    QHash<QString, QString> Options(const QStringList& c, int debut, const QStringList& permises) const;
    void ChoisitProprio(int32_t cli);

    void Defauts(const QStringList& c);
    void Owner(const QStringList& c);
    void Colour(const QStringList& c);
    void Class(const QStringList& c);
    void Country(const QStringList& c);
    void RegionLigne(const QStringList& c);
    void Appellation(const QStringList& c);
    void Title(const QStringList& c);
    void Article(const QStringList& c);
    void Container(const QStringList& c);
    void Packaging(const QStringList& c);
    void SupplierType(const QStringList& c);
    void Supplier(const QStringList& c);
    void Wine(const QStringList& c);
    void Rack(const QStringList& c);
    void In(const QStringList& c);
    void Out(const QStringList& c);
    void Note(const QStringList& c);
    void Tasting(const QStringList& c);
    void DishType(const QStringList& c);
    void Dish(const QStringList& c);
    void Pairing(const QStringList& c);
    void Label(const QStringList& c);

    QString m_nomScript;
    QString m_dossier;
    QString m_fichierPlan;
    // The language file the sample is made in; m_traduit: another than the script's.
    QString m_langue;
    bool m_traduit = false;
    int m_ligne = 0;
    bool m_debut = true;

    QHash<QString, int32_t> m_proprios;
    QHash<QString, int32_t> m_couleurs, m_classes, m_pays, m_apps, m_titres, m_articles, m_contenants,
        m_emballages, m_typesFou, m_fournisseurs;
    QHash<QString, Region> m_regions;
    QHash<QString, Vin> m_vins;
    QHash<QString, int32_t> m_typesMets;
    QHash<QString, Rec_Met> m_mets;
    std::function<QByteArray(const QString&)> m_recette;
    QHash<QString, Casier> m_casiers;
    QHash<QString, int32_t> m_millesimes;
    QSet<QString> m_rackNoms;
    int32_t m_proprio = -1;

    // Per stock line: its storage place, its placed bottles by rack, the last line that moved it.
    QHash<int32_t, QString> m_empl;
    QHash<int32_t, QHash<int32_t, int>> m_places;
    QHash<int32_t, int> m_derniere;
};

}  // namespace exemple
