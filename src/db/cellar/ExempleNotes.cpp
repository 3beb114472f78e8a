// The sample cellar's notes, tastings, dishes, pairings and labels.
#include "db/cellar/ExempleConstructeur.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Cmnt.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Etiquet.h"
#include "db/access/Met.h"
#include "db/access/Titre.h"
#include "db/access/TypMet.h"
#include "db/access/Vin.h"
#include "platform/adodb/Connection.h"

namespace exemple {

namespace {

// A label picture for the sample cellar: a paper with a double frame, a crest,
// the appellation, the wine's name and its vintage.
QImage DessineEtiquette(const QString& appellation, const QString& nom, const QString& millesime,
                        const QColor& papier, const QColor& encre)
{
    QImage image(480, 620, QImage::Format_RGB32);
    image.fill(papier);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(encre, 6));
    // The two frames are centred by their numbers: 18 + 444 leaves 18 of the 480 width and 18 +
    // 584 leaves 18 of the 620 height; the inner one keeps 32 on each side the same way.
    p.drawRect(QRectF(18, 18, 444, 584));
    p.setPen(QPen(encre, 2));
    p.drawRect(QRectF(32, 32, 416, 556));
    // The crest: a shield holding three grapes.
    QPainterPath ecu;
    ecu.moveTo(200, 70);
    ecu.lineTo(280, 70);
    ecu.lineTo(280, 130);
    // Both curves meet at the tip (240, 185), their control points mirrored about x = 240, the
    // middle of the paper.
    ecu.quadTo(280, 170, 240, 185);
    ecu.quadTo(200, 170, 200, 130);
    ecu.closeSubpath();
    p.setBrush(encre.lighter(170));
    p.drawPath(ecu);
    p.setBrush(encre);
    // With a radius of 11 and centres at 228 and 252, the upper grapes leave a gap of 2, just the
    // width of the pen that outlines them.
    for (const QPointF& c : {QPointF(228, 110), QPointF(252, 110), QPointF(240, 132)})
        p.drawEllipse(c, 11, 11);
    p.setBrush(Qt::NoBrush);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(26);
    f.setItalic(true);
    // The painter keeps its own copy of the font, so each later change to f needs another setFont
    // before the text it is meant for.
    p.setFont(f);
    p.drawText(QRectF(40, 210, 400, 60), Qt::AlignCenter | Qt::TextWordWrap, appellation);
    f.setItalic(false);
    f.setBold(true);
    f.setPixelSize(44);
    p.setFont(f);
    p.drawText(QRectF(40, 280, 400, 170), Qt::AlignCenter | Qt::TextWordWrap, nom);
    p.drawLine(QPointF(140, 470), QPointF(340, 470));
    f.setPixelSize(40);
    p.setFont(f);
    // A vintage of "." stands for none: the place under the line stays blank.
    p.drawText(QRectF(40, 490, 400, 70), Qt::AlignCenter, millesime == QLatin1String(".") ? QString() : millesime);
    return image;
}

}  // namespace

void Constructeur::Note(const QStringList& c)
{
    Nombre(c, 4, "note WINE | COLOUR | VINTAGE | TEXT");
    Rec_Cmnt r;
    Identite(r, c[0], c[1], c[2]);
    if (c[3].isEmpty())
        Erreur(QStringLiteral("a note needs a text"));
    // The lookup works on r itself, so the key is set aside here and put back before the row is
    // added, whatever the lookup left in r.
    const Rec_Cmnt cle = r;
    Cmnt_FindByKey(r);
    // Fin at 0 means the lookup stopped on a row: the key is already taken.
    if (gEtatCmnt.Fin == 0)
        Erreur(QStringLiteral("one note per wine, colour and vintage"));
    r = cle;
    Cmnt_AddNew(r, Tr(c[3]));
}

// A tasting sheet: the numbers (1 to 64) of the marks set, separated by blanks.
void Constructeur::Tasting(const QStringList& c)
{
    Nombre(c, 5, "tasting OWNER | WINE | COLOUR | VINTAGE | MARKS");
    Rec_Deg r;
    r.Cli_Id = Cherche(m_proprios, c[0], "owner");
    Identite(r, c[1], c[2], c[3]);
    // Repeated blanks are skipped, and an empty field gives a sheet with no mark. "3  17" sets
    // Check[2] and Check[16]; a number given twice changes nothing more.
    for (const QString& n : c[4].split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int marque = n.toInt(&ok);
        if (!ok || marque < 1 || marque > 64)
            Erreur(QStringLiteral("a mark is a number from 1 to 64, not \"%1\"").arg(n));
        r.Check[size_t(marque - 1)] = true;
    }
    // Deg_FindByKey gets an empty record: its key goes through these seven globals, which are the
    // program's current selection and so are saved first.
    const int32_t cli = gCliId, pay = gPayId, ter = gTerId, cat = gCatId, app = gAppId, cru = gCruId,
                  mil = gMilId;
    gCliId = r.Cli_Id, gPayId = r.Pay_Id, gTerId = r.Ter_Id, gCatId = r.Cat_Id;
    gAppId = r.App_Id, gCruId = r.Cru_Id, gMilId = r.Mil_Id;
    Rec_Deg existe;
    Deg_FindByKey(existe);
    // Put back before the result is tested, so that a refused duplicate leaves the selection as it
    // was.
    gCliId = cli, gPayId = pay, gTerId = ter, gCatId = cat, gAppId = app, gCruId = cru, gMilId = mil;
    if (gEtatDeg.Fin == 0)
        Erreur(QStringLiteral("one tasting sheet per owner, wine, colour and vintage"));
    Deg_AddNew(r);
}

void Constructeur::DishType(const QStringList& c)
{
    Nombre(c, 2, "dishtype KEY | LABEL");
    Nouvelle(m_typesMets, c[0], "dish type");
    Rec_TypMet r;
    r.TMtLib = Texte(Tr(c[1]), 32, "label");
    TypMet_AddNew(r);
    // Stored only after the add, which gives the record its TMt_Id. Dish finds the type under this
    // key, so a type must come before its dishes.
    m_typesMets.insert(c[0], r.TMt_Id);
}

// A recipe's line breaks are written "\n".
void Constructeur::Dish(const QStringList& c)
{
    Nombre(c, 4, "dish KEY | DISH TYPE | NAME | RECIPE");
    Nouvelle(m_mets, c[0], "dish");
    Rec_Met r;
    r.TMt_Id = Cherche(m_typesMets, c[1], "dish type");
    r.MetLib = Texte(Tr(c[2]), 32, "name");
    Met_AddNew(r);
    if (!c[3].isEmpty()) {
        QString texte = Tr(c[3]);
        // The two characters backslash and n become one line break before m_recette, when there is
        // one, converts the text.
        texte.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        const QString recette = m_recette ? QString::fromLatin1(m_recette(texte)) : texte;
        // The recipe is not part of the record: it is written through the table's recordset, still
        // on the row just added. An empty recipe leaves the field alone.
        adodb::Recordset& rs = *gEtatMet.Rs;
        rs.Fields(QStringLiteral("MetRec")) = recette;
        rs.Update();
    }
    // The whole record is kept, since a pairing needs both the dish's id and its type's.
    m_mets.insert(c[0], r);
}

// A pairing "-" for the vintage holds for every vintage of the wine.
void Constructeur::Pairing(const QStringList& c)
{
    Nombre(c, 5, "pairing OWNER | WINE | COLOUR | VINTAGE | DISH");
    Rec_CruMet r;
    r.Cli_Id = Cherche(m_proprios, c[0], "owner");
    Identite(r, c[1], c[2], c[3] == u"-" ? QStringLiteral(".") : c[3]);
    const Rec_Met met = Cherche(m_mets, c[4], "dish");
    r.Met_Id = met.Met_Id;
    r.TMt_Id = met.TMt_Id;
    // The lookup gets a copy, so r reaches the add unchanged.
    Rec_CruMet existe = r;
    CruMet_FindByKey(existe);
    if (gEtatCruMet.Fin == 0)
        Erreur(QStringLiteral("one pairing per owner, wine, vintage and dish"));
    CruMet_AddNew(r);
}

void Constructeur::Label(const QStringList& c)
{
    Nombre(c, 5, "label WINE | COLOUR | VINTAGE | PAPER | INK");
    const Vin vin = Cherche(m_vins, c[0], "wine");
    const QColor papier(c[3]);
    const QColor encre(c[4]);
    if (!papier.isValid() || !encre.isValid())
        Erreur(QStringLiteral("colours are written #rrggbb"));
    Rec_Etiquet r;
    r.Pay_Id = vin.Pay_Id;
    r.Ter_Id = vin.Ter_Id;
    r.Cat_Id = Cherche(m_couleurs, c[1], "colour");
    r.App_Id = vin.App_Id;
    r.Cru_Id = vin.Cru_Id;
    r.Mil_Id = Millesime(c[2]);
    // Fills gTitre, gCru and gApp from the ids set above; the picture's texts are read from them
    // below.
    Vin_Charge(r, VinCru | VinTitre | VinApp);
    // The title carries its own trailing blank, so a wine without one (".") gets no stray space
    // before its name.
    const QString titre = gTitre.TitLib.trimmed() == QLatin1String(".") ? QString() : gTitre.TitLib.trimmed() + u' ';
    // A name of its own: several builds or programs may make a sample at once.
    QTemporaryFile temp(TempPath() + QStringLiteral("exemple-etiquette-XXXXXX.png"));
    // The file gets its real name only once open, hence the template in this message and
    // fileName() read after it.
    if (!temp.open())
        Erreur(QStringLiteral("cannot write %1").arg(temp.fileTemplate()));
    const QString fichier = temp.fileName();
    // The flush matters: the picture is read back by name while temp is still open, and bytes left
    // in its buffer would be missing.
    if (!DessineEtiquette(gApp.AppLib.trimmed(), titre + gCru.CruLib.trimmed(), c[2], papier, encre)
             .save(&temp, "PNG") ||
        !temp.flush())
        Erreur(QStringLiteral("cannot write %1").arg(fichier));
    const Rec_Etiquet cle = r;
    Etiquet_FindByKey(r);
    if (gEtatEtiquet.Fin == 0)
        Erreur(QStringLiteral("one label per wine, colour and vintage"));
    r = cle;
    // The picture's path reaches Etiquet_AddNew through this global, cleared afterwards because
    // temp deletes the file when the method ends.
    gFicEtiquette = fichier;
    Etiquet_AddNew(r);
    gFicEtiquette.clear();
}

}  // namespace exemple
