#include "db/access/ListesMvt.h"

#include <cmath>

#include "db/access/Client.h"
#include "db/access/Fournisseur.h"
#include "db/access/Requete.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"

void ListeEntFou(ui::ListSink& liste)
{
    liste.Clear();
    const auto lignes = famille::Requete(QStringLiteral("SELECT QtéCnt, PrixUn, Date, MvE_Id FROM Entree "
                                                        "WHERE Fou_Id = ? AND Cli_Id = ? ORDER BY Date DESC"),
                                         {gFournisseur.Fou_Id, gClient.Cli_Id});
    for (const QVariantList& r : lignes) {
        const double prix = r[1].toDouble();
        liste.AddItem(vb::Format(static_cast<qint64>(std::floor(r[2].toDouble())), QStringLiteral("00000")) +
                          vb::Format(r[0].toLongLong(), QStringLiteral("0000000")) +
                          vb::Format(prix, QStringLiteral("00000.00")) +
                          vb::Format(r[3].toLongLong(), QStringLiteral("00000000")),
                      prix);
    }
}
