/*
 * Gathers the records of an export field by field: Champ or Prix for each field, then
 * FinEnregistrement to close the record. In text mode the quoted fields grow one string, which
 * Octets returns as bytes; otherwise the raw texts are kept as one list per record.
 */
#include "reports/ExportLignes.h"

#include "app/FormBase.h"
#include "base/Saisie.h"
#include "reports/Fvadu5.h"

EnregistreurExport::EnregistreurExport(const QString& carSepar, const QString& decSepar, bool texte)
    : m_carSepar(carSepar), m_decSepar(decSepar), m_texte(texte)
{
}

void EnregistreurExport::Champ(const QString& texte)
{
    if (!m_texte) {
        m_bruts << texte;
        return;
    }
    if (!m_premier)
        m_tout += m_carSepar;
    m_premier = false;
    m_tout += u'"';
    if (texte.contains(u'"'))
        m_tout += QString(texte).replace(u'"', QStringLiteral("\"\""));
    else
        m_tout += texte;
    m_tout += u'"';
}

void EnregistreurExport::Prix(const QString& texte)
{
    // A comma and a point both end as m_decSepar: with "," set, "12.5" gives "12,5". Only the
    // first point is replaced.
    QString t = VirguleEnPoint(texte);
    const qsizetype p = t.indexOf(u'.');
    if (p >= 0)
        t.replace(p, 1, m_decSepar);
    Champ(t);
}

void EnregistreurExport::FinEnregistrement()
{
    if (m_texte) {
        m_tout += QStringLiteral("\r\n");
        m_premier = true;
    } else {
        m_enregistrements << m_bruts;
        m_bruts.clear();
    }
    ++m_nb;
}

QByteArray EnregistreurExport::Octets() const
{
    // The UTF-8 byte order mark in front tells spreadsheets how to read the accents.
    return QByteArray("\xEF\xBB\xBF") + m_tout.toUtf8();
}

QString SansInsecables(const QString& texte)
{
    return QString(texte).replace(QChar(0xA0), u' ');
}

QByteArray LignesExportEtat(const QString& carSepar, const QString& decSepar)
{
    auto* f = qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    return f ? f->LignesExport(carSepar, decSepar) : QByteArray();
}
