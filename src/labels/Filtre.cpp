/*
 * Splits the filter text at its bars and rebuilds it pair by pair as Qt dialog filters; a text
 * without a bar comes back merely trimmed.
 */
#include "labels/Filtre.h"

#include <QtCore/QStringList>

QString FiltreDialogue(const QString& filtre)
{
    const QStringList parts = filtre.split(u'|');
    if (parts.size() < 2)
        return filtre.trimmed();
    QStringList filtres;
    // A last label without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList motifs;
        for (const QString& m : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            motifs << (m.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : m.trimmed());
        filtres << parts[i].trimmed() + QStringLiteral(" (") + motifs.join(u' ') + u')';
    }
    return filtres.join(QStringLiteral(";;"));
}
