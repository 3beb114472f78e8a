#include "reports/ExportLignes.h"

#include "app/FormBase.h"
#include "app/Saisie.h"
#include "reports/Fvadu5.h"

EnregistreurExport::EnregistreurExport(const QString& carSepar, const QString& decSepar)
    : m_carSepar(carSepar), m_decSepar(decSepar)
{
}

void EnregistreurExport::Champ(const QString& texte)
{
    m_bruts << texte;
    QString t = texte;
    t.replace(u'"', QStringLiteral("\"\""));
    m_champs << u'"' + t + u'"';
}

void EnregistreurExport::Prix(const QString& texte)
{
    QString t = VirguleEnPoint(texte);
    const qsizetype p = t.indexOf(u'.');
    if (p >= 0)
        t.replace(p, 1, m_decSepar);
    Champ(t);
}

void EnregistreurExport::FinEnregistrement()
{
    m_texte += m_champs.join(m_carSepar) + QStringLiteral("\r\n");
    m_champs.clear();
    m_enregistrements << m_bruts;
    m_bruts.clear();
    ++m_nb;
}

QByteArray EnregistreurExport::Octets() const
{
    return QByteArray("\xEF\xBB\xBF") + m_texte.toUtf8();
}

QByteArray LignesExportEtat(const QString& carSepar, const QString& decSepar)
{
    auto* f = qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    return f ? f->LignesExport(carSepar, decSepar) : QByteArray();
}
