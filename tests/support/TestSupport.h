#pragma once
// Shared test fixtures: a temporary program folder, the settings store in a
// temporary folder, and modal scripts that fail the test on an unexpected modal.
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

class QComboBox;
class QWidget;

#include "platform/ui/Modal.h"

namespace testsupport {

// The error number a call raises, 0 when it raises none.
long errorOf(const std::function<void()>& f);

// SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray fileHash(const QString& path);

// One key pressed and released on a control; a disabled control takes none.
void Touche(QWidget* w, int cle, const QString& texte = {});
// ASCII text typed into a control, key after key.
void Tape(QWidget* w, const QString& texte);
// The user picks entry i of a list, the entry already chosen too: the list
// sees a key pressed, then the choice.
void ChoixUtilisateur(QComboBox* liste, int i);

// The data/ folder of the source tree (language files, pictures).
QString dataDir();

// Copies a file a test throws away, writable by its owner: unlike QFile::copy,
// no wait for the disk. False when it could not.
bool CopieJetable(const QString& de, const QString& vers);

// Copies a file, or a folder's tree, where every user may read it, as an
// installed program's files are: folders and the files that may be run 0755,
// the others 0644. False when it could not.
bool CopieLisibleDeTous(const QString& de, const QString& vers);

// A temporary program folder holding a copy of data/'s files and, linked, its
// folders (the help pages: one copy per test program, never written); the
// settings store is redirected to a folder of its own for the test's life.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    // Ends with "/".
    QString path() const { return m_dir.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }
    void write(const QString& name, const QByteArray& bytes) const;
    // The folders of data/ are links to one copy shared by the program's
    // tests: a test that changes one makes it its own first.
    void detache(const QString& folder) const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
};

// A small file system mounted at a folder for the test's life (tmpfs, which
// needs the administrator's rights), filled until `libre` bytes stay free.
// monte() is false where none can be mounted: the test skips then. A
// negative `libre` leaves it empty; taille: its size (mount's notation).
class DisquePlein {
public:
    DisquePlein(const QString& dossier, qint64 libre, const char* taille = "2m");
    ~DisquePlein();
    DisquePlein(const DisquePlein&) = delete;
    DisquePlein& operator=(const DisquePlein&) = delete;
    bool monte() const { return m_monte; }
    // Fills it again until `libre` bytes stay free (a negative `libre` empties it).
    void remplit(qint64 libre) const;
    // What it holds besides the filling.
    QStringList restes() const;

private:
    QString m_dossier;
    bool m_monte = false;
};

// The environment of the program started by a test as a user of his own: a
// home in `dossier` (no ~/.pgpass), the settings' language `langue` ("": none
// chosen) and a system language that leaves it English.
QProcessEnvironment EnvironnementUtilisateur(const QString& dossier, const QString& langue = {});

// Fixture base for tests that touch program-wide state.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<ProgramFolder> folder;
};

}  // namespace testsupport
