#pragma once
// The run's server checks passwords for one database while it lives: lines
// of its own put first in the server's client rules (which otherwise trust
// every login), taken out at the end. The server reads its rules again a
// moment after being asked: wait for a refusal before relying on them.
#include <QtCore/QFile>

#include "platform/adodb/pg/Connection.h"

namespace testsupport {

class PasswordsChecked {
public:
    PasswordsChecked(const QString& superuser, const QString& database) : m_superuser(superuser)
    {
        adodb::pg::Connection su;
        su.Open(superuser);
        m_file.setFileName(su.Scalar(QStringLiteral("SHOW hba_file")).toString());
        if (!m_file.open(QIODevice::ReadWrite))
            return;
        m_saved = m_file.readAll();
        write(QStringLiteral("local %1 all scram-sha-256\nhost %1 all 127.0.0.1/32 scram-sha-256\n")
                  .arg(database)
                  .toUtf8() +
              m_saved);
        su.Execute(QStringLiteral("SELECT pg_reload_conf()"));
        m_on = true;
    }
    ~PasswordsChecked()
    {
        if (!m_on)
            return;
        write(m_saved);
        adodb::pg::Connection su;
        su.Open(m_superuser);
        su.Execute(QStringLiteral("SELECT pg_reload_conf()"));
    }
    PasswordsChecked(const PasswordsChecked&) = delete;
    PasswordsChecked& operator=(const PasswordsChecked&) = delete;
    bool on() const { return m_on; }

private:
    void write(const QByteArray& bytes)
    {
        m_file.seek(0);
        m_file.resize(0);
        m_file.write(bytes);
        m_file.flush();
    }
    QString m_superuser;
    QFile m_file;
    QByteArray m_saved;
    bool m_on = false;
};

}  // namespace testsupport
