#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/ui/Shell.h"

// A desktop whose table of programs has none for the file: the file is not
// handed to an opener that would start and fail unseen.
TEST(ShellOpen, AFileNoProgramOpensIsRefused)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString outil = dossier.filePath(QStringLiteral("xdg-mime"));
    {
        QFile f(outil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/asked\"\n");
    }
    QFile::setPermissions(outil, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString classeur = dossier.filePath(QStringLiteral("stock.xlsx"));
    QFile(classeur).open(QIODevice::WriteOnly);
    const QByteArray chemin = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dossier.path()) + ':' + chemin);
    EXPECT_FALSE(ui::ShellOpen(classeur));
    qputenv("PATH", chemin);
    QFile demande(dossier.filePath(QStringLiteral("asked")));
    ASSERT_TRUE(demande.open(QIODevice::ReadOnly));
    EXPECT_EQ(demande.readAll().trimmed(),
              "query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}
