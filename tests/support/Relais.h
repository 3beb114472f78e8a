#pragma once
// A TCP relay on 127.0.0.1 between libpq clients and the run's server, that a
// test commands while connections go through it: delays each way, a stall, the
// server's answers lost, every connection cut, new ones refused. One thread of
// its own relays every connection (the test's thread may be blocked in libpq
// meanwhile); each command takes effect before it returns.
#include <QtCore/QString>
#include <chrono>
#include <functional>
#include <memory>

namespace testsupport {

class Relais {
public:
    // What went through the relay so far.
    struct Comptes {
        int acceptees = 0;           // connections accepted since the start
        int ouvertes = 0;            // connections open now
        qint64 recusDuClient = 0;    // bytes read from the clients
        qint64 livresAuServeur = 0;  // bytes written to the server
        qint64 recusDuServeur = 0;   // bytes read from the server (thrown away ones too)
        qint64 livresAuClient = 0;   // bytes written to the clients
    };

    // Listens on a free port of 127.0.0.1 and relays each connection to the
    // port of connexionServeur ("host=... port=N user=... dbname=...") on
    // 127.0.0.1. Everything goes through at once until told otherwise.
    explicit Relais(const QString& connexionServeur);
    // Closes every connection (with a reset) and stops the relay's thread.
    ~Relais();
    Relais(const Relais&) = delete;
    Relais& operator=(const Relais&) = delete;

    // False when the relay could not listen (or the string named no port).
    bool pret() const;
    // The relay's port on 127.0.0.1.
    int port() const;
    // The server's connection string through the relay (host=127.0.0.1, the
    // relay's port), to the database base or, when empty, the server string's.
    QString connexion(const QString& base = {}) const;
    // The same as the address a cellar is opened by (AdresseCave).
    QString adresse(const QString& base = {}) const;

    // Each chunk read is written on that long after it came, in order: toward
    // the server, toward the client. Zero (the default): at once. Applies to
    // the chunks that come from now on.
    void retarde(std::chrono::microseconds versServeur, std::chrono::microseconds versClient);
    void retarde(std::chrono::microseconds chaqueSens) { retarde(chaqueSens, chaqueSens); }
    // From now on nothing is written either way: what comes is read and held,
    // the connections stay open (new ones are accepted and held too).
    void bloque();
    // Ends a stall: what was held goes on, each chunk no sooner than its delay.
    void reprend();
    // While on, the server's bytes (its end too) are read and thrown away:
    // the clients get nothing, the connections stay open.
    void perdReponses(bool perdre);
    // Closes every open connection at once, both sides, with a reset; what
    // they held is thrown away. Ends a stall; new connections are accepted.
    void coupe();
    // Drops every open connection silently, as a link whose far end is gone:
    // the client's side is closed with a reset, the server's is kept open
    // and neither read nor written again until the relay ends, so that the
    // server is told nothing (its probes are answered by this machine's
    // system, and what it sends fills the buffers, then waits). What they
    // held is thrown away. Ends a stall; new connections are accepted.
    void lache();
    // While on, new connections are refused (nothing listens on the port);
    // those open go on. False when the port could not be listened on again.
    bool refuse(bool refuser);

    Comptes comptes() const;
    int connexionsAcceptees() const { return comptes().acceptees; }
    int connexionsOuvertes() const { return comptes().ouvertes; }
    // Waits until the counts meet condition, limite at the most; whether they did.
    bool attends(const std::function<bool(const Comptes&)>& condition,
                 std::chrono::milliseconds limite = std::chrono::seconds(10)) const;

private:
    struct Etat;
    std::unique_ptr<Etat> m;
};

}  // namespace testsupport
