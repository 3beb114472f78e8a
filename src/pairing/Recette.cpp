/*
 * Takes a recipe from the dish table to the work file and opens the editor or the viewer on it.
 * Ecrit_FichierRecette fills gMetLu and the file from the same reading of the row; the editor
 * copies gMetLu when it loads and compares with it on saving, so the two must stay in step. The
 * last functions build and fill the header that both windows share.
 */
#include "pairing/Recette.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <algorithm>

#include "base/Langue.h"
#include "base/Messages.h"
#include "db/LongFields.h"
#include "db/Sauvegarde.h"
#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/Met.h"
#include "db/access/TypMet.h"
#include "pairing/EnTeteRecette.h"
#include "pairing/FAMV03.h"
#include "pairing/FAMV05.h"
#include "pairing/richtext/Rtf.h"
#include "pairing/richtext/msEditor.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

namespace {
// The editor passes the same value to Field_LoadFromFile when it reads the file back into the
// dish.
constexpr int32_t kSeuil = 1048576;
}

Rec_Met gMetLu;

QByteArray OctetsRecette(const QString& recette)
{
    return recette.startsWith(QLatin1String("{\\rtf")) ? richtext::RtfEnOctets(recette) : recette.toUtf8();
}

QString RecetteStockee(int32_t metId)
{
    Met_Open();
    Recompte(gEtatMet);
    // The row is found again by its id after the table has been read anew. The table is left
    // standing on it, and the editor's save relies on this to write its fields.
    gEtatMet.Signet = QVariant(qlonglong(metId));
    famille::PositionneSignet(gEtatMet);
    return gEtatMet.Rs->Fields(QStringLiteral("MetRec")).Value().toString();
}

bool Ecrit_FichierRecette()
{
    gFicRecette = CheminRecette();
    // Removed first, so that a failure below does not leave an earlier recipe to be taken for this
    // one.
    QFile::remove(gFicRecette);
    try {
        Met_Open();
        // The recipe as stored now, not as the table read it earlier: another
        // user's saved since is the one shown.
        gMetLu = Rec_Met{};
        // The id has to be taken from the current row before RecetteStockee reads the table again
        // and needs it to come back.
        gMetLu.Met_Id = famille::Entier(*gEtatMet.Rs, "Met_Id");
        gMetLu.MetRec = RecetteStockee(gMetLu.Met_Id);
        const QString& recette = gMetLu.MetRec;
        adodb::Field& champ = gEtatMet.Rs->Fields(QStringLiteral("MetRec"));
        // The work file is read as Windows-1252: a recipe holding characters
        // that code page lacks is written so that none is lost.
        if (std::all_of(recette.cbegin(), recette.cend(), [](QChar c) { return vb::ToCp1252(c) >= 0; })) {
            Field_SaveToFile(champ, gFicRecette, int32_t(champ.ActualSize()), kSeuil);
            return true;
        }
        // An empty string means success; an error text is thrown so that it goes through the same
        // report as the other failures.
        if (const QString erreur = EcritFichierEntier(gFicRecette, OctetsRecette(recette)); !erreur.isEmpty())
            throw vb::Error(vb::ErrPermission, erreur, QStringLiteral("Recette"));
        return true;
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Recette"), QStringLiteral("Ecrit_FichierRecette"), gFicRecette,
                       QStringLiteral("Met"), {}, 0, {});
        return false;
    }
}

void Ouvrir_FAMV03(QWidget* parent)
{
    if (Ecrit_FichierRecette())
        MontreModale<FAMV03>(parent);
}

void Ouvrir_FAMV05(QWidget* parent)
{
    if (Ecrit_FichierRecette())
        MontreModale<FAMV05>(parent);
}

EnTeteRecette CreeEnTeteRecette(QWidget* fenetre)
{
    // Places every caption and value on one line, in twips. Label2 ends at 30 + 1005 = 1035 and
    // its value starts at 1080; Label4 ends at 4185 and its value starts at 4200.
    auto label = [&](const char* nom, const char* texte, int l, int w, Qt::Alignment a, bool gras) {
        auto* lab = new QLabel(QString::fromUtf8(texte), fenetre);
        lab->setObjectName(QString::fromUtf8(nom));
        lab->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, gras));
        lab->setAlignment(a | Qt::AlignVCenter);
        ui::SetGeometryTw(lab, l, 690, w, 225);
        return lab;
    };
    EnTeteRecette e{};
    e.Label1 = new QLabel(QStringLiteral("Recette"), fenetre);
    e.Label1->setObjectName(QStringLiteral("Label1"));
    e.Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 24, true, true));
    e.Label1->setAlignment(Qt::AlignCenter);
    QPalette rouge = e.Label1->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    e.Label1->setPalette(rouge);
    ui::SetGeometryTw(e.Label1, 0, 0, 10005, 585);
    e.Label2 = label("Label2", "Type :", 30, 1005, Qt::AlignRight, false);
    e.Label3 = label("Label3", "", 1080, 2085, Qt::AlignLeft, true);
    e.Label4 = label("Label4", "Met :", 3270, 915, Qt::AlignRight, false);
    e.Label5 = label("Label5", "", 4200, 5805, Qt::AlignLeft, true);
    e.Label3->setIndent(4);
    e.Label5->setIndent(4);
    return e;
}

void TextesEnTeteRecette(const EnTeteRecette& e, const QString& section)
{
    // The window's name is the prefix of the text keys, so each window has its own wording: FAMV03
    // gives FAMV031460tit.
    e.Label1->setText(Lire_Lang(section + QStringLiteral("1460tit")));
    e.Label2->setText(Lire_Lang(section + QStringLiteral("1462lab")));
    e.Label4->setText(Lire_Lang(section + QStringLiteral("1464lab")));
    // The values come from the global records, which must already hold the dish and its type.
    e.Label3->setText(gTypMet.TMtLib.trimmed());
    e.Label5->setText(gMet.MetLib.trimmed());
}
