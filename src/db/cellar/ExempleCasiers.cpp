// The sample cellar's racks and the bottles placed in them.
#include "db/cellar/ExempleConstructeur.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <vector>

#include "db/access/Rng.h"
#include "platform/vb/Vb.h"

namespace exemple {

namespace {

// --- Rack layout bytes: little-endian integers, texts of fixed width -------

void Ajoute16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void Ajoute32(QByteArray& b, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b.append(char((u >> (8 * i)) & 0xFF));
}

// One byte per character in the Windows code page; characters it cannot hold
// become "?". The script's rack names are plain text.
void AjouteTexte(QByteArray& b, const QString& texte, int largeur)
{
    const QString t = vb::Fixed(texte, largeur);
    for (QChar c : t) {
        const ushort u = c.unicode();
        b.append(u < 0x80 || (u >= 0xA0 && u <= 0xFF) ? char(u) : '?');
    }
}

// A finished layout: lettered rows, numbered columns, straight grid. A column
// without any cell carries the mark 98 in its first row.
QByteArray PlanCasier(const Casier& c)
{
    QByteArray b;
    b.append("\x23\x26\xE9\xE7", 4);
    Ajoute32(b, 52);
    AjouteTexte(b, c.nom, 32);
    Ajoute16(b, 3);  // finished
    Ajoute16(b, 0);  // upper-case row letters
    Ajoute16(b, 0);  // not staggered
    Ajoute16(b, 1);  // cells
    Ajoute16(b, 2);  // rows by letters
    Ajoute16(b, 1);  // columns by numbers
    Ajoute16(b, c.lignes);
    Ajoute16(b, c.colonnes);
    Ajoute16(b, 0);
    b.append('0');
    b.append('0');
    Ajoute32(b, c.lignes * 8);
    for (int l = 0; l < c.lignes; ++l) {
        AjouteTexte(b, QString(QChar(u'A' + l)), 2);
        Ajoute16(b, 0);
        Ajoute16(b, 1);
        Ajoute32(b, c.colonnes);
        Ajoute32(b, 0);
        for (int k = 0; k < c.colonnes; ++k) {
            bool colonneVide = true;
            for (int i = 0; i < c.lignes; ++i)
                colonneVide = colonneVide && !c.estPresente(i, k);
            Ajoute16(b, -1);
            Ajoute16(b, l == 0 && colonneVide ? 98 : k);
            Ajoute32(b, c.estPresente(l, k) ? 0x00FF00 : 0);
        }
    }
    return b;
}

}  // namespace

// "A1 A2 B5-B8": cells of present places of the rack, each named once.
std::vector<Cellule> Constructeur::Cellules(const Casier& c, const QString& t) const
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z])(\\d{1,2})(?:-([A-Za-z])(\\d{1,2}))?$"));
    std::vector<Cellule> cellules;
    QSet<QString> vues;
    for (const QString& mot : t.split(u' ', Qt::SkipEmptyParts)) {
        const auto m = re.match(mot);
        if (!m.hasMatch())
            Erreur(QStringLiteral("not a cell or a run of cells: \"%1\"").arg(mot));
        const int ligne = m.captured(1).toUpper().at(0).unicode() - u'A';
        const int premiere = m.captured(2).toInt();
        int derniere = premiere;
        if (m.hasCaptured(3)) {
            if (m.captured(3).toUpper() != m.captured(1).toUpper())
                Erreur(QStringLiteral("a run of cells stays in one row: \"%1\"").arg(mot));
            derniere = m.captured(4).toInt();
        }
        if (ligne >= c.lignes || premiere < 1 || derniere < premiere || derniere > c.colonnes)
            Erreur(QStringLiteral("no such cell in rack \"%1\": \"%2\"").arg(c.nom, mot));
        for (int k = premiere; k <= derniere; ++k) {
            if (!c.estPresente(ligne, k - 1))
                Erreur(QStringLiteral("cell %1%2 of rack \"%3\" is absent")
                           .arg(QChar(u'A' + ligne))
                           .arg(k)
                           .arg(c.nom));
            Cellule cel{QString(QChar(u'A' + ligne)), QString::number(k)};
            if (vues.contains(cel.lig + cel.col))
                Erreur(QStringLiteral("cell %1%2 named twice").arg(cel.lig, cel.col));
            vues.insert(cel.lig + cel.col);
            cellules.push_back(cel);
        }
    }
    if (cellules.empty())
        Erreur(QStringLiteral("no cell given"));
    return cellules;
}

void Constructeur::Rack(const QStringList& c)
{
    Nombre(c, 6, "rack KEY | OWNER | NAME | ROWS | COLUMNS | ABSENT CELLS");
    Nouvelle(m_casiers, c[0], "rack");
    Casier k;
    k.Cli_Id = Cherche(m_proprios, c[1], "owner");
    k.nom = Texte(Tr(c[2]), 32, "rack name");
    if (k.nom.isEmpty() || m_rackNoms.contains(k.nom.toLower()))
        Erreur(QStringLiteral("a rack needs a name of its own"));
    bool ok1 = false, ok2 = false;
    k.lignes = c[3].toInt(&ok1);
    k.colonnes = c[4].toInt(&ok2);
    // Rows are written as letters here, so no more rows than letters.
    if (!ok1 || !ok2 || k.lignes < 1 || k.lignes > 26 || k.colonnes < 1 || k.colonnes > 50)
        Erreur(QStringLiteral("a rack has 1 to 26 rows and 1 to 50 columns"));
    k.present.assign(size_t(k.lignes * k.colonnes), true);
    if (!c[5].isEmpty())
        for (const Cellule& cel : Cellules(k, c[5]))
            k.present[size_t((cel.lig.at(0).unicode() - u'A') * k.colonnes + cel.col.toInt() - 1)] = false;
    // A row without cells would take no label and shift the letters of the next ones.
    for (int l = 0; l < k.lignes; ++l) {
        bool vide = true;
        for (int col = 0; col < k.colonnes; ++col)
            vide = vide && !k.estPresente(l, col);
        if (vide)
            Erreur(QStringLiteral("row %1 of the rack has no cell").arg(QChar(u'A' + l)));
    }

    QFile plan(m_fichierPlan);
    if (!plan.open(QIODevice::WriteOnly | QIODevice::Truncate) || plan.write(PlanCasier(k)) < 0)
        Erreur(QStringLiteral("cannot write %1").arg(m_fichierPlan));
    plan.close();
    gFicRngmnt = m_fichierPlan;
    Rec_Rng r;
    r.Nom = k.nom;
    r.Cli_Id = k.Cli_Id;
    Rng_AddNew(r);
    QFile::remove(m_fichierPlan);
    k.Rng_Id = r.Rng_Id;
    m_rackNoms.insert(k.nom.toLower());
    m_casiers.insert(c[0], k);
}

// Bottles in racks are found from their stock line's place: it names their rack.
void Constructeur::Termine()
{
    for (auto it = m_places.constBegin(); it != m_places.constEnd(); ++it) {
        QStringList racks;
        for (auto r = it.value().constBegin(); r != it.value().constEnd(); ++r)
            if (r.value() > 0)
                for (const Casier& k : std::as_const(m_casiers))
                    if (k.Rng_Id == r.key())
                        racks.append(k.nom);
        if (!racks.isEmpty() && !racks.contains(m_empl.value(it.key()))) {
            m_ligne = m_derniere.value(it.key());
            Erreur(QStringLiteral("the place \"%1\" should name the rack holding the bottles (%2)")
                       .arg(m_empl.value(it.key()), racks.join(QStringLiteral(", "))));
        }
    }
}

}  // namespace exemple
