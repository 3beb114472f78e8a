#pragma once
// A line over the active window telling how far a long operation went while
// it holds the main thread: painted at once, without handling any event, so
// that nothing else runs meanwhile.
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <array>

namespace ui {

void MontreAvancement(const QString& texte);
void CacheAvancement();
// The text shown, empty when none is.
QString AvancementAffiche();

// After how long (ms) an operation followed by Suivi tells how far it went,
// then how often it tells again.
extern std::array<int, 2> gDelaisAvancementMs;

// While it lives: the hourglass, and once the first delay passed the line
// with texte, its |1 replaced by the count (before anything was counted, the
// text before its |1), told again at each further delay. The pointer and the
// line are back as they were when it ends.
class Suivi {
public:
    explicit Suivi(QString texte);
    ~Suivi();
    Suivi(const Suivi&) = delete;
    Suivi& operator=(const Suivi&) = delete;
    // n things done so far: the clock is looked at once in 256.
    void Compte(qint64 n)
    {
        m_compte = n;
        if ((n & 255) == 0 && m_depuis.elapsed() >= m_prochaine)
            Montre(n);
    }
    // Work that counts nothing (the engine's, a sort, a list filled): the
    // line shows the last count once it is due.
    void Point()
    {
        if (m_depuis.elapsed() >= m_prochaine)
            Montre(m_compte);
    }
    // The latest that lives, none when none does: a step of a longer
    // operation tells its count on the line of the whole.
    static Suivi* EnCours();

private:
    void Montre(qint64 n);

    QString m_texte;
    int m_pointeur;
    QElapsedTimer m_depuis;
    qint64 m_prochaine;
    qint64 m_compte = 0;
    Suivi* m_avant;
};

}  // namespace ui
