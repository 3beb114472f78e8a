#pragma once
// Reading of a delimited text file: its encoding, its line ends, its
// separator, and quoted fields holding separators, quotes and line breaks.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct EnregistrementCsv {
    int ligne = 0;      // physical line of the file where the record starts, from 1
    QString brut;       // the record as read (its lines joined by line feeds)
    QStringList champs; // fields, quotes taken off, line breaks inside a quote as one blank
    bool guillemetOuvert = false;  // a quote still open at the end of the file
};

class LecteurCsv {
public:
    // Decodes the bytes: UTF-8 with a byte-order mark, UTF-8 when valid, else Windows-1252.
    explicit LecteurCsv(const QByteArray& octets);
    static QString Decode(const QByteArray& octets);

    // The next record holding more than blanks; false at the end.
    bool suivant(EnregistrementCsv& e);
    // Physical lines read so far.
    int lignesLues() const { return m_ligne; }
    QChar separateur() const { return m_sep; }
    // Reads a number from a field: blanks ignored, a decimal comma as a point.
    static double Nombre(const QString& champ);

private:
    bool ligneSuivante(QString& l);
    QStringList decoupe(const QString& enregistrement, bool& ouvert) const;
    QString m_texte;
    int m_pos = 0;
    int m_ligne = 0;
    QChar m_sep;
};
