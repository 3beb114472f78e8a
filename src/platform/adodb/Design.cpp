// The design of a table as a file stores it, read against what the catalog
// makes: anything else changes what a write does or makes it fail, whatever
// the program writes.
#include <optional>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"

namespace adodb {

namespace {

struct Jeton {
    enum Sorte { Mot, Cite, Texte, Nombre, Signe } sorte;
    QString valeur;  // a word in lower case, a quoted name without its quotes
    qsizetype debut = 0;
    qsizetype fin = 0;
};

// The words of a statement, as the engine reads them; nullopt when a quote is not closed.
std::optional<std::vector<Jeton>> Decoupe(const QString& sql)
{
    std::vector<Jeton> jetons;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype f = sql.indexOf(QLatin1String("*/"), i + 2);
            i = f < 0 ? n : f + 2;
            continue;
        }
        const qsizetype debut = i;
        if (c == u'"' || c == u'\'' || c == u'`' || c == u'[') {
            const QChar ferme = c == u'[' ? QChar(u']') : c;
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (sql[i] == ferme) {
                    if (ferme != u']' && i + 1 < n && sql[i + 1] == ferme) {
                        v += ferme;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += sql[i++];
            }
            jetons.push_back({c == u'\'' ? Jeton::Texte : Jeton::Cite, v, debut, i});
            continue;
        }
        if (c.isLetter() || c == u'_') {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            jetons.push_back({Jeton::Mot, sql.mid(debut, i - debut).toLower(), debut, i});
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                ++i;
            jetons.push_back({Jeton::Nombre, sql.mid(debut, i - debut).toLower(), debut, i});
            continue;
        }
        // Operators of two signs are one word.
        static const QStringList doubles{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                         QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||")};
        const QString deux = sql.mid(i, 2);
        i += doubles.contains(deux) ? 2 : 1;
        jetons.push_back({Jeton::Signe, sql.mid(debut, i - debut), debut, i});
    }
    return jetons;
}

bool Est(const std::vector<Jeton>& j, size_t i, const char* mot)
{
    return i < j.size() && j[i].sorte == Jeton::Mot && j[i].valeur == QLatin1String(mot);
}

bool EstSigne(const std::vector<Jeton>& j, size_t i, const char* signe)
{
    return i < j.size() && j[i].sorte == Jeton::Signe && j[i].valeur == QLatin1String(signe);
}

// A name: a word or a quoted name.
bool EstNom(const std::vector<Jeton>& j, size_t i)
{
    return i < j.size() && (j[i].sorte == Jeton::Mot || j[i].sorte == Jeton::Cite);
}

bool MemeNom(const Jeton& t, const QString& nom)
{
    return (t.sorte == Jeton::Mot || t.sorte == Jeton::Cite) && t.valeur.compare(nom, Qt::CaseInsensitive) == 0;
}

// The index past the parenthesis that closes the one at i; j.size() when none does.
size_t ApresParenthese(const std::vector<Jeton>& j, size_t i)
{
    int profondeur = 0;
    for (; i < j.size(); ++i) {
        if (EstSigne(j, i, "("))
            ++profondeur;
        else if (EstSigne(j, i, ")") && --profondeur == 0)
            return i + 1;
    }
    return j.size();
}

bool EstTexte(DataType t)
{
    return t == adVarWChar || t == adLongVarWChar;
}

// The CHECK the catalog gives a text column, the words between its parentheses:
// length(col) BETWEEN 1 AND w, length(col) <= w (w at least the width), length(col) > 0.
bool EstControleLongueur(const std::vector<Jeton>& j, size_t debut, size_t fin, const ColumnSpec& col)
{
    if (fin - debut < 6 || !Est(j, debut, "length") || !EstSigne(j, debut + 1, "(") ||
        !MemeNom(j[debut + 2], col.name) || !EstSigne(j, debut + 3, ")"))
        return false;
    const size_t i = debut + 4;
    const int largeur = col.size > 0 ? col.size : 255;
    auto nombre = [&](size_t k, int& v) {
        bool ok = false;
        v = k < fin && j[k].sorte == Jeton::Nombre ? j[k].valeur.toInt(&ok) : 0;
        return ok;
    };
    int a = 0;
    int b = 0;
    if (col.type == adVarWChar && fin - i == 4 && Est(j, i, "between") && nombre(i + 1, a) && Est(j, i + 2, "and") &&
        nombre(i + 3, b))
        return (a == 0 || a == 1) && b >= largeur;
    if (col.type == adVarWChar && fin - i == 2 && EstSigne(j, i, "<=") && nombre(i + 1, b))
        return b >= largeur;
    return col.type == adLongVarWChar && fin - i == 2 && EstSigne(j, i, ">") && nombre(i + 1, a) && a == 0;
}

const ColumnSpec* ColonneDe(const TableSpec& def, const QString& nom)
{
    for (const ColumnSpec& c : def.columns)
        if (c.name.compare(nom, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The column constraints from i to fin hold only what the catalog writes for col
// (nullptr: a column the program does not know). False at the first other one.
bool ColonneDuCatalogue(const std::vector<Jeton>& j, size_t i, size_t fin, const ColumnSpec* col)
{
    static const QStringList motsCles{"constraint", "primary", "not",        "null", "unique",   "check",
                                      "default",    "collate", "references", "generated", "as"};
    // The type: words up to the first constraint, with its width in parentheses.
    // A column declared as text (an older design's, of another type now) may
    // carry the program's collation, as the program declared its texts.
    bool declareTexte = false;
    while (i < fin && !(j[i].sorte == Jeton::Mot && motsCles.contains(j[i].valeur))) {
        declareTexte = declareTexte || (j[i].sorte == Jeton::Mot && (j[i].valeur.contains(QLatin1String("char")) ||
                                                                    j[i].valeur.contains(QLatin1String("text"))));
        i = EstSigne(j, i, "(") ? ApresParenthese(j, i) : i + 1;
    }
    bool collation = false;
    while (i < fin) {
        if (Est(j, i, "constraint") && EstNom(j, i + 1)) {
            i += 2;
        } else if (Est(j, i, "not") && Est(j, i + 1, "null")) {
            i += 2;
        } else if (Est(j, i, "null")) {
            ++i;
        } else if (Est(j, i, "primary") && Est(j, i + 1, "key") && col && col->autoIncrement) {
            i += 2;
            if (Est(j, i, "asc"))
                ++i;
            if (Est(j, i, "autoincrement"))
                ++i;
        } else if (Est(j, i, "collate") && EstNom(j, i + 1) &&
                   j[i + 1].valeur.compare(QLatin1String(kCollation), Qt::CaseInsensitive) == 0 &&
                   (!col || EstTexte(col->type) || declareTexte)) {
            collation = true;
            i += 2;
        } else if (Est(j, i, "default")) {
            // A literal, signed or not, or an expression in parentheses: the
            // program writes every column it knows, so none is ever used for it.
            ++i;
            if (EstSigne(j, i, "-") || EstSigne(j, i, "+"))
                ++i;
            i = EstSigne(j, i, "(") ? ApresParenthese(j, i) : i + 1;
        } else if (Est(j, i, "check") && EstSigne(j, i + 1, "(") && col) {
            const size_t apres = ApresParenthese(j, i + 1);
            if (apres > fin || !EstControleLongueur(j, i + 2, apres - 1, *col))
                return false;
            i = apres;
        } else {
            return false;
        }
    }
    // A text column of the program without its collation compares texts otherwise.
    return collation || !col || !EstTexte(col->type);
}

// FOREIGN KEY (c) REFERENCES t (r) with its actions, from i to fin: one of
// the keys of the schema on this table, its actions as the catalog makes them.
bool CleDuCatalogue(const std::vector<Jeton>& j, size_t i, size_t fin, const TableSpec& def,
                    const std::vector<ForeignKeySpec>& cles)
{
    if (!Est(j, i, "foreign") || !Est(j, i + 1, "key") || !EstSigne(j, i + 2, "(") || !EstNom(j, i + 3) ||
        !EstSigne(j, i + 4, ")") || !Est(j, i + 5, "references") || !EstNom(j, i + 6) ||
        !EstSigne(j, i + 7, "(") || !EstNom(j, i + 8) || !EstSigne(j, i + 9, ")"))
        return false;
    const ForeignKeySpec* cle = nullptr;
    for (const ForeignKeySpec& k : cles)
        if (k.table.compare(def.name, Qt::CaseInsensitive) == 0 && MemeNom(j[i + 3], k.column) &&
            MemeNom(j[i + 6], k.relatedTable) && MemeNom(j[i + 8], k.relatedColumn))
            cle = &k;
    if (!cle)
        return false;
    bool miseAJour = false;
    bool suppression = false;
    i += 10;
    while (i < fin) {
        if (!Est(j, i, "on") || !(Est(j, i + 1, "update") || Est(j, i + 1, "delete")))
            return false;
        const bool maj = Est(j, i + 1, "update");
        i += 2;
        if (Est(j, i, "cascade")) {
            (maj ? miseAJour : suppression) = true;
            ++i;
        } else if (Est(j, i, "no") && Est(j, i + 1, "action")) {
            i += 2;
        } else {
            return false;
        }
    }
    return miseAJour == cle->cascadeUpdate && suppression == cle->cascadeDelete;
}

QString Extrait(const QString& sql, const std::vector<Jeton>& j, size_t debut, size_t fin)
{
    if (debut >= fin || fin > j.size())
        return sql.simplified().left(120);
    QString t = sql.mid(j[debut].debut, j[fin - 1].fin - j[debut].debut).simplified();
    if (t.size() > 120)
        t = t.left(117) + QStringLiteral("...");
    return t;
}

}  // namespace

QString FileInspector::ForeignDesign(const TableSpec& def, const std::vector<ForeignKeySpec>& keys)
{
    const auto lignes = Query(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ? "
                                             "COLLATE NOCASE"),
                              {def.name});
    if (lignes.empty())
        return {};
    const QString table = lignes.front().value(0).toString();
    const QString sql = lignes.front().value(1).toString();
    const auto decoupe = Decoupe(sql);
    if (!decoupe)
        return table + QStringLiteral(": ") + sql.simplified().left(120);
    const std::vector<Jeton>& j = *decoupe;
    size_t ouvre = 0;
    while (ouvre < j.size() && !EstSigne(j, ouvre, "("))
        ++ouvre;
    const size_t ferme = ApresParenthese(j, ouvre);
    if (ouvre >= j.size() || ferme > j.size() || !EstSigne(j, ferme - 1, ")"))
        return table + QStringLiteral(": ") + sql.simplified().left(120);
    // Options after the columns (WITHOUT ROWID, STRICT) change what is stored and how.
    if (ferme < j.size())
        return table + QStringLiteral(": ") + Extrait(sql, j, ferme, j.size());
    // The columns and the rules of the table, between its parentheses.
    size_t debut = ouvre + 1;
    for (size_t i = debut; i < ferme; ++i) {
        if (EstSigne(j, i, "(")) {
            i = ApresParenthese(j, i) - 1;
            continue;
        }
        if (!EstSigne(j, i, ",") && i != ferme - 1)
            continue;
        const size_t fin = i;
        if (fin > debut) {
            size_t k = debut;
            bool regleDeTable = Est(j, k, "primary") || Est(j, k, "unique") || Est(j, k, "check") ||
                                Est(j, k, "foreign");
            if (Est(j, k, "constraint") && EstNom(j, k + 1)) {
                k += 2;
                regleDeTable = true;
            }
            const bool duCatalogue = regleDeTable ? CleDuCatalogue(j, k, fin, def, keys)
                                                  : ColonneDuCatalogue(j, k + 1, fin, ColonneDe(def, j[k].valeur));
            if (!duCatalogue)
                return table + QStringLiteral(": ") + Extrait(sql, j, debut, fin);
        }
        debut = i + 1;
    }

    // Indexes made by statements of their own: those of the catalog as it makes
    // them, and no other that refuses rows or reads more than columns.
    for (const QVariantList& ix :
         Query(QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)"), {table})) {
        if (ix.value(2).toString() != QLatin1String("c"))
            continue;  // made by the table's own rules, read above
        const QString nom = ix.value(0).toString();
        const bool unique = ix.value(1).toInt() != 0;
        const bool partiel = ix.value(3).toInt() != 0;
        const IndexSpec* attendu = nullptr;
        for (const IndexSpec& s : def.indexes)
            if (s.name.compare(nom, Qt::CaseInsensitive) == 0)
                attendu = &s;
        QStringList colonnes;
        bool expression = false;
        bool collation = true;
        for (const QVariantList& c : Query(
                 QStringLiteral("SELECT cid, name, coll FROM pragma_index_xinfo(?) WHERE key = 1"), {nom})) {
            if (c.value(0).toInt() < 0) {
                expression = true;
                continue;
            }
            colonnes << c.value(1).toString();
            const ColumnSpec* col = ColonneDe(def, c.value(1).toString());
            const bool texte = col && EstTexte(col->type);
            const QString coll = c.value(2).toString();
            if (col && coll.compare(texte ? QLatin1String(kCollation) : QLatin1String("BINARY"),
                                    Qt::CaseInsensitive) != 0)
                collation = false;
        }
        bool etranger = partiel || expression;
        if (attendu) {
            bool memes = colonnes.size() == attendu->columns.size();
            for (qsizetype i = 0; memes && i < colonnes.size(); ++i)
                memes = colonnes[i].compare(attendu->columns[i], Qt::CaseInsensitive) == 0;
            etranger = etranger || !memes || !collation || unique != (attendu->unique || attendu->primaryKey);
        } else {
            etranger = etranger || unique;
        }
        if (etranger) {
            const QString texte =
                Query(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?"), {nom})
                    .front()
                    .value(0)
                    .toString()
                    .simplified();
            return table + QStringLiteral(": ") + (texte.size() > 120 ? texte.left(117) + QStringLiteral("...") : texte);
        }
    }
    return {};
}

}  // namespace adodb
