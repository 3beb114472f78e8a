#pragma once
// Lines of a test's own put first in the run's server's client rules (which
// otherwise trust every login) while it lives, taken out at the end; the lines
// other test programs put meanwhile stay. The server reads its rules again a
// moment after being asked: wait for their effect before relying on them.
#include <QtCore/QFile>
#include <functional>
#include <sys/file.h>

#include "platform/adodb/pg/Connection.h"

namespace testsupport {

class ClientRules {
public:
    ClientRules(const QString& superuser, const QString& lines)
        : m_superuser(superuser), m_lines(lines.toUtf8())
    {
        adodb::pg::Connection su;
        su.Open(superuser);
        m_file.setFileName(su.Scalar(QStringLiteral("SHOW hba_file")).toString());
        if (!m_file.open(QIODevice::ReadWrite))
            return;
        edit([this](const QByteArray& rules) { return m_lines + rules; });
        su.Execute(QStringLiteral("SELECT pg_reload_conf()"));
        m_on = true;
    }
    ~ClientRules()
    {
        if (!m_on)
            return;
        edit([this](QByteArray rules) {
            const qsizetype at = rules.indexOf(m_lines);
            return at < 0 ? rules : rules.remove(at, m_lines.size());
        });
        adodb::pg::Connection su;
        su.Open(m_superuser);
        su.Execute(QStringLiteral("SELECT pg_reload_conf()"));
    }
    ClientRules(const ClientRules&) = delete;
    ClientRules& operator=(const ClientRules&) = delete;
    bool on() const { return m_on; }

private:
    // Read and written again whole, the file held alone meanwhile.
    void edit(const std::function<QByteArray(QByteArray)>& change)
    {
        ::flock(m_file.handle(), LOCK_EX);
        m_file.seek(0);
        const QByteArray rules = change(m_file.readAll());
        m_file.seek(0);
        m_file.resize(0);
        m_file.write(rules);
        m_file.flush();
        ::flock(m_file.handle(), LOCK_UN);
    }
    QString m_superuser;
    QByteArray m_lines;
    QFile m_file;
    bool m_on = false;
};

// The server checks passwords for one database.
class PasswordsChecked : public ClientRules {
public:
    PasswordsChecked(const QString& superuser, const QString& database)
        : ClientRules(superuser,
                      QStringLiteral("local %1 all scram-sha-256\nhost %1 all 127.0.0.1/32 scram-sha-256\n")
                          .arg(database))
    {
    }
};

}  // namespace testsupport
