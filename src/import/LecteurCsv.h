#pragma once
// Reading of a delimited text file: its encoding, its line ends, its
// separator, and quoted fields holding separators, quotes and line breaks.
// The file is read in pieces and every record is bounded: a longer one is
// refused, never held whole.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class QIODevice;

struct EnregistrementCsv {
    enum Defaut {
        Aucun,
        GuillemetOuvert,  // a quote not closed before the end of the file or the record's bound
        TropLong,         // a line longer than the bound
    };
    int ligne = 0;    // physical line of the file where the record starts, from 1
    QByteArray brut;  // its bytes as read, line end included; a faulty one: its first line, cut at the bound
    QStringList champs;  // the fields kept, quotes taken off, line breaks inside a quote as one blank
    int nbChamps = 0;    // the record's fields, kept or not
    Defaut defaut = Aucun;
    // Read in the other encoding than the file's: a line of Windows-1252 in a
    // UTF-8 file (pasted from an older one), or the other way round.
    bool autreCodage = false;
};

class LecteurCsv {
public:
    // Bytes of a record, and fields kept of it.
    static constexpr qsizetype kMaxOctets = 64 * 1024;
    static constexpr int kMaxChamps = 1024;
    // Lines starting so are the reject log's own notes: skipped.
    static constexpr const char* kNote = "#-- ";

    // Separators a file may use, in the order they win a tie.
    static constexpr char kSeparateurs[] = {'\t', ';', ',', '|'};

    // Reads the device from its start. Each record is read in its own
    // encoding: UTF-8 when its bytes are valid UTF-8, else Windows-1252. The
    // file is UTF-8 with a byte-order mark, or when it has no line that is not
    // UTF-8, or at least as many lines with UTF-8 letters beyond ASCII as
    // such lines; else Windows-1252. The separator given, or (0) the one that
    // cuts the first records into the same number of fields.
    explicit LecteurCsv(QIODevice& source, char separateur = 0);
    explicit LecteurCsv(const QByteArray& octets, char separateur = 0);
    ~LecteurCsv();

    // The next record holding more than blanks; false at the end.
    bool suivant(EnregistrementCsv& e);
    // Physical lines read so far.
    int lignesLues() const { return m_ligne; }
    QChar separateur() const { return QChar(m_sep); }
    // The file's encoding and line end (its first one; CRLF when it has none).
    bool utf8() const { return m_utf8; }
    bool marqueOrdre() const { return m_bom; }
    QByteArray finDeLigne() const { return m_fin.isEmpty() ? QByteArray("\r\n") : m_fin; }
    // Bytes of the file as text (in their own encoding), without their line
    // end; text in the file's encoding.
    QString texte(const QByteArray& octets) const;
    QByteArray octets(const QString& texte) const;

private:
    void lit(QIODevice& source);
    char devine();
    bool remplit(qsizetype besoin);
    qsizetype finLigne(qsizetype i, qsizetype& apres) const;
    void decoupe(qsizetype debut, qsizetype fin, EnregistrementCsv& e);
    void passeLigne(qsizetype& i);
    QString champ(const char* d, qsizetype n, bool utf8) const;

    std::unique_ptr<QIODevice> m_propre;
    QIODevice* m_source = nullptr;
    QByteArray m_tampon;
    qsizetype m_pos = 0;  // in m_tampon
    bool m_fini = false;  // the device read to its end
    int m_ligne = 0;
    char m_sep = 0;
    bool m_utf8 = true;
    bool m_ligneUtf8 = true;  // the record in hand
    bool m_bom = false;
    QByteArray m_fin;
    qsizetype m_champsPrecedents = 0;  // fields kept of the previous record: room for the next
};
