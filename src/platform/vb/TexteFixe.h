#pragma once
// Fixed-length text of the run time: a field of a record always holds exactly
// its width, cut or filled with blanks on the right when assigned.
#include <QtCore/QString>
#include <algorithm>

#include "platform/vb/Vb.h"

namespace vb {

class TexteFixe {
public:
    // Blank; the field has no storage of its own until it is first written.
    explicit TexteFixe(int largeur) : m_largeur(largeur), m_texte(blancs(largeur)) {}
    TexteFixe(const TexteFixe&) = default;
    // Assigning another field copies its text at this field's width.
    TexteFixe& operator=(const TexteFixe& autre)
    {
        // The same storage (the shared blanks of an empty field): nothing to do.
        if (m_texte.constData() == autre.m_texte.constData() && m_texte.size() == autre.m_texte.size())
            return *this;
        if (!surPlace(autre.m_texte))
            m_texte = autre.m_largeur == m_largeur ? autre.m_texte : Fixed(autre.m_texte, m_largeur);
        return *this;
    }
    TexteFixe& operator=(TexteFixe&& autre)
    {
        if (autre.m_largeur == m_largeur)
            m_texte.swap(autre.m_texte);
        else
            m_texte = Fixed(autre.m_texte, m_largeur);
        return *this;
    }
    TexteFixe& operator=(const QString& texte)
    {
        if (!surPlace(texte))
            m_texte = Fixed(texte, m_largeur);
        return *this;
    }
    TexteFixe& operator=(const char* texte) { return *this = QString::fromUtf8(texte); }

    operator const QString&() const { return m_texte; }
    const QString& str() const { return m_texte; }
    int largeur() const { return m_largeur; }
    // The text without its padding blanks.
    QString trimmed() const { return Trim(m_texte); }
    bool estVide() const { return Trim(m_texte).isEmpty(); }
    void efface()
    {
        if (m_texte.isDetached())
            m_texte.fill(u' ');
        else
            m_texte = blancs(m_largeur);
    }

    bool operator==(const QString& t) const { return m_texte == t; }
    bool operator==(const TexteFixe& t) const { return m_texte == t.m_texte; }

private:
    // A text that fits is written over this field's own storage when no other
    // string shares it: no allocation, no shared count to change.
    // A blank field's shared blanks are not read: only written over.
    bool surPlace(const QString& texte)
    {
        if (texte.size() > m_largeur || !m_texte.isDetached())
            return false;
        QChar* d = m_texte.data();
        if (texte.constData() == d)
            return true;
        const QString* b = BlancsPartages(int(texte.size()));
        const qsizetype lus = b && b->constData() == texte.constData() ? 0 : texte.size();
        std::copy(texte.cbegin(), texte.cbegin() + lus, d);
        std::fill(d + lus, d + m_largeur, QChar(u' '));
        return true;
    }
    static QString blancs(int largeur)
    {
        const QString* b = BlancsPartages(largeur);
        return b ? *b : QString(largeur, u' ');
    }

    int m_largeur;
    QString m_texte;
};

}  // namespace vb
