#pragma once
// Reading of a delimited text file: its encoding, its line ends, its
// separator, and quoted fields holding separators, quotes and line breaks.
// A file in UTF-16 with its byte-order mark (a spreadsheet's "Unicode text")
// is read as the same text in UTF-8.
// The file is read in pieces and every record is bounded: a longer one is
// refused, never held whole.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

#include "import/PageDeCode.h"

class QIODevice;

struct EnregistrementCsv {
    enum Defaut {
        Aucun,
        GuillemetOuvert,  // a quote not closed before the end of the file or the record's bound
        TropLong,         // a line longer than the bound
        // A quote opened on this line and closed on a later one (fermeture),
        // whose lines between read each as a line of the list: a stray quote
        // (a lone " for "same as above"). The line is read alone, the next
        // ones each as itself.
        GuillemetAutreLigne,
    };
    int ligne = 0;    // physical line of the file where the record starts, from 1
    QByteArray brut;  // its bytes as read, line end included; a faulty one: its first line, cut at the bound
    QStringList champs;  // the fields kept, quotes taken off, line breaks inside a quote as one blank
    int nbChamps = 0;    // the record's fields, kept or not
    Defaut defaut = Aucun;
    int fermeture = 0;   // GuillemetAutreLigne: the line where the quote closes
    int lignesJointes = 0;  // lines of the file after the first that a quoted field joined to it
    // Read in the other encoding than the file's: a line of Windows-1252 in a
    // UTF-8 file (pasted from an older one), or the other way round.
    bool autreCodage = false;
    // Read in the code page guessed, its text reads as no language writes it
    // (another code page); read in the one chosen, it holds a byte that page
    // leaves undefined: the first word that shows it. Empty otherwise.
    QString illisible;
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
    // encoding: UTF-8 when its bytes are valid UTF-8, else the code page
    // given (Windows-1252 when none is: a guess, whose records that read as
    // no language writes are told). The file is UTF-8 with a byte-order mark,
    // or when it has no line that is not UTF-8, or at least as many lines with
    // UTF-8 letters beyond ASCII as such lines; else in the code page. A file
    // in UTF-16 is read so with its mark, or without it when the page given
    // says so or, none given, when its bytes show it (a zero every other
    // byte). The separator given, or (0) the one that cuts the first records
    // into the same number of fields. Records whose fields are all empty (a
    // spreadsheet's rows of separators) are skipped like blank lines.
    explicit LecteurCsv(QIODevice& source, char separateur = 0, std::optional<PageDeCode> page = {});
    explicit LecteurCsv(const QByteArray& octets, char separateur = 0, std::optional<PageDeCode> page = {});
    ~LecteurCsv();

    // The fields of a line of the list, when known: a record over several
    // lines, one of whose later lines holds alone that many fields, is read
    // line by line. Otherwise each record's own count serves.
    void colonnes(int n) { m_colonnes = n; }
    // The next record holding more than blanks; false at the end.
    bool suivant(EnregistrementCsv& e);
    // Physical lines read so far; records of empty fields skipped so far.
    int lignesLues() const { return m_ligne; }
    int vides() const { return m_vides; }
    QChar separateur() const { return QChar(m_sep); }
    // The file's encoding and line end (its first one; CRLF when it has none).
    bool utf8() const { return m_utf8; }
    // Every line is UTF-8 (or ASCII): no record is read as Windows-1252.
    bool toutUtf8() const { return m_autres == 0; }
    bool marqueOrdre() const { return m_bom; }
    // Read from UTF-16: its records' bytes are the text in UTF-8, and so is the log.
    bool utf16() const { return m_utf16; }
    // The code page its lines that are not UTF-8 are read in.
    PageDeCode page() const { return m_page; }
    // A UTF-16 file holding what UTF-16 cannot hold: the first line that does (0: none).
    int ligneUtf16Fautive() const { return m_utf16Fautive; }
    QByteArray finDeLigne() const { return m_fin.isEmpty() ? QByteArray("\r\n") : m_fin; }
    // Bytes of the file as text (in their own encoding), without their line
    // end; text in the file's encoding.
    QString texte(const QByteArray& octets) const;
    QByteArray octets(const QString& texte) const;

private:
    void lit(QIODevice& source, std::optional<PageDeCode> page);
    char devine();
    bool remplit(qsizetype besoin);
    qsizetype finLigne(qsizetype i, qsizetype& apres) const;
    void decoupe(qsizetype debut, qsizetype fin, EnregistrementCsv& e);
    bool ligneEntiereApres(qsizetype debut, qsizetype fin, int champs) const;
    void passeLigne(qsizetype& i);
    QString champ(const char* d, qsizetype n, bool utf8) const;
    qsizetype pas(const char* d, qsizetype i, qsizetype fin, bool utf8) const;

    std::unique_ptr<QIODevice> m_propre;
    std::unique_ptr<QIODevice> m_utf16Lu;  // the UTF-16 file's text in UTF-8
    QIODevice* m_source = nullptr;
    QByteArray m_tampon;
    qsizetype m_pos = 0;  // in m_tampon
    bool m_fini = false;  // the device read to its end
    int m_ligne = 0;
    char m_sep = 0;
    bool m_utf8 = true;
    bool m_ligneUtf8 = true;  // the record in hand
    bool m_bom = false;
    bool m_utf16 = false;
    PageDeCode m_page = PageDeCode::Occidentale;
    bool m_multiOctet = false;  // m_page's characters may take several bytes
    bool m_pageDonnee = false;
    int m_utf16Fautive = 0;
    int m_colonnes = 0;
    int m_vides = 0;
    int m_autres = 0;  // lines that are not UTF-8; -1: not counted
    QByteArray m_fin;
    qsizetype m_champsPrecedents = 0;  // fields kept of the previous record: room for the next
};

// Up to n lines of the list as they read in the code page, those holding
// bytes beyond ASCII first, each in the file's order.
QStringList LignesApercu(QIODevice& source, char separateur, PageDeCode page, int n);
