#pragma once
// Records of a delimited export: every field in double quotes (quotes inside
// doubled), fields separated by the chosen separator, lines ended by CR LF,
// UTF-8 with a byte-order mark. Only the price takes the decimal separator.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class EnregistreurExport {
public:
    // texte: the delimited text is written; otherwise the records are kept.
    EnregistreurExport(const QString& carSepar, const QString& decSepar, bool texte = true);
    void Champ(const QString& texte);
    // A price text: its first comma, then its point, become the decimal separator.
    void Prix(const QString& texte);
    void FinEnregistrement();
    // Everything written, byte-order mark first.
    QByteArray Octets() const;
    int nbEnregistrements() const { return m_nb; }
    // The records kept, their fields without quotes.
    const QList<QStringList>& enregistrements() const { return m_enregistrements; }

private:
    QString m_carSepar;
    QString m_decSepar;
    bool m_texte;
    bool m_premier = true;  // no field of the record written yet
    QStringList m_bruts;
    QList<QStringList> m_enregistrements;
    QString m_tout;
    int m_nb = 0;
};

// A text as the exports write it: the no-break spaces that join a wine's
// title and name on the screen as plain spaces, which a search finds.
QString SansInsecables(const QString& texte);

// The export rows of the open report window, header first; nothing when no report window is open.
QByteArray LignesExportEtat(const QString& carSepar, const QString& decSepar);
